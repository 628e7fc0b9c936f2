//
// codec.cpp
//
// Tags and primitive values (ASHRAE 135 clause 20.2).
//

#include <bacnet-stack/codec.h>
#include <bacnet-stack/enums.h>
#include <cstring>
#include <limits>

namespace
{

// The first octet of a tag packs three fields: the number in the high four bits, this class bit,
// and a length/value/type field in the low three. For example 0x29 is context tag 2 with length 1.
constexpr uint8_t CLASS_CONTEXT = 0x08;
constexpr uint8_t LVT_MASK = 0x07;
// Field values 0 to 4 are the length itself; 5 says that the length follows in further octets.
constexpr uint8_t LVT_EXTENDED_LENGTH = 5;
// 6 and 7 mark opening and closing tags only together with the context class bit, so tests for
// them must check both.
constexpr uint8_t LVT_OPENING = 6;
constexpr uint8_t LVT_CLOSING = 7;
// A high nibble of 15 means the number is in the next octet, which is why encoders place only
// numbers up to 14 directly.
constexpr uint8_t TAG_NUMBER_EXTENDED = 0x0F;

/// The parts of a tag header.
struct TagHeader
{
	uint8_t number = 0;
	bool context = false;
	bool opening = false;
	bool closing = false;
	uint8_t lvt = 0;         // the raw length/value/type field of the first octet
	uint32_t lenValue = 0;   // the length (or, for an application boolean, the value)
	int size = 0;            // octets of the header
};

// Dropping the write when apdu is null lets every encoder run as a sizing pass: the same code path
// computes the length without touching memory.
inline void put(uint8_t* apdu, int offset, uint8_t octet)
{
	if (apdu) apdu[offset] = octet;
}

/// Writes value big-endian into count octets.
int putBigEndian(uint8_t* apdu, uint64_t value, int count)
{
	// The most significant octet goes first: for 0x1234 and count 2 the shifts are 8 and then 0,
	// giving 0x12 0x34.
	for (int i = 0; i < count; ++i)
		put(apdu, i, static_cast<uint8_t>(value >> (8 * (count - 1 - i))));
	// The count is returned for a null apdu too, so the sizing pass and the writing pass agree.
	return count;
}

// Does no bounds check, so the caller must have proved that count octets are readable. A count of
// 0 gives 0, and up to 8 octets fit the result.
uint64_t getBigEndian(const uint8_t* apdu, uint32_t count)
{
	uint64_t value = 0;
	for (uint32_t i = 0; i < count; ++i) value = (value << 8) | apdu[i];
	return value;
}

/// Reads the tag header of apdu; false when the input is too short or malformed.
bool readTag(const uint8_t* apdu, uint32_t apduLen, TagHeader& tag)
{
	if (!apdu || apduLen < 1) return false;
	// pos counts the header octets consumed so far; each further read is preceded by a check
	// against apduLen.
	uint32_t pos = 1;
	const uint8_t first = apdu[0];
	tag.context = (first & CLASS_CONTEXT) != 0;
	tag.lvt = first & LVT_MASK;
	tag.number = first >> 4;
	if (tag.number == TAG_NUMBER_EXTENDED)
	{
		if (apduLen < 2) return false;
		// Tag number 255 is reserved by the standard.
		if (apdu[1] == 0xFF) return false;
		// Replaces the marker 15 taken from the high nibble with the real number.
		tag.number = apdu[1];
		pos = 2;
	}
	// Both flags need the context class; an application tag with field 6 or 7 leaves them false
	// and is rejected below.
	tag.opening = tag.context && tag.lvt == LVT_OPENING;
	tag.closing = tag.context && tag.lvt == LVT_CLOSING;
	if (tag.opening || tag.closing)
	{
		// Opening and closing tags have no content, so their 6 or 7 must not be mistaken for a
		// length.
		tag.lenValue = 0;
	}
	else if (!tag.context && tag.lvt > LVT_EXTENDED_LENGTH)
	{
		// Opening and closing tags exist in the context class only.
		return false;
	}
	else if (tag.lvt == LVT_EXTENDED_LENGTH)
	{
		if (apduLen < pos + 1) return false;
		const uint8_t ext = apdu[pos++];
		// Up to 253 the extension octet is the length; 254 and 255 announce a wider length in the
		// octets after it.
		if (ext <= 253)
		{
			tag.lenValue = ext;
		}
		else
		{
			// 254 is followed by a 2-octet length and 255 by a 4-octet one. The header 0x65 0xFE
			// 0x01 0x2C thus gives tag 6, length 300 and a size of 4.
			const uint32_t count = ext == 254 ? 2 : 4;
			if (apduLen < pos + count) return false;
			tag.lenValue = static_cast<uint32_t>(getBigEndian(apdu + pos, count));
			pos += count;
		}
	}
	else
	{
		tag.lenValue = tag.lvt;
	}
	// On success the size never exceeds apduLen, so callers can subtract it from apduLen without
	// wrapping.
	tag.size = static_cast<int>(pos);
	return true;
}

/// Reads a primitive tag of the given class and number, checking that its content lies within apduLen;
/// the application boolean is the one tag whose field is a value, not a length.
bool readPrimitiveTag(const uint8_t* apdu, uint32_t apduLen, bool context, uint8_t number, TagHeader& tag)
{
	if (!readTag(apdu, apduLen, tag)) return false;
	// Opening and closing tags share the context class bit but hold no primitive value, so a
	// matching number alone is not enough.
	if (tag.context != context || tag.number != number || tag.opening || tag.closing) return false;
	// The field is the boolean itself, so there is no content to measure; anything but 0 or 1
	// fails.
	if (!context && number == BACNET_APPLICATION_TAG_BOOLEAN) return tag.lvt <= 1;
	// Comparing with the octets left, rather than adding size and length, avoids overflow when a
	// 4-octet length is close to the 32-bit limit.
	return tag.lenValue <= apduLen - static_cast<uint32_t>(tag.size);
}

// Gives the fewest octets that hold the value, with 0 still taking one: 255 needs 1 and 256 needs
// 2.
int unsignedLength(uint32_t value)
{
	if (value < 0x100u) return 1;
	if (value < 0x10000u) return 2;
	if (value < 0x1000000u) return 3;
	return 4;
}

// Gives the shortest two's complement form that keeps the sign bit right. 127 fits in one octet,
// but 128 needs two (0x00 0x80), because a lone 0x80 reads back as -128.
int signedLength(int32_t value)
{
	if (value >= -128 && value < 128) return 1;
	if (value >= -32768 && value < 32768) return 2;
	if (value >= -8388608 && value < 8388608) return 3;
	return 4;
}

// Mirrors the octet, so bit 0 becomes bit 7: 0x05 turns into 0xA0. Applying it twice restores the
// input, so the bit string encoder and decoder share it.
uint8_t reverseBits(uint8_t octet)
{
	uint8_t out = 0;
	for (int i = 0; i < 8; ++i)
		if (octet & (1u << i)) out |= static_cast<uint8_t>(0x80u >> i);
	return out;
}

// The year is sent as an offset from 1900 in one octet; the lower bound keeps that offset from
// going negative. Only the year is checked, and a null date fails.
bool dateEncodable(const BACnet_Date* value)
{
	return value && value->year >= 1900 && value->year <= BACNET_WILDCARD_YEAR;
}

/// Writes a tag and then the content written by encodeContent (which returns its length, <= 0 on failure).
template <typename Content>
int encodeTagged(uint8_t* apdu, uint8_t tagNumber, bool context, Content encodeContent)
{
	// The content is sized first with a null buffer, because the header comes before it and its
	// own size depends on the content length. encodeContent must therefore return the same length
	// in both runs.
	const int contentLen = encodeContent(nullptr);
	// Only a negative length is a failure, and it returns 0 before anything is written. Length 0
	// is valid: an empty octet string produces the tag alone.
	if (contentLen < 0) return 0;
	const int tagLen = encode_tag(apdu, tagNumber, context, static_cast<uint32_t>(contentLen));
	// The result can be ignored here, since the sizing run has already caught any failure.
	if (apdu) encodeContent(apdu + tagLen);
	return tagLen + contentLen;
}

/// Reads a primitive tag and then its content with decodeContent(content, apduLen, lenValue).
template <typename Content>
int decodeTagged(const uint8_t* apdu, uint32_t apduLen, bool context, uint8_t tagNumber, Content decodeContent)
{
	TagHeader tag;
	if (!readPrimitiveTag(apdu, apduLen, context, tagNumber, tag)) return BACNET_STATUS_ERROR;
	// The decoder gets the first content octet, the octets left after the header, and the length
	// declared by the tag.
	const int len = decodeContent(apdu + tag.size, apduLen - static_cast<uint32_t>(tag.size), tag.lenValue);
	// Any negative result becomes the one error code, so callers need to test for a single failure
	// value.
	if (len < 0) return BACNET_STATUS_ERROR;
	// The total of header and content is returned, so a caller can advance by it to the next
	// element.
	return tag.size + len;
}

} // namespace

