// Property values as the stack's own decoders hand them over: chains of the stack's plain value records, decoded
// from the ReadProperty acknowledgements and the COV notification that the npm package @bacnet-js/client (pinned
// in tests/peers) sends to a UDP socket of this test on loopback. They enter the value container only as copies
// of its own (ValueContainer::setStackValue); the descriptors come from the property catalogue of a real
// database. The script is tests/peers/bacnet-js-value-chains.js; the order and values of its frames are mirrored
// below.

#include "ComplexValueCheck.h"
#include "PeerApdus.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/ReadAccessResult.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/readprop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::ValueContainer;
using ZT::Test::MarkupFormat;
using ZT::Test::Octets;

namespace {

constexpr size_t COV_FRAME = 5;

const std::string PRIORITIES = "NULL|NULL|NULL|NULL|NULL|NULL|NULL|42.5|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";

// The week of frames 7 and 10, each day [0] ... [0]: Monday 06:30 REAL 21.5, 22:00 NULL; Wednesday 07:15 REAL 19.
const std::string MONDAY = "0E" "B4061E0000" "4441AC0000" "B416000000" "00" "0F";
const std::string WEDNESDAY = "0E" "B4070F0000" "4441980000" "0F";
const std::string EMPTY_DAY = "0E0F";
const std::string WEEK = MONDAY + EMPTY_DAY + WEDNESDAY + EMPTY_DAY + EMPTY_DAY + EMPTY_DAY + EMPTY_DAY;

class ReadPropertyAck
	/// What rp_ack_fully_decode_service_request makes of a ReadProperty-ACK APDU, released with free as the
	/// decoder asks.
{
public:
	explicit ReadPropertyAck(const Octets& apdu)
	{
		if (apdu.size() > 3 && apdu[0] == 0x30 && apdu[2] == SERVICE_CONFIRMED_READ_PROPERTY)
			result = rp_ack_fully_decode_service_request(apdu.data() + 3, static_cast<uint32_t>(apdu.size() - 3), &data);
	}

	~ReadPropertyAck()
	{
		if (BACnet_Property_Reference* reference = data.listOfProperties)
		{
			BACnet_Application_Data_Value* value = reference->value;
			while (value)
			{
				BACnet_Application_Data_Value* next = value->next;
				std::free(value);
				value = next;
			}
			std::free(reference);
		}
	}

	ReadPropertyAck(const ReadPropertyAck&) = delete;
	ReadPropertyAck& operator=(const ReadPropertyAck&) = delete;

	const BACnet_Application_Data_Value* value() const
	{
		return data.listOfProperties ? data.listOfProperties->value : nullptr;
	}

	BACNET_PROPERTY_ID property() const
	{
		return data.listOfProperties ? data.listOfProperties->propertyIdentifier : MAX_BACNET_PROPERTY_ID;
	}

	int result = -1;
	BACnet_Read_Access_Data data{};
};

ValueContainer::DataPropertyInObject descriptorOf(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property)
{
	ValueContainer::DataPropertyInObject descriptor;
	EXPECT_TRUE(ValueContainer::getValueTypeAndStructure(objectType, property, descriptor))
		<< "catalogue row of " << objectType << "/" << property;
	return descriptor;
}

::testing::AssertionResult marksUpWellFormed(const ValueContainer& container)
{
	for (MarkupFormat format : {MarkupFormat::XML, MarkupFormat::COMPACT_JSON})
	{
		const std::string document = ZT::Test::markupDocument(format, [&](ZT::BACnet::WS::MarkupFactory& factory) {
			container.markup(factory, "value", false, container.getType());
		});
		::testing::AssertionResult wellFormed = ZT::Test::isWellFormed(format, document);
		if (!wellFormed)
			return wellFormed;
	}
	return ::testing::AssertionSuccess();
}

struct BacnetJsValueChainsScript
{
	static constexpr const char* NAME = "bacnet-js-value-chains.js";
	static constexpr size_t FRAMES = 11;
};

class BacnetJsValueChains: public ZT::Test::PeerApdusTest<BacnetJsValueChainsScript>
{
};

TEST_F(BacnetJsValueChains, ReadPropertyValuesEnterAsTheContainersOwnValues)
{
	struct Case
	{
		size_t frame;
		BACnetDataType type;
		int32_t structure;
		std::string text;
	};
	const Case cases[] = {
		{0, BACNET_DT_OBJECT_IDENTIFIER, 1, "8,1234|0,7|20,1"},
		{1, BACNET_DT_REAL, 1, PRIORITIES},
		// Saturday 1 June 2024 12:00:00.00: a Date and a Time application value.
		{2, BACNET_DT_DATE_TIME, 0, "A47C060106B40C000000"},
		{3, BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 0, "0C0000000719553C020004D2"},
		// Recipients are not built from chains: the list is kept as the primitives that came.
		{4, BACNET_DT_OBJECT_IDENTIFIER, 1, "8,100|8,200"},
		{6, BACNET_DT_REAL, 0, "7.25"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE("frame " + std::to_string(c.frame));
		const ReadPropertyAck ack(apdu(c.frame));
		ASSERT_GT(ack.result, 0) << log();
		ASSERT_NE(nullptr, ack.value());
		const ValueContainer::DataPropertyInObject descriptor = descriptorOf(ack.data.object_type, ack.property());

		ValueContainer container;
		container.setStackValue(ack.value(), &descriptor);
		EXPECT_EQ(c.type, container.getType());
		EXPECT_EQ(c.structure, container.getStructure());
		std::string text;
		EXPECT_EQ(c.text, container.getText(text));
		EXPECT_NO_THROW(container.getString(text, ";", false));
		EXPECT_TRUE(marksUpWellFormed(container));

		// The container holds copies: the stack's records may go right away.
		const ValueContainer copy(container);
		EXPECT_EQ(c.text, copy.getText(text));
	}
}

TEST_F(BacnetJsValueChains, ReadValuesOfTypesHeldAsTheirEncodingComeFromTheOctets)
{
	// The chain of a weekly schedule holds its times and values in a row: where a day ends, and that a day is
	// empty, is only in the octets.
	struct Case
	{
		size_t frame;
		BACnetDataType type;
		int32_t structure;
		std::size_t elements; ///< Constructed values held.
		std::string text;
	};
	const Case cases[] = {
		{7, BACNET_DT_DAILY_SCHEDULE, 1, 7, WEEK},
		// A value that is no weekly schedule is kept as it came, under its own type.
		{8, BACNET_DT_REAL, 0, 0, "3.5"},
		// A value of the any type is the one item the chain holds.
		{9, BACNET_DT_REAL, 0, 0, "21.5"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE("frame " + std::to_string(c.frame));
		const Octets& frame = apdu(c.frame);
		ASSERT_GT(frame.size(), 3u) << log();
		const ReadPropertyAck ack(frame);
		ASSERT_GT(ack.result, 0) << log();
		BACnet_Read_Property_Data octets{};
		ASSERT_GT(rp_ack_decode_service_request(frame.data() + 3, static_cast<uint32_t>(frame.size() - 3), &octets), 0);
		const ValueContainer::DataPropertyInObject descriptor = descriptorOf(ack.data.object_type, ack.property());

		ValueContainer container;
		container.setReadValue(octets.application_data, octets.application_data_len, -1, ack.value(), &descriptor);
		EXPECT_EQ(c.type, container.getType());
		EXPECT_EQ(c.structure, container.getStructure());
		EXPECT_EQ(c.elements, container.getConstructedMarkups().size());
		std::string text;
		EXPECT_EQ(c.text, container.getText(text));
		EXPECT_TRUE(marksUpWellFormed(container));
	}
}

TEST_F(BacnetJsValueChains, AReadPropertyMultipleAnswerKeepsTheDaysOfAWeeklySchedule)
{
	// As in a ReadProperty answer, the stack's records hold the week as one row of primitives: the octets of the
	// answer say where each day ends.
	using ZT::BACnet::DataType::ReadAccessResult;
	const Octets& frame = apdu(10);
	ASSERT_GT(frame.size(), 3u) << log();
	ZT::BACnet::Service::ObjectAccess::ReadPropertyMultipleAck ack;
	unsigned char invokeId = 0;
	ASSERT_GT(ack.decode(frame.data(), static_cast<unsigned int>(frame.size()), &invokeId, nullptr), 0);
	EXPECT_EQ(49, invokeId);
	ASSERT_EQ(2u, ack.sizeRAR());
	struct Case
	{
		std::size_t object;
		std::size_t result;
		BACNET_PROPERTY_ID property;
		BACnetDataType type;
		std::size_t constructed;
		std::string text;
	};
	const Case cases[] = {
		{0, 0, PROP_OBJECT_NAME, BACNET_DT_CHARACTER_STRING, 0, "Heating week"},
		{0, 1, PROP_OUT_OF_SERVICE, BACNET_DT_BOOLEAN, 0, "1"},
		{0, 2, PROP_DESCRIPTION, BACNET_DT_ERROR, 0, ""},
		{0, 3, PROP_WEEKLY_SCHEDULE, BACNET_DT_DAILY_SCHEDULE, 7, WEEK},
		{0, 4, PROP_PRESENT_VALUE, BACNET_DT_REAL, 0, "21.5"},
		{1, 0, PROP_PRIORITY_ARRAY, BACNET_DT_REAL, 0, "42.5"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.object) + "/" + std::to_string(c.result));
		const ReadAccessResult& object = *(ack.beginRAR() + static_cast<std::ptrdiff_t>(c.object));
		ASSERT_LT(c.result, object.getResults().size());
		const auto& result = object.getResults()[c.result];
		EXPECT_EQ(c.property, result.getPropertyIdentifier());
		const ValueContainer& value = result.getValue();
		EXPECT_EQ(c.type, value.getType());
		EXPECT_EQ(c.constructed, value.getConstructedMarkups().size());
		std::string text;
		if (c.type != BACNET_DT_ERROR)
			EXPECT_EQ(c.text, value.getText(text));
		EXPECT_TRUE(marksUpWellFormed(value));
	}

	// Cut anywhere, the answer's octets are never read past its end and give no object that is not whole.
	const unsigned char* parameters = frame.data() + 3;
	const unsigned int length = static_cast<unsigned int>(frame.size() - 3);
	EXPECT_EQ((std::vector<std::size_t>{5, 1}), [&] {
		std::vector<std::size_t> counts;
		for (const auto& values : ReadAccessResult::valueOctets(parameters, length))
			counts.push_back(values.size());
		return counts;
	}());
	for (unsigned int cut = 0; cut < length; ++cut)
	{
		// A copy of just the part, so that a read past it is a read past its allocation.
		const Octets part(parameters, parameters + cut);
		const auto objects = ReadAccessResult::valueOctets(part.data(), cut);
		EXPECT_TRUE(objects.empty() || (objects.size() == 1 && objects[0].size() == 5)) << cut;
	}
}

TEST_F(BacnetJsValueChains, AStackRecordNeverBringsItsLinkAlong)
{
	const ReadPropertyAck ack(apdu(0));
	ASSERT_GT(ack.result, 0) << log();
	ASSERT_NE(nullptr, ack.value());
	ASSERT_NE(nullptr, ack.value()->next) << "the object list is a chain of three records";

	// The head of the chain converted on its own is one value: walking on from it would read the stack's
	// records as application values, past their allocation.
	const DataApplicationValue head(*ack.value());
	EXPECT_EQ(nullptr, head.next);
	const ValueContainer::DataPropertyInObject descriptor = descriptorOf(OBJECT_DEVICE, PROP_OBJECT_LIST);
	ValueContainer single;
	single.setApplicationValue(head, &descriptor);
	EXPECT_EQ(0, single.getStructure());
	EXPECT_EQ(8u << 22 | 1234u, static_cast<uint32_t>(single.getObjectIdentifier()));

	const std::vector<DataApplicationValue> copies = DataApplicationValue::copyStackChain(ack.value());
	ASSERT_EQ(3u, copies.size());
	for (const DataApplicationValue& copy : copies)
		EXPECT_EQ(nullptr, copy.next);
	EXPECT_TRUE(DataApplicationValue::copyStackChain(nullptr).empty());

	ValueContainer none;
	none.setUInt(3);
	none.setStackValue(nullptr, &descriptor);
	EXPECT_EQ(BACNET_DT_NULL, none.getType()) << "no value leaves the container NULL";
}

TEST_F(BacnetJsValueChains, CovNotificationSlotsEnterAsTheContainersOwnValues)
{
	const Octets& octets = apdu(COV_FRAME);
	ASSERT_GT(octets.size(), 2u);
	ASSERT_EQ(0x10, octets[0]) << "unconfirmed request";
	ASSERT_EQ(SERVICE_UNCONFIRMED_COV_NOTIFICATION, octets[1]);

	// The slots of a notification: a value of several primitives takes further slots, chained from its value.
	std::vector<BACnet_Property_Value> slots(20);
	for (size_t i = 0; i + 1 < slots.size(); ++i)
		slots[i].next = &slots[i + 1];
	BACnet_COV_Data notification{};
	notification.listOfValues = slots.data();
	ASSERT_GT(cov_notify_decode_service_request(octets.data() + 2, static_cast<uint32_t>(octets.size() - 2),
		&notification), 0) << log();
	ASSERT_EQ(OBJECT_ANALOG_OUTPUT, static_cast<BACNET_OBJECT_TYPE>(notification.monitoredObjectIdentifier.type));

	struct Expected
	{
		BACNET_PROPERTY_ID property;
		BACnetDataType type;
		std::string text;
	};
	const Expected expected[] = {
		{PROP_PRESENT_VALUE, BACNET_DT_REAL, "42.5"},
		{PROP_STATUS_FLAGS, static_cast<BACnetDataType>(1226), "true,false,false,false"},
		{PROP_PRIORITY_ARRAY, BACNET_DT_REAL, PRIORITIES},
	};
	const BACnet_Property_Value* entry = notification.listOfValues;
	for (const Expected& e : expected)
	{
		ASSERT_NE(nullptr, entry);
		SCOPED_TRACE("property " + std::to_string(e.property));
		EXPECT_EQ(e.property, entry->propertyIdentifier);
		const ValueContainer::DataPropertyInObject descriptor = descriptorOf(OBJECT_ANALOG_OUTPUT, e.property);
		ValueContainer container;
		container.setStackValue(&entry->value, &descriptor);
		EXPECT_EQ(e.type, container.getType());
		std::string text;
		EXPECT_EQ(e.text, container.getText(text));
		EXPECT_TRUE(marksUpWellFormed(container));
		entry = entry->next;
	}
	EXPECT_EQ(nullptr, entry);
}

} // namespace
