// The field checks of the board's configuration files, which the file layer and the REST validator share:
// each kind accepts what the program reading the file takes and nothing that would change the file's form.

#include "WS/ConfigValue.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::TovakWeb::ConfigValue;

namespace
{

// One row of the table: text goes to check, and the answer must equal accepted. The check is a
// plain function pointer taking a single string, so a check that needs more, such as bounds or a
// router address, comes in through a small adapter below that fixes the other arguments.
struct Case
{
	// Only labels a failing row; it does not choose the check. The rows for port and unsigned64
	// share one kind although their bounds differ.
	const char* kind;
	bool (*check)(const std::string&);
	// A std::string rather than a C string, so that a row can carry a NUL in the middle:
	// std::string("a\0b", 3) keeps all three characters, where a plain literal would end after the
	// "a".
	std::string text;
	bool accepted;
};

bool ipv4(const std::string& text) { return ConfigValue::isIPv4(text); }
bool netmask(const std::string& text) { return ConfigValue::isNetmask(text); }
bool mac(const std::string& text) { return ConfigValue::isMAC(text); }
// The bound itself belongs to the range: 65535 passes and 65536 is refused.
bool port(const std::string& text) { return ConfigValue::isUnsigned(text, 65535); }
// Without a bound the limit is that of 64 bits. The table holds both sides of it:
// 18446744073709551615 passes, and the next number must be refused as an overflow instead of
// wrapping round to 0.
bool unsigned64(const std::string& text) { return ConfigValue::isUnsigned(text); }
bool priority(const std::string& text) { return ConfigValue::isSigned(text, -1000, 1000); }
bool host(const std::string& text) { return ConfigValue::isHostName(text); }
bool dns(const std::string& text) { return ConfigValue::isDNSServer(text); }
bool passphrase(const std::string& text) { return ConfigValue::isPassphrase(text); }
bool ssid(const std::string& text) { return ConfigValue::isSSID(text); }
bool word(const std::string& text) { return ConfigValue::isWord(text); }
bool pin(const std::string& text) { return ConfigValue::isPIN(text); }
bool apn(const std::string& text) { return ConfigValue::isAPN(text); }
bool user(const std::string& text) { return ConfigValue::isUserName(text); }
// Turned round, because hasControlCharacter reports the bad case while accepted in the table means
// a good text.
bool oneLine(const std::string& text) { return !ConfigValue::hasControlCharacter(text); }
bool psk(const std::string& text) { return ConfigValue::isPSK(text); }
bool spacedWord(const std::string& text) { return ConfigValue::isSpacedWord(text); }
bool servicePassword(const std::string& text) { return ConfigValue::isServicePassword(text); }
bool hostOfRouter(const std::string& text) { return ConfigValue::isHostIn(text, "192.168.10.1", "255.255.255.0"); }

TEST(ConfigValue, EachKindTakesItsOwnFormAndNothingElse)
{
	// Most rows sit next to a limit: 63 and 64 characters for a passphrase, 32 and 33 for an SSID,
	// 64 for a label of a host name. A 64-character PSK must be hexadecimal, so 64 times "g"
	// fails, and so do 63 hexadecimal digits with a line feed as the 64th character. The one-line
	// check has to judge decoded characters, not bytes: the euro sign contains the byte 82, which
	// as a character of its own would be a C1 control, and is still accepted.
	const std::vector<Case> cases = {
		{"ipv4", ipv4, "192.168.10.1", true},
		{"ipv4", ipv4, "0.0.0.0", true},
		{"ipv4", ipv4, "255.255.255.255", true},
		{"ipv4", ipv4, "192.168.10", false},
		{"ipv4", ipv4, "192.168..10.1", false},
		{"ipv4", ipv4, "192.168.10.1.", false},
		{"ipv4", ipv4, " 192.168.10.1", false},
		{"ipv4", ipv4, "192.168.10.256", false},
		{"ipv4", ipv4, "192.168.10.-1", false},
		{"ipv4", ipv4, "192.168.010.1", false},   // octal to the C library
		{"ipv4", ipv4, "192.168.10.1\n", false},
		{"ipv4", ipv4, "4294967295.0.0.1", false},
		{"ipv4", ipv4, "", false},
		{"netmask", netmask, "255.255.255.0", true},
		{"netmask", netmask, "255.255.252.0", true},
		{"netmask", netmask, "255.0.255.0", false},
		// No mask and a single host's mask name no network.
		{"netmask", netmask, "0.0.0.0", false},
		{"netmask", netmask, "255.255.255.255", false},
		{"netmask", netmask, "128.0.0.0", true},
		{"netmask", netmask, "255.255.255.252", true},
		{"mac", mac, "00:11:22:aa:BB:ff", true},
		{"mac", mac, "00:11:22:aa:bb", false},
		{"mac", mac, "00:11:22:aa:bb:fg", false},
		{"mac", mac, "0011:22:aa:bb:ff:0", false},
		{"mac", mac, "00-11-22-aa-bb-ff", false},
		{"unsigned", port, "65535", true},
		{"unsigned", port, "65536", false},
		{"unsigned", port, "+1", false},
		{"unsigned", port, "1,000", false},
		{"unsigned", port, " 80", false},
		{"unsigned", port, "", false},
		{"unsigned", unsigned64, "18446744073709551615", true},
		{"unsigned", unsigned64, "18446744073709551616", false},
		{"signed", priority, "-1000", true},
		{"signed", priority, "1001", false},
		{"signed", priority, "--1", false},
		{"host name", host, "pool.ntp.example.org", true},
		{"host name", host, "192.168.10.1", true},
		{"host name", host, "-x", false},
		{"host name", host, "a..b", false},
		{"host name", host, "name.", false},
		{"host name", host, "bad-.example", false},
		{"host name", host, "a;reboot", false},
		{"host name", host, std::string("a\0b", 3), false},
		{"host name", host, std::string(64, 'a') + ".org", false},
		{"dns server", dns, "8.8.8.8", true},
		{"dns server", dns, "2001:4860:4860::8888", true},
		{"dns server", dns, "example.com", false},
		{"dns server", dns, "-x", false},
		{"dns server", dns, "", false},
		{"dns server", dns, "8.8.8.8 1.1.1.1", false},
		{"passphrase", passphrase, "12345678", true},
		{"passphrase", passphrase, std::string(63, 'p'), true},
		{"passphrase", passphrase, "a=b c\"d'e", true},
		{"passphrase", passphrase, "abc", false},
		{"passphrase", passphrase, std::string(64, 'p'), false},
		{"passphrase", passphrase, "pass\nword", false},
		{"passphrase", passphrase, "passw\xc3\xb6rd", false},
		{"ssid", ssid, "Office", true},
		{"ssid", ssid, std::string(32, 's'), true},
		{"ssid", ssid, " a=b ", true},
		{"ssid", ssid, std::string(33, 's'), false},
		{"ssid", ssid, "", false},
		{"ssid", ssid, "net\nwork", false},
		{"word", word, "internet.example", true},
		{"word", word, "a b", false},
		{"word", word, "$(reboot)", false},
		{"pin", pin, "1234", true},
		{"pin", pin, "123", false},
		{"pin", pin, "12a4", false},
		{"apn", apn, "internet.provider.example", true},
		{"apn", apn, "web;reboot", false},
		{"user", user, "admin@example.org", true},
		{"user", user, "ad min", false},
		// The C1 controls and Unicode's line separators break a line as a line feed does.
		{"one line", oneLine, "Ren\xC3\xA9 \xE2\x82\xAC", true},
		{"one line", oneLine, "a\tb", false},
		{"one line", oneLine, "a\x7F", false},
		{"one line", oneLine, "adm\xC2\x85in", false},
		{"one line", oneLine, "adm\xC2\x9Fin", false},
		{"one line", oneLine, "adm\xE2\x80\xA8in", false},
		{"one line", oneLine, "adm\xE2\x80\xA9in", false},
		{"psk", psk, "12345678", true},
		{"psk", psk, "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF", true},
		{"psk", psk, std::string(64, 'g'), false},
		{"psk", psk, std::string(63, 'a') + "\n", false},
		{"spaced word", spacedWord, "Tovak Lab 2", true},
		{"spaced word", spacedWord, " lead", false},
		{"spaced word", spacedWord, "trail ", false},
		{"spaced word", spacedWord, "a=b c", false},
		{"service password", servicePassword, "", true},
		{"service password", servicePassword, std::string(255, 'p'), true},
		{"service password", servicePassword, std::string(256, 'p'), false},
		{"service password", servicePassword, "pass\nword", false},
		{"host of the router's subnet", hostOfRouter, "192.168.10.254", true},
		{"host of the router's subnet", hostOfRouter, "192.168.10.0", false},
		{"host of the router's subnet", hostOfRouter, "192.168.10.255", false},
		{"host of the router's subnet", hostOfRouter, "192.168.11.5", false},
	};
	// EXPECT_EQ lets the loop go on after a wrong row, so one run reports all rows that fail, each
	// with its kind and text.
	for (const Case& c: cases)
		EXPECT_EQ(c.check(c.text), c.accepted) << c.kind << " \"" << c.text << "\"";
}

TEST(ConfigValue, ADHCPRangeStaysInsideTheSubnetAmongItsHostAddresses)
{
	// One call of isDHCPRange with the answer it must give. Router and mask together fix the
	// subnet; first and last are numbers within it.
	struct Range
	{
		const char* router;
		const char* mask;
		// Plain ints, so that a row can hold values no address byte could, such as 354 or -1. The
		// check must compare them at full width: cut to eight bits, 354 would turn into 98.
		int first;
		int last;
		bool accepted;
	};
	const std::vector<Range> ranges = {
		{"192.168.10.1", "255.255.255.0", 100, 149, true},
		{"192.168.10.1", "255.255.255.0", 1, 254, true},
		{"192.168.10.1", "255.255.255.0", 100, 354, false},
		{"192.168.7.1", "255.255.255.0", 0, 10, false},      // the subnet's own address
		{"192.168.7.1", "255.255.255.0", 0, -1, false},
		{"192.168.7.1", "255.255.255.0", 200, 255, false},   // the broadcast address
		{"192.168.7.1", "255.255.255.0", 150, 100, false},
		{"192.168.7.1", "255.255.255.128", 100, 140, false}, // leaves 192.168.7.0/25
		{"192.168.7.1", "255.255.255.128", 10, 120, true},
		{"192.168.7.1", "255.0.255.0", 10, 20, false},
		{"192.168.7", "255.255.255.0", 10, 20, false},
	};
	for (const Range& r: ranges)
		EXPECT_EQ(ConfigValue::isDHCPRange(r.router, r.mask, r.first, r.last), r.accepted)
			<< r.router << "/" << r.mask << " " << r.first << "-" << r.last;
}

TEST(ConfigValue, ARefusalNamesThePropertyButNeverTheValue)
{
	// A try block instead of EXPECT_THROW, because the text of the exception is examined as well
	// as its type.
	try
	{
		ConfigValue::requirePassphrase("password", "abc");
		// Reached only if nothing was thrown. FAIL leaves the test function at once, so the checks
		// after the try block are then not run.
		FAIL() << "a passphrase of three characters passed";
	}
	catch (const Poco::InvalidArgumentException& e)
	{
		EXPECT_NE(e.displayText().find("password"), std::string::npos);
		// The refused value must not turn up in the message, since error texts travel on to places
		// where a password has no business. The value "abc" is no part of the property name, so
		// finding it could only mean that the value was copied.
		EXPECT_EQ(e.displayText().find("abc"), std::string::npos);
	}
	// The same range that isDHCPRange answers with false in the table above; the require form
	// turns that answer into an exception.
	EXPECT_THROW(ConfigValue::requireDHCPRange("192.168.10.1", "255.255.255.0", 100, 354), Poco::InvalidArgumentException);
	EXPECT_NO_THROW(ConfigValue::requireIPv4("dhcp-dns2", "", true));
}

} // namespace