// Tags

int encode_tag(uint8_t* apdu, uint8_t tag_number, bool context_specific, uint32_t len_value)
{
	// Index 0 is reserved for the first octet, which is written late because its low bits depend
	// on the length. Context tag 20 with length 300 becomes 0xFD 0x14 0xFE 0x01 0x2C and returns
	// 5.
	int len = 1;
	uint8_t first = context_specific ? CLASS_CONTEXT : 0;
	if (tag_number <= 14)
	{
		first |= static_cast<uint8_t>(tag_number << 4);
	}
	else
	{
		first |= 0xF0;
		// len advances even when apdu is null, which keeps the sizing result correct.
		put(apdu, len++, tag_number);
	}
	if (len_value <= 4)
	{
		// Lengths 0 to 4 fit in the field itself, so no extension octet is needed.
		first |= static_cast<uint8_t>(len_value);
		put(apdu, 0, first);
		return len;
	}
	first |= LVT_EXTENDED_LENGTH;
	put(apdu, 0, first);
	if (len_value <= 253)
	{
		// One octet covers lengths only up to 253, since 254 and 255 are the markers for the wider
		// forms.
		put(apdu, len++, static_cast<uint8_t>(len_value));
	}
	else if (len_value <= 0xFFFF)
	{
		put(apdu, len++, 254);
		// The null test must come before the offset is added; otherwise null plus len would be a
		// non-null pointer and put would write through it.
		len += putBigEndian(apdu ? apdu + len : nullptr, len_value, 2);
	}
	else
	{
		put(apdu, len++, 255);
		len += putBigEndian(apdu ? apdu + len : nullptr, len_value, 4);
	}
	return len;
}

