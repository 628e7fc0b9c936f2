// The constructed-type base and the simple types: the inherited context wrapping, hexadecimal text form and
// placeholder markup (through a small constructed type of the test's own), object identifiers in every form,
// and the text of dates and times, unspecified fields included.

#include "MarkupCheck.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/Utility/ConvertIt.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataType::BACnetComplex;
using ZT::BACnet::DataType::Date;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::Time;
using ZT::BACnet::Utility::ConvertIt;
using ZT::BACnet::WS::MarkupFactoryJSON;
using ZT::BACnet::WS::MarkupFactoryXML;
using ZT::Utility::OctetBuffer;

namespace {

// Each method the tests use beyond these overrides (encodeContext, decodeContext, getString,
// setString, markup) is inherited, so a failure in the ComplexBase tests points at the base class.
// Setting failEncoding makes encode return -1, which lets a test reach the base's error paths on
// demand.
class Counter: public BACnetComplex
	/// A constructed type of one application-tagged Unsigned that relies on every default of the base.
{
public:
	int encode(unsigned char* buffer) const override
	{
		return failEncoding ? -1 : encode_application_unsigned(buffer, count);
	}

	int decode(const unsigned char* buffer, unsigned int length) override
	{
		BACnet_Application_Data_Value value{};
		const int result = bacapp_decode_application_data(buffer, length, &value);
		// The tag is checked as well as the result, because a well-formed value of another type
		// decodes without error. Since count is assigned only after both checks, refused input
		// leaves the earlier count in place.
		if (result < 0 || value.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT)
			return -1;
		count = value.value.unsigned_int;
		return result;
	}

	BACnetDataType getBACnetDataType() const override
	{
		return BACNET_DT_ANY;
	}

	uint32_t count = 0;
	bool failEncoding = false;
};

std::string hex(const unsigned char* octets, int length)
{
	std::string text;
	// A negative length, as a failed encode returns it, becomes 0; cast straight to unsigned it
	// would turn into a huge size and the buffer would be read far past its end.
	return OctetBuffer(octets, static_cast<unsigned>(length < 0 ? 0 : length)).getHexString(text, true);
}

std::string textOf(const BACnetComplex& value)
{
	std::string text;
	return value.getString(text);
}

std::string dateText(unsigned year, unsigned month, unsigned day)
{
	// The weekday is fixed at 0 because the text carries none. Month and day are narrowed to one
	// octet, so arguments above 255 would wrap before they reach getString.
	BACnet_Date date{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day), 0};
	std::string text;
	return Date::getString(date, text);
}

std::string timeText(unsigned hour, unsigned minute, unsigned second, unsigned hundredths)
{
	BACnet_Time time{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
		static_cast<uint8_t>(hundredths)};
	std::string text;
	return Time::getString(time, text);
}

} // namespace

TEST(ComplexBase, ContextWrappingAndItsFailures)
{
	Counter counter;
	counter.count = 5;
	unsigned char buffer[BACnetComplex::MAX_ENCODING];
	// Without a buffer nothing is written and the length is 0, not an error.
	EXPECT_EQ(0, counter.encodeContext(nullptr, 3));
	const int length = counter.encodeContext(buffer, 3);
	// Context tag 3 gives the opening octet 3E and the closing octet 3F; between them 21 is an
	// application-tagged Unsigned of one octet, and 05 is the count.
	EXPECT_EQ("3E21053F", hex(buffer, length));

	Counter read;
	EXPECT_EQ(4, read.decodeContext(buffer, static_cast<unsigned>(length), 3));
	EXPECT_EQ(5u, read.count);
	EXPECT_EQ(-1, read.decodeContext(buffer, static_cast<unsigned>(length), 2));
	EXPECT_EQ(-1, read.decodeContext(buffer, 3, 3)); // no room for the closing tag

	// The value is opened with tag 3 but closed with 4F, the closing octet of tag 4.
	const unsigned char otherClosing[] = {0x3E, 0x21, 0x05, 0x4F};
	EXPECT_EQ(-1, read.decodeContext(otherClosing, sizeof otherClosing, 3));
	// Both wrapping tags fit here. The refusal comes from Counter::decode, as 91 announces an
	// Enumerated of one octet, and the wrapper has to pass it on.
	const unsigned char notInside[] = {0x3E, 0x91, 0x05, 0x3F};
	EXPECT_EQ(-1, read.decodeContext(notInside, sizeof notInside, 3));

	counter.failEncoding = true;
	// The -1 from encode must come out as a negative result and not be added into the length of
	// the tags around it.
	EXPECT_GT(0, counter.encodeContext(buffer, 3));
}

