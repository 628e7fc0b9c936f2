//
// EnvFilePath.cpp
//

#include "ZT_Utility/EnvFilePath.h"

#include <Poco/Environment.h>

namespace ZT {
namespace Utility {

// Builds a file path: with the variable set to /etc/zt, "log" and "txt" give /etc/zt/log.txt; an
// unset variable throws.
Poco::Path EnvFilePath::makePath(const std::string& envName, const std::string& fileName, const std::string& extension)
{
	Poco::Path path(Poco::Environment::get(envName));
	path.makeDirectory();
	path.setFileName(fileName);
	path.setExtension(extension);
	return path;
}

} } // namespace ZT::Utility
