// Trend-log records: the golden encoding of a record with status flags, every datum kind through encode and
// decode, the refusals of malformed and truncated input, the text forms, the chains records are built from, the
// bit strings of at most 32 bits, and the markup (field names from a real database; xmllint and jq).

#include "ComplexValueCheck.h"
#include "MarkupCheck.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/String.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataType::BACnetLogMultipleRecord;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::Test::MarkupFormat;
using ZT::Test::ValueChain;

namespace {

/// The encoded time stamp of 1 March 2017, 12:30:45.07 local time, under context tag 0.
const std::string TIMESTAMP_HEX = "0ea475030103b40c1e2d070f";

// The result depends on the time zone in force, so a test sets its zone before calling this. With
// Berlin's winter time, 12:30:45.07 becomes 11:30:45.07 UTC. The last argument counts
// milliseconds: 70 of them are the 7 hundredths in the encoding.
Poco::Timestamp march2017()
{
	return Poco::LocalDateTime(2017, 3, 1, 12, 30, 45, 70).utc().timestamp();
}

// Builds a record with the common time stamp and then applies the caller's changes. Because the
// setter runs last, it may replace the stamp as well.
BACnetLogRecord recordOf(const std::function<void(BACnetLogRecord&)>& set)
{
	BACnetLogRecord record;
	record.setTimestamp(march2017());
	set(record);
	return record;
}

// Hands on the result of decode(): the number of octets read, or a negative code when the input is
// refused.
int decodeHex(BACnetLogRecord& record, const std::string& hex)
{
	const std::string octets = ZT::Test::octetsOf(hex);
	return record.decode(reinterpret_cast<const unsigned char*>(octets.data()), static_cast<unsigned int>(octets.size()));
}

// Joins the word with commas and no trailing one: words(3, "true") gives "true,true,true", and a
// count of 0 gives an empty string.
std::string words(unsigned int count, const std::string& word)
{
	std::string text;
	for (unsigned int i = 0; i < count; ++i)
		text += (i ? "," : "") + word;
	return text;
}

/// Local time is that of a zone with summer time, so that a conversion that forgets the zone shows.
class LogRecordTest: public ::testing::Test
{
protected:
	// As a member of the fixture it is in place before the test body runs, so march2017() and the
	// record's own conversions see the same zone.
	ZT::Test::ScopedTimeZone zone{"Europe/Berlin"};
};

} // namespace

TEST_F(LogRecordTest, RealWithStatusFlagsHasItsGoldenEncoding)
{
	const BACnetLogRecord record = recordOf([](BACnetLogRecord& r) {
		r.setReal(21.5f);
		r.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT);
	});
	// After the time stamp, 1e and 1f enclose the datum: 2c announces four octets under context
	// tag 2, and 41ac0000 is 21.5. The status flags follow outside the pair as 2a 04 00, where 04
	// counts the unused bits and 00 says that none of the four flags is set.
	const std::string hex = TIMESTAMP_HEX + "1e2c41ac00001f2a0400";
	EXPECT_EQ(hex, ZT::Test::encodedHex(record));

	BACnetLogRecord read;
	// Two digits make one octet, so decode() has to report 22 octets for the 44 digits. A smaller
	// number would mean that the status flags were left unread.
	ASSERT_EQ(static_cast<int>(hex.size() / 2), decodeHex(read, hex));
	EXPECT_EQ(BACnetLogRecord::KIND_REAL, read.getKind());
	EXPECT_EQ(21.5f, read.getReal(false));
	// 0x80 marks only that flags are present. It keeps four false flags apart from no flags at
	// all, which read as 0.
	EXPECT_EQ(0x80, read.getStatusFlags());
	EXPECT_EQ(march2017(), read.getTimestamp());

	// The stored text form of a record in a value container is the upper-case hexadecimal of the encoding.
	BACnetLogRecord stored;
	ASSERT_TRUE(stored.setString(Poco::toUpper(hex)));
	EXPECT_EQ(hex, ZT::Test::encodedHex(stored));

	// Without the status flags the record ends after the datum.
	EXPECT_TRUE(ZT::Test::refusesTruncation(hex, [] { return new BACnetLogRecord(); }, {19}));
}

