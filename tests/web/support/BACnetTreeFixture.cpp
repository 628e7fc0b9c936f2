/*
 * Runs the daemon, a remote BACnet device and a tshark recorder together in a private network
 * namespace and gives the tests one object to reach them. A suite builds the world once; a failure
 * while building is kept as text, and SetUp() then skips or fails each test with it. Requests go
 * to the daemon through curl with the token that startDaemon() fetched, so each restart also
 * replaces the token. The BACnet traffic this causes is read back from the capture file, and the
 * device's own view from the lines it prints.
 */
#include "BACnetTreeFixture.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace ZT {
namespace Test {

// Linux accepts the whole loopback network once lo is up, so this second address needs no setup of
// its own.
const char* const BACnetTreeWorld::PEER_ADDRESS = "127.0.0.2";
const char* const BACnetTreeWorld::WEB_USER = "demo";
const char* const BACnetTreeWorld::WEB_PASSWORD = "tree-password";

namespace {

// Both values go into the daemon's database and into clientTimeLimitMs(), so the limit the tests
// use follows a change here.
const int APDU_TIMEOUT_MS = 1000;
const int APDU_RETRIES = 1;

class Unavailable: public std::runtime_error
	/// This machine cannot hold the world: the tests are skipped, not failed.
{
public:
	using std::runtime_error::runtime_error;
};

/// Moves this process (its main thread, which every child is started from) into a network namespace of its
/// own with the loopback up; once per process.
void enterOwnNetworkNamespace()
{
	// unshare() moves only the calling thread, and children inherit the namespace of the thread
	// that starts them. A second world in the same process reuses the namespace.
	static bool entered = false;
	if (entered)
		return;
	if (::unshare(CLONE_NEWNET) != 0)
		throw Unavailable("no network namespace of its own for the test (unshare)");
	// A new namespace starts with its loopback down. Failure here is a plain runtime_error, so the
	// tests fail instead of being skipped.
	const CommandResult up = runCommand({"ip", "link", "set", "lo", "up"});
	if (up.exitCode != 0)
		throw std::runtime_error("cannot bring the loopback up: " + up.err);
	entered = true;
}

// Builds a scalar subquery for use inside a larger statement; 8 is BACnet's object type number for
// a device. The name is pasted in unescaped, so pass literals without quotes.
std::string propertyRowOfDevice(const std::string& property)
{
	return "(SELECT c.id_bn_properties_in_object FROM bn_properties_in_object c JOIN bn_property_type p "
		"ON p.id_bn_property_type = c.id_bn_property_type WHERE c.id_bn_object_type = 8 AND p.name = '" + property + "')";
}

} // namespace

BACnetTreeWorld::BACnetTreeWorld(void (*prepare)(DaemonHome& home))
{
	std::string installLog;
	// Must come before the namespace is entered: afterwards only the loopback is reachable and
	// nothing could be downloaded.
	if (!BACnetStackNetTest::NodePeer::install(installLog))
		throw Unavailable("@bacnet-js/client cannot be installed: " + installLog);
	enterOwnNetworkNamespace();

	home.environment["ZT_DEMO_HTTP_PORT"] = std::to_string(HTTP_PORT);
	home.environment["ZT_DEMO_HTTPS_PORT"] = std::to_string(HTTPS_PORT);
	home.environment["ZT_DEMO_WEB_PASSWORD"] = WEB_PASSWORD;
	home.prepareDemo();
	home.environment["BACNET_IFACE"] = "lo";
	home.environment["BACNET_IP_PORT"] = std::to_string(BACNET_PORT);
	home.exec("UPDATE dv_bus SET enabled = 0;"
		"UPDATE bn_device_object_property SET value = '" + std::to_string(APDU_TIMEOUT_MS) + "' WHERE id_bn_device_object = 1 "
		"AND id_bn_properties_in_object = " + propertyRowOfDevice("apdu-timeout") + ";"
		"UPDATE bn_device_object_property SET value = '" + std::to_string(APDU_RETRIES) + "' WHERE id_bn_device_object = 1 "
		"AND id_bn_properties_in_object = " + propertyRowOfDevice("number-of-apdu-retries") + ";");
	// Runs after the settings above, so a suite can override them, and before any process of the
	// world starts.
	if (prepare)
		prepare(home);

	// The recorder starts before the device and the daemon so that their first datagrams can be
	// captured too.
	_capture.reset(new ChildProcess({which("tshark"), "-n", "-i", "lo", "-f", "udp port " + std::to_string(BACNET_PORT),
		"-w", capturePath()}, currentEnvironment()));
	if (!_capture->waitForOutput("Capturing on", WEB_WAIT_MS))
		throw std::runtime_error("tshark does not capture: " + _capture->output());

	_peer.reset(new BACnetStackNetTest::NodePeer("bacnet-js-tree-device.js",
		{std::to_string(PEER_DEVICE), PEER_ADDRESS, std::to_string(BACNET_PORT)}));
	std::string line;
	// This takes the device's first line out of its output, so peerLines() does not return it.
	if (!_peer->readLine(line, WEB_WAIT_MS) || line != "listening " + std::to_string(BACNET_PORT))
		throw std::runtime_error("the remote device does not listen: " + line);

	startDaemon();
}

BACnetTreeWorld::~BACnetTreeWorld()
{
	// The daemon goes first, while the device can still answer it and the recorder still runs.
	// SIGINT is tshark's normal way to end a capture.
	if (_daemon)
	{
		_daemon->signal(SIGTERM);
		_daemon->waitForExit(WEB_WAIT_MS);
	}
	if (_peer)
		_peer->terminate();
	if (_capture)
	{
		_capture->signal(SIGINT);
		_capture->waitForExit(WEB_WAIT_MS);
	}
}

void BACnetTreeWorld::startDaemon()
{
	// Replaces the previous ChildProcess, so after a restart daemonOutput() shows only the new
	// run.
	_daemon = home.start();
	if (!_daemon->waitForOutput(" ------- BACnet Server/Client is started ", WEB_WAIT_MS)
		|| !_daemon->waitForOutput("WebServer - available threads", WEB_WAIT_MS))
		throw std::runtime_error("the daemon does not serve:\n" + _daemon->output());

	// The non-empty body makes curl send a POST. User and password go into the form unencoded, so
	// they must not contain characters such as & or %.
	const HttpReply issued = curlRequest("https://127.0.0.1:" + std::to_string(HTTPS_PORT) + "/bacnetws/.auth/int/token",
		{}, std::string("grant_type=password&username=") + WEB_USER + "&password=" + WEB_PASSWORD, home.home());
	// Expects access_token as the first member, without spaces. The prefix is 17 characters long:
	// for a token abc the closing quote is at 20, and substr(17, 3) cuts out abc.
	const std::string prefix = "{\"access_token\":\"";
	if (issued.status != 200 || issued.body.compare(0, prefix.size(), prefix) != 0)
		throw std::runtime_error("no token: " + std::to_string(issued.status) + " " + issued.body);
	token = issued.body.substr(prefix.size(), issued.body.find('"', prefix.size()) - prefix.size());
}

int BACnetTreeWorld::stopDaemon()
{
	_daemon->signal(SIGTERM);
	return _daemon->waitForExit(WEB_WAIT_MS);
}

void BACnetTreeWorld::whileStopped(const std::function<void()>& action)
{
	// Only a negative status, a daemon that had to be killed, stops the sequence before action; a
	// non-zero exit code does not.
	if (stopDaemon() < 0)
		throw std::runtime_error("the daemon does not stop:\n" + _daemon->output());
	action();
	startDaemon();
}

std::string BACnetTreeWorld::capturePath() const
{
	return home.home() + "/bacnet.pcapng";
}

int BACnetTreeWorld::clientTimeLimitMs()
{
	// With the present constants 1000 * 1 + 3000 = 4000 ms.
	return APDU_TIMEOUT_MS * APDU_RETRIES + 3000;
}

HttpReply BACnetTreeWorld::request(const std::string& method, const std::string& pathAndQuery, const std::string& body,
	const std::vector<std::string>& curlArgs)
{
	// A token goes over the secure listener: the plain one refuses it while the secure one runs.
	std::vector<std::string> args = {"-k", "-X", method, "-H", "Authorization: Bearer " + token};
	// The caller's arguments follow the defaults, so they can add headers or options. The explicit
	// -X keeps the method even when a body would make curl choose POST.
	args.insert(args.end(), curlArgs.begin(), curlArgs.end());
	return curlRequest("https://127.0.0.1:" + std::to_string(HTTPS_PORT) + pathAndQuery, args, body, home.home());
}

HttpReply BACnetTreeWorld::get(const std::string& pathAndQuery)
{
	return request("GET", pathAndQuery);
}

std::vector<BACnetTshark::Packet> BACnetTreeWorld::bacnetPackets(const std::string& displayFilter)
{
	// The recorder writes each packet as it comes; a moment lets the last answers reach the file.
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	// A confirmed request that the client sent again after its APDU time-out (BACnet's retry, on a loaded
	// machine) repeats the one before it, invoke id and all, and so may the answer to it: each counts once.
	const auto repeats = [](const BACnetTshark::Packet& before, const BACnetTshark::Packet& packet)
	{
		// Packets without an invoke id are never treated as repeats. The type keeps a request
		// apart from its answer, which carries the same id.
		const std::string invokeId = packet.values("bacapp.invoke_id");
		return !invokeId.empty() && invokeId == before.values("bacapp.invoke_id")
			&& packet.values("bacapp.type") == before.values("bacapp.type")
			&& packet.values("ip.src") == before.values("ip.src") && packet.values("ip.dst") == before.values("ip.dst")
			&& packet.values("udp.srcport") == before.values("udp.srcport");
	};
	std::vector<BACnetTshark::Packet> packets;
	for (BACnetTshark::Packet& packet : BACnetTshark::dissectCapture(capturePath(), displayFilter))
	{
		// Compares only with the last packet kept, among those that pass the filter. Request 5,
		// request 5, answer 5, answer 5 becomes one request and one answer; a repeat that follows
		// a different packet stays.
		if (packets.empty() || !repeats(packets.back(), packet))
			packets.push_back(std::move(packet));
	}
	return packets;
}

std::vector<std::string> BACnetTreeWorld::peerLines(const std::string& prefix)
{
	std::string line;
	// Reads until no line comes for 200 ms. Reading consumes the lines, so they are collected in
	// _peerLines, where later calls with another prefix still find them.
	while (_peer->readLine(line, 200))
		_peerLines.push_back(line);
	std::vector<std::string> matching;
	for (const std::string& text : _peerLines)
	{
		if (text.compare(0, prefix.size(), prefix) == 0)
			matching.push_back(text);
	}
	return matching;
}

std::string BACnetTreeWorld::daemonOutput() const
{
	return _daemon ? _daemon->output() : std::string();
}

// These are static because gtest makes a new fixture object for each test while the world must
// outlast them all within a suite.
std::unique_ptr<BACnetTreeWorld> BACnetTreeTest::_world;
std::string BACnetTreeTest::_unavailable;
std::string BACnetTreeTest::_failure;

void BACnetTreeTest::SetUpTestSuite()
{
	setUpWorld(nullptr);
}

void BACnetTreeTest::setUpWorld(void (*prepare)(DaemonHome& home))
{
	// Nothing is thrown on to gtest; SetUp() reports the stored text. Unavailable must be caught
	// first, since it is a std::exception too and would otherwise count as a failure.
	try
	{
		_world.reset(new BACnetTreeWorld(prepare));
	}
	catch (const Unavailable& e)
	{
		_unavailable = e.what();
	}
	catch (const std::exception& e)
	{
		_failure = e.what();
	}
}

void BACnetTreeTest::TearDownTestSuite()
{
	_world.reset();
}

void BACnetTreeTest::SetUp()
{
	// Skipping or failing in SetUp() keeps gtest from running the test body, so a body can rely on
	// world() having an object to return.
	if (!_unavailable.empty())
		GTEST_SKIP() << _unavailable;
	if (!_world)
		FAIL() << _failure;
}

BACnetTreeWorld& BACnetTreeTest::world()
{
	return *_world;
}

} // namespace Test
} // namespace ZT
