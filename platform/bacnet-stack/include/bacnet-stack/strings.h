//
// strings.h
//
// Octet strings, character strings and bit strings in fixed-size records, with the helpers that fill,
// copy and compare them. Every helper refuses (false or 0) a value that does not fit its record.
//

#ifndef BACnetStack_strings_INCLUDED
#define BACnetStack_strings_INCLUDED

#include <bacnet-stack/config.h>
#include <cstddef>
#include <cstdint>

/// Character sets of a BACnet character string (ASHRAE 135 clause 20.2.9).
#define CHARACTER_ANSI_X34 0     ///< ANSI X3.4, that is US-ASCII; also carries UTF-8 text.
#define CHARACTER_UTF8 0         ///< Same code as ANSI X3.4 since the 2008 edition.
#define CHARACTER_MS_DBCS 1      ///< IBM/Microsoft DBCS.
#define CHARACTER_JISX_0208 2    ///< JIS X 0208.
#define CHARACTER_UCS4 3         ///< ISO 10646 UCS-4.
#define CHARACTER_UCS2 4         ///< ISO 10646 UCS-2.
#define CHARACTER_ISO8859 5      ///< ISO 8859-1.

struct BACnet_Octet_String
	/// An octet string of up to MAX_OCTET_STRING_BYTES octets.
{
	uint32_t length;                        /// Octets used of value.
	uint8_t value[MAX_OCTET_STRING_BYTES];  /// The octets.
};

struct BACnet_Character_String
	/// A character string of up to MAX_CHARACTER_STRING_BYTES octets in one of the character sets above.
	/// The text is kept as octets; value holds a terminating NUL after them whenever there is room.
{
	uint32_t length;                            /// Octets used of value (without a terminating NUL).
	uint8_t encoding;                           /// Character set (CHARACTER_*).
	char value[MAX_CHARACTER_STRING_BYTES + 1]; /// The octets of the text.
};

struct BACnet_Bit_String
	/// A bit string of up to 120 bits. Bit n is bit (n mod 8) of octet n / 8, counted from the least
	/// significant bit; the wire form reverses the bits of every octet.
{
	uint8_t bits_used;                   /// Number of bits in use.
	uint8_t value[MAX_BITSTRING_BYTES];  /// The bits.
};

// Octet strings

/// Fills the string with length octets of value (none when value is null); false when they do not fit.
bool octetstring_init(BACnet_Octet_String* octet_string, const uint8_t* value, size_t length);

/// Fills the string from hexadecimal text, two digits per octet in either case, no separators; an empty
/// or null text gives the empty string. False for an odd number of digits, a non-hexadecimal character
/// or too many octets; the string is then empty.
bool octetstring_init_ascii_hex(BACnet_Octet_String* octet_string, const char* hex);

/// Copies the whole string into dest (room for dest_len octets) and returns the number of octets
/// copied; returns 0 and copies nothing when the string does not fit.
size_t octetstring_copy_value(uint8_t* dest, size_t dest_len, const BACnet_Octet_String* octet_string);

/// Copies src into dest; false when either is null.
bool octetstring_copy(BACnet_Octet_String* dest, const BACnet_Octet_String* src);

/// Appends length octets; false (the string unchanged) when they do not fit.
bool octetstring_append(BACnet_Octet_String* octet_string, const uint8_t* value, size_t length);

/// The number of octets in use.
size_t octetstring_length(const BACnet_Octet_String* octet_string);

/// The octets.
const uint8_t* octetstring_value(const BACnet_Octet_String* octet_string);

/// True when both strings hold the same octets.
bool octetstring_value_same(const BACnet_Octet_String* a, const BACnet_Octet_String* b);

// Character strings

/// Fills the string with length octets of value in the given character set (none when value is null);
/// false when they do not fit.
bool characterstring_init(BACnet_Character_String* char_string, uint8_t encoding, const char* value, size_t length);

/// Fills the string with NUL-terminated text in ANSI X3.4 (null gives the empty string); false when it
/// does not fit.
bool characterstring_init_ansi(BACnet_Character_String* char_string, const char* value);

/// Copies src into dest; false when either is null.
bool characterstring_copy(BACnet_Character_String* dest, const BACnet_Character_String* src);

/// Copies an ANSI X3.4 string into dest as NUL-terminated text; false (dest emptied when it has room)
/// when the string is of another character set, holds a NUL, or does not fit with its terminator.
bool characterstring_ansi_copy(char* dest, size_t dest_max_len, const BACnet_Character_String* char_string);

/// True when the string is ANSI X3.4 and equals the NUL-terminated text (null counts as empty).
bool characterstring_ansi_same(const BACnet_Character_String* char_string, const char* text);

/// True when both strings have the same character set and octets.
bool characterstring_same(const BACnet_Character_String* a, const BACnet_Character_String* b);

/// Appends length octets; false (the string unchanged) when they do not fit.
bool characterstring_append(BACnet_Character_String* char_string, const char* value, size_t length);

/// The number of octets in use.
size_t characterstring_length(const BACnet_Character_String* char_string);

/// The octets (NUL-terminated).
const char* characterstring_value(const BACnet_Character_String* char_string);

/// The character set.
uint8_t characterstring_encoding(const BACnet_Character_String* char_string);

/// True when the string holds only printable ANSI X3.4 characters (an empty string passes).
bool characterstring_printable(const BACnet_Character_String* char_string);

// Bit strings

/// Empties the string: no bits in use, every octet 0.
void bitstring_init(BACnet_Bit_String* bit_string);

/// Sets bit number bit to value; the string grows to include it. False when bit is 120 or more.
bool bitstring_set_bit(BACnet_Bit_String* bit_string, uint8_t bit, bool value);

/// The value of bit number bit; false for a bit outside the string.
bool bitstring_bit(const BACnet_Bit_String* bit_string, uint8_t bit);

/// The number of bits in use.
uint8_t bitstring_bits_used(const BACnet_Bit_String* bit_string);

/// Sets the number of bits in use to 8 * bytes_used - unused_bits. False (unchanged) when bytes_used is
/// above 15, unused_bits above 7, or unused_bits given with no octet.
bool bitstring_set_bits_used(BACnet_Bit_String* bit_string, uint8_t bytes_used, uint8_t unused_bits);

/// The number of octets that hold the bits in use: (bits + 7) / 8.
uint8_t bitstring_bytes_used(const BACnet_Bit_String* bit_string);

/// The octet number index (bits 8 * index to 8 * index + 7); 0 outside the record.
uint8_t bitstring_octet(const BACnet_Bit_String* bit_string, uint8_t index);

/// Replaces octet number index; the bit count is not changed. False when index is 15 or more.
bool bitstring_set_octet(BACnet_Bit_String* bit_string, uint8_t index, uint8_t octet);

/// Copies src into dest; false when either is null.
bool bitstring_copy(BACnet_Bit_String* dest, const BACnet_Bit_String* src);

/// True when both strings have the same number of bits and the same bits in use (unused bits of the
/// last octet do not count).
bool bitstring_same(const BACnet_Bit_String* a, const BACnet_Bit_String* b);

/// The number of bits a record can hold (120).
uint8_t bitstring_bits_capacity(const BACnet_Bit_String* bit_string);

#endif // BACnetStack_strings_INCLUDED
