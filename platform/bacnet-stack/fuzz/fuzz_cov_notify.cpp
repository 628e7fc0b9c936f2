//
// fuzz_cov_notify.cpp
//
// COV notification parameters into ten linked slots, as the client decodes them: every value reached from
// the list lies in a slot, the list ends, and a decoded notification encodes again.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/cov.h>

using ServiceFuzzing::require;

namespace
{

constexpr size_t SLOTS = 10;

bool inSlots(const void* pointer, const BACnet_Property_Value* slots)
{
	const auto* byte = static_cast<const uint8_t*>(pointer);
	const auto* begin = reinterpret_cast<const uint8_t*>(slots);
	return byte >= begin && byte < begin + sizeof(BACnet_Property_Value) * SLOTS;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Property_Value slots[SLOTS]{};
	for (size_t i = 0; i + 1 < SLOTS; ++i)
		slots[i].next = &slots[i + 1];
	BACnet_COV_Data notification{};
	notification.listOfValues = slots;
	if (cov_notify_decode_service_request(data, ServiceFuzzing::inputLength(size), &notification) <= 0)
		return 0;
	size_t entries = 0;
	for (const BACnet_Property_Value* entry = notification.listOfValues; entry; entry = entry->next)
	{
		require(inSlots(entry, slots) && ++entries <= SLOTS);
		for (const BACnet_Application_Data_Value* value = entry->value.next; value; value = value->next)
			require(inSlots(value, slots));
	}
	uint8_t apdu[MAX_APDU];
	require(cov_notify_encode_apdu(apdu, &notification) > 2 || size > MAX_APDU / 2);
	return 0;
}
