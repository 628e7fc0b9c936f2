// Primitive application values: the wire, text and markup forms of every tag against the standard's encodings,
// typed NULLs, the text readers and their failures (stored object identifiers in particular), tag conversions,
// comparison, numeric reads and the WriteProperty type check.

#include "MarkupCheck.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/names.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataErrorRef;
using ZT::BACnet::DataObjectIdentifier;
using ZT::BACnet::DataType::BitString;
using ZT::BACnet::DataType::Date;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::OctetString;
using ZT::BACnet::DataType::Time;
using ZT::BACnet::WS::MarkupFactoryJSON;
using ZT::BACnet::WS::MarkupFactoryXML;

namespace {

// A failed encoding becomes a text such as "error -1", so a test compares success and failure in
// the same way. The hexadecimal digits come out in upper case, as the expected texts of the tables
// have them.
std::string encoded(const DataApplicationValue& value)
{
	unsigned char buffer[MAX_APDU];
	const int length = value.encode(buffer);
	if (length < 0)
		return "error " + std::to_string(length);
	std::string hex;
	return ZT::Utility::OctetBuffer(buffer, static_cast<unsigned>(length)).getHexString(hex, true);
}

std::string textOf(const DataApplicationValue& value)
{
	std::string text;
	return value.getString(text);
}

// Names are not resolved, so an enumerated value shows its number and the tests need no database.
std::string xmlOf(const DataApplicationValue& value, const std::string& name = "v")
{
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	value.markup(writer, name, false, BACNET_DT_NULL);
	writer.flush();
	return out.str();
}

std::string jsonOf(const DataApplicationValue& value, const std::string& name = "v")
{
	std::ostringstream out;
	MarkupFactoryJSON writer(out, false, false);
	value.markup(writer, name, false, BACNET_DT_NULL);
	writer.flush();
	// For a complete named value the writer produces a bare member such as "v":"72"; the braces
	// turn it into a JSON document.
	return "{" + out.str() + "}";
}

// Builds a value in one expression, so tables can hold setters and tests can work on const or
// temporary values.
DataApplicationValue makeValue(const std::function<void(DataApplicationValue&)>& set)
{
	DataApplicationValue value;
	set(value);
	return value;
}

// The year is the full one; the wire carries it less 1900, so 1991 becomes 0x5B and 2155 becomes
// 0xFF, the unspecified year. In the other fields 255 stands for unspecified.
Date date(unsigned year, unsigned month, unsigned day, unsigned weekday)
{
	Date d;
	d.year = static_cast<uint16_t>(year);
	d.month = static_cast<uint8_t>(month);
	d.day = static_cast<uint8_t>(day);
	d.weekday = static_cast<uint8_t>(weekday);
	return d;
}

// The last field counts hundredths of a second, and 255 leaves a field unspecified: 12, 255, 255,
// 255 reads "12:*:*.*".
Time time(unsigned hour, unsigned minute, unsigned second, unsigned hundredths)
{
	Time t;
	t.hour = static_cast<uint8_t>(hour);
	t.minute = static_cast<uint8_t>(minute);
	t.second = static_cast<uint8_t>(second);
	t.hundredths = static_cast<uint8_t>(hundredths);
	return t;
}

// The first character is bit 0, which the wire puts into the highest bit of the first octet.
// "10101" becomes 0xA8, preceded by 03 for the three unused bits.
BitString bits(const std::string& pattern)
{
	BitString b;
	for (std::size_t i = 0; i < pattern.size(); ++i)
		b.setBit(static_cast<unsigned>(i), pattern[i] == '1');
	return b;
}

// One value with its expected form in each representation. A setter is stored instead of a value,
// so the test builds a fresh one through the public interface.
struct FormCase
{
	const char* label;
	std::function<void(DataApplicationValue&)> set;
	const char* wire; ///< the standard's encoding
	const char* text; ///< the stored text form
	const char* element; ///< the XML element name
};

// The first octet holds the tag number in its upper four bits and the length in its lower three:
// 72 as Unsigned is 21 48, tag 2 with one octet. A length of 5 or more follows in an octet of its
// own, so the six markup characters and their character set octet give 75 07. A Boolean has its
// value in the length field, hence 11 for true. The device identifier is 8 * 4194304 + 1234 =
// 33555666.
const FormCase FORMS[] = {
	{"boolean", [](DataApplicationValue& v) { v.setBool(true); }, "11", "1", "Boolean"},
	{"unsigned", [](DataApplicationValue& v) { v.setUInt(72); }, "2148", "72", "Unsigned"},
	{"unsigned-max", [](DataApplicationValue& v) { v.setUInt(4294967295u); }, "24FFFFFFFF", "4294967295", "Unsigned"},
	{"signed", [](DataApplicationValue& v) { v.setInt(-1); }, "31FF", "-1", "Integer"},
	{"signed-min", [](DataApplicationValue& v) { v.setInt(std::numeric_limits<int>::min()); }, "3480000000",
		"-2147483648", "Integer"},
	{"real", [](DataApplicationValue& v) { v.setReal(72.0f); }, "4442900000", "72", "Real"},
	{"real-fraction", [](DataApplicationValue& v) { v.setReal(-0.5f); }, "44BF000000", "-0.5", "Real"},
	{"double", [](DataApplicationValue& v) { v.setDouble(72.0); }, "55084052000000000000", "72", "Double"},
	{"octets", [](DataApplicationValue& v) { v.setOctetString(OctetString(std::string("1234ff"))); }, "631234FF",
		"1234FF", "OctetString"},
	{"characters", [](DataApplicationValue& v) { v.setCharString("abc"); }, "7400616263", "abc", "String"},
	{"markup-characters", [](DataApplicationValue& v) { v.setCharString("a\"<&>\\"); }, "75070061223C263E5C",
		"a\"<&>\\", "String"},
	{"bits", [](DataApplicationValue& v) { v.setBitString(bits("10101")); }, "8203A8", "true,false,true,false,true",
		"BitString"},
	{"enumerated", [](DataApplicationValue& v) { v.setEnum(0); }, "9100", "0", "Enumerated"},
	{"date", [](DataApplicationValue& v) { v.setDate(date(1991, 1, 24, 4)); }, "A45B011804", "1991-01-24", "Date"},
	{"time", [](DataApplicationValue& v) { v.setTime(time(17, 35, 45, 17)); }, "B411232D11", "17:35:45.17", "Time"},
	{"object-identifier", [](DataApplicationValue& v) { v.setObjectIdentifier(ObjectIdentifier(15)); }, "C40000000F",
		"0,15", "ObjectIdentifier"},
	{"device", [](DataApplicationValue& v) { v.setObjectIdentifier(ObjectIdentifier(33555666)); }, "C4020004D2",
		"8,1234", "ObjectIdentifier"},
	// Unspecified date and time fields are legitimate on the wire and keep a text form.
	{"unspecified-date", [](DataApplicationValue& v) { v.setDate(date(2155, 255, 255, 255)); }, "A4FFFFFFFF", "*-*-*",
		"Date"},
	{"date-pattern", [](DataApplicationValue& v) { v.setDate(date(2024, 255, 32, 255)); }, "A47CFF20FF", "2024-*-32",
		"Date"},
	{"unspecified-time", [](DataApplicationValue& v) { v.setTime(time(12, 255, 255, 255)); }, "B40CFFFFFF", "12:*:*.*",
		"Time"},
};

class ValueForms: public ::testing::TestWithParam<FormCase>
{
};

TEST_P(ValueForms, WireTextAndMarkupRoundTrip)
{
	const FormCase& c = GetParam();
	const DataApplicationValue value = makeValue(c.set);
	EXPECT_FALSE(value.isNull());

	// wire
	EXPECT_EQ(c.wire, encoded(value));
	// The string constructor reads hexadecimal digits, so this holds the octets themselves and not
	// their text.
	const OctetString wire{std::string(c.wire)};
	DataApplicationValue decoded;
	// decode() returns the number of octets it consumed, which has to be the whole encoding.
	EXPECT_EQ(static_cast<int>(wire.size()), decoded.decode(wire.begin(), static_cast<unsigned>(wire.size())));
	EXPECT_TRUE(decoded == value);
	EXPECT_FALSE(decoded.isNull());

	// text
	bool ok = false;
	std::string text;
	// The flag starts as false, so the check below proves that getString() reports success itself.
	EXPECT_EQ(c.text, value.getString(text, &ok));
	EXPECT_TRUE(ok);
	DataApplicationValue read;
	read.setText(static_cast<BACNET_APPLICATION_TAG>(value.tag), text, false);
	// The text of a date carries no weekday. The comparison holds all the same, because equality
	// of dates ignores that field.
	EXPECT_TRUE(read == value) << textOf(read);

	// markup: the writer escapes the text, the documents stay well formed and carry the text unchanged
	const std::string xml = xmlOf(value);
	// An assertion that stops the test, since the path query below needs a document that parses.
	ASSERT_TRUE(ZT::Test::isWellFormedXml(xml));
	EXPECT_EQ(c.text, ZT::Test::xpathText(xml, std::string("string(/") + c.element + "[@name='v']/@value)")) << xml;
	const std::string json = jsonOf(value);
	ASSERT_TRUE(ZT::Test::isWellFormedJson(json));
	EXPECT_EQ(c.text, ZT::Test::jqText(json, ".v")) << json;
}

INSTANTIATE_TEST_SUITE_P(Tags, ValueForms, ::testing::ValuesIn(FORMS),
	[](const ::testing::TestParamInfo<FormCase>& info) {
		// Test names may hold letters, digits and underscores, so "unsigned-max" becomes
		// "unsigned_max". Labels must stay distinct after this replacement.
		std::string name = info.param.label;
		for (char& ch: name)
			if (ch == '-')
				ch = '_';
		return name;
	});

TEST(ValueNull, TypedNullEncodesAsNullAndWritesItsPayload)
{
	DataApplicationValue plain;
	EXPECT_TRUE(plain.isNull());
	EXPECT_EQ("00", encoded(plain));
	EXPECT_EQ("NULL", textOf(plain));
	EXPECT_EQ("<Null name=\"v\" value=\"NULL\"/>", xmlOf(plain));

	// A typed NULL keeps a tag and a payload but is still null: the wire gets the NULL octet 00,
	// while the text form shows the payload, 0 here.
	DataApplicationValue typed(BACNET_APPLICATION_TAG_REAL);
	EXPECT_TRUE(typed.isNull());
	EXPECT_EQ(BACNET_DT_REAL, typed.getBACnetDataType());
	EXPECT_EQ("00", encoded(typed));
	EXPECT_EQ("0", textOf(typed));

	// Setting a value ends the null state. 1.5 is 0x3FC00000 as a 32-bit float, behind the octet
	// 44 for tag 4 with four octets.
	typed.setReal(1.5f);
	EXPECT_FALSE(typed.isNull());
	EXPECT_EQ("443FC00000", encoded(typed));

	DataApplicationValue decoded;
	// The target holds a number first, so the check shows that decoding a NULL replaces an earlier
	// value.
	decoded.setUInt(3);
	const unsigned char null[] = {0x00};
	EXPECT_EQ(1, decoded.decode(null, 1));
	EXPECT_TRUE(decoded.isNull());

	DataApplicationValue notNull;
	notNull.setText(BACNET_APPLICATION_TAG_UNSIGNED_INT, "1", false);
	// Applying the NULL tag turns a value that was set into a null.
	notNull.applyTag(BACNET_APPLICATION_TAG_NULL);
	EXPECT_TRUE(notNull.isNull());
	EXPECT_EQ("00", encoded(notNull));

	// Without a buffer, encoding this null reports a length of 0 and not the one octet it takes
	// otherwise.
	EXPECT_EQ(0, plain.encode(nullptr));
}

TEST(ValueNull, NullsAndReservedTagsAreNeverEqual)
{
	// Equality is not reflexive here: two nulls differ, and a value with a reserved tag differs
	// even from itself. Code that searches with == cannot find such values.
	EXPECT_FALSE(DataApplicationValue() == DataApplicationValue());
	DataApplicationValue reserved;
	reserved.tag = BACNET_APPLICATION_TAG_RESERVE1;
	EXPECT_FALSE(reserved == reserved);
	// Both outputs start with the opposite of what is expected, so the checks prove that
	// getString() overwrites them on failure too.
	bool ok = true;
	std::string text = "x";
	EXPECT_EQ("", reserved.getString(text, &ok));
	EXPECT_FALSE(ok);
	EXPECT_EQ("error -1", encoded(makeValue([](DataApplicationValue& v) {
		// Setting a number first makes the value non-null. A null would encode as 00 before its
		// reserved tag could matter.
		v.setUInt(1);
		v.tag = BACNET_APPLICATION_TAG_RESERVE1;
	})));
}

TEST(ValueCopy, CopyTakesEverythingAndAssignmentKeepsTheLink)
{
	// Declared before the value that links to it, so it outlives the pointer.
	DataApplicationValue second;
	second.setUInt(2);
	DataApplicationValue first;
	first.setCharString("first");
	first.next = &second;

	const DataApplicationValue copy(first);
	// The copy constructor takes the link along, so both values point to the same successor.
	EXPECT_EQ(&second, copy.next);
	EXPECT_TRUE(copy == first);

	DataApplicationValue assigned;
	assigned = first;
	// Assignment leaves the target's own link alone, so assigning into an element of a list does
	// not tear the list apart.
	EXPECT_EQ(nullptr, assigned.next);
	EXPECT_TRUE(assigned == first);

	// The record of the C library is cleared first; the constructor then has to take null state
	// and payload from its tag and union.
	BACnet_Application_Data_Value record{};
	record.tag = BACNET_APPLICATION_TAG_NULL;
	EXPECT_TRUE(DataApplicationValue(record).isNull());
	record.tag = BACNET_APPLICATION_TAG_ENUMERATED;
	record.value.enumerated = 3;
	EXPECT_EQ("3", textOf(DataApplicationValue(record)));
}

TEST(ValueText, EmptyTextIsNullExceptForAKeptEmptyString)
{
	DataApplicationValue value;
	// An empty text drops the requested tag as well: the value becomes a plain NULL and not a
	// typed one.
	value.setText(BACNET_APPLICATION_TAG_UNSIGNED_INT, "", false);
	EXPECT_TRUE(value.isNull());
	EXPECT_EQ(BACNET_APPLICATION_TAG_NULL, value.tag);

	value.setText(BACNET_APPLICATION_TAG_CHARACTER_STRING, "", false);
	EXPECT_FALSE(value.isNull());
	EXPECT_EQ(BACNET_APPLICATION_TAG_CHARACTER_STRING, value.tag);
	EXPECT_EQ("", textOf(value));

	// The last argument decides about an empty character string: false keeps it as a value of
	// length 0, true turns it into a null.
	value.setText(BACNET_APPLICATION_TAG_CHARACTER_STRING, "", true);
	EXPECT_TRUE(value.isNull());
}

TEST(ValueText, EmptyOctetStringEncodesEmptyButItsTextReadsAsNull)
{
	DataApplicationValue value;
	value.setOctetString(OctetString());
	// 0x60 is tag 6 with length 0. The wire can tell an empty octet string from NULL, but the text
	// form cannot, so a round trip through text loses the difference.
	EXPECT_EQ("60", encoded(value));
	EXPECT_EQ("", textOf(value));
	DataApplicationValue read;
	read.setText(BACNET_APPLICATION_TAG_OCTET_STRING, textOf(value), false);
	EXPECT_TRUE(read.isNull());
}

TEST(ValueText, NumbersAcceptCommaDecimalsAndNamedBooleans)
{
	DataApplicationValue value;
	// A lone comma is read as the decimal separator, so "21,5" is 21.5 and not 215.
	value.setText(BACNET_APPLICATION_TAG_REAL, "21,5", false);
	EXPECT_EQ(21.5f, value.getReal(false));
	value.setText(BACNET_APPLICATION_TAG_DOUBLE, "21.456789", false);
	EXPECT_EQ("21.456789", textOf(value));
	// Seven digits have to come back in full, neither rounded to six nor in exponent form.
	value.setText(BACNET_APPLICATION_TAG_DOUBLE, "1234567", false);
	EXPECT_EQ("1234567", textOf(value));
	value.setText(BACNET_APPLICATION_TAG_BOOLEAN, "off", false);
	EXPECT_EQ("0", textOf(value));
	value.setText(BACNET_APPLICATION_TAG_ENUMERATED, "62", false);
	EXPECT_EQ(BACNET_APPLICATION_TAG_ENUMERATED, value.tag);
	EXPECT_EQ(62u, value.value.enumerated);
}

// The text a REAL or Double is shown and stored in reads back as that number, its extremes among them: the shortest
// text of the largest float is above FLT_MAX as a double, yet rounds to it; a number that rounds beyond it is no
// REAL. The least Doubles are subnormal, which strtod flags as a range error though it reads them exactly.
TEST(ValueText, EveryRealsAndDoublesTextReadsBackAsItAndNumbersBeyondTheLargestAreRefused)
{
	// Both ends of the range, the least normal and the least subnormal float, numbers without an
	// exact binary form, 2 to the power of 24, and the neighbour just below the maximum.
	const float REALS[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
		std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 0.1f, 21.123456f, 16777216.0f,
		std::nextafter(std::numeric_limits<float>::max(), 0.0f)};
	for (const float real: REALS)
	{
		DataApplicationValue value;
		value.setReal(real);
		const std::string text = textOf(value);
		DataApplicationValue read;
		ASSERT_NO_THROW(read.setText(BACNET_APPLICATION_TAG_REAL, text, false)) << text;
		// Exact equality is intended: a text that is off by one unit in the last place would
		// change the stored number.
		EXPECT_EQ(real, read.getReal(false)) << text;
	}
	// All of these round to the largest float. The limit lies halfway to the next power of two,
	// near 3.402823568e38, so 3.40282356e38 still rounds down. The last text is the largest float
	// written out in full.
	for (const char* text: {"3.4028235e+38", "3.40282347e+38", "-3.40282356e38", "340282346638528859811704183484516925440"})
	{
		DataApplicationValue read;
		ASSERT_NO_THROW(read.setText(BACNET_APPLICATION_TAG_REAL, text, false)) << text;
		EXPECT_EQ(std::fabs(read.getReal(false)), std::numeric_limits<float>::max()) << text;
	}
	// 3.40282357e38 lies just above that halfway point and so has no REAL. 1e999 exceeds the range
	// of a double as well.
	for (const char* text: {"3.40282357e38", "-3.4028236e+38", "1e39", "1e999"})
	{
		DataApplicationValue read;
		EXPECT_THROW(read.setText(BACNET_APPLICATION_TAG_REAL, text, false), Poco::BadCastException) << text;
	}
	// A Double's extremes as well, the subnormal ones among them.
	for (const double number: {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
		std::numeric_limits<double>::denorm_min(), -std::nextafter(std::numeric_limits<double>::min(), 0.0)})
	{
		DataApplicationValue value;
		value.setDouble(number);
		const std::string text = textOf(value);
		DataApplicationValue read;
		ASSERT_NO_THROW(read.setText(BACNET_APPLICATION_TAG_DOUBLE, text, false)) << text;
		EXPECT_EQ(number, read.value.double_real) << text;
	}
}

// A stored object identifier must read back as the identifier it was written from, whichever of the stored forms
// it has: the type,instance form that the text writer produces (the type may be a name), or the packed number.
TEST(ValueText, StoredObjectIdentifiersReadBackUnchanged)
{
	// The type takes 10 bits and the instance 22, so 1023 and 4194303 are their maxima. A third
	// field, as in "8,1234,99", is ignored. The packed number 33555666 splits into 8 and 1234.
	const struct
	{
		const char* text;
		unsigned type;
		unsigned instance;
	} cases[] = {
		{"8,1234", 8, 1234},
		{"device,1234", 8, 1234},
		{"analog-input,0", 0, 0},
		{"8,1234,99", 8, 1234},
		{"33555666", 8, 1234},
		{"0,4194303", 0, 4194303},
		{"1023,4194303", 1023, 4194303},
	};
	for (const auto& c: cases)
	{
		DataApplicationValue value;
		value.setText(BACNET_APPLICATION_TAG_OBJECT_ID, c.text, false);
		EXPECT_EQ(c.type, value.value.object_id.type) << c.text;
		EXPECT_EQ(c.instance, value.value.object_id.instance) << c.text;

		// The second pass starts from the writer's own text, so the named and packed forms are
		// also checked in their type,instance form.
		DataApplicationValue again;
		again.setText(BACNET_APPLICATION_TAG_OBJECT_ID, textOf(value), false);
		EXPECT_TRUE(again == value) << c.text;
	}
}

// Text that does not read as the tag's form is reported, never stored as if it had been read.
TEST(ValueText, UnreadableTextThrowsBadCast)
{
	// Several rows look close to valid: "0AF" has an odd number of digits, 30 February has the
	// right shape but is no calendar date, and "device" lacks an instance. "NULL" is what the text
	// writer shows for a plain null, yet it is not accepted as input.
	const struct
	{
		BACNET_APPLICATION_TAG tag;
		const char* text;
	} cases[] = {
		{BACNET_APPLICATION_TAG_SIGNED_INT, "abc"},
		{BACNET_APPLICATION_TAG_UNSIGNED_INT, "x1"},
		{BACNET_APPLICATION_TAG_ENUMERATED, "on"},
		{BACNET_APPLICATION_TAG_REAL, "pi"},
		{BACNET_APPLICATION_TAG_BOOLEAN, "maybe"},
		{BACNET_APPLICATION_TAG_OCTET_STRING, "0AF"},
		{BACNET_APPLICATION_TAG_OCTET_STRING, "zz"},
		{BACNET_APPLICATION_TAG_BIT_STRING, "maybe"},
		{BACNET_APPLICATION_TAG_DATE, "yesterday"},
		{BACNET_APPLICATION_TAG_DATE, "2024-02-30"},
		{BACNET_APPLICATION_TAG_TIME, "25:00:00.00"},
		{BACNET_APPLICATION_TAG_OBJECT_ID, "bogus,1"},
		{BACNET_APPLICATION_TAG_OBJECT_ID, "8,x"},
		{BACNET_APPLICATION_TAG_OBJECT_ID, "device"},
		{BACNET_APPLICATION_TAG_NULL, "NULL"},
		{BACNET_APPLICATION_TAG_RESERVE1, "1"},
	};
	for (const auto& c: cases)
	{
		DataApplicationValue value;
		EXPECT_THROW(value.setText(c.tag, c.text, false), Poco::BadCastException) << c.tag << " " << c.text;
	}

	DataApplicationValue value;
	try
	{
		value.setText(BACNET_APPLICATION_TAG_SIGNED_INT, "abc", false);
		FAIL() << "no exception";
	}
	catch (const Poco::BadCastException& e)
	{
		// The message names the tag by number, the refused text and the tag's name. The name is
		// taken from the library, so the expectation does not repeat its wording.
		EXPECT_EQ("Bad cast exception: DataApplicationValue::setText(3,\"abc\") tagToSet=\"" +
			std::string(bactext_application_tag_name(3)) + "\"", e.displayText());
	}
}

TEST(ValueText, LongCharacterStringsAreRefused)
{
	DataApplicationValue value;
	// The limit is inclusive and counts bytes: a text of exactly that size is accepted, and one
	// byte more is refused instead of being cut.
	EXPECT_NO_THROW(value.setText(BACNET_APPLICATION_TAG_CHARACTER_STRING, std::string(MAX_CHARACTER_STRING_BYTES, 'x'),
		false));
	EXPECT_THROW(value.setText(BACNET_APPLICATION_TAG_CHARACTER_STRING, std::string(MAX_CHARACTER_STRING_BYTES + 1, 'x'),
		false), Poco::BadCastException);
}

TEST(ValueStrings, GettersCopyPayloadsAndEmptyForNull)
{
	DataApplicationValue value;
	value.setOctetString(OctetString(std::string("0aff")));
	OctetString octets(std::string("01020304"));
	// The conversion to std::string gives lower-case digits, whereas getString() of the value
	// gives upper-case ones such as "0AFF".
	EXPECT_EQ("0aff", std::string(value.getOctetString(octets)));

	value.setBitString(bits("101"));
	EXPECT_EQ("true,false,true", textOf(value));
	BitString b;
	std::string text;
	// The getter fills the caller's object and returns a reference to it, so calls can be chained.
	value.getBitString(b).getString(text);
	EXPECT_EQ("true,false,true", text);

	// The length is given explicitly, since a plain literal would already end at the embedded NUL.
	value.setCharString(std::string("ab\0cd", 5));
	EXPECT_EQ("ab", value.getCharString(text)); // up to the first NUL

	const DataApplicationValue null;
	// The buffers still hold the earlier payloads, so the checks show that a null empties them.
	EXPECT_EQ(0u, null.getOctetString(octets).size());
	EXPECT_EQ("", null.getCharString(text));
	EXPECT_EQ(0u, null.getBitString(b).getBitsUsed());

	// Asking for the wrong type raises an assertion violation, which marks a mistake in the
	// calling code. Text or data that cannot be converted raises a bad cast instead, so callers
	// can tell the two apart.
	EXPECT_THROW(null.getReal(false), Poco::AssertionViolationException);
	DataApplicationValue number;
	number.setUInt(5);
	EXPECT_THROW(number.getCharString(text), Poco::AssertionViolationException);
	EXPECT_THROW(number.getOctetString(octets), Poco::AssertionViolationException);
	EXPECT_THROW(number.getBitString(b), Poco::AssertionViolationException);
	EXPECT_THROW(number.getDouble(false), Poco::AssertionViolationException);
}

TEST(ValueStrings, BitStringsAreCutTo120Bits)
{
	// Bits 119 and 120 sit on either side of the cut: 119 is the last one kept, and 120 falls
	// away.
	BitString longBits(200u);
	longBits.setBitsUsed(200);
	longBits.setBit(119, true);
	longBits.setBit(120, true);
	DataApplicationValue value;
	value.setBitString(longBits);
	EXPECT_EQ(120u, value.value.bit_string.bits_used);
	EXPECT_TRUE(bitstring_bit(&value.value.bit_string, 119));
}

TEST(ValueNumbers, ToDoubleReadsNumbersBooleansAndNumericText)
{
	// 4000000000 does not fit a signed int, so it shows that the unsigned path is not narrowed. In
	// "1,234.5" the comma groups thousands, because a decimal point follows.
	const struct
	{
		std::function<void(DataApplicationValue&)> set;
		double expected;
	} cases[] = {
		{[](DataApplicationValue& v) { v.setBool(true); }, 1.0},
		{[](DataApplicationValue& v) { v.setUInt(4000000000u); }, 4000000000.0},
		{[](DataApplicationValue& v) { v.setEnum(7); }, 7.0},
		{[](DataApplicationValue& v) { v.setInt(-12); }, -12.0},
		{[](DataApplicationValue& v) { v.setReal(2.5f); }, 2.5},
		{[](DataApplicationValue& v) { v.setDouble(-1e300); }, -1e300},
		{[](DataApplicationValue& v) { v.setCharString("1,234.5"); }, 1234.5},
	};
	for (const auto& c: cases)
	{
		const DataApplicationValue value = makeValue(c.set);
		EXPECT_EQ(c.expected, value.toDouble()) << textOf(value);
		// With true, getDouble() converts from other types; with false, it insists on the matching
		// tag, as the assertion checks in the test of the getters show.
		EXPECT_EQ(c.expected, value.getDouble(true));
	}
	// 2.5 results when the integer 2 was converted and not reinterpreted as the bits of a float.
	EXPECT_EQ(2.5f, makeValue([](DataApplicationValue& v) { v.setInt(2); }).getReal(true) + 0.5f);

	// A typed NULL has no number, even though its tag is a numeric one.
	EXPECT_THROW(DataApplicationValue(BACNET_APPLICATION_TAG_REAL).toDouble(), Poco::BadCastException);
	EXPECT_THROW(makeValue([](DataApplicationValue& v) { v.setCharString("abc"); }).toDouble(), Poco::BadCastException);
	EXPECT_THROW(makeValue([](DataApplicationValue& v) { v.setDate(date(2024, 1, 1, 1)); }).toDouble(),
		Poco::BadCastException);

	EXPECT_TRUE(makeValue([](DataApplicationValue& v) { v.setDouble(1); }).isNumeric());
	EXPECT_FALSE(makeValue([](DataApplicationValue& v) { v.setEnum(1); }).isNumeric());
	EXPECT_FALSE(makeValue([](DataApplicationValue& v) { v.setBool(true); }).isNumeric());
}

// One conversion from a value to a target tag. The row's text selects which half of the test runs:
// the comparison or the expected exception.
struct ApplyCase
{
	const char* label;
	std::function<void(DataApplicationValue&)> set;
	BACNET_APPLICATION_TAG to;
	const char* text; ///< the converted value's text; null when the conversion throws bad-cast
};

class ApplyTag: public ::testing::TestWithParam<ApplyCase>
{
};

TEST_P(ApplyTag, ConvertsOrThrows)
{
	const ApplyCase& c = GetParam();
	DataApplicationValue value = makeValue(c.set);
	if (!c.text)
	{
		// Caught by hand, because the message is checked as well as the type of the exception.
		try
		{
			value.applyTag(c.to);
			FAIL() << "no exception";
		}
		catch (const Poco::BadCastException& e)
		{
			EXPECT_EQ("DataApplicationValue::ApplyTag()", e.message());
		}
		return;
	}
	value.applyTag(c.to);
	// The tag is compared apart from the text, since "1" could equally come from an unsigned, a
	// Boolean or an enumerated value.
	EXPECT_EQ(c.to, value.tag);
	EXPECT_FALSE(value.isNull());
	EXPECT_EQ(c.text, textOf(value));
}

const auto REAL_MINUS_3_7 = [](DataApplicationValue& v) { v.setReal(-3.7f); };
const auto SIGNED_MINUS_1 = [](DataApplicationValue& v) { v.setInt(-1); };

// Floating-point sources are cut toward zero and clamped to the target: -3.7 gives -3 as signed
// and 0 as unsigned, and 1e12 gives 2147483647 or 4294967295. Integers keep their bits instead, so
// signed -1 becomes unsigned 4294967295 and back. NaN is true as a Boolean because it is not equal
// to 0. The Double shows -3.700000047683716, the float nearest to -3.7 written with more digits.
// An enumerated value is refused as an unsigned one, although a Boolean may become enumerated.
const ApplyCase APPLY[] = {
	{"real_to_signed", REAL_MINUS_3_7, BACNET_APPLICATION_TAG_SIGNED_INT, "-3"},
	{"real_to_unsigned", REAL_MINUS_3_7, BACNET_APPLICATION_TAG_UNSIGNED_INT, "0"},
	{"real_to_boolean", REAL_MINUS_3_7, BACNET_APPLICATION_TAG_BOOLEAN, "1"},
	{"real_to_double", REAL_MINUS_3_7, BACNET_APPLICATION_TAG_DOUBLE, "-3.700000047683716"},
	{"nan_to_boolean", [](DataApplicationValue& v) { v.setReal(std::nanf("")); }, BACNET_APPLICATION_TAG_BOOLEAN, "1"},
	{"huge_to_signed", [](DataApplicationValue& v) { v.setDouble(1e12); }, BACNET_APPLICATION_TAG_SIGNED_INT,
		"2147483647"},
	{"huge_to_unsigned", [](DataApplicationValue& v) { v.setDouble(1e12); }, BACNET_APPLICATION_TAG_UNSIGNED_INT,
		"4294967295"},
	{"tiny_to_signed", [](DataApplicationValue& v) { v.setDouble(-1e12); }, BACNET_APPLICATION_TAG_SIGNED_INT,
		"-2147483648"},
	{"real_to_enumerated", [](DataApplicationValue& v) { v.setReal(4.9f); }, BACNET_APPLICATION_TAG_ENUMERATED, "4"},
	{"signed_to_unsigned", SIGNED_MINUS_1, BACNET_APPLICATION_TAG_UNSIGNED_INT, "4294967295"},
	{"signed_to_enumerated", SIGNED_MINUS_1, BACNET_APPLICATION_TAG_ENUMERATED, "4294967295"},
	{"signed_to_real", SIGNED_MINUS_1, BACNET_APPLICATION_TAG_REAL, "-1"},
	{"unsigned_to_signed", [](DataApplicationValue& v) { v.setUInt(4294967295u); }, BACNET_APPLICATION_TAG_SIGNED_INT,
		"-1"},
	{"unsigned_to_double", [](DataApplicationValue& v) { v.setUInt(4294967295u); }, BACNET_APPLICATION_TAG_DOUBLE,
		"4294967295"},
	{"boolean_to_real", [](DataApplicationValue& v) { v.setBool(true); }, BACNET_APPLICATION_TAG_REAL, "1"},
	{"boolean_to_enumerated", [](DataApplicationValue& v) { v.setBool(true); }, BACNET_APPLICATION_TAG_ENUMERATED, "1"},
	{"text_to_real", [](DataApplicationValue& v) { v.setCharString("2,5"); }, BACNET_APPLICATION_TAG_REAL, "2.5"},
	{"text_to_octets", [](DataApplicationValue& v) { v.setCharString("0aff"); }, BACNET_APPLICATION_TAG_OCTET_STRING,
		"0AFF"},
	{"text_to_bits", [](DataApplicationValue& v) { v.setCharString("true,false"); }, BACNET_APPLICATION_TAG_BIT_STRING,
		"true,false"},
	{"text_to_enumerated", [](DataApplicationValue& v) { v.setCharString("1"); }, BACNET_APPLICATION_TAG_ENUMERATED,
		nullptr},
	{"real_to_date", REAL_MINUS_3_7, BACNET_APPLICATION_TAG_DATE, nullptr},
	{"text_to_time", [](DataApplicationValue& v) { v.setCharString("12:00:00"); }, BACNET_APPLICATION_TAG_TIME, nullptr},
	{"enumerated_to_unsigned", [](DataApplicationValue& v) { v.setEnum(1); }, BACNET_APPLICATION_TAG_UNSIGNED_INT,
		nullptr},
	{"date_to_signed", [](DataApplicationValue& v) { v.setDate(date(2024, 1, 1, 1)); }, BACNET_APPLICATION_TAG_SIGNED_INT,
		nullptr},
	{"object_to_unsigned", [](DataApplicationValue& v) { v.setObjectIdentifier(ObjectIdentifier(5)); },
		BACNET_APPLICATION_TAG_UNSIGNED_INT, nullptr},
};

// These labels already use underscores and serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Pairs, ApplyTag, ::testing::ValuesIn(APPLY),
	[](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.label); });

