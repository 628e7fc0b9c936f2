//
// AppSubscribeCOV.cpp
//

#include "AppSubscribeCOV.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Clock.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <iostream>
#include <sstream>
#include <regex>

using ZT::Utility::Console;

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Keeps COV subscriptions alive and feeds the reported values to a display script.
	// getParameters turns the configuration into request parameters and object keys; descRun
	// subscribes and then loops on its notification queue with a timeout, so that renewals and
	// delayed display updates also happen while nothing arrives. printResponse keeps the latest
	// texts in function statics, shared by the instances under displayMutex. A stop does not leave
	// the loop at once: it turns the following rounds into cancellations, until an acknowledgement
	// arrives or the tries are used up.
	const unsigned int NO_PROPERTY = 4194303;
	// Poco clocks count microseconds: changes other than the door's reach the display at most once
	// in 1.5 s, so a burst of notifications starts the script once rather than once per value.
	const Poco::Clock::ClockDiff DISPLAY_PAUSE_US = 1500000;
	const Poco::Clock::ClockDiff FIRST_DISPLAY_BACK_US = 10000000;
	const int CANCELLATION_WAITS = 3;
	// The longest a display script may take before it is ended.
	const long DISPLAY_SCRIPT_LIMIT_S = 10;
		/// After a stop, the cancellations are sent at most this often (one wait apart) before the app
		/// gives up waiting for their acknowledgement, well within the time the app manager allows.
	const char* const GREEN = "\x1b[32m";
	const char* const RED = "\x1b[31m";
	const char* const DEFAULT_FOREGROUND = "\x1b[39m";
	// 0xB0 is the degree sign in Latin-1. The literal is split because the hex escape would
	// otherwise take the C as a further digit.
	const std::string DEGREES_C("\xB0" "C");

	Poco::FastMutex displayMutex;
		/// The display state is the process's: one instance updates it at a time.

	void printObjectLines(std::ostream& out, unsigned int device, const ZT::BACnet::DataType::ObjectIdentifier& object)
	{
		out << "\tDevice Instance: " << device << "\n";
		out << "\tObject(type,instance): " << static_cast<unsigned int>(object.getObjectType()) << ", " << object.getInstance() << "\n";
	}
}

AppSubscribeCOV::AppSubscribeCOV(int idAppInstance):
	AppBase(idAppInstance),
	_scriptCommand("python /Adafruit_Python_SSD1306/examples/DEMO/"),
	_waitMs(2500)
{
}

const std::string& AppSubscribeCOV::appName() const
{
	static const std::string name("AppSubscribeCOV ");
	return name;
}

std::string AppSubscribeCOV::numberOrUnknown(const std::string& text)
{
	// regex_match must cover the whole text: "21.5", "-3" and ".5e2" pass, while "21,5", "nan", "7
	// " and an empty text become "?".
	static const std::regex number("[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?");
	return std::regex_match(text, number) ? text : std::string("?");
}

void AppSubscribeCOV::getParameters(ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters& parameters,
	std::vector<ZT::BACnet::Client::DataPropertyKey>& keys)
{
	std::vector<DataPropertyValue> values;
	dbGetPropertyInstances(_idAppInstance, values, -1);
	printLine(std::cout, Console::line(appName(), ": properties.size()=", values.size()));
	// The four parameters this app is configured with; an instance without them is refused.
	if (values.size() < 4)
		throw Poco::InvalidArgumentException("To few App parameters", 0);
	parameters.cancellationRequest = false;
	parameters.issueConfirmedNotifications = values[0].value.getBool();
	parameters.lifetime = values[1].value.getUInt();
	const ZT::BACnet::ValueContainer& increment = values[2].value;
	// An increment of type 0 counts as 0.0, and whatever is not above zero is marked as not
	// present.
	parameters.covIncrement = increment.getType() == 0 ? 0.0f : increment.getReal(false);
	parameters.covIncrementPresent = parameters.covIncrement > 0.0f;
	const ZT::BACnet::ValueContainer& objects = values[3].value;
	// Without object references keys stays as the caller passed it. descRun passes an empty
	// vector, so its loop then subscribes to nothing and just waits to be stopped.
	if (objects.getType() == 0)
		return;
	keys.clear();
	std::vector<ZT::BACnet::DataType::BACnetDeviceObjectReference> references;
	for (const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference: objects.getValues(references))
		keys.push_back(ZT::BACnet::Client::DataPropertyKey(ZT::BACnet::Client::DataObjectKey(reference),
			static_cast<BACNET_PROPERTY_ID>(NO_PROPERTY), -1));
}

