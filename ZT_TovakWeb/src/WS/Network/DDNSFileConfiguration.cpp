//
// DDNSFileConfiguration.cpp
//

#include "WS/Network/DDNSFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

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
	openDefault(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DDNS_CONF));
}


DDNSFileConfiguration::DDNSFileConfiguration(const std::string& path):
	KeyValueFileConfiguration(SOURCE)
{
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
