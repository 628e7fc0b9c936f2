// The diagnostic client apps as the daemon's app manager runs them, against a remote device it did not write
// (tests/peers/bacnet-js-tree-device.js, @bacnet-js/client) in the test process's own network namespace: a read
// of one property, a Who-Is for the device and a browse of every device that answers.

#include "BACnetTreeFixture.h"
#include "ChildState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <string>
#include <thread>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
const std::string PEER = std::to_string(BACnetTreeWorld::PEER_DEVICE);

/// The stored form of the BACnetDeviceObjectPropertyReference to Present_Value of the remote device's Analog
/// Value instance: its encoding in hexadecimal.
std::string reference(int instance)
{
	char text[32];
	std::snprintf(text, sizeof text, "0C0080%04X19553C%08X", instance, (8u << 22) | BACnetTreeWorld::PEER_DEVICE);
	return text;
}

const unsigned int APPS_DEVICE = 266771;

std::unique_ptr<BACnetStackNetTest::NodePeer>& appsDevice()
{
	static std::unique_ptr<BACnetStackNetTest::NodePeer> device;
	return device;
}

/// One instance of each client app, with its parameters as default values: the read of the remote device's
/// Analog Value 1 Present_Value, and the Who-Is for the remote device alone.
void addApps(DaemonHome& home)
{
	char deviceId[16];
	std::snprintf(deviceId, sizeof deviceId, "%08X", (8u << 22) | BACnetTreeWorld::PEER_DEVICE);
	home.exec(
		"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (100, 4242, 1, 2, 'ReadOne'),"
		" (101, 4242, 2, 2, 'WhoIsPeer'), (102, 4242, 5, 2, 'Browse'), (103, 4242, 3, 2, 'Toggle'),"
		" (104, 4242, 8, 2, 'Subscribe'), (105, 4242, 4, 2, 'ReadMultiple'), (106, 4242, 6, 2, 'ReadRange'),"
		" (107, 4242, 1, 2, 'ReadAnsweredForAnother');"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
		" structure, default_value) VALUES"
		" (1000, 100, 1000, 0, 0, 0, 0, NULL), (1001, 100, 1000, 1, 2, 2, 0, '" + PEER + "'), (1002, 100, 1000, 2, 2, 2, 0, '2'),"
		" (1003, 100, 1000, 3, 2, 2, 0, '1'), (1004, 100, 1000, 4, 2, 2, 0, '85'), (1005, 100, 1000, 5, 2, 2, 0, '4294967295'),"
		// The same read of Analog Value 4, which the remote device answers as one of Analog Value 1.
		" (1050, 107, 1050, 0, 0, 0, 0, NULL), (1051, 107, 1050, 1, 2, 2, 0, '" + PEER + "'), (1052, 107, 1050, 2, 2, 2, 0, '2'),"
		" (1053, 107, 1050, 3, 2, 2, 0, '4'), (1054, 107, 1050, 4, 2, 2, 0, '85'), (1055, 107, 1050, 5, 2, 2, 0, '4294967295'),"
		" (1010, 101, 1010, 0, 0, 0, 0, NULL), (1011, 101, 1010, 1, 2, 2, 0, '0'), (1012, 101, 1010, 2, 7, 7, 0, ''),"
		" (1013, 101, 1010, 3, 3, 3, 0, '" + PEER + "'), (1014, 101, 1010, 4, 3, 3, 0, '" + PEER + "'),"
		// The toggle: Analog Value 1's Present_Value at priority 8, on 300 ms, off below 1 s; a second output,
		// Analog Value 3, that is not used.
		" (1020, 103, 1020, 0, 0, 0, 0, NULL), (1021, 103, 1020, 1, 1, 1, 0, '1'),"
		" (1022, 103, 1020, 2, 1028, 0, 0, '" + reference(1) + "'), (1023, 103, 1020, 3, 2, 2, 0, '8'),"
		" (1024, 103, 1020, 4, 2, 2, 0, '300'), (1025, 103, 1020, 5, 2, 2, 0, '1'),"
		" (1026, 103, 1020, 6, 1, 1, 0, '0'), (1027, 103, 1020, 7, 1028, 0, 0, '" + reference(3) + "'),"
		" (1028, 103, 1020, 8, 2, 2, 0, '8'), (1029, 103, 1020, 9, 2, 2, 0, '300'), (1030, 103, 1020, 10, 2, 2, 0, '1'),"
		// The COV subscription: unconfirmed, 600 s, no increment, Analog Value 1 (which the toggle keeps
		// changing) and Analog Input 5, which the remote device refuses.
		" (1040, 104, 1040, 0, 0, 0, 0, NULL), (1041, 104, 1040, 1, 1, 1, 0, '0'), (1042, 104, 1040, 2, 2, 2, 0, '600'),"
		" (1043, 104, 1040, 3, 0, 0, 0, NULL),"
		" (1044, 104, 1040, 4, 1029, 0, 2, '0C" + deviceId + "1C00800001" + "0C" + deviceId + "1C00000005');"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES"
		" (200, 100, 1, 1, 1), (201, 101, 1, 1, 1), (202, 102, 1, 1, 1), (203, 103, 1, 1, 1), (204, 104, 1, 1, 1),"
		" (205, 105, 1, 1, 1), (206, 106, 1, 1, 1), (207, 107, 1, 1, 1)");
	// The device that the ReadPropertyMultiple and ReadRange apps read (they name it themselves), with its trend log.
	std::unique_ptr<BACnetStackNetTest::NodePeer> device(new BACnetStackNetTest::NodePeer("bacnet-js-tree-device.js",
		{std::to_string(APPS_DEVICE), "127.0.0.7", std::to_string(BACnetTreeWorld::BACNET_PORT)}));
	std::string line;
	if (device->readLine(line, WAIT_MS) && line == "listening " + std::to_string(BACnetTreeWorld::BACNET_PORT))
		appsDevice() = std::move(device);
	// The display's interpreter: records the script and its arguments, one run a line, and then what it
	// inherited from the daemon (descriptors, blocked and ignored signals).
	ZT::Test::ChildStateRecorder::write(home.home() + "/record-state", home.home() + "/display-state.txt");
	home.writeScript("python", "printf '%s|' \"$@\" >> " + home.home() + "/display.txt\necho >> " + home.home() + "/display.txt\n"
		"exec " + home.home() + "/record-state\n");
}

