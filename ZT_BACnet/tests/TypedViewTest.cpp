// The typed views of the value container: reading the held values as their class, encoding within one APDU,
// markup of single values and lists, display texts and the merge of array elements.

#include "ComplexValueCheck.h"
#include "MarkupCheck.h"

#include "ZT_BACnet/DataType/BACnetAddressBinding.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/OctetBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Test::MarkupFormat;
using ZT::Utility::OctetBuffer;

namespace {

// The encoding is built from hexadecimal text: a4 heads the four date octets (78 for 2020, 03 for
// March, the day, ff for any weekday) and b4 the time 12:30:00.00. Only the day varies, so it
// alone tells the values apart in the merge tests. Day 9 becomes 09, and a day above 255 would
// need a third digit and break the encoding.
BACnetDateTime dateTimeOfDay(int day)
{
	char hex[32];
	std::snprintf(hex, sizeof(hex), "a47803%02xffb40c1e0000", day);
	BACnetDateTime value;
	value.setString(hex);
	return value;
}

// Pass at least two days where a list is wanted, since a vector of one element is held as a single
// value.
ValueContainer dateTimes(std::initializer_list<int> days)
{
	std::vector<BACnetDateTime> values;
	for (int day : days)
		values.push_back(dateTimeOfDay(day));
	ValueContainer container;
	container.setValue(values, nullptr);
	return container;
}

// Reduces the container to its day numbers so that a whole merge result is compared in one line.
// getValues() throws if the container holds another class.
std::vector<int> daysOf(const ValueContainer& container)
{
	std::vector<BACnetDateTime> values;
	container.getValues(values);
	std::vector<int> days;
	for (const BACnetDateTime& value : values)
		days.push_back(value.date.day);
	return days;
}

// Encodes as context tag 0 with the packed identifier: device is type 8, so instance 1 gives
// 0c02000001.
BACnetRecipient recipient(unsigned int instance)
{
	return BACnetRecipient(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance)));
}

// An octet string of 5 to 253 octets takes a two-octet header, so 100 octets encode to 102. The
// APDU size test depends on this.
DataApplicationValue octets(unsigned int count)
{
	DataApplicationValue value;
	value.setOctetString(ZT::BACnet::DataType::OctetString(count, 0xAB));
	return value;
}

DataApplicationValue real(float number)
{
	DataApplicationValue value;
	value.setReal(number);
	return value;
}

} // namespace


// The second argument of merge() is the zero-based start position. It may equal the current size,
// which appends, but may not lie beyond it.
TEST(TypedView, MergeOfDateTimeArrayElements)
{
	ValueContainer single;
	single.setValue(dateTimeOfDay(9), nullptr);

	// Three elements occupy positions 0 to 2, so a start of 3 appends the ninth as the fourth
	// element.
	ValueContainer appended = dateTimes({1, 2, 3});
	EXPECT_TRUE(appended.merge(single, 3));
	EXPECT_EQ((std::vector<int>{1, 2, 3, 9}), daysOf(appended));
	EXPECT_EQ(1, appended.getStructure());

	// Starting at 4 would leave position 3 without a value, so the merge is refused and the list
	// stays as it was.
	ValueContainer pastTheEnd = dateTimes({1, 2, 3});
	EXPECT_FALSE(pastTheEnd.merge(single, 4));
	EXPECT_EQ((std::vector<int>{1, 2, 3}), daysOf(pastTheEnd));

	// Two elements from position 0 overwrite 1 and 2; the 3 behind them is kept, because a merge
	// does not shorten the target.
	ValueContainer replaced = dateTimes({1, 2, 3});
	EXPECT_TRUE(replaced.merge(dateTimes({7, 8}), 0));
	EXPECT_EQ((std::vector<int>{7, 8, 3}), daysOf(replaced));

	// The local name hides the helper real() for the rest of this test.
	ValueContainer real;
	real.setReal(1);
	EXPECT_FALSE(replaced.merge(real, 0)) << "another type";
	EXPECT_EQ((std::vector<int>{7, 8, 3}), daysOf(replaced));

	// For a class that has no merge the call throws instead of returning false, so a caller can
	// tell it from a refused position or type.
	ValueContainer references;
	references.setValue(ZT::BACnet::DataType::BACnetDeviceObjectReference(), nullptr);
	EXPECT_THROW(references.merge(references, 0), Poco::NotImplementedException);
}

