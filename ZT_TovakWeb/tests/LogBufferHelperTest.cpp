// The log-buffer reads against a trend log that answers as a BACnet device does: every page goes through the real
// ReadRange acknowledgement codec, with the records of a revised database's property catalogue. The trend log can
// be told to misbehave the ways the reads must survive: announce more items and send none, send more than asked,
// stop answering after a page, or answer with items that are no log records.

#include "support/LogCapture.h"

#include "WS/BACnetWS/BACnetTree/BACnetLogBufferHelper.h"
#include "WS/BACnetWS/Core/Options.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/LocalDateTime.h>
#include <Poco/Timespan.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::ObjectAccess::ReadRangeAck;
using ZT::TovakWeb::BACnetWS::BACnetLogBufferHelper;
using ZT::TovakWeb::BACnetWS::BACnetObjectProperty;
using ZT::TovakWeb::BACnetWS::Options;

// The more-items bit of the acknowledgement's result flags: the device holds further records of
// the range beyond those in this answer.
const unsigned char MORE_ITEMS = 0x04;

// Record n (counted from 1) was taken n minutes after this local time.
const Poco::LocalDateTime FIRST_RECORD(2021, 3, 1, 0, 0, 0);

// The sequence number goes in the minutes place of Timespan, so record 5 is taken at 00:05:00.
// Starting from local time keeps the expected numbers the same whatever the machine's time zone.
Poco::Timestamp recordTime(unsigned sequence)
{
	return (FIRST_RECORD + Poco::Timespan(0, 0, static_cast<int>(sequence), 0, 0)).timestamp();
}

// The tests run getLogBuffer of the base class, and the two overrides below take the place of the
// network. readRange picks the records, cuts them to a page, applies the chosen misbehaviour and
// passes the answer through the codec.
class FakeTrendLog: public BACnetLogBufferHelper
	/// A trend log whose buffer holds the sequence numbers first..last, at most pageSize records per answer.
{
public:
	unsigned first = 1;
	unsigned last = 20;
	unsigned bufferSize = 100;
	unsigned pageSize = 1000;
	bool sendNothingWithMoreItems = false;
	unsigned extraRecords = 0;
	int failFromRequest = 0;
		/// The ReadRange of this number (counted from 1) and all after it fail; 0 never.
	bool answerWithoutLogRecords = false;
	bool readPropertiesFail = false;

	std::vector<Range> requests;

	unsigned total() const { return last; }

protected:
	int readProperty(const DataPropertyKey& key, ValueContainer& value, DataError& error, const std::string&) override
	{
		if (readPropertiesFail)
		{
			error = DataError(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT);
			return 2;
		}
		value = ValueContainer();
		// Any property other than the buffer size is answered with the record count, which here
		// equals the highest sequence number.
		value.setUInt(key.propertyIdentifier == PROP_BUFFER_SIZE ? bufferSize : total());
		return 1;
	}

	int readRange(const DataPropertyKey&, const Range& range, ReadRangeResult& result, DataError& error,
		const std::string&) override
	{
		// Stored before the failure check, so that the list's size is the number of the current
		// request: with failFromRequest 2 the first answer is normal and the second fails.
		requests.push_back(range);
		if (failFromRequest && static_cast<int>(requests.size()) >= failFromRequest)
		{
			error = DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_TIMEOUT);
			return 0;
		}
		// More items are announced and none sent. A reader that pages on the flag alone would go
		// on asking for ever.
		if (sendNothingWithMoreItems)
			return roundTrip(ReadRangeAck::Result(MORE_ITEMS, 0, 0, range.getKind()), result);
		if (answerWithoutLogRecords)
		{
			ReadRangeAck::Result odd(0, 1, static_cast<int>(first), range.getKind());
			odd.getItems().setValue(BACnetDateTime(), nullptr);
			result = odd;
			return 1;
		}
		std::vector<unsigned> matching = select(range);
		const bool more = matching.size() > pageSize;
		if (more)
		{
			// A page keeps the records next to the reference: the oldest when reading forward, the
			// newest when reading backward. With count -9 from 10 and pages of 4, the matches 2 to
			// 10 shrink to 7 to 10, so the next page can go on from 6.
			if (range.getCount() >= 0)
				matching.resize(pageSize);
			else
				matching.erase(matching.begin(), matching.end() - pageSize);
		}
		// Comes after the cut to the page size, so the surplus is really sent. Asked for 4 records
		// from 3 with extraRecords 5, the log answers 3 to 11. An empty answer gets nothing added,
		// as back() would be undefined on it.
		for (unsigned i = 0; i < extraRecords && !matching.empty() && matching.back() < last; ++i)
			matching.push_back(matching.back() + 1);
		if (matching.empty())
			return roundTrip(ReadRangeAck::Result(0, 0, 0, range.getKind()), result);
		std::vector<BACnetLogRecord> records(matching.size());
		for (std::size_t i = 0; i < matching.size(); ++i)
		{
			records[i].setTimestamp(recordTime(matching[i]));
			records[i].setReal(static_cast<float>(matching[i]));
		}
		ReadRangeAck::Result answer(more ? MORE_ITEMS : 0, static_cast<unsigned>(records.size()),
			static_cast<int>(matching.front()), range.getKind());
		if (records.size() == 1)
			answer.getItems().setValue(records.front(), nullptr);
		else
			answer.getItems().setValue(records, nullptr);
		return roundTrip(answer, result);
	}

