// The networking and time areas of the running daemon on a temporary copy of a board (TOVAK_SYSTEM_ROOT,
// TOVAK_SCRIPTS) whose status scripts print canned states and whose ifup, wpa_action, resolvconf and date only
// record their calls. Every node is read in JSON (jq), XML (xmllint) and plain text; every write is checked by
// the files it leaves (golden files under data/networking) and the programs it ran; every refusal leaves the
// board's files as they were; the files are then read by the programs that read them on a board.

#include "WebDaemon.h"

#include "BoardTree.h"

#include <gtest/gtest.h>

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeParser.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Timestamp.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

using ZT::Test::BoardTree;
using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::jq;
using ZT::Test::run;
using ZT::Test::xpath;

namespace {

/// The secrets of the fixture board and of the writes below: none may leave the daemon or reach its log.
const char* const SECRETS[] = {"4711", "secretpw", "ddnspass1", "officepass1", "oldpassphrase1", "NewApPass99",
	"NewLabPass77", "ModemPw55", "StaticPass88", "DdnsPw66"};

/// The fixture board with its status scripts' answers, and the daemon serving it.
class NetworkingArea: public ::testing::Test
{
protected:
	NetworkingArea()
	{
		board.canned("network/zt_check_interfaces.sh",
			"EthernetPresent WirelessPresent ModemPresent 192.168.1.50 Ethernet2Present 172.16.0.10\n");
		board.canned("wifi/zt_check_hostapd_state.sh", "true TovakAP\n");
		board.canned("modem/zt_check_modem_state.sh", "ModemPresent ModemConnected -67 10.64.0.2 LTE\n");
		// A network in sight names itself: its SSID comes from anyone nearby.
		board.canned("wifi/zt_check_wifi_states.sh", "1;aa:bb:cc:dd:ee:01;Office;x;y;-48;WPA2-PSK;CONNECTED;192.168.1.77\n"
			"2;aa:bb:cc:dd:ee:02;<b a=\"1\">&amp;'\\;x;y;-81;WPA2-PSK;SCANNED\n"
			"3;too;few;pieces\n");
		board.canned("general/zt_base_functions.sh getIp4 eth1", "172.16.0.10\n");
		board.canned("general/zt_base_functions.sh getSubmask4 eth1", "255.255.0.0\n");
		web = std::make_unique<WebDaemon>(false, std::vector<std::string>(), "", std::map<std::string, std::string>{
			{"TOVAK_SYSTEM_ROOT", board.path("root")}, {"TOVAK_SCRIPTS", board.path("scripts") + "/"}});
	}

	Reply get(const std::string& path)
	{
		return web->curl(false, "/bacnetws/" + path);
	}

	Reply send(const std::string& method, const std::string& path, const std::string& body)
	{
		return web->curl(false, "/bacnetws/" + path, {"-X", method}, body);
	}

	BoardTree board;
	std::unique_ptr<WebDaemon> web;
};

struct Read
{
	const char* path;   ///< below /bacnetws, with the query
	int status;
	const char* tool;   ///< "jq", "xpath", "body" or "" for the status alone
	const char* extract;
	std::string expected;
};

void expectReads(const std::function<Reply(const std::string&)>& get, const std::vector<Read>& reads)
{
	for (const Read& r: reads)
	{
		const Reply reply = get(r.path);
		const std::string where = std::string(r.path) + "\n" + reply.body;
		EXPECT_EQ(reply.status, r.status) << where;
		const std::string tool = r.tool;
		if (tool == "jq")
		{
			EXPECT_EQ(jq(reply.body, r.extract), r.expected) << where;
		}
		else if (tool == "xpath")
		{
			EXPECT_EQ(xpath(reply.body, r.extract), r.expected) << where;
		}
		else if (tool == "body")
		{
			EXPECT_EQ(reply.body, r.expected) << where;
		}
		for (const char* secret: SECRETS)
			EXPECT_EQ(reply.body.find(secret), std::string::npos) << secret << " shown by " << where;
	}
}

/// A request that changes nothing on the board: its status and the text its reply must hold.
struct Refusal
{
	const char* method;
	const char* path;
	std::string body;
	int status;
	const char* text;
};

/// A write, what its reply holds and the calls it makes; the files it leaves are the golden files of its name.
struct Write
{
	const char* name;
	const char* method;
	const char* path;
	std::string body;
	int status;
	const char* reply;                ///< contained in the reply's body
	std::vector<std::string> calls;   ///< the programs run, each a text its recorded call begins with
};

std::string goldenDir()
{
	return std::string(ZT_SOURCE_DIR) + "/tests/web/data/networking";
}

/// The board's files with the tree's own place written as "$BOARD", so that links compare across runs.
std::map<std::string, std::string> boardFiles(const BoardTree& board)
{
	std::map<std::string, std::string> files = board.files();
	const std::string place = board.path("");
	for (auto& file: files)
	{
		for (std::size_t at = file.second.find(place); at != std::string::npos; at = file.second.find(place, at))
			file.second.replace(at, place.size(), "$BOARD/");
	}
	return files;
}

/// What changed from one state of the files to the next: new contents, and "(removed)" for a file that went.
std::map<std::string, std::string> changes(const std::map<std::string, std::string>& before,
	const std::map<std::string, std::string>& after)
{
	std::map<std::string, std::string> changed;
	for (const auto& file: after)
	{
		const auto was = before.find(file.first);
		if (was == before.end() || was->second != file.second)
			changed[file.first] = file.second;
	}
	for (const auto& file: before)
	{
		if (!after.count(file.first))
			changed[file.first] = "(removed)";
	}
	return changed;
}

/// The golden changes of a write: data/networking/<name>/<file>; ZT_UPDATE_GOLDEN=1 writes them first.
std::map<std::string, std::string> golden(const std::string& name, const std::map<std::string, std::string>& actual)
{
	const std::string dir = goldenDir() + "/" + name;
	if (std::getenv("ZT_UPDATE_GOLDEN"))
	{
		run({"rm", "-rf", dir});
		for (const auto& file: actual)
		{
			Poco::File(Poco::Path(dir + "/" + file.first).parent()).createDirectories();
			BoardTree::writeFile(dir + "/" + file.first, file.second);
		}
	}
	std::map<std::string, std::string> files;
	std::istringstream lines(run({"sh", "-c", "cd '" + dir + "' 2>/dev/null && find . -type f | sort"}).out);
	for (std::string line; std::getline(lines, line);)
		files[line.substr(2)] = BoardTree::readFile(dir + "/" + line.substr(2));
	return files;
}

/// The calls recorded since the given number of calls.
std::vector<std::string> callsSince(const BoardTree& board, std::size_t count)
{
	const std::vector<std::string> calls = board.calls();
	return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end());
}

} // namespace

