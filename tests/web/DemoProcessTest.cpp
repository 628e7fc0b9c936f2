// The demo as scripts/demo.sh lays it out and runs it, in a network namespace of the test's own: where its
// listeners are bound and who reaches them (a stranger in a second namespace behind a veth pair), the full run
// with its page, report, log and 1-Wire server in headless chromium and curl, stopped with Ctrl-C, and a prepared
// home whose 1-Wire server is started by the command the script prints.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/String.h>

#include <sched.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WAIT_MS;
using ZT::Test::enterOwnNetworkNamespace;
using ZT::Test::run;

namespace {

const char* const USER = "demo";
const char* const PASSWORD = "demo-password";
const char* const HERE = "10.9.9.1";     ///< The daemon's namespace's end of the veth pair.
const char* const STRANGER = "10.9.9.2"; ///< The other namespace's end.

/// A machine on the network: a second namespace held by a sleeping process, joined to this one by the veth pair
/// za (HERE, in this namespace) and zb (STRANGER, in its own).
class Stranger
{
public:
	Stranger():
		_holder(new ChildProcess({"/usr/bin/unshare", "-n", "/bin/sleep", "600"}, {{"PATH", "/usr/bin:/bin"}}))
	{
		const std::string pid = std::to_string(_holder->pid());
		// unshare has entered its namespace once the sleep it became runs.
		for (int i = 0; i < 100 && ZT::Test::readFile("/proc/" + pid + "/comm") != "sleep\n"; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
				{"ip", "link", "add", "za", "type", "veth", "peer", "name", "zb", "netns", pid},
				{"ip", "addr", "add", std::string(HERE) + "/24", "dev", "za"},
				{"ip", "link", "set", "za", "up"},
				{"nsenter", "-t", pid, "-n", "ip", "link", "set", "lo", "up"},
				{"nsenter", "-t", pid, "-n", "ip", "addr", "add", std::string(STRANGER) + "/24", "dev", "zb"},
				{"nsenter", "-t", pid, "-n", "ip", "link", "set", "zb", "up"}})
		{
			const Result done = ZT::Test::run(command);
			EXPECT_EQ(done.exitCode, 0) << Poco::cat(std::string(" "), command.begin(), command.end()) << ": " << done.err;
		}
	}

	~Stranger()
	{
		ZT::Test::run({"ip", "link", "del", "za"});
	}

	/// The program run in the stranger's namespace.
	Result run(const std::vector<std::string>& command) const
	{
		std::vector<std::string> entered{"nsenter", "-t", std::to_string(_holder->pid()), "-n"};
		entered.insert(entered.end(), command.begin(), command.end());
		return ZT::Test::run(entered);
	}

private:
	std::unique_ptr<ChildProcess> _holder;
};

/// What a BACnet/IP client at the address makes of a ReadProperty of device 4242's object name sent to host:port,
/// as python3 sends it: "answered" for a Complex-ACK, "silent" when nothing came within three seconds.
std::vector<std::string> readPropertyCommand(const std::string& host, int port)
{
	return {"python3", "-c",
		"import socket, sys\n"
		"s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
		"s.settimeout(3)\n"
		"apdu = bytes([0x01, 0x04, 0x00, 0x05, 0x01, 0x0c, 0x0c, 0x02, 0x00, 0x10, 0x92, 0x19, 0x4d])\n"
		"s.sendto(bytes([0x81, 0x0a, 0x00, 4 + len(apdu)]) + apdu, (sys.argv[1], int(sys.argv[2])))\n"
		"try:\n"
		"    reply = s.recv(1500)\n"
		"    print('answered' if len(reply) > 6 and reply[6] == 0x30 else 'other ' + reply.hex())\n"
		"except socket.timeout:\n"
		"    print('silent')\n",
		host, std::to_string(port)};
}

