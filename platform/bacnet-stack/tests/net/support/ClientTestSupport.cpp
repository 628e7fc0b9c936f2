//
// ClientTestSupport.cpp
//

#include "ClientTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/routing.h>
#include <bacnet-stack/net/tsm.h>
#include <chrono>

namespace BACnetStackNetTest
{

namespace
{

using Clock = std::chrono::steady_clock;

// Lifts the loopback sockets of the link helpers to the level of APDUs. PeerDevice strips the BVLC
// and network headers from what it receives and puts them around what it sends, while
// StackUnderTest feeds each datagram from bvlc_receive to the routing handler. Nothing runs in the
// background: the stack answers only while a test calls serveOnce or one of the pump methods, and
// of these only the pumps advance the transactions' time.
unsigned millisecondsSince(Clock::time_point start)
{
	return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

uint16_t PeerDevice::port() const
{
	return _socket.port();
}

BACnet_Device_Address PeerDevice::address() const
{
	return localAddress(_socket.mac());
}

bool PeerDevice::receive(PeerApdu& received, unsigned timeoutMs)
{
	const Clock::time_point start = Clock::now();
	for (;;)
	{
		const unsigned spent = millisecondsSince(start);
		if (spent >= timeoutMs)
			return false;
		// Waits only for what is left, so skipped datagrams cannot stretch the whole wait beyond
		// timeoutMs; the check above keeps the subtraction from wrapping.
		const std::optional<Bytes> datagram = _socket.receive(timeoutMs - spent);
		if (!datagram)
			return false;
		uint8_t function = 0;
		if (bvlc_decode_header(datagram->data(), static_cast<unsigned>(datagram->size()), &function, nullptr) < 0 ||
		    (function != BVLC_ORIGINAL_UNICAST_NPDU && function != BVLC_ORIGINAL_BROADCAST_NPDU))
			continue;
		// Starts from an empty record, so no field of an earlier datagram survives in the caller's
		// object.
		received = PeerApdu();
		received.broadcast = function == BVLC_ORIGINAL_BROADCAST_NPDU;
		const uint8_t* npdu = datagram->data() + BVLC_HEADER_LEN;
		const uint16_t npduLength = static_cast<uint16_t>(datagram->size() - BVLC_HEADER_LEN);
		const int header = npdu_decode(npdu, npduLength, &received.dest, &received.src, &received.npdu);
		// Network layer messages carry no APDU, so they are passed over like datagrams whose
		// header does not decode.
		if (header <= 0 || received.npdu.network_layer_message)
			continue;
		received.apdu.assign(npdu + header, npdu + npduLength);
		return true;
	}
}

unsigned PeerDevice::count(unsigned quietMs)
{
	unsigned apdus = 0;
	PeerApdu received;
	// The quiet time starts anew after each APDU; a datagram that receive skips does not extend
	// it.
	while (receive(received, quietMs))
		++apdus;
	return apdus;
}

void PeerDevice::send(uint16_t toPort, const Bytes& apdu, bool expectingReply, const BACnet_Device_Address* source)
{
	sendNpdu(toPort, apdu, expectingReply, nullptr, source);
}

void PeerDevice::sendNpdu(uint16_t toPort, const Bytes& apdu, bool expectingReply, const BACnet_Device_Address* dest,
                          const BACnet_Device_Address* source)
{
	BACnet_NPDU_Data npduData{};
	npdu_encode_npdu_data(&npduData, expectingReply, MESSAGE_PRIORITY_NORMAL);
	uint8_t header[NPDU_HEADER_MAX];
	// A null dest or source leaves that address out of the header, which makes the APDU look local
	// on that side.
	const int headerLength = npdu_encode_pdu(header, dest, source, &npduData);
	Bytes payload(header, header + headerLength);
	payload.insert(payload.end(), apdu.begin(), apdu.end());
	_socket.sendTo(toPort, bvlc(BVLC_ORIGINAL_UNICAST_NPDU, payload));
}

StackUnderTest::StackUnderTest() : _link(new StackOnLoopback())
{
	// The link member is already open here; what follows clears the state that the process keeps
	// from one test to the next.
	TestDeviceTable::instance().reset();
	apdu_init(0);
	address_init();
	dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	dcc_set_password(nullptr);
	reinit_set_password(nullptr);
	apdu_timeout_set(APDU_TIMEOUT_DEFAULT);
	apdu_retries_set(APDU_RETRIES_DEFAULT);
}

StackUnderTest::~StackUnderTest()
{
	// Runs before _link is destroyed, since members go after the destructor's body.
	apdu_init(0);
}

uint16_t StackUnderTest::port() const
{
	return _link->port();
}

BACnet_Device_Address StackUnderTest::address() const
{
	return localAddress(_link->mac());
}

bool StackUnderTest::serveOnce(unsigned timeoutMs)
{
	BACnet_Device_Address src{};
	uint8_t pdu[BIP_MPDU_MAX];
	const uint16_t length = bvlc_receive(&src, pdu, sizeof(pdu), timeoutMs);
	// Zero stands for a time-out as well as for a datagram that the BVLC layer kept to itself.
	if (length == 0)
		return false;
	routing_npdu_handler(&src, TestDeviceTable::instance().dnetList(), pdu, length);
	return true;
}

bool StackUnderTest::pumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
	const Clock::time_point start = Clock::now();
	Clock::time_point ticked = start;
	// The condition is checked before the time, so one that already holds succeeds even with a
	// timeoutMs of 0.
	while (!done())
	{
		if (millisecondsSince(start) >= timeoutMs)
			return false;
		// The short wait bounds how late done() and the transactions' timer get their turn when no
		// datagram comes.
		serveOnce(5);
		const unsigned elapsed = millisecondsSince(ticked);
		if (elapsed > 0)
		{
			// Moves on by the whole milliseconds counted, not to the present: of 5.7 ms, 5 go to
			// the timer and 0.7 stay for the next round.
			ticked += std::chrono::milliseconds(elapsed);
			tsm_timer_milliseconds(static_cast<uint16_t>(elapsed));
		}
	}
	return true;
}

void StackUnderTest::pump(unsigned milliseconds)
{
	// The condition never holds, so only the time ends the loop.
	pumpUntil([] { return false; }, milliseconds);
}

Bytes complexAck(uint8_t invokeId, uint8_t service, const Bytes& parameters)
{
	// No segmentation flag is set in the first octet, so the service choice follows the invoke id
	// directly.
	Bytes apdu{PDU_TYPE_COMPLEX_ACK, invokeId, service};
	apdu.insert(apdu.end(), parameters.begin(), parameters.end());
	return apdu;
}

} // namespace BACnetStackNetTest
