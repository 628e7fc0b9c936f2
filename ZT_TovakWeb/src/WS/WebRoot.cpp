//
// WebRoot.cpp
//

#include "ZT_TovakWeb/WS/WebRoot.h"

#include <Poco/String.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace ZT {
namespace TovakWeb {

namespace
{
	bool realPath(const std::string& path, std::string& real)
	{
		char buffer[PATH_MAX];
		if (::realpath(path.c_str(), buffer) == nullptr)
			return false;
		real = buffer;
		return true;
	}
}

const char* const WebRoot::DEFAULT_PATH = "/var/www/TovakWSClient";

std::string WebRoot::path()
{
	const char* configured = std::getenv("TOVAK_WEB_ROOT");
	return configured && *configured ? std::string(configured) : std::string(DEFAULT_PATH);
}

std::string WebRoot::cleanPath(const std::string& requestPath)
{
	return Poco::replace(Poco::replace(requestPath, "../", ""), "//", "");
}

bool WebRoot::resolve(const std::string& cleanedPath, std::string& file)
{
	std::string root;
	std::string real;
	if (!realPath(path(), root) || !realPath(path() + cleanedPath, real))
		return false;
	if (real.size() <= root.size() + 1 || real.compare(0, root.size(), root) != 0 || real[root.size()] != '/')
		return false;
	struct stat status;
	if (::stat(real.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
		return false;
	file = real;
	return true;
}

} } // namespace ZT::TovakWeb
