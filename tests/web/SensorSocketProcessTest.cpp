// The sensor socket of the running daemon Tovak, driven as gateways drive it: socat writes a flood of valid sensor
// messages, and many connections stay silent, or trickle their octets, while one more sends a sensor's message. The
// socket lives in /dev/shm, the same for every daemon: the test gives its own daemon a private /dev/shm (a tmpfs in a
// mount namespace of this test process alone). A sensor is served when the daemon creates its device from the template
// of its product, which the REST service lists.

#include "ChildProcess.h"
#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

const char* const SOCKET_PATH = "/dev/shm/TOVAKConectricUnixSocket";
const int SILENT_CONNECTIONS = 300;

/// A sensor-socket bus (300) with a template device of the product "tempHumidity": one port, the value temp.
const char* const CONFIGURATION =
	"INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (400, 400, 'Sensor maker');"
	"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name)"
	" VALUES (400, 400, 1, 300, 'tempHumidity');"
	"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first)"
	" VALUES (400, 400, 0, 'temp', 4, 1);"
	"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)"
	" VALUES (400, 1, 300, 1, 'Sensors', 1, 1);"
	"INSERT INTO dv_device (id_dv_device, id_dv_bus, id_dv_product, name, template, enabled)"
	" VALUES (400, 400, 400, 'Room climate', 1, 1);"
	"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, 400, '0000');"
	"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
	" VALUES (400, 400, 400, 400, 400, 'temp', 1);"
	"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
	" (105, 400, '4'), (107, 400, '0'), (108, 400, '0.1');";

/// A valid message of the sensor, of the product: its temperature in tenths of a degree.
std::string message(const std::string& sensorId, int sequence, const std::string& product = "tempHumidity")
{
	return R"({"type":")" + product + R"(","sensorId":")" + sensorId + R"(","sequenceNumber":)" + std::to_string(sequence)
		+ R"(,"payload":{"temp":)" + std::to_string(200 + sequence % 50) + "}}\n";
}

/// The resident set of the process in kB, 0 when it cannot be read.
long residentKiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
	{
		if (line.compare(0, 6, "VmRSS:") == 0)
			return std::stol(line.substr(6));
	}
	return 0;
}

/// A connection to the socket, made without waiting: -1 when the server's backlog is full or nobody listens.
int connectNow()
{
	const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, SOCKET_PATH, sizeof(address.sun_path) - 1);
	if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
	{
		::close(fd);
		return -1;
	}
	return fd;
}

/// True once the server has closed the connection (end of stream or reset).
bool closedByServer(int fd)
{
	pollfd waiting{fd, POLLIN, 0};
	if (::poll(&waiting, 1, 0) <= 0)
		return false;
	char octet = 0;
	const ssize_t got = ::recv(fd, &octet, 1, MSG_DONTWAIT);
	return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

class SensorSocketProcess: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A mount namespace of this process alone, with a /dev/shm of its own that the daemon inherits.
		if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
			|| ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64m") != 0)
			GTEST_SKIP() << "no private mount namespace here (needs root or a user namespace)";
		mounted = true;
	}

	void TearDown() override
	{
		web.reset();
		if (mounted)
			::umount2("/dev/shm", MNT_DETACH);
	}

	void start(const std::map<std::string, std::string>& environment = {})
	{
		web = std::make_unique<WebDaemon>(false, std::vector<std::string>{}, CONFIGURATION, environment);
		ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
		for (int i = 0; i < 100 && ::access(SOCKET_PATH, F_OK) != 0; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		ASSERT_EQ(::access(SOCKET_PATH, F_OK), 0) << web->daemon->output();
	}

	/// The device the daemon created for the sensor from the template is listed, within the seconds.
	bool deviceListed(const std::string& sensorId, int seconds)
	{
		// Named by the sensor's id in hex with "h", and the template's name.
		const std::string name = '"' + sensorId + "h (Room climate)\"";
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		do
		{
			const Reply devices = web->curl(false, "/bacnetws/peripherals/devices?alt=json");
			if (devices.body.find(name) != std::string::npos)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
		} while (std::chrono::steady_clock::now() < until);
		return false;
	}

	bool mounted = false;
	std::unique_ptr<WebDaemon> web;
};

} // namespace