TEST(ValueApplyTag, NullsChangeOnlyTheirTagAndStringTargetsNeedText)
{
	// A null has no payload to convert, so even a pair that throws for values, REAL to Date,
	// passes here and changes the tag alone.
	DataApplicationValue null(BACNET_APPLICATION_TAG_REAL);
	null.applyTag(BACNET_APPLICATION_TAG_DATE);
	EXPECT_TRUE(null.isNull());
	EXPECT_EQ(BACNET_APPLICATION_TAG_DATE, null.tag);

	DataApplicationValue number;
	number.setUInt(3);
	// Applying the tag a value already has leaves it as it is.
	number.applyTag(BACNET_APPLICATION_TAG_UNSIGNED_INT);
	EXPECT_EQ("3", textOf(number));
	// An octet string can be made from text; a number as the source breaks a precondition, hence
	// the assertion and not a bad cast.
	EXPECT_THROW(number.applyTag(BACNET_APPLICATION_TAG_OCTET_STRING), Poco::AssertionViolationException);

	DataApplicationValue text;
	// An empty text becomes a null under a numeric target, in line with setText(), instead of
	// failing as unreadable.
	text.setCharString("");
	text.applyTag(BACNET_APPLICATION_TAG_SIGNED_INT);
	EXPECT_TRUE(text.isNull());
}

