#pragma once

// For the peer tests only (they link the stack layer's NodePeer): the APDUs that a script of tests/peers sends to
// a UDP socket of the test on loopback.

#include "NodePeer.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ZT {
namespace Test {

using Octets = std::vector<unsigned char>;

/// The APDU behind the BVLC and an NPDU without network addresses (what @bacnet-js/client sends to a local
/// peer); nothing for anything else.
inline Octets apduOfDatagram(const unsigned char* datagram, size_t length)
{
	const size_t npdu = 4;
	if (length < npdu + 2 || datagram[0] != 0x81 || datagram[npdu] != 0x01 || (datagram[npdu + 1] & 0xA8) != 0)
		return Octets();
	return Octets(datagram + npdu + 2, datagram + length);
}

/// Installs the pinned npm peers, runs the script with the port of a fresh loopback socket as its argument and
/// keeps the APDUs of the first `frames` datagrams it sends, in order (fewer when the script stops sending for
/// 10 s). What npm and the script printed goes to log.
inline std::vector<Octets> receivePeerApdus(const std::string& script, size_t frames, std::string& log)
{
	std::vector<Octets> apdus;
	if (!BACnetStackNetTest::NodePeer::install(log))
		return apdus;

	const int sock = socket(AF_INET, SOCK_DGRAM, 0);
	if (sock < 0)
		return apdus;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
		getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
	{
		close(sock);
		return apdus;
	}

	BACnetStackNetTest::NodePeer peer(script, {std::to_string(ntohs(address.sin_port))});
	while (peer.running() && apdus.size() < frames)
	{
		pollfd ready{sock, POLLIN, 0};
		if (poll(&ready, 1, 10000) <= 0)
			break;
		unsigned char buffer[2048];
		const ssize_t received = recv(sock, buffer, sizeof(buffer), 0);
		if (received <= 0)
			break;
		apdus.push_back(apduOfDatagram(buffer, static_cast<size_t>(received)));
	}
	std::string line;
	while (peer.readLine(line, 1000))
		log += line + "\n";
	close(sock);
	return apdus;
}

/// The APDU at the index, or an empty one with a test failure that carries the log when it did not arrive.
inline const Octets& peerApdu(const std::vector<Octets>& apdus, size_t index, const std::string& log)
{
	static const Octets none;
	if (index >= apdus.size() || apdus[index].empty())
	{
		ADD_FAILURE() << "frame " << index << " did not arrive\n" << log;
		return none;
	}
	return apdus[index];
}

template <class Script>
class PeerApdusTest: public ::testing::Test
	/// A suite on the APDUs of one script (Script::NAME, the first Script::FRAMES of them), received once for
	/// the suite; each test gets a database revised from db/dbRevisions.sql (the property catalogue) and runs
	/// in UTC, as the package writes dates and times.
{
protected:
	static void SetUpTestSuite()
	{
		apdus() = receivePeerApdus(Script::NAME, Script::FRAMES, log());
	}

	static const Octets& apdu(size_t index)
	{
		return peerApdu(apdus(), index, log());
	}

	static std::vector<Octets>& apdus()
	{
		static std::vector<Octets> received;
		return received;
	}

	static std::string& log()
	{
		static std::string text;
		return text;
	}

	const ScopedTimeZone zone{"UTC0"};
	TestDatabase db;
};

} // namespace Test
} // namespace ZT
