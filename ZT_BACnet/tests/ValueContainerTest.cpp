// The value container's descriptors and contents: the descriptor cache on a real catalogue revised from
// db/dbRevisions.sql, typed getters and setters, building from chains of decoded values (also with values of
// another type than the catalogue expects, as a remote device may send them), lists and texts.

#include "TestSupport.h"
#include "ComplexValueCheck.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/ValueContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataErrorRef;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::Test::ValueChain;
using Descriptor = ValueContainer::DataPropertyInObject;

namespace {

// Sets three fields and leaves emptyAllowed and managedInternally at the struct's defaults; a test
// that needs them sets them on the result. In these tests a structure of 0 means one value, and
// another number (1 or 2 here) means a list or array.
Descriptor descriptorOf(BACnetDataType type, BACNET_APPLICATION_TAG tag, int structure)
{
	Descriptor descriptor;
	descriptor.type = type;
	descriptor.tag = tag;
	descriptor.structure = structure;
	return descriptor;
}

DataApplicationValue real(float value)
{
	DataApplicationValue result;
	result.setReal(value);
	return result;
}

DataApplicationValue unsignedValue(unsigned int value)
{
	DataApplicationValue result;
	result.setUInt(value);
	return result;
}

DataApplicationValue enumerated(unsigned int value)
{
	DataApplicationValue result;
	result.setEnum(value);
	return result;
}

// Appends two links, a Date and then a Time, because one BACnetDateTime takes two primitives of a
// chain. Two calls therefore give four links and two elements. Only the day varies, so a test
// tells the elements apart by date.day.
void addDateTime(ValueChain& chain, int day)
{
	chain.add([day](DataApplicationValue& v) {
		ZT::BACnet::DataType::Date date;
		date.year = 2024;
		date.month = 3;
		date.day = static_cast<uint8_t>(day);
		date.weekday = 1;
		v.setDate(date);
	});
	chain.add([](DataApplicationValue& v) {
		ZT::BACnet::DataType::Time time;
		time.hour = 12;
		time.minute = 30;
		time.second = 0;
		time.hundredths = 0;
		v.setTime(time);
	});
}

// GoogleTest builds a new fixture, and with it a new database, for each test. The descriptor cache
// behind the static lookup lives as long as the process, so a test that changes catalogue rows
// needs an object type and property that no earlier test has looked up successfully.
class ValueContainerCatalogue: public ::testing::Test
{
protected:
	ZT::Test::TestDatabase db;
};

} // namespace


TEST(ValueContainer, NewContainerIsNull)
{
	ValueContainer container;
	const Descriptor& descriptor = container.getDescriptor();
	EXPECT_EQ(BACNET_DT_NULL, descriptor.type);
	EXPECT_EQ(BACNET_APPLICATION_TAG_NULL, descriptor.tag);
	EXPECT_EQ(0, descriptor.structure);
	EXPECT_TRUE(descriptor.emptyAllowed);
	EXPECT_EQ(-1, descriptor.managedInternally);
	// A getter of the wrong type throws instead of returning 0, so a caller has to look at the
	// type first.
	EXPECT_THROW(container.getUInt(), Poco::AssertionViolationException);

	std::string text;
	EXPECT_EQ("NULL", container.getText(text));
}