TEST_F(SensorSocketProcess, AFloodOfValidMessagesKeepsTheDaemonsMemoryAndConsoleBounded)
{
	// Freed memory goes back at once, so that the resident set shows what the daemon keeps.
	start({{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:strict_string_checks=1:quarantine_size_mb=4"}});
	// First a sensor of a product that has no template, which the bus looks for at each of its messages (and
	// said so on the console twice a message), then a sensor whose device the first message creates. The last
	// message is of a third sensor, whose device is created once the bus has taken everything before it.
	const int WITHOUT_TEMPLATE = 2000;
	const int MESSAGES = 200000;
	std::string flood;
	for (int i = 1; i <= WITHOUT_TEMPLATE; ++i)
		flood += message("00C3", i, "gasMeter");
	for (int i = 1; i <= MESSAGES; ++i)
		flood += message("00A1", i);
	flood += message("00D4", 1);
	const std::string file = web->home.home() + "/flood.json";
	WebDaemon::write(file, flood);

	const long before = residentKiB(web->daemon->pid());
	ASSERT_GT(before, 0);
	const std::size_t linesBefore = web->daemon->stdoutLines().size();
	std::atomic<bool> flooding{true};
	std::atomic<long> peak{before};
	std::thread sampler([&] {
		while (flooding)
		{
			peak = std::max(peak.load(), residentKiB(web->daemon->pid()));
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
	});
	// The gateway ends once the daemon has read the last message, which takes as long as the bus takes them all:
	// minutes on a loaded machine of two cores.
	ZT::Test::ChildProcess gateway({"/usr/bin/socat", "-u", "OPEN:" + file, std::string("UNIX-CONNECT:") + SOCKET_PATH},
		ZT::Test::currentEnvironment());
	EXPECT_EQ(gateway.waitForExit(10 * 60 * 1000), 0) << gateway.output();
	// The gateway had to wait for the daemon, which took every message.
	EXPECT_TRUE(deviceListed("00D4", 120)) << web->daemon->output().substr(0, 4000);
	std::this_thread::sleep_for(std::chrono::seconds(2));
	flooding = false;
	sampler.join();

	// 17 MB of messages went through: what waits is bounded, not the flood.
	EXPECT_LT(peak - before, 64L * 1024) << "resident " << before << " kB before, " << peak << " kB at most";
	// The console says what the bus took, not every message of it.
	const std::size_t lines = web->daemon->stdoutLines().size() - linesBefore;
	EXPECT_LT(lines, static_cast<std::size_t>(WITHOUT_TEMPLATE / 4)) << web->daemon->output().substr(0, 4000);
}

TEST_F(SensorSocketProcess, ASensorIsServedWhileManyConnectionsStaySilentOrTrickleAndTheSilentOnesAreDropped)
{
	start();
	// More silent connections than the server serves and queues together; those beyond its backlog are refused.
	std::vector<int> silent;
	for (int i = 0; i < SILENT_CONNECTIONS; ++i)
	{
		const int fd = connectNow();
		if (fd >= 0)
			silent.push_back(fd);
	}
	ASSERT_GT(silent.size(), 16u);

	// The sensor connects and sends as a gateway does, trying again while it is refused or not served.
	bool served = false;
	for (int attempt = 0; attempt < 60 && !served; ++attempt)
	{
		const std::string file = web->home.home() + "/sensor.json";
		WebDaemon::write(file, message("00B2", 1));
		ZT::Test::run({"socat", "-u", "-t", "2", "OPEN:" + file, std::string("UNIX-CONNECT:") + SOCKET_PATH});
		served = deviceListed("00B2", 1);
	}
	EXPECT_TRUE(served) << web->daemon->output();

	// Every silent connection is ended by the server, none is kept for ever.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	std::size_t open = silent.size();
	while (open > 0 && std::chrono::steady_clock::now() < until)
	{
		open = static_cast<std::size_t>(std::count_if(silent.begin(), silent.end(), [](int fd) { return !closedByServer(fd); }));
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	EXPECT_EQ(open, 0u) << "of " << silent.size() << " silent connections";
	for (const int fd: silent)
		::close(fd);

	// As many connections as the server serves, each trickling one octet of a message every 300 ms, for longer than
	// the sensor is given to be served: they hold their threads no longer than a message may take.
	std::vector<int> tricklers;
	for (int i = 0; i < 16; ++i)
	{
		const int fd = connectNow();
		if (fd >= 0)
			tricklers.push_back(fd);
	}
	ASSERT_EQ(tricklers.size(), 16u);
	std::atomic<bool> trickling{true};
	std::thread trickle([&] {
		const std::string text = message("00F6", 1) + message("00F6", 2);
		for (std::size_t octet = 0; octet < text.size() && trickling; ++octet)
		{
			for (const int fd: tricklers)
				::send(fd, text.data() + octet, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
		}
	});
	const auto servedBy = std::chrono::steady_clock::now() + std::chrono::seconds(12);
	served = false;
	while (!served && std::chrono::steady_clock::now() < servedBy)
	{
		const std::string file = web->home.home() + "/sensor.json";
		WebDaemon::write(file, message("00E5", 1));
		ZT::Test::run({"socat", "-u", "-t", "2", "OPEN:" + file, std::string("UNIX-CONNECT:") + SOCKET_PATH});
		served = deviceListed("00E5", 1);
	}
	trickling = false;
	trickle.join();
	for (const int fd: tricklers)
		::close(fd);
	EXPECT_TRUE(served) << "the trickling connections kept the sensor out\n" << web->daemon->output().substr(0, 4000);
}
