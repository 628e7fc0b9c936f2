//
// ParseHelper.h
//
// The small text tools of the web library: PUT body values, text splitting and line files.
//

#ifndef ZT_TovakWeb_ParseHelper_INCLUDED
#define ZT_TovakWeb_ParseHelper_INCLUDED

#include <Poco/AutoPtr.h>

#include <string>
#include <vector>

namespace Poco {
namespace XML {
class Document;
} } // namespace Poco::XML

namespace ZT {
namespace TovakWeb {

class ParseHelper
	/// Takes the single value out of a PUT body in plain, JSON or XML form, splits texts, and reads
	/// and writes the line-oriented configuration files of the Linux side (network, DHCP, DDNS,
	/// port forwarding, NTP, time zone, crontab and the like).
	///
	/// A line file is a list of lines separated by line feeds, each line a list of tokens; in
	/// memory one token list per line read, in file order.
	///
	/// The helper has no state; callers create one where they need it, on any thread. Two
	/// writers of the same file are not serialised here.
{
public:
	typedef std::vector<std::vector<std::string>> Lines;

	ParseHelper();
	~ParseHelper();

	bool processPlain(const std::string& body, std::string& value) const;
		/// A non-empty body is the value, taken whole (blanks and line breaks included): true.
		/// An empty body, or one that is no text (isText), logs definition 3042 and gives false.

	static bool isText(const std::string& value);
		/// The value is well-formed UTF-8 without a NUL: no stray or missing continuation byte, no
		/// overlong form, no surrogate, nothing above U+10FFFF. Only such a value is stored as it
		/// was sent; a NUL would end it at its first C-string use, and a malformed sequence would be
		/// read back as another character.

	bool processJSON(const std::string& body, std::string& value) const;
		/// The body must be a JSON object with the member "$value"; its text form (a string's
		/// characters, a number's literal) is the value: true. A body that is no JSON, a null
		/// root, a root without "$value" or a value that is no text (isText) logs definition 3042 and
		/// gives false.

	bool processXML(const std::string& body, std::string& value) const;
		/// The first attribute named "value" of the XML document, in document order, is the value:
		/// true. A document without such an attribute, or a body that is no well-formed XML, logs
		/// definition 3042 and gives false. A body with a document type is refused before any
		/// of its entities is declared (a request body has no use for a DTD).

	static Poco::AutoPtr<Poco::XML::Document> parseXMLDocument(const std::string& body);
		/// The DOM of an XML request body (namespaces and their prefixes reported); a body with a
		/// document type is refused with an exception before any of its entities is declared, as is a
		/// body that is no well-formed XML. Every reader of an XML request body parses it here.

	std::vector<std::string> splitString(const std::string& text, const std::string& delimiters,
		const bool& ignoreEmptyAndTrim) const;
		/// Splits text at every character that occurs in delimiters, as Poco::StringTokenizer does.
		/// With ignoreEmptyAndTrim every token is trimmed of white space and empty tokens are
		/// dropped; without it every token is kept as it is (n delimiters give n + 1 tokens). An
		/// empty text gives no token.

	std::vector<std::string> splitString(const std::string& text, int length) const;
		/// Cuts text into pieces of length characters from its start; the last piece holds the
		/// rest. An empty text gives no piece; a length below 1 gives the whole text as one piece.

	std::vector<std::string> splitStringWithDelimitor(const std::string& text, const std::string& delimiter) const;
		/// Cuts text at every occurrence of the whole delimiter text and returns the non-empty
		/// pieces in order, untrimmed. An empty delimiter gives the whole text as one piece.

	Lines parseFile(const std::string& path, const std::string& delimiters) const;
		/// Reads the file line by line, each line split as splitString(line, delimiters, true).
		/// Every line gives one entry, a blank line an empty one; a file whose last line ends with
		/// a line feed gives one more, empty entry at its end, and an empty file one empty entry.
		/// A missing file logs definition 3036, a file that cannot be read definition 3035; both
		/// give an empty list.

	Lines parseFile(const std::string& variable, const std::string& relativePath, const std::string& delimiters) const;
		/// The same for the file whose path is the value of the environment variable followed
		/// directly by relativePath. Throws Poco::NotFoundException when the variable is not set.

	void saveToFile(const Lines& lines, const std::string& path, const std::string& delimiter) const;
		/// Rewrites the file with one line per entry, its tokens joined by delimiter, each line
		/// ended by a line feed. A file that is not writable gets its owner's write permission
		/// first; when it still cannot be written, definition 3037 is logged and the file is left
		/// as it is. A missing file throws Poco::FileNotFoundException before anything is written.

	void saveToFile(const Lines& lines, const std::string& variable, const std::string& relativePath,
		const std::string& delimiter) const;
		/// The same for the file whose path is the value of the environment variable followed
		/// directly by relativePath. Throws Poco::NotFoundException when the variable is not set.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_ParseHelper_INCLUDED
