// ReadProperty through the BACnet client against the bare stack's own figures, in one run. The remote device is
// the bare stack of "bench_bacnet_rp --serve PORT" in a process of its own on 127.0.0.1.
//
// First this process's stack alone reads the device: the round trip of one ReadProperty, and the reads per
// second with 16 requests kept in flight. Then the real BACnet server loop runs on a thread with its client
// (a database revised from db/dbRevisions.sql with one served device), and callers ask through a service helper
// as the web service and the apps do: one synchronous read at a time, then 1 and 16 asynchronous reads in flight.
//
// Printed: each figure with this process's CPU time per read (user and system, all its threads), the times its
// threads went to sleep per read (each a wake-up that the hand-off between caller and server thread, or the
// network, had to make: the bare stack sleeps once per batch of answers, the client at best once more on each
// side), the share of one core that this process's busiest thread took (near 100 % that thread is the limit)
// and the share the device's process took (near 100 % it, not the reader, would be the limit); and the ratios asked of the client: a synchronous read against the stack's round
// trip, and 16 in flight against the stack's own rate at 16 (at least 0.9).

#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_BACnetServer/KemBACnetServer.h"

#include "TestSupport.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <algorithm>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace ZT::BACnet::Client;
using Clock = std::chrono::steady_clock;

namespace {

const unsigned int REMOTE_DEVICE = 1234; // the gateway device of bench_bacnet_rp's device table
const unsigned int SETPOINT = 1;         // its commandable Analog Value
const unsigned int OWN_DEVICE = 4711;    // the device the server serves
const auto WINDOW = std::chrono::seconds(3);
const unsigned int ROUND_TRIPS = 2000;
const unsigned int IN_FLIGHT = 16;

/// CPU time (user and system) of this process so far, in microseconds.
double processCpuUs()
{
	timespec now{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

/// CPU time (user and system) so far, in microseconds, from a stat file of /proc (a process's or a thread's); -1
/// when it cannot be read.
double statCpuUs(const std::string& name)
{
	FILE* file = std::fopen(name.c_str(), "r");
	if (file == nullptr)
		return -1;
	char text[1024] = {};
	const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
	std::fclose(file);
	text[length] = '\0';
	// The fields after the command's name in parentheses, which may hold blanks: utime and stime are the 12th
	// and 13th of them.
	const char* field = std::strrchr(text, ')');
	unsigned long long ticks[2] = {};
	if (field == nullptr || std::sscanf(field + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ticks[0],
			&ticks[1]) != 2)
		return -1;
	return static_cast<double>(ticks[0] + ticks[1]) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// CPU time (user and system) of process pid so far, in microseconds; -1 when it cannot be read.
double otherProcessCpuUs(pid_t pid)
{
	return statCpuUs("/proc/" + std::to_string(pid) + "/stat");
}

/// CPU time so far of each thread of this process, in microseconds, by thread id.
std::map<std::string, double> threadCpuUs()
{
	std::map<std::string, double> threads;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == nullptr)
		return threads;
	while (const dirent* task = readdir(tasks))
	{
		if (task->d_name[0] == '.')
			continue;
		const double us = statCpuUs(std::string("/proc/self/task/") + task->d_name + "/stat");
		if (us >= 0)
			threads[task->d_name] = us;
	}
	closedir(tasks);
	return threads;
}

/// The times the threads of this process have gone to sleep so far (voluntary context switches): each is a
/// wake-up that another thread or the network had to make.
long processSleeps()
{
	long total = 0;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == nullptr)
		return -1;
	while (const dirent* task = readdir(tasks))
	{
		if (task->d_name[0] == '.')
			continue;
		const std::string name = std::string("/proc/self/task/") + task->d_name + "/status";
		FILE* file = std::fopen(name.c_str(), "r");
		if (file == nullptr)
			continue;
		char line[256];
		long count = 0;
		while (std::fgets(line, sizeof(line), file) != nullptr)
		{
			if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &count) == 1)
				total += count;
		}
		std::fclose(file);
	}
	closedir(tasks);
	return total;
}

