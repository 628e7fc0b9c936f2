//
// NetworkReadTest.cpp
//
// What the network and time layer reads from the board's files and from its status scripts.
//

#include "BoardTree.h"
#include "LogCapture.h"

#include "WS/NTP/TulNTPManager.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

// Reads a board's network and time settings through the two managers and compares every returned
// property with what the board tree holds. googletest builds a new fixture for each test, so a
// file changed or a script answer set in one test is not carried into the next. A test prepares
// files or canned script output, calls a getter and checks the result; several first write through
// a manager and read the value back. The later tests cover unreadable files, secrets in the log
// and writes from several threads.
class NetworkReadTest: public ::testing::Test
{
protected:
	// Members are built in this order and destroyed in reverse, so the tree exists before either
	// manager is constructed and outlives both.
	BoardTree board;
	Network::TulRouterManager manager;
	NTP::TulNTPManager ntp;
};

TEST_F(NetworkReadTest, EthernetSetupTakesADhcpPortFromTheBoardsScripts)
{
	board.canned("zt_base_functions.sh getIp4 eth1", "  172.16.0.33\n");
	board.canned("zt_base_functions.sh getSubmask4 eth1", "255.255.0.0\n");
	BACnetWS::NetworkingNetworkSetup::Properties p = manager.getNetworkSetup().properties;
	EXPECT_EQ("ETHERNET", p.internetInterface);
	EXPECT_TRUE(p.routerSetup);
	EXPECT_TRUE(p.staticIP);
	EXPECT_EQ("192.168.1.50", p.ip);
	EXPECT_EQ("255.255.255.0", p.subnetMask);
	EXPECT_EQ("192.168.1.1", p.gateway);
	EXPECT_FALSE(p.staticIPPort2);
	EXPECT_EQ("172.16.0.33", p.ipPort2);
	EXPECT_EQ("255.255.0.0", p.subnetMaskPort2);
	// No script is asked for a gateway. On a DHCP port the gateway property repeats the port's own
	// address, here the getIp4 answer.
	EXPECT_EQ("172.16.0.33", p.gatewayPort2);
	// Comparing the whole call list fixes number and order: one address query and one mask query
	// for eth1. The first port is static, so its values must come without running a script.
	EXPECT_EQ((std::vector<std::string>{"$TOVAK_SCRIPTS/general/zt_base_functions.sh getIp4 eth1",
		"$TOVAK_SCRIPTS/general/zt_base_functions.sh getSubmask4 eth1"}), board.calls());
}

TEST_F(NetworkReadTest, RouterSetupComesFromFourFiles)
{
	BACnetWS::NetworkingRouterSetup::Properties p = manager.getRouterSetup().properties;
	EXPECT_EQ("192.168.10.1", p.routerIp);
	EXPECT_EQ("255.255.255.0", p.subnetMask);
	EXPECT_EQ("ETHERNET2", p.lanInterface);
	EXPECT_EQ(1, p.dhcpEnabled);
	EXPECT_EQ(100, p.dhcpStartAddress);
	EXPECT_EQ(50, p.dhcpMaxClients);
	EXPECT_EQ(7200, p.dhcpLeaseTime);
	EXPECT_EQ("8.8.8.8", p.dhcpDns1);
	EXPECT_EQ("8.8.4.4", p.dhcpDns2);
	EXPECT_FALSE(p.ipToMac);
}

TEST_F(NetworkReadTest, ARangeStartWrittenAloneShrinksTheRange)
{
	// The end of the range stays where it was. It starts as 100 with 50 clients, so it ends at
	// 149; from 120 to 149 leaves 149 - 120 + 1 = 30.
	manager.setupRouterProperty("dhcp-start-address", "120");
	EXPECT_EQ(30, manager.getRouterSetup().properties.dhcpMaxClients);
}

