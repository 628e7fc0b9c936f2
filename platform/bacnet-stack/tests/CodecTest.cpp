//
// CodecTest.cpp
//
// Tags and primitive values: golden encodings of ASHRAE 135 clause 20.2 and its boundaries, both
// directions, and decoders given truncated or malformed input.
//

#include <bacnet-stack/codec.h>
#include "OctetTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace BACnetStackTest;

namespace
{

// This is 24 characters long. As a character string its content is 25 octets, because the
// character set octet comes first, hence the length octet 0x19 in the golden encodings that use
// it. Changing the text means changing those lengths too.
const char* const BACNET_STRING = "This is a BACnet string!";

// Hides the value's type behind two std::function members, so that one list and one set of
// parameterized tests can cover nulls, numbers, strings, dates and object identifiers alike. The
// tests see octets and result codes, not typed values.
struct GoldenCase
{
	// Becomes the last part of the test's name, so it must be unique within the list and hold just
	// letters, digits and underscores. That is why a value of -33.3 is written Minus33_3.
	std::string name;
	Octets golden;
	// Encodes the case's own value into the buffer and returns the length. It is also called with
	// a null pointer, when the length alone is wanted.
	std::function<int(uint8_t*)> encode;
	/// Decodes the input, re-encodes what it decoded into reencoded and returns the decoder's result.
	std::function<int(const uint8_t*, uint32_t, Octets& reencoded)> decodeAndReencode;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failing case would be shown as a dump of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const GoldenCase& c)
{
	return os << c.name;
}

/// A case for a value of type T with its encoder enc(out, value) and decoder dec(in, len, &value).
template <typename T, typename Enc, typename Dec>
GoldenCase golden(const std::string& name, const Octets& octets, T value, Enc enc, Dec dec)
{
	// The lambdas capture by copy because value, enc and dec are parameters that are gone once
	// this function returns, while the case lives on until the tests run. T is deduced from value
	// and dec receives a T*, so a literal's type matters: an unsigned row needs 72u, since a plain
	// 72 would hand an int* to a decoder that takes a uint32_t*.
	return GoldenCase{name, octets, [=](uint8_t* out) { return enc(out, value); },
	                  [=](const uint8_t* in, uint32_t len, Octets& reencoded) {
		                  // Value-initialized, so that the decoder starts from a defined state and
		                  // not from leftover stack contents. For Null, whose decoder ignores the
		                  // pointer, it just stays 0.
		                  T decoded{};
		                  const int result = dec(in, len, &decoded);
		                  // After a failed decode nothing is encoded and reencoded keeps what the
		                  // caller put in it, so the truncation test sees the bare error result.
		                  if (result > 0)
		                  {
			                  // The scratch buffer has to hold the longest case. That is
			                  // CharacterStringMax with 1481 octets: one tag octet, three for the
			                  // extended length, one for the character set and 1476 characters.
			                  Octets buffer(MAX_APDU + 16);
			                  const int n = enc(buffer.data(), decoded);
			                  // An encoder that fails may return a negative number, which would
			                  // put the end of the range before its beginning. Clamping to 0 gives
			                  // an empty result instead, and that shows up as a mismatch with the
			                  // golden octets.
			                  reencoded.assign(buffer.begin(), buffer.begin() + std::max(n, 0));
		                  }
		                  // Passes on the decoder's count of consumed octets, not the encoder's
		                  // length, so that callers can check how far decoding went.
		                  return result;
	                  }};
}

// Encoders and decoders of each type, application-tagged and under a context tag.

auto appUnsigned = [](uint8_t* o, uint32_t v) { return encode_application_unsigned(o, v); };
// The wrappers below bring the library functions to the two shapes golden() expects, enc(out,
// value) and dec(in, len, &value). They capture nothing, so copying them into a case is cheap.
auto appUnsignedDec = [](const uint8_t* i, uint32_t l, uint32_t* v) { return decode_application_unsigned(i, l, v); };
auto appSigned = [](uint8_t* o, int32_t v) { return encode_application_signed(o, v); };
auto appSignedDec = [](const uint8_t* i, uint32_t l, int32_t* v) { return decode_application_signed(i, l, v); };
auto appReal = [](uint8_t* o, float v) { return encode_application_real(o, v); };
auto appRealDec = [](const uint8_t* i, uint32_t l, float* v) { return decode_application_real(i, l, v); };
auto appDouble = [](uint8_t* o, double v) { return encode_application_double(o, v); };
auto appDoubleDec = [](const uint8_t* i, uint32_t l, double* v) { return decode_application_double(i, l, v); };
auto appBool = [](uint8_t* o, bool v) { return encode_application_boolean(o, v); };
auto appBoolDec = [](const uint8_t* i, uint32_t l, bool* v) { return decode_application_boolean(i, l, v); };
// Null carries no value. The unnamed int is there so that golden() can treat it like the other
// types, with 0 as a dummy value.
auto appNull = [](uint8_t* o, int) { return encode_application_null(o); };
auto appNullDec = [](const uint8_t* i, uint32_t l, int*) { return decode_application_null(i, l); };
// The library takes records by pointer while golden() passes values, so the wrapper accepts a
// reference and takes its address for the duration of the call.
auto appOctets = [](uint8_t* o, const BACnet_Octet_String& v) { return encode_application_octet_string(o, &v); };
auto appOctetsDec = [](const uint8_t* i, uint32_t l, BACnet_Octet_String* v) {
	return decode_application_octet_string(i, l, v);
};
auto appChars = [](uint8_t* o, const BACnet_Character_String& v) {
	return encode_application_character_string(o, &v);
};
auto appCharsDec = [](const uint8_t* i, uint32_t l, BACnet_Character_String* v) {
	return decode_application_character_string(i, l, v);
};
auto appBits = [](uint8_t* o, const BACnet_Bit_String& v) { return encode_application_bitstring(o, &v); };
auto appBitsDec = [](const uint8_t* i, uint32_t l, BACnet_Bit_String* v) {
	return decode_application_bitstring(i, l, v);
};
auto appEnum = [](uint8_t* o, uint32_t v) { return encode_application_enumerated(o, v); };
auto appEnumDec = [](const uint8_t* i, uint32_t l, uint32_t* v) { return decode_application_enumerated(i, l, v); };
auto appDate = [](uint8_t* o, const BACnet_Date& v) { return encode_application_date(o, &v); };
auto appDateDec = [](const uint8_t* i, uint32_t l, BACnet_Date* v) { return decode_application_date(i, l, v); };
auto appTime = [](uint8_t* o, const BACnet_Time& v) { return encode_application_time(o, &v); };
auto appTimeDec = [](const uint8_t* i, uint32_t l, BACnet_Time* v) { return decode_application_time(i, l, v); };
// The library handles an object identifier as two separate numbers. Encoder and decoder split the
// struct into type and instance here, so that the pair still travels through golden() as one
// value.
auto appOid = [](uint8_t* o, const BACnet_Object_Id& v) { return encode_application_object_id(o, v.type, v.instance); };
auto appOidDec = [](const uint8_t* i, uint32_t l, BACnet_Object_Id* v) {
	return decode_application_object_id(i, l, &v->type, &v->instance);
};

// Defines a function that takes a tag number and returns an encoder and decoder pair with that
// number bound in. The call arguments are pasted into the lambdas as text, so they must use the
// names found there: o, i, l, v and tag. Stripping const and reference from T turns a type such as
// const BACnet_Date& into the plain BACnet_Date* that the decoder writes to.
#define CONTEXT_CODEC(name, T, encodeCall, decodeCall)                                                          \
	auto name(uint8_t tag)                                                                                      \
	{                                                                                                           \
		return std::make_pair([tag](uint8_t* o, T v) { return encodeCall; },                                    \
		                      [tag](const uint8_t* i, uint32_t l, std::remove_const_t<std::remove_reference_t<T>>* \
		                                                              v) { return decodeCall; });                 \
	}
// The outer parentheses keep each comma expression together as one macro argument. Casting v to
// void marks the unused parameter as intended, and the value of the expression is the call's
// result.
CONTEXT_CODEC(ctxNull, int, ((void)v, encode_context_null(o, tag)), ((void)v, decode_context_null(i, l, tag)))
CONTEXT_CODEC(ctxBool, bool, encode_context_boolean(o, tag, v), decode_context_boolean(i, l, tag, v))
CONTEXT_CODEC(ctxUnsigned, uint32_t, encode_context_unsigned(o, tag, v), decode_context_unsigned(i, l, tag, v))
CONTEXT_CODEC(ctxSigned, int32_t, encode_context_signed(o, tag, v), decode_context_signed(i, l, tag, v))
CONTEXT_CODEC(ctxReal, float, encode_context_real(o, tag, v), decode_context_real(i, l, tag, v))
CONTEXT_CODEC(ctxDouble, double, encode_context_double(o, tag, v), decode_context_double(i, l, tag, v))
CONTEXT_CODEC(ctxOctets, const BACnet_Octet_String&, encode_context_octet_string(o, tag, &v),
              decode_context_octet_string(i, l, tag, v))
CONTEXT_CODEC(ctxChars, const BACnet_Character_String&, encode_context_character_string(o, tag, &v),
              decode_context_character_string(i, l, tag, v))
CONTEXT_CODEC(ctxBits, const BACnet_Bit_String&, encode_context_bitstring(o, tag, &v),
              decode_context_bitstring(i, l, tag, v))
CONTEXT_CODEC(ctxEnum, uint32_t, encode_context_enumerated(o, tag, v), decode_context_enumerated(i, l, tag, v))
CONTEXT_CODEC(ctxDate, const BACnet_Date&, encode_context_date(o, tag, &v), decode_context_date(i, l, tag, v))
CONTEXT_CODEC(ctxTime, const BACnet_Time&, encode_context_time(o, tag, &v), decode_context_time(i, l, tag, v))
CONTEXT_CODEC(ctxOid, const BACnet_Object_Id&, encode_context_object_id(o, tag, v.type, v.instance),
              decode_context_object_id(i, l, tag, &v->type, &v->instance))
#undef CONTEXT_CODEC

template <typename T, typename Pair>
GoldenCase goldenContext(const std::string& name, const Octets& octets, T value, Pair codec)
{
	// The pair's first member is the encoder and its second the decoder, in the order
	// CONTEXT_CODEC builds them.
	return golden(name, octets, value, codec.first, codec.second);
}

BACnet_Octet_String octets(const Octets& value)
{
	BACnet_Octet_String s{};
	octetstring_init(&s, value.data(), value.size());
	return s;
}

// The length is passed explicitly, so zero octets inside the text count as content. The UCS-2 case
// needs this: its text 00 41 00 42 starts with a zero and would be empty if measured as a C
// string.
BACnet_Character_String chars(uint8_t encoding, const std::string& value)
{
	BACnet_Character_String s{};
	characterstring_init(&s, encoding, value.data(), value.size());
	return s;
}

// Builds a bit string from text in which the leftmost character is bit 0, the first bit sent.
// "10101" becomes 1010 1000, or A8, with 3 unused bits, which gives the golden octets 82 03 A8.
BACnet_Bit_String bits(const std::string& ones)
{
	BACnet_Bit_String s{};
	bitstring_init(&s);
	// Zeros are set explicitly as well, because the number of bits is part of the value:
	// "10000000" must come out as eight bits and not as one. The index is cast to uint8_t, so the
	// text has to stay below 257 characters; the longest used here has 120.
	for (size_t i = 0; i < ones.size(); ++i) bitstring_set_bit(&s, static_cast<uint8_t>(i), ones[i] == '1');
	return s;
}

// The year is given in full, while the wire carries its distance from 1900. So 1991 is sent as 5B,
// which is 91, and 2155 is sent as FF, the wildcard year. For month, day and weekday the wildcard
// is simply 255.
BACnet_Date date(uint16_t year, uint8_t month, uint8_t day, uint8_t weekday)
{
	return BACnet_Date{year, month, day, weekday};
}

BACnet_Time timeOfDay(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
	return BACnet_Time{hour, minute, second, hundredths};
}

// The first argument is taken by value and extended in place, so the caller's own octets stay
// unchanged and calls can be nested, as the BitString120Last case does.
Octets concat(Octets a, const Octets& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

Octets ascii(const std::string& text)
{
	return Octets(text.begin(), text.end());
}

// The parentheses select the constructor that takes a count and a value. Braces would ask for a
// list of two octets.
Octets repeated(uint8_t octet, size_t count)
{
	return Octets(count, octet);
}

// Each entry is run through all the CodecGolden tests, so one added line checks encoding,
// decoding, the end of the value and truncation together. An entry must therefore be a single
// complete value whose encoding is the one the encoder produces, not merely one the decoder
// accepts.
std::vector<GoldenCase> goldenCases()
{
	// NaN is unequal to itself, so a comparison of decoded values would fail. The tests compare
	// octets instead, which also tells -0.0 from 0.0 and fixes the exact pattern 7F C0 00 00.
	const float nanF = std::numeric_limits<float>::quiet_NaN();
	const float infF = std::numeric_limits<float>::infinity();
	const double nanD = std::numeric_limits<double>::quiet_NaN();
	const double infD = std::numeric_limits<double>::infinity();
	const Octets maxOctets = [] {
		Octets o(MAX_OCTET_STRING_BYTES);
		// The cast keeps the low eight bits, so the sequence wraps: index 36 gives 252 and index
		// 37 gives 259 - 256 = 3. As 7 is odd, 256 octets in a row are all different, and a
		// shifted or dropped octet shows up in the comparison.
		for (size_t i = 0; i < o.size(); ++i) o[i] = static_cast<uint8_t>(i * 7);
		return o;
	}();
	// The limit counts characters without the character set octet. The golden length is therefore
	// 05 C5, or 1477, one more than the 05 C4 of the longest octet string. Both lengths are
	// written out in the list and must follow if the limits change.
	const std::string maxText(MAX_CHARACTER_STRING_BYTES, 'x');
	// In the first octet of each encoding the high four bits are the tag number, the next bit
	// marks a context tag and the low three bits hold the length. 0A 01 00 is context tag 0 with
	// two octets, 256. A length field of 5 moves the length to what follows: 65 FD means 253
	// octets, while 254 needs 65 FE 00 FE. Signed 128 takes two octets, 00 80, since 80 alone is
	// -128. Object identifier 3, 15 is 3 * 2^22 + 15, or 00 C0 00 0F.
	return {
	    // The examples of clause 20.2, application-tagged.
	    golden("Null", hex("00"), 0, appNull, appNullDec),
	    golden("BooleanFalse", hex("10"), false, appBool, appBoolDec),
	    golden("BooleanTrue", hex("11"), true, appBool, appBoolDec),
	    golden("Unsigned72", hex("21 48"), 72u, appUnsigned, appUnsignedDec),
	    golden("Signed72", hex("31 48"), 72, appSigned, appSignedDec),
	    golden("Real72", hex("44 42 90 00 00"), 72.0f, appReal, appRealDec),
	    golden("Double72", hex("55 08 40 52 00 00 00 00 00 00"), 72.0, appDouble, appDoubleDec),
	    golden("OctetString", hex("63 12 34 FF"), octets(hex("12 34 FF")), appOctets, appOctetsDec),
	    golden("CharacterStringAnsi", concat(hex("75 19 00"), ascii(BACNET_STRING)),
	           chars(CHARACTER_ANSI_X34, BACNET_STRING), appChars, appCharsDec),
	    golden("BitString10101", hex("82 03 A8"), bits("10101"), appBits, appBitsDec),
	    golden("Enumerated0", hex("91 00"), 0u, appEnum, appEnumDec),
	    golden("Date19910124", hex("A4 5B 01 18 04"), date(1991, 1, 24, 4), appDate, appDateDec),
	    golden("Time173545", hex("B4 11 23 2D 11"), timeOfDay(17, 35, 45, 17), appTime, appTimeDec),
	    golden("ObjectIdBinaryInput15", hex("C4 00 C0 00 0F"), BACnet_Object_Id{3, 15}, appOid, appOidDec),
	    // The examples of clause 20.2, context-tagged.
	    goldenContext("CtxNull3", hex("38"), 0, ctxNull(3)),
	    goldenContext("CtxBooleanTrue2", hex("29 01"), true, ctxBool(2)),
	    goldenContext("CtxBooleanFalse0", hex("09 00"), false, ctxBool(0)),
	    goldenContext("CtxUnsigned256", hex("0A 01 00"), 256u, ctxUnsigned(0)),
	    goldenContext("CtxSignedMinus72", hex("59 B8"), -72, ctxSigned(5)),
	    goldenContext("CtxRealMinus33_3", hex("0C C2 05 33 33"), -33.3f, ctxReal(0)),
	    goldenContext("CtxDoubleMinus33_3", hex("1D 08 C0 40 A6 66 66 66 66 66"), -33.3, ctxDouble(1)),
	    goldenContext("CtxOctetString", hex("1A 43 21"), octets(hex("43 21")), ctxOctets(1)),
	    goldenContext("CtxCharacterString", concat(hex("5D 19 00"), ascii(BACNET_STRING)),
	                  chars(CHARACTER_ANSI_X34, BACNET_STRING), ctxChars(5)),
	    goldenContext("CtxBitString", hex("0A 03 A8"), bits("10101"), ctxBits(0)),
	    goldenContext("CtxEnumerated4", hex("99 04"), 4u, ctxEnum(9)),
	    goldenContext("CtxDate", hex("9C 5B 01 18 04"), date(1991, 1, 24, 4), ctxDate(9)),
	    goldenContext("CtxTime", hex("4C 11 23 2D 11"), timeOfDay(17, 35, 45, 17), ctxTime(4)),
	    goldenContext("CtxObjectId", hex("4C 00 C0 00 0F"), BACnet_Object_Id{3, 15}, ctxOid(4)),
	    // Unsigned at every change of width.
	    golden("Unsigned0", hex("21 00"), 0u, appUnsigned, appUnsignedDec),
	    golden("Unsigned255", hex("21 FF"), 255u, appUnsigned, appUnsignedDec),
	    golden("Unsigned256", hex("22 01 00"), 256u, appUnsigned, appUnsignedDec),
	    golden("Unsigned65535", hex("22 FF FF"), 65535u, appUnsigned, appUnsignedDec),
	    golden("Unsigned65536", hex("23 01 00 00"), 65536u, appUnsigned, appUnsignedDec),
	    golden("Unsigned2p24", hex("24 01 00 00 00"), 0x1000000u, appUnsigned, appUnsignedDec),
	    golden("UnsignedMax", hex("24 FF FF FF FF"), 0xFFFFFFFFu, appUnsigned, appUnsignedDec),
	    goldenContext("CtxUnsignedMax", hex("0C FF FF FF FF"), 0xFFFFFFFFu, ctxUnsigned(0)),
	    golden("EnumeratedMax", hex("94 FF FF FF FF"), 0xFFFFFFFFu, appEnum, appEnumDec),
	    // Signed at every change of width, both signs.
	    golden("Signed0", hex("31 00"), 0, appSigned, appSignedDec),
	    golden("SignedMinus1", hex("31 FF"), -1, appSigned, appSignedDec),
	    golden("Signed127", hex("31 7F"), 127, appSigned, appSignedDec),
	    golden("Signed128", hex("32 00 80"), 128, appSigned, appSignedDec),
	    golden("SignedMinus128", hex("31 80"), -128, appSigned, appSignedDec),
	    golden("SignedMinus129", hex("32 FF 7F"), -129, appSigned, appSignedDec),
	    golden("SignedMinus32768", hex("32 80 00"), -32768, appSigned, appSignedDec),
	    golden("Signed32768", hex("33 00 80 00"), 32768, appSigned, appSignedDec),
	    golden("SignedMinus2p23", hex("33 80 00 00"), -8388608, appSigned, appSignedDec),
	    golden("Signed2p23", hex("34 00 80 00 00"), 8388608, appSigned, appSignedDec),
	    golden("SignedMax", hex("34 7F FF FF FF"), std::numeric_limits<int32_t>::max(), appSigned, appSignedDec),
	    golden("SignedMin", hex("34 80 00 00 00"), std::numeric_limits<int32_t>::min(), appSigned, appSignedDec),
	    goldenContext("CtxSignedMin", hex("0C 80 00 00 00"), std::numeric_limits<int32_t>::min(), ctxSigned(0)),
	    // IEEE specials keep their bit patterns.
	    golden("RealNaN", hex("44 7F C0 00 00"), nanF, appReal, appRealDec),
	    golden("RealInf", hex("44 7F 80 00 00"), infF, appReal, appRealDec),
	    golden("RealMinusInf", hex("44 FF 80 00 00"), -infF, appReal, appRealDec),
	    golden("RealMinusZero", hex("44 80 00 00 00"), -0.0f, appReal, appRealDec),
	    golden("RealDenormal", hex("44 00 00 00 01"), std::numeric_limits<float>::denorm_min(), appReal, appRealDec),
	    goldenContext("CtxRealNaN", hex("2C 7F C0 00 00"), nanF, ctxReal(2)),
	    golden("DoubleNaN", hex("55 08 7F F8 00 00 00 00 00 00"), nanD, appDouble, appDoubleDec),
	    golden("DoubleInf", hex("55 08 7F F0 00 00 00 00 00 00"), infD, appDouble, appDoubleDec),
	    golden("DoubleMinusInf", hex("55 08 FF F0 00 00 00 00 00 00"), -infD, appDouble, appDoubleDec),
	    goldenContext("CtxDoubleInf", hex("3D 08 7F F0 00 00 00 00 00 00"), infD, ctxDouble(3)),
	    // Strings: empty, at the change to an extended length, and as long as a record holds.
	    golden("OctetStringEmpty", hex("60"), octets({}), appOctets, appOctetsDec),
	    golden("OctetString4", hex("64 01 02 03 04"), octets(hex("01 02 03 04")), appOctets, appOctetsDec),
	    golden("OctetString5", hex("65 05 01 02 03 04 05"), octets(hex("01 02 03 04 05")), appOctets, appOctetsDec),
	    golden("OctetString253", concat(hex("65 FD"), repeated(0xAA, 253)), octets(repeated(0xAA, 253)), appOctets,
	           appOctetsDec),
	    golden("OctetString254", concat(hex("65 FE 00 FE"), repeated(0x55, 254)), octets(repeated(0x55, 254)),
	           appOctets, appOctetsDec),
	    golden("OctetStringMax", concat(hex("65 FE 05 C4"), maxOctets), octets(maxOctets), appOctets, appOctetsDec),
	    goldenContext("CtxOctetStringEmpty", hex("48"), octets({}), ctxOctets(4)),
	    golden("CharacterStringEmpty", hex("71 00"), chars(CHARACTER_ANSI_X34, ""), appChars, appCharsDec),
	    goldenContext("CtxCharacterStringEmpty", hex("19 00"), chars(CHARACTER_ANSI_X34, ""), ctxChars(1)),
	    golden("CharacterStringUtf8", hex("74 00 C3 A9 21"), chars(CHARACTER_UTF8, "\xC3\xA9!"), appChars,
	           appCharsDec),
	    golden("CharacterStringUcs2", hex("75 05 04 00 41 00 42"), chars(CHARACTER_UCS2, std::string("\0A\0B", 4)),
	           appChars, appCharsDec),
	    golden("CharacterStringUcs4", hex("75 05 03 00 00 00 41"), chars(CHARACTER_UCS4, std::string("\0\0\0A", 4)),
	           appChars, appCharsDec),
	    golden("CharacterStringIso8859", hex("72 05 E9"), chars(CHARACTER_ISO8859, "\xE9"), appChars, appCharsDec),
	    golden("CharacterStringDbcs", hex("75 05 01 03 A4 82 A0"), chars(CHARACTER_MS_DBCS, "\x03\xA4\x82\xA0"),
	           appChars, appCharsDec),
	    golden("CharacterStringJis", hex("73 02 30 21"), chars(CHARACTER_JISX_0208, "\x30\x21"), appChars,
	           appCharsDec),
	    golden("CharacterStringMax", concat(hex("75 FE 05 C5 00"), ascii(maxText)),
	           chars(CHARACTER_ANSI_X34, maxText), appChars, appCharsDec),
	    // Bit strings: empty, whole octets, and all 120 bits.
	    golden("BitStringEmpty", hex("81 00"), bits(""), appBits, appBitsDec),
	    golden("BitString8", hex("82 00 80"), bits("10000000"), appBits, appBitsDec),
	    golden("BitString9", hex("83 07 00 80"), bits("000000001"), appBits, appBitsDec),
	    golden("BitStringStatusFlags", hex("82 04 50"), bits("0101"), appBits, appBitsDec),
	    golden("BitString120Ones", concat(hex("85 10 00"), repeated(0xFF, 15)), bits(std::string(120, '1')), appBits,
	           appBitsDec),
	    golden("BitString120Last", concat(concat(hex("85 10 00"), repeated(0x00, 14)), hex("01")),
	           bits(std::string(119, '0') + "1"), appBits, appBitsDec),
	    goldenContext("CtxBitString120", concat(hex("6D 10 00"), repeated(0xAA, 15)),
	                  bits([] {
		                  std::string s;
		                  // Even positions are ones, so each group of eight reads 1010 1010, or
		                  // AA. The 120 bits fill 15 octets, and the octet with the unused count
		                  // makes the content length 16, the 10 in the golden octets.
		                  for (int i = 0; i < 120; ++i) s += i % 2 ? '0' : '1';
		                  return s;
	                  }()),
	                  ctxBits(6)),
	    // Dates and times with wildcards and special values.
	    golden("DateWildcard", hex("A4 FF FF FF FF"), date(2155, 255, 255, 255), appDate, appDateDec),
	    golden("DateEvenMonthLastDay", hex("A4 7C 0E 20 FF"), date(2024, 14, 32, 255), appDate, appDateDec),
	    golden("DateOddMonthOddDay", hex("A4 FF 0D 21 FF"), date(2155, 13, 33, 255), appDate, appDateDec),
	    golden("DateEvenDay", hex("A4 FF FF 22 03"), date(2155, 255, 34, 3), appDate, appDateDec),
	    golden("Date1900", hex("A4 00 01 01 01"), date(1900, 1, 1, 1), appDate, appDateDec),
	    golden("TimeWildcard", hex("B4 FF FF FF FF"), timeOfDay(255, 255, 255, 255), appTime, appTimeDec),
	    golden("TimeWildcardHundredths", hex("B4 17 3B 3B FF"), timeOfDay(23, 59, 59, 255), appTime, appTimeDec),
	    goldenContext("CtxDateWildcard", hex("0C FF FF FF FF"), date(2155, 255, 255, 255), ctxDate(0)),
	    goldenContext("CtxTimeWildcard", hex("1C FF FF FF FF"), timeOfDay(255, 255, 255, 255), ctxTime(1)),
	    // Object identifiers at their limits.
	    golden("ObjectIdZero", hex("C4 00 00 00 00"), BACnet_Object_Id{0, 0}, appOid, appOidDec),
	    golden("ObjectIdMax", hex("C4 FF FF FF FF"), BACnet_Object_Id{1023, 4194303}, appOid, appOidDec),
	    golden("ObjectIdDevice", hex("C4 02 00 00 7B"), BACnet_Object_Id{8, 123}, appOid, appOidDec),
	    // Context tag numbers above 14 take a second octet.
	    goldenContext("CtxTag14", hex("E9 05"), 5u, ctxUnsigned(14)),
	    goldenContext("CtxTag15", hex("F9 0F 05"), 5u, ctxUnsigned(15)),
	    goldenContext("CtxTag254", hex("F9 FE 05"), 5u, ctxUnsigned(254)),
	    goldenContext("CtxTag100OctetString10", concat(hex("FD 64 0A"), repeated(0x11, 10)),
	                  octets(repeated(0x11, 10)), ctxOctets(100)),
	};
}

// Has no state of its own; it exists to give the tests below their parameter.
class CodecGolden : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(CodecGolden, EncodesToTheGoldenOctets)
{
	const GoldenCase& c = GetParam();
	// Filled with a marker and eight octets longer than needed, so that a small overrun still
	// lands inside the buffer and can be detected instead of corrupting the heap.
	Octets buffer(c.golden.size() + 8, 0xEE);
	const int len = c.encode(buffer.data());
	// Has to be an ASSERT, because len is used as an index and a length below: a negative error
	// result must end the test here.
	ASSERT_EQ(len, static_cast<int>(c.golden.size()));
	EXPECT_EQ(toHex(buffer.data(), len), toHex(c.golden));
	EXPECT_EQ(buffer[len], 0xEE) << "wrote past its length";
	// With a null buffer the encoder has to report the same length without writing, which lets a
	// caller measure a value before making room for it.
	EXPECT_EQ(c.encode(nullptr), len) << "length-only run differs";
}

TEST_P(CodecGolden, DecodesAndEncodesBackToTheSameOctets)
{
	const GoldenCase& c = GetParam();
	Octets reencoded;
	// Comparing the octets of a second encoding spares the test an equality operator for each
	// value type. The result must also equal the full size, so a decoder that stops early fails
	// before its value is looked at.
	ASSERT_EQ(c.decodeAndReencode(c.golden.data(), static_cast<uint32_t>(c.golden.size()), reencoded),
	          static_cast<int>(c.golden.size()));
	EXPECT_EQ(toHex(reencoded), toHex(c.golden));
}

TEST_P(CodecGolden, ConsumesOnlyItsOwnOctets)
{
	const GoldenCase& c = GetParam();
	// The two added octets are a valid value themselves, an Unsigned 1. A decoder that took its
	// length from the input and not from the tag would run into them; for Null the result must
	// stay 1 although three octets are available.
	Octets followed = concat(c.golden, hex("21 01"));
	Octets reencoded;
	EXPECT_EQ(c.decodeAndReencode(followed.data(), static_cast<uint32_t>(followed.size()), reencoded),
	          static_cast<int>(c.golden.size()));
}

TEST_P(CodecGolden, RejectsEveryTruncation)
{
	const GoldenCase& c = GetParam();
	// No shortened golden encoding is a valid value, since the tag already states how much content
	// follows: 22 01 00 cut to 22 01 promises two octets and holds one. What is re-encoded is of
	// no interest here and is thrown away.
	expectPrefixesSafe(c.golden, [&](const uint8_t* in, uint32_t len) {
		Octets unused;
		return c.decodeAndReencode(in, len, unused);
	}, true);
}

INSTANTIATE_TEST_SUITE_P(Clause20, CodecGolden, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// Tags

struct TagCase
{
	const char* name;
	const char* octets;
	int size;           // octets of the tag, or -1 when malformed
	uint8_t number;
	// Holds the length or, for an application Boolean, the value itself: 11 is tag 1 with 1 for
	// true. Opening and closing tags are expected to report 0, although their low three bits are 6
	// and 7.
	uint32_t lenValue;
	// Also true for opening and closing tags, which carry the context bit as well.
	bool context;
	bool opening;
	bool closing;
};

class CodecTag : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(CodecTag, DecodesNumberLengthAndKind)
{
	const TagCase& c = GetParam();
	const Octets in = hex(c.octets);
	// Both start with values that no case expects, so a decoder that returns the right size but
	// leaves an output unwritten fails even where the expected number and length are 0.
	uint8_t number = 0xAB;
	uint32_t lenValue = 0xABCD;
	const int size = decode_tag_number_and_value(in.data(), static_cast<uint32_t>(in.size()), &number, &lenValue);
	// For malformed input the sign of the result is the whole check. The remaining fields of such
	// a case are placeholders and are not compared.
	if (c.size < 0)
	{
		EXPECT_LT(size, 0);
		return;
	}
	ASSERT_EQ(size, c.size);
	EXPECT_EQ(number, c.number);
	EXPECT_EQ(lenValue, c.lenValue);
	const uint32_t n = static_cast<uint32_t>(in.size());
	EXPECT_EQ(decode_is_context_specific(in.data(), n), c.context);
	EXPECT_EQ(decode_is_opening_tag(in.data(), n), c.opening);
	EXPECT_EQ(decode_is_closing_tag(in.data(), n), c.closing);
	EXPECT_EQ(decode_is_opening_tag_number(in.data(), n, c.number), c.opening);
	EXPECT_EQ(decode_is_closing_tag_number(in.data(), n, c.number), c.closing);
	// An opening or closing tag is context-specific but brackets other data instead of carrying a
	// value, so this question must be answered with no for both, even when the number matches.
	EXPECT_EQ(decode_is_context_tag(in.data(), n, c.number), c.context && !c.opening && !c.closing);
	EXPECT_EQ(decode_is_application_tag(in.data(), n, c.number), !c.context);
	// A neighbouring number must not match, which shows that the question looks at the number and
	// not just at the kind of tag. The highest number in a valid case is 254, so adding 1 does not
	// wrap round to 0.
	EXPECT_FALSE(decode_is_opening_tag_number(in.data(), n, static_cast<uint8_t>(c.number + 1)));
	EXPECT_FALSE(decode_is_context_tag(in.data(), n, static_cast<uint8_t>(c.number + 1)));

	// Writing the tag back gives the same octets (the content octets that follow are not part of it).
	Octets out(8);
	int written = 0;
	// Opening and closing tags have encoders of their own because encode_tag is given a length or
	// value, and these two have neither.
	if (c.opening)
		written = encode_opening_tag(out.data(), c.number);
	else if (c.closing)
		written = encode_closing_tag(out.data(), c.number);
	else
		written = encode_tag(out.data(), c.number, c.context, c.lenValue);
	EXPECT_EQ(toHex(out.data(), written), toHex(in.data(), c.size));
}

TEST_P(CodecTag, StaysInsideEveryPrefix)
{
	const TagCase& c = GetParam();
	expectPrefixesSafe(hex(c.octets), [](const uint8_t* in, uint32_t len) {
		uint8_t number = 0;
		uint32_t lenValue = 0;
		return decode_tag_number_and_value(in, len, &number, &lenValue);
	}, false);
}

// FD FE FE 01 00 shows both extensions at once. The high bits 1111 put the tag number in the next
// octet, 254; the low bits 101 move the length further on, where FE announces two octets, 01 00,
// or 256. 26 and 07 have the low bits of an opening and a closing tag but lack the context bit, so
// they must be refused.
INSTANTIATE_TEST_SUITE_P(
    Tags, CodecTag,
    ::testing::Values(TagCase{"ApplicationNull", "00", 1, 0, 0, false, false, false},
                      TagCase{"ApplicationBooleanTrue", "11", 1, 1, 1, false, false, false},
                      TagCase{"ApplicationLength4", "C4", 1, 12, 4, false, false, false},
                      TagCase{"ExtendedLength5", "65 05", 2, 6, 5, false, false, false},
                      TagCase{"ExtendedLength253", "65 FD", 2, 6, 253, false, false, false},
                      TagCase{"ExtendedLength254", "65 FE 00 FE", 4, 6, 254, false, false, false},
                      TagCase{"ExtendedLength65535", "75 FE FF FF", 4, 7, 65535, false, false, false},
                      TagCase{"ExtendedLength65536", "65 FF 00 01 00 00", 6, 6, 65536, false, false, false},
                      TagCase{"ExtendedLengthMax", "0D FF FF FF FF FF", 6, 0, 0xFFFFFFFFu, true, false, false},
                      TagCase{"ContextTag0", "09", 1, 0, 1, true, false, false},
                      TagCase{"ContextTag14", "EC", 1, 14, 4, true, false, false},
                      TagCase{"ExtendedTagNumber", "F9 0F", 2, 15, 1, true, false, false},
                      TagCase{"ExtendedTagAndLength", "FD FE FE 01 00", 5, 254, 256, true, false, false},
                      TagCase{"Opening0", "0E", 1, 0, 0, true, true, false},
                      TagCase{"Closing3", "3F", 1, 3, 0, true, false, true},
                      TagCase{"OpeningExtended", "FE 14", 2, 20, 0, true, true, false},
                      TagCase{"ClosingExtended", "FF 14", 2, 20, 0, true, false, true},
                      TagCase{"Empty", "", -1, 0, 0, false, false, false},
                      TagCase{"ReservedTagNumber255", "F9 FF", -1, 0, 0, false, false, false},
                      TagCase{"ApplicationOpening", "26", -1, 0, 0, false, false, false},
                      TagCase{"ApplicationClosing", "07", -1, 0, 0, false, false, false}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// Covers a length of zero with valid data behind the pointer, a null pointer with a nonzero
// length, and both together. The answer has to be false before the first octet is read.
TEST(CodecTagQuestions, AnswerFalseForNoInput)
{
	const uint8_t opening = 0x0E;
	EXPECT_FALSE(decode_is_opening_tag_number(&opening, 0, 0));
	EXPECT_FALSE(decode_is_opening_tag_number(nullptr, 5, 0));
	EXPECT_FALSE(decode_is_closing_tag_number(nullptr, 0, 0));
	EXPECT_FALSE(decode_is_context_tag(nullptr, 0, 0));
	EXPECT_FALSE(decode_is_context_specific(nullptr, 0));
	// An extended tag number whose second octet is missing names no tag.
	const uint8_t extended = 0xFE;
	// The high bits of FE are 15, but here they mean that the number is in the next octet. Asking
	// for 15 catches a decoder that takes them for the tag number itself.
	EXPECT_FALSE(decode_is_opening_tag_number(&extended, 1, 15));
}

// Malformed values

struct MalformedCase
{
	const char* name;
	const char* octets;
};

class CodecMalformed : public ::testing::TestWithParam<MalformedCase>
{
};

// All the decoders get the same octets, so a case has to be wrong for each of them. For its own
// type the length or content is bad, and for the others the tag already does not match. Octets
// that are valid for some other type do not belong in the list.
TEST_P(CodecMalformed, IsRejectedByEveryDecoder)
{
	const Octets in = hex(GetParam().octets);
	const uint8_t* p = in.data();
	const uint32_t n = static_cast<uint32_t>(in.size());
	// Shared by the unsigned, enumerated and object identifier decoders. That does no harm, as the
	// outputs are not examined, just the results.
	uint32_t u = 0;
	int32_t s = 0;
	float r = 0;
	double d = 0;
	bool b = false;
	uint16_t type = 0;
	BACnet_Octet_String os{};
	BACnet_Character_String cs{};
	BACnet_Bit_String bs{};
	BACnet_Date date{};
	BACnet_Time time{};
	EXPECT_LT(decode_application_null(p, n), 0);
	EXPECT_LT(decode_application_boolean(p, n, &b), 0);
	EXPECT_LT(decode_application_unsigned(p, n, &u), 0);
	EXPECT_LT(decode_application_signed(p, n, &s), 0);
	EXPECT_LT(decode_application_real(p, n, &r), 0);
	EXPECT_LT(decode_application_double(p, n, &d), 0);
	EXPECT_LT(decode_application_octet_string(p, n, &os), 0);
	EXPECT_LT(decode_application_character_string(p, n, &cs), 0);
	EXPECT_LT(decode_application_bitstring(p, n, &bs), 0);
	EXPECT_LT(decode_application_enumerated(p, n, &u), 0);
	EXPECT_LT(decode_application_date(p, n, &date), 0);
	EXPECT_LT(decode_application_time(p, n, &time), 0);
	EXPECT_LT(decode_application_object_id(p, n, &type, &u), 0);
}

// 82 08 FF claims eight unused bits, but the count can be 7 at most, since eight would leave the
// last octet empty. 81 03 claims three unused bits with no octet to take them from. 25 05 has a
// well-formed extended length, yet five octets do not fit a 32-bit number. 65 FF FF FF FF FF
// announces 4294967295 octets and supplies one, which catches length arithmetic that wraps.
INSTANTIATE_TEST_SUITE_P(
    Values, CodecMalformed,
    ::testing::Values(MalformedCase{"Empty", ""}, MalformedCase{"NullWithContent", "01 00"},
                      MalformedCase{"BooleanExtended", "15 01"}, MalformedCase{"UnsignedEmpty", "20"},
                      MalformedCase{"UnsignedFiveOctets", "25 05 01 02 03 04 05"},
                      MalformedCase{"SignedEmpty", "30"}, MalformedCase{"RealThreeOctets", "43 42 90 00"},
                      MalformedCase{"DoubleFourOctets", "54 40 52 00 00"},
                      MalformedCase{"OctetStringLongerThanInput", "65 FF FF FF FF FF 00"},
                      MalformedCase{"OctetStringAboveRecord", "65 FE 05 C5"},
                      MalformedCase{"CharacterStringNoCharset", "70"},
                      MalformedCase{"BitStringNoUnusedOctet", "80"},
                      MalformedCase{"BitStringEightUnused", "82 08 FF"},
                      MalformedCase{"BitStringEmptyWithUnused", "81 03"},
                      MalformedCase{"BitStringSixteenOctets", "85 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
                      MalformedCase{"DateThreeOctets", "A3 5B 01 18"}, MalformedCase{"TimeFiveOctets", "B5 05 01 02 03 04 05"},
                      MalformedCase{"ObjectIdThreeOctets", "C3 00 C0 00"},
                      MalformedCase{"ReservedTag13", "D1 00"}, MalformedCase{"ContextTag", "09 01"},
                      MalformedCase{"OpeningTag", "0E"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(CodecContext, RefusesAnotherTagNumberOrAnOpeningTag)
{
	const Octets unsigned3 = hex("39 07");
	uint32_t value = 0;
	// The matching call comes first to prove that the octets are valid, so that the refusal with
	// tag 2 right after it can come from the tag number alone.
	EXPECT_EQ(decode_context_unsigned(unsigned3.data(), 2, 3, &value), 2);
	EXPECT_EQ(value, 7u);
	EXPECT_EQ(decode_context_unsigned(unsigned3.data(), 2, 2, &value), BACNET_STATUS_ERROR);
	const Octets application = hex("21 07");
	// 21 is application tag 2, so the number asked for does match and the class of the tag is the
	// sole difference.
	EXPECT_EQ(decode_context_unsigned(application.data(), 2, 2, &value), BACNET_STATUS_ERROR);
	const Octets opening = hex("3E 21 07 3F");
	// 3E opens context tag 3 around an application value. The number is right, but the octets in
	// between are a nested value and not the content of an unsigned.
	EXPECT_EQ(decode_context_unsigned(opening.data(), 4, 3, &value), BACNET_STATUS_ERROR);
	uint16_t type = 0;
	// The tag matches, but its content is one octet where an object identifier takes four.
	EXPECT_EQ(decode_context_object_id(unsigned3.data(), 2, 3, &type, &value), BACNET_STATUS_ERROR);
	const Octets booleanTwo = hex("29 02");
	bool flag = false;
	// Tag and length are right here; the content 02 is refused because a context Boolean is either
	// 00 or 01.
	EXPECT_EQ(decode_context_boolean(booleanTwo.data(), 2, 2, &flag), BACNET_STATUS_ERROR);
}

TEST(CodecContentDecoders, NeverReadBeyondTheBufferWhateverTheContentLength)
{
	const Octets content = hex("01 02 03 04 05 06 07 08");
	uint32_t u = 0;
	BACnet_Octet_String os{};
	// These decoders take the size of the buffer and then the content length a tag has claimed.
	// The array really holds eight octets, so the refusal must come from comparing the two
	// numbers, 4 against 2, and not from running out of memory to read.
	EXPECT_EQ(decode_unsigned(content.data(), 2, 4, &u), BACNET_STATUS_ERROR);
	// The largest possible length catches a check that adds an offset to it in 32 bits: the sum
	// would wrap to a small number and pass.
	EXPECT_EQ(decode_octet_string(content.data(), 3, 0xFFFFFFFFu, &os), BACNET_STATUS_ERROR);
	// The opposite case: with more buffer than content just three octets are consumed, most
	// significant first, and the remaining five are left alone.
	EXPECT_EQ(decode_unsigned(content.data(), 8, 3, &u), 3);
	EXPECT_EQ(u, 0x010203u);
	EXPECT_EQ(decode_object_id(content.data(), 3, nullptr, nullptr), BACNET_STATUS_ERROR);
}

TEST(CodecEncoders, RefuseValuesTheWireCannotCarry)
{
	uint8_t buffer[16];
	// The type has 10 bits and the instance 22, so 1023 and 4194303 are the limits. 1024 and
	// 0x400000 are each one above, and without a check the excess bit would be lost or would
	// change the other field. EXPECT_LE accepts 0 as well as a negative result as a refusal.
	EXPECT_LE(encode_application_object_id(buffer, 1024, 0), 0);
	EXPECT_LE(encode_application_object_id(buffer, 8, 0x400000), 0);
	EXPECT_LE(encode_context_object_id(buffer, 1, 1024, 4194303), 0);
	// 1899 - 1900 is -1, which in one octet becomes FF. Without the refusal the date would go out
	// with the wildcard for any year.
	const BACnet_Date before1900{1899, 12, 31, 7};
	EXPECT_LE(encode_application_date(buffer, &before1900), 0);
	const BACnet_Date unset{0, 0, 0, 0};
	EXPECT_LE(encode_context_date(buffer, 0, &unset), 0);
	EXPECT_LE(encode_application_octet_string(buffer, nullptr), 0);
}

TEST(CodecEncoders, SendUnusedBitsOfABitStringAsZero)
{
	BACnet_Bit_String flags{};
	bitstring_init(&flags);
	// Sets all eight bits, then the next line declares four of them unused, so the record still
	// holds ones in positions that are not part of the value.
	bitstring_set_octet(&flags, 0, 0xFF);
	bitstring_set_bits_used(&flags, 1, 4);
	uint8_t buffer[8];
	const int len = encode_application_bitstring(buffer, &flags);
	// 82 is tag 8 with two octets, 04 the number of unused bits and F0 the four ones that count.
	// Sending the stored octet as it stands would give FF, and two equal bit strings could then
	// differ on the wire.
	EXPECT_EQ(toHex(buffer, len), "82 04 F0");
}

} // namespace
