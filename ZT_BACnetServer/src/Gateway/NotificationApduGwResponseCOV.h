//
// NotificationApduGwResponseCOV.h
//
// A new value read from, or written to, a device behind the APDU gateway.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwResponseCOV_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwResponseCOV_INCLUDED

#include "Gateway/NotificationApduGwResponse.h"
#include "ZT_Utility/OctetBuffer.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwResponseCOV: public NotificationApduGwResponse
	/// The encoded value of a property (or the encoded records of a log buffer) that changed.
{
public:
	NotificationApduGwResponseCOV(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef,
		const ZT::Utility::OctetBuffer& value, unsigned char priority);

	ZT::Utility::OctetBuffer value;
		/// The application-tagged value octets.
	unsigned char priority;
		/// The write priority when the value comes from an acknowledged write, else 0.

protected:
	~NotificationApduGwResponseCOV() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwResponseCOV_INCLUDED
