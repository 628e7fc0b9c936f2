//
// ReadPropertyAck.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"

#include "../ApduBuffer.h"
#include "DecodeSupport.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/readprop.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Pairs a property reference with its value and converts both to and from a ReadProperty
// acknowledgement. Encoding turns the value into octets first and then wraps them with the
// reference. Decoding goes the other way: the stack splits the parameters, and the object type and
// property found there select how the value octets are read.
ReadPropertyAck::ReadPropertyAck()
{
}

ReadPropertyAck::ReadPropertyAck(const DataType::BACnetObjectPropertyReference& reference, const ValueContainer& value):
	_reference(reference),
	_value(value)
{
}

const DataType::BACnetObjectPropertyReference& ReadPropertyAck::getPropertyReference() const
{
	return _reference;
}

const ValueContainer& ReadPropertyAck::getValue() const
{
	return _value;
}

int ReadPropertyAck::encode(unsigned char invokeId, unsigned char* apdu) const
{
	// The record only points to these octets, so the array has to live until rp_ack_encode_apdu
	// has copied them.
	unsigned char value[MAX_APDU];
	const int valueLength = _value.encode(value);
	if (valueLength < 0)
		return -1;
	BACnet_Read_Property_Data data{};
	_reference.get(data);
	data.application_data = value;
	data.application_data_len = valueLength;
	return rp_ack_encode_apdu(apdu, invokeId, &data);
}

int ReadPropertyAck::encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const
{
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return encode(invokeId, apdu); }, false);
}

int ReadPropertyAck::decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId, DataError* error)
{
	return decodeAck(apdu, length, SERVICE_CONFIRMED_READ_PROPERTY, invokeId,
		[&](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size, error); });
}

int ReadPropertyAck::decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError* error)
{
	BACnet_Read_Property_Data data{};
	const int result = rp_ack_decode_service_request(parameters, length, &data);
	if (result < 0)
		return result;
	// The reference is replaced before the value is decoded, so it is the new one even when the
	// value then fails.
	_reference = data;
	// The caller gets the value decoder's result, not the number of parameter octets that the
	// stack consumed.
	return decodeTypedValue(_value, data.application_data, data.application_data_len, data.object_type,
		data.object_property, data.array_index, error);
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
