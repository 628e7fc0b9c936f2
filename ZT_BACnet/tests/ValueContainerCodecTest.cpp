// The value container's wire codec against the real property catalogue (ReadProperty and ReadRange values as a
// device sends them, also of another type than the catalogue expects), the stored text form and its round trip,
// the display text and the markup, checked with xmllint and jq.

#include "TestSupport.h"
#include "ComplexValueCheck.h"
#include "MarkupCheck.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/OctetBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataErrorRef;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Test::MarkupFormat;
using ZT::Utility::OctetBuffer;
using Descriptor = ValueContainer::DataPropertyInObject;

namespace {

// Kept in lower case because it is compared with encodedHex(); the stored text form of the same
// value is in upper case.
const std::string DATE_TIME_HEX = "a4780301ffb40c1e0000"; // 2020-03-01 12:30:00.00

/// What the container encodes, in lower-case hexadecimal.
std::string encodedHex(const ValueContainer& container)
{
	// Holds one APDU of 1476 octets, so a longer value also ends in the failure text.
	unsigned char apdu[1476];
	const int length = container.encode(apdu);
	// This has to come before the cast below, where a negative result would become a huge length.
	// The text returned can never equal a hexadecimal string, so a failed encode shows up as a
	// mismatch in the comparing test.
	if (length <= 0)
		return "<encode failed>";
	std::string hex;
	return OctetBuffer(apdu, static_cast<unsigned int>(length)).getHexString(hex, false);
}

/// A decode with an error record of its own.
struct Decoding
{
	// The record starts with DEVICE and OTHER, which no refused value in these tests reports. A
	// test can therefore tell an error that was set from one left untouched.
	Decoding(): errorClass(ERROR_CLASS_DEVICE), errorCode(ERROR_CODE_OTHER), error(errorClass, errorCode)
	{
	}

	// Takes the expected type from the property catalogue. An array index of -1 stands for the
	// whole property, 0 for the element count and 1 upwards for one element. Returns the number of
	// octets read, or a negative value on refusal.
	int operator () (ValueContainer& container, const std::string& hex, BACNET_OBJECT_TYPE objectType,
		BACNET_PROPERTY_ID property, int arrayIndex = -1)
	{
		const std::string octets = ZT::Test::octetsOf(hex);
		return container.decode(reinterpret_cast<const unsigned char*>(octets.data()), static_cast<int>(octets.size()),
			0, objectType, property, arrayIndex, error);
	}

	// Takes the expected type from the caller and needs no catalogue row, which allows
	// combinations the catalogue does not have.
	int operator () (ValueContainer& container, const std::string& hex, const Descriptor& descriptor)
	{
		const std::string octets = ZT::Test::octetsOf(hex);
		return container.decode(reinterpret_cast<const unsigned char*>(octets.data()), static_cast<int>(octets.size()),
			0, descriptor, -1, error);
	}

	// What a decode reports through the error record arrives in these two fields, where the tests
	// read it. They must stay declared before the record, since members are initialised in that
	// order.
	BACNET_ERROR_CLASS errorClass;
	BACNET_ERROR_CODE errorCode;
	DataErrorRef error;
};

// Structure 0 is a single value, 1 an array and 2 a BACnetLIST. Constructed types have no
// application tag of their own and pass the NULL tag.
Descriptor descriptorOf(BACnetDataType type, BACNET_APPLICATION_TAG tag, int structure)
{
	Descriptor descriptor;
	descriptor.type = type;
	descriptor.tag = tag;
	descriptor.structure = structure;
	return descriptor;
}

// Two records 15 minutes apart, one directly behind the other without a count or separator, as
// ReadRange delivers them.
std::string logRecordsHex()
{
	BACnetLogRecord first, second;
	first.setTimestamp(Poco::Timestamp::fromEpochTime(1700000000));
	first.setReal(21.5f);
	second.setTimestamp(Poco::Timestamp::fromEpochTime(1700000900));
	second.setReal(22.0f);
	return ZT::Test::encodedHex(first) + ZT::Test::encodedHex(second);
}

// For the tests that look a property up by object type and identifier. The tests further down that
// pass type and tag themselves run without it. The error record of this decoder is shared by all
// calls within one test.
class ValueContainerCodec: public ::testing::Test
{
protected:
	ZT::Test::TestDatabase db;
	Decoding decode;
};

} // namespace


