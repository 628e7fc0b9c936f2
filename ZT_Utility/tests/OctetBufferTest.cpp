/*
 * Checks OctetBuffer octet by octet: text conversion, partial copies, numbers in both byte orders,
 * bitwise operators, shifts and masked merging. hex() builds the inputs and hexOf() turns results
 * back into text, so these tests rest on the conversions checked in HexTextForms. Several tests
 * walk a table in which a null result marks input that is refused or leaves the target unchanged.
 * The shifts are also compared with a slow reference that moves one bit at a time.
 */
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

using ZT::Utility::OctetBuffer;

namespace {

// Throws Poco::SyntaxException if the text has an odd length or contains anything but hex digits.
OctetBuffer hex(const std::string& text)
{
	return OctetBuffer(text);
}

// Gives upper-case digits without separators, so expected values must be written in upper case.
std::string hexOf(const OctetBuffer& buffer)
{
	std::string text;
	return buffer.getHexString(text, true);
}

/// The one-bit steps of the big-endian shifts, repeated n times: the definition the fast shifts
/// must agree with.
OctetBuffer shiftedBitByBit(OctetBuffer buffer, unsigned int n, bool left)
{
	const std::size_t size = buffer.size();
	unsigned char* p = buffer.begin();
	for (unsigned int step = 0; step < n; ++step)
	{
		// The left shift walks from the front and the right shift from the back, so the neighbour
		// that supplies the carried bit still has its old value. For 0180 shifted right by 1, the
		// last octet becomes 40 plus the carried 80, which is C0, and the first becomes 00.
		if (left)
			for (std::size_t i = 0; i < size; ++i)
				p[i] = static_cast<unsigned char>(p[i] << 1 | (i + 1 < size ? p[i + 1] >> 7 : 0));
		else
			for (std::size_t i = size; i-- > 0;)
				p[i] = static_cast<unsigned char>(p[i] >> 1 | (i > 0 ? (p[i - 1] & 1) << 7 : 0));
	}
	return buffer;
}

} // namespace

TEST(OctetBufferTest, ConstructorsOwnTheirOctets)
{
	EXPECT_EQ(0u, OctetBuffer().size());
	EXPECT_EQ("000000", hexOf(OctetBuffer(3)));
	EXPECT_EQ("7F7F", hexOf(OctetBuffer(2, 0x7F)));

	unsigned char raw[] = {0x01, 0x02, 0x03};
	OctetBuffer copied(raw, 3);
	raw[0] = 0xFF;
	EXPECT_EQ("010203", hexOf(copied));

	OctetBuffer copy(copied);
	copy.begin()[0] = 0xEE;
	EXPECT_EQ("010203", hexOf(copied));
	OctetBuffer assigned;
	assigned = copied;
	assigned.begin()[1] = 0xEE;
	EXPECT_EQ("010203", hexOf(copied));
	// Assignment leaves no spare room behind the octets.
	EXPECT_EQ(assigned.size(), assigned.capacity());
}

TEST(OctetBufferTest, HexTextForms)
{
	const OctetBuffer octets = hex("0aFf");
	ASSERT_EQ(2u, octets.size());
	EXPECT_EQ(0x0A, octets[0]);
	EXPECT_EQ(0xFF, octets[1]);

	// The text that is already there must be replaced, not appended to.
	std::string out("previous");
	EXPECT_EQ("0aff", octets.getHexString(out, false));
	EXPECT_EQ("0AFF", octets.getHexString(out, true));
	EXPECT_EQ("0aff", static_cast<std::string>(octets));
	EXPECT_EQ("", OctetBuffer().getHexString(out, true));
	EXPECT_EQ(0u, hex("").size());

	std::ostringstream written;
	written << octets;
	EXPECT_EQ("0aff", written.str());

	// Extraction skips leading blanks and stops at the next one, so each buffer takes one word.
	std::istringstream read("  01Ab  cd");
	OctetBuffer first, second;
	read >> first >> second;
	EXPECT_EQ("01AB", hexOf(first));
	EXPECT_EQ("CD", hexOf(second));
}

