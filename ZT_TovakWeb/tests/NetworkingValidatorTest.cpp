// The checks of the networking and time settings: each property written alone, and the settings checked whole
// where their fields only work together (the DHCP range, an access point's security and channel, the servers of
// the time setup, the clock). The time zones are those of this machine's time-zone database.

#include "WS/BACnetWS/Networking/NetworkingTree.h"
#include "WS/BACnetWS/Core/Validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZT::TovakWeb::BACnetWS;

namespace {

using PropertyCheck = void (*)(const std::string&, const std::string&, Validator::Result&);

// One row of the single-property test: the check to call, the name and value given to it, and the
// text it must answer with.
struct PropertyCase
{
	// Several checks share their name with one that takes a whole setting; this pointer type picks
	// the overload for a property name and a value.
	PropertyCheck check;
	const char* property;
	std::string value;
	const char* refusal; ///< "" when the value is accepted.
};

// Runs each row through its check and compares both halves of the result. The property and value
// are printed with a failure, since the rows have no names of their own.
void expectProperties(const std::vector<PropertyCase>& cases)
{
	for (const PropertyCase& c: cases)
	{
		// Both halves start out wrong for an accepted value, so the check has to set the flag to
		// true and also clear the text. For a refused value it has to replace "untouched" with its
		// own message.
		Validator::Result result(false, "untouched");
		c.check(c.property, c.value, result);
		const std::string expected = c.refusal;
		// Acceptance is derived from the refusal text, so a row can't contradict itself: an empty
		// text expects true, any other text expects false.
		EXPECT_EQ(std::get<0>(result), expected.empty()) << c.property << " \"" << c.value << "\"";
		EXPECT_EQ(std::get<1>(result), expected) << c.property << " \"" << c.value << "\"";
	}
}

/// A whole setting from a sound one with one change, and the text its check must give.
template <class Node>
struct WholeCase
{
	const char* name;
	// Edits the properties of a copy in place. It may touch several fields where they depend on
	// each other, as hardware mode and channel do.
	std::function<void(typename Node::Properties&)> change;
	// An empty text means that the changed setting is accepted, the same convention as in
	// PropertyCase.
	const char* refusal;
};

// Applies each change to a fresh copy of the sound setting and checks the result as a whole. The
// sound setting must itself pass, which the callers prove with a first row that changes nothing;
// otherwise a refusal could come from a field the row never touched.
template <class Node>
void expectWhole(const Node& sound, void (*check)(const Node&, Validator::Result&),
	const std::vector<WholeCase<Node>>& cases)
{
	for (const WholeCase<Node>& c: cases)
	{
		// A new copy for each row keeps changes from adding up, so the rows can be reordered or
		// removed without affecting one another.
		Node node = sound;
		c.change(node.properties);
		// Starting from false and "untouched" makes a check that returns without writing its
		// result fail in accepted and refused rows alike.
		Validator::Result result(false, "untouched");
		check(node, result);
		EXPECT_EQ(std::get<1>(result), std::string(c.refusal)) << c.name;
		EXPECT_EQ(std::get<0>(result), std::string(c.refusal).empty()) << c.name;
	}
}

} // namespace

