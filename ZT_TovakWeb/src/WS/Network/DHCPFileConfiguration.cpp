//
// DHCPFileConfiguration.cpp
//

#include "WS/Network/DHCPFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"
#include "ZT_Utility/ConvertIt.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Reads the DHCP server's configuration into keyed lines and writes it back with the static
	// leases gathered at the end. While parsing, a marker comment sets _host, and the leases after
	// it are keyed by that number; save() then finds them again through _hosts. Parsing therefore
	// depends on the line order. The on/off switches live in a separate settings file and bypass
	// the model.
	const char* const SOURCE = "WS/Network/DHCPFileConfiguration";
	const int FIRST_ENTRY = 2;

	std::vector<std::string> wordsOf(const std::string& text, const char* separators)
	{
		SystemFiles::Lines lines = SystemFiles::splitLines(text, separators);
		return lines.empty() ? std::vector<std::string>() : lines.front();
	}

	// A missing word counts as empty, so short lines need no checks of their own.
	std::string word(const std::vector<std::string>& words, std::size_t index)
	{
		return index < words.size() ? words[index] : std::string();
	}
}


DHCPFileConfiguration::DHCPFileConfiguration():
	LineFileConfiguration(SOURCE, true, FIRST_ENTRY, false),
	_host(0)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF));
}


DHCPFileConfiguration::DHCPFileConfiguration(const std::string& path):
	LineFileConfiguration(SOURCE, true, FIRST_ENTRY, false),
	_host(0)
{
	openPath(path);
}


DHCPFileConfiguration::DHCPFileConfiguration(std::istream& in):
	LineFileConfiguration(SOURCE, true, FIRST_ENTRY, false),
	_host(0)
{
	load(in);
}


DHCPFileConfiguration::~DHCPFileConfiguration()
{
}


void DHCPFileConfiguration::parseLine(std::istream& in, int entry)
{
	if (entry == FIRST_ENTRY)
	{
		// A new load: the markers of an earlier one are gone with its keys.
		_host = 0;
		_hosts.clear();
	}
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	std::string text = Poco::trim(first + readRestOfLine(in));
	if (first == '#')
	{
		std::vector<std::string> words = wordsOf(text, SystemFiles::BLANKS);
		const std::string key = "comment." + std::to_string(entry);
		// Only a number makes a host marker: another comment of two words ("# range") would
		// otherwise vanish from the file at the next save.
		bool ok = false;
		if (words.size() == 2)
			ZT::Utility::ConvertIt::getInt(words[1], &ok);
		// The digit test also turns away a signed number such as "-3", which then stays an
		// ordinary comment.
		if (ok && words[1].find_first_not_of("0123456789") == std::string::npos)
		{
			_host = ZT::Utility::ConvertIt::getInt(words[1]);
			_hosts.push_back(_host);
			// Stored without record(), because save() writes the marker from _hosts together with
			// its lease, not from _lines.
			_keys[key] = text;
		}
		else
			record(entry, key, text);
		return;
	}
	std::vector<std::string> words = wordsOf(text, SystemFiles::BLANKS);
	if (words[0] == "option" || words[0] == "opt")
	{
		// "option dns A B" becomes the key "opt.dns" with the value "A B"; save() writes it as
		// "opt dns A B".
		std::string value = word(words, 2);
		if (words.size() >= 4)
			value += " " + words[3];
		record(entry, "opt." + word(words, 1), value);
	}
	else if (words[0] == "static_lease")
		record(entry, "host." + std::to_string(_host), word(words, 1) + " " + word(words, 2));
	else
		record(entry, words[0], word(words, 1));
}


void DHCPFileConfiguration::save(std::ostream& out) const
{
	for (const Map::value_type& line: _lines)
	{
		Map::const_iterator key = _keys.find(line.second);
		// A line whose key has been removed from _keys is left out of the file.
		if (key == _keys.end())
			continue;
		// The key's form decides the output: "opt.dns" gives two pieces and is written as keyword,
		// name and value, while "start" gives one piece and is written as keyword and value. Host
		// keys wait for the loop below.
		std::vector<std::string> pieces = wordsOf(key->first, ".");
		if (pieces.empty() || pieces[0] == "host")
			continue;
		if (pieces[0] == "comment")
			out << key->second << '\n';
		else if (pieces.size() == 2)
			out << pieces[0] << ' ' << pieces[1] << ' ' << key->second << '\n';
		else
			out << pieces[0] << ' ' << key->second << '\n';
	}
	for (int host: _hosts)
	{
		Map::const_iterator lease = _keys.find("host." + std::to_string(host));
		// A marker without a lease is dropped together with its number.
		if (lease == _keys.end())
			continue;
		std::vector<std::string> words = wordsOf(lease->second, SystemFiles::BLANKS);
		out << "# " << host << '\n' << "static_lease " << word(words, 0) << ' ' << word(words, 1) << '\n';
	}
}


bool DHCPFileConfiguration::isEnabled(const char* key) const
{
	// Asks the settings file at every call; nothing of the switch is kept in this object.
	return SystemFiles::isSwitchOn(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DHCP_CONF), key, SOURCE);
}


void DHCPFileConfiguration::setEnabled(const char* key, bool enable) const
{
	SystemFiles::setSwitch(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DHCP_CONF), key, enable);
}


bool DHCPFileConfiguration::isDHCPEnabled() const
{
	return isEnabled("DHCP_ENABLED");
}


void DHCPFileConfiguration::setEnableForDHCP(bool enable) const
{
	setEnabled("DHCP_ENABLED", enable);
}


bool DHCPFileConfiguration::useIpToMac() const
{
	return isEnabled("DHCP_IP_TO_MAC");
}


void DHCPFileConfiguration::setEnableForIpToMac(bool enable) const
{
	setEnabled("DHCP_IP_TO_MAC", enable);
}


} } } // namespace ZT::TovakWeb::Network
