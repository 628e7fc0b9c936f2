// A remote device's reply never makes a display path throw: ReadProperty acknowledgements as a peer sends them
// (whole APDUs) with dates and times that no calendar has, fields out of their BACnet ranges and whole arrays of
// primitives, read both ways a reply enters the data model, then shown as display text, stored text and markup in
// XML and JSON. The value decoder of the acknowledgement record refuses a primitive date or time with a field
// outside its BACnet range (value out of range), whose text would not read back; everything else, date-times
// (stored as their encoding) and whatever the stack's decoder hands over as value chains
// (ValueContainer::setStackValue) included, is shown as it came.

#include "ComplexValueCheck.h"
#include "MarkupCheck.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/readprop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ZT::BACnet::ValueContainer;
using ZT::BACnet::Service::ObjectAccess::ReadPropertyAck;
using ZT::Test::MarkupFormat;

namespace {

struct Reply
{
	const char* what;
	std::string apdu;  // hexadecimal, the whole ComplexACK
	std::string text;  // the display text of the value
	std::string shown; // a text the markup must carry
	bool outOfRange;   // a primitive with a field outside its range: the acknowledgement record refuses it
};

void PrintTo(const Reply& reply, std::ostream* out)
{
	*out << reply.what;
}

// ComplexACK (30), invoke id 1, ReadProperty (0C); object [0], property [1], value between [3] and [3].
const std::string DEVICE_1234 = "30010C0C020004D2";
const std::string TREND_LOG_1 = "30010C0C05000001";

const Reply REPLIES[] = {
	{"local-date with month 0", DEVICE_1234 + "19383EA47C000FFF3F", "2024-00-15", "2024-00-15", true},
	{"local-date 30 February", DEVICE_1234 + "19383EA47C021E053F", "2024-02-30", "2024-02-30", false},
	{"local-date with day 200", DEVICE_1234 + "19383EA47C01C8FF3F", "2024-01-200", "2024-01-200", true},
	{"local-time hour 24", DEVICE_1234 + "19393EB4180000003F", "24:00:00.00", "24:00:00.00", true},
	{"local-time hundredths 150", DEVICE_1234 + "19393EB40C000096" "3F", "12:00:00.150", "12:00:00.150", true},
	{"start-time 30 February", TREND_LOG_1 + "198E3EA47C021EFFB40C0000003F", "a47c021effb40c000000",
		"2024-02-30T12:00:00.00", false},
	{"start-time at hour 25", TREND_LOG_1 + "198E3EA47C0601FFB4190000003F", "a47c0601ffb419000000",
		"2024-06-01T25:00:00.00", false},
	{"object-list, a whole array", DEVICE_1234 + "194C3EC4020004D2C4000000073F", "8,1234;0,7", "8,1234", false},
};

std::string displayText(const ValueContainer& container)
{
	std::string text;
	return container.getString(text, ";", false);
}

void expectShown(const ValueContainer& container, const Reply& reply)
{
	EXPECT_EQ(reply.text, displayText(container));
	std::string stored;
	EXPECT_NO_THROW(container.getText(stored));
	for (MarkupFormat format : {MarkupFormat::XML, MarkupFormat::COMPACT_JSON})
	{
		std::string document;
		ASSERT_NO_THROW(document = ZT::Test::markupDocument(format, [&](ZT::BACnet::WS::MarkupFactory& factory) {
			container.markup(factory, "value", false, container.getType());
		}));
		EXPECT_TRUE(ZT::Test::isWellFormed(format, document));
		EXPECT_NE(std::string::npos, document.find(reply.shown)) << document;
	}
}

::testing::AssertionResult marksUpAsNull(const ValueContainer& container)
{
	const std::string xml = ZT::Test::markupDocument(MarkupFormat::XML, [&](ZT::BACnet::WS::MarkupFactory& factory) {
		container.markup(factory, "value", false, container.getType());
	});
	if (ZT::Test::xpathText(xml, "count(//*[local-name()='Null'])") != "1")
		return ::testing::AssertionFailure() << xml;
	return ::testing::AssertionSuccess();
}

class RemoteReplyDisplay: public ::testing::TestWithParam<Reply>
{
protected:
	const ZT::Test::ScopedTimeZone zone{"UTC0"};
	ZT::Test::TestDatabase db;
};

TEST_P(RemoteReplyDisplay, ThroughTheAcknowledgementRecord)
{
	const std::string octets = ZT::Test::octetsOf(GetParam().apdu);
	ReadPropertyAck ack;
	ZT::BACnet::DataError error;
	const int result = ack.decode(reinterpret_cast<const unsigned char*>(octets.data()),
		static_cast<unsigned int>(octets.size()), nullptr, &error);
	if (GetParam().outOfRange)
	{
		EXPECT_LT(result, 0);
		std::string text;
		EXPECT_EQ("NULL", ack.getValue().getString(text, ";", false)) << "nothing is kept of a refused value";
		EXPECT_TRUE(marksUpAsNull(ack.getValue()));
		return;
	}
	ASSERT_GT(result, 0);
	expectShown(ack.getValue(), GetParam());
}

TEST_P(RemoteReplyDisplay, ThroughTheStacksValueChain)
{
	const std::string octets = ZT::Test::octetsOf(GetParam().apdu);
	BACnet_Read_Access_Data data{};
	ASSERT_GT(rp_ack_fully_decode_service_request(reinterpret_cast<const uint8_t*>(octets.data()) + 3,
		static_cast<uint32_t>(octets.size() - 3), &data), 0);
	ASSERT_NE(nullptr, data.listOfProperties);
	ValueContainer::DataPropertyInObject descriptor;
	ASSERT_TRUE(ValueContainer::getValueTypeAndStructure(data.object_type, data.listOfProperties->propertyIdentifier,
		descriptor));
	ValueContainer container;
	container.setStackValue(data.listOfProperties->value, &descriptor);
	for (BACnet_Application_Data_Value* value = data.listOfProperties->value; value;)
	{
		BACnet_Application_Data_Value* next = value->next;
		std::free(value);
		value = next;
	}
	std::free(data.listOfProperties);
	expectShown(container, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Replies, RemoteReplyDisplay, ::testing::ValuesIn(REPLIES),
	[](const ::testing::TestParamInfo<Reply>& info) { return "Reply" + std::to_string(info.index); });

} // namespace
