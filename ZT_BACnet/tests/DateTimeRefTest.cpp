// The date-time and reference types: their golden encodings and stored hexadecimal texts, refusal of truncated
// input, the conversions to Poco's times, the chains of decoded values they are built from, their keys and
// identifiers, and the markup they write (checked by xmllint and jq; field names from a real database).

#include "ComplexValueCheck.h"
#include "MarkupCheck.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"

#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>

#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataType::BACnetComplex;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Test::MarkupFormat;
using ZT::Test::ValueChain;

namespace {

// An object identifier packs the type into the upper 10 bits and the instance into the lower 22.
// Device 1234 is type 8, so its value is 0x020004D2, the octets that return in the golden forms
// below. The analog value serves as an identifier in the device position that is not a device.
const ObjectIdentifier DEVICE_1234(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234));
const ObjectIdentifier ANALOG_INPUT_1(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 1));
const ObjectIdentifier ANALOG_INPUT_5(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 5));
const ObjectIdentifier ANALOG_VALUE_7(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 7));

/// 1 March 2017 (a Wednesday), 12:30:45.07.
BACnetDateTime march2017()
{
	BACnetDateTime dateTime;
	// 70 milliseconds become 7 hundredths, the last octet of the encodings expected below.
	dateTime.setLocalDateTime(Poco::LocalDateTime(2017, 3, 1, 12, 30, 45, 70));
	return dateTime;
}

// The weekday stays 0, so the result suits tests that look at year, month and day but not at the
// weekday.
ZT::BACnet::DataType::Date dateOf(uint16_t year, uint8_t month, uint8_t day)
{
	ZT::BACnet::DataType::Date date;
	date = BACnet_Date{year, month, day, 0};
	return date;
}

ZT::BACnet::DataType::Time timeOf(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
	ZT::BACnet::DataType::Time time;
	time = BACnet_Time{hour, minute, second, hundredths};
	return time;
}

/// The value attribute of the element of that base type and name, wherever it is in the XML document.
std::string xmlValue(const std::string& xml, const std::string& baseType, const std::string& name)
{
	// XPath's string() takes the first match in document order and gives an empty text when
	// nothing matches, so an absent element and an empty value look the same here. local-name()
	// makes the query independent of namespaces.
	return ZT::Test::xpathText(xml, "string(//*[local-name()='" + baseType + "' and @name='" + name + "']/@value)");
}

/// The number of elements of that base type and name in the XML document.
std::string xmlCount(const std::string& xml, const std::string& baseType, const std::string& name)
{
	// The count comes back as text, so a test for absence compares with "0".
	return ZT::Test::xpathText(xml, "count(//*[local-name()='" + baseType + "' and @name='" + name + "'])");
}

} // namespace

TEST(DateTimeRef, DateTimeStoredTextRoundTrips)
{
	const BACnetDateTime written = march2017();
	std::string text;
	// The octets are two application-tagged values. a4 announces a Date of four octets: 75 is 117,
	// so 1900 + 117 = 2017, then month 3, day 1 and weekday 3. b4 announces a Time: 0c, 1e, 2d and
	// 07 are 12, 30, 45 and 7.
	EXPECT_EQ("a475030103b40c1e2d07", written.getString(text));

	BACnetDateTime read;
	ASSERT_TRUE(read.setString("a475030103b40c1e2d07"));
	EXPECT_EQ(0, datetime_compare(&read, &written));
	// Checked on its own because datetime_compare does not take the weekday into account.
	EXPECT_EQ(3, read.date.weekday);

	// Upper case, as the value container stores it, and the production wrapped in a context tag read too.
	BACnetDateTime wrapped;
	// 0E opens context tag 0 and 0F closes it; the same ten octets stand between them.
	ASSERT_TRUE(wrapped.setString("0EA475030103B40C1E2D070F"));
	EXPECT_EQ(0, datetime_compare(&wrapped, &written));

	BACnetDateTime refused;
	EXPECT_FALSE(refused.setString(""));
	// The tag announces four octets of date, but two follow.
	EXPECT_FALSE(refused.setString("a47503"));
	EXPECT_FALSE(refused.setString("not hex"));
	// Opens context tag 0 but closes tag 1. decodeContext works on octets, not on text, and
	// reports the mismatch as -1.
	const std::string mismatched = ZT::Test::octetsOf("0ea475030103b40c1e2d071f");
	EXPECT_EQ(-1, refused.decodeContext(reinterpret_cast<const unsigned char*>(mismatched.data()),
		static_cast<unsigned int>(mismatched.size()), 0));
}