class ClientApps: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite() { setUpWorld(addApps); }
	static void TearDownTestSuite()
	{
		appsDevice().reset();
		ZT::Test::BACnetTreeTest::TearDownTestSuite();
	}

	/// Waits until the daemon has written text; the output so far.
	static std::string waitForOutput(const std::string& text)
	{
		std::string out = world().daemonOutput();
		for (long waited = 0; out.find(text) == std::string::npos && waited < WAIT_MS; waited += 100)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			out = world().daemonOutput();
		}
		return out;
	}
};

} // namespace

TEST_F(ClientApps, TheOneShotReadPrintsTheRemoteValueAndEndsForGood)
{
	const std::string out = waitForOutput(" TERMINATING APP, id_ap_app_instance=200");
	const std::string block = "AppRP_OneShot, Device " + PEER + ":\n\t(2)analog-value[1]:\n\t\t(85)present-value (SINGLE_VALUE):\n"
		"\t\t\t\x1b[32m42.5";
	EXPECT_NE(out.find(block), std::string::npos) << out;
	EXPECT_EQ(out.find("Restarting APP \"ReadOne\""), std::string::npos);

	// An answer for another object is no value of the one asked for: the read prints its failure instead.
	const std::string other = waitForOutput(" TERMINATING APP, id_ap_app_instance=207");
	EXPECT_NE(other.find("AppRP_OneShot, Device " + PEER + ":\n\t(2)analog-value[4]:\n\t\t(85)present-value"), std::string::npos)
		<< other;
	EXPECT_EQ(other.find("(2)analog-value[4]:\n\t\t(85)present-value (SINGLE_VALUE):\n\t\t\t\x1b[32m"), std::string::npos)
		<< other;
}

