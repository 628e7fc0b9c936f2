//
// KemSystemClock.cpp
//

#include "ZT_BACnetServer/KemSystemClock.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Environment.h>
#include <Poco/Data/Statement.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Path.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstring>
#include <ctime>
#include <sys/wait.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace Server {

namespace
{
	// Sets the system clock, either directly or through a configured external program, and logs
	// each outcome. setClock() does the work in the calling thread and may wait for a program;
	// setClockLater() instead queues the request for a single background thread, which calls
	// setClock() for one request at a time. The queue is bounded, and stopClockWriter() empties it
	// and ends the thread. The settings are static and shared, filled by dbLoad() or configure().
	const unsigned int LOG_CLOCK_SET = 1520;
	const unsigned int LOG_CLOCK_SET_FAILED = 1521;

	/// The thread that sets the clock for setClockLater(), one request after the other.
	class ClockWriter
	{
	public:
		// A std::thread destroyed while still joinable terminates the process, so the thread is
		// joined first.
		~ClockWriter()
		{
			stop();
		}

		// True means the request was queued, not that the clock was set: it may still be dropped,
		// refused by stop() or fail in setClock(). Each false is logged by refuse().
		bool post(const Poco::Timestamp& instant, const std::string& origin)
		{
			std::unique_lock<std::mutex> lock(_mutex);
			// The flag is seen here while stop() waits for the thread with the mutex released.
			if (_stopping)
				return refuse(instant, origin, "the clock writer is stopping");
			// The thread starts with the first request, and again with the first one after a
			// stop(), which moves the old thread out of _thread. The new thread waits for the
			// mutex until this call returns.
			if (!_thread.joinable())
			{
				try
				{
					_thread = std::thread(&ClockWriter::run, this);
				}
				catch (const std::system_error& ex)
				{
					return refuse(instant, origin, std::string("the clock writer cannot start: ") + ex.what());
				}
			}
			// When the queue is full the oldest request gives way, so the newest time is the one
			// that is set in the end. The request being carried out has left the queue and does
			// not count.
			if (_waiting.size() >= KemSystemClock::MAX_WAITING_REQUESTS)
			{
				const Request dropped = _waiting.front();
				_waiting.pop_front();
				refuse(dropped.instant, dropped.origin, "a later request came first");
			}
			// The steady clock measures the wait because setting the system clock does not move
			// it.
			_waiting.push_back(Request{instant, origin, std::chrono::steady_clock::now()});
			_changed.notify_one();
			return true;
		}

		// Waiting requests are logged as refused; a setting already under way is finished before
		// this returns.
		void stop()
		{
			std::unique_lock<std::mutex> lock(_mutex);
			_stopping = true;
			while (!_waiting.empty())
			{
				refuse(_waiting.front().instant, _waiting.front().origin, "the server stopped");
				_waiting.pop_front();
			}
			_changed.notify_one();
			// The thread is moved to a local and joined without the lock. run() needs the mutex to
			// see _stopping, so joining while holding it would never end.
			std::thread ending(std::move(_thread));
			lock.unlock();
			if (ending.joinable())
				ending.join();
			lock.lock();
			// Lets a later post() start a new thread.
			_stopping = false;
		}

	private:
		struct Request
		{
			Poco::Timestamp instant;
			std::string origin;
			std::chrono::steady_clock::time_point received;
		};

		static bool refuse(const Poco::Timestamp& instant, const std::string& origin, const std::string& why)
		{
			ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_CLOCK_SET_FAILED,
				KemSystemClock::localTimeText(instant), origin, why));
			return false;
		}

		void run()
		{
			std::unique_lock<std::mutex> lock(_mutex);
			for (;;)
			{
				// The condition is checked before sleeping too, so a request posted before the
				// thread got here is not missed, and a spurious wake-up does nothing.
				_changed.wait(lock, [this] { return _stopping || !_waiting.empty(); });
				if (_stopping)
					return;
				Request request = _waiting.front();
				_waiting.pop_front();
				// Released for the whole setting, so that post() need not wait for a slow program.
				lock.unlock();
				// The instant was meant for the moment it arrived: the whole seconds it waited behind a slow
				// setting are added.
				const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - request.received);
				// Poco timestamps count microseconds: a wait of 2.7 s is cut to 2 s and adds
				// 2000000.
				KemSystemClock::setClock(request.instant + static_cast<Poco::Timestamp::TimeDiff>(waited.count()) * 1000000, request.origin);
				lock.lock();
			}
		}

		std::mutex _mutex;
		std::condition_variable _changed;
		std::deque<Request> _waiting;
		std::thread _thread;
		bool _stopping = false;
	};

	ClockWriter& clockWriter()
	{
		static ClockWriter writer;
		return writer;
	}
}

const std::string KemSystemClock::HWCLOCK_PATH("/sbin/hwclock");
const std::string KemSystemClock::CLOCK_SETTER_VARIABLE("TOVAK_CLOCK_SETTER");

