//
// fuzz_datetime.cpp
//
// Reads the input as a date-time and as a date-time enclosed in context tag 0 to 15 (chosen by the first
// octet); a date-time read must write back to the same octets' meaning.
//

#include <bacnet-stack/application.h>
#include <cstdlib>

namespace
{

void require(bool condition)
{
	if (!condition) std::abort();
}

void checkReencoding(const BACnet_DateTime& value)
{
	uint8_t out[32];
	const int len = bacapp_encode_datetime(out, &value);
	require(len == 10);
	BACnet_DateTime again{};
	require(bacapp_decode_datetime(out, static_cast<uint32_t>(len), &again) == len);
	require(datetime_compare(&again, &value) == 0 && again.date.weekday == value.date.weekday);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = static_cast<uint32_t>(size);
	BACnet_DateTime value{};
	const int len = bacapp_decode_datetime(data, length, &value);
	require(len <= static_cast<int>(length));
	if (len > 0)
	{
		checkReencoding(value);
		// Comparisons and questions on whatever the wire carried.
		(void)datetime_wildcard_present(&value);
		require(datetime_compare(&value, &value) == 0);
	}

	if (size < 1) return 0;
	const uint8_t tagNumber = data[0] & 0x0F;
	BACnet_DateTime enclosed{};
	const int ctxLen = bacapp_decode_context_datetime(data + 1, length - 1, tagNumber, &enclosed);
	require(ctxLen <= static_cast<int>(length - 1));
	if (ctxLen > 0) checkReencoding(enclosed);
	return 0;
}