TEST_F(NetworkReadTest, ListsLeasesAndRules)
{
	std::vector<BACnetWS::NetworkingIPtoMAC> leases;
	manager.getAllIPtoMACs(leases);
	// A lease with a comment after its address is a lease as udhcpd reads it, and is listed.
	ASSERT_EQ(2u, leases.size());
	EXPECT_EQ("00:11:22:33:44:55", leases[0].properties.mac);
	EXPECT_EQ("192.168.10.20", leases[0].properties.ip);
	// A listed lease carries edit mode 1, whereas the tests that add a lease pass 2.
	EXPECT_EQ(1, leases[0].properties.editMode);
	EXPECT_EQ("00:11:22:33:44:66", leases[1].properties.mac);
	EXPECT_EQ("192.168.10.21", leases[1].properties.ip);

	std::vector<BACnetWS::NetworkingPortForward> rules;
	manager.getAllPortForwards(rules);
	ASSERT_EQ(2u, rules.size());
	EXPECT_EQ(8080, rules[0].properties.fromPort);
	EXPECT_EQ("192.168.10.20", rules[0].properties.ip);
	EXPECT_EQ(80, rules[0].properties.toPort);
	EXPECT_EQ(2222, rules[1].properties.fromPort);
	EXPECT_EQ(22, rules[1].properties.toPort);
}

TEST_F(NetworkReadTest, ListsWifiNetworksAndReadsBackAnAddedOne)
{
	BACnetWS::NetworkingWifiNetwork added;
	added.properties.ssid = "Lab Two";
	added.properties.password = "labpass99";
	added.properties.priority = 4;
	added.properties.secure = 1;
	added.properties.connect = true;
	// The SSID matches no stored network, so the entry is added after Office and Guest and is
	// expected at index 2. The space in the name has to survive the write and the read.
	manager.modifyWifiNetwork(added);

	std::vector<BACnetWS::NetworkingWifiNetwork> networks;
	manager.getAllWifiNetworks(networks);
	ASSERT_EQ(3u, networks.size());
	EXPECT_EQ("Office", networks[0].properties.ssid);
	EXPECT_EQ(1, networks[0].properties.secure);
	EXPECT_EQ("officepass1", networks[0].properties.password);
	EXPECT_EQ(5, networks[0].properties.priority);
	EXPECT_EQ("Guest", networks[1].properties.ssid);
	EXPECT_EQ(0, networks[1].properties.secure);
	EXPECT_EQ("", networks[1].properties.password);
	EXPECT_EQ("Lab Two", networks[2].properties.ssid);
	EXPECT_EQ("labpass99", networks[2].properties.password);
	EXPECT_TRUE(networks[2].properties.connect);
}

TEST_F(NetworkReadTest, AccessPointReadsNoPassphraseWhileOpen)
{
	Network::HostAPDFileConfiguration::Ptr pAP(new Network::HostAPDFileConfiguration);
	BACnetWS::NetworkingAPSetup setup;
	pAP->getHostAP(setup);
	EXPECT_EQ("TovakAP", setup.properties.ssid);
	EXPECT_EQ("g", setup.properties.hardwareMode);
	EXPECT_EQ(6, setup.properties.channel);
	EXPECT_EQ(0, setup.properties.secure);
	// The passphrase is already stored while the access point is open, but the getter reports it
	// as empty. The test writes only the secure flag, and the next read returns oldpassphrase1, so
	// switching security off and on does not lose it.
	EXPECT_EQ("", setup.properties.password);
	pAP->saveHostAPProperty("secure", "1");
	pAP->getHostAP(setup);
	EXPECT_EQ(1, setup.properties.secure);
	EXPECT_EQ("oldpassphrase1", setup.properties.password);
}

TEST_F(NetworkReadTest, DynamicDnsAndMobileSetup)
{
	BACnetWS::NetworkingDDNSService::Properties d = manager.getDDNSServiceSetup().properties;
	EXPECT_TRUE(d.enabled);
	EXPECT_EQ(1, d.serviceProvider);
	EXPECT_EQ("board", d.hostName);
	EXPECT_EQ("example.org", d.zoneName);
	EXPECT_EQ("ns1.example.org", d.server);
	EXPECT_EQ("admin@example.org", d.userName);
	EXPECT_EQ("ddnspass1", d.password);

	BACnetWS::NetworkingMobileSetup::Properties m = manager.getMobileSetup().properties;
	EXPECT_EQ("4711", m.pin);
	EXPECT_EQ("internet.provider", m.apn);
	EXPECT_EQ("*99#", m.phoneNumber);
	EXPECT_EQ("mobile", m.userName);
	EXPECT_EQ("secretpw", m.password);
	EXPECT_EQ("8.8.8.8", m.primaryPing);
	EXPECT_EQ("1.1.1.1", m.secondaryPing);
	EXPECT_EQ("PPP", m.protocol);
}

TEST_F(NetworkReadTest, MobileSetupWithoutDialerFileFails)
{
	Poco::File(board.path("root/etc/wvdial.conf")).remove();
	// A missing dialer file is an error to the caller, not an empty setup. This differs from the
	// lease list, which reads as empty when its file cannot be read.
	EXPECT_THROW(manager.getMobileSetup(), Poco::NotFoundException);
}

