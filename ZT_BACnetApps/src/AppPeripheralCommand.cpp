//
// AppPeripheralCommand.cpp
//

#include "Vendor4242/AppPeripheralCommand.h"

#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>

using ZT::Utility::Console;
using ZT::Utility::LogHelper;

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace PeripheralCommand {

namespace
{
	// Sends a configured command to the peripheral buses at regular times and, if wanted, restarts
	// the process when the answers report modifications. descRun() loads the parameters once and
	// then runs on time-outs: each pass computes the next wait, and its expiry means either a due
	// restart or a due command. The answers come back through the app's own queue and are counted
	// down until the round is complete. A restart is held back while the time lies in an exclude
	// zone.
	const std::size_t PARAMETERS = 11;
	const std::int64_t RESTART_WAIT_MS = 10;
	const Poco::Timestamp::TimeDiff MINUTE_US = 60LL * 1000000;
	const Poco::Timestamp::TimeDiff HOUR_US = 60 * MINUTE_US;

	void console(const std::string& text)
	{
		Console::printLine(std::cout, LogHelper::timeStamp(false) + text);
	}

	int bounded(std::int64_t ms)
	{
		// A wait below 1 ms would mean no time-out at all; a longer one than an int holds is never needed.
		return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(ms, 0x7FFFFFFF)));
	}
}

AppPeripheralCommand::AppPeripheralCommand(int idAppInstance):
	AppBase(idAppInstance),
	_busType(static_cast<ZT::Peripherals::BUS_TYPE>(0)),
	_cmd(0),
	_periodMinutes(0),
	_offsetMinutes(0),
	_restartOnModification(false),
	_excludeZoneStart(0),
	_excludeZoneLength(0)
{
}

AppPeripheralCommand::~AppPeripheralCommand()
{
}

const std::string& AppPeripheralCommand::appName() const
{
	static const std::string name("AppPeripheralCommand ");
	return name;
}

bool AppPeripheralCommand::descRun()
{
	// This sleep does not watch the queue: a stop posted meanwhile is handled only when the loop
	// below reads it.
	Poco::Thread::sleep(5000);
	std::vector<ZT::BACnet::ValueContainer> parameters;
	// The parameters are taken by position, 0 to 10, so a shorter list would be read past its end.
	if (getProperties(parameters).size() < PARAMETERS)
		throw Poco::InvalidArgumentException("To few App parameters");
	try
	{
		std::string text;
		_busType = static_cast<ZT::Peripherals::BUS_TYPE>(parameters[0].getEnum());
		_busIds = parameters[1].getString(text, ", ", false);
		_cmd = parameters[2].getUInt();
		_text1 = parameters[3].getString(text, ", ", false);
		_text2 = parameters[4].getString(text, ", ", false);
		_text3 = parameters[5].getString(text, ", ", false);
		_periodMinutes = parameters[6].getInt();
		_offsetMinutes = parameters[7].getInt();
		_restartOnModification = parameters[8].getBool();
		_excludeZoneStart = parameters[9].getUInt();
		_excludeZoneLength = parameters[10].getUInt();
		// The command times are multiples of the period: without a period of at least a minute there are none.
		if (_periodMinutes < 1)
			throw Poco::InvalidArgumentException("Command period below one minute", std::to_string(_periodMinutes));
	}
	catch (const Poco::Exception& e)
	{
		console("AppPeripheralCommand::descRun() invalid parameter(s)");
		// Leaves descRun() by exception, so run() logs it and asks for a restart, which reads the
		// parameters anew.
		throw Poco::Exception(e);
	}

	int outstanding = 0;
	int sum = 0;
	bool restartPending = false;
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(getTimoutMilliseconds(restartPending, outstanding)));
		if (!pNf.isNull())
		{
			if (auto* pAnswer = dynamic_cast<ZT::Peripherals::NotificationPeripheralCommand*>(pNf.get()))
			{
				console(" APP INCOMMING NotificationPeripheralCommand, modifications = " + std::to_string(pAnswer->modifications));
				// An answer that arrives when none is awaited is printed but not counted.
				if (outstanding > 0)
				{
					sum += pAnswer->modifications;
					// The decision falls with the last answer. Three buses reporting 0, 2 and 0
					// modifications give a sum of 2, so a restart becomes pending if the parameter
					// allows it.
					if (--outstanding == 0)
					{
						restartPending = sum >= 1 ? _restartOnModification : false;
						sum = 0;
					}
				}
			}
			else if (handleNotification(pNf))
				return false;
			continue;
		}
		if (restartPending)
		{
			restartTovakStack();
			// Cleared so that the next time-out does not request the restart again while the loop
			// waits for the stop notification.
			restartPending = false;
			continue;
		}
		// With answers still missing, the time-out was the next command time. The counters are
		// reset so that the old round does not mix with the new one.
		if (outstanding > 0)
		{
			console(" APP NO ANSWER from " + std::to_string(outstanding) + " bus(es) until the next command time; their round is given up");
			outstanding = 0;
			sum = 0;
		}
		sendCommand(outstanding);
	}
}

