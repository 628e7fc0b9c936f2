//
// ConvertIt.cpp
//

#include "ZT_BACnet/Utility/ConvertIt.h"

#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/Time.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <cstring>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Utility {

namespace {

// One word of a true/false list becomes one bit, so this is the longest list that fits the octets
// of a bit string.
const unsigned MAX_BIT_WORDS = MAX_BITSTRING_BYTES * 8;

// The result has at least one piece: empty text gives a single empty piece, and "2024--5" gives
// "2024", "" and "5". Callers can therefore check the piece count first and leave empty pieces for
// readField to refuse.
std::vector<std::string> splitAt(const std::string& text, char separator)
	/// Splits at every separator, keeping empty pieces.
{
	std::vector<std::string> pieces;
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type end = text.find(separator, start);
		pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
		if (end == std::string::npos)
			return pieces;
		// When the separator is the last character, start now equals the text size; substr accepts
		// that position and yields the final empty piece.
		start = end + 1;
	}
}

// Use value only after a true result: a bad character found midway leaves the digits read so far
// in it. "*" is accepted whatever minDigits asks for. The callers allow four digits at most, so
// the sum cannot overflow.
bool readField(const std::string& piece, unsigned minDigits, unsigned maxDigits, unsigned wildcard, unsigned& value)
	/// Reads one field of a date or time text: "*" gives the wildcard, otherwise minDigits to maxDigits
	/// decimal digits.
{
	if (piece == "*")
	{
		value = wildcard;
		return true;
	}
	if (piece.size() < minDigits || piece.size() > maxDigits)
		return false;
	value = 0;
	for (char c: piece)
	{
		if (c < '0' || c > '9')
			return false;
		value = value * 10 + static_cast<unsigned>(c - '0');
	}
	return true;
}

[[noreturn]] void throwSyntax(const std::string& what, const std::string& text)
{
	throw Poco::SyntaxException(what, text);
}

// The caller's string is filled and handed back, which lets the hex overloads of setStdString
// return the result directly.
std::string& hexOf(const uint8_t* octets, std::size_t length, std::string& text)
{
	ZT::Utility::OctetBuffer(octets, static_cast<unsigned int>(length)).getHexString(text, true);
	return text;
}

// A template because Poco::DateTime and Poco::LocalDateTime offer the same accessors without
// sharing a base class.
template <class PocoDateTime>
void setDateFields(const PocoDateTime& dateTime, BACnet_Date& date)
	/// Year, month and day as they are; the weekday 1 Monday to 7 Sunday (Poco counts Sunday as 0).
{
	date.year = static_cast<uint16_t>(dateTime.year());
	date.month = static_cast<uint8_t>(dateTime.month());
	date.day = static_cast<uint8_t>(dateTime.day());
	const int dayOfWeek = dateTime.dayOfWeek();
	date.weekday = static_cast<uint8_t>(dayOfWeek == 0 ? 7 : dayOfWeek);
}

template <class PocoDateTime>
void setTimeFields(const PocoDateTime& dateTime, BACnet_Time& time)
	/// Hour, minute and second as they are; the hundredths truncated from the milliseconds.
{
	time.hour = static_cast<uint8_t>(dateTime.hour());
	time.minute = static_cast<uint8_t>(dateTime.minute());
	time.second = static_cast<uint8_t>(dateTime.second());
	time.hundredths = static_cast<uint8_t>(dateTime.millisecond() / 10);
}

} // namespace

bool ConvertIt::getBACnetOctetBuffer(const ZT::Utility::OctetBuffer& buffer, BACnet_Octet_String& octetString)
{
	// An empty buffer is passed as a null pointer with length zero, so begin() is not called on
	// it. The stack's answer is returned unchanged.
	return octetstring_init(&octetString, buffer.size() ? buffer.begin() : nullptr, buffer.size());
}

