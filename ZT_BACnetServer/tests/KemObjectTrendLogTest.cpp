// Trend Log and Trend Log Multiple objects on real configuration rows and real record files: start-up, sampling
// through the BACnet queue with the client's answers handed back, the ring and its counts, ReadRange by position,
// sequence number and time, and the property rules.

#include "ObjectFixture.h"

#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Objects/KemObjectTrendLog.h"
#include "Objects/KemObjectTrendLogMultiple.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"
#include "ZT_BACnet/DataType/BitString.h"

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/net/callbacks.h>

#include <Poco/DateTime.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>

using namespace ZT::BACnet::Server;
using ZT::BACnet::Client::DataPropertyRef;
using ZT::BACnet::Client::DataResponseCOV;
using ZT::BACnet::Client::DataResponseRPM;
using ZT::BACnet::Client::NotificationRequestRPM;
using ZT::BACnet::Client::NotificationRequestSubscribeCOV;
using ZT::BACnet::Client::NotificationRequestWP;
using ZT::BACnet::DataError;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogMultipleRecord;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::ValueContainer;
using ZT::Test::PropertyRow;
using ZT::Test::WriteAnswer;

namespace {

// Poco timestamps count microseconds, so one second is 1000000 and the tests write times as start
// + i * SECOND.
const Poco::Timestamp::TimeDiff SECOND = 1000000;

// Gives the text form of a Present_Value reference, as a configuration row for property 132 holds
// it. encodedReference() builds the same reference as octets, so the two must name the same
// property and array index for the tests that compare stored and encoded references.
std::string referenceText(BACNET_OBJECT_TYPE type, unsigned int instance, unsigned int device)
{
	BACnetDeviceObjectPropertyReference reference(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance)),
		PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, device)));
	std::string text;
	return reference.getString(text);
}

// Sets tag and member by hand, as a boolean lives in its own member of the value union. The rest
// is zeroed first, so the other fields don't carry stack contents into the write.
BACnet_Application_Data_Value boolValue(bool value)
{
	BACnet_Application_Data_Value data = {};
	data.tag = BACNET_APPLICATION_TAG_BOOLEAN;
	data.value.boolean = value;
	return data;
}

BACnet_Application_Data_Value unsignedValue(std::uint32_t value)
{
	return ZT::Test::taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, value);
}

BACnet_Application_Data_Value enumValue(std::uint32_t value)
{
	return ZT::Test::taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, value);
}

// Turns the C structure into the text that the start and stop time rows (142 and 143) take,
// wildcards included.
std::string dateTimeText(const BACnet_DateTime& value)
{
	BACnetDateTime dateTime;
	// Assigns the base part only, which puts the plain structure's fields into the wrapper without
	// a conversion through a timestamp. A wildcard date names no moment, so it could not take that
	// way.
	static_cast<BACnet_DateTime&>(dateTime) = value;
	std::string text;
	return dateTime.getString(text);
}

// The record gets no status flags, so its encoding is shorter than that of a polled sample with
// flags. The buffer-limit test further down depends on this length.
BACnetLogRecord realRecord(float value, const Poco::Timestamp& time)
{
	BACnetLogRecord record;
	record.setTimestamp(time);
	record.setReal(value);
	return record;
}

/// The record's real datum, or NaN for another kind.
float realOf(const BACnetLogRecord& record)
{
	// NaN equals nothing, not even itself, so a status or failure record in a list of expected
	// values makes the comparison fail instead of passing as a number.
	return record.getKind() == BACnetLogRecord::KIND_REAL ? record.getReal(false) : std::numeric_limits<float>::quiet_NaN();
}

// A ReadRange handler reports through its return value, the record list and fields it writes back
// into the request. This gathers the three so that a test can check them after the request is
// gone.
struct RangeAnswer
{
	int result = 0;
	std::vector<BACnetLogRecord> records;
	bool first = false;
	bool last = false;
	bool more = false;
	std::uint32_t itemCount = 0;
	std::uint32_t firstSequence = 0;
	std::uint32_t refIndex = 0;
	std::int32_t count = 0;
};

// The request starts zeroed and Overhead stays 0 unless a test sets it to limit the answer. The
// reference goes into RefIndex for sequence numbers too, because the members of Range share their
// storage in bacnet-stack; a request by time overwrites it with RefTime.
BACnet_Read_Range_Data rangeRequest(KemObject& log, int type, std::uint32_t reference, std::int32_t count)
{
	BACnet_Read_Range_Data rr{};
	rr.object_type = log.getObjectType();
	rr.object_instance = static_cast<std::uint32_t>(log.getInstance());
	rr.object_property = PROP_LOG_BUFFER;
	rr.array_index = BACNET_ARRAY_ALL;
	rr.RequestType = type;
	rr.Range.RefIndex = reference;
	rr.Count = count;
	return rr;
}

// Must run after the handler, as flags, counts and first sequence number are results it has
// written into rr. refIndex has a meaning for requests by position only, where it shows the range
// after clipping.
RangeAnswer answerOf(const BACnet_Read_Range_Data& rr, int result)
{
	RangeAnswer answer;
	answer.result = result;
	answer.first = bitstring_bit(&rr.ResultFlags, RESULT_FLAG_FIRST_ITEM);
	answer.last = bitstring_bit(&rr.ResultFlags, RESULT_FLAG_LAST_ITEM);
	answer.more = bitstring_bit(&rr.ResultFlags, RESULT_FLAG_MORE_ITEMS);
	answer.itemCount = rr.ItemCount;
	answer.firstSequence = rr.FirstSequence;
	answer.refIndex = rr.Range.RefIndex;
	answer.count = rr.Count;
	return answer;
}

/// A ReadRange answered into a vector, as the client's local answers ask.
RangeAnswer readRange(KemObject& log, int type, std::uint32_t reference, std::int32_t count)
{
	BACnet_Read_Range_Data rr = rangeRequest(log, type, reference, count);
	RangeAnswer answer;
	std::vector<BACnetLogRecord> records;
	// The handler has to finish before answerOf() looks at rr, hence the result is taken into a
	// variable first and not computed inside the call.
	const int result = log.readRangeHandlerDirect(rr, records);
	answer = answerOf(rr, result);
	answer.records = records;
	return answer;
}

// Like readRange(), with a moment as the reference: a positive count asks for records after it, a
// negative count for records before it.
RangeAnswer readRangeByTime(KemObject& log, const Poco::Timestamp& reference, std::int32_t count)
{
	BACnet_Read_Range_Data rr = rangeRequest(log, RR_BY_TIME, 0, count);
	BACnetDateTime time;
	time.setTimestamp(reference);
	// Replaces the zero that rangeRequest() put into the shared storage, so this has to come after
	// the request is built.
	rr.Range.RefTime = time;
	std::vector<BACnetLogRecord> records;
	const int result = log.readRangeHandlerDirect(rr, records);
	RangeAnswer answer = answerOf(rr, result);
	answer.records = records;
	return answer;
}

// Keeps one entry per record, with NaN for those that hold no real value, so the length still
// tells how many records came back.
std::vector<float> reals(const RangeAnswer& answer)
{
	std::vector<float> values;
	for (const BACnetLogRecord& record: answer.records)
		values.push_back(realOf(record));
	return values;
}

/// Writes encoded octets as a WriteProperty request carries them.
WriteAnswer writeEncoded(KemObject& object, BACNET_PROPERTY_ID property, const std::vector<std::uint8_t>& octets,
	std::uint32_t arrayIndex = BACNET_ARRAY_ALL)
{
	// Takes raw octets because a reference, or an array of them, is a constructed value that
	// doesn't fit a single application value as write() sends it. The octets have to fit the fixed
	// application_data array of the request.
	BACnet_Write_Property_Data request = {};
	request.object_type = object.getObjectType();
	request.object_instance = static_cast<std::uint32_t>(object.getInstance());
	request.object_property = property;
	request.array_index = arrayIndex;
	request.priority = BACNET_NO_PRIORITY;
	std::copy(octets.begin(), octets.end(), request.application_data);
	request.application_data_len = static_cast<int>(octets.size());
	ZT::BACnet::DataWriteProperty wp(request, false);
	WriteAnswer answer;
	answer.written = object.writeProperty(wp);
	// The write reports a refusal through the request structure, so class and code are copied
	// after writeProperty() returns. They say something only when written is false.
	answer.errorClass = request.error_class;
	answer.errorCode = request.error_code;
	return answer;
}

// Produces the octets a peer would send for one reference. Two results put one after the other
// form the whole array of a Trend Log Multiple.
std::vector<std::uint8_t> encodedReference(BACNET_OBJECT_TYPE type, unsigned int instance, unsigned int device)
{
	BACnetDeviceObjectPropertyReference reference(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance)),
		PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, device)));
	std::uint8_t octets[64];
	const int length = reference.encode(octets);
	return std::vector<std::uint8_t>(octets, octets + length);
}

/// The records of a Trend Log Multiple's buffer, oldest first, as a ReadRange answer carries them.
std::vector<BACnetLogMultipleRecord> multipleRecords(KemObject& log)
{
	// Goes through the encoding handler and decodes the octets again, as the direct handler used
	// by readRange() delivers plain log records and not multiple records.
	BACnet_Read_Range_Data rr = rangeRequest(log, RR_READ_ALL, 0, 0);
	std::uint8_t apdu[1476];
	const int length = log.readRangeHandler(rr, apdu, nullptr);
	std::vector<BACnetLogMultipleRecord> records;
	// A zero or negative length, such as an abort status, skips the loop and gives an empty list.
	for (int used = 0; used < length;)
	{
		BACnetLogMultipleRecord record;
		const int one = record.decode(apdu + used, static_cast<unsigned int>(length - used));
		EXPECT_GT(one, 0) << "at octet " << used;
		// Without the break a record that can't be decoded would leave used where it is, and the
		// loop would not end.
		if (one <= 0)
			break;
		records.push_back(record);
		used += one;
	}
	// Compares the records found in the octets with the count the handler announced, so an answer
	// whose count and content differ fails in each test that reads this way.
	EXPECT_EQ(records.size(), rr.ItemCount);
	return records;
}

