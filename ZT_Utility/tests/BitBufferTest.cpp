/*
 * Pins down how BitBuffer numbers, stores, grows, parses and prints bits. The octet storage and
 * the count of used bits are separate, so the tests look at both: the text form lists one true or
 * false per counted bit, while the hex form shows the stored octets, including bits beyond the
 * count. Text input is a list of bit numbers separated by semicolons, where a minus sign clears
 * the bit. A list with one bad item must leave the buffer as it was.
 */
#include "ZT_Utility/BitBuffer.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>

using ZT::Utility::BitBuffer;
using ZT::Utility::OctetBuffer;

namespace {

std::string bitsOf(const BitBuffer& bits)
{
	std::string text;
	return bits.getString(text);
}

std::string hexOf(const OctetBuffer& buffer)
{
	std::string text;
	return buffer.getHexString(text, true);
}

} // namespace

TEST(BitBufferTest, BitsCountFromTheLowestBitOfOctetZero)
{
	BitBuffer bits(16);
	bits.setBit(0, true);
	bits.setBit(9, true);
	bits.setBit(15, true);
	// Bit 9 is bit 1 of octet 1 (02) and bit 15 is bit 7 of it (80), together 82; bit 0 gives the
	// 01 in octet 0.
	EXPECT_EQ("0182", hexOf(bits));
	EXPECT_EQ(16u, bits.getBitsUsed());
	EXPECT_TRUE(bits.getBit(9));
	EXPECT_FALSE(bits.getBit(8));

	bits.setBit(9, false);
	EXPECT_EQ("0180", hexOf(bits));

	const unsigned char raw[] = {0x05, 0xFF};
	const BitBuffer fromRaw(raw, 3);
	// 0x05 is binary 101, read from the low end. Three bits fit in one octet, so the second raw
	// octet is not taken over.
	EXPECT_EQ("true,false,true", bitsOf(fromRaw));
	EXPECT_EQ(1u, fromRaw.size());
}

TEST(BitBufferTest, StorageAndBitCount)
{
	// The constructor's number sizes the storage, here two octets for 10 bits, but leaves the
	// count at zero until a bit is set.
	BitBuffer bits(10);
	EXPECT_EQ("0000", hexOf(bits));
	EXPECT_EQ(0u, bits.getBitsUsed());
	EXPECT_EQ("", bitsOf(bits));

	bits.setBit(9, true);
	EXPECT_EQ(10u, bits.getBitsUsed());
	EXPECT_EQ("false,false,false,false,false,false,false,false,false,true", bitsOf(bits));

	// The storage, not the bit count, bounds getBit.
	EXPECT_FALSE(bits.getBit(20));
	BitBuffer wide(OctetBuffer(2, 0xFF), 3);
	// Bit 15 lies beyond the count of 3 but inside the two stored octets, so it still reads as
	// set.
	EXPECT_TRUE(wide.getBit(15));
	EXPECT_FALSE(wide.getBit(16));
	EXPECT_EQ("true,true,true", bitsOf(wide));

	// Setting a bit past the storage grows it.
	bits.setBit(30, false);
	// Clearing a bit extends the buffer just as setting one does: bit 30 lies in octet 3, which
	// makes four octets and a count of 31.
	EXPECT_EQ(31u, bits.getBitsUsed());
	EXPECT_EQ(4u, bits.size());
}

TEST(BitBufferTest, LoweringAndRaisingTheCount)
{
	BitBuffer bits(OctetBuffer(2, 0xFF), 16);
	bits.setBitsUsed(4);
	EXPECT_EQ("FFFF", hexOf(bits));      // lowering changes no octet
	EXPECT_EQ("true,true,true,true", bitsOf(bits));
	// Octet 0 was already partly covered by the 4 bits, so its old upper bits come back into view
	// as ones.
	bits.setBitsUsed(12);
	EXPECT_EQ("FF00", hexOf(bits));      // octet 1 is newly covered and starts at zero
	bits.setBitsUsed(24);
	EXPECT_EQ("FF0000", hexOf(bits));
}

TEST(BitBufferTest, OctetsShorterThanTheBitCountAreCompleted)
{
	BitBuffer bits(OctetBuffer(1, 0x01), 20);
	// 20 bits need three octets; the missing two are added as zeros, and bit 19 is then bit 3 of
	// octet 2, hence 08.
	EXPECT_EQ(3u, bits.size());
	bits.setBit(19, true);
	EXPECT_EQ("010008", hexOf(bits));
}

TEST(BitBufferTest, SetBitsCopiesTheLeadingOctets)
{
	BitBuffer bits(0);
	bits.setBits(OctetBuffer(std::string("A5C3F0")), 12);
	EXPECT_EQ(12u, bits.getBitsUsed());
	// 12 bits take two octets, so the F0 is left out.
	EXPECT_EQ("A5C3", hexOf(bits));

	const unsigned char raw[] = {0x0F};
	bits.setBits(raw, 4);
	EXPECT_EQ(4u, bits.getBitsUsed());
	// Four bits replace octet 0 alone; the C3 from the earlier call stays in storage, outside the
	// count.
	EXPECT_EQ("0FC3", hexOf(bits));
	EXPECT_EQ("true,true,true,true", bitsOf(bits));

	// One octet holds 8 bits. Unlike the constructor, setBits refuses octets that are too short
	// for the count.
	EXPECT_THROW(bits.setBits(OctetBuffer(std::string("A5")), 9), Poco::RangeException);
}