namespace
{

// Returns 1 octet for numbers up to 14 and 2 above that. Opening tag 3 is 0x3E and closing tag 3
// is 0x3F, while opening tag 20 is 0xFE 0x14.
int encodeOpeningOrClosing(uint8_t* apdu, uint8_t tag_number, uint8_t lvt)
{
	if (tag_number <= 14)
	{
		put(apdu, 0, static_cast<uint8_t>((tag_number << 4) | CLASS_CONTEXT | lvt));
		return 1;
	}
	put(apdu, 0, static_cast<uint8_t>(0xF0 | CLASS_CONTEXT | lvt));
	put(apdu, 1, tag_number);
	return 2;
}

} // namespace

int encode_opening_tag(uint8_t* apdu, uint8_t tag_number)
{
	return encodeOpeningOrClosing(apdu, tag_number, LVT_OPENING);
}

// Nothing here tracks nesting; the caller must pair each closing tag with an opening tag of the
// same number.
int encode_closing_tag(uint8_t* apdu, uint8_t tag_number)
{
	return encodeOpeningOrClosing(apdu, tag_number, LVT_CLOSING);
}

// Returns the header size only and does not check that the content lies within apdu_len; the
// content decoders do that through contentFits. Opening and closing tags report a length of 0, an
// application boolean its value. Either output may be null, and neither is written on failure.
int decode_tag_number_and_value(const uint8_t* apdu, uint32_t apdu_len, uint8_t* tag_number, uint32_t* len_value)
{
	TagHeader tag;
	if (!readTag(apdu, apdu_len, tag)) return BACNET_STATUS_ERROR;
	if (tag_number) *tag_number = tag.number;
	if (len_value) *len_value = tag.lenValue;
	return tag.size;
}

// Looks at the number alone and ignores length octets, so the result of 1 or 2 is not the full
// header size. Use decode_tag_number_and_value to step over a header.
int decode_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t* tag_number)
{
	if (!apdu || apdu_len < 1) return BACNET_STATUS_ERROR;
	if ((apdu[0] >> 4) != TAG_NUMBER_EXTENDED)
	{
		if (tag_number) *tag_number = apdu[0] >> 4;
		return 1;
	}
	// Applies the same limits as readTag: the second octet must be present and must not be 255.
	if (apdu_len < 2 || apdu[1] == 0xFF) return BACNET_STATUS_ERROR;
	if (tag_number) *tag_number = apdu[1];
	return 2;
}

// Answers false for null or empty input, which lets the opening and closing tests read apdu[0]
// after it without checks of their own.
bool decode_is_context_specific(const uint8_t* apdu, uint32_t apdu_len)
{
	return apdu && apdu_len >= 1 && (apdu[0] & CLASS_CONTEXT) != 0;
}

bool decode_is_opening_tag(const uint8_t* apdu, uint32_t apdu_len)
{
	return decode_is_context_specific(apdu, apdu_len) && (apdu[0] & LVT_MASK) == LVT_OPENING;
}

bool decode_is_closing_tag(const uint8_t* apdu, uint32_t apdu_len)
{
	return decode_is_context_specific(apdu, apdu_len) && (apdu[0] & LVT_MASK) == LVT_CLOSING;
}

