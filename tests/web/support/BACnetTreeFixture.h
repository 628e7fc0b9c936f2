#pragma once

// The daemon's .bacnet tree as a REST client meets it: the demo controller (its own BACnet device 4242 with the
// demo objects, the web service on HTTP with a token) in a network namespace of the test process's own, next to
// a real remote BACnet device on a second loopback address, with tshark recording the BACnet traffic between
// them.

#include "DaemonHome.h"
#include "NodePeer.h"
#include "TsharkDissector.h"
#include "WebClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

class BACnetTreeWorld
	/// Everything a test of the tree talks to, started once for a test suite:
	/// - the network namespace: the test process leaves the machine's network for a namespace of its own with
	///   just its loopback (once per process; every child inherits it), so that the standard ports are free and
	///   broadcasts stay inside;
	/// - the daemon: the demo of scripts/demo.sh (own device OWN_DEVICE), BACnet/IP on lo, port BACNET_PORT,
	///   an APDU time-out of one second with one retry (so that the client gives up on a request after
	///   clientTimeLimitMs()), the demo's 1-Wire bus off, HTTP on HTTP_PORT and HTTPS on HTTPS_PORT;
	/// - the remote device: tests/peers/bacnet-js-tree-device.js (@bacnet-js/client), device PEER_DEVICE on
	///   PEER_ADDRESS and BACNET_PORT (see the script for its objects);
	/// - tshark recording every datagram of BACNET_PORT on lo into a capture file.
{
public:
	static const unsigned int OWN_DEVICE = 4242;
	static const unsigned int PEER_DEVICE = 1234;
	static const int BACNET_PORT = 47808;
	static const int HTTP_PORT = 8080;
	static const int HTTPS_PORT = 8443;
	static const char* const PEER_ADDRESS;
	static const char* const WEB_USER;
	static const char* const WEB_PASSWORD;
		///< The web service's user, whose token the world holds.

	explicit BACnetTreeWorld(void (*prepare)(DaemonHome& home) = nullptr);
		/// Starts everything; std::runtime_error with what went wrong when a part does not come up. prepare,
		/// when given, adds to the demo's home (rows, files, environment) before the daemon starts.

	~BACnetTreeWorld();
		/// Stops the daemon (in order), the device and the capture.

	BACnetTreeWorld(const BACnetTreeWorld&) = delete;
	BACnetTreeWorld& operator=(const BACnetTreeWorld&) = delete;

	HttpReply request(const std::string& method, const std::string& pathAndQuery, const std::string& body = "",
		const std::vector<std::string>& curlArgs = {});
		/// A request to the daemon's HTTP port with the bearer token; pathAndQuery starts with "/".

	HttpReply get(const std::string& pathAndQuery);
		/// request("GET", pathAndQuery).

	std::vector<BACnetTshark::Packet> bacnetPackets(const std::string& displayFilter);
		/// tshark's dissection of the packets recorded so far that pass the display filter, in order; a
		/// confirmed request or answer that repeats the one before it (a retry) is left out.

	std::vector<std::string> peerLines(const std::string& prefix);
		/// The lines the remote device printed so far that start with prefix, in order.

	std::string daemonOutput() const;
		/// What the daemon wrote to its console so far.

	int stopDaemon();
		/// Stops the daemon in order (SIGTERM) and returns its exit status as ChildProcess::waitForExit() gives
		/// it (-1 when it did not end within the wait and was killed); daemonOutput() still shows what it wrote.

	void whileStopped(const std::function<void()>& action);
		/// Stops the daemon in order, runs action (the daemon holds its database exclusively while it runs:
		/// this is when sqlite3 can read it), starts it again and fetches a new token.

	static int clientTimeLimitMs();
		/// How long the daemon's BACnet client waits for an answer: APDU time-out x retries + 3000 ms.

	DaemonHome home;
	std::string token;

private:
	std::string capturePath() const;
	void startDaemon();

	std::unique_ptr<ChildProcess> _capture;
	std::unique_ptr<BACnetStackNetTest::NodePeer> _peer;
	std::unique_ptr<ChildProcess> _daemon;
	std::vector<std::string> _peerLines;
};

class BACnetTreeTest: public ::testing::Test
	/// A test suite on one BACnetTreeWorld. A test is skipped when this machine cannot hold the world (no npm
	/// peer, no right to make a network namespace) and fails when a part of it does not come up.
{
protected:
	static void SetUpTestSuite();
	static void setUpWorld(void (*prepare)(DaemonHome& home));
		/// SetUpTestSuite() for a suite whose world needs more than the demo (see BACnetTreeWorld).
	static void TearDownTestSuite();
	void SetUp() override;

	static BACnetTreeWorld& world();

private:
	static std::unique_ptr<BACnetTreeWorld> _world;
	static std::string _unavailable;
	static std::string _failure;
};

} // namespace Test
} // namespace ZT
