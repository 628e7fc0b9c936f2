// ReadProperty round trips per second over loopback: the BACnet stack's client against its server, with one and
// with several clients. The stack holds its state once per process, so the server and every client are
// processes of their own: the server serves the test device table with the server's handlers, each client sends
// one ReadProperty at a time (the server's commandable Analog Value) and waits for its acknowledgement before the
// next.
//
// "bench_bacnet_rp --serve PORT" runs the server alone on 127.0.0.1 and the UDP port, until it is terminated: the
// bare stack that bench/bacnet-rp-compare.sh loads with the raw load generator (bench/bacnet_rp_load.cpp) beside
// the daemon. It prints "serving" once it answers. The device is the test device table's gateway device; its
// commandable Analog Value is TestDeviceTable::SETPOINT.
//
// "bench_bacnet_rp --serve-classic PORT" runs the same server with the socket operations of the classic stack
// loop in place of the data link's own: a select before every datagram, one recvfrom per datagram and one sendto
// per answer (the loop of a BACnet/IP demo server), the reference that the daemon's rate is compared with.

#include "TestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/routing.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using BACnetStackNetTest::TestDeviceTable;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WINDOW = std::chrono::seconds(1); // how long every client sends in one iteration

uint16_t freePort()
	// A UDP port on loopback that nothing used a moment ago (host byte order), 0 when none could be had.
{
	try
	{
		return static_cast<uint16_t>(ZT::Test::reservedPort());
	}
	catch (const std::exception&)
	{
		return 0;
	}
}

int classicSend(int socket, const unsigned char* data, int length, int flags, const sockaddr* destination,
	int destinationLength)
{
	return static_cast<int>(sendto(socket, data, static_cast<size_t>(length), flags, destination,
		static_cast<socklen_t>(destinationLength)));
}

int classicReceive(int socket, unsigned char* buffer, int size, int flags, sockaddr* source, unsigned int* sourceLength)
{
	socklen_t length = static_cast<socklen_t>(*sourceLength);
	const ssize_t received = recvfrom(socket, buffer, static_cast<size_t>(size), flags, source, &length);
	*sourceLength = static_cast<unsigned int>(length);
	return static_cast<int>(received);
}

int classicWait(int count, fd_set* readSet, fd_set* writeSet, fd_set* exceptionSet, timeval* timeout)
{
	return select(count, readSet, writeSet, exceptionSet, timeout);
}

bool openStack(uint16_t port, bool classic = false)
	// This process's stack on 127.0.0.1 and the port, with the device table's gateway as current device; with
	// classic, on the socket operations of the classic loop (select, recvfrom and sendto per datagram).
{
	TestDeviceTable::instance().reset();
	apdu_init(0);
	address_init();
	// Hooks of one's own take the datagrams one by one and send every answer at once.
	const BIP_Hooks classicHooks{classicSend, classicReceive, classicWait, nullptr, nullptr, nullptr};
	bip_set_hooks(classic ? &classicHooks : nullptr);
	bip_set_port(htons(port));
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(htonl(0x7FFFFFFF));
	return bip_init("lo");
}

[[noreturn]] void serve(uint16_t port, int ready, bool classic = false)
	// The server process: writes "serving" and a line end to ready once it answers, then answers until it is
	// terminated.
{
	if (!openStack(port, classic))
		_exit(1);
	handler_register_device_services(nullptr, nullptr);
	static const char started[] = "serving\n";
	if (write(ready, started, sizeof(started) - 1) != static_cast<ssize_t>(sizeof(started) - 1))
		_exit(1);
	uint8_t pdu[BIP_MPDU_MAX];
	for (;;)
	{
		BACnet_Device_Address src{};
		const uint16_t length = bvlc_receive(&src, pdu, sizeof(pdu), 100);
		if (length > 0)
			routing_npdu_handler(&src, TestDeviceTable::instance().dnetList(), pdu, length);
	}
}

uint8_t lastAnswered = 0;

void answered(uint8_t*, uint16_t, BACnet_Device_Address*, BACnet_Confirmed_Service_ACK_Data* data)
{
	lastAnswered = data->invoke_id;
}

void refused(BACnet_Device_Address*, uint8_t invokeId, BACNET_ERROR_CLASS, BACNET_ERROR_CODE)
{
	lastAnswered = invokeId;
}