// The number is read only once the kind matches. A truncated extended number makes
// decode_tag_number fail, which gives false here rather than a match on the initial 0.
bool decode_is_opening_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number)
{
	uint8_t number = 0;
	return decode_is_opening_tag(apdu, apdu_len) && decode_tag_number(apdu, apdu_len, &number) > 0 &&
	       number == tag_number;
}

bool decode_is_closing_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number)
{
	uint8_t number = 0;
	return decode_is_closing_tag(apdu, apdu_len) && decode_tag_number(apdu, apdu_len, &number) > 0 &&
	       number == tag_number;
}

// Matches primitive context tags only: 0x29 is context tag 2, whereas 0x2E has the same class and
// number but is an opening tag.
bool decode_is_context_tag(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number)
{
	uint8_t number = 0;
	return decode_is_context_specific(apdu, apdu_len) && !decode_is_opening_tag(apdu, apdu_len) &&
	       !decode_is_closing_tag(apdu, apdu_len) && decode_tag_number(apdu, apdu_len, &number) > 0 &&
	       number == tag_number;
}

bool decode_is_application_tag(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number)
{
	uint8_t number = 0;
	// Negating decode_is_context_specific would not do, because it is also false for null or empty
	// input; hence the explicit checks.
	return apdu && apdu_len >= 1 && (apdu[0] & CLASS_CONTEXT) == 0 &&
	       decode_tag_number(apdu, apdu_len, &number) > 0 && number == tag_number;
}

// Content encoders

int encode_unsigned(uint8_t* apdu, uint32_t value)
{
	// The shortest form is used: 300 becomes 0x01 0x2C, and 0 becomes a single zero octet.
	return putBigEndian(apdu, value, unsignedLength(value));
}

int encode_signed(uint8_t* apdu, int32_t value)
{
	// The cast yields the two's complement bits, of which the low octets are sent. -129 is
	// 0xFFFFFF7F, needs 2 octets and goes out as 0xFF 0x7F.
	return putBigEndian(apdu, static_cast<uint32_t>(value), signedLength(value));
}

int encode_real(uint8_t* apdu, float value)
{
	static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "REAL is IEEE 754 single");
	uint32_t bits = 0;
	// Copying the bits keeps the exact pattern without breaking aliasing rules; 1.0 becomes 0x3F
	// 0x80 0x00 0x00.
	std::memcpy(&bits, &value, sizeof bits);
	return putBigEndian(apdu, bits, 4);
}

int encode_double(uint8_t* apdu, double value)
{
	static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559, "DOUBLE is IEEE 754 double");
	uint64_t bits = 0;
	std::memcpy(&bits, &value, sizeof bits);
	return putBigEndian(apdu, bits, 8);
}

int encode_octet_string(uint8_t* apdu, const BACnet_Octet_String* value)
{
	// A null or oversized value fails, which encodeTagged turns into a result of 0. An empty
	// string is valid and has no content octets.
	if (!value || value->length > MAX_OCTET_STRING_BYTES) return BACNET_STATUS_ERROR;
	if (apdu && value->length) std::memcpy(apdu, value->value, value->length);
	return static_cast<int>(value->length);
}

int encode_character_string(uint8_t* apdu, const BACnet_Character_String* value)
{
	if (!value || value->length > MAX_CHARACTER_STRING_BYTES) return BACNET_STATUS_ERROR;
	// The character set octet comes before the text, so the content is one octet longer than the
	// string and an empty string still takes one.
	put(apdu, 0, value->encoding);
	if (apdu && value->length) std::memcpy(apdu + 1, value->value, value->length);
	return static_cast<int>(value->length) + 1;
}

int encode_bitstring(uint8_t* apdu, const BACnet_Bit_String* value)
{
	if (!value || value->bits_used > 8 * MAX_BITSTRING_BYTES) return BACNET_STATUS_ERROR;
	// Rounds up to whole octets: 10 bits need 2 octets and leave 6 bits unused. That number is
	// sent as the first content octet.
	const int octets = (value->bits_used + 7) / 8;
	const int unused = octets * 8 - value->bits_used;
	put(apdu, 0, static_cast<uint8_t>(unused));
	for (int i = 0; i < octets; ++i)
	{
		// The first bit is stored in bit 0 but sent as the most significant bit. The mask is
		// therefore applied before the reversal: with 6 unused, 0xFF >> 6 is 0x03 and keeps stored
		// bits 0 and 1.
		uint8_t octet = value->value[i];
		// Unused bits of the last octet are sent as 0.
		if (i == octets - 1 && unused) octet &= static_cast<uint8_t>(0xFFu >> unused);
		put(apdu, 1 + i, reverseBits(octet));
	}
	return octets + 1;
}