TEST(OctetBufferTest, BadHexTextThrowsAndKeepsTheBuffer)
{
	// Signs, blanks and the 0x prefix are listed because the usual number parsers accept them. The
	// last entry needs its explicit length, as the string would otherwise end before the NUL.
	const std::string bad[] = {"0", "abc", "0g", "g0", "zz", " 1", "1 ", "0x12", "+1", "-1", "\xff\xfe",
		std::string("0\0", 2)};
	for (const std::string& text: bad)
	{
		OctetBuffer buffer = hex("1234");
		// Some of these texts begin with valid digits, so the whole text has to be checked before
		// the old content is given up.
		EXPECT_THROW(buffer.setHexString(text), Poco::SyntaxException) << text;
		EXPECT_EQ("1234", hexOf(buffer)) << text;
		EXPECT_THROW(OctetBuffer{text}, Poco::SyntaxException) << text;
	}
}

TEST(OctetBufferTest, StringFormKeepsEveryCharacter)
{
	OctetBuffer buffer;
	buffer.setString("abc");
	EXPECT_EQ("616263", hexOf(buffer));
	EXPECT_EQ("abc", buffer.getString());

	// Longer than one line of an encoder's output, with NUL and high characters inside.
	std::string text;
	// 7 is odd, so within 256 steps the low octet of i * 7 takes every value from 0 to 255,
	// including NUL.
	for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
	buffer.setString(text);
	EXPECT_EQ(300u, buffer.size());
	EXPECT_EQ(text, buffer.getString());

	buffer.setString("");
	EXPECT_EQ(0u, buffer.size());
}

TEST(OctetBufferTest, GetOctetsCopiesARange)
{
	// Length -1 means up to the end. The size itself and a position beyond it behave differently:
	// with four octets, position 4 leaves the destination alone while position 5 empties it.
	const struct
	{
		unsigned int pos;
		int length;
		const char* result; // nullptr: the destination is left as it was
	} cases[] = {
		{0, -1, "01020304"},
		{2, -1, "0304"},
		{1, 2, "0203"},
		{1, 10, "020304"},   // past the end: up to the end
		{3, 1, "04"},
		{4, 1, nullptr},     // position at the size: unchanged
		{1, 0, nullptr},     // length 0: unchanged
		{5, 1, ""},          // position beyond the size: emptied
	};
	const OctetBuffer source = hex("01020304");
	for (const auto& c: cases)
	{
		OctetBuffer dest = hex("EEEEEEEEEEEE");
		OctetBuffer& result = source.getOctets(dest, c.pos, c.length);
		EXPECT_EQ(&dest, &result);
		EXPECT_EQ(c.result ? c.result : "EEEEEEEEEEEE", hexOf(dest)) << c.pos << "," << c.length;

		// Source and destination are the same object here, so the wanted octets must not be lost
		// when the destination is resized or overwritten.
		OctetBuffer self = source;
		self.getOctets(self, c.pos, c.length);
		EXPECT_EQ(c.result ? c.result : "01020304", hexOf(self)) << "self " << c.pos << "," << c.length;
	}
}

TEST(OctetBufferTest, LeftAndRight)
{
	const struct
	{
		int count;
		const char* left;
		const char* right;
	} cases[] = {
		{1, "01", "04"},
		{3, "010203", "020304"},
		{4, "01020304", "01020304"},
		{9, "01020304", "01020304"},
		{-1, "01020304", "01020304"}, // a negative count is a huge one
	};
	const OctetBuffer source = hex("01020304");
	for (const auto& c: cases)
	{
		OctetBuffer dest = hex("EE");
		source.left(dest, c.count);
		EXPECT_EQ(c.left, hexOf(dest)) << c.count;
		source.right(dest, c.count);
		EXPECT_EQ(c.right, hexOf(dest)) << c.count;

		OctetBuffer self = source;
		self.left(self, c.count);
		EXPECT_EQ(c.left, hexOf(self)) << c.count;
		// left() may have shortened the buffer, so it is filled again before right() is tried.
		self = source;
		self.right(self, c.count);
		EXPECT_EQ(c.right, hexOf(self)) << c.count;
	}
}

