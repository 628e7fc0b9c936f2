//
// KemTimeSync.cpp
//

#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/ProgramRunner.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/send.h>

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/StringTokenizer.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <sys/wait.h>

using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::Utility::LogHelper;

namespace ZT {
namespace BACnet {
namespace Server {
namespace Object {
namespace Device {

namespace {

// Keeps the server's clock and its time sync recipients in step at a set interval. tickSeconds()
// drives it: once the monotonic clock is one interval past _lastTimeSync, it starts a SyncSelfNTP,
// which runs the NTP command on its own thread, and a later tick collects the result. Success
// sends the time to both recipient lists and recomputes the reference through initLastTimeSync();
// failure moves the reference on by one interval. The setters for interval, offset and alignment
// recompute it as well.
constexpr std::int64_t MICROSECONDS_PER_MINUTE = 60 * std::int64_t(1000000);
constexpr std::int64_t MINUTES_PER_DAY = 1440;
constexpr std::int64_t MINUTES_PER_HOUR = 60;

// The longest first output line of the NTP command that is read; the rest of a longer line is cut.
constexpr std::size_t MAX_OUTPUT_LINE = 254;

// Rounds towards minus infinity, where plain division rounds towards zero, so that times before
// 1970 fall into the right minute: -90 / 60 gives -1 with remainder -30, and the correction makes
// it -2.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
	std::int64_t quotient = value / divisor;
	if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
		--quotient;
	return quotient;
}

// The UTC minute count (minutes since 1970) of the last local midnight at or before the time.
std::int64_t localMidnightMinute(const Poco::Timestamp& now)
{
	// Zeroes the local time of day and lets mktime() turn it back. A tm_isdst of -1 makes mktime()
	// work out daylight saving for midnight itself, which can differ from that of the current
	// hour. At UTC+2 the result is the minute of 22:00 UTC on the day before.
	const std::time_t seconds = now.epochTime();
	std::tm local{};
	localtime_r(&seconds, &local);
	local.tm_hour = 0;
	local.tm_min = 0;
	local.tm_sec = 0;
	local.tm_isdst = -1;
	return floorDiv(static_cast<std::int64_t>(std::mktime(&local)), 60);
}

// The longest the NTP command and the hardware clock's writer may take before they are ended.
const long COMMAND_LIMIT_S = 60;

} // namespace

// ---- TimeSource ------------------------------------------------------------------------------------------

KemTimeSync::TimeSource::~TimeSource()
{
}

Poco::Timestamp KemTimeSync::TimeSource::now() const
{
	return Poco::Timestamp();
}

Poco::Clock::ClockVal KemTimeSync::TimeSource::monotonic() const
{
	return Poco::Clock().raw();
}

const KemTimeSync::TimeSource& KemTimeSync::TimeSource::system()
{
	static const TimeSource systemClocks;
	return systemClocks;
}

// ---- SyncSelfNTP -----------------------------------------------------------------------------------------

const std::string KemTimeSync::SyncSelfNTP::NTP_COMMAND("ntpdate-debian");

KemTimeSync::SyncSelfNTP::SyncSelfNTP(bool writeHardwareClock):
	_writeHardwareClock(writeHardwareClock),
	_result(RESULT_NOT_FINISHED),
	_offset(0),
	_started(false),
	_joined(false)
{
}

// The thread runs this object's run(), so it must have ended before the members go; this can wait
// for as long as the commands take.
KemTimeSync::SyncSelfNTP::~SyncSelfNTP()
{
	join();
}

void KemTimeSync::SyncSelfNTP::start()
{
	// _started is set only once the thread exists: if start() throws, join() has nothing to wait
	// for.
	_thread.start(*this);
	_started = true;
}

bool KemTimeSync::SyncSelfNTP::isRunning() const
{
	return _thread.isRunning();
}

void KemTimeSync::SyncSelfNTP::join()
{
	if (_started && !_joined)
	{
		_thread.join();
		_joined = true;
	}
}

void KemTimeSync::SyncSelfNTP::fail()
{
	_result = RESULT_FAILURE;
}

int KemTimeSync::SyncSelfNTP::result() const
{
	return _result;
}

std::int64_t KemTimeSync::SyncSelfNTP::offset() const
{
	return _offset;
}

void KemTimeSync::SyncSelfNTP::run()
{
	try
	{
		std::string output;
		const ZT::Utility::ProgramRunner::Result run =
			ZT::Utility::ProgramRunner::run({NTP_COMMAND}, output, Poco::Timespan(COMMAND_LIMIT_S, 0));
		if (!run.started)
			throw Poco::SystemException("the command could not be started");
		const bool gotLine = !output.empty();
		std::string line = output.substr(0, std::min(output.find('\n'), MAX_OUTPUT_LINE));

		std::int64_t offset = 0;
		if (!gotLine || !parseOutputLine(line, offset))
		{
			_result = RESULT_FAILURE;
			return;
		}
		_offset = offset;
		_result = RESULT_OFFSET_READ;
		if (_writeHardwareClock)
		{
			const ZT::Utility::ProgramRunner::Result written =
				ZT::Utility::ProgramRunner::run({"hwclock", "-w"}, Poco::Timespan(COMMAND_LIMIT_S, 0));
			// WEXITSTATUS() has a meaning only after a normal exit, so a command that did not
			// start, was killed or died from a signal is logged as -1. A failure here is only
			// logged; the run still counts as a success.
			const int exitCode = written.started && !written.killed && WIFEXITED(written.status) ? WEXITSTATUS(written.status) : -1;
			if (exitCode != 0)
				std::cout << LogHelper::timeStamp(false) << " hwclock -w failed with exit code " << exitCode << std::endl;
		}
		_result = RESULT_SUCCESS;
	}
	catch (const Poco::Exception& exc)
	{
		std::cout << LogHelper::timeStamp(false) << " " << NTP_COMMAND << " could not be run: " << exc.displayText()
		          << std::endl;
		_result = RESULT_FAILURE;
	}
	catch (...)
	{
		_result = RESULT_FAILURE;
	}
}

// Reads the offset from the end of the line, so the words before it may vary: in "... offset
// -0.002500 sec" the third token from the end is the keyword and the second gives -2500
// microseconds. offsetMicroseconds is written only on success.
bool KemTimeSync::SyncSelfNTP::parseOutputLine(const std::string& line, std::int64_t& offsetMicroseconds)
{
	const Poco::StringTokenizer tokens(line, " \t\r",
	                                   Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
	const std::size_t count = tokens.count();
	// The count is tested first because it is unsigned: count - 3 would wrap around on a shorter
	// line.
	if (count < 3 || tokens[count - 3] != "offset")
		return false;
	bool ok = false;
	const double seconds = ZT::Utility::ConvertIt::getReal(tokens[count - 2], &ok);
	if (!ok || !std::isfinite(seconds))
		return false;
	offsetMicroseconds = static_cast<std::int64_t>(std::llround(seconds * 1000000.0));
	return true;
}

// ---- KemTimeSync -----------------------------------------------------------------------------------------

KemTimeSync::KemTimeSync(const Recipients& localRecipients, const Recipients& utcRecipients, unsigned interval,
                         bool alignIntervals, unsigned intervalOffset, const TimeSource& timeSource):
	_tsRecipients(localRecipients),
	_tsUtcRecipients(utcRecipients),
	_interval(interval),
	_intervalLength(interval * MICROSECONDS_PER_MINUTE),
	_alignIntervals(alignIntervals),
	_intervalOffset(intervalOffset),
	_lastTimeSync(0),
	_timeSource(timeSource)
{
	initLastTimeSync();
	// The returned counts are ignored: the calls are made for the Who-Is they send for devices
	// without a known address, so that answers can arrive before the first synchronisation.
	bindRecipients(_tsRecipients);
	bindRecipients(_tsUtcRecipients);
}

KemTimeSync::~KemTimeSync()
{
	if (_pSyncSelfNTP)
		_pSyncSelfNTP->join();
}

std::int64_t KemTimeSync::microsecondsSinceLastTimeSync() const
{
	return _timeSource.monotonic() - _lastTimeSync;
}

// Moves through three stages: waiting for the interval to elapse, waiting for the NTP thread,
// collecting its result. A set _pSyncSelfNTP marks an open run, so no second one starts beside it,
// and the caller is not held up by the command.
void KemTimeSync::tickSeconds(unsigned)
{
	if (_interval == 0)
		return;
	if (!_pSyncSelfNTP)
	{
		if (microsecondsSinceLastTimeSync() < _intervalLength)
			return;
		std::cout << LogHelper::timeStamp(false) << " TIME SYNC STARTING. NTP  thread started" << std::endl;
		_pSyncSelfNTP.reset(new SyncSelfNTP(false));
		try
		{
			_pSyncSelfNTP->start();
		}
		catch (const Poco::Exception& exc)
		{
			// No thread could be made: the run counts as failed at the next tick.
			_pSyncSelfNTP->fail();
			std::cout << LogHelper::timeStamp(false) << " NTP thread not started: " << exc.displayText() << std::endl;
		}
		return;
	}
	if (_pSyncSelfNTP->isRunning())
		return;
	_pSyncSelfNTP->join();
	if (_pSyncSelfNTP->result() == SyncSelfNTP::RESULT_SUCCESS || _pSyncSelfNTP->result() == SyncSelfNTP::RESULT_OFFSET_READ)
	{
		timeSyncRecipients();
		// Recomputed rather than advanced, because the NTP command may have moved the system clock
		// on which the reference rests.
		initLastTimeSync();
	}
	else
	{
		// Advancing by a whole interval keeps the alignment and puts off the next try: with 60
		// minutes, a failed run due at 10:15 is followed by one at 11:15.
		_lastTimeSync += _intervalLength;
		std::cout << LogHelper::timeStamp(false) << " NTP is finished with FAIL" << std::endl;
	}
	_pSyncSelfNTP.reset();
}

// _lastTimeSync was derived from the old wall clock, so it has to be worked out again. While a run
// is open the change may be its own doing; then only its progress is checked.
void KemTimeSync::systemClockChanged(int)
{
	if (_pSyncSelfNTP)
		tickSeconds(0);
	else
		initLastTimeSync();
}

bool KemTimeSync::setTimeSyncInterval(unsigned minutes)
{
	_interval = minutes;
	_intervalLength = minutes * MICROSECONDS_PER_MINUTE;
	initLastTimeSync();
	return true;
}

bool KemTimeSync::setIntervalOffset(unsigned minutes)
{
	// Stored as given; initLastTimeSync() reduces it modulo the interval, so 75 with an interval
	// of 60 counts as 15.
	_intervalOffset = minutes;
	initLastTimeSync();
	return true;
}

bool KemTimeSync::setAlignIntervals(bool align)
{
	_alignIntervals = align;
	initLastTimeSync();
	return true;
}

bool KemTimeSync::setTsRecipients(const Recipients& recipients)
{
	_tsRecipients = recipients;
	bindRecipients(_tsRecipients);
	return true;
}

bool KemTimeSync::setTsUtcRecipients(const Recipients& recipients)
{
	_tsUtcRecipients = recipients;
	bindRecipients(_tsUtcRecipients);
	return true;
}

// Turns a device recipient into an address recipient in place if the device's address is known.
// Otherwise it sends a Who-Is limited to that one instance and returns false without waiting; the
// answer can serve a later call.
bool KemTimeSync::bindRecipient(BACnetRecipient& recipient)
{
	switch (recipient.getChoice())
	{
	case BACnetRecipient::CHOICE_ADDRESS:
		return true;
	case BACnetRecipient::CHOICE_DEVICE:
	{
		const std::uint32_t instance = recipient.getDevice().getInstance();
		BACnet_Device_Address address{};
		unsigned maxApdu = 0;
		if (address_bind_request(instance, &maxApdu, &address))
		{
			recipient = BACnetRecipient(BACnetAddress(address));
			return true;
		}
		Send_WhoIs(static_cast<std::int32_t>(instance), static_cast<std::int32_t>(instance));
		return false;
	}
	default:
		return false;
	}
}

unsigned KemTimeSync::bindRecipients(const Recipients& recipients)
{
	unsigned unbound = 0;
	for (const BACnetRecipient& recipient : recipients)
	{
		BACnetRecipient copy(recipient);
		if (!bindRecipient(copy))
			++unbound;
	}
	return unbound;
}

void KemTimeSync::timeSyncRecipients()
{
	for (const BACnetRecipient& recipient : _tsRecipients)
		timeSyncRecipient(recipient, false);
	for (const BACnetRecipient& recipient : _tsUtcRecipients)
		timeSyncRecipient(recipient, true);
}

void KemTimeSync::timeSyncRecipient(const BACnetRecipient& recipient, bool utc)
{
	const Poco::Timestamp now = _timeSource.now();
	BACnetDateTime dateTime;
	std::string sentAt;
	if (utc)
	{
		const Poco::DateTime time(now);
		// BACnet time counts hundredths of a second: 987 ms become 98.
		datetime_set_values(&dateTime, static_cast<std::uint16_t>(time.year()), static_cast<std::uint8_t>(time.month()),
		                    static_cast<std::uint8_t>(time.day()), static_cast<std::uint8_t>(time.hour()),
		                    static_cast<std::uint8_t>(time.minute()), static_cast<std::uint8_t>(time.second()),
		                    static_cast<std::uint8_t>(time.millisecond() / 10));
		sentAt = Poco::DateTimeFormatter::format(time, Poco::DateTimeFormat::SORTABLE_FORMAT);
	}
	else
	{
		dateTime.setTimestamp(now);
		sentAt = Poco::DateTimeFormatter::format(Poco::LocalDateTime(now), Poco::DateTimeFormat::SORTABLE_FORMAT);
	}

	const int choice = recipient.getChoice();
	if (choice != BACnetRecipient::CHOICE_DEVICE && choice != BACnetRecipient::CHOICE_ADDRESS)
		return;
	// A device recipient is looked up at each synchronisation: the list keeps the device, so that a device that
	// moved is reached where it is bound now.
	BACnetRecipient bound(recipient);
	// An unbound device misses this synchronisation; bindRecipient() has sent the Who-Is that can
	// make it reachable at the next.
	if (!bindRecipient(bound))
		return;

	std::cout << LogHelper::timeStamp(false) << " TIME SYNC SENT AT: " << sentAt << std::endl;
	const BACnet_Device_Address& address = bound.getAddress().getDeviceAddress();
	if (utc)
		Send_TimeSyncUTC_Remote(&address, &dateTime.date, &dateTime.time);
	else
		Send_TimeSync_Remote(&address, &dateTime.date, &dateTime.time);
}

// Picks the wall-clock minute from which the current interval counts, then expresses it on the
// monotonic clock, which steps of the system clock do not move.
void KemTimeSync::initLastTimeSync()
{
	const Poco::Clock::ClockVal monotonicNow = _timeSource.monotonic();
	const Poco::Timestamp now = _timeSource.now();
	const std::int64_t nowMinute = floorDiv(now.epochMicroseconds(), MICROSECONDS_PER_MINUTE);

	std::int64_t reference = nowMinute;
	if (_alignIntervals && _interval != 0)
	{
		const std::int64_t interval = _interval;
		const std::int64_t offset = _intervalOffset % interval;
		// Days are tested before hours because 1440 is a multiple of 60 too. Day intervals start
		// at local midnight, hour intervals at the full UTC hour; one such as 45 minutes stays
		// unaligned. With interval 60 and offset 15, 10:10 gives 10:15, which is still ahead and
		// becomes 09:15.
		if (interval % MINUTES_PER_DAY == 0)
			reference = localMidnightMinute(now) + offset;
		else if (interval % MINUTES_PER_HOUR == 0)
			reference = nowMinute - nowMinute % MINUTES_PER_HOUR + offset;
		// An offset that puts this period's start still ahead belongs to the period before: otherwise
		// the synchronisation due in a few minutes would be skipped for a whole interval.
		if (reference > nowMinute)
			reference -= interval;
	}
	// At 10:10:20 with reference 09:15 the difference is -3320 s; a monotonic reading of 500 s
	// gives -2820 s. One hour later is 780 s, thus 280 s from now, at 10:15:00. The value may be
	// negative.
	_lastTimeSync = monotonicNow + (reference * MICROSECONDS_PER_MINUTE - now.epochMicroseconds());

	const Poco::Timestamp referenceTime(reference * MICROSECONDS_PER_MINUTE);
	const std::int64_t secondsToNext = (_lastTimeSync + _intervalLength - monotonicNow) / 1000000;
	std::cout << LogHelper::timeStamp(false) << "\n"
	          << "================================ INIT LAST TIME SYNC ===================================\n"
	          << "UTC Clock is now: " << Poco::DateTimeFormatter::format(now, Poco::DateTimeFormat::SORTABLE_FORMAT)
	          << "\n"
	          << "UTC Calculated Last Time Sync: "
	          << Poco::DateTimeFormatter::format(referenceTime, Poco::DateTimeFormat::SORTABLE_FORMAT) << "\n"
	          << "Next Time Sync will happen after: " << secondsToNext << "Sec\n"
	          << "================================ =================== ===================================" << std::endl;
}

// Adds the remaining monotonic time to the wall clock; the result lies in the past when a
// synchronisation is overdue.
Poco::Timestamp KemTimeSync::nextTimeSync() const
{
	return _timeSource.now() + (_lastTimeSync + _intervalLength - _timeSource.monotonic());
}

const KemTimeSync::Recipients& KemTimeSync::tsRecipients() const
{
	return _tsRecipients;
}

const KemTimeSync::Recipients& KemTimeSync::tsUtcRecipients() const
{
	return _tsUtcRecipients;
}

unsigned KemTimeSync::timeSyncInterval() const
{
	return _interval;
}

} } } } } // namespace ZT::BACnet::Server::Object::Device
