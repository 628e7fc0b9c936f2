//
// JSONParser.h
//
// A strict RFC 8259 parser that reads a JSON document into a JSValue tree.
//

#ifndef JSONRPC_JSONParser_INCLUDED
#define JSONRPC_JSONParser_INCLUDED

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <cstddef>
#include <istream>
#include <string>

namespace Poco {
namespace RemotingNG {
namespace JSONRPC {

class JSONParser
	/// Reads one JSON document (RFC 8259) from a stream into a tree of JSValue nodes.
	///
	/// The whole stream is the document: one value, with only white space (blank, tab, line feed,
	/// carriage return) around it. The parser is strict: no comments, no trailing commas, no
	/// single quotes, no leading zeros or "+" signs, no NaN or Infinity, no raw control
	/// characters in strings, no byte order mark. Strings must be well-formed UTF-8 (RFC 3629:
	/// no overlong forms, no encoded surrogates, nothing above U+10FFFF); "\u" escapes are
	/// turned into UTF-8, a surrogate pair into the one character it stands for, and an escaped
	/// surrogate without its partner is refused, because it stands for no character.
	///
	/// Arrays and objects may nest at most MAX_DEPTH deep, so that a hostile document cannot
	/// exhaust the stack of the request thread that parses it (nor of the one that frees it).
	///
	/// A document that breaks any rule raises Poco::SyntaxException, whose text names the rule
	/// and the line and column where the parser stopped. A parse never returns a null pointer.
{
public:
	explicit JSONParser(std::istream& istr);
		/// Creates a parser that reads from istr; nothing is read before parse().

	~JSONParser();

	Poco::AutoPtr<JSValue> parse();
		/// Reads the stream to its end and returns the root of the document's value tree.
		/// Throws Poco::SyntaxException when the text is no JSON document as described above.

	static const std::size_t MAX_DEPTH = 128;
		/// The deepest nesting of arrays and objects accepted: a document whose root is an array
		/// has depth 1.

private:
	JSONParser(const JSONParser&) = delete;
	JSONParser& operator = (const JSONParser&) = delete;

	JSValue::Ptr parseValue(std::size_t depth);
	JSValue::Ptr parseObject(std::size_t depth);
	JSValue::Ptr parseArray(std::size_t depth);
	JSValue::Ptr parseNumber();
	JSValue::Ptr parseLiteral(const char* word, std::size_t length, JSValue::Type type, const char* text);
	void parseString(std::string& out);
	void appendEscape(std::string& out);
	unsigned readHex4();
	void checkUtf8Sequence();
	void skipWhitespace();
	void expect(char c, const char* what);
	[[noreturn]] void fail(const char* what) const;

	std::istream& _istr;
	std::string _text;
	const char* _pos;
	const char* _end;
};

} } } // namespace Poco::RemotingNG::JSONRPC

#endif // JSONRPC_JSONParser_INCLUDED
