//
// FileTransaction.cpp
//

#include "WS/FileTransaction.h"

#include "WS/ConstEnvironment.h"
#include "WS/SystemFiles.h"
#include "WS/WebLog.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {

namespace
{
	const char* const SOURCE = "WS/FileTransaction";
	const unsigned int DEF_FILE_NOT_WRITABLE = 3037;
	const char* const JOURNAL_NAME = ".zt_files.journal";

	// The directories of the board's files, where a commit puts its temporaries beside them.
	const char* const SYSTEM_DIRECTORIES[] = {"/etc", "/etc/network", "/etc/network/interfaces.d", "/etc/hostapd",
		"/etc/wpa_supplicant", "/etc/default", "/etc/systemd/system/tovak.service.d"};
	const char* const SCRIPTS_DIRECTORIES[] = {"", "network", "dhcp", "ddns", "modem", "ntp", "portforward", "ssl"};
	const char* const TEMPORARY_MARK = ".tovak-";

	std::atomic<int> faultAfterRenames(-1);
	std::atomic<unsigned long> nameCounter(0);

	bool exists(const std::string& path)
	{
		struct stat info;
		return ::lstat(path.c_str(), &info) == 0;
	}

	std::string directoryOf(const std::string& path)
	{
		std::string::size_type slash = path.rfind('/');
		return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
	}

	void syncDirectory(const std::string& directory)
	{
		int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd >= 0)
		{
			::fsync(fd);
			::close(fd);
		}
	}

	template <class Entries>
	void syncDirectories(const Entries& entries)
	{
		std::set<std::string> directories;
		for (const auto& entry: entries)
			directories.insert(directoryOf(entry.path));
		for (const std::string& directory: directories)
			syncDirectory(directory);
	}

	std::string resolveLinks(const std::string& path)
		/// The file that path names once the symbolic links of its last part are followed; a link
		/// that points nowhere gives the path it points at.
	{
		std::string current = path;
		for (int depth = 0; depth < 40; ++depth)
		{
			struct stat info;
			if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
				return current;
			char target[PATH_MAX];
			ssize_t n = ::readlink(current.c_str(), target, sizeof(target) - 1);
			if (n <= 0)
				return current;
			std::string next(target, static_cast<std::size_t>(n));
			current = next[0] == '/' ? next : directoryOf(current) + "/" + next;
		}
		throw Poco::FileException("too many levels of symbolic links", path);
	}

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

	void unlinkQuietly(const std::string& path)
	{
		if (!path.empty())
			::unlink(path.c_str());
	}

	std::string uniqueName(const std::string& path, const char* role)
	{
		return path + ".tovak-" + role + "-" + std::to_string(::getpid()) + "-" + std::to_string(++nameCounter);
	}

	void sweepDirectory(const std::string& directory)
		/// Removes what commits left beside the files: names that hold ".tovak-", which no other
		/// program gives a file.
	{
		std::vector<std::string> stray;
		try
		{
			for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
			{
				if (it.name().find(TEMPORARY_MARK) != std::string::npos)
					stray.push_back(it.path().toString());
			}
		}
		catch (const Poco::Exception&)
		{
			return;
		}
		for (const std::string& path: stray)
			unlinkQuietly(path);
	}

	void sweepTemporaries()
	{
		for (const char* directory: SYSTEM_DIRECTORIES)
			sweepDirectory(SystemFiles::path(directory));
		const std::string scripts = Poco::Environment::get(ConstEnvironment::TOVAK_SCRIPTS, "");
		if (scripts.empty())
			return;
		for (const char* directory: SCRIPTS_DIRECTORIES)
			sweepDirectory(scripts + directory);
	}

	class ProcessLock
		/// Holds an exclusive lock on the directory that holds the journal (no file of its own is left
		/// there), so that another process that commits with the same journal (a second daemon, a tool)
		/// waits instead of overwriting the journal of a commit in flight. The in-process mutex still
		/// orders the threads of one process.
	{
	public:
		ProcessLock(): _fd(-1)
		{
			const std::string journal = FileTransaction::journalPath();
			if (journal.empty())
				return;
			// The scripts prefix need not end in "/": the journal then lies beside a directory of that name.
			const std::string path = Poco::Path(journal).parent().toString();
			_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
			if (_fd < 0)
				throw Poco::OpenFileException(path, std::strerror(errno));
			while (::flock(_fd, LOCK_EX) != 0)
			{
				if (errno != EINTR)
				{
					const int error = errno;
					::close(_fd);
					throw Poco::FileException(path, std::strerror(error));
				}
			}
		}

		~ProcessLock()
		{
			if (_fd >= 0)
				::close(_fd);
		}

		ProcessLock(const ProcessLock&) = delete;
		ProcessLock& operator=(const ProcessLock&) = delete;

	private:
		int _fd;
	};

	struct JournalEntry
	{
		char kind;
		std::string path;
		std::string temporary;
		std::string old;
	};

	bool readJournal(const std::string& path, std::string& state, std::vector<JournalEntry>& entries)
	{
		std::ifstream in(path);
		if (!in.is_open() || !std::getline(in, state))
			return false;
		for (std::string line; std::getline(in, line);)
		{
			std::vector<std::string> fields;
			std::string::size_type start = 0;
			for (std::string::size_type tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
				fields.push_back(line.substr(start, tab - start));
			fields.push_back(line.substr(start));
			if (fields.size() == 4 && fields[0].size() == 1)
				entries.push_back(JournalEntry{fields[0][0], fields[1], fields[2], fields[3]});
		}
		return true;
	}

	void rollForward(const std::vector<JournalEntry>& entries)
	{
		for (const JournalEntry& entry: entries)
		{
			if (entry.kind == 'R')
				unlinkQuietly(entry.path);
			else if (exists(entry.temporary) && ::rename(entry.temporary.c_str(), entry.path.c_str()) != 0)
				writeLog(Message2(DEF_FILE_NOT_WRITABLE, entry.path, SOURCE, __LINE__));
		}
		syncDirectories(entries);
		for (const JournalEntry& entry: entries)
			unlinkQuietly(entry.old);
	}

	void rollBack(const std::vector<JournalEntry>& entries, bool renamed)
		/// renamed: renames may have happened (state commit or undo); before that, targets are
		/// untouched and only the second names and temporaries go.
	{
		for (const JournalEntry& entry: entries)
		{
			if (renamed && !entry.old.empty())
			{
				// Renaming a second name over its first does nothing: the old content is still there.
				if (exists(entry.old) && ::rename(entry.old.c_str(), entry.path.c_str()) != 0)
					writeLog(Message2(DEF_FILE_NOT_WRITABLE, entry.path, SOURCE, __LINE__));
			}
			else if (renamed && entry.kind != 'R' && !exists(entry.temporary))
				unlinkQuietly(entry.path);
			unlinkQuietly(entry.temporary);
		}
		syncDirectories(entries);
		for (const JournalEntry& entry: entries)
			unlinkQuietly(entry.old);
	}

	void finishJournal(const std::string& path)
		/// Finishes or undoes what the journal at path records and removes it.
	{
		if (path.empty())
			return;
		std::string state;
		std::vector<JournalEntry> entries;
		if (readJournal(path, state, entries))
		{
			if (state == "commit")
				rollForward(entries);
			else
				rollBack(entries, state == "undo");
			unlinkQuietly(path);
			syncDirectory(directoryOf(path));
		}
		unlinkQuietly(path + ".new");
	}
}


