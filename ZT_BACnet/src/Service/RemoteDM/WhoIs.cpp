//
// WhoIs.cpp
//

#include "ZT_BACnet/Service/RemoteDM/WhoIs.h"

#include "../ApduBuffer.h"

#include <bacnet-stack/iam_whois.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

// Holds the low and high limit of a Who-Is request and converts them to and from the stack's form.
// The two directions differ: encode writes a whole APDU, while decode takes only the parameters,
// so the caller removes the header first.
WhoIs::WhoIs(int low, int high):
	_low(low),
	_high(high)
{
}

int WhoIs::encode(ZT::Utility::OctetBuffer& buffer) const
{
	return encodeApdu(buffer, 0, [this](unsigned char* apdu) { return whois_encode_apdu(apdu, _low, _high); }, true);
}

int WhoIs::decode(const ZT::Utility::OctetBuffer& parameters)
{
	return whois_decode_service_request(parameters.begin(), static_cast<uint32_t>(parameters.size()), &_low, &_high);
}

} } } } // namespace ZT::BACnet::Service::RemoteDM
