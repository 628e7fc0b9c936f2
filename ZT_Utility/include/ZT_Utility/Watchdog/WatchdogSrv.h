//
// WatchdogSrv.h
//
// The base of a heartbeat service behind a watchdog escalation step.
//

#ifndef ZT_Utility_Watchdog_WatchdogSrv_INCLUDED
#define ZT_Utility_Watchdog_WatchdogSrv_INCLUDED

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <Poco/AutoPtr.h>
#include <Poco/RefCountedObject.h>
#include <Poco/Stopwatch.h>
#include <Poco/Types.h>

namespace ZT {
namespace Utility {
namespace Watchdog {

class WatchdogSrv: public Poco::RefCountedObject
	/// Something outside the daemon that needs regular signs of life and acts when they stop:
	/// the systemd service watchdog or a hardware watchdog. Between makeReady() and shutdown()
	/// the service sends a heartbeat every half of its heartbeat period, from the watchdog's
	/// thread through tick(); a hung watchdog thread therefore stops the heartbeats as well.
	///
	/// Services are shared by the copies of their escalation step and deleted by the last holder.
	/// After construction every call comes from the watchdog's thread; the last holder may
	/// release the service from another thread once that thread has ended.
{
public:
	using Ptr = Poco::AutoPtr<WatchdogSrv>;

	WatchdogSrv();
		/// A service without heartbeat until init() reads its period.

	virtual void setHeartbeatMs(int ms);
		/// Sets the heartbeat period in milliseconds where the service keeps one; ignored here.

	virtual void setGpioHeartbeat(int pin);
		/// Sets the GPIO number of the heartbeat line; ignored here.

	virtual void setGpioEnable(int pin);
		/// Sets the GPIO number of the enable line; ignored here.

	virtual void setGpioActiveState(Hardware::TulGPIO::BinaryValue state);
		/// Sets the level that activates the enable line; ignored here.

	virtual int getHeartbeatMs() const;
		/// The heartbeat period in milliseconds; -1 here (no heartbeat).

	virtual int getGpioHeartbeat() const;
		/// The heartbeat line; -1 here.

	virtual int getGpioEnable() const;
		/// The enable line; -1 here.

	virtual Hardware::TulGPIO::BinaryValue getGpioActiveState() const;
		/// The active level of the enable line; VALUE_NONE here.

	virtual void init();
		/// Takes the heartbeat interval from getHeartbeatMs() (takeHeartbeatPeriod()).

	virtual void loading();
		/// Tells the service that the daemon is starting up; nothing here.

	virtual void ready();
		/// Tells the service that supervision begins; nothing here.

	virtual void disable();
		/// Tells the service that supervision ends in order; nothing here.

	virtual int shutdown(int ms);
		/// Stops the heartbeats, so that the service acts on their absence. Returns ms if it is
		/// at least 1, else three heartbeat intervals in milliseconds (0 without heartbeat).

	virtual void heartbeat() = 0;
		/// Sends one sign of life.

	void makeReady();
		/// Starts the heartbeat clock if the service has a heartbeat and it is not running yet,
		/// then calls ready().

	void tick();
		/// Sends a heartbeat if one is due: when the heartbeat clock runs and at least one interval
		/// has passed since the last heartbeat (or since makeReady()). Called at least every 500 ms.

protected:
	~WatchdogSrv() override;

	void takeHeartbeatPeriod(int heartbeatMs);
		/// Sets the heartbeat interval to half the period, none for a period below 1 ms. A period too
		/// short for the ticks still gets a heartbeat at every tick.

private:
	WatchdogSrv(const WatchdogSrv&) = delete;
	WatchdogSrv& operator=(const WatchdogSrv&) = delete;

	Poco::Stopwatch _heartbeatWatch;
	Poco::Int64 _heartbeatIntervalUs;
	bool _heartbeatRunning;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_WatchdogSrv_INCLUDED
