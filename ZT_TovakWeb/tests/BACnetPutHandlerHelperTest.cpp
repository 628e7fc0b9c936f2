// The PUT of a .bacnet property without the network: the request bodies it takes, the conversion of value texts
// into BACnet values by the property's type (enumeration and bit names from a database revised from
// db/dbRevisions.sql), and the save hold with its time limit on that database as the main one.

#include "support/DatabaseFixture.h"

#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

using ZT::BACnet::ValueContainer;
using ZT::TovakWeb::BACnetWS::BACnetPutHandlerHelper;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;

namespace {

using Parsed = BACnetPutHandlerHelper::ParsedBody;

// Describes the target property by tag and data type alone. The type matters for enumerations and
// bit strings, whose names depend on it; most other cases leave it 0.
ValueContainer::DataPropertyInObject descriptorOf(BACNET_APPLICATION_TAG tag, int dataType = 0)
{
	ValueContainer::DataPropertyInObject descriptor;
	descriptor.tag = tag;
	descriptor.type = static_cast<BACnetDataType>(dataType);
	return descriptor;
}

// Expected and converted values both pass through this rendering, so the comparisons do not depend
// on how a type is spelled.
std::string textOf(const ValueContainer& value)
{
	std::string text;
	return value.getString(text, ",", true);
}

class ValueConversion: public ZT::Test::DatabaseTest
{
protected:
	BACnetPutHandlerHelper helper;
};

// Atomic because the signal handler may run on another thread than the one reading the count. It
// is shared by the SaveHold tests and not reset between them.
std::atomic<int> terminationRequests{0};

void countTerminationRequest(int)
{
	++terminationRequests;
}

/// The save hold on the test database as the main one, with a short time limit; the daemon's termination
/// request (SIGINT to this process) is counted instead of ending the test.
class SaveHold: public ZT::Test::DatabaseTest
{
protected:
	// Installs the counting handler before a test can start a terminating save, because SIGINT
	// would by default end the test process. The earlier handler and the limit are process-wide,
	// so both are kept for TearDown.
	void SetUp() override
	{
		struct sigaction action{};
		action.sa_handler = countTerminationRequest;
		::sigaction(SIGINT, &action, &_previous);
		_limit = BACnetPutHandlerHelper::saveHoldLimit();
		// 300 ms is short enough to wait for in a test and gives 0 in whole seconds, as the log
		// check of the last test expects.
		BACnetPutHandlerHelper::setSaveHoldLimit(std::chrono::milliseconds(300));
		// Begins with the stop permitted, so a failing tryWait after prepareSave shows that the
		// save itself withdrew the permission.
		BaseHandlerHelper::staticEventStopWebServer.set();
	}

	void TearDown() override
	{
		BACnetPutHandlerHelper::setSaveHoldLimit(_limit);
		::sigaction(SIGINT, &_previous, nullptr);
	}

	bool inTransaction() const
	{
		return db().session().isTransaction();
	}