bool ConvertIt::getBACnetBitBuffer(const ZT::Utility::BitBuffer& buffer, BACnet_Bit_String& bitString)
{
	const unsigned int bits = buffer.getBitsUsed();
	// Rounds up to whole octets: 12 bits give (12 + 7) / 8 = 2, and 0 bits give 0.
	const unsigned int octets = (bits + 7) / 8;
	// Checked before bitString is touched, so a buffer refused here leaves the target as it was. A
	// buffer with too many octets is refused even if its bit count would fit.
	if (buffer.size() > MAX_BITSTRING_BYTES || octets > MAX_BITSTRING_BYTES)
		return false;
	bitstring_init(&bitString);
	// The buffer may hold octets beyond its bit count; only those the bits occupy are taken.
	for (unsigned int i = 0; i < octets; ++i)
	{
		if (!bitstring_set_octet(&bitString, static_cast<uint8_t>(i), buffer[i]))
			return false;
	}
	// The stack wants the octet count and the unused bits of the last octet. For 12 bits that is 2
	// and 8 - 4 = 4; for 16 bits the outer remainder turns 8 into 0.
	return bitstring_set_bits_used(&bitString, static_cast<uint8_t>(octets), static_cast<uint8_t>((8 - bits % 8) % 8));
}

bool ConvertIt::getBACnetOctetString(const std::string& hex, BACnet_Octet_String& octetString)
{
	return octetstring_init_ascii_hex(&octetString, hex.c_str());
}

bool ConvertIt::getBACnetCharacterString(const std::string& text, BACnet_Character_String& charString)
{
	// The length is passed along, so the end of the text does not depend on a null character. The
	// octets are labelled as CHARACTER_ANSI_X34 without being converted.
	return characterstring_init(&charString, CHARACTER_ANSI_X34, text.data(), text.size());
}

// Reads two notations: a comma-separated word list, where "true,false,true" sets bits 0 and 2 of
// three, or hex digits that fill whole octets. In a list, any word other than exactly "true" gives
// a clear bit.
bool ConvertIt::getBACnetBitString(const std::string& text, BACnet_Bit_String& bitString)
{
	const Poco::StringTokenizer words(text, ",", Poco::StringTokenizer::TOK_TRIM);
	// A lone "true" or "false" has no comma to mark it as a list, so it is recognised by its
	// spelling. Any other single word is read as hex.
	const bool wordList = words.count() >= 2 || (words.count() == 1 && (words[0] == "true" || words[0] == "false"));
	if (wordList)
	{
		// Must come before the loop, which narrows the word index to uint8_t.
		if (words.count() > MAX_BIT_WORDS)
			return false;
		bitstring_init(&bitString);
		bool ok = true;
		for (std::size_t i = 0; i < words.count(); ++i)
			ok = bitstring_set_bit(&bitString, static_cast<uint8_t>(i), words[i] == "true");
		return ok;
	}

	// Two hex digits make one octet, so this bounds the octet count before the copy loop below
	// writes into the bit string.
	if (text.size() / 2 > MAX_BITSTRING_BYTES)
		return false;
	BACnet_Octet_String octets;
	if (!octetstring_init_ascii_hex(&octets, text.c_str()))
		return false;
	bitstring_init(&bitString);
	for (uint32_t i = 0; i < octets.length; ++i)
		bitstring_set_octet(&bitString, static_cast<uint8_t>(i), octets.value[i]);
	// Hex text cannot express a partly used octet, so no bits are unused: "A0" gives 8 bits.
	return bitstring_set_bits_used(&bitString, static_cast<uint8_t>(octets.length), 0);
}

// Neither this overload nor the Poco::DateTime one converts between time zones; the argument's own
// fields are taken, so the argument type decides which clock the date follows.
void ConvertIt::getBACnetDate(const Poco::LocalDateTime& dateTime, BACnet_Date& date)
{
	setDateFields(dateTime, date);
}

void ConvertIt::getBACnetDate(const Poco::DateTime& dateTime, BACnet_Date& date)
{
	setDateFields(dateTime, date);
}