// Each reference must give its expected octets through the encoder and through its stored text,
// and an object read from that text must write it again unchanged.
TEST(DateTimeRef, ReferencesEncodeTheirGoldenForms)
{
	const struct
	{
		const char* what;
		// The factories return new objects through their common base; the caller owns them and
		// puts them straight into a unique_ptr.
		std::function<BACnetComplex*()> make;
		// Makes a default object of the same type, so whatever the second half of the test finds
		// in it came from the text.
		std::function<BACnetComplex*()> makeEmpty;
		// Fields are context-tagged. In a property reference 0c carries the object, 19 the
		// property (0x55 is 85, 0x57 is 87), 29 the array index and 3c the device. An index of
		// BACNET_ARRAY_ALL or an identifier that is not a device leaves its field out. An object
		// reference puts the device first, under tag 0, and the object under tag 1, so without a
		// device it starts with 1c.
		const char* hex;
	} cases[] = {
		{"property reference with device",
			[] { return new BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, DEVICE_1234); },
			[] { return new BACnetDeviceObjectPropertyReference(); },
			"0c0000000119553c020004d2"},
		{"property reference without device",
			[] { return new BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, ANALOG_VALUE_7); },
			[] { return new BACnetDeviceObjectPropertyReference(); },
			"0c000000011955"},
		{"property reference with index",
			[] { return new BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRIORITY_ARRAY, 2, DEVICE_1234); },
			[] { return new BACnetDeviceObjectPropertyReference(); },
			"0c0000000119572902" "3c020004d2"},
		{"object reference with device",
			[] { return new BACnetDeviceObjectReference(ANALOG_INPUT_1, DEVICE_1234); },
			[] { return new BACnetDeviceObjectReference(); },
			"0c020004d21c00000001"},
		{"object reference without device",
			[] { return new BACnetDeviceObjectReference(ANALOG_INPUT_1, ObjectIdentifier(0)); },
			[] { return new BACnetDeviceObjectReference(); },
			"1c00000001"},
		{"object property reference",
			[] { return new BACnetObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL); },
			[] { return new BACnetObjectPropertyReference(); },
			"0c000000011955"},
		{"object property reference with index",
			[] { return new BACnetObjectPropertyReference(ANALOG_INPUT_1, PROP_PRIORITY_ARRAY, 3); },
			[] { return new BACnetObjectPropertyReference(); },
			"0c0000000119572903"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		std::unique_ptr<BACnetComplex> value(c.make());
		std::string text;
		EXPECT_EQ(c.hex, ZT::Test::encodedHex(*value));
		EXPECT_EQ(c.hex, value->getString(text));

		std::unique_ptr<BACnetComplex> read(c.makeEmpty());
		ASSERT_TRUE(read->setString(c.hex));
		EXPECT_EQ(c.hex, read->getString(text));
	}
}

TEST(DateTimeRef, DecodersRefuseTruncatedInput)
{
	const struct
	{
		const char* what;
		const char* hex;
		std::function<BACnetComplex*()> make;
		// Prefix lengths in octets that form a complete encoding themselves, because the fields
		// after them are optional. Object (5) and property (2) end at 7, and the index ends at 9.
		// The object reference has none: its device comes first and the object after it is
		// required.
		std::set<unsigned int> complete;
	} cases[] = {
		{"date-time", "a475030103b40c1e2d07", [] { return new BACnetDateTime(); }, {}},
		{"property reference", "0c00000001195729023c020004d2",
			[] { return new BACnetDeviceObjectPropertyReference(); }, {7, 9}},
		{"object reference", "0c020004d21c00000001", [] { return new BACnetDeviceObjectReference(); }, {}},
		{"object property reference", "0c0000000119572903", [] { return new BACnetObjectPropertyReference(); }, {7}},
	};
	for (const auto& c: cases)
		EXPECT_TRUE(ZT::Test::refusesTruncation(c.hex, c.make, c.complete)) << c.what;
}

