//
// NotificationApduGw.h
//
// An APDU-gateway command or answer between threads.
//

#ifndef ZT_Peripherals_NotificationApduGw_INCLUDED
#define ZT_Peripherals_NotificationApduGw_INCLUDED

#include "ZT_Peripherals/DataApduGwCmd.h"

#include "ZT_Utility/Notification.h"

namespace ZT {
namespace Peripherals {

class NotificationApduGw: public ZT::Utility::Notification
	/// Carries a DataApduGwCmd: requests of the BACnet side's gateway (ACK_WRITE, routed to the bus
	/// of the pass-through port), the power-line master's answers (RESULT or ERROR) and its
	/// gateway-table mirror commands (ADD, REMOVE).
{
public:
	explicit NotificationApduGw(DataApduGwCmd::Action action);
		/// No notification action yet; the command with the given action.

	DataApduGwCmd cmd;

protected:
	~NotificationApduGw() override;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationApduGw_INCLUDED
