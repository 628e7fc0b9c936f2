//
// ServerTestSupport.h
//
// Helpers of the tests of the serving side: the stack with the handler set the BACnet server registers
// (handler_register_device_services), a remote client played by hand that addresses the gateway's devices
// through their network numbers, and the stack served by a thread of its own the way the server's loop serves
// it (for peers that run in another process).
//

#ifndef BACnetStackNetTest_ServerTestSupport_INCLUDED
#define BACnetStackNetTest_ServerTestSupport_INCLUDED

#include "ClientTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BACnetStackNetTest
{

class RemoteClient : public PeerDevice
	/// A client played by hand on a loopback socket of its own: sends APDUs to a device of the gateway, also
	/// through DNET and DADR, and sees the APDUs that come back (receive, count).
{
public:
	void send(uint16_t toPort, const Bytes& apdu, const BACnet_Device_Address* dest = nullptr);
		/// Sends the APDU to 127.0.0.1:toPort, to the network and station of dest when given (a confirmed
		/// request goes with data-expecting-reply).
};

struct Answer
	/// What came back for a confirmed request.
{
	std::string kind;  ///< "none", "simple-ack", "complex-ack", "error", "reject", "abort" or "other".
	uint8_t invokeId = 0;
	uint8_t service = 0;
	std::string detail; ///< "class/code" of an Error, the reason of a Reject or Abort (standard names).
	Bytes parameters;   ///< The service parameters of a Complex-ACK.

	std::string text() const;
		/// The kind and the detail, as "error object/unknown-object" or "complex-ack".
};

/// Reads an answer APDU (an empty one is "none").
Answer answerOf(const Bytes& apdu);

/// The address of the routed device of the test device table, behind its network number (as a remote
/// client addresses it).
BACnet_Device_Address routedDevice();

/// An APDU built by one of the layer's encoders into a buffer of MAX_APDU octets.
Bytes encodedApdu(const std::function<int(uint8_t*)>& encoder);

/// A confirmed request's APDU with its second octet saying that the requester takes at most maxApdu octets.
Bytes withMaxApdu(Bytes apdu, unsigned maxApdu);

class ServedStackTest : public testing::Test
	/// A test of the serving side: the stack on loopback with the server's handlers registered, and a client
	/// that asks it.
{
protected:
	ServedStackTest();

	Answer ask(const Bytes& request, const BACnet_Device_Address* dest = nullptr);
		/// Sends the request (to dest's network and station when given), lets the stack serve it and reads
		/// the answer that comes back within a second.

	StackUnderTest stack;
	RemoteClient client;
	TestDeviceTable& table;
};

class ServerLoop
	/// The stack of this process on a free loopback port, set up as StackUnderTest does with the server's
	/// handlers registered, and served by a thread of its own: each pass receives for at most 5 ms, routes what
	/// came, serves the COV triggers of the test device table and advances the timers by the seconds that
	/// passed. An exception that reaches the loop is kept and the loop goes on, as the server's does.
	/// Work for the stack goes through post(): only the loop's thread touches the stack.
{
public:
	ServerLoop();
	~ServerLoop();
	ServerLoop(const ServerLoop&) = delete;
	ServerLoop& operator=(const ServerLoop&) = delete;

	uint16_t port() const;
		/// The stack's port (host byte order).

	void post(std::function<void()> work);
		/// Runs the work on the loop's thread at the start of its next pass.

	void call(const std::function<void()>& work);
		/// Runs the work on the loop's thread and waits (at most 5 s) until it ran.

	std::vector<std::string> exceptions();
		/// The texts of the exceptions that reached the loop so far.

private:
	void run();

	std::unique_ptr<StackUnderTest> _stack;
	std::atomic<bool> _stop{false};
	std::mutex _mutex;
	std::vector<std::function<void()>> _work;
	std::vector<std::string> _exceptions;
	std::thread _thread;
};

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_ServerTestSupport_INCLUDED
