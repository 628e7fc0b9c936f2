// The watchdog periods written over REST, judged by what reads them: the daemon's own systemd watchdog (the drop-in
// of its unit), which every start must be fed within, and the hardware watchdog of system.conf, which counts whole
// seconds. The running daemon writes into a board below a temporary system root, with a recording systemctl; what
// it refuses leaves every file as it was.

#include "RecordingPrograms.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <string>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::readFile;

namespace {

const char* const SYSTEM_CONF = "[Manager]\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n";

/// The board: system.conf and the daemon's unit below a system root, systemctl a recording fake.
class Board: public ZT::Test::RecordingPrograms
{
public:
	Board()
	{
		ZT::Test::run({"mkdir", "-p", dir.file("etc/systemd"), dir.file("lib/systemd/system")});
		dir.write("etc/systemd/system.conf", SYSTEM_CONF);
		dir.write("lib/systemd/system/tovak.service", "[Service]\nExecStart=/usr/bin/Tovak\nWatchdogSec=0\n");
		script("bin/systemctl", recordLine());
	}

	std::map<std::string, std::string> environment() const { return {{"TOVAK_SYSTEM_ROOT", dir.path()}}; }

	std::string systemConf() const { return readFile(dir.file("etc/systemd/system.conf")); }

	/// The drop-in's WatchdogSec line, empty when there is no drop-in.
	std::string dropIn() const
	{
		const std::string path = dir.file("etc/systemd/system/tovak.service.d/watchdog.conf");
		if (!Poco::File(path).exists())
			return std::string();
		const std::string text = readFile(path);
		const std::size_t at = text.find("WatchdogSec=");
		return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
	}
};

const std::string SOFTWARE = "softwarewatchdog-watchdogsec";
const std::string RUNTIME = "hardwarewatchdog-runtimewatchdogsec";
const std::string SHUTDOWN = "hardwarewatchdog-shutdownwatchdogsec";

} // namespace

TEST(WatchdogPeriodProcess, APeriodIsTakenOnlyWhenWhatReadsItServesIt)
{
	Board board;
	WebDaemon web(false, {}, "", board.environment());
	const std::string softwareRule = "? 12 Bad value format. softwarewatchdog-watchdogsec: 0 or at least 10 s, the period"
		" the daemon's start is fed within";
	const struct
	{
		const std::string& member;
		const char* value;
		bool taken;
	} CASES[] = {
		// The daemon's start is fed within 10 s: a shorter period has systemd end every start.
		{SOFTWARE, "1us", false}, {SOFTWARE, "1ms", false}, {SOFTWARE, "100ms", false}, {SOFTWARE, "9999ms", false},
		{SOFTWARE, "9", false}, {SOFTWARE, "10", true}, {SOFTWARE, "10000ms", true}, {SOFTWARE, "2min", true},
		{SOFTWARE, "0", true},
		// A hardware watchdog counts whole seconds; systemd would round any other span up.
		{RUNTIME, "1us", false}, {RUNTIME, "500ms", false}, {RUNTIME, "1500ms", false}, {RUNTIME, "0", true},
		{RUNTIME, "1", true}, {RUNTIME, "2000ms", true}, {RUNTIME, "15", true},
		{SHUTDOWN, "1us", false}, {SHUTDOWN, "90500ms", false}, {SHUTDOWN, "5min", true},
	};
	for (const auto& c : CASES)
	{
		for (const bool whole : {true, false})
		{
			SCOPED_TRACE(c.member + " " + c.value + (whole ? " in the whole node" : " alone"));
			const std::string conf = board.systemConf();
			const std::string dropIn = board.dropIn();
			const Reply reply = whole
				? web.curl(false, "/bacnetws/tovak-system/watchdog-setup?alt=json", {"-X", "PUT"},
					"{\"" + c.member + "\":\"" + c.value + "\"}")
				: web.curl(false, "/bacnetws/tovak-system/watchdog-setup/" + c.member + "?alt=plain", {"-X", "PUT"},
					c.value);
			if (c.taken)
			{
				EXPECT_EQ(reply.status, 204) << reply.body;
				if (&c.member == &SOFTWARE)
					EXPECT_EQ(board.dropIn(), std::string("WatchdogSec=") + c.value);
				else
					EXPECT_NE(board.systemConf().find((&c.member == &RUNTIME ? "RuntimeWatchdogSec=" : "ShutdownWatchdogSec=")
						+ std::string(c.value) + "\n"), std::string::npos) << board.systemConf();
				continue;
			}
			EXPECT_EQ(reply.status, 403);
			if (&c.member == &SOFTWARE)
				EXPECT_EQ(reply.body, softwareRule);
			else
				EXPECT_EQ(reply.body, "? 12 Bad value format. " + c.member + ": 0 or a whole number of seconds, which the"
					" hardware watchdog counts");
			EXPECT_EQ(board.systemConf(), conf);
			EXPECT_EQ(board.dropIn(), dropIn);
		}
	}

	// The heartbeat of the software-watchdog step of the apps area is the same period, in milliseconds.
	web.stop();
	web.home.exec("INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, name, description)"
		" VALUES (60, 1, 0, 'wd', ''); INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog_shutdown_method,"
		" id_ap_watchdog, \"order\", type, heartbeat_ms) VALUES (70, 60, 1, 1, 20000)");
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", ZT::Test::WAIT_MS)) << web.daemon->output();
	const struct
	{
		const char* method;
		std::string path;
		std::string body;
		int status;
		const char* dropIn; ///< The drop-in's line after it.
	} STEPS[] = {
		{"PUT", "/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain", "1", 403, "WatchdogSec=0"},
		{"PUT", "/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain", "9999", 403, "WatchdogSec=0"},
		{"PUT", "/bacnetws/apps/watchdog-shutdown-methods/70?alt=json", R"({"type":1,"heartbeat-ms":100})", 403,
			"WatchdogSec=0"},
		{"POST", "/bacnetws/apps/watchdog-shutdown-methods?alt=json",
			R"({"id-ap-watchdog":60,"order":2,"type":1,"heartbeat-ms":500})", 403, "WatchdogSec=0"},
		{"PUT", "/bacnetws/apps/watchdog-shutdown-methods/70?alt=json", R"({"type":1,"heartbeat-ms":10000})", 204,
			"WatchdogSec=10000ms"},
		{"PUT", "/bacnetws/apps/watchdog-shutdown-methods/70?alt=json", R"({"type":1,"heartbeat-ms":0})", 204,
			"WatchdogSec=0"},
	};
	for (const auto& s : STEPS)
	{
		SCOPED_TRACE(s.path + " " + s.body);
		const Reply reply = web.curl(false, s.path, {"-X", s.method}, s.body);
		EXPECT_EQ(reply.status, s.status) << reply.body;
		EXPECT_EQ(board.dropIn(), s.dropIn);
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT group_concat(heartbeat_ms) FROM ap_watchdog_shutdown_method"), "0");
}
