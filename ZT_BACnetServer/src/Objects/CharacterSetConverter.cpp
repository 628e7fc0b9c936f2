//
// CharacterSetConverter.cpp
//

#include "CharacterSetConverter.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/strings.h>

#include <cstring>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

namespace {

	// Rewrites the character strings inside an encoded BACnet value as UTF-8. toUtf8 walks the
	// octets element by element, convertText picks the decoder from the character set octet, and
	// the result is gathered in a separate buffer. The caller's octets are overwritten only at the
	// very end, once the whole value has been walked and is known to fit, so each earlier return
	// leaves them as they were.
	const std::uint8_t CONTEXT_CLASS = 0x08;
	const std::uint8_t OPENING_OR_CLOSING = 6;

	// Writes one to three octets, enough for code points up to 0xFFFF, which is the most the
	// callers pass. For example 0xE9 gives 0xC3 0xA9, and 0x20AC gives 0xE2 0x82 0xAC.
	void appendUtf8(std::vector<std::uint8_t>& out, std::uint32_t codePoint)
	{
		if (codePoint < 0x80)
			out.push_back(static_cast<std::uint8_t>(codePoint));
		else if (codePoint < 0x800)
		{
			out.push_back(static_cast<std::uint8_t>(0xC0 | (codePoint >> 6)));
			out.push_back(static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F)));
		}
		else
		{
			out.push_back(static_cast<std::uint8_t>(0xE0 | (codePoint >> 12)));
			out.push_back(static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)));
			out.push_back(static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F)));
		}
	}

	enum class Outcome { Converted, Unsupported, Invalid };

	/// Whether the octets are well-formed UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
	bool isUtf8(const std::uint8_t* text, std::uint32_t length)
	{
		std::uint32_t i = 0;
		while (i < length)
		{
			const std::uint8_t lead = text[i];
			std::uint32_t following;
			std::uint32_t codePoint;
			std::uint32_t least;
			if (lead < 0x80)
			{
				++i;
				continue;
			}
			if ((lead & 0xE0) == 0xC0)
			{
				following = 1;
				codePoint = lead & 0x1Fu;
				least = 0x80;
			}
			else if ((lead & 0xF0) == 0xE0)
			{
				following = 2;
				codePoint = lead & 0x0Fu;
				least = 0x800;
			}
			else if ((lead & 0xF8) == 0xF0)
			{
				following = 3;
				codePoint = lead & 0x07u;
				least = 0x10000;
			}
			else
				return false;
			// Since i is below length, the unsigned subtraction cannot wrap. A sequence cut off at
			// the end is refused here, before the loop reads past the text.
			if (following > length - i - 1)
				return false;
			for (std::uint32_t k = 1; k <= following; ++k)
			{
				if ((text[i + k] & 0xC0) != 0x80)
					return false;
				codePoint = (codePoint << 6) | (text[i + k] & 0x3Fu);
			}
			// The least value per length catches overlong forms: 0xC0 0xAF decodes to 0x2F, which
			// is below 0x80 and belongs in one octet.
			if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
				return false;
			i += following + 1;
		}
		return true;
	}

	/// The UTF-8 of a string's text in its character set (the octets behind the character-set octet).
	Outcome convertText(std::uint8_t set, const std::uint8_t* text, std::uint32_t length, std::vector<std::uint8_t>& utf8)
	{
		switch (set)
		{
		case CHARACTER_UTF8:
			// Octets that are no UTF-8 are no text the property could hold or serve back.
			if (!isUtf8(text, length))
				return Outcome::Invalid;
			utf8.assign(text, text + length);
			return Outcome::Converted;
		case CHARACTER_ISO8859:
			// ISO 8859-1 octets are their own code points; those from 0x80 up take two octets, so
			// a text can double in length.
			for (std::uint32_t i = 0; i < length; ++i)
				appendUtf8(utf8, text[i]);
			return Outcome::Converted;
		case CHARACTER_UCS2:
			if (length % 2 != 0)
				return Outcome::Invalid;
			for (std::uint32_t i = 0; i < length; i += 2)
			{
				const std::uint32_t codePoint = (static_cast<std::uint32_t>(text[i]) << 8) | text[i + 1];
				// UCS-2 has no surrogate pairs: a surrogate is no character.
				if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
					return Outcome::Invalid;
				appendUtf8(utf8, codePoint);
			}
			return Outcome::Converted;
		default:
			return Outcome::Unsupported;
		}
	}

}