TEST_F(NetworkingArea, EveryNodeReadsTheBoardInEveryRepresentation)
{
	const std::string hostile = "<b a=\"1\">&'\\";
	board.canned("wifi/zt_check_wifi_states.sh", "1;aa:bb:cc:dd:ee:01;Office;x;y;-48;WPA2-PSK;CONNECTED;192.168.1.77\n"
		"2;aa:bb:cc:dd:ee:02;" + hostile + ";x;y;-81;WPA2-PSK;SCANNED\n3;too;few;pieces\n");
	const std::string germany = ZT::Test::withoutLastLineEnds(
		run({"awk", "-F\t", "$1 == \"DE\" { print $2 }", "/usr/share/zoneinfo/iso3166.tab"}).out);
	ASSERT_FALSE(germany.empty()) << "the machine's tzdata names the country of Europe/Berlin";
	expectReads([this](const std::string& path) { return get(path); }, {
		{"networking?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "ap-setup,ddns-service,mobile-setup,"
			"network-setup,router-setup,dns-settings,ip-to-macs,port-forwards,wifi-connections,router-restart,status,"
			"wireless-static-ip"},
		{"networking?alt=xml", 200, "xpath", "concat(name(/*), ' ', count(/*/@name), ' ', /*/*[@name='status']/@name)",
			"Composition 0 status"},
		{"networking?alt=plain", 403, "body", "", "? 27 Data not representable in requested format"},
		{"/networking/?alt=json", 200, "jq", ".[\"router-restart\"].restart", "0"},
		{"networking?alt=json", 200, "jq", "[.[\"ap-setup\"].password, .[\"mobile-setup\"].pin, "
			".[\"mobile-setup\"].password, .[\"ddns-service\"].password, .[\"wifi-connections\"].Office.password, "
			".[\"wireless-static-ip\"].passphrase] | join(\"\")", ""},
		{"networking/ap-setup?alt=xml", 200, "xpath", "concat(/*/@type, ' ', /*/@displayName, ' ', "
			"/*/*[@name='channel']/@value, ' [', /*/*[@name='password']/@value, ']')", "4242-NETWORK-AP TovakAP 6 []"},
		{"networking/ap-setup/ssid?alt=plain", 403, "", "", ""},
		{"networking/ap-setup/ssid/x?alt=plain", 200, "body", "", "TovakAP"},
		{"networking/ap-setup/no-such-property?alt=json", 404, "body", "", "? 9 Data not found"},
		{"networking/mobile-setup?alt=xml", 200, "xpath", "concat('[', //*[@name='pin']/@value, '][', "
			"//*[@name='password']/@value, '] ', //*[@name='apn']/@value, ' ', /*/@displayName)",
			"[][] internet.provider internet.provider"},
		{"networking/mobile-setup/pin/x?alt=plain", 200, "body", "", ""},
		{"networking/ddns-service/password/x?alt=plain", 200, "body", "", ""},
		{"networking/network-setup?alt=xml", 200, "xpath", "concat(/*/@displayName, ' ', /*/*[last()]/@name, ' ', "
			"/*/*[@name='ip-port-2']/@value)", "192.168.1.50 router-setup 172.16.0.10"},
		{"networking/network-setup/object-identifier?alt=xml", 200, "xpath", "string(/*/@value)", "network-setup"},
		{"networking/router-setup?alt=json", 200, "jq", "[.[\"dhcp-start-address\"], .[\"dhcp-max-clients\"], "
			".[\"dhcp-dns2\"], .[\"lan-interface\"]] | join(\",\")", "100,50,8.8.4.4,ETHERNET2"},
		{"networking/dns-settings?alt=json", 200, "jq", ".dns", ""},
		{"networking/wifi-connections?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "Office,Guest"},
		{"networking/wifi-connections/Office?alt=xml", 200, "xpath", "concat(/*/@name, ' ', /*/@type, ' ', "
			"/*/*[@name='secure']/@value)", "Office 4242-NETWORK-WIFI-CONNECTION 1"},
		{"networking/wifi-connections/office?alt=json", 404, "", "", ""},
		{"networking/wifi-connections/Office/password?alt=plain", 200, "body", "", ""},
		{"networking/wifi-connections/Office?alt=plain", 403, "", "", ""},
		{"networking/ip-to-macs/00:11:22:33:44:55/ip?alt=plain", 200, "body", "", "192.168.10.20"},
		{"networking/ip-to-macs/00:11:22:33:44:aa?alt=json", 404, "", "", ""},
		{"networking/ip-to-macs/ip?alt=json", 404, "", "", ""},
		{"networking/port-forwards?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "8080,2222"},
		{"networking/port-forwards/2222/to-port?alt=plain", 200, "body", "", "22"},
		{"networking/port-forwards/08080?alt=json", 404, "", "", ""},
		{"networking/router-restart?alt=xml", 200, "xpath", "concat(/*/@displayName, ' ', //*[@name='restart']/@value)",
			"Restart router 0"},
		{"networking/wireless-static-ip?alt=json", 200, "jq", ".enabled", "0"},
		{"networking/wireless-static-ip?alt=xml", 200, "xpath", "concat(name(/*), ' ', count(/*/@type), ' ', "
			"count(/*/*[@name='object-identifier']), ' ', /*/*[1]/@name)", "Composition 0 0 enabled"},
		{"networking/dns-settings/object-identifier?alt=json", 404, "body", "", "? 9 Data not found"},
		{"networking/status?alt=json", 200, "jq", "keys_unsorted | join(\",\")",
			"interface-state,host-ap-state,mobile-state,wifi-network-states"},
		{"networking/status?alt=plain", 403, "", "", ""},
		{"networking/status/host-ap-state?alt=plain", 403, "", "", ""},
		{"networking/status/host-ap-state/running?alt=plain", 403, "", "", ""},
		{"networking/status/host-ap-state/running/x?alt=plain", 200, "body", "", "1"},
		{"networking/status/host-ap-state?alt=xml", 200, "xpath", "concat(/*/@displayName, ' ', "
			"/*/*[@name='object-identifier']/@value)", "TovakAP host-ap-state"},
		{"networking/status/interface-state?alt=json", 200, "jq", "[.ip, .[\"ip-port-2\"], .[\"ethernet-present-port-2\"]]"
			" | join(\",\")", "192.168.1.50,172.16.0.10,1"},
		{"networking/status/mobile-state/signal-strength?alt=xml", 200, "xpath", "string(/*/@value)", "-67"},
		{"networking/status/wifi-network-states?alt=json", 200, "jq", "[keys_unsorted[], .[\"aa:bb:cc:dd:ee:02\"].ssid,"
			" .[\"aa:bb:cc:dd:ee:02\"].ip] | join(\"|\")", "aa:bb:cc:dd:ee:01|aa:bb:cc:dd:ee:02|" + hostile + "|None"},
		{"networking/status/wifi-network-states?alt=xml", 200, "xpath",
			"string(/*/*[@name='aa:bb:cc:dd:ee:02']/*[@name='ssid']/@value)", hostile},
		{"networking/status/wifi-network-states/aa:bb:cc:dd:ee:01/ip/x?alt=plain", 200, "body", "", "192.168.1.77"},
		{"networking/status/no-such-state?alt=json", 404, "", "", ""},
		{"networking/no-such-node?alt=json", 404, "", "", ""},
		{"ntp?alt=plain", 403, "", "", ""},
		{"ntp?alt=json", 200, "jq", "[keys_unsorted[], (.[\"time-zones\"] | keys_unsorted[0])] | join(\",\")",
			"ntp-setup,current-date-time,time-zones,UTC"},
		{"ntp/ntp-setup?alt=json", 200, "jq", "[.[\"time-zone\"], .candidate1, .candidate2, .candidate3] | join(\",\")",
			"Europe/Berlin,0.debian.pool.ntp.org,1.debian.pool.ntp.org,"},
		{"ntp/ntp-setup/unknown-name?alt=json", 404, "body", "", "? 9 Data not found"},
		{"ntp/ntp-setup/time-zone?alt=plain", 200, "body", "", "Europe/Berlin"},
		{"ntp/time-zones?alt=xml", 200, "xpath", "concat(name(/*), ' ', /*/*[1]/@name)", "Collection UTC"},
		{"ntp/time-zones/Europe/Berlin?alt=json", 200, "jq", "[.code, .country] | join(\",\")", "DE," + germany},
		{"ntp/time-zones/Europe/Berlin/country?alt=plain", 200, "body", "", germany},
		{"ntp/time-zones/UTC/code?alt=plain", 200, "body", "", "-"},
		{"ntp/time-zones/Europe?alt=json", 404, "", "", ""},
		{"ntp/time-zones/America/Argentina/Salta?alt=json", 200, "jq", ".code", "AR"},
		{"ntp/time-zones/America/Argentina/Salta/code?alt=plain", 200, "body", "", "AR"},
		{"ntp/time-zones/America/Argentina?alt=json", 404, "", "", ""},
		{"ntp/clock?alt=json", 404, "", "", ""},
	});

	// The clock as the board reads it, in UTC, against this machine's.
	const std::string utc = get("ntp/current-date-time/current-utc-date-time?alt=plain").body;
	int zone = 0;
	const Poco::DateTime read = Poco::DateTimeParser::parse(Poco::DateTimeFormat::ISO8601_FORMAT, utc, zone);
	EXPECT_EQ(zone, 0) << utc;
	EXPECT_EQ(utc.back(), 'Z') << utc;
	const std::string machine = ZT::Test::withoutLastLineEnds(run({"/bin/date", "-u", "+%s"}).out);
	EXPECT_LE(std::abs(read.timestamp().epochTime() - static_cast<std::time_t>(std::stoll(machine))), 2) << utc;
	EXPECT_TRUE(board.calls().size() >= 4) << "the status scripts ran";
	for (const std::string& call: board.calls())
		EXPECT_EQ(call.find("$TOVAK_SCRIPTS/"), 0u) << "a read runs nothing but the board's status scripts: " << call;
}

TEST_F(NetworkingArea, TheAreaShowsEveryChildWhoseFilesAreThereWhenOthersAreMissing)
{
	// A board without a modem and without the dynamic DNS client lacks their files: the area leaves out those
	// two children and shows the rest, while the two answer for themselves with an error.
	for (const char* missing : {"root/etc/wvdial.conf", "scripts/ddns/zt_ddns.conf"})
		ASSERT_EQ(std::remove(board.path(missing).c_str()), 0) << missing;
	expectReads([this](const std::string& path) { return get(path); }, {
		{"networking?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "ap-setup,network-setup,router-setup,"
			"dns-settings,ip-to-macs,port-forwards,wifi-connections,router-restart,status,wireless-static-ip"},
		{"networking?alt=xml", 200, "xpath", "count(/*/*)", "10"},
	});
	for (const char* child : {"networking/mobile-setup?alt=json", "networking/ddns-service?alt=json"})
	{
		const Reply reply = get(child);
		EXPECT_GE(reply.status, 400) << child << "\n" << reply.body;
	}
}

TEST_F(NetworkingArea, ARefusedWriteLeavesTheBoardAsItWas)
{
	const std::map<std::string, std::string> before = boardFiles(board);
	const std::string fullRouter = R"("router-ip": "192.168.10.1", "subnet-mask": "255.255.255.0", )"
		R"("lan-interface": "ETHERNET2", "dhcp-enabled": 1, "dhcp-lease-time": 7200, "dhcp-dns1": "8.8.8.8", )"
		R"("dhcp-dns2": "", "ip-to-mac": 0)";
	const std::string servers = R"("candidate1": "", "candidate2": "", "candidate3": "", "candidate4": "")";
	const Refusal refusals[] = {
		{"PUT", "networking/ap-setup/ssid?alt=plain", "", 403, "Not a valid SSID"},
		{"PUT", "networking/ap-setup/ssid?alt=plain", std::string(33, 'a'), 403, "Not a valid SSID"},
		{"PUT", "networking/ap-setup/ssid?alt=plain", " Tovak", 403, "Not a valid SSID"},
		{"PUT", "networking/ap-setup/ssid?alt=plain", "Tovak=Lab", 403, "Not a valid SSID"},
		{"PUT", "networking/ap-setup?alt=json", R"({"ssid": "TovakAP", "hardware-mode": "g", "channel": 6, )"
			R"("secure": 1, "password": "seven77"})", 403, "Not a valid SSID password"},
		// Secured without a pass phrase (the stored one is commented out): hostapd would not start.
		{"PUT", "networking/ap-setup?alt=json", R"({"ssid": "TovakAP", "hardware-mode": "g", "channel": 6, )"
			R"("secure": 1, "password": ""})", 403, "Not a valid SSID password"},
		{"PUT", "networking/ap-setup/secure?alt=plain", "1", 403, "Not a valid SSID password"},
		{"PUT", "networking/ap-setup/channel?alt=plain", "36", 403, "Not a valid SSID channel"},
		{"PUT", "networking/ap-setup?alt=json", R"({"ssid": "", "hardware-mode": "g", "channel": 6, "secure": 0, )"
			R"("password": ""})", 403, "Not a valid SSID"},
		{"PUT", "networking/ap-setup?alt=xml", R"(<x name="ssid" value="a"/>)", 400, "Bad path syntax"},
		{"PUT", "networking/router-setup/dhcp-max-clients?alt=plain", "200", 403, "Not a valid max client count for DHCP"},
		{"PUT", "networking/router-setup/dhcp-start-address?alt=plain", "250", 403,
			"Not a valid max client count for DHCP"},
		{"PUT", "networking/router-setup/dhcp-max-clients?alt=plain", "0", 403, "Not a valid max client count for DHCP"},
		{"PUT", "networking/router-setup/dhcp-start-address?alt=plain", "+1", 403, "Not a valid start address for DHCP"},
		{"PUT", "networking/router-setup?alt=json", "{" + fullRouter + R"(, "dhcp-start-address": 100, )"
			R"("dhcp-max-clients": 0})", 403, "Not a valid max client count for DHCP"},
		{"PUT", "networking/router-setup?alt=json", "{" + fullRouter + R"(, "dhcp-start-address": 100})", 403,
			"Can not parse this JSON"},
		{"PUT", "networking/network-setup/ip?alt=plain", "192.168.1.1\nauto eth9", 403, "Not a valid IP"},
		{"PUT", "networking/network-setup/gateway?alt=json", R"({"$value": "192.168.1.1 "})", 403, "Not a valid IP"},
		{"PUT", "networking/network-setup?alt=json", "null", 403, "Can not parse this JSON"},
		{"PUT", "networking/dns-settings?alt=json", R"({"dns": "8.8.8.8\nnameserver 6.6.6.6"})", 403, "Not a valid IP"},
		{"PUT", "networking/dns-settings?alt=json", R"({"dns": "dns.example.org"})", 403, "Not a valid IP"},
		{"PUT", "networking/dns-settings?alt=json", "null", 403, "Can not parse this JSON"},
		{"PUT", "networking/dns-settings?alt=plain", "8.8.8.8", 400, "Bad path syntax"},
		{"PUT", "networking/mobile-setup?alt=json", "null", 403, "Can not parse this JSON"},
		{"PUT", "networking/mobile-setup/protocol?alt=plain", "PPP\nAPN=evil", 403, "Not a valid protocol"},
		{"PUT", "networking/mobile-setup/pin?alt=plain", "12a4", 403, "Not a valid PIN"},
		{"PUT", "networking/mobile-setup/primary-ping?alt=plain", "-oProxyCommand=x", 403, "Not a valid ping address"},
		// A provider's login keeps to what pppd and the update clients take: 255 characters.
		{"PUT", "networking/ddns-service/password?alt=plain", std::string(256, 'p'), 403, "Not a valid password"},
		{"PUT", "networking/mobile-setup/password?alt=plain", std::string(256, 'p'), 403, "Not a valid password"},
		{"PUT", "networking/mobile-setup?alt=json", R"({"pin": "", "apn": "lte.example", "phone-number": "*99#", )"
			R"("user-name": "iot", "password": ")" + std::string(1024 * 1000, 'p') + "\"}", 403, "Not a valid password"},
		{"PUT", "networking/ddns-service/service-provider?alt=plain", "4", 403,
			"Not a valid service provider (0,1,2 or 3)"},
		{"PUT", "networking/ddns-service?alt=json", R"({"enabled": 1, "host-name": "board", "password": "", )"
			R"("server": "", "service-provider": 1, "user-name": "admin", "zone-name": "example.org"})", 403,
			"Not a valid server"},
		{"PUT", "networking/wireless-static-ip/ssid?alt=plain", "Lab", 400, "Bad path syntax"},
		// A restart is asked for by 1 alone: any other value restarted nothing while it was answered as done.
		{"PUT", "networking/router-restart/restart?alt=xml", R"(<Boolean name="restart" value="true"/>)", 403,
			"Not a valid boolean value (0 or 1)"},
		{"PUT", "networking/router-restart/restart?alt=plain", "2", 403, "Not a valid boolean value (0 or 1)"},
		// An on/off member of a whole node is 1 or 0: any other number was stored as off, and a network written
		// off is removed.
		{"PUT", "networking/wifi-connections/Office?alt=json", R"({"ssid": "Office", "password": "", "priority": 1, )"
			R"("secure": 1, "connect": -1})", 403, "Can not parse this JSON"},
		{"PUT", "networking/wifi-connections/Office?alt=json", R"({"ssid": "Office", "password": "", "priority": 1, )"
			R"("secure": 1, "connect": 2})", 403, "Can not parse this JSON"},
		{"PUT", "networking/network-setup?alt=json", R"({"internet-interface": "ETHERNET", "static-ip": 2, )"
			R"("ip": "192.168.1.50", "subnet-mask": "255.255.255.0", "gateway": "192.168.1.1", "router-setup": 1})",
			403, "Can not parse this JSON"},
		{"PUT", "networking/ddns-service?alt=json", R"({"enabled": -1, "host-name": "board", "password": "", )"
			R"("server": "ns1.example.org", "service-provider": 1, "user-name": "admin", "zone-name": "example.org"})",
			403, "Can not parse this JSON"},
		{"PUT", "networking/router-setup?alt=json", "{" + fullRouter.substr(0, fullRouter.size() - 1) + R"(9, )"
			R"("dhcp-start-address": 100, "dhcp-max-clients": 50})", 403, "Can not parse this JSON"},
		{"PUT", "networking/wireless-static-ip?alt=json", R"({"enabled": 2})", 403, "Can not parse this JSON"},
		{"PUT", "networking/router-restart?alt=json", R"({"restart": 2})", 403, "Can not parse this JSON"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/ip?alt=plain", "192.168.10.300", 403, "Not a valid IP"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55?alt=json", R"({"ip": "192.168.10.9", )"
			R"("mac": "00:11:22:33:44:99"})", 404, "Data not found"},
		{"PUT", "networking/ip-to-macs?alt=json", R"({"ip": "192.168.10.9", "mac": "00:11:22:33:44:55"})", 400,
			"Bad path syntax"},
		{"PUT", "networking/port-forwards/9999/ip?alt=plain", "192.168.10.9", 404, "Data not found"},
		{"PUT", "networking/wifi-connections/Office/priority?alt=plain", "300", 403, "Not a valid unsigned value"},
		{"PUT", "networking/wifi-connections/Guest/secure?alt=plain", "1", 403, "Not a valid SSID password"},
		{"POST", "networking/ip-to-macs?alt=json", R"({"ip": "192.168.10.30", "mac": "00:11:22:33:44"})", 403,
			"Not a valid MAC"},
		{"POST", "networking/ip-to-macs?alt=json", R"({"ip": "192.168.10.30"})", 403, "Can not parse this JSON"},
		{"POST", "networking/port-forwards?alt=json", R"({"from-port": 0, "ip": "192.168.10.20", "to-port": 80})", 403,
			"Not a valid HTTP port (from)"},
		{"POST", "networking/wifi-connections?alt=json", R"({"ssid": "New", "password": "", "priority": 1, )"
			R"("secure": 1, "connect": 1})", 403, "Not a valid SSID password"},
		{"POST", "networking/wifi-connections?alt=plain", "x", 400, "Unknown representation format"},
		// A key that a path could not tell apart from the entry that has it already.
		{"POST", "networking/ip-to-macs?alt=json", R"({"ip": "192.168.10.31", "mac": "00:11:22:33:44:55"})", 403, " 31 "},
		{"POST", "networking/port-forwards?alt=json", R"({"from-port": 8080, "ip": "192.168.10.9", "to-port": 81})", 403,
			" 31 "},
		{"PUT", "networking/wifi-connections/Office/ssid?alt=plain", "Renamed", 400, "Bad path syntax"},
		{"POST", "networking/router-setup?alt=json", "{}", 400, "Bad path syntax"},
		{"DELETE", "networking/port-forwards/abc", "", 404, "Data not found"},
		{"DELETE", "networking/port-forwards/09999", "", 404, "Data not found"},
		{"DELETE", "networking/ip-to-macs/00:11:22:33:44:99", "", 404, "Data not found"},
		{"DELETE", "networking/wifi-connections/Nowhere", "", 404, "Data not found"},
		{"DELETE", "networking/wifi-connections", "", 400, "Bad path syntax"},
		{"PUT", "ntp/ntp-setup?alt=json", R"({"time-zone": "Mars/Olympus", "candidate1": "pool.ntp.org", )"
			R"("candidate2": "", "candidate3": "", "candidate4": ""})", 403, "Not a valid time zone"},
		{"PUT", "ntp/ntp-setup?alt=json", R"({"time-zone": "Europe/Berlin", )" + servers + "}", 403,
			"Not a valid server (candidate1)"},
		{"PUT", "ntp/ntp-setup?alt=json", "null", 403, "Can not parse this JSON"},
		{"PUT", "ntp/ntp-setup/time-zone?alt=json", R"({"$value": "../../../etc/passwd"})", 403, "Not a valid time zone"},
		{"PUT", "ntp/ntp-setup/candidate2?alt=plain", "-x", 403, "Not a valid server (candidate2)"},
		{"PUT", "ntp/current-date-time/current-local-date-time?alt=plain", "2015-2-30 10:00:00", 403,
			"Not a valid date time (e.g. 2015-2-21 17:00:00)"},
		{"PUT", "ntp/current-date-time?alt=json", R"({"current-utc-date-time": "x", )"
			R"("current-local-date-time": "--set=1 2"})", 403, "Not a valid date time (e.g. 2015-2-21 17:00:00)"},
		{"PUT", "ntp/current-date-time/current-utc-date-time?alt=plain", "2015-2-21 17:00:00", 400, "Bad path syntax"},
		{"PUT", "ntp/clock?alt=plain", "1", 400, "Bad path syntax"},
	};
	for (const Refusal& r: refusals)
	{
		const Reply reply = send(r.method, r.path, r.body);
		EXPECT_EQ(reply.status, r.status) << r.method << " " << r.path << "\n" << reply.body;
		EXPECT_NE(reply.body.find(r.text), std::string::npos) << r.method << " " << r.path << "\n" << reply.body;
		if (r.status == 403 && std::string(r.text) != " 31 ")
		{
			EXPECT_NE(reply.body.find("Bad value format"), std::string::npos) << r.path << "\n" << reply.body;
		}
	}
	EXPECT_EQ(boardFiles(board), before) << "no refused write touches a file";
	EXPECT_EQ(board.calls(), std::vector<std::string>()) << "no refused write runs a program";
}

TEST_F(NetworkingArea, WritesLeaveFilesTheBoardsProgramsRead)
{
	const std::vector<Write> writes = {
		{"ap_whole_secured", "PUT", "networking/ap-setup?alt=json", R"({"ssid": "TovakLab", "hardware-mode": "g", )"
			R"("channel": 11, "secure": 1, "password": "NewApPass99"})", 204, "", {}},
		{"ap_whole_keeps_passphrase", "PUT", "networking/ap-setup?alt=json", R"({"ssid": "TovakLab", )"
			R"("hardware-mode": "g", "channel": 1, "secure": 1, "password": ""})", 204, "", {}},
		{"router_max_clients", "PUT", "networking/router-setup/dhcp-max-clients?alt=plain", "100", 204, "", {}},
		{"router_whole", "PUT", "networking/router-setup?alt=json", R"({"router-ip": "10.1.0.1", )"
			R"("subnet-mask": "255.255.0.0", "lan-interface": "BOTH", "dhcp-enabled": 1, "dhcp-start-address": 10, )"
			R"("dhcp-max-clients": 200, "dhcp-lease-time": 3600, "dhcp-dns1": "10.1.0.1", "dhcp-dns2": "", )"
			R"("ip-to-mac": 1})", 204, "", {}},
		{"network_port2_static", "PUT", "networking/network-setup?alt=json", R"({"internet-interface": "ETHERNET2", )"
			R"("static-ip": 0, "ip": "", "subnet-mask": "", "gateway": "", "router-setup": 1, "static-ip-port-2": 1, )"
			R"("ip-port-2": "172.16.0.20", "subnet-mask-port-2": "255.255.0.0", "gateway-port-2": "172.16.0.1"})",
			204, "", {}},
		{"dns_set", "PUT", "networking/dns-settings?alt=json", R"({"dns": "9.9.9.9  149.112.112.112"})", 204, "",
			{"resolvconf -u"}},
		{"wifi_add", "POST", "networking/wifi-connections?alt=json", R"({"ssid": "Lab", "password": "NewLabPass77", )"
			R"("priority": 3, "secure": 1, "connect": 1})", 200, R"({"keys":[{"old":"Lab","new":"Lab"}]})", {"wpa_action wlan0 reload"}},
		{"wifi_keeps_password", "PUT", "networking/wifi-connections/Lab?alt=json", R"({"ssid": "Lab", "password": "", )"
			R"("priority": 4, "secure": 1, "connect": 1})", 204, "", {"wpa_action wlan0 reload"}},
		{"wifi_delete", "DELETE", "networking/wifi-connections/Guest", "", 204, "", {"wpa_action wlan0 reload"}},
		{"lease_add", "POST", "networking/ip-to-macs?alt=xml", R"(<Object><String name="ip" value="10.1.0.40"/>)"
			R"(<String name="mac" value="00:11:22:33:44:77"/></Object>)", 200, R"({"keys":[{"old":"00:11:22:33:44:77","new":"00:11:22:33:44:77"}]})", {}},
		{"lease_ip", "PUT", "networking/ip-to-macs/00:11:22:33:44:77/ip?alt=plain", "10.1.0.41", 204, "", {}},
		{"lease_delete", "DELETE", "networking/ip-to-macs/00:11:22:33:44:55", "", 204, "", {}},
		{"forward_add", "POST", "networking/port-forwards?alt=json", R"({"from-port": 8443, "ip": "192.168.10.20", )"
			R"("to-port": 443})", 200, R"({"keys":[{"old":"8443","new":"8443"}]})", {}},
		{"forward_change", "PUT", "networking/port-forwards/8443?alt=json", R"({"from-port": 8443, )"
			R"("ip": "192.168.10.21", "to-port": 4443})", 204, "", {}},
		{"forward_delete", "DELETE", "networking/port-forwards/2222", "", 204, "", {}},
		{"mobile_keeps_pin", "PUT", "networking/mobile-setup?alt=json", R"({"pin": "", "apn": "lte.example", )"
			R"("phone-number": "*99***1#", "user-name": "iot", "password": "ModemPw55", "primary-ping": "9.9.9.9", )"
			R"("secondary-ping": "", "protocol": "QMI"})", 204, "", {}},
		{"ddns_whole", "PUT", "networking/ddns-service?alt=json", R"({"enabled": 1, "host-name": "plant7", )"
			R"("password": "DdnsPw66", "server": "ns2.example.org", "service-provider": 2, "user-name": "ops", )"
			R"("zone-name": "example.org"})", 204, "", {}},
		{"wireless_static_on", "PUT", "networking/wireless-static-ip?alt=json", R"({"enabled": 1, "ssid": "Office", )"
			R"("passphrase": "StaticPass88", "static-ip": "192.168.1.60", "subnet-mask": "255.255.255.0", )"
			R"("gateway": "192.168.1.1"})", 204, "", {}},
		{"ap_channel", "PUT", "networking/ap-setup/channel?alt=plain", "3", 204, "", {}},
		{"network_port2_address", "PUT", "networking/network-setup/ip-port-2?alt=json", R"({"$value": "172.16.0.21"})",
			204, "", {}},
		{"mobile_apn", "PUT", "networking/mobile-setup/apn?alt=xml", R"(<String name="apn" value="m2m.example"/>)", 204,
			"", {}},
		{"ddns_switched_off", "PUT", "networking/ddns-service/enabled?alt=plain", "0", 204, "", {}},
		{"forward_to_port", "PUT", "networking/port-forwards/8443/to-port?alt=plain", "8444", 204, "", {}},
		{"wifi_priority", "PUT", "networking/wifi-connections/Lab/priority?alt=plain", "9", 204, "",
			{"wpa_action wlan0 reload"}},
		{"ntp_candidate2", "PUT", "ntp/ntp-setup/candidate2?alt=plain", "time.example.org", 204, "", {}},
		{"wireless_static_off", "PUT", "networking/wireless-static-ip?alt=json", R"({"enabled": 0})", 204, "", {}},
		{"dns_clear", "PUT", "networking/dns-settings?alt=json", R"({"dns": ""})", 204, "", {"resolvconf -u"}},
		{"router_restart_not_asked", "PUT", "networking/router-restart?alt=json", R"({"restart": 0})", 204, "", {}},
		{"router_restart", "PUT", "networking/router-restart/restart?alt=plain", "1", 204, "",
			{"$TOVAK_SCRIPTS/network/zt_restart_router.sh", "ifup eth0"}},
		{"ntp_setup", "PUT", "ntp/ntp-setup?alt=json", R"({"time-zone": "America/New_York", )"
			R"("candidate1": "pool.ntp.org", "candidate2": "", "candidate3": "10.0.0.1", "candidate4": ""})", 204, "", {}},
		{"ntp_zone_read_back", "PUT", "ntp/ntp-setup/time-zone?alt=json&readback=true",
			R"({"$value": "Europe/Berlin"})", 200, "Europe/Berlin", {}},
	};
	for (const Write& w: writes)
	{
		SCOPED_TRACE(w.name);
		const std::map<std::string, std::string> before = boardFiles(board);
		const std::size_t calls = board.calls().size();
		const Reply reply = send(w.method, w.path, w.body);
		EXPECT_EQ(reply.status, w.status) << reply.body;
		EXPECT_NE(reply.body.find(w.reply), std::string::npos) << reply.body;
		if (std::string(w.method) == "POST")
		{
			// The row is stored under the key its body names: the reply pairs that key with itself.
			const std::string pair = w.reply;
			const std::size_t at = pair.find("\"new\":\"") + 7;
			const std::string key = pair.substr(at, pair.rfind("\"}") - at);
			EXPECT_NE(pair.find("\"old\":\"" + key + "\""), std::string::npos) << pair;
			EXPECT_NE(reply.headers.find("Location: //127.0.0.1:" + std::to_string(web->httpPort) + "/bacnetws/"
				+ std::string(w.path).substr(0, std::string(w.path).find('?')) + "/" + key), std::string::npos)
				<< reply.headers;
		}
		const std::map<std::string, std::string> changed = changes(before, boardFiles(board));
		EXPECT_EQ(changed, golden(w.name, changed));
		const std::vector<std::string> ran = callsSince(board, calls);
		ASSERT_EQ(ran.size(), w.calls.size()) << ::testing::PrintToString(ran);
		for (std::size_t i = 0; i < ran.size(); ++i)
			EXPECT_EQ(ran[i].find(w.calls[i]), 0u) << ran[i];
	}

	// The clock is set from the normal form of what was written, by one run of the date program, which the
	// daemon finds on its PATH: the board's recording fake, never this machine's.
	ASSERT_EQ(run({"sh", "-c", "command -v date"}).out, board.path("bin/date") + "\n");
	const std::size_t before = board.calls().size();
	const Reply clock = send("PUT", "ntp/current-date-time/current-local-date-time?alt=plain", " 2030-1-2  3:4:5 ");
	EXPECT_EQ(clock.status, 204) << clock.body;
	EXPECT_EQ(callsSince(board, before), std::vector<std::string>{"date --set 2030-01-02 03:04:05"});
	// A clock that the date program does not set is an error, in both forms of the write.
	board.exitStatus("date", 1);
	const std::map<std::string, std::string> filesBeforeClock = boardFiles(board);
	for (const Refusal& r: {
		Refusal{"PUT", "ntp/current-date-time/current-local-date-time?alt=plain", "2030-1-2 3:4:5", 403, "Write failed"},
		Refusal{"PUT", "ntp/current-date-time?alt=json", R"({"current-utc-date-time": "", )"
			R"("current-local-date-time": "2030-1-2 3:4:5"})", 403, "Write failed"}})
	{
		const std::size_t calls = board.calls().size();
		const Reply refused = send(r.method, r.path, r.body);
		EXPECT_EQ(refused.status, r.status) << r.path << "\n" << refused.body;
		EXPECT_NE(refused.body.find(r.text), std::string::npos) << r.path << "\n" << refused.body;
		EXPECT_EQ(callsSince(board, calls), std::vector<std::string>{"date --set 2030-01-02 03:04:05"});
	}
	EXPECT_EQ(boardFiles(board), filesBeforeClock);
	board.exitStatus("date", 0);

	// A router restart whose script or ifup ends with an error did not restart the router.
	for (const char* failing: {"network/zt_restart_router.sh", "ifup"})
	{
		board.exitStatus(failing, 1);
		const Reply restart = send("PUT", "networking/router-restart/restart?alt=plain", "1");
		EXPECT_EQ(restart.status, 403) << failing << "\n" << restart.body;
		EXPECT_NE(restart.body.find("Write failed"), std::string::npos) << failing << "\n" << restart.body;
		board.exitStatus(failing, 0);
	}

	// The DHCP lease time is the lease option of udhcpd's file (which udhcpd reads below).
	const std::string leaseFile = board.path("root/etc/udhcpd.conf");
	for (const auto& [path, body, lease]: std::vector<std::tuple<std::string, std::string, std::string>>{
		{"networking/router-setup/dhcp-lease-time?alt=plain", "3600", "3600"},
		{"networking/router-setup/dhcp-lease-time?alt=json", R"({"$value": 86400})", "86400"}})
	{
		const Reply written = send("PUT", path, body);
		EXPECT_EQ(written.status, 204) << path << "\n" << written.body;
		EXPECT_EQ(jq(get("networking/router-setup?alt=json").body, ".[\"dhcp-lease-time\"]"), lease) << path;
		const std::string udhcpd = BoardTree::readFile(leaseFile);
		EXPECT_NE(udhcpd.find("\nopt lease " + lease + "\n"), std::string::npos) << udhcpd;
		EXPECT_EQ(udhcpd.find("lease 7200"), std::string::npos) << udhcpd;
	}
	const std::string leaseBefore = BoardTree::readFile(leaseFile);
	for (const char* refused: {"12h", "-1", "2147483648"})
	{
		EXPECT_EQ(send("PUT", "networking/router-setup/dhcp-lease-time?alt=plain", refused).status, 403) << refused;
		EXPECT_EQ(BoardTree::readFile(leaseFile), leaseBefore) << refused;
	}

	// What the programs of a board read: ifupdown the interfaces, the shell the files it sources.
	const ZT::Test::Result interfaces = run({"ifquery", "-i", board.path("root/etc/network/interfaces"), "eth1"});
	EXPECT_EQ(interfaces.exitCode, 0) << interfaces.err;
	EXPECT_NE(interfaces.out.find("address: 172.16.0.21"), std::string::npos) << interfaces.out;
	// The Wi-Fi client's fixed address as it was written before it was switched off again.
	const ZT::Test::Result wireless = run({"ifquery", "-i", goldenDir()
		+ "/wireless_static_on/root/etc/network/interfaces.d/tovak_wifi_static_ip", "wlan0"});
	EXPECT_EQ(wireless.exitCode, 0) << wireless.err;
	EXPECT_NE(wireless.out.find("address: 192.168.1.60"), std::string::npos) << wireless.out;
	const std::string empty = board.path("empty");
	Poco::File(empty).createDirectories();
	for (const char* sourced: {"scripts/network/zt_network.conf", "scripts/ddns/zt_ddns.conf", "scripts/dhcp/zt_dhcp.conf",
		"scripts/modem/zt_ppp0.conf", "root/etc/default/ntpdate", "root/etc/qmi-network.conf"})
	{
		const std::string file = board.path(sourced);
		EXPECT_EQ(run({"bash", "-n", file}).exitCode, 0) << sourced;
		const ZT::Test::Result sourcedRun = run({"env", "-i", "/bin/bash", "-c", "cd '" + empty + "' && . '" + file
			+ "' && ls -A"});
		EXPECT_EQ(sourcedRun.exitCode, 0) << sourced << sourcedRun.err;
		EXPECT_EQ(sourcedRun.out, "") << sourced << ": sourcing it made files";
	}

	// The access point's and the DHCP server's own daemons on what was written, each in a network namespace of its
	// own, where they stop only for want of the board's interfaces.
	if (run({"unshare", "-rn", "true"}).exitCode == 0)
	{
		const std::string hostapd = run({"unshare", "-rn", "timeout", "3", "bash", "-c", "exec hostapd \"$0\" 2>&1",
			board.path("root/etc/hostapd/hostapd.conf")}).out;
		EXPECT_EQ(hostapd.find("errors found in configuration file"), std::string::npos) << hostapd;
		EXPECT_NE(hostapd.find("Failed to initialize driver"), std::string::npos) << hostapd;
		const std::string dhcp = board.path("udhcpd.conf");
		BoardTree::writeFile(dhcp, BoardTree::readFile(board.path("root/etc/udhcpd.conf")) + "lease_file "
			+ board.path("leases") + "\npidfile " + board.path("udhcpd.pid") + "\n");
		BoardTree::writeFile(board.path("leases"), "");
		const std::string udhcpd = run({"unshare", "-rn", "timeout", "3", "bash", "-c", "exec busybox udhcpd -f \"$0\" 2>&1",
			dhcp}).out;
		EXPECT_EQ(udhcpd.find("can't parse"), std::string::npos) << udhcpd;
		EXPECT_NE(udhcpd.find("started"), std::string::npos) << udhcpd;
	}

	// A board whose dynamic DNS file holds no set-up yet (reading it fails) has no password to keep: the write
	// adds the keys that the file lacks, and the DDNS script, which sources the file, reads the whole setting.
	const std::string ddnsFile = board.path("scripts/ddns/zt_ddns.conf");
	BoardTree::writeFile(ddnsFile, "# Dynamic DNS\nDDNS_ENABLED=false\n");
	const Reply firstDDNS = send("PUT", "networking/ddns-service?alt=json", R"({"enabled": 1, "host-name": "plant8", )"
		R"("password": "", "server": "ns1.example.org", "service-provider": 0, "user-name": "ops", )"
		R"("zone-name": "example.org"})");
	EXPECT_EQ(firstDDNS.status, 204) << firstDDNS.body;
	const std::string sourcedDDNS = run({"env", "-i", "/bin/bash", "-c", ". \"$0\" && echo \"$DDNS_ENABLED $SERVICEPROVIDER "
		"$HOST $ZONE $DNSSERVER $USERNAME [$PASSWORD]\"", ddnsFile}).out;
	EXPECT_EQ(sourcedDDNS, "true 0 plant8 example.org ns1.example.org ops []\n") << BoardTree::readFile(ddnsFile);
	EXPECT_EQ(send("PUT", "networking/ddns-service/password?alt=plain", "DdnsPw66").status, 204);
	EXPECT_EQ(jq(get("networking/ddns-service?alt=json").body, "[.[\"host-name\"], .password] | join(\",\")"), "plant8,");

	// A dialer file without the PIN's section and without the APN login: the settings go into their sections (a
	// login in the wrong one would stop wvdial before the dialling), and wvdial sends the PIN and dials.
	const std::string dialer = board.path("root/etc/wvdial.conf");
	BoardTree::writeFile(dialer, "[Dialer Defaults]\nModem = /dev/ttyUSB0\nInit1 = ATZ\n[Dialer primary]\n"
		"Init3 = AT+CGDCONT=1,\"IP\",\"internet.provider\"\nPhone = *99#\n# the second number\n[Dialer fallback]\n"
		"Phone = *98#\n");
	const Reply firstMobile = send("PUT", "networking/mobile-setup?alt=json", R"({"pin": "2468", "apn": "lte.example", )"
		R"("phone-number": "*99***1#", "user-name": "iot", "password": "ModemPw55"})");
	EXPECT_EQ(firstMobile.status, 204) << firstMobile.body;
	EXPECT_EQ(jq(get("networking/mobile-setup?alt=json").body, "[.apn, .[\"phone-number\"], .[\"user-name\"]] | join(\",\")"),
		"lte.example,*99***1#,iot");
	const std::string sends = std::string(ZT_SOURCE_DIR) + "/ZT_TovakWeb/tests/netcfg/wvdial-sends.sh";
	const std::string pin = run({sends, dialer, "pin"}).out;
	EXPECT_NE(pin.find("Sending: AT+CPIN=\"2468\""), std::string::npos) << pin;
	const std::string primary = run({sends, dialer, "primary"}).out;
	EXPECT_NE(primary.find("Sending: AT+CGDCONT=1,\"IP\",\"lte.example\""), std::string::npos) << primary;
	EXPECT_NE(primary.find("Sending: ATDT*99***1#"), std::string::npos) << primary;
	EXPECT_EQ(primary.find("does not specify"), std::string::npos) << primary;

	// An access point whose file has no WPA lines cannot be secured by a write: refused, the file as it was.
	const std::string hostapd = board.path("root/etc/hostapd/hostapd.conf");
	BoardTree::writeFile(hostapd, "interface=wlan0\nssid=TovakAP\nhw_mode=g\nchannel=6\n");
	const Reply unsecured = send("PUT", "networking/ap-setup?alt=json", R"({"ssid": "TovakAP", "hardware-mode": "g", )"
		R"("channel": 6, "secure": 1, "password": "NewApPass99"})");
	EXPECT_EQ(unsecured.status, 403) << unsecured.body;
	EXPECT_NE(unsecured.body.find("Write failed"), std::string::npos) << unsecured.body;
	EXPECT_EQ(BoardTree::readFile(hostapd), "interface=wlan0\nssid=TovakAP\nhw_mode=g\nchannel=6\n");

	// Twenty leases posted at once all stay.
	std::vector<std::thread> posts;
	std::vector<int> statuses(20, 0);
	for (int i = 0; i < 20; ++i)
		posts.emplace_back([this, i, &statuses]
		{
			char mac[18];
			std::snprintf(mac, sizeof(mac), "02:00:00:00:00:%02x", i);
			statuses[static_cast<std::size_t>(i)] = send("POST", "networking/ip-to-macs?alt=json", "{\"ip\": \"10.1.0."
				+ std::to_string(100 + i) + "\", \"mac\": \"" + mac + "\"}").status;
		});
	for (std::thread& post: posts)
		post.join();
	EXPECT_EQ(statuses, std::vector<int>(20, 200));
	EXPECT_EQ(jq(get("networking/ip-to-macs?alt=json").body, "[keys_unsorted[] | select(startswith(\"02:\"))] | length"),
		"20");

	// No secret reached the daemon's log.
	web->stop();
	for (const char* secret: SECRETS)
		EXPECT_EQ(web->sql(std::string("SELECT count(*) FROM lg_log_param WHERE instr(value, '") + secret + "') > 0"), "0")
			<< secret;
}

TEST_F(NetworkingArea, EveryEntryKeepsAKeyAndAnAddressOfItsOwnWhateverWritesIt)
{
	// A lease whose MAC has letters, to be met again in the other case.
	ASSERT_EQ(send("POST", "networking/ip-to-macs?alt=json", R"({"ip": "192.168.10.30", "mac": "02:00:00:00:00:aa"})")
		.status, 200);
	const std::map<std::string, std::string> before = boardFiles(board);
	const std::size_t calls = board.calls().size();
	const std::string lease = "networking/ip-to-macs?alt=json";
	const auto body = [](const char* ip, const char* mac)
		{ return std::string("{\"ip\": \"") + ip + "\", \"mac\": \"" + mac + "\"}"; };
	const auto network = [](const char* ssid)
	{
		return std::string(R"({"ssid": ")") + ssid + R"(", "password": "longenough", "priority": 1, "secure": 1, )"
			R"("connect": 1})";
	};
	const Refusal refusals[] = {
		// Keys: POST, a whole PUT and a one-property PUT refuse the same, in either letter case.
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/mac?alt=plain", "00:11:22:33:44:66", 403, " 31 "},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/mac?alt=plain", "02:00:00:00:00:AA", 403, " 31 "},
		{"POST", lease.c_str(), body("192.168.10.31", "02:00:00:00:00:AA"), 403, " 31 "},
		{"PUT", "networking/port-forwards/2222/from-port?alt=plain", "8080", 403, " 31 "},
		{"PUT", "networking/port-forwards/2222/from-port?alt=json", R"({"$value": 8080})", 403, " 31 "},
		// Addresses: each lease its own host of the router's subnet.
		{"POST", lease.c_str(), body("192.168.10.21", "02:00:00:00:00:bb"), 403, "Not a valid IP (leased already)"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/ip?alt=plain", "192.168.10.21", 403,
			"Not a valid IP (leased already)"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55?alt=json", body("192.168.10.30", "00:11:22:33:44:55"), 403,
			"Not a valid IP (leased already)"},
		{"POST", lease.c_str(), body("10.0.0.5", "02:00:00:00:00:bb"), 403, "not a host of the router's subnet"},
		{"POST", lease.c_str(), body("192.168.10.0", "02:00:00:00:00:bb"), 403, "not a host of the router's subnet"},
		{"POST", lease.c_str(), body("192.168.10.255", "02:00:00:00:00:bb"), 403, "not a host of the router's subnet"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/ip?alt=plain", "192.168.11.20", 403,
			"not a host of the router's subnet"},
		// A MAC of a client, never a group's or the broadcast address.
		{"POST", lease.c_str(), body("192.168.10.32", "ff:ff:ff:ff:ff:ff"), 403, "Not a valid MAC"},
		{"PUT", "networking/ip-to-macs/00:11:22:33:44:55/mac?alt=plain", "01:00:5e:00:00:01", 403, "Not a valid MAC"},
		// Names that no path could give back.
		{"POST", "networking/wifi-connections?alt=json", network("a/b"), 403, "Not a valid SSID"},
		{"POST", "networking/wifi-connections?alt=json", network(" lead"), 403, "Not a valid SSID"},
		{"POST", "networking/wifi-connections?alt=json", network("trail "), 403, "Not a valid SSID"},
		{"POST", "networking/wifi-connections?alt=json", network(".."), 403, "Not a valid SSID"},
		{"PUT", "networking/wifi-connections/Office?alt=json", network("."), 403, "Not a valid SSID"},
	};
	for (const Refusal& r: refusals)
	{
		const Reply reply = send(r.method, r.path, r.body);
		EXPECT_EQ(reply.status, r.status) << r.method << " " << r.path << " " << r.body << "\n" << reply.body;
		EXPECT_NE(reply.body.find(r.text), std::string::npos) << r.method << " " << r.path << " " << r.body << "\n"
			<< reply.body;
	}
	EXPECT_EQ(boardFiles(board), before) << "no refused write touches a file";
	EXPECT_EQ(callsSince(board, calls), std::vector<std::string>()) << "no refused write runs a program";
	EXPECT_EQ(jq(get("networking/ip-to-macs?alt=json").body, "[to_entries[] | .key + \"=\" + .value.ip] | join(\",\")"),
		"00:11:22:33:44:55=192.168.10.20,00:11:22:33:44:66=192.168.10.21,02:00:00:00:00:aa=192.168.10.30");

	// The one check lets a lease keep what it has and take what is free.
	EXPECT_EQ(send("PUT", "networking/ip-to-macs/02:00:00:00:00:aa/ip?alt=plain", "192.168.10.30").status, 204);
	EXPECT_EQ(send("PUT", "networking/ip-to-macs/02:00:00:00:00:aa/mac?alt=plain", "02:00:00:00:00:AB").status, 204);
	EXPECT_EQ(send("PUT", "networking/port-forwards/2222/from-port?alt=plain", "2223").status, 204);
	EXPECT_EQ(jq(get("networking/port-forwards?alt=json").body, "keys_unsorted | join(\",\")"), "8080,2223");
}

TEST_F(NetworkingArea, NoWriteIsAnsweredAsDoneThatWasNotDoneOrTheReverse)
{
	// Every node and entry of both areas as they read, a property of none of them written: nothing is done, and
	// nothing is answered as done. The nodes come from the areas' own reads, so a node added later is covered.
	std::vector<std::string> paths;
	for (const char* area: {"networking", "ntp"})
	{
		const std::string document = get(std::string(area) + "?alt=json").body;
		std::istringstream nodes(jq(document, "keys_unsorted[]"));
		for (std::string node; std::getline(nodes, node);)
		{
			paths.push_back(std::string(area) + "/" + node + "/no-such-property");
			// A few entries of each list stand for all of them: the time zones alone are hundreds.
			std::istringstream entries(jq(document, "[.[\"" + node + "\"] | to_entries[] | select(.value | type == "
				"\"object\") | .key][:3][]"));
			for (std::string entry; std::getline(entries, entry);)
				paths.push_back(std::string(area) + "/" + node + "/" + entry + "/no-such-property");
		}
	}
	ASSERT_GE(paths.size(), 15u) << "the areas read";
	const std::map<std::string, std::string> before = boardFiles(board);
	const std::size_t calls = board.calls().size();
	for (const std::string& path: paths)
	{
		for (const char* alt: {"plain", "json"})
		{
			const Reply reply = send("PUT", path + "?alt=" + alt, std::string(alt) == "json" ? R"({"$value": "1"})" : "1");
			EXPECT_GE(reply.status, 400) << path << " " << alt << "\n" << reply.body;
			EXPECT_LT(reply.status, 500) << path << " " << alt << "\n" << reply.body;
		}
	}
	EXPECT_EQ(boardFiles(board), before);
	EXPECT_EQ(callsSince(board, calls), std::vector<std::string>());

	// Each property of each single node written back as it reads, in plain with its read-back: either refused
	// with the board as it was, or read back as written.
	const std::string document = get("networking?alt=json").body;
	std::istringstream members(jq(document, "to_entries[] | select(.key != \"status\") | .key as $node | .value | "
		"select(type == \"object\") | to_entries[] | select(.value | type != \"object\") | $node + \"/\" + .key + "
		"\"\\t\" + (.value | tostring)"));
	std::size_t written = 0;
	for (std::string line; std::getline(members, line);)
	{
		const std::string path = line.substr(0, line.find('\t'));
		const std::string value = line.substr(line.find('\t') + 1);
		const std::map<std::string, std::string> was = boardFiles(board);
		const Reply reply = send("PUT", "networking/" + path + "?alt=plain&readback=true", value);
		if (reply.status == 200)
		{
			EXPECT_EQ(reply.body, value) << path;
			++written;
		}
		else
		{
			EXPECT_GE(reply.status, 400) << path << "\n" << reply.body;
			EXPECT_EQ(boardFiles(board), was) << path << " refused with " << reply.body;
		}
	}
	EXPECT_GE(written, 10u) << "most properties read back as written";

	// A file written whose program then fails (or is killed) is no write done: the answer says what was not read.
	struct Unread
	{
		const char* program;
		const char* method;
		const char* path;
		const char* body;
		const char* file;       ///< changed all the same
		const char* changed;    ///< what it holds then
	};
	const Unread unread[] = {
		{"resolvconf", "PUT", "networking/dns-settings?alt=json", R"({"dns": "10.0.0.54"})", "root/etc/resolv.conf.head",
			"nameserver 10.0.0.54"},
		{"wpa_action", "PUT", "networking/wifi-connections/Guest/priority?alt=plain", "7",
			"root/etc/wpa_supplicant/wpa_supplicant.conf", "priority=7"},
		{"wpa_action", "DELETE", "networking/wifi-connections/Guest", "", "root/etc/wpa_supplicant/wpa_supplicant.conf", ""},
	};
	for (const Unread& u: unread)
	{
		SCOPED_TRACE(u.path);
		BoardTree::writeFile(board.path(std::string("canned/") + u.program + ".status"), "1");
		const Reply reply = send(u.method, u.path, u.body);
		EXPECT_EQ(reply.status, 403) << reply.body;
		EXPECT_NE(reply.body.find("Write failed"), std::string::npos) << reply.body;
		EXPECT_NE(reply.body.find(std::string("\"") + u.program), std::string::npos) << reply.body;
		EXPECT_NE(reply.body.find("The file is changed"), std::string::npos) << reply.body;
		EXPECT_NE(BoardTree::readFile(board.path(u.file)).find(u.changed), std::string::npos);
		std::remove(board.path(std::string("canned/") + u.program + ".status").c_str());
	}
	EXPECT_EQ(BoardTree::readFile(board.path("root/etc/wpa_supplicant/wpa_supplicant.conf")).find("ssid=\"Guest\""),
		std::string::npos);

	// A board without the router's restart script says so.
	std::remove(board.path("scripts/network/zt_restart_router.sh").c_str());
	for (const char* body: {"1", "{\"restart\": 1}"})
	{
		const bool whole = body[0] == '{';
		const Reply reply = send("PUT", whole ? "networking/router-restart?alt=json" : "networking/router-restart/restart?alt=plain",
			body);
		EXPECT_EQ(reply.status, 403) << reply.body;
		EXPECT_NE(reply.body.find("zt_restart_router.sh is not available on this board"), std::string::npos) << reply.body;
	}

	// A symbolic link in place of a file that the board's scripts source is left alone, and so is what it points at.
	const std::string ddnsFile = board.path("scripts/ddns/zt_ddns.conf");
	const std::string outside = board.path("outside-shadow");
	BoardTree::writeFile(outside, "root:x:::\n");
	std::remove(ddnsFile.c_str());
	ASSERT_EQ(::symlink(outside.c_str(), ddnsFile.c_str()), 0);
	const Reply linked = send("PUT", "networking/ddns-service/host-name?alt=plain", "linkcase");
	EXPECT_EQ(linked.status, 403) << linked.body;
	EXPECT_EQ(BoardTree::readFile(outside), "root:x:::\n");
	struct stat status {};
	EXPECT_EQ(::lstat(ddnsFile.c_str(), &status), 0);
	EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(NetworkingArea, WhatTheBoardsProgramsTakeIsWritten)
{
	// An access point's name of several words: hostapd reads the rest of its line.
	EXPECT_EQ(send("PUT", "networking/ap-setup/ssid?alt=plain", "Tovak Lab 2").status, 204);
	EXPECT_EQ(get("networking/ap-setup/ssid/x?alt=plain").body, "Tovak Lab 2");
	EXPECT_NE(BoardTree::readFile(board.path("root/etc/hostapd/hostapd.conf")).find("\nssid=Tovak Lab 2\n"),
		std::string::npos);
	if (run({"unshare", "-rn", "true"}).exitCode == 0)
	{
		const std::string hostapd = run({"unshare", "-rn", "timeout", "3", "bash", "-c", "exec hostapd \"$0\" 2>&1",
			board.path("root/etc/hostapd/hostapd.conf")}).out;
		EXPECT_EQ(hostapd.find("errors found in configuration file"), std::string::npos) << hostapd;
		EXPECT_NE(hostapd.find("Failed to initialize driver"), std::string::npos) << hostapd;
	}

	// Zones that the database holds as links or without a country, and one of three parts.
	for (const char* zone: {"Etc/UTC", "Europe/Kiev", "America/Argentina/Salta"})
	{
		const Reply reply = send("PUT", "ntp/ntp-setup/time-zone?alt=plain", zone);
		EXPECT_EQ(reply.status, 204) << zone << "\n" << reply.body;
		EXPECT_EQ(get("ntp/ntp-setup/time-zone?alt=plain").body, zone);
		EXPECT_EQ(BoardTree::readFile(board.path("root/etc/timezone")), std::string(zone) + "\n");
	}

	// A Wi-Fi network's key itself, 64 hexadecimal digits, stands without quotes as wpa_supplicant reads it.
	const std::string key = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
	const Reply added = send("POST", "networking/wifi-connections?alt=json", R"({"ssid": "Keyed", "password": ")" + key
		+ R"(", "priority": 2, "secure": 1, "connect": 1})");
	EXPECT_EQ(added.status, 200) << added.body;
	EXPECT_EQ(send("PUT", "networking/wifi-connections/Office/password?alt=plain", key).status, 204);
	const std::string wpa = BoardTree::readFile(board.path("root/etc/wpa_supplicant/wpa_supplicant.conf"));
	std::size_t keys = 0;
	for (std::size_t at = wpa.find("\npsk=" + key + "\n"); at != std::string::npos; at = wpa.find("\npsk=" + key + "\n", at + 1))
		++keys;
	EXPECT_EQ(keys, 2u) << wpa;
	EXPECT_EQ(jq(get("networking/wifi-connections?alt=json").body, "[.Keyed.password, .Office.password] | join(\"\")"), "");

	// The DDNS script sources its file: the lines that set nothing the daemon knows stand as they were, and the
	// shell reads the host that was written.
	const std::string ddnsFile = board.path("scripts/ddns/zt_ddns.conf");
	BoardTree::writeFile(board.path("ddns-extra"), "EXTRA=1\n");
	const std::string kept = "export HOST\n. " + board.path("ddns-extra") + "\nKEY = spaced\nZONE=first\nZONE=second\n";
	BoardTree::writeFile(ddnsFile, BoardTree::readFile(ddnsFile) + kept);
	EXPECT_EQ(send("PUT", "networking/ddns-service/host-name?alt=plain", "mangle").status, 204);
	const std::string ddns = BoardTree::readFile(ddnsFile);
	EXPECT_NE(ddns.find(kept), std::string::npos) << ddns;
	const ZT::Test::Result sourced = run({"env", "-i", "/bin/bash", "-c", "KEY() { :; }; . \"$0\" && echo \"$HOST $ZONE $EXTRA\"",
		ddnsFile});
	EXPECT_EQ(sourced.out, "mangle second 1\n") << ddns << sourced.err;
	EXPECT_EQ(sourced.err, "");
}

TEST_F(NetworkingArea, AWriteWhoseProgramHangsKeepsNoOtherWriteWaiting)
{
	// A program that hangs until the test lets it go (bounded, so that it ends with the test), and the write that
	// runs it; meanwhile a client changes the DDNS settings, which the write of the files alone carries out.
	struct Case
	{
		const char* program;  ///< in the board tree
		const char* path;     ///< the write that runs it
		const char* body;
	};
	const Case cases[] = {
		{"bin/date", "ntp/current-date-time/current-local-date-time?alt=plain", "2030-1-2 3:4:5"},
		{"scripts/network/zt_restart_router.sh", "networking/router-restart/restart?alt=plain", "1"},
		// The resolver reads the file once it is written: the file is not held meanwhile.
		{"bin/resolvconf", "networking/dns-settings?alt=json", R"({"dns": "10.0.0.53"})"},
	};
	const std::string release = board.path("release");
	const std::string ddnsFile = board.path("scripts/ddns/zt_ddns.conf");
	int n = 0;
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.program);
		std::remove(release.c_str());
		const std::string hanging = board.path(c.program);
		BoardTree::writeFile(hanging, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> " + board.path("hanging.log")
			+ "\nfor i in $(seq 600); do [ -e " + release + " ] && exit 0; sleep 0.1; done\n");
		::chmod(hanging.c_str(), 0755);
		const std::string started = BoardTree::readFile(board.path("hanging.log"));
		Reply held;
		std::thread holder([&] { held = web->curl(false, std::string("/bacnetws/") + c.path, {"-X", "PUT"}, c.body); });
		for (int i = 0; i < 600 && BoardTree::readFile(board.path("hanging.log")) == started; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_NE(BoardTree::readFile(board.path("hanging.log")), started) << "the program runs";

		const std::string host = "plant" + std::to_string(++n);
		const Reply ddns = web->curl(false, "/bacnetws/networking/ddns-service/host-name?alt=plain",
			{"-X", "PUT", "--max-time", "20"}, host);
		EXPECT_EQ(ddns.status, 204) << ddns.body;
		EXPECT_NE(BoardTree::readFile(ddnsFile).find("HOST=" + host), std::string::npos) << BoardTree::readFile(ddnsFile);
		EXPECT_FALSE(Poco::File(release).exists()) << "the program still hung while the DDNS write was answered";

		BoardTree::writeFile(release, "");
		holder.join();
		EXPECT_EQ(held.status, 204) << held.body;
	}
}

