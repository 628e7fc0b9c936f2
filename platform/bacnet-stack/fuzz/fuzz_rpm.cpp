//
// fuzz_rpm.cpp
//
// ReadPropertyMultiple request parameters: the decoded list is released whole, and a decoded request
// re-encodes to one that decodes to the same objects and properties.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readpropmulti.h>

using ServiceFuzzing::require;

namespace
{

// Walks both lists in step, and the property lists within each pair of objects, so the same
// entries in another order count as different.
bool sameList(const BACnet_Read_Access_Data* a, const BACnet_Read_Access_Data* b)
{
	for (; a && b; a = a->next, b = b->next)
	{
		if (a->object_type != b->object_type || a->object_instance != b->object_instance)
			return false;
		const BACnet_Property_Reference* p = a->listOfProperties;
		const BACnet_Property_Reference* q = b->listOfProperties;
		for (; p && q; p = p->next, q = q->next)
		{
			if (p->propertyIdentifier != q->propertyIdentifier || p->propertyArrayIndex != q->propertyArrayIndex)
				return false;
		}
		// A pointer left over means unequal lengths: with 2 properties against 3, p is null and q
		// is not.
		if (p || q)
			return false;
	}
	return !a && !b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Read_Access_Data request{};
	if (rpm_decode_service_request(data, ServiceFuzzing::inputLength(size), &request) > 0)
	{
		uint8_t apdu[MAX_APDU];
		const int encoded = rpm_encode_apdu(apdu, MAX_APDU, 1, &request);
		// A request that does not encode skips the comparison but still reaches the release below.
		if (encoded > 0)
		{
			BACnet_Read_Access_Data again{};
			require(rpm_decode_service_request(apdu + 4, static_cast<uint32_t>(encoded - 4), &again) == encoded - 4);
			require(sameList(&request, &again));
			rpm_ack_free_all(&again);
		}
	}
	// Reached after a failed decode too, so that records linked before the failure do not leak.
	rpm_ack_free_all(&request);
	return 0;
}
