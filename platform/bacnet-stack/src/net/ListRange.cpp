//
// ListRange.cpp
//

#include "net/ListRange.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/strings.h>

namespace BACnetStackNet
{

// Measures each item before writing it, so an item goes in whole or not at all, and sets the
// result flags from where the loop stopped. An empty list, or a reference outside it, gives length
// 0 with all flags false.
int encodeListRange(uint8_t* apdu, BACnet_Read_Range_Data* request, uint32_t total,
                    const std::function<int(uint32_t position, uint8_t* at)>& encodeItem)
{
	bitstring_init(&request->ResultFlags);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_FIRST_ITEM, false);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_LAST_ITEM, false);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_MORE_ITEMS, false);
	request->ItemCount = 0;
	request->FirstSequence = 0;

	uint32_t first = 1;
	uint32_t last = total;
	if (request->RequestType == RR_BY_POSITION)
	{
		// Signed 64-bit values keep the sums below from wrapping. With a total of 10, reference 5
		// and count 3 give items 5 to 7, reference 5 and count -3 give 3 to 5, and reference 2 and
		// count -5 start at -2, raised to 1.
		const int64_t count = request->Count;
		const int64_t reference = request->Range.RefIndex;
		if (count == 0)
		{
			request->error_class = ERROR_CLASS_SERVICES;
			request->error_code = ERROR_CODE_PARAMETER_OUT_OF_RANGE;
			return BACNET_STATUS_ERROR;
		}
		if (reference < 1 || reference > total)
			return 0; // nothing there: an empty answer
		const int64_t from = count > 0 ? reference : reference + count + 1;
		const int64_t to = count > 0 ? reference + count - 1 : reference;
		first = static_cast<uint32_t>(from < 1 ? 1 : from);
		last = static_cast<uint32_t>(to > total ? total : to);
	}
	else if (request->RequestType != RR_READ_ALL)
	{
		// The list carries neither sequence numbers nor times.
		request->error_class = ERROR_CLASS_SERVICES;
		request->error_code = ERROR_CODE_OTHER;
		return BACNET_STATUS_ERROR;
	}
	if (total == 0)
		return 0;

	const int overhead = request->Overhead > 0 ? request->Overhead : 0;
	const unsigned room = overhead < MAX_APDU ? static_cast<unsigned>(MAX_APDU - overhead) : 0;
	unsigned length = 0;
	uint32_t position = first;
	for (; position <= last; ++position)
	{
		const unsigned itemLength = static_cast<unsigned>(encodeItem(position, nullptr));
		if (length + itemLength > room)
			break;
		length += static_cast<unsigned>(encodeItem(position, apdu ? apdu + length : nullptr));
		++request->ItemCount;
	}
	if (request->ItemCount > 0)
	{
		bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_FIRST_ITEM, first == 1);
		// The loop leaves position one past the last item written, whether it ran out of items or
		// of room.
		bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_LAST_ITEM, position - 1 == total);
	}
	// Concerns the range asked for, not the whole list: items 5 to 7 of 10, all written, leave
	// position at 8 and this flag false.
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_MORE_ITEMS, position <= last);
	return static_cast<int>(length);
}

} // namespace BACnetStackNet
