//
// SystemFiles.cpp
//

#include "WS/SystemFiles.h"

#include "WS/ConstEnvironment.h"
#include "WS/ConstGeneralLinuxCmd.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/WebLog.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <sstream>

using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {

namespace
{
	// Finds, reads and edits the board's configuration files and turns values into shell words and
	// back. Reading passes through readWhole(), which tells a missing file from an unreadable one;
	// one family of callers logs that and goes on with an empty text, the other throws. An edit
	// splits the text into words per line, changes them and joins them again, with lock() held
	// from the read to the commit.
	const unsigned int DEF_FILE_NOT_READABLE = 3035;
	const unsigned int DEF_FILE_MISSING = 3036;

	bool endsWith(const std::string& text, const std::string& tail)
	{
		// The length is compared first, because the subtraction would wrap around for a text
		// shorter than the tail.
		return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
	}

	enum ReadResult { READ_OK, READ_MISSING, READ_DENIED };

	ReadResult readWhole(const std::string& path, std::string& text)
	{
		text.clear();
		// Opened without waiting and read only when it is a regular file: a FIFO or a device in
		// place of a board file would otherwise hold the reader, and the layer's lock with it.
		const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		// Only ENOENT counts as missing; any other failure, such as a lack of permission, is
		// reported as denied.
		if (fd < 0)
			return errno == ENOENT ? READ_MISSING : READ_DENIED;
		struct stat info;
		// Examines the descriptor and not the path, so the check concerns the very file that is
		// read. A directory can be opened for reading too and is turned away here.
		if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
		{
			::close(fd);
			return READ_DENIED;
		}
		// Collected apart from the caller's text, so that a read that fails halfway leaves that
		// text empty and not cut short.
		std::string content;
		char buffer[8192];
		for (;;)
		{
			const ssize_t n = ::read(fd, buffer, sizeof(buffer));
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0)
			{
				::close(fd);
				return READ_DENIED;
			}
			if (n == 0)
				break;
			content.append(buffer, static_cast<std::size_t>(n));
		}
		::close(fd);
		text.swap(content);
		return READ_OK;
	}
}


const char* const SystemFiles::ROOT_VARIABLE = "TOVAK_SYSTEM_ROOT";
const char* const SystemFiles::BLANKS = " \t";


std::string SystemFiles::path(const std::string& boardPath)
{
	// The two parts are joined without a separator: a root of "/tmp/t" and "/etc/hosts" give
	// "/tmp/t/etc/hosts", so the root should not end in a slash.
	return Poco::Environment::get(ROOT_VARIABLE, "") + boardPath;
}


std::string SystemFiles::scriptsPath(const std::string& relativePath)
{
	return Poco::Environment::get(ConstEnvironment::TOVAK_SCRIPTS) + relativePath;
}


Poco::Mutex& SystemFiles::lock()
{
	// Built at the first call, which C++ makes happen once even when threads arrive together.
	// Because the mutex is recursive, a caller that already holds it may use setSwitch().
	static Poco::Mutex mutex;
	return mutex;
}


bool SystemFiles::readText(const std::string& path, std::string& text, const char* source)
{
	switch (readWhole(path, text))
	{
	case READ_MISSING:
		writeLog(Message2(DEF_FILE_MISSING, path, source, __LINE__));
		return false;
	case READ_DENIED:
		writeLog(Message2(DEF_FILE_NOT_READABLE, path, source, __LINE__));
		return false;
	default:
		return true;
	}
}


void SystemFiles::readTextForRewrite(const std::string& path, std::string& text)
{
	switch (readWhole(path, text))
	{
	case READ_MISSING:
		throw Poco::FileNotFoundException(path);
	case READ_DENIED:
		// Writing back what an empty read gave would wipe the file: refuse instead.
		throw Poco::FileAccessDeniedException("cannot be read, so it is not rewritten", path);
	default:
		break;
	}
}


SystemFiles::Lines SystemFiles::splitLines(const std::string& text, const std::string& separators)
{
	Lines lines;
	std::string::size_type start = 0;
	while (start < text.size())
	{
		std::string::size_type end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::vector<std::string> words;
		std::string::size_type wordStart = start;
		// The bound includes the end of the line, so the last word is taken as well. With "=" as
		// separator, "a = b", a blank line and "c" give {a, b}, {} and {c}; the empty entry keeps
		// the blank line in place when the lines are joined.
		while (wordStart <= end)
		{
			std::string::size_type wordEnd = text.find_first_of(separators, wordStart);
			// The search runs over the whole text, so a separator found beyond this line belongs
			// to a later one and the word ends with the line.
			if (wordEnd == std::string::npos || wordEnd > end)
				wordEnd = end;
			std::string word = Poco::trim(text.substr(wordStart, wordEnd - wordStart));
			if (!word.empty())
				words.push_back(word);
			wordStart = wordEnd + 1;
		}
		lines.push_back(words);
		start = end + 1;
	}
	return lines;
}


std::string SystemFiles::joinLines(const Lines& lines, const std::string& separator)
{
	std::string text;
	for (const std::vector<std::string>& words: lines)
	{
		for (std::size_t i = 0; i < words.size(); ++i)
		{
			if (i > 0)
				text += separator;
			text += words[i];
		}
		text += '\n';
	}
	return text;
}