TEST_F(ClientApps, TheWhoIsPrintsTheRemoteDeviceAndFinishesWhenTheCollectionIsOver)
{
	const std::string out = waitForOutput("AppWhoIs  FINISHED ");
	EXPECT_NE(out.find("Received I-Am Request from device: " + PEER + " with vendor ID: "), std::string::npos) << out;
	// The range holds the remote device alone.
	EXPECT_EQ(out.find("Received I-Am Request from device: 4242 "), std::string::npos);
}

TEST_F(ClientApps, TheBrowserReadsTheObjectsOfTheRemoteDeviceTwoPerRequestAndPrintsErrorsInTheirPlace)
{
	const std::string out = waitForOutput("AppBrowser FINISHED ");
	ASSERT_NE(out.find("AppBrowser FINISHED "), std::string::npos) << out;
	const std::size_t device = out.find("  DeviceObjectIdentifier: " + PEER + ", Vendor ID: 999, Network nr: 0, MAC: ");
	ASSERT_NE(device, std::string::npos) << out;
	// The first request holds the device object and Analog Value 1. The peer answers ALL with an error per
	// object, which stands in the property's place; the property ALL is none the descriptor table knows.
	const std::size_t first = out.find("\t(8)device[" + PEER + "]:\n\t\tUnknown BACnet property\n"
		"\t(2)analog-value[1]:\n\t\tUnknown BACnet property\n", device);
	EXPECT_NE(first, std::string::npos) << out;
	EXPECT_NE(out.find("\t\t\t\x1b[31mBACnet Error: property : unknown-property\x1b[39m"), std::string::npos) << out;
	// The second holds Analog Value 2, about which the peer answers nothing, and Analog Value 3: the whole
	// request fails, and its error is printed in its place.
	EXPECT_NE(out.find("\n\t\t\x1b[31mBACnet Error: communication : abort-tsm-timeout\x1b[39m"), std::string::npos) << out;
	EXPECT_EQ(out.find("\t(2)analog-value[3]:"), std::string::npos) << out;
}

TEST_F(ClientApps, TheToggleWritesItsUsedOutputOffFirstThenOnAndOffAtItsPriority)
{
	std::vector<std::string> writes;
	for (int i = 0; i < 100 && writes.size() < 4; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		writes = world().peerLines("write 2,");
	}
	ASSERT_GE(writes.size(), 4u) << world().daemonOutput();
	for (std::size_t i = 0; i < writes.size(); ++i)
	{
		// Enumerated (tag 9): 0 (off) first, then on and off in turn.
		const std::string expected = "write 2,1 85 8 [{\"type\":9,\"value\":" + std::to_string(i % 2) + "}]";
		EXPECT_EQ(writes[i], expected) << i;
	}
	// The remote device takes only REALs for its Analog Value: each refusal is printed, and the toggling goes on.
	EXPECT_NE(world().daemonOutput().find("AppToggleBinaryOutput BACnet Error: property : invalid-data-type\n"), std::string::npos);
}