TEST(ValueContainer, TypedSettersAndGetters)
{
	ValueContainer container;
	// Both fields are moved off their defaults (true and -1) before the first setter, so the
	// checks after setUInt prove that a typed setter changes the type and keeps the rest of the
	// descriptor.
	container.getDescriptor().emptyAllowed = false;
	container.getDescriptor().managedInternally = 3;

	container.setUInt(42);
	EXPECT_EQ(42u, container.getUInt());
	EXPECT_EQ(42u, container.getEnum()) << "an Unsigned reads as an enumeration too";
	EXPECT_EQ(BACNET_DT_UNSIGNED, container.getType());
	EXPECT_FALSE(container.getDescriptor().emptyAllowed);
	EXPECT_EQ(3, container.getDescriptor().managedInternally);
	// Getters don't convert between signed and unsigned, even for a number such as 42 that fits
	// both.
	EXPECT_THROW(container.getInt(), Poco::AssertionViolationException);

	container.setEnum(7);
	EXPECT_EQ(7u, container.getEnum());
	// The leniency goes one way: an Unsigned can be read with getEnum, but an enumeration can't be
	// read with getUInt.
	EXPECT_THROW(container.getUInt(), Poco::AssertionViolationException);

	container.setBool(true);
	EXPECT_TRUE(container.getBool());
	container.setInt(-5);
	EXPECT_EQ(-5, container.getInt());
	container.setReal(2.5f);
	EXPECT_FLOAT_EQ(2.5f, container.getReal(false));
	container.setDouble(1.25);
	EXPECT_DOUBLE_EQ(1.25, container.getDouble());
	container.setCharString("abc");
	std::string text;
	EXPECT_EQ("abc", container.getCharString(text));
	container.setObjectIdentifier(ZT::BACnet::DataType::ObjectIdentifier(
		ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 17)));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, container.getObjectIdentifier().getObjectType());
	EXPECT_EQ(17u, container.getObjectIdentifier().getInstance());
	EXPECT_EQ(BACNET_DT_OBJECT_IDENTIFIER, container.getType());

	// Both elements are REAL, yet the scalar getter refuses them. The exception differs from the
	// one for a wrong scalar type: BadCastException here, AssertionViolationException above.
	std::vector<DataApplicationValue> list{real(1), real(2)};
	container.setValue(list, nullptr);
	EXPECT_THROW(container.getReal(false), Poco::BadCastException) << "a list is not one value";
}

TEST_F(ValueContainerCatalogue, DescriptorsOfTheRealCatalogue)
{
	struct Case
	{
		BACNET_OBJECT_TYPE objectType;
		BACNET_PROPERTY_ID property;
		BACnetDataType type;
		BACNET_APPLICATION_TAG tag;
		bool list;
	};
	// The tag is NULL in the rows with a constructed data type, since such a value is made of
	// several tagged parts and has no application tag of its own. The last column is compared with
	// structure != 0, so the kind of list is not checked.
	const Case cases[] = {
		{OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, false},
		{OBJECT_DEVICE, PROP_OBJECT_LIST, BACNET_DT_OBJECT_IDENTIFIER, BACNET_APPLICATION_TAG_OBJECT_ID, true},
		{OBJECT_TRENDLOG, PROP_LOG_BUFFER, BACNET_DT_LOG_RECORD, BACNET_APPLICATION_TAG_NULL, true},
		{OBJECT_TRENDLOG, PROP_START_TIME, BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, false},
		{OBJECT_DEVICE, PROP_TIME_SYNCHRONIZATION_RECIPIENTS, BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, true},
	};
	for (const Case& c : cases)
	{
		// A new descriptor for each row keeps the answer of the row before from satisfying the
		// checks.
		Descriptor descriptor;
		ASSERT_TRUE(ValueContainer::getValueTypeAndStructure(c.objectType, c.property, descriptor))
			<< c.objectType << "/" << c.property;
		EXPECT_EQ(c.type, descriptor.type) << c.property;
		EXPECT_EQ(c.tag, descriptor.tag) << c.property;
		EXPECT_EQ(c.list, descriptor.structure != 0) << c.property;
		// The default is -1, so a number of 0 or more can only come from the catalogue.
		EXPECT_GE(descriptor.managedInternally, 0) << "read from the row";
	}
}