int encode_enumerated(uint8_t* apdu, uint32_t value)
{
	return encode_unsigned(apdu, value);
}

int encode_date(uint8_t* apdu, const BACnet_Date* value)
{
	if (!dateEncodable(value)) return BACNET_STATUS_ERROR;
	// The year 2024 is sent as 124. The other three fields go out as stored.
	put(apdu, 0, static_cast<uint8_t>(value->year - 1900));
	put(apdu, 1, value->month);
	put(apdu, 2, value->day);
	put(apdu, 3, value->weekday);
	return 4;
}

int encode_time(uint8_t* apdu, const BACnet_Time* value)
{
	if (!value) return BACNET_STATUS_ERROR;
	put(apdu, 0, value->hour);
	put(apdu, 1, value->minute);
	put(apdu, 2, value->second);
	put(apdu, 3, value->hundredths);
	return 4;
}

int encode_object_id(uint8_t* apdu, uint32_t object_type, uint32_t instance)
{
	// Both range checks are needed before packing, as an oversized instance would spill into the
	// type bits.
	if (object_type > BACNET_MAX_OBJECT || instance > BACNET_MAX_INSTANCE) return BACNET_STATUS_ERROR;
	// The type sits above the instance. With the standard's 22 instance bits, type 8 and instance
	// 1 pack to 0x02000001.
	return putBigEndian(apdu, (object_type << BACNET_INSTANCE_BITS) | instance, 4);
}

// Content decoders

namespace
{

// A null pointer is accepted only for zero-length content, so decoders that also demand at least
// one octet can then read apdu[0].
bool contentFits(const uint8_t* apdu, uint32_t apduLen, uint32_t lenValue)
{
	return lenValue <= apduLen && (apdu || lenValue == 0);
}

} // namespace

int decode_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, uint32_t* value)
{
	// Content longer than 4 octets is rejected even if its leading octets are zero, since the
	// result is 32 bits wide.
	if (!contentFits(apdu, apdu_len, len_value) || len_value < 1 || len_value > 4) return BACNET_STATUS_ERROR;
	if (value) *value = static_cast<uint32_t>(getBigEndian(apdu, len_value));
	return static_cast<int>(len_value);
}

int decode_signed(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, int32_t* value)
{
	if (!contentFits(apdu, apdu_len, len_value) || len_value < 1 || len_value > 4) return BACNET_STATUS_ERROR;
	uint32_t bits = static_cast<uint32_t>(getBigEndian(apdu, len_value));
	// Extends the sign of a short negative value: 0xFF 0x7F reads as 0x0000FF7F, is OR-ed with
	// 0xFFFF0000 and gives -129. The length test also avoids a shift by 32, which is undefined.
	if (len_value < 4 && (apdu[0] & 0x80)) bits |= 0xFFFFFFFFu << (8 * len_value);
	if (value) *value = static_cast<int32_t>(bits);
	return static_cast<int>(len_value);
}

int decode_real(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, float* value)
{
	if (!contentFits(apdu, apdu_len, len_value) || len_value != 4) return BACNET_STATUS_ERROR;
	const uint32_t bits = static_cast<uint32_t>(getBigEndian(apdu, 4));
	// The reverse of encode_real: the assembled bits are copied unchanged into the float.
	if (value) std::memcpy(value, &bits, sizeof bits);
	return 4;
}

int decode_double(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, double* value)
{
	if (!contentFits(apdu, apdu_len, len_value) || len_value != 8) return BACNET_STATUS_ERROR;
	const uint64_t bits = getBigEndian(apdu, 8);
	if (value) std::memcpy(value, &bits, sizeof bits);
	return 8;
}

int decode_octet_string(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Octet_String* value)
{
	// Size limits are tested even when value is null, so a caller can validate and skip a string
	// without storing it.
	if (!contentFits(apdu, apdu_len, len_value) || len_value > MAX_OCTET_STRING_BYTES) return BACNET_STATUS_ERROR;
	if (value && !octetstring_init(value, apdu, len_value)) return BACNET_STATUS_ERROR;
	return static_cast<int>(len_value);
}

int decode_character_string(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value,
                            BACnet_Character_String* value)
{
	// The test for less than 1 must come before len_value - 1, which would wrap around for 0. The
	// octet it guarantees is the character set.
	if (!contentFits(apdu, apdu_len, len_value) || len_value < 1 || len_value - 1 > MAX_CHARACTER_STRING_BYTES)
		return BACNET_STATUS_ERROR;
	if (value && !characterstring_init(value, apdu[0], reinterpret_cast<const char*>(apdu + 1), len_value - 1))
		return BACNET_STATUS_ERROR;
	return static_cast<int>(len_value);
}

