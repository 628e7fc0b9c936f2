//
// KeyValueFileConfiguration.cpp
//

#include "WS/KeyValueFileConfiguration.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {


// Turns each line into an entry of the base class's maps: a comment if it starts with "#", else a
// key and its value. Entries are numbered from 1.
KeyValueFileConfiguration::KeyValueFileConfiguration(const char* source):
	LineFileConfiguration(source, true, 1, false)
{
}


KeyValueFileConfiguration::~KeyValueFileConfiguration()
{
}


void KeyValueFileConfiguration::parseLine(std::istream& in, int entry)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	std::string text = Poco::trim(first + readRestOfLine(in));
	if (first == '#')
	{
		record(entry, "comment." + std::to_string(entry), text);
		return;
	}
	std::string::size_type equals = text.find('=');
	// Without "=" the whole text is the key. A line such as "=x" yields an empty key, so its full
	// text is used instead.
	std::string key = Poco::trim(text.substr(0, equals));
	std::string value = equals == std::string::npos ? std::string() : Poco::trim(text.substr(equals + 1));
	if (key.empty())
	{
		key = text;
		value.clear();
	}
	record(entry, key, value);
}


} } // namespace ZT::TovakWeb