FileTransaction::FileTransaction():
	_journal(false)
{
}


FileTransaction::~FileTransaction()
{
	discard();
}


void FileTransaction::add(const std::string& path, const std::string& content, bool create, bool secret)
{
	_entries.push_back(Entry{WRITE, path, content, create, secret, std::string(), std::string()});
}


void FileTransaction::remove(const std::string& path)
{
	_entries.push_back(Entry{REMOVE, path, std::string(), false, false, std::string(), std::string()});
}


void FileTransaction::link(const std::string& path, const std::string& target)
{
	_entries.push_back(Entry{LINK, path, target, true, false, std::string(), std::string()});
}


std::size_t FileTransaction::size() const
{
	return _entries.size();
}


std::string FileTransaction::journalPath()
{
	const std::string scripts = Poco::Environment::get(ConstEnvironment::TOVAK_SCRIPTS, "");
	return scripts.empty() ? std::string() : scripts + JOURNAL_NAME;
}


void FileTransaction::setFaultAfterRenames(int count)
{
	faultAfterRenames = count;
}


void FileTransaction::writeJournal(const std::string& state, const std::vector<Entry>& entries)
{
	const std::string path = journalPath();
	std::string text = state + "\n";
	for (const Entry& entry: entries)
	{
		const char kind = entry.kind == WRITE ? 'W' : (entry.kind == REMOVE ? 'R' : 'L');
		text += std::string(1, kind) + "\t" + entry.path + "\t" + entry.temporary + "\t" + entry.old + "\n";
	}
	const std::string temporary = path + ".new";
	int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		throw Poco::CreateFileException(temporary, std::strerror(errno));
	try
	{
		writeAll(fd, text, temporary);
		if (::fsync(fd) != 0)
			throw Poco::WriteFileException(temporary, std::strerror(errno));
	}
	catch (...)
	{
		::close(fd);
		::unlink(temporary.c_str());
		throw;
	}
	::close(fd);
	if (::rename(temporary.c_str(), path.c_str()) != 0)
	{
		int error = errno;
		::unlink(temporary.c_str());
		throw Poco::WriteFileException(path, std::strerror(error));
	}
	syncDirectory(directoryOf(path));
}


