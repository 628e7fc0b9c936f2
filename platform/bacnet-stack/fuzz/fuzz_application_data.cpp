//
// fuzz_application_data.cpp
//
// Reads the input as a list of application-tagged values, the way a property value arrives, and as each
// typed application value. Every decoded value must encode again, and the re-encoding must decode to a
// value that encodes to the same octets.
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

void checkReencoding(const BACnet_Application_Data_Value& value)
{
	static thread_local uint8_t first[MAX_APDU + 16];
	static thread_local uint8_t second[MAX_APDU + 16];
	const int len = bacapp_encode_application_data(first, &value);
	require(len > 0 && len <= MAX_APDU + 16);
	require(bacapp_encode_application_data(nullptr, &value) == len);
	BACnet_Application_Data_Value again{};
	require(bacapp_decode_application_data(first, static_cast<uint32_t>(len), &again) == len);
	require(bacapp_encode_application_data(second, &again) == len);
	require(std::memcmp(first, second, static_cast<size_t>(len)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = static_cast<uint32_t>(size);
	uint32_t offset = 0;
	while (offset < length)
	{
		BACnet_Application_Data_Value value{};
		const int len = bacapp_decode_application_data(data + offset, length - offset, &value);
		if (len <= 0) break;
		require(static_cast<uint32_t>(len) <= length - offset);
		require(value.next == nullptr && !value.context_specific);
		checkReencoding(value);
		offset += static_cast<uint32_t>(len);
	}

	bool b;
	uint32_t u;
	int32_t s;
	float r;
	double d;
	uint16_t type;
	BACnet_Octet_String os;
	BACnet_Character_String cs;
	BACnet_Bit_String bs;
	BACnet_Date date;
	BACnet_Time time;
	const int results[] = {
	    decode_application_null(data, length),
	    decode_application_boolean(data, length, &b),
	    decode_application_unsigned(data, length, &u),
	    decode_application_signed(data, length, &s),
	    decode_application_real(data, length, &r),
	    decode_application_double(data, length, &d),
	    decode_application_octet_string(data, length, &os),
	    decode_application_character_string(data, length, &cs),
	    decode_application_bitstring(data, length, &bs),
	    decode_application_enumerated(data, length, &u),
	    decode_application_date(data, length, &date),
	    decode_application_time(data, length, &time),
	    decode_application_object_id(data, length, &type, &u),
	};
	int decoded = 0;
	for (int result : results)
	{
		require(result <= static_cast<int>(length));
		if (result > 0) ++decoded;
	}
	// One tag names one type.
	require(decoded <= 1);
	return 0;
}
