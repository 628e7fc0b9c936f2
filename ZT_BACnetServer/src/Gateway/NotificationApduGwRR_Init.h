//
// NotificationApduGwRR_Init.h
//
// Starts or stops the collection of a remote log buffer.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwRR_Init_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwRR_Init_INCLUDED

#include <Poco/Notification.h>
#include <Poco/Timestamp.h>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwRR_Init: public Poco::Notification
	/// Tells the gateway poller from which time on the records of a remote log buffer are to be
	/// collected; time 0 without startNow stops the collection.
{
public:
	NotificationApduGwRR_Init(int id, const Poco::Timestamp& refTime, bool startNow);

	int id;
		/// The log buffer's bn_device_object_property row.
	Poco::Timestamp refTime;
		/// The time of the newest record already held.
	bool startNow;
		/// Ask at once instead of after the poll period.

protected:
	~NotificationApduGwRR_Init() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwRR_Init_INCLUDED