private:
	std::vector<unsigned> select(const Range& range) const
		// The sequence numbers a device answers: by sequence number from the reference, by time the records
		// after (count > 0) or before (count < 0) the reference time.
	{
		const int count = range.getCount();
		const unsigned wanted = static_cast<unsigned>(count < 0 ? -count : count);
		std::vector<unsigned> all;
		// Starts at the oldest number still held: with last 1000 and bufferSize 100 that is 901.
		// The comparison comes first because the subtraction is unsigned and would wrap round for
		// a log that is not yet full.
		for (unsigned n = std::max(first, last > bufferSize ? last - bufferSize + 1 : 1); n <= last; ++n)
			all.push_back(n);
		std::vector<unsigned> chosen;
		if (count >= 0)
		{
			for (unsigned n: all)
			{
				// By time the record at the reference itself is left out, by sequence number it is
				// included. A reader that wants the record taken at an exact time must therefore
				// ask from a little earlier.
				const bool after = range.getKind() == RR_BY_TIME ? recordTime(n) > range.getTime().getTimestamp()
					: n >= range.getReference();
				if (after && chosen.size() < wanted)
					chosen.push_back(n);
			}
		}
		else
		{
			// Walks down from the newest so that the count takes those nearest the reference, and
			// inserts at the front so that the answer still ascends.
			for (auto it = all.rbegin(); it != all.rend(); ++it)
			{
				const bool before = range.getKind() == RR_BY_TIME ? recordTime(*it) < range.getTime().getTimestamp()
					: *it <= range.getReference();
				if (before && chosen.size() < wanted)
					chosen.insert(chosen.begin(), *it);
			}
		}
		return chosen;
	}

	static int roundTrip(const ReadRangeAck::Result& answer, ReadRangeResult& result)
		// What the client hands over is what it decoded from the octets a device sent.
	{
		const ReadRangeAck sent(BACnetObjectPropertyReference(ObjectIdentifier(
			ObjectIdentifier::createObjectIdentifier(OBJECT_TRENDLOG, 1)), PROP_LOG_BUFFER, BACNET_ARRAY_ALL), answer);
		ZT::Utility::OctetBuffer apdu;
		if (sent.encode(1, apdu, 0) <= 0)
			throw std::runtime_error("the acknowledgement does not encode");
		ReadRangeAck received;
		unsigned char invokeId = 0;
		DataError error;
		if (received.decode(apdu.begin(), apdu.size(), &invokeId, &error) < 0)
			throw std::runtime_error("the acknowledgement does not decode");
		// The acknowledgement does not carry the kind of range asked for, so that is taken from
		// the answer; flags, count, first number and items come from the decoded octets.
		result = ReadRangeAck::Result(received.getResult().getFlags(), received.getResult().getItemCount(),
			received.getResult().getFirstSequence(), answer.getRequestKind());
		result.getItems() = received.getResult().getItems();
		return 1;
	}
};

std::vector<std::string> names(const BACnetObjectProperty& node)
{
	std::vector<std::string> out;
	for (const BACnetObjectProperty& child: node.properties.children)
		out.push_back(child.properties.name);
	return out;
}

// Both ends are included and the run may go down: sequence(9, 5) gives 9, 8, 7, 6, 5. A falling
// run must end at 1 or above, since an unsigned n cannot drop below 0 and the loop would not end.
std::vector<std::string> sequence(unsigned from, unsigned to)
{
	std::vector<std::string> out;
	for (unsigned n = from; from <= to ? n <= to : n >= to; from <= to ? ++n : --n)
		out.push_back(std::to_string(n));
	return out;
}