// Each value goes the whole way: octets are decoded, encoded again, written as stored text, and
// that text is read and encoded once more. Both encodings must equal the octets at the start.
TEST_F(ValueContainerCodec, ReadPropertyAndReadRangeValuesOfTheCatalogue)
{
	// Names all four parts, including the optional device, so that the round trip would notice a
	// part being dropped.
	const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference(
		ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 1)), PROP_PRESENT_VALUE,
		BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234)));
	// The hex is both the input and the expected encoding. An empty text means that the stored
	// form is not compared literally, only through its round trip.
	struct Case
	{
		BACNET_OBJECT_TYPE objectType;
		BACNET_PROPERTY_ID property;
		std::string hex;
		BACnetDataType type;
		bool list;
		std::string text; // stored text form
	};
	// Object identifiers are packed as type * 4194304 + instance: 02000001 is type 8, instance 1,
	// stored as 8,1. Constructed values are stored as their encoding in upper-case hexadecimal,
	// with list elements joined without a bar.
	const Case cases[] = {
		{OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "4441a80000", BACNET_DT_REAL, 0, "21"},
		{OBJECT_DEVICE, PROP_OBJECT_LIST, "c402000001c400000005", BACNET_DT_OBJECT_IDENTIFIER, 1, "8,1|0,5"},
		{OBJECT_TRENDLOG, PROP_START_TIME, DATE_TIME_HEX, BACNET_DT_DATE_TIME, 0, "A4780301FFB40C1E0000"},
		{OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, ZT::Test::encodedHex(reference),
			BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 0, ""},
		{OBJECT_DEVICE, PROP_TIME_SYNCHRONIZATION_RECIPIENTS, "0c020004d20c020004d3", BACNET_DT_RECIPIENT, 1,
			"0C020004D20C020004D3"},
		{OBJECT_TRENDLOG, PROP_LOG_BUFFER, logRecordsHex(), BACNET_DT_LOG_RECORD, 1, ""},
	};
	for (const Case& c : cases)
	{
		ValueContainer container;
		// Two digits make one octet, so this demands that the decode consumes the whole value.
		ASSERT_EQ(static_cast<int>(c.hex.size() / 2), decode(container, c.hex, c.objectType, c.property)) << c.hex;
		EXPECT_EQ(c.type, container.getType()) << c.hex;
		EXPECT_EQ(c.list, container.getStructure() != 0) << c.hex;
		EXPECT_EQ(c.hex, encodedHex(container)) << "encodes back what it decoded";

		std::string text;
		container.getText(text);
		if (!c.text.empty())
		{
			EXPECT_EQ(c.text, text);
		}
		// A new container makes sure that nothing but the text, type and tag carries the value
		// over.
		ValueContainer reread;
		ASSERT_TRUE(reread.setText(container.getType(), container.getTag(), text, true)) << text;
		EXPECT_EQ(c.hex, encodedHex(reread)) << text;
		EXPECT_EQ(c.list, reread.getStructure() != 0) << text;
	}
}