TEST(ComplexBase, HexTextRoundTripsAndFallsBackToTheContextForm)
{
	Counter counter;
	counter.count = 300;
	// 300 is 0x012C, so the Unsigned takes two octets and its tag octet is 22. The text is in
	// lower case, while setString below also reads upper case.
	EXPECT_EQ("22012c", textOf(counter));

	Counter read;
	EXPECT_TRUE(read.setString("22012C"));
	EXPECT_EQ(300u, read.count);

	// An Unsigned cannot start with 3e, an opening tag, so the 5 can only come from the context
	// form. setString is given no tag number to expect.
	EXPECT_TRUE(read.setString("3e21053f"));
	EXPECT_EQ(5u, read.count);

	// In order: no octets, no hexadecimal digits, an odd number of digits, an opening tag 3 closed
	// by tag 4, and an Enumerated tag whose content octet is absent.
	for (const char* text: {"", "zz", "220", "3e21054f", "91"})
	{
		Counter untouched;
		EXPECT_FALSE(untouched.setString(text)) << text;
	}

	counter.failEncoding = true;
	// A failed encode shows as empty text and does not throw.
	EXPECT_EQ("", textOf(counter));
}

TEST(ComplexBase, DefaultMarkupIsANotImplementedAny)
{
	const Counter counter;
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	counter.markup(writer, "thing", false);
	writer.flush();
	EXPECT_EQ("<Any name=\"thing\" value=\"\" errorText=\"Not implemented\"/>", out.str());
	EXPECT_TRUE(ZT::Test::isWellFormedXml(out.str()));

	std::ostringstream json;
	MarkupFactoryJSON jsonWriter(json, false, false);
	counter.markup(jsonWriter, "thing", false);
	jsonWriter.flush();
	// The writer puts out a bare member, so braces are added to make a whole JSON document of it.
	EXPECT_TRUE(ZT::Test::isWellFormedJson("{" + json.str() + "}"));
}

TEST(ObjectIdentifierText, ReadsNumbersAndNames)
{
	// The packed number is type * 4194304 + instance: for device, 8 * 4194304 + 1234 = 33555666. A
	// third token is ignored, and type names match in any case.
	const struct
	{
		const char* text;
		uint32_t packed;
	} cases[] = {
		{"device,1234", 33555666},
		{"8,1234", 33555666},
		{"8,1234,99", 33555666},
		{"analog-input,5", 5},
		{"Analog-Input,5", 5},
		{"0,4194304", 0}, // the instance keeps its low 22 bits
		{"1024,5", 5}, // type bits above the tenth fall out
	};
	for (const auto& c: cases)
	{
		EXPECT_EQ(c.packed, static_cast<uint32_t>(ObjectIdentifier(std::string(c.text)))) << c.text;
	}

	std::string text;
	EXPECT_EQ("8,1234", ObjectIdentifier(33555666).getString(text));
	// All bits set split into ten for the type (1023) and 22 for the instance (4194303).
	EXPECT_EQ("1023,4194303", ObjectIdentifier(0xFFFFFFFF).getString(text));
}

TEST(ObjectIdentifierText, FailuresNameTheText)
{
	for (const char* text: {"8", ""})
	{
		try
		{
			ObjectIdentifier{std::string(text)};
			// Without this a constructor that does not throw would let the test pass unnoticed.
			FAIL() << text;
		}
		catch (const Poco::InvalidArgumentException& e)
		{
			EXPECT_EQ("String \"" + std::string(text) + "\" does contain less than two comma separated tokens", e.message());
		}
	}
	try
	{
		ObjectIdentifier{std::string("bogus,1")};
		FAIL();
	}
	catch (const Poco::InvalidArgumentException& e)
	{
		EXPECT_EQ("String \"bogus,1\" does contain valid BACnet Object Type name", e.message());
	}
	EXPECT_THROW(ObjectIdentifier{std::string("8,x")}, Poco::SyntaxException);
	// A minus sign is a syntax error, so a negative instance is never wrapped into the low 22
	// bits.
	EXPECT_THROW(ObjectIdentifier{std::string("8,-1")}, Poco::SyntaxException);
}