// The steps build on each other: the miss has to come before the INSERT, and the successful lookup
// before the UPDATE, or the test would no longer tell a cached answer from a fresh one.
TEST_F(ValueContainerCatalogue, LookupRefusalsAndCache)
{
	Descriptor untouched = descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 0);
	// Filled with REAL beforehand, so that a refused lookup that still wrote to its output would
	// be noticed.
	Descriptor out = untouched;

	// Keys are packed into 32 bits: these never reach the database.
	EXPECT_FALSE(ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(1024), PROP_PRESENT_VALUE, out));
	// 1024 is 2^10 and 4194304 is 2^22, the first numbers that need an 11th and a 23rd bit; 10
	// bits for the object type and 22 for the property fill the 32-bit key.
	EXPECT_FALSE(ValueContainer::getValueTypeAndStructure(OBJECT_ANALOG_INPUT, static_cast<BACNET_PROPERTY_ID>(4194304), out));

	// Analog inputs have no log buffer in the catalogue: no row, asked again on the next call.
	EXPECT_FALSE(ValueContainer::getValueTypeAndStructure(OBJECT_ANALOG_INPUT, PROP_LOG_BUFFER, out));
	EXPECT_EQ(BACNET_DT_REAL, out.type) << "out is unchanged";
	// Type 0 with property 131 is the pair just refused, so success now shows that a miss is not
	// remembered. The row's 1054 comes back as the log record type, its tag_structure 2 as
	// structure, and its two flags of 1 as emptyAllowed and managedInternally.
	db.exec("INSERT INTO bn_properties_in_object (id_bn_object_type, id_bn_property_type, optional, empty_allowed, "
		"id_bn_datatype, tag, tag_structure, managed_internally) VALUES (0, 131, 9, 1, 1054, 0, 2, 1)");
	ASSERT_TRUE(ValueContainer::getValueTypeAndStructure(OBJECT_ANALOG_INPUT, PROP_LOG_BUFFER, out));
	EXPECT_EQ(BACNET_DT_LOG_RECORD, out.type);
	EXPECT_EQ(2, out.structure);
	EXPECT_TRUE(out.emptyAllowed);
	EXPECT_EQ(1, out.managedInternally);

	// Once cached, a changed row is not seen until the process restarts.
	db.exec("UPDATE bn_properties_in_object SET id_bn_datatype=4, tag=4 WHERE id_bn_object_type=0 AND "
		"id_bn_property_type=131");
	// Starts from the defaults, so the log record type can only come from the cache: the row
	// itself now holds data type 4.
	Descriptor again;
	ASSERT_TRUE(ValueContainer::getValueTypeAndStructure(OBJECT_ANALOG_INPUT, PROP_LOG_BUFFER, again));
	EXPECT_EQ(BACNET_DT_LOG_RECORD, again.type);

	// A row whose data type is 0 counts as none.
	db.exec("INSERT INTO bn_properties_in_object (id_bn_object_type, id_bn_property_type, optional, "
		"id_bn_datatype, tag) VALUES (0, 134, 9, 0, 0)");
	// The successful lookup above left a log record descriptor in out; without this reset the
	// check for REAL below would fail.
	out = untouched;
	EXPECT_FALSE(ValueContainer::getValueTypeAndStructure(OBJECT_ANALOG_INPUT, PROP_LOG_INTERVAL, out));
	EXPECT_EQ(BACNET_DT_REAL, out.type);
}