TEST(DateTimeRef, ObjectPropertyReferenceWithoutIndexReadsBackWithoutIndex)
{
	// Starts with another object, another property and index 4, so that decoding must overwrite
	// all three. An index kept from before would turn a reference to the whole property into one
	// to a single element.
	BACnetObjectPropertyReference read(ANALOG_INPUT_5, PROP_PRIORITY_ARRAY, 4);
	ASSERT_TRUE(read.setString("0c000000011955"));
	EXPECT_EQ(static_cast<uint32_t>(ANALOG_INPUT_1), static_cast<uint32_t>(read.getObjectIdentifier()));
	EXPECT_EQ(PROP_PRESENT_VALUE, read.getPropertyIdentifier());
	EXPECT_EQ(BACNET_ARRAY_ALL, read.getArrayIndex());
}

TEST(DateTimeRef, DateTimeConvertsToAndFromPocoTimes)
{
	// Summer time two hours ahead of UTC: a conversion that forgets the zone is off by hours.
	const ZT::Test::ScopedTimeZone berlin("Europe/Berlin");

	// A time stamp keeps whole hundredths only.
	const Poco::Timestamp stamp = Poco::LocalDateTime(2023, 6, 15, 10, 20, 30, 123).utc().timestamp() + 456;
	BACnetDateTime dateTime;
	// The stamp carries 123 milliseconds and 456 microseconds, that is 123456 microseconds within
	// the second. 12 hundredths remain, and the 3456 microseconds beyond them are lost.
	dateTime.setTimestamp(stamp);
	EXPECT_EQ(12, dateTime.time.hundredths);
	// Integer division by 10000 and multiplication back cut the stamp to whole hundredths, the
	// precision a BACnet time can hold.
	EXPECT_EQ(stamp.epochMicroseconds() / 10000 * 10000, dateTime.getTimestamp().epochMicroseconds());
	// The member function and the static one, which takes the date-time as its argument, must
	// agree.
	EXPECT_EQ(dateTime.getTimestamp(), BACnetDateTime::getTimestamp(dateTime));

	// Weekdays count from Monday 1 to Sunday 7.
	dateTime.setLocalDateTime(Poco::LocalDateTime(2024, 3, 10, 8, 5, 9, 257));
	EXPECT_EQ(7, dateTime.date.weekday);
	EXPECT_EQ(25, dateTime.time.hundredths);
	dateTime.setLocalDateTime(Poco::LocalDateTime(2024, 3, 11));
	EXPECT_EQ(1, dateTime.date.weekday);

	Poco::LocalDateTime local;
	// The way back turns 7 hundredths into 70 milliseconds.
	march2017().getLocalDateTime(local);
	EXPECT_EQ(2017, local.year());
	EXPECT_EQ(45, local.second());
	EXPECT_EQ(70, local.millisecond());

	// Seconds since 1970 as local time, both ways.
	std::tm fields{};
	// std::tm counts years from 1900 and months from 0, so 5 is June.
	fields.tm_year = 2023 - 1900;
	fields.tm_mon = 5;
	fields.tm_mday = 15;
	fields.tm_hour = 10;
	// Lets mktime find out whether summer time applies. With 0 it would take 10:00 as standard
	// time and give a value one hour later.
	fields.tm_isdst = -1;
	const std::time_t seconds = std::mktime(&fields);
	dateTime.set(seconds);
	EXPECT_EQ(2023, dateTime.date.year);
	EXPECT_EQ(6, dateTime.date.month);
	// 15 June 2023 was a Thursday.
	EXPECT_EQ(4, dateTime.date.weekday);
	EXPECT_EQ(0, dateTime.time.hundredths);
	EXPECT_EQ(seconds, dateTime.get());

	std::tm firstOf1900{};
	firstOf1900.tm_mday = 1;
	firstOf1900.tm_isdst = -1;
	// Month 0 and day 0 are not calendar values; get() must count them as 1 January, so the result
	// equals the local midnight at the start of 1900.
	datetime_set_values(&dateTime, 1900, 0, 0, 0, 0, 0, 0);
	EXPECT_EQ(std::mktime(&firstOf1900), dateTime.get());

	// Only a real calendar day converts to Poco's types.
	EXPECT_THROW(BACnetDateTime().getTimestamp(), Poco::AssertionViolationException);
}

