//
// KemSystemClock.cpp
//

#include "ZT_BACnetServer/KemSystemClock.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Environment.h>
#include <Poco/Data/Statement.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Path.h>
#include <Poco/Process.h>
#include <Poco/Stopwatch.h>
#include <Poco/Thread.h>

#include <cerrno>
#include <cstring>
#include <ctime>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace Server {

namespace
{
	const unsigned int LOG_CLOCK_SET = 1520;
	const unsigned int LOG_CLOCK_SET_FAILED = 1521;

	const long SETTER_POLL_MS = 10;
}

const std::string KemSystemClock::HWCLOCK_PATH("/sbin/hwclock");
const std::string KemSystemClock::CLOCK_SETTER_VARIABLE("TOVAK_CLOCK_SETTER");

bool KemSystemClock::_timeSyncSetsClock = true;
std::string KemSystemClock::_clockSetter;
std::string KemSystemClock::_reinitPassword;
std::string KemSystemClock::_dccPassword;

void KemSystemClock::dbLoad()
{
	int setsClock = _timeSyncSetsClock ? 1 : 0;
	std::string reinit = _reinitPassword;
	std::string dcc = _dccPassword;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT time_sync_sets_clock, reinit_password, dcc_password FROM bn_server_setting WHERE id_bn_server_setting=1",
		into(setsClock), into(reinit), into(dcc), range(0, 1);
	select.execute();
	configure(setsClock != 0, Poco::Environment::get(CLOCK_SETTER_VARIABLE, ""), reinit, dcc);
}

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

std::string KemSystemClock::localTimeText(const Poco::Timestamp& instant)
{
	return Poco::DateTimeFormatter::format(Poco::LocalDateTime(instant), "%Y-%m-%d %H:%M:%S");
}

bool KemSystemClock::setClock(const Poco::Timestamp& instant, const std::string& origin)
{
	const std::string text = localTimeText(instant);
	std::string failure;
	bool done = false;
	if (_clockSetter.empty())
	{
		const Poco::Timestamp::TimeVal micro = instant.epochMicroseconds();
		struct timespec value;
		value.tv_sec = static_cast<time_t>(micro / 1000000);
		value.tv_nsec = static_cast<long>((micro % 1000000) * 1000);
		if (micro < 0)
			failure = "time before 1970";
		else if (::clock_settime(CLOCK_REALTIME, &value) != 0)
			failure = std::string("clock_settime: ") + std::strerror(errno);
		else
		{
			done = true;
			// The hardware clock keeps the time over a restart; a board without one has no program.
			std::string hwFailure;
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
	try
	{
		Poco::Process::Args args;
		args.push_back(argument);
		Poco::ProcessHandle handle = Poco::Process::launch(path, args);
		Poco::Stopwatch stopwatch;
		stopwatch.start();
		for (;;)
		{
			const int status = handle.tryWait();
			if (status >= 0 || Poco::Process::isRunning(handle) == false)
			{
				if (status == 0)
					return true;
				failure = path + " exited with " + std::to_string(status);
				return false;
			}
			if (stopwatch.elapsed() / 1000 >= SETTER_TIMEOUT_MS)
			{
				Poco::Process::kill(handle);
				handle.wait();
				failure = path + " did not end within " + std::to_string(SETTER_TIMEOUT_MS) + " ms";
				return false;
			}
			Poco::Thread::sleep(SETTER_POLL_MS);
		}
	}
	catch (const Poco::Exception& ex)
	{
		failure = path + ": " + ex.displayText();
	}
	return false;
}

} } } // namespace ZT::BACnet::Server
