//
// BaseBoardReset.h
//
// The reset line of the power-line modules.
//

#ifndef ZT_Tools_BaseBoardReset_INCLUDED
#define ZT_Tools_BaseBoardReset_INCLUDED

namespace ZT {
namespace Tools {
namespace BbSocket {

bool resetKovra();
	/// Pulses the modules' shared reset line high, low for 10 ms, and high again, waiting 3 s after
	/// each high; the pin must be an exported output. True when all three level changes succeeded.

bool setKovraResetLineHigh();
	/// Makes the reset line an output driven high, then waits 3 s for the modules to start. A pin
	/// already exported is left as it is. True on success or when it was exported already.

} } } // namespace ZT::Tools::BbSocket

#endif // ZT_Tools_BaseBoardReset_INCLUDED
