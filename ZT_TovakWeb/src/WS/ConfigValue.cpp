//
// ConfigValue.cpp
//

#include "WS/ConfigValue.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace ZT {
namespace TovakWeb {

// Counted in octets, not characters.
const std::size_t ConfigValue::MAX_SERVICE_PASSWORD = 255;

namespace
{
	// Ends in a slash because isZone appends the zone name to it directly.
	const char* const ZONEINFO = "/usr/share/zoneinfo/";
	const char* const ZONE_INDEX = "/usr/share/zoneinfo/tzdata.zi";

	// Refuses the empty text, signs and blanks, which strtoul() and strtoll() would let pass; the
	// parsers below rely on that.
	bool isDigits(const std::string& text)
	{
		if (text.empty())
			return false;
		for (char c: text)
		{
			if (c < '0' || c > '9')
				return false;
		}
		return true;
	}

	bool parseIPv4(const std::string& value, std::uint32_t& address)
	{
		address = 0;
		std::string::size_type start = 0;
		for (int part = 0; part < 4; ++part)
		{
			std::string::size_type end = value.find('.', start);
			// A dot must follow the first three parts and must not follow the fourth, so "1.2.3"
			// and "1.2.3.4.5" both fail.
			if ((part < 3) != (end != std::string::npos))
				return false;
			std::string piece = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
			// Leading zeros are refused because some parsers read "010" as octal 8.
			if (!isDigits(piece) || piece.size() > 3 || (piece.size() > 1 && piece[0] == '0'))
				return false;
			unsigned long number = std::strtoul(piece.c_str(), nullptr, 10);
			if (number > 255)
				return false;
			address = (address << 8) | static_cast<std::uint32_t>(number);
			start = end + 1;
		}
		return true;
	}

	bool isOneOf(char c, const char* set)
		/// strchr() alone would find the terminating NUL.
	{
		return c != '\0' && std::strchr(set, c) != nullptr;
	}

	// True for an empty text, so callers that need a value must test for that themselves.
	bool allOf(const std::string& value, const char* extra)
	{
		for (char c: value)
		{
			if (!std::isalnum(static_cast<unsigned char>(c)) && !isOneOf(c, extra))
				return false;
		}
		return true;
	}

	bool isLabelList(const std::string& value, std::size_t maximum)
		/// Labels of letters, digits and "-" joined by ".", none empty, none beginning or ending
		/// with "-".
	{
		if (value.empty() || value.size() > maximum || !allOf(value, ".-"))
			return false;
		std::string::size_type start = 0;
		for (;;)
		{
			std::string::size_type end = value.find('.', start);
			std::string label = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
			// 63 octets is the longest label DNS allows.
			if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
				return false;
			if (end == std::string::npos)
				return true;
			start = end + 1;
		}
	}

	bool isListedZone(const std::string& zone)
		/// Listed in the zone table (country, coordinates, name, comments: separated by tabs) or, with
		/// the links that keep old names ("Europe/Kiev") and the zones of no country ("Etc/UTC"), in the
		/// database's own index, whose lines "Z name ..." and "L target name" name every zone it holds.
	{
		std::ifstream table(SystemFiles::path(ConstNwSrvLinuxFiles::TIMEZONES));
		for (std::string line; std::getline(table, line);)
		{
			if (line.empty() || line[0] == '#')
				continue;
			std::string::size_type first = line.find('\t');
			// A line without two tabs has no name column; a missing first tab is carried through
			// as npos.
			std::string::size_type second = first == std::string::npos ? first : line.find('\t', first + 1);
			if (second == std::string::npos)
				continue;
			std::string::size_type third = line.find('\t', second + 1);
			// In "CZ", "+5005+01426", "Europe/Prague" the name is the third column; without a
			// third tab it runs to the end of the line.
			if (line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1) == zone)
				return true;
		}
		std::ifstream index(SystemFiles::path(ZONE_INDEX));
		for (std::string line; std::getline(index, line);)
		{
			if (line.size() < 2 || (line[0] != 'Z' && line[0] != 'L') || line[1] != ' ')
				continue;
			std::istringstream words(line.substr(2));
			std::string name;
			// For a zone line the first word is the name. A link line such as "L Europe/Kyiv
			// Europe/Kiev" has the target first, so the second word replaces it.
			words >> name;
			if (line[0] == 'L')
				words >> name;
			if (name == zone)
				return true;
		}
		return false;
	}