TEST(OctetBufferTest, SetOctetsWritesInsideTheBufferOnly)
{
	// The buffer does not grow: position plus length must stay within its four octets, and a
	// length of 0 is accepted up to position 4. In the last case the 32-bit sum of 0xFFFFFFFF and
	// 2 wraps to 1, so a check of the plain sum would let it pass.
	const struct
	{
		const char* source;
		unsigned int pos;
		int length;
		const char* result; // nullptr: Poco::RangeException, the buffer unchanged
	} cases[] = {
		{"AABB", 0, -1, "AABB0000"},
		{"AABB", 2, -1, "0000AABB"},
		{"AABB", 1, 1, "00AA0000"},
		{"AABB", 3, 0, "00000000"},
		{"AABB", 4, 0, "00000000"},
		{"AABB", 3, -1, nullptr},      // runs past the end
		{"AABB", 5, 0, nullptr},
		{"AABB", 0, 3, nullptr},       // longer than the source
		{"AABBCCDDEE", 0, -1, nullptr},
		{"AABB", 0xFFFFFFFFu, 2, nullptr},
	};
	for (const auto& c: cases)
	{
		OctetBuffer buffer(4);
		if (c.result)
		{
			buffer.setOctets(hex(c.source), c.pos, c.length);
			EXPECT_EQ(c.result, hexOf(buffer)) << c.source << " at " << c.pos;
		}
		else
		{
			try
			{
				buffer.setOctets(hex(c.source), c.pos, c.length);
				ADD_FAILURE() << c.source << " at " << c.pos << " was written";
			}
			catch (const Poco::RangeException& e)
			{
				// Code 0 tells this range error from the ones for mismatched operands, which carry
				// 499.
				EXPECT_EQ(0, e.code());
			}
			EXPECT_EQ("00000000", hexOf(buffer));
		}
	}
}

TEST(OctetBufferTest, GetUIntXXReadsEitherByteOrder)
{
	// The count is first limited to 8 and to the size of the buffer, which is why 8 works on four
	// octets. Zero or a negative count reads nothing and gives 0. Byte order applies inside the
	// chosen range: octets 02 03 read little-endian give 0x0302.
	const struct
	{
		const char* octets;
		int offset;
		bool bigEndian;
		int count;
		std::uint64_t value;
	} cases[] = {
		{"01020304", 0, true, 8, 0x01020304u},
		{"01020304", 0, false, 8, 0x04030201u},
		{"01020304", 1, true, 2, 0x0203u},
		{"01020304", 1, false, 2, 0x0302u},
		{"01020304", 3, true, 1, 0x04u},
		{"01020304", 2, true, 0, 0u},
		{"01020304", 2, true, -3, 0u},
		{"0102030405060708090A", 0, true, 10, 0x0102030405060708ull}, // only the first 8 octets
		{"0102030405060708", 0, false, 8, 0x0807060504030201ull},
		{"000000000000FFFFFFFFFFFF", 6, true, 6, 0xFFFFFFFFFFFFull},
	};
	for (const auto& c: cases)
		EXPECT_EQ(c.value, hex(c.octets).getUIntXX(c.offset, c.bigEndian, c.count))
			<< c.octets << " offset " << c.offset << " count " << c.count << (c.bigEndian ? " big" : " little");
}