// setString2 takes the readable date and time, while setString takes hexadecimal octets.
TEST(DateTimeRef, DateTimeReadsItsReadableForm)
{
	BACnetDateTime dateTime;
	ASSERT_TRUE(dateTime.setString2("2024-03-07 08:05:09.25"));
	EXPECT_EQ(2024, dateTime.date.year);
	EXPECT_EQ(7, dateTime.date.day);
	EXPECT_EQ(9, dateTime.time.second);
	EXPECT_EQ(25, dateTime.time.hundredths);

	// Bad text is reported by false, not by the exception the underlying text readers of ConvertIt
	// throw. A valid date does not save a time that cannot be read.
	EXPECT_FALSE(dateTime.setString2("abc"));
	EXPECT_FALSE(dateTime.setString2("2024-03-07 abc"));
}

TEST(DateTimeRef, DateTimeIsBuiltFromChains)
{
	// Each of these fills one decoded value, and the chain applies them in the order they are
	// added.
	const auto date = [](DataApplicationValue& v) { v.setDate(dateOf(2017, 3, 1)); };
	const auto time = [](DataApplicationValue& v) { v.setTime(timeOf(12, 30, 45, 7)); };
	const auto real = [](DataApplicationValue& v) { v.setReal(1.5f); };

	ValueChain full;
	full.add(date);
	full.add(time);
	full.add(real);
	// The constructors report here the first value they did not use. A caller that reads a list
	// goes on from it, and null means the chain is used up.
	const DataApplicationValue* next = nullptr;
	BACnetDateTime both(full.first(), &next);
	EXPECT_EQ(2017, both.date.year);
	EXPECT_EQ(45, both.time.second);
	// Date and Time are taken as a pair; the Real at position 2 is left for the caller.
	EXPECT_EQ(full.at(2), next);

	// Without a Time the time is midnight and the value after the Date is next.
	ValueChain dateOnly;
	dateOnly.add(date);
	dateOnly.add(real);
	BACnetDateTime midnight(dateOnly.first(), &next);
	EXPECT_EQ(1, midnight.date.day);
	// The four fields are unsigned, so their sum is 0 only if each of them is 0.
	EXPECT_EQ(0, midnight.time.hour + midnight.time.minute + midnight.time.second + midnight.time.hundredths);
	EXPECT_EQ(dateOnly.at(1), next);

	ValueChain last;
	last.add(date);
	// Just the effect on next matters, so the object is a temporary. next still points into the
	// previous chain, which means null has to be written, not merely left in place.
	BACnetDateTime(last.first(), &next);
	EXPECT_EQ(nullptr, next);

	// A chain that does not start with a Date gives nothing and ends: a caller building a list from it must
	// not be handed the same value again.
	ValueChain wrong;
	wrong.add(real);
	wrong.add(date);
	// Preset to the start of the chain, the very value that would make a reading loop run forever,
	// so a constructor that leaves next alone fails the check.
	next = wrong.at(0);
	BACnetDateTime none(wrong.first(), &next);
	EXPECT_EQ(nullptr, next);
	EXPECT_EQ(0, none.date.year);
}