bool KemSystemClock::_timeSyncSetsClock = true;
std::string KemSystemClock::_clockSetter;
std::string KemSystemClock::_reinitPassword;
std::string KemSystemClock::_dccPassword;

void KemSystemClock::dbLoad()
{
	// The variables start with the current settings, so they stay in force when the row is
	// missing; range(0, 1) accepts an empty result.
	int setsClock = _timeSyncSetsClock ? 1 : 0;
	std::string reinit = _reinitPassword;
	std::string dcc = _dccPassword;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT time_sync_sets_clock, reinit_password, dcc_password FROM bn_server_setting WHERE id_bn_server_setting=1",
		into(setsClock), into(reinit), into(dcc), range(0, 1);
	select.execute();
	configure(setsClock != 0, Poco::Environment::get(CLOCK_SETTER_VARIABLE, ""), reinit, dcc);
}

// Replaces all four settings. An empty clockSetter makes setClock() set the clock itself.
void KemSystemClock::configure(bool setClockOnTimeSync, const std::string& clockSetter,
	const std::string& reinitPassword, const std::string& dccPassword)
{
	_timeSyncSetsClock = setClockOnTimeSync;
	_clockSetter = clockSetter;
	_reinitPassword = reinitPassword;
	_dccPassword = dccPassword;
}

bool KemSystemClock::timeSyncSetsClock()
{
	return _timeSyncSetsClock;
}

const std::string& KemSystemClock::reinitPassword()
{
	return _reinitPassword;
}

const std::string& KemSystemClock::dccPassword()
{
	return _dccPassword;
}

bool KemSystemClock::setClockLater(const Poco::Timestamp& instant, const std::string& origin)
{
	return clockWriter().post(instant, origin);
}

void KemSystemClock::stopClockWriter()
{
	clockWriter().stop();
}

// The text serves the log and is also the argument handed to the clock setter program, so changing
// the format changes what that program receives.
std::string KemSystemClock::localTimeText(const Poco::Timestamp& instant)
{
	return Poco::DateTimeFormatter::format(Poco::LocalDateTime(instant), "%Y-%m-%d %H:%M:%S");
}

bool KemSystemClock::setClock(const Poco::Timestamp& instant, const std::string& origin)
{
	const std::string text = localTimeText(instant);
	std::string failure;
	bool done = false;
	const Poco::Timestamp::TimeVal micro = instant.epochMicroseconds();
	if (micro < 0)
	{
		// Whoever sets the clock: a time before 1970 is no time of a system clock.
		failure = "time before 1970";
	}
	else if (_clockSetter.empty())
	{
		struct timespec value;
		// For 1700000000250000 microseconds this gives 1700000000 s and 250000000 ns. Negative
		// values were turned away above, so the remainder cannot be negative.
		value.tv_sec = static_cast<time_t>(micro / 1000000);
		value.tv_nsec = static_cast<long>((micro % 1000000) * 1000);
		if (::clock_settime(CLOCK_REALTIME, &value) != 0)
			failure = std::string("clock_settime: ") + std::strerror(errno);
		else
		{
			done = true;
			// The hardware clock keeps the time over a restart; a board without one has no program.
			std::string hwFailure;
			// A failure here is logged but leaves the result true, as the system clock has already
			// been set; the log then holds both a failure and a success entry.
			if (Poco::File(HWCLOCK_PATH).exists() && !runProgram(HWCLOCK_PATH, "-w", hwFailure))
				ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_CLOCK_SET_FAILED, text, origin, hwFailure));
		}
	}
	else if (!Poco::Path(_clockSetter).isAbsolute())
		failure = "the clock setter is not an absolute path: " + _clockSetter;
	else
		done = runProgram(_clockSetter, text, failure);

	if (done)
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_CLOCK_SET, text, origin));
	else
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_CLOCK_SET_FAILED, text, origin, failure));
	return done;
}

bool KemSystemClock::runProgram(const std::string& path, const std::string& argument, std::string& failure)
{
	// Poco::Timespan takes microseconds, hence the factor 1000.
	const ZT::Utility::ProgramRunner::Result result =
		ZT::Utility::ProgramRunner::run({path, argument}, Poco::Timespan(SETTER_TIMEOUT_MS * 1000));
	if (result.succeeded())
		return true;
	// The exit status is looked at last, since it says something only about a program that started
	// and ended by itself. An exit code of 3 gives "exited with 3"; after an end by a signal the
	// raw wait status is shown.
	if (!result.started)
		failure = path + " could not be started";
	else if (result.killed)
		failure = path + " did not end within " + std::to_string(SETTER_TIMEOUT_MS) + " ms";
	else
		failure = path + " exited with " + std::to_string(WIFEXITED(result.status) ? WEXITSTATUS(result.status) : result.status);
	return false;
}

} } } // namespace ZT::BACnet::Server
