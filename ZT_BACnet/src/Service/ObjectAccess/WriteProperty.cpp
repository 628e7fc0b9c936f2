//
// WriteProperty.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/WriteProperty.h"

#include "../ApduBuffer.h"

#include <bacnet-stack/writeprop.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Encodes a write supplied by the caller as a WriteProperty request with the given invoke id; the
// write is passed in with each call, so nothing has to be set up first.
WriteProperty::WriteProperty()
{
}

int WriteProperty::encode(const DataWriteProperty& write, unsigned char invokeId, ZT::Utility::OctetBuffer& buffer,
	unsigned int offset) const
{
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return wp_encode_apdu(apdu, invokeId, &write.record()); },
		true);
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
