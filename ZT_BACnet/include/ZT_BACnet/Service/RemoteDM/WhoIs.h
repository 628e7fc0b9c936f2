//
// WhoIs.h
//
// The Who-Is request of device discovery.
//

#ifndef ZT_BACnet_Service_RemoteDM_WhoIs_INCLUDED
#define ZT_BACnet_Service_RemoteDM_WhoIs_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

class WhoIs
	/// The parameters of a Who-Is: the range of device instances asked to answer with an I-Am.
	/// Negative limits ask every device (no range is sent).
{
public:
	WhoIs(int low, int high);
		/// Creates a Who-Is for the devices from low to high.

	int encode(ZT::Utility::OctetBuffer& buffer) const;
		/// Makes the buffer the whole Who-Is APDU and returns its length. A result of 0 or less (a limit
		/// above the largest instance) is returned unchanged and leaves the buffer at MAX_APDU octets.
		/// Throws Poco::InvalidAccessException for a buffer that does not own its storage.

	int decode(const ZT::Utility::OctetBuffer& parameters);
		/// Reads the limits from the service parameters only (the octets after the two header octets):
		/// no parameters ask every device and give -1 for both limits. Returns the octets consumed, or a
		/// negative number for parameters that are not a Who-Is.

	int getLowLimit() const;
		/// The lowest device instance asked; negative for every device.

	int getHighLimit() const;
		/// The highest device instance asked; negative for every device.

private:
	int _low;
	int _high;
};

//
// inlines
//

inline int WhoIs::getLowLimit() const
{
	return _low;
}

inline int WhoIs::getHighLimit() const
{
	return _high;
}

} } } } // namespace ZT::BACnet::Service::RemoteDM

#endif // ZT_BACnet_Service_RemoteDM_WhoIs_INCLUDED
