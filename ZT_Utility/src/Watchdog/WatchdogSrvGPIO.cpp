//
// WatchdogSrvGPIO.cpp
//

#include "ZT_Utility/Watchdog/WatchdogSrvGPIO.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>

#include <iostream>

namespace ZT {
namespace Utility {
namespace Watchdog {

using Hardware::TulGPIO;

namespace {

void makeOutput(int pin)
	// A fresh export resets what an earlier run of the daemon left on the line.
{
	TulGPIO gpio(static_cast<unsigned int>(pin));
	gpio.unexportPin();
	gpio.exportPin();
	gpio.setDirection(TulGPIO::OUTPUT);
}

void setPin(int pin, TulGPIO::BinaryValue value)
{
	TulGPIO(static_cast<unsigned int>(pin)).setValue(value);
}

} // namespace

// The setters just store their values, so pins, period and active state must be set before init()
// uses them; -1 stands for a pin not yet given.
WatchdogSrvGPIO::WatchdogSrvGPIO():
	_heartbeatMs(0),
	_gpioHeartbeat(-1),
	_gpioEnable(-1),
	_activeState(TulGPIO::VALUE_NONE),
	_heartbeatLevel(TulGPIO::LOW)
{
	std::cout << "CALLING WatchDogSrvGPIO::WatchDogSrvGPIO() " << _gpioHeartbeat << std::endl;
}

WatchdogSrvGPIO::~WatchdogSrvGPIO()
{
	std::cout << "CALLING WatchDogSrvGPIO::~WatchDogSrvGPIO() " << _gpioHeartbeat << std::endl;
	disable();
}

void WatchdogSrvGPIO::setHeartbeatMs(int ms)
{
	_heartbeatMs = ms;
}

void WatchdogSrvGPIO::setGpioHeartbeat(int pin)
{
	_gpioHeartbeat = pin;
}

void WatchdogSrvGPIO::setGpioEnable(int pin)
{
	_gpioEnable = pin;
}

void WatchdogSrvGPIO::setGpioActiveState(TulGPIO::BinaryValue state)
{
	_activeState = state;
}

// WatchdogSrv::init() reads the period through this override: 500 ms becomes a heartbeat interval
// of 250000 microseconds, and 0 means no heartbeat.
int WatchdogSrvGPIO::getHeartbeatMs() const
{
	return _heartbeatMs;
}

int WatchdogSrvGPIO::getGpioHeartbeat() const
{
	return _gpioHeartbeat;
}

int WatchdogSrvGPIO::getGpioEnable() const
{
	return _gpioEnable;
}

TulGPIO::BinaryValue WatchdogSrvGPIO::getGpioActiveState() const
{
	return _activeState;
}

void WatchdogSrvGPIO::init()
{
	WatchdogSrv::init();
	makeOutput(_gpioEnable);
	if (_heartbeatMs > 0)
	{
		makeOutput(_gpioHeartbeat);
		// Driving the line to the remembered level keeps the two in step, so the first heartbeat
		// is a real edge from LOW to HIGH.
		setPin(_gpioHeartbeat, _heartbeatLevel);
		std::cout << LogHelper::timeStamp(false) << " INIT HB-GPIO " << _gpioHeartbeat << " to " << _heartbeatLevel << std::endl;
	}
}

void WatchdogSrvGPIO::ready()
{
	// Without a heartbeat period the active level on the enable line is the shutdown action
	// itself, so it must not be set here.
	if (_heartbeatMs > 0)
	{
		setPin(_gpioEnable, _activeState);
		std::cout << LogHelper::timeStamp(false) << " READY Enable-GPIO " << _gpioEnable << " set to " << _activeState << std::endl;
	}
}

void WatchdogSrvGPIO::disable()
{
	TulGPIO enable(static_cast<unsigned int>(_gpioEnable));
	// An active state of HIGH gives LOW; any other value, VALUE_NONE included, gives HIGH.
	enable.setValue(_activeState == TulGPIO::HIGH ? TulGPIO::LOW : TulGPIO::HIGH);
	TulGPIO::BinaryValue readBack = TulGPIO::VALUE_NONE;
	// The level is read back before the line is unexported, so the log shows what the pin reports
	// and not what was asked for.
	enable.getValue(readBack);
	std::cout << LogHelper::timeStamp(false) << " DISABLE Enable-GPIO " << _gpioEnable << " set to " << readBack << std::endl;
	enable.unexportPin();
	if (_heartbeatMs > 0)
		TulGPIO(static_cast<unsigned int>(_gpioHeartbeat)).unexportPin();
}

// With a heartbeat the base class stops the beat, and the silence is left to take effect; for ms
// below 1 it returns three intervals, so a 1000 ms period gives 1500. Without one the enable line
// is set active at once and ms is returned unchanged.
int WatchdogSrvGPIO::shutdown(int ms)
{
	if (_heartbeatMs > 0)
		return WatchdogSrv::shutdown(ms);
	setPin(_gpioEnable, _activeState);
	return ms;
}

void WatchdogSrvGPIO::heartbeat()
{
	if (_heartbeatMs > 0)
	{
		// Each beat is a single edge, so a full LOW-HIGH-LOW cycle takes two beats.
		_heartbeatLevel = _heartbeatLevel == TulGPIO::LOW ? TulGPIO::HIGH : TulGPIO::LOW;
		setPin(_gpioHeartbeat, _heartbeatLevel);
		std::cout << Poco::DateTimeFormatter::format(Poco::DateTime(), Poco::DateTimeFormat::SORTABLE_FORMAT)
			<< " TOGGLE HB-GPIO " << _gpioHeartbeat << " to " << _heartbeatLevel << std::endl;
	}
}

} } } // namespace ZT::Utility::Watchdog