// The tag of the value decides, not the descriptor. An enumeration of 85 has the tag the
// descriptor expects, so it keeps the finer type BACNET_DT_PROPERTY_IDENTIFIER; an Unsigned 3 for
// a REAL property does not, so the container becomes a plain Unsigned.
TEST(ValueContainer, SingleValuesAgainstDescriptors)
{
	struct Case
	{
		const char* what;
		Descriptor descriptor;
		DataApplicationValue value;
		BACnetDataType type;
		BACNET_APPLICATION_TAG tag;
	};
	const Case cases[] = {
		{"element count of a constructed array", descriptorOf(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, 1),
			unsignedValue(3), BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT},
		{"Unsigned for a REAL property", descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 0),
			unsignedValue(3), BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT},
		{"enumeration keeps its data type",
			descriptorOf(BACNET_DT_PROPERTY_IDENTIFIER, BACNET_APPLICATION_TAG_ENUMERATED, 0), enumerated(85),
			BACNET_DT_PROPERTY_IDENTIFIER, BACNET_APPLICATION_TAG_ENUMERATED},
		{"NULL for any property", descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 1), DataApplicationValue(),
			BACNET_DT_NULL, BACNET_APPLICATION_TAG_NULL},
		// A device that answers with another type than the catalogue expects: the value is kept under its own
		// tag, as a ReadProperty reply of that type would be.
		{"REAL for a date-time property", descriptorOf(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, 0),
			real(1.5f), BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL},
		{"character string for a REAL property", descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 0),
			[] { DataApplicationValue v; v.setCharString("x"); return v; }(), BACNET_DT_CHARACTER_STRING,
			BACNET_APPLICATION_TAG_CHARACTER_STRING},
	};
	for (const Case& c : cases)
	{
		ValueContainer container;
		// The container reports a mismatch on the console only, so the output is captured
		// separately for each row.
		testing::internal::CaptureStdout();
		ASSERT_NO_THROW(container.setApplicationValue(c.value, &c.descriptor)) << c.what;
		const bool reported = testing::internal::GetCapturedStdout().find("INVALID TAG") != std::string::npos;
		// True for the REAL sent for a date-time property and for no other row. An Unsigned for a
		// constructed array passes silently as its element count, and one primitive in place of
		// another is not reported either. A new row that should be reported needs this condition
		// widened.
		EXPECT_EQ(c.type == BACNET_DT_REAL && c.descriptor.type == BACNET_DT_DATE_TIME, reported) << c.what;
		EXPECT_EQ(c.type, container.getType()) << c.what;
		EXPECT_EQ(c.tag, container.getTag()) << c.what;
		// Holds also for the two rows whose descriptor has structure 1: one primitive is held as a
		// single value whatever the catalogue says.
		EXPECT_EQ(0, container.getStructure()) << c.what;
		DataApplicationValue held;
		// The second operand exempts the NULL row from the comparison, but getValue runs first and
		// must not throw for it either.
		EXPECT_TRUE(container.getValue(held) == c.value || c.value.isNull()) << c.what;
	}
}

TEST(ValueContainer, ChainsBecomeConstructedValues)
{
	const Descriptor dateTimes = descriptorOf(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, 1);

	ValueChain two;
	addDateTime(two, 1);
	ValueContainer one;
	// The two links are consumed as one date and time. The structure then becomes 0 although the
	// descriptor says 1, so code that expects a list must also cope with a single element.
	one.setApplicationValue(two.first(), &dateTimes);
	EXPECT_EQ(BACNET_DT_DATE_TIME, one.getType());
	EXPECT_EQ(0, one.getStructure()) << "one element is held alone";
	BACnetDateTime single;
	EXPECT_EQ(1, one.getValue(single).date.day);

	ValueChain four;
	addDateTime(four, 1);
	addDateTime(four, 2);
	ValueContainer list;
	list.setApplicationValue(four.first(), &dateTimes);
	// With two elements the structure of the descriptor is kept.
	EXPECT_EQ(1, list.getStructure());
	std::vector<BACnetDateTime> values;
	ASSERT_EQ(2u, list.getValues(values).size());
	EXPECT_EQ(2, values[1].date.day);
	// The object that took the single value before is refused here: a list has to be read with
	// getValues, even if only one element is wanted.
	EXPECT_THROW(list.getValue(single), Poco::BadCastException);

	// Property references of a ReadAccessSpecification: identifier, optional array index at context tag 1.
	ValueChain referenceChain;
	referenceChain.add([](DataApplicationValue& v) { v.setEnum(PROP_PRESENT_VALUE); });
	referenceChain.add([](DataApplicationValue& v) { v.setEnum(PROP_PRIORITY_ARRAY); });
	referenceChain.addContext(1, [](DataApplicationValue& v) { v.setUInt(8); });
	// Three links give two references. The first has no index; the Unsigned 8 carries context tag
	// 1 and so belongs to the PROP_PRIORITY_ARRAY before it instead of starting a third reference.
	const Descriptor referenceList = descriptorOf(BACNET_DT_PROPERTY_REFERENCE, BACNET_APPLICATION_TAG_NULL, 2);
	ValueContainer propertyReferences;
	propertyReferences.setApplicationValue(referenceChain.first(), &referenceList);
	std::vector<ZT::BACnet::DataType::BACnetPropertyReference> read;
	ASSERT_EQ(2u, propertyReferences.getValues(read).size());
	EXPECT_EQ(PROP_PRIORITY_ARRAY, read[1].getPropertyIdentifier());
	EXPECT_EQ(8u, read[1].getArrayIndex());

	// Device-object references are not built from chains: the values stay primitives.
	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setUInt(1); });
	chain.add([](DataApplicationValue& v) { v.setReal(2); });
	ValueContainer primitives;
	const Descriptor references = descriptorOf(BACNET_DT_DEVICE_OBJECT_REFERENCE, BACNET_APPLICATION_TAG_NULL, 1);
	testing::internal::CaptureStdout();
	primitives.setApplicationValue(chain.first(), &references);
	// The text is matched literally, so rewording the message in the container breaks this test.
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("UNSUPPORTED COMPLEX TYPE! LET QOR KNOW!!"));
	// The reported type is that of the first link, although the second is a REAL. The type of a
	// list of primitives therefore says nothing certain about its other elements.
	EXPECT_EQ(BACNET_DT_UNSIGNED, primitives.getType());
	EXPECT_EQ(1, primitives.getStructure());
	std::vector<DataApplicationValue> held;
	EXPECT_EQ(2u, primitives.getValues(held).size());
}