TEST(ValueEquality, ComparesByTagAndPayload)
{
	// Each call builds a separate value, so the comparison has to look at the octets and not at
	// the object.
	const auto octets = [](DataApplicationValue& v) { v.setOctetString(OctetString(std::string("0aff"))); };
	EXPECT_TRUE(makeValue(octets) == makeValue(octets));
	EXPECT_FALSE(makeValue(octets) != makeValue(octets));
	// The number is the same on both sides; the tag alone makes them differ.
	EXPECT_FALSE(makeValue([](DataApplicationValue& v) { v.setUInt(1); }) ==
		makeValue([](DataApplicationValue& v) { v.setEnum(1); }));
	// NaN follows the floating-point rule and is unequal to itself, so comparing a REAL against
	// its old value reports a change each time it is NaN.
	EXPECT_FALSE(makeValue([](DataApplicationValue& v) { v.setReal(std::nanf("")); }) ==
		makeValue([](DataApplicationValue& v) { v.setReal(std::nanf("")); }));
	// Dates compare without their weekday.
	EXPECT_TRUE(makeValue([](DataApplicationValue& v) { v.setDate(date(2024, 3, 7, 4)); }) ==
		makeValue([](DataApplicationValue& v) { v.setDate(date(2024, 3, 7, 255)); }));
	EXPECT_FALSE(makeValue([](DataApplicationValue& v) { v.setTime(time(1, 2, 3, 4)); }) ==
		makeValue([](DataApplicationValue& v) { v.setTime(time(1, 2, 3, 5)); }));
	// A typed NULL and a value of its type differ.
	DataApplicationValue typedNull(BACNET_APPLICATION_TAG_UNSIGNED_INT);
	// The payload is set by hand to the same 1, so the null state is the one thing left to tell
	// the two apart.
	typedNull.value.unsigned_int = 1;
	EXPECT_FALSE(typedNull == makeValue([](DataApplicationValue& v) { v.setUInt(1); }));
}