long roundTrips(uint16_t serverPort)
	// The client process: ReadProperty after ReadProperty for one window; the number answered, -1 when the
	// stack could not be opened.
{
	if (!openStack(freePort()))
		return -1;
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, answered);
	apdu_set_error_handler(SERVICE_CONFIRMED_READ_PROPERTY, refused);
	BACnet_Device_Address server{};
	server.mac_len = 6;
	const uint32_t loopback = htonl(INADDR_LOOPBACK);
	const uint16_t port = htons(serverPort);
	std::memcpy(server.mac, &loopback, 4);
	std::memcpy(server.mac + 4, &port, 2);
	address_add_static(TestDeviceTable::GATEWAY_DEVICE, MAX_APDU, &server);

	long count = 0;
	uint8_t pdu[BIP_MPDU_MAX];
	const Clock::time_point end = Clock::now() + WINDOW;
	Clock::time_point ticked = Clock::now();
	while (Clock::now() < end)
	{
		const uint8_t invokeId = Send_Read_Property_Request(TestDeviceTable::GATEWAY_DEVICE, OBJECT_ANALOG_VALUE,
		                                                    TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE,
		                                                    BACNET_ARRAY_ALL);
		while (invokeId != 0 && lastAnswered != invokeId && !tsm_invoke_id_failed(invokeId) && Clock::now() < end)
		{
			BACnet_Device_Address src{};
			const uint16_t length = bvlc_receive(&src, pdu, sizeof(pdu), 5);
			if (length > 0)
				npdu_handler(&src, pdu, length);
			const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ticked);
			if (elapsed.count() > 0)
			{
				ticked += elapsed;
				tsm_timer_milliseconds(static_cast<uint16_t>(elapsed.count()));
			}
		}
		if (invokeId != 0 && lastAnswered == invokeId)
			++count;
		else if (invokeId != 0)
			tsm_free_invoke_id(invokeId);
	}
	return count;
}

bool readWithin(int fd, void* data, size_t size, int timeoutMs)
{
	pollfd ready{fd, POLLIN, 0};
	return poll(&ready, 1, timeoutMs) > 0 && read(fd, data, size) == static_cast<ssize_t>(size);
}

void reap(pid_t pid, bool terminate)
{
	if (terminate)
		kill(pid, SIGTERM);
	int status = 0;
	waitpid(pid, &status, 0);
}

void BM_ReadPropertyRoundTrips(benchmark::State& state)
{
	const int clients = static_cast<int>(state.range(0));
	long total = 0;
	for (auto _ : state)
	{
		const uint16_t serverPort = freePort();
		int ready[2];
		if (serverPort == 0 || pipe(ready) != 0)
		{
			state.SkipWithError("no port or pipe for the server");
			return;
		}
		const pid_t server = fork();
		if (server == 0)
			serve(serverPort, ready[1]);
		char started = 0;
		const bool serving = server > 0 && readWithin(ready[0], &started, 1, 5000);
		close(ready[0]);
		close(ready[1]);
		if (!serving)
		{
			if (server > 0)
				reap(server, true);
			state.SkipWithError("the server did not start");
			return;
		}

		std::vector<std::pair<pid_t, int>> running;
		for (int client = 0; client < clients; ++client)
		{
			int result[2];
			if (pipe(result) != 0)
				break;
			const pid_t pid = fork();
			if (pid == 0)
			{
				close(result[0]);
				const long count = roundTrips(serverPort);
				_exit(write(result[1], &count, sizeof(count)) == sizeof(count) ? 0 : 1);
			}
			close(result[1]);
			if (pid < 0)
				close(result[0]);
			else
				running.emplace_back(pid, result[0]);
		}
		long answeredNow = 0;
		bool complete = static_cast<int>(running.size()) == clients;
		for (const auto& [pid, fd] : running)
		{
			long count = -1;
			if (!readWithin(fd, &count, sizeof(count), 10000) || count < 0)
				complete = false;
			else
				answeredNow += count;
			close(fd);
			reap(pid, false);
		}
		reap(server, true);
		if (!complete)
		{
			state.SkipWithError("a client failed");
			return;
		}
		total += answeredNow;
		state.SetIterationTime(std::chrono::duration<double>(WINDOW).count());
	}
	state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
	state.counters["clients"] = clients;
}

} // namespace

BENCHMARK(BM_ReadPropertyRoundTrips)->Arg(1)->Arg(4)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	if (argc == 3 && (std::strcmp(argv[1], "--serve") == 0 || std::strcmp(argv[1], "--serve-classic") == 0))
	{
		char* end = nullptr;
		const long port = std::strtol(argv[2], &end, 10);
		if (end == argv[2] || *end != '\0' || port < 1 || port > 65535)
		{
			std::fprintf(stderr, "usage: bench_bacnet_rp --serve|--serve-classic PORT\n");
			return 2;
		}
		serve(static_cast<uint16_t>(port), STDOUT_FILENO, std::strcmp(argv[1], "--serve-classic") == 0);
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