SystemFiles::Lines SystemFiles::readWords(const std::string& path, const std::string& separators, const char* source)
{
	std::string text;
	// The result can be ignored, since a failed read has been logged and leaves the text empty,
	// which splits into no lines.
	readText(path, text, source);
	return splitLines(text, separators);
}


SystemFiles::Lines SystemFiles::readWordsForRewrite(const std::string& path, const std::string& separators)
{
	std::string text;
	readTextForRewrite(path, text);
	return splitLines(text, separators);
}


bool SystemFiles::isSwitchOn(const std::string& path, const std::string& key, const char* source)
{
	for (const std::vector<std::string>& words: readWords(path, "=", source))
	{
		// The first line with the key and a value decides, and only the exact text "true" means
		// on. A line with the key alone is passed over, and a missing file reads as off.
		if (words.size() >= 2 && words[0] == key)
			return words[1] == "true";
	}
	return false;
}


void SystemFiles::setSwitch(const std::string& path, const std::string& key, bool on)
{
	Poco::Mutex::ScopedLock guard(lock());
	// Throws for a missing or unreadable file before anything is written.
	Lines lines = readWordsForRewrite(path, "=");
	setKey(lines, key, on ? "true" : "false");
	FileTransaction transaction;
	transaction.add(path, joinLines(lines, "="));
	transaction.commit();
}


void SystemFiles::setKey(Lines& lines, const std::string& key, const std::string& value)
{
	bool found = false;
	for (std::vector<std::string>& words: lines)
	{
		if (!words.empty() && words[0] == key)
		{
			// Leaves exactly a key and a value: a line {K, a, b} loses its third word, and a line
			// that holds only the key gains the second. The loop goes on after a match, so
			// duplicate lines end up with the same value whichever one a reader uses.
			words.resize(2);
			words[1] = value;
			found = true;
		}
	}
	if (!found)
		lines.push_back({key, value});
}


std::string SystemFiles::shellQuote(const std::string& value)
{
	bool plain = true;
	for (char c: value)
	{
		// NUL is tested by itself because strchr() also finds the terminator of the list and would
		// count it as a plain character.
		if (!std::isalnum(static_cast<unsigned char>(c)) && (c == '\0' || !std::strchr("@%+,-./:_", c)))
			plain = false;
	}
	if (plain)
		return value;
	std::string quoted = "'";
	for (char c: value)
	{
		// Nothing can be escaped between single quotes, so the quote is closed, an escaped one is
		// added and a new quote is opened: it's becomes 'it'\''s'.
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}


// Walks the word piece by piece and joins what each quoted or bare piece stands for, so 'it'\''s'
// gives it, a quote and s, hence it's. Each early return hands back the whole word untouched, not
// the part decoded so far.
std::string SystemFiles::shellUnquote(const std::string& word)
{
	std::string value;
	for (std::string::size_type i = 0; i < word.size(); ++i)
	{
		const char c = word[i];
		if (c == '\'')
		{
			std::string::size_type end = word.find('\'', i + 1);
			if (end == std::string::npos)
				return word;
			value += word.substr(i + 1, end - i - 1);
			// Stops on the closing quote; the loop's own increment then steps past it.
			i = end;
		}
		else if (c == '"')
		{
			for (++i; i < word.size() && word[i] != '"'; ++i)
			{
				if (word[i] == '$' || word[i] == '`')
					return word;
				// Between double quotes a backslash escapes only these four characters and
				// otherwise stays, so "a\b" keeps its backslash. Skipping to the escaped character
				// here also keeps an escaped dollar sign from reaching the expansion test above.
				if (word[i] == '\\' && i + 1 < word.size() && word[i + 1] != '\0' && std::strchr("\"\\$`", word[i + 1]))
					++i;
				value += word[i];
			}
			// The loop ran to the end without meeting the closing quote.
			if (i >= word.size())
				return word;
		}
		else if (c == '\\')
		{
			if (i + 1 >= word.size())
				return word;
			value += word[++i];
		}
		else if (c == '\0' || std::strchr(" \t$`;&|<>()", c))
			return word;
		else
			value += c;
	}
	return value;
}


void SystemFiles::refuseLink(const std::string& path)
{
	struct stat info;
	// lstat() looks at the link itself, where stat() would follow it. A path where nothing stands
	// yet passes, so a new file can be created.
	if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
		throw Poco::FileAccessDeniedException("a symbolic link stands in place of the file; it is left alone", path);
}


bool SystemFiles::isSecretFile(const std::string& path)
{
	// The names are matched as tails because a path may carry the system root in front. The slash
	// put before some of them makes the match start at a whole file or directory name.
	static const std::string secretFiles[] = {
		ConstNwSrvLinuxFiles::HOSTAPD_CONF, ConstNwSrvLinuxFiles::WPASUPPLICANT_CONF, ConstNwSrvLinuxFiles::WVDIAL_CONF,
		"/etc/qmi-network.conf", "/etc/network/interfaces.d/tovak_wifi_static_ip",
		std::string("/") + ConstNwSrvLinuxFiles::ZT_DDNS_CONF, std::string("/") + ConstNwSrvLinuxFiles::AUTH_INT_PRV_KEY,
		std::string("/") + ConstGeneralLinuxCmd::SSL_KEY_CUSTOM};
	for (const std::string& secret: secretFiles)
	{
		if (endsWith(path, secret))
			return true;
	}
	return false;
}


} } // namespace ZT::TovakWeb