// Property names belong to their setting: "ssid" is known to the access point and wireless checks,
// yet validateIPtoMAC answers "No such property" for it. Values arrive as text, so numbers are
// also checked for their written form: "1,0" and "+1" are refused as a start address, and "03" as
// a service provider.
TEST(NetworkingValidator, OnePropertyIsCheckedByItsKind)
{
	// A sound address with a line break at its end, to prove that the whole text is matched and
	// not just its beginning.
	const std::string controlCharacter = std::string("192.168.1.1\n");
	expectProperties({
		{&Validator::validateNetworkSetup, "ip", "192.168.1.10", ""},
		{&Validator::validateNetworkSetup, "ip", "192.168..1.10", "Not a valid IP"},
		{&Validator::validateNetworkSetup, "ip", " 192.168.1.10", "Not a valid IP"},
		{&Validator::validateNetworkSetup, "ip", "256.0.0.1", "Not a valid IP"},
		{&Validator::validateNetworkSetup, "ip", controlCharacter, "Not a valid IP"},
		{&Validator::validateNetworkSetup, "subnet-mask", "255.255.0.255", "Not a valid IP"},
		{&Validator::validateNetworkSetup, "ip-port-2", "300.1.1.1", "Not a valid IP"},
		{&Validator::validateNetworkSetup, "static-ip", "true", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateNetworkSetup, "internet-interface", "ethernet",
			"Not a valid internet interface (ETHERNET, ETHERNET2, WIRELESS or MODEM)"},
		{&Validator::validateNetworkSetup, "no-such-property", "anything", "No such property"},
		{&Validator::validateNtpSetup, "no-such-property", "anything", "No such property"},
		{&Validator::validateIPtoMAC, "ssid", "anything", "No such property"},
		{&Validator::validateRouterRestart, "restart", "1", ""},
		{&Validator::validateRouterRestart, "restart", "true", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateRouterRestart, "restart", "2", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateRouterSetup, "lan-interface", "BOTH", ""},
		{&Validator::validateRouterSetup, "dhcp-start-address", "1,0", "Not a valid start address for DHCP"},
		{&Validator::validateRouterSetup, "dhcp-start-address", "+1", "Not a valid start address for DHCP"},
		{&Validator::validateRouterSetup, "dhcp-max-clients", "256", "Not a valid max client count for DHCP"},
		{&Validator::validateRouterSetup, "dhcp-lease-time", "-1", "Not a valid lease time for DHCP"},
		{&Validator::validateRouterSetup, "dhcp-dns2", "", ""},
		{&Validator::validateRouterSetup, "ip-to-mac", "2", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateAccessPointSetup, "ssid", "", "Not a valid SSID"},
		{&Validator::validateAccessPointSetup, "ssid", std::string(33, 'a'), "Not a valid SSID"},
		// hostapd takes the rest of the line: inner blanks stay, outer ones the file's reader would trim.
		{&Validator::validateAccessPointSetup, "ssid", "Tovak Lab 2", ""},
		{&Validator::validateAccessPointSetup, "ssid", " lead", "Not a valid SSID"},
		{&Validator::validateAccessPointSetup, "ssid", "trail ", "Not a valid SSID"},
		{&Validator::validateAccessPointSetup, "ssid", "a=b", "Not a valid SSID"},
		{&Validator::validateAccessPointSetup, "password", "short", "Not a valid SSID password"},
		{&Validator::validateAccessPointSetup, "password", std::string(64, 'a'), "Not a valid SSID password"},
		{&Validator::validateAccessPointSetup, "hardware-mode", "n", "Not a valid SSID operation mode (a,b or g)"},
		{&Validator::validateAccessPointSetup, "channel", "0", "Not a valid SSID channel"},
		{&Validator::validateWifiNetwork, "priority", "300", "Not a valid unsigned value"},
		{&Validator::validateWifiNetwork, "priority", "255", ""},
		{&Validator::validateWifiNetwork, "connect", "yes", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateMobileSetup, "pin", "", ""},
		{&Validator::validateMobileSetup, "pin", "12a4", "Not a valid PIN"},
		{&Validator::validateMobileSetup, "phone-number", "*99#", ""},
		{&Validator::validateMobileSetup, "primary-ping", "-oProxyCommand", "Not a valid ping address"},
		{&Validator::validateMobileSetup, "primary-ping", "", ""},
		{&Validator::validateMobileSetup, "protocol", "PPP\nAPN=x", "Not a valid protocol"},
		{&Validator::validateDDNSService, "service-provider", "03", "Not a valid service provider (0,1,2 or 3)"},
		{&Validator::validateDDNSService, "host-name", "-x.example.org", "Not a valid host name"},
		{&Validator::validateDDNSService, "password", "with blank", ""},
		{&Validator::validateDDNSService, "password", "with\nline", "Not a valid password"},
		{&Validator::validateDDNSService, "password", std::string(255, 'p'), ""},
		{&Validator::validateDDNSService, "password", std::string(256, 'p'), "Not a valid password"},
		{&Validator::validateMobileSetup, "password", std::string(1024 * 1024, 'p'), "Not a valid password"},
		{&Validator::validateWifiNetwork, "ssid", "Lab Net", ""},
		{&Validator::validateWifiNetwork, "ssid", "Lab\"Net", "Not a valid SSID"},
		// wpa_supplicant takes the key itself as 64 hexadecimal digits.
		{&Validator::validateWifiNetwork, "password", std::string(32, 'a') + std::string(32, '9'), ""},
		{&Validator::validateWifiNetwork, "password", std::string(64, 'g'), "Not a valid SSID password"},
		{&Validator::validateWifiNetwork, "password", std::string(65, 'a'), "Not a valid SSID password"},
		{&Validator::validateWirelessStaticIP, "ssid", "Lab Net", "Not a valid SSID"},
		{&Validator::validateIPtoMAC, "mac", "00:11:22:33:44:5", "Not a valid MAC"},
		{&Validator::validateIPtoMAC, "mac", "00:11:22:33:44:55:66", "Not a valid MAC"},
		{&Validator::validateIPtoMAC, "mac", "AA:bb:CC:dd:EE:ff", ""},
		// Group addresses, the broadcast address among them, are no client's own.
		{&Validator::validateIPtoMAC, "mac", "ff:ff:ff:ff:ff:ff", "Not a valid MAC"},
		{&Validator::validateIPtoMAC, "mac", "01:00:5e:00:00:01", "Not a valid MAC"},
		{&Validator::validatePortForward, "from-port", "65536", "Not a valid HTTP port"},
		{&Validator::validatePortForward, "to-port", "0", "Not a valid HTTP port"},
		{&Validator::validateNtpSetup, "time-zone", "Europe/Berlin", ""},
		{&Validator::validateNtpSetup, "time-zone", "UTC", ""},
		{&Validator::validateNtpSetup, "time-zone", "Etc/UTC", ""},
		{&Validator::validateNtpSetup, "time-zone", "Europe/Kiev", ""},
		{&Validator::validateNtpSetup, "time-zone", "America/Argentina/Salta", ""},
		{&Validator::validateNtpSetup, "time-zone", "right/Europe/Berlin", "Not a valid time zone"},
		{&Validator::validateNtpSetup, "time-zone", "Europe/Nowhere", "Not a valid time zone"},
		{&Validator::validateNtpSetup, "time-zone", "../../etc/passwd", "Not a valid time zone"},
		{&Validator::validateNtpSetup, "candidate2", "pool_ntp.org", "Not a valid server (candidate2)"},
		{&Validator::validateNtpSetup, "candidate3", "", ""},
		{&Validator::validateNtpSetup, "enabled", "2", "Not a valid boolean value (0 or 1)"},
		{&Validator::validateCurrentDateTime, "current-local-date-time", "2015-2-21 17:00:00", ""},
		{&Validator::validateCurrentDateTime, "current-utc-date-time", "2015-2-21T17:00:00",
			"Not a valid date time (e.g. 2015-2-21 17:00:00)"},
		{&Validator::validateCurrentDateTime, "object-identifier", "anything", "No such property"},
	});
}

