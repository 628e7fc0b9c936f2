//
// NetworkGoldenTest.cpp
//
// Every write of the network and time layer on a copy of the board: the files it leaves must equal the
// expected files byte for byte, the untouched ones must stay as they were, the programs it starts must be
// the ones recorded, and what it refuses must leave every file and program alone.
//

#include "BoardTree.h"

#include "WS/NTP/NTPFileConfiguration.h"
#include "WS/NTP/TulNTPManager.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/String.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

// What a row of CASES has to end in. thrownAs() ties the values other than WRITES to an exception
// type. Only WRITES consults the expected directory; the others compare the board with its state
// before the operation.
enum Outcome
{
	WRITES,     // expected/<case> holds every file that changes
	REFUSES,    // Poco::InvalidArgumentException, nothing changes
	FAILS,      // a file exception, nothing changes
	NOT_RUN,    // a program ended with a failure (Poco::SystemException), no file changes
	NOT_APPLIED // the file lacks what the change needs (Poco::DataException), nothing changes
};

// One operation on a fresh board. NetworkGoldenTest runs prepare, takes a snapshot of files and
// calls, runs operation, then compares the difference with calls and outcome.
struct Case
{
	// Also the name of the directory below expected/, so renaming a case means renaming that
	// directory. It has to be unique and made of letters, digits and underscores, since GoogleTest
	// builds the test's name from it.
	const char* name;
	// Brings the board into its starting state. What it writes or starts belongs to the snapshot
	// and is not charged to the operation.
	std::function<void(BoardTree&)> prepare;
	// Takes no arguments, as the managers are globals. File models are built inside it, so that
	// they read the board after prepare has changed it.
	std::function<void()> operation;
	// The program calls in their exact order, arguments included. They are compared for the
	// outcomes that throw as well, so a REFUSES row with NO_CALLS also checks that no program was
	// started.
	std::vector<std::string> calls;
	Outcome outcome;
};

// GoogleTest prints the parameter of a failed case through this; without it a Case would be shown
// as raw bytes.
std::ostream& operator << (std::ostream& out, const Case& c)
{
	return out << c.name;
}

void nothing(BoardTree&)
{
}

// Both managers are built once, before any BoardTree, and are shared by the cases. They have to
// look up files and programs on each call; anything kept from one call to the next would carry one
// board's state into another case.
Network::TulRouterManager manager;
NTP::TulNTPManager ntp;

// The four candidates are passed raw, blanks included, so that the cases can try "
// ntp1.example.org " or a candidate of blanks alone. When none of the four names a server, as in
// ntp_servers_empty, the setup is refused.
BACnetWS::NTPSetup ntpSetup(const std::string& zone, const char* c1, const char* c2, const char* c3, const char* c4)
{
	BACnetWS::NTPSetup setup;
	setup.properties.timeZone = zone;
	setup.properties.candidate1 = c1;
	setup.properties.candidate2 = c2;
	setup.properties.candidate3 = c3;
	setup.properties.candidate4 = c4;
	return setup;
}

BACnetWS::NetworkingNetworkSetup wholeNetwork(const std::string& mask)
{
	BACnetWS::NetworkingNetworkSetup setup;
	BACnetWS::NetworkingNetworkSetup::Properties& p = setup.properties;
	p.internetInterface = "WIRELESS";
	p.staticIP = true;
	p.ip = "192.168.1.60";
	p.subnetMask = mask;
	p.routerSetup = false;
	p.staticIPPort2 = true;
	p.ipPort2 = "172.16.0.20";
	p.subnetMaskPort2 = "255.255.0.0";
	p.gatewayPort2 = "172.16.0.1";
	return setup;
}

BACnetWS::NetworkingRouterSetup wholeRouter(const std::string& dns1)
{
	BACnetWS::NetworkingRouterSetup setup;
	BACnetWS::NetworkingRouterSetup::Properties& p = setup.properties;
	p.routerIp = "192.168.20.1";
	p.subnetMask = "255.255.255.0";
	p.lanInterface = "WIRELESS";
	p.dhcpEnabled = 1;
	// Fifty addresses from 100 on end at 149, the same last numbers as in the start and end lines
	// that the udhcpd.conf texts of the cases use.
	p.dhcpStartAddress = 100;
	p.dhcpMaxClients = 50;
	p.dhcpDns1 = dns1;
	p.dhcpLeaseTime = 3600;
	p.ipToMac = true;
	p.saveFlags = 5;
	return setup;
}

// In the cases mode 1 changes, 2 adds and 3 removes a lease. The MAC address finds the record, so
// a removal passes an empty address.
BACnetWS::NetworkingIPtoMAC lease(int mode, const std::string& mac, const std::string& ip)
{
	BACnetWS::NetworkingIPtoMAC record;
	record.properties.editMode = mode;
	record.properties.mac = mac;
	record.properties.ip = ip;
	return record;
}

// The modes are those of lease(). Here fromPort is the key: a removal needs nothing else and
// passes an empty address and port 0.
BACnetWS::NetworkingPortForward rule(int mode, int from, const std::string& ip, int to)
{
	BACnetWS::NetworkingPortForward record;
	record.properties.editMode = mode;
	record.properties.fromPort = from;
	record.properties.ip = ip;
	record.properties.toPort = to;
	return record;
}

