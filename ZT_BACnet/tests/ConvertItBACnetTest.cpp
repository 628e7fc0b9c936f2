// Conversions between the stack's strings, dates and times and the system's buffers, texts and Poco dates:
// the octet and bit copies in both directions, the text readers with their limits and failures, and dates and
// times with unspecified fields.

#include "ZT_BACnet/Utility/ConvertIt.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using ZT::BACnet::Utility::ConvertIt;
using ZT::Utility::BitBuffer;
using ZT::Utility::OctetBuffer;

namespace {

// Joins count copies of "true" with commas and no comma at either end, so words(3) is
// "true,true,true" and words(0) is empty. One word stands for one bit, which lets the limit test
// ask for an exact number of bits.
std::string words(unsigned count)
{
	std::string text;
	for (unsigned i = 0; i < count; ++i)
		text += i ? ",true" : "true";
	return text;
}

// Writes the bits as 0 and 1 with bit 0 leftmost. The loop stops at bits_used, so octets left over
// from an earlier, longer value do not show in the result.
std::string bitsOf(const BACnet_Bit_String& bitString)
{
	std::string text;
	for (unsigned bit = 0; bit < bitString.bits_used; ++bit)
		text += bitstring_bit(&bitString, static_cast<uint8_t>(bit)) ? '1' : '0';
	return text;
}

} // namespace

TEST(ConvertItOctets, BufferAndStackStringRoundTrip)
{
	const unsigned char octets[] = {0x0A, 0xFF, 0x00, 0x7E};
	BACnet_Octet_String stack{};
	ASSERT_TRUE(ConvertIt::getBACnetOctetBuffer(OctetBuffer(octets, 4), stack));
	ASSERT_EQ(4u, stack.length);

	// The target starts with other content, so the comparison below fails if the conversion
	// appends to it or leaves old octets behind the four new ones.
	OctetBuffer back(9u, 0x55);
	ConvertIt::setOctetBuffer(stack, back);
	EXPECT_EQ("0aff007e", std::string(back));

	// The text must be replaced, not extended. Its digits are upper case, while the buffer's own
	// conversion above gives lower case.
	std::string text = "old";
	EXPECT_EQ("0AFF007E", ConvertIt::setStdString(stack, text));

	// An empty buffer is a valid value, not a failure: it must set the length of the reused stack
	// string from 4 back to 0, and both readers must then empty their targets.
	ASSERT_TRUE(ConvertIt::getBACnetOctetBuffer(OctetBuffer(), stack));
	EXPECT_EQ(0u, stack.length);
	EXPECT_EQ("", ConvertIt::setStdString(stack, text));
	EXPECT_EQ(0u, ConvertIt::setOctetBuffer(stack, back).size());
}

TEST(ConvertItOctets, HexTextReadsEitherCaseAndRejectsTheRest)
{
	BACnet_Octet_String stack{};
	ASSERT_TRUE(ConvertIt::getBACnetOctetString("0aFF", stack));
	std::string text;
	EXPECT_EQ("0AFF", ConvertIt::setStdString(stack, text));
	// Three digits leave half an octet over, and "zz" has an even length but no hexadecimal
	// digits; either is refused by the return value, without an exception.
	EXPECT_FALSE(ConvertIt::getBACnetOctetString("0AF", stack));
	EXPECT_FALSE(ConvertIt::getBACnetOctetString("zz", stack));
}

TEST(ConvertItBits, BitBufferToStackKeepsExactlyItsBits)
{
	BACnet_Bit_String stack{};

	// Bits 0 and 15 are the two ends of a two-octet string, so a reversed bit order within the
	// octets or a lost second octet shows.
	BitBuffer sixteen(16u);
	sixteen.setBitsUsed(16);
	sixteen.setBit(0, true);
	sixteen.setBit(15, true);
	ASSERT_TRUE(ConvertIt::getBACnetBitBuffer(sixteen, stack));
	EXPECT_EQ("1000000000000001", bitsOf(stack));

	// A buffer whose count was lowered holds more octets than its bits need; only its bits count.
	BitBuffer lowered(24u);
	lowered.setBitsUsed(24);
	lowered.setBit(1, true);
	lowered.setBitsUsed(3);
	// Three octets were in use before the count fell to 3. Copying by octets would give 24 bits;
	// the expected result is bits 0 to 2, "010".
	ASSERT_TRUE(ConvertIt::getBACnetBitBuffer(lowered, stack));
	EXPECT_EQ("010", bitsOf(stack));

	ASSERT_TRUE(ConvertIt::getBACnetBitBuffer(BitBuffer(0u), stack));
	EXPECT_EQ(0u, stack.bits_used);

	// 128 bits need 16 octets, one more than the 15 octets (120 bits) a stack bit string takes, so
	// the copy is refused, not cut short.
	BitBuffer tooLong(16u * 8u);
	tooLong.setBitsUsed(16 * 8);
	EXPECT_FALSE(ConvertIt::getBACnetBitBuffer(tooLong, stack));
}