// Checks the yes-or-no answer and the normal form together, so that the two functions can't drift
// apart on what they take as a moment. Month, day and time parts may lack their leading zero, and
// extra blanks around or between date and time are dropped: "  2015-02-21   7:5:9 " becomes
// "2015-02-21 07:05:09".
TEST(NetworkingValidator, TheClockTakesOnlyRealMomentsInTheWrittenForm)
{
	const struct
	{
		const char* text;
		// 29 February is accepted for 2016, a leap year, and refused for 2015, so the day is
		// checked against the calendar and not just against 31. The last second of 1969 is refused
		// too, as it lies before the Unix epoch.
		const char* normal; ///< "" when refused
	} cases[] = {
		{"2015-2-21 17:00:00", "2015-02-21 17:00:00"},
		{"  2015-02-21   7:5:9 ", "2015-02-21 07:05:09"},
		{"2016-2-29 23:59:59", "2016-02-29 23:59:59"},
		{"2015-2-29 10:00:00", ""},
		{"2015-13-1 10:00:00", ""},
		{"2015-2-21 24:00:00", ""},
		{"2015-2-21 17:60:00", ""},
		{"2015-2-21", ""},
		{"2015-2-21 17:00", ""},
		{"2015/2/21 17:00:00", ""},
		{"1969-12-31 23:59:59", ""},
		{"2015-2-21 -1:00:00", ""},
		{"2015-2-21 17:00:00 --set=x", ""},
		{"2015-02-21T17:00:00+01:00", ""},
	};
	for (const auto& c: cases)
	{
		// The first character of an empty C string is its terminating zero, so this expects true
		// exactly for the rows that have a normal form.
		EXPECT_EQ(Validator::validateDateTime(c.text), *c.normal != 0) << c.text;
		// For a refused text the normal form must be empty, not a partly corrected date.
		EXPECT_EQ(Validator::normalDateTime(c.text), c.normal) << c.text;
	}
}