TEST_F(NetworkingArea, AStopEndsAHungProgramWithItsGroupAndAnswersItsRequest)
{
	// A date that ignores SIGTERM and leaves a child that does as well.
	const std::string pids = board.path("date.pids");
	BoardTree::writeFile(board.path("bin/date"), "#!/bin/sh\ntrap '' TERM\nsleep 120 &\necho $$ $! > " + pids
		+ "\nwait\n");
	::chmod(board.path("bin/date").c_str(), 0755);
	Reply held;
	std::thread holder([&] { held = web->curl(false, "/bacnetws/ntp/current-date-time/current-local-date-time?alt=plain",
		{"-X", "PUT", "--max-time", "60"}, "2030-1-2 3:4:5"); });
	for (int i = 0; i < 600 && BoardTree::readFile(pids).empty(); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	ASSERT_FALSE(BoardTree::readFile(pids).empty()) << "the program runs";
	web->stop();
	holder.join();
	EXPECT_EQ(held.status, 403) << held.body;
	EXPECT_NE(held.body.find("Write failed"), std::string::npos) << held.body;
	// Neither the program nor its child outlives the daemon (at most as a zombie of whoever adopted it).
	std::istringstream started(BoardTree::readFile(pids));
	for (pid_t pid = 0; started >> pid;)
	{
		bool gone = false;
		for (int i = 0; i < 100 && !gone; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
		{
			std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
			std::string line;
			std::getline(stat, line);
			gone = !stat || line.find(") Z ") != std::string::npos;
		}
		EXPECT_TRUE(gone) << pid;
	}
}

TEST_F(NetworkingArea, AProgramThatTheBoardLacksIsNamedInTheAnswer)
{
	// The daemon finds programs on a PATH of the board alone (and the tools its fakes use): a program taken away is
	// not there, whatever this machine has.
	web.reset();
	const std::string tools = board.path("tools");
	Poco::File(tools).createDirectories();
	const std::string cat = ZT::Test::withoutLastLineEnds(run({"sh", "-c", "command -v cat"}).out);
	ASSERT_EQ(::symlink(cat.c_str(), (tools + "/cat").c_str()), 0) << cat;
	web = std::make_unique<WebDaemon>(false, std::vector<std::string>(), "", std::map<std::string, std::string>{
		{"TOVAK_SYSTEM_ROOT", board.path("root")}, {"TOVAK_SCRIPTS", board.path("scripts") + "/"},
		{"PATH", board.path("bin") + ":" + tools}});
	struct Lacking
	{
		const char* program;
		const char* method;
		const char* path;
		const char* body;
		const char* said;
	};
	const Lacking lacking[] = {
		{"resolvconf", "PUT", "networking/dns-settings?alt=json", R"({"dns": "10.0.0.54"})",
			"\"resolvconf -u\" is not available on this board"},
		{"wpa_action", "PUT", "networking/wifi-connections/Guest/priority?alt=plain", "7",
			"\"wpa_action wlan0 reload\" is not available on this board"},
		{"ifup", "PUT", "networking/router-restart/restart?alt=plain", "1", "ifup is not available on this board"},
	};
	for (const Lacking& l: lacking)
	{
		SCOPED_TRACE(l.program);
		std::remove(board.path(std::string("bin/") + l.program).c_str());
		const Reply reply = send(l.method, l.path, l.body);
		EXPECT_EQ(reply.status, 403) << reply.body;
		EXPECT_NE(reply.body.find(l.said), std::string::npos) << reply.body;
	}
}
