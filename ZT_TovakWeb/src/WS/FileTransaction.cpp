//
// FileTransaction.cpp
//

#include "ZT_TovakWeb/WS/FileTransaction.h"

#include "ZT_TovakWeb/WS/SystemFiles.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZT {
namespace TovakWeb {

namespace
{
	void writeAll(int fd, const std::string& content, const std::string& path)
	{
		std::size_t done = 0;
		while (done < content.size())
		{
			ssize_t n = ::write(fd, content.data() + done, content.size() - done);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				throw Poco::WriteFileException(path, std::strerror(errno));
			done += static_cast<std::size_t>(n);
		}
	}
}


FileTransaction::FileTransaction()
{
}


FileTransaction::~FileTransaction()
{
	removeTemporaries();
}


void FileTransaction::add(const std::string& path, const std::string& content, bool create, bool secret)
{
	_entries.push_back(Entry{path, content, create, secret, std::string()});
}


std::size_t FileTransaction::size() const
{
	return _entries.size();
}


void FileTransaction::commit()
{
	for (Entry& entry: _entries)
	{
		struct stat target;
		bool exists = ::stat(entry.path.c_str(), &target) == 0;
		if (!exists && !entry.create)
		{
			removeTemporaries();
			throw Poco::FileNotFoundException(entry.path);
		}
		mode_t mode = exists ? (target.st_mode & 07777) : 0644;
		if (entry.secret || SystemFiles::isSecretFile(entry.path))
			mode = 0600;

		std::string pattern = entry.path + ".tovak-XXXXXX";
		std::vector<char> name(pattern.begin(), pattern.end());
		name.push_back('\0');
		int fd = ::mkstemp(name.data());
		if (fd < 0)
		{
			int error = errno;
			removeTemporaries();
			throw Poco::CreateFileException(entry.path, std::strerror(error));
		}
		entry.temporary = name.data();
		try
		{
			// The mode is set before a byte is written, so a secret is never readable by others,
			// not even in the temporary file.
			if (::fchmod(fd, mode) != 0)
				throw Poco::CreateFileException(entry.path, std::strerror(errno));
			if (exists && ::fchown(fd, target.st_uid, target.st_gid) != 0)
			{
				// Keeping the owner is worth trying; a process that may not give files away (a
				// test in a user namespace) still writes the content.
			}
			writeAll(fd, entry.content, entry.path);
			if (::fsync(fd) != 0)
				throw Poco::WriteFileException(entry.path, std::strerror(errno));
		}
		catch (...)
		{
			::close(fd);
			removeTemporaries();
			throw;
		}
		::close(fd);
	}
	for (Entry& entry: _entries)
	{
		if (::rename(entry.temporary.c_str(), entry.path.c_str()) != 0)
		{
			int error = errno;
			removeTemporaries();
			throw Poco::WriteFileException(entry.path, std::strerror(error));
		}
		entry.temporary.clear();
	}
	// The renames reach the disk with their directories, so that a power cut after the commit
	// finds the new files, not the old ones or none.
	for (const Entry& entry: _entries)
	{
		std::string::size_type slash = entry.path.rfind('/');
		std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : entry.path.substr(0, slash));
		int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd >= 0)
		{
			::fsync(fd);
			::close(fd);
		}
	}
	_entries.clear();
}


void FileTransaction::writeFile(const std::string& path, const std::string& content, bool secret)
{
	Poco::File(Poco::Path(path).parent()).createDirectories();
	FileTransaction file;
	file.add(path, content, true, secret);
	file.commit();
}


void FileTransaction::removeTemporaries()
{
	for (Entry& entry: _entries)
	{
		if (!entry.temporary.empty())
		{
			::unlink(entry.temporary.c_str());
			entry.temporary.clear();
		}
	}
}


} } // namespace ZT::TovakWeb
