//
// fuzz_rpm_ack.cpp
//
// ReadPropertyMultiple acknowledgement parameters: whatever the decoder allocates, also on failure, is
// linked from the first record and released by rpm_ack_free_all (the leak check would report the rest).
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readpropmulti.h>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Read_Access_Data first{};
	const int length = rpm_ack_decode_service_request(data, ServiceFuzzing::inputLength(size), &first);
	require(length < 0 || static_cast<size_t>(length) == size);
	for (const BACnet_Read_Access_Data* record = &first; record; record = record->next)
	{
		for (const BACnet_Property_Reference* reference = record->listOfProperties; reference; reference = reference->next)
		{
			for (const BACnet_Application_Data_Value* value = reference->value; value; value = value->next)
				require(value->tag < MAX_BACNET_APPLICATION_TAG);
		}
	}
	rpm_ack_free_all(&first);
	require(!first.next && !first.listOfProperties);
	return 0;
}
