// A SIGTERM to the demo controller while it is busy: REST clients read the own device's objects through the .bacnet
// tree, several at once, and a BACnet peer (bacnet-js-busy-client.js, @bacnet-js/client) reads and subscribes. The
// daemon's requests of the web service wait on its BACnet client, which answers only while the BACnet server runs:
// the stop must not leave them waiting out the client's time limit. The demo's own APDU time-out and retries are
// kept for this, as a board runs with them.

#include "BACnetTreeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::HttpReply;

namespace {

const std::string OWN = "/bacnetws/.bacnet/.local/4242/";
/// A stop that is not held up: the daemon's own steps take well under a second unsanitised. Before the web
/// service ended first, each waiting request held it for the BACnet client's time limit (12 s with the demo's
/// settings).
const auto PROMPT_STOP = std::chrono::seconds(6);
const int READERS = 4;

class BACnetShutDown: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite()
	{
		// The demo's APDU time-out and retries (db/demo.sql), in place of the world's short ones.
		setUpWorld([](ZT::Test::DaemonHome& home) {
			for (const auto& setting: {std::make_pair("apdu-timeout", "3000"), std::make_pair("number-of-apdu-retries", "3")})
			{
				home.exec(std::string("UPDATE bn_device_object_property SET value = '") + setting.second
					+ "' WHERE id_bn_device_object = 1 AND id_bn_properties_in_object = (SELECT c.id_bn_properties_in_object"
					" FROM bn_properties_in_object c JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type"
					" WHERE c.id_bn_object_type = 8 AND p.name = '" + setting.first + "')");
			}
		});
	}
};

} // namespace

TEST_F(BACnetShutDown, ASIGTERMWhileRESTClientsAndBACnetPeersReadTheOwnDeviceEndsTheDaemonPromptly)
{
	const std::vector<std::string> paths = {
		OWN + "analog-value,1?alt=json",
		OWN + ".device?alt=json&depth=1",
		OWN + "analog-input,1/present-value?alt=xml",
		OWN + "binary-value,1?alt=json&metadata=cat-all",
	};
	std::atomic<bool> stopping{false};
	std::atomic<int> served{0};
	std::vector<std::future<void>> readers;
	for (int n = 0; n < READERS; ++n)
	{
		readers.push_back(std::async(std::launch::async, [&, n] {
			for (std::size_t i = static_cast<std::size_t>(n); !stopping; ++i)
			{
				if (world().get(paths[i % paths.size()]).status == 200)
					++served;
			}
		}));
	}
	BACnetStackNetTest::NodePeer peer("bacnet-js-busy-client.js",
		{std::to_string(BACnetTreeWorld::BACNET_PORT), std::to_string(BACnetTreeWorld::OWN_DEVICE), "1"});
	// Both kinds of client are under way before the signal.
	std::string line;
	bool peerServed = false;
	while (!peerServed && peer.readLine(line, ZT::Test::WEB_WAIT_MS))
		peerServed = line.rfind("round ", 0) == 0 && line.find(" read 0 ") == std::string::npos;
	ASSERT_TRUE(peerServed) << line << world().daemonOutput();
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ZT::Test::WEB_WAIT_MS);
	while (served < 2 * READERS && std::chrono::steady_clock::now() < until)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	ASSERT_GE(served, 2 * READERS) << world().daemonOutput();

	const auto signalled = std::chrono::steady_clock::now();
	const int status = world().stopDaemon();
	const auto took = std::chrono::steady_clock::now() - signalled;
	stopping = true;
	for (auto& reader: readers)
		reader.get();
	peer.terminate();

	EXPECT_EQ(status, 0) << world().daemonOutput();
	EXPECT_LT(took, PROMPT_STOP) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n"
		<< world().daemonOutput();
	EXPECT_EQ(world().daemonOutput().find("tryWait() timed out"), std::string::npos) << world().daemonOutput();
}
