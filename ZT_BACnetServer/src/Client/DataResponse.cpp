//
// DataResponse.cpp
//

#include "ZT_BACnetServer/Client/DataResponse.h"

#include <bacnet-stack/services.h>

namespace ZT {
namespace BACnet {
namespace Client {

namespace
{
	// In a packed BACnet object identifier the instance fills the low 22 bits, with the object
	// type above it. Device 1234 is packed as 0x020004D2, and masking that with 0x3FFFFF leaves
	// 0x4D2, which is 1234.
	const std::uint32_t INSTANCE_MASK = 0x3FFFFF;
}

DataResponseRPM::PropertyValue::PropertyValue(const DataPropertyRef& propertyRef, const ZT::BACnet::ValueContainer& propertyValue,
		const ZT::BACnet::DataError& propertyError):
	property(propertyRef),
	value(propertyValue),
	error(propertyError)
{
}

DataResponseRPM::DataResponseRPM(const ZT::BACnet::DataType::ObjectIdentifier& object):
	objectIdentifier(object)
{
}

DataResponseWhoIs::DataResponseWhoIs(const ZT::BACnet::DataType::BACnetAddress& source, unsigned int device, unsigned int apdu,
		BACNET_SEGMENTATION segmentationSupported, unsigned short vendor):
	address(source),
	deviceInstance(device),
	maxApdu(apdu),
	segmentation(segmentationSupported),
	vendorId(vendor)
{
}

DataResponseCOV::PropertyValue::PropertyValue(const DataPropertyRef& propertyRef, const ZT::BACnet::ValueContainer& propertyValue):
	property(propertyRef),
	value(propertyValue)
{
}

// The header fields are taken first, then the linked list of values is walked to its null end. The
// order of the list is kept, and an empty list leaves the values empty.
DataResponseCOV::DataResponseCOV(const BACnet_COV_Data& notification):
	subscriberProcessIdentifier(notification.subscriberProcessIdentifier),
	initiatingDeviceInstance(notification.initiatingDeviceIdentifier & INSTANCE_MASK),
	monitoredObject(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(
		static_cast<BACNET_OBJECT_TYPE>(notification.monitoredObjectIdentifier.type), notification.monitoredObjectIdentifier.instance)),
	timeRemaining(notification.timeRemaining)
{
	for (const BACnet_Property_Value* pValue = notification.listOfValues; pValue; pValue = pValue->next)
	{
		ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
		// How a value is to be read depends on the object type and the property together. Where no
		// description is found, null is passed on instead of the unfilled descriptor.
		const bool described = ZT::BACnet::ValueContainer::getValueTypeAndStructure(
			static_cast<BACNET_OBJECT_TYPE>(notification.monitoredObjectIdentifier.type), pValue->propertyIdentifier, descriptor);
		ZT::BACnet::ValueContainer value;
		value.setStackValue(&pValue->value, described ? &descriptor : nullptr);
		// The stack's "whole array" index, 0xFFFFFFFF, turns into -1 through this cast.
		values.emplace_back(DataPropertyRef(pValue->propertyIdentifier, static_cast<int>(pValue->propertyArrayIndex)), value);
	}
}

} } } // namespace ZT::BACnet::Client
