//
// WebRoot.cpp
//

#include "ZT_TovakWeb/WS/WebRoot.h"

#include <Poco/Mutex.h>
#include <Poco/String.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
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

	/// The real path of an existing file as the kernel resolved it when opening it: one walk of
	/// the path, where realpath() reads every folder on the way as a possible link. Without
	/// /proc the answer comes from realpath().
	bool realPathOfFile(const std::string& path, std::string& real, struct stat& status)
	{
		const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
		if (fd < 0)
			return false;
		char link[32];
		std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
		char buffer[PATH_MAX];
		const ssize_t length = ::readlink(link, buffer, sizeof(buffer));
		const bool known = ::fstat(fd, &status) == 0;
		::close(fd);
		if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer)) || buffer[0] != '/' || !known)
			return realPath(path, real) && ::stat(real.c_str(), &status) == 0;
		real.assign(buffer, static_cast<std::size_t>(length));
		return true;
	}

	/// The real web root of the last request. Resolving it costs a system call for every folder
	/// on its way, each request; one stat() tells whether the folder the configured path leads
	/// to is still the one resolved, so a root that is moved or re-linked is resolved anew.
	struct RealRoot
	{
		std::string configured;
		std::string real;
		dev_t device = 0;
		ino_t inode = 0;
	};

	bool realRoot(std::string& root)
	{
		static Poco::FastMutex mutex;
		static RealRoot cached;
		const std::string configured = WebRoot::path();
		struct stat status;
		if (::stat(configured.c_str(), &status) != 0)
			return false;
		{
			Poco::FastMutex::ScopedLock lock(mutex);
			if (!cached.real.empty() && cached.configured == configured && cached.device == status.st_dev
				&& cached.inode == status.st_ino)
			{
				root = cached.real;
				return true;
			}
		}
		if (!realPath(configured, root))
			return false;
		Poco::FastMutex::ScopedLock lock(mutex);
		cached.configured = configured;
		cached.real = root;
		cached.device = status.st_dev;
		cached.inode = status.st_ino;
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
	struct stat status;
	if (!realRoot(root) || !realPathOfFile(path() + cleanedPath, real, status))
		return false;
	if (real.size() <= root.size() + 1 || real.compare(0, root.size(), root) != 0 || real[root.size()] != '/')
		return false;
	if (!S_ISREG(status.st_mode))
		return false;
	file = real;
	return true;
}

} } // namespace ZT::TovakWeb
