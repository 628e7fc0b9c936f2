//
// ZoneTableConfiguration.cpp
//

#include "WS/NTP/ZoneTableConfiguration.h"

#include "WS/SystemFiles.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {


// Reads a tab-separated table line by line for a derived class, which stores the fields. Loading
// has to start in the derived constructor's body, since storeFields() is still pure virtual while
// this constructor runs.
ZoneTableConfiguration::ZoneTableConfiguration(const char* source, bool throwOnBadStream):
	LineFileConfiguration(source, false, 1, throwOnBadStream)
{
}


ZoneTableConfiguration::~ZoneTableConfiguration()
{
}


void ZoneTableConfiguration::parseLine(std::istream& in, int)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	// The rest of the line is read before the comment test, so that a comment is consumed too.
	std::string text = first + readRestOfLine(in);
	if (first == '#')
		return;
	SystemFiles::Lines lines = SystemFiles::splitLines(text, "\t");
	if (!lines.empty())
		storeFields(lines[0]);
}


void ZoneTableConfiguration::save(std::ostream&) const
{
}


} } } // namespace ZT::TovakWeb::NTP