TEST(ConvertItBits, StackToBitBufferReplacesWhatWasThere)
{
	BACnet_Bit_String stack{};
	bitstring_set_bit(&stack, 0, true);
	bitstring_set_bit(&stack, 9, true);
	// Clearing bit 15 still raises bits_used to 16, which gives the string a length that does not
	// end at a set bit.
	bitstring_set_bit(&stack, 15, false);

	// The target has no room at first and must grow to two octets; the longer one below must
	// shrink and lose its bit 30.
	BitBuffer empty(0u);
	ConvertIt::setBitBuffer(stack, empty);
	ASSERT_EQ(16u, empty.getBitsUsed());
	ASSERT_EQ(2u, empty.size());
	std::string text;
	empty.getString(text);
	EXPECT_EQ("true,false,false,false,false,false,false,false,false,true,false,false,false,false,false,false", text);

	BitBuffer longer(40u);
	longer.setBitsUsed(40);
	longer.setBit(30, true);
	ConvertIt::setBitBuffer(stack, longer);
	EXPECT_EQ(16u, longer.getBitsUsed());
	EXPECT_EQ(2u, longer.size());

	// The hexadecimal form counts bits from the least significant end: bit 0 gives 01 in the first
	// octet, and bit 9 is bit 1 of the second octet, giving 02.
	EXPECT_EQ("0102", ConvertIt::setStdString(stack, text));
}

struct BitTextCase
{
	const char* text;
	bool ok;
	const char* bits; ///< expected bits, bit 0 first, when ok
};

class BitText: public ::testing::TestWithParam<BitTextCase>
{
};

// After a refusal the stack string is not looked at, so these cases promise nothing about its
// content then.
TEST_P(BitText, ReadsWordListsAndHex)
{
	const BitTextCase& c = GetParam();
	BACnet_Bit_String stack{};
	EXPECT_EQ(c.ok, ConvertIt::getBACnetBitString(c.text, stack));
	if (c.ok)
	{
		EXPECT_EQ(c.bits, bitsOf(stack));
	}
}

// Hexadecimal rows follow the same bit order: 0A has bits 1 and 3 set, hence "01010000". An empty
// text is a valid string of no bits. A single word must be "true" or "false", since "maybe" fails
// although "yes,no" is read.
const BitTextCase BIT_TEXTS[] = {
	{"true,false,true", true, "101"},
	{" true , false ", true, "10"},
	{"false", true, "0"},
	{"yes,no", true, "00"}, // any word but "true" clears its bit
	{"0A", true, "01010000"},
	{"0a01", true, "0101000010000000"},
	{"", true, ""},
	{"maybe", false, ""},
	{"0A0", false, ""},
	{"00000000000000000000000000000000", false, ""}, // 16 octets
};

INSTANTIATE_TEST_SUITE_P(Texts, BitText, ::testing::ValuesIn(BIT_TEXTS));

// Word lists and hexadecimal text share one limit: 15 octets of 8 bits are 120 bits. 120 words and
// 30 digits are the largest inputs accepted, and the 121st word makes the whole text fail.
TEST(ConvertItBits, WordListsAreLimitedTo120Bits)
{
	BACnet_Bit_String stack{};
	EXPECT_TRUE(ConvertIt::getBACnetBitString(words(16), stack));
	EXPECT_EQ(16u, stack.bits_used);
	EXPECT_TRUE(ConvertIt::getBACnetBitString(words(120), stack));
	EXPECT_EQ(120u, stack.bits_used);
	EXPECT_FALSE(ConvertIt::getBACnetBitString(words(121), stack));
	EXPECT_TRUE(ConvertIt::getBACnetBitString("000000000000000000000000000000", stack)); // 15 octets
	EXPECT_EQ(120u, stack.bits_used);
}

