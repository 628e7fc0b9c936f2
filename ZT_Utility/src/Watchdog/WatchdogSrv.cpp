//
// WatchdogSrv.cpp
//

#include "ZT_Utility/Watchdog/WatchdogSrv.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

WatchdogSrv::WatchdogSrv():
	_heartbeatIntervalUs(0),
	_heartbeatRunning(false)
{
}

WatchdogSrv::~WatchdogSrv()
{
}

void WatchdogSrv::setHeartbeatMs(int)
{
}

void WatchdogSrv::setGpioHeartbeat(int)
{
}

void WatchdogSrv::setGpioEnable(int)
{
}

void WatchdogSrv::setGpioActiveState(Hardware::TulGPIO::BinaryValue)
{
}

int WatchdogSrv::getHeartbeatMs() const
{
	return -1;
}

int WatchdogSrv::getGpioHeartbeat() const
{
	return -1;
}

int WatchdogSrv::getGpioEnable() const
{
	return -1;
}

Hardware::TulGPIO::BinaryValue WatchdogSrv::getGpioActiveState() const
{
	return Hardware::TulGPIO::VALUE_NONE;
}

void WatchdogSrv::init()
{
	takeHeartbeatPeriod(getHeartbeatMs());
}

void WatchdogSrv::takeHeartbeatPeriod(int heartbeatMs)
{
	// Half the period leaves the other half as margin for a late wake-up of the watchdog's thread. It is
	// reckoned in microseconds: half of a 1 ms period is no interval of zero, which would mean no heartbeat
	// at all, but a heartbeat at every tick.
	_heartbeatIntervalUs = heartbeatMs < 1 ? 0 : static_cast<Poco::Int64>(heartbeatMs) * 1000 / 2;
}

void WatchdogSrv::loading()
{
}

void WatchdogSrv::ready()
{
}

void WatchdogSrv::disable()
{
}

int WatchdogSrv::shutdown(int ms)
{
	const int result = ms >= 1 ? ms : static_cast<int>(3 * _heartbeatIntervalUs / 1000);
	_heartbeatWatch.stop();
	_heartbeatWatch.reset();
	_heartbeatRunning = false;
	return result;
}

void WatchdogSrv::makeReady()
{
	if (_heartbeatIntervalUs != 0 && !_heartbeatRunning)
	{
		_heartbeatWatch.start();
		_heartbeatRunning = true;
	}
	ready();
}

void WatchdogSrv::tick()
{
	if (_heartbeatIntervalUs == 0 || !_heartbeatRunning)
		return;
	if (_heartbeatWatch.elapsed() >= _heartbeatIntervalUs)
	{
		heartbeat();
		_heartbeatWatch.restart();
	}
}

} } } // namespace ZT::Utility::Watchdog