TEST_F(ValueContainerCodec, ArrayElementsOfAnArrayProperty)
{
	ValueContainer count;
	// Index 0 asks for the number of elements, so the answer is an Unsigned (21 is its tag with
	// one octet, 03 the value) and not an object identifier. Type, tag and structure must follow
	// what was read, not the catalogue row.
	ASSERT_EQ(2, decode(count, "2103", OBJECT_DEVICE, PROP_OBJECT_LIST, 0));
	EXPECT_EQ(BACNET_DT_UNSIGNED, count.getType());
	EXPECT_EQ(BACNET_APPLICATION_TAG_UNSIGNED_INT, count.getTag());
	EXPECT_EQ(0, count.getStructure());
	EXPECT_EQ(3u, count.getUInt());

	ValueContainer element;
	// One element of an array property is a single value: the index takes away the array structure
	// that the catalogue gives.
	ASSERT_EQ(5, decode(element, "c400000005", OBJECT_DEVICE, PROP_OBJECT_LIST, 3));
	EXPECT_EQ(0, element.getStructure());
	EXPECT_EQ(5u, element.getObjectIdentifier().getInstance());

	// The element count of a constructed array is an Unsigned too; a BACnetLIST has no array index.
	const std::string count2 = ZT::Test::octetsOf("2102");
	// Points into the string above, which has to live as long as the pointer is used.
	const auto* octets = reinterpret_cast<const unsigned char*>(count2.data());
	ValueContainer recipients;
	ASSERT_EQ(2, recipients.decode(octets, 2, 0, descriptorOf(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, 1), 0,
		decode.error));
	EXPECT_EQ(2u, recipients.getUInt());
	// Structure 2 is the only difference from the call before, and it turns the same octets into a
	// refusal.
	EXPECT_GT(0, recipients.decode(octets, 2, 0, descriptorOf(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, 2), 0,
		decode.error));
}

TEST_F(ValueContainerCodec, RepliesOfAnotherShape)
{
	// Two values for a single-valued property are held as a list.
	ValueContainer two;
	// The catalogue gives a single REAL, but ten octets hold two of them, 21 and 22. The structure
	// follows the reply, so callers must not assume a single value from the catalogue alone.
	ASSERT_EQ(10, decode(two, "4441a800004441b00000", OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE));
	EXPECT_EQ(1, two.getStructure());
	std::string text;
	EXPECT_EQ("21|22", two.getText(text));

	// A type-0 descriptor takes only NULL values.
	ValueContainer nulls;
	// A default descriptor has the NULL type. The one octet 00 is an encoded NULL and is read; the
	// Unsigned behind it is refused.
	EXPECT_EQ(1, decode(nulls, "00", Descriptor()));
	EXPECT_EQ(-1, decode(nulls, "2103", Descriptor()));
}