TEST(OctetBufferTest, GetUIntXXRefusesReadsOutsideTheBuffer)
{
	// The offset must lie inside the buffer even for a count of 0, so the empty buffer is refused
	// both times. In the case with offset 1 and count 8, the count drops to the size 4, and 1 + 4
	// = 5 still runs past the end.
	const struct
	{
		const char* octets;
		int offset;
		int count;
	} cases[] = {
		{"", 0, 8},
		{"", 0, 0},
		{"01020304", 4, 1},
		{"01020304", 9, 1},
		{"01020304", -1, 1},
		{"01020304", 3, 2},    // starts inside, runs past the end
		{"01020304", 1, 8},    // the count is capped at the size, not at the octets left
		{"0102030405060708090A", 4, 8},
	};
	for (const auto& c: cases)
		for (bool bigEndian: {true, false})
		{
			try
			{
				hex(c.octets).getUIntXX(c.offset, bigEndian, c.count);
				ADD_FAILURE() << c.octets << " offset " << c.offset << " count " << c.count << " was read";
			}
			catch (const Poco::RangeException& e)
			{
				EXPECT_EQ("ZT::Utility::OctetBuffer::getUIntXX", e.message());
				EXPECT_EQ(0, e.code());
			}
		}
}

TEST(OctetBufferTest, IntegerWritersAndTheirSizeLimits)
{
	// A writer resizes the buffer to the requested size and keeps the low octets, so 0x1234 in one
	// octet is 34. A size above the width of the type is reported on the console and replaced by
	// that width, 8 or 4 octets.
	const struct
	{
		const char* what;
		void (*write)(OctetBuffer&, unsigned int, bool);
		unsigned int size;
		bool bigEndian;
		const char* octets;
		const char* console;
	} cases[] = {
		{"uint64 0x1234", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x1234ull, s, e); }, 4, true, "00001234", ""},
		{"uint64 0x1234", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x1234ull, s, e); }, 4, false, "34120000", ""},
		{"uint64 0x1234", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x1234ull, s, e); }, 1, true, "34", ""},
		{"uint64 0x1234", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x1234ull, s, e); }, 0, true, "", ""},
		{"uint64 0x1234", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x1234ull, s, e); }, 9, true,
			"0000000000001234", "INVALID UINT64 SIZE:9\n"},
		{"int64 -2", [](OctetBuffer& b, unsigned int s, bool e) { b.setInt(-2ll, s, e); }, 3, true, "FFFFFE", ""},
		{"int64 -2", [](OctetBuffer& b, unsigned int s, bool e) { b.setInt(-2ll, s, e); }, 9, false,
			"FEFFFFFFFFFFFFFF", "INVALID INT64 SIZE:9\n"},
		{"int32 -1", [](OctetBuffer& b, unsigned int s, bool e) { b.setInt(-1, s, e); }, 2, true, "FFFF", ""},
		{"int32 -1", [](OctetBuffer& b, unsigned int s, bool e) { b.setInt(-1, s, e); }, 6, true, "FFFFFFFF",
			"INVALID INT32 SIZE:6\n"},
		{"int32 0x01020304", [](OctetBuffer& b, unsigned int s, bool e) { b.setInt(0x01020304, s, e); }, 4, false, "04030201", ""},
		{"uint32 0x80000001", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x80000001u, s, e); }, 4, true, "80000001", ""},
		{"uint32 0x80000001", [](OctetBuffer& b, unsigned int s, bool e) { b.setUInt(0x80000001u, s, e); }, 5, true, "80000001",
			"INVALID UINT32 SIZE:5\n"},
	};
	for (const auto& c: cases)
	{
		// Starts with ten octets of EE, more than any case writes, so octets left over from the
		// old content would show.
		OctetBuffer buffer = hex("EEEEEEEEEEEEEEEEEEEE");
		testing::internal::CaptureStdout();
		c.write(buffer, c.size, c.bigEndian);
		EXPECT_EQ(c.console, testing::internal::GetCapturedStdout()) << c.what << " size " << c.size;
		EXPECT_EQ(c.octets, hexOf(buffer)) << c.what << " size " << c.size << (c.bigEndian ? " big" : " little");
	}

	// What is written reads back in the same byte order.
	for (bool bigEndian: {true, false})
		for (unsigned int size = 1; size <= 8; ++size)
		{
			const std::uint64_t value = 0x8877665544332211ull;
			// Size 8 is handled apart because shifting a 64-bit value by 64 is undefined. For size
			// 3 the mask is FFFFFF and leaves 0x332211.
			const std::uint64_t expected = size == 8 ? value : value & ((1ull << (8 * size)) - 1);
			OctetBuffer buffer;
			buffer.setUInt(static_cast<unsigned long long>(value), size, bigEndian);
			EXPECT_EQ(expected, buffer.getUIntXX(0, bigEndian, 8)) << size;
		}
}

