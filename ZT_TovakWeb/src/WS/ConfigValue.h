//
// ConfigValue.h
//
// The checks of the values that are written into the board's configuration files, one per kind of
// field, shared by the file layer and the REST validator.
//

#ifndef ZT_TovakWeb_ConfigValue_INCLUDED
#define ZT_TovakWeb_ConfigValue_INCLUDED

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ZT {
namespace TovakWeb {

class ConfigValue
	/// One check per kind of field that reaches a file of the board. Each kind has two forms:
	///
	///   - isKind(value): true when the value is of the kind. Never throws, never logs; this is the
	///     form the REST validator builds its checks on, so that a request and the file layer
	///     agree on what a field may hold.
	///   - requireKind(property, value): throws Poco::InvalidArgumentException naming the property
	///     (never the value, which may be a secret) when isKind() refuses. The file models call
	///     this form before any file is touched, whoever the caller is.
	///
	/// The checks are strict and do not normalise: no blanks around a value, no sign or thousands
	/// separator in a number, no control character anywhere (a line break would add a directive
	/// to a file). Bounds are those of the programs that read the files on the board
	/// (wpa_supplicant, hostapd, udhcpd, ifupdown, the resolver, the time-zone database), so that
	/// nothing is written that one of them then refuses.
{
public:
	static bool hasControlCharacter(const std::string& value);
		/// True when the value holds a byte below 0x20 or 0x7f, or in UTF-8 a C1 control (U+0080 to U+009F) or
		/// the line or paragraph separator (U+2028, U+2029).

	static bool isIPv4(const std::string& value);
		/// Dotted-quad form: four non-empty decimal parts of 0 to 255 joined by ".", nothing else.
		/// A part with a leading zero ("010") is refused, since the C library reads it as octal.

	static bool isNetmask(const std::string& value);
		/// An IPv4 address whose bits are ones followed by zeros (255.255.255.0, 255.255.0.0), at least
		/// one of each: 0.0.0.0 and 255.255.255.255 mask no network.

	static bool isMAC(const std::string& value);
		/// Exactly six pairs of hexadecimal digits joined by ":" (either letter case).

	static bool isUnsigned(const std::string& value, std::uint64_t maximum = UINT64_MAX);
		/// Decimal digits only (no sign, blank or separator), at most maximum.

	static bool isSigned(const std::string& value, std::int64_t minimum, std::int64_t maximum);
		/// Decimal digits with an optional leading "-", between the bounds.

	static bool isHostName(const std::string& value);
		/// A DNS name: labels of 1 to 63 letters, digits and "-", joined by ".", none beginning or
		/// ending with "-", at most 253 characters. A dotted-quad IPv4 address is one. A name can
		/// therefore never be read as an option ("-x") by the program that is given it.

	static bool isDNSServer(const std::string& value);
		/// A name server as the resolver takes it: an IPv4 address in dotted-quad form or an IPv6
		/// address. Names are refused: the resolver needs an address to reach a name server.

	static bool isPassphrase(const std::string& value);
		/// A WPA passphrase: 8 to 63 printable ASCII characters (0x20 to 0x7e), as wpa_supplicant
		/// and hostapd require.

	static bool isPSK(const std::string& value);
		/// What wpa_supplicant takes as a network's key: a passphrase, or the pre-shared key itself
		/// as 64 hexadecimal digits (written without quotes).

	static bool isSSID(const std::string& value);
		/// A network name: 1 to 32 bytes without control characters.

	static bool isZone(const std::string& value);
		/// A time zone: "UTC" or a name listed in the zone table of the time-zone database (zone.tab)
		/// or in the database's index of its zones and links (tzdata.zi: "Etc/UTC", "Europe/Kiev"),
		/// whose file in the database is a regular file holding compiled zone data.

	static bool isWord(const std::string& value);
		/// One word of printable characters: no white space, no control character, and none of
		/// the characters that end a field or start a comment or a shell expansion:
		/// " ' = # \ ` $.

	static bool isSpacedWord(const std::string& value);
		/// Words of isWord() joined by blanks, neither beginning nor ending with one: a value that a
		/// file split only at "=" and trimmed reads back whole.

	static const std::size_t MAX_SERVICE_PASSWORD;
		/// The longest password of a provider's login (dynamic DNS, modem) that the board keeps: pppd's
		/// secrets end at 255 characters, and so do the login names here.

	static bool isServicePassword(const std::string& value);
		/// A provider's password: up to MAX_SERVICE_PASSWORD characters, none of them a control character.

	static bool isPhoneNumber(const std::string& value);
		/// Digits and "*", "#", "+" (a dial string such as *99#); the empty text too.

	static bool isPIN(const std::string& value);
		/// A SIM PIN: 4 to 8 digits.

	static bool isAPN(const std::string& value);
		/// An access point name: labels of letters, digits and "-" joined by ".", at most 100
		/// characters.

	static bool isUserName(const std::string& value);
		/// A user name of a service: 1 to 255 printable ASCII characters, no blank.

	static bool isHostIn(const std::string& ip, const std::string& routerIp, const std::string& netmask);
		/// The address is one of the hosts of the router's subnet: neither its network nor its broadcast
		/// address.

	static bool isDHCPRange(const std::string& routerIp, const std::string& netmask, std::int64_t first,
		std::int64_t last);
		/// True when the addresses from the network of routerIp with last part first up to last
		/// part last form a range of host addresses inside the subnet of routerIp and netmask: the
		/// last parts 0 to 255, first at most last, neither the subnet's own address nor its
		/// broadcast address, and none outside the subnet.

	static void requireIPv4(const std::string& property, const std::string& value, bool allowEmpty = false);
	static void requireNetmask(const std::string& property, const std::string& value);
	static void requireMAC(const std::string& property, const std::string& value);
	static void requireNumber(const std::string& property, const std::string& value, long minimum, long maximum);
		/// isSigned() between the bounds (isUnsigned() when minimum is not negative).
	static void requireHostName(const std::string& property, const std::string& value, bool allowEmpty);
	static void requireDNSServer(const std::string& property, const std::string& value);
	static void requirePassphrase(const std::string& property, const std::string& value);
	static void requireSSID(const std::string& property, const std::string& value);
	static void requireZone(const std::string& property, const std::string& value);
	static void requireWord(const std::string& property, const std::string& value, bool allowEmpty);
	static void requirePhoneNumber(const std::string& property, const std::string& value);
	static void requireAPN(const std::string& property, const std::string& value, bool allowEmpty);
	static void requireUserName(const std::string& property, const std::string& value, bool allowEmpty);
	static void requireServicePassword(const std::string& property, const std::string& value);
		/// Any text without control characters (a value that is shell-quoted when written).
	static void requireDHCPRange(const std::string& routerIp, const std::string& netmask, std::int64_t first,
		std::int64_t last);
		/// Throws for "dhcp-start-address" or "dhcp-max-clients" when isDHCPRange() refuses.

	static void requireOneOf(const std::string& property, const std::string& value,
		std::initializer_list<const char*> allowed);
		/// Exactly one of the allowed texts.

	static void refuse(const std::string& property, const std::string& value);
		/// Throws for the property. The message names the property alone, never the value, which
		/// may be a secret.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_ConfigValue_INCLUDED
