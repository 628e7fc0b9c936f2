//
// Notification.h
//
// The base of every message that crosses threads.
//

#ifndef ZT_Utility_Notification_INCLUDED
#define ZT_Utility_Notification_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/Mutex.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace Utility {

class Notification: public Poco::Notification
	/// A reference-counted message between the daemon's workers: what it is for (the action), a
	/// second action (the filter of a subscription), a unique non-zero id, and optionally the queue
	/// that shall receive it as a reply or the event to signal instead.
	///
	/// The response queue and the event are never owned: the requester keeps them alive until the
	/// answer has arrived or it has stopped waiting.
{
public:
	using Ptr = Poco::AutoPtr<Notification>;

	enum ACTION: std::int32_t
		/// What a notification is for; the same values serve as subscription filters.
	{
		UNDEFINED = 0,           /// No action; as a filter: every action.
		READ = 1,
		WRITE = 2,
		ACK_WRITE = 3,
		COV_EVENT = 4,           /// A value changed; as a filter it also receives VALUE_RELIABILITY.
		DEBOUNCED_VALUE = 5,
		PULSE = 6,
		RESULT = 7,
		ACK = 8,
		SUBSCRIBE = 9,           /// Subscribe the response queue for the filter in action2.
		UNSUBSCRIBE = 10,        /// Remove such a subscription.
		ADD = 11,
		REMOVE = 12,
		ERROR = 13,
		STOP_RUNNING = 14,       /// The worker shall end its run loop.
		WHO_IS = 15,             /// A Who-Is request to the BACnet client.
		SANITY_REQUEST = 16,     /// The watchdog's liveness question.
		SANITY_RESPONSE = 17,    /// The answer to it.
		VALUE_RELIABILITY = 18,  /// A port value's reliability changed.
		DEVICE_CREATED = 19,     /// A bus scan created a device.
		PERIPHERAL_COMMAND = 20, /// A bus command.
		READ_TYPED = 21,         /// A read that also returns the polled value type.
		ACTIVATE_PUBLISHING = 22 /// Publish all current values.
	};

	Notification();
		/// Creates a notification without action, reply queue or event, with a fresh id.

	Notification(ACTION action, ACTION action2, Poco::NotificationQueue* responseQueue, Poco::Event* pEvent);
		/// Creates a notification with the given actions, reply queue and event (either may be
		/// null), with a fresh id.

	static int getNextId();
		/// Returns the next id: ids count up from 2 with two's-complement wrap and skip 0.

	std::string getActionName() const;
		/// Returns the name of the action for traces ("UNKNOWN!!" from WHO_IS on).

	ACTION action;
		/// What the notification is.

	ACTION action2;
		/// A second action; for SUBSCRIBE and UNSUBSCRIBE the filter.

	int id;
		/// Unique and never 0 until the counter wraps.

	Poco::NotificationQueue* responseQueue;
		/// The queue that shall receive this notification, or null. Not owned.

	Poco::Event* pEvent;
		/// The event to signal instead, or null. Not owned.

protected:
	~Notification() override;

	static int _lastUsedId;
	static Poco::Mutex _mutex;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_Notification_INCLUDED
