//
// ReliabilityWatch.h
//
// An input of the daemon's own device watched as a polling client watches it: rounds of Present_Value, Reliability
// and Status_Flags read by the pinned npm client (bacnet-js-reliability-client.js).
//

#ifndef BACnetStackNetTest_ReliabilityWatch_INCLUDED
#define BACnetStackNetTest_ReliabilityWatch_INCLUDED

#include "NodePeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace BACnetStackNetTest
{

/// Reliability as @bacnet-js/client decodes it: application tag 9 (Enumerated) and the value.
const char* const RELIABILITY_NO_FAULT_DETECTED = "9:0";
const char* const RELIABILITY_COMMUNICATION_FAILURE = "9:12";

/// One round of the watch.
struct ReliabilityRound
{
	std::string presentValue;
	std::string reliability;
	std::string flags; ///< in-alarm, fault, overridden, out-of-service, each 0 or 1.
	std::string line;

	bool fault() const { return flags.size() == 4 && flags[1] == '1'; }
	bool good() const { return reliability == RELIABILITY_NO_FAULT_DETECTED && flags.size() == 4 && flags[1] == '0'; }
};

/// How the rounds read the input.
struct ReliabilityWatch
{
	int seconds = 30;
	int intervalMs = 500;
	bool untilGood = false; ///< Stop at the first round whose Reliability is no-fault-detected.
	bool multiple = false;  ///< All three in one ReadPropertyMultiple, one answer of the object at one moment.
};

/// Watches the object (type, instance) of the daemon on UDP port bacnetPort of 127.0.0.1; what the client printed goes
/// to log. The rounds in the order read; onRound, when given, is called as each round arrives, so that a test can
/// note what its peers did by then.
inline std::vector<ReliabilityRound> watchReliability(int bacnetPort, int type, int instance, const ReliabilityWatch& how,
	std::string& log, const std::function<void()>& onRound = {})
{
	std::vector<std::string> arguments{std::to_string(bacnetPort), std::to_string(type), std::to_string(instance),
		std::to_string(how.seconds), std::to_string(how.intervalMs)};
	if (how.untilGood)
		arguments.push_back("until-good");
	if (how.multiple)
		arguments.push_back("multiple");
	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-reliability-client.js", arguments,
		[&](const std::string& step)
		{
			if (step == "read" && onRound)
				onRound();
		});
	log = talk.log;
	std::vector<ReliabilityRound> rounds;
	for (const auto& line: talk.lines)
	{
		if (line.first != "read")
			continue;
		ReliabilityRound round;
		round.line = line.second;
		std::istringstream words(line.second);
		std::string word;
		words >> round.presentValue >> word >> round.reliability >> word >> round.flags;
		rounds.push_back(round);
	}
	EXPECT_EQ(talk.step("done"), "ok") << talk.log;
	return rounds;
}

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_ReliabilityWatch_INCLUDED