TEST(TypedView, MergeOfPrimitives)
{
	// The target holds one value, so position 1 is the only one that appends; 2 is refused and the
	// value does not turn into a list.
	ValueContainer target(real(1));
	EXPECT_FALSE(target.mergeT<DataApplicationValue>(ValueContainer(real(5)), 2)) << "start past the end";
	EXPECT_EQ(0, target.getStructure());

	EXPECT_TRUE(target.merge(ValueContainer(real(2)), 1));
	EXPECT_EQ(1, target.getStructure()) << "a single value grows into a list";
	std::string text;
	EXPECT_EQ("1|2", target.getText(text));

	ValueContainer more;
	// Both elements are appended from position 2, which takes the list from two to four.
	more.setValue(std::vector<DataApplicationValue>{real(3), real(4)}, nullptr);
	EXPECT_TRUE(target.mergeT<DataApplicationValue>(more, 2));
	EXPECT_EQ("1|2|3|4", target.getText(text));

	// Primitives share one class, so the application tag has to be compared as well: an Unsigned
	// is not merged into a list of REALs.
	ValueContainer unsignedValue;
	unsignedValue.setUInt(1);
	EXPECT_FALSE(target.merge(unsignedValue, 0)) << "another tag";
	EXPECT_EQ("1|2|3|4", target.getText(text));
}

TEST(TypedView, EncodingStaysWithinOneApdu)
{
	// Fourteen octet strings of 100 octets and one of 46 take 14 * 102 + 48 = 1476 octets.
	std::vector<DataApplicationValue> values(14, octets(100));
	// The last element fills the APDU to its final octet, which pins the limit as inclusive.
	values.push_back(octets(46));
	ValueContainer exact;
	exact.setValue(values, nullptr);
	unsigned char apdu[1476];
	EXPECT_EQ(1476, exact.encodeT<DataApplicationValue>(apdu));

	// One more octet makes 14 * 102 + 49 = 1477, one above the limit; the result is 0 and not a
	// partial length.
	values.back() = octets(47);
	ValueContainer tooLong;
	tooLong.setValue(values, nullptr);
	// The failure is reported on standard output, so the capture has to start before the call.
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, tooLong.encodeT<DataApplicationValue>(apdu));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" ValueContainer::encodeT() failure"));

	// Into an octet buffer the whole list goes, however long.
	OctetBuffer buffer;
	EXPECT_EQ(1477, tooLong.encode2T<DataApplicationValue>(buffer));
	EXPECT_EQ(1477u, buffer.size());
	// The buffer was already filled by the call above, and the result still counts this value
	// alone.
	EXPECT_EQ(1477, tooLong.encode2(buffer));

}

TEST(TypedView, EncodeFailureOfAListElement)
{
	// The first recipient encodes and the default one, with no choice made, does not. The failure
	// therefore comes after octets have already been produced.
	ValueContainer recipients;
	recipients.setValue(std::vector<BACnetRecipient>{recipient(1), BACnetRecipient()}, nullptr);
	OctetBuffer buffer;
	testing::internal::CaptureStdout();
	// The arguments read as a result of zero or less. The empty buffer below shows that the octets
	// of the first recipient are not left behind.
	EXPECT_GE(0, recipients.encode2(buffer));
	EXPECT_EQ(0u, buffer.size());
	std::string text;
	EXPECT_EQ("", recipients.getText(text)) << "the stored text of a value that does not encode";
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" ValueContainer::encode2T() failure"));
}

