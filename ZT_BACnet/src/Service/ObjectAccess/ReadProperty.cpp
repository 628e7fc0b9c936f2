//
// ReadProperty.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"

#include "../ApduBuffer.h"
#include "DecodeSupport.h"

#include <bacnet-stack/readprop.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Holds one property reference and converts it to and from a ReadProperty request. Encoding copies
// the reference into the stack's record, and the buffer overload wraps the raw pointer one.
// Decoding has the header checked first and then passes the octets behind it to
// decodeServiceRequest.
ReadProperty::ReadProperty()
{
}

ReadProperty::ReadProperty(const DataType::BACnetObjectPropertyReference& reference): _reference(reference)
{
}

ReadProperty::ReadProperty(const DataType::BACnetDeviceObjectPropertyReference& reference): _reference(reference)
{
}

const DataType::BACnetObjectPropertyReference& ReadProperty::getPropertyReference() const
{
	return _reference;
}

int ReadProperty::encode(unsigned char invokeId, unsigned char* apdu) const
{
	BACnet_Read_Property_Data data{};
	_reference.get(data);
	return rp_encode_apdu(apdu, invokeId, &data);
}

int ReadProperty::encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const
{
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return encode(invokeId, apdu); }, false);
}

int ReadProperty::decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId)
{
	// invokeId is already set when the service choice turns out to be another one. A request of
	// just the 4 header octets returns 0 and leaves the reference as it was.
	return decodeRequest(apdu, length, SERVICE_CONFIRMED_READ_PROPERTY, invokeId,
		[this](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size); });
}

int ReadProperty::decodeServiceRequest(const unsigned char* parameters, unsigned int length)
{
	BACnet_Read_Property_Data data{};
	const int result = rp_decode_service_request(parameters, length, &data);
	// A request the stack refuses keeps the earlier reference.
	if (result >= 0)
		_reference = data;
	return result;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