TEST_F(NetworkReadTest, DnsServersAndWirelessStaticAddressReadBack)
{
	EXPECT_EQ("", manager.getDNSsetting().properties.dns);
	BACnetWS::NetworkingDNSsetting dns;
	// Leading, trailing and repeated spaces are dropped on the round trip, leaving one space
	// between the servers.
	dns.properties.dns = " 8.8.8.8   1.1.1.1 ";
	manager.setDNSsetting(dns);
	EXPECT_EQ("8.8.8.8 1.1.1.1", manager.getDNSsetting().properties.dns);

	// With nothing written yet the setup reads as disabled instead of failing.
	EXPECT_EQ(0, manager.getWirelessStaticIP().properties.enabled);
	BACnetWS::NetworkingWirelessStaticIP wireless;
	wireless.properties.enabled = 1;
	wireless.properties.ssid = "Office";
	wireless.properties.passphrase = "officepass1";
	wireless.properties.staticIp = "192.168.5.40";
	wireless.properties.subnetMask = "255.255.255.0";
	wireless.properties.gateway = "192.168.5.1";
	manager.setWirelessStaticIP(wireless);
	BACnetWS::NetworkingWirelessStaticIP::Properties back = manager.getWirelessStaticIP().properties;
	EXPECT_EQ(1, back.enabled);
	EXPECT_EQ("Office", back.ssid);
	EXPECT_EQ("officepass1", back.passphrase);
	EXPECT_EQ("192.168.5.40", back.staticIp);
	EXPECT_EQ("255.255.255.0", back.subnetMask);
	EXPECT_EQ("192.168.5.1", back.gateway);
}

TEST_F(NetworkReadTest, NtpSetupAndTheZonesOfTheMachinesDatabase)
{
	BACnetWS::NTPSetup::Properties setup = ntp.getNTPSetup().properties;
	EXPECT_EQ("ntp-setup", setup.objectIdentifier);
	EXPECT_EQ("Europe/Berlin", setup.timeZone);
	EXPECT_EQ("0.debian.pool.ntp.org", setup.candidate1);
	EXPECT_EQ("1.debian.pool.ntp.org", setup.candidate2);
	EXPECT_EQ("", setup.candidate3);

	// Counts the zones independently of the manager: each line that is neither empty nor a comment
	// is one zone.
	std::size_t zoneLines = 0;
	std::ifstream table("/usr/share/zoneinfo/zone.tab");
	for (std::string line; std::getline(table, line);)
	{
		if (!line.empty() && line[0] != '#')
			++zoneLines;
	}
	// Without this guard a missing or empty table would give zero, and the size check below would
	// pass with no zone listed.
	ASSERT_GT(zoneLines, 300u);

	// The list is handed in with one entry already in it, to show that zones are appended and the
	// caller's entry stays first and unchanged. Its country remains empty although it has a code.
	std::vector<BACnetWS::NTPTimeZone> zones(1);
	zones[0].properties.timeZone = "UTC";
	zones[0].properties.code = "-";
	ntp.getAllTimeZones(zones);
	ASSERT_EQ(zoneLines + 1, zones.size());
	EXPECT_EQ("UTC", zones[0].properties.timeZone);
	EXPECT_EQ("", zones[0].properties.country);
	bool berlin = false;
	for (std::size_t i = 1; i < zones.size(); ++i)
	{
		// The comparison starts at the second appended zone, since the caller's UTC entry is not
		// part of the sorted section. It is strict, so it rejects duplicates as well as wrong
		// order.
		if (i > 1)
		{
			EXPECT_LT(zones[i - 1].properties.timeZone, zones[i].properties.timeZone);
		}
		if (zones[i].properties.timeZone == "Europe/Berlin")
		{
			berlin = true;
			EXPECT_EQ("DE", zones[i].properties.code);
			EXPECT_EQ("Germany", zones[i].properties.country);
			EXPECT_EQ("+5230+01322", zones[i].properties.coords);
		}
	}
	// Without the flag, a list lacking Berlin would skip the checks in the loop and still pass.
	EXPECT_TRUE(berlin);
	// Every zone of the table can be chosen.
	for (std::size_t i = 1; i < zones.size(); ++i)
		EXPECT_NO_THROW(NTP::TulNTPManager::checkZoneName(zones[i].properties.timeZone)) << zones[i].properties.timeZone;
}

