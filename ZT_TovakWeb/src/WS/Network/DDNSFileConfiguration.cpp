//
// DDNSFileConfiguration.cpp
//

#include "ZT_TovakWeb/WS/Network/DDNSFileConfiguration.h"

#include "ZT_TovakWeb/WS/ConstNwSrvLinuxFiles.h"
#include "ZT_TovakWeb/WS/SystemFiles.h"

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
	KeyValueFileConfiguration::setRaw(key, SystemFiles::shellQuote(value));
}


} } } // namespace ZT::TovakWeb::Network