TEST(OctetBufferTest, FloatingPointReaders)
{
	// The leading 00 makes the offset count: 3F800000, the float 1.0, starts at octet 1. From
	// offset 2 only three octets are left, so that read is refused below.
	const OctetBuffer big = hex("003F800000");
	EXPECT_EQ(1.0f, big.getFloat(1, true, false));
	EXPECT_EQ(1.0f, hex("0000803F").getFloat(0, false, false));
	// Both test values are exact in binary, so comparing for equality is sound.
	EXPECT_EQ(-2.5, hex("C004000000000000").getDouble(0, true, false));
	EXPECT_EQ(-2.5, hex("00000000000004C0").getDouble(0, false, false));
	EXPECT_THROW(big.getFloat(2, true, false), Poco::RangeException);
	EXPECT_THROW(big.getFloat(-1, true, false), Poco::RangeException);
	EXPECT_THROW(hex("C00400000000").getDouble(0, true, false), Poco::RangeException);
}

TEST(OctetBufferTest, BitwiseOperators)
{
	EXPECT_EQ("F0", hexOf(hex("0F") ^ hex("FF")));
	EXPECT_EQ("0F00", hexOf(hex("0FF0") & hex("FF0F")));
	EXPECT_EQ("FFFF", hexOf(hex("0FF0") | hex("F00F")));
	EXPECT_EQ("F00F", hexOf(~hex("0FF0")));

	// charCode is the character code of the operator: 38 for &, 124 for | and 94 for ^. The
	// expected message lists it with the left and right sizes, for example "@|38|2|3".
	const struct
	{
		const char* name;
		OctetBuffer& (*apply)(OctetBuffer&, const OctetBuffer&);
		int charCode;
	} operators[] = {
		{"&=", [](OctetBuffer& l, const OctetBuffer& r) -> OctetBuffer& { return l &= r; }, 38},
		{"|=", [](OctetBuffer& l, const OctetBuffer& r) -> OctetBuffer& { return l |= r; }, 124},
		{"^=", [](OctetBuffer& l, const OctetBuffer& r) -> OctetBuffer& { return l ^= r; }, 94},
	};
	for (const auto& op: operators)
	{
		OctetBuffer left = hex("1234");
		try
		{
			op.apply(left, hex("FFFFFF"));
			ADD_FAILURE() << op.name << " accepted operands of different sizes";
		}
		catch (const Poco::RangeException& e)
		{
			EXPECT_EQ(499, e.code());
			EXPECT_EQ("@|" + std::to_string(op.charCode) + "|2|3", e.message()) << op.name;
		}
		// The sizes are compared before any octet is changed.
		EXPECT_EQ("1234", hexOf(left));
	}
	EXPECT_THROW(hex("1234") & hex("FFFFFF"), Poco::RangeException);
}

TEST(OctetBufferTest, ShiftsMoveBitsAcrossOctets)
{
	// The buffer behaves as one big-endian number of fixed width: 8001 shifted left by 1 loses its
	// top bit and gives 0002.
	EXPECT_EQ("0002", hexOf(hex("8001") << 1));
	EXPECT_EQ("00C0", hexOf(hex("0180") >> 1));
	EXPECT_EQ("0000", hexOf(hex("FFFF") << 16));
	// The count exceeds both the width of the buffer and the range of a signed int, and still has
	// to clear all bits.
	EXPECT_EQ("0000", hexOf(hex("FFFF") >> 4000000000u));
	EXPECT_EQ("", hexOf(OctetBuffer() << 3));

	OctetBuffer inPlace = hex("0180");
	EXPECT_EQ(&inPlace, &(inPlace <<= 7));
	EXPECT_EQ("C000", hexOf(inPlace));

	const OctetBuffer pattern = hex("A5C3F00F81");
	// Five octets are 40 bits, so counts up to 42 cover whole octets, mixed shifts, the exact
	// width and more than the width.
	for (unsigned int n = 0; n <= 42; ++n)
	{
		EXPECT_EQ(hexOf(shiftedBitByBit(pattern, n, true)), hexOf(pattern << n)) << "<< " << n;
		EXPECT_EQ(hexOf(shiftedBitByBit(pattern, n, false)), hexOf(pattern >> n)) << ">> " << n;
	}
}