/// What one measurement of a kind of read gives: its figure (a mean time in microseconds or reads per second),
/// this process's CPU time and sleeps per read, the share of one core its busiest thread took (near 100 % that
/// thread is the limit) and the share the device's process took.
struct Figure
{
	double value = -1;
	double cpuUsPerRead = -1;
	double sleepsPerRead = -1;
	double busiestThreadShare = -1;
	double deviceCoreShare = -1;
};

/// Runs measure (which returns its figure and sets the reads it made) and adds the CPU figures of the time it ran.
template <typename Measure>
Figure measured(pid_t device, Measure measure)
{
	const auto start = Clock::now();
	const double ownBefore = processCpuUs();
	const long sleepsBefore = processSleeps();
	const double deviceBefore = otherProcessCpuUs(device);
	const std::map<std::string, double> threadsBefore = threadCpuUs();
	long reads = 0;
	Figure figure;
	figure.value = measure(reads);
	const double deviceAfter = otherProcessCpuUs(device);
	const std::map<std::string, double> threadsAfter = threadCpuUs();
	const double elapsedUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
	for (const auto& [thread, after]: threadsAfter)
	{
		const auto before = threadsBefore.find(thread);
		const double used = after - (before == threadsBefore.end() ? 0 : before->second);
		if (elapsedUs > 0)
			figure.busiestThreadShare = std::max(figure.busiestThreadShare, used / elapsedUs);
	}
	if (reads > 0)
	{
		figure.cpuUsPerRead = (processCpuUs() - ownBefore) / static_cast<double>(reads);
		figure.sleepsPerRead = static_cast<double>(processSleeps() - sleepsBefore) / static_cast<double>(reads);
	}
	if (deviceBefore >= 0 && deviceAfter >= 0 && elapsedUs > 0)
		figure.deviceCoreShare = (deviceAfter - deviceBefore) / elapsedUs;
	return figure;
}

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

//
// The bare stack
//

std::set<uint8_t> rawAnswered;

void rawAck(uint8_t*, uint16_t, BACnet_Device_Address*, BACnet_Confirmed_Service_ACK_Data* data)
{
	rawAnswered.insert(data->invoke_id);
}

/// Serves the datagrams that come within the time.
void rawReceive(unsigned int timeoutMs)
{
	static uint8_t pdu[BIP_MPDU_MAX];
	BACnet_Device_Address source{};
	const uint16_t length = bvlc_receive(&source, pdu, sizeof(pdu), timeoutMs);
	if (length > 0)
		npdu_handler(&source, pdu, length);
}

uint8_t rawSend()
{
	return Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
}

/// The mean round trip (microseconds) of ReadProperty sent straight through the stack, one at a time; reads is
/// set to the reads answered.
double rawRoundTripUs(unsigned int count, long& reads)
{
	const auto start = Clock::now();
	unsigned int done = 0;
	for (; done < count; ++done)
	{
		const uint8_t invokeId = rawSend();
		if (invokeId == 0)
			break;
		const auto limit = Clock::now() + std::chrono::seconds(2);
		while (rawAnswered.count(invokeId) == 0 && Clock::now() < limit)
			rawReceive(5);
		tsm_free_invoke_id(invokeId);
		if (rawAnswered.erase(invokeId) == 0)
			break;
	}
	reads = done;
	return done == 0 ? -1 : std::chrono::duration<double, std::micro>(Clock::now() - start).count() / done;
}

/// Reads per second straight through the stack with inFlight requests kept outstanding for one window; answered
/// is set to the reads answered.
double rawReadsPerSecond(unsigned int inFlight, long& answered)
{
	std::set<uint8_t> outstanding;
	answered = 0;
	const auto start = Clock::now();
	const auto end = start + WINDOW;
	auto lastAnswer = start;
	while (Clock::now() < end && Clock::now() - lastAnswer < std::chrono::seconds(2))
	{
		while (outstanding.size() < inFlight)
		{
			const uint8_t invokeId = rawSend();
			if (invokeId == 0)
				break;
			outstanding.insert(invokeId);
		}
		rawReceive(5);
		for (auto it = outstanding.begin(); it != outstanding.end();)
		{
			if (rawAnswered.erase(*it) == 0)
			{
				++it;
				continue;
			}
			++answered;
			lastAnswer = Clock::now();
			it = outstanding.erase(it);
		}
	}
	const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	for (uint8_t invokeId: outstanding)
		tsm_free_invoke_id(invokeId);
	return answered / seconds;
}