BACnetWS::NetworkingAPSetup accessPoint(const std::string& ssid, int secure)
{
	BACnetWS::NetworkingAPSetup setup;
	setup.properties.ssid = ssid;
	setup.properties.hardwareMode = "a";
	// Channel 36 lies in the 5 GHz band and goes with hardware mode "a"; the 2.4 GHz channels 1 to
	// 14 would not.
	setup.properties.channel = 36;
	setup.properties.secure = secure;
	setup.properties.password = "newpassphrase9";
	return setup;
}

// The ssid finds the network. The removal in wifi_remove is the call with connect false; the cases
// that add or change a network pass true.
BACnetWS::NetworkingWifiNetwork wifi(const std::string& ssid, const std::string& password, int priority, int secure,
	bool connect)
{
	BACnetWS::NetworkingWifiNetwork network;
	network.properties.ssid = ssid;
	network.properties.password = password;
	network.properties.priority = priority;
	network.properties.secure = secure;
	network.properties.connect = connect;
	return network;
}

// Only the password varies. With an ordinary one the setup is written; with a line break in it the
// whole service is refused, the valid fields included.
BACnetWS::NetworkingDDNSService ddns(const std::string& password)
{
	BACnetWS::NetworkingDDNSService service;
	BACnetWS::NetworkingDDNSService::Properties& p = service.properties;
	p.enabled = true;
	p.hostName = "controller-7";
	p.zoneName = "example.net";
	p.serviceProvider = 2;
	p.server = "ns2.example.net";
	p.userName = "ops@example.net";
	p.password = password;
	return service;
}

// The APN stands between double quotes in the dialer file, as Init3 in DIALER_WITHOUT_PIN shows.
// mobile_apn_quote therefore passes one that closes the quotes and goes on with a line of its own,
// which has to be refused.
BACnetWS::NetworkingMobileSetup mobile(const std::string& apn)
{
	BACnetWS::NetworkingMobileSetup setup;
	BACnetWS::NetworkingMobileSetup::Properties& p = setup.properties;
	p.pin = "1234";
	p.apn = apn;
	p.phoneNumber = "*99***1#";
	p.userName = "data";
	p.password = "newsecret7";
	p.primaryPing = "9.9.9.9";
	// A whole setup without a second ping address has to be accepted, which the cases that write
	// this setup check along the way.
	p.secondaryPing = "";
	p.protocol = "QMI";
	return setup;
}

// Switching off is called with an empty passphrase, which must not lead to a refusal then; the
// ssid and the addresses are passed in both directions.
BACnetWS::NetworkingWirelessStaticIP wirelessStatic(int enabled, const std::string& passphrase)
{
	BACnetWS::NetworkingWirelessStaticIP setup;
	BACnetWS::NetworkingWirelessStaticIP::Properties& p = setup.properties;
	p.enabled = enabled;
	p.ssid = "Office";
	p.passphrase = passphrase;
	p.staticIp = "192.168.5.40";
	p.subnetMask = "255.255.255.0";
	p.gateway = "192.168.5.1";
	return setup;
}

BACnetWS::NetworkingDNSsetting dns(const std::string& servers)
{
	BACnetWS::NetworkingDNSsetting setting;
	setting.properties.dns = servers;
	return setting;
}

/// A dialer file without the PIN's section and without the APN login, with a section after the one of the APN.
const char* const DIALER_WITHOUT_PIN =
	"[Dialer Defaults]\n"
	"Modem = /dev/ttyUSB0\n"
	"Init1 = ATZ\n"
	"[Dialer primary]\n"
	"Init3 = AT+CGDCONT=1,\"IP\",\"internet.provider\"\n"
	"Phone = *99#\n"
	"# dialled when the primary fails\n"
	"[Dialer fallback]\n"
	"Phone = *98#\n";

/// The board's interfaces file whose second port has no address lines at all.
void withoutPort2Addresses(BoardTree& board)
{
	const std::string path = board.path("root/etc/network/interfaces");
	std::string text = BoardTree::readFile(path);
	// The second port's lines are commented out on the board, hence the leading "#". Should one be
	// absent, find() gives npos and erase() throws std::out_of_range, so a changed board file
	// shows up here rather than as a puzzling result.
	for (const char* line: {"#address 172.16.0.10\n", "#netmask 255.255.0.0\n", "#gateway 172.16.0.1\n"})
		text.erase(text.find(line), std::string(line).size());
	BoardTree::writeFile(path, text);
}

/// Takes the first occurrence of the line out of the board's wpa_supplicant.conf.
std::function<void(BoardTree&)> withoutWifiLine(const std::string& line)
{
	// Captures the line by value: CASES keeps the returned function long after the argument is
	// gone.
	return [line](BoardTree& board)
	{
		const std::string path = board.path("root/etc/wpa_supplicant/wpa_supplicant.conf");
		std::string text = BoardTree::readFile(path);
		// Only the first match goes, so the order of the network blocks matters: the empty psk
		// line has to be found in the block of Guest and the key_mgmt line in that of Office. A
		// line that is absent makes erase() throw.
		text.erase(text.find(line), line.size());
		BoardTree::writeFile(path, text);
	};
}

// Defined above CASES because its rows copy these vectors during static initialisation, which runs
// from top to bottom within a file.
const std::vector<std::string> NO_CALLS;
const std::vector<std::string> WIFI_RELOAD = {"wpa_action wlan0 reload"};