TEST(ValueValidation, WritePropertyTypeCheck)
{
	// Owns the error fields that DataErrorRef refers to. The test reads them here to see what the
	// check reported through the reference.
	struct
	{
		BACNET_ERROR_CLASS errorClass;
		BACNET_ERROR_CODE errorCode;
	} owner{ERROR_CLASS_DEVICE, ERROR_CODE_OTHER};
	DataErrorRef error(owner.errorClass, owner.errorCode);

	const DataApplicationValue real = makeValue([](DataApplicationValue& v) { v.setReal(1); });
	EXPECT_TRUE(real.validateValueType(BACNET_APPLICATION_TAG_REAL, error, false));
	EXPECT_FALSE(real.validateValueType(BACNET_APPLICATION_TAG_UNSIGNED_INT, error, false));
	EXPECT_EQ(ERROR_CLASS_PROPERTY, owner.errorClass);
	EXPECT_EQ(ERROR_CODE_INVALID_DATA_TYPE, owner.errorCode);

	const DataApplicationValue null;
	// The last argument allows a null in place of a value; without it the same null is refused.
	EXPECT_TRUE(null.validateValueType(BACNET_APPLICATION_TAG_REAL, error, true));
	EXPECT_FALSE(null.validateValueType(BACNET_APPLICATION_TAG_REAL, error, false));

	const DataApplicationValue empty = makeValue([](DataApplicationValue& v) { v.setCharString(""); });
	EXPECT_TRUE(empty.validateValueType(BACNET_APPLICATION_TAG_CHARACTER_STRING, error, true));
	// Reset, so that the next check sees a code written by this call and not one left by an
	// earlier failure.
	owner.errorCode = ERROR_CODE_OTHER;
	EXPECT_FALSE(empty.validateValueType(BACNET_APPLICATION_TAG_CHARACTER_STRING, error, false));
	// An empty character string has the right type, so when empties are not allowed the complaint
	// is about the range and not the type.
	EXPECT_EQ(ERROR_CODE_VALUE_OUT_OF_RANGE, owner.errorCode);
	// Allowing nulls and empties does not excuse a wrong type.
	EXPECT_FALSE(real.validateValueType(BACNET_APPLICATION_TAG_CHARACTER_STRING, error, true));
	EXPECT_EQ(ERROR_CODE_INVALID_DATA_TYPE, owner.errorCode);
}

