//
// LogHelper.cpp
//

#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timestamp.h>

namespace ZT {
namespace Utility {

std::string LogHelper::timeStamp(bool utc)
{
	return timeStamp(Poco::Timestamp(), utc);
}

std::string LogHelper::timeStamp(const Poco::Timestamp& at, bool utc)
{
	std::string text;
	text.reserve(64);
	if (utc)
		Poco::DateTimeFormatter::append(text, at, Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
	else
		Poco::DateTimeFormatter::append(text, Poco::LocalDateTime(Poco::DateTime(at)), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
	return text;
}

std::string LogHelper::escapeControls(const std::string& text)
{
	std::string escaped;
	appendEscaped(escaped, text);
	return escaped;
}

void LogHelper::appendEscaped(std::string& line, const std::string& text)
{
	static const char digits[] = "0123456789abcdef";
	const auto hex = [&line](unsigned char octet)
	{
		line += "\\x";
		line += digits[octet >> 4];
		line += digits[octet & 0x0F];
	};
	const std::size_t size = text.size();
	const auto continuation = [&text, size](std::size_t at)
	{
		return at < size && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
	};
	for (std::size_t i = 0; i < size; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(text[i]);
		if (c < 0x20 || c == 0x7F)
		{
			if (c == '\n')
				line += "\\n";
			else if (c == '\r')
				line += "\\r";
			else if (c == '\t')
				line += "\\t";
			else
				hex(c);
			continue;
		}
		if (c < 0x80)
		{
			line += static_cast<char>(c);
			continue;
		}
		const std::size_t following = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
		const unsigned char next = i + 1 < size ? static_cast<unsigned char>(text[i + 1]) : 0;
		if (following == 0 || (c == 0xC2 && next >= 0x80 && next <= 0x9F))
		{
			// A stray octet (a terminal of another charset may take 80 to 9F for C1 controls), or
			// U+0080 to U+009F, the C1 controls themselves, written C2 80 to C2 9F in UTF-8.
			hex(c);
			if (following != 0)
			{
				hex(next);
				++i;
			}
			continue;
		}
		if (following == 2 && continuation(i + 1) && continuation(i + 2))
		{
			const unsigned int point = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6)
				| (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
			// The marks and overrides of the bidirectional algorithm reorder what a terminal shows
			// after them: a logged value could hide or turn round a part of its line.
			if (point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E)
				|| (point >= 0x2066 && point <= 0x2069))
			{
				line += "\\u";
				for (int shift = 12; shift >= 0; shift -= 4)
					line += digits[(point >> shift) & 0x0Fu];
				i += 2;
				continue;
			}
		}
		if (c == 0xD8 && next == 0x9C)
		{
			// U+061C, the Arabic letter mark, is one of them too.
			line += "\\u061c";
			++i;
			continue;
		}
		line += static_cast<char>(c);
		for (std::size_t n = 0; n < following && continuation(i + 1); ++n)
			line += text[++i];
	}
}

} } // namespace ZT::Utility