int decode_bitstring(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Bit_String* value)
{
	// At least the count of unused bits must be present; testing that first keeps the subtraction
	// from wrapping.
	if (!contentFits(apdu, apdu_len, len_value) || len_value < 1 || len_value - 1 > MAX_BITSTRING_BYTES)
		return BACNET_STATUS_ERROR;
	const uint32_t octets = len_value - 1;
	const uint8_t unused = apdu[0];
	// An empty bit string has no unused bits; otherwise at most 7 of the last octet are unused.
	if (unused > 7 || (octets == 0 && unused != 0)) return BACNET_STATUS_ERROR;
	if (value)
	{
		bitstring_init(value);
		// Reverses each octet back to storage order, with the first bit in bit 0.
		for (uint32_t i = 0; i < octets; ++i) value->value[i] = reverseBits(apdu[1 + i]);
		// After the reversal the unused bits are the high ones, so the mask clears whatever the
		// sender put there. Content 0x06 0x80 0x40 is stored as 0x01 0x02 with 16 - 6 = 10 bits
		// used.
		if (octets && unused) value->value[octets - 1] &= static_cast<uint8_t>(0xFFu >> unused);
		value->bits_used = static_cast<uint8_t>(octets * 8 - unused);
	}
	return static_cast<int>(len_value);
}

int decode_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, uint32_t* value)
{
	return decode_unsigned(apdu, apdu_len, len_value, value);
}

int decode_date(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Date* value)
{
	if (!contentFits(apdu, apdu_len, len_value) || len_value != 4) return BACNET_STATUS_ERROR;
	if (value)
	{
		// Adds back the offset removed by encode_date: 124 gives 2024, and the largest octet, 255,
		// gives 2155.
		value->year = static_cast<uint16_t>(apdu[0] + 1900);
		value->month = apdu[1];
		value->day = apdu[2];
		value->weekday = apdu[3];
	}
	return 4;
}

int decode_time(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Time* value)
{
	if (!contentFits(apdu, apdu_len, len_value) || len_value != 4) return BACNET_STATUS_ERROR;
	if (value)
	{
		value->hour = apdu[0];
		value->minute = apdu[1];
		value->second = apdu[2];
		value->hundredths = apdu[3];
	}
	return 4;
}

// Takes no declared length and reads exactly 4 octets, so the tagged wrappers must check the
// length themselves.
int decode_object_id(const uint8_t* apdu, uint32_t apdu_len, uint16_t* object_type, uint32_t* instance)
{
	if (!contentFits(apdu, apdu_len, 4)) return BACNET_STATUS_ERROR;
	const uint32_t packed = static_cast<uint32_t>(getBigEndian(apdu, 4));
	if (object_type) *object_type = static_cast<uint16_t>(packed >> BACNET_INSTANCE_BITS);
	// BACNET_MAX_INSTANCE doubles as the bit mask, which relies on all the instance bits being set
	// in it. 0x02000001 splits into type 8 and instance 1.
	if (instance) *instance = packed & BACNET_MAX_INSTANCE;
	return 4;
}

int decode_context_boolean_value(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, bool* value)
{
	// A context-tagged boolean has its value in a content octet of its own, unlike the application
	// form; values other than 0 and 1 are refused.
	if (!contentFits(apdu, apdu_len, len_value) || len_value != 1 || apdu[0] > 1) return BACNET_STATUS_ERROR;
	if (value) *value = apdu[0] != 0;
	return 1;
}

// Application-tagged values

int encode_application_null(uint8_t* apdu)
{
	return encode_tag(apdu, BACNET_APPLICATION_TAG_NULL, false, 0);
}

int encode_application_boolean(uint8_t* apdu, bool value)
{
	// The value travels in the length field and no content follows, so encodeTagged is bypassed:
	// true is the single octet 0x11 and false is 0x10.
	return encode_tag(apdu, BACNET_APPLICATION_TAG_BOOLEAN, false, value ? 1 : 0);
}

int encode_application_unsigned(uint8_t* apdu, uint32_t value)
{
	// 300 becomes 0x22 0x01 0x2C: tag 2, length 2, then the content, for a result of 3.
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_UNSIGNED_INT, false, [&](uint8_t* out) { return encode_unsigned(out, value); });
}

int encode_application_signed(uint8_t* apdu, int32_t value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_SIGNED_INT, false, [&](uint8_t* out) { return encode_signed(out, value); });
}

int encode_application_real(uint8_t* apdu, float value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_REAL, false, [&](uint8_t* out) { return encode_real(out, value); });
}

