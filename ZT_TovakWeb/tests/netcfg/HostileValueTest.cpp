//
// HostileValueTest.cpp
//
// Hostile values written through the network and time layer into a copy of the board, with the programs
// that read those files on a board reading the result: bash sourcing the files of the board's scripts,
// wpa_supplicant, hostapd, udhcpd, ifupdown and the time-zone database.
//

#include "BoardTree.h"

#include "WS/NTP/TulNTPManager.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <Poco/String.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

class HostileValueTest: public ::testing::Test
{
protected:
	BoardTree board;
	Network::TulRouterManager manager;
	NTP::TulNTPManager ntp;

	std::vector<std::string> sourceInEmptyDirectory(const std::string& file, const std::vector<std::string>& names,
		std::vector<std::string>& appeared)
		/// Sources the file with bash in an empty directory and a bare environment, as the board's scripts
		/// do, and gives the values that the named variables then hold; appeared lists what the directory
		/// holds afterwards.
	{
		char pattern[] = "/tmp/zt-source-XXXXXX";
		EXPECT_NE(nullptr, ::mkdtemp(pattern));
		const std::string directory = pattern;
		std::vector<std::string> arguments = {"env", "-i", "PATH=/usr/bin:/bin", "bash", "-c",
			"cd \"$1\" || exit 9; shift; . \"$1\" || exit 8; shift; for name; do printf '%s\\036' \"${!name}\"; done",
			"bash", directory, file};
		arguments.insert(arguments.end(), names.begin(), names.end());
		std::string output;
		int status = TulLinuxCommandsNetwork().runProgram(arguments, output);
		EXPECT_EQ(0, status) << file;
		appeared.clear();
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
			appeared.push_back(it.name());
		Poco::File(directory).remove(true);
		std::vector<std::string> values;
		std::string::size_type start = 0;
		for (std::string::size_type end; (end = output.find('\036', start)) != std::string::npos; start = end + 1)
			values.push_back(output.substr(start, end - start));
		return values;
	}
};


bool isolated()
	/// Whether the test runs in a network namespace of its own, where the board's daemons may start.
{
	return std::getenv("ZT_NETCFG_ISOLATED") != nullptr;
}