TEST_F(LogRecordTest, EveryDatumKindRoundTrips)
{
	// Bits count from the lowest of each octet: ff gives eight trues and 01 a ninth, followed by
	// seven falses.
	const ZT::Utility::OctetBuffer twoOctets("ff01");
	// The datum octets are given without the 1e and 1f around them. In the log status, 5 has bits
	// 0 and 2 set, which is "true,false,true" as text; on the wire the first bit is the highest,
	// so it becomes a0 with 05 unused bits. Numbers take as few octets as they need: 70000 is
	// 011170, three octets, and -5 is the single octet fb.
	const struct
	{
		const char* what;
		std::function<void(BACnetLogRecord&)> set;
		const char* datumHex;
		const char* text;
	} cases[] = {
		{"log status", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_LOG_STATUS); r.getDatum().setOctet(0, 5); },
			"0a05a0", "true,false,true"},
		{"boolean", [](BACnetLogRecord& r) { DataApplicationValue v; v.setBool(true); r.assignAppValue(v); },
			"1901", "1"},
		{"enumerated", [](BACnetLogRecord& r) { DataApplicationValue v; v.setEnum(3); r.assignAppValue(v); },
			"3903", "3"},
		{"unsigned", [](BACnetLogRecord& r) { DataApplicationValue v; v.setUInt(70000); r.assignAppValue(v); },
			"4b011170", "70000"},
		{"signed", [](BACnetLogRecord& r) { DataApplicationValue v; v.setInt(-5); r.assignAppValue(v); },
			"59fb", "-5"},
		{"bit string", [&](BACnetLogRecord& r) {
				// The encoding turns each octet round, so ff 01 goes out as ff 80, after a 00 for
				// no unused bits.
				DataApplicationValue v;
				v.setBitString(ZT::BACnet::DataType::BitString(twoOctets, 16));
				r.assignAppValue(v);
			},
			"6b00ff80", "true,true,true,true,true,true,true,true,true,false,false,false,false,false,false,false"},
		{"null", [](BACnetLogRecord& r) { r.assignAppValue(DataApplicationValue()); }, "78", "NULL"},
		{"time change", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_TIME_CHANGE); r.getDatum().setReal(1.5f); },
			"9c3fc00000", "1.5"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		const BACnetLogRecord record = recordOf(c.set);
		// The same string serves as the expected encoding and as the input of decode(), so an
		// error that encode() and decode() share cannot hide in the round trip.
		const std::string hex = TIMESTAMP_HEX + "1e" + c.datumHex + "1f";
		EXPECT_EQ(hex, ZT::Test::encodedHex(record));
		EXPECT_EQ(c.text, record.getValueString());

		BACnetLogRecord read;
		ASSERT_EQ(static_cast<int>(hex.size() / 2), decodeHex(read, hex));
		EXPECT_EQ(record.getKind(), read.getKind());
		EXPECT_EQ(c.text, read.getValueString());
		// No flags were set, so the presence bit 0x80 has to be missing as well.
		EXPECT_EQ(0, read.getStatusFlags());
	}
}

TEST_F(LogRecordTest, FailureKeepsClassAndCode)
{
	const BACnetLogRecord record = recordOf([](BACnetLogRecord& r) {
		r.setKind(BACnetLogRecord::KIND_FAILURE);
		r.getDatum().setError(2, 32);
	});
	::testing::internal::CaptureStdout();
	// The encoder announces a failure datum on the console. The call therefore stands between the
	// start of the capture and its end, and the text is checked before the octets.
	const std::string hex = ZT::Test::encodedHex(record);
	EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find("--------C) ENCODING TL_TYPE_ERROR"));
	// Tags 8e and 8f enclose the pair; 91 02 and 91 20 are enumerated values of one octet each,
	// the class 2 and the code 32.
	EXPECT_EQ(TIMESTAMP_HEX + "1e8e910291208f1f", hex);

	BACnetLogRecord read;
	ASSERT_EQ(static_cast<int>(hex.size() / 2), decodeHex(read, hex));
	EXPECT_EQ(BACnetLogRecord::KIND_FAILURE, read.getKind());
	EXPECT_EQ(2, read.getDatum().getErrorClass());
	EXPECT_EQ(32, read.getDatum().getErrorCode());
	EXPECT_EQ(0u, read.getValueString().find("BACnet Error: ")) << read.getValueString();

	// Class and code sit in the same datum, so setting the code alone must leave the class at 2.
	read.getDatum().setErrorCode(7);
	EXPECT_EQ(2, read.getDatum().getErrorClass());
}

