//
// SerialPortTest.h
//
// The serial-port test that zt-bbsocket runs.
//

#ifndef ZT_Tools_SerialPortTest_INCLUDED
#define ZT_Tools_SerialPortTest_INCLUDED

namespace ZT {
namespace Tools {
namespace BbSocket {

void TestSerialPort();
	/// Writes a pass-through test frame to descriptor 1 (standard output, connected to the serial
	/// line by whoever starts the tool), waits a second and shows what came back on the same
	/// descriptor. The answer is not judged.

} } } // namespace ZT::Tools::BbSocket

#endif // ZT_Tools_SerialPortTest_INCLUDED