class TrendLogObject: public ZT::Test::ObjectFixture
{
protected:
	// Sets the scene before a log is made: the directory has to exist, and the environment
	// variable has to name it, when the objects look for their record files. The POSIX zone XYZ-1
	// lies one hour ahead of UTC, so a local time taken for UTC is off by 3600 s.
	TrendLogObject()
	{
		Poco::File(directory()).createDirectories();
		Poco::Environment::set("TOVAK_TL", directory());
		// Local time differs from UTC, so that a mix-up of the two shows.
		::setenv("TZ", "XYZ-1", 1);
		::tzset();
	}

	~TrendLogObject() override
	{
		// The logs go first, while the environment variable and the time zone they were made under
		// still hold.
		objects.clear();
		::unsetenv("TOVAK_TL");
		::unsetenv("TZ");
		::tzset();
	}

	// Some start-up tests count the files in this directory to find out whether a backup was made,
	// so nothing else may be put here.
	std::string directory() const { return db.dir().file("tl"); }

	/// The rows of a disabled polled Trend Log with buffer size 10, an interval of 60 s and no reference,
	/// changed and extended by more.
	static std::vector<PropertyRow> rows(std::vector<PropertyRow> more = {})
	{
		// The keys are BACnet property identifiers, among them 126 for the buffer size, 133 for
		// Enable, 141 and 145 for the two counts, 197 for the logging type and 132 for the
		// reference. The log interval (134) is in hundredths of a second, so 6000 is 60 s. A row
		// without a value exists but is empty.
		std::vector<PropertyRow> result = {
			{75, std::nullopt}, {77, std::string("Room log")}, {79, std::nullopt}, {111, std::nullopt},
			{36, std::string("0")}, {133, std::string("0")}, {126, std::string("10")}, {131, std::nullopt},
			{141, std::string("0")}, {145, std::string("0")}, {197, std::string("0")}, {144, std::string("0")},
			{134, std::string("6000")}, {205, std::nullopt}, {132, std::nullopt}, {140, std::string("0")}};
		for (const PropertyRow& row: more)
		{
			// A row in more takes the place of the default with the same property, so a property
			// occurs once in the result. If more itself names a property twice, the later row
			// stays.
			auto same = std::find_if(result.begin(), result.end(), [&](const PropertyRow& r) { return r.property == row.property; });
			if (same != result.end())
				*same = row;
			else
				result.push_back(row);
		}
		return result;
	}

	// Creates a log of class T with the default rows changed by more. With allRetrieved false the
	// start-up step is left to the test, which can then fill the record file first or catch what
	// the step throws.
	template <class T = KemObjectTrendLog>
	T& log(std::vector<PropertyRow> more = {}, bool allRetrieved = true)
	{
		// The counter runs on across the tests of the process, so objects of one class get
		// different instances. Being static in a template, it is separate for each T: a Trend Log
		// and a Trend Log Multiple may both have instance 1 and differ by type.
		static int instance = 1;
		return make<T>(instance++, rows(more), false, allRetrieved);
	}

	/// The records of the whole buffer, oldest first.
	static std::vector<BACnetLogRecord> buffer(KemObject& object)
	{
		// Reference and count are 0 because a request for the whole buffer doesn't select by them.
		return readRange(object, RR_READ_ALL, 0, 0).records;
	}

	/// The client requests the objects posted since the last call, of class R.
	template <class R>
	std::vector<Poco::AutoPtr<R>> takeRequests()
	{
		// Empties the queue completely: notifications of another class are dropped, not put back.
		// A test that needs two classes, or their order, has to read the queue itself. Asking for
		// Poco::Notification clears out what the start-up has sent.
		std::vector<Poco::AutoPtr<R>> found;
		while (Poco::AutoPtr<Poco::Notification> pNf = covQueue.dequeueNotification())
		{
			// The second argument true makes the new pointer take a reference of its own. pNf
			// gives up its reference at the end of each turn, and without this one the request
			// would be destroyed while the vector still points to it.
			if (auto* p = dynamic_cast<R*>(pNf.get()))
				found.emplace_back(p, true);
		}
		return found;
	}

	// Builds the client's answer for one object with Present_Value first and Status_Flags second,
	// the order in which a poll asks for them. Further properties, such as a scale factor, are
	// appended by the test.
	static DataResponseRPM presentValueAnswer(const ObjectIdentifier& object, float value, std::uint8_t statusFlags)
	{
		DataResponseRPM result(object);
		ValueContainer pv;
		pv.setReal(value);
		result.values.emplace_back(DataPropertyRef(PROP_PRESENT_VALUE, -1), pv, DataError());
		ZT::BACnet::DataType::BitString bits;
		bits.setBitsUsed(4);
		// Bit n of the argument becomes bit n of the bit string, so 0x01 sets the first of the
		// four flags, which is in-alarm in BACnet.
		for (unsigned int bit = 0; bit < 4; ++bit)
			bits.setBit(bit, (statusFlags >> bit) & 1);
		ValueContainer flags;
		flags.setBitString(bits);
		result.values.emplace_back(DataPropertyRef(PROP_STATUS_FLAGS, -1), flags, DataError());
		return result;
	}

	// Joins Record_Count and Total_Record_Count in one text, such as "5/7", so that one comparison
	// checks both and a failure shows both.
	static std::string counts(KemObject& object)
	{
		return object.getPropertyValue(PROP_RECORD_COUNT) + "/" + object.getPropertyValue(PROP_TOTAL_RECORD_COUNT);
	}

	// The object most tests sample, once as the identifier that answers carry and below as the
	// text for the configuration row. Both have to name the same instance, or the answers would
	// belong to another object than the log asks for.
	const ObjectIdentifier valueObject{ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 1)};
	const std::string valueReference = referenceText(OBJECT_ANALOG_VALUE, 1, DEVICE_INSTANCE);
};

} // namespace

//
// The ring and its counts
//

TEST_F(TrendLogObject, EveryStoredRecordAdvancesBothCountsAndTheRingWraps)
{
	// Five slots take seven records: the sixth and seventh overwrite slots 0 and 1, so the values
	// 0 and 1 are gone, the next write goes to slot 7 % 5 = 2, and the total still counts 7.
	KemObjectTrendLog& tl = log({{126, std::string("5")}});
	const Poco::Timestamp start = Poco::DateTime(2025, 1, 1).timestamp();
	for (int i = 0; i < 7; ++i)
		ASSERT_TRUE(tl.appendLogRec(realRecord(static_cast<float>(i), start + i * SECOND)));
	EXPECT_EQ(counts(tl), "5/7");
	EXPECT_EQ(tl.getWriteIndex(), 2u);
	EXPECT_EQ(reals(readRange(tl, RR_READ_ALL, 0, 0)), (std::vector<float>{2, 3, 4, 5, 6}));
	// Position 1 of a full ring is the slot written next.
	BACnetLogRecord oldest;
	// The logger addresses slots from 0, while ReadRange counts positions from 1 starting at the
	// oldest record. Here slot 2 is position 1.
	ASSERT_TRUE(tl.getLogger().getLogRecord(tl.getWriteIndex(), oldest));
	EXPECT_EQ(oldest.getReal(false), 2.0f);
}

TEST_F(TrendLogObject, TheTotalCountSkipsZeroWhenItWraps)
{
	// The total starts at 4294967295, the highest 32-bit value. One more record would make it 0,
	// which the count leaves out, so it reads 1.
	KemObjectTrendLog& tl = log({{145, std::string("4294967295")}, {141, std::string("0")}});
	ASSERT_TRUE(tl.appendLogRec(realRecord(1.0f, Poco::Timestamp())));
	EXPECT_EQ(tl.getPropertyValue(PROP_TOTAL_RECORD_COUNT), "1");
}

TEST_F(TrendLogObject, ARecordTheFileRefusesLeavesCountsAndRingAlone)
{
	KemObjectTrendLog& tl = log();
	ASSERT_TRUE(tl.appendLogRec(realRecord(1.0f, Poco::Timestamp())));
	// A directory in place of the record file: nothing can be written there.
	const std::string path = static_cast<TrendLog::KemToFileLogger&>(tl.getLogger()).getLogFilePath();
	// The file has to go before a directory can take its name. After that, opening the path for
	// writing fails whatever rights the test runs with.
	Poco::File(path).remove();
	Poco::File(path).createDirectory();
	EXPECT_FALSE(tl.appendLogRec(realRecord(2.0f, Poco::Timestamp())));
	// Counts and write index advance only after the record is in the file. Otherwise the counts
	// would include a record that can't be read back, and the ring would have a gap at slot 1.
	EXPECT_EQ(counts(tl), "1/1");
	EXPECT_EQ(tl.getWriteIndex(), 1u);
	// Frees the path again, so no directory is left under the name of a record file.
	Poco::File(path).remove();
}

TEST_F(TrendLogObject, NullAndEmptyRecordsAreNeverStored)
{
	// One record is left as constructed, without a datum, and the other is explicitly of the null
	// kind. Both are refused before either count moves.
	KemObjectTrendLog& tl = log();
	BACnetLogRecord none;
	BACnetLogRecord null;
	null.setKind(BACnetLogRecord::KIND_NULL);
	EXPECT_FALSE(tl.appendLogRec(none));
	EXPECT_FALSE(tl.appendLogRec(null));
	EXPECT_EQ(counts(tl), "0/0");
}