TEST(BitBufferTest, TextListSetsAndClearsBits)
{
	const struct
	{
		const char* start; // bits as "1"/"0" characters, bit 0 first
		const char* text;
		const char* result;
	} cases[] = {
		{"", "3;-1", "false,false,false,true"},
		{"1111", "3;-1", "true,false,true,true"},
		{"", "0; 2 ;-0", "true,false,true"},     // -0 reads as 0 and sets bit 0
		{"", "5", "false,false,false,false,false,true"},
		{"", "-2", "false,false,false"},         // clearing also extends the count
		{"101", "", "true,false,true"},          // nothing to apply
		{"", "\t1\n", "false,true"},
	};
	for (const auto& c: cases)
	{
		const std::string start(c.start);
		BitBuffer bits(0);
		// Setting each position, zeros too, makes the count equal to the length of the start text.
		for (std::size_t i = 0; i < start.size(); ++i) bits.setBit(static_cast<unsigned int>(i), start[i] == '1');
		EXPECT_EQ(&bits, &bits.setString(c.text));
		EXPECT_EQ(c.result, bitsOf(bits)) << c.start << " <- " << c.text;
	}
}

// The bound is a number of bits, so with 8 the last bit allowed is 7. Valid items ahead of the bad
// one show that the whole list is checked before the first bit changes.
TEST(BitBufferTest, TextNamingABitPastTheBoundIsRefusedWholeWithoutGrowing)
{
	const struct
	{
		const char* text;
		unsigned int maxBits;
	} cases[] = {
		{"1781008863", BitBuffer::MAX_TEXT_BITS}, // would take some 200 MB
		{"0;1;-2147483647", BitBuffer::MAX_TEXT_BITS}, // clears bit 2^31 - 1
		{"0;1;-2147483648", BitBuffer::MAX_TEXT_BITS}, // the lowest int clears bit 2^31
		{"1024", BitBuffer::MAX_TEXT_BITS},
		{"1;8", 8},
	};
	for (const auto& c: cases)
	{
		BitBuffer bits(std::string("0;2"));
		EXPECT_THROW(bits.setString(c.text, c.maxBits), Poco::RangeException) << c.text;
		EXPECT_EQ("true,false,true", bitsOf(bits)) << c.text << ": no item applied";
	}
	BitBuffer last(0);
	last.setString("1023");
	EXPECT_EQ(1024u, last.getBitsUsed());
	EXPECT_TRUE(last.getBit(1023));
}

TEST(BitBufferTest, TextThatNamesNoBitIsRefusedWholeWithoutChangingABit)
{
	for (const char* text: {"x", "abc", ";", "5;", ";5", "0x10", "1e3", "+1", "1,2", "2;;3", "- 1", "99999999999"})
	{
		BitBuffer bits(std::string("0;2"));
		// Any exception type will do here; what counts is that the text is refused and the bits
		// survive.
		EXPECT_ANY_THROW(bits.setString(text)) << text;
		EXPECT_EQ("true,false,true", bitsOf(bits)) << text << ": no item applied";
		EXPECT_ANY_THROW(BitBuffer(std::string(text))) << text;
	}
}

TEST(BitBufferTest, TextConstructorSizesByTheHighestBitNamed)
{
	const struct
	{
		const char* text;
		const char* result;
	} cases[] = {
		{"", ""},
		{"0", "true"},
		{"3;-1", "false,false,false,true"},
		{"0;2", "true,false,true"},
		{"1;10", "false,true,false,false,false,false,false,false,false,false,true"},
		{"0;1;2;3", "true,true,true,true"},
		{"-1;1", "false,true"},
	};
	for (const auto& c: cases) EXPECT_EQ(c.result, bitsOf(BitBuffer(std::string(c.text)))) << c.text;
	// A long list of low bits is as long as its highest bit, not as its text.
	std::string manyItems;
	for (int i = 0; i < 10000; ++i) manyItems += "3;";
	// The list ends without a semicolon because a trailing one is refused.
	manyItems += "3";
	EXPECT_EQ(4u, BitBuffer(manyItems).getBitsUsed());
	EXPECT_EQ(1024u, BitBuffer(std::string("1023")).getBitsUsed());
	EXPECT_THROW(BitBuffer(std::string("1024")), Poco::RangeException);
}

TEST(BitBufferTest, CopiesAreIndependent)
{
	BitBuffer bits(std::string("0;2"));
	BitBuffer copy(bits);
	copy.setBit(1, true);
	EXPECT_EQ("true,false,true", bitsOf(bits));
	EXPECT_EQ("true,true,true", bitsOf(copy));
	// Assignment has to carry the count along with the octets, or the text form would still show
	// the old length.
	bits = copy;
	EXPECT_EQ(3u, bits.getBitsUsed());
	EXPECT_EQ("true,true,true", bitsOf(bits));
}

TEST(BitBufferTest, HighestBitNumberIsRefused)
{
	BitBuffer bits(8);
	// This bit would need a count of 2^32, which wraps to 0 in 32 bits. Writing must therefore
	// throw, while reading just answers false.
	EXPECT_THROW(bits.setBit(0xFFFFFFFFu, true), Poco::RangeException);
	EXPECT_EQ(0u, bits.getBitsUsed());
	EXPECT_FALSE(bits.getBit(0xFFFFFFFFu));
}
