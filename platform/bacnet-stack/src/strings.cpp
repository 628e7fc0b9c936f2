//
// strings.cpp
//
// Octet, character and bit string records.
//

#include <bacnet-stack/strings.h>
#include <cstring>

namespace
{

// Returns the value of one hexadecimal digit in either case, or -1 for any other character. For
// 'c' this is 'c' - 'a' + 10 = 12.
int hexDigit(char c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

/// Keeps the octets after the used ones NUL so that value reads as C text.
void terminate(BACnet_Character_String* char_string)
{
	// The index equals length, which may be MAX_CHARACTER_STRING_BYTES, so value needs room for
	// one octet beyond that maximum. Call this after length is updated.
	char_string->value[char_string->length] = '\0';
}

} // namespace

// Octet strings

bool octetstring_init(BACnet_Octet_String* octet_string, const uint8_t* value, size_t length)
{
	if (!octet_string) return false;
	// A null value means an empty string, whatever length says.
	if (!value) length = 0;
	if (length > MAX_OCTET_STRING_BYTES) return false;
	// The source may lie inside the record itself, as when a string is copied onto itself, so
	// overlapping memory must be allowed.
	if (length) std::memmove(octet_string->value, value, length);
	octet_string->length = static_cast<uint32_t>(length);
	return true;
}

// Accepts pairs of digits without separators; null or empty text gives an empty string. Apart from
// a null record, every failure leaves the string empty rather than with its old content.
bool octetstring_init_ascii_hex(BACnet_Octet_String* octet_string, const char* hex)
{
	if (!octet_string) return false;
	octet_string->length = 0;
	if (!hex) return true;
	const size_t digits = std::strlen(hex);
	if (digits % 2 != 0 || digits / 2 > MAX_OCTET_STRING_BYTES) return false;
	for (size_t i = 0; i < digits; i += 2)
	{
		const int high = hexDigit(hex[i]);
		const int low = hexDigit(hex[i + 1]);
		if (high < 0 || low < 0)
		{
			octet_string->length = 0;
			return false;
		}
		// For "0aFF" the first pair gives 0 * 16 + 10 = 10 at index 0, the second 15 * 16 + 15 =
		// 255 at index 1.
		octet_string->value[i / 2] = static_cast<uint8_t>(high * 16 + low);
	}
	octet_string->length = static_cast<uint32_t>(digits / 2);
	return true;
}

// Returns the number of octets copied. A result of 0 can mean an empty string as well as a null
// argument or a destination that is too small.
size_t octetstring_copy_value(uint8_t* dest, size_t dest_len, const BACnet_Octet_String* octet_string)
{
	if (!dest || !octet_string || octet_string->length > dest_len) return 0;
	std::memcpy(dest, octet_string->value, octet_string->length);
	return octet_string->length;
}

bool octetstring_copy(BACnet_Octet_String* dest, const BACnet_Octet_String* src)
{
	if (!dest || !src) return false;
	return octetstring_init(dest, src->value, src->length);
}

bool octetstring_append(BACnet_Octet_String* octet_string, const uint8_t* value, size_t length)
{
	// Unlike octetstring_init, a null value with a non-zero length is an error here; with length 0
	// it appends nothing and succeeds.
	if (!octet_string || (!value && length)) return false;
	// Comparing with the room left avoids a sum that could wrap for a huge length. It relies on
	// the stored length being within the maximum. A refused append changes nothing.
	if (length > MAX_OCTET_STRING_BYTES - octet_string->length) return false;
	if (length) std::memmove(octet_string->value + octet_string->length, value, length);
	octet_string->length += static_cast<uint32_t>(length);
	return true;
}

size_t octetstring_length(const BACnet_Octet_String* octet_string)
{
	return octet_string ? octet_string->length : 0;
}

const uint8_t* octetstring_value(const BACnet_Octet_String* octet_string)
{
	return octet_string ? octet_string->value : nullptr;
}

// A null argument equals nothing, not even another null.
bool octetstring_value_same(const BACnet_Octet_String* a, const BACnet_Octet_String* b)
{
	if (!a || !b) return false;
	return a->length == b->length && std::memcmp(a->value, b->value, a->length) == 0;
}

// Character strings

bool characterstring_init(BACnet_Character_String* char_string, uint8_t encoding, const char* value, size_t length)
{
	// The length counts octets, not characters, which matters for encodings of several octets per
	// character. The encoding is stored as given, without a check.
	if (!char_string) return false;
	if (!value) length = 0;
	if (length > MAX_CHARACTER_STRING_BYTES) return false;
	if (length) std::memmove(char_string->value, value, length);
	char_string->length = static_cast<uint32_t>(length);
	char_string->encoding = encoding;
	terminate(char_string);
	return true;
}

bool characterstring_init_ansi(BACnet_Character_String* char_string, const char* value)
{
	return characterstring_init(char_string, CHARACTER_ANSI_X34, value, value ? std::strlen(value) : 0);
}

bool characterstring_copy(BACnet_Character_String* dest, const BACnet_Character_String* src)
{
	if (!dest || !src) return false;
	return characterstring_init(dest, src->encoding, src->value, src->length);
}

bool characterstring_ansi_copy(char* dest, size_t dest_max_len, const BACnet_Character_String* char_string)
{
	if (!dest || dest_max_len == 0) return false;
	// Set before the remaining checks so that a failed copy still leaves dest as valid, empty C
	// text.
	dest[0] = '\0';
	if (!char_string || char_string->encoding != CHARACTER_ANSI_X34) return false;
	// Equality is refused too, as the closing NUL needs its own place: 4 characters need a
	// dest_max_len of at least 5.
	if (char_string->length >= dest_max_len) return false;
	// C text would end at an embedded NUL and silently lose the rest, so such a string is refused.
	if (std::memchr(char_string->value, '\0', char_string->length)) return false;
	std::memcpy(dest, char_string->value, char_string->length);
	dest[char_string->length] = '\0';
	return true;
}

bool characterstring_ansi_same(const BACnet_Character_String* char_string, const char* text)
{
	if (!char_string || char_string->encoding != CHARACTER_ANSI_X34) return false;
	const size_t length = text ? std::strlen(text) : 0;
	// A null text counts as empty and matches an empty string. The test for zero keeps memcmp from
	// being handed that null pointer.
	return char_string->length == length && (length == 0 || std::memcmp(char_string->value, text, length) == 0);
}

bool characterstring_same(const BACnet_Character_String* a, const BACnet_Character_String* b)
{
	if (!a || !b) return false;
	// The same octets under different encodings are different strings.
	return a->encoding == b->encoding && a->length == b->length && std::memcmp(a->value, b->value, a->length) == 0;
}

bool characterstring_append(BACnet_Character_String* char_string, const char* value, size_t length)
{
	if (!char_string || (!value && length)) return false;
	// As with octet strings, the remaining room is compared so that no sum can wrap, and a refusal
	// leaves the string as it was.
	if (length > MAX_CHARACTER_STRING_BYTES - char_string->length) return false;
	if (length) std::memmove(char_string->value + char_string->length, value, length);
	char_string->length += static_cast<uint32_t>(length);
	terminate(char_string);
	return true;
}

size_t characterstring_length(const BACnet_Character_String* char_string)
{
	return char_string ? char_string->length : 0;
}

const char* characterstring_value(const BACnet_Character_String* char_string)
{
	return char_string ? char_string->value : nullptr;
}

uint8_t characterstring_encoding(const BACnet_Character_String* char_string)
{
	return char_string ? char_string->encoding : CHARACTER_ANSI_X34;
}

// Accepts only ANSI strings whose characters all lie from space (0x20) to tilde (0x7E). An empty
// ANSI string passes.
bool characterstring_printable(const BACnet_Character_String* char_string)
{
	if (!char_string || char_string->encoding != CHARACTER_ANSI_X34) return false;
	for (uint32_t i = 0; i < char_string->length; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(char_string->value[i]);
		if (c < 0x20 || c > 0x7E) return false;
	}
	return true;
}

// Bit strings

void bitstring_init(BACnet_Bit_String* bit_string)
{
	if (!bit_string) return;
	bit_string->bits_used = 0;
	std::memset(bit_string->value, 0, sizeof bit_string->value);
}

bool bitstring_set_bit(BACnet_Bit_String* bit_string, uint8_t bit, bool value)
{
	if (!bit_string || bit >= 8 * MAX_BITSTRING_BYTES) return false;
	// Bits are numbered from the least significant end of each octet: bit 10 is in value[1] under
	// the mask 1 << 2 = 4.
	const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
	if (value)
		bit_string->value[bit / 8] |= mask;
	else
		bit_string->value[bit / 8] &= static_cast<uint8_t>(~mask);
	// Writing past the end lengthens the string, also when the bit is false. Skipped bits take
	// whatever value already holds, which is zero after bitstring_init.
	if (bit >= bit_string->bits_used) bit_string->bits_used = static_cast<uint8_t>(bit + 1);
	return true;
}

bool bitstring_bit(const BACnet_Bit_String* bit_string, uint8_t bit)
{
	if (!bit_string || bit >= bit_string->bits_used || bit >= 8 * MAX_BITSTRING_BYTES) return false;
	return (bit_string->value[bit / 8] >> (bit % 8)) & 1u;
}

uint8_t bitstring_bits_used(const BACnet_Bit_String* bit_string)
{
	return bit_string ? bit_string->bits_used : 0;
}

// Sets only the length, from the octet count and the unused bits of the last octet: 2 octets with
// 3 unused give 13 bits. The octets themselves come from bitstring_set_octet.
bool bitstring_set_bits_used(BACnet_Bit_String* bit_string, uint8_t bytes_used, uint8_t unused_bits)
{
	if (!bit_string || bytes_used > MAX_BITSTRING_BYTES || unused_bits > 7) return false;
	// Unused bits without an octet would give a negative length, which the cast would wrap to a
	// large one.
	if (bytes_used == 0 && unused_bits != 0) return false;
	bit_string->bits_used = static_cast<uint8_t>(bytes_used * 8 - unused_bits);
	return true;
}

uint8_t bitstring_bytes_used(const BACnet_Bit_String* bit_string)
{
	// Rounds up to whole octets: 13 bits give 20 / 8 = 2, and 0 bits give 0.
	return bit_string ? static_cast<uint8_t>((bit_string->bits_used + 7) / 8) : 0;
}

uint8_t bitstring_octet(const BACnet_Bit_String* bit_string, uint8_t index)
{
	// The limit is the capacity, not the used length, so octets beyond bits_used can be read. An
	// index out of range reads as 0.
	if (!bit_string || index >= MAX_BITSTRING_BYTES) return 0;
	return bit_string->value[index];
}

// Does not change bits_used; the length has to be set separately.
bool bitstring_set_octet(BACnet_Bit_String* bit_string, uint8_t index, uint8_t octet)
{
	if (!bit_string || index >= MAX_BITSTRING_BYTES) return false;
	bit_string->value[index] = octet;
	return true;
}

bool bitstring_copy(BACnet_Bit_String* dest, const BACnet_Bit_String* src)
{
	if (!dest || !src) return false;
	*dest = *src;
	return true;
}

bool bitstring_same(const BACnet_Bit_String* a, const BACnet_Bit_String* b)
{
	// The bound on bits_used keeps the octet accesses below inside value.
	if (!a || !b || a->bits_used != b->bits_used || a->bits_used > 8 * MAX_BITSTRING_BYTES) return false;
	const int full = a->bits_used / 8;
	if (std::memcmp(a->value, b->value, full) != 0) return false;
	const int rest = a->bits_used % 8;
	// Must return before value[full] is read: for a completely filled string that index lies one
	// past the array.
	if (rest == 0) return true;
	// Only used bits count, so leftovers in the last octet do not matter. With 13 bits, full is 1,
	// rest is 5 and the mask is 0x1F.
	const uint8_t mask = static_cast<uint8_t>((1u << rest) - 1);
	return (a->value[full] & mask) == (b->value[full] & mask);
}

uint8_t bitstring_bits_capacity(const BACnet_Bit_String* bit_string)
{
	return bit_string ? 8 * MAX_BITSTRING_BYTES : 0;
}