TEST_F(TrendLogObject, AFullLogThatStopsWhenFullDisablesItself)
{
	// Buffer size 2, stop when full (144) and enabled. The start-up record and the first append
	// fill both slots, so the second append finds no room.
	KemObjectTrendLog& tl = log({{126, std::string("2")}, {144, std::string("1")}, {133, std::string("1")}});
	// The start-up's log-interrupted record is the first.
	ASSERT_TRUE(tl.appendLogRec(realRecord(1.0f, Poco::Timestamp())));
	EXPECT_FALSE(tl.appendLogRec(realRecord(2.0f, Poco::Timestamp())));
	EXPECT_EQ(tl.getPropertyValue(PROP_ENABLE), "0");
	// With the buffer still full, Enable can't be switched on again and the refusal names the
	// reason. Writing false is accepted, as it asks for nothing a full log can't give.
	const WriteAnswer refused = write(tl, PROP_ENABLE, boolValue(true));
	EXPECT_FALSE(refused.written);
	EXPECT_EQ(refused.errorClass, ERROR_CLASS_OBJECT);
	EXPECT_EQ(refused.errorCode, ERROR_CODE_LOG_BUFFER_FULL);
	EXPECT_TRUE(write(tl, PROP_ENABLE, boolValue(false)).written);
}

//
// Start-up
//

TEST_F(TrendLogObject, ATruncatedFileIsRepairedAtStartAndItsLostRecordsAreMarkedWithTheCountsKept)
{
	// Six records in a buffer of 20, so the ring hasn't wrapped and the cut-off end of the file is
	// also the newest record.
	KemObjectTrendLog& first = log({{126, std::string("20")}});
	const Poco::Timestamp start = Poco::DateTime(2025, 1, 1).timestamp();
	for (int i = 0; i < 6; ++i)
		ASSERT_TRUE(first.appendLogRec(realRecord(static_cast<float>(i), start + i * SECOND)));
	const std::string path = static_cast<TrendLog::KemToFileLogger&>(first.getLogger()).getLogFilePath();
	// The last write was cut short: the file holds five whole records and four bytes of the sixth.
	{
		// The content is read completely before the output stream opens the same path, since
		// opening with trunc empties the file. The surrounding block closes both streams, so the
		// short file is on disk before the log is served again.
		std::string octets;
		std::ifstream in(path, std::ios::binary);
		octets.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		// A record takes 15 octets in the file, so 5 * 15 + 4 = 79 of the 90 octets remain.
		out.write(octets.data(), 5 * 15 + 4);
	}
	// The same row served again, as after a restart.
	const int row = first.getIdBnDeviceObject();
	// A second object on the same database row stands for the restarted daemon. The calls keep
	// their order: parent device, then afterConstructMustCall(), then afterAllRetrieved(), where
	// the start-up work on file, reference and counts is done.
	Poco::AutoPtr<KemObjectTrendLog> again(new KemObjectTrendLog(row, first.getInstance()));
	again->setParentDeviceObject(device.get());
	again->afterConstructMustCall();
	again->afterAllRetrieved();
	// The records left keep their places and numbers; the lost one is a log-interrupted record.
	EXPECT_EQ(counts(*again), "6/6");
	// The repaired record still takes slot 5, so the next write goes to slot 6. Were the lost
	// record left out instead, the later sequence numbers would shift against the total.
	EXPECT_EQ(again->getWriteIndex(), 6u);
	const std::vector<BACnetLogRecord> records = buffer(*again);
	ASSERT_EQ(records.size(), 6u);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(records[i].getReal(false), static_cast<float>(i));
	EXPECT_EQ(records[5].getKind(), BACnetLogRecord::KIND_LOG_STATUS);
	// Log status is a bit string in which bit 1 means buffer purged and bit 2 log interrupted. As
	// an octet these read 0x02 and 0x04, the two values the tests look for.
	EXPECT_EQ(records[5].getDatum().getOctet(0), 0x04);
	// The real time of the lost record is unknown, so the mark takes the time of the last record
	// that survived, which keeps the times in order.
	EXPECT_EQ(records[5].getTimestamp(), records[4].getTimestamp());
	std::size_t files = 0;
	for (Poco::DirectoryIterator it(directory()), end; it != end; ++it)
		++files;
	EXPECT_EQ(files, 2u) << "the damaged file was kept as a backup";
}

TEST_F(TrendLogObject, AnEmptyLogStartsWithoutBackupsAtEveryStart)
{
	KemObjectTrendLog& first = log();
	// Each turn starts another object on the same row. A start that took the empty log for a
	// damaged one would leave one more backup file per turn.
	for (int start = 0; start < 3; ++start)
	{
		Poco::AutoPtr<KemObjectTrendLog> again(new KemObjectTrendLog(first.getIdBnDeviceObject(), first.getInstance()));
		again->setParentDeviceObject(device.get());
		again->afterConstructMustCall();
		again->afterAllRetrieved();
	}
	std::size_t files = 0;
	for (Poco::DirectoryIterator it(directory()), end; it != end; ++it)
		++files;
	EXPECT_LE(files, 1u);
}

TEST_F(TrendLogObject, AReferenceChangedWhileDownStartsTheLogAgainWithoutABackup)
{
	// The first start with a reference already writes a purge record, so after the three appends
	// the counts stand at 4/4.
	KemObjectTrendLog& first = log({{132, valueReference}});
	const Poco::Timestamp start = Poco::DateTime(2025, 1, 1).timestamp();
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(first.appendLogRec(realRecord(static_cast<float>(i), start + i * SECOND)));
	// The configuration names another object while the daemon is down.
	const int row = first.getIdBnDeviceObject();
	// Changes the row behind the running object, as an edit of the configuration would. The inner
	// SELECT finds the table's own ids for property type 132, since the value rows don't hold the
	// BACnet number itself.
	db.exec("UPDATE bn_device_object_property SET value='" + referenceText(OBJECT_ANALOG_VALUE, 2, DEVICE_INSTANCE)
		+ "' WHERE id_bn_device_object=" + std::to_string(row) + " AND id_bn_properties_in_object IN (SELECT "
		"id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_property_type=132)");
	Poco::AutoPtr<KemObjectTrendLog> again(new KemObjectTrendLog(row, first.getInstance()));
	again->setParentDeviceObject(device.get());
	again->afterConstructMustCall();
	again->afterAllRetrieved();
	ASSERT_EQ(again->getPollingList().size(), 1u);
	EXPECT_EQ(again->getPollingList()[0].getObjectIdentifier().getInstance(), 2u);
	// From 4/4 the changed reference empties the log and writes one purge record: the record count
	// is 1 and the total 4 + 1 = 5. The log is disabled, so no interruption is noted on top.
	EXPECT_EQ(counts(*again), "1/5") << "the log starts again with its purge record, the total goes on";
	const std::vector<BACnetLogRecord> records = buffer(*again);
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].getDatum().getOctet(0), 0x02);
	std::size_t files = 0;
	for (Poco::DirectoryIterator it(directory()), end; it != end; ++it)
		++files;
	EXPECT_EQ(files, 1u) << "no backup of a file that was emptied on purpose";
}

TEST_F(TrendLogObject, AnEnabledLogNotesTheInterruptionAndTakesItsReference)
{
	// Two things happen in one start, and their order matters: if the interruption were noted
	// first, the purge that follows would delete it.
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	const std::vector<BACnetLogRecord> records = buffer(tl);
	// The first reference empties the log (buffer purged), then the start is noted (log interrupted).
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].getKind(), BACnetLogRecord::KIND_LOG_STATUS);
	EXPECT_EQ(records[0].getDatum().getOctet(0), 0x02);
	EXPECT_EQ(records[1].getDatum().getOctet(0), 0x04);
	ASSERT_EQ(tl.getPollingList().size(), 1u);
	EXPECT_EQ(tl.getPollingList()[0].getObjectIdentifier().getInstance(), 1u);
}

TEST_F(TrendLogObject, AnUnparsableReferenceIsRefusedAtStart)
{
	// Start-up is held back here, so that the exception comes from the call inside the try block
	// and not from the helper that makes the object.
	KemObjectTrendLog& tl = log({{132, std::string("zz")}}, false);
	try
	{
		tl.afterAllRetrieved();
		FAIL() << "no exception";
	}
	catch (const Poco::InvalidArgumentException& ex)
	{
		EXPECT_EQ(ex.code(), 1509);
	}
}

//
// Sampling
//

TEST_F(TrendLogObject, APollReadsValueAndStatusFlagsAndStoresOneRecord)
{
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	// Throws away what the start-up has queued, so the requests counted below come from the ticks
	// alone.
	takeRequests<Poco::Notification>();
	const std::size_t before = buffer(tl).size();

	// The first argument is the number of seconds gone by, the second the clock. A first poll is
	// due already at this tick and doesn't wait for a whole 60 s interval.
	tl.tickSeconds(1, Poco::Timestamp() + 2 * SECOND);
	auto requests = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0]->deviceInstance, DEVICE_INSTANCE);
	// Value and flags are asked for in one request about one object, so they belong to the same
	// moment and give one record.
	ASSERT_EQ(requests[0]->parameters.size(), 1u);
	ASSERT_EQ(requests[0]->parameters[0].properties.size(), 2u);
	EXPECT_EQ(requests[0]->parameters[0].properties[0].propertyIdentifier, PROP_PRESENT_VALUE);
	EXPECT_EQ(requests[0]->parameters[0].properties[1].propertyIdentifier, PROP_STATUS_FLAGS);
	// No second poll while the first is open.
	tl.tickSeconds(1, Poco::Timestamp() + 3 * SECOND);
	EXPECT_TRUE(takeRequests<NotificationRequestRPM>().empty());

	// The answer is matched to the open poll by the request's id, so the test hands back the id it
	// took from the queue.
	tl.handlerResponseRPM(requests[0]->id, {presentValueAnswer(valueObject, 21.5f, 0x01)});
	const std::vector<BACnetLogRecord> records = buffer(tl);
	ASSERT_EQ(records.size(), before + 1);
	EXPECT_EQ(realOf(records.back()), 21.5f);
	// 0x81 is the flag octet 0x01 of the answer together with the high bit that marks status flags
	// as present. A record without flags can thus be told from one whose flags are all clear.
	EXPECT_EQ(records.back().getStatusFlags(), 0x81);
}

