//
// WebRoot.cpp
//

#include "WS/WebRoot.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Mutex.h>
#include <Poco/String.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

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

	bool realRoot(const std::string& configured, std::string& root, struct stat& status)
	{
		static Poco::FastMutex mutex;
		static RealRoot cached;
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

	bool sameFile(const struct stat& a, const struct stat& b)
	{
		return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
			&& a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
			&& a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
	}

	/// The whole content of the regular file at the real path, when it is still the file that
	/// was found there; null otherwise. O_NONBLOCK: a file swapped for a pipe in between does not
	/// hold the request.
	std::shared_ptr<const std::string> readWhole(const std::string& real, const struct stat& found)
	{
		const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
		if (fd < 0)
			return nullptr;
		struct stat status;
		auto content = std::make_shared<std::string>();
		bool complete = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && sameFile(status, found);
		if (complete)
		{
			content->resize(static_cast<std::size_t>(status.st_size));
			std::size_t done = 0;
			while (done < content->size())
			{
				const ssize_t got = ::read(fd, &(*content)[done], content->size() - done);
				if (got < 0 && errno == EINTR)
					continue;
				if (got <= 0)
					break;
				done += static_cast<std::size_t>(got);
			}
			complete = done == content->size();
		}
		::close(fd);
		return complete ? content : nullptr;
	}

	/// A file looked up before: the web root it was found in, what stat() said of the path then,
	/// and what resolve() answered.
	struct KeptFile
	{
		struct stat status;
		WebRoot::File file;
	};

	class KeptFiles
	{
	public:
		bool find(const std::string& full, const struct stat& status, WebRoot::File& file)
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			const auto kept = _files.find(full);
			if (kept == _files.end() || !sameFile(kept->second.status, status))
				return false;
			file = kept->second.file;
			return true;
		}

		void keep(const std::string& full, const struct stat& status, const WebRoot::File& file)
		{
			const Poco::UInt64 size = file.content ? file.content->size() : 0;
			Poco::FastMutex::ScopedLock lock(_mutex);
			const auto old = _files.find(full);
			if (old != _files.end())
			{
				_size -= old->second.file.content ? old->second.file.content->size() : 0;
				_files.erase(old);
			}
			if (_size + size > WebRoot::KEPT_TOTAL_SIZE || _files.size() >= MAX_FILES)
			{
				_files.clear();
				_size = 0;
			}
			_files[full] = KeptFile{status, file};
			_size += size;
		}

	private:
		static const std::size_t MAX_FILES = 4096;

		Poco::FastMutex _mutex;
		std::map<std::string, KeptFile> _files;
		Poco::UInt64 _size = 0;
	};

	KeptFiles& keptFiles()
	{
		static KeptFiles files;
		return files;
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

bool WebRoot::resolve(const std::string& cleanedPath, File& file)
{
	const std::string configured = path();
	const std::string full = configured + cleanedPath;
	struct stat status;
	if (::stat(full.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
		return false;
	// The path still leads to the very file found inside the web root before (device, inode, size and
	// times unchanged), wherever the root or a folder on the way was moved or re-linked since: a file
	// reached anew is another inode, and takes the whole lookup below.
	if (keptFiles().find(full, status, file))
		return true;

	std::string root;
	struct stat rootStatus;
	if (!realRoot(configured, root, rootStatus))
		return false;

	std::string real;
	struct stat opened;
	if (!realPathOfFile(full, real, opened))
		return false;
	if (real.size() <= root.size() + 1 || real.compare(0, root.size(), root) != 0 || real[root.size()] != '/')
		return false;
	if (!S_ISREG(opened.st_mode))
		return false;
	file.path = real;
	file.size = static_cast<Poco::UInt64>(opened.st_size);
	file.modified = Poco::Timestamp::fromEpochTime(opened.st_mtime);
	file.lastModified = Poco::DateTimeFormatter::format(file.modified, Poco::DateTimeFormat::HTTP_FORMAT);
	file.content = file.size <= KEPT_FILE_SIZE ? readWhole(real, opened) : nullptr;
	// Only what the path led to from the start is kept: a file replaced between the two looks is
	// served from its real path this once and looked up again next time.
	if (sameFile(opened, status))
		keptFiles().keep(full, status, file);
	return true;
}

} } // namespace ZT::TovakWeb
