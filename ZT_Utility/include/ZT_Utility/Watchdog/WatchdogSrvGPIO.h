//
// WatchdogSrvGPIO.h
//
// A hardware watchdog on two GPIO lines as a heartbeat service.
//

#ifndef ZT_Utility_Watchdog_WatchdogSrvGPIO_INCLUDED
#define ZT_Utility_Watchdog_WatchdogSrvGPIO_INCLUDED

#include "ZT_Utility/Hardware/TulGPIO.h"
#include "ZT_Utility/Watchdog/WatchdogSrv.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

class WatchdogSrvGPIO: public WatchdogSrv
	/// A hardware watchdog wired to two GPIO lines: an enable line and a heartbeat line.
	///
	/// With a heartbeat period above 0 the enable line is driven to its active level when
	/// supervision begins and the heartbeat line toggles every half period; when the toggling
	/// stops (shutdown()), the hardware watchdog runs out and resets the board. Without a
	/// heartbeat period the enable line is a reset line: shutdown() drives it active at once.
	///
	/// Every pin access goes through a TulGPIO for that pin and reports progress on the console.
	/// Failing pin operations (no such pin, pin -1) are not reported.
{
public:
	WatchdogSrvGPIO();
		/// No heartbeat, no pins, no active level; prints the constructor's console line.

	void setHeartbeatMs(int ms) override;
	void setGpioHeartbeat(int pin) override;
	void setGpioEnable(int pin) override;
	void setGpioActiveState(Hardware::TulGPIO::BinaryValue state) override;

	int getHeartbeatMs() const override;
	int getGpioHeartbeat() const override;
	int getGpioEnable() const override;
	Hardware::TulGPIO::BinaryValue getGpioActiveState() const override;

	void init() override;
		/// Takes the heartbeat interval, makes the enable line an output (freshly exported) and,
		/// with a heartbeat, the heartbeat line an output at low level.

	void ready() override;
		/// With a heartbeat, drives the enable line to its active level.

	void disable() override;
		/// Drives the enable line to the opposite of its active level (high unless the active
		/// level is high), reads it back for the console, and unexports the lines.

	int shutdown(int ms) override;
		/// With a heartbeat, stops the toggling (the base's shutdown()). Without one, drives the
		/// enable line to its active level at once and returns ms.

	void heartbeat() override;
		/// With a heartbeat, toggles the heartbeat line.

protected:
	~WatchdogSrvGPIO() override;
		/// Prints the destructor's console line and disables the watchdog.

private:
	int _heartbeatMs;
	int _gpioHeartbeat;
	int _gpioEnable;
	Hardware::TulGPIO::BinaryValue _activeState;
	Hardware::TulGPIO::BinaryValue _heartbeatLevel;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_WatchdogSrvGPIO_INCLUDED