std::string programPath(const std::string& program)
	/// Where Debian installs the program (a test run's PATH may lack /usr/sbin); empty when it is not.
{
	for (const char* directory: {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
	{
		if (::access((directory + program).c_str(), X_OK) == 0)
			return directory + program;
	}
	return std::string();
}

bool installed(const std::string& program)
{
	return !programPath(program).empty();
}

#define REQUIRE_DAEMON(program) \
	if (!isolated() || !installed(program)) \
		GTEST_SKIP() << program << " runs only in the test's own network namespace"

std::string run(const std::vector<std::string>& arguments)
	/// What the program prints on standard output and error within three seconds.
{
	std::vector<std::string> withErrors = {"bash", "-c", "exec \"$@\" 2>&1", "bash"};
	withErrors.insert(withErrors.end(), arguments.begin(), arguments.end());
	std::string output;
	TulLinuxCommandsNetwork().runProgram(withErrors, output, Poco::Timespan(3, 0));
	return output;
}

std::string copyWith(const std::string& file, const std::string& copy, const std::vector<std::string>& replaced,
	const std::string& appended)
	/// The file copied with its lines that begin with one of the replaced keys left out and appended
	/// added: paths that a daemon would otherwise create on this machine point into the test's tree.
{
	std::istringstream in(BoardTree::readFile(file));
	std::string text;
	for (std::string line; std::getline(in, line);)
	{
		bool drop = false;
		for (const std::string& key: replaced)
			drop = drop || line.compare(0, key.size(), key) == 0;
		if (!drop)
			text += line + "\n";
	}
	BoardTree::writeFile(copy, text + appended);
	return copy;
}

struct WpaNetwork
{
	std::string ssid;
	std::string passphrase;

	bool operator == (const WpaNetwork& other) const
	{
		return ssid == other.ssid && passphrase == other.passphrase;
	}
};

std::ostream& operator << (std::ostream& out, const WpaNetwork& network)
{
	return out << "{\"" << network.ssid << "\", \"" << network.passphrase << "\"}";
}

std::vector<WpaNetwork> wpaSupplicantReads(BoardTree& board, bool& parsed)
	/// The networks, with SSID and passphrase as wpa_supplicant itself reads them from the written file
	/// (its debug output with keys shows both as hex dumps).
{
	// A control interface that cannot be made ends wpa_supplicant right after it has read the file.
	const std::string copy = copyWith(board.path("root/etc/wpa_supplicant/wpa_supplicant.conf"),
		board.path("wpa.conf"), {"ctrl_interface"}, "ctrl_interface=/proc/zt-none\n");
	std::istringstream out(run({programPath("wpa_supplicant"), "-dd", "-K", "-c", copy, "-i", "lo", "-D", "none"}));
	parsed = true;
	std::vector<WpaNetwork> networks;
	for (std::string line; std::getline(out, line);)
	{
		if (line.find("Failed to read or parse configuration") != std::string::npos)
			parsed = false;
		const bool ssid = line.rfind("ssid - hexdump_ascii(len=", 0) == 0;
		const bool psk = line.rfind("PSK (ASCII passphrase) - hexdump_ascii(len=", 0) == 0;
		if (!ssid && !psk)
			continue;
		std::size_t length = std::stoul(line.substr(line.find("len=") + 4));
		std::string bytes;
		while (bytes.size() < length && std::getline(out, line))
		{
			for (std::size_t i = 0; i < 16 && bytes.size() < length; ++i)
				bytes += static_cast<char>(std::stoi(line.substr(5 + 3 * i, 2), nullptr, 16));
		}
		if (ssid)
			networks.push_back(WpaNetwork{bytes, ""});
		else if (!networks.empty())
			networks.back().passphrase = bytes;
	}
	return networks;
}

BACnetWS::NetworkingWifiNetwork wifi(const std::string& ssid, const std::string& passphrase, int priority = 3)
{
	BACnetWS::NetworkingWifiNetwork network;
	network.properties.ssid = ssid;
	network.properties.password = passphrase;
	network.properties.secure = passphrase.empty() ? 0 : 1;
	network.properties.priority = priority;
	network.properties.connect = true;
	return network;
}

std::string udhcpdSays(BoardTree& board)
	/// What busybox's udhcpd says of the written DHCP server file: a line it cannot parse or a range
	/// it refuses, or that it started.
{
	const std::string copy = copyWith(board.path("root/etc/udhcpd.conf"), board.path("udhcpd.conf"),
		{"lease_file", "pidfile"}, "lease_file " + board.path("leases") + "\npidfile " + board.path("udhcpd.pid") + "\n");
	BoardTree::writeFile(board.path("leases"), "");
	return run({programPath("busybox"), "udhcpd", "-f", copy});
}

const std::vector<std::string> SHELL_HOSTILE = {
	"pass;touch ran1", "$(touch ran2)", "`touch ran3`", "out>ran4", "x|touch ran5", "x&touch ran6", "(touch ran7)",
	"it's", "a b  c", "back\\slash", "\"quoted\"", "*", "~root", "#hash", "x=y", "$HOME", ""};

TEST_F(HostileValueTest, SourcedDynamicDnsFileHoldsThePasswordAsDataAndRunsNothing)
{
	const std::string file = board.path("scripts/ddns/zt_ddns.conf");
	for (const std::string& value: SHELL_HOSTILE)
	{
		manager.saveDDNSPropertyToConfig("password", value);
		std::vector<std::string> appeared;
		std::vector<std::string> values = sourceInEmptyDirectory(file, {"PASSWORD", "USERNAME", "HOST"}, appeared);
		EXPECT_EQ((std::vector<std::string>{value, "admin@example.org", "board"}), values) << value;
		EXPECT_TRUE(appeared.empty()) << value << " made " << appeared.front();
		EXPECT_EQ(value, manager.getDDNSServiceSetup().properties.password);
	}
	// The whole record writes the same words.
	BACnetWS::NetworkingDDNSService service = manager.getDDNSServiceSetup();
	service.properties.password = "p'w;reboot";
	service.properties.userName = "user;id";
	manager.setupDDNSService(service);
	std::vector<std::string> appeared;
	EXPECT_EQ((std::vector<std::string>{"p'w;reboot", "user;id"}),
		sourceInEmptyDirectory(file, {"PASSWORD", "USERNAME"}, appeared));
	EXPECT_TRUE(appeared.empty());
}

TEST_F(HostileValueTest, SourcedModemFilesHoldTheirValuesAsDataAndRunNothing)
{
	const std::string qmi = board.path("root/etc/qmi-network.conf");
	const std::string link = board.path("scripts/modem/zt_ppp0.conf");
	for (const std::string& value: SHELL_HOSTILE)
	{
		manager.saveMobilePropertyToConfig("password", value);
		std::vector<std::string> appeared;
		EXPECT_EQ((std::vector<std::string>{"internet.provider", "mobile", value}),
			sourceInEmptyDirectory(qmi, {"APN", "APN_USER", "APN_PASS"}, appeared)) << value;
		EXPECT_TRUE(appeared.empty()) << value;
	}
	for (const char* value: {"PPP;reboot", "x>ran", "a|b", "a&b", "(x)", "QMI"})
	{
		manager.saveMobilePropertyToConfig("protocol", value);
		std::vector<std::string> appeared;
		EXPECT_EQ((std::vector<std::string>{value, "8.8.8.8"}),
			sourceInEmptyDirectory(link, {"PROTOCOL", "PRIMARY_PING_ADDRESS"}, appeared)) << value;
		EXPECT_TRUE(appeared.empty()) << value;
		EXPECT_EQ(value, manager.getMobileSetup().properties.protocol);
	}
	// Values outside their field's class never reach a file.
	const std::map<std::string, std::string> before = board.files();
	for (const auto& refused: std::vector<std::pair<const char*, const char*>>{{"apn", "web;reboot"},
		{"apn", "web\"x"}, {"user-name", "a b"}, {"password", "pw\nAPN=evil"}, {"primary-ping", "-x"},
		{"protocol", "a b"}, {"pin", "12;4"}})
	{
		EXPECT_THROW(manager.saveMobilePropertyToConfig(refused.first, refused.second), Poco::InvalidArgumentException)
			<< refused.first << " " << refused.second;
	}
	EXPECT_EQ(before, board.files());
}


TEST_F(HostileValueTest, WpaSupplicantReadsEveryNetworkWholeAfterEachSave)
{
	REQUIRE_DAEMON("wpa_supplicant");
	bool parsed = false;
	const std::vector<WpaNetwork> fixture = {{"Office", "officepass1"}, {"Guest", ""}};
	ASSERT_EQ(fixture, wpaSupplicantReads(board, parsed));

	// Values that the file's own syntax could cut: "=", outer blanks, quotes, "#".
	std::vector<WpaNetwork> expected = fixture;
	for (const WpaNetwork& added: std::vector<WpaNetwork>{{" a=b ", " pass=word "}, {"say 'hi'#", "p#q'=8chars"},
		{"#hash", "#########"}, {"open=net", ""}})
	{
		manager.modifyWifiNetwork(wifi(added.ssid, added.passphrase));
		expected.push_back(added);
		EXPECT_EQ(expected, wpaSupplicantReads(board, parsed)) << added;
		EXPECT_TRUE(parsed) << added;
	}
	std::vector<BACnetWS::NetworkingWifiNetwork> listed;
	manager.getAllWifiNetworks(listed);
	ASSERT_EQ(expected.size(), listed.size());
	for (std::size_t i = 0; i < expected.size(); ++i)
	{
		EXPECT_EQ(expected[i].ssid, listed[i].properties.ssid);
		EXPECT_EQ(expected[i].passphrase, listed[i].properties.password);
	}

	// A change of the passphrase takes effect, and the network with "=" in its name can go.
	manager.modifyWifiNetworkProperty(" a=b ", "password", "new = pass ");
	expected[2].passphrase = "new = pass ";
	EXPECT_EQ(expected, wpaSupplicantReads(board, parsed));
	BACnetWS::NetworkingWifiNetwork removal;
	removal.properties.ssid = " a=b ";
	removal.properties.connect = false;
	manager.modifyWifiNetwork(removal);
	expected.erase(expected.begin() + 2);
	EXPECT_EQ(expected, wpaSupplicantReads(board, parsed));
	EXPECT_TRUE(parsed);
}

TEST_F(HostileValueTest, WpaSupplicantTakesTheKeyItselfAsWellAsAPassphrase)
{
	REQUIRE_DAEMON("wpa_supplicant");
	const std::string key = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
	const std::string dump = "PSK - hexdump(len=32): 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00 11";
	// Added whole, then set again by its property: both times the key, not a passphrase of 64 characters.
	manager.modifyWifiNetwork(wifi("Keyed", key));
	manager.modifyWifiNetworkProperty("Office", "password", key);
	const std::string copy = copyWith(board.path("root/etc/wpa_supplicant/wpa_supplicant.conf"), board.path("wpa.conf"),
		{"ctrl_interface"}, "ctrl_interface=/proc/zt-none\n");
	const std::string says = run({programPath("wpa_supplicant"), "-dd", "-K", "-c", copy, "-i", "lo", "-D", "none"});
	EXPECT_EQ(std::string::npos, says.find("Failed to read or parse configuration")) << says;
	std::size_t keys = 0;
	for (std::size_t at = says.find(dump); at != std::string::npos; at = says.find(dump, at + 1))
		++keys;
	EXPECT_EQ(2u, keys) << says;
	std::vector<BACnetWS::NetworkingWifiNetwork> listed;
	manager.getAllWifiNetworks(listed);
	ASSERT_EQ(3u, listed.size());
	EXPECT_EQ(key, listed[0].properties.password);
	EXPECT_EQ(key, listed[2].properties.password);
}

TEST_F(HostileValueTest, WhatTheWifiDaemonsRefuseIsNeverWritten)
{
	const std::map<std::string, std::string> before = board.files();
	const std::string longSSID(103, 's');
	std::vector<std::function<void()>> writes = {
		[&] { manager.modifyWifiNetwork(wifi("Lab", "abc")); },
		[&] { manager.modifyWifiNetwork(wifi(std::string(33, 's'), "longenough")); },
		[&] { manager.modifyWifiNetwork(wifi("Lab\nnetwork={", "longenough")); },
		// A double quote would leave a "#" after it outside the quotes: wpa_supplicant refuses the file.
		[&] { manager.modifyWifiNetwork(wifi("Lab", "p\"#q=8chars")); },
		[&] { manager.modifyWifiNetwork(wifi("say \"hi\"#", "longenough")); },
		[&] { manager.modifyWifiNetworkProperty("Office", "password", "p\"#q=8chars"); },
		[&] { manager.modifyWifiNetworkProperty("Office", "password", "abc"); },
		[&] { manager.modifyWifiNetworkProperty("Office", "password", std::string(64, 'p')); },
		[&]
		{
			Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
			pAccessPoint->saveHostAPProperty("password", "abc");
		},
		[&]
		{
			Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
			BACnetWS::NetworkingAPSetup setup;
			pAccessPoint->getHostAP(setup);
			setup.properties.secure = 1;
			setup.properties.password = "abc";
			pAccessPoint->saveHostAP(setup);
		},
		[&]
		{
			BACnetWS::NetworkingWirelessStaticIP stanza;
			stanza.properties.enabled = 1;
			stanza.properties.staticIp = "192.168.3.9";
			stanza.properties.subnetMask = "255.255.255.0";
			stanza.properties.gateway = "192.168.3.1";
			stanza.properties.ssid = longSSID;
			stanza.properties.passphrase = "longenough";
			manager.setWirelessStaticIP(stanza);
		},
	};
	for (std::size_t i = 0; i < writes.size(); ++i)
		EXPECT_THROW(writes[i](), Poco::InvalidArgumentException) << "write " << i;
	EXPECT_EQ(before, board.files());
}

TEST_F(HostileValueTest, ProtectionIsSwitchedOnOnlyOverAPassphrase)
{
	// Switched on over an empty or short passphrase, wpa_supplicant would refuse the whole file and
	// hostapd would not start: the passphrase comes first.
	const std::string hostapd = board.path("root/etc/hostapd/hostapd.conf");
	std::string accessPoint = BoardTree::readFile(hostapd);
	Poco::replaceInPlace(accessPoint, std::string("#wpa_passphrase=oldpassphrase1"), std::string("#wpa_passphrase=abc"));
	BoardTree::writeFile(hostapd, accessPoint);
	const std::map<std::string, std::string> before = board.files();
	Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
	EXPECT_THROW(manager.modifyWifiNetworkProperty("Guest", "secure", "1"), Poco::InvalidArgumentException);
	EXPECT_THROW(pAccessPoint->saveHostAPProperty("secure", "1"), Poco::InvalidArgumentException);
	EXPECT_EQ(before, board.files());

	manager.modifyWifiNetworkProperty("Guest", "password", "guestpass1");
	manager.modifyWifiNetworkProperty("Guest", "secure", "1");
	pAccessPoint->saveHostAPProperty("password", "accesspass1");
	pAccessPoint->saveHostAPProperty("secure", "1");
	BACnetWS::NetworkingAPSetup setup;
	pAccessPoint->getHostAP(setup);
	EXPECT_EQ(1, setup.properties.secure);
	EXPECT_EQ("accesspass1", setup.properties.password);
	if (isolated() && installed("wpa_supplicant"))
	{
		bool parsed = false;
		EXPECT_EQ((std::vector<WpaNetwork>{{"Office", "officepass1"}, {"Guest", "guestpass1"}}),
			wpaSupplicantReads(board, parsed));
		EXPECT_TRUE(parsed);
	}
}

TEST_F(HostileValueTest, HostapdStartsOnTheAccessPointThatWasWritten)
{
	REQUIRE_DAEMON("hostapd");
	Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
	BACnetWS::NetworkingAPSetup setup;
	pAccessPoint->getHostAP(setup);
	setup.properties.ssid = std::string(32, 'a');
	setup.properties.secure = 1;
	setup.properties.password = std::string(63, 'p');
	pAccessPoint->saveHostAP(setup);
	const std::string says = run({programPath("hostapd"), board.path("root/etc/hostapd/hostapd.conf")});
	EXPECT_EQ(std::string::npos, says.find("errors found in configuration file")) << says;
	// Past its configuration, hostapd stops only for want of a Wi-Fi driver in the namespace.
	EXPECT_NE(std::string::npos, says.find("Failed to initialize driver")) << says;
}

TEST_F(HostileValueTest, DhcpRangesStayInTheSubnetWhateverTheForm)
{
	REQUIRE_DAEMON("busybox");
	ASSERT_NE(std::string::npos, udhcpdSays(board).find("started"));
	const std::map<std::string, std::string> before = board.files();
	BACnetWS::NetworkingRouterSetup whole = manager.getRouterSetup();
	const std::vector<std::pair<int, int>> wholeRanges = {{100, 255}, {0, 0}, {0, 10}, {250, 10}, {-1, 5}};
	for (const std::pair<int, int>& range: wholeRanges)
	{
		whole.properties.dhcpStartAddress = range.first;
		whole.properties.dhcpMaxClients = range.second;
		EXPECT_THROW(manager.setupRouter(whole), Poco::InvalidArgumentException) << range.first << "+" << range.second;
	}
	const std::vector<std::pair<const char*, const char*>> properties = {{"dhcp-max-clients", "255"},
		{"dhcp-max-clients", "0"}, {"dhcp-start-address", "0"}, {"dhcp-start-address", "200"},
		{"subnet-mask", "255.255.255.192"}, {"subnet-mask", "255.0.255.0"}, {"dhcp-max-clients", "-1"}};
	for (const std::pair<const char*, const char*>& property: properties)
	{
		EXPECT_THROW(manager.setupRouterProperty(property.first, property.second), Poco::InvalidArgumentException)
			<< property.first << " " << property.second;
	}
	EXPECT_EQ(before, board.files());

	// The long spelling of the subnet option takes the new mask, and udhcpd reads the result.
	manager.setupRouterProperty("subnet-mask", "255.255.254.0");
	manager.setupRouterProperty("dhcp-max-clients", "154");
	const std::string file = BoardTree::readFile(board.path("root/etc/udhcpd.conf"));
	EXPECT_NE(std::string::npos, file.find("\noption subnet 255.255.254.0\n")) << file;
	EXPECT_NE(std::string::npos, file.find("\nend 192.168.10.253\n")) << file;
	const std::string says = udhcpdSays(board);
	EXPECT_EQ(std::string::npos, says.find("can't parse")) << says;
	EXPECT_EQ(std::string::npos, says.find("bad")) << says;
	EXPECT_NE(std::string::npos, says.find("started")) << says;
}

TEST_F(HostileValueTest, TheZoneIsOneOfTheZoneTableAndTheLocalTimeReadsIt)
{
	const std::map<std::string, std::string> before = board.files();
	for (const char* zone: {"localtime", "Europe", "zone.tab", "posixrules", "../zoneinfo/UTC", "Europe/Nowhere",
		"right/Europe/Berlin", "Europe/Berlin\n", ""})
	{
		EXPECT_THROW(ntp.saveNTPPropertyToConfig("time-zone", zone), Poco::InvalidArgumentException) << zone;
	}
	EXPECT_EQ(before, board.files());

	for (const char* zone: {"UTC", "America/New_York", "Europe/Berlin"})
	{
		ntp.saveNTPPropertyToConfig("time-zone", zone);
		EXPECT_EQ(std::string(zone) + "\n", BoardTree::readFile(board.path("root/etc/timezone")));
		EXPECT_EQ(std::string("/usr/share/zoneinfo/") + zone, board.files().at("root/etc/localtime").substr(3));
	}
	// zdump reads the local time through the link as the zone's: a link to itself would give no zone name.
	const std::string localtime = board.path("root/etc/localtime");
	const std::string says = run({programPath("zdump"), localtime});
	EXPECT_TRUE(Poco::endsWith(Poco::trimRight(says), std::string("CET")) ||
		Poco::endsWith(Poco::trimRight(says), std::string("CEST"))) << says;
}

TEST_F(HostileValueTest, NameServersAreAddresses)
{
	const std::map<std::string, std::string> before = board.files();
	for (const char* dns: {"example.com", "-x", "   ", "8.8.8.8 example.com", "8.8.8.8\nsearch evil", "8.8.8.08"})
	{
		BACnetWS::NetworkingDNSsetting setting;
		setting.properties.dns = dns;
		EXPECT_THROW(manager.setDNSsetting(setting), Poco::InvalidArgumentException) << dns;
	}
	EXPECT_EQ(before, board.files());
	BACnetWS::NetworkingDNSsetting setting;
	setting.properties.dns = "9.9.9.9  2001:4860:4860::8888";
	manager.setDNSsetting(setting);
	EXPECT_EQ("9.9.9.9 2001:4860:4860::8888", manager.getDNSsetting().properties.dns);
}

} // namespace
