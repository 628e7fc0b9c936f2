//
// ApduBuffer.cpp
//

#include "ApduBuffer.h"

#include <bacnet-stack/config.h>

namespace ZT {
namespace BACnet {
namespace Service {

int encodeApdu(ZT::Utility::OctetBuffer& buffer, unsigned int offset, const ApduEncoder& encoder,
	bool zeroIsFailure)
{
	// Whatever lies behind offset is overwritten or cut, so only the octets before it need to survive.
	buffer.resize(offset + MAX_APDU, offset > 0);
	const int length = encoder(buffer.begin() + offset);
	if (length < 0 || (length == 0 && zeroIsFailure))
		return length;
	buffer.resize(offset + static_cast<unsigned int>(length), true);
	return length;
}

} } } // namespace ZT::BACnet::Service