TEST_F(LogRecordTest, MalformedRecordsAreRefused)
{
	// The results tell the causes apart: -999 for a datum of any value, -997 and -998 for its
	// missing opening and closing tag, -996 for a choice that is not known, and -1 where the time
	// stamp or a bit string cannot be read.
	const struct
	{
		const char* what;
		std::string hex;
		int result;
	} cases[] = {
		{"any-value datum", TIMESTAMP_HEX + "1eae2105af1f", -999},
		{"no opening tag of the datum", TIMESTAMP_HEX + "2c41ac0000", -997},
		{"no closing tag of the datum", TIMESTAMP_HEX + "1e2c41ac00002a0400", -998},
		{"time stamp under another tag", "1ea475030103b40c1e2d071f1e2c41ac00001f", -1},
		// A peer's time stamp with unspecified fields names no time that the record could keep.
		{"unspecified month", "0ea475ff0103b40c1e2d070f1e2c41ac00001f", -1},
		{"unspecified hour", "0ea475030103b4ff1e2d070f1e2c41ac00001f", -1},
		{"log status with 8 unused bits", TIMESTAMP_HEX + "1e0a08001f", -1},
		{"status flags cut short", TIMESTAMP_HEX + "1e2c41ac00001f2a04", -1},
		// A datum tag that no choice has, whatever follows it: read on in place, a datum without content, or one
		// whose content passes for the closing tag and the status flags, would decode to a record that its
		// markup refuses.
		{"unknown datum with content", TIMESTAMP_HEX + "1eb9051f", -996},
		{"unknown datum without content", TIMESTAMP_HEX + "1eb81f", -996},
		{"unknown datum holding a closing tag and status flags", TIMESTAMP_HEX + "1ecc1f2a0400", -996},
	};
	for (const auto& c: cases)
	{
		// A record that does not decode keeps what it held.
		BACnetLogRecord record = recordOf([](BACnetLogRecord& r) {
			// The held stamp is an hour later than the encoded one, and value and flags differ
			// too. A decode that stored a part before it failed would show in one of the checks
			// below. Timestamp::resolution() is the number of ticks in a second.
			r.setTimestamp(march2017() + 3600 * Poco::Timestamp::resolution());
			r.setReal(7.5f);
			r.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT | 1);
		});
		// Read back from the record and not computed again, so the comparison is with the value
		// that the record really kept.
		const Poco::Timestamp held = record.getTimestamp();
		::testing::internal::CaptureStdout();
		// The decoding happens inside this check, so it has to come before the capture is ended
		// and searched.
		EXPECT_EQ(c.result, decodeHex(record, c.hex)) << c.what;
		// Only an unknown datum is announced on the console.
		EXPECT_EQ(c.result == -996, ::testing::internal::GetCapturedStdout().find(
			"C) BACnetLogRecord::decode() UNKNOWN!!!") != std::string::npos) << c.what;
		EXPECT_EQ(BACnetLogRecord::KIND_REAL, record.getKind()) << c.what;
		EXPECT_EQ(7.5f, record.getReal(false)) << c.what;
		EXPECT_EQ(BACnetLogRecord::STATUS_FLAGS_PRESENT | 1, record.getStatusFlags()) << c.what;
		EXPECT_EQ(held, record.getTimestamp()) << c.what;
	}

	// No shorter length is listed as acceptable here: the closing 1f is the last octet, so every
	// cut leaves the datum open. For the golden record the list held 19, where only the optional
	// flags are cut off.
	EXPECT_TRUE(ZT::Test::refusesTruncation(TIMESTAMP_HEX + "1e8e910291208f1f", [] { return new BACnetLogRecord(); }));
}

TEST_F(LogRecordTest, TextForms)
{
	BACnetLogRecord record = recordOf([](BACnetLogRecord& r) { r.setReal(21.5f); });
	// Drops the two digits of the opening tag 0e and stops before the closing 0f: of 24 digits,
	// the 20 in between are the date and the time with their own tags.
	const std::string dateTime = TIMESTAMP_HEX.substr(2, 20);
	EXPECT_EQ(dateTime, record.getDateTimeString());
	std::string text;
	EXPECT_EQ(dateTime + " 21.5", record.getString(text));
	// Without the presence bit there are no flags to show, and getString() adds no " status:"
	// part.
	EXPECT_EQ("", record.getStatusFlagsString());

	// 0x06 has bits 1 and 2 set. Counted from the lowest bit, the four flags read false, true,
	// true, false.
	record.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT | 0x06);
	EXPECT_EQ(dateTime + " 21.5 status:false,true,true,false", record.getString(text));

	record.setKind(BACnetLogRecord::KIND_ANY);
	// The text form answers with a fixed text for a kind that has no value to show; the markup of
	// these kinds throws instead.
	EXPECT_EQ("\"ANY\" type not supported", record.getValueString());
	record.setKind(BACnetLogRecord::KIND_NONE);
	EXPECT_EQ("UNEXPECTED", record.getValueString());
}

