//
// NotificationPollRegister.h
//
// Adds a port to the poller or removes it.
//

#ifndef ZT_Peripherals_NotificationPollRegister_INCLUDED
#define ZT_Peripherals_NotificationPollRegister_INCLUDED

#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/Notification.h"

namespace ZT {
namespace Peripherals {

class NotificationPollRegister: public ZT::Utility::Notification
	/// A poll registration: ADD puts the port into the poller's map, REMOVE takes it out. The
	/// peripheral manager fills in the queue of the bus that serves the port before it hands the
	/// registration to the poller.
{
public:
	NotificationPollRegister();
		/// No action; every number 0, type 0, no bus queue.

	unsigned int idPort;
		/// The dv_port id.

	int maxValueAgeMs;
		/// How long a last good value stays usable after failed reads.

	unsigned int pollRateMs;
		/// The poll interval; 0 reads the port only until a first value has been published.

	int pollPriority;
		/// Kept with the port; it does not change the order of reads.

	float minDelta;
		/// The smallest numeric change that counts as a change.

	DataPortValue::ValueType valueType;
		/// The configured value type of the port.

	unsigned int engUnit;
		/// The engineering unit of the port.

	Poco::NotificationQueue* pBusQueue;
		/// The queue of the bus that serves the port; not owned.

protected:
	~NotificationPollRegister() override;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationPollRegister_INCLUDED
