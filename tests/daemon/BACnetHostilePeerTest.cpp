// The daemon Tovak serving the demo of scripts/demo.sh to a careless or hostile peer built with @bacnet-js/client
// (an npm peer no one here wrote): array indexes sent as 4294967295, requests that lack a required parameter,
// written values that are empty or two values, written text in other character sets, many COV subscriptions and
// a flood of refused writes. tshark reads the answers on the wire.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"
#include "TestSupport.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

using BACnetStackNetTest::NodePeer;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
const char* const FLOOD = "5000";

std::size_t count(const std::string& text, const std::string& what)
{
	std::size_t found = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
		++found;
	return found;
}

} // namespace

TEST(BACnetHostilePeer, RequestsOutsideTheStandardAreAnsweredAsItSaysAndAFloodCostsNoLogLines)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	DaemonHome home;
	home.prepareDemo();
	auto daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();
	const std::size_t exceptionsBefore = count(daemon->output(), "EXCEPTION_CAUGHT");

	const NodePeer::Conversation talk =
		NodePeer::converse("bacnet-js-hostile-client.js", {std::to_string(home.bacnetPort()), FLOOD});
	const auto step = [&](const std::string& name) { return talk.step(name); };
	ASSERT_EQ(step("done"), "ok") << talk.log << daemon->output();

	const std::string invalidArrayIndex = "BacnetError - Class:2 - Code:42";
	const std::string missingParameter = "BacnetAbort - Reason:5";
	const std::string invalidDataType = "BacnetError - Class:2 - Code:9";
	const std::map<std::string, std::string> expected = {
		{"rp-priority-array-all-index", invalidArrayIndex},
		{"rp-object-list-all-index", invalidArrayIndex},
		{"rp-state-text-all-index", invalidArrayIndex},
		{"rp-no-property", missingParameter},
		{"rpm-empty-list", missingParameter},
		{"wp-empty", invalidDataType},
		{"wp-two-values", invalidDataType},
		{"wp-all-index", invalidArrayIndex},
		{"name-iso-8859-1", "D\xC3\xA9mo 4242 \xC2\xB0" "C/0"},
		{"name-ucs-2", "Z\xC3\xBCrich \xE2\x82\xAC 4242/0"},
		{"name-dbcs", "BacnetError - Class:2 - Code:41"},
		{"name-after", "Z\xC3\xBCrich \xE2\x82\xAC 4242/0"},
		{"name-restored", "Demo controller 4242/0"},
	};
	for (const auto& e : expected)
		EXPECT_EQ(step(e.first), e.second) << e.first << "\n" << talk.log;

	// ReadPropertyMultiple: the error for the one property, the value of the other.
	EXPECT_EQ(step("rpm-all-index").substr(0, step("rpm-all-index").find(" 85:") + 4), "87:{\"errorClass\":2,\"errorCode\":42} 85:")
		<< step("rpm-all-index");
	EXPECT_EQ(step("priority-array-after"), step("priority-array-before")) << "nothing written into the priority array";

	// Many subscriptions do not fit one answer: it is aborted rather than cut (a cap may keep the list short
	// enough to fit, and then it is whole). The package's decoder gives up on a list of two or more
	// subscriptions without a COV increment (it takes the next one's opening tag for the increment), so the
	// whole list is read by tshark below.
	const int subscribed = std::stoi(step("subscribed"));
	if (subscribed >= 50)
		EXPECT_EQ(step("active-cov-subscriptions"), "BacnetAbort - Reason:4") << subscribed << " subscriptions";
	else
		EXPECT_EQ(step("active-cov-subscriptions").find("Bacnet"), std::string::npos) << step("active-cov-subscriptions");

	// The flood: every write refused, none throwing, so no log line for any of them.
	EXPECT_EQ(step("flood").substr(0, step("flood").find(" other")), std::string(FLOOD) + " refused 0") << step("flood");
	EXPECT_EQ(step("alive-after-flood"), "Room setpoint");
	EXPECT_LE(count(daemon->output(), "EXCEPTION_CAUGHT") - exceptionsBefore, 10u) << daemon->output().substr(0, 4000);

	// tshark reads every answer, and the errors and rejects the steps decoded are on the wire as such.
	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(talk.frames);
	ASSERT_EQ(packets.size(), talk.frames.size());
	std::string errorCodes, rejectReasons;
	for (const BACnetTshark::Packet& packet: packets)
	{
		BACnetTshark::expectNoFault(packet);
		errorCodes += packet.values("bacapp.error_code") + " ";
		rejectReasons += packet.values("bacapp.reject_reason") + " ";
	}
	if (subscribed < 50)
	{
		// The answer with the list holds at least every subscription the client made (one that the client
		// gave up waiting for may have been made as well), each whole, in one unsegmented acknowledgement.
		const auto list = std::find_if(packets.begin(), packets.end(), [](const BACnetTshark::Packet& packet) {
			return packet.values("bacapp.type") == "3" && packet.values("bacapp.property_identifier").rfind("152", 0) == 0;
		});
		ASSERT_NE(list, packets.end()) << "no acknowledgement with Active_COV_Subscriptions";
		EXPECT_TRUE(list->hasText("Subscription " + std::to_string(subscribed))) << subscribed << " subscriptions";
		EXPECT_EQ(list->values("bacapp.segmented_request"), "0");
	}
	EXPECT_GE(count(errorCodes, "42"), 5u) << errorCodes;
	EXPECT_GE(count(errorCodes, "41"), 1u) << errorCodes;
	EXPECT_GE(count(rejectReasons, "5"), 2u) << rejectReasons;

	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output().substr(0, 4000);
	EXPECT_LE(std::stoi(home.query("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=13")), 10);
}
