//
// TextEscaping.cpp
//

#include "ZT_BACnet/WS/TextEscaping.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ZT {
namespace BACnet {
namespace WS {

namespace {

const char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";

bool isPlainJsonByte(unsigned char byte)
{
	return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

bool isPlainJson(std::string_view text)
	/// Every byte of the text stands in a JSON string as it is: printable ASCII other than the quote and the
	/// backslash. Eight bytes are looked at in one step: in a word w, (w - n * ONES) & ~w & HIGHS is not zero
	/// exactly when a byte of w is below n (for n up to 0x80), so a byte below 0x20, a byte that is 0 after an
	/// exclusive or with the quote or the backslash, or a byte with its high bit set shows in HIGHS.
{
	constexpr std::uint64_t ONES = 0x0101010101010101ULL;
	constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
	const char* p = text.data();
	std::size_t left = text.size();
	for (; left >= sizeof(std::uint64_t); p += sizeof(std::uint64_t), left -= sizeof(std::uint64_t))
	{
		std::uint64_t word;
		std::memcpy(&word, p, sizeof word);
		const std::uint64_t quote = word ^ (ONES * '"');
		const std::uint64_t backslash = word ^ (ONES * '\\');
		const std::uint64_t special = word | ((word - ONES * 0x20) & ~word) | ((quote - ONES) & ~quote)
			| ((backslash - ONES) & ~backslash);
		if (special & HIGHS)
			return false;
	}
	for (; left > 0; ++p, --left)
	{
		if (!isPlainJsonByte(static_cast<unsigned char>(*p)))
			return false;
	}
	return true;
}

std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
	/// The length of the well-formed UTF-8 sequence that starts at p (whose first byte is not ASCII),
	/// or 0 when there is none: overlong forms, surrogates and values above U+10FFFF are not UTF-8.
{
	const unsigned char lead = p[0];
	std::size_t length;
	unsigned char low = 0x80;
	unsigned char high = 0xBF;
	if (lead < 0xC2)
		return 0;
	else if (lead < 0xE0)
		length = 2;
	else if (lead < 0xF0)
	{
		length = 3;
		if (lead == 0xE0) low = 0xA0;
		if (lead == 0xED) high = 0x9F;
	}
	else if (lead < 0xF5)
	{
		length = 4;
		if (lead == 0xF0) low = 0x90;
		if (lead == 0xF4) high = 0x8F;
	}
	else
		return 0;

	if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
		return 0;
	for (std::size_t i = 2; i < length; ++i)
	{
		if ((p[i] & 0xC0) != 0x80)
			return 0;
	}
	return length;
}

bool isXmlNonCharacter(const unsigned char* p, std::size_t length)
	/// U+FFFE and U+FFFF, the only characters of the BMP above the surrogates that XML 1.0 excludes.
{
	return length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
}

/// Writes to a stream.
struct StreamSink
{
	std::ostream& ostr;

	void write(const char* bytes, std::size_t count) { ostr.write(bytes, static_cast<std::streamsize>(count)); }
	void write(const char* text) { ostr << text; }
};

/// Appends to a text.
struct TextSink
{
	std::string& out;

	void write(const char* bytes, std::size_t count) { out.append(bytes, count); }
	void write(const char* text) { out += text; }
};

template <class Sink, class AsciiEscape>
void writeEscaped(Sink ostr, std::string_view text, bool excludeNonCharacters, AsciiEscape escapeAscii)
	/// Copies runs of bytes that need no change in one write and replaces the others; escapeAscii
	/// gives the replacement of an ASCII byte, or null when the byte stands for itself.
{
	const unsigned char* const begin = reinterpret_cast<const unsigned char*>(text.data());
	const unsigned char* const end = begin + text.size();
	const unsigned char* run = begin;
	const unsigned char* p = begin;
	char buffer[8];

	auto flushRun = [&]()
	{
		if (p > run)
			ostr.write(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
	};

	while (p < end)
	{
		if (*p < 0x80)
		{
			const char* replacement = escapeAscii(*p, buffer);
			if (!replacement)
			{
				++p;
				continue;
			}
			flushRun();
			ostr.write(replacement);
			run = ++p;
		}
		else
		{
			const std::size_t length = utf8SequenceLength(p, end);
			if (length && !(excludeNonCharacters && isXmlNonCharacter(p, length)))
			{
				p += length;
				continue;
			}
			flushRun();
			ostr.write(REPLACEMENT_CHARACTER, sizeof(REPLACEMENT_CHARACTER) - 1);
			p += length ? length : 1;
			run = p;
		}
	}
	flushRun();
}

const char* xmlEscape(unsigned char c, char*)
	/// The XML text of an ASCII byte in an attribute or an element, or null for the byte itself.
{
	switch (c)
	{
	case '&': return "&amp;";
	case '<': return "&lt;";
	case '>': return "&gt;";
	case '"': return "&quot;";
	case '\t': return "&#9;";
	case '\n': return "&#10;";
	case '\r': return "&#13;";
	default: return c < 0x20 ? REPLACEMENT_CHARACTER : nullptr;
	}
}

const char* jsonEscape(unsigned char c, char* buffer)
	/// The JSON text of an ASCII byte in a string, or null for the byte itself.
{
	static const char HEX[] = "0123456789abcdef";
	switch (c)
	{
	case '"': return "\\\"";
	case '\\': return "\\\\";
	case '\b': return "\\b";
	case '\f': return "\\f";
	case '\n': return "\\n";
	case '\r': return "\\r";
	case '\t': return "\\t";
	default:
		if (c >= 0x20)
			return nullptr;
		buffer[0] = '\\';
		buffer[1] = 'u';
		buffer[2] = '0';
		buffer[3] = '0';
		buffer[4] = HEX[c >> 4];
		buffer[5] = HEX[c & 0x0F];
		buffer[6] = '\0';
		return buffer;
	}
}

} // namespace

void TextEscaping::writeXml(std::ostream& ostr, const std::string& text)
{
	writeEscaped(StreamSink{ostr}, text, true, xmlEscape);
}

void TextEscaping::writeJson(std::ostream& ostr, const std::string& text)
{
	writeEscaped(StreamSink{ostr}, text, false, jsonEscape);
}

void TextEscaping::appendJson(std::string& out, std::string_view text)
{
	// Names and values are nearly always printable ASCII without a quote or a backslash: such a text is
	// appended whole after one pass over it, without asking for the replacement of every byte.
	if (isPlainJson(text))
		out.append(text);
	else
		writeEscaped(TextSink{out}, text, false, jsonEscape);
}

} } } // namespace ZT::BACnet::WS