TEST_F(TrendLogObject, AFailedOrUnansweredPollIsRecordedAsFailureAndLoggingGoesOn)
{
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	takeRequests<Poco::Notification>();
	Poco::Timestamp now = Poco::Timestamp() + 2 * SECOND;

	tl.tickSeconds(1, now);
	auto first = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(first.size(), 1u);
	// The error of the client request goes into the record unchanged, so a reader of the log sees
	// why the sample is missing.
	tl.handlerResponseFail(first[0]->id, DataError(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT));
	BACnetLogRecord record = buffer(tl).back();
	EXPECT_EQ(record.getKind(), BACnetLogRecord::KIND_FAILURE);
	EXPECT_EQ(record.getDatum().getErrorClass(), ERROR_CLASS_OBJECT);
	EXPECT_EQ(record.getDatum().getErrorCode(), ERROR_CODE_UNKNOWN_OBJECT);

	// The next poll stays unanswered past the time-out.
	now += 61 * SECOND;
	// Clock and elapsed seconds both pass the 60 s interval, so the next poll goes out although
	// the one before it failed.
	tl.tickSeconds(61, now);
	auto second = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(second.size(), 1u);
	now += (KemObjectTrendLogBase::POLL_TIMEOUT_MIN_S + 1) * SECOND;
	// One second beyond the shortest time-out, with no answer handed in, closes the poll with a
	// failure record of class communication and code time-out.
	tl.tickSeconds(KemObjectTrendLogBase::POLL_TIMEOUT_MIN_S + 1, now);
	record = buffer(tl).back();
	EXPECT_EQ(record.getKind(), BACnetLogRecord::KIND_FAILURE);
	EXPECT_EQ(record.getDatum().getErrorClass(), ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(record.getDatum().getErrorCode(), ERROR_CODE_TIMEOUT);
	// Taken after the time-out record, so an unchanged text below proves that the late answer
	// added nothing. Counting it would give two records for one poll.
	const std::string after = counts(tl);
	// A late answer belongs to no open poll and is dropped; polling goes on.
	tl.handlerResponseRPM(second[0]->id, {presentValueAnswer(valueObject, 1.0f, 0)});
	EXPECT_EQ(counts(tl), after);
	now += 61 * SECOND;
	// A poll has to be sent again here; an open poll left over from the time-out would block this
	// one.
	tl.tickSeconds(1, now);
	EXPECT_EQ(takeRequests<NotificationRequestRPM>().size(), 1u);
}

TEST_F(TrendLogObject, ATriggeredPollWaitsForItsAnswerAndStoresTheSample)
{
	// Logging type 2 with interval 0 means that a sample is taken on a trigger and not by time.
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}, {197, std::string("2")},
		{134, std::string("0")}});
	takeRequests<Poco::Notification>();
	const std::size_t before = buffer(tl).size();
	// The write only notes the trigger; the poll goes out with the next tick.
	ASSERT_TRUE(write(tl, PROP_TRIGGER, boolValue(true)).written);
	const Poco::Timestamp now;
	tl.tickSeconds(1, now);
	auto requests = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(requests.size(), 1u);
	// The answer comes some ticks later, as over the network.
	for (int second = 1; second <= 3; ++second)
		tl.tickSeconds(1, now + second * SECOND);
	tl.handlerResponseRPM(requests[0]->id, {presentValueAnswer(valueObject, 7.5f, 0)});
	const std::vector<BACnetLogRecord> records = buffer(tl);
	ASSERT_EQ(records.size(), before + 1);
	EXPECT_EQ(realOf(records.back()), 7.5f);
	// Trigger reads true until its poll is finished, which is how a client learns that the sample
	// has been taken. Resetting it at one of the ticks in between would report the end too early.
	EXPECT_FALSE(read(tl, PROP_TRIGGER).values.at(0).value.boolean) << "the trigger ends with its poll";
}

TEST_F(TrendLogObject, PollingGoesOnAfterTheClockIsSetBack)
{
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	takeRequests<Poco::Notification>();
	// One tick at the time; a poll it sends is answered at once. Whether it polled.
	auto tickAt = [&](const Poco::Timestamp& time) {
		// Answering within the same turn keeps no poll open, so a missing poll later on can be
		// caused only by the timing of the interval.
		tl.tickSeconds(1, time);
		auto requests = takeRequests<NotificationRequestRPM>();
		for (const auto& request: requests)
			tl.handlerResponseRPM(request->id, {presentValueAnswer(valueObject, 1.0f, 0)});
		return !requests.empty();
	};
	const Poco::Timestamp now;
	ASSERT_TRUE(tickAt(now + 2 * SECOND));
	// A time synchronisation sets the clock back by an hour: the 60 s interval goes on from there.
	const Poco::Timestamp back = now - 3600 * SECOND;
	// Without this notice a next poll time set by the old clock would lie about an hour ahead, and
	// none of the ticks below would reach it.
	tl.systemClockChanged(-3600);
	int polls = 0;
	// The ticks run from second 0 to 121. Depending on where the 60 s interval falls there are two
	// polls, such as at 59 and 119, or three, such as at 0, 60 and 120.
	for (int second = 0; second <= 121; ++second)
		polls += tickAt(back + second * SECOND) ? 1 : 0;
	EXPECT_GE(polls, 2);
	EXPECT_LE(polls, 3);
}

TEST_F(TrendLogObject, AnOpenPollIsNotTimedOutByAClockJump)
{
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	takeRequests<Poco::Notification>();
	const Poco::Timestamp now;
	tl.tickSeconds(1, now + 2 * SECOND);
	auto requests = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(requests.size(), 1u);
	// Counted before the clock jump, because the jump writes a record of its own: the time-change
	// record lands at index before, and the sample after it.
	const std::size_t before = buffer(tl).size();
	// The clock jumps a day ahead one second after the poll went out.
	tl.systemClockChanged(86400);
	// The clock shows 2 + 86400 + 1 seconds past now, but the first argument says that one second
	// has passed. The age of an open poll has to follow the latter, or each forward jump would
	// turn a pending sample into a time-out.
	tl.tickSeconds(1, now + 86403 * SECOND);
	tl.handlerResponseRPM(requests[0]->id, {presentValueAnswer(valueObject, 3.0f, 0)});
	const std::vector<BACnetLogRecord> records = buffer(tl);
	ASSERT_EQ(records.size(), before + 2) << "the time-change record and the sample";
	EXPECT_EQ(records[before].getKind(), BACnetLogRecord::KIND_TIME_CHANGE);
	EXPECT_EQ(realOf(records.back()), 3.0f);
}

TEST_F(TrendLogObject, APulseConverterIsResetBeforeEachReadAndScaled)
{
	const std::string pulse = referenceText(OBJECT_PULSE_CONVERTER, 3, DEVICE_INSTANCE);
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, pulse}, {512, std::string("2")}});
	takeRequests<Poco::Notification>();
	tl.tickSeconds(1, Poco::Timestamp() + 2 * SECOND);
	// Read straight from the queue, since takeRequests() keeps one class and would lose the order
	// between the write and the read.
	std::vector<Poco::AutoPtr<Poco::Notification>> sent;
	while (Poco::AutoPtr<Poco::Notification> pNf = covQueue.dequeueNotification())
		sent.push_back(pNf);
	ASSERT_EQ(sent.size(), 2u);
	auto* pWrite = dynamic_cast<NotificationRequestWP*>(sent[0].get());
	auto* pRead = dynamic_cast<NotificationRequestRPM*>(sent[1].get());
	ASSERT_TRUE(pWrite && pRead);
	// The write to Adjust_Value has to be queued ahead of the read. The read also asks for
	// Scale_Factor as a third property, as the stored value depends on it.
	EXPECT_EQ(pWrite->propertyRef.propertyIdentifier, PROP_ADJUST_VALUE);
	EXPECT_EQ(pWrite->priority, 1);
	ASSERT_EQ(pRead->parameters[0].properties.size(), 3u);
	EXPECT_EQ(pRead->parameters[0].properties[2].propertyIdentifier, PROP_SCALE_FACTOR);

	const ObjectIdentifier converter(ObjectIdentifier::createObjectIdentifier(OBJECT_PULSE_CONVERTER, 3));
	DataResponseRPM answer = presentValueAnswer(converter, 12.0f, 0);
	ValueContainer factor;
	factor.setReal(0.5f);
	answer.values.emplace_back(DataPropertyRef(PROP_SCALE_FACTOR, -1), factor, DataError());
	// Both requests of the poll are answered, first the write and then the read, in the order they
	// were sent.
	tl.handlerResponseSimpleAck(pWrite->id, SERVICE_CONFIRMED_WRITE_PROPERTY);
	tl.handlerResponseRPM(pRead->id, {answer});
	// 12.0 pulses times the factor 0.5 from the same answer give the stored 6.0.
	EXPECT_EQ(realOf(buffer(tl).back()), 6.0f);
}