TEST(TypedView, MarkupOfSingleValuesAndLists)
{
	// local-name() in the paths below matches elements whatever their namespace is.
	const auto xml = [](const ValueContainer& container) {
		return ZT::Test::markupDocument(MarkupFormat::XML, [&](ZT::BACnet::WS::MarkupFactory& f) {
			container.markupT<BACnetRecipient>(f, "recipients", false);
		});
	};
	// A list of one is held as a single value and written under the property's name, with no List.
	ValueContainer one;
	one.setValue(std::vector<BACnetRecipient>{recipient(1)}, nullptr);
	EXPECT_EQ(0, one.getStructure());
	const std::string oneXml = xml(one);
	EXPECT_EQ("0", ZT::Test::xpathText(oneXml, "count(//*[local-name()='List'])")) << oneXml;
	EXPECT_EQ("1", ZT::Test::xpathText(oneXml, "count(/*/*[@name='recipients'])")) << oneXml;

	ValueContainer three;
	three.setValue(std::vector<BACnetRecipient>{recipient(1), recipient(2), recipient(3)}, nullptr);
	const std::string threeXml = xml(three);
	EXPECT_TRUE(ZT::Test::isWellFormedXml(threeXml));
	// The List carries the property's name, and its elements are named by their position, counted
	// from 1.
	EXPECT_EQ("recipients", ZT::Test::xpathText(threeXml, "string(//*[local-name()='List']/@name)")) << threeXml;
	EXPECT_EQ("1,2,3", ZT::Test::xpathText(threeXml,
		"concat(//*[local-name()='List']/*[1]/@name, ',', //*[local-name()='List']/*[2]/@name, ',', "
		"//*[local-name()='List']/*[3]/@name)")) << threeXml;

	const std::string json = ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [&](ZT::BACnet::WS::MarkupFactory& f) {
		three.markupT<BACnetRecipient>(f, "recipients", false);
	});
	EXPECT_TRUE(ZT::Test::isWellFormedJson(json));
	// The same positions become the keys of the JSON object; key 3 holds the third recipient,
	// device (type 8) instance 3.
	EXPECT_EQ("8,3", ZT::Test::jqText(json, ".recipients.\"3\".device")) << json;
}

TEST(TypedView, MarkupOfAnEmptyArrayWritesNothing)
{
	ValueContainer empty;
	// With structure 1 and no octets the decode succeeds with length 0 and leaves an empty array,
	// which differs from a container holding NULL.
	ValueContainer::DataPropertyInObject descriptor;
	descriptor.type = BACNET_DT_RECIPIENT;
	descriptor.structure = 1;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	ZT::BACnet::DataErrorRef error(errorClass, errorCode);
	// C++ has no arrays of size zero, so one octet is declared and a length of 0 is passed.
	const unsigned char nothing[1] = {0};
	ASSERT_EQ(0, empty.decode(nothing, 0, 0, descriptor, -1, error));
	const std::string xml = ZT::Test::markupDocument(MarkupFormat::XML, [&](ZT::BACnet::WS::MarkupFactory& f) {
		empty.markup(f, "recipients", false, BACNET_DT_RECIPIENT);
	});
	EXPECT_EQ("0", ZT::Test::xpathText(xml, "count(/*/*)")) << xml;
}

TEST(TypedView, DisplayTextsAndReads)
{
	ValueContainer single;
	// A single value is given without the separator.
	single.setValue(recipient(1), nullptr);
	std::string text;
	EXPECT_EQ("0c02000001", single.getTypedString<BACnetRecipient>(text, " / "));

	ValueContainer three;
	three.setValue(std::vector<BACnetRecipient>{recipient(1), recipient(2), recipient(3)}, nullptr);
	EXPECT_EQ("0c02000001 / 0c02000002 / 0c02000003", three.getTypedString<BACnetRecipient>(text, " / "));

	BACnetRecipient one;
	EXPECT_THROW(three.getValue(one), Poco::BadCastException) << "an array is no single value";
	// The class must match the held one exactly; a vector of another class makes getValues() throw
	// rather than return empty.
	std::vector<BACnetDateTime> wrongClass;
	EXPECT_THROW(three.getValues(wrongClass), Poco::BadCastException);
	std::vector<BACnetRecipient> fromPrimitive;
	EXPECT_THROW(ValueContainer(real(1)).getValues(fromPrimitive), Poco::BadCastException)
		<< "primitives are never handed out as constructed values";
}
