//
// NotificationKovra.h
//
// A native register request to the power-line master.
//

#ifndef ZT_Peripherals_NotificationKovra_INCLUDED
#define ZT_Peripherals_NotificationKovra_INCLUDED

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace Peripherals {

class NotificationKovra: public ZT::Utility::Notification
	/// Reads or writes a local register of a plug-in board behind the power-line master; the
	/// master looks the board up in its gateway table and answers through the event or the reply
	/// queue.
{
public:
	NotificationKovra();
		/// Calls init(); register, offset and count are 0.

	void init();
		/// Command 0, no device, no MAC address, no serial address, no data; register, offset and
		/// count are left as they are.

	int command;
		/// 0 reads, 1 writes a local register; the master ignores other values.

	int deviceInstance;
	long long macAddress;
		/// The target device, -1 when not given.

	int serialAddress;
		/// The board's serial address, filled from the gateway table.

	int registerNr;
	int offset;
	int count;
		/// Register number, start and length of the access.

	ZT::Utility::OctetBuffer data;
		/// The octets read or to write; on failure the negative result as a 4-octet number.

protected:
	~NotificationKovra() override;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationKovra_INCLUDED
