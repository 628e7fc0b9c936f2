//
// ApduBuffer.h
//
// The buffer rule the service records share when they encode an APDU into an OctetBuffer.
//

#ifndef ZT_BACnet_Service_ApduBuffer_INCLUDED
#define ZT_BACnet_Service_ApduBuffer_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <functional>

namespace ZT {
namespace BACnet {
namespace Service {

using ApduEncoder = std::function<int(unsigned char* apdu)>;
	/// Writes one APDU at the given place, at most MAX_APDU octets; returns its length, or a failure result.

int encodeApdu(ZT::Utility::OctetBuffer& buffer, unsigned int offset, const ApduEncoder& encoder,
	bool zeroIsFailure);
	/// Grows the buffer to offset + MAX_APDU octets (keeping the octets before offset), lets the encoder write
	/// at offset and cuts the buffer to offset + the APDU's length, which is returned. A negative result, or 0
	/// when zeroIsFailure is set, is returned unchanged and leaves the buffer at offset + MAX_APDU octets.
	/// A buffer that does not own its storage throws Poco::InvalidAccessException.

} } } // namespace ZT::BACnet::Service

#endif // ZT_BACnet_Service_ApduBuffer_INCLUDED