// A refused reply must report a precise error and leave the container as it was, so that a caller
// can keep the last good value.
TEST_F(ValueContainerCodec, RepliesOfTheWrongTypeAreRefused)
{
	struct Case
	{
		const char* what;
		BACNET_OBJECT_TYPE objectType;
		BACNET_PROPERTY_ID property;
		std::string hex;
		BACNET_ERROR_CLASS errorClass;
		BACNET_ERROR_CODE errorCode;
	};
	// A wrong tag reports INVALID_DATA_TYPE. The truncated REAL has the right tag, which announces
	// four octets, but only two follow, and it reports VALUE_OUT_OF_RANGE.
	const Case cases[] = {
		{"character string for a REAL", OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "7400616263", ERROR_CLASS_PROPERTY,
			ERROR_CODE_INVALID_DATA_TYPE},
		{"truncated REAL", OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "4441a8", ERROR_CLASS_PROPERTY,
			ERROR_CODE_VALUE_OUT_OF_RANGE},
		{"REAL for a date-time", OBJECT_TRENDLOG, PROP_START_TIME, "4441a80000", ERROR_CLASS_PROPERTY,
			ERROR_CODE_INVALID_DATA_TYPE},
		{"REAL for a list of recipients", OBJECT_DEVICE, PROP_TIME_SYNCHRONIZATION_RECIPIENTS, "4441a80000",
			ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE},
		{"REAL for a property reference", OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, "443f800000",
			ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE},
	};
	for (const Case& c : cases)
	{
		ValueContainer container;
		// A value that none of the cases contains, so that a container changed by a failed decode
		// is noticed.
		container.setUInt(99);
		// A new record for each case, since an error left by the case before could otherwise pass
		// as this one's.
		Decoding decoding;
		EXPECT_LT(decoding(container, c.hex, c.objectType, c.property), 0) << c.what;
		EXPECT_EQ(c.errorClass, decoding.errorClass) << c.what;
		EXPECT_EQ(c.errorCode, decoding.errorCode) << c.what;
		EXPECT_EQ(99u, container.getUInt()) << c.what << ": the held value is unchanged";
	}

	// No catalogue row: container and error untouched.
	ValueContainer container;
	Decoding decoding;
	// An analog input has no such property in the catalogue. The result is negative as for a
	// refused value, so a caller can tell the two apart only by the error record, which keeps its
	// starting values.
	EXPECT_EQ(-1, decoding(container, "4441a80000", OBJECT_ANALOG_INPUT, PROP_LOG_DEVICE_OBJECT_PROPERTY));
	EXPECT_EQ(ERROR_CLASS_DEVICE, decoding.errorClass);
	EXPECT_EQ(BACNET_DT_NULL, container.getType());

	// A constructed type the container does not hold is refused like a value it cannot take.
	EXPECT_EQ(-1, decoding(container, "00", descriptorOf(BACNET_DT_READ_ACCESS_RESULT, BACNET_APPLICATION_TAG_NULL, 0)));
	// The same record was untouched until here, so this error comes from the second decode.
	EXPECT_EQ(ERROR_CLASS_PROPERTY, decoding.errorClass);
	EXPECT_EQ(ERROR_CODE_DATATYPE_NOT_SUPPORTED, decoding.errorCode);
}