TEST_F(NetworkReadTest, TheZoneListFollowsItsTablesWhenEitherChanges)
{
	// A board's zone data is replaced by a package update while the daemon runs.
	const std::string zoneinfo = board.path("root/usr/share/zoneinfo");
	// unlink removes just the entry in the tree and nothing it may point to, so the machine's own
	// database is untouched. A real directory then takes its place and the test can fill it
	// freely.
	ASSERT_EQ(0, ::unlink(zoneinfo.c_str()));
	Poco::File(zoneinfo).createDirectories();
	const auto write = [&](const char* name, const std::string& text)
	{
		const std::string path = zoneinfo + "/" + name;
		const std::string written = path + ".new";
		// The temporary stream is destroyed at the end of this statement, which flushes and closes
		// the file before it is renamed. A named stream would still be open at that point.
		std::ofstream(written) << text;
		// Replaced as a package manager does: a new file under the old name.
		ASSERT_EQ(0, std::rename(written.c_str(), path.c_str()));
	};
	// Flattens the list to one string, so order, zone names and countries are checked together. It
	// starts from an empty vector on each call because getAllTimeZones appends.
	const auto read = [&]
	{
		std::vector<BACnetWS::NTPTimeZone> zones;
		ntp.getAllTimeZones(zones);
		std::string shown;
		for (const BACnetWS::NTPTimeZone& zone: zones)
			shown += zone.properties.timeZone + "=" + zone.properties.country + ";";
		return shown;
	};
	write("iso3166.tab", "# codes\nDE\tGermany\nFR\tFrance\n");
	write("zone.tab", "# zones\nDE\t+5230+01322\tEurope/Berlin\n");
	EXPECT_EQ("Europe/Berlin=Germany;", read());
	// Nothing changed in between, so a repeated read must give the same list, neither empty nor
	// doubled.
	EXPECT_EQ("Europe/Berlin=Germany;", read());
	// Only the zone table changes here, and only the country table in the next write, so each has
	// to be noticed on its own. The writes may fall within the same second, where a file time in
	// whole seconds could not tell them apart.
	write("zone.tab", "# zones\nDE\t+5230+01322\tEurope/Berlin\nFR\t+4852+00220\tEurope/Paris\n");
	EXPECT_EQ("Europe/Berlin=Germany;Europe/Paris=France;", read());
	write("iso3166.tab", "# codes\nDE\tDeutschland\nFR\tFrance\n");
	EXPECT_EQ("Europe/Berlin=Deutschland;Europe/Paris=France;", read());
	Poco::File(zoneinfo + "/zone.tab").remove();
	EXPECT_EQ("", read()) << "a table that is gone is not served from what was read before";
}

TEST_F(NetworkReadTest, CurrentTimesAreIso8601)
{
	EXPECT_EQ('Z', ntp.getCurrentUtcDateTime().back());
	std::string local = ntp.getCurrentLocalDateTime();
	// Nineteen characters of date and time plus six of offset, such as +01:00, make 25. The
	// assertion stops the test before index 19, the offset's sign, is read from a shorter string.
	ASSERT_EQ(25u, local.size()) << local;
	EXPECT_TRUE(local[19] == '+' || local[19] == '-') << local;
}

// One script answer with the states expected from it.
struct InterfaceCase
{
	// Words count by position: wired, wireless, modem, address, then an optional marker and
	// address for the second port.
	const char* output;
	bool ethernet, wifi, modem;
	const char* ip;
	bool ethernet2;
	const char* ip2;
};

