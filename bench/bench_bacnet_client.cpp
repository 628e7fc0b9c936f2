// ReadProperty round trips per second through the BACnet client: a thread that plays the BACnet server thread
// (it drives the stack and the client engine as the server loop does: one queued notification, at most 5 ms for
// a datagram, the engine's retry step, the stack's timers) and callers that ask through a service helper. The
// remote device is the bare stack of "bench_bacnet_rp --serve PORT" in a process of its own on 127.0.0.1.
//
// Printed: reads per second with 1 and with 16 requests in flight, the latency of one read through the client,
// and the round trip of the same read sent straight through the stack; their difference is what the engine's
// pacing (the first attempt of a request comes from a retry pass at least 100 ms after it was queued) adds, also
// given as a multiple of the stack's own round trip.

#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "TestSupport.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ZT::BACnet::Client;
using Clock = std::chrono::steady_clock;

namespace {

const unsigned int REMOTE_DEVICE = 1234; // the gateway device of bench_bacnet_rp's device table
const unsigned int SETPOINT = 1;         // its commandable Analog Value
const auto WINDOW = std::chrono::seconds(3);

BACnet_Device_Address loopback(uint16_t port)
{
	BACnet_Device_Address address{};
	const uint32_t ip = htonl(INADDR_LOOPBACK);
	const uint16_t networkPort = htons(port);
	address.mac_len = 6;
	std::memcpy(address.mac, &ip, 4);
	std::memcpy(address.mac + 4, &networkPort, 2);
	return address;
}

class Caller: public ServiceHelper
{
public:
	explicit Caller(Poco::NotificationQueue* queue): _queue(queue) {}
	Poco::NotificationQueue* getQueueBACnetClient() const override { return _queue; }
	Poco::NotificationQueue* getQueueResponse() const override { return &responses; }
	mutable Poco::NotificationQueue responses;

private:
	Poco::NotificationQueue* _queue;
};

/// The server thread's part: the stack and the engine, driven as the server loop drives them.
class ServerThread
{
public:
	explicit ServerThread(Poco::NotificationQueue& queue): _queue(queue) {}

	void run()
	{
		KemBACnetClient client(false, &_queue);
		auto lastTick = Clock::now();
		uint8_t pdu[BIP_MPDU_MAX];
		while (!stop)
		{
			Poco::AutoPtr<Poco::Notification> pNf(_queue.dequeueNotification());
			if (auto* pRequest = dynamic_cast<NotificationRequest*>(pNf.get()))
				client.dispatch(pRequest);
			BACnet_Device_Address source{};
			const uint16_t length = bvlc_receive(&source, pdu, sizeof(pdu), 5);
			if (length > 0)
				npdu_handler(&source, pdu, length);
			client.retryIfNeeded();
			const auto now = Clock::now();
			const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick).count();
			if (elapsed >= 1000)
			{
				tsm_timer_milliseconds(static_cast<uint16_t>(elapsed));
				lastTick = now;
			}
		}
	}

	std::atomic<bool> stop{false};

private:
	Poco::NotificationQueue& _queue;
};

uint8_t rawAnswered = 0;

void rawAck(uint8_t*, uint16_t, BACnet_Device_Address*, BACnet_Confirmed_Service_ACK_Data* data)
{
	rawAnswered = data->invoke_id;
}

/// The mean round trip (microseconds) of ReadProperty sent straight through the stack.
double rawRoundTripUs(unsigned int count)
{
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, rawAck, 0);
	uint8_t pdu[BIP_MPDU_MAX];
	const auto start = Clock::now();
	unsigned int done = 0;
	for (; done < count; ++done)
	{
		const uint8_t invokeId = Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
		if (invokeId == 0)
			break;
		const auto limit = Clock::now() + std::chrono::seconds(2);
		while (rawAnswered != invokeId && Clock::now() < limit)
		{
			BACnet_Device_Address source{};
			const uint16_t length = bvlc_receive(&source, pdu, sizeof(pdu), 5);
			if (length > 0)
				npdu_handler(&source, pdu, length);
		}
		tsm_free_invoke_id(invokeId);
		if (rawAnswered != invokeId)
			break;
	}
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, nullptr, 0);
	return done == 0 ? -1 : std::chrono::duration<double, std::micro>(Clock::now() - start).count() / done;
}

