//
// JSONParser.cpp
//

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/Exception.h>

#include <cstring>

namespace Poco {
namespace RemotingNG {
namespace JSONRPC {

namespace
{
	// Reads a whole stream into memory and turns it into a JSValue tree by recursive descent. The
	// methods share one cursor, _pos, which moves forward up to _end: parseValue() chooses a
	// method by the first character, and arrays and objects call it again for their contents. Each
	// of these methods starts on the first character of its item and leaves the cursor just behind
	// the last one, while parse() and the container methods skip the white space between items.
	// Errors are not returned: fail() throws from wherever the cursor stands.
	const std::size_t READ_CHUNK = 16384;

	inline bool isDigit(char c)
	{
		return c >= '0' && c <= '9';
	}

	// Plain char may be signed; without the cast a byte such as 0xC3 could be negative and pass
	// for a control character.
	inline unsigned char byteAt(const char* p)
	{
		return static_cast<unsigned char>(*p);
	}

	// Does not look for surrogates; appendEscape() has refused or combined them before. U+00E9,
	// for example, takes the second branch and becomes 0xC3 0xA9.
	void appendUtf8(std::string& out, unsigned codePoint)
	{
		if (codePoint < 0x80)
		{
			out += static_cast<char>(codePoint);
		}
		else if (codePoint < 0x800)
		{
			out += static_cast<char>(0xC0 | (codePoint >> 6));
			out += static_cast<char>(0x80 | (codePoint & 0x3F));
		}
		else if (codePoint < 0x10000)
		{
			out += static_cast<char>(0xE0 | (codePoint >> 12));
			out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
			out += static_cast<char>(0x80 | (codePoint & 0x3F));
		}
		else
		{
			out += static_cast<char>(0xF0 | (codePoint >> 18));
			out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
			out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
			out += static_cast<char>(0x80 | (codePoint & 0x3F));
		}
	}
}


const std::size_t JSONParser::MAX_DEPTH;


JSONParser::JSONParser(std::istream& istr):
	_istr(istr),
	_pos(nullptr),
	_end(nullptr)
{
}


JSONParser::~JSONParser()
{
}


JSValue::Ptr JSONParser::parse()
{
	_text.clear();
	char buffer[READ_CHUNK];
	// The last, short read sets the stream's fail state but still delivers bytes, hence the
	// gcount() test. With 20000 bytes the reads give 16384, 3616 and then 0, which ends the loop.
	while (_istr.read(buffer, sizeof(buffer)) || _istr.gcount() > 0)
		_text.append(buffer, static_cast<std::size_t>(_istr.gcount()));

	// Taken only after the text is complete, because appending may move the buffer and leave the
	// pointers dangling.
	_pos = _text.data();
	_end = _pos + _text.size();
	skipWhitespace();
	JSValue::Ptr pRoot = parseValue(0);
	skipWhitespace();
	if (_pos != _end)
		fail("unexpected text after the document");
	return pRoot;
}


// depth counts the containers already open around the value, so the root gets 0 and a container
// passes on its own depth.
JSValue::Ptr JSONParser::parseValue(std::size_t depth)
{
	if (_pos == _end)
		fail("unexpected end of the document, a value expected");
	switch (*_pos)
	{
	case '{':
		return parseObject(depth + 1);
	case '[':
		return parseArray(depth + 1);
	case '"':
		{
			std::string text;
			parseString(text);
			return new JSValue(JSValue::JS_STRING, std::move(text));
		}
	case 't':
		return parseLiteral("true", 4, JSValue::JS_BOOLEAN, "true");
	case 'f':
		return parseLiteral("false", 5, JSValue::JS_BOOLEAN, "false");
	case 'n':
		return parseLiteral("null", 4, JSValue::JS_NULL, "");
	default:
		if (*_pos == '-' || isDigit(*_pos))
			return parseNumber();
		fail("a value expected");
	}
}


JSValue::Ptr JSONParser::parseObject(std::size_t depth)
{
	// Tested before anything inside is parsed, which bounds the recursion: the 128th level is
	// accepted and the 129th refused.
	if (depth > MAX_DEPTH)
		fail("arrays and objects nested too deep");
	++_pos; // '{'
	JSValue::Ptr pObject = new JSValue(JSValue::JS_OBJECT);
	skipWhitespace();
	// The empty object is accepted only here. After a comma the loop insists on a quote, so
	// {"a":1,} is refused.
	if (_pos != _end && *_pos == '}')
	{
		++_pos;
		return pObject;
	}
	for (;;)
	{
		if (_pos == _end || *_pos != '"')
			fail("a member name expected");
		std::string name;
		parseString(name);
		skipWhitespace();
		expect(':', "':' expected after a member name");
		skipWhitespace();
		pObject->addMember(std::move(name), parseValue(depth));
		skipWhitespace();
		if (_pos == _end)
			fail("unexpected end of the document, ',' or '}' expected");
		if (*_pos == '}')
		{
			++_pos;
			break;
		}
		expect(',', "',' or '}' expected");
		skipWhitespace();
	}
	// Members were added in document order; look-ups search by halves and need them sorted and
	// unique.
	pObject->closeObject();
	return pObject;
}


JSValue::Ptr JSONParser::parseArray(std::size_t depth)
{
	if (depth > MAX_DEPTH)
		fail("arrays and objects nested too deep");
	++_pos; // '['
	JSValue::Ptr pArray = new JSValue(JSValue::JS_ARRAY);
	skipWhitespace();
	if (_pos != _end && *_pos == ']')
	{
		++_pos;
		return pArray;
	}
	for (;;)
	{
		// A bracket straight after a comma, as in [1,], reaches parseValue() and is refused there
		// as a missing value.
		pArray->addElement(parseValue(depth));
		skipWhitespace();
		if (_pos == _end)
			fail("unexpected end of the document, ',' or ']' expected");
		if (*_pos == ']')
		{
			++_pos;
			break;
		}
		expect(',', "',' or ']' expected");
		skipWhitespace();
	}
	return pArray;
}


// Checks the grammar only and converts nothing, so no literal can overflow or lose digits. The
// caller has already seen a '-' or a digit at the cursor.
JSValue::Ptr JSONParser::parseNumber()
{
	const char* start = _pos;
	if (*_pos == '-')
		++_pos;
	if (_pos == _end || !isDigit(*_pos))
		fail("a digit expected in a number");
	// A leading zero ends the integer part. For "01" the node holds "0" and the cursor stays on
	// the '1'.
	if (*_pos == '0')
	{
		++_pos;
	}
	else
	{
		while (_pos != _end && isDigit(*_pos))
			++_pos;
	}
	if (_pos != _end && *_pos == '.')
	{
		++_pos;
		if (_pos == _end || !isDigit(*_pos))
			fail("a digit expected after the decimal point");
		while (_pos != _end && isDigit(*_pos))
			++_pos;
	}
	if (_pos != _end && (*_pos == 'e' || *_pos == 'E'))
	{
		++_pos;
		if (_pos != _end && (*_pos == '+' || *_pos == '-'))
			++_pos;
		if (_pos == _end || !isDigit(*_pos))
			fail("a digit expected in the exponent");
		while (_pos != _end && isDigit(*_pos))
			++_pos;
	}
	// A number runs into the next token only through a character that cannot follow a value
	// anyway (as in "01" or "1x"); the caller refuses that character.
	return new JSValue(JSValue::JS_NUMBER, std::string(start, _pos));
}


JSValue::Ptr JSONParser::parseLiteral(const char* word, std::size_t length, JSValue::Type type, const char* text)
{
	// The length test comes first so that memcmp() stays inside the text when it ends early, as in
	// "tru".
	if (static_cast<std::size_t>(_end - _pos) < length || std::memcmp(_pos, word, length) != 0)
		fail("a value expected");
	_pos += length;
	return new JSValue(type, std::string(text));
}


void JSONParser::parseString(std::string& out)
{
	++_pos; // '"'
	for (;;)
	{
		// Copy the run of characters that need no attention in one go.
		const char* run = _pos;
		while (_pos != _end)
		{
			unsigned char c = byteAt(_pos);
			// Stops at the closing quote, an escape, a control character or any non-ASCII byte;
			// each is handled below.
			if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
				break;
			++_pos;
		}
		out.append(run, _pos);
		if (_pos == _end)
			fail("unexpected end of the document inside a string");
		unsigned char c = byteAt(_pos);
		if (c == '"')
		{
			++_pos;
			return;
		}
		if (c == '\\')
		{
			appendEscape(out);
		}
		else if (c < 0x20)
		{
			fail("control character inside a string");
		}
		else
		{
			const char* sequence = _pos;
			checkUtf8Sequence();
			out.append(sequence, _pos);
		}
	}
}


// Starts on the backslash and appends the character meant; a surrogate pair uses up both of its
// escapes.
void JSONParser::appendEscape(std::string& out)
{
	++_pos; // '\\'
	if (_pos == _end)
		fail("unexpected end of the document inside an escape");
	char c = *_pos++;
	switch (c)
	{
	case '"':  out += '"'; return;
	case '\\': out += '\\'; return;
	case '/':  out += '/'; return;
	case 'b':  out += '\b'; return;
	case 'f':  out += '\f'; return;
	case 'n':  out += '\n'; return;
	case 'r':  out += '\r'; return;
	case 't':  out += '\t'; return;
	case 'u':  break;
	default:
		fail("unknown escape in a string");
	}
	unsigned codePoint = readHex4();
	if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
		fail("low surrogate escape without a high surrogate before it");
	if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
	{
		if (_end - _pos < 2 || _pos[0] != '\\' || _pos[1] != 'u')
			fail("high surrogate escape without a low surrogate after it");
		_pos += 2;
		unsigned low = readHex4();
		if (low < 0xDC00 || low > 0xDFFF)
			fail("high surrogate escape without a low surrogate after it");
		codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
	}
	appendUtf8(out, codePoint);
}


unsigned JSONParser::readHex4()
{
	if (_end - _pos < 4)
		fail("unexpected end of the document inside a \\u escape");
	unsigned value = 0;
	for (int i = 0; i < 4; ++i)
	{
		char c = *_pos++;
		value <<= 4;
		if (c >= '0' && c <= '9')
			value |= static_cast<unsigned>(c - '0');
		else if (c >= 'a' && c <= 'f')
			value |= static_cast<unsigned>(c - 'a' + 10);
		else if (c >= 'A' && c <= 'F')
			value |= static_cast<unsigned>(c - 'A' + 10);
		else
			fail("four hexadecimal digits expected after \\u");
	}
	return value;
}


void JSONParser::checkUtf8Sequence()
{
	// RFC 3629, section 4: the lead byte fixes the length and the range of the second byte,
	// which excludes overlong forms, encoded surrogates and code points above U+10FFFF.
	unsigned char lead = byteAt(_pos);
	std::size_t length;
	unsigned char secondLow = 0x80;
	unsigned char secondHigh = 0xBF;
	// 0x80 to 0xC1 and 0xF5 to 0xFF match no branch: they are continuation bytes or can only begin
	// invalid sequences.
	if (lead >= 0xC2 && lead <= 0xDF)
	{
		length = 2;
	}
	else if (lead >= 0xE0 && lead <= 0xEF)
	{
		length = 3;
		if (lead == 0xE0)
			secondLow = 0xA0;
		else if (lead == 0xED)
			secondHigh = 0x9F;
	}
	else if (lead >= 0xF0 && lead <= 0xF4)
	{
		length = 4;
		if (lead == 0xF0)
			secondLow = 0x90;
		else if (lead == 0xF4)
			secondHigh = 0x8F;
	}
	else
	{
		fail("invalid UTF-8 in a string");
	}
	// Must precede the reads below, which look up to three bytes past the lead byte.
	if (static_cast<std::size_t>(_end - _pos) < length)
		fail("invalid UTF-8 in a string");
	unsigned char second = byteAt(_pos + 1);
	if (second < secondLow || second > secondHigh)
		fail("invalid UTF-8 in a string");
	for (std::size_t i = 2; i < length; ++i)
	{
		unsigned char next = byteAt(_pos + i);
		if (next < 0x80 || next > 0xBF)
			fail("invalid UTF-8 in a string");
	}
	_pos += length;
}


void JSONParser::skipWhitespace()
{
	while (_pos != _end && (*_pos == ' ' || *_pos == '\t' || *_pos == '\n' || *_pos == '\r'))
		++_pos;
}


void JSONParser::expect(char c, const char* what)
{
	if (_pos == _end || *_pos != c)
		fail(what);
	++_pos;
}


// Finds the position by rescanning the text up to the cursor, so successful parses pay nothing for
// it. Columns count bytes, not characters: a two-byte letter adds two.
void JSONParser::fail(const char* what) const
{
	std::size_t line = 1;
	std::size_t column = 1;
	for (const char* p = _text.data(); p < _pos; ++p)
	{
		if (*p == '\n')
		{
			++line;
			column = 1;
		}
		else
		{
			++column;
		}
	}
	throw Poco::SyntaxException("JSON", std::string(what) + " at line " + std::to_string(line) + ", column " + std::to_string(column));
}


} } } // namespace Poco::RemotingNG::JSONRPC
