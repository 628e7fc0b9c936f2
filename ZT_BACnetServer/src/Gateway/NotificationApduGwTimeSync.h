//
// NotificationApduGwTimeSync.h
//
// A time synchronisation for a device behind the APDU gateway.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwTimeSync_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwTimeSync_INCLUDED

#include "ZT_Peripherals/DataApduGwTimeSync.h"

#include <Poco/Notification.h>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwTimeSync: public Poco::Notification
	/// Carries a time for a remote device from the BACnet server thread to the gateway poller; the
	/// capture time is the moment the notification was built.
{
public:
	NotificationApduGwTimeSync(int idDvBus, unsigned int deviceInstance, const Poco::Timestamp& time, bool utc);

	int idDvBus;
		/// The bus of the device's gateway.
	unsigned int deviceInstance;
		/// The remote device.
	ZT::Peripherals::DataApduGwTimeSync timeSync;
		/// The time, the UTC flag and the capture time.

protected:
	~NotificationApduGwTimeSync() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwTimeSync_INCLUDED