TEST(ConvertItCharacters, WholeTextInAndStoredLengthOut)
{
	BACnet_Character_String stack{};
	// The length 5 is needed: without it the std::string would end at the NUL and hold just "a".
	// The markup characters must come back as they are, without escaping.
	const std::string withNul("a\0b<\"", 5);
	ASSERT_TRUE(ConvertIt::getBACnetCharacterString(withNul, stack));
	EXPECT_EQ(CHARACTER_ANSI_X34, stack.encoding);
	std::string text;
	EXPECT_EQ(withNul, ConvertIt::setStdString(stack, text));
	// One octet beyond the capacity is refused, not truncated.
	EXPECT_FALSE(ConvertIt::getBACnetCharacterString(std::string(MAX_CHARACTER_STRING_BYTES + 1, 'x'), stack));
}

TEST(ConvertItDates, PocoDatesGiveWeekdayAndHundredths)
{
	BACnet_Date date{};
	// 10 March 2024 is a Sunday, which Poco numbers 0 and BACnet 7; the Monday after it is 1 in
	// both.
	ConvertIt::getBACnetDate(Poco::DateTime(2024, 3, 10), date);
	EXPECT_EQ(7, date.weekday);
	ConvertIt::getBACnetDate(Poco::LocalDateTime(2024, 3, 11), date);
	EXPECT_EQ(2024, date.year);
	EXPECT_EQ(3, date.month);
	EXPECT_EQ(11, date.day);
	EXPECT_EQ(1, date.weekday);

	BACnet_Time time{};
	// Milliseconds are cut down to hundredths, not rounded: 257 gives 25. Rounding 999 would give
	// 100, which is outside the range 0 to 99.
	ConvertIt::getBACnetTime(Poco::DateTime(2024, 3, 7, 8, 5, 9, 257), time);
	EXPECT_EQ(8, time.hour);
	EXPECT_EQ(5, time.minute);
	EXPECT_EQ(9, time.second);
	EXPECT_EQ(25, time.hundredths);
	ConvertIt::getBACnetTime(Poco::LocalDateTime(2024, 3, 7, 23, 59, 59, 999), time);
	EXPECT_EQ(99, time.hundredths);
}

struct DateTextCase
{
	const char* text;
	unsigned year, month, day, weekday;
};

class DateText: public ::testing::TestWithParam<DateTextCase>
{
};

TEST_P(DateText, Reads)
{
	const DateTextCase& c = GetParam();
	BACnet_Date date{};
	ConvertIt::getBACnetDate(c.text, date);
	EXPECT_EQ(c.year, date.year);
	EXPECT_EQ(c.month, date.month);
	EXPECT_EQ(c.day, date.day);
	EXPECT_EQ(c.weekday, date.weekday);
}

// 255 marks an unspecified field. The stack keeps the year with 1900 added, so an unspecified year
// reads as 1900 + 255 = 2155. The weekday is worked out from a full calendar date, 4 for a
// Thursday, and stays 255 when a field is unspecified or special, such as month 13 or day 32. A
// time after the date is ignored.
const DateTextCase DATE_TEXTS[] = {
	{"2024-03-07", 2024, 3, 7, 4},
	{"7.3.2024", 2024, 3, 7, 4},
	{"07.03.2024", 2024, 3, 7, 4},
	{"2024-3-7 08:05:09.25", 2024, 3, 7, 4},
	{"2024-02-29", 2024, 2, 29, 4},
	// unspecified and special fields, as peers send them
	{"2024-*-*", 2024, 255, 255, 255},
	{"*-03-07", 2155, 3, 7, 255},
	{"*-*-*", 2155, 255, 255, 255},
	{"*.*.2024", 2024, 255, 255, 255},
	{"2024-13-32", 2024, 13, 32, 255},
	{"2024-14-33", 2024, 14, 33, 255},
};

INSTANTIATE_TEST_SUITE_P(Texts, DateText, ::testing::ValuesIn(DATE_TEXTS));

