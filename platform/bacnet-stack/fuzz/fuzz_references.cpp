//
// fuzz_references.cpp
//
// Reads the input as device-object and device-object-property references, plain and enclosed in a
// context tag chosen by the first octet; a reference read must write back and read the same again.
//

#include <bacnet-stack/application.h>
#include <cstdlib>
#include <cstring>

namespace
{

// Tries the input with four decoders, two for plain references and two for references inside a
// context tag, and hands whatever decodes to the matching check. A check encodes the value,
// decodes it again and compares; a failed requirement aborts the process.
void require(bool condition)
{
	if (!condition) std::abort();
}

bool sameId(const BACnet_Object_Id& a, const BACnet_Object_Id& b)
{
	return a.type == b.type && a.instance == b.instance;
}

void checkObjRef(const BACNET_DEVICE_OBJECT_REFERENCE& value)
{
	uint8_t out[64];
	const int len = bacapp_encode_device_obj_ref(out, &value);
	require(len > 0);
	BACNET_DEVICE_OBJECT_REFERENCE again{};
	// The decoder must use exactly the octets that the encoder wrote, no fewer.
	require(bacapp_decode_device_obj_ref(out, static_cast<uint32_t>(len), &again) == len);
	require(sameId(again.object_identifier, value.object_identifier));
	// The device identifier has to survive only if its type is OBJECT_DEVICE; with another type a
	// difference is accepted.
	require(sameId(again.device_identifier, value.device_identifier) || value.device_identifier.type != OBJECT_DEVICE);
}

void checkPropertyRef(const BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE& value)
{
	uint8_t out[64];
	const int len = bacapp_encode_device_obj_property_ref(out, &value);
	require(len > 0);
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE again{};
	require(bacapp_decode_device_obj_property_ref(out, static_cast<uint32_t>(len), &again) == len);
	require(sameId(again.object_identifier, value.object_identifier));
	require(again.property_identifier == value.property_identifier && again.array_index == value.array_index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = static_cast<uint32_t>(size);
	BACNET_DEVICE_OBJECT_REFERENCE objRef{};
	int len = bacapp_decode_device_obj_ref(data, length, &objRef);
	// Zero and negative results mean nothing was decoded and pass; a decoder may not claim more
	// than it was given.
	require(len <= static_cast<int>(length));
	if (len > 0) checkObjRef(objRef);

	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE propRef{};
	len = bacapp_decode_device_obj_property_ref(data, length, &propRef);
	require(len <= static_cast<int>(length));
	if (len > 0) checkPropertyRef(propRef);

	// Without this, an empty input would be read at data[0], and length - 1 would wrap round to
	// 4294967295.
	if (size < 1) return 0;
	// The low four bits give tag 0 to 15, so 0x2C expects tag 12; the reference starts at the next
	// octet.
	const uint8_t tagNumber = data[0] & 0x0F;
	len = bacapp_decode_context_device_obj_ref(data + 1, length - 1, tagNumber, &objRef);
	require(len <= static_cast<int>(length - 1));
	if (len > 0) checkObjRef(objRef);
	len = bacapp_decode_context_device_obj_property_ref(data + 1, length - 1, tagNumber, &propRef);
	require(len <= static_cast<int>(length - 1));
	if (len > 0) checkPropertyRef(propRef);
	return 0;
}