TEST(ValueContainer, ChainOfPrimitivesTakesTheDescriptor)
{
	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setReal(1); });
	chain.add([](DataApplicationValue& v) { v.setReal(2); });
	// Structure 0 promises one value while the chain has two. Type and tag fit, so the descriptor
	// is taken over, including managedInternally 2, but its structure has to give way.
	Descriptor single = descriptorOf(BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL, 0);
	single.managedInternally = 2;

	ValueContainer container;
	container.setApplicationValue(chain.first(), &single);
	EXPECT_EQ(2, container.getDescriptor().managedInternally);
	EXPECT_NE(0, container.getStructure()) << "a list is never held as a single value";
	std::string text;
	// Elements are joined with a bar, and whole REAL numbers are written without decimals.
	EXPECT_EQ("1|2", container.getText(text));
}

// The next pointers lead to elements of the caller's own vector, so the chain is valid only while
// that vector is neither resized nor destroyed; a copy of the vector would still point into the
// first one.
TEST(ValueContainer, PrimitivesAsLinkedList)
{
	ValueContainer single(real(1.5f));
	std::vector<DataApplicationValue> out;
	ASSERT_EQ(1u, single.getBACnetPrimitives(out).size());
	EXPECT_EQ(nullptr, out[0].next);

	ValueContainer three;
	three.setValue(std::vector<DataApplicationValue>{real(1), real(2), real(3)}, nullptr);
	// The vector still holds the one value from before; a size of 3 and not 4 shows that it is
	// refilled, not appended to.
	ASSERT_EQ(3u, three.getBACnetPrimitives(out).size());
	EXPECT_EQ(&out[1], out[0].next);
	EXPECT_EQ(&out[2], out[1].next);
	EXPECT_EQ(nullptr, out[2].next);

	ValueContainer dateTime;
	dateTime.setValue(BACnetDateTime(), nullptr);
	EXPECT_EQ(BACNET_DT_DATE_TIME, dateTime.getType());
	// A constructed value is not taken apart into primitives, so a caller that needs a chain must
	// expect this exception.
	EXPECT_THROW(dateTime.getBACnetPrimitives(out), Poco::BadCastException);
}

TEST(ValueContainer, SetStrings)
{
	ValueContainer container;
	EXPECT_TRUE(container.setStrings(BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT, {"1", "2"}, true));
	EXPECT_EQ(1, container.getStructure());
	std::vector<DataApplicationValue> values;
	ASSERT_EQ(2u, container.getValues(values).size());
	EXPECT_EQ(2u, values[1].value.unsigned_int);

	// An empty list succeeds but is not kept as an empty list of Unsigned: the two earlier values
	// are dropped and the container becomes NULL.
	EXPECT_TRUE(container.setStrings(BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT, {}, true));
	EXPECT_EQ(BACNET_DT_NULL, container.getType());

	BACnetDateTime dateTime;
	dateTime.setString("a4780301ffb40c1e0000");
	std::string hex;
	// The text comes from getString, so the container gets exactly the form the type writes
	// itself; the minute read back shows that the time part survived as well as the date.
	EXPECT_TRUE(container.setStrings(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, {dateTime.getString(hex)}, true));
	BACnetDateTime read;
	EXPECT_EQ(30, container.getValue(read).time.minute);

	EXPECT_FALSE(container.setStrings(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, {"zz"}, true));
	EXPECT_FALSE(container.setStrings(BACNET_DT_RECIPIENT, BACNET_APPLICATION_TAG_NULL, {"0c020004d2"}, true));
	// The container held a valid date and time before the two refused calls. A failed setStrings
	// does not restore it, so a caller that wants to keep the old value must save it first.
	EXPECT_EQ(BACNET_DT_NULL, container.getType());
}

