//
// DecodeSupport.h
//
// What the object-access records share when they decode an APDU: the header checks and the typed value.
//

#ifndef ZT_BACnet_Service_ObjectAccess_DecodeSupport_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_DecodeSupport_INCLUDED



#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <cstdint>
#include <functional>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

/// Octets before the parameters of an unsegmented confirmed request and of a complex acknowledgement.
const unsigned int REQUEST_HEADER = 4;
const unsigned int ACK_HEADER = 3;

/// The first octet of an unsegmented confirmed request and of an unsegmented complex acknowledgement.
const unsigned char CONFIRMED_REQUEST = 0x00;
const unsigned char COMPLEX_ACK = 0x30;

inline int decodeRequest(const unsigned char* apdu, unsigned int length, unsigned char service,
	unsigned char& invokeId, const std::function<int(const unsigned char*, unsigned int)>& parameters)
	/// -1 for no APDU or another first octet or service choice, 0 for a request without parameters, otherwise
	/// what the parameter decoder gives for the octets behind the header. A header cut short is -1: its
	/// service choice cannot be told.
{
	if (!apdu || length < 1 || apdu[0] != CONFIRMED_REQUEST || length < REQUEST_HEADER)
		return -1;
	invokeId = apdu[2];
	if (apdu[3] != service)
		return -1;
	if (length == REQUEST_HEADER)
		return 0;
	return parameters(apdu + REQUEST_HEADER, length - REQUEST_HEADER);
}

inline int decodeAck(const unsigned char* apdu, unsigned int length, unsigned char service, unsigned char* invokeId,
	const std::function<int(const unsigned char*, unsigned int)>& parameters)
	/// The same for a complex acknowledgement; the invoke id is stored when invokeId is not null.
{
	if (!apdu || length < 1 || apdu[0] != COMPLEX_ACK || length < ACK_HEADER)
		return -1;
	if (invokeId)
		*invokeId = apdu[1];
	if (apdu[2] != service)
		return -1;
	if (length == ACK_HEADER)
		return 0;
	return parameters(apdu + ACK_HEADER, length - ACK_HEADER);
}

inline int decodeTypedValue(ValueContainer& value, const unsigned char* octets, int length, BACNET_OBJECT_TYPE objectType,
	BACNET_PROPERTY_ID property, uint32_t arrayIndex, DataError* error)
	/// Decodes the value octets of an acknowledgement with the catalogue's descriptor of the object type's
	/// property; the decoder's error goes to error when it is not null. The decoder's result.
{
	DataError local;
	DataError& target = error ? *error : local;
	DataErrorRef reported(target.errorClass, target.errorCode);
	return value.decode(octets, length, 0, objectType, property, static_cast<int>(arrayIndex), reported);
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_DecodeSupport_INCLUDED