/// The local address of the listening socket of the protocol ("t" or "u") on the port, as ss shows it (such as
/// 127.0.0.1:8443 or 0.0.0.0%lo:47808); empty when nothing listens there.
std::string listeningOn(const char* protocol, int port)
{
	const Result listed = run({"ss", "-H", "-ln" + std::string(protocol)});
	std::istringstream lines(listed.out);
	std::string line;
	const std::string suffix = ":" + std::to_string(port);
	while (std::getline(lines, line))
	{
		std::istringstream columns(line);
		std::string state, received, sent, local;
		columns >> state >> received >> sent >> local;
		if (local.size() > suffix.size() && local.compare(local.size() - suffix.size(), suffix.size(), suffix) == 0)
			return local;
	}
	return std::string();
}

std::string token(const DaemonHome& home, int httpsPort)
{
	const ZT::Test::HttpReply issued = ZT::Test::curlRequest("https://127.0.0.1:" + std::to_string(httpsPort)
		+ "/bacnetws/.auth/int/token", {"-k"}, std::string("grant_type=password&username=") + USER + "&password="
		+ PASSWORD, home.home());
	const std::string prefix = "{\"access_token\":\"";
	EXPECT_EQ(issued.status, 200) << issued.body << issued.error;
	if (issued.body.compare(0, prefix.size(), prefix) != 0)
		return std::string();
	return issued.body.substr(prefix.size(), issued.body.find('"', prefix.size()) - prefix.size());
}

Reply get(const DaemonHome& home, int httpsPort, const std::string& bearer, const std::string& path)
{
	return ZT::Test::curlRequest("https://127.0.0.1:" + std::to_string(httpsPort) + path,
		{"-k", "-H", "Authorization: Bearer " + bearer}, "", home.home());
}

/// The text of the script's output line that starts with the prefix, up to its end; empty when none does.
std::string printed(const std::string& output, const std::string& prefix)
{
	const std::size_t at = output.find(prefix);
	return at == std::string::npos ? std::string()
		: output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size());
}

/// A home for the demo with ports of its own for the web service and BACnet/IP.
struct DemoHome
{
	DemoHome()
	{
		enterOwnNetworkNamespace();
		home.environment["ZT_DEMO_HTTP_PORT"] = std::to_string(httpPort);
		home.environment["ZT_DEMO_HTTPS_PORT"] = std::to_string(httpsPort);
		home.environment["BACNET_IP_PORT"] = std::to_string(home.bacnetPort());
	}

	DaemonHome home;
	int httpPort = ZT::Test::reservedPort();
	int httpsPort = ZT::Test::reservedPort();
};

bool waitUntilServing(ChildProcess& daemon)
{
	return daemon.waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)
		&& daemon.waitForOutput("WebServer - available threads", WAIT_MS);
}

} // namespace

TEST(DemoProcess, TheDemoIsReachedFromThisMachineAloneUnlessItsVariablesOpenIt)
{
	struct Case
	{
		const char* name;
		std::map<std::string, std::string> variables; ///< Set for the script; "-" unsets.
		const char* webAddress;                        ///< Where the HTTP and HTTPS listeners are bound.
		const char* bacnetInterface;                   ///< The only interface of the BACnet/IP socket.
		bool strangerServed;
	};
	enterOwnNetworkNamespace();
	const Stranger stranger;
	const std::vector<Case> cases = {
		{"as the script is run", {{"BACNET_IFACE", "-"}}, "127.0.0.1", "lo", false},
		{"opened to the network", {{"BACNET_IFACE", "za"}, {"ZT_DEMO_WEB_ADDRESS", "0.0.0.0"}}, "0.0.0.0", "za", true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		DemoHome demo;
		for (const auto& variable : c.variables)
		{
			if (variable.second == "-")
				demo.home.environment.erase(variable.first);
			else
				demo.home.environment[variable.first] = variable.second;
		}
		demo.home.prepareDemo();
		std::unique_ptr<ChildProcess> daemon = demo.home.start();
		ASSERT_TRUE(waitUntilServing(*daemon)) << daemon->output();

		const std::string web = c.webAddress;
		EXPECT_EQ(listeningOn("t", demo.httpPort), web + ":" + std::to_string(demo.httpPort));
		EXPECT_EQ(listeningOn("t", demo.httpsPort), web + ":" + std::to_string(demo.httpsPort));
		EXPECT_EQ(listeningOn("u", demo.home.bacnetPort()),
			std::string("0.0.0.0%") + c.bacnetInterface + ":" + std::to_string(demo.home.bacnetPort()));

		// This machine is served either way; the stranger only when the variables open the demo.
		EXPECT_EQ(run({"curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "https://127.0.0.1:"
			+ std::to_string(demo.httpsPort) + "/index.html"}).out, "200\n");
		for (const int port : {demo.httpPort, demo.httpsPort})
		{
			const std::string scheme = port == demo.httpsPort ? "https://" : "http://";
			const Result page = stranger.run({"curl", "-sk", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}",
				scheme + HERE + ":" + std::to_string(port) + "/index.html"});
			EXPECT_EQ(ZT::Test::withoutLastLineEnds(page.out), c.strangerServed ? "200" : "000") << scheme << page.err;
		}
		if (!c.strangerServed)
		{
			EXPECT_EQ(ZT::Test::withoutLastLineEnds(run(readPropertyCommand("127.0.0.1", demo.home.bacnetPort())).out), "answered");
		}
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(stranger.run(readPropertyCommand(HERE, demo.home.bacnetPort())).out),
			c.strangerServed ? "answered" : "silent");

		daemon->signal(SIGTERM);
		EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	}
}

