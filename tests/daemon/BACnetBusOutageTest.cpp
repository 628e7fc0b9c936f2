// The daemon Tovak serving the demo's Analog Input 1 from its 1-Wire bus while the bus's OWFS server (Debian's
// owserver) dies and comes back, watched by @bacnet-js/client as a polling client watches an input: every read
// of an input whose bus is gone must say so, and the log must tell the outage and its end.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"
#include "ReliabilityWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using BACnetStackNetTest::ReliabilityRound;
using BACnetStackNetTest::ReliabilityWatch;
using BACnetStackNetTest::watchReliability;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
/// The demo's input that follows the 1-Wire temperature sensor: Analog Input 1.
const int ANALOG_INPUT = 0;
const int INSTANCE = 1;
using BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE;
using BACnetStackNetTest::RELIABILITY_NO_FAULT_DETECTED;

std::vector<ReliabilityRound> watch(const DaemonHome& home, int seconds, bool untilGood, std::string& log)
{
	ReliabilityWatch how;
	how.seconds = seconds;
	how.untilGood = untilGood;
	return watchReliability(home.bacnetPort(), ANALOG_INPUT, INSTANCE, how, log);
}

} // namespace

TEST(BACnetBusOutage, EveryReadOfAnInputWhoseBusIsGoneSaysSoAndTheLogTellsTheOutageAndItsEnd)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	DaemonHome home;
	home.prepareDemo();
	const std::string owAddress = "127.0.0.1:" + std::to_string(ZT::Test::reservedPort());
	std::string sensor;
	std::unique_ptr<ChildProcess> owserver = DaemonHome::startOwServer(owAddress, sensor);
	ASSERT_FALSE(sensor.empty()) << owserver->output();
	home.pointDemoOneWireBus(owAddress, sensor);

	auto daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << daemon->output();
	std::string log;
	std::vector<ReliabilityRound> rounds = watch(home, 30, true, log);
	ASSERT_FALSE(rounds.empty()) << log;
	ASSERT_EQ(rounds.back().reliability, RELIABILITY_NO_FAULT_DETECTED) << log << daemon->output();
	const std::string goodValue = rounds.back().presentValue;

	// The server dies: from the first read that tells it on, every read tells it, with the last good value,
	// for longer than any retry of the bus or cache of the value lasts.
	owserver->signal(SIGKILL);
	owserver->waitForExit(WAIT_MS);
	rounds = watch(home, 90, false, log);
	ASSERT_GT(rounds.size(), 100u) << log;
	std::size_t firstFault = 0;
	while (firstFault < rounds.size() && !rounds[firstFault].fault())
		++firstFault;
	ASSERT_LT(firstFault, 10u) << log;
	for (std::size_t i = firstFault; i < rounds.size(); ++i)
	{
		EXPECT_EQ(rounds[i].reliability, RELIABILITY_COMMUNICATION_FAILURE) << "round " << i << ": " << rounds[i].line;
		EXPECT_TRUE(rounds[i].fault()) << "round " << i << ": " << rounds[i].line;
		EXPECT_EQ(rounds[i].presentValue, goodValue) << "round " << i << ": " << rounds[i].line;
	}
	for (const ReliabilityRound& round: rounds)
		EXPECT_EQ(round.reliability.rfind("9:", 0), 0u) << "Reliability is no Enumerated: " << round.line;

	// The server is back on its address: the input is good again.
	owserver = DaemonHome::startOwServer(owAddress, sensor);
	ASSERT_FALSE(sensor.empty()) << owserver->output();
	rounds = watch(home, 30, true, log);
	ASSERT_FALSE(rounds.empty()) << log;
	EXPECT_EQ(rounds.back().reliability, RELIABILITY_NO_FAULT_DETECTED) << log << daemon->output();
	EXPECT_FALSE(rounds.back().fault()) << log;

	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	// The outage and its end are logged once each, for the demo's bus 2.
	EXPECT_EQ(home.query("SELECT group_concat(id_lg_log_def) FROM (SELECT id_lg_log_def FROM lg_log"
		" WHERE id_lg_log_def IN (622, 623) ORDER BY id_lg_log)"), "622,623") << daemon->output();
	EXPECT_EQ(home.query("SELECT group_concat(p.value) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log = l.id_lg_log"
		" AND p.param_nr = 0 WHERE l.id_lg_log_def IN (622, 623) ORDER BY l.id_lg_log"), "2,2");
}