// The start address is a position within the router's subnet, and the range ends at start + count
// - 1. With start 100, a count of 155 ends at 254, the last usable address of this subnet; 156
// would end at 255, the broadcast address.
TEST(NetworkingValidator, ADHCPRangeMustLieInsideTheRoutersSubnet)
{
	NetworkingRouterSetup sound;
	NetworkingRouterSetup::Properties& p = sound.properties;
	p.routerIp = "192.168.10.1";
	p.subnetMask = "255.255.255.0";
	p.lanInterface = "ETHERNET";
	p.dhcpStartAddress = 100;
	p.dhcpMaxClients = 50;
	// Only the first DNS server is set: the second may stay empty, but once given it has to be an
	// address.
	p.dhcpDns1 = "8.8.8.8";
	using P = NetworkingRouterSetup::Properties;
	expectWhole<NetworkingRouterSetup>(sound, &Validator::validateRouterSetup, {
		{"sound", [](P&) {}, ""},
		{"last address 254", [](P& r) { r.dhcpMaxClients = 155; }, ""},
		{"range onto the broadcast address", [](P& r) { r.dhcpMaxClients = 156; },
			"Not a valid max client count for DHCP"},
		{"no address at all", [](P& r) { r.dhcpMaxClients = 0; }, "Not a valid max client count for DHCP"},
		{"a huge count", [](P& r) { r.dhcpMaxClients = 2147483647; }, "Not a valid max client count for DHCP"},
		{"start on the network address", [](P& r) { r.dhcpStartAddress = 0; }, "Not a valid start address for DHCP"},
		{"start past the subnet", [](P& r) { r.dhcpStartAddress = 256; }, "Not a valid start address for DHCP"},
		{"range outside a smaller subnet", [](P& r) { r.subnetMask = "255.255.255.128"; },
			"Not a valid max client count for DHCP"},
		{"router address", [](P& r) { r.routerIp = "192.168.10"; }, "Not a valid IP (router)"},
		{"second DNS server left out", [](P& r) { r.dhcpDns2 = ""; }, ""},
		{"second DNS server wrong", [](P& r) { r.dhcpDns2 = "8.8.4"; }, "Not a valid IP (dns2)"},
		{"negative lease time", [](P& r) { r.dhcpLeaseTime = -1; }, "Not a valid lease time for DHCP"},
		{"lower-case interface", [](P& r) { r.lanInterface = "ethernet"; },
			"Not a valid LAN interface (ETHERNET, ETHERNET2 or WIRELESS)"},
	});
}

// Whether a field is right depends here on another one: the pass phrase on secure, and the channel
// on the hardware mode.
TEST(NetworkingValidator, AnAccessPointMustBeOneTheRadioStartsWith)
{
	NetworkingAPSetup sound;
	sound.properties.ssid = "TovakAP";
	// Mode g is the 2.4 GHz band, which is why channel 36 is refused until a row switches the mode
	// to a as well.
	sound.properties.hardwareMode = "g";
	sound.properties.channel = 6;
	sound.properties.secure = 1;
	sound.properties.password = "secret-pass";
	using P = NetworkingAPSetup::Properties;
	// An empty pass phrase is refused with secure 1 and accepted with secure 0. Seven characters
	// are one short of the minimum of eight that WPA sets for a pass phrase. The 5 GHz row has to
	// change mode and channel together, since channel 36 alone fails on the sound setting's mode
	// g.
	expectWhole<NetworkingAPSetup>(sound, &Validator::validateAccessPointSetup, {
		{"sound", [](P&) {}, ""},
		{"secured without pass phrase", [](P& a) { a.password.clear(); }, "Not a valid SSID password"},
		{"pass phrase of seven", [](P& a) { a.password = "1234567"; }, "Not a valid SSID password"},
		{"open without pass phrase", [](P& a) { a.secure = 0; a.password.clear(); }, ""},
		{"secure 2", [](P& a) { a.secure = 2; }, "Not a valid SSID type (open=0 or secure=1)"},
		{"empty name", [](P& a) { a.ssid.clear(); }, "Not a valid SSID"},
		{"a blank inside the name, which hostapd reads to the line's end", [](P& a) { a.ssid = "Tovak AP"; }, ""},
		{"a blank before the name, which the file's reader would trim", [](P& a) { a.ssid = " Tovak"; }, "Not a valid SSID"},
		{"channel 14 on 2.4 GHz", [](P& a) { a.channel = 14; }, ""},
		{"channel 36 on 2.4 GHz", [](P& a) { a.channel = 36; }, "Not a valid SSID channel"},
		{"channel 36 on 5 GHz", [](P& a) { a.hardwareMode = "a"; a.channel = 36; }, ""},
		{"channel 0", [](P& a) { a.channel = 0; }, "Not a valid SSID channel"},
	});
}

