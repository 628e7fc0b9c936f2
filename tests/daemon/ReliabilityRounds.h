#pragma once

// What a polling BACnet client sees of an input of the daemon: bacnet-js-reliability-client.js (@bacnet-js/client)
// reads its Reliability, Status_Flags and Present_Value in rounds.

#include "DaemonHome.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// Reliability as @bacnet-js/client decodes it: application tag 9 (Enumerated) and the value.
const char* const NO_FAULT_DETECTED = "9:0";
const char* const COMMUNICATION_FAILURE = "9:12";

/// One round of reads.
struct ReliabilityRound
{
	std::string presentValue;
	std::string reliability;
	std::string flags; ///< in-alarm, fault, overridden, out-of-service, each 0 or 1.
	std::string line;

	bool fault() const { return flags.size() == 4 && flags[1] == '1'; }
	bool good() const { return reliability == NO_FAULT_DETECTED && flags.size() == 4 && flags[1] == '0'; }
};

/// The rounds of reads of the object of the daemon's device, one every 500 ms for the seconds, or until the first
/// whose Reliability is no-fault-detected; log is the client's output.
inline std::vector<ReliabilityRound> watchReliability(const DaemonHome& home, const char* objectType, const char* instance,
	int seconds, bool untilGood, std::string& log)
{
	std::vector<std::string> arguments{std::to_string(home.bacnetPort()), objectType, instance, std::to_string(seconds), "500"};
	if (untilGood)
		arguments.push_back("until-good");
	const BACnetStackNetTest::NodePeer::Conversation talk =
		BACnetStackNetTest::NodePeer::converse("bacnet-js-reliability-client.js", arguments);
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

} // namespace Test
} // namespace ZT
