//
// AppToggleBinaryOutput.cpp
//

#include "AppToggleBinaryOutput.h"

#include <Poco/Exception.h>
#include <Poco/Random.h>

#include <algorithm>
#include <iostream>

using ZT::Utility::Console;

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Drives several outputs from one loop, each on its own schedule. descRun turns the parameter
	// groups into records, writes each output off and gives it a random first switching time. The
	// loop then waits on the notification queue until the earliest switch is due, switches what is
	// due and works out the next wait. After a timeout _writeAnswered holds back further switching
	// until some notification has arrived, so writes do not pile up on a device that does not
	// answer.
	const std::size_t GROUP = 5;
	// The largest 32-bit value, so the first real wait replaces it in std::min.
	const unsigned int NO_LIMIT = 4294967295u;
	const unsigned int SHORTEST_WAIT_MS = 10;

	ZT::BACnet::ValueContainer enumerated(unsigned int value)
	{
		ZT::BACnet::ValueContainer container;
		container.setEnum(value);
		return container;
	}
}

namespace DataType {

DataCrazyRelay::DataCrazyRelay(const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference, unsigned int priority,
	unsigned int onTimeMs, unsigned int offTimeMaxMs):
	DataPropertyKey(reference),
	priority(priority),
	onTimeMs(onTimeMs),
	offTimeMaxMs(offTimeMaxMs),
	isOn(0)
{
}

DataCrazyRelay::~DataCrazyRelay()
{
}

} // namespace DataType

AppToggleBinaryOutput::AppToggleBinaryOutput(int idAppInstance):
	AppBase(idAppInstance),
	_writeAnswered(true)
{
}

const std::string& AppToggleBinaryOutput::appName() const
{
	static const std::string name("AppToggleBinaryOutput ");
	return name;
}

bool AppToggleBinaryOutput::descRun()
{
	using DataType::DataCrazyRelay;
	Poco::Random random(256);
	random.seed();
	std::vector<DataCrazyRelay> outputs;
	unsigned int waitMs = NO_LIMIT;
	try
	{
		std::vector<ZT::BACnet::ValueContainer> parameters;
		if (getProperties(parameters).size() < GROUP)
			throw Poco::InvalidArgumentException("To few App parameters", 0);
		// An incomplete last group is left alone: nothing beyond the list is read.
		for (std::size_t at = 0; at + GROUP <= parameters.size(); at += GROUP)
		{
			if (!parameters[at].getBool())
				continue;
			ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference;
			parameters[at + 1].getValue(reference);
			const unsigned int offTimeMaxMs = parameters[at + 4].getUInt() * 1000;
			// The off time is drawn below the longest off time: a group without one has none to draw from.
			if (offTimeMaxMs == 0)
				throw Poco::InvalidArgumentException("Longest off time of 0 s", 0);
			DataCrazyRelay output(reference, parameters[at + 2].getUInt(), parameters[at + 3].getUInt(), offTimeMaxMs);
			// With a longest off time of 30 s this draws 0 to 29999 ms, which spreads the first
			// switches of the outputs.
			const unsigned int delayMs = random.next() % offTimeMaxMs;
			output.nextSwitch += static_cast<Poco::Clock::ClockDiff>(delayMs) * 1000;
			output.isOn = 0;
			outputs.push_back(output);
			asyncWP(output, output.priority, enumerated(0));
			waitMs = std::min(waitMs, delayMs);
		}
	}
	catch (...)
	{
		printLine(std::cerr, "Errors in Crazy Relay Parameters");
		// A faulty group ends the reading of the list, but the outputs collected before it are
		// still run.
		if (outputs.empty())
			return false;
	}
	_writeAnswered = false;
	for (;;)
	{
		const long wait = (waitMs == 0 || waitMs == NO_LIMIT) ? -1 : static_cast<long>(waitMs);
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(wait));
		if (!pNf.isNull())
		{
			if (auto* pError = dynamic_cast<ZT::BACnet::Client::NotificationResponsePropertyAccess<ZT::BACnet::DataError>*>(pNf.get()))
			{
				std::string text;
				printLine(std::cerr, Console::line(appName(), pError->result.getString(text)));
			}
			else if (handleNotification(pNf))
				break;
			_writeAnswered = true;
		}
		else if (!_writeAnswered)
			continue;
		waitMs = NO_LIMIT;
		for (DataCrazyRelay& output: outputs)
		{
			unsigned int timeMs;
			Poco::Clock now;
			if (output.nextSwitch > now)
				timeMs = static_cast<unsigned int>((output.nextSwitch - now) / 1000);
			else
			{
				if (output.isOn == 0)
				{
					output.isOn = 1;
					timeMs = output.onTimeMs;
				}
				else
				{
					output.isOn = 0;
					timeMs = random.next() % output.offTimeMaxMs;
				}
				asyncWP(output, output.priority, enumerated(static_cast<unsigned int>(output.isOn)));
				_writeAnswered = false;
				// The next switch counts from this write, not from the time it was due: a late
				// round shifts the schedule instead of shortening the on or off time.
				output.nextSwitch = now;
				output.nextSwitch += static_cast<Poco::Clock::ClockDiff>(timeMs) * 1000;
			}
			// The lower bound keeps a time of 0 from becoming the wait, since 0 is passed on as -1
			// above and would no longer stand for a switch due at once.
			waitMs = std::min(waitMs, std::max(timeMs, SHORTEST_WAIT_MS));
		}
	}
	return false;
}

} } } // namespace ZT::BACnet::App
