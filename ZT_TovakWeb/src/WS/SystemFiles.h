//
// SystemFiles.h
//
// The board's configuration files: where they lie, how they are read strictly and written whole.
//

#ifndef ZT_TovakWeb_SystemFiles_INCLUDED
#define ZT_TovakWeb_SystemFiles_INCLUDED

#include <Poco/Mutex.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

class SystemFiles
	/// Every absolute path of the board ("/etc/...", "/usr/share/zoneinfo/...") is taken through
	/// path(), which puts the value of TOVAK_SYSTEM_ROOT in front of it. On a board the variable is
	/// unset and the paths are the real ones; tests point it at a temporary tree. Files below the
	/// scripts directory are found through scriptsPath().
	///
	/// Reading for a rewrite is strict: a file that is missing or cannot be read throws, so that a
	/// read-edit-write never replaces a file by what an empty read gave. All read-edit-write work
	/// holds lock(), one recursive mutex of the process, so that two requests never interleave
	/// their rewrites of the same files.
{
public:
	typedef std::vector<std::vector<std::string>> Lines;

	static const char* const ROOT_VARIABLE;
		/// "TOVAK_SYSTEM_ROOT".

	static const char* const BLANKS;
		/// " \t": the word separators of the interfaces and DHCP server files, which their own
		/// readers (ifupdown, udhcpd) split at blanks and tabs alike.

	static std::string path(const std::string& boardPath);
		/// The board path below the system root in force.

	static std::string scriptsPath(const std::string& relativePath);
		/// The value of TOVAK_SCRIPTS followed directly by relativePath. Throws
		/// Poco::NotFoundException when the variable is not set.

	static Poco::Mutex& lock();
		/// The process-wide lock of the configuration files.

	static bool readText(const std::string& path, std::string& text, const char* source);
		/// Reads the whole file. A missing file logs definition 3036, one that cannot be read 3035;
		/// both give false and an empty text.

	static void readTextForRewrite(const std::string& path, std::string& text);
		/// Reads the whole file that is about to be rewritten. Throws Poco::FileNotFoundException
		/// for a missing file and Poco::FileAccessDeniedException for one that cannot be read.

	static Lines splitLines(const std::string& text, const std::string& separators);
		/// One entry per line of the text (a line ends at a line feed, which is not kept; a text
		/// that ends with one gives no further entry), each line split at the separators with its
		/// words trimmed and empty words dropped.

	static std::string joinLines(const Lines& lines, const std::string& separator);
		/// Each entry as its words joined by the separator, followed by a line feed.

	static Lines readWords(const std::string& path, const std::string& separators, const char* source);
		/// splitLines() of readText(); no lines for a missing or unreadable file.

	static Lines readWordsForRewrite(const std::string& path, const std::string& separators);
		/// splitLines() of readTextForRewrite().

	static bool isSwitchOn(const std::string& path, const std::string& key, const char* source);
		/// True when the first line of the "=" file whose first word is the key has "true" as its
		/// second word.

	static void setSwitch(const std::string& path, const std::string& key, bool on);
		/// setKey() to "true" or "false" and writes the file back in normal form.

	static void setKey(Lines& lines, const std::string& key, const std::string& value);
		/// The value becomes the second word of every line whose first word is the key; lines
		/// without one get the key and the value at their end, where the scripts that source the
		/// file read it as well. A setting is never dropped for want of its line.

	static std::string shellQuote(const std::string& value);
		/// The value as one word of a file that the board's scripts source as shell: unchanged when
		/// it holds only characters that the shell takes literally (letters, digits and
		/// "@%+,-./:_"), otherwise between single quotes, each single quote written as '\''.
		/// Sourcing KEY=<word> then sets KEY to the value and runs nothing.

	static std::string shellUnquote(const std::string& word);
		/// The value that the shell gives a word written by shellQuote() or by hand: single and
		/// double quotes and backslashes are taken away as the shell does. A word that the shell
		/// would split or expand (an unquoted blank, "$", "`", an open quote) is given back as it
		/// stands, since it is not one of ours.

	static void refuseLink(const std::string& path);
		/// Throws Poco::FileAccessDeniedException when a symbolic link stands at path: a file that the
		/// board's scripts source as shell is written only as a file of its own, never through a
		/// link to whatever it points at.

	static bool isSecretFile(const std::string& path);
		/// True for the files that hold passphrases, keys or passwords, which are written with
		/// mode 0600.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_SystemFiles_INCLUDED
