//
// DataPassthroughPort.h
//
// A pass-through port of the power-line master with the board behind it.
//

#ifndef ZT_Peripherals_DataPassthroughPort_INCLUDED
#define ZT_Peripherals_DataPassthroughPort_INCLUDED

namespace ZT {
namespace Peripherals {

struct DataPassthroughPort
	/// The port through which APDUs reach a device behind the power-line master, and the serial
	/// address of the plug-in board that serves the device; -1 and -1 when unknown.
{
	DataPassthroughPort();
		/// Unknown: both -1.

	DataPassthroughPort(int idDvPort, int serialAddress);

	int idDvPort;
		/// The dv_port id of the master's pass-through port.

	int serialAddress;
		/// The plug-in board's serial address, 1 to 3.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_DataPassthroughPort_INCLUDED