TEST_F(NetworkReadTest, InterfaceStatesFromTheirScript)
{
	// The third row names the second port without an address, and the port then counts as absent.
	// The last row is a script that prints nothing: all states are false and both addresses read
	// "None", not an empty string.
	const InterfaceCase cases[] = {
		{"EthernetPresent WirelessPresent None 10.0.0.5\n", true, true, false, "10.0.0.5", false, "None"},
		{"EthernetPresent None ModemPresent 10.0.0.5 Ethernet2Present 172.16.0.2\n", true, false, true, "10.0.0.5", true, "172.16.0.2"},
		{"EthernetPresent None None 10.0.0.5 Ethernet2Present\n", true, false, false, "10.0.0.5", false, "None"},
		{"", false, false, false, "None", false, "None"},
	};
	for (const InterfaceCase& c: cases)
	{
		board.canned("zt_check_interfaces.sh", c.output);
		BACnetWS::NetworkingInterfaceState::Properties p = manager.getInterfaceStates().properties;
		EXPECT_EQ(c.ethernet, p.ethernetPresent) << c.output;
		EXPECT_EQ(c.wifi, p.wifiPresent) << c.output;
		EXPECT_EQ(c.modem, p.modemPresent) << c.output;
		EXPECT_EQ(c.ip, p.ip) << c.output;
		EXPECT_EQ(c.ethernet2, p.ethernetPresentPort2) << c.output;
		EXPECT_EQ(c.ip2, p.ipPort2) << c.output;
	}
	// Four cases and four calls: each read runs the script once, and nothing is kept from the read
	// before.
	EXPECT_EQ(4u, board.calls().size());
	EXPECT_EQ("$TOVAK_SCRIPTS/network/zt_check_interfaces.sh", board.calls()[0]);
}

TEST_F(NetworkReadTest, AccessPointModemAndWifiStatesFromTheirScripts)
{
	board.canned("zt_check_hostapd_state.sh", "true TovakAP\n");
	BACnetWS::NetworkingHostApState::Properties ap = manager.getHostAPState().properties;
	EXPECT_TRUE(ap.running);
	EXPECT_EQ("TovakAP", ap.ssid);
	// While the access point is not running, the name the script prints is ignored and the SSID
	// reads empty.
	board.canned("zt_check_hostapd_state.sh", "false net1\n");
	ap = manager.getHostAPState().properties;
	EXPECT_FALSE(ap.running);
	EXPECT_EQ("", ap.ssid);

	board.canned("zt_check_modem_state.sh", "ModemPresent ModemConnected -67dBm 10.64.1.2 LTE\n");
	BACnetWS::NetworkingMobileState::Properties modem = manager.getMobileState().properties;
	EXPECT_TRUE(modem.modemPresent);
	EXPECT_TRUE(modem.connected);
	// The number is taken from "-67dBm" without its unit.
	EXPECT_EQ(-67, modem.signalStrength);
	EXPECT_EQ("10.64.1.2", modem.ip);
	EXPECT_EQ("LTE", modem.systemInfo);

	// A complete row has nine fields separated by semicolons. The second row ends in a semicolon,
	// so its ninth field is present but empty and the address reads "None"; its signal "weak" is
	// no number and becomes 0. The third row has seven fields and is left out, hence two states.
	board.canned("zt_check_wifi_states.sh",
		"1;aa:bb:cc:dd:ee:01;Office;x;y;-52;WPA2(CCMP)(PSK);CONNECTED;192.168.5.40\n"
		"2;aa:bb:cc:dd:ee:02;Guest;x;y;weak;OPEN;DISCONNECTED;\n"
		"3;aa:bb:cc:dd:ee:03;Short;x;y;-80;OPEN\n");
	std::vector<BACnetWS::NetworkingWifiNetworkState> states;
	manager.getAllWifiNetworkStates(states);
	ASSERT_EQ(2u, states.size());
	EXPECT_EQ("aa:bb:cc:dd:ee:01", states[0].properties.mac);
	EXPECT_EQ("Office", states[0].properties.ssid);
	EXPECT_EQ(-52, states[0].properties.signalStrength);
	EXPECT_TRUE(states[0].properties.connected);
	EXPECT_EQ("192.168.5.40", states[0].properties.ip);
	EXPECT_EQ(0, states[1].properties.signalStrength);
	EXPECT_EQ("OPEN", states[1].properties.authMethod);
	EXPECT_FALSE(states[1].properties.connected);
	EXPECT_EQ("None", states[1].properties.ip);
}

TEST_F(NetworkReadTest, AnUnreadableFileReadsAsEmptyAndIsNotRewritten)
{
	Poco::File(board.path("root/etc/udhcpd.conf")).remove();
	// A directory under the file's name exists but cannot be read as a file, even by root, for
	// whom removed permissions would make no difference.
	Poco::File(board.path("root/etc/udhcpd.conf")).createDirectory();
	std::vector<BACnetWS::NetworkingIPtoMAC> leases;
	manager.getAllIPtoMACs(leases);
	EXPECT_TRUE(leases.empty());
	BACnetWS::NetworkingIPtoMAC lease;
	lease.properties.editMode = 2;
	lease.properties.mac = "00:11:22:33:44:77";
	lease.properties.ip = "192.168.10.22";
	// A write starts from what was read. Treating the failed read as an empty file here would
	// replace the stored leases with this single one, so the write has to be refused.
	EXPECT_THROW(manager.modifyIPtoMAC(lease), Poco::FileAccessDeniedException);
	EXPECT_TRUE(Poco::File(board.path("root/etc/udhcpd.conf")).isDirectory());
}

