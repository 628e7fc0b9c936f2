//
// codec.h
//
// Tags and primitive values in the encoding of ASHRAE 135 clause 20.2.
//
// Encoders write into a caller buffer with room for what they write (MAX_APDU is always enough for one
// primitive) and return the number of octets written; given a null buffer they write nothing and return
// the number of octets they would write. Decoders are given the number of octets they may read, never
// read beyond it and return the number of octets consumed, or BACNET_STATUS_ERROR (negative) when the
// input is malformed, truncated or carries another tag.
//
// Three families of decoders:
// - content decoders decode_xxx(apdu, apdu_len, len_value, ...) read the content octets of a value whose
//   tag was read before (len_value is the tag's length/value field);
// - application decoders decode_application_xxx(apdu, apdu_len, ...) read an application tag of the
//   matching type and its content;
// - context decoders decode_context_xxx(apdu, apdu_len, tag_number, ...) read a context tag with the given
//   number and the content.
//

#ifndef BACnetStack_codec_INCLUDED
#define BACnetStack_codec_INCLUDED

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/strings.h>
#include <cstdint>

// Tags

/// Writes a tag: tag_number (0 to 254), application or context class, and the length/value field
/// (for application booleans the value itself).
int encode_tag(uint8_t* apdu, uint8_t tag_number, bool context_specific, uint32_t len_value);

/// Writes the opening tag of a constructed context value.
int encode_opening_tag(uint8_t* apdu, uint8_t tag_number);

/// Writes the closing tag of a constructed context value.
int encode_closing_tag(uint8_t* apdu, uint8_t tag_number);

/// Reads a tag: its number and its length/value field (0 for opening and closing tags). Either output
/// may be null. Returns the octets of the tag (1 to 7).
int decode_tag_number_and_value(const uint8_t* apdu, uint32_t apdu_len, uint8_t* tag_number, uint32_t* len_value);

/// Reads only the tag number. Returns the octets of the tag number part (1 or 2).
int decode_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t* tag_number);

/// True when the first octet is a context tag (primitive, opening or closing).
bool decode_is_context_specific(const uint8_t* apdu, uint32_t apdu_len);

/// True when apdu starts with an opening tag.
bool decode_is_opening_tag(const uint8_t* apdu, uint32_t apdu_len);

/// True when apdu starts with a closing tag.
bool decode_is_closing_tag(const uint8_t* apdu, uint32_t apdu_len);

/// True when apdu starts with an opening tag of the given number.
bool decode_is_opening_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number);

/// True when apdu starts with a closing tag of the given number.
bool decode_is_closing_tag_number(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number);

/// True when apdu starts with a primitive context tag of the given number (not an opening or closing tag).
bool decode_is_context_tag(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number);

/// True when apdu starts with an application tag of the given number.
bool decode_is_application_tag(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number);

// Content (no tag)

int encode_unsigned(uint8_t* apdu, uint32_t value);
int encode_signed(uint8_t* apdu, int32_t value);
int encode_real(uint8_t* apdu, float value);
int encode_double(uint8_t* apdu, double value);
int encode_octet_string(uint8_t* apdu, const BACnet_Octet_String* value);
int encode_character_string(uint8_t* apdu, const BACnet_Character_String* value);
int encode_bitstring(uint8_t* apdu, const BACnet_Bit_String* value);
int encode_enumerated(uint8_t* apdu, uint32_t value);
int encode_date(uint8_t* apdu, const BACnet_Date* value);
int encode_time(uint8_t* apdu, const BACnet_Time* value);
int encode_object_id(uint8_t* apdu, uint32_t object_type, uint32_t instance);

/// Content decoders: len_value octets of content (at most apdu_len). Unsigned and enumerated take 1 to
/// 4 octets, signed 1 to 4, real 4, double 8, date, time and object identifier 4, a bit string at least
/// the octet of unused bits.
int decode_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, uint32_t* value);
int decode_signed(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, int32_t* value);
int decode_real(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, float* value);
int decode_double(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, double* value);
int decode_octet_string(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Octet_String* value);
int decode_character_string(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value,
                            BACnet_Character_String* value);
int decode_bitstring(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Bit_String* value);
int decode_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, uint32_t* value);
int decode_date(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Date* value);
int decode_time(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, BACnet_Time* value);

/// Reads the four octets of an object identifier (no tag).
int decode_object_id(const uint8_t* apdu, uint32_t apdu_len, uint16_t* object_type, uint32_t* instance);