TEST(OctetBufferTest, ShiftRightByMaskRightAlignsTheMaskedBits)
{
	// The shift count is the number of zero bits below the lowest set bit of the mask. A mask
	// without set bits counts its own full length, not that of the buffer: one zero octet shifts
	// by 8 and two shift by 16.
	const struct
	{
		const char* mask;
		const char* result;
	} cases[] = {
		{"00F0", "0ABC"},    // by 4
		{"0001", "ABCD"},    // by 0
		{"0100", "00AB"},    // by 8
		{"0000", "0000"},    // all of the mask's bits
		{"00", "00AB"},      // a one-octet zero mask shifts by 8
		{"", "ABCD"},        // no mask, no shift
		{"8000", "0001"},    // by 15
	};
	for (const auto& c: cases)
	{
		OctetBuffer buffer = hex("ABCD");
		buffer.shiftRightByMask(hex(c.mask));
		EXPECT_EQ(c.result, hexOf(buffer)) << "mask " << c.mask;
	}
}

TEST(OctetBufferTest, MergeBitsChangesOnlyTheMaskedBits)
{
	// In these cases the value moves left by 7 - bitPos % 8 and is then merged at octetOffset
	// through the mask. In the first case, bitPos 13 gives 7 - 5 = 2, so 05 becomes 14. The old
	// octet AA without the mask bits 1C is A2, and together they give B6.
	const struct
	{
		const char* current;
		const char* value;
		int bitPos;
		unsigned int octetOffset;
		const char* mask;
		const char* result;
	} cases[] = {
		{"AAAAAA", "05", 13, 1, "1C", "AAB6AA"},
		{"5A5A5A5A", "02", 8, 1, "0180", "5A5B5A5A"},   // the value grows to the mask's two octets
		{"00", "FF", 7, 0, "0F", "0F"},
		{"FF", "00", 7, 0, "0F", "F0"},
		{"1234", "0001", 15, 0, "0001", "1235"},
		{"1234", "0F", 3, 1, "F0", "12F4"},
	};
	for (const auto& c: cases)
	{
		OctetBuffer buffer = hex(c.current);
		buffer.mergeBits(hex(c.value), c.bitPos, c.octetOffset, hex(c.mask));
		EXPECT_EQ(c.result, hexOf(buffer)) << c.current << " <- " << c.value << " at " << c.bitPos;
	}
}

TEST(OctetBufferTest, MergeBitsRefusesWindowsOutsideTheBuffer)
{
	OctetBuffer buffer = hex("AAAAAA");
	try
	{
		// The window is as long as the mask: two octets from offset 2 would end at 4 in a buffer
		// of three.
		buffer.mergeBits(hex("01"), 23, 2, hex("0101"));
		FAIL() << "a window past the end was written";
	}
	catch (const Poco::RangeException& e)
	{
		EXPECT_EQ(0, e.code());
	}
	EXPECT_EQ("AAAAAA", hexOf(buffer));

	try
	{
		// A value shorter than its mask is extended, but a longer one is refused even though its
		// extra octet here is zero.
		buffer.mergeBits(hex("0001"), 7, 0, hex("01"));
		FAIL() << "a value longer than its mask was merged";
	}
	catch (const Poco::RangeException& e)
	{
		EXPECT_EQ(499, e.code());
	}
	EXPECT_EQ("AAAAAA", hexOf(buffer));
}
