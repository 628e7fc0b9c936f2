//
// DataResponse.h
//
// The result records of a ReadPropertyMultiple, an I-Am and a COV notification.
//

#ifndef ZT_BACnetServer_Client_DataResponse_INCLUDED
#define ZT_BACnetServer_Client_DataResponse_INCLUDED

#include "ZT_BACnetServer/Client/DataPropertyRef.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/enums.h>

#include <cstdint>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class DataResponseRPM
	/// The answer of a ReadPropertyMultiple for one object.
{
public:
	class PropertyValue
		/// One property: its value, or the device's error for it (value NULL then).
	{
	public:
		PropertyValue(const DataPropertyRef& property, const ZT::BACnet::ValueContainer& value, const ZT::BACnet::DataError& error);

		DataPropertyRef property;
		ZT::BACnet::ValueContainer value;
		ZT::BACnet::DataError error;
			/// Class and code 0xFFFF when the value came back.
	};

	explicit DataResponseRPM(const ZT::BACnet::DataType::ObjectIdentifier& object);

	ZT::BACnet::DataType::ObjectIdentifier objectIdentifier;
	std::vector<PropertyValue> values;
};

class DataResponseWhoIs
	/// One I-Am answer.
{
public:
	DataResponseWhoIs(const ZT::BACnet::DataType::BACnetAddress& address, unsigned int deviceInstance, unsigned int maxApdu,
		BACNET_SEGMENTATION segmentation, unsigned short vendorId);

	ZT::BACnet::DataType::BACnetAddress address;
		/// Where the I-Am came from.
	std::uint32_t deviceInstance;
	std::uint32_t maxApdu;
	BACNET_SEGMENTATION segmentation;
	std::uint16_t vendorId;
};

class DataResponseCOV
	/// One COV notification.
{
public:
	class PropertyValue
	{
	public:
		PropertyValue(const DataPropertyRef& property, const ZT::BACnet::ValueContainer& value);

		DataPropertyRef property;
		ZT::BACnet::ValueContainer value;
	};

	explicit DataResponseCOV(const BACnet_COV_Data& notification);
		/// Takes the stack's record: the values in list order, converted into containers; the
		/// priorities are not kept.

	std::uint32_t subscriberProcessIdentifier;
	std::uint32_t initiatingDeviceInstance;
	ZT::BACnet::DataType::ObjectIdentifier monitoredObject;
	std::uint32_t timeRemaining;
		/// Seconds.
	std::vector<PropertyValue> values;
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_DataResponse_INCLUDED