TEST_F(LogRecordTest, AssignAppValueTakesWhatATrendLogCanLog)
{
	BACnetLogRecord record;
	DataApplicationValue number;
	// A double has no kind of its own in a log record. The 5 in the message is its application
	// tag, and the refusal leaves the kind as it was in a new record.
	number.setDouble(2.5);
	::testing::internal::CaptureStderr();
	EXPECT_FALSE(record.assignAppValue(number));
	EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find(
		"BACnetLogRecord::assignAppValue: Trying to log invalid TL-type: 5"));
	EXPECT_EQ(BACnetLogRecord::KIND_NONE, record.getKind());

	// A NULL of a numeric type (a relinquished value) is logged as a null, not as its stale payload.
	record.setReal(3.0f);
	// The value has the type REAL but holds nothing. The record held 3.0 before, so the check also
	// shows that an accepted null replaces an earlier kind.
	EXPECT_TRUE(record.assignAppValue(DataApplicationValue(BACNET_APPLICATION_TAG_REAL)));
	EXPECT_EQ(BACnetLogRecord::KIND_NULL, record.getKind());

	// Bit strings keep at most four octets.
	DataApplicationValue bits;
	// 40 bits fill five octets, 01 to 05. The assignment succeeds nevertheless, keeping the first
	// four, so octet 3 holds 04 and the rest is cut without a refusal.
	bits.setBitString(ZT::BACnet::DataType::BitString(ZT::Utility::OctetBuffer("0102030405"), 40));
	EXPECT_TRUE(record.assignAppValue(bits));
	EXPECT_EQ(4u, record.getDatum().getBitStringOctets());
	EXPECT_EQ(4, record.getDatum().getOctet(3));
	EXPECT_EQ(4, record.getDatum().getOctet(4));
}

TEST_F(LogRecordTest, AssignValueTakesOnlyASinglePrimitive)
{
	DataApplicationValue real;
	real.setReal(4.5f);
	BACnetLogRecord record;
	ASSERT_TRUE(record.assignValue(ZT::BACnet::ValueContainer(real)));
	EXPECT_EQ(4.5f, record.getReal(false));

	// The first value alone could be logged as a real. The refusal therefore has to come from
	// seeing that a second one follows.
	ValueChain two;
	two.add([](DataApplicationValue& v) { v.setReal(1.0f); });
	two.add([](DataApplicationValue& v) { v.setReal(2.0f); });
	EXPECT_FALSE(record.assignValue(ZT::BACnet::ValueContainer(two.first())));

	ZT::BACnet::ValueContainer constructed;
	// A date with time is a constructed value, not a primitive, and has no datum to go into.
	constructed.setValue(ZT::BACnet::DataType::BACnetDateTime(), nullptr);
	EXPECT_FALSE(record.assignValue(constructed));
	// Neither refusal may touch the record, so the 4.5 from the first assignment is still there.
	EXPECT_EQ(4.5f, record.getReal(false));
}

TEST_F(LogRecordTest, RealReadings)
{
	const struct
	{
		const char* what;
		std::function<void(BACnetLogRecord&)> set;
		// Whether getReal(true), which converts other numeric kinds, gives a number.
		bool convertible;
		// Whether getReal(false) gives one: it accepts only the kinds that store a real, which are
		// the real value and the time change.
		bool direct;
		// Each number here has an exact float form, 70000 included, so the comparison needs no
		// tolerance.
		float value;
	} cases[] = {
		{"real", [](BACnetLogRecord& r) { r.setReal(21.5f); }, true, true, 21.5f},
		{"time change", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_TIME_CHANGE); r.getDatum().setReal(-2.0f); },
			true, true, -2.0f},
		{"boolean", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_BOOLEAN); r.getDatum().setOctet(0, 1); },
			true, false, 1.0f},
		{"enumerated", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_ENUMERATED); r.getDatum().setUInt(3); },
			true, false, 3.0f},
		{"unsigned", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_UNSIGNED); r.getDatum().setUInt(70000); },
			true, false, 70000.0f},
		{"signed", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_SIGNED); r.getDatum().setInt(-5); },
			true, false, -5.0f},
		{"null", [](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_NULL); }, false, false, 0.0f},
		{"none", [](BACnetLogRecord&) {}, false, false, 0.0f},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		// The setter for "none" does nothing, so that record has a time stamp but no datum.
		const BACnetLogRecord record = recordOf(c.set);
		if (c.convertible)
			EXPECT_EQ(c.value, record.getReal(true));
		else
			EXPECT_THROW(record.getReal(true), Poco::BadCastException);
		if (c.direct)
			EXPECT_EQ(c.value, record.getReal(false));
		else
			EXPECT_THROW(record.getReal(false), Poco::BadCastException);
	}
}

