//
// WvDialFileConfiguration.cpp
//

#include "WS/Network/WvDialFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	const char* const SOURCE = "WS/Network/WvDialFileConfiguration";
}


WvDialFileConfiguration::WvDialFileConfiguration():
	LineFileConfiguration(SOURCE, true, 1, false)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::WVDIAL_CONF));
}


WvDialFileConfiguration::WvDialFileConfiguration(const std::string& path):
	LineFileConfiguration(SOURCE, true, 1, false)
{
	openPath(path);
}


WvDialFileConfiguration::WvDialFileConfiguration(std::istream& in):
	LineFileConfiguration(SOURCE, true, 1, false)
{
	load(in);
}


WvDialFileConfiguration::~WvDialFileConfiguration()
{
}


void WvDialFileConfiguration::parseLine(std::istream& in, int entry)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	if (first == '#')
	{
		record(entry, "comment." + std::to_string(entry), Poco::trim(first + readRestOfLine(in)));
		return;
	}
	if (first == '[')
	{
		// What follows "]" on the line stays in the stream and is read as the next entry.
		std::string header;
		char c;
		while (in.get(c) && c != ']' && c != '\n')
			header += c;
		_section = Poco::trim(header);
		record(entry, "section." + header, _section);
		return;
	}
	std::string text = first + readRestOfLine(in);
	std::string::size_type equals = text.find('=');
	std::string name = Poco::trim(text.substr(0, equals));
	std::string value = equals == std::string::npos ? std::string() : Poco::trim(text.substr(equals + 1));
	record(entry, _section.empty() ? name : _section + "." + name, value);
}


void WvDialFileConfiguration::setRaw(const std::string& key, const std::string& value)
{
	if (!hasLine(key))
		placeSetting(key);
	LineFileConfiguration::setRaw(key, value);
}


void WvDialFileConfiguration::placeSetting(const std::string& key)
{
	// wvdial reads a setting wherever it stands in its section: a new one follows the last setting
	// of its section (a comment after it belongs to what comes next), and a section that the file
	// lacks is added at the end, header first. A setting without a section goes in front of the
	// first section.
	const std::string::size_type dot = key.find('.');
	const std::string section = dot == std::string::npos ? std::string() : key.substr(0, dot);
	std::string current;
	std::string last;
	for (const Map::value_type& line: _lines)
	{
		const std::string& name = line.second;
		if (name.compare(0, 8, "comment.") == 0)
			continue;
		if (name.compare(0, 8, "section.") == 0)
			current = Poco::trim(name.substr(8));
		if (current == section)
			last = line.first;
	}
	if (last.empty() && !section.empty())
	{
		last = lineKeyAfter(_lines.empty() ? std::string() : _lines.rbegin()->first);
		_lines[last] = "section." + section;
		_keys["section." + section] = section;
	}
	_lines[lineKeyAfter(last)] = key;
}


void WvDialFileConfiguration::writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const
{
	std::string::size_type dot = keyName.find('.');
	std::string first = Poco::trim(keyName.substr(0, dot));
	if (first == "comment")
		out << value << '\n';
	else if (first == "section")
		out << '[' << value << "]\n";
	else if (dot == std::string::npos)
		// A setting before the first section has no section in its key: it keeps its name.
		out << first << " = " << value << '\n';
	else
		// The setting's name is all that follows the section name, which holds no ".".
		out << Poco::trim(keyName.substr(dot + 1)) << " = " << value << '\n';
}


} } } // namespace ZT::TovakWeb::Network