TEST_F(ClientApps, TheCOVSubscriptionSubscribesEveryObjectAndShowsTheChangesOnTheDisplay)
{
	// The two subscriptions go out together: their answers and the peer's lines come in either order.
	const std::string acknowledged = " AppSubscribeCOV , SubscribCOV ACK received:\n\tDevice Instance: " + PEER
		+ "\n\tObject(type,instance): 2, 1\n";
	const std::string refused = "AppSubscribeCOV , SubscribCOV FAIL received:\n\tDevice Instance: " + PEER
		+ "\n\tObject(type,instance): 0, 5\n";
	waitForOutput(acknowledged);
	const std::string out = waitForOutput(refused);
	EXPECT_NE(out.find("AppSubscribeCOV : properties.size()=4\n"), std::string::npos) << out;
	EXPECT_NE(out.find("SUBSCRIPTION TIMOUT: 300000000 microSeconds\n"), std::string::npos) << out;
	EXPECT_NE(out.find(acknowledged), std::string::npos) << out;
	EXPECT_NE(out.find(refused), std::string::npos) << out;
	std::vector<std::string> subscriptions = world().peerLines("cov-subscribe ");
	for (int i = 0; i < 100 && subscriptions.size() < 2; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		subscriptions = world().peerLines("cov-subscribe ");
	}
	for (const char* object: {" 2,1 false 600", " 0,5 false 600"})
	{
		EXPECT_TRUE(std::any_of(subscriptions.begin(), subscriptions.end(),
			[&](const std::string& line) { return line.find(object) != std::string::npos; }))
			<< "no subscription of" << object << " among " << subscriptions.size() << " lines";
	}

	// The notifications of Analog Value 1 change none of the texts shown, but each change is shown: through the
	// interpreter found first on the PATH, without any raised rights, as an argument vector.
	const std::string display = world().home.home() + "/display.txt";
	std::string runs;
	for (int i = 0; i < 100 && runs.find("cov.py") == std::string::npos; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		std::ifstream in(display);
		std::ostringstream text;
		text << in.rdbuf();
		runs = text.str();
	}
	EXPECT_EQ(runs.substr(0, runs.find('\n')), "/Adafruit_Python_SSD1306/examples/DEMO/cov.py|Int Tmp:|?\xB0" "C|Rm Tmp:|?\xB0" "C|"
		"Puls Cnt:|?|Door:|?|") << world().daemonOutput();
	std::vector<std::string> states;
	for (int i = 0; i < 100 && states.empty(); ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		states = ZT::Test::ChildStateRecorder::lines(world().home.home() + "/display-state.txt");
	}
	ASSERT_FALSE(states.empty());
	for (const std::string& state: states)
		EXPECT_EQ(ZT::Test::ChildStateRecorder::CLEAN, state);
}

TEST_F(ClientApps, TheReadPropertyMultipleAppPrintsEveryPropertyOfTheTrendLogItReads)
{
	ASSERT_TRUE(appsDevice()) << "the device of the apps does not listen";
	const std::string out = waitForOutput(" TERMINATING APP, id_ap_app_instance=205");
	const std::size_t result = out.find("AppRPM, Device: 266771\n");
	ASSERT_NE(result, std::string::npos) << out;
	const std::string block = out.substr(result);
	for (const char* expected : {"\t(20)trend-log[22]:\n", "(77)object-name", "Hall log", "(126)buffer-size", "100",
			"(141)record-count"})
		EXPECT_NE(block.find(expected), std::string::npos) << expected << "\n" << block;
	EXPECT_EQ(out.find("Restarting APP \"ReadMultiple\""), std::string::npos);
}

TEST_F(ClientApps, TheReadRangeAppPrintsTheRecordsOfTheLogBufferOnceTheDeviceHasNoMore)
{
	ASSERT_TRUE(appsDevice()) << "the device of the apps does not listen";
	const std::string out = waitForOutput(" TERMINATING APP, id_ap_app_instance=206");
	EXPECT_NE(out.find("RR REQUEST SENT-->"), std::string::npos) << out;
	const std::size_t result = out.find("AppRR, Device: 266771\n");
	ASSERT_NE(result, std::string::npos) << out;
	const std::string block = out.substr(result);
	EXPECT_NE(block.find("(20)trend-log[22]:"), std::string::npos) << block;
	EXPECT_NE(block.find("(131)log-buffer"), std::string::npos) << block;
	for (const char* value : {"1.5", "2.5", "3.5"})
		EXPECT_NE(block.find(value), std::string::npos) << value << "\n" << block;
	// By time since 2000 for 50 records, once: the device had no more items.
	std::vector<std::string> reads;
	for (std::string line; appsDevice()->readLine(line, 500);)
	{
		if (line.rfind("read-range ", 0) == 0)
			reads.push_back(line);
	}
	EXPECT_EQ(reads, std::vector<std::string>{"read-range BY_TIME_REFERENCE_TIME_COUNT 50"});
}
