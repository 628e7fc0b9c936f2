//
// DataApduGwCmd.h
//
// A command or answer of the APDU gateway.
//

#ifndef ZT_Peripherals_DataApduGwCmd_INCLUDED
#define ZT_Peripherals_DataApduGwCmd_INCLUDED

#include "ZT_Peripherals/DataPassthroughPort.h"

#include "ZT_Utility/OctetBuffer.h"

#include <cstdint>

namespace ZT {
namespace Peripherals {

struct DataApduGwCmd
	/// What the BACnet side's APDU gateway and the power-line master exchange about a BACnet device
	/// behind a pass-through port: the device (by instance or MAC address), the port and board, a
	/// key of the sender returned unchanged, and the payload.
{
	enum Action: std::int32_t
	{
		GW_TABLE_ACTION_1 = 1,   /// Pending actions of a gateway-table row, sent to the device mirror.
		GW_TABLE_ACTION_2 = 2,
		GW_TABLE_ACTION_3 = 3,
		GW_TABLE_ACTION_4 = 4,
		APDU_REQUEST = 5,        /// An APDU that expects an answer; also the action of the answers.
		GW_TABLE_ACTION_DONE = 6,/// The mirror did a table action; payload: that action in one octet.
		APDU_REQUEST_10 = 10,    /// Sent like APDU_REQUEST.
		TIME_SYNC = 11           /// Payload: the 17-octet DataApduGwTimeSync form.
	};

	explicit DataApduGwCmd(Action action);
		/// That action, every number -1, an empty payload.

	Action action;

	int deviceInstance;
		/// The remote device instance (22 bits), -1 when the MAC address names the target.

	long long macAddress;
		/// The remote device's MAC address from the gateway table, -1 when the instance names it.

	DataPassthroughPort passthroughPort;
		/// The master's pass-through port and the board's serial address.

	int requestKey;
		/// The sender's key, returned unchanged in the answer; -1 when unused.

	ZT::Utility::OctetBuffer payload;
		/// The bare APDU, the time-synchronisation form, or one octet.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_DataApduGwCmd_INCLUDED