// Pieces that are no number, zero or too large for an int are dropped without a message: "3;
// 7|x,0,12" gives 3, 7 and 12.
std::vector<int> AppPeripheralCommand::busIdsOf(const std::string& text)
{
	std::vector<int> ids;
	const Poco::StringTokenizer pieces(text, ",;|", Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY);
	for (const std::string& piece: pieces)
	{
		unsigned int id = 0;
		if (Poco::NumberParser::tryParseUnsigned(piece, id) && id != 0 && id <= 0x7FFFFFFF)
			ids.push_back(static_cast<int>(id));
	}
	return ids;
}

void AppPeripheralCommand::sendCommand(int& outstanding)
{
	std::vector<ZT::Peripherals::BUS_TYPE> busTypes;
	if (_busType != 0)
		busTypes.push_back(_busType);
	console(" APP OUTGOING NotificationPeripheralCommand, cmd=" + std::to_string(_cmd));
	Poco::AutoPtr<ZT::Peripherals::NotificationPeripheralCommand> pCommand(new ZT::Peripherals::NotificationPeripheralCommand(
		static_cast<int>(_cmd), busIdsOf(_busIds), busTypes, _text1 + "|" + _text2 + "|" + _text3, getQueueResponse(), nullptr));
	ZT::Peripherals::TulPeripheralManager::enqueueNotification(pCommand, false, true);
	// Read only after the enqueue, as the number of answers to wait for. With 0 the loop simply
	// waits for the next command time.
	outstanding = pCommand->deliveredCount;
}

// Adds the offset and one full period to the start of the current period, counted from the epoch
// in UTC, so the result lies after now. With period 15 and offset 5, 10:07:00 gives 10:00 + 5 + 15
// = 10:20, a wait of 780000 ms.
std::int64_t AppPeripheralCommand::commandWaitMs(int periodMinutes, int offsetMinutes, const Poco::Timestamp& now)
{
	const std::uint32_t period = static_cast<std::uint32_t>(periodMinutes) * 60;
	if (period == 0)
		throw Poco::InvalidArgumentException("Command period of 0");
	const std::uint32_t seconds = static_cast<std::uint32_t>(now.epochMicroseconds() / 1000000);
	// An offset longer than the period is reduced to its remainder: 20 minutes in a period of 15
	// count as 5.
	const std::uint32_t offset = static_cast<std::uint32_t>(offsetMinutes * 60) % period;
	const std::int64_t next = static_cast<std::int64_t>(period) * (seconds / period) + offset + period;
	return (next * 1000000 - now.epochMicroseconds()) / 1000;
}

// Zones repeat within the hour at a distance of start plus half the length. Start 10 and length 4
// give a step of 12 minutes and zones at 10:10-10:14, 10:22-10:26 and so on; at 10:23 the wait is
// 180000 ms. Outside a zone the short restart wait is returned.
std::int64_t AppPeripheralCommand::excludeZoneWaitMs(unsigned int startMinutes, unsigned int lengthMinutes, const Poco::Timestamp& now)
{
	const Poco::DateTime present(now);
	const Poco::Timestamp hourStart = Poco::DateTime(present.year(), present.month(), present.day(), present.hour()).timestamp();
	const Poco::Timestamp::TimeDiff length = lengthMinutes * MINUTE_US;
	const Poco::Timestamp::TimeDiff half = length / 2;
	const Poco::Timestamp::TimeDiff step = startMinutes * MINUTE_US + half;
	Poco::Timestamp centre = hourStart + step;
	// Moves the centre back so that a zone reaching over the hour's start is tested. Start 58 and
	// length 4 give 9:58-10:02, so 10:01 waits one minute.
	if (step >= HOUR_US)
		centre -= HOUR_US;
	for (;;)
	{
		const Poco::Timestamp zoneStart = centre - half;
		const Poco::Timestamp zoneEnd = zoneStart + length;
		if (now >= zoneStart && now < zoneEnd)
			return (zoneEnd - now) / 1000;
		// Without a step the zones never leave the hour: the one zone has been tested.
		if (step == 0)
			return RESTART_WAIT_MS;
		centre += step;
		if (Poco::DateTime(centre).hour() != present.hour())
			return RESTART_WAIT_MS;
	}
}

int AppPeripheralCommand::getTimoutMilliseconds(bool restartPending, int outstanding)
{
	const Poco::Timestamp now;
	// While answers are missing the wait still ends at a command time, so a bus that never answers
	// cannot block the app.
	if (outstanding > 0)
		return bounded(commandWaitMs(_periodMinutes, _offsetMinutes, now));
	if (!restartPending)
	{
		const std::int64_t ms = commandWaitMs(_periodMinutes, _offsetMinutes, now);
		console("APP COMMAND TIMEOUT, timeout = " + std::to_string(ms) + "mS");
		return bounded(ms);
	}
	// The restart wait doubles as the mark for "no zone"; the comparison below only chooses the
	// message.
	const std::int64_t ms = excludeZoneWaitMs(_excludeZoneStart, _excludeZoneLength, now);
	if (ms == RESTART_WAIT_MS)
		console(" APP RESTART TIMEOUT, timeout = 10mS");
	else
		console(" APP RESTART EXCLUDE ZONE TIMEOUT, timeout = " + std::to_string(ms) + "mS");
	return bounded(ms);
}

} } } } } // namespace ZT::BACnet::App::Vendor4242::PeripheralCommand