class LogBufferRead: public ::testing::Test
{
protected:
	ZT::Test::LogCapture logs;
	FakeTrendLog log;
	Options options;
	BACnetObjectProperty node;

	void read()
	{
		log.getLogBuffer(".local", 1234, OBJECT_TRENDLOG, 1, options, node, "");
	}
};

TEST_F(LogBufferRead, WithoutQueryReadsNothingAndSaysHowToAsk)
{
	// The default options carry no bound, so the node comes back as a placeholder: marked
	// truncated, without an error, and with no ReadRange sent.
	read();
	EXPECT_TRUE(log.requests.empty());
	EXPECT_EQ("log-buffer", node.properties.name);
	EXPECT_TRUE(node.properties.truncated);
	EXPECT_NE(std::string::npos, node.properties.comment.find("Use queries to retrieve data"));
	EXPECT_TRUE(node.properties.children.empty());
	EXPECT_EQ("0", node.properties.error);
}

TEST_F(LogBufferRead, SequenceBoundsChooseTheRecords)
{
	const struct
	{
		const char* what;
		unsigned ge, gt, le, lt;
		int maxResults;
		bool reverse;
		std::vector<std::string> children;
		int kind, reference, count; ///< The first ReadRange.
		const char* comment;
	} cases[] = {
		{"ge 5 le 9", 5, 0, 9, 0, 0, false, sequence(5, 9), RR_BY_SEQUENCE, 5, 5, ""},
		{"ge 5 alone", 5, 0, 0, 0, 0, false, sequence(5, 20), RR_BY_SEQUENCE, 5, 100, "max-results is set to 100"},
		{"ge 5 max 3", 5, 0, 0, 0, 3, false, sequence(5, 7), RR_BY_SEQUENCE, 5, 3, ""},
		{"le 9 alone", 0, 0, 9, 0, 0, false, sequence(1, 9), RR_BY_SEQUENCE, 9, -100, "max-results is set to 100"},
		{"gt 4 lt 10", 0, 4, 0, 10, 0, false, sequence(5, 9), RR_BY_SEQUENCE, 5, 5, ""},
		{"lt 1", 0, 0, 0, 1, 0, false, sequence(1, 1), RR_BY_SEQUENCE, 1, -100, "max-results is set to 100"},
		{"reverse", 5, 0, 9, 0, 0, true, sequence(9, 5), RR_BY_SEQUENCE, 5, 5, ""},
		{"ge past the end", 21, 0, 0, 0, 0, false, {}, 0, 0, 0, "max-results is set to 100"},
		{"le below ge", 9, 0, 5, 0, 0, false, {}, 0, 0, 0, "max-results is set to 100"},
	};
	// With ge 5 and le 9 the request is for 9 - 5 + 1 = 5 records from 5, and gt 4 with lt 10
	// comes to the same. With one bound and no maximum the count is 100, negative for an upper
	// bound. reverse turns the children round but not the request. A kind of 0 means that no
	// ReadRange is expected.
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		FakeTrendLog trendLog;
		Options query;
		query.sequenceGe = c.ge;
		query.sequenceGt = c.gt;
		query.sequenceLe = c.le;
		query.sequenceLt = c.lt;
		query.maxResults = c.maxResults;
		query.reverse = c.reverse;
		BACnetObjectProperty answer;
		trendLog.getLogBuffer(".local", 1234, OBJECT_TRENDLOG, 1, query, answer, "");
		EXPECT_EQ(c.children, names(answer));
		EXPECT_EQ(c.comment, answer.properties.comment);
		EXPECT_EQ("0", answer.properties.error);
		EXPECT_FALSE(answer.properties.truncated);
		if (c.kind == 0)
		{
			EXPECT_TRUE(trendLog.requests.empty());
			continue;
		}
		ASSERT_FALSE(trendLog.requests.empty());
		EXPECT_EQ(c.kind, trendLog.requests[0].getKind());
		EXPECT_EQ(static_cast<unsigned>(c.reference), trendLog.requests[0].getReference());
		EXPECT_EQ(c.count, trendLog.requests[0].getCount());
		for (const BACnetObjectProperty& child: answer.properties.children)
			ASSERT_EQ(1u, child.properties.logRecords.size());
	}
}