	/// Waits a while for the scheduled commit; true when the transaction has ended.
	bool committed() const
	{
		// Polls up to 100 times 20 ms, about 2 seconds, and leaves once the transaction is gone.
		// The state is queried again for the result, so a timeout gives false.
		for (int i = 0; i < 100 && inTransaction(); ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		return !inTransaction();
	}

	BACnetPutHandlerHelper helper;
	std::string result;

private:
	struct sigaction _previous{};
	std::chrono::milliseconds _limit{0};
};

} // namespace

TEST(RequestBody, EachRepresentationGivesOneValueOrANull)
{
	struct Case
	{
		const char* name;
		const char* alt;
		std::string body;
		Parsed expected;
	};
	// Null is the base that needs no value: Real without one is refused in XML and in JSON. JSON
	// may leave out the base, which then stays empty, and a number such as 19.25 arrives as its
	// text. A plain body is taken unchanged, blanks and line end included, but must not be empty.
	// XML has to hold a single element with no text beside it.
	const std::vector<Case> cases = {
		{"plain", "plain", "21.5", Parsed(true, "", "21.5")},
		{"plain keeps blanks", "plain", " a b\n", Parsed(true, "", " a b\n")},
		{"empty plain", "plain", "", Parsed(false, "", "")},
		{"an XML element with its value", "xml", "<Real value=\"21.5\"/>", Parsed(true, "Real", "21.5")},
		{"an XML Null", "xml", "<Null/>", Parsed(true, "Null", "")},
		{"an XML element without value", "xml", "<Real/>", Parsed(false, "Real", "")},
		{"two XML elements", "xml", "<a><Real value=\"1\"/></a>", Parsed(false, "Real", "1")},
		{"an XML element with a text beside", "xml", "<Real value=\"1\">2</Real>", Parsed(false, "#text", "1")},
		{"XML that is not well-formed", "xml", "<Real value=\"1\">", Parsed(false, "", "")},
		{"XML with an entity", "xml", "<!DOCTYPE r [<!ENTITY e \"1\">]><Real value=\"&e;\"/>", Parsed(false, "", "")},
		{"a JSON value", "json", "{\"$value\":\"19.25\"}", Parsed(true, "", "19.25")},
		{"a JSON number", "json", "{\"$value\":19.25}", Parsed(true, "", "19.25")},
		{"a JSON base and value", "json", "{\"$base\":\"Real\",\"$value\":\"1\"}", Parsed(true, "Real", "1")},
		{"a JSON Null", "json", "{\"$base\":\"Null\"}", Parsed(true, "Null", "")},
		{"a JSON base without value", "json", "{\"$base\":\"Real\"}", Parsed(false, "Real", "")},
		{"a JSON value that is an object", "json", "{\"$value\":{\"a\":1}}", Parsed(false, "", "")},
		{"JSON that does not parse", "json", "{\"$value\":", Parsed(false, "", "")},
		{"a JSON null", "json", "null", Parsed(false, "", "")},
	};
	BACnetPutHandlerHelper helper;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Parsed parsed;
		const std::string alt(c.alt);
		if (alt == "plain")
			helper.processPlain(c.body, parsed);
		else if (alt == "xml")
			helper.processXML(c.body, parsed);
		else
			helper.processJSON(c.body, parsed);
		EXPECT_EQ(std::get<0>(parsed), std::get<0>(c.expected));
		// For a refused body only the flag is compared; the base and value gathered up to then are
		// not part of the check.
		if (std::get<0>(c.expected))
		{
			EXPECT_EQ(parsed, c.expected);
		}
	}
}

