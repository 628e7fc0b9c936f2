//
// fuzz_context_data.cpp
//
// The first input octet chooses the application type a production gives a context tag (0 to 12) and the
// context tag number expected; the rest is read as a context-tagged value of that type, by the generic
// decoder and by the typed context decoders. A value that decodes must encode again under the same tag.
//

#include <bacnet-stack/application.h>
#include <cstdlib>
#include <cstring>

namespace
{

void require(bool condition)
{
	if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1) return 0;
	const uint8_t type = data[0] % 13;
	const uint8_t tagNumber = static_cast<uint8_t>(data[0] >> 4);
	const uint8_t* in = data + 1;
	const uint32_t length = static_cast<uint32_t>(size - 1);

	BACnet_Application_Data_Value value{};
	const int len = bacapp_decode_context_data(in, length, &value, type);
	require(len <= static_cast<int>(length));
	if (len > 0)
	{
		require(value.context_specific);
		static thread_local uint8_t first[MAX_APDU + 16];
		static thread_local uint8_t second[MAX_APDU + 16];
		const int written = bacapp_encode_data(first, &value);
		require(written > 0 && written <= MAX_APDU + 16);
		BACnet_Application_Data_Value again{};
		require(bacapp_decode_context_data(first, static_cast<uint32_t>(written), &again, type) == written);
		require(bacapp_encode_data(second, &again) == written);
		require(std::memcmp(first, second, static_cast<size_t>(written)) == 0);
	}

	bool b;
	uint32_t u;
	int32_t s;
	float r;
	double d;
	uint16_t objectType;
	BACnet_Octet_String os;
	BACnet_Character_String cs;
	BACnet_Bit_String bs;
	BACnet_Date date;
	BACnet_Time time;
	const int results[] = {
	    decode_context_null(in, length, tagNumber),
	    decode_context_boolean(in, length, tagNumber, &b),
	    decode_context_unsigned(in, length, tagNumber, &u),
	    decode_context_signed(in, length, tagNumber, &s),
	    decode_context_real(in, length, tagNumber, &r),
	    decode_context_double(in, length, tagNumber, &d),
	    decode_context_octet_string(in, length, tagNumber, &os),
	    decode_context_character_string(in, length, tagNumber, &cs),
	    decode_context_bitstring(in, length, tagNumber, &bs),
	    decode_context_enumerated(in, length, tagNumber, &u),
	    decode_context_date(in, length, tagNumber, &date),
	    decode_context_time(in, length, tagNumber, &time),
	    decode_context_object_id(in, length, tagNumber, &objectType, &u),
	};
	for (int result : results) require(result <= static_cast<int>(length));

	// The content decoders with a content length taken from the input.
	const uint32_t lenValue = length ? in[0] : 0;
	const uint8_t* content = length ? in + 1 : in;
	const uint32_t contentLength = length ? length - 1 : 0;
	const int contents[] = {
	    decode_unsigned(content, contentLength, lenValue, &u),
	    decode_signed(content, contentLength, lenValue, &s),
	    decode_real(content, contentLength, lenValue, &r),
	    decode_double(content, contentLength, lenValue, &d),
	    decode_octet_string(content, contentLength, lenValue, &os),
	    decode_character_string(content, contentLength, lenValue, &cs),
	    decode_bitstring(content, contentLength, lenValue, &bs),
	    decode_enumerated(content, contentLength, lenValue, &u),
	    decode_date(content, contentLength, lenValue, &date),
	    decode_time(content, contentLength, lenValue, &time),
	    decode_object_id(content, contentLength, &objectType, &u),
	    decode_context_boolean_value(content, contentLength, lenValue, &b),
	};
	for (int result : contents) require(result <= static_cast<int>(contentLength));
	return 0;
}
