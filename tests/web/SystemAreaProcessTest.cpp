// The system area served by the running daemon on a fixture board: the board's files below a temporary system root,
// the maker's status scripts as stubs below TOVAK_SCRIPTS, and recording fakes of reboot, systemctl, dmidecode and
// the init scripts. Every node is read in JSON, XML and plain where that carries it (jq and xmllint read the
// replies); every action runs its recorded program or changes its file; the refusals leave the files and the
// database as they were; sqlite3 reads what the daemon committed and the backups it wrote.

#include "RecordingPrograms.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

using ZT::Test::ReadCase;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WebDaemon;
using ZT::Test::jq;
using ZT::Test::readFile;
using ZT::Test::run;
using ZT::Test::xpath;

namespace {

const char* const SERVICES =
	"INSERT INTO tk_service (id_tk_service, name, tag, description, type, config_file, log_cmd, service_name, status_cmd,"
	" stop_cmd) VALUES"
	" (7, 'owserver', 'ow', 'The 1-Wire server <&\">', 1, '/etc/owfs.conf', 'journal-tail owserver', 'owserver', '', ''),"
	" (8, 'sensor-push', 'push', '', 2, '/etc/../root/secret', '', '', 'push-status --all', 'push-stop');";

/// The board: its files below a system root, the maker's scripts and the fakes on PATH, each fake appending its
/// arguments to calls.log.
class Board: public ZT::Test::RecordingPrograms
{
public:
	Board()
	{
		run({"mkdir", "-p", dir.file("opt/Ulvenor/backup"), dir.file("opt/Ulvenor/Tovak/bin"),
			dir.file("sys/block/mmcblk0/device"), dir.file("scripts/ssl"), dir.file("scripts/general"), dir.file("etc/init.d"),
			dir.file("etc/systemd"), dir.file("lib/systemd/system"), dir.file("root")});
		dir.write("etc/hostname", " board-7\n");
		dir.write("sys/block/mmcblk0/device/cid", "0123456789ABCDEF0123456789abcdef\n");
		dir.write("etc/systemd/system.conf", "[Manager]\n#RuntimeWatchdogSec=0\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n");
		dir.write("lib/systemd/system/tovak.service", "[Service]\nExecStart=/usr/bin/Tovak\nWatchdogSec=30000ms\n");
		dir.write("etc/owfs.conf", "server: port = 4304\n");
		dir.write("root/secret", "not for the web\n");
		const std::string record = recordLine();
		script("etc/init.d/owserver", record + "\n[ \"$1\" = status ] && echo ' * owserver is running'\nexit 0");
		script("etc/init.d/tovaksrv", record);
		script("bin/reboot", record);
		script("bin/dmidecode", record + "\necho '\tUUID: 4C4C4544-0037-4B10-8032-B4C04F4D3832'");
		script("bin/systemctl", record + "\n[ \"$1\" = status ] && echo '   Active: active (running) since today'\nexit 0");
		script("bin/journal-tail", record + "\necho 'log of' \"$1\"");
		script("bin/push-status", record + "\necho pushing");
		script("scripts/general/zt_check_memory_states.sh", "echo 'mem;1000;400;600'; echo 'swap;0;0;0'");
		script("scripts/general/zt_check_disk_states.sh", "echo '/dev/root;12345kB;2345kB;10000kB;20%;/'");
		script("scripts/general/zt_check_cpu_states.sh", "printf 'up 2 days;x;0.10;0.20;0.30'");
		script("scripts/general/zt_base_functions.sh", "[ \"$1\" = isTovakDaemonRunning ] && echo true");
		script("scripts/ssl/zt_create_self_signed_for_ip.sh", record);
		dir.write("scripts/ssl/openssl.cnf", "[ v3_req ]\nbasicConstraints = CA:FALSE\n");
		const Result csr = run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.file("scripts/ssl/k.pem"),
			"-out", dir.file("scripts/ssl/tovakserverIP.csr"), "-subj", "/C=DE/O=Board/CN=10.0.0.7"});
		EXPECT_EQ(csr.exitCode, 0) << csr.err;
	}

	std::map<std::string, std::string> environment() const
	{
		return {{"TOVAK_SYSTEM_ROOT", dir.path()}, {"TOVAK_SCRIPTS", dir.file("scripts/")},
			{"LORAWAN_SERVER_SERVICE", "tovak-lorawan.service"}, {"LORAWAN_SERVER_DB", dir.file("lorawan/none.db")}};
	}

	/// The calls recorded until one holds the text (programs that run after the answer has left), at most WAIT_MS.
	std::string waitForCalls(const std::string& text)
	{
		std::string recorded;
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ZT::Test::WAIT_MS);
		while (recorded.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			recorded += calls();
		}
		return recorded;
	}

	/// A digest of every file of the board (sha256sum of each), to show that a refusal changed nothing.
	std::string hashes() const
	{
		return run({"sh", "-c", "cd '" + dir.path() + "' && find . -type f ! -name calls.log | sort | xargs sha256sum"}).out;
	}
};

Reply put(WebDaemon& web, const std::string& path, const std::string& body)
{
	return web.curl(false, "/bacnetws/tovak-system" + path, {"-X", "PUT"}, body);
}

} // namespace