/// Reads per second with inFlight asynchronous reads kept outstanding for one window.
double readsPerSecond(Poco::NotificationQueue& queue, unsigned int inFlight)
{
	Caller caller(&queue);
	const DataPropertyKey key(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, -1);
	for (unsigned int i = 0; i < inFlight; ++i)
		caller.asyncRP(key);
	long answered = 0;
	long failed = 0;
	const auto start = Clock::now();
	const auto end = start + WINDOW;
	while (Clock::now() < end)
	{
		Poco::AutoPtr<Poco::Notification> pNf(caller.responses.waitDequeueNotification(2000));
		if (pNf.isNull())
			break;
		if (dynamic_cast<ZT::Utility::Notification&>(*pNf).action == ZT::Utility::Notification::RESULT)
			++answered;
		else
			++failed;
		caller.asyncRP(key);
	}
	const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	for (unsigned int i = 0; i < inFlight; ++i)
		Poco::AutoPtr<Poco::Notification>(caller.responses.waitDequeueNotification(2000));
	if (failed != 0)
		std::printf("  (%ld reads failed)\n", failed);
	return answered / seconds;
}

} // namespace

int main(int, char** argv)
{
	// Values are typed by the property catalogue of a database revised from db/dbRevisions.sql.
	ZT::Test::TestDatabase db;
	const std::string self(argv[0]);
	const std::string server = self.substr(0, self.rfind('/') + 1) + "bench_bacnet_rp";
	const uint16_t serverPort = static_cast<uint16_t>(ZT::Test::freeLoopbackUdpPort());
	const uint16_t ownPort = static_cast<uint16_t>(ZT::Test::freeLoopbackUdpPort());
	const pid_t child = fork();
	if (child == 0)
	{
		const std::string port = std::to_string(serverPort);
		execl(server.c_str(), server.c_str(), "--serve", port.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	std::signal(SIGPIPE, SIG_IGN);

	apdu_init(0);
	address_init();
	bip_set_port(htons(ownPort));
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(htonl(0x7FFFFFFF));
	if (!bip_init("lo"))
	{
		std::printf("the stack could not open 127.0.0.1:%u\n", ownPort);
		kill(child, SIGTERM);
		return 1;
	}
	const BACnet_Device_Address device = loopback(serverPort);
	address_add_static(REMOTE_DEVICE, MAX_APDU, &device);

	const double rawUs = rawRoundTripUs(200);
	Poco::NotificationQueue queue;
	ServerThread serverThread(queue);
	std::thread loop([&serverThread] { serverThread.run(); });

	Caller caller(&queue);
	ZT::BACnet::ValueContainer value;
	const DataPropertyKey key(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, -1);
	const unsigned int single = 10;
	const auto start = Clock::now();
	unsigned int ok = 0;
	for (unsigned int i = 0; i < single; ++i)
		ok += caller.syncRP(key, value, nullptr) == 1 ? 1 : 0;
	const double syncUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / single;

	const double one = readsPerSecond(queue, 1);
	const double sixteen = readsPerSecond(queue, 16);

	serverThread.stop = true;
	loop.join();
	kill(child, SIGTERM);
	waitpid(child, nullptr, 0);

	std::printf("ReadProperty through the BACnet client against a local device (bench_bacnet_rp --serve):\n");
	std::printf("  1 in flight:   %10.1f reads/s\n", one);
	std::printf("  16 in flight:  %10.1f reads/s\n", sixteen);
	std::printf("  one synchronous read: %10.1f us (%u of %u answered)\n", syncUs, ok, single);
	std::printf("  bare stack round trip: %9.1f us\n", rawUs);
	std::printf("  added by the engine's 100 ms pacing: about %.1f us per read, %.0f times the stack's round trip\n",
		syncUs - rawUs, rawUs > 0 ? (syncUs - rawUs) / rawUs : 0.0);
	return 0;
}
