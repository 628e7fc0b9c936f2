#pragma once

// A BACnet/IP station of a test's own: raw datagrams from a UDP socket on the loopback to a daemon, one at a
// time, with the answer to each.

#include "TsharkDissector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

using BACnetTshark::Octets;

inline Octets fromHex(const std::string& hex)
{
	Octets octets;
	for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
		octets.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
	return octets;
}

inline std::string toHex(const Octets& octets, std::size_t from = 0)
{
	std::string hex;
	char digits[3];
	for (std::size_t i = from; i < octets.size(); ++i)
	{
		std::snprintf(digits, sizeof digits, "%02x", octets[i]);
		hex += digits;
	}
	return hex;
}

/// A BACnet/IP station of the test's own: a UDP socket on 127.0.0.1 that sends datagrams to the daemon one at a
/// time, waits for the answer to each, and acknowledges the confirmed COV notifications the daemon sends it.
class RawStation
{
public:
	explicit RawStation(int daemonPort)
	{
		_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
		socklen_t length = sizeof address;
		::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
		_port = ntohs(address.sin_port);
		timeval timeout{0, 100000};
		::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
		_daemon.sin_family = AF_INET;
		_daemon.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		_daemon.sin_port = htons(static_cast<uint16_t>(daemonPort));
	}

	~RawStation() { ::close(_fd); }

	RawStation(const RawStation&) = delete;
	RawStation& operator=(const RawStation&) = delete;

	int port() const { return _port; }

	/// Sends the datagram (BVLC, NPDU and a confirmed request, as hex) and returns the APDU of the answer that
	/// carries its invoke id, as hex; empty when none came within 5 s.
	std::string ask(const std::string& datagram)
	{
		const Octets frame = fromHex(datagram);
		send(frame);
		const uint8_t invokeId = frame.size() > 8 ? frame[8] : 0;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < end)
		{
			const Octets apdu = receive();
			// An answer: SimpleACK, ComplexACK, SegmentACK, Error, Reject or Abort.
			if (apdu.size() >= 2 && (apdu[0] & 0xF0) >= 0x20 && apdu[1] == invokeId)
				return toHex(apdu);
		}
		return {};
	}

	/// The APDUs (as hex) of the COV notifications that came within the time (at least one wait for a datagram),
	/// each acknowledged when confirmed; waits no longer once count have come.
	std::vector<std::string> notifications(long timeoutMs, std::size_t count = SIZE_MAX)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		do
			receive();
		while (_notifications.size() < count && std::chrono::steady_clock::now() < end);
		std::vector<std::string> taken;
		taken.swap(_notifications);
		return taken;
	}

	std::vector<Octets> frames; ///< Everything sent and received, in order, for tshark.

private:
	void send(const Octets& frame)
	{
		::sendto(_fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&_daemon), sizeof _daemon);
		frames.push_back(frame);
	}

	/// The APDU of the next datagram within 100 ms (empty when none came); a COV notification is kept, and
	/// acknowledged when it is confirmed.
	Octets receive()
	{
		uint8_t buffer[1600];
		const ssize_t length = ::recv(_fd, buffer, sizeof buffer, 0);
		if (length <= 0)
			return {};
		frames.emplace_back(buffer, buffer + length);
		const Octets& frame = frames.back();
		// BVLC of four octets, then an NPDU without addresses: version and control.
		if (frame.size() < 7 || frame[4] != 1 || (frame[5] & 0x28) != 0)
			return {};
		const Octets apdu(frame.begin() + 6, frame.end());
		const bool confirmedNotification = apdu.size() > 4 && (apdu[0] & 0xF0) == 0x00 && apdu[3] == 0x01;
		const bool unconfirmedNotification = apdu.size() > 2 && apdu[0] == 0x10 && apdu[1] == 0x02;
		if (confirmedNotification)
			send(fromHex("810a00090100" "20" + toHex(Octets{apdu[2]}) + "01"));
		if (confirmedNotification || unconfirmedNotification)
			_notifications.push_back(toHex(apdu));
		return apdu;
	}

	int _fd = -1;
	int _port = 0;
	sockaddr_in _daemon{};
	std::vector<std::string> _notifications;
};

/// A CharacterString (ANSI X3.4) application-tagged, as hex; at most 253 octets.
inline std::string characterStringHex(const std::string& text)
{
	char hex[8];
	if (text.size() + 1 <= 4)
		std::snprintf(hex, sizeof hex, "7%zx00", text.size() + 1);
	else
		std::snprintf(hex, sizeof hex, "75%02zx00", text.size() + 1);
	return hex + toHex(Octets(text.begin(), text.end()));
}

/// A REAL application-tagged, as hex.
inline std::string realHex(float number)
{
	std::uint32_t bits = 0;
	std::memcpy(&bits, &number, sizeof bits);
	char hex[16];
	std::snprintf(hex, sizeof hex, "44%08x", bits);
	return hex;
}

/// The APDU of a WriteProperty of the application-tagged value (hex), or without value of a ReadProperty, of a
/// property of an object, as hex; a priority of 0 and an index below 0 are left out.
inline std::string propertyRequest(int objectType, unsigned int instance, int property, std::uint8_t invokeId,
	const std::string& value, int priority = 0, long long index = -1)
{
	char head[64];
	if (property > 0xFF)
		std::snprintf(head, sizeof head, "0005%02x%s0c%08x1a%04x", invokeId, value.empty() ? "0c" : "0f",
			(static_cast<unsigned int>(objectType) << 22) | instance, property);
	else
		std::snprintf(head, sizeof head, "0005%02x%s0c%08x19%02x", invokeId, value.empty() ? "0c" : "0f",
			(static_cast<unsigned int>(objectType) << 22) | instance, property);
	std::string apdu = head;
	char piece[32];
	if (index >= 0)
	{
		std::snprintf(piece, sizeof piece, "2c%08llx", index);
		apdu += piece;
	}
	if (value.empty())
		return apdu;
	apdu += "3e" + value + "3f";
	if (priority > 0)
	{
		std::snprintf(piece, sizeof piece, "49%02x", priority);
		apdu += piece;
	}
	return apdu;
}

/// A confirmed request to the daemon from its APDU (hex): BVLC Original-Unicast-NPDU, an NPDU expecting a reply.
inline std::string request(const std::string& apdu)
{
	char length[5];
	std::snprintf(length, sizeof length, "%04zx", 6 + apdu.size() / 2);
	return std::string("810a") + length + "0104" + apdu;
}

} } // namespace ZT::Test
