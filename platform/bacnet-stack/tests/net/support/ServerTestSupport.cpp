//
// ServerTestSupport.cpp
//

#include "ServerTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/names.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/tsm.h>
#include <chrono>
#include <condition_variable>
#include <cstring>

namespace BACnetStackNetTest
{

namespace
{

using Clock = std::chrono::steady_clock;

} // namespace

// Puts a serving BACnet stack and a hand-played client on loopback and boils the replies down to
// comparable text. ServedStackTest works on the test's own thread: ask() sends, runs one serving
// pass, receives and hands the reply to answerOf(). ServerLoop instead gives the stack to a thread
// of its own; post() and call() pass work to that thread through a queue, guarded by the mutex
// that also guards the kept exceptions. The thread has to be joined before the stack and the queue
// go away.
void RemoteClient::send(uint16_t toPort, const Bytes& apdu, const BACnet_Device_Address* dest)
{
	const bool confirmed = !apdu.empty() && (apdu[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_CONFIRMED_SERVICE_REQUEST;
	sendNpdu(toPort, apdu, confirmed, dest, nullptr);
}

std::string Answer::text() const
{
	return detail.empty() ? kind : kind + " " + detail;
}

Answer answerOf(const Bytes& apdu)
{
	Answer answer;
	answer.kind = "none";
	if (apdu.empty())
		return answer;
	const uint32_t length = static_cast<uint32_t>(apdu.size());
	uint8_t reason = 0;
	BACNET_ERROR_CLASS errorClass{};
	BACNET_ERROR_CODE errorCode{};
	switch (apdu[0] & BACNET_PDU_TYPE_MASK)
	{
	case PDU_TYPE_SIMPLE_ACK:
		answer.kind = simple_ack_decode_apdu(apdu.data(), length, &answer.invokeId, &answer.service) > 0 ? "simple-ack"
		                                                                                                 : "other";
		break;
	case PDU_TYPE_COMPLEX_ACK:
		answer.kind = "complex-ack";
		// Read by hand as type octet, invoke ID and service choice, with the parameters from the
		// fourth octet on: 30 01 0C 0C gives invoke ID 1, service 12 and one parameter octet.
		if (apdu.size() >= 3)
		{
			answer.invokeId = apdu[1];
			answer.service = apdu[2];
			answer.parameters.assign(apdu.begin() + 3, apdu.end());
		}
		break;
	case PDU_TYPE_ERROR:
		if (bacerror_decode_apdu(apdu.data(), length, &answer.invokeId, &answer.service, &errorClass, &errorCode) > 0)
		{
			answer.kind = "error";
			answer.detail = std::string(bactext_error_class_name(errorClass)) + "/" + bactext_error_code_name(errorCode);
		}
		break;
	case PDU_TYPE_REJECT:
		if (reject_decode_apdu(apdu.data(), length, &answer.invokeId, &reason) > 0)
		{
			answer.kind = "reject";
			answer.detail = bactext_reject_reason_name(reason);
		}
		break;
	case PDU_TYPE_ABORT:
		if (abort_decode_apdu(apdu.data(), length, &answer.invokeId, &reason, nullptr) > 0)
		{
			answer.kind = "abort";
			answer.detail = bactext_abort_reason_name(reason);
		}
		break;
	default:
		answer.kind = "other";
	}
	return answer;
}

BACnet_Device_Address routedDevice()
{
	BACnet_Device_Address address{};
	const Bytes mac = TestDeviceTable::routedMac();
	address.net = TestDeviceTable::ROUTED_NETWORK;
	address.adr_len = static_cast<uint8_t>(mac.size());
	std::memcpy(address.adr, mac.data(), mac.size());
	return address;
}

Bytes encodedApdu(const std::function<int(uint8_t*)>& encoder)
{
	uint8_t apdu[MAX_APDU];
	const int length = encoder(apdu);
	// The encoder is told no size, so it has to stay within MAX_APDU itself; a result of zero or
	// less becomes an empty vector.
	return length > 0 ? Bytes(apdu, apdu + length) : Bytes();
}

Bytes withMaxApdu(Bytes apdu, unsigned maxApdu)
{
	if (apdu.size() > 1)
		apdu[1] = encode_max_segs_max_apdu(0, maxApdu);
	return apdu;
}

ServedStackTest::ServedStackTest() : table(TestDeviceTable::instance())
{
	handler_register_device_services(nullptr, nullptr);
}

Answer ServedStackTest::ask(const Bytes& request, const BACnet_Device_Address* dest)
{
	client.send(stack.port(), request, dest);
	// The request is sent before this pass, which can then pick it up; if nothing comes back in
	// time, the empty reply reads as "none".
	stack.serveOnce(1000);
	PeerApdu reply;
	return answerOf(client.receive(reply, 1000) ? reply.apdu : Bytes());
}

ServerLoop::ServerLoop() : _stack(new StackUnderTest())
{
	handler_register_device_services(nullptr, nullptr);
	// Started last, because run() uses the stack and the handlers at once.
	_thread = std::thread([this] { run(); });
}

ServerLoop::~ServerLoop()
{
	// Work still queued when the loop sees the flag is dropped. The COV subscriptions are reset
	// after the join, when the loop no longer serves them.
	_stop = true;
	_thread.join();
	handler_cov_init();
}

uint16_t ServerLoop::port() const
{
	return _stack->port();
}

void ServerLoop::post(std::function<void()> work)
{
	std::lock_guard<std::mutex> lock(_mutex);
	_work.push_back(std::move(work));
}

void ServerLoop::call(const std::function<void()>& work)
{
	struct Done
	{
		std::mutex mutex;
		std::condition_variable signal;
		bool done = false;
	};
	// Shared with the loop: the work may still run after a wait that gave up.
	const std::shared_ptr<Done> state = std::make_shared<Done>();
	// The work is copied into the closure, as the caller's may be gone by then. If it throws, done
	// stays false and the caller waits the full 5 s before its own exception; so does a call()
	// made on the loop's thread.
	post([state, work] {
		work();
		std::lock_guard<std::mutex> lock(state->mutex);
		state->done = true;
		state->signal.notify_one();
	});
	std::unique_lock<std::mutex> lock(state->mutex);
	if (!state->signal.wait_for(lock, std::chrono::seconds(5), [&] { return state->done; }))
		throw std::runtime_error("the server loop did not run the work in time");
}

std::vector<std::string> ServerLoop::exceptions()
{
	std::lock_guard<std::mutex> lock(_mutex);
	return _exceptions;
}

void ServerLoop::run()
{
	Clock::time_point lastSecond = Clock::now();
	while (!_stop)
	{
		try
		{
			std::vector<std::function<void()>> work;
			{
				std::lock_guard<std::mutex> lock(_mutex);
				// Swapped out so that the work runs without the lock: an item may post() again,
				// and that lands in the next pass.
				work.swap(_work);
			}
			for (const std::function<void()>& each : work)
				each();
			_stack->serveOnce(5);
			TestDeviceTable::instance().serveCovTriggers();
			const auto seconds =
			    std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastSecond).count();
			if (seconds > 0)
			{
				// Moves on by whole seconds, not to now: after 2.3 s the timers get 2 and 0.3 s
				// stays for a later pass.
				lastSecond += std::chrono::seconds(seconds);
				dcc_timer_seconds(static_cast<uint32_t>(seconds));
				tsm_timer_milliseconds(static_cast<uint16_t>(seconds * 1000));
				address_cache_timer(static_cast<uint16_t>(seconds));
				handler_cov_timer_seconds(static_cast<uint32_t>(seconds));
			}
		}
		catch (const std::exception& exception)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			_exceptions.push_back(exception.what());
		}
	}
}

} // namespace BACnetStackNetTest