TEST(DateTimeRef, ReferencesAreBuiltFromChains)
{
	// Each of these takes the content and returns the function that sets it. The content is
	// captured by copy because the chain calls the function after the outer call has returned.
	const auto objectId = [](ObjectIdentifier id) { return [id](DataApplicationValue& v) { v.setObjectIdentifier(id); }; };
	const auto enumerated = [](unsigned n) { return [n](DataApplicationValue& v) { v.setEnum(n); }; };
	const auto unsignedInt = [](unsigned n) { return [n](DataApplicationValue& v) { v.setUInt(n); }; };

	ValueChain full;
	full.addContext(0, objectId(ANALOG_INPUT_1));
	full.addContext(1, enumerated(PROP_PRIORITY_ARRAY));
	full.addContext(2, unsignedInt(3));
	full.addContext(3, objectId(DEVICE_1234));
	// A value after the last field of the reference; it must stay unused and become next.
	full.add(unsignedInt(99));
	const DataApplicationValue* next = nullptr;
	const BACnetDeviceObjectPropertyReference reference(full.first(), &next);
	EXPECT_EQ("0c0000000119572903" "3c020004d2", ZT::Test::encodedHex(reference));
	EXPECT_EQ(full.at(4), next);

	// The same chain read by the type that has no device: it takes object, property and index and
	// stops at the device identifier, position 3.
	const BACnetObjectPropertyReference objectProperty(full.first(), &next);
	EXPECT_EQ("0c0000000119572903", ZT::Test::encodedHex(objectProperty));
	EXPECT_EQ(full.at(3), next);

	// A second value that is no property is left to the caller.
	ValueChain noProperty;
	// These values carry no context tags. The object identifier is accepted by its type, but the
	// unsigned 5 is not an enumerated value and so cannot be the property.
	noProperty.add(objectId(ANALOG_INPUT_1));
	noProperty.add(unsignedInt(5));
	const BACnetDeviceObjectPropertyReference partial(noProperty.first(), &next);
	EXPECT_EQ(noProperty.at(1), next);
	// The optional fields keep their defaults: no index and no device.
	EXPECT_EQ(BACNET_ARRAY_ALL, partial.getArrayIndex());
	EXPECT_FALSE(partial.hasDevice());

	// The object identifier is required. A chain that starts with something else is a caller's
	// mistake and ends in an assertion, unlike the date-time above, which stays empty.
	ValueChain notAnObject;
	notAnObject.add(unsignedInt(5));
	EXPECT_THROW(BACnetDeviceObjectPropertyReference(notAnObject.first(), &next), Poco::AssertionViolationException);
	EXPECT_THROW(BACnetObjectPropertyReference(notAnObject.first(), &next), Poco::AssertionViolationException);

	// The order is the reverse of a property reference: the device has tag 0 and the object tag 1.
	ValueChain objectReference;
	objectReference.addContext(0, objectId(DEVICE_1234));
	objectReference.addContext(1, objectId(ANALOG_INPUT_1));
	const BACnetDeviceObjectReference withDevice(objectReference.first(), &next);
	EXPECT_EQ("0c020004d21c00000001", ZT::Test::encodedHex(withDevice));
	EXPECT_EQ(nullptr, next);

	// Tag 1 on the first value marks it as the object, not the device, so the reference has no
	// device and the unsigned value is next.
	ValueChain objectOnly;
	objectOnly.addContext(1, objectId(ANALOG_INPUT_1));
	objectOnly.add(unsignedInt(5));
	EXPECT_EQ("1c00000001", ZT::Test::encodedHex(BACnetDeviceObjectReference(objectOnly.first(), &next)));
	EXPECT_EQ(objectOnly.at(1), next);
}

TEST(DateTimeRef, DeviceObjectReferenceKeys)
{
	const BACnetDeviceObjectReference reference(ANALOG_INPUT_5, DEVICE_1234);
	const Poco::UInt64 key = reference.getKey();
	// The device identifier fills the upper 32 bits and the object identifier the lower 32, so
	// this key is 0x020004D200000005.
	EXPECT_EQ((Poco::UInt64(static_cast<uint32_t>(DEVICE_1234)) << 32) | static_cast<uint32_t>(ANALOG_INPUT_5), key);
	EXPECT_TRUE(BACnetDeviceObjectReference(key) == reference);
	EXPECT_TRUE(BACnetDeviceObjectReference(ANALOG_INPUT_1, DEVICE_1234) != reference);

	// An upper half with all bits set means no device. The device identifier then reads as 0, not
	// as the marker that was passed in, and the object half is unaffected.
	const BACnetDeviceObjectReference noDevice((Poco::UInt64(0xFFFFFFFFu) << 32) | static_cast<uint32_t>(ANALOG_INPUT_5));
	EXPECT_FALSE(noDevice.hasDevice());
	EXPECT_EQ(0u, static_cast<uint32_t>(noDevice.getDeviceIdentifier()));
	EXPECT_EQ(static_cast<uint32_t>(ANALOG_INPUT_5), static_cast<uint32_t>(noDevice.getObjectIdentifier()));

	// The key of a reference without device has a high half of 0, which names Device 0.
	const BACnetDeviceObjectReference deviceZero(noDevice.getKey());
	EXPECT_TRUE(deviceZero.hasDevice());
	EXPECT_EQ(0u, deviceZero.getDeviceIdentifier().getInstance());

	const BACnetDeviceObjectReference defaults;
	// The default object identifier has type 0 and the highest instance, 4194303 or 0x3FFFFF; the
	// missing device adds an upper half of 0.
	EXPECT_EQ(Poco::UInt64(0x3FFFFF), defaults.getKey());
}