TEST_F(TrendLogObject, ACovLogRecordsTheChangesOfItsObjectOnly)
{
	// Logging type 1 records on change of value, so the interval is 0 and the log subscribes at
	// start-up. Row 128 asks for a new subscription every 60 s.
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}, {197, std::string("1")},
		{134, std::string("0")}, {128, std::string("60")}});
	auto subscriptions = takeRequests<NotificationRequestSubscribeCOV>();
	ASSERT_EQ(subscriptions.size(), 1u);
	EXPECT_FALSE(subscriptions[0]->parameters.cancellationRequest);
	// The lifetime is twice the 60 s interval. A renewal after 60 s thus comes while the old
	// subscription still has about a minute left, and no change is lost between the two.
	EXPECT_EQ(subscriptions[0]->parameters.lifetime, 120u);
	tl.handlerResponseSimpleAck(subscriptions[0]->id, SERVICE_CONFIRMED_SUBSCRIBE_COV);
	const std::size_t before = buffer(tl).size();

	BACnet_COV_Data data{};
	DataResponseCOV change(data);
	change.initiatingDeviceInstance = DEVICE_INSTANCE;
	change.monitoredObject = valueObject;
	ValueContainer pv;
	pv.setReal(19.0f);
	change.values.emplace_back(DataPropertyRef(PROP_PRESENT_VALUE, -1), pv);
	tl.handlerResponseCOV(0, change);
	// Copied before its object is changed, so both notifications carry 19.0 and differ in the
	// monitored object alone. The log must go by that object, not by the value.
	DataResponseCOV other = change;
	other.monitoredObject = ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 2));
	tl.handlerResponseCOV(0, other);
	pv.setReal(19.5f);
	change.values[0].value = pv;
	tl.handlerResponseCOV(0, change);

	const std::vector<BACnetLogRecord> records = buffer(tl);
	// Three notifications give two records; the one for Analog Value 2 is dropped.
	ASSERT_EQ(records.size(), before + 2);
	EXPECT_EQ(realOf(records[before]), 19.0f);
	EXPECT_EQ(realOf(records[before + 1]), 19.5f);

	// The subscription is renewed when its interval has run down.
	tl.tickSeconds(61, Poco::Timestamp());
	EXPECT_EQ(takeRequests<NotificationRequestSubscribeCOV>().size(), 1u);
}

TEST_F(TrendLogObject, ADisabledLogNeitherPollsNorNotesClockJumps)
{
	KemObjectTrendLog& tl = log({{132, valueReference}});
	takeRequests<Poco::Notification>();
	// 100 s would be more than one interval for an enabled log. Neither this nor the clock change
	// below may queue a request or add a record.
	tl.tickSeconds(100, Poco::Timestamp() + 100 * SECOND);
	tl.systemClockChanged(3600);
	EXPECT_TRUE(takeRequests<Poco::Notification>().empty());
	EXPECT_EQ(buffer(tl).size(), 1u) << "only the purge of the first reference";
}

TEST_F(TrendLogObject, TheStartAndStopTimesOpenTheWindow)
{
	BACnet_DateTime wildcard{};
	// A wildcard date leaves its end of the window open, so two wildcards put no limit on the log.
	datetime_wildcard_set(&wildcard);
	BACnetDateTime hourAhead;
	hourAhead.setTimestamp(Poco::Timestamp() + 3600 * SECOND);
	const struct
	{
		std::optional<std::string> start;
		std::optional<std::string> stop;
		bool enabled;
	} cases[] = {
		{dateTimeText(wildcard), dateTimeText(wildcard), true},
		{dateTimeText(hourAhead), dateTimeText(wildcard), false},
		{dateTimeText(wildcard), dateTimeText(hourAhead), true},
	};
	for (const auto& c: cases)
	{
		// Enable is 1 in each case, yet isEnabled() also asks whether the clock lies in the
		// window. A start time an hour ahead makes it false, while a stop time an hour ahead
		// leaves it true.
		KemObjectTrendLog& tl = log({{133, std::string("1")}, {142, c.start}, {143, c.stop}});
		EXPECT_EQ(tl.isEnabled(), c.enabled) << *c.start << " " << *c.stop;
	}
}

//
// A Trend Log Multiple
//

TEST_F(TrendLogObject, ATrendLogMultipleStoresOneMultipleRecordPerPollAndKeepsItsReferences)
{
	KemObjectTrendLogMultiple& tlm = log<KemObjectTrendLogMultiple>({{133, std::string("1")}});
	// The references are written as the whole array, as a peer writes them.
	std::vector<std::uint8_t> array = encodedReference(OBJECT_ANALOG_VALUE, 1, DEVICE_INSTANCE);
	const std::vector<std::uint8_t> second = encodedReference(OBJECT_ANALOG_VALUE, 2, DEVICE_INSTANCE);
	array.insert(array.end(), second.begin(), second.end());
	// An array index of BACNET_ARRAY_ALL with two references in the data replaces the whole list
	// in one write. The list is new to this log, so the write also purges it.
	ASSERT_TRUE(writeEncoded(tlm, PROP_LOG_DEVICE_OBJECT_PROPERTY, array).written);
	ASSERT_EQ(tlm.getPollingList().size(), 2u);
	const ZT::Test::ReadAnswer references = read(tlm, PROP_LOG_DEVICE_OBJECT_PROPERTY);
	ASSERT_GT(references.result, 0) << references.errorClass << "/" << references.errorCode;
	// The read answer has to match octet for octet, which covers the order of the references as
	// well as their content.
	EXPECT_EQ(references.octets, array);

	takeRequests<Poco::Notification>();
	tlm.tickSeconds(1, Poco::Timestamp() + 2 * SECOND);
	auto requests = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(requests.size(), 1u);
	// Both objects travel in one request, so the poll is finished by one answer and yields one
	// record for all its references.
	ASSERT_EQ(requests[0]->parameters.size(), 2u);
	DataResponseRPM a(valueObject);
	DataResponseRPM b(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 2)));
	ValueContainer pv;
	pv.setReal(1.5f);
	a.values.emplace_back(DataPropertyRef(PROP_PRESENT_VALUE, -1), pv, DataError());
	// The second object answers with an error in place of a value. The error has to stay in its
	// own entry and must not spoil the value of the first.
	b.values.emplace_back(DataPropertyRef(PROP_PRESENT_VALUE, -1), ValueContainer(), DataError(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY));
	tlm.handlerResponseRPM(requests[0]->id, {a, b});
	// Start-up of the enabled log writes an interruption record (1/1), the written references
	// purge it and add a purge record (1/2), and the poll adds one more, hence 2/3.
	EXPECT_EQ(counts(tlm), "2/3") << "the purge of the new references and one record of the poll";

	const std::vector<BACnetLogMultipleRecord> records = multipleRecords(tlm);
	ASSERT_EQ(records.size(), 2u);
	// A status record describes the log as a whole, so it has a single entry however many
	// references there are, while the poll's record has one entry per reference, in their order.
	ASSERT_EQ(records[0].getEntries().size(), 1u);
	EXPECT_EQ(records[0].getEntries()[0].getKind(), BACnetLogRecord::KIND_LOG_STATUS);
	EXPECT_EQ(records[0].getEntries()[0].getDatum().getOctet(0), 0x02);
	ASSERT_EQ(records[1].getEntries().size(), 2u);
	EXPECT_EQ(realOf(records[1].getEntries()[0]), 1.5f);
	EXPECT_EQ(records[1].getEntries()[1].getKind(), BACnetLogRecord::KIND_FAILURE);
	EXPECT_EQ(records[1].getEntries()[1].getDatum().getErrorCode(), ERROR_CODE_UNKNOWN_PROPERTY);

	// After a restart the same references are read back from their stored form: the log is kept.
	Poco::AutoPtr<KemObjectTrendLogMultiple> again(new KemObjectTrendLogMultiple(tlm.getIdBnDeviceObject(), tlm.getInstance()));
	again->setParentDeviceObject(device.get());
	again->afterConstructMustCall();
	again->afterAllRetrieved();
	ASSERT_EQ(again->getPollingList().size(), 2u);
	EXPECT_EQ(again->getPollingList()[1].getObjectIdentifier().getInstance(), 2u);
	const std::vector<BACnetLogMultipleRecord> kept = multipleRecords(*again);
	// References read back as equal to those served before cause no purge. The two old records
	// stay, and the enabled log adds its interruption mark as the third.
	ASSERT_EQ(kept.size(), 3u) << "the restart only adds its log-interrupted record";
	EXPECT_EQ(realOf(kept[1].getEntries()[0]), 1.5f);
	EXPECT_EQ(kept[2].getEntries()[0].getDatum().getOctet(0), 0x04);
}

namespace {

/// The block of db/dbRevisions.sql that opens with the date line, as a script of its own (its date also the
/// script's revision), so that exactly that block is applied to a database set back to before it.
std::string revisionBlock(const std::string& date)
{
	std::ifstream in(ZT::Test::sourceDir() + "/db/dbRevisions.sql");
	std::string line, block;
	bool inside = false, first = true;
	while (std::getline(in, line))
	{
		// A date line looks like "2026-12-22 09:30:00": 19 characters, a digit first and a dash at
		// index 4. The length is tested first, which keeps the two index accesses within the line.
		const bool dateLine = line.size() == 19 && std::isdigit(static_cast<unsigned char>(line[0])) && line[4] == '-';
		// The first line of the script is the script's own revision. It is skipped, as it would
		// otherwise be taken for the start of a block when it equals the wanted date.
		if (first)
		{
			first = false;
			continue;
		}
		// The next date line begins another block, so copying stops here and later revisions stay
		// out of the test.
		if (dateLine && inside)
			break;
		if (dateLine && line == date)
			inside = true;
		if (inside)
			block += line + "\n";
	}
	// The date goes on top once more as the revision of the new script, followed by the block with
	// its own date line. An unknown date gives an empty string, which the caller can test for.
	return block.empty() ? block : date + "\n\n" + block;
}

} // namespace