TEST(ValueContainerText, StoredTextsRoundTrip)
{
	// The stored text and the structure are compared only where the text is accepted.
	struct Case
	{
		const char* what;
		BACnetDataType type;
		BACNET_APPLICATION_TAG tag;
		std::string text;      // read with setText
		bool ok;
		std::string stored;    // what getText then gives
		int structure;
	};
	// A bar separates elements unless a backslash stands before it. In a list a lone backslash is
	// read as itself but written doubled, so C:\temp|x comes back as C:\\temp|x with the same
	// elements. An empty text and NULL both give a single NULL. A NULL element is refused among
	// REALs but accepted among strings.
	const Case cases[] = {
		{"NULL", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "NULL", true, "NULL", 0},
		{"empty text", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "", true, "NULL", 0},
		{"list of reals", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "1.5|2", true, "1.5|2", 1},
		{"blanks around the bars", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, " 1.5 | 2 ", true, "1.5|2", 1},
		{"one real", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "1.5", true, "1.5", 0},
		{"string with a bar", BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING, "a|b", true, "a|b", 1},
		{"escaped bar inside an element", BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING,
			"a\\|b|c", true, "a\\|b|c", 1},
		{"escaped escape ends an element", BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING,
			"a\\\\|b", true, "a\\\\|b", 1},
		{"a backslash before anything else stays", BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING,
			"C:\\temp|x", true, "C:\\\\temp|x", 1},
		{"NULL element in reals", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "1.5|NULL", false, "", 0},
		{"NULL element in strings", BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING, "x|NULL", true,
			"x|NULL", 1},
		{"object identifiers", BACNET_DT_OBJECT_IDENTIFIER, BACNET_APPLICATION_TAG_OBJECT_ID, "8,1234|0,5", true,
			"8,1234|0,5", 1},
		{"enumeration", BACNET_DT_PROPERTY_IDENTIFIER, BACNET_APPLICATION_TAG_ENUMERATED, "85", true, "85", 0},
		{"booleans", BACNET_DT_BOOLEAN, BACNET_APPLICATION_TAG_BOOLEAN, "1|0", true, "1|0", 1},
		{"date-time", BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, "A4780301FFB40C1E0000", true,
			"A4780301FFB40C1E0000", 0},
		{"date-time in lower case", BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, DATE_TIME_HEX, true,
			"A4780301FFB40C1E0000", 0},
		{"odd number of digits", BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, "A4780", false, "", 0},
		{"not hexadecimal", BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, "XYZW", false, "", 0},
		{"two recipients", BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, "0C020004D20C020004D3", true,
			"0C020004D20C020004D3", 1},
		{"constructed type without decoder", BACNET_DT_ADDRESS_BINDING, BACNET_APPLICATION_TAG_NULL, "0C020004D2", false,
			"", 0},
	};
	for (const Case& c : cases)
	{
		ValueContainer container;
		// Constructed types are decoded from hexadecimal digits in either case. An odd number of
		// digits, other characters or a type with no decoder make setText() return false.
		EXPECT_EQ(c.ok, container.setText(c.type, c.tag, c.text, true)) << c.what;
		if (!c.ok)
			continue;
		std::string stored;
		EXPECT_EQ(c.stored, container.getText(stored)) << c.what;
		EXPECT_EQ(c.structure, container.getStructure()) << c.what;
	}

	// The elements themselves hold the separator and the escape; the stored text round-trips.
	ValueContainer escaped;
	ASSERT_TRUE(escaped.setText(BACNET_DT_CHARACTER_STRING, BACNET_APPLICATION_TAG_CHARACTER_STRING, "a\\|b|c\\\\", true));
	std::vector<DataApplicationValue> elements;
	escaped.getValues(elements);
	// Must stop the test on a mismatch, because the elements are indexed below.
	ASSERT_EQ(2u, elements.size());
	std::string element;
	EXPECT_EQ("a|b", elements[0].getString(element));
	EXPECT_EQ("c\\", elements[1].getString(element));

	// A list of one element reads back as a single value; an empty list is stored as the empty text.
	ValueContainer one;
	one.setValue(std::vector<DataApplicationValue>{[] { DataApplicationValue v; v.setReal(3); return v; }()}, nullptr);
	std::string text;
	EXPECT_EQ("3", one.getText(text));

	ValueContainer empty;
	// The descriptor is set first because the decode() used here takes none and relies on the one
	// the container holds.
	empty.getDescriptor() = descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 1);
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	DataErrorRef error(errorClass, errorCode);
	const unsigned char none[1] = {0};
	EXPECT_EQ(0, empty.decode(none, 0, 0, -1, error));
	EXPECT_EQ("", empty.getText(text));
	EXPECT_TRUE(empty.setText(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, text, true));
	// The empty text does not carry the type: the list of REALs comes back as NULL, so a round
	// trip through storage loses both the type and the list structure of an empty list.
	EXPECT_EQ(BACNET_DT_NULL, empty.getType());
}

// getString() gives the text for people: the caller chooses the separator of primitives, and
// hexadecimal is in lower case, unlike the stored text from getText().
TEST(ValueContainerText, DisplayTexts)
{
	ValueContainer list;
	DataApplicationValue five, seven;
	five.setUInt(5);
	seven.setUInt(7);
	// A primitive with a context tag is shown with the tag number in brackets before it, here [1]
	// 7.
	seven.context_specific = true;
	seven.context_tag = 1;
	list.setValue(std::vector<DataApplicationValue>{five, seven}, nullptr);
	std::string text;
	EXPECT_EQ("5;[1] 7", list.getString(text, ";", false));

	EXPECT_EQ("NULL", ValueContainer().getString(text, ";", false));

	ValueContainer recipients;
	recipients.setText(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, "0C020004D20C020004D3", true);
	EXPECT_EQ("0c020004d2, 0c020004d3", recipients.getString(text, ";", false))
		<< "constructed lists always use a comma";
	EXPECT_EQ("0c020004d2, 0c020004d3", recipients.getString(text, ";", true))
		<< "a constructed value has no primitives to show";

	// The call throws before it could write anything, so the null buffer is never used.
	EXPECT_THROW(list.encodeContext(nullptr, 0), Poco::NotImplementedException);
}