int encode_application_double(uint8_t* apdu, double value)
{
	// Eight content octets exceed the direct limit of 4, so the header grows to two octets, 0x55
	// 0x08, and the total is 10.
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_DOUBLE, false, [&](uint8_t* out) { return encode_double(out, value); });
}

int encode_application_octet_string(uint8_t* apdu, const BACnet_Octet_String* value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_OCTET_STRING, false,
	                    [&](uint8_t* out) { return encode_octet_string(out, value); });
}

int encode_application_character_string(uint8_t* apdu, const BACnet_Character_String* value)
{
	// The declared length includes the character set octet: three one-octet characters give length
	// 4 and a one-octet header, while four give length 5 and need an extension octet.
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_CHARACTER_STRING, false,
	                    [&](uint8_t* out) { return encode_character_string(out, value); });
}

int encode_application_bitstring(uint8_t* apdu, const BACnet_Bit_String* value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_BIT_STRING, false, [&](uint8_t* out) { return encode_bitstring(out, value); });
}

int encode_application_enumerated(uint8_t* apdu, uint32_t value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_ENUMERATED, false, [&](uint8_t* out) { return encode_enumerated(out, value); });
}

int encode_application_date(uint8_t* apdu, const BACnet_Date* value)
{
	// A null date or a year out of range produces 0 and writes nothing, so callers must treat 0 as
	// failure.
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_DATE, false, [&](uint8_t* out) { return encode_date(out, value); });
}

int encode_application_time(uint8_t* apdu, const BACnet_Time* value)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_TIME, false, [&](uint8_t* out) { return encode_time(out, value); });
}

int encode_application_object_id(uint8_t* apdu, uint32_t object_type, uint32_t instance)
{
	return encodeTagged(apdu, BACNET_APPLICATION_TAG_OBJECT_ID, false,
	                    [&](uint8_t* out) { return encode_object_id(out, object_type, instance); });
}

int decode_application_null(const uint8_t* apdu, uint32_t apdu_len)
{
	// A null is its tag alone, so any declared content is an error.
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_NULL,
	                    [](const uint8_t*, uint32_t, uint32_t len) { return len == 0 ? 0 : BACNET_STATUS_ERROR; });
}

int decode_application_boolean(const uint8_t* apdu, uint32_t apdu_len, bool* value)
{
	TagHeader tag;
	// decodeTagged does not suit this type: for true, lenValue is 1 although no content follows,
	// and decoding would take in an octet of the next element.
	if (!readPrimitiveTag(apdu, apdu_len, false, BACNET_APPLICATION_TAG_BOOLEAN, tag)) return BACNET_STATUS_ERROR;
	if (value) *value = tag.lvt == 1;
	return tag.size;
}

int decode_application_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint32_t* value)
{
	// In these lambdas, in points at the content, len is the number of octets left in the buffer
	// and lv is the length declared by the tag.
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_UNSIGNED_INT, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_unsigned(in, len, lv, value);
	});
}

int decode_application_signed(const uint8_t* apdu, uint32_t apdu_len, int32_t* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_SIGNED_INT, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_signed(in, len, lv, value);
	});
}

int decode_application_real(const uint8_t* apdu, uint32_t apdu_len, float* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_REAL, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_real(in, len, lv, value);
	});
}

int decode_application_double(const uint8_t* apdu, uint32_t apdu_len, double* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_DOUBLE, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_double(in, len, lv, value);
	});
}

int decode_application_octet_string(const uint8_t* apdu, uint32_t apdu_len, BACnet_Octet_String* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_OCTET_STRING,
	                    [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		                    return decode_octet_string(in, len, lv, value);
	                    });
}

int decode_application_character_string(const uint8_t* apdu, uint32_t apdu_len, BACnet_Character_String* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_CHARACTER_STRING,
	                    [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		                    return decode_character_string(in, len, lv, value);
	                    });
}

int decode_application_bitstring(const uint8_t* apdu, uint32_t apdu_len, BACnet_Bit_String* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_BIT_STRING, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_bitstring(in, len, lv, value);
	});
}

int decode_application_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint32_t* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_ENUMERATED, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_enumerated(in, len, lv, value);
	});
}

int decode_application_date(const uint8_t* apdu, uint32_t apdu_len, BACnet_Date* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_DATE, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_date(in, len, lv, value);
	});
}

int decode_application_time(const uint8_t* apdu, uint32_t apdu_len, BACnet_Time* value)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_TIME, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_time(in, len, lv, value);
	});
}