TEST_F(TrendLogObject, ATrendLogMultipleStoredInTheEarlierJoinedFormReadsItsReferencesAfterTheRevision)
{
	const std::string date = "2026-12-22 09:30:00";
	// Puts both references in one value, joined by a bar. They have to be read at start-up in this
	// form too, as the first assertion below checks.
	KemObjectTrendLogMultiple& tlm = log<KemObjectTrendLogMultiple>({{132, valueReference + "|"
		+ referenceText(OBJECT_ANALOG_VALUE, 2, DEVICE_INSTANCE)}});
	ASSERT_EQ(tlm.getPollingList().size(), 2u) << "the joined form still polls";
	const int row = tlm.getIdBnDeviceObject();

	const std::string block = revisionBlock(date);
	ASSERT_FALSE(block.empty()) << "no block " << date;
	db.dir().write("block.sql", block);
	// Sets the database one second before the block's date and deletes the note that the block has
	// been applied. With either one left in place the revisor could regard the block as done and
	// skip it.
	db.exec("UPDATE db_revision SET ts_revision='2026-12-22 09:29:59' WHERE id_db_revision=1;"
		"DELETE FROM db_revision_block WHERE ts_block = '" + date + "'");
	// Keeps what the revisor prints out of the test's own output.
	testing::internal::CaptureStdout();
	const int revised = ZT::Utility::Data::DbRevisor(&db.session(), Poco::Path(db.dir().file("block.sql"))).revise();
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(revised, 1);

	// The object made above parsed the joined form. A new one on the same row has to read what the
	// revision has written.
	Poco::AutoPtr<KemObjectTrendLogMultiple> again(new KemObjectTrendLogMultiple(row, tlm.getInstance()));
	again->setParentDeviceObject(device.get());
	again->afterConstructMustCall();
	again->afterAllRetrieved();
	ASSERT_EQ(again->getPollingList().size(), 2u);
	const ZT::Test::ReadAnswer references = read(*again, PROP_LOG_DEVICE_OBJECT_PROPERTY);
	ASSERT_GT(references.result, 0) << references.errorClass << "/" << references.errorCode;
	std::vector<std::uint8_t> expected = encodedReference(OBJECT_ANALOG_VALUE, 1, DEVICE_INSTANCE);
	const std::vector<std::uint8_t> second = encodedReference(OBJECT_ANALOG_VALUE, 2, DEVICE_INSTANCE);
	expected.insert(expected.end(), second.begin(), second.end());
	EXPECT_EQ(references.octets, expected);
}

//
// ReadRange
//

namespace {

class TrendLogRange: public TrendLogObject
{
protected:
	/// A disabled Trend Log whose file holds recordCount records of the total, the record at position p with
	/// the value p and the time base + p seconds.
	KemObjectTrendLog& prefilled(std::uint32_t bufferSize, std::uint32_t recordCount, std::uint32_t total)
	{
		// Start-up is held back until the file holds as many records as the row claims; done
		// earlier, it would find them missing and repair the log.
		KemObjectTrendLog& tl = log({{126, std::to_string(bufferSize)}, {141, std::to_string(recordCount)},
			{145, std::to_string(total)}}, false);
		// The next slot follows from the total alone, as each stored record moves both by one: a
		// total of 100 in a ring of 10 gives slot 0.
		std::uint32_t writeIdx = total % bufferSize;
		// A total below the record count can only have wrapped. A round of the count has
		// 4294967295 values, as zero is left out, so a total of 5 stands for 4294967300 records,
		// and in a ring of 10 the next slot is 0.
		if (total < recordCount)
			writeIdx = static_cast<std::uint32_t>((4294967295ull + total) % bufferSize);
		// A ring that isn't full begins at slot 0; in a full ring the slot written next holds the
		// oldest record.
		const std::uint32_t oldest = recordCount < bufferSize ? 0 : writeIdx;
		for (std::uint32_t p = 1; p <= recordCount; ++p)
		{
			EXPECT_TRUE(tl.getLogger().setLogRecord((oldest + p - 1) % bufferSize,
				realRecord(static_cast<float>(p), base + p * SECOND), false));
		}
		tl.afterAllRetrieved();
		// Start-up has to accept the file as it is. A repair, purge or interruption record would
		// change the counts and shift the positions the tests rely on.
		EXPECT_EQ(counts(tl), std::to_string(recordCount) + "/" + std::to_string(total));
		return tl;
	}

	const Poco::Timestamp base = Poco::DateTime(2025, 3, 4, 5, 6, 0).timestamp();
};

// The expected answer to one request. Since a prefilled record holds its own position as its
// value, positions serves as the list of expected values as well.
struct RangeCase
{
	int type;
	std::uint32_t reference;
	std::int32_t count;
	std::vector<float> positions;
	bool first;
	bool last;
	std::uint32_t firstSequence;
};

void expectRange(const RangeAnswer& answer, const RangeCase& c)
{
	SCOPED_TRACE("type " + std::to_string(c.type) + " reference " + std::to_string(c.reference) + " count "
		+ std::to_string(c.count));
	EXPECT_EQ(reals(answer), c.positions);
	EXPECT_EQ(answer.result, static_cast<int>(c.positions.size()));
	EXPECT_EQ(answer.itemCount, c.positions.size());
	EXPECT_EQ(answer.first, c.first);
	EXPECT_EQ(answer.last, c.last);
	EXPECT_FALSE(answer.more);
	// An answer by position carries no first sequence number to check, and an empty one has none,
	// so the comparison is left out for both.
	if (!c.positions.empty() && c.type != RR_BY_POSITION)
	{
		EXPECT_EQ(answer.firstSequence, c.firstSequence);
	}
}

} // namespace

// With five records, a range is moved into positions 1 to 5 before it is read. Reference 3 with
// count -5 spans -1 to 3 and becomes 1 to 3. A reference outside 1 to 5 selects nothing, and the
// extreme 32-bit values make sure that the end of a range is computed without overflow.
TEST_F(TrendLogRange, ByPositionClipsAndNormalisesTheRange)
{
	KemObjectTrendLog& tl = prefilled(10, 5, 5);
	const std::int32_t least = std::numeric_limits<std::int32_t>::min();
	const RangeCase cases[] = {
		{RR_BY_POSITION, 1, 5, {1, 2, 3, 4, 5}, true, true, 0},
		{RR_BY_POSITION, 2, 2, {2, 3}, false, false, 0},
		{RR_BY_POSITION, 4, 100, {4, 5}, false, true, 0},
		{RR_BY_POSITION, 3, -5, {1, 2, 3}, true, false, 0},
		{RR_BY_POSITION, 5, -2, {4, 5}, false, true, 0},
		{RR_BY_POSITION, 10, 3, {}, false, false, 0},
		{RR_BY_POSITION, 0, 3, {}, false, false, 0},
		{RR_BY_POSITION, 5, least, {1, 2, 3, 4, 5}, true, true, 0},
		{RR_BY_POSITION, 4294967295u, -1, {}, false, false, 0},
		{RR_BY_POSITION, 4294967295u, least, {}, false, false, 0},
		{RR_BY_POSITION, 1, std::numeric_limits<std::int32_t>::max(), {1, 2, 3, 4, 5}, true, true, 0},
	};
	for (const RangeCase& c: cases)
		expectRange(readRange(tl, c.type, c.reference, c.count), c);

	const RangeAnswer backwards = readRange(tl, RR_BY_POSITION, 3, -5);
	// The handler writes the normalised range back: the backward request now starts at position 1
	// and counts 3 forward.
	EXPECT_EQ(backwards.refIndex, 1u);
	EXPECT_EQ(backwards.count, 3);
	const RangeAnswer all = readRange(tl, RR_READ_ALL, 0, 0);
	EXPECT_EQ(reals(all), (std::vector<float>{1, 2, 3, 4, 5}));
	EXPECT_TRUE(all.first && all.last);
}

// Ten records with a total of 100 have the sequence numbers 91 to 100, so position p is number 90
// + p. Reference 92 with count -5 spans 88 to 92, of which 91 and 92 exist. Reference 4294967295
// with count 200 runs over the wrap and covers the whole log.
TEST_F(TrendLogRange, BySequenceNumber)
{
	KemObjectTrendLog& tl = prefilled(10, 10, 100);
	const std::int32_t least = std::numeric_limits<std::int32_t>::min();
	const RangeCase cases[] = {
		{RR_BY_SEQUENCE, 95, 3, {5, 6, 7}, false, false, 95},
		{RR_BY_SEQUENCE, 80, 5, {}, false, false, 0},
		{RR_BY_SEQUENCE, 98, 10, {8, 9, 10}, false, true, 98},
		{RR_BY_SEQUENCE, 92, -5, {1, 2}, true, false, 91},
		{RR_BY_SEQUENCE, 101, 5, {}, false, false, 0},
		{RR_BY_SEQUENCE, 100, least, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, true, 91},
		{RR_BY_SEQUENCE, 4294967295u, 2, {}, false, false, 0},
		{RR_BY_SEQUENCE, 4294967295u, 200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, true, 91},
	};
	for (const RangeCase& c: cases)
		expectRange(readRange(tl, c.type, c.reference, c.count), c);
}