// Several rows run the same operation on different boards. Setting dhcp-start-address to 120 is
// written on the ordinary board, but refused once udhcpd.conf consists of the end line alone. In
// the same way dhcp-dns2 needs an existing dns option, else it is NOT_APPLIED, while a missing
// subnet option is simply added. clock_refused_by_date is the row where a program is recorded and
// the operation fails nevertheless.
const Case CASES[] = {
	// Time zone and NTP servers.
	{"ntp_setup", nothing, [] { ntp.setupNTP(ntpSetup("America/New_York", " ntp1.example.org ", "", "   ", "10.0.0.5")); },
		NO_CALLS, WRITES},
	{"ntp_candidate2", nothing, [] { ntp.saveNTPPropertyToConfig("candidate2", "time.example.net"); }, NO_CALLS, WRITES},
	{"ntp_candidate4_takes_next_place", nothing, [] { ntp.saveNTPPropertyToConfig("candidate4", "time.example.net"); },
		NO_CALLS, WRITES},
	{"ntp_time_zone", nothing, [] { ntp.saveNTPPropertyToConfig("time-zone", "Asia/Tokyo"); }, NO_CALLS, WRITES},
	{"ntp_other_property_normalises", nothing, [] { ntp.saveNTPPropertyToConfig("sync-when", "never"); }, NO_CALLS, WRITES},
	{"ntp_switch_off", nothing, [] { NTP::NTPFileConfiguration::Ptr(new NTP::NTPFileConfiguration)->setEnableForNTP(false); },
		NO_CALLS, WRITES},
	{"ntp_switch_key_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("scripts/ntp/zt_ntp.conf"), "# ntp\n"); },
		[] { NTP::NTPFileConfiguration::Ptr(new NTP::NTPFileConfiguration)->setEnableForNTP(true); }, NO_CALLS, WRITES},
	{"ntp_zone_climbing_out", nothing, [] { ntp.saveNTPPropertyToConfig("time-zone", "../../../etc/passwd"); }, NO_CALLS, REFUSES},
	{"ntp_zone_empty", nothing, [] { ntp.setupNTP(ntpSetup("", "ntp1.example.org", "", "", "")); }, NO_CALLS, REFUSES},
	{"ntp_zone_directory", nothing, [] { ntp.saveNTPPropertyToConfig("time-zone", "Europe"); }, NO_CALLS, REFUSES},
	{"ntp_zone_table_file", nothing, [] { ntp.saveNTPPropertyToConfig("time-zone", "leapseconds"); }, NO_CALLS, REFUSES},
	{"ntp_zone_line_break", nothing, [] { ntp.saveNTPPropertyToConfig("time-zone", "Europe/Berlin\nUTC"); }, NO_CALLS, REFUSES},
	{"ntp_servers_empty", nothing, [] { ntp.setupNTP(ntpSetup("Europe/Paris", "", " ", "", "")); }, NO_CALLS, REFUSES},
	{"ntp_server_injection", nothing, [] { ntp.saveNTPPropertyToConfig("candidate1", "pool.ntp.org\"\nNTPOPTIONS=\"-x"); },
		NO_CALLS, REFUSES},
	{"clock_set", nothing, [] { ntp.setCurrentDateTime("2015-02-21 17:00:00"); }, {"date --set 2015-02-21 17:00:00"},
		WRITES},
	{"clock_refused_by_date", [](BoardTree& board) { board.exitStatus("date", 1); },
		[] { ntp.setCurrentDateTime("2015-02-21 17:00:00"); }, {"date --set 2015-02-21 17:00:00"}, NOT_RUN},
	{"clock_option_refused", nothing, [] { ntp.setCurrentDateTime("--utc 17:00:00"); }, NO_CALLS, REFUSES},

	// Ethernet ports, internet interface and router switch.
	{"eth_static_off", nothing, [] { manager.saveEthernetPropertySetup("static-ip", "0"); }, NO_CALLS, WRITES},
	{"eth_port2_address", nothing, [] { manager.saveEthernetPropertySetup("ip-port-2", "172.16.0.99"); }, NO_CALLS, WRITES},
	{"eth_router_off", nothing, [] { manager.saveEthernetPropertySetup("router-setup", "0"); }, NO_CALLS, WRITES},
	{"eth_internet_modem", nothing, [] { manager.saveEthernetPropertySetup("internet-interface", "MODEM"); }, NO_CALLS, WRITES},
	{"eth_whole", nothing, [] { manager.setupNetwork(wholeNetwork("255.255.255.0")); }, NO_CALLS, WRITES},
	{"eth_settings_key_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("scripts/network/zt_network.conf"),
			"ROUTER=true\nROUTER_IP=192.168.10.1\nROUTER_NETMASK=255.255.255.0\nLAN_INTERFACE=ETHERNET2\n"); },
		[] { manager.saveEthernetPropertySetup("internet-interface", "WIRELESS"); }, NO_CALLS, WRITES},
	// Address lines that a port's block lacks are added; a fixed address needs them.
	{"eth_whole_port2_lines_missing", withoutPort2Addresses, [] { manager.setupNetwork(wholeNetwork("255.255.255.0")); },
		NO_CALLS, WRITES},
	{"eth_port2_address_line_missing", withoutPort2Addresses,
		[] { manager.saveEthernetPropertySetup("ip-port-2", "172.16.0.99"); }, NO_CALLS, WRITES},
	{"eth_port2_static_without_address", withoutPort2Addresses,
		[] { manager.saveEthernetPropertySetup("static-ip-port-2", "1"); }, NO_CALLS, NOT_APPLIED},
	{"eth_address_line_break", nothing, [] { manager.saveEthernetPropertySetup("ip", "192.168.1.5\nup rm -rf /"); },
		NO_CALLS, REFUSES},
	{"eth_unknown_interface", nothing, [] { manager.saveEthernetPropertySetup("internet-interface", "LTE"); }, NO_CALLS, REFUSES},
	{"eth_whole_bad_mask", nothing, [] { manager.setupNetwork(wholeNetwork("255.255.255.0 up reboot")); }, NO_CALLS, REFUSES},
	// ifupdown takes any address as a mask: the layer itself keeps to masks that name a network.
	{"eth_whole_split_mask", nothing, [] { manager.setupNetwork(wholeNetwork("255.0.255.0")); }, NO_CALLS, REFUSES},
	{"eth_whole_no_mask", nothing, [] { manager.setupNetwork(wholeNetwork("0.0.0.0")); }, NO_CALLS, REFUSES},
	{"eth_split_mask", nothing, [] { manager.saveEthernetPropertySetup("subnet-mask", "255.255.0.255"); }, NO_CALLS,
		REFUSES},
	{"eth_port2_host_mask", nothing, [] { manager.saveEthernetPropertySetup("subnet-mask-port-2", "255.255.255.255"); },
		NO_CALLS, REFUSES},
	{"eth_settings_unreadable",
		[](BoardTree& board)
		{
			// A directory in the place of the settings file exists but cannot be read as a file,
			// even by root. The operation concerns only the address of port 1, yet has to fail
			// without touching the interfaces file.
			Poco::File(board.path("scripts/network/zt_network.conf")).remove();
			Poco::File(board.path("scripts/network/zt_network.conf")).createDirectory();
		},
		[] { manager.saveEthernetPropertySetup("ip", "192.168.1.77"); }, NO_CALLS, FAILS},
	{"eth_crontab_missing", [](BoardTree& board) { Poco::File(board.path("root/etc/crontab")).remove(); },
		[] { manager.saveEthernetPropertySetup("internet-interface", "MODEM"); }, NO_CALLS, FAILS},

	// Router and DHCP server.
	{"router_whole", nothing, [] { manager.setupRouter(wholeRouter("9.9.9.9")); }, NO_CALLS, WRITES},
	{"router_dns2", nothing, [] { manager.setupRouterProperty("dhcp-dns2", "1.1.1.1"); }, NO_CALLS, WRITES},
	{"router_address", nothing, [] { manager.setupRouterProperty("router-ip", "10.0.0.1"); }, NO_CALLS, WRITES},
	{"router_lan_both", nothing, [] { manager.setupRouterProperty("lan-interface", "BOTH"); }, NO_CALLS, WRITES},
	{"router_range_start", nothing, [] { manager.setupRouterProperty("dhcp-start-address", "120"); }, NO_CALLS, WRITES},
	{"router_dns_injection", nothing, [] { manager.setupRouterProperty("dhcp-dns1", "8.8.8.8\nopt router 6.6.6.6"); },
		NO_CALLS, REFUSES},
	{"router_whole_dns_injection", nothing, [] { manager.setupRouter(wholeRouter("8.8.8.8 6.6.6.6")); }, NO_CALLS, REFUSES},
	// Keys and options that the files lack are added; a range without its start line cannot be checked.
	{"router_whole_lines_missing",
		[](BoardTree& board)
		{
			// Neither start, end, subnet nor dns is in this file. The whole setup brings the range
			// itself, 100 and 50 clients, so it can be checked and added, unlike the lone start
			// address of router_range_start_missing.
			BoardTree::writeFile(board.path("root/etc/udhcpd.conf"), "interface eth0\nopt router 192.168.10.1\n");
			BoardTree::writeFile(board.path("scripts/dhcp/zt_dhcp.conf"), "DHCP_ENABLED=false\n");
		},
		[] { manager.setupRouter(wholeRouter("9.9.9.9")); }, NO_CALLS, WRITES},
	{"router_subnet_option_missing",
		[](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/udhcpd.conf"),
			"start 192.168.10.100\nend 192.168.10.149\ninterface eth0\n"); },
		[] { manager.setupRouterProperty("subnet-mask", "255.255.0.0"); }, NO_CALLS, WRITES},
	{"router_dns2_without_dns_option",
		[](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/udhcpd.conf"),
			"start 192.168.10.100\nend 192.168.10.149\ninterface eth0\n"); },
		[] { manager.setupRouterProperty("dhcp-dns2", "1.1.1.1"); }, NO_CALLS, NOT_APPLIED},
	{"router_range_start_missing",
		[](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/udhcpd.conf"), "end 192.168.10.149\n"); },
		[] { manager.setupRouterProperty("dhcp-start-address", "120"); }, NO_CALLS, REFUSES},
	{"router_dhcp_file_missing", [](BoardTree& board) { Poco::File(board.path("root/etc/udhcpd.conf")).remove(); },
		[] { manager.setupRouter(wholeRouter("9.9.9.9")); }, NO_CALLS, FAILS},

	// Static leases and port forwarding.
	{"lease_add", nothing, [] { manager.modifyIPtoMAC(lease(2, "00:11:22:33:44:77", "192.168.10.22")); }, NO_CALLS, WRITES},
	{"lease_change", nothing, [] { manager.modifyIPtoMAC(lease(1, "00:11:22:33:44:55", "192.168.10.30")); }, NO_CALLS, WRITES},
	{"lease_remove", nothing, [] { manager.modifyIPtoMAC(lease(3, "00:11:22:33:44:55", "")); }, NO_CALLS, WRITES},
	{"lease_mac_property", nothing, [] { manager.modifyIPtoMACProperty("00:11:22:33:44:55", "mac", "0a:0b:0c:0d:0e:0f"); },
		NO_CALLS, WRITES},
	{"lease_mac_injection", nothing,
		[] { manager.modifyIPtoMAC(lease(2, "00:11:22:33:44:77\nstatic_lease aa:bb:cc:dd:ee:ff", "192.168.10.22")); },
		NO_CALLS, REFUSES},
	{"forward_add", nothing, [] { manager.modifyPortForward(rule(2, 2223, "192.168.10.30", 22)); }, NO_CALLS, WRITES},
	{"forward_change", nothing, [] { manager.modifyPortForward(rule(1, 2222, "192.168.10.31", 2022)); }, NO_CALLS, WRITES},
	{"forward_remove", nothing, [] { manager.modifyPortForward(rule(3, 8080, "", 0)); }, NO_CALLS, WRITES},
	{"forward_to_port_property", nothing, [] { manager.modifyPortForwardProperty("8080", "to-port", "8081"); }, NO_CALLS, WRITES},
	{"forward_address_injection", nothing, [] { manager.modifyPortForward(rule(2, 2223, "192.168.10.30,22\n1=2", 22)); },
		NO_CALLS, REFUSES},
	{"forward_port_out_of_range", nothing, [] { manager.modifyPortForwardProperty("8080", "to-port", "70000"); },
		NO_CALLS, REFUSES},

	// Access point.
	{"ap_secure_on", nothing, [] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAPProperty("secure", "1"); },
		NO_CALLS, WRITES},
	{"ap_whole_secured", nothing, [] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAP(accessPoint("NewAP", 1)); },
		NO_CALLS, WRITES},
	{"ap_whole_open_keeps_passphrase", nothing,
		[] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAP(accessPoint("NewAP", 0)); },
		NO_CALLS, WRITES},
	// Settings that the file lacks are added; WPA cannot be switched on without the board's WPA lines.
	{"ap_lines_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/hostapd/hostapd.conf"),
			"interface=wlan0\n#ssid=old\nwpa=2\nwpa_key_mgmt=WPA-PSK\n"); },
		[] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAP(accessPoint("NewAP", 1)); },
		NO_CALLS, WRITES},
	{"ap_password_line_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/hostapd/hostapd.conf"),
			"interface=wlan0\nssid=TovakAP\n#wpa=2\n"); },
		[] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAPProperty("password", "newpassphrase9"); },
		NO_CALLS, WRITES},
	{"ap_secure_without_wpa_lines", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/hostapd/hostapd.conf"),
			"interface=wlan0\nssid=TovakAP\nwpa_passphrase=oldpassphrase1\n"); },
		[] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAPProperty("secure", "1"); },
		NO_CALLS, NOT_APPLIED},
	{"ap_ssid_injection", nothing,
		[] { Network::HostAPDFileConfiguration::Ptr(new Network::HostAPDFileConfiguration)->saveHostAPProperty("ssid", "x\nwpa=0"); },
		NO_CALLS, REFUSES},

	// Wi-Fi client networks.
	{"wifi_add_open", nothing, [] { manager.modifyWifiNetwork(wifi("LabNet", "", 3, 0, true)); }, WIFI_RELOAD, WRITES},
	{"wifi_add_secured", nothing, [] { manager.modifyWifiNetwork(wifi("Lab Two", "labpass99", 4, 1, true)); }, WIFI_RELOAD, WRITES},
	{"wifi_change_to_open", nothing, [] { manager.modifyWifiNetwork(wifi("Office", "", 7, 0, true)); }, WIFI_RELOAD, WRITES},
	{"wifi_password_property", nothing, [] { manager.modifyWifiNetworkProperty("Guest", "password", "guestpass2"); },
		WIFI_RELOAD, WRITES},
	{"wifi_remove", nothing, [] { manager.modifyWifiNetwork(wifi("Office", "", 0, 0, false)); }, WIFI_RELOAD, WRITES},
	// Lines that a network's block lacks are added in it; securing a network needs its passphrase line.
	{"wifi_priority_line_missing", withoutWifiLine("\tpriority=1\n"),
		[] { manager.modifyWifiNetworkProperty("Guest", "priority", "7"); }, WIFI_RELOAD, WRITES},
	{"wifi_password_line_missing", withoutWifiLine("\t#psk=\"\"\n"),
		[] { manager.modifyWifiNetworkProperty("Guest", "password", "guestpass2"); }, WIFI_RELOAD, WRITES},
	{"wifi_open_without_key_mgmt_line", withoutWifiLine("\t#key_mgmt=NONE\n"),
		[] { manager.modifyWifiNetworkProperty("Office", "secure", "0"); }, WIFI_RELOAD, WRITES},
	{"wifi_whole_lines_missing",
		[](BoardTree& board) { withoutWifiLine("\tpriority=5\n")(board); withoutWifiLine("\t#key_mgmt=NONE\n")(board); },
		[] { manager.modifyWifiNetwork(wifi("Office", "", 7, 0, true)); }, WIFI_RELOAD, WRITES},
	{"wifi_secure_without_passphrase_line", withoutWifiLine("\t#psk=\"\"\n"),
		[] { manager.modifyWifiNetworkProperty("Guest", "secure", "1"); }, NO_CALLS, REFUSES},
	{"wifi_password_quote", nothing, [] { manager.modifyWifiNetwork(wifi("LabNet", "pass\"}\nnetwork={", 3, 1, true)); },
		NO_CALLS, REFUSES},

	// Dynamic DNS.
	{"ddns_whole", nothing, [] { manager.setupDDNSService(ddns("newddns5")); }, NO_CALLS, WRITES},
	{"ddns_enabled_needs_1", nothing, [] { manager.saveDDNSPropertyToConfig("enabled", "true"); }, NO_CALLS, WRITES},
	{"ddns_password_line_break", nothing, [] { manager.setupDDNSService(ddns("pw\nDDNS_ENABLED=true")); }, NO_CALLS, REFUSES},
	// A file that lacks keys gets them as new last lines, so that the script sees the whole setting.
	{"ddns_whole_keys_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("scripts/ddns/zt_ddns.conf"),
			"# Dynamic DNS\nHOST=board\nDDNS_ENABLED=false\n# end\n"); },
		[] { manager.setupDDNSService(ddns("newddns5")); }, NO_CALLS, WRITES},
	{"ddns_property_key_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("scripts/ddns/zt_ddns.conf"),
			"DDNS_ENABLED=true\nHOST=board\n"); },
		[] { manager.saveDDNSPropertyToConfig("password", "newddns5"); }, NO_CALLS, WRITES},

	// Mobile modem.
	{"mobile_whole", nothing, [] { manager.setupMobile(mobile("web.example")); }, NO_CALLS, WRITES},
	{"mobile_apn_property", nothing, [] { manager.saveMobilePropertyToConfig("apn", "m2m.example"); }, NO_CALLS, WRITES},
	{"mobile_apn_quote", nothing, [] { manager.setupMobile(mobile("web\"\nInit4=ATD")); }, NO_CALLS, REFUSES},
	{"mobile_apn_commented_out", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/qmi-network.conf"),
			"#APN=old.provider\nAPN_USER=mobile\nAPN_PASS=secretpw\n"); },
		[] { manager.saveMobilePropertyToConfig("apn", "m2m.example"); }, NO_CALLS, WRITES},
	{"mobile_ping_indented", [](BoardTree& board) { BoardTree::writeFile(board.path("scripts/modem/zt_ppp0.conf"),
			"# modem link\n  PRIMARY_PING_ADDRESS=8.8.8.8\nMY_PRIMARY_PING_ADDRESS=x"); },
		[] { manager.saveMobilePropertyToConfig("primary-ping", "9.9.9.9"); }, NO_CALLS, WRITES},
	// Settings that the dialer file lacks go into their section; a missing section is added.
	{"mobile_whole_sections_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/wvdial.conf"),
			DIALER_WITHOUT_PIN); },
		[] { manager.setupMobile(mobile("web.example")); }, NO_CALLS, WRITES},
	{"mobile_pin_section_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/wvdial.conf"),
			DIALER_WITHOUT_PIN); },
		[] { manager.saveMobilePropertyToConfig("pin", "2468"); }, NO_CALLS, WRITES},
	{"mobile_password_key_missing", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/wvdial.conf"),
			DIALER_WITHOUT_PIN); },
		[] { manager.saveMobilePropertyToConfig("password", "newsecret7"); }, NO_CALLS, WRITES},

	// DNS servers, Wi-Fi static address, router restart.
	{"dns_set", nothing, [] { manager.setDNSsetting(dns("8.8.8.8  1.1.1.1")); }, {"resolvconf -u"}, WRITES},
	{"dns_clear", [](BoardTree& board) { BoardTree::writeFile(board.path("root/etc/resolv.conf.head"), "nameserver 9.9.9.9\n"); },
		[] { manager.setDNSsetting(dns("")); }, {"resolvconf -u"}, WRITES},
	{"dns_line_break", nothing, [] { manager.setDNSsetting(dns("8.8.8.8\noptions debug")); }, NO_CALLS, REFUSES},
	{"wifi_static_on", nothing, [] { manager.setWirelessStaticIP(wirelessStatic(1, "officepass1")); }, NO_CALLS, WRITES},
	{"wifi_static_off_router_mode", [](BoardTree&) { manager.setWirelessStaticIP(wirelessStatic(1, "officepass1")); },
		[] { manager.setWirelessStaticIP(wirelessStatic(0, "")); }, NO_CALLS, WRITES},
	{"wifi_static_off_client_mode",
		[](BoardTree& board)
		{
			// The static address must be on before it can be switched off. Done in prepare, this
			// belongs to the snapshot, so the case shows what switching off alone changes.
			manager.setWirelessStaticIP(wirelessStatic(1, "officepass1"));
			// Written after switching on, so that only switching off meets client mode; without
			// this line the case would equal wifi_static_off_router_mode.
			BoardTree::writeFile(board.path("scripts/network/zt_network.conf"), "ROUTER=false\n");
		},
		[] { manager.setWirelessStaticIP(wirelessStatic(0, "")); }, NO_CALLS, WRITES},
	{"wifi_static_passphrase_line_break", nothing,
		[] { manager.setWirelessStaticIP(wirelessStatic(1, "pass\nup reboot")); }, NO_CALLS, REFUSES},
	{"router_restart", nothing, [] { manager.restartRouter(); },
		{"$TOVAK_SCRIPTS/network/zt_restart_router.sh", "ifup eth0"}, WRITES},
};