TEST_F(LogRecordTest, TimeStampsAreWholeHundredths)
{
	BACnetLogRecord record;
	// Integer division cuts off the fraction of a second, here the .07, so that the offsets below
	// are counted from a whole second.
	const Poco::Timestamp::TimeVal second = march2017().epochMicroseconds() / 1000000 * 1000000;
	// setTimestamp() returns the stamp that it kept: of 123456 microseconds, 120000 remain, which
	// is 12 hundredths.
	EXPECT_EQ(second + 120000, record.setTimestamp(Poco::Timestamp(second + 123456)).epochMicroseconds());
	// One hundredth is 10000 microseconds. The stamp that a new record gives itself follows the
	// same rule.
	EXPECT_EQ(0, BACnetLogRecord().getTimestamp().epochMicroseconds() % 10000);

	BACnetLogRecord same;
	same.setTimestamp(record.getTimestamp());
	// compare() is a strict order, as sorting needs: for equal stamps it is false both ways. One
	// hundredth more, 130000 against 120000, is enough to put the records in order.
	EXPECT_FALSE(BACnetLogRecord::compare(record, same));
	EXPECT_FALSE(BACnetLogRecord::compare(same, record));
	same.setTimestamp(Poco::Timestamp(second + 130000));
	EXPECT_TRUE(BACnetLogRecord::compare(record, same));
	EXPECT_FALSE(BACnetLogRecord::compare(same, record));
}

TEST_F(LogRecordTest, RecordsAreBuiltFromChains)
{
	const auto date = [](DataApplicationValue& v) {
		ZT::BACnet::DataType::Date d;
		// The full year goes in here, not the offset from 1900 that the encoding uses. The last 3
		// is the day of the week, Wednesday.
		d = BACnet_Date{2017, 3, 1, 3};
		v.setDate(d);
	};
	const auto time = [](DataApplicationValue& v) {
		ZT::BACnet::DataType::Time t;
		// The last field counts hundredths, so this is the .07 of march2017().
		t = BACnet_Time{12, 30, 45, 7};
		v.setTime(t);
	};
	// Returns a setter for the chain. It keeps the pointer and not a copy of the text, so the
	// argument has to outlive it, as string literals do.
	const auto bits = [](const char* hex, unsigned int count) {
		return [hex, count](DataApplicationValue& v) {
			v.setBitString(ZT::BACnet::DataType::BitString(ZT::Utility::OctetBuffer(hex), count));
		};
	};
	// The constructor leaves the first value that it did not use here, or null when the chain is
	// used up. That lets a caller read several records from one chain.
	const DataApplicationValue* next = nullptr;

	ValueChain real;
	// A chain holds the date, the time, the datum and, if present, the status flags, in this
	// order. The context tag of the datum selects its kind: 2 is a real.
	real.add(date);
	real.add(time);
	real.addContext(2, [](DataApplicationValue& v) { v.setReal(21.5f); });
	// Tag 2 comes a second time, now after the datum, where it means the status flags. Octet 02
	// sets the second flag, which together with the presence bit gives 0x82.
	real.addContext(2, bits("02", 4));
	// Belongs to no part of the record. It has to be left over, so next points to this fifth
	// value.
	real.add([](DataApplicationValue& v) { v.setUInt(1); });
	const BACnetLogRecord fromReal(real.first(), &next);
	EXPECT_EQ(march2017(), fromReal.getTimestamp());
	EXPECT_EQ(21.5f, fromReal.getReal(false));
	EXPECT_EQ(0x82, fromReal.getStatusFlags());
	EXPECT_EQ(real.at(4), next);

	ValueChain failure;
	failure.add(date);
	failure.add(time);
	// Tag 8 marks a failure and carries the class. The code follows as a value without a context
	// tag, so this kind uses up two values of the chain.
	failure.addContext(8, [](DataApplicationValue& v) { v.setEnum(2); });
	failure.add([](DataApplicationValue& v) { v.setUInt(32); });
	const BACnetLogRecord fromFailure(failure.first(), &next);
	EXPECT_EQ(BACnetLogRecord::KIND_FAILURE, fromFailure.getKind());
	EXPECT_EQ(2, fromFailure.getDatum().getErrorClass());
	EXPECT_EQ(32, fromFailure.getDatum().getErrorCode());
	EXPECT_EQ(nullptr, next);

	ValueChain logStatus;
	logStatus.add(date);
	logStatus.add(time);
	// Tag 0 is the log status. Octet 04 has only bit 2 set, and the count of 3 ends the text
	// there.
	logStatus.addContext(0, bits("04", 3));
	const BACnetLogRecord fromLogStatus(logStatus.first(), &next);
	EXPECT_EQ("false,false,true", fromLogStatus.getValueString());

	ValueChain timeChange;
	timeChange.add(date);
	timeChange.add(time);
	timeChange.addContext(9, [](DataApplicationValue& v) { v.setReal(-1.5f); });
	EXPECT_EQ(BACnetLogRecord::KIND_TIME_CHANGE, BACnetLogRecord(timeChange.first(), &next).getKind());

	ValueChain noDate;
	// A chain that starts with the time has no date to read, and the constructor reports this by
	// an exception because it has no result to return.
	noDate.add(time);
	EXPECT_THROW(BACnetLogRecord(noDate.first(), &next), Poco::AssertionViolationException);
}