TEST_F(TrendLogRange, BySequenceNumberAcrossTheWrapOfTheTotalCount)
{
	// 4294967295 records and five more: the sequence numbers of the ten kept run from 4294967292 over 0 to 5.
	KemObjectTrendLog& tl = prefilled(10, 10, 5);
	// Position p has the number 5 - 10 + p in 32-bit arithmetic: position 1 is 4294967292,
	// position 5 is 0 and position 10 is 5. Fourteen numbers from 4294967280 end at 4294967293 and
	// so touch positions 1 and 2. Comparing the numbers by plain size would fail here, as the
	// newest are the smallest.
	const RangeCase cases[] = {
		{RR_BY_SEQUENCE, 4294967294u, 4, {3, 4, 5, 6}, false, false, 4294967294u},
		{RR_BY_SEQUENCE, 1, 3, {6, 7, 8}, false, false, 1},
		{RR_BY_SEQUENCE, 4, 10, {9, 10}, false, true, 4},
		{RR_BY_SEQUENCE, 4294967292u, 1, {1}, true, false, 4294967292u},
		{RR_BY_SEQUENCE, 4294967293u, 2, {2, 3}, false, false, 4294967293u},
		{RR_BY_SEQUENCE, 4294967280u, 14, {1, 2}, true, false, 4294967292u},
		{RR_BY_SEQUENCE, 2, -4, {4, 5, 6, 7}, false, false, 4294967295u},
		{RR_BY_SEQUENCE, 100, 5, {}, false, false, 0},
	};
	for (const RangeCase& c: cases)
		expectRange(readRange(tl, c.type, c.reference, c.count), c);
}

TEST_F(TrendLogRange, ByTimeReturnsStrictlyNewerOrOlderRecords)
{
	// Record p has the time base + p seconds, and the total equals the record count, so the
	// sequence number of a record is its position. The reference itself is excluded: second 2 with
	// count 2 gives records 3 and 4, and second 4 with count -1 gives record 3.
	KemObjectTrendLog& tl = prefilled(10, 5, 5);
	const struct
	{
		int seconds;
		std::int32_t count;
		std::vector<float> positions;
		bool first;
		bool last;
		std::uint32_t firstSequence;
	} cases[] = {
		{2, 2, {3, 4}, false, false, 3},
		{2, 100, {3, 4, 5}, false, true, 3},
		{0, 1, {1}, true, false, 1},
		{3, -2, {1, 2}, true, false, 1},
		{4, -1, {3}, false, false, 3},
		{3, -10, {1, 2}, true, false, 1},
		{5, 1, {}, false, false, 0},
		{1, -1, {}, false, false, 0},
	};
	for (const auto& c: cases)
	{
		const RangeAnswer answer = readRangeByTime(tl, base + c.seconds * SECOND, c.count);
		// The 0 is a placeholder for the reference, which appears in the failure message only; the
		// time has been used in the line before.
		expectRange(answer, RangeCase{RR_BY_TIME, 0, c.count, c.positions, c.first, c.last, c.firstSequence});
	}
	BACnet_Read_Range_Data rr = rangeRequest(tl, RR_BY_TIME, 0, 1);
	// The rest of the date is still zero from rangeRequest(). Month 13 can't be turned into a
	// moment, and the handler has to answer with no records instead of comparing against some
	// chance time.
	rr.Range.RefTime.date.month = 13;
	std::vector<BACnetLogRecord> records;
	EXPECT_EQ(tl.readRangeHandlerDirect(rr, records), 0) << "a reference time that names no day selects nothing";
}

TEST_F(TrendLogRange, ABufferAnswerStopsWithMoreItemsWhenItIsFull)
{
	KemObjectTrendLog& tl = prefilled(10, 5, 5);
	BACnet_Read_Range_Data rr = rangeRequest(tl, RR_READ_ALL, 0, 0);
	// Overhead is what the rest of the message takes of the 1476 octets, so 50 are left for
	// records. A real record without flags encodes to 19 octets: two take 38, and a third would
	// need 57.
	rr.Overhead = 1476 - 50;
	std::uint8_t apdu[1476];
	const int length = tl.readRangeHandler(rr, apdu, nullptr);
	EXPECT_EQ(rr.ItemCount, 2u);
	EXPECT_TRUE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_MORE_ITEMS));
	EXPECT_TRUE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	EXPECT_FALSE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_LAST_ITEM));
	BACnetLogRecord first;
	const int used = first.decode(apdu, static_cast<unsigned int>(length));
	ASSERT_GT(used, 0);
	EXPECT_EQ(first.getReal(false), 1.0f);
	EXPECT_EQ(first.getTimestamp(), base + SECOND);
	BACnetLogRecord second;
	// The second record has to use up exactly what is left, which shows that no part of a third
	// one was written.
	ASSERT_EQ(second.decode(apdu + used, static_cast<unsigned int>(length - used)), length - used);
	EXPECT_EQ(second.getReal(false), 2.0f);
}

TEST_F(TrendLogRange, ABufferAnswerNeverExceedsItsBudget)
{
	// Failure records with status flags are the longest records: 25 octets each.
	KemObjectTrendLog& tl = log({{126, std::string("10")}, {141, std::string("10")}, {145, std::string("10")}}, false);
	for (std::uint32_t slot = 0; slot < 10; ++slot)
	{
		BACnetLogRecord record;
		record.setTimestamp(base + slot * SECOND);
		// 65535 is the highest 16-bit value, so class and code each take two octets in the
		// encoding, and the four status flags set below add three more.
		record.getDatum().setError(65535, 65535);
		record.setKind(BACnetLogRecord::KIND_FAILURE);
		record.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT | 0x0F);
		ASSERT_TRUE(tl.getLogger().setLogRecord(slot, record, false));
	}
	tl.afterAllRetrieved();
	// Trying each size from 20 to 130 hits the exact fits, such as 25, 50 and 125, as well as the
	// sizes one octet below them, where a limit tested one off would show.
	for (int budget = 20; budget <= 130; ++budget)
	{
		SCOPED_TRACE("budget " + std::to_string(budget));
		BACnet_Read_Range_Data rr = rangeRequest(tl, RR_READ_ALL, 0, 0);
		rr.Overhead = 1476 - budget;
		std::uint8_t apdu[1476];
		const int length = tl.readRangeHandler(rr, apdu, nullptr);
		if (budget < 25)
		{
			// Not one record fits: the requester is told so (an abort) rather than asked to ask again.
			EXPECT_EQ(length, BACNET_STATUS_ABORT);
			EXPECT_EQ(rr.error_code, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
			continue;
		}
		EXPECT_LE(length, budget);
		// The number of whole records that fit: 49 octets hold one, 50 hold two. At most five of
		// the ten fit, so the flag for more items is set in each answer.
		EXPECT_EQ(rr.ItemCount, static_cast<std::uint32_t>(budget / 25));
		EXPECT_TRUE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_MORE_ITEMS));
		int used = 0;
		for (std::uint32_t i = 0; i < rr.ItemCount; ++i)
		{
			BACnetLogRecord record;
			const int one = record.decode(apdu + used, static_cast<unsigned int>(length - used));
			ASSERT_EQ(one, 25);
			EXPECT_EQ(record.getDatum().getErrorCode(), 65535);
			used += one;
		}
	}
}

TEST_F(TrendLogRange, AnUnreadableSlotEndsTheAnswerInsteadOfAMadeUpRecord)
{
	KemObjectTrendLog& tl = prefilled(10, 5, 5);
	// The file is cut after start-up, when the log has already accepted it, so no repair has
	// marked the lost records. Three records of 15 octets remain while the counts still say five.
	const std::string path = static_cast<TrendLog::KemToFileLogger&>(tl.getLogger()).getLogFilePath();
	::truncate(path.c_str(), 3 * 15);
	const RangeAnswer answer = readRange(tl, RR_READ_ALL, 0, 0);
	EXPECT_EQ(reals(answer), (std::vector<float>{1, 2, 3}));
	EXPECT_TRUE(answer.first);
	// The flag for the last item must stay clear, as the client would otherwise take record 3 for
	// the newest one.
	EXPECT_FALSE(answer.last);
	EXPECT_TRUE(readRange(tl, RR_BY_POSITION, 4, 2).records.empty());
}

TEST_F(TrendLogRange, AnEmptyLogAnswersNothing)
{
	// The default log has no reference and is disabled, so start-up writes neither a purge nor an
	// interruption record.
	KemObjectTrendLog& tl = log();
	for (int type: {RR_BY_POSITION, RR_BY_SEQUENCE, RR_READ_ALL})
	{
		const RangeAnswer answer = readRange(tl, type, 1, 10);
		EXPECT_EQ(answer.result, 0);
		EXPECT_FALSE(answer.first || answer.last || answer.more);
	}
	EXPECT_TRUE(readRangeByTime(tl, Poco::Timestamp(), 10).records.empty());
}

//
// Property rules
//