// Accepts "2024-02-29" or "29.02.2024", with "*" for an unspecified field. Both the calendar and
// the pattern route write date as their last step, so it is unchanged when Poco::SyntaxException
// is thrown.
void ConvertIt::getBACnetDate(const std::string& text, BACnet_Date& date)
{
	const std::string trimmed = Poco::trim(text);
	// Whatever follows the first blank is ignored, so a text with date and time can be passed
	// whole.
	const std::string word = trimmed.substr(0, trimmed.find(' '));

	// year-month-day, else day.month.year
	std::vector<std::string> pieces = splitAt(word, '-');
	unsigned year = 0;
	unsigned month = 0;
	unsigned day = 0;
	bool ok = false;
	if (pieces.size() == 3)
	{
		ok = readField(pieces[0], 4, 4, BACNET_WILDCARD_YEAR, year) && readField(pieces[1], 1, 2, BACNET_WILDCARD, month) &&
			readField(pieces[2], 1, 2, BACNET_WILDCARD, day);
	}
	else
	{
		pieces = splitAt(word, '.');
		ok = pieces.size() == 3 && readField(pieces[0], 1, 2, BACNET_WILDCARD, day) &&
			readField(pieces[1], 1, 2, BACNET_WILDCARD, month) && readField(pieces[2], 4, 4, BACNET_WILDCARD_YEAR, year);
	}
	if (!ok)
		throwSyntax("Not a date", text);

	// One special field makes the whole date a pattern. Poco::DateTime cannot represent such a
	// date, so it must not reach the calendar check below.
	const bool pattern = year == BACNET_WILDCARD_YEAR || month == BACNET_WILDCARD || month == BACNET_MONTH_ODD ||
		month == BACNET_MONTH_EVEN || day == BACNET_WILDCARD || day == BACNET_DAY_LAST || day == BACNET_DAY_ODD ||
		day == BACNET_DAY_EVEN;
	if (!pattern)
	{
		if (!Poco::DateTime::isValid(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)))
			throwSyntax("Not a calendar day", text);
		// Going through Poco::DateTime supplies the weekday: 2024-02-29 is a Thursday and gets 4.
		setDateFields(Poco::DateTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)), date);
		return;
	}
	// A date pattern: each field must be unspecified or within its BACnet range.
	if ((year != BACNET_WILDCARD_YEAR && year < 1900) || (month != BACNET_WILDCARD && (month < 1 || month > BACNET_MONTH_EVEN)) ||
		(day != BACNET_WILDCARD && (day < 1 || day > BACNET_DAY_EVEN)))
		throwSyntax("Not a date", text);
	// The narrowing casts keep the values, because readField admits four digits for the year and
	// two for month and day.
	datetime_set_date(&date, static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day));
}

void ConvertIt::getBACnetTime(const Poco::LocalDateTime& dateTime, BACnet_Time& time)
{
	setTimeFields(dateTime, time);
}

void ConvertIt::getBACnetTime(const Poco::DateTime& dateTime, BACnet_Time& time)
{
	setTimeFields(dateTime, time);
}

