//
// NotificationCOV.h
//
// The COV trigger that served objects post on the BACnet queue.
//

#ifndef ZT_BACnetServer_NotificationCOV_INCLUDED
#define ZT_BACnetServer_NotificationCOV_INCLUDED

#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/enums.h>

#include <Poco/Notification.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Server {

class NotificationCOV: public Poco::Notification
	/// Tells the BACnet server thread that an object's COV-relevant state changed, so that it runs
	/// the stack's COV task for that object.
{
public:
	NotificationCOV(unsigned int deviceInstance, ZT::BACnet::DataType::ObjectIdentifier object, BACNET_PROPERTY_ID property);

	~NotificationCOV() override;

	std::uint32_t deviceInstance;
		/// The instance of the device that serves the object.
	ZT::BACnet::DataType::ObjectIdentifier objectIdentifier;
		/// The object whose state changed.
	BACNET_PROPERTY_ID property;
		/// The property that changed (all properties: 4194303).
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_NotificationCOV_INCLUDED
