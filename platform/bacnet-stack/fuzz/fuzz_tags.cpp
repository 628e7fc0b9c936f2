//
// fuzz_tags.cpp
//
// Reads tag after tag; every tag read must lie inside the input, agree with the tag questions, and write
// back to a tag that reads the same.
//

#include <bacnet-stack/codec.h>
#include <cstdlib>

namespace
{

void require(bool condition)
{
	if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = static_cast<uint32_t>(size);
	uint32_t offset = 0;
	while (offset < length)
	{
		const uint8_t* in = data + offset;
		const uint32_t rest = length - offset;
		uint8_t number = 0;
		uint32_t lenValue = 0;
		const int len = decode_tag_number_and_value(in, rest, &number, &lenValue);
		if (len <= 0) break;
		require(static_cast<uint32_t>(len) <= rest);

		uint8_t numberOnly = 0;
		require(decode_tag_number(in, rest, &numberOnly) > 0 && numberOnly == number);
		const bool opening = decode_is_opening_tag(in, rest);
		const bool closing = decode_is_closing_tag(in, rest);
		const bool context = decode_is_context_specific(in, rest);
		require(decode_is_opening_tag_number(in, rest, number) == opening);
		require(decode_is_closing_tag_number(in, rest, number) == closing);
		require(decode_is_context_tag(in, rest, number) == (context && !opening && !closing));
		require(decode_is_application_tag(in, rest, number) == !context);

		uint8_t out[8];
		const int written = opening   ? encode_opening_tag(out, number)
		                    : closing ? encode_closing_tag(out, number)
		                              : encode_tag(out, number, context, lenValue);
		uint8_t numberAgain = 0;
		uint32_t lenValueAgain = 0;
		require(decode_tag_number_and_value(out, static_cast<uint32_t>(written), &numberAgain, &lenValueAgain) ==
		        written);
		require(numberAgain == number && lenValueAgain == lenValue);

		// Skip the content of a primitive (an application boolean has none) and go on with the next tag.
		uint32_t step = static_cast<uint32_t>(len);
		const bool applicationBoolean = !context && number == 1;
		if (!opening && !closing && !applicationBoolean)
		{
			if (lenValue > rest - step) break;
			step += lenValue;
		}
		offset += step;
	}
	return 0;
}