TEST(LogRecordBitString, HoldsAtMost32Bits)
{
	BACnetLogRecord::BitString bits;
	// Upper and lower case and a blank after the comma make no difference to the parser.
	ASSERT_TRUE(bits.setBits("True, false,TRUE"));
	// The length octet holds two numbers: the high half is the count of full octets plus one, the
	// low half is 8 less the bits beyond them. Three bits give 1 and 5, so 0x15; the count comes
	// back as 1 * 8 - 5 = 3.
	EXPECT_EQ(0x15, bits.getLength());
	EXPECT_EQ(3u, bits.getBitsUsed());
	// The first word is the lowest bit: true, false, true is 1 + 4 = 5.
	EXPECT_EQ(5, bits.getBits()[0]);

	ASSERT_TRUE(bits.setBits(words(32, "true")));
	EXPECT_EQ(32u, bits.getBitsUsed());
	for (unsigned int i = 0; i < 4; ++i)
		EXPECT_EQ(0xFF, bits.getBits()[i]);

	// More words than the four octets hold are refused, not written beyond them.
	for (unsigned int count: {33u, 39u, 40u})
	{
		// The smallest count beyond the limit is 33; 39 and 40 end inside and at the end of a
		// fifth octet. Each starts from a fresh string of two bits, which the refusal has to leave
		// alone.
		BACnetLogRecord::BitString kept;
		ASSERT_TRUE(kept.setBits("true,false"));
		EXPECT_FALSE(kept.setBits(words(count, "true"))) << count;
		EXPECT_EQ(2u, kept.getBitsUsed()) << count;
		EXPECT_EQ(1, kept.getBits()[0]) << count;
	}

	// The table covers the edges of the formula: 0 bits give 0x18, and a full octet moves the high
	// half on, so 8 bits are 0x28 and not 0x10. For 32 bits the result is 4 + 1 and 8, or 0x58.
	const struct
	{
		unsigned int bits;
		unsigned char length;
	} lengths[] = {{0, 0x18}, {3, 0x15}, {8, 0x28}, {16, 0x38}, {32, 0x58}};
	for (const auto& l: lengths)
	{
		ASSERT_TRUE(bits.setBitsUsed(l.bits));
		EXPECT_EQ(l.length, bits.getLength());
		EXPECT_EQ(l.bits, bits.getBitsUsed());
	}
	EXPECT_FALSE(bits.setBitsUsed(33));
	// Still the length of 32 bits from the last row of the table, so the refused 33 has changed
	// nothing.
	EXPECT_EQ(0x58, bits.getLength());

	// The stored form is the four bit octets followed by the length octet. 0x15 in the last place
	// means three bits, so one octet is in use and five of its bits are not.
	const unsigned char stored[5] = {0x05, 0, 0, 0, 0x15};
	const BACnetLogRecord::BitString restored(stored);
	EXPECT_EQ(3u, restored.getBitsUsed());
	EXPECT_EQ(1u, restored.getBytesUsed());
	EXPECT_EQ(5u, restored.getBitsNotUsed());
}