void FileTransaction::prepare(Entry& entry)
{
	if (entry.kind == WRITE)
	{
		struct stat target;
		const bool present = ::stat(entry.path.c_str(), &target) == 0;
		mode_t mode = present ? (target.st_mode & 07777) : 0644;
		if (entry.secret || SystemFiles::isSecretFile(entry.path))
			mode = 0600;
		int fd = ::open(entry.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0)
			throw Poco::CreateFileException(entry.path, std::strerror(errno));
		try
		{
			// The mode is set before a byte is written, so a secret is never readable by others,
			// not even in the temporary file.
			if (::fchmod(fd, mode) != 0)
				throw Poco::CreateFileException(entry.path, std::strerror(errno));
			if (present && ::fchown(fd, target.st_uid, target.st_gid) != 0)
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
			throw;
		}
		::close(fd);
	}
	else if (entry.kind == LINK && ::symlink(entry.content.c_str(), entry.temporary.c_str()) != 0)
		throw Poco::CreateFileException(entry.path, std::strerror(errno));
	// A second name keeps the old content (or link) until the commit is through.
	if (!entry.old.empty() && ::link(entry.path.c_str(), entry.old.c_str()) != 0)
		throw Poco::CreateFileException(entry.path, std::strerror(errno));
}


void FileTransaction::commit()
{
	Poco::Mutex::ScopedLock guard(SystemFiles::lock());
	if (_entries.empty())
		return;
	const ProcessLock processLock;
	// Under the lock no other commit is in flight: a journal found now is that of a writer that
	// died, and is finished before this commit writes its own.
	finishJournal(journalPath());
	for (Entry& entry: _entries)
	{
		if (entry.path.find_first_of("\t\n") != std::string::npos)
			throw Poco::FileException("not a path of the board", entry.path);
		if (entry.kind == WRITE)
		{
			// Whether the content is a secret is decided by the name the caller asked for: a
			// link to a secret file may point at a name that the list does not hold.
			entry.secret = entry.secret || SystemFiles::isSecretFile(entry.path);
			entry.path = resolveLinks(entry.path);
			struct stat info;
			if (::lstat(entry.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
				throw Poco::FileException("not a regular file", entry.path);
		}
		const bool present = exists(entry.path);
		if (entry.kind == WRITE && !present && !entry.create)
			throw Poco::FileNotFoundException(entry.path);
		entry.temporary = entry.kind == REMOVE ? std::string() : uniqueName(entry.path, "new");
		entry.old = present ? uniqueName(entry.path, "old") : std::string();
	}

	_journal = !journalPath().empty();
	if (_journal)
		writeJournal("prepare", _entries);
	try
	{
		for (Entry& entry: _entries)
			prepare(entry);
		syncDirectories(_entries);
		if (_journal)
			writeJournal("commit", _entries);
	}
	catch (...)
	{
		discard();
		throw;
	}

	int renames = 0;
	for (Entry& entry: _entries)
	{
		bool failed = faultAfterRenames >= 0 && renames >= faultAfterRenames;
		int error = failed ? EPERM : 0;
		if (!failed && entry.kind == REMOVE)
		{
			failed = !entry.old.empty() && ::unlink(entry.path.c_str()) != 0;
			error = errno;
		}
		else if (!failed)
		{
			failed = ::rename(entry.temporary.c_str(), entry.path.c_str()) != 0;
			error = errno;
		}
		if (failed)
		{
			const std::string path = entry.path;
			undo();
			throw Poco::WriteFileException(path, std::strerror(error));
		}
		++renames;
	}
	// The renames reach the disk with their directories, so that a power cut after the commit
	// finds the new files, not the old ones or none.
	syncDirectories(_entries);
	for (Entry& entry: _entries)
	{
		unlinkQuietly(entry.old);
		entry.old.clear();
		entry.temporary.clear();
	}
	if (_journal)
		unlinkQuietly(journalPath());
	_entries.clear();
}


void FileTransaction::undo()
{
	try
	{
		if (_journal)
			writeJournal("undo", _entries);
	}
	catch (const Poco::Exception&)
	{
		// The journal still says commit: a start-up would finish the commit instead, which
		// leaves a whole set as well.
	}
	std::vector<JournalEntry> entries;
	for (const Entry& entry: _entries)
		entries.push_back(JournalEntry{entry.kind == REMOVE ? 'R' : 'W', entry.path, entry.temporary, entry.old});
	rollBack(entries, true);
	if (_journal)
		unlinkQuietly(journalPath());
	_entries.clear();
}


void FileTransaction::discard()
{
	if (_entries.empty() || (_entries.front().temporary.empty() && _entries.front().old.empty()))
		return;
	std::vector<JournalEntry> entries;
	for (const Entry& entry: _entries)
		entries.push_back(JournalEntry{'W', entry.path, entry.temporary, entry.old});
	rollBack(entries, false);
	if (_journal)
		unlinkQuietly(journalPath());
	for (Entry& entry: _entries)
	{
		entry.temporary.clear();
		entry.old.clear();
	}
}


void FileTransaction::recover()
{
	try
	{
		Poco::Mutex::ScopedLock guard(SystemFiles::lock());
		const ProcessLock processLock;
		finishJournal(journalPath());
		sweepTemporaries();
	}
	catch (...)
	{
		writeLog(Message2(DEF_FILE_NOT_WRITABLE, journalPath(), SOURCE, __LINE__));
	}
}


void FileTransaction::writeFile(const std::string& path, const std::string& content, bool secret)
{
	Poco::File(Poco::Path(path).parent()).createDirectories();
	FileTransaction file;
	file.add(path, content, true, secret);
	file.commit();
}


} } // namespace ZT::TovakWeb
