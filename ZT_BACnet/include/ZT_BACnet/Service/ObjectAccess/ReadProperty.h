//
// ReadProperty.h
//
// The ReadProperty request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadProperty_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadProperty_INCLUDED

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadProperty
	/// A ReadProperty request: the property (or array element) of an object of the device addressed.
{
public:
	ReadProperty();
		/// Creates a request of the default reference, to be filled by decode().

	explicit ReadProperty(const DataType::BACnetObjectPropertyReference& reference);
		/// Creates a request of the property.

	explicit ReadProperty(const DataType::BACnetDeviceObjectPropertyReference& reference);
		/// Creates a request of the property; the device part is dropped (the caller addresses the device).

	const DataType::BACnetObjectPropertyReference& getPropertyReference() const;
		/// The property read.

	int encode(unsigned char invokeId, unsigned char* apdu) const;
		/// Writes the whole APDU at apdu (room for 1476 octets); the stack encoder's result.

	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Writes the APDU at offset, keeping the octets before it: the buffer (which must own its storage)
		/// then ends behind the APDU, or stays at offset + 1476 octets on failure. The length, or the failure.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId);
		/// Reads a whole request APDU: -1 for another PDU type or service, 0 for one without parameters,
		/// otherwise decodeServiceRequest() of the parameters.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length);
		/// Reads object, property and array index; the stack decoder's result.

private:
	DataType::BACnetObjectPropertyReference _reference;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadProperty_INCLUDED
