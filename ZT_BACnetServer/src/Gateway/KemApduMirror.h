//
// KemApduMirror.h
//
// Mirrors the BACnet devices behind the power-line master's pass-through ports into the configuration.
//
#ifndef ZT_BACnetServer_Gateway_KemApduMirror_INCLUDED
#define ZT_BACnetServer_Gateway_KemApduMirror_INCLUDED

#include "Gateway/KemApduMirrorActiveCmd.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <vector>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class KemApduGatewayPoller;


class KemApduMirror
	/// Carries out the pending actions of the power-line master's gateway table: interrogates a
	/// remote device through the gateway poller (Who-Is, object list, property lists, property
	/// values) and writes it as a routed device into bn_device, bn_device_object and
	/// bn_device_object_property, or deletes objects or the device; then tells the master that the
	/// action is done. Runs on the poller's thread; one command at a time per board.
	///
	/// A device is taken with at most MAX_OBJECTS_PER_DEVICE objects: a device that lists more is
	/// refused whole (nothing written, no done message), since what it answers becomes configuration.
{
public:
	static const std::size_t MAX_OBJECTS_PER_DEVICE = 256;

	explicit KemApduMirror(KemApduGatewayPoller* poller);
	~KemApduMirror();

	static void subscribe(Poco::NotificationQueue* queue);
		/// Subscribes the queue at the peripheral manager for the gateway-table events (ADD, REMOVE).

	bool eventFromPeripheral(ZT::Utility::Notification::ACTION action, const ZT::Peripherals::DataApduGwCmd& cmd, int answerId);
		/// Takes a command or an answer (answerId: the notification id an answer carries, that of its
		/// request); true when no board has work left. An answer that is not that of the board's
		/// outstanding request (a late one, or one for another request) is ignored.

	bool expireRequests(std::int64_t timeoutMicros);
		/// Gives up the commands whose request has waited longer than the time-out (each board then
		/// turns to its next command); true when no board has work left.

	std::int64_t nextExpiry(std::int64_t timeoutMicros) const;
		/// Microseconds until the first outstanding request times out; INT64_MAX when none waits.

	bool enqueueApduRequest(KemApduMirrorActiveCmd& record, const ZT::Utility::OctetBuffer& apdu);
		/// Sends a request for the record's board through the poller; false when no bus took it.

private:
	KemApduMirror(const KemApduMirror&) = delete;
	KemApduMirror& operator=(const KemApduMirror&) = delete;

	KemApduMirrorActiveCmd* findRecord(const ZT::Peripherals::DataPassthroughPort& port);
	void handleCmd(const ZT::Peripherals::DataApduGwCmd& cmd);
	bool startNextCmd(KemApduMirrorActiveCmd& record);
	void handleResponse(KemApduMirrorActiveCmd& record, const ZT::Peripherals::DataApduGwCmd& cmd);
	KemApduMirrorActiveCmd* findWaitingRecord(const ZT::Peripherals::DataApduGwCmd& cmd, int answerId, bool checkApdu);
	bool handleResponseIAm(KemApduMirrorActiveCmd& record, const ZT::Utility::OctetBuffer& apdu);
	bool handleResponseGetObjectList(KemApduMirrorActiveCmd& record, const ZT::Utility::OctetBuffer& apdu);
	bool handleResponseGetPropertyList(KemApduMirrorActiveCmd& record, const ZT::Utility::OctetBuffer& apdu);
	bool handleResponseGetProperties(KemApduMirrorActiveCmd& record, const ZT::Utility::OctetBuffer& apdu);
	bool requestProperty(KemApduMirrorActiveCmd& record, BACNET_PROPERTY_ID property, int state);
	bool requestObjectList(KemApduMirrorActiveCmd& record);
	bool requestPropertyList(KemApduMirrorActiveCmd& record);
	bool requestPropertyValues(KemApduMirrorActiveCmd& record);
	bool nextObject(KemApduMirrorActiveCmd& record);
	void done(KemApduMirrorActiveCmd& record);
	void handleFail(KemApduMirrorActiveCmd* pRecord);
	bool allIdle() const;

	std::vector<KemApduMirrorActiveCmd> _records;
	KemApduGatewayPoller* _pPoller;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_KemApduMirror_INCLUDED