// Covers rules that no single property can show: an empty server or zone may be harmless alone,
// yet leave the setting as a whole unusable.
TEST(NetworkingValidator, SettingsWrittenWholeKeepWhatTheBoardNeeds)
{
	NTPSetup time;
	time.properties.timeZone = "Europe/Berlin";
	time.properties.candidate1 = "0.pool.ntp.org";
	using T = NTPSetup::Properties;
	// One server in any of the rows' places is enough: candidate3 alone passes with candidate1
	// empty. When there is none, the refusal names candidate1, although no particular field is at
	// fault.
	expectWhole<NTPSetup>(time, &Validator::validateNtpSetup, {
		{"sound", [](T&) {}, ""},
		{"servers only further down", [](T& t) { t.candidate1.clear(); t.candidate3 = "10.0.0.1"; }, ""},
		{"no server", [](T& t) { t.candidate1.clear(); }, "Not a valid server (candidate1)"},
		{"no zone", [](T& t) { t.timeZone.clear(); }, "Not a valid time zone"},
		{"zone of three parts", [](T& t) { t.timeZone = "America/Argentina/Salta"; }, ""},
		{"blank in a server", [](T& t) { t.candidate4 = "ntp server"; }, "Not a valid server (candidate4)"},
	});

	NetworkingDDNSService ddns;
	// The sound setting is enabled because an empty server is refused only then; the row that
	// resets the whole record to its defaults is accepted.
	ddns.properties.enabled = true;
	ddns.properties.hostName = "board";
	ddns.properties.zoneName = "example.org";
	ddns.properties.server = "ns1.example.org";
	ddns.properties.serviceProvider = 2;
	using D = NetworkingDDNSService::Properties;
	// Providers run from 0 to 3, and the rows with 4 and -1 lie just outside both ends.
	expectWhole<NetworkingDDNSService>(ddns, &Validator::validateDDNSService, {
		{"sound", [](D&) {}, ""},
		{"enabled without a server", [](D& d) { d.server.clear(); }, "Not a valid server"},
		{"disabled and empty", [](D& d) { d = D(); }, ""},
		{"provider 4", [](D& d) { d.serviceProvider = 4; }, "Not a valid service provider (0,1,2 or 3)"},
		{"negative provider", [](D& d) { d.serviceProvider = -1; }, "Not a valid service provider (0,1,2 or 3)"},
	});

	NetworkingPortForward rule;
	rule.properties.fromPort = 8080;
	rule.properties.ip = "192.168.10.20";
	rule.properties.toPort = 80;
	using F = NetworkingPortForward::Properties;
	// The whole check adds "(from)" or "(to)" to its port message, since it sees both ports at
	// once; the check of a single property leaves that out.
	expectWhole<NetworkingPortForward>(rule, &Validator::validatePortForward, {
		{"sound", [](F&) {}, ""},
		{"from-port 65536", [](F& f) { f.fromPort = 65536; }, "Not a valid HTTP port (from)"},
		{"to-port 0", [](F& f) { f.toPort = 0; }, "Not a valid HTTP port (to)"},
		{"address", [](F& f) { f.ip = "192.168.10.x"; }, "Not a valid IP"},
	});

	// Left at its defaults on purpose: a setting that names no DNS server is accepted.
	NetworkingDNSsetting dns;
	using N = NetworkingDNSsetting::Properties;
	// The servers stand in one text, separated by one or more blanks, and IPv4 and IPv6 addresses
	// may be mixed. A line break does not count as a separator, so the text can't run on into a
	// second line.
	expectWhole<NetworkingDNSsetting>(dns, &Validator::validateDNSSetting, {
		{"none", [](N&) {}, ""},
		{"two servers", [](N& n) { n.dns = "8.8.8.8  2001:4860:4860::8888"; }, ""},
		{"a name", [](N& n) { n.dns = "dns.google"; }, "Not a valid IP"},
		{"a second line", [](N& n) { n.dns = "8.8.8.8\noptions ndots:15"; }, "Not a valid IP"},
	});
}