/// The boolean of a context-tagged boolean's content octet (len_value must be 1).
int decode_context_boolean_value(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, bool* value);

// Application-tagged values

int encode_application_null(uint8_t* apdu);
int encode_application_boolean(uint8_t* apdu, bool value);
int encode_application_unsigned(uint8_t* apdu, uint32_t value);
int encode_application_signed(uint8_t* apdu, int32_t value);
int encode_application_real(uint8_t* apdu, float value);
int encode_application_double(uint8_t* apdu, double value);
int encode_application_octet_string(uint8_t* apdu, const BACnet_Octet_String* value);
int encode_application_character_string(uint8_t* apdu, const BACnet_Character_String* value);
int encode_application_bitstring(uint8_t* apdu, const BACnet_Bit_String* value);
int encode_application_enumerated(uint8_t* apdu, uint32_t value);
int encode_application_date(uint8_t* apdu, const BACnet_Date* value);
int encode_application_time(uint8_t* apdu, const BACnet_Time* value);
int encode_application_object_id(uint8_t* apdu, uint32_t object_type, uint32_t instance);

int decode_application_null(const uint8_t* apdu, uint32_t apdu_len);
int decode_application_boolean(const uint8_t* apdu, uint32_t apdu_len, bool* value);
int decode_application_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint32_t* value);
int decode_application_signed(const uint8_t* apdu, uint32_t apdu_len, int32_t* value);
int decode_application_real(const uint8_t* apdu, uint32_t apdu_len, float* value);
int decode_application_double(const uint8_t* apdu, uint32_t apdu_len, double* value);
int decode_application_octet_string(const uint8_t* apdu, uint32_t apdu_len, BACnet_Octet_String* value);
int decode_application_character_string(const uint8_t* apdu, uint32_t apdu_len, BACnet_Character_String* value);
int decode_application_bitstring(const uint8_t* apdu, uint32_t apdu_len, BACnet_Bit_String* value);
int decode_application_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint32_t* value);
int decode_application_date(const uint8_t* apdu, uint32_t apdu_len, BACnet_Date* value);
int decode_application_time(const uint8_t* apdu, uint32_t apdu_len, BACnet_Time* value);
int decode_application_object_id(const uint8_t* apdu, uint32_t apdu_len, uint16_t* object_type, uint32_t* instance);

// Context-tagged values

int encode_context_null(uint8_t* apdu, uint8_t tag_number);
int encode_context_boolean(uint8_t* apdu, uint8_t tag_number, bool value);
int encode_context_unsigned(uint8_t* apdu, uint8_t tag_number, uint32_t value);
int encode_context_signed(uint8_t* apdu, uint8_t tag_number, int32_t value);
int encode_context_real(uint8_t* apdu, uint8_t tag_number, float value);
int encode_context_double(uint8_t* apdu, uint8_t tag_number, double value);
int encode_context_octet_string(uint8_t* apdu, uint8_t tag_number, const BACnet_Octet_String* value);
int encode_context_character_string(uint8_t* apdu, uint8_t tag_number, const BACnet_Character_String* value);
int encode_context_bitstring(uint8_t* apdu, uint8_t tag_number, const BACnet_Bit_String* value);
int encode_context_enumerated(uint8_t* apdu, uint8_t tag_number, uint32_t value);
int encode_context_date(uint8_t* apdu, uint8_t tag_number, const BACnet_Date* value);
int encode_context_time(uint8_t* apdu, uint8_t tag_number, const BACnet_Time* value);
int encode_context_object_id(uint8_t* apdu, uint8_t tag_number, uint32_t object_type, uint32_t instance);

int decode_context_null(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number);
int decode_context_boolean(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, bool* value);
int decode_context_unsigned(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint32_t* value);
int decode_context_signed(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, int32_t* value);
int decode_context_real(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, float* value);
int decode_context_double(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, double* value);
int decode_context_octet_string(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                BACnet_Octet_String* value);
int decode_context_character_string(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                    BACnet_Character_String* value);
int decode_context_bitstring(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Bit_String* value);
int decode_context_enumerated(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint32_t* value);
int decode_context_date(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Date* value);
int decode_context_time(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, BACnet_Time* value);
int decode_context_object_id(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, uint16_t* object_type,
                             uint32_t* instance);

#endif // BACnetStack_codec_INCLUDED