TEST_F(LogBufferRead, AWrappedBufferHoldsOnlyItsNewestRecords)
{
	log.last = 1000;
	log.bufferSize = 100;
	// Sequence 900 has just dropped out of the buffer, which holds 901 to 1000. Nothing is asked,
	// rather than starting at the oldest record left.
	options.sequenceGe = 900;
	read();
	EXPECT_TRUE(log.requests.empty());
	EXPECT_TRUE(node.properties.children.empty());

	FakeTrendLog wrapped;
	wrapped.last = 1000;
	wrapped.bufferSize = 100;
	Options query;
	query.sequenceGe = 901;
	query.maxResults = 5;
	BACnetObjectProperty answer;
	wrapped.getLogBuffer(".local", 1234, OBJECT_TRENDLOG, 1, query, answer, "");
	EXPECT_EQ(sequence(901, 905), names(answer));
}

TEST_F(LogBufferRead, PagesContinueAfterTheRecordsReceived)
{
	// Eight records in pages of 3 come as 2 to 4, 5 to 7 and 8 to 9. Each new request starts one
	// after the last record received and asks for the remainder: 8, then 5, then 2.
	log.pageSize = 3;
	options.sequenceGe = 2;
	options.sequenceLe = 9;
	read();
	EXPECT_EQ(sequence(2, 9), names(node));
	ASSERT_EQ(3u, log.requests.size());
	EXPECT_EQ(5u, log.requests[1].getReference());
	EXPECT_EQ(5, log.requests[1].getCount());
	EXPECT_EQ(8u, log.requests[2].getReference());
	EXPECT_EQ(2, log.requests[2].getCount());
}

TEST_F(LogBufferRead, BackwardPagesContinueBeforeTheRecordsReceivedAndKeepSequenceOrder)
{
	// Nine records back from 10 come as 7 to 10, 3 to 6 and 2. Each later page belongs before
	// those already held, so that the children still run from 2 to 10.
	log.pageSize = 4;
	options.sequenceLe = 10;
	options.maxResults = 9;
	read();
	EXPECT_EQ(sequence(2, 10), names(node));
	ASSERT_EQ(3u, log.requests.size());
	EXPECT_EQ(6u, log.requests[1].getReference());
	EXPECT_EQ(-5, log.requests[1].getCount());
	EXPECT_EQ(2u, log.requests[2].getReference());
	EXPECT_EQ(-1, log.requests[2].getCount());
}

TEST_F(LogBufferRead, MoreItemsWithoutItemsEndsTheReading)
{
	log.sendNothingWithMoreItems = true;
	options.sequenceGe = 1;
	read();
	// A single request shows that the reading stopped at the empty answer; truncated tells the
	// client that the log announced more.
	EXPECT_EQ(1u, log.requests.size());
	EXPECT_TRUE(node.properties.children.empty());
	EXPECT_TRUE(node.properties.truncated);
}

TEST_F(LogBufferRead, ARangeBoundedOnBothSidesIsCappedAndMarkedTruncated)
{
	const struct
	{
		int maxResults;
		unsigned expected;
	} cases[] = {{0, 100}, {10, 10}, {5000, 1000}};
	// A maximum of 0 gives the default of 100, which takes pages of 40, 40 and 20 records. 5000
	// exceeds the 1000 records of the range, so all of them come and the answer is not marked
	// truncated.
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.maxResults);
		FakeTrendLog trendLog;
		trendLog.last = 1000;
		trendLog.bufferSize = 1000;
		trendLog.pageSize = 40;
		Options query;
		query.sequenceGe = 1;
		query.sequenceLe = 1000;
		query.maxResults = c.maxResults;
		BACnetObjectProperty answer;
		trendLog.getLogBuffer(".local", 1234, OBJECT_TRENDLOG, 1, query, answer, "");
		EXPECT_EQ(sequence(1, c.expected), names(answer));
		const bool capped = c.expected < 1000;
		EXPECT_EQ(capped, answer.properties.truncated);
		EXPECT_EQ(capped ? "max-results is set to " + std::to_string(c.expected) : std::string(),
			answer.properties.comment);
	}
}

TEST_F(LogBufferRead, ADeviceThatSendsMoreThanAskedDoesNotLengthenTheAnswer)
{
	log.extraRecords = 5;
	options.sequenceGe = 3;
	options.maxResults = 4;
	read();
	EXPECT_EQ(sequence(3, 6), names(node));
}

