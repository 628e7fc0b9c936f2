//
// IAm.h
//
// The I-Am announcement of device discovery.
//

#ifndef ZT_BACnet_Service_RemoteDM_IAm_INCLUDED
#define ZT_BACnet_Service_RemoteDM_IAm_INCLUDED

#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/enums.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

class IAm
	/// The parameters of an I-Am: the device object of the announcing device, the largest APDU it
	/// accepts, the segmentation it supports and its vendor identifier.
{
public:
	IAm();
		/// Creates an I-Am of device identifier 0, maximum APDU length 0, no segmentation and vendor 0.

	int encode(ZT::Utility::OctetBuffer& buffer) const;
		/// Makes the buffer the whole I-Am APDU and returns its length. A negative result (an instance above
		/// the largest one, an unknown segmentation) is returned unchanged and leaves the buffer at MAX_APDU
		/// octets. Throws Poco::InvalidAccessException for a buffer that does not own its storage.

	int decode(const ZT::Utility::OctetBuffer& apdu);
		/// Reads a whole I-Am APDU, header included; returns its length. -1 for a buffer of three octets or
		/// less or one that is not an I-Am; a negative result of the parameters' decoding is passed on.

	const DataType::ObjectIdentifier& getDeviceIdentifier() const;
		/// The announcing device's object (type Device after decoding).

	void setDeviceIdentifier(const DataType::ObjectIdentifier& deviceIdentifier);
		/// Sets the device object; its instance is what encode() sends.

	unsigned int getMaxApduLengthAccepted() const;
		/// The largest APDU the device accepts.

	void setMaxApduLengthAccepted(unsigned int maxApduLengthAccepted);

	BACNET_SEGMENTATION getSegmentationSupported() const;
		/// The segmentation the device supports.

	void setSegmentationSupported(BACNET_SEGMENTATION segmentationSupported);

	std::uint16_t getVendorIdentifier() const;
		/// The device's vendor identifier.

	void setVendorIdentifier(std::uint16_t vendorIdentifier);

private:
	DataType::ObjectIdentifier _deviceIdentifier;
	unsigned int _maxApduLengthAccepted;
	BACNET_SEGMENTATION _segmentationSupported;
	std::uint16_t _vendorIdentifier;
};

//
// inlines
//

inline const DataType::ObjectIdentifier& IAm::getDeviceIdentifier() const
{
	return _deviceIdentifier;
}

inline void IAm::setDeviceIdentifier(const DataType::ObjectIdentifier& deviceIdentifier)
{
	_deviceIdentifier = deviceIdentifier;
}

inline unsigned int IAm::getMaxApduLengthAccepted() const
{
	return _maxApduLengthAccepted;
}

inline void IAm::setMaxApduLengthAccepted(unsigned int maxApduLengthAccepted)
{
	_maxApduLengthAccepted = maxApduLengthAccepted;
}

inline BACNET_SEGMENTATION IAm::getSegmentationSupported() const
{
	return _segmentationSupported;
}

inline void IAm::setSegmentationSupported(BACNET_SEGMENTATION segmentationSupported)
{
	_segmentationSupported = segmentationSupported;
}

inline std::uint16_t IAm::getVendorIdentifier() const
{
	return _vendorIdentifier;
}

inline void IAm::setVendorIdentifier(std::uint16_t vendorIdentifier)
{
	_vendorIdentifier = vendorIdentifier;
}

} } } } // namespace ZT::BACnet::Service::RemoteDM

#endif // ZT_BACnet_Service_RemoteDM_IAm_INCLUDED