TEST_F(NetworkReadTest, SecretsReachNoLogEntryAndNoMessage)
{
	// Created ahead of the writes so that their log entries are captured.
	ZT::Test::LogCapture log;
	const std::string secret = "Zq7secretValue";

	BACnetWS::NetworkingWifiNetwork network;
	network.properties.ssid = "Secret Lab";
	network.properties.password = secret;
	network.properties.secure = 1;
	network.properties.connect = true;
	manager.modifyWifiNetwork(network);
	manager.modifyWifiNetworkProperty("Office", "password", secret);
	manager.saveDDNSPropertyToConfig("password", secret);
	manager.saveMobilePropertyToConfig("password", secret);
	BACnetWS::NetworkingWirelessStaticIP wireless;
	wireless.properties.enabled = 1;
	wireless.properties.ssid = "Office";
	wireless.properties.passphrase = secret;
	wireless.properties.staticIp = "192.168.5.40";
	wireless.properties.subnetMask = "255.255.255.0";
	wireless.properties.gateway = "192.168.5.1";
	manager.setWirelessStaticIP(wireless);
	try
	{
		// The settings are stored as KEY=value lines, so if this were accepted, the text after the
		// break would become a setting of its own. It has to be refused, and the error text must
		// not quote the value.
		manager.saveDDNSPropertyToConfig("password", secret + "\nDDNS_ENABLED=true");
		ADD_FAILURE() << "a password with a line break was taken";
	}
	catch (const Poco::InvalidArgumentException& e)
	{
		EXPECT_EQ(std::string::npos, e.displayText().find(secret));
	}

	const std::vector<ZT::Test::LogCapture::Entry> entries = log.entries();
	// With no entries captured, the loop below would check nothing and pass.
	EXPECT_FALSE(entries.empty());
	for (const ZT::Test::LogCapture::Entry& entry: entries)
	{
		for (const std::string& parameter: entry.params)
			EXPECT_EQ(std::string::npos, parameter.find(secret)) << entry.definition << ": " << parameter;
	}
	// Shows that the secret did reach the configuration file, so its absence from the log is not
	// explained by a write that did nothing.
	EXPECT_NE(std::string::npos, BoardTree::readFile(board.path("scripts/ddns/zt_ddns.conf")).find("PASSWORD=" + secret));
}

TEST_F(NetworkReadTest, WritesFromManyRequestsAtOnceAreAllKept)
{
	// Every write reads, edits and replaces the whole file: without the one lock two requests would
	// each write back what they read, and the later one would drop the other's lease.
	const int threads = 6, leasesPerThread = 8;
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; ++t)
	{
		// The thread number is captured by value, because the loop goes on changing t while the
		// thread runs.
		workers.emplace_back([t]
		{
			// Each thread has its own manager, so a lock held per object would not help; the
			// writes have to be serialised across all instances.
			Network::TulRouterManager own;
			for (int i = 0; i < leasesPerThread; ++i)
			{
				// Six pairs of hex digits and five colons are 17 characters, plus the terminating
				// zero.
				char mac[18];
				std::snprintf(mac, sizeof(mac), "02:00:00:00:%02x:%02x", t, i);
				BACnetWS::NetworkingIPtoMAC lease;
				lease.properties.editMode = 2;
				lease.properties.mac = mac;
				// Addresses run from 100 to 100 + 5 * 8 + 7 = 147, each used once and clear of the
				// stored .20 and .21. The MACs are unique too, so no lease replaces another.
				lease.properties.ip = "192.168.10." + std::to_string(100 + t * leasesPerThread + i);
				own.modifyIPtoMAC(lease);
			}
		});
	}
	// All writers must finish before the list is read, and destroying a thread that was not joined
	// would terminate the program.
	for (std::thread& worker: workers)
		worker.join();
	std::vector<BACnetWS::NetworkingIPtoMAC> leases;
	manager.getAllIPtoMACs(leases);
	// Two leases from the tree plus 6 * 8 = 48 added ones make 50; a single lost update gives
	// fewer.
	EXPECT_EQ(static_cast<std::size_t>(2 + threads * leasesPerThread), leases.size());
}

} // namespace
