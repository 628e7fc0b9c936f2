//
// DataApduGwCmd.cpp
//

#include "ZT_Peripherals/DataApduGwCmd.h"

namespace ZT {
namespace Peripherals {

// Builds a command from its action alone; the three other fields start at -1.
DataApduGwCmd::DataApduGwCmd(Action action):
	action(action),
	deviceInstance(-1),
	macAddress(-1),
	requestKey(-1)
{
}

} } // namespace ZT::Peripherals