TEST(ObjectIdentifierPacking, TypeAndInstanceInTheirBits)
{
	// 1024 is the eleventh bit, which is masked off, so both calls pack type 0.
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(0), 5),
		ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(1024), 5));
	// The unsigned literal matters: 1023 shifted by 22 does not fit in a signed 32-bit int.
	EXPECT_EQ(1023u << 22, ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(0xFFFF), 0));
	EXPECT_EQ(33555666u, ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234));

	const ObjectIdentifier device(33555666);
	const BACnet_Object_Id record = device;
	EXPECT_EQ(OBJECT_DEVICE, record.type);
	EXPECT_EQ(1234u, record.instance);
	EXPECT_EQ(OBJECT_DEVICE, device.getObjectType());
	EXPECT_EQ(1234u, device.getInstance());
	EXPECT_EQ(0u, static_cast<uint32_t>(ObjectIdentifier()));
}

TEST(ObjectIdentifierCodec, BareAndContextTagged)
{
	const unsigned char bare[] = {0x02, 0x00, 0x04, 0xD2};
	ObjectIdentifier id;
	EXPECT_EQ(4, id.decode(bare, sizeof bare));
	EXPECT_EQ(33555666u, static_cast<uint32_t>(id));

	// 1C is context tag 1 with a length of four octets; the bare form above has no tag octet.
	const unsigned char context[] = {0x1C, 0x00, 0x00, 0x00, 0x05};
	EXPECT_EQ(5, id.decodeContext(context, sizeof context, 1));
	EXPECT_EQ(5u, static_cast<uint32_t>(id));
	EXPECT_EQ(-1, id.decodeContext(context, sizeof context, 2));
	// Neither a wrong tag number nor, below, an input of three octets may disturb the value read
	// before.
	EXPECT_EQ(5u, static_cast<uint32_t>(id));
	EXPECT_GT(0, id.decode(bare, 3));
	EXPECT_EQ(5u, static_cast<uint32_t>(id));
}

TEST(ObjectIdentifierChain, TakesOneValueAndReportsTheNext)
{
	DataApplicationValue second;
	second.setUInt(85);
	DataApplicationValue first;
	first.setObjectIdentifier(ObjectIdentifier(33555666));
	first.next = &second;

	const DataApplicationValue* next = nullptr;
	const ObjectIdentifier id(first, &next);
	EXPECT_EQ(33555666u, static_cast<uint32_t>(id));
	// The constructor hands back the link behind the value it took, so a caller can go on reading
	// the chain from there. A caller that does not need it passes null, as below.
	EXPECT_EQ(&second, next);

	const ObjectIdentifier last(first, nullptr);
	EXPECT_EQ(33555666u, static_cast<uint32_t>(last));

	try
	{
		ObjectIdentifier wrong(second, &next);
		FAIL();
	}
	catch (const Poco::AssertionViolationException& e)
	{
		// Only the asserted condition is looked for, so the text around it in the message may
		// vary.
		EXPECT_NE(std::string::npos, e.message().find("tag == BACNET_APPLICATION_TAG_OBJECT_ID")) << e.message();
	}
}

TEST(ObjectIdentifierMarkup, NumberWithoutNameResolution)
{
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	ObjectIdentifier(5).markup(writer, "id", false);
	writer.flush();
	EXPECT_EQ("<ObjectIdentifier name=\"id\" value=\"0,5\"/>", out.str());
}

TEST(ObjectIdentifierMarkup, TypeNameWithNameResolution)
{
	// The writer's third argument is true here, and type names replace the numbers of the test
	// above; this is the case that sets up the database.
	ZT::Test::TestDatabase db;
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, true);
	ObjectIdentifier(5).markup(writer, "id", false);
	DataApplicationValue device;
	device.setObjectIdentifier(ObjectIdentifier(33555666));
	// BACNET_DT_NULL is passed as the type, yet an ObjectIdentifier element is expected: the
	// element follows the value held.
	device.markup(writer, "dev", false, BACNET_DT_NULL);
	writer.flush();
	EXPECT_EQ("<ObjectIdentifier name=\"id\" value=\"analog-input,5\"/>"
		"<ObjectIdentifier name=\"dev\" value=\"device,1234\"/>", out.str());
}

