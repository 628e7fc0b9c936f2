//
// StringsTest.cpp
//
// Octet, character and bit string records: filling, copying and comparing them at their limits.
//

#include <bacnet-stack/strings.h>
#include "OctetTestSupport.h"
#include <gtest/gtest.h>
#include <string>

using namespace BACnetStackTest;

namespace
{

// Octet strings

struct HexCase
{
	const char* name;
	std::string text;
	bool ok;
	// Read only when ok is true; the refused rows leave it empty.
	std::string octets; // expected octets (hexadecimal) when ok
};

class StringsOctetHex : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(StringsOctetHex, ParsesOrRefusesAndLeavesTheStringEmpty)
{
	const HexCase& c = GetParam();
	BACnet_Octet_String s{};
	// The record is filled before parsing, so a length of 0 after a refused text shows that the
	// parser emptied it and did not merely leave a fresh record alone.
	octetstring_init(&s, hex("AA BB").data(), 2);
	EXPECT_EQ(octetstring_init_ascii_hex(&s, c.text.c_str()), c.ok);
	if (c.ok)
	{
		// The expected text is parsed and printed again by the helpers, so a row may write it with
		// blanks, as MixedCase does, or without them, as Largest does.
		EXPECT_EQ(toHex(octetstring_value(&s), octetstring_length(&s)), toHex(hex(c.octets)));
	}
	else
	{
		EXPECT_EQ(octetstring_length(&s), 0u);
	}
}

// Two digits make one octet, so Largest has twice MAX_OCTET_STRING_BYTES digits. TooLong adds two
// digits, not one, to keep the count even: it is then refused for its size and not for an odd
// digit. "+1" also has an even length, so there the sign itself must be refused, which a number
// parser such as strtol would accept. The lambda turns the name field into the test name, so names
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringsOctetHex,
    ::testing::Values(HexCase{"Empty", "", true, ""}, HexCase{"MixedCase", "0aFf10", true, "0A FF 10"},
                      HexCase{"OddDigits", "0AF", false, ""}, HexCase{"NotHex", "0G", false, ""},
                      HexCase{"Blank", "0A FF", false, ""}, HexCase{"Sign", "+1", false, ""},
                      HexCase{"Largest", std::string(2 * MAX_OCTET_STRING_BYTES, '7'), true,
                              std::string(2 * MAX_OCTET_STRING_BYTES, '7')},
                      HexCase{"TooLong", std::string(2 * MAX_OCTET_STRING_BYTES + 2, '7'), false, ""}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(StringsOctet, InitRefusesWhatDoesNotFit)
{
	BACnet_Octet_String s{};
	const Octets largest(MAX_OCTET_STRING_BYTES, 0x5A);
	EXPECT_TRUE(octetstring_init(&s, largest.data(), largest.size()));
	EXPECT_EQ(octetstring_length(&s), size_t(MAX_OCTET_STRING_BYTES));
	const Octets tooLong(MAX_OCTET_STRING_BYTES + 1, 0x5A);
	EXPECT_FALSE(octetstring_init(&s, tooLong.data(), tooLong.size()));
	// A null source counts as an empty string whatever length comes with it: the call succeeds and
	// the 10 is ignored.
	EXPECT_TRUE(octetstring_init(&s, nullptr, 10));
	EXPECT_EQ(octetstring_length(&s), 0u);
}

TEST(StringsOctet, AppendStopsAtTheRecordsRoom)
{
	BACnet_Octet_String s{};
	// The division rounds down, so two halves fill the record exactly only while
	// MAX_OCTET_STRING_BYTES is even; the length check after the append depends on that.
	const Octets half(MAX_OCTET_STRING_BYTES / 2, 1);
	ASSERT_TRUE(octetstring_init(&s, half.data(), half.size()));
	EXPECT_TRUE(octetstring_append(&s, half.data(), half.size()));
	EXPECT_EQ(octetstring_length(&s), size_t(MAX_OCTET_STRING_BYTES));
	// The record is full, so even one octet is refused, and the length checked next must be
	// unchanged by the failed call.
	EXPECT_FALSE(octetstring_append(&s, half.data(), 1));
	EXPECT_EQ(octetstring_length(&s), size_t(MAX_OCTET_STRING_BYTES));
}

TEST(StringsOctet, CopyValueCopiesAllOrNothing)
{
	BACnet_Octet_String s{};
	ASSERT_TRUE(octetstring_init_ascii_hex(&s, "C0A8010ABAC0"));
	// One octet more than the six in the string, so the result must be the number copied and not
	// the room offered.
	uint8_t mac[7] = {};
	EXPECT_EQ(octetstring_copy_value(mac, sizeof mac, &s), 6u);
	EXPECT_EQ(toHex(mac, 6), "C0 A8 01 0A BA C0");
	// One octet too small for the six in the string. The filler 0xEE makes a partial copy visible:
	// the first octet would become 0xC0 if the copy began before the size was checked.
	uint8_t small[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
	EXPECT_EQ(octetstring_copy_value(small, sizeof small, &s), 0u);
	EXPECT_EQ(small[0], 0xEE);
}

TEST(StringsOctet, SameComparesLengthAndOctets)
{
	BACnet_Octet_String a{}, b{};
	octetstring_init_ascii_hex(&a, "0AFF");
	octetstring_init_ascii_hex(&b, "0AFF");
	EXPECT_TRUE(octetstring_value_same(&a, &b));
	// The first two octets agree with the other string, so only the length tells them apart; the
	// next value has the same length and differs only in its last octet.
	octetstring_init_ascii_hex(&b, "0AFF00");
	EXPECT_FALSE(octetstring_value_same(&a, &b));
	octetstring_init_ascii_hex(&b, "0AFE");
	EXPECT_FALSE(octetstring_value_same(&a, &b));
	BACnet_Octet_String empty1{}, empty2{};
	EXPECT_TRUE(octetstring_value_same(&empty1, &empty2));
}

// Character strings

TEST(StringsCharacter, InitHoldsUpToTheRecordsRoomAndStaysTerminated)
{
	BACnet_Character_String s{};
	// The limit counts the text without its terminator: a text of MAX_CHARACTER_STRING_BYTES
	// characters fits and must still end in a zero, since the std::string built from the value
	// below reads up to it. One character more is refused.
	const std::string largest(MAX_CHARACTER_STRING_BYTES, 'a');
	EXPECT_TRUE(characterstring_init_ansi(&s, largest.c_str()));
	EXPECT_EQ(characterstring_length(&s), largest.size());
	EXPECT_EQ(std::string(characterstring_value(&s)), largest);
	EXPECT_FALSE(characterstring_init_ansi(&s, (largest + "b").c_str()));
	// The literal holds the octets 0, 'A', 0, 'B': each \0 ends before the letter, which is no
	// octal digit. The length has to be passed because a search for a terminator would stop at the
	// first octet.
	EXPECT_TRUE(characterstring_init(&s, CHARACTER_UCS2, "\0A\0B", 4));
	EXPECT_EQ(characterstring_encoding(&s), CHARACTER_UCS2);
	EXPECT_EQ(characterstring_length(&s), 4u);
	// A null text replaces the four octets with an empty, terminated string and counts as success.
	EXPECT_TRUE(characterstring_init_ansi(&s, nullptr));
	EXPECT_EQ(characterstring_length(&s), 0u);
	EXPECT_STREQ(characterstring_value(&s), "");
}

struct AnsiCopyCase
{
	const char* name;
	uint8_t encoding;
	std::string text;
	// Size of the destination, with the terminator included: "AV-1" needs 5.
	size_t room;
	bool ok;
};

class StringsAnsiCopy : public ::testing::TestWithParam<AnsiCopyCase>
{
};

TEST_P(StringsAnsiCopy, CopiesOnlyAnsiTextThatFitsWithItsTerminator)
{
	const AnsiCopyCase& c = GetParam();
	BACnet_Character_String s{};
	// The text goes in with its size, so the zero inside the EmbeddedNul row reaches the record.
	// An ASSERT is used because the copy below means nothing if the record was not filled.
	ASSERT_TRUE(characterstring_init(&s, c.encoding, c.text.data(), c.text.size()));
	std::string dest(c.room + 1, '#'); // one guard octet behind the room given
	EXPECT_EQ(characterstring_ansi_copy(&dest[0], c.room, &s), c.ok);
	if (c.ok)
	{
		// Reading through c_str stops at the first zero. Without a terminator at the right place
		// the '#' filler would show up in the text and the comparison would fail.
		EXPECT_EQ(std::string(dest.c_str()), c.text);
	}
	// Checked for refused copies too. With room 4 the string has 5 characters, and index 4 is the
	// one that a terminator written too far would overwrite.
	EXPECT_EQ(dest[c.room], '#') << "wrote beyond the room given";
}

// ExactRoom and NoRoomForTerminator are the two sides of the limit: four characters and a zero
// fill 5 octets but not 4. The text with a zero inside is refused although its three octets would
// fit, because a C string would end after the "A" and lose the rest without notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringsAnsiCopy,
    ::testing::Values(AnsiCopyCase{"Fits", CHARACTER_ANSI_X34, "AV-1", 10, true},
                      AnsiCopyCase{"ExactRoom", CHARACTER_ANSI_X34, "AV-1", 5, true},
                      AnsiCopyCase{"NoRoomForTerminator", CHARACTER_ANSI_X34, "AV-1", 4, false},
                      AnsiCopyCase{"Empty", CHARACTER_ANSI_X34, "", 1, true},
                      AnsiCopyCase{"OtherCharacterSet", CHARACTER_ISO8859, "AV-1", 10, false},
                      AnsiCopyCase{"EmbeddedNul", CHARACTER_ANSI_X34, std::string("A\0B", 3), 10, false}),
    [](const ::testing::TestParamInfo<AnsiCopyCase>& info) { return std::string(info.param.name); });

TEST(StringsCharacter, SameWantsCharacterSetAndOctets)
{
	BACnet_Character_String a{}, b{};
	characterstring_init_ansi(&a, "password");
	characterstring_init_ansi(&b, "password");
	EXPECT_TRUE(characterstring_same(&a, &b));
	EXPECT_TRUE(characterstring_ansi_same(&a, "password"));
	// One character short and one too many: neither string may pass as a prefix of the other.
	EXPECT_FALSE(characterstring_ansi_same(&a, "passwor"));
	EXPECT_FALSE(characterstring_ansi_same(&a, "password1"));
	// The same eight octets under another character set, so only the encoding can make the
	// comparisons fail.
	characterstring_init(&b, CHARACTER_ISO8859, "password", 8);
	EXPECT_FALSE(characterstring_same(&a, &b));
	EXPECT_FALSE(characterstring_ansi_same(&b, "password"));
	characterstring_init_ansi(&a, "");
	// A null text compares equal to an empty string.
	EXPECT_TRUE(characterstring_ansi_same(&a, nullptr));
}

TEST(StringsCharacter, AppendAndPrintable)
{
	BACnet_Character_String s{};
	characterstring_init_ansi(&s, "Room ");
	EXPECT_TRUE(characterstring_append(&s, "12", 2));
	EXPECT_STREQ(characterstring_value(&s), "Room 12");
	EXPECT_TRUE(characterstring_printable(&s));
	// A single control character makes the whole string unprintable, though appending it is
	// allowed.
	EXPECT_TRUE(characterstring_append(&s, "\t", 1));
	EXPECT_FALSE(characterstring_printable(&s));
	// Eight characters are in use here, five of "Room ", two digits and the tab, so this fills the
	// record to its limit and leaves no room for the "y".
	const std::string rest(MAX_CHARACTER_STRING_BYTES - characterstring_length(&s), 'x');
	EXPECT_TRUE(characterstring_append(&s, rest.data(), rest.size()));
	EXPECT_FALSE(characterstring_append(&s, "y", 1));
}

// Bit strings

TEST(StringsBit, BitNIsBitNMod8OfOctetNDiv8)
{
	BACnet_Bit_String s{};
	bitstring_init(&s);
	// 9 / 8 = 1 and 9 % 8 = 1, so the bit lies in octet 1 under mask 0x02. Setting it stretches
	// the string to 10 bits, and the skipped bits 0 to 8 read as clear.
	EXPECT_TRUE(bitstring_set_bit(&s, 9, true));
	EXPECT_EQ(bitstring_bits_used(&s), 10);
	EXPECT_EQ(bitstring_octet(&s, 0), 0x00);
	EXPECT_EQ(bitstring_octet(&s, 1), 0x02);
	EXPECT_TRUE(bitstring_bit(&s, 9));
	EXPECT_FALSE(bitstring_bit(&s, 8));
	EXPECT_FALSE(bitstring_bit(&s, 10)) << "outside the bits in use";
	EXPECT_TRUE(bitstring_set_bit(&s, 9, false));
	EXPECT_EQ(bitstring_octet(&s, 1), 0x00);
	EXPECT_EQ(bitstring_bits_used(&s), 10) << "clearing a bit keeps the length";
}

TEST(StringsBit, HoldsExactly120Bits)
{
	BACnet_Bit_String s{};
	bitstring_init(&s);
	EXPECT_EQ(bitstring_bits_capacity(&s), 120);
	// 119 / 8 = 14 and 119 % 8 = 7: the top bit, 0x80, of the fifteenth octet. Bit 120 would need
	// a sixteenth and is refused without changing the length.
	EXPECT_TRUE(bitstring_set_bit(&s, 119, true));
	EXPECT_EQ(bitstring_bits_used(&s), 120);
	EXPECT_EQ(bitstring_bytes_used(&s), 15);
	EXPECT_EQ(bitstring_octet(&s, 14), 0x80);
	EXPECT_FALSE(bitstring_set_bit(&s, 120, true));
	EXPECT_EQ(bitstring_bits_used(&s), 120);
	EXPECT_FALSE(bitstring_set_octet(&s, 15, 0xFF));
	// Reading an octet outside the record gives 0, so the refused 0xFF left no trace there.
	EXPECT_EQ(bitstring_octet(&s, 15), 0);
}

struct BitsUsedCase
{
	uint8_t bytes;
	uint8_t unused;
	bool ok;
	// Expected length when ok is true; for a refused row the test compares with the earlier length
	// instead.
	uint8_t bits;
};

class StringsBitsUsed : public ::testing::TestWithParam<BitsUsedCase>
{
};

TEST_P(StringsBitsUsed, SetsEightTimesOctetsLessUnused)
{
	const BitsUsedCase& c = GetParam();
	BACnet_Bit_String s{};
	bitstring_init(&s);
	// Setting bit 4 gives a length of 5, a value that no accepted row produces, so a refused call
	// can be seen to keep the old length.
	bitstring_set_bit(&s, 4, true);
	EXPECT_EQ(bitstring_set_bits_used(&s, c.bytes, c.unused), c.ok);
	EXPECT_EQ(bitstring_bits_used(&s), c.ok ? c.bits : 5);
}

// The length is 8 * bytes - unused: one octet with 5 unused bits gives 3. The refused rows are 16
// octets, one more than the record holds, an unused bit where there is no octet, and 8 unused
// bits, which would be a whole octet.
INSTANTIATE_TEST_SUITE_P(Counts, StringsBitsUsed,
                         ::testing::Values(BitsUsedCase{1, 5, true, 3}, BitsUsedCase{1, 4, true, 4},
                                           BitsUsedCase{2, 0, true, 16}, BitsUsedCase{15, 0, true, 120},
                                           BitsUsedCase{0, 0, true, 0}, BitsUsedCase{16, 0, false, 0},
                                           BitsUsedCase{0, 1, false, 0}, BitsUsedCase{1, 8, false, 0}));

TEST(StringsBit, SameIgnoresUnusedBitsOfTheLastOctet)
{
	BACnet_Bit_String a{}, b{};
	bitstring_init(&a);
	bitstring_init(&b);
	// 0x05 and 0xF5 agree in their low four bits. With 4 bits unused only bits 0 to 3 count, so
	// the differing high half must be ignored.
	bitstring_set_octet(&a, 0, 0x05);
	bitstring_set_octet(&b, 0, 0xF5);
	bitstring_set_bits_used(&a, 1, 4);
	bitstring_set_bits_used(&b, 1, 4);
	EXPECT_TRUE(bitstring_same(&a, &b));
	// The octets are as before; the length of 5 bits against 4 is enough to make the strings
	// differ.
	bitstring_set_bits_used(&b, 1, 3);
	EXPECT_FALSE(bitstring_same(&a, &b));
	bitstring_set_bits_used(&b, 1, 4);
	// Bit 1 is within the four used bits and turns the low half from 0x5 into 0x7, so this
	// difference must be seen.
	bitstring_set_bit(&b, 1, true);
	EXPECT_FALSE(bitstring_same(&a, &b));
}

} // namespace
