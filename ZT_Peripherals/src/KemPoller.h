//
// KemPoller.h
//
// The worker that reads polled ports and publishes their changes.
//

#ifndef ZT_Peripherals_KemPoller_INCLUDED
#define ZT_Peripherals_KemPoller_INCLUDED

#include "ZT_Peripherals/DataPortValueWithId.h"
#include "ZT_Peripherals/ValueReliability.h"

#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Clock.h>
#include <Poco/NotificationQueue.h>
#include <Poco/RWLock.h>

#include <set>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace Peripherals {

class NotificationPollRegister;
class NotificationPortValue;

class KemPoller: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Poll Manager": reads the polled ports at their rates through the queues of
	/// their bus managers (a READ whose answer comes back as RESULT, at most one per port in
	/// flight), keeps the last good value of each, decides when a new value is a change (beyond
	/// the port's minimum delta) and publishes changes as COV_EVENT to its subscribers.
	///
	/// Bit-field ports (descendants) are cut out of the values of their polled parents: they are
	/// published with their parent's changes and served from the parent's value. The cache of last
	/// good values is read by other threads (getLastGoodValue, getPolledValueType) under a
	/// read/write lock; everything else runs on the poller's thread. READ and READ_TYPED routed to
	/// the poller are answered from the cache, WRITEs of polled ports are forwarded to the bus and
	/// taken as the port's new value.
	///
	/// The thread sleeps in its queue until the earliest due port; no timer thread is used.
{
public:
	struct DataPortToPoll
		/// One polled port; times are microseconds of Poco::Clock.
	{
		DataPortToPoll();
			/// A look-up key: no rate, state 2.

		int maxValueAgeMs;
			/// How long the last good value stays usable after failed reads.

		long long pollRateMicros;
			/// The poll interval; 0 reads only until a first value has been published.

		int pollPriority;
			/// Kept; it does not change the order of reads.

		float minDelta;
			/// The smallest numeric change that counts; negative until the first value was evaluated.

		int engUnit;
			/// Kept; the poller does not use it.

		Poco::NotificationQueue* pBusQueue;
			/// The queue of the bus that serves the port.

		Poco::Clock lastPollClock;
			/// When the last READ was sent.

		Poco::Clock lastGoodValueClock;
			/// When the last good (non-error) value arrived.

		DataPortValue lastGoodValue;
			/// The last good value; null with the configured type until one arrives.

		DataPortValue lastPublishedValue;
			/// The value last published as a change.

		unsigned int pendingReads;
			/// 0: no read outstanding; 1 after a READ was sent, plus one per poll slot that passed
			/// since, up to 200.

		unsigned int pendingNotificationId;
			/// The id of the outstanding READ, 0 if none.

		int pollState;
			/// 0 the last reading was good; 1 it failed and the last good value is still used;
			/// 2 no usable value.

		unsigned int lastFailure;
			/// The reliability of the last failed reading, 0 while none failed: what a port without a good
			/// value reads with.

		std::vector<unsigned int> descendantPortIds;
			/// The bit-field ports registered under this port.
	};

	struct DataDescendantPort
		/// A bit-field port cut out of the value of its parent.
	{
		DataDescendantPort();

		unsigned int idPortParent;
			/// The port under which it was registered.

		ZT::Utility::OctetBuffer bitMask;
			/// The field's bits over the octets of the parent's value that hold it.

		DataPortValue::ValueType valueType;
			/// The field's configured value type.

		unsigned int firstOctet;
			/// Where the mask starts in the parent's register: the octet of the field's first bit.

		unsigned int registerSize;
			/// The octets of the parent's register, most significant first, over which the bit
			/// offset counts.
	};

	KemPoller(int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker of the controller on queue (owned by the caller) with a copy of the
		/// subscribers, if any.

	~KemPoller() override;

	void run() override;
		/// Registers the controller's polled ports through the peripheral manager, reports the
		/// worker as started, then polls and serves the queue until STOP_RUNNING.

	int getLastGoodValue(int idPort, DataPortValue& out, Poco::Clock* pClock);
		/// Copies the cached value of a polled port, or the field of a bit-field port cut from its
		/// parent's value, and when pClock is given the time the value was asked for. Returns the
		/// state (0, 1 or 2, see pollState); without a usable value out is an error value with
		/// reliability 7. A port the poller does not serve gives 3. Any thread.

	DataPortValue::ValueType getPolledValueType(int idPort, bool& found);
		/// The type of a polled port's last good value, or a bit-field port's configured type;
		/// found false and type 0 for other ports. Any thread.

private:
	KemPoller(const KemPoller&) = delete;
	KemPoller& operator=(const KemPoller&) = delete;

	using PortMap = std::unordered_map<unsigned int, DataPortToPoll>;
	using DescendantMap = std::unordered_map<unsigned int, DataDescendantPort>;

	bool handlePollerNotification(Poco::AutoPtr<Poco::Notification> pNf);
		/// Dispatches one notification; true when the worker shall stop.

	void dbGetAndInitPolledPorts();
		/// Registers every polled port of the controller through the peripheral manager.

	bool addPolling(const NotificationPollRegister& registration);
		/// Adds a port, due at once; false when it is polled already.

	bool removePolling(const NotificationPollRegister& registration);
		/// Removes a port and its bit-field ports; false when it is not polled.

	void poll(unsigned int idPort, DataPortToPoll& port);
		/// Sends one READ, or counts a slot in which the read was still outstanding.

	void pollAndUpdateWaitTime();
		/// Polls every due port and recomputes the wait time.

	void updateWaitTime();
		/// After a notification: takes off the time waited, or polls when the wait is over.

	void evaluateNewValue(unsigned int notificationId, const DataPortValueWithId& value, bool fromDebounce, bool doNotPublish);
		/// Takes a new value of a polled port and publishes it when it is a change.

	void enqueueValueChangeEvent(const DataPortValueWithId& value) const;
		/// Publishes one value as COV_EVENT.

	void enqueueReliabilityChange(unsigned int idPort, ValueReliability reliability) const;
		/// Publishes the port's new reliability as VALUE_RELIABILITY (an unsigned value).

	void publishAllLastGoodValues() const;
		/// Publishes the last published value of every polled port.

	void getDescendantPorts(unsigned int idPort, int bitOffsetBase, std::set<unsigned int>& walked);
		/// Registers the bit-field ports under a port; rows that cannot be served are reported on
		/// the console and left out.

	void removeDescendantPorts(unsigned int idPort);
		/// Removes the bit-field ports registered under a port.

	void evaluateDescendantValues(const DataPortToPoll& port, const DataPortValue& previousValue, bool doNotPublish);
		/// Publishes the bit-field ports whose fields differ between the previous and the newly
		/// published value.

	void enqueueLastGoodValue(NotificationPortValue& request);
		/// Answers a READ from the cache.

	void enqueuePolledValueType(NotificationPortValue& request);
		/// Answers a READ_TYPED with the polled value type.

	void writePorts(const NotificationPortValue& request);
		/// Forwards the values of polled ports to their buses and takes them as new values.

	static bool cutField(const DataPortValue& value, const DataDescendantPort& descendant, ZT::Utility::OctetBuffer& field);
		/// The masked octets of the value that hold the descendant's field, taken from the value
		/// laid out as the parent's register (as a read of the field on the bus sees it); false
		/// when the value has none.

	static void setFieldValue(const ZT::Utility::OctetBuffer& field, const ZT::Utility::OctetBuffer& mask,
		DataPortValue::ValueType type, DataPortValue& out);
		/// Right-aligns a cut field and decodes it as the type.

	int _controllerId;
	PortMap _portsToPoll;
	DescendantMap _descendantPorts;
	Poco::RWLock _lock;
		/// Guards both maps: the poller's thread writes under it, other threads read under it.
	long _waitTime;
		/// How long run() waits for the next notification, in milliseconds; -1 without limit.
	Poco::Clock _lastWakeClock;
		/// When the current wait began.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemPoller_INCLUDED