TEST_F(ValueConversion, TextsBecomeValuesOfThePropertysType)
{
	ZT::BACnet::DataType::Date date;
	date.year = 2021;
	date.month = 10;
	date.day = 15;
	// A date text without a weekday leaves it 0, although 15 October 2021 was a Friday; 5 is
	// expected only where the text gives it as the fourth number.
	date.weekday = 0;
	ZT::BACnet::DataType::Date dated = date;
	dated.weekday = 5;
	ZT::BACnet::DataType::Time time;
	time.hour = 12;
	time.minute = 30;
	time.second = 15;
	time.hundredths = 0;
	ZT::BACnet::DataType::Time timed = time;
	timed.hundredths = 25;
	ZT::BACnet::DataType::OctetString octets;
	octets.setString("ab");
	auto made = [](auto set) { ValueContainer value; set(value); return textOf(value); };

	struct Case
	{
		const char* name;
		ValueContainer::DataPropertyInObject descriptor;
		const char* text;
		std::string expected; ///< The value's text; empty when the text does not convert.
	};
	// The refused rows mark the limits: 4294967296 is 2^32, one more than an unsigned 32-bit
	// number holds; a month of 300 exceeds the 255 of a byte; separators and decimal commas are
	// not accepted in numbers. An enumeration number must be defined by its type, so 0 passes for
	// 1202 and 7 does not. An object identifier takes two pieces, the type as a name or a number:
	// 2,7 is analog-value 7.
	const std::vector<Case> cases = {
		{"boolean TRUE", descriptorOf(BACNET_APPLICATION_TAG_BOOLEAN), "TRUE", made([](ValueContainer& v) { v.setBool(true); })},
		{"boolean 0", descriptorOf(BACNET_APPLICATION_TAG_BOOLEAN), "0", made([](ValueContainer& v) { v.setBool(false); })},
		{"boolean yes", descriptorOf(BACNET_APPLICATION_TAG_BOOLEAN), "yes", ""},
		{"unsigned with a separator", descriptorOf(BACNET_APPLICATION_TAG_UNSIGNED_INT), "1,000", ""},
		{"unsigned below zero", descriptorOf(BACNET_APPLICATION_TAG_UNSIGNED_INT), "-1", ""},
		{"unsigned beyond 32 bits", descriptorOf(BACNET_APPLICATION_TAG_UNSIGNED_INT), "4294967296", ""},
		{"signed", descriptorOf(BACNET_APPLICATION_TAG_SIGNED_INT), "-5", made([](ValueContainer& v) { v.setInt(-5); })},
		{"real", descriptorOf(BACNET_APPLICATION_TAG_REAL), "21.5", made([](ValueContainer& v) { v.setReal(21.5f); })},
		{"real that is no number", descriptorOf(BACNET_APPLICATION_TAG_REAL), "warm", ""},
		{"double", descriptorOf(BACNET_APPLICATION_TAG_DOUBLE), "1234.5", made([](ValueContainer& v) { v.setDouble(1234.5); })},
		{"a decimal comma", descriptorOf(BACNET_APPLICATION_TAG_REAL), "2,1", ""},
		{"octet string", descriptorOf(BACNET_APPLICATION_TAG_OCTET_STRING), "ab",
			made([&](ValueContainer& v) { v.setOctetString(octets); })},
		{"character string", descriptorOf(BACNET_APPLICATION_TAG_CHARACTER_STRING), "a <b>",
			made([](ValueContainer& v) { v.setCharString("a <b>"); })},
		{"enumeration by name", descriptorOf(BACNET_APPLICATION_TAG_ENUMERATED, 1202), "active",
			made([](ValueContainer& v) { v.setEnum(1); })},
		{"enumeration by a number it defines", descriptorOf(BACNET_APPLICATION_TAG_ENUMERATED, 1202), "0",
			made([](ValueContainer& v) { v.setEnum(0); })},
		{"enumeration by a number it does not define", descriptorOf(BACNET_APPLICATION_TAG_ENUMERATED, 1202), "7", ""},
		{"date", descriptorOf(BACNET_APPLICATION_TAG_DATE), "2021-10-15", made([&](ValueContainer& v) { v.setDate(date); })},
		{"date with weekday", descriptorOf(BACNET_APPLICATION_TAG_DATE), "2021 10 15 5",
			made([&](ValueContainer& v) { v.setDate(dated); })},
		{"date without day", descriptorOf(BACNET_APPLICATION_TAG_DATE), "2021-10", ""},
		{"date with a month beyond a byte", descriptorOf(BACNET_APPLICATION_TAG_DATE), "2021-300-1", ""},
		{"time", descriptorOf(BACNET_APPLICATION_TAG_TIME), "12:30:15", made([&](ValueContainer& v) { v.setTime(time); })},
		{"time with hundredths", descriptorOf(BACNET_APPLICATION_TAG_TIME), "12:30:15.25",
			made([&](ValueContainer& v) { v.setTime(timed); })},
		{"object identifier by type name", descriptorOf(BACNET_APPLICATION_TAG_OBJECT_ID), "analog-input,3",
			made([](ValueContainer& v) { v.setObjectIdentifier(ZT::BACnet::DataType::ObjectIdentifier(
				ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 3))); })},
		{"object identifier by type number", descriptorOf(BACNET_APPLICATION_TAG_OBJECT_ID), "2,7",
			made([](ValueContainer& v) { v.setObjectIdentifier(ZT::BACnet::DataType::ObjectIdentifier(
				ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 7))); })},
		{"object identifier of three pieces", descriptorOf(BACNET_APPLICATION_TAG_OBJECT_ID), "2,7,1", ""},
		{"a constructed type", descriptorOf(BACNET_APPLICATION_TAG_NULL, 1028), "0", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ValueContainer value;
		const bool converted = helper.formatValue(c.descriptor, c.text, value);
		EXPECT_EQ(converted, !c.expected.empty());
		if (converted)
		{
			EXPECT_EQ(textOf(value), c.expected);
		}
	}
}