TEST(DemoProcess, TheFullRunServesItsStyledSortableReportItsLogAndItsOneWireServerAndEndsOnCtrlC)
{
	DemoHome demo;
	DaemonHome& home = demo.home;
	const std::string dir = home.home() + "/..";
	std::map<std::string, std::string> environment(home.environment);
	environment["ZT_DEMO_DIR"] = dir;
	environment["ZT_DEMO_TOVAK"] = home.bin() + "/" + home.processName();
	DaemonHome::copyTestKey("tls-key.pem", dir + "/tls/key.pem", 0600);
	DaemonHome::copyTestKey("tls-cert.pem", dir + "/tls/cert.pem", 0644);
	// The build's signing key, as DaemonHome::start gives a daemon of its own, instead of one made at the start.
	DaemonHome::copyTestKey("signing-key.pem", dir + "/scripts/ssl/auth_int_prv_key.pem", 0644);
	ChildProcess script({ZT::Test::sourceDir() + "/scripts/demo.sh"}, environment);
	ASSERT_TRUE(waitUntilServing(script)) << script.output();
	const std::string output = script.output();
	const std::string bearer = token(home, demo.httpsPort);
	ASSERT_FALSE(bearer.empty());

	// The log command that the script prints works while the daemon runs.
	const std::string logCommand = printed(output, "demo: its log entries, with that token:  curl -sk '");
	const std::string logUrl = logCommand.substr(0, logCommand.find('\''));
	ASSERT_EQ(logUrl.rfind("https://localhost:" + std::to_string(demo.httpsPort) + "/bacnetws/", 0), 0) << output;
	const Result log = run({"curl", "-sk", "-w", "\n%{http_code}", logUrl, "-H", "Authorization: Bearer " + bearer});
	const std::string logged = ZT::Test::withoutLastLineEnds(log.out);
	EXPECT_EQ(logged.substr(logged.rfind('\n') + 1), "200") << log.out;
	EXPECT_NE(log.out.find("\"id-lg-log-def\""), std::string::npos) << log.out.substr(0, 2000) << "\n" << logUrl;

	// The system area sees the owserver that the script started and the bus uses, which no init script started.
	const Reply ow = get(home, demo.httpsPort, bearer, "/bacnetws/tovak-system/ow-daemon-restart/running-message?alt=plain");
	EXPECT_EQ(ow.body, "owserver is running.") << ow.status;

	// The report's room sensor column shows the simulated sensor's temperature, once the bus has been polled.
	std::string roomSensor;
	const std::regex reading("\"3\":\\{[^}]*\"last-value\":\"(-?[0-9]+(\\.[0-9]+)?) \u00b0C\"");
	for (int i = 0; i < 20 && roomSensor.empty(); ++i)
	{
		const Reply report = get(home, demo.httpsPort, bearer, "/bacnetws/reports/reports/demo?alt=json");
		std::smatch found;
		if (std::regex_search(report.body, found, reading))
			roomSensor = found[1];
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	EXPECT_FALSE(roomSensor.empty()) << get(home, demo.httpsPort, bearer, "/bacnetws/reports/reports/demo?alt=json").body;

	// A second row of the demo report, so that a click on a heading has rows to order: a device that nobody has,
	// named by its stored tag.
	const Reply row = ZT::Test::curlRequest("https://127.0.0.1:" + std::to_string(demo.httpsPort)
		+ "/bacnetws/reports/config-rows?alt=json", {"-k", "-H", "Authorization: Bearer " + bearer, "-H",
		"Content-Type: application/json"}, "{\"report-identifier\":\"1\",\"key-identifier\":\"4194302\",\"tag\":\"Annex\","
		"\"sort-order\":\"0\"}", home.home());
	ASSERT_EQ(row.status, 200) << row.body;

	// The demo page filled in and its report button pressed as a user does, from a page of the same origin that
	// then reads what the report shows and clicks its Name heading twice.
	ZT::Test::WebDaemon::write(dir + "/www/drive.html", "<!DOCTYPE html><html><body><pre id=\"out\">waiting</pre>"
		"<iframe id=\"demo\" src=\"/index.html\"></iframe><script>"
		"const frame = document.getElementById('demo');"
		"frame.addEventListener('load', () => {"
		"  const d = frame.contentDocument;"
		"  d.getElementById('password').value = '" + std::string(PASSWORD) + "';"
		"  d.getElementById('report').click();"
		"  const poll = setInterval(() => {"
		"    const page = d.getElementById('page');"
		"    const r = page.hidden ? null : page.contentDocument;"
		"    if (!r || r.readyState !== 'complete' || !r.getElementById('reportTable')) return;"
		"    clearInterval(poll);"
		"    const t = r.getElementById('reportTable');"
		"    const h = t.tHead.rows[0].cells;"
		"    const names = () => Array.prototype.map.call(t.tBodies[0].rows, (x) => x.cells[1].textContent).join(',');"
		"    const mark = () => (h[1].getAttribute('aria-sort') || '-') + ' '"
		"      + r.defaultView.getComputedStyle(h[1], '::after').content;"
		"    const style = r.defaultView.getComputedStyle(h[1]);"
		"    const out = ['state ' + d.getElementById('state').textContent,"
		"      'address ' + page.getAttribute('src'),"
		"      'rules ' + (r.styleSheets.length && r.styleSheets[0].cssRules.length > 0),"
		"      'heading ' + style.cursor + ' ' + style.textAlign, 'names ' + names(), 'mark ' + mark()];"
		"    h[1].click(); out.push('clicked ' + names(), 'mark ' + mark());"
		"    h[1].click(); out.push('again ' + names(), 'mark ' + mark());"
		"    document.getElementById('out').textContent = 'ended: ' + out.join('|');"
		"  }, 50);"
		"});</script></body></html>\n");
	const Result page = run({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
		"--disable-background-networking", "--disable-component-update", "--disable-sync",
		"--user-data-dir=" + home.home() + "/chromium-profile", "--ignore-certificate-errors", "--virtual-time-budget=20000",
		"--dump-dom", "https://127.0.0.1:" + std::to_string(demo.httpsPort) + "/drive.html"});
	EXPECT_EQ(page.exitCode, 0) << page.err;
	std::smatch ended;
	ASSERT_TRUE(std::regex_search(page.out, ended, std::regex("ended: ([^<]*)"))) << page.out << page.err;
	std::vector<std::string> seen;
	std::istringstream parts(ended[1].str());
	for (std::string part; std::getline(parts, part, '|');)
		seen.push_back(part);
	ASSERT_EQ(seen.size(), 10u) << ended[1];
	EXPECT_EQ(seen[0], "state token ok; read answered HTTP 200");
	EXPECT_EQ(seen[1], "address null") << "the report's frame has no address that could carry the token";
	EXPECT_EQ(seen[2], "rules true") << "the stylesheet did not load";
	EXPECT_EQ(seen[3], "heading pointer left");
	// The two rows in their stored order; each click on the Name heading orders them the other way, and the
	// heading shows which way.
	const std::string before = seen[4].substr(std::string("names ").size());
	const std::size_t comma = before.find(',');
	ASSERT_NE(comma, std::string::npos) << before;
	const std::string first = Poco::toLower(before.substr(0, comma));
	const std::string second = Poco::toLower(before.substr(comma + 1));
	ASSERT_NE(first, second) << before;
	const std::string reversed = before.substr(comma + 1) + "," + before.substr(0, comma);
	const std::string ascending = "mark ascending \"\u25B2\"";
	const std::string descending = "mark descending \"\u25BC\"";
	EXPECT_EQ(seen[5], "mark - \"\u2195\"");
	EXPECT_EQ(seen[6], "clicked " + reversed);
	EXPECT_EQ(seen[7], first < second ? descending : ascending);
	EXPECT_EQ(seen[8], "again " + before);
	EXPECT_EQ(seen[9], first < second ? ascending : descending);

	// Ctrl-C reaches the script, which stops the daemon in order and then its owserver.
	const std::string owAddress = printed(output, "of owserver on ");
	ASSERT_FALSE(owAddress.empty()) << output;
	script.signal(SIGINT);
	EXPECT_EQ(script.waitForExit(WAIT_MS), 0) << script.output();
	EXPECT_NE(run({"owdir", "-s", owAddress.substr(0, owAddress.size() - 1)}).exitCode, 0) << "owserver still serves";
}

TEST(DemoProcess, APreparedHomesSensorReadsOnceTheOwserverThatTheScriptNamesServesItsBus)
{
	DemoHome demo;
	const std::string output = demo.home.prepareDemo();
	const std::string command = printed(output, "demo:   owserver --fake=28 -p ");
	const std::regex form("(127\\.0\\.0\\.1:[0-9]+) --foreground &");
	std::smatch address;
	ASSERT_TRUE(std::regex_match(command, address, form)) << output;
	struct Case
	{
		const char* name;
		bool owserver; ///< The command that the script printed is run before the daemon.
		const char* message;
	};
	const std::vector<Case> cases = {
		{"without the owserver", false, "owserver is not running."},
		{"with it", true, "owserver is running."},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::unique_ptr<ChildProcess> owserver;
		if (c.owserver)
		{
			owserver.reset(new ChildProcess({"/usr/bin/owserver", "--fake=28", "-p", address[1].str(), "--foreground"},
				{{"PATH", "/usr/bin:/bin"}}));
			for (int i = 0; i < 100 && run({"owdir", "-s", address[1].str()}).exitCode != 0; ++i)
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		std::unique_ptr<ChildProcess> daemon = demo.home.start();
		ASSERT_TRUE(waitUntilServing(*daemon)) << daemon->output();
		const std::string bearer = token(demo.home, demo.httpsPort);
		const Reply ow = get(demo.home, demo.httpsPort, bearer,
			"/bacnetws/tovak-system/ow-daemon-restart/running-message?alt=plain");
		EXPECT_EQ(ow.body, c.message) << ow.status;
		// Analog Input 1 serves the room sensor, polled every two seconds: reliable within a few polls when the bus
		// is served, and not at all without its server.
		std::string reliability;
		for (int i = 0; i < (c.owserver ? 40 : 8) && reliability != "no-fault-detected"; ++i)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
			reliability = get(demo.home, demo.httpsPort, bearer,
				"/bacnetws/.bacnet/.local/.this/analog-input,1/reliability?alt=plain").body;
		}
		EXPECT_EQ(reliability == "no-fault-detected", c.owserver) << reliability << "\n" << daemon->output();
		daemon->signal(SIGTERM);
		EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	}
}