TEST(LogMultipleRecord, EveryKindOfEntryRoundTrips)
{
	// These tests have no fixture, so each sets the zone itself, before its first call of
	// march2017().
	const ZT::Test::ScopedTimeZone zone("Europe/Berlin");
	// The entries get no time stamp from here: the record that holds them has one for all.
	auto entry = [](std::function<void(BACnetLogRecord&)> set) {
		BACnetLogRecord record;
		set(record);
		return record;
	};
	const BACnetLogRecord status = entry([](BACnetLogRecord& r) {
		r.setKind(BACnetLogRecord::KIND_LOG_STATUS);
		r.getDatum().setOctet(0, 0x04);
	});
	const BACnetLogRecord change = entry([](BACnetLogRecord& r) {
		r.setKind(BACnetLogRecord::KIND_TIME_CHANGE);
		r.getDatum().setReal(-3600.0f);
	});
	// These eight kinds are data and can stand in one record together. A log status and a time
	// change each fill a record alone, so they have cases of their own.
	const std::vector<BACnetLogRecord> data = {
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_BOOLEAN); r.getDatum().setOctet(0, 1); }),
		entry([](BACnetLogRecord& r) { r.setReal(21.5f); }),
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_ENUMERATED); r.getDatum().setUInt(3); }),
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_UNSIGNED); r.getDatum().setUInt(70000); }),
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_SIGNED); r.getDatum().setInt(-5); }),
		entry([](BACnetLogRecord& r) {
			const unsigned char bits[] = {0xA5, 0x01};
			r.setKind(BACnetLogRecord::KIND_BIT_STRING);
			r.getDatum().setBitString(bits, 2, 2);
		}),
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_NULL); }),
		entry([](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_FAILURE); r.getDatum().setError(2, 32); }),
	};
	const struct
	{
		std::vector<BACnetLogRecord> entries;
		const char* what;
	} cases[] = {
		{{status}, "log status"},
		{{change}, "time change"},
		{data, "one datum of every kind"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		BACnetLogMultipleRecord record;
		record.setTimestamp(march2017());
		record.setEntries(c.entries);
		unsigned char octets[256];
		const int length = record.encode(octets);
		// The length is used as an unsigned size below, so a negative result has to end the test
		// here.
		ASSERT_GT(length, 0);
		EXPECT_EQ(TIMESTAMP_HEX, ZT::Test::encodedHex(record).substr(0, TIMESTAMP_HEX.size()));
		BACnetLogMultipleRecord read;
		// The decoder has to use exactly what the encoder wrote; a shorter count would mean that
		// closing tags were left unread.
		ASSERT_EQ(length, read.decode(octets, static_cast<unsigned int>(length)));
		EXPECT_EQ(march2017(), read.getTimestamp());
		// Stops the test when the counts differ, since the loop below reads both lists by the same
		// index.
		ASSERT_EQ(c.entries.size(), read.getEntries().size());
		for (std::size_t i = 0; i < c.entries.size(); ++i)
		{
			const BACnetLogRecord& expected = c.entries[i];
			const BACnetLogRecord& got = read.getEntries()[i];
			// Kind and text are compared, which together show both the choice and its value.
			EXPECT_EQ(expected.getKind(), got.getKind()) << i;
			EXPECT_EQ(expected.getValueString(), got.getValueString()) << i;
		}
		// Every cut of the encoding is refused, and the record stays as it was.
		for (int cut = 0; cut < length; ++cut)
		{
			// A new record for each cut, from 0 octets to one less than the whole. Its list has to
			// stay empty even when some entries could already be read.
			BACnetLogMultipleRecord partial;
			EXPECT_LT(partial.decode(octets, static_cast<unsigned int>(cut)), 0) << "cut at " << cut;
			EXPECT_TRUE(partial.getEntries().empty());
		}
	}
}

// The same kinds have other tags than in a single log record: a real is 1c here and 2c there, and
// a failure is enclosed by 7e and 7f instead of 8e and 8f. The two encodings cannot share a tag
// table unchanged.
TEST(LogMultipleRecord, LogDataNumbersItsChoicesFromZero)
{
	const ZT::Test::ScopedTimeZone zone("Europe/Berlin");
	BACnetLogRecord real;
	real.setReal(21.5f);
	BACnetLogRecord failure;
	failure.setKind(BACnetLogRecord::KIND_FAILURE);
	failure.getDatum().setError(2, 32);
	BACnetLogMultipleRecord record;
	record.setTimestamp(march2017());
	record.setEntries({real, failure});
	// logData [1] { log-data [1] { real-value [1] 21.5, failure [7] { property, unknown-property } } }
	EXPECT_EQ(TIMESTAMP_HEX + "1e" "1e" "1c41ac0000" "7e" "9102" "9120" "7f" "1f" "1f", ZT::Test::encodedHex(record));
}