TEST_F(LogBufferRead, AFailedPageKeepsTheEarlierPagesAndReportsError24)
{
	log.pageSize = 3;
	log.failFromRequest = 2;
	options.sequenceGe = 1;
	options.sequenceLe = 9;
	read();
	EXPECT_EQ(sequence(1, 3), names(node));
	EXPECT_EQ("24", node.properties.error);
	EXPECT_EQ(" 24 Comm with the remote device failed", node.properties.errorText);
	std::vector<std::vector<std::string>> failures;
	// Other messages may be captured too, so definition 3041 is picked out. One entry is expected
	// for the failure, and the ASSERTs guard the indexing below.
	for (const auto& entry: logs.entries())
		if (entry.definition == 3041)
			failures.push_back(entry.params);
	ASSERT_EQ(1u, failures.size());
	ASSERT_EQ(3u, failures[0].size());
	EXPECT_EQ("src/WS/BACnetWS/BACnetLogBufferHelper", failures[0][1]);
}

TEST_F(LogBufferRead, ItemsThatAreNoLogRecordsAreReportedAsAnError)
{
	log.answerWithoutLogRecords = true;
	options.sequenceGe = 1;
	read();
	EXPECT_TRUE(node.properties.children.empty());
	EXPECT_EQ("1025", node.properties.error);
	EXPECT_FALSE(node.properties.errorText.empty());
	bool logged = false;
	// The && keeps at(0) from being called on entries of another definition, whose parameters may
	// be empty. The logged text has to be the one shown in the node.
	for (const auto& entry: logs.entries())
		logged = logged || (entry.definition == 3041 && entry.params.at(0) == node.properties.errorText);
	EXPECT_TRUE(logged);
}

TEST_F(LogBufferRead, AnUnreadableTrendLogIsDataNotFound)
{
	// Without the log's properties no record can be asked for, so the reading has to end before
	// the first ReadRange.
	log.readPropertiesFail = true;
	options.sequenceGe = 1;
	read();
	EXPECT_TRUE(log.requests.empty());
	EXPECT_EQ("9", node.properties.error);
	EXPECT_EQ(" 9 Data not found", node.properties.errorText);
}

TEST_F(LogBufferRead, PublishedBoundsAreReadByTime)
{
	// Record n was taken n minutes after 2021-03-01 00:00 local time.
	const struct
	{
		const char* what;
		const char* ge;
		const char* le;
		std::vector<std::string> children;
		std::vector<int> kinds; ///< Of every ReadRange, in order.
		const char* error;
	} cases[] = {
		{"ge alone", "2021-03-01T00:05:00", "", sequence(5, 20), {RR_BY_TIME, RR_BY_TIME}, "0"},
		{"ge with zone", "2021-03-01T00:05:00Z", "", sequence(5, 20), {RR_BY_TIME, RR_BY_TIME}, "0"},
		{"le alone", "", "2021-03-01 T00:07:00", sequence(1, 7), {RR_BY_TIME, RR_BY_TIME}, "0"},
		{"both", "2021-03-01T00:03:00", "2021-03-01T00:06:00", sequence(3, 6),
			{RR_BY_TIME, RR_BY_TIME, RR_BY_SEQUENCE}, "0"},
		{"after the last record", "2021-03-01T01:00:00", "", {}, {RR_BY_TIME}, "0"},
		{"a date alone", "2021-03-01", "", {}, {}, "3"},
		{"a fraction of a second", "2021-03-01T00:00:00.5", "", {}, {}, "3"},
	};
	// The bound 00:05 yields record 5, taken at that very minute, though the log answers by time
	// with strictly later records. A Z at the end changes nothing: the text still counts as local
	// time. With both bounds a read by sequence number follows the two by time. A date alone or a
	// fraction of a second ends in error 3 before anything is asked.
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		FakeTrendLog trendLog;
		Options query;
		query.publishedGe = c.ge;
		query.publishedLe = c.le;
		BACnetObjectProperty answer;
		trendLog.getLogBuffer(".local", 1234, OBJECT_TRENDLOG, 1, query, answer, "");
		EXPECT_EQ(c.children, names(answer));
		EXPECT_EQ(c.error, answer.properties.error);
		std::vector<int> kinds;
		for (const auto& request: trendLog.requests)
			kinds.push_back(request.getKind());
		EXPECT_EQ(c.kinds, kinds);
	}
}

TEST(LogBufferPlaceholder, IsAddedOnceToATrendLogsPropertyList)
{
	std::vector<BACnetObjectProperty> properties(1);
	properties[0].properties.name = "object-name";
	BACnetLogBufferHelper::checkLogBuffer(properties);
	// The second call on the same list has to find the entry added by the first and leave the list
	// at two.
	BACnetLogBufferHelper::checkLogBuffer(properties);
	ASSERT_EQ(2u, properties.size());
	EXPECT_EQ("log-buffer", properties[1].properties.name);
	EXPECT_TRUE(properties[1].properties.truncated);
}
}