int decode_application_object_id(const uint8_t* apdu, uint32_t apdu_len, uint16_t* object_type, uint32_t* instance)
{
	return decodeTagged(apdu, apdu_len, false, BACNET_APPLICATION_TAG_OBJECT_ID, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		// decode_object_id does not see the declared length, so it is checked here; otherwise a
		// longer value would pass and the returned size would end inside its content.
		return lv == 4 ? decode_object_id(in, len, object_type, instance) : BACNET_STATUS_ERROR;
	});
}

// Context-tagged values

int encode_context_null(uint8_t* apdu, uint8_t tag_number)
{
	return encode_tag(apdu, tag_number, true, 0);
}

int encode_context_boolean(uint8_t* apdu, uint8_t tag_number, bool value)
{
	// Tag 3 with true becomes 0x39 0x01. put ignores the write in the sizing run, where out is
	// null.
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) {
		put(out, 0, value ? 1 : 0);
		return 1;
	});
}

int encode_context_unsigned(uint8_t* apdu, uint8_t tag_number, uint32_t value)
{
	// A context tag carries the caller's number in place of the data type: 5 under tag 2 is 0x29
	// 0x05. The receiver must know from the number which type to decode.
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_unsigned(out, value); });
}

int encode_context_signed(uint8_t* apdu, uint8_t tag_number, int32_t value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_signed(out, value); });
}

int encode_context_real(uint8_t* apdu, uint8_t tag_number, float value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_real(out, value); });
}

int encode_context_double(uint8_t* apdu, uint8_t tag_number, double value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_double(out, value); });
}

int encode_context_octet_string(uint8_t* apdu, uint8_t tag_number, const BACnet_Octet_String* value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_octet_string(out, value); });
}

int encode_context_character_string(uint8_t* apdu, uint8_t tag_number, const BACnet_Character_String* value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_character_string(out, value); });
}

int encode_context_bitstring(uint8_t* apdu, uint8_t tag_number, const BACnet_Bit_String* value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_bitstring(out, value); });
}

int encode_context_enumerated(uint8_t* apdu, uint8_t tag_number, uint32_t value)
{
	// Gives the same octets as encode_context_unsigned for the same number and value.
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_enumerated(out, value); });
}

int encode_context_date(uint8_t* apdu, uint8_t tag_number, const BACnet_Date* value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_date(out, value); });
}

int encode_context_time(uint8_t* apdu, uint8_t tag_number, const BACnet_Time* value)
{
	return encodeTagged(apdu, tag_number, true, [&](uint8_t* out) { return encode_time(out, value); });
}

int encode_context_object_id(uint8_t* apdu, uint8_t tag_number, uint32_t object_type, uint32_t instance)
{
	return encodeTagged(apdu, tag_number, true,
	                    [&](uint8_t* out) { return encode_object_id(out, object_type, instance); });
}

int decode_context_null(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number)
{
	// Expects a primitive tag with length 0; an opening or closing tag also has no content but is
	// refused by readPrimitiveTag.
	return decodeTagged(apdu, apdu_len, true, tag_number,
	                    [](const uint8_t*, uint32_t, uint32_t len) { return len == 0 ? 0 : BACNET_STATUS_ERROR; });
}

int decode_context_boolean(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, bool* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_context_boolean_value(in, len, lv, value);
	});
}

int decode_context_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint32_t* value)
{
	// A different tag number and malformed content give the same error. A caller handling an
	// optional element can test decode_is_context_tag first to tell them apart.
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_unsigned(in, len, lv, value);
	});
}

int decode_context_signed(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, int32_t* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_signed(in, len, lv, value);
	});
}

int decode_context_real(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, float* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_real(in, len, lv, value);
	});
}

int decode_context_double(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, double* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_double(in, len, lv, value);
	});
}

int decode_context_octet_string(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                BACnet_Octet_String* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_octet_string(in, len, lv, value);
	});
}

int decode_context_character_string(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                    BACnet_Character_String* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_character_string(in, len, lv, value);
	});
}

int decode_context_bitstring(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Bit_String* value)
{
	// The tag number must match exactly, and the declared content must lie within apdu_len before
	// decode_bitstring sees it.
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_bitstring(in, len, lv, value);
	});
}

int decode_context_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint32_t* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_enumerated(in, len, lv, value);
	});
}

int decode_context_date(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Date* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_date(in, len, lv, value);
	});
}

int decode_context_time(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Time* value)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		return decode_time(in, len, lv, value);
	});
}

int decode_context_object_id(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint16_t* object_type,
                             uint32_t* instance)
{
	return decodeTagged(apdu, apdu_len, true, tag_number, [&](const uint8_t* in, uint32_t len, uint32_t lv) {
		// As in the application form, the length must be checked here because decode_object_id
		// always consumes 4 octets.
		return lv == 4 ? decode_object_id(in, len, object_type, instance) : BACNET_STATUS_ERROR;
	});
}