	// Resolves links and relative parts; empty when the path does not exist or cannot be resolved.
	std::string realPath(const std::string& path)
	{
		char resolved[PATH_MAX];
		return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
	}
}


bool ConfigValue::hasControlCharacter(const std::string& value)
{
	for (std::size_t i = 0; i < value.size(); ++i)
	{
		const unsigned char u = static_cast<unsigned char>(value[i]);
		if (u < 0x20 || u == 0x7f)
			return true;
		// In UTF-8: the C1 controls U+0080 to U+009F (NEL among them), and the line and paragraph separators
		// U+2028 and U+2029, which break a line as a line feed does.
		const unsigned char next = i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) : 0;
		const unsigned char third = i + 2 < value.size() ? static_cast<unsigned char>(value[i + 2]) : 0;
		// C2 85 (NEL) and E2 80 A8 (U+2028) match, C3 A9 (a letter with an accent) does not.
		// Octets beyond the end count as 0 and match nothing.
		if ((u == 0xC2 && next >= 0x80 && next <= 0x9F) || (u == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)))
			return true;
	}
	return false;
}


bool ConfigValue::isIPv4(const std::string& value)
{
	std::uint32_t address;
	return parseIPv4(value, address);
}


bool ConfigValue::isNetmask(const std::string& value)
{
	std::uint32_t mask;
	if (!parseIPv4(value, mask))
		return false;
	// Contiguous ones from the top; no mask at all (/0) and a single host (/32) name no network that an
	// interface or a DHCP range could serve.
	std::uint32_t inverted = ~mask;
	return mask != 0 && inverted != 0 && (inverted & (inverted + 1)) == 0;
}


// Twelve hexadecimal digits in pairs, with a colon at each third place; the form with "-" is
// refused.
bool ConfigValue::isMAC(const std::string& value)
{
	if (value.size() != 17)
		return false;
	for (std::size_t i = 0; i < value.size(); ++i)
	{
		bool ok = i % 3 == 2 ? value[i] == ':' : std::isxdigit(static_cast<unsigned char>(value[i])) != 0;
		if (!ok)
			return false;
	}
	return true;
}


// Leading zeros are accepted; a sign is not.
bool ConfigValue::isUnsigned(const std::string& value, std::uint64_t maximum)
{
	if (!isDigits(value))
		return false;
	std::uint64_t number = 0;
	for (char c: value)
	{
		std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
		// Tested before multiplying, as the product would wrap silently. For 18446744073709551616,
		// one above the highest value, the last step compares 1844674407370955161 with
		// 1844674407370955160 and refuses.
		if (number > (UINT64_MAX - digit) / 10)
			return false;
		number = number * 10 + digit;
	}
	return number <= maximum;
}


// Accepts one leading "-" but no "+". The digits are held to INT64_MAX first, so neither strtoll()
// nor the negation can overflow; INT64_MIN itself is therefore out of reach.
bool ConfigValue::isSigned(const std::string& value, std::int64_t minimum, std::int64_t maximum)
{
	const bool negative = !value.empty() && value[0] == '-';
	const std::string digits = negative ? value.substr(1) : value;
	if (!isUnsigned(digits, static_cast<std::uint64_t>(INT64_MAX)))
		return false;
	std::int64_t number = std::strtoll(digits.c_str(), nullptr, 10);
	if (negative)
		number = -number;
	return number >= minimum && number <= maximum;
}


// 253 is the longest host name DNS allows in text form. An underscore is refused, since labels
// take just letters, digits and "-".
bool ConfigValue::isHostName(const std::string& value)
{
	return isLabelList(value, 253);
}


bool ConfigValue::isDNSServer(const std::string& value)
{
	if (isIPv4(value))
		return true;
	if (value.empty() || value.find(':') == std::string::npos || !allOf(value, ":."))
		return false;
	unsigned char address[16];
	return ::inet_pton(AF_INET6, value.c_str(), address) == 1;
}


// The length range is that of a WPA passphrase, in printable ASCII with spaces allowed.
bool ConfigValue::isPassphrase(const std::string& value)
{
	if (value.size() < 8 || value.size() > 63)
		return false;
	for (char c: value)
	{
		// Octets above 0x7f fail whether char is signed (negative, below 0x20) or unsigned (above
		// 0x7e).
		if (c < 0x20 || c > 0x7e)
			return false;
	}
	return true;
}