// Files in shell syntax: one open quote in a value would stop a script that sources them.
// NetworkGoldenTest has those present on the board parsed after each case, changed or not.
const char* const SHELL_SOURCED[] = {"scripts/network/zt_network.conf", "scripts/dhcp/zt_dhcp.conf",
	"scripts/ddns/zt_ddns.conf", "scripts/ntp/zt_ntp.conf", "scripts/modem/zt_ppp0.conf", "root/etc/qmi-network.conf",
	"root/etc/default/ntpdate"};

// These hold passphrases, PINs or logins. When a case changes or creates one of them, it must end
// up readable by its owner only.
const char* const SECRET_FILES[] = {"root/etc/hostapd/hostapd.conf", "root/etc/wpa_supplicant/wpa_supplicant.conf",
	"root/etc/wvdial.conf", "root/etc/qmi-network.conf", "scripts/ddns/zt_ddns.conf",
	"root/etc/network/interfaces.d/tovak_wifi_static_ip"};

bool succeeds(const std::string& command)
{
	// std::system() gives 0 only when the shell ran the command and it ended with 0, so a tool
	// that is not installed counts as a failure, not as a skipped check. The redirection is
	// appended to the text and covers a single command, not a list of them.
	return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// What wvdial reports and sends to a fake modem for the section of the dialer file.
std::string wvdialSends(const std::string& file, const std::string& section)
{
	const std::string command = BoardTree::dataDir() + "/../wvdial-sends.sh '" + file + "' '" + section + "'";
	std::string output;
	// A pipe that cannot be opened leaves the output empty, and the caller's search for "Sending:"
	// then fails.
	if (FILE* pipe = ::popen(command.c_str(), "r"))
	{
		char buffer[4096];
		for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
			output.append(buffer, n);
		::pclose(pipe);
	}
	return output;
}

/// Whether the exception is of the kind that the outcome names.
bool thrownAs(Outcome outcome, const Poco::Exception& thrown)
{
	switch (outcome)
	{
	case REFUSES:
		return dynamic_cast<const Poco::InvalidArgumentException*>(&thrown) != nullptr;
	case FAILS:
		// The casts accept derived types too. FAILS is thereby met by FileNotFoundException as
		// well as by FileAccessDeniedException, both kinds of Poco::FileException.
		return dynamic_cast<const Poco::FileException*>(&thrown) != nullptr;
	case NOT_RUN:
		return dynamic_cast<const Poco::SystemException*>(&thrown) != nullptr;
	case NOT_APPLIED:
		return dynamic_cast<const Poco::DataException*>(&thrown) != nullptr;
	default:
		return false;
	}
}

class NetworkGoldenTest: public ::testing::TestWithParam<Case>
{
};

TEST_P(NetworkGoldenTest, LeavesExactlyTheExpectedFiles)
{
	const Case& c = GetParam();
	// Lives to the end of the case, since the checks with ifquery, bash and wvdial read the files
	// from its directory.
	BoardTree board;
	c.prepare(board);
	// Taken after prepare: a file that prepare wrote counts as the starting state, and the
	// expected directory has to name only what the operation alters.
	const std::map<std::string, std::string> before = board.files();
	const std::size_t callsBefore = board.calls().size();

	// An assertion that fails here leaves the test at once. That matters for the recording below:
	// an operation that threw does not get its half-done files stored as the expected ones.
	if (c.outcome == WRITES)
		ASSERT_NO_THROW(c.operation());
	else
	{
		try
		{
			c.operation();
			// FAIL() returns from the test rather than throwing, so the handler below does not see
			// it.
			FAIL() << "the operation did not throw";
		}
		catch (const Poco::Exception& thrown)
		{
			// The type decides; the message is only shown. An exception that does not derive from
			// Poco::Exception passes this handler and fails the case through GoogleTest.
			ASSERT_TRUE(thrownAs(c.outcome, thrown)) << thrown.displayText();
		}
	}

	std::vector<std::string> calls = board.calls();
	// Drops the calls that prepare made: with two before and three in all, only the third is
	// compared. The cast is for the signed offset of iterators.
	calls.erase(calls.begin(), calls.begin() + static_cast<long>(callsBefore));
	EXPECT_EQ(c.calls, calls);

	// A file that names the board's own directory holds it as "@BOARD@/" in the expected files.
	std::map<std::string, std::string> after = board.files();
	// Changes only the copies in memory; the files on the board keep the real path, and the tools
	// below open them there through board.path().
	for (auto& file: after)
		Poco::replaceInPlace(file.second, board.path(""), std::string("@BOARD@/"));
	const std::string expectedDir = BoardTree::dataDir() + "/expected/" + c.name;
	// With ZT_NETCFG_BLESS set, to whatever value, the present result is recorded as the expected
	// one. The comparison still runs afterwards, against the files just written.
	const char* bless = std::getenv("ZT_NETCFG_BLESS");
	if (bless && c.outcome == WRITES)
	{
		for (const auto& file: after)
		{
			std::map<std::string, std::string>::const_iterator old = before.find(file.first);
			// Only new and changed files are recorded. Recording does not delete: an expected file
			// from an earlier run whose board file no longer changes stays in the directory, is
			// compared below and has to be removed by hand.
			if (old != before.end() && old->second == file.second)
				continue;
			Poco::File(Poco::Path(expectedDir + "/" + file.first).parent()).createDirectories();
			BoardTree::writeFile(expectedDir + "/" + file.first, file.second);
		}
		// The second pass finds what the operation deleted, which the loop over after cannot see.
		// An empty file with the ending .removed records it.
		for (const auto& file: before)
		{
			if (after.count(file.first))
				continue;
			Poco::File(Poco::Path(expectedDir + "/" + file.first).parent()).createDirectories();
			BoardTree::writeFile(expectedDir + "/" + file.first + ".removed", "");
		}
	}

	// What the case expects: the files as before, with the expected ones replacing or removing theirs.
	std::map<std::string, std::string> expected = before;
	// Without a directory the expectation stays equal to the snapshot, so a WRITES case that has
	// none passes only if its operation leaves the files as they were, for instance because it
	// just starts programs.
	if (c.outcome == WRITES && Poco::File(expectedDir).exists())
	{
		std::map<std::string, std::string> changes;
		// A std::function and not auto, because the lambda calls itself for subdirectories and
		// captures its own name by reference.
		std::function<void(const std::string&)> walk = [&](const std::string& relative)
		{
			for (Poco::DirectoryIterator it(expectedDir + "/" + relative), end; it != end; ++it)
			{
				// Builds the key as board.files() spells it: "root", then "root/etc", then
				// "root/etc/crontab". The ending .removed has eight characters, so of
				// "root/etc/x.removed" with its 18 the first 10, "root/etc/x", name the file that
				// is taken out of the expectation.
				const std::string name = (relative.empty() ? "" : relative + "/") + it.name();
				if (it->isDirectory())
					walk(name);
				else if (name.size() > 8 && name.compare(name.size() - 8, 8, ".removed") == 0)
					expected.erase(name.substr(0, name.size() - 8));
				else
					expected[name] = BoardTree::readFile(it->path());
			}
		};
		walk("");
	}
	for (const auto& file: expected)
	{
		std::map<std::string, std::string>::const_iterator actual = after.find(file.first);
		ASSERT_TRUE(actual != after.end()) << file.first << " is gone";
		EXPECT_EQ(file.second, actual->second) << file.first;
	}
	// The other direction: the loop above finds what is missing or different, but not a file too
	// many.
	for (const auto& file: after)
		EXPECT_TRUE(expected.count(file.first)) << file.first << " was not expected (a temporary left behind?)";

	// The tools that read these files must still read them.
	for (const char* interfaces: {"root/etc/network/interfaces", "root/etc/network/interfaces.d/tovak_wifi_static_ip"})
	{
		if (after.count(interfaces))
		{
			// ifquery lives in /usr/sbin, which a test run's PATH may lack.
			EXPECT_TRUE(succeeds("PATH=\"$PATH:/usr/sbin:/sbin\" ifquery -i " + board.path(interfaces) + " -a --list")) << interfaces;
		}
	}
	for (const char* sourced: SHELL_SOURCED)
	{
		if (after.count(sourced))
		{
			// bash -n parses the file without running it, so an open quote fails the check while
			// commands in the file have no effect.
			EXPECT_TRUE(succeeds("bash -n " + board.path(sourced))) << sourced;
		}
	}
	const std::string dialer = "root/etc/wvdial.conf";
	// Running wvdial is kept to cases that changed or created the dialer file. at() throws for a
	// missing key, so both counts are asked first.
	if (after.count(dialer) && (!before.count(dialer) || before.at(dialer) != after.at(dialer)))
	{
		// wvdial as the modem scripts start it, for the PIN and for the dialling: each section of the file sends
		// its command.
		const std::pair<const char*, const char*> sections[] = {{"pin", "Sending: AT+CPIN=\""},
			{"primary", "Sending: AT+CGDCONT=1,\"IP\",\""}};
		for (const auto& section: sections)
		{
			// A section that the file lacks is skipped: mobile_password_key_missing, for one,
			// starts without [Dialer pin] and sets no PIN.
			if (after.at(dialer).find(std::string("[Dialer ") + section.first + "]") == std::string::npos)
				continue;
			const std::string output = wvdialSends(board.path(dialer), section.first);
			EXPECT_NE(output.find(section.second), std::string::npos) << output;
			EXPECT_EQ(output.find("does not exist"), std::string::npos) << output;
		}
	}
	for (const char* secret: SECRET_FILES)
	{
		std::map<std::string, std::string>::const_iterator old = before.find(secret);
		std::map<std::string, std::string>::const_iterator now = after.find(secret);
		// Unchanged files keep the mode the board gave them and are left out. A newly made one is
		// checked, as it has no old entry.
		if (now == after.end() || (old != before.end() && old->second == now->second))
			continue;
		struct stat info;
		ASSERT_EQ(0, ::stat(board.path(secret).c_str(), &info));
		// The mask 0777 removes the file type bits from st_mode, so 0100600 becomes 0600: read and
		// write for the owner, nothing for group and others.
		EXPECT_EQ(0600u, info.st_mode & 0777u) << secret;
	}
}

INSTANTIATE_TEST_SUITE_P(Board, NetworkGoldenTest, ::testing::ValuesIn(CASES),
	[](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
