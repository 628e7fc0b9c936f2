//
// fuzz_stack_chains.cpp
//
// libFuzzer target for the way a peer's property values reach the data model through the stack's decoders: a
// whole APDU (a ReadProperty, ReadPropertyMultiple or ReadRange acknowledgement, or a COV notification) is
// decoded by the stack into its chains of value records, each value is stored in a value container with the
// catalogue's descriptor of its property (ValueContainer::setStackValue; the ReadPropertyMultiple results
// through the data model's own read-access result), and the container is shown: display text, stored text,
// and markup that must parse.
//

#include "DataModelFuzzing.h"

#include "ZT_BACnet/DataType/ReadAccessResult.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>

#include <Poco/Exception.h>

#include <cstdlib>
#include <vector>

using ZT::BACnet::ValueContainer;

namespace
{

void show(const ValueContainer& container)
{
	std::string text;
	container.getString(text, ";", false);
	try
	{
		container.getText(text);
	}
	catch (Poco::NotImplementedException&)
	{
		// The stored text form of a type the container cannot encode: never stored, never displayed.
	}
	DataModelFuzzing::requireWellFormedMarkup([&](ZT::BACnet::WS::MarkupFactory& factory) {
		container.markup(factory, "value", false, container.getType());
	});
}

void store(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property, const BACnet_Application_Data_Value* first)
{
	ValueContainer::DataPropertyInObject descriptor;
	const bool typed = ValueContainer::getValueTypeAndStructure(objectType, property, descriptor);
	ValueContainer container;
	container.setStackValue(first, typed ? &descriptor : nullptr);
	show(container);
}

void freeValues(BACnet_Application_Data_Value* value)
{
	while (value)
	{
		BACnet_Application_Data_Value* next = value->next;
		std::free(value);
		value = next;
	}
}

void readPropertyAck(const uint8_t* parameters, uint32_t length)
{
	BACnet_Read_Access_Data data{};
	if (rp_ack_fully_decode_service_request(parameters, length, &data) > 0 && data.listOfProperties)
		store(data.object_type, data.listOfProperties->propertyIdentifier, data.listOfProperties->value);
	if (data.listOfProperties)
	{
		freeValues(data.listOfProperties->value);
		std::free(data.listOfProperties);
	}
}

void readPropertyMultipleAck(const uint8_t* parameters, uint32_t length)
{
	BACnet_Read_Access_Data first{};
	if (rpm_ack_decode_service_request(parameters, length, &first) > 0)
	{
		for (const BACnet_Read_Access_Data* record = &first; record; record = record->next)
		{
			ZT::BACnet::DataType::ReadAccessResult result;
			result = *record;
			for (const ZT::BACnet::DataType::BACnetPropertyValue& value : result.getResults())
				show(value.getValue());
		}
	}
	rpm_ack_free_all(&first);
}

void readRangeAck(const uint8_t* apdu, uint32_t length)
{
	ZT::BACnet::Service::ObjectAccess::ReadRangeAck ack;
	ZT::BACnet::DataError error;
	try
	{
		if (ack.decode(apdu, length, nullptr, &error) > 0)
			show(ack.getResult().getItems());
	}
	catch (Poco::NotImplementedException&)
	{
		// Items of a type the container cannot decode: refused.
	}
}

void covNotification(const uint8_t* parameters, uint32_t length)
{
	std::vector<BACnet_Property_Value> slots(32);
	for (size_t i = 0; i + 1 < slots.size(); ++i)
		slots[i].next = &slots[i + 1];
	BACnet_COV_Data notification{};
	notification.listOfValues = slots.data();
	if (cov_notify_decode_service_request(parameters, length, &notification) <= 0)
		return;
	for (const BACnet_Property_Value* entry = notification.listOfValues; entry; entry = entry->next)
		store(static_cast<BACNET_OBJECT_TYPE>(notification.monitoredObjectIdentifier.type), entry->propertyIdentifier,
			&entry->value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 3 || size > 4 * 1476)
		return 0;
	// A copy of exactly the input's size, so that a read beyond it is caught.
	const std::vector<uint8_t> apdu(data, data + size);
	const uint32_t length = static_cast<uint32_t>(size);
	if (apdu[0] == 0x30)
	{
		switch (apdu[2])
		{
		case SERVICE_CONFIRMED_READ_PROPERTY:
			readPropertyAck(apdu.data() + 3, length - 3);
			break;
		case SERVICE_CONFIRMED_READ_PROP_MULTIPLE:
			readPropertyMultipleAck(apdu.data() + 3, length - 3);
			break;
		case SERVICE_CONFIRMED_READ_RANGE:
			readRangeAck(apdu.data(), length);
			break;
		default:
			break;
		}
	}
	else if (apdu[0] == 0x10 && apdu[1] == SERVICE_UNCONFIRMED_COV_NOTIFICATION)
		covNotification(apdu.data() + 2, length - 2);
	else if ((apdu[0] & 0xF0) == 0x00 && size > 4 && apdu[3] == SERVICE_CONFIRMED_COV_NOTIFICATION)
		covNotification(apdu.data() + 4, length - 4);
	return 0;
}