bool CharacterSetConverter::toUtf8(std::uint8_t* octets, int& length, int capacity, BACNET_ERROR_CLASS& errorClass,
	BACNET_ERROR_CODE& errorCode)
{
	if (!octets || length <= 0)
		return true;
	std::vector<std::uint8_t> converted;
	converted.reserve(static_cast<std::size_t>(length));
	bool changed = false;
	std::uint32_t position = 0;
	const std::uint32_t total = static_cast<std::uint32_t>(length);
	while (position < total)
	{
		const std::uint8_t* at = octets + position;
		std::uint8_t tag = 0;
		std::uint32_t lengthValue = 0;
		const int tagLength = decode_tag_number_and_value(at, total - position, &tag, &lengthValue);
		// Conversions gathered so far are dropped too, because a half-walked value must not be
		// written back.
		if (tagLength <= 0)
			return true;
		const bool context = (at[0] & CONTEXT_CLASS) != 0;
		std::uint32_t elementLength = static_cast<std::uint32_t>(tagLength);
		// Opening and closing tags have no content; an application Boolean holds its value in the tag.
		const bool noContent = (context && (at[0] & 0x07) >= OPENING_OR_CLOSING)
			|| (!context && tag == BACNET_APPLICATION_TAG_BOOLEAN);
		if (!noContent)
		{
			// Compared by subtraction, since adding a huge lengthValue to the position could wrap
			// around and pass.
			if (lengthValue > total - position - elementLength)
				return true;
			elementLength += lengthValue;
		}
		// A context tag does not tell the type of its content, so such strings are copied as they
		// are. A string of length zero lacks even the character set octet read below.
		if (context || tag != BACNET_APPLICATION_TAG_CHARACTER_STRING || lengthValue == 0)
		{
			converted.insert(converted.end(), at, at + elementLength);
			position += elementLength;
			continue;
		}

		const std::uint8_t set = at[tagLength];
		std::vector<std::uint8_t> utf8;
		const Outcome outcome = convertText(set, at + tagLength + 1, lengthValue - 1, utf8);
		if (outcome != Outcome::Converted)
		{
			errorClass = ERROR_CLASS_PROPERTY;
			errorCode = outcome == Outcome::Unsupported ? ERROR_CODE_CHARACTER_SET_NOT_SUPPORTED
				: ERROR_CODE_VALUE_OUT_OF_RANGE;
			return false;
		}
		if (set == CHARACTER_UTF8)
			converted.insert(converted.end(), at, at + elementLength);
		else
		{
			changed = true;
			std::uint8_t header[8];
			// The length counts the character set octet as well, hence the + 1. The ISO 8859-1
			// string 72 05 E9 becomes 73 00 C3 A9, growing from three octets to four.
			const int headerLength = encode_tag(header, BACNET_APPLICATION_TAG_CHARACTER_STRING, false,
				static_cast<std::uint32_t>(utf8.size() + 1));
			converted.insert(converted.end(), header, header + headerLength);
			converted.push_back(CHARACTER_UTF8);
			converted.insert(converted.end(), utf8.begin(), utf8.end());
		}
		position += elementLength;
	}
	if (!changed)
		return true;
	// Checked before the copy, as the caller's buffer has room for capacity octets and the
	// converted value may be longer than the original.
	if (converted.size() > static_cast<std::size_t>(capacity))
	{
		errorClass = ERROR_CLASS_PROPERTY;
		errorCode = ERROR_CODE_VALUE_OUT_OF_RANGE;
		return false;
	}
	std::memcpy(octets, converted.data(), converted.size());
	length = static_cast<int>(converted.size());
	return true;
}

} } } // namespace ZT::BACnet::Server
