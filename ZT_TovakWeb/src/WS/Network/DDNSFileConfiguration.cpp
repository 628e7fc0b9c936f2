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


} } } // namespace ZT::TovakWeb::Network
