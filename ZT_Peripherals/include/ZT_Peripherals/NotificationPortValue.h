//
// NotificationPortValue.h
//
// Port values read, to be written, or published.
//

#ifndef ZT_Peripherals_NotificationPortValue_INCLUDED
#define ZT_Peripherals_NotificationPortValue_INCLUDED

#include "ZT_Peripherals/DataPortValueWithId.h"

#include "ZT_Utility/Notification.h"

#include <Poco/Clock.h>

#include <vector>

namespace ZT {
namespace Peripherals {

class NotificationPortValue: public ZT::Utility::Notification
	/// A list of port values: a READ or READ_TYPED asks for the current values (answered as
	/// RESULT or ERROR through the event or the reply queue), a WRITE carries values to write,
	/// COV_EVENT, DEBOUNCED_VALUE and PULSE publish changes. Routing looks at the first value only.
{
public:
	using Ptr = Poco::AutoPtr<NotificationPortValue>;

	NotificationPortValue();
		/// No action, no values, all flags clear; the time stamp is now.

	std::vector<DataPortValueWithId> ports;
		/// The values with their port ids.

	bool failed;
		/// Set when the request could not be served (no route, or the read failed).

	Poco::Clock timeStamp;
		/// When the values were sampled; producers may renew it.

	bool internalRead;
		/// Set on a READ that the bus side issues by itself: its values are published as COV_EVENT
		/// instead of being answered.

	bool doNotPublish;
		/// Set on a WRITE whose value the poller shall take without publishing it.

protected:
	~NotificationPortValue() override;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationPortValue_INCLUDED