//
// Through the client
//

/// Reads per second with inFlight asynchronous reads kept outstanding for one window; answered is set to the reads
/// answered.
double readsPerSecond(Poco::NotificationQueue& queue, unsigned int inFlight, long& answered)
{
	Caller caller(&queue);
	const DataPropertyKey key(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, -1);
	for (unsigned int i = 0; i < inFlight; ++i)
		caller.asyncRP(key);
	answered = 0;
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

/// Announces the remote device to the server as its own I-Am would: from the device's address and port (shared
/// with the device's socket, which binds every address of the port), so that the server binds it.
bool announceRemote(uint16_t remotePort, uint16_t serverPort)
{
	const int fd = socket(AF_INET, SOCK_DGRAM, 0);
	if (fd < 0)
		return false;
	const int on = 1;
	setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
	sockaddr_in from{};
	from.sin_family = AF_INET;
	from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	from.sin_port = htons(remotePort);
	uint8_t frame[64] = {0x81, 0x0a, 0x00, 0x00, 0x01, 0x00};
	const int apduLength = iam_encode_apdu(frame + 6, REMOTE_DEVICE, MAX_APDU, SEGMENTATION_NONE, 260);
	const uint16_t length = static_cast<uint16_t>(6 + apduLength);
	frame[2] = static_cast<uint8_t>(length >> 8);
	frame[3] = static_cast<uint8_t>(length & 0xFF);
	sockaddr_in to = from;
	to.sin_port = htons(serverPort);
	const bool sent = bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof(from)) == 0
		&& sendto(fd, frame, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == length;
	close(fd);
	return sent;
}

} // namespace