TEST_F(TrendLogObject, RefusedWritesCarryTheirBACnetErrors)
{
	KemObjectTrendLog& tl = log({{128, std::string("60")}, {127, std::nullopt}});
	// A Trend Log Multiple can't record on change of value. An interval of 0 and logging type 1
	// both ask for that, so both are refused with the same error.
	KemObjectTrendLogMultiple& tlm = log<KemObjectTrendLogMultiple>({{128, std::string("60")}});
	// Record_Count accepts zero, which empties the log, but not 5. Trigger is refused because the
	// log is a polled one; with logging type 2 the same write succeeds.
	const struct
	{
		KemObject* object;
		BACNET_PROPERTY_ID property;
		BACnet_Application_Data_Value value;
		BACNET_ERROR_CLASS errorClass;
		BACNET_ERROR_CODE errorCode;
	} cases[] = {
		{&tl, PROP_BUFFER_SIZE, unsignedValue(20), ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED},
		{&tl, PROP_RECORD_COUNT, unsignedValue(5), ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE},
		{&tl, PROP_COV_RESUBSCRIPTION_INTERVAL, unsignedValue(0), ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE},
		{&tl, PROP_TRIGGER, boolValue(true), ERROR_CLASS_PROPERTY, ERROR_CODE_NOT_CONFIGURED_FOR_TRIGGERED_LOGGING},
		{&tlm, PROP_LOG_INTERVAL, unsignedValue(0), ERROR_CLASS_PROPERTY, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED},
		{&tlm, PROP_LOGGING_TYPE, enumValue(1), ERROR_CLASS_PROPERTY, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE("property " + std::to_string(c.property) + " of type " + std::to_string(c.object->getObjectType()));
		const WriteAnswer answer = write(*c.object, c.property, c.value);
		EXPECT_FALSE(answer.written);
		EXPECT_EQ(answer.errorClass, c.errorClass);
		EXPECT_EQ(answer.errorCode, c.errorCode);
	}
	EXPECT_EQ(tl.getPropertyValue(PROP_LOG_INTERVAL), "6000");
}

TEST_F(TrendLogObject, TheLogIntervalAndTheLoggingTypeSwitchEachOther)
{
	KemObjectTrendLog& tl = log({{128, std::string("60")}, {132, valueReference}, {133, std::string("1")}});
	takeRequests<Poco::Notification>();
	// An interval of 0 on a polled log means recording on change of value, so Logging_Type becomes
	// 1 and a subscription goes out at once.
	ASSERT_TRUE(write(tl, PROP_LOG_INTERVAL, unsignedValue(0)).written);
	EXPECT_EQ(tl.getPropertyValue(PROP_LOGGING_TYPE), "1");
	EXPECT_EQ(takeRequests<NotificationRequestSubscribeCOV>().size(), 1u);

	ASSERT_TRUE(write(tl, PROP_LOGGING_TYPE, enumValue(0)).written);
	// Polling can't work with interval 0, so the switch puts in 90000 hundredths, which is 15
	// minutes. The subscription is cancelled as well, or the device would go on sending changes.
	EXPECT_EQ(tl.getPropertyValue(PROP_LOG_INTERVAL), "90000");
	auto cancels = takeRequests<NotificationRequestSubscribeCOV>();
	ASSERT_EQ(cancels.size(), 1u);
	EXPECT_TRUE(cancels[0]->parameters.cancellationRequest);

	ASSERT_TRUE(write(tl, PROP_LOGGING_TYPE, enumValue(2)).written);
	EXPECT_EQ(tl.getPropertyValue(PROP_LOG_INTERVAL), "0");
	// A triggered log takes no samples by time, so its interval stays 0 and can't be written until
	// the logging type changes.
	const WriteAnswer interval = write(tl, PROP_LOG_INTERVAL, unsignedValue(100));
	EXPECT_FALSE(interval.written);
	EXPECT_EQ(interval.errorCode, ERROR_CODE_WRITE_ACCESS_DENIED);
	ASSERT_TRUE(write(tl, PROP_TRIGGER, boolValue(true)).written);
	EXPECT_EQ(read(tl, PROP_TRIGGER).values.at(0).value.boolean, true);
	tl.tickSeconds(1, Poco::Timestamp());
	EXPECT_EQ(takeRequests<NotificationRequestRPM>().size(), 1u);
}

TEST_F(TrendLogObject, WritingRecordCountZeroEmptiesTheLogAndTheTotalGoesOnAcrossARestart)
{
	KemObjectTrendLog& tl = log({{126, std::string("10")}});
	const Poco::Timestamp start = Poco::DateTime(2025, 1, 1).timestamp();
	for (int i = 0; i < 10; ++i)
		ASSERT_TRUE(tl.appendLogRec(realRecord(static_cast<float>(i), start + i * SECOND)));
	ASSERT_TRUE(write(tl, PROP_RECORD_COUNT, unsignedValue(0)).written);
	// The ten records go, and the purge record that takes their place is itself counted: 10 + 1 =
	// 11.
	EXPECT_EQ(counts(tl), "1/11");
	const std::vector<BACnetLogRecord> purged = buffer(tl);
	ASSERT_EQ(purged.size(), 1u);
	EXPECT_EQ(purged[0].getDatum().getOctet(0), 0x02);
	// Ten more after the purge record: the ring is full again and has wrapped past it.
	for (int i = 10; i < 20; ++i)
		ASSERT_TRUE(tl.appendLogRec(realRecord(static_cast<float>(i), start + i * SECOND)));
	// Eleven records since the purge in ten slots: the purge record has been overwritten, and the
	// total is 11 + 10 = 21.
	EXPECT_EQ(counts(tl), "10/21");

	// The same row served again, as after a restart: the ring's place follows from the total.
	Poco::AutoPtr<KemObjectTrendLog> again(new KemObjectTrendLog(tl.getIdBnDeviceObject(), tl.getInstance()));
	again->setParentDeviceObject(device.get());
	again->afterConstructMustCall();
	again->afterAllRetrieved();
	// The place of the next write isn't stored but computed: 21 % 10 = slot 1. This holds only
	// because a purge lets the total and the ring go on together; restarting the ring at slot 0
	// would give another order after a restart.
	EXPECT_EQ(counts(*again), "10/21");
	EXPECT_EQ(reals(readRange(*again, RR_READ_ALL, 0, 0)), (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
	// The ten records kept have the numbers 12 to 21, so number 12 is the oldest, with the value
	// 10.
	const RangeAnswer bySequence = readRange(*again, RR_BY_SEQUENCE, 12, 2);
	EXPECT_EQ(reals(bySequence), (std::vector<float>{10, 11}));
	// One more record after the restart has to replace the oldest one and appear as position 10.
	ASSERT_TRUE(again->appendLogRec(realRecord(20.0f, start + 20 * SECOND)));
	EXPECT_EQ(reals(readRange(*again, RR_BY_POSITION, 10, 1)), (std::vector<float>{20}));
}

TEST_F(TrendLogObject, TheBufferIsReadByRangeOnly)
{
	KemObjectTrendLog& tl = log();
	// A plain ReadProperty of the buffer is refused as a service error, as the records are
	// available through ReadRange. Trigger has no stored value here, yet it still reads as false.
	const ZT::Test::ReadAnswer answer = read(tl, PROP_LOG_BUFFER);
	EXPECT_LT(answer.result, 0);
	EXPECT_EQ(answer.errorClass, ERROR_CLASS_SERVICES);
	EXPECT_EQ(answer.errorCode, ERROR_CODE_SERVICE_REQUEST_DENIED);
	const ZT::Test::ReadAnswer trigger = read(tl, PROP_TRIGGER);
	ASSERT_EQ(trigger.values.size(), 1u);
	EXPECT_EQ(trigger.values[0].tag, BACNET_APPLICATION_TAG_BOOLEAN);
	EXPECT_FALSE(trigger.values[0].value.boolean);
}

TEST_F(TrendLogObject, ANewReferenceIsSampledAtOnce)
{
	KemObjectTrendLog& tl = log({{133, std::string("1")}, {132, valueReference}});
	takeRequests<Poco::Notification>();
	tl.tickSeconds(1, Poco::Timestamp() + 2 * SECOND);
	// This poll is left open on purpose, so that the reference changes while an answer is still to
	// come.
	auto open = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(open.size(), 1u);

	ASSERT_TRUE(writeEncoded(tl, PROP_LOG_DEVICE_OBJECT_PROPERTY, encodedReference(OBJECT_ANALOG_INPUT, 7, DEVICE_INSTANCE)).written);
	ASSERT_EQ(tl.getPollingList().size(), 1u);
	EXPECT_EQ(tl.getPollingList()[0].getObjectIdentifier().getObjectType(), OBJECT_ANALOG_INPUT);
	EXPECT_EQ(tl.getPollingList()[0].getObjectIdentifier().getInstance(), 7u);
	EXPECT_EQ(tl.getPropertyValue(PROP_LOG_DEVICE_OBJECT_PROPERTY), referenceText(OBJECT_ANALOG_INPUT, 7, DEVICE_INSTANCE));
	// Start-up left a purge record and an interruption record (2/2). The new reference purges them
	// and adds its own purge record, hence 1/3.
	EXPECT_EQ(counts(tl), "1/3") << "the log starts again with its purge record, the total goes on";
	// The answer to the poll of the old reference fills nothing.
	tl.handlerResponseRPM(open[0]->id, {presentValueAnswer(valueObject, 5.0f, 0)});
	EXPECT_EQ(counts(tl), "1/3");

	tl.tickSeconds(1, Poco::Timestamp() + 100 * SECOND);
	auto next = takeRequests<NotificationRequestRPM>();
	ASSERT_EQ(next.size(), 1u);
	EXPECT_EQ(static_cast<ObjectIdentifier>(next[0]->parameters[0]).getObjectType(), OBJECT_ANALOG_INPUT);

	// A Trend Log has a single reference and not an array, so a write to element 2 is refused.
	const WriteAnswer element = writeEncoded(tl, PROP_LOG_DEVICE_OBJECT_PROPERTY,
		encodedReference(OBJECT_ANALOG_INPUT, 8, DEVICE_INSTANCE), 2);
	EXPECT_FALSE(element.written);
}