// Needs all three of hour, minute and second, each of which may be "*"; "12:30" is refused. The
// target is written last and stays unchanged on a throw.
void ConvertIt::getBACnetTime(const std::string& text, BACnet_Time& time)
{
	const std::string trimmed = Poco::trim(text);
	const std::vector<std::string> pieces = splitAt(trimmed, ':');
	if (pieces.size() != 3)
		throwSyntax("Not a time", text);
	const std::string::size_type point = pieces[2].find('.');
	// Without a point, substr runs to the end and takes the whole piece. "7.5" gives the seconds
	// "7", and the fraction is read separately.
	const std::string seconds = pieces[2].substr(0, point);

	unsigned hour = 0;
	unsigned minute = 0;
	unsigned second = 0;
	unsigned hundredths = 0;
	bool ok = readField(pieces[0], 1, 2, BACNET_WILDCARD, hour) && readField(pieces[1], 1, 2, BACNET_WILDCARD, minute) &&
		readField(seconds, 1, 2, BACNET_WILDCARD, second);
	if (ok && point != std::string::npos)
	{
		// A decimal fraction of a second: its first two digits are the hundredths (.5 is 50, .257 is 25).
		const std::string fraction = pieces[2].substr(point + 1);
		if (fraction == "*")
			hundredths = BACNET_WILDCARD;
		else if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos)
			ok = false;
		else
		{
			std::string digits = fraction.substr(0, 2);
			// An empty fraction was refused above, so digits has one or two characters and at most
			// one zero is added.
			digits.append(2 - digits.size(), '0');
			ok = readField(digits, 2, 2, BACNET_WILDCARD, hundredths);
		}
	}
	// Wildcards lie outside the clock ranges and have to be let through before the comparison.
	// Hundredths need no check: two digits cannot exceed 99.
	if (!ok || (hour != BACNET_WILDCARD && hour > 23) || (minute != BACNET_WILDCARD && minute > 59) ||
		(second != BACNET_WILDCARD && second > 59))
		throwSyntax("Not a time", text);
	datetime_set_time(&time, static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
		static_cast<uint8_t>(hundredths));
}

// The first word sets the date and the second the time; further words are ignored. A missing word
// leaves its part of dateTime unchanged, so empty text changes nothing. If the time is malformed,
// the date has already been stored when the exception leaves.
void ConvertIt::getBACnetDateTime(const std::string& text, BACnet_DateTime& dateTime)
{
	// There is no trimming here, so a leading or doubled blank makes an empty word, which the date
	// or time reader refuses.
	const std::vector<std::string> words = text.empty() ? std::vector<std::string>() : splitAt(text, ' ');
	if (words.size() >= 1)
		getBACnetDate(words[0], dateTime.date);
	if (words.size() >= 2)
		getBACnetTime(words[1], dateTime.time);
}

ZT::Utility::OctetBuffer& ConvertIt::setOctetBuffer(const BACnet_Octet_String& octetString,
	ZT::Utility::OctetBuffer& buffer)
{
	// Sized first so that begin() has room for the copy.
	buffer.resize(octetString.length);
	if (octetString.length)
		std::memcpy(buffer.begin(), octetString.value, octetString.length);
	return buffer;
}

ZT::Utility::BitBuffer& ConvertIt::setBitBuffer(const BACnet_Bit_String& bitString, ZT::Utility::BitBuffer& buffer)
{
	// Same rounding as in getBACnetBitBuffer: 12 bits copy 2 octets, while the exact bit count is
	// kept separately through setBitsUsed.
	const unsigned int octets = (bitString.bits_used + 7u) / 8u;
	buffer.resize(octets);
	buffer.setBitsUsed(bitString.bits_used);
	if (octets)
		std::memcpy(buffer.begin(), bitString.value, octets);
	return buffer;
}

std::string& ConvertIt::setStdString(const BACnet_Character_String& charString, std::string& text)
{
	// Assigned by length, so null characters inside the value are kept. The encoding mark is not
	// consulted.
	text.assign(charString.value, charString.length);
	return text;
}

std::string& ConvertIt::setStdString(const BACnet_Octet_String& octetString, std::string& text)
{
	return hexOf(octetString.value, octetString.length, text);
}

// The text shows whole octets: 12 bits come out as the hex of 2 octets, and getBACnetBitString
// would read that back as 16 bits.
std::string& ConvertIt::setStdString(const BACnet_Bit_String& bitString, std::string& text)
{
	return hexOf(bitString.value, bitstring_bytes_used(&bitString), text);
}

std::string& ConvertIt::setBACnetDateTime(const BACnet_DateTime& dateTime, std::string& text)
{
	std::string timeText;
	// Has to come before the blank and the time, which are appended to what the date wrote into
	// text.
	DataType::Date::getString(dateTime.date, text);
	text += ' ';
	text += DataType::Time::getString(dateTime.time, timeText);
	return text;
}

} } } // namespace ZT::BACnet::Utility