TEST(LogMultipleRecord, IsNotMadeFromAChainAndNotWithoutEntries)
{
	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setUInt(1); });
	EXPECT_THROW(BACnetLogMultipleRecord(chain.first(), nullptr), Poco::NotImplementedException);
	// With no entries there is nothing to encode. The null buffer shows that the refusal comes
	// before the first octet is written.
	EXPECT_LT(BACnetLogMultipleRecord().encode(nullptr), 0);
}

// Runs each test once for every format listed below. The database supplies the field names that
// the markup uses, so it has to exist before a record is written.
class LogRecordMarkup: public ::testing::TestWithParam<MarkupFormat>
{
protected:
	ZT::Test::TestDatabase db;
	ZT::Test::ScopedTimeZone zone{"Europe/Berlin"};
};

TEST_P(LogRecordMarkup, EveryWritableKindIsWellFormed)
{
	// One setter for each shape of markup: a plain value with and without status flags, a bit
	// string, a nested error, a null and a value assigned from application data.
	const std::function<void(BACnetLogRecord&)> sets[] = {
		[](BACnetLogRecord& r) { r.setReal(21.5f); r.setStatusFlags(0x81); },
		[](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_LOG_STATUS); r.getDatum().setOctet(0, 2); },
		[](BACnetLogRecord& r) { r.setKind(BACnetLogRecord::KIND_FAILURE); r.getDatum().setError(2, 32); },
		[](BACnetLogRecord& r) { r.assignAppValue(DataApplicationValue()); },
		[](BACnetLogRecord& r) { DataApplicationValue v; v.setInt(-5); r.assignAppValue(v); },
	};
	for (const auto& set: sets)
	{
		const BACnetLogRecord record = recordOf(set);
		const std::string document = ZT::Test::markupDocument(GetParam(), [&](ZT::BACnet::WS::MarkupFactory& f) {
			record.markup(f, "record", false);
		});
		EXPECT_TRUE(ZT::Test::isWellFormed(GetParam(), document));
	}
}

INSTANTIATE_TEST_SUITE_P(Formats, LogRecordMarkup, ::testing::Values(MarkupFormat::XML, MarkupFormat::COMPACT_JSON));

// Takes the time zone from the base fixture, which is built first, and adds the database for the
// names.
class LogRecordMarkupContent: public LogRecordTest
{
protected:
	ZT::Test::TestDatabase db;
};

TEST_F(LogRecordMarkupContent, FieldsAreNamedFromTheDatabase)
{
	// 0x81 is the presence bit with the lowest flag, so the flags read true, false, false, false.
	const BACnetLogRecord real = recordOf([](BACnetLogRecord& r) { r.setReal(21.5f); r.setStatusFlags(0x81); });
	const std::string json = ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [&](ZT::BACnet::WS::MarkupFactory& f) {
		real.markup(f, "record", false);
	});
	// The time stamp is written as local time with its offset, +01:00 in March before summer time
	// starts, and without the hundredths.
	EXPECT_EQ("2017-03-01T12:30:45+01:00|21.5|true,false,false,false", ZT::Test::jqText(json,
		".record.timestamp + \"|\" + .record[\"log-datum\"][\"real-value\"] + \"|\" + .record[\"status-flags\"]"));

	const BACnetLogRecord failure = recordOf([](BACnetLogRecord& r) {
		r.setKind(BACnetLogRecord::KIND_FAILURE);
		r.getDatum().setError(2, 32);
	});
	const std::string failureJson = ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON,
		[&](ZT::BACnet::WS::MarkupFactory& f) { failure.markup(f, "record", false); });
	EXPECT_EQ("2/32", ZT::Test::jqText(failureJson,
		".record[\"log-datum\"].failure[\"error-class\"] + \"/\" + .record[\"log-datum\"].failure[\"error-code\"]"));
	// This record has no status flags. For jq a member that is not there reads as null.
	EXPECT_EQ("null", ZT::Test::jqText(failureJson, ".record[\"status-flags\"]"));

	// Records without a datum that can be written are refused.
	for (uint8_t kind: {uint8_t(BACnetLogRecord::KIND_ANY), uint8_t(BACnetLogRecord::KIND_NONE)})
	{
		BACnetLogRecord record;
		record.setKind(kind);
		// The kind is printed as an int on failure, because a uint8_t would come out as a
		// character.
		EXPECT_THROW(ZT::Test::markupDocument(MarkupFormat::XML, [&](ZT::BACnet::WS::MarkupFactory& f) {
			record.markup(f, "record", false);
		}), Poco::InvalidArgumentException) << int(kind);
	}
}
