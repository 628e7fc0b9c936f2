//
// DDNSFileConfiguration.cpp
//

#include "WS/Network/DDNSFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

#include <Poco/String.h>

#include <cctype>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	const char* const SOURCE = "WS/Network/DDNSFileConfiguration";
}


DDNSFileConfiguration::DDNSFileConfiguration():
	KeyValueFileConfiguration(SOURCE)
{
	_noLinks = true;
	openDefault(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DDNS_CONF));
}


DDNSFileConfiguration::DDNSFileConfiguration(const std::string& path):
	KeyValueFileConfiguration(SOURCE)
{
	_noLinks = true;
	openPath(path);
}


DDNSFileConfiguration::DDNSFileConfiguration(std::istream& in):
	KeyValueFileConfiguration(SOURCE)
{
	load(in);
}


DDNSFileConfiguration::~DDNSFileConfiguration()
{
}


void DDNSFileConfiguration::parseLine(std::istream& in, int entry)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	const std::string text = Poco::trim(first + readRestOfLine(in));
	std::string::size_type name = 0;
	while (name < text.size() && (std::isalpha(static_cast<unsigned char>(text[name])) || text[name] == '_'
		|| (name > 0 && std::isdigit(static_cast<unsigned char>(text[name])))))
		++name;
	if (first == '#' || name == 0 || name >= text.size() || text[name] != '=')
	{
		// No assignment: the line stands as it is.
		record(entry, "comment." + std::to_string(entry), text);
		return;
	}
	const std::string key = text.substr(0, name);
	for (Map::value_type& line: _lines)
	{
		if (line.second == key)
		{
			// An earlier assignment of the key, which the shell overrides with this one: kept as it stands.
			const std::string kept = "comment." + line.first;
			_keys[kept] = key + "=" + _keys[key];
			line.second = kept;
		}
	}
	record(entry, key, Poco::trim(text.substr(name + 1)));
}


bool DDNSFileConfiguration::getRaw(const std::string& key, std::string& value) const
{
	if (!KeyValueFileConfiguration::getRaw(key, value))
		return false;
	if (key.compare(0, 8, "comment.") != 0)
		value = SystemFiles::shellUnquote(value);
	return true;
}


void DDNSFileConfiguration::setRaw(const std::string& key, const std::string& value)
{
	// A key that the file lacks gets a line of its own at the end: the DDNS script sources the
	// file, where a key line counts wherever it stands, and a value kept only in memory would never
	// reach it.
	if (!hasLine(key))
		_lines[lineKeyAfter(_lines.empty() ? std::string() : _lines.rbegin()->first)] = key;
	KeyValueFileConfiguration::setRaw(key, SystemFiles::shellQuote(value));
}


} } } // namespace ZT::TovakWeb::Network
