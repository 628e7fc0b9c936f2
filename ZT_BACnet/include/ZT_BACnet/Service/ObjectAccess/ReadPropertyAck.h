//
// ReadPropertyAck.h
//
// The acknowledgement of a ReadProperty request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadPropertyAck_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadPropertyAck_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadPropertyAck
	/// A ReadProperty acknowledgement: the property read and its value, typed by the property catalogue.
{
public:
	ReadPropertyAck();
		/// Creates an acknowledgement of the default reference with a NULL value, to be filled by decode().

	ReadPropertyAck(const DataType::BACnetObjectPropertyReference& reference, const ValueContainer& value);
		/// Creates the acknowledgement of the property with the value.

	const DataType::BACnetObjectPropertyReference& getPropertyReference() const;
		/// The property read.

	const ValueContainer& getValue() const;
		/// The value read.

	int encode(unsigned char invokeId, unsigned char* apdu) const;
		/// Writes the whole APDU at apdu (room for 1476 octets); the stack encoder's result, or -1 when the
		/// value does not encode.

	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Writes the APDU at offset, keeping the octets before it.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId, DataError* error);
		/// Reads a whole acknowledgement APDU: -1 for another PDU type or service, 0 for one without
		/// parameters, otherwise decodeServiceRequest() of the parameters. The invoke id is stored when
		/// invokeId is not null.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError* error);
		/// Reads the property and decodes its value with the catalogue's descriptor of that property. A
		/// negative result of the stack is returned as it is; otherwise the value decoder's result, with
		/// its error in error (when not null).

private:
	DataType::BACnetObjectPropertyReference _reference;
	ValueContainer _value;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadPropertyAck_INCLUDED