TEST(DateTimeRef, PropertyReferenceIdentifiers)
{
	const BACnetDeviceObjectPropertyReference withDevice(ANALOG_INPUT_5, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, DEVICE_1234);
	std::string text;
	// Four groups of eight digits: device, object, property and index. 55 is property 85, and an
	// index of BACNET_ARRAY_ALL shows as FFFFFFFF. The argument is a substitute device, not used
	// here because the reference has its own.
	EXPECT_EQ("020004D20000000500000055FFFFFFFF", withDevice.getHexIdentifier(ObjectIdentifier(0), text));

	// The analog value in the device position does not count as a device, so the identifier takes
	// Device 1234 from the argument.
	const BACnetDeviceObjectPropertyReference withoutDevice(ANALOG_INPUT_5, PROP_PRESENT_VALUE, 2, ANALOG_VALUE_7);
	EXPECT_EQ("020004D20000000500000055" "00000002", withoutDevice.getHexIdentifier(DEVICE_1234, text));

	std::ostringstream out;
	ZT::BACnet::WS::MarkupFactoryPLAIN writer(out, false, false);
	withDevice.markupForAzure(writer, "channel");
	// The writer must be flushed before the stream is read.
	writer.flush();
	// Device instance, then object type and instance, then property. Neither the name passed in
	// nor the unspecified index appears.
	EXPECT_EQ("1234;0,5;85", out.str());

	BACnetDeviceObjectPropertyReference replaced;
	replaced.setDeviceIdentifier(DEVICE_1234);
	EXPECT_TRUE(replaced.hasDevice());
	// init() drops the device. reset() leaves the highest values the fields can hold, type 1023 in
	// 10 bits and property 0x3FFFFF in 22 bits.
	replaced.init();
	EXPECT_FALSE(replaced.hasDevice());
	replaced.reset();
	EXPECT_EQ(1023u, static_cast<unsigned>(replaced.getObjectIdentifier().getObjectType()));
	EXPECT_EQ(0x3FFFFFu, static_cast<unsigned>(replaced.getPropertyIdentifier()));
}

TEST(DateTimeRef, ObjectPropertyReferenceFillsStackRecords)
{
	const BACnetObjectPropertyReference reference(ANALOG_INPUT_5, PROP_PRIORITY_ARRAY, 8);

	BACnet_Read_Property_Data readProperty{};
	// A value left from an earlier use of the record; get() has to clear it, since the reference
	// brings no application data.
	readProperty.application_data_len = 12;
	reference.get(readProperty);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, readProperty.object_type);
	EXPECT_EQ(5u, readProperty.object_instance);
	EXPECT_EQ(PROP_PRIORITY_ARRAY, readProperty.object_property);
	EXPECT_EQ(8u, readProperty.array_index);
	EXPECT_EQ(0, readProperty.application_data_len);
	EXPECT_EQ(8u, static_cast<unsigned>(readProperty.error_class));
	EXPECT_EQ(0u, static_cast<unsigned>(readProperty.error_code));

	BACnet_Read_Range_Data readRange{};
	reference.get(readRange);
	EXPECT_EQ(8u, readRange.array_index);
	EXPECT_EQ(8u, static_cast<unsigned>(readRange.error_class));

	// The record now names other content than the reference that filled it, so the assignment
	// below is seen to read these fields.
	readRange.object_type = OBJECT_DEVICE;
	readRange.object_instance = 1234;
	readRange.object_property = PROP_OBJECT_LIST;
	readRange.array_index = BACNET_ARRAY_ALL;
	BACnetObjectPropertyReference taken;
	taken = readRange;
	EXPECT_EQ(static_cast<uint32_t>(DEVICE_1234), static_cast<uint32_t>(taken.getObjectIdentifier()));
	EXPECT_EQ(PROP_OBJECT_LIST, taken.getPropertyIdentifier());
	EXPECT_EQ(BACNET_ARRAY_ALL, taken.getArrayIndex());

	// The index was BACNET_ARRAY_ALL after the range record, so 8 can come only from this record.
	taken = readProperty;
	EXPECT_EQ(8u, taken.getArrayIndex());

	// Taking over a device reference keeps object, property and index and drops the device: the
	// encoding ends with 2902 and has no tag 3.
	const BACnetObjectPropertyReference fromDeviceReference(
		BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, 2, DEVICE_1234));
	EXPECT_EQ("0c0000000119552902", ZT::Test::encodedHex(fromDeviceReference));
}

