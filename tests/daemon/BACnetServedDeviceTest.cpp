// The daemon Tovak serving the demo of scripts/demo.sh for real: the demo home laid out by the script itself, with
// a routed device and a device-management password added, served on a free UDP port of the loopback, asked by
// @bacnet-js/client (an npm peer no one here wrote) for everything a BACnet client does with a device, and the
// whole conversation dissected by tshark.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"
#include "TestSupport.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

using BACnetStackNetTest::NodePeer;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
/// The device-management password that tests/daemon/bacnet-demo-additions.sql configures.
const char* const PASSWORD = "Tovak-reinit";

std::string readFile(const std::string& path)
{
	std::ifstream in(path);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace

TEST(BACnetServedDevice, AClientDiscoversReadsWritesSubscribesAndSynchronisesTheClock)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	DaemonHome home;
	home.prepareDemo();
	home.execFile("tests/daemon/bacnet-demo-additions.sql");
	const std::string clockFile = home.home() + "/clock.txt";
	const std::string setter = home.writeScript("set-clock", "echo \"$1\" >> " + clockFile + "\n");
	home.environment["TOVAK_CLOCK_SETTER"] = setter;
	// The daemon runs an hour east of UTC, the client in UTC.
	home.environment["TZ"] = "XYZ-1";
	::setenv("TZ", "UTC0", 1);

	// The router announcement is a broadcast to the daemon's own port, which the client (on a port of its own)
	// does not hear: tshark listens on the loopback for it, where the machine lets it capture.
	const std::string port = std::to_string(home.bacnetPort());
	ChildProcess capture({"/usr/bin/tshark", "-i", "lo", "-l", "-f", "udp port " + port, "-d", "udp.port==" + port + ",bvlc",
		"-Y", "bacnet.mesgtyp == 1", "-T", "fields", "-e", "bacnet.dnet"}, {{"PATH", "/usr/bin:/bin"}});
	const bool capturing = capture.waitForOutput("Capture started", 20000);

	// The demo's 1-Wire bus as scripts/demo.sh serves it: owserver with a simulated temperature sensor on a free
	// loopback port, answering before the daemon's bus connects.
	const std::string owAddress = "127.0.0.1:" + std::to_string(ZT::Test::reservedPort());
	std::string sensor;
	const std::unique_ptr<ChildProcess> owserver = DaemonHome::startOwServer(owAddress, sensor);
	ASSERT_FALSE(sensor.empty()) << owserver->output();
	home.pointDemoOneWireBus(owAddress, sensor);

	auto daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << daemon->output();
	ASSERT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();

	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-daemon-client.js", {std::to_string(home.bacnetPort()), "1", PASSWORD});
	const auto step = [&](const std::string& name) { return talk.step(name); };
	std::vector<std::string> propertyErrors;
	for (const auto& line: talk.lines)
	{
		if (line.first == "property-error")
			propertyErrors.push_back(line.second);
	}
	ASSERT_EQ(step("done"), "ok") << talk.log << daemon->output();

	// Discovery: the demo device locally; everywhere also the routed device behind its network.
	EXPECT_EQ(step("who-is"), "4242@0");
	EXPECT_EQ(step("who-is-everywhere"), "4242@0 5001@1001");

	// The object list of the demo device by index, whole and beyond its end, and every listed property of every
	// object.
	EXPECT_EQ(step("object-list-0"), "6");
	std::istringstream listed(step("object-list"));
	std::set<std::string> objects{std::istream_iterator<std::string>(listed), std::istream_iterator<std::string>()};
	EXPECT_EQ(objects, (std::set<std::string>{"0:1", "2:1", "2:2", "5:1", "8:4242", "19:1"})) << step("object-list");
	EXPECT_EQ(step("object-list-beyond"), "BacnetError - Class:2 - Code:42");
	EXPECT_NE(step("device-property-list").find("76"), std::string::npos) << step("device-property-list");
	EXPECT_TRUE(propertyErrors.empty()) << ::testing::PrintToString(propertyErrors);
	EXPECT_EQ(step("properties-read").substr(step("properties-read").find(" failed")), " failed 0") << talk.log;
	// Analog Input 1 serves the simulated sensor's temperature, read through the bus, reliably.
	for (const char* reading: {"room-temperature-1", "room-temperature-2"})
	{
		double celsius = 0;
		char rest[32] = {};
		EXPECT_EQ(std::sscanf(step(reading).c_str(), "%lf reliability %31s", &celsius, rest), 2) << step(reading);
		EXPECT_STREQ(rest, "0") << step(reading);
	}
	for (const char* selection: {"rpm-all", "rpm-required", "rpm-optional"})
		EXPECT_NE(step(selection).find(", 0 errors"), std::string::npos) << selection << ": " << step(selection);

	// The priority array: the highest priority wins, relinquishing falls back to Relinquish_Default.
	EXPECT_EQ(step("write-8"), "11.5");
	EXPECT_EQ(step("write-16-below"), "11.5");
	EXPECT_EQ(step("priority-array-8"), "11.5");
	EXPECT_EQ(step("relinquish-8"), "22");
	EXPECT_EQ(step("relinquish-16"), "21 default 21");
	EXPECT_EQ(step("write-wrong-type"), "BacnetError - Class:2 - Code:9");
	EXPECT_EQ(step("write-read-only"), "BacnetError - Class:2 - Code:40");
	EXPECT_EQ(step("write-unknown-object"), "BacnetError - Class:1 - Code:31");

	// COV: a notification with the subscription, none for a change below COV_Increment, one beyond it.
	EXPECT_EQ(step("subscribe-cov"), "ok");
	EXPECT_EQ(step("cov-initial"), "21");
	EXPECT_EQ(step("cov-small"), "");
	EXPECT_EQ(step("cov-large"), "60");
	EXPECT_EQ(step("cov-cancel"), "ok");

	// Device management refuses a wrong password; a private transfer is taken and ignored.
	EXPECT_EQ(step("reinitialize-wrong-password"), "BacnetError - Class:4 - Code:26");
	EXPECT_EQ(step("reinitialize-password"), "ok");
	EXPECT_EQ(step("dcc-wrong-password"), "BacnetError - Class:4 - Code:26");
	EXPECT_EQ(step("alive-after-private-transfer"), "{\"type\":8,\"instance\":4242}");

	// Both time synchronisations reached the clock setter as the daemon's local time.
	std::string clock;
	for (int i = 0; i < 500 && std::count(clock.begin(), clock.end(), '\n') < 2; ++i)
	{
		clock = readFile(clockFile);
		::usleep(10000);
	}
	EXPECT_EQ(clock, "2031-05-06 07:08:09\n2032-06-07 09:09:10\n") << daemon->output();

	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(talk.frames);
	ASSERT_EQ(packets.size(), talk.frames.size());
	for (const BACnetTshark::Packet& packet: packets)
		BACnetTshark::expectNoFault(packet);

	// The start-up announced the routed device's network, once.
	if (capturing)
	{
		bool announced = false;
		for (int i = 0; i < 500 && !announced; ++i)
		{
			for (const ChildProcess::Line& line: capture.stdoutLines())
				announced = announced || line.text == "1001";
			if (!announced)
				::usleep(10000);
		}
		EXPECT_TRUE(announced) << "I-Am-Router-To-Network 1001 not seen on the loopback";
	}
	else
		std::cout << "tshark cannot capture on the loopback here: the router announcement is not checked" << std::endl;
	capture.signal(SIGTERM);
	capture.waitForExit(WAIT_MS);

	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	::unsetenv("TZ");
}