int main(int, char** argv)
{
	// Values are typed by the property catalogue of a database revised from db/dbRevisions.sql; the server serves
	// device 4711 from it.
	ZT::Test::TestDatabase db;
	db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
		"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) "
		"VALUES (1, 1, 8, " + std::to_string(OWN_DEVICE) + ", 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
		"SELECT 1, id_bn_properties_in_object, -1, 'Bench device' FROM bn_properties_in_object WHERE id_bn_object_type=8 AND id_bn_property_type=77;");
	const std::string self(argv[0]);
	const std::string server = self.substr(0, self.rfind('/') + 1) + "bench_bacnet_rp";
	const uint16_t remotePort = static_cast<uint16_t>(ZT::Test::reservedPort());
	const uint16_t ownPort = static_cast<uint16_t>(ZT::Test::reservedPort());
	int ready[2];
	if (pipe(ready) != 0)
		return 1;
	const pid_t child = fork();
	if (child == 0)
	{
		dup2(ready[1], STDOUT_FILENO);
		const std::string port = std::to_string(remotePort);
		execl(server.c_str(), server.c_str(), "--serve", port.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	close(ready[1]);
	char started[8] = {};
	if (read(ready[0], started, sizeof(started) - 1) <= 0)
	{
		std::printf("bench_bacnet_rp --serve did not start (%s)\n", server.c_str());
		waitpid(child, nullptr, 0);
		return 1;
	}
	std::signal(SIGPIPE, SIG_IGN);
	const auto finish = [child](int status) {
		kill(child, SIGTERM);
		waitpid(child, nullptr, 0);
		return status;
	};

	// The bare stack on the port the server takes later.
	apdu_init(0);
	address_init();
	bip_set_port(htons(ownPort));
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(htonl(0x7FFFFFFF));
	if (!bip_init("lo"))
	{
		std::printf("the stack could not open 127.0.0.1:%u\n", ownPort);
		return finish(1);
	}
	const BACnet_Device_Address device = loopback(remotePort);
	address_add_static(REMOTE_DEVICE, MAX_APDU, &device);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, rawAck, 0);
	long warmUp = 0;
	rawRoundTripUs(200, warmUp);
	const Figure rawUs = measured(child, [](long& reads) { return rawRoundTripUs(ROUND_TRIPS, reads); });
	const Figure rawRate = measured(child, [](long& reads) { return rawReadsPerSecond(IN_FLIGHT, reads); });
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, nullptr, 0);
	bip_cleanup();

	// The server loop with its client on the same port.
	setenv("BACNET_IFACE", "lo", 1);
	setenv("BACNET_IP_PORT", std::to_string(ownPort).c_str(), 1);
	Poco::NotificationQueue queue;
	const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
	ZT::BACnet::Server::KemBACnetServer bacnetServer(1, &queue, true, nullptr);
	Poco::Thread thread;
	thread.start(bacnetServer);
	for (int i = 0; i < 1000 && ZT::Utility::NotificationQueueWorker::startingWorkers() > before; ++i)
		Poco::Thread::sleep(10);

	Caller caller(&queue);
	ZT::BACnet::ValueContainer value;
	const DataPropertyKey key(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, SETPOINT, PROP_PRESENT_VALUE, -1);
	bool bound = false;
	for (int i = 0; i < 50 && !bound; ++i)
		bound = announceRemote(remotePort, ownPort) && caller.syncRP(key, value, nullptr) == 1;
	unsigned int ok = 0;
	Figure syncUs;
	Figure one;
	Figure sixteen;
	if (bound)
	{
		for (unsigned int i = 0; i < 200; ++i)
			caller.syncRP(key, value, nullptr);
		syncUs = measured(child, [&](long& reads) {
			const auto start = Clock::now();
			for (unsigned int i = 0; i < ROUND_TRIPS; ++i)
				ok += caller.syncRP(key, value, nullptr) == 1 ? 1 : 0;
			reads = ok;
			return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / ROUND_TRIPS;
		});
		one = measured(child, [&](long& reads) { return readsPerSecond(queue, 1, reads); });
		sixteen = measured(child, [&](long& reads) { return readsPerSecond(queue, IN_FLIGHT, reads); });
	}
	queue.enqueueUrgentNotification(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
		ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
	bip_wake();
	thread.join();
	if (!bound)
	{
		std::printf("the server never read the device through its client\n");
		return finish(1);
	}

	const auto cpu = [](const Figure& figure) {
		std::printf("   cpu %6.1f us/read, %5.2f sleeps/read, busiest thread %3.0f %%, device %3.0f %% of a core\n",
			figure.cpuUsPerRead, figure.sleepsPerRead, figure.busiestThreadShare * 100, figure.deviceCoreShare * 100);
	};
	std::printf("ReadProperty against a local device (bench_bacnet_rp --serve), same run:\n");
	std::printf("  bare stack:\n");
	std::printf("    round trip:           %10.1f us      ", rawUs.value);
	cpu(rawUs);
	std::printf("    %u in flight:         %10.1f reads/s ", IN_FLIGHT, rawRate.value);
	cpu(rawRate);
	std::printf("  client through the server loop:\n");
	std::printf("    one synchronous read: %10.1f us      ", syncUs.value);
	cpu(syncUs);
	std::printf("      (%u of %u answered)\n", ok, ROUND_TRIPS);
	std::printf("    1 in flight:          %10.1f reads/s ", one.value);
	cpu(one);
	std::printf("    %u in flight:         %10.1f reads/s ", IN_FLIGHT, sixteen.value);
	cpu(sixteen);
	std::printf("  synchronous read / stack round trip: %.2f\n", rawUs.value > 0 ? syncUs.value / rawUs.value : 0.0);
	std::printf("  %u in flight / stack's rate at %u:  %.2f (at least 0.9)\n", IN_FLIGHT, IN_FLIGHT,
		rawRate.value > 0 ? sixteen.value / rawRate.value : 0.0);
	return finish(0);
}
