//
// IAm.cpp
//

#include "ZT_BACnet/Service/RemoteDM/IAm.h"

#include "../ApduBuffer.h"

#include <bacnet-stack/iam_whois.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

// Carries what a device announces about itself and converts it to and from an I-Am message. Only
// the instance number of the identifier is encoded, and decoding adds the device object type
// again.
IAm::IAm():
	_deviceIdentifier(0),
	_maxApduLengthAccepted(0),
	_segmentationSupported(SEGMENTATION_NONE),
	_vendorIdentifier(0)
{
}

int IAm::encode(ZT::Utility::OctetBuffer& buffer) const
{
	return encodeApdu(buffer, 0, [this](unsigned char* apdu) {
		return iam_encode_apdu(apdu, _deviceIdentifier.getInstance(), _maxApduLengthAccepted, _segmentationSupported,
			_vendorIdentifier);
	}, false);
}

int IAm::decode(const ZT::Utility::OctetBuffer& apdu)
{
	// Two octets are header, the PDU type and the service choice, and at least two more must
	// follow.
	if (apdu.size() <= 3 || apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST || apdu[1] != SERVICE_UNCONFIRMED_I_AM)
		return -1;
	uint32_t instance = 0;
	const int length = iam_decode_service_request(apdu.begin() + 2, static_cast<uint32_t>(apdu.size() - 2), &instance,
		&_maxApduLengthAccepted, &_segmentationSupported, &_vendorIdentifier);
	if (length < 0)
		return length;
	_deviceIdentifier = DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance);
	// The two header octets are added back: 12 octets of parameters give 14.
	return length + 2;
}

} } } } // namespace ZT::BACnet::Service::RemoteDM
