//
// TulDataLink.h
//
// The base of the controller's BACnet data links.
//

#ifndef ZT_BACnet_DataLink_TulDataLink_INCLUDED
#define ZT_BACnet_DataLink_TulDataLink_INCLUDED

namespace ZT {
namespace BACnet {
namespace DataLink {

class TulDataLink
	/// The common base of the data links that the protocol stack reaches through hooks.
{
};

} } } // namespace ZT::BACnet::DataLink

#endif // ZT_BACnet_DataLink_TulDataLink_INCLUDED
