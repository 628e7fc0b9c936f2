//
// InterfaceFileConfiguration.cpp
//

#include "WS/Network/InterfaceFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Turns the interfaces file into keys and values and writes such entries back as lines. The
	// constructors differ only in where the text comes from. parseLine takes one entry from the
	// stream at a time and remembers the current interface in _section, so entries must be parsed
	// in file order; writeEntry rebuilds a line from the pieces of its key.
	const char* const SOURCE = "WS/Network/InterfaceFileConfiguration";

	bool isBlank(char c)
	{
		return c == ' ' || c == '\t';
	}

	std::string readWord(std::istream& in, bool& endedAtBlank)
		/// The characters up to the next blank, line feed or end of the stream; the character
		/// that ends the word is taken.
	{
		std::string word;
		char c;
		// Stays false at a line feed or the stream's end, which keeps parseLine from taking the
		// next line's first word as a value.
		endedAtBlank = false;
		while (in.get(c))
		{
			if (isBlank(c))
			{
				endedAtBlank = true;
				break;
			}
			if (c == '\n')
				break;
			word += c;
		}
		return word;
	}
}


InterfaceFileConfiguration::InterfaceFileConfiguration():
	LineFileConfiguration(SOURCE, true, 1, false)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES));
}


InterfaceFileConfiguration::InterfaceFileConfiguration(const std::string& path):
	LineFileConfiguration(SOURCE, true, 1, false)
{
	openPath(path);
}


InterfaceFileConfiguration::InterfaceFileConfiguration(std::istream& in):
	LineFileConfiguration(SOURCE, true, 1, false)
{
	load(in);
}


InterfaceFileConfiguration::~InterfaceFileConfiguration()
{
}


void InterfaceFileConfiguration::parseLine(std::istream& in, int entry)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	if (first == '#')
	{
		// The entry number keeps the keys of several comments apart.
		record(entry, "comment." + std::to_string(entry), Poco::trim(first + readRestOfLine(in)));
		return;
	}
	// The first character was taken to test for "#"; without putting it back, "auto" would be read
	// as "uto".
	in.putback(first);
	bool blank = false;
	const std::string keyword = Poco::trim(readWord(in, blank));
	std::string second;
	if (blank)
		second = Poco::trim(readWord(in, blank));
	// After "iface eth0 inet static" the stream stands at "inet static", which the next call
	// records as "eth0.inet" with the value "static".
	if (keyword == "iface" && blank)
	{
		// The rest of the line ("inet static") is read as the interface's next entry.
		_section = second;
		return;
	}
	std::string value = second;
	if (keyword == "auto")
	{
		_section = second;
		value = "true";
	}
	record(entry, _section.empty() ? keyword : _section + "." + keyword, value);
}


void InterfaceFileConfiguration::writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const
{
	SystemFiles::Lines lines = SystemFiles::splitLines(keyName, ".");
	std::vector<std::string> pieces = lines.empty() ? std::vector<std::string>() : lines.front();
	if (pieces.empty())
		return;
	// Comment keys also have two pieces, as in "comment.3", so they must be tested before the
	// interface keys. "eth0.auto" gives "auto eth0", and "eth0.address" gives "address" and its
	// value.
	if (pieces[0] == "comment")
		out << value << '\n';
	else if (pieces.size() < 2)
		out << pieces[0] << ' ' << value << '\n';
	else if (pieces[1] == "auto")
		out << "auto " << pieces[0] << '\n';
	else if (pieces[1] == "inet")
		out << "iface " << pieces[0] << " inet " << value << '\n';
	else
		out << pieces[1] << ' ' << value << '\n';
}


} } } // namespace ZT::TovakWeb::Network
