//
// TulDevPort.cpp
//

#include "Bus/TulDevPort.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

// Sets a device up as closed and treats each negative _fd, failure codes included, as not open.
TulDevPort::TulDevPort(unsigned int idDvBus, int startByte)
	: _startByte(startByte)
	, _idDvBus(idDvBus)
	, _fd(-1)
{
}

TulDevPort::~TulDevPort()
{
}

bool TulDevPort::isOpen() const
{
	return _fd >= 0;
}

} } } // namespace ZT::Peripherals::Bus
