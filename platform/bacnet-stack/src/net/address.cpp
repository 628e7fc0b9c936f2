//
// address.cpp
//

#include <bacnet-stack/net/address.h>
#include "net/ListRange.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/strings.h>
#include <array>
#include <cstring>

namespace
{

enum class Binding
{
	Free,
	Requested, ///< A client wants the device; no address yet.
	Learnt,    ///< Bound from an I-Am (or by hand); expires.
	Static     ///< Bound for good.
};

struct Entry
{
	Binding binding = Binding::Free;
	uint32_t deviceId = 0;
	unsigned maxApdu = 0;
	BACnet_Device_Address address{};
	uint32_t secondsLeft = 0;
};

using Cache = std::array<Entry, MAX_ADDRESS_CACHE>;

Cache& cache()
{
	static Cache theCache;
	return theCache;
}

bool isBound(const Entry& entry)
{
	return entry.binding == Binding::Learnt || entry.binding == Binding::Static;
}

Entry* findDevice(uint32_t device_id)
{
	for (Entry& entry : cache())
	{
		if (entry.binding != Binding::Free && entry.deviceId == device_id)
			return &entry;
	}
	return nullptr;
}

// A free slot, else the expiring entry (bind requests first) closest to its end; null when all are static.
Entry* slotForNewEntry()
{
	Entry* victim = nullptr;
	for (Entry& entry : cache())
	{
		if (entry.binding == Binding::Free)
			return &entry;
		if (entry.binding == Binding::Static)
			continue;
		if (!victim || (entry.binding == Binding::Requested && victim->binding != Binding::Requested) ||
		    (entry.binding == victim->binding && entry.secondsLeft < victim->secondsLeft))
			victim = &entry;
	}
	return victim;
}

void bind(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src, Binding binding)
{
	if (!src)
		return;
	Entry* entry = findDevice(device_id);
	if (!entry)
		entry = slotForNewEntry();
	if (!entry)
		return;
	entry->binding = binding;
	entry->deviceId = device_id;
	entry->maxApdu = max_apdu;
	entry->address = *src;
	entry->secondsLeft = binding == Binding::Static ? 0 : ADDRESS_CACHE_TTL_SECONDS;
}

void copyOut(const Entry& entry, unsigned* max_apdu, BACnet_Device_Address* src)
{
	if (max_apdu)
		*max_apdu = entry.maxApdu;
	if (src)
		*src = entry.address;
}

// One Device_Address_Binding item: the device's identifier and its BACnetAddress (network number and MAC,
// or for a remote device its station address).
int encodeBinding(uint8_t* apdu, const Entry& entry)
{
	const BACnet_Device_Address& address = entry.address;
	const bool remote = address.net != 0 && address.net != BACNET_BROADCAST_NETWORK;
	BACnet_Octet_String mac;
	octetstring_init(&mac, remote ? address.adr : address.mac, remote ? address.adr_len : address.mac_len);
	int length = encode_application_object_id(apdu, OBJECT_DEVICE, entry.deviceId);
	length += encode_application_unsigned(apdu ? apdu + length : nullptr, remote ? address.net : 0);
	length += encode_application_octet_string(apdu ? apdu + length : nullptr, &mac);
	return length;
}

} // namespace

void address_init(void)
{
	cache().fill(Entry{});
}

void address_add(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src)
{
	const Entry* existing = findDevice(device_id);
	bind(device_id, max_apdu, src, existing && existing->binding == Binding::Static ? Binding::Static : Binding::Learnt);
}

void address_add_static(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src)
{
	bind(device_id, max_apdu, src, Binding::Static);
}

void address_remove_device(uint32_t device_id)
{
	if (Entry* entry = findDevice(device_id))
		*entry = Entry{};
}

bool address_bind_request(uint32_t device_id, unsigned* max_apdu, BACnet_Device_Address* src)
{
	Entry* entry = findDevice(device_id);
	if (entry && isBound(*entry))
	{
		copyOut(*entry, max_apdu, src);
		return true;
	}
	if (!entry)
		entry = slotForNewEntry();
	if (entry)
	{
		*entry = Entry{};
		entry->binding = Binding::Requested;
		entry->deviceId = device_id;
		entry->secondsLeft = ADDRESS_BIND_REQUEST_SECONDS;
	}
	return false;
}

bool address_get_by_device(uint32_t device_id, unsigned* max_apdu, BACnet_Device_Address* src)
{
	const Entry* entry = findDevice(device_id);
	if (!entry || !isBound(*entry))
		return false;
	copyOut(*entry, max_apdu, src);
	return true;
}

bool address_get_device_id(const BACnet_Device_Address* src, uint32_t* device_id)
{
	for (const Entry& entry : cache())
	{
		if (isBound(entry) && address_match(&entry.address, src))
		{
			if (device_id)
				*device_id = entry.deviceId;
			return true;
		}
	}
	return false;
}

unsigned address_count(void)
{
	unsigned count = 0;
	for (const Entry& entry : cache())
		count += isBound(entry) ? 1 : 0;
	return count;
}

bool address_match(const BACnet_Device_Address* dest, const BACnet_Device_Address* src)
{
	if (!dest || !src)
		return false;
	if (dest->mac_len != src->mac_len || dest->net != src->net || dest->adr_len != src->adr_len)
		return false;
	if (dest->mac_len > MAX_MAC_LEN || dest->adr_len > MAX_MAC_LEN)
		return false;
	return std::memcmp(dest->mac, src->mac, dest->mac_len) == 0 && std::memcmp(dest->adr, src->adr, dest->adr_len) == 0;
}

void address_cache_timer(uint16_t seconds)
{
	for (Entry& entry : cache())
	{
		if (entry.binding != Binding::Learnt && entry.binding != Binding::Requested)
			continue;
		if (entry.secondsLeft > seconds)
			entry.secondsLeft -= seconds;
		else
			entry = Entry{};
	}
}

int address_list_encode(uint8_t* apdu, unsigned apdu_len)
{
	unsigned length = 0;
	for (const Entry& entry : cache())
	{
		if (!isBound(entry))
			continue;
		const unsigned itemLength = static_cast<unsigned>(encodeBinding(nullptr, entry));
		if (length + itemLength > apdu_len)
			break;
		length += static_cast<unsigned>(encodeBinding(apdu ? apdu + length : nullptr, entry));
	}
	return static_cast<int>(length);
}

int rr_address_list_encode(uint8_t* apdu, BACnet_Read_Range_Data* pRequest)
{
	if (!pRequest)
		return BACNET_STATUS_ERROR;
	// The bound entries in cache order are the list; items are numbered from 1.
	std::array<const Entry*, MAX_ADDRESS_CACHE> items{};
	uint32_t total = 0;
	for (const Entry& entry : cache())
	{
		if (isBound(entry))
			items[total++] = &entry;
	}
	return BACnetStackNet::encodeListRange(apdu, pRequest, total,
		[&](uint32_t position, uint8_t* at) { return encodeBinding(at, *items[position - 1]); });
}