TEST(ValueContainer, GetStringsForWriteProperty)
{
	BACnet_Write_Property_Data record{};
	ZT::BACnet::DataWriteProperty writeProperty(record, true);
	std::vector<std::string> out;

	// The variable hides the helper function of the same name from its own initializer onwards,
	// hence the leading :: here and further down.
	ValueContainer real(::real(21.5f));
	EXPECT_TRUE(real.getStrings(out, writeProperty));
	ASSERT_EQ(1u, out.size());
	EXPECT_EQ("21.5", out[0]);

	ValueContainer enumeration;
	const Descriptor propertyIds = descriptorOf(BACNET_DT_PROPERTY_IDENTIFIER, BACNET_APPLICATION_TAG_ENUMERATED, 0);
	// The same number as a plain value would have another type: with this descriptor it is held as
	// a property identifier, which getStrings refuses, reporting the reason through writeProperty.
	enumeration.setApplicationValue(enumerated(85), &propertyIds);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(enumeration.getStrings(out, writeProperty));
	// Ends the capture; the text itself is not checked.
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(ERROR_CLASS_PROPERTY, writeProperty.errorRef().errorClass);
	EXPECT_EQ(ERROR_CODE_INVALID_DATA_TYPE, writeProperty.errorRef().errorCode);
	// Still the one text of the first call: a refusal adds nothing to the output and does not
	// clear it.
	EXPECT_EQ(1u, out.size());

	ValueContainer list;
	list.setValue(std::vector<DataApplicationValue>{::real(1), ::real(2)}, nullptr);
	// A list raises an exception instead of returning false, so a caller has to handle both ways
	// of failing.
	EXPECT_THROW(list.getStrings(out, writeProperty), Poco::NotImplementedException);
}

TEST(ValueContainer, LastTimeStampOfLogRecords)
{
	ValueContainer container;
	EXPECT_EQ(Poco::Timestamp(0), container.getLastTimeStamp());

	BACnetLogRecord first, second;
	first.setTimestamp(Poco::Timestamp(1000000));
	second.setTimestamp(Poco::Timestamp(2000000));
	// Poco counts microseconds, so the records lie one and two seconds after the epoch. They are
	// in ascending order, where the last element is also the newest.
	container.setValue(std::vector<BACnetLogRecord>{first, second}, nullptr);
	EXPECT_EQ(Poco::Timestamp(2000000), container.getLastTimeStamp());
	container.setValue(first, nullptr);
	EXPECT_EQ(Poco::Timestamp(1000000), container.getLastTimeStamp());

	Descriptor records = descriptorOf(BACNET_DT_LOG_RECORD, BACNET_APPLICATION_TAG_NULL, 1);
	std::vector<ZT::BACnet::DataType::BACnetLogRecord> none;
	ValueContainer empty;
	// The descriptor is assigned through the reference, which gives the container the type of a
	// record list without any record in it.
	empty.getDescriptor() = records;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	DataErrorRef error(errorClass, errorCode);
	// Standard C++ has no array of zero elements, so one octet provides a valid pointer; decode is
	// expected to report 0 octets used.
	const unsigned char nothing[1] = {0};
	EXPECT_EQ(0, empty.decode(nothing, 0, 0, -1, error));
	EXPECT_EQ(Poco::Timestamp(0), empty.getLastTimeStamp()) << "an empty list of records";
}