bool AppSubscribeCOV::descRun()
{
	ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters parameters;
	std::vector<ZT::BACnet::Client::DataPropertyKey> keys;
	getParameters(parameters, keys);
	parameters.subscriberProcessIdentifier = getNewCOVSubscriberProcessIdentifier();
	// Process identifier 0 ends the run before anything is subscribed, and also before network.py
	// would be run.
	if (parameters.subscriberProcessIdentifier == 0)
		return false;
	// Half the lifetime in microseconds: 300 s gives 150 s, or 150000000. The cast precedes the
	// multiplication so that the product is formed in 64 bits.
	const Poco::Clock::ClockDiff renewalUs = static_cast<Poco::Clock::ClockDiff>(parameters.lifetime >> 1) * 1000000;
	printLine(std::cout, Console::line("SUBSCRIPTION TIMOUT: ", renewalUs, " microSeconds"));
	Poco::Clock lastSubscription;
	bool first = true;
	int cancellationsLeft = CANCELLATION_WAITS;
	for (;;)
	{
		if (first || lastSubscription.isElapsed(renewalUs + 1) || parameters.cancellationRequest)
		{
			// The count is compared before it is lowered, so 3 lets three rounds of cancellations
			// out and the fourth round leaves the loop.
			if (parameters.cancellationRequest && cancellationsLeft-- == 0)
				break;
			for (const ZT::BACnet::Client::DataPropertyKey& key: keys)
				asyncSubscribeCOV(key, parameters);
			lastSubscription.update();
			first = false;
		}
		// The AutoPtr releases the notification at the end of the round; the pointers cast from it
		// below must not be kept longer.
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(_waitMs));
		if (pNf.isNull())
		{
			// A timeout still calls printResponse, because a change held back by the display pause
			// would otherwise wait for the next notification.
			printResponse(nullptr);
			continue;
		}
		if (auto* pCov = dynamic_cast<ZT::BACnet::Client::NotificationResponse<ZT::BACnet::Client::DataResponseCOV>*>(pNf.get()))
			printResponse(&pCov->result);
		else if (auto* pAck = dynamic_cast<ZT::BACnet::Client::NotificationResponsePropertyAccess<int>*>(pNf.get()))
		{
			printSuccessResponse(pAck);
			// The round after the stop sends the cancellations for all keys before it waits, so
			// one acknowledgement is enough to leave.
			if (parameters.cancellationRequest)
				break;
		}
		else if (auto* pFail = dynamic_cast<ZT::BACnet::Client::NotificationResponseObjectAccess<ZT::BACnet::DataError>*>(pNf.get()))
			printErrorResponse(pFail);
		else if (handleNotification(pNf))
		{
			// Without subscriptions there is nothing to cancel.
			if (keys.empty())
				break;
			parameters.cancellationRequest = true;
		}
	}
	runScript("network.py", {});
	return false;
}