// Carries only the markup format; the containers are filled from texts and values, so no catalogue
// is needed.
class ValueContainerMarkup: public ::testing::TestWithParam<MarkupFormat>
{
};

TEST_P(ValueContainerMarkup, DocumentsAreWellFormed)
{
	ValueContainer real;
	real.setReal(21.5f);
	ValueContainer dateTimes;
	// Two encoded date-times of 20 digits each, on 1 and 2 March, which makes this a list.
	dateTimes.setText(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, "A4780301FFB40C1E0000A4780302FFB40C1E0000", true);
	ValueContainer recipients;
	recipients.setText(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, "0C020004D20C020004D3", true);
	ValueContainer unsupported;
	unsupported.setValue(ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference(), nullptr);
	// Changing only the descriptor gives a type that markup() does not support, while the
	// container still holds a reference. The document must stay well formed in this case too.
	unsupported.getDescriptor().type = BACNET_DT_READ_ACCESS_RESULT;
	// Pointers let one loop write the containers without copying them.
	const ValueContainer* containers[] = {&real, &dateTimes, &recipients, &unsupported};
	for (const ValueContainer* container : containers)
	{
		const std::string document = ZT::Test::markupDocument(GetParam(), [&](ZT::BACnet::WS::MarkupFactory& f) {
			container->markup(f, "value", false, container->getType());
		});
		EXPECT_TRUE(ZT::Test::isWellFormed(GetParam(), document)) << document;
	}
}

// Runs the test above once for each format, and each run is reported separately.
INSTANTIATE_TEST_SUITE_P(Formats, ValueContainerMarkup, ::testing::Values(MarkupFormat::XML, MarkupFormat::COMPACT_JSON));

TEST(ValueContainerMarkupText, WhatTheElementsHold)
{
	const auto json = [](const ValueContainer& container) {
		return ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [&](ZT::BACnet::WS::MarkupFactory& f) {
			container.markup(f, "value", false, container.getType());
		});
	};
	const auto xml = [](const ValueContainer& container) {
		return ZT::Test::markupDocument(MarkupFormat::XML, [&](ZT::BACnet::WS::MarkupFactory& f) {
			container.markup(f, "value", false, container.getType());
		});
	};

	const std::string nullXml = xml(ValueContainer());
	EXPECT_EQ("1", ZT::Test::xpathText(nullXml, "count(//*[local-name()='Null'])")) << nullXml;
	// The Null element counted above has to be the only child of the root.
	EXPECT_EQ("1", ZT::Test::xpathText(nullXml, "count(/*/*)")) << nullXml;

	ValueContainer recipients;
	recipients.setText(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, "0C020004D20C020004D3", true);
	// Key 2 is the second recipient: 020004d3 is type 8 (device) with instance 1235, since 4d3 is
	// 1235.
	EXPECT_EQ("8,1235", ZT::Test::jqText(json(recipients), ".value.\"2\".device")) << json(recipients);

	ValueContainer unsupported;
	unsupported.setValue(ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference(), nullptr);
	unsupported.getDescriptor().type = BACNET_DT_READ_ACCESS_RESULT;
	// An unsupported type is written as an Any element that keeps the name and carries an error
	// text, so a reader sees that the value exists.
	EXPECT_EQ("Not implemented",
		ZT::Test::xpathText(xml(unsupported), "string(//*[local-name()='Any' and @name='value']/@errorText)"));

	ValueContainer list;
	list.setText(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, "1|2", true);
	const std::string listJson = json(list);
	// tostring makes the comparison independent of whether the values are written as JSON numbers
	// or strings.
	EXPECT_EQ("1 2", ZT::Test::jqText(listJson, "[.value.\"1\", .value.\"2\"] | map(tostring) | join(\" \")"))
		<< listJson;
}