TEST_F(ValueConversion, BitsChangeThePresentValuePieceByPiece)
{
	struct Case
	{
		const char* name;
		const char* text;
		const char* expected; ///< The bits as "1" and "0" from bit 0; empty when the text does not convert.
	};
	// The present value is 0001, with bit 3 set. "+1;-3" sets bit 1 and clears bit 3, giving 0100.
	// By name, to-fault is bit 1 and to-offnormal bit 0, so bit 3 stays and 0101 results. "+5"
	// lengthens the string to six bits, with bit 4 filled as 0. In "+0;-0" the second piece undoes
	// the first. One bad piece refuses the whole text, even after a good one.
	const std::vector<Case> cases = {
		{"set and clear by number", "+1;-3", "0100"},
		{"blanks and empty pieces", " +0 ;; -3 ", "1000"},
		{"by name", "+to-fault;-to-offnormal", "0101"},
		{"beyond the present length", "+5", "000101"},
		{"later pieces win", "+0;-0", "0001"},
		{"a piece without sign", "+1;2", ""},
		{"a bit that is neither name nor number", "+warm", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ZT::BACnet::DataType::BitString present(4);
		present.setBit(3, true);
		ValueContainer value;
		// formatValue takes the present bits from the same container it writes the result to, so
		// they must be set first.
		value.setBitString(present);
		const bool converted = helper.formatValue(descriptorOf(BACNET_APPLICATION_TAG_BIT_STRING, 1209), c.text, value);
		ASSERT_EQ(converted, *c.expected != '\0');
		if (!converted)
			continue;
		ZT::BACnet::DataType::BitString bits;
		value.getBitString(bits);
		std::string shown;
		// Runs over the bits in use, so a wrong length shows as well as a wrong bit.
		for (unsigned int i = 0; i < bits.getBitsUsed(); ++i)
			shown += bits.getBit(i) ? '1' : '0';
		EXPECT_EQ(shown, c.expected);
	}
	ValueContainer unread;
	EXPECT_FALSE(helper.formatValue(descriptorOf(BACNET_APPLICATION_TAG_BIT_STRING, 1209), "+1", unread))
		<< "without a present value there is nothing to change";
}

TEST_F(SaveHold, ASaveCommitsWhenItCompletes)
{
	helper.prepareSave(false, result);
	EXPECT_EQ(result, "1");
	EXPECT_TRUE(inTransaction());
	// Cleared so that the second "1" can only come from saveCompleted.
	result.clear();
	helper.saveCompleted(false, result);
	EXPECT_EQ(result, "1");
	EXPECT_TRUE(committed());
	EXPECT_THROW(helper.saveCompleted(false, result), Poco::InvalidAccessException) << "nothing open to complete";
	EXPECT_EQ(terminationRequests, 0);
}

TEST_F(SaveHold, ATerminatingSaveHoldsTheStopUntilItCompletes)
{
	// The counter keeps its value between tests, so only the difference from here counts.
	const int before = terminationRequests;
	helper.prepareSave(true, result);
	// The signal may arrive after prepareSave returns. The loop allows about 1 second but leaves
	// as soon as the request is counted, because the hold has to be checked before the 300 ms
	// limit permits the stop.
	for (int i = 0; i < 100 && terminationRequests == before; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(terminationRequests, before + 1) << "the daemon was asked to terminate";
	EXPECT_FALSE(BaseHandlerHelper::staticEventStopWebServer.tryWait(0)) << "the web server waits";
	helper.saveCompleted(true, result);
	// A wait of 0 is enough: the stop must be permitted by the time saveCompleted returns, while
	// the commit may take longer.
	EXPECT_TRUE(BaseHandlerHelper::staticEventStopWebServer.tryWait(0));
	EXPECT_TRUE(committed());
}

TEST_F(SaveHold, ASaveThatIsNotCompletedEndsAtItsTimeLimit)
{
	helper.prepareSave(true, result);
	EXPECT_FALSE(BaseHandlerHelper::staticEventStopWebServer.tryWait(0));
	// Nothing calls saveCompleted before this, so the event has to come from the limit; 5 seconds
	// leave a wide margin over 300 ms.
	EXPECT_TRUE(BaseHandlerHelper::staticEventStopWebServer.tryWait(5000)) << "the stop is permitted at the limit";
	EXPECT_TRUE(committed()) << "the writes of the save, and of every other thread, are committed";
	EXPECT_THROW(helper.saveCompleted(true, result), Poco::InvalidAccessException) << "a late completion";

	const auto entries = log.entries();
	// Other entries may stand in the log, so one match is enough. The parameter is the limit cut
	// to whole seconds: 300 / 1000 = 0.
	const bool expired = std::any_of(entries.begin(), entries.end(), [](const ZT::Test::LogCapture::Entry& entry)
		{ return entry.definition == 3046 && entry.params == std::vector<std::string>{"0"}; });
	EXPECT_TRUE(expired) << "logged with the limit in whole seconds";
}