TEST(DateTimeText, CalendarDaysAndTimesOfDay)
{
	EXPECT_EQ("2017-03-01", dateText(2017, 3, 1));
	EXPECT_EQ("1900-01-01", dateText(1900, 1, 1));
	EXPECT_EQ("23:59:59.99", timeText(23, 59, 59, 99));
	EXPECT_EQ("12:30:45.07", timeText(12, 30, 45, 7));
	EXPECT_EQ("00:00:00.00", timeText(0, 0, 0, 0));

	Date date;
	date = BACnet_Date{2024, 3, 7, 4};
	std::string text;
	EXPECT_EQ("2024-03-07", Date::getString(date, text));
	Time time;
	time = BACnet_Time{8, 5, 9, 25};
	EXPECT_EQ("08:05:09.25", Time::getString(time, text));
}

// Unspecified fields are legitimate BACnet: they are written as "*" and read back to the same value.
TEST(DateTimeText, UnspecifiedAndSpecialFieldsRoundTrip)
{
	// 255 means unspecified, and so does the year 2155, which is 1900 + 255. Months 13 and 14
	// stand for odd and even months, day 32 for the last day of the month, 33 and 34 for odd and
	// even days.
	const BACnet_Date dates[] = {
		{2155, 255, 255, 255}, {2024, 255, 255, 255}, {2155, 3, 255, 255}, {2155, 255, 7, 255},
		{2024, 13, 255, 255}, {2024, 14, 34, 255}, {2155, 2, 32, 255}, {2024, 3, 33, 255},
	};
	for (const BACnet_Date& date: dates)
	{
		std::string text;
		Date::getString(date, text);
		BACnet_Date back{};
		ConvertIt::getBACnetDate(text, back);
		EXPECT_EQ(0, datetime_compare_date(&date, &back)) << text;
		// The text has no weekday, so reading it back has to give the unspecified one.
		EXPECT_EQ(255, back.weekday) << text;
	}
	EXPECT_EQ("*-*-*", dateText(2155, 255, 255));
	// Only 255 becomes an asterisk; the special day 32 stays a number.
	EXPECT_EQ("2024-*-32", dateText(2024, 255, 32));

	const BACnet_Time times[] = {
		{255, 255, 255, 255}, {12, 255, 255, 255}, {255, 30, 0, 0}, {23, 59, 59, 255},
	};
	for (const BACnet_Time& time: times)
	{
		std::string text;
		Time::getString(time, text);
		BACnet_Time back{};
		ConvertIt::getBACnetTime(text, back);
		EXPECT_EQ(0, datetime_compare_time(&time, &back)) << text;
	}
	EXPECT_EQ("*:*:*.*", timeText(255, 255, 255, 255));
	EXPECT_EQ("12:*:*.*", timeText(12, 255, 255, 255));
}

TEST(DateTimeText, FieldsOutOfRangeAreShownAsTheyCame)
{
	// What a remote device may send: no calendar day, fields out of their BACnet ranges.
	EXPECT_EQ("0000-00-00", dateText(0, 0, 0)); // the all-zero default
	EXPECT_EQ("2023-02-29", dateText(2023, 2, 29));
	EXPECT_EQ("2024-00-*", dateText(2024, 0, 255));
	EXPECT_EQ("*-15-01", dateText(2155, 15, 1));
	// 254 lies one below the unspecified mark and must still appear as a number.
	EXPECT_EQ("2024-254-254", dateText(2024, 254, 254));
	EXPECT_EQ("24:00:00.00", timeText(24, 0, 0, 0));
	// Two digits are a minimum width, not a limit: 100 hundredths are written in full, neither cut
	// nor carried into the seconds.
	EXPECT_EQ("12:00:00.100", timeText(12, 0, 0, 100));
	EXPECT_EQ("*:60:00.00", timeText(255, 60, 0, 0));
}