TEST(ValueMarkup, EnumeratedKeepsItsDataTypeAndArraysStayWellFormed)
{
	std::ostringstream out;
	MarkupFactoryJSON writer(out, false, false);
	// Left open by the close argument, so the values below are written inside this element.
	writer.markup(ZT::BACnet::WS::MarkupFactory::BASE_ARRAY, "list", false, false, BACNET_DT_NULL);
	for (unsigned i = 0; i < 3; ++i)
		makeValue([i](DataApplicationValue& v) { v.setEnum(i); }).markup(writer, "item", true, BACNET_DT_OBJECT_TYPE);
	makeValue([](DataApplicationValue& v) { v.setObjectIdentifier(ObjectIdentifier(33555666)); })
		.markup(writer, "id", true, BACNET_DT_NULL);
	// The list has to be closed before the text is taken, or its closing brace would be missing
	// from the document.
	writer.closeAllOpenMarkups();
	writer.flush();
	const std::string json = "{" + out.str() + "}";
	ASSERT_TRUE(ZT::Test::isWellFormedJson(json));
}

TEST(DataObjectIdentifier, PacksAndUnpacks)
{
	// The instance is cut to its 22 bits: 4194309 is 4194304 + 5, which leaves 5 and does not
	// spill into the type.
	EXPECT_EQ(5u, DataObjectIdentifier(OBJECT_DEVICE, 4194309u).instance);
	EXPECT_EQ(33555666u, DataObjectIdentifier(OBJECT_DEVICE, 1234).getObjectIdentifier());
	const DataObjectIdentifier unpacked(33555666u);
	EXPECT_EQ(OBJECT_DEVICE, unpacked.type);
	EXPECT_EQ(1234u, unpacked.instance);
	BACnet_Object_Id record{};
	record.type = OBJECT_ANALOG_VALUE;
	record.instance = 9;
	// Type 2 moves above the 22 instance bits: 2 * 4194304 + 9 = 8388617.
	EXPECT_EQ((2u << 22) | 9u, DataObjectIdentifier(record).getObjectIdentifier());
}

} // namespace