// 64 hexadecimal digits are the key itself. A passphrase ends at 63 characters, so the length
// tells the two forms apart.
bool ConfigValue::isPSK(const std::string& value)
{
	if (isPassphrase(value))
		return true;
	if (value.size() != 64)
		return false;
	for (char c: value)
	{
		if (!std::isxdigit(static_cast<unsigned char>(c)))
			return false;
	}
	return true;
}


// The limit of 32 is in octets, so a letter that takes two in UTF-8 counts twice.
bool ConfigValue::isSSID(const std::string& value)
{
	return !value.empty() && value.size() <= 32 && !hasControlCharacter(value);
}


// The name must pass three stages: its text, its listing, and a compiled zone file that really
// exists. The text comes first because the name is appended to a path.
bool ConfigValue::isZone(const std::string& value)
{
	if (value.empty() || hasControlCharacter(value) || value.find("..") != std::string::npos || value[0] == '/')
		return false;
	// "UTC" needs no listing, but its file is still checked below.
	if (value != "UTC" && !isListedZone(value))
		return false;
	// Both paths are resolved, so the comparison holds even where the database directory or the
	// zone is a link.
	const std::string database = realPath(SystemFiles::path(ZONEINFO));
	const std::string file = realPath(SystemFiles::path(ZONEINFO) + value);
	struct stat info;
	// The "/" added to the directory keeps a neighbour such as "zoneinfo-old" from matching by its
	// prefix. A zone file that could not be resolved is empty and fails the comparison.
	if (database.empty() || file.compare(0, database.size() + 1, database + "/") != 0 ||
		::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	char magic[4] = {0, 0, 0, 0};
	std::ifstream in(file, std::ios::binary);
	// Compiled zone files begin with "TZif"; a listed name whose file is too short or of another
	// kind is refused.
	return in.read(magic, sizeof(magic)) && std::string(magic, sizeof(magic)) == "TZif";
}


// Refuses blanks, control characters, quotes, "=" and characters special to a shell. Octets above
// 0x7f pass, so UTF-8 letters are accepted.
bool ConfigValue::isWord(const std::string& value)
{
	for (char c: value)
	{
		unsigned char u = static_cast<unsigned char>(c);
		if (u <= 0x20 || u == 0x7f || isOneOf(c, "\"'=#\\`$"))
			return false;
	}
	return !value.empty();
}


// Takes out the spaces and holds the rest to the rules of isWord: "My Board" is tested as
// "MyBoard". A tab is not taken out and so still refuses the value.
bool ConfigValue::isSpacedWord(const std::string& value)
{
	if (value.empty() || value.front() == ' ' || value.back() == ' ')
		return false;
	std::string joined = value;
	joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
	return isWord(joined);
}


// An empty password is accepted.
bool ConfigValue::isServicePassword(const std::string& value)
{
	return value.size() <= MAX_SERVICE_PASSWORD && !hasControlCharacter(value);
}


// An empty number is accepted, and so is any length.
bool ConfigValue::isPhoneNumber(const std::string& value)
{
	for (char c: value)
	{
		if (!std::isdigit(static_cast<unsigned char>(c)) && !isOneOf(c, "*#+"))
			return false;
	}
	return true;
}


bool ConfigValue::isPIN(const std::string& value)
{
	return value.size() >= 4 && value.size() <= 8 && isDigits(value);
}


bool ConfigValue::isAPN(const std::string& value)
{
	return isLabelList(value, 100);
}


// Unlike a passphrase, a user name may hold no space.
bool ConfigValue::isUserName(const std::string& value)
{
	if (value.empty() || value.size() > 255)
		return false;
	for (char c: value)
	{
		if (c <= 0x20 || c > 0x7e)
			return false;
	}
	return true;
}


bool ConfigValue::isHostIn(const std::string& ip, const std::string& routerIp, const std::string& netmask)
{
	std::uint32_t host, router, mask;
	if (!parseIPv4(ip, host) || !parseIPv4(routerIp, router) || !isNetmask(netmask) || !parseIPv4(netmask, mask))
		return false;
	const std::uint32_t network = router & mask;
	return (host & mask) == network && host != network && host != (network | ~mask);
}


bool ConfigValue::isDHCPRange(const std::string& routerIp, const std::string& netmask, std::int64_t first,
	std::int64_t last)
{
	std::uint32_t router, mask;
	if (!parseIPv4(routerIp, router) || !isNetmask(netmask) || !parseIPv4(netmask, mask))
		return false;
	if (first < 0 || last > 255 || first > last)
		return false;
	const std::uint32_t network = router & mask;
	const std::uint32_t broadcast = network | ~mask;
	// Testing both ends is enough: the mask is contiguous and first is not above last, so what
	// lies between them is in the network too.
	for (std::int64_t part: {first, last})
	{
		std::uint32_t address = (router & 0xffffff00u) | static_cast<std::uint32_t>(part);
		if ((address & mask) != network || address == network || address == broadcast)
			return false;
	}
	return true;
}


// Always throws, with the property's name as the message; the require methods rely on it not
// returning.
void ConfigValue::refuse(const std::string& property, const std::string&)
{
	// The value stays out of the message: it may be a passphrase, and a message may be logged.
	throw Poco::InvalidArgumentException(property);
}


namespace
{
	void require(bool ok, const std::string& property, const std::string& value)
	{
		if (!ok)
			ConfigValue::refuse(property, value);
	}
}


void ConfigValue::requireIPv4(const std::string& property, const std::string& value, bool allowEmpty)
{
	require((value.empty() && allowEmpty) || isIPv4(value), property, value);
}


void ConfigValue::requireNetmask(const std::string& property, const std::string& value)
{
	require(isNetmask(value), property, value);
}


void ConfigValue::requireMAC(const std::string& property, const std::string& value)
{
	require(isMAC(value), property, value);
}


void ConfigValue::requireNumber(const std::string& property, const std::string& value, long minimum, long maximum)
{
	// The unsigned test adds one refusal: "-0", which isSigned would take as 0.
	require(minimum >= 0 ? isUnsigned(value, static_cast<std::uint64_t>(maximum)) && isSigned(value, minimum, maximum)
		: isSigned(value, minimum, maximum), property, value);
}


void ConfigValue::requireHostName(const std::string& property, const std::string& value, bool allowEmpty)
{
	require((value.empty() && allowEmpty) || isHostName(value), property, value);
}


void ConfigValue::requireDNSServer(const std::string& property, const std::string& value)
{
	require(isDNSServer(value), property, value);
}


void ConfigValue::requirePassphrase(const std::string& property, const std::string& value)
{
	require(isPassphrase(value), property, value);
}


void ConfigValue::requireSSID(const std::string& property, const std::string& value)
{
	require(isSSID(value), property, value);
}


void ConfigValue::requireZone(const std::string& property, const std::string& value)
{
	require(isZone(value), property, value);
}


void ConfigValue::requireWord(const std::string& property, const std::string& value, bool allowEmpty)
{
	require((value.empty() && allowEmpty) || isWord(value), property, value);
}


void ConfigValue::requirePhoneNumber(const std::string& property, const std::string& value)
{
	require(isPhoneNumber(value), property, value);
}


void ConfigValue::requireAPN(const std::string& property, const std::string& value, bool allowEmpty)
{
	require((value.empty() && allowEmpty) || isAPN(value), property, value);
}


void ConfigValue::requireUserName(const std::string& property, const std::string& value, bool allowEmpty)
{
	require((value.empty() && allowEmpty) || isUserName(value), property, value);
}


void ConfigValue::requireServicePassword(const std::string& property, const std::string& value)
{
	require(isServicePassword(value), property, value);
}


void ConfigValue::requireDHCPRange(const std::string& routerIp, const std::string& netmask, std::int64_t first,
	std::int64_t last)
{
	if (first < 0 || first > 255 || !isDHCPRange(routerIp, netmask, first, first))
		refuse("dhcp-start-address", std::to_string(first));
	if (!isDHCPRange(routerIp, netmask, first, last))
		refuse("dhcp-max-clients", std::to_string(last - first + 1));
}


// Compares exactly, case included; an empty list refuses whatever the value is.
void ConfigValue::requireOneOf(const std::string& property, const std::string& value,
	std::initializer_list<const char*> allowed)
{
	for (const char* text: allowed)
	{
		if (value == text)
			return;
	}
	refuse(property, value);
}


} } // namespace ZT::TovakWeb