void AppSubscribeCOV::printResponse(const ZT::BACnet::Client::DataResponseCOV* cov) const
{
	static Poco::Clock clk;
	static bool firstClk = true;
	static bool changeForDisplay = false;
	static std::string strIntTemp("?");
	static std::string strRoomTemp("?");
	static std::string strPulses01("?");
	static std::string strOnOff("?");

	// Held until the end of the method, script run included: another instance with a notification
	// waits here while the display is being updated. Releasing it earlier would let two scripts
	// drive the display at once.
	Poco::FastMutex::ScopedLock lock(displayMutex);
	if (firstClk)
	{
		clk.update();
		// Puts the last update 10 s into the past, so the first change is shown without waiting
		// for the pause.
		clk -= FIRST_DISPLAY_BACK_US;
		firstClk = false;
	}
	bool now = false;
	if (cov != nullptr)
	{
		changeForDisplay = true;
		if (!cov->values.empty())
		{
			const ZT::BACnet::ValueContainer& value = cov->values.front().value;
			std::string text;
			value.getText(text);
			const unsigned int instance = cov->monitoredObject.getInstance();
			switch (cov->monitoredObject.getObjectType())
			{
			case OBJECT_ANALOG_INPUT:
				// Five characters fit the display text and are cut, not rounded: "21.4375" becomes
				// "21.43". A cut inside an exponent, as in "1.5e-05", leaves "1.5e-", which
				// numberOrUnknown turns into "?".
				if (instance == 47)
					strIntTemp = numberOrUnknown(text.substr(0, 5));
				else if (instance == 48)
					strRoomTemp = numberOrUnknown(text.substr(0, 5));
				break;
			case OBJECT_PULSE_CONVERTER:
				strPulses01 = numberOrUnknown(text);
				break;
			case OBJECT_BINARY_INPUT:
			case OBJECT_BINARY_OUTPUT:
				// Only an enumerated value (type 9) of 0 reads as closed; a value of another type
				// counts as open.
				strOnOff = (value.getType() == 9 && value.getEnum() == 0) ? "Closed" : "Open";
				// A door report bypasses the pause and takes along whatever other changes were
				// held back.
				now = true;
				break;
			default:
				break;
			}
		}
	}
	if (now || (changeForDisplay && clk.isElapsed(DISPLAY_PAUSE_US + 1)))
	{
		runScript("cov.py", {"Int Tmp:", strIntTemp + DEGREES_C, "Rm Tmp:", strRoomTemp + DEGREES_C, "Puls Cnt:", strPulses01,
			"Door:", strOnOff});
		// Cleared only once the script has run; until then the flag carries a change made during
		// the pause over to later calls.
		changeForDisplay = false;
		clk.update();
	}
}

void AppSubscribeCOV::printSuccessResponse(ZT::BACnet::Client::NotificationResponsePropertyAccess<int>* response)
{
	// Colour codes and lines are gathered first and printed in one call, so that output of other
	// threads cannot land inside the coloured part.
	std::ostringstream text;
	text << GREEN << "\n" << Poco::DateTimeFormatter::format(Poco::Timestamp(), Poco::DateTimeFormat::SORTABLE_FORMAT) << " "
		<< appName() << ", SubscribCOV ACK received:\n";
	printObjectLines(text, response->deviceInstance, response->objectIdentifier);
	text << DEFAULT_FOREGROUND;
	printText(std::cout, text.str());
}

void AppSubscribeCOV::printErrorResponse(ZT::BACnet::Client::NotificationResponseObjectAccess<ZT::BACnet::DataError>* response)
{
	std::string error;
	std::ostringstream text;
	text << RED << "\n" << appName() << ", SubscribCOV FAIL received:\n";
	printObjectLines(text, response->deviceInstance, response->objectIdentifier);
	text << "\t" << response->result.getString(error) << "\n" << DEFAULT_FOREGROUND;
	printText(std::cout, text.str());
}

void AppSubscribeCOV::runScript(const std::string& script, const std::vector<std::string>& arguments) const
{
	// Splits at the first blank into interpreter and directory, giving "python" and the path
	// ending in DEMO/ with the script name appended. The directory needs its closing slash, as
	// none is added. Without a blank, npos + 1 wraps to 0 and the whole command would serve as
	// both parts.
	const std::size_t blank = _scriptCommand.find(' ');
	std::vector<std::string> args{_scriptCommand.substr(0, blank), _scriptCommand.substr(blank + 1) + script};
	args.insert(args.end(), arguments.begin(), arguments.end());
	// A display that cannot be driven changes nothing for the subscriptions; one that hangs is ended.
	ZT::Utility::ProgramRunner::run(args, Poco::Timespan(DISPLAY_SCRIPT_LIMIT_S, 0));
}

} } } // namespace ZT::BACnet::App