TEST(ConvertItDates, TextThatIsNoDateThrowsSyntaxException)
{
	// 30 February fails although its fields are in range one by one. Month 15 and day 35 are
	// refused while the special months 13 and 14 are read above, years need four digits, and 1899
	// lies before the first year BACnet can encode.
	for (const char* text: {"abc", "", "2024-02-30", "2024-03", "24-03-07", "7.3.24", "2024-00-07", "2024-15-01",
			"2024-03-35", "1899-*-01", "2024-0x-01"})
	{
		BACnet_Date date{};
		EXPECT_THROW(ConvertIt::getBACnetDate(text, date), Poco::SyntaxException) << text;
	}
}

struct TimeTextCase
{
	const char* text;
	unsigned hour, minute, second, hundredths;
};

class TimeText: public ::testing::TestWithParam<TimeTextCase>
{
};

TEST_P(TimeText, Reads)
{
	const TimeTextCase& c = GetParam();
	// Starts with 1 in the four fields, a value no row expects, so a field the reader leaves
	// untouched is noticed.
	BACnet_Time time{1, 1, 1, 1};
	ConvertIt::getBACnetTime(c.text, time);
	EXPECT_EQ(c.hour, time.hour);
	EXPECT_EQ(c.minute, time.minute);
	EXPECT_EQ(c.second, time.second);
	EXPECT_EQ(c.hundredths, time.hundredths);
}

// The digits after the point are a decimal fraction: .5 is 50 hundredths, .07 is 7, and a third
// digit is dropped, so .257 gives 25. Without a fraction the hundredths are 0.
const TimeTextCase TIME_TEXTS[] = {
	{"08:05:09.25", 8, 5, 9, 25},
	{"08:05:09.250", 8, 5, 9, 25},
	{"08:05:09.257", 8, 5, 9, 25},
	{"08:05:09.5", 8, 5, 9, 50},
	{"08:05:09.07", 8, 5, 9, 7},
	{"8:5:9", 8, 5, 9, 0},
	{"23:59:59.99", 23, 59, 59, 99},
	{"12:*:*.*", 12, 255, 255, 255},
	{"*:*:*.*", 255, 255, 255, 255},
	{"*:30:00", 255, 30, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, TimeText, ::testing::ValuesIn(TIME_TEXTS));

TEST(ConvertItTimes, TextThatIsNoTimeThrowsSyntaxException)
{
	// 24, 60 and 60 are the first values beyond their ranges. Seconds are required, and a point
	// must be followed by digits.
	for (const char* text: {"abc", "", "24:00:00", "12:60:00", "12:00:60", "12:00", "12:00:00.", "12:00:00.x",
			"12:00:00.2a", "12:00:00:00", "-1:00:00"})
	{
		BACnet_Time time{};
		EXPECT_THROW(ConvertIt::getBACnetTime(text, time), Poco::SyntaxException) << text;
	}
}

TEST(ConvertItDateTimes, ReadsWhatItWritesAndLeavesMissingHalves)
{
	BACnet_DateTime dateTime{};
	ConvertIt::getBACnetDateTime("2024-03-07 08:05:09.25", dateTime);
	std::string text;
	EXPECT_EQ("2024-03-07 08:05:09.25", ConvertIt::setBACnetDateTime(dateTime, text));

	// An empty text changes neither half, and a date alone replaces the date and keeps the time,
	// so a caller that needs a fresh value must clear it first.
	ConvertIt::getBACnetDateTime("", dateTime);
	EXPECT_EQ("2024-03-07 08:05:09.25", ConvertIt::setBACnetDateTime(dateTime, text));

	ConvertIt::getBACnetDateTime("2025-01-02", dateTime);
	EXPECT_EQ("2025-01-02 08:05:09.25", ConvertIt::setBACnetDateTime(dateTime, text));

	datetime_wildcard_set(&dateTime);
	EXPECT_EQ("*-*-* *:*:*.*", ConvertIt::setBACnetDateTime(dateTime, text));
	BACnet_DateTime back{};
	ConvertIt::getBACnetDateTime(text, back);
	// The comparison also covers the weekday, which the text does not show: reading "*-*-*" must
	// set it to unspecified as well.
	EXPECT_EQ(0, std::memcmp(&dateTime, &back, sizeof back));

	// A single space separates the halves; with two, the time part is not accepted.
	EXPECT_THROW(ConvertIt::getBACnetDateTime("2024-03-07  08:05:09.25", dateTime), Poco::SyntaxException);
}