class DateTimeRefMarkup: public ::testing::TestWithParam<MarkupFormat>
{
protected:
	// No test body names it, but it has to exist while the markup is written, because the field
	// names are looked up in the database.
	ZT::Test::TestDatabase db;
};

TEST_P(DateTimeRefMarkup, EveryDocumentIsWellFormed)
{
	// Default objects stand beside filled ones, because unset identifiers must not break a
	// document either. The date-time, both property references and the object reference are
	// covered.
	const std::function<void(ZT::BACnet::WS::MarkupFactory&)> writes[] = {
		[](ZT::BACnet::WS::MarkupFactory& f) { march2017().markup(f, "time", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) {
			BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRIORITY_ARRAY, 2, DEVICE_1234).markup(f, "ref", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) { BACnetDeviceObjectPropertyReference().markup(f, "ref", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) {
			BACnetObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL).markup(f, "ref", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) { BACnetDeviceObjectReference().markup(f, "ref", false); },
	};
	for (const auto& write: writes)
		EXPECT_TRUE(ZT::Test::isWellFormed(GetParam(), ZT::Test::markupDocument(GetParam(), write)));
}

INSTANTIATE_TEST_SUITE_P(Formats, DateTimeRefMarkup, ::testing::Values(MarkupFormat::XML, MarkupFormat::COMPACT_JSON));

class DateTimeRefXml: public ::testing::Test
{
protected:
	// Writes the document in one step, so the tests can query the returned text.
	static std::string xml(const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& write)
	{
		return ZT::Test::markupDocument(MarkupFormat::XML, write);
	}

	ZT::Test::TestDatabase db;
};

TEST_F(DateTimeRefXml, DateTimeIsWrittenAsLocalIso8601)
{
	const std::string document = xml([](ZT::BACnet::WS::MarkupFactory& f) { march2017().markup(f, "time", false); });
	const std::string value = xmlValue(document, "DateTime", "time");
	// The first 19 characters are date and time down to the second. The hundredths are not
	// written: the zone has to follow at once.
	EXPECT_EQ("2017-03-01T12:30:45", value.substr(0, 19)) << value;
	const std::string zone = value.substr(19);
	// The offset depends on the zone of the machine that runs the test, so either Z or a signed
	// offset of six characters, such as +01:00, is accepted.
	EXPECT_TRUE(zone == "Z" || (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-'))) << value;
}

TEST_F(DateTimeRefXml, DateTimeWithUnspecifiedFieldsIsWrittenAsItsPattern)
{
	// Trend logs keep start and stop times with unspecified fields; writing them must not fail the document.
	BACnetDateTime pattern = march2017();
	// Weekday and hundredths are cleared too, but the weekday has no place in the text. The day
	// stays 1 and keeps its two digits between the wildcards.
	pattern.date.month = BACNET_WILDCARD;
	pattern.date.weekday = BACNET_WILDCARD;
	pattern.time.minute = BACNET_WILDCARD;
	pattern.time.second = BACNET_WILDCARD;
	pattern.time.hundredths = BACNET_WILDCARD;
	const std::string document = xml([&](ZT::BACnet::WS::MarkupFactory& f) { pattern.markup(f, "start", false); });
	EXPECT_TRUE(ZT::Test::isWellFormedXml(document));
	EXPECT_EQ("2017-*-01T12:*:*.*", xmlValue(document, "DateTime", "start"));

	// With no field specified, the same pattern with T between date and time remains.
	BACnetDateTime anyTime;
	datetime_wildcard_set(&anyTime);
	EXPECT_EQ("*-*-*T*:*:*.*", xmlValue(xml([&](ZT::BACnet::WS::MarkupFactory& f) { anyTime.markup(f, "t", false); }),
		"DateTime", "t"));

	// An unspecified weekday alone still names one calendar time.
	BACnetDateTime noWeekday = march2017();
	noWeekday.date.weekday = BACNET_WILDCARD;
	EXPECT_EQ("2017-03-01T12:30:45",
		xmlValue(xml([&](ZT::BACnet::WS::MarkupFactory& f) { noWeekday.markup(f, "t", false); }), "DateTime", "t")
			.substr(0, 19));
}

TEST_F(DateTimeRefXml, PropertyReferencesNameTheirFieldsFromTheDatabase)
{
	const std::string full = xml([](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRIORITY_ARRAY, 2, DEVICE_1234).markup(f, "ref", false);
	});
	// Identifiers are written as type and instance: analog input is type 0 and device type 8. 87
	// is the number of PROP_PRIORITY_ARRAY.
	EXPECT_EQ("0,1", xmlValue(full, "ObjectIdentifier", "object-identifier"));
	EXPECT_EQ("87", xmlValue(full, "Enumerated", "property-identifier"));
	EXPECT_EQ("2", xmlValue(full, "Unsigned", "property-array-index"));
	EXPECT_EQ("8,1234", xmlValue(full, "ObjectIdentifier", "device-identifier"));
	// Counts the direct children of the sequence, so a field written twice or an additional one
	// would show.
	EXPECT_EQ("4", ZT::Test::xpathText(full, "count(//*[local-name()='Sequence' and @name='ref']/*)"));

	// Without index there is no index element; the device element is there also without a device.
	const std::string defaults = xml([](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetDeviceObjectPropertyReference().markup(f, "ref", false);
	});
	EXPECT_EQ("0", xmlCount(defaults, "Unsigned", "property-array-index"));
	// The unset device is written with the highest type and instance, 1023 and 4194303, so a
	// reader has to recognise this pair as no device.
	EXPECT_EQ("1023,4194303", xmlValue(defaults, "ObjectIdentifier", "device-identifier"));

	const std::string objectProperty = xml([](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetObjectPropertyReference(ANALOG_INPUT_1, PROP_PRIORITY_ARRAY, 3).markup(f, "ref", false);
	});
	EXPECT_EQ("3", xmlValue(objectProperty, "Unsigned", "property-array-index"));
	// This type has no device field, so unlike the default reference above it writes no element
	// for one.
	EXPECT_EQ("0", xmlCount(objectProperty, "ObjectIdentifier", "device-identifier"));

	// The reference of objects has no markup of its own.
	const std::string objectReference = xml([](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetDeviceObjectReference(ANALOG_INPUT_1, DEVICE_1234).markup(f, "ref", false);
	});
	// The call still yields a document: an Any element whose errorText tells the reader that there
	// is no value.
	EXPECT_EQ("Not implemented", ZT::Test::xpathText(objectReference, "string(//*[local-name()='Any']/@errorText)"));
}

TEST_F(DateTimeRefXml, CompactJsonCarriesTheFieldValues)
{
	const std::string json = ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetDeviceObjectPropertyReference(ANALOG_INPUT_1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, DEVICE_1234)
			.markup(f, "ref", false);
	});
	// jq adds strings to strings only, so the expression also proves that the property number is
	// written as a JSON string. The bars keep the three values apart, since the identifiers
	// contain commas themselves.
	EXPECT_EQ("0,1|85|8,1234", ZT::Test::jqText(json,
		".ref[\"object-identifier\"] + \"|\" + .ref[\"property-identifier\"] + \"|\" + .ref[\"device-identifier\"]"));
}
