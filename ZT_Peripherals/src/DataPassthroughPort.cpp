//
// DataPassthroughPort.cpp
//

#include "ZT_Peripherals/DataPassthroughPort.h"

namespace ZT {
namespace Peripherals {

// Pairs a port id with a serial address; the default constructor starts both at -1 instead.
DataPassthroughPort::DataPassthroughPort():
	idDvPort(-1),
	serialAddress(-1)
{
}

DataPassthroughPort::DataPassthroughPort(int idDvPort, int serialAddress):
	idDvPort(idDvPort),
	serialAddress(serialAddress)
{
}

} } // namespace ZT::Peripherals