TEST(SystemAreaProcess, EveryNodeIsReadFromTheBoardInEveryRepresentationThatCarriesIt)
{
	Board board;
	WebDaemon web(false, {}, std::string(SERVICES) +
		"INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def, ts) VALUES"
		" (900001, 1, 3040, '2021-03-04 05:06:06'), (900002, 1, 3040, '2021-03-04 05:06:07'), (900003, 1, 3042, '2021-03-05 00:00:00');"
		"INSERT INTO lg_log_param (id_lg_log, param_nr, value) VALUES (900002, 0, 'first'), (900002, 1, 'second');",
		board.environment());
	const std::vector<ReadCase> cases = {
		// The root: links, embedded children, the safe-mode flag.
		{"?alt=json", 200, "jq", "[.[\"memory-usage\"][\"memory-total\"], .[\"disk-usage\"][\"rootfs-used\"],"
			" .[\"cpu-usage\"].uptime, .[\"tovak-daemon-restart\"][\"running-message\"], .[\"ow-daemon-restart\"].running,"
			" .[\"is-in-safe-mode\"], .[\"http-setup\"][\"use-https\"], .[\"http-certificate\"].extension] | map(tostring) | join(\"|\")",
			"=1000|2345|2 days|Tovak is running.|1|0|1|[ v3_req ]\nbasicConstraints = CA:FALSE"},
		{"?alt=xml", 200, "xpath", "concat(count(/*/*[@truncated='True']), ',', count(/*/*))", "=11,23"},
		{"?alt=plain", 403, "", "", ""},
		// The board's identity.
		{"/uid?alt=plain", 200, "body", "", "=0123456789abcdef0123456789abcdef"},
		{"//uid//?alt=plain", 200, "body", "", "=0123456789abcdef0123456789abcdef"},
		{"/uid?alt=json", 200, "jq", ".[\"$value\"] // .uid // .", "=0123456789abcdef0123456789abcdef"},
		{"/hostname?alt=plain", 200, "body", "", "=board-7"},
		{"/hostname?alt=xml", 200, "xpath", "string(/*/@value)", "=board-7"},
		{"/is-in-safe-mode?alt=plain", 200, "body", "", "=0"},
		// Settings rows and nodes, whole and by one property.
		{"/http-setup?alt=json", 200, "jq", ".[\"http-port\"]", "SELECT http_port FROM tk_http"},
		{"/http-setup/https-port?alt=plain", 200, "body", "", "SELECT https_port FROM tk_http"},
		{"/http-certificate/csr-info?alt=plain", 200, "body", "", "=Subject: C = DE, O = Board, CN = 10.0.0.7"},
		{"/http-certificate?alt=json", 200, "jq", ".[\"create-self-signed\"]", "="},
		{"/tovak-reboot?alt=json", 200, "jq", "[.[\"object-identifier\"], .reboot] | map(tostring) | join(\",\")", "=tovak-reboot,0"},
		{"/tovak-reboot/reboot?alt=plain", 200, "body", "", "=0"},
		{"/tovak-reboot/unknown?alt=json", 404, "", "", ""},
		{"/tovak-reboot?alt=plain", 403, "", "", ""},
		{"/bacnet-setup-restart?alt=xml", 200, "xpath", "count(/*/*[@value='0'])", "=3"},
		{"/ow-daemon-restart/running-message?alt=plain", 200, "body", "", "=owserver is running."},
		{"/memory-usage/swap-free?alt=xml", 200, "xpath", "concat(name(/*), ':', /*/@name, ':', /*/@value)", "=Unsigned:swap-free:0"},
		{"/cpu-usage/average-cpu-load-last-15-minutes?alt=plain", 200, "body", "", "=0.30"},
		{"/disk-usage/rootfs-total?alt=json", 200, "jq", ".[\"$value\"] // .", "=12345"},
		{"/watchdog-setup?alt=json", 200, "jq", "[.[]] | join(\"|\")", "=0\n10|10min|30000ms"},
		{"/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain", 200, "body", "", "=30000ms"},
		{"/watchdog-setup/no-such-setting?alt=json", 404, "", "", ""},
		{"/watchdog-setup?alt=xml&metadata=cat-all", 200, "xpath", "count(/*/*[@comment])", "=3"},
		// Services: list, row, property, filter; not found for what no row is.
		{"/services?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "SELECT group_concat(id_tk_service) FROM tk_service"},
		{"/services/007?alt=json", 200, "jq", ".[\"service-name\"]", "SELECT service_name FROM tk_service WHERE id_tk_service=7"},
		{"/services/7/description?alt=plain", 200, "body", "", "SELECT description FROM tk_service WHERE id_tk_service=7"},
		{"/services/7/call-start?alt=xml", 200, "xpath", "string(/*/@value)", "=0"},
		{"/services?alt=json&filter=type%20eq%202", 200, "jq", "keys_unsorted | join(\",\")", "=8"},
		{"/services/x7?alt=json", 404, "", "", ""},
		{"/services/99?alt=json", 404, "", "", ""},
		{"/services?alt=plain", 403, "", "", ""},
		// Logs: the area node, conditioned lists, error 3 for a condition that does not read, definitions and
		// systems, one property of a row, and rows in plain text one value a line.
		{"/logs?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "=logs,logs-clear,log-defs,log-params,log-systems"},
		{"/logs/anything?alt=json", 404, "", "", ""},
		{"/logs/logs?alt=json", 200, "jq", "length", "=0"},
		{"/logs/logs?alt=xml&metadata=cat-all", 200, "xpath", "string(/*/@comment)",
			"=Is truncated, because the log can be very large. Use queries to retrieve data. (published-ge, sequence-ge etc.)"},
		{"/logs/logs?alt=json&sequence-ge=900001&sequence-lt=900003", 200, "jq", "keys_unsorted | join(\",\")", "=900001,900002"},
		{"/logs/logs?alt=json&published-ge=2021-03-04T05:06:07Z&published-lt=2021-03-05T00:00:00", 200, "jq",
			"keys_unsorted | join(\",\")", "=900002"},
		{"/logs/logs/900,002?alt=json", 200, "jq", ".[\"900002\"][\"id-lg-log-def\"]", "=3040"},
		{"/logs/logs?alt=json&published-ge=2021-03-04T06:06:07%2B01:00&published-lt=2021-03-04T00:06:08-05:00", 200,
			"jq", "keys_unsorted | join(\",\")", "=900002"},
		{"/logs/logs/abc?alt=xml", 400, "body", "", "=? 3 Bad parameter syntax. No entry number: abc"},
		{"/logs/logs?alt=xml&published-ge=2021-02-30T00:00:00", 400, "body", "",
			"=? 3 Bad parameter syntax. No date and time: published-ge"},
		{"/logs/logs?alt=json&published-lt=2021-03-04T05:06:07.5", 400, "", "", ""},
		{"/logs/logs?alt=json&sequence-ge=abc", 400, "body", "", "=? 3 Bad parameter syntax. No unsigned number: sequence-ge"},
		{"/logs/logs?alt=json&sequence-lt=4294967296", 400, "", "", ""},
		{"/logs/log-params?alt=json&sequence-le=-1", 400, "", "", ""},
		{"/logs/logs?alt=plain", 403, "", "", ""},
		{"/logs/logs/900002/id-lg-log-def?alt=plain", 200, "body", "", "=3040"},
		{"/logs/logs/900002/id-lg-log-def?alt=json", 200, "", "", ""},
		{"/logs/logs/900002/no-such-property?alt=plain", 404, "", "", ""},
		{"/logs/logs/1999999999/id-lg-log-def?alt=plain", 404, "", "", ""},
		{"/logs/log-params/900002?alt=plain", 200, "body", "",
			"=id-lg-log=900002\nparam-nr=0\nvalue=first\n\nid-lg-log=900002\nparam-nr=1\nvalue=second"},
		{"/logs/log-params/900002/value?alt=plain", 404, "", "", ""},
		{"/logs/log-systems/1/max-logs?alt=plain", 200, "body", "", "SELECT max_logs FROM lg_log_system WHERE id_lg_log_system=1"},
		{"/logs/log-systems/1?alt=plain", 200, "body", "",
			"SELECT 'id-lg-log-system=' || id_lg_log_system || char(10) || 'id-parent-log-system=' || id_parent_log_system"
			" || char(10) || 'min-priority=' || min_priority || char(10) || 'max-logs=' || max_logs || char(10)"
			" || 'rotation=' || rotation || char(10) || 'name=' || name || char(10) || 'description=' || description"
			" FROM lg_log_system WHERE id_lg_log_system=1"},
		{"/logs/log-defs/3040/text?alt=plain", 200, "body", "", "SELECT text FROM lg_log_def WHERE id_lg_log_def=3040"},
		{"/logs/log-params/900002?alt=json", 200, "jq", "length", "=2"},
		{"/logs/log-defs?alt=json", 200, "jq", "length", "SELECT count(*) FROM lg_log_def"},
		{"/logs/log-defs/3040?alt=json", 200, "jq", ".text", "SELECT text FROM lg_log_def WHERE id_lg_log_def=3040"},
		{"/logs/log-defs/x?alt=json", 404, "", "", ""},
		{"/logs/log-systems/1?alt=json", 200, "jq", ".name", "SELECT name FROM lg_log_system WHERE id_lg_log_system=1"},
		{"/logs/log-systems/99999?alt=json", 404, "", "", ""},
		// The backup node as the root lists it (only a PUT makes a copy), what only PUT serves, and the network
		// server's rows without its database.
		{"/backup-database?alt=json", 200, "jq", ".backup + \",\" + .[\"path-and-file\"]", "=0,"},
		{"/backup-database/backup?alt=plain", 200, "body", "", "=0"},
		{"/backup-database/backup/x?alt=json", 404, "", "", ""},
		{"/modules?alt=json", 404, "", "", ""},
		{"/service-lorawan-gateways?alt=json", 400, "", "", ""},
	};
	// Every node of the area in each representation: the whole node in XML (with its type) and JSON, and in
	// plain only one property of it.
	const std::pair<const char*, const char*> nodes[] = {
		{"tovak-reboot", "4242-TOVAK-SYSTEM-REBOOT"}, {"tovak-daemon-restart", "4242-TOVAK-SYSTEM-RESTART-TOVAK-DAEMON"},
		{"ow-daemon-restart", "4242-TOVAK-SYSTEM-RESTART-OW-DAEMON"},
		{"bacnet-setup-restart", "4242-TOVAK-SYSTEM-BACNET-SETUP-RESTART"},
		{"memory-usage", "4242-TOVAK-SYSTEM-MEMORY-USAGE"}, {"disk-usage", "4242-TOVAK-SYSTEM-DISK-USAGE"},
		{"cpu-usage", "4242-TOVAK-SYSTEM-CPU-USAGE"}, {"http-setup", "4242-TOVAK-SYSTEM-HTTP-SETUP"},
		{"http-certificate", "4242-TOVAK-SYSTEM-HTTP-CERTIFICATE"},
	};
	std::deque<std::string> texts; // ReadCase keeps pointers: a deque does not move what it holds
	std::vector<ReadCase> everyNode = cases;
	for (const auto& node : nodes)
	{
		const std::string path = std::string("/") + node.first;
		const char* const xml = texts.emplace_back(path + "?alt=xml&metadata=cat-all").c_str();
		const char* const type = texts.emplace_back(std::string("=") + node.second).c_str();
		const char* const json = texts.emplace_back(path + "?alt=json").c_str();
		const char* const plain = texts.emplace_back(path + "?alt=plain").c_str();
		const char* const one = texts.emplace_back(path + (path == "/http-setup" ? "/http-port" : path == "/http-certificate" ? "/csr-info" : "/object-identifier") + "?alt=plain").c_str();
		everyNode.push_back({xml, 200, "xpath", "string(/*/@type)", type});
		everyNode.push_back({json, 200, "", "", ""});
		everyNode.push_back({plain, 403, "", "", ""});
		everyNode.push_back({one, 200, "", "", ""});
	}
	ZT::Test::runReadCases(web, {"/bacnetws/tovak-system"}, everyNode);
}

TEST(SystemAreaProcess, ActionsRunTheirProgramsAndChangeTheirFilesWhileRefusalsChangeNothing)
{
	Board board;
	WebDaemon web(false, {}, std::string(SERVICES) +
		"INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def) VALUES (900001, 1, 3040);", board.environment());

	struct Refusal
	{
		const char* method;
		const char* path;
		const char* body;
		int status;
	};
	const Refusal refusals[] = {
		{"PUT", "/http-certificate?alt=json", "{\"create-self-signed\": \"10.0.0.7; reboot\"}", 403},
		{"PUT", "/http-certificate/create-self-signed?alt=plain", "-config", 403},
		{"PUT", "/http-certificate/extension?alt=plain", ".include /etc/shadow", 403},
		{"PUT", "/http-certificate/extension?alt=plain", "[ v3_req ]\nsubjectAltName = $ENV::HOME", 403},
		// OpenSSL's own directives and settings take the form of a setting: only extension names pass.
		{"PUT", "/http-certificate/extension?alt=plain", ".include = /etc/ssl/openssl.cnf", 403},
		{"PUT", "/http-certificate/extension?alt=plain", "[ v3_req ]\n.include=/etc/ssl/openssl.cnf", 403},
		{"PUT", "/http-certificate/extension?alt=plain", ".pragma = dollarid:true", 403},
		{"PUT", "/http-certificate/extension?alt=plain", "openssl_conf = init", 403},
		{"PUT", "/http-certificate/extension?alt=plain", "[ v3_req ]\nsubjectAltName = @names\n[ names ]\nIP. = 10.0.0.9", 403},
		{"PUT", "/http-certificate?alt=json", "{\"extension\": \"[ v3_req ]\"}", 403},
		{"PUT", "/watchdog-setup?alt=json", "{\"hardwarewatchdog-runtimewatchdogsec\": \"10\\nShutdownWatchdogSec=0\"}", 403},
		{"PUT", "/watchdog-setup?alt=json", "{\"softwarewatchdog-watchdogsec\": \"20s\", \"hardwarewatchdog-runtimewatchdogsec\": \"1.5s\"}", 403},
		{"PUT", "/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain", "10 min", 403},
		// systemd ignores a span it cannot read (an unknown unit, past its 64-bit microseconds): the watchdog the
		// client believes set would be off.
		{"PUT", "/watchdog-setup/hardwarewatchdog-runtimewatchdogsec?alt=plain", "10xyz", 403},
		{"PUT", "/watchdog-setup/hardwarewatchdog-shutdownwatchdogsec?alt=plain", "12345678901234567890123", 403},
		{"PUT", "/watchdog-setup?alt=json", "{\"hardwarewatchdog-runtimewatchdogsec\": \"99999999999999w\"}", 403},
		// A backup is asked for whole: a file alone asks for nothing that could be done.
		{"PUT", "/backup-database/path-and-file?alt=plain", "copy.db", 400},
		{"PUT", "/backup-database?alt=plain", "copy.db", 400},
		{"PUT", "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"../../etc/passwd\"}", 403},
		{"PUT", "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"/etc/copy.db\"}", 403},
		{"PUT", "/backup-database?alt=json", "{\"backup\": 1}", 403},
		{"PUT", "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"copy\\nof.db\"}", 403},
		{"PUT", "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"..\"}", 403},
		{"PUT", "/backup-tovak-lorawan-server-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"lorawan.db\"}", 403},
		{"PUT", "/services/7?alt=json", "{\"start-cmd\": \"rm -rf /\"}", 403},
		{"PUT", "/services/7/start-cmd?alt=plain", "rm -rf /", 403},
		{"PUT", "/services/7/call-start?alt=plain", "2", 403},
		{"POST", "/services?alt=json", "{\"object-identifier\": -1, \"name\": \"x\"}", 403},
		{"DELETE", "/services/7", "", 403},
		{"PUT", "/services/8/call-read-config?alt=plain", "1", 403},
		{"PUT", "/services/8/call-save-config?alt=plain", "owned", 403},
		{"PUT", "/tovak-reboot?alt=json", "{}", 403},
		{"PUT", "/tovak-reboot?alt=json", "{\"reboot\": \"yes\"}", 403},
		{"PUT", "/tovak-reboot/reboot?alt=plain", "", 403},
		{"PUT", "/tovak-daemon-restart?alt=json", "{}", 403},
		{"PUT", "/bacnet-setup-restart?alt=json", "{\"prepare-save\": 1}", 403},
		{"PUT", "/modules/1?alt=plain", "1", 404},
		{"PUT", "/no-such-node?alt=plain", "1", 404},
		{"PUT", "/logs/log-systems/99999/max-logs?alt=json", "{\"$value\": \"5\"}", 404},
		{"PUT", "/logs/log-systems/1?alt=json", "{\"max-logs\": 5}", 403},
		{"PUT", "/http-setup/no-such-setting?alt=plain", "1", 403},
		{"PUT", "/http-setup?alt=json", "{\"http-port\": \"x\"}", 403},
	};
	const std::string before = board.hashes();
	for (const Refusal& r : refusals)
	{
		const Reply reply = web.curl(false, std::string("/bacnetws/tovak-system") + r.path, {"-X", r.method}, r.body);
		EXPECT_EQ(r.status, reply.status) << r.method << " " << r.path << " " << r.body << "\n" << reply.body;
	}
	EXPECT_EQ("", board.calls()) << "a refused request runs nothing";
	EXPECT_EQ(before, board.hashes()) << "a refused request changes no file";

	struct Action
	{
		const char* path;
		const char* body;
		int status;
		const char* reply;   ///< The whole reply body.
		const char* calls;   ///< What the fakes recorded, in order.
	};
	const Action actions[] = {
		{"/tovak-reboot?alt=json", "{\"reboot\": 0}", 204, "", ""},
		{"/tovak-reboot?alt=json", "null", 204, "", ""},
		{"/tovak-reboot/reboot?alt=plain", "0", 204, "", ""},
		{"/ow-daemon-restart/restart?alt=plain", "1", 204, "", "owserver restart\n"},
		{"/ow-daemon-restart?alt=json", "{\"restart\": 0}", 204, "", ""},
		{"/http-certificate?alt=json", "{\"create-self-signed\": \"10.0.0.8\","
			" \"extension\": \"[ v3_req ]\\nbasicConstraints = CA:FALSE\\nsubjectAltName = IP:10.0.0.8\"}", 204, "",
			"zt_create_self_signed_for_ip.sh 10.0.0.8\n"},
		{"/http-certificate/create-self-signed?alt=plain", "board-7.local", 204, "", "zt_create_self_signed_for_ip.sh board-7.local\n"},
		{"/watchdog-setup?alt=json", "{\"hardwarewatchdog-shutdownwatchdogsec\": \"5min\", \"softwarewatchdog-watchdogsec\": \"20s\"}",
			204, "", "systemctl daemon-reload\n"},
		{"/watchdog-setup/hardwarewatchdog-runtimewatchdogsec?alt=plain", "15", 204, "", ""},
		{"/services/7/call-status?alt=plain", "1", 200, "   Active: active (running) since today\n", "systemctl status owserver\n"},
		// An action that printed nothing is answered as done; one that has nothing to run, or names no row, is not.
		{"/services/7/call-restart?alt=plain", "1", 204, "", "systemctl restart owserver\n"},
		{"/services/7/call-log?alt=plain", "journal", 200, "log of owserver\n", "journal-tail owserver\n"},
		{"/services/8/call-status?alt=plain", "1", 200, "pushing\n", "push-status --all\n"},
		{"/services/8/call-stop?alt=plain", "1", 403, "? 16 Write failed. Service 8 has no command for call-stop: nothing was run", ""},
		{"/services/99/call-start?alt=plain", "1", 404, "? 9 Data not found", ""},
		{"/services/7/call-read-config?alt=plain", "1", 200, "server: port = 4304\n", ""},
		{"/services/7/call-save-config?alt=plain", "server: port = 4305", 204, "", ""},
		{"/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"tovak-1.db\"}", 204, "", ""},
		{"/backup-database?alt=xml", "<o><p name=\"backup\" value=\"1\"/><p name=\"path-and-file\" value=\"tovak-2.db\"/></o>",
			204, "", ""},
		{"/backup-database?alt=json", "{\"backup\": 0, \"path-and-file\": \"tovak-3.db\"}", 204, "", ""},
		{"/http-setup/certificate-case?alt=plain", "2", 204, "", ""},
		{"/logs/log-systems/1/max-logs?alt=json", "{\"$value\": \"1500\"}", 204, "", ""},
		{"/logs/logs-clear?alt=plain", "0", 204, "", ""},
		// Without its database the network server is started again at once.
		{"/bacnet-setup-restart/prepare-lorawan-server?alt=plain", "1", 200, "0",
			"systemctl status tovak-lorawan.service\nsystemctl stop tovak-lorawan.service\nsystemctl start tovak-lorawan.service\n"},
		{"/bacnet-setup-restart/save-completed?alt=plain", "1", 200, "0", ""},
		{"/bacnet-setup-restart/save-completed?alt=plain", "3", 200, "0", ""},
		{"/lorawan-open-database/open?alt=plain", "1", 400, "", ""},
	};
	for (const Action& a : actions)
	{
		const Reply reply = put(web, a.path, a.body);
		EXPECT_EQ(a.status, reply.status) << a.path << " " << a.body << "\n" << reply.body;
		if (a.status != 400)
		{
			EXPECT_EQ(a.reply, reply.body) << a.path;
		}
		EXPECT_EQ(a.calls, board.calls()) << a.path << " " << a.body;
	}

	// A certificate that its script did not make is a failed write, not a done one.
	Poco::File(board.dir.file("scripts/ssl/zt_create_self_signed_for_ip.sh")).remove();
	const Reply unmade = put(web, "/http-certificate/create-self-signed?alt=plain", "10.0.0.9");
	EXPECT_EQ(403, unmade.status) << unmade.body;
	EXPECT_NE(unmade.body.find("Write failed"), std::string::npos) << unmade.body;

	// The reboot is started once the answer has left, without keeping the connection.
	const Reply reboot = put(web, "/tovak-reboot/reboot?alt=plain", "1");
	EXPECT_EQ(204, reboot.status);
	EXPECT_NE(reboot.headers.find("Connection: Close"), std::string::npos) << reboot.headers;
	EXPECT_EQ("reboot \n", board.waitForCalls("reboot"));

	// The files, read by the programs that read them on a board.
	EXPECT_EQ("[ v3_req ]\nbasicConstraints = CA:FALSE\nsubjectAltName = IP:10.0.0.8\n", readFile(board.dir.file("scripts/ssl/openssl.cnf")));
	const Result signed_ = run({"openssl", "x509", "-req", "-in", board.dir.file("scripts/ssl/tovakserverIP.csr"), "-signkey",
		board.dir.file("scripts/ssl/k.pem"), "-extfile", board.dir.file("scripts/ssl/openssl.cnf"), "-extensions", "v3_req",
		"-out", board.dir.file("signed.pem")});
	EXPECT_EQ(0, signed_.exitCode) << signed_.err;
	EXPECT_EQ("[Manager]\nRuntimeWatchdogSec=15\nRuntimeWatchdogSec=15\nShutdownWatchdogSec=5min\n",
		readFile(board.dir.file("etc/systemd/system.conf")));
	EXPECT_NE(readFile(board.dir.file("etc/systemd/system/tovak.service.d/watchdog.conf")).find("WatchdogSec=20s\n"), std::string::npos);
	EXPECT_EQ("server: port = 4305\n", readFile(board.dir.file("etc/owfs.conf")));
	const Result kept = run({"sh", "-c", "cat " + board.dir.file("opt/Ulvenor/backup") + "/_etc_owfs.conf.*"});
	EXPECT_EQ("server: port = 4304\n", kept.out) << "the configuration file is kept before it is replaced";
	for (const char* name : {"tovak-1.db", "tovak-2.db"})
	{
		const std::string copy = board.dir.file(std::string("opt/Ulvenor/backup/") + name);
		struct stat status {};
		ASSERT_EQ(0, ::stat(copy.c_str(), &status)) << name;
		EXPECT_EQ(0600u, status.st_mode & 0777u) << name;
		EXPECT_EQ("ok", ZT::Test::withoutLastLineEnds(run({"sqlite3", copy, "PRAGMA integrity_check"}).out)) << name;
		EXPECT_EQ("1", ZT::Test::withoutLastLineEnds(run({"sqlite3", copy, "SELECT count(*) FROM tk_service WHERE id_tk_service=7"}).out));
	}
	EXPECT_FALSE(Poco::File(board.dir.file("opt/Ulvenor/backup/tovak-3.db")).exists());
	const std::string first = readFile(board.dir.file("opt/Ulvenor/backup/tovak-1.db"));
	EXPECT_EQ(403, put(web, "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"tovak-1.db\"}").status)
		<< "an existing backup is never overwritten";
	EXPECT_EQ(first, readFile(board.dir.file("opt/Ulvenor/backup/tovak-1.db")));

	EXPECT_EQ(204, put(web, "/logs/logs-clear?alt=plain", "1").status);
	// The daemon's own restart ends the round: the init script is asked to stop it, the options of its next start
	// written before.
	const Reply restart = put(web, "/tovak-daemon-restart-safe-mode?alt=json", "{\"restart\": 1}");
	EXPECT_EQ(204, restart.status);
	EXPECT_EQ("tovaksrv stop\n", board.waitForCalls("tovaksrv"));
	EXPECT_EQ("args=-s\n", readFile(board.dir.file("opt/Ulvenor/Tovak/bin/tovak-stack-args.conf")));
	web.stop();
	EXPECT_EQ("2", web.sql("SELECT certificate_case FROM tk_http"));
	EXPECT_EQ("1500", web.sql("SELECT max_logs FROM lg_log_system WHERE id_lg_log_system=1"));
	EXPECT_EQ("0", web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log=900001"));
	EXPECT_EQ("", web.sql("SELECT start_cmd FROM tk_service WHERE id_tk_service=7")) << "the refused writes left the row";
}

TEST(SystemAreaProcess, ARowWrittenInsideTheSaveBracketIsCommittedOnlyAtItsCompletion)
{
	Board board;
	{
		WebDaemon web(false, {}, "", board.environment());
		Reply reply = put(web, "/bacnet-setup-restart?alt=json", "{\"prepare-save\": 1, \"save-completed\": 0}");
		EXPECT_EQ(200, reply.status);
		EXPECT_EQ("1", reply.body);
		EXPECT_EQ(204, put(web, "/http-setup/certificate-case?alt=plain", "1").status);
		// The save belongs to the client that opened it: another one neither completes it nor opens one.
		for (const char* step : {"save-completed", "prepare-save"})
		{
			const Reply other = web.curl(false, std::string("/bacnetws/tovak-system/bacnet-setup-restart/") + step + "?alt=plain",
				{"--interface", "127.0.0.2", "-X", "PUT"}, "1");
			EXPECT_EQ(400, other.status) << step << "\n" << other.body;
			EXPECT_NE(other.body.find(" 28 "), std::string::npos) << other.body;
		}
		// Nor does another client's write join the save's transaction, to go with it when the save is not completed.
		const auto other = [&web](const char* method, const std::string& path, const std::string& body)
			{ return web.curl(false, "/bacnetws/" + path, {"--interface", "127.0.0.2", "-X", method}, body); };
		for (const Reply& joined : {other("PUT", "tovak-system/http-setup/certificate-case?alt=plain", "0"),
			other("PUT", "tovak-system/logs/log-systems/1/max-logs?alt=plain", "1000"),
			other("POST", "reports/config-reports?alt=json", "{\"1\": {\"name\": \"joined\"}}"),
			other("DELETE", "peripherals/vendors/1", "")})
		{
			EXPECT_EQ(400, joined.status) << joined.body;
			EXPECT_NE(joined.body.find("The configuration save is open for another client"), std::string::npos)
				<< joined.body;
		}
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/save-completed?alt=plain", "1").body) << "the completion commits";
		EXPECT_EQ(204, other("PUT", "tovak-system/http-setup/certificate-case?alt=plain", "2").status)
			<< "once the save is completed, the other client writes";
		EXPECT_EQ("0", web.curl(false, "/bacnetws/tovak-system/bacnet-setup-restart/save-completed?alt=plain",
			{"--interface", "127.0.0.2", "-X", "PUT"}, "1").body) << "nothing is open any more";

		// A client that prepares again while its save is open (a retry after a time-out) joins that save: the one
		// completion commits everything written in it, and nothing is left open.
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
		EXPECT_EQ(204, put(web, "/logs/log-systems/1/max-logs?alt=plain", "1400").status);
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/save-completed?alt=plain", "1").body);
		EXPECT_EQ("0", put(web, "/bacnet-setup-restart/save-completed?alt=plain", "1").body) << "the save was one";
		EXPECT_EQ(204, put(web, "/logs/log-systems/1/max-logs?alt=plain", "1500").status) << "outside any save";

		// A daemon that dies inside a bracket has not committed what was written in it, but its own writes
		// meanwhile are committed as always: the log entry of a body it could not read is kept.
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
		EXPECT_EQ(204, put(web, "/http-setup/certificate-case?alt=plain", "0").status);
		EXPECT_NE(200, put(web, "/bacnet-setup-restart?alt=json", "{\"prepare-save\": ").status);
		EXPECT_EQ(204, put(web, "/http-setup/certificate-case?alt=plain", "1").status) << "the save goes on";
		EXPECT_EQ(204, put(web, "/http-setup/certificate-case?alt=plain", "0").status);
		// The log's entries are committed within a moment of their write; the save's are not, however long.
		std::this_thread::sleep_for(std::chrono::seconds(3));
		web.daemon->signal(SIGKILL);
		web.daemon->waitForExit(ZT::Test::WAIT_MS);
		const std::string output = web.daemon->output();
		web.daemon.reset();
		EXPECT_EQ("2", web.sql("SELECT certificate_case FROM tk_http")) << output;
		EXPECT_EQ("1500", web.sql("SELECT max_logs FROM lg_log_system WHERE id_lg_log_system=1")) << output;
		EXPECT_EQ("1", web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=3042")) << output;
	}
	{
		// A bracket left open does not hold the daemon's stop: the shut-down commits what is open and ends.
		WebDaemon web(false, {}, "", board.environment());
		EXPECT_EQ("1", put(web, "/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
		EXPECT_EQ(204, put(web, "/http-setup/certificate-case?alt=plain", "1").status);
		const auto before = std::chrono::steady_clock::now();
		web.stop();
		EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(ZT::Test::WAIT_MS));
		EXPECT_EQ("1", web.sql("SELECT certificate_case FROM tk_http"));
	}
	EXPECT_EQ("", board.calls()) << "no LoRaWAN save was asked for";
}

TEST(SystemAreaProcess, TheSaveBracketBelongsToTheTokenThatOpenedItNotToEveryTokenOfItsIssuer)
{
	// Two clients on one address, each with its own token of the internal issuer (whose tokens share one subject).
	Board board;
	WebDaemon web(true, {}, "", board.environment());
	const std::string opener = web.token();
	WebDaemon::waitForTokenSlot();
	const std::string other = web.token();
	ASSERT_NE(opener, other);
	const auto as = [&web](const std::string& token, const char* method, const std::string& path, const std::string& body)
		{ return web.curl(false, "/bacnetws/" + path, {"-X", method, "-H", "Authorization: Bearer " + token}, body); };

	ASSERT_EQ("1", as(opener, "PUT", "tovak-system/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
	EXPECT_EQ(204, as(opener, "PUT", "tovak-system/http-setup/certificate-case?alt=plain", "1").status);
	for (const Reply& refused : {as(other, "PUT", "tovak-system/http-setup/certificate-case?alt=plain", "0"),
		as(other, "PUT", "tovak-system/logs/log-systems/1/max-logs?alt=plain", "1000"),
		as(other, "PUT", "tovak-system/bacnet-setup-restart/save-completed?alt=plain", "1"),
		as(other, "PUT", "tovak-system/bacnet-setup-restart/prepare-save?alt=plain", "1")})
	{
		EXPECT_EQ(400, refused.status) << refused.body;
		EXPECT_NE(refused.body.find(" 28 "), std::string::npos) << refused.body;
	}
	EXPECT_EQ("1", as(opener, "PUT", "tovak-system/bacnet-setup-restart/save-completed?alt=plain", "1").body);
	EXPECT_EQ(204, as(other, "PUT", "tovak-system/http-setup/certificate-case?alt=plain", "2").status)
		<< "once the save is completed, the other client writes";
	web.stop();
	EXPECT_EQ("2", web.sql("SELECT certificate_case FROM tk_http"));
}

TEST(SystemAreaProcess, LogQueriesPageThroughALargeLogByNumberAndTime)
{
	Board board;
	// A log of 100,000 entries of a controller of its own, one a minute from 2021-01-01 on, that no rotation trims.
	WebDaemon web(false, {},
		"UPDATE lg_log_system SET max_logs=0;"
		"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
		" INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def, ts)"
		" SELECT 1000000 + i, 99, 3040, datetime('2021-01-01', '+' || i || ' minutes') FROM n;",
		board.environment());
	// A JSON page keys its entries by number; a page that was cut says so in a member "$truncated" beside them.
	const char* const keys = "[keys_unsorted[] | select(. != \"$truncated\") | tonumber] | \"\\(length),\\(min),\\(max)\"";
	const char* const entries = "[keys_unsorted[] | select(. != \"$truncated\")] | length";
	const std::vector<ReadCase> cases = {
		{"?alt=json&sequence-gt=1050000&max-results=100", 200, "jq", keys, "=100,1050001,1050100"},
		{"?alt=json&sequence-ge=1099990&sequence-le=1100000", 200, "jq", keys, "=11,1099990,1100000"},
		{"?alt=json&sequence-gt=1000000", 200, "jq", entries, "=1000"},
		{"?alt=json&sequence-gt=1000000&max-results=-5", 200, "jq", entries, "=1000"},
		{"?alt=json&sequence-gt=1000000&max-results=100000", 200, "jq", entries, "=1000"},
		{"?alt=xml&sequence-gt=1050000&max-results=100", 200, "xpath", "string(/*/@truncated)", "=True"},
		{"?alt=xml&sequence-ge=1099990", 200, "xpath", "string(/*/@truncated)", "="},
		{"?alt=json&sequence-gt=1050000&max-results=100", 200, "jq", ".[\"$truncated\"]", "=True"},
		{"?alt=json&sequence-ge=1099990", 200, "jq", "has(\"$truncated\")", "=false"},
		{"?alt=json&published-ge=2021-02-01T00:00:00Z&max-results=5", 200, "jq", keys, "=5,1044640,1044644"},
		{"?alt=json&published-lt=2021-01-01T00:10:00", 200, "jq", keys, "=9,1000001,1000009"},
		{"?alt=json&published-ge=2021-01-01T00:05:00&sequence-lt=1000008", 200, "jq", keys, "=3,1000005,1000007"},
		{"?alt=xml&published-ge=yesterday", 400, "", "", ""},
		{"?alt=xml&published-ge=2021-01-01T00:00:00&published-lt=2021-13-01T00:00:00", 400, "", "", ""},
		{"?alt=json&sequence-ge=abc", 400, "", "", ""},
		{"?alt=json&sequence-ge=1099990&sequence-le=1,100,000x", 400, "", "", ""},
		{"/1050000?alt=plain", 200, "", "", ""},
	};
	ZT::Test::runReadCases(web, {"/bacnetws/tovak-system/logs/logs"}, cases);
}

TEST(SystemAreaProcess, AWriteIsAnsweredAsDoneOnlyForWhatItDid)
{
	Board board;
	WebDaemon web(false, {}, SERVICES, board.environment());
	const auto maxLogs = [&] { return web.curl(false, "/bacnetws/tovak-system/logs/log-systems/1/max-logs?alt=plain").body; };
	const std::string storedMaxLogs = maxLogs();

	// Nodes, members and rows that are not there, and values out of range: nothing is written, nothing runs.
	struct Refusal
	{
		const char* path;
		const char* body;
		int status;
	};
	const Refusal refusals[] = {
		{"/logs/max-logs?alt=plain", "5", 404},
		{"/logs/no-such?alt=plain", "5", 404},
		{"/logs?alt=plain", "5", 404},
		{"/logs/log-systems?alt=plain", "5", 404},
		{"/logs/log-systems/abc/name?alt=plain", "x", 404},
		{"/logs/log-systems/1/no-such?alt=plain", "5", 404},
		{"/logs/log-systems/1/max-logs/x?alt=plain", "5", 404},
		{"/logs/log-systems/99999/max-logs?alt=plain", "5", 404},
		{"/logs/log-systems/1/max-logs?alt=plain", "-5", 403},
		{"/logs/log-systems/1/max-logs?alt=plain", "2147483648", 403},
		{"/logs/log-systems/1/max-logs?alt=plain", "12abc", 403},
		{"/logs/logs-clear?alt=plain", "2", 403},
		{"/tovak-reboot/restart?alt=plain", "1", 404},
		{"/tovak-reboot/reboot?alt=plain", "yes", 403},
		{"/tovak-reboot?alt=xml", "<x/>", 400},
		{"/ow-daemon-restart/reboot?alt=plain", "1", 404},
		{"/tovak-daemon-restart/restart/now?alt=plain", "1", 404},
		{"/http-certificate/csr-info?alt=plain", "x", 404},
		{"/watchdog-setup/no-such-setting?alt=plain", "10s", 404},
		{"/bacnet-setup-restart/no-such?alt=plain", "1", 404},
		{"/lorawan-close-database/open?alt=plain", "1", 404},
		{"/lorawan-open-database/close?alt=plain", "1", 404},
		{"/modules?alt=plain", "1", 404},
	};
	for (const Refusal& r : refusals)
	{
		const Reply reply = put(web, r.path, r.body);
		EXPECT_EQ(r.status, reply.status) << r.path << " " << r.body << "\n" << reply.body;
	}
	EXPECT_EQ("", board.calls()) << "a write that names nothing runs nothing";
	EXPECT_EQ(storedMaxLogs, maxLogs());

	// The one writable property of a log system, in every representation.
	for (const auto& [path, body, stored] : std::vector<std::tuple<const char*, const char*, const char*>>{
		{"/logs/log-systems/1/max-logs?alt=plain", "999", "999"},
		{"/logs/log-systems/1/max-logs?alt=xml", "<Unsigned value=\"0\"/>", "0"},
		{"/logs/log-systems/1/max-logs?alt=json", "{\"$value\": \"1500\"}", "1500"}})
	{
		const Reply reply = put(web, path, body);
		EXPECT_EQ(204, reply.status) << path << "\n" << reply.body;
		EXPECT_EQ(stored, maxLogs()) << path;
	}

	// A program that ends with an error, or is ended by a signal, did not do what was asked.
	const std::string record = board.recordLine();
	board.script("bin/reboot", record + "\nexit 1");
	board.script("etc/init.d/owserver", record + "\nexit 1");
	board.script("bin/systemctl", record + "\nkill -9 $$");
	struct Failure
	{
		const char* path;
		const char* body;
		const char* calls;
	};
	const Failure failures[] = {
		{"/tovak-reboot/reboot?alt=plain", "1", "reboot \n"},
		{"/tovak-reboot?alt=json", "{\"reboot\": 1}", "reboot \n"},
		{"/ow-daemon-restart/restart?alt=plain", "1", "owserver restart\n"},
		{"/ow-daemon-restart?alt=json", "{\"restart\": 1}", "owserver restart\n"},
		{"/bacnet-setup-restart/prepare-lorawan-server?alt=plain", "1", "systemctl status tovak-lorawan.service\n"},
		{"/services/7/call-status?alt=plain", "1", "systemctl status owserver\n"},
	};
	for (const Failure& f : failures)
	{
		const Reply reply = put(web, f.path, f.body);
		EXPECT_EQ(403, reply.status) << f.path << "\n" << reply.body;
		EXPECT_NE(reply.body.find("Write failed"), std::string::npos) << f.path << "\n" << reply.body;
		EXPECT_EQ(f.calls, board.calls()) << f.path;
	}
	// A service action whose command ends with an error did not do what it names.
	board.script("bin/systemctl", record + "\nexit 1");
	for (const char* verb : {"start", "stop", "restart", "enable", "disable"})
	{
		const Reply reply = put(web, std::string("/services/7/call-") + verb + "?alt=plain", "1");
		EXPECT_EQ(403, reply.status) << verb << "\n" << reply.body;
		EXPECT_NE(reply.body.find("Write failed"), std::string::npos) << verb << "\n" << reply.body;
		EXPECT_EQ(std::string("systemctl ") + verb + " owserver\n", board.calls());
	}
	// A stopped unit's status ends with a code of its own: that is its answer, not a failure.
	board.script("bin/systemctl", record + "\necho '   Active: inactive (dead)'; exit 3");
	const Reply status = put(web, "/services/7/call-status?alt=plain", "1");
	EXPECT_EQ(200, status.status) << status.body;
	EXPECT_EQ("   Active: inactive (dead)\n", status.body);
	EXPECT_EQ("systemctl status owserver\n", board.calls());

	// An init script that has ended is judged by its exit, whatever the daemon it started keeps open.
	board.script("etc/init.d/owserver", record + "\nexec 2>/dev/null\nsleep 30 &\nexit 0");
	const Reply restarted = web.curl(false, "/bacnetws/tovak-system/ow-daemon-restart/restart?alt=plain",
		{"-X", "PUT", "--max-time", "20"}, "1");
	EXPECT_EQ(204, restarted.status) << restarted.body;
	EXPECT_EQ("owserver restart\n", board.calls());

	// A restart of the daemon whose stop fails leaves it running as it was: its listener answers, the options of
	// its next start are those it had, and the log says so.
	board.script("etc/init.d/tovaksrv", record + "\nexit 1");
	const Reply notStopped = put(web, "/tovak-daemon-restart-safe-mode/restart?alt=plain", "1");
	EXPECT_EQ(403, notStopped.status) << notStopped.body;
	EXPECT_NE(notStopped.body.find("The daemon was not stopped"), std::string::npos) << notStopped.body;
	EXPECT_EQ("tovaksrv stop\n", board.calls());
	EXPECT_FALSE(Poco::File(board.dir.file("opt/Ulvenor/Tovak/bin/tovak-stack-args.conf")).exists());
	EXPECT_EQ("0", web.curl(false, "/bacnetws/tovak-system/is-in-safe-mode?alt=plain").body);
	web.stop();
	EXPECT_EQ("1", web.sql("SELECT count(*) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log AND p.param_nr=0"
		" WHERE l.id_lg_log_def=3038 AND p.value LIKE '%stop: the daemon was not stopped and runs on'"))
		<< web.sql("SELECT group_concat(p.value, ' | ') FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log"
			" WHERE l.id_lg_log_def=3038");
}

TEST(SystemAreaProcess, EveryProgramTheAreaRunsIsAnsweredByWhatBecameOfIt)
{
	// The daemon finds the board's programs on a PATH of the board alone: a program taken away is not there.
	Board board;
	run({"mkdir", "-p", board.dir.file("tools")});
	for (const char* tool : {"basename", "sleep"})
		run({"sh", "-c", std::string("ln -s \"$(command -v ") + tool + ")\" '" + board.dir.file("tools") + "'"});
	std::map<std::string, std::string> environment = board.environment();
	environment["PATH"] = board.dir.file("bin") + ":" + board.dir.file("tools");
	WebDaemon web(false, {}, SERVICES, environment);
	const std::string record = board.recordLine();

	// A stand-in in each state: present (records its call and ends well), failing, killed by a signal, hung past
	// its limit with a grandchild, silent (ends well and prints nothing), absent.
	const std::map<std::string, std::string> states = {
		{"failing", record + "\nexit 1"}, {"killed", record + "\nkill -9 $$"},
		{"hung", record + "\nsleep 30 &\nsleep 30"}, {"silent", record}};
	struct Case
	{
		const char* program; ///< below the board's root
		const char* state;   ///< "present" keeps the board's own stand-in
		const char* method;
		const char* path;
		const char* body;
		int status;
		const char* said;    ///< in the reply's body
	};
	const std::string disk = "scripts/general/zt_check_disk_states.sh";
	const Case cases[] = {
		{"bin/reboot", "failing", "PUT", "/tovak-reboot/reboot?alt=plain", "1", 403, "reboot ended with exit code 1"},
		{"bin/reboot", "killed", "PUT", "/tovak-reboot/reboot?alt=plain", "1", 403, "reboot was ended by signal 9"},
		{"bin/reboot", "absent", "PUT", "/tovak-reboot/reboot?alt=plain", "1", 403, "reboot is not available on this board"},
		{"etc/init.d/owserver", "present", "PUT", "/ow-daemon-restart/restart?alt=plain", "1", 204, ""},
		{"etc/init.d/owserver", "failing", "PUT", "/ow-daemon-restart/restart?alt=plain", "1", 403, "owserver ended with exit code 1"},
		{"etc/init.d/owserver", "absent", "PUT", "/ow-daemon-restart/restart?alt=plain", "1", 403,
			"owserver is not available on this board"},
		{"scripts/ssl/zt_create_self_signed_for_ip.sh", "present", "PUT", "/http-certificate/create-self-signed?alt=plain",
			"10.0.0.9", 204, ""},
		{"scripts/ssl/zt_create_self_signed_for_ip.sh", "killed", "PUT", "/http-certificate/create-self-signed?alt=plain",
			"10.0.0.9", 403, "zt_create_self_signed_for_ip.sh was ended by signal 9"},
		{"scripts/ssl/zt_create_self_signed_for_ip.sh", "absent", "PUT", "/http-certificate/create-self-signed?alt=plain",
			"10.0.0.9", 403, "zt_create_self_signed_for_ip.sh is not available on this board"},
		// Service actions: a status is what it printed; an action that printed nothing is answered as done.
		{"bin/systemctl", "present", "PUT", "/services/7/call-status?alt=plain", "1", 200, "Active: active (running)"},
		{"bin/systemctl", "present", "PUT", "/services/7/call-restart?alt=plain", "1", 204, ""},
		{"bin/systemctl", "failing", "PUT", "/services/7/call-start?alt=plain", "1", 403, "systemctl ended with exit code 1"},
		// The software watchdog is in force once systemd has read it.
		{"bin/systemctl", "present", "PUT", "/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain", "20s", 204, ""},
		{"bin/systemctl", "failing", "PUT", "/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain", "40s", 403,
			"systemctl daemon-reload ended with exit code 1: the software watchdog was not changed"},
		{"bin/systemctl", "absent", "PUT", "/services/7/call-start?alt=plain", "1", 403, "systemctl is not available on this board"},
		{"bin/systemctl", "absent", "PUT", "/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain", "40s", 403,
			"systemctl daemon-reload is not available on this board"},
		// The board's state: a script that does not report it is no state of zeros.
		{disk.c_str(), "present", "GET", "/disk-usage/rootfs-total?alt=plain", "", 200, "12345"},
		{disk.c_str(), "failing", "GET", "/disk-usage?alt=json", "", 503, "zt_check_disk_states.sh ended with exit code 1"},
		{disk.c_str(), "silent", "GET", "/disk-usage?alt=json", "", 503, "zt_check_disk_states.sh printed nothing"},
		{disk.c_str(), "hung", "GET", "/disk-usage/rootfs-free?alt=plain", "", 503,
			"zt_check_disk_states.sh did not end within its time limit"},
		{disk.c_str(), "absent", "GET", "/disk-usage?alt=xml", "", 503, "zt_check_disk_states.sh is not available on this board"},
		{"scripts/general/zt_check_memory_states.sh", "killed", "GET", "/memory-usage?alt=json", "", 503,
			"zt_check_memory_states.sh was ended by signal 9"},
		{"scripts/general/zt_check_cpu_states.sh", "silent", "GET", "/cpu-usage?alt=json", "", 503,
			"zt_check_cpu_states.sh printed nothing"},
		// The daemon's own restart: a stop that did not stop leaves it running, and says so.
		{"etc/init.d/tovaksrv", "failing", "PUT", "/tovak-daemon-restart/restart?alt=plain", "1", 403,
			"The daemon was not stopped"},
		{"etc/init.d/tovaksrv", "absent", "PUT", "/tovak-daemon-restart/restart?alt=plain", "1", 403,
			"tovaksrv is not available on this board"},
	};
	std::map<std::string, std::string> present;
	for (const Case& c : cases)
		present.emplace(c.program, readFile(board.dir.file(c.program)).substr(std::string("#!/bin/sh\n").size()));
	const std::string dropIn = board.dir.file("etc/systemd/system/tovak.service.d/watchdog.conf");
	for (const Case& c : cases)
	{
		const std::string state = c.state;
		SCOPED_TRACE(std::string(c.program) + " " + state + ": " + c.method + " " + c.path);
		if (state == "absent")
			run({"rm", "-f", board.dir.file(c.program)});
		else
			board.script(c.program, state == "present" ? present.at(c.program) : states.at(state));
		const std::string watchdogBefore = Poco::File(dropIn).exists() ? readFile(dropIn) : "";
		const Reply reply = web.curl(false, std::string("/bacnetws/tovak-system") + c.path,
			{"-X", c.method, "--max-time", "40"}, c.body);
		EXPECT_EQ(c.status, reply.status) << reply.body;
		EXPECT_NE(reply.body.find(c.said), std::string::npos) << reply.body;
		if (std::string(c.path).find("watchdog") != std::string::npos && c.status != 204)
			EXPECT_EQ(watchdogBefore, Poco::File(dropIn).exists() ? readFile(dropIn) : "") << "the drop-in stays as systemd read it";
	}
	EXPECT_EQ("20s", ZT::Test::withoutLastLineEnds(web.curl(false,
		"/bacnetws/tovak-system/watchdog-setup/softwarewatchdog-watchdogsec?alt=plain").body)) << "the last watchdog systemd read";
	web.stop();
	// A reload that failed is in the log, as every program that did not do what was asked.
	EXPECT_EQ("2", web.sql("SELECT count(*) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log AND p.param_nr=0"
		" WHERE l.id_lg_log_def=3038 AND p.value LIKE '%: the software watchdog was not changed'"))
		<< web.sql("SELECT group_concat(p.value, ' | ') FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log"
			" WHERE l.id_lg_log_def=3038");
}

TEST(SystemAreaProcess, AnActionThatCannotBeDoneNowSaysWhyAndASaveReadsAsOpenWhileItIs)
{
	Board board;
	WebDaemon web(false, {}, SERVICES, board.environment());

	// Two saves of a configuration file within one second keep both earlier files.
	for (const char* content : {"server: port = 4305", "server: port = 4306"})
	{
		const Reply saved = put(web, "/services/7/call-save-config?alt=plain", content);
		EXPECT_EQ(204, saved.status) << content << "\n" << saved.body;
	}
	EXPECT_EQ("server: port = 4306\n", readFile(board.dir.file("etc/owfs.conf")));
	const Result kept = run({"sh", "-c", "cat " + board.dir.file("opt/Ulvenor/backup") + "/_etc_owfs.conf.*"});
	EXPECT_EQ("server: port = 4304\nserver: port = 4305\n", kept.out);

	// While a save is open, it reads as open, and the database is not backed up half-saved.
	const std::string saveRead = "/bacnetws/tovak-system/bacnet-setup-restart/prepare-save?alt=plain";
	EXPECT_EQ("0", web.curl(false, saveRead).body);
	ASSERT_EQ("1", put(web, "/bacnet-setup-restart/prepare-save?alt=plain", "1").body);
	EXPECT_EQ("1", web.curl(false, saveRead).body);
	const Reply backup = put(web, "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"during-save.db\"}");
	EXPECT_EQ(403, backup.status) << backup.body;
	EXPECT_NE(backup.body.find("A configuration save is open"), std::string::npos) << backup.body;
	EXPECT_FALSE(Poco::File(board.dir.file("opt/Ulvenor/backup/during-save.db")).exists());
	ASSERT_EQ("1", put(web, "/bacnet-setup-restart/save-completed?alt=plain", "1").body);
	EXPECT_EQ("0", web.curl(false, saveRead).body);
	EXPECT_EQ(204, put(web, "/backup-database?alt=json", "{\"backup\": 1, \"path-and-file\": \"after-save.db\"}").status);

	// A restart whose options for the next start cannot be written does not stop the daemon.
	const std::string options = board.dir.file("opt/Ulvenor/Tovak/bin/tovak-stack-args.conf");
	run({"mkdir", "-p", options});
	const Reply restart = put(web, "/tovak-daemon-restart-safe-mode/restart?alt=plain", "1");
	EXPECT_EQ(403, restart.status) << restart.body;
	EXPECT_NE(restart.body.find("The options of the next start were not written"), std::string::npos) << restart.body;
	EXPECT_EQ("", board.calls()) << "the daemon was not asked to stop";
	EXPECT_EQ("0", web.curl(false, "/bacnetws/tovak-system/is-in-safe-mode?alt=plain").body);
}
