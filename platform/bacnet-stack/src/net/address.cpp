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
	bool wanted = false; ///< A client asked for the device: only another client request may take its slot.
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

// How readily an entry gives its slot to another: 0 free, 1 learnt without a client asking for it, 2 a bind
// request, 3 a learnt entry a client uses; static entries never.
int rank(const Entry& entry)
{
	switch (entry.binding)
	{
	case Binding::Free:
		return 0;
	case Binding::Learnt:
		return entry.wanted ? 3 : 1;
	case Binding::Requested:
		return 2;
	case Binding::Static:
		break;
	}
	return 4;
}

// A free slot, else among the entries ranked at most highestRank the lowest ranked one closest to its end; null
// when there is none. An unsolicited I-Am may take only a free slot or one nobody asked for, so that a flood of
// unknown devices cannot push out the devices the controller talks to.
Entry* slotForNewEntry(int highestRank)
{
	Entry* victim = nullptr;
	for (Entry& entry : cache())
	{
		const int entryRank = rank(entry);
		if (entryRank == 0)
			return &entry;
		if (entryRank > highestRank)
			continue;
		if (!victim || entryRank < rank(*victim) || (entryRank == rank(*victim) && entry.secondsLeft < victim->secondsLeft))
			victim = &entry;
	}
	return victim;
}

// Learnt entries of other devices at that address: the address answers for one device, the one announced last.
void dropOthersAt(uint32_t device_id, const BACnet_Device_Address* src)
{
	for (Entry& entry : cache())
	{
		if (entry.binding == Binding::Learnt && entry.deviceId != device_id && address_match(&entry.address, src))
			entry = Entry{};
	}
}

void bind(Entry& entry, uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src, Binding binding, bool wanted)
{
	entry.binding = binding;
	entry.deviceId = device_id;
	entry.maxApdu = max_apdu;
	entry.address = *src;
	entry.secondsLeft = binding == Binding::Static ? 0 : ADDRESS_CACHE_TTL_SECONDS;
	entry.wanted = wanted;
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

BACNET_ADDRESS_ADD_RESULT address_add(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src)
{
	if (!src)
		return ADDRESS_ADD_NO_ROOM;
	dropOthersAt(device_id, src);
	Entry* entry = findDevice(device_id);
	if (entry && isBound(*entry))
	{
		// A second device with the same instance, or the device from a new address while its old one may
		// still answer: the binding in use stays until requests to it fail.
		if (!address_match(&entry->address, src))
			return ADDRESS_ADD_BOUND_ELSEWHERE;
		if (entry->binding == Binding::Static)
		{
			entry->maxApdu = max_apdu;
			return ADDRESS_ADD_BOUND;
		}
		bind(*entry, device_id, max_apdu, src, Binding::Learnt, entry->wanted);
		return ADDRESS_ADD_BOUND;
	}
	if (entry)
	{
		// The I-Am a bind request waited for.
		bind(*entry, device_id, max_apdu, src, Binding::Learnt, true);
		return ADDRESS_ADD_BOUND;
	}
	entry = slotForNewEntry(1);
	if (!entry)
		return ADDRESS_ADD_NO_ROOM;
	bind(*entry, device_id, max_apdu, src, Binding::Learnt, false);
	return ADDRESS_ADD_BOUND;
}

void address_add_static(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src)
{
	if (!src)
		return;
	Entry* entry = findDevice(device_id);
	if (!entry)
		entry = slotForNewEntry(3);
	if (entry)
		bind(*entry, device_id, max_apdu, src, Binding::Static, true);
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
		entry->wanted = true;
		copyOut(*entry, max_apdu, src);
		return true;
	}
	if (!entry)
		entry = slotForNewEntry(3);
	if (entry)
	{
		*entry = Entry{};
		entry->binding = Binding::Requested;
		entry->deviceId = device_id;
		entry->secondsLeft = ADDRESS_BIND_REQUEST_SECONDS;
		entry->wanted = true;
	}
	return false;
}

bool address_forget_binding(uint32_t device_id, const BACnet_Device_Address* src)
{
	Entry* entry = findDevice(device_id);
	if (!entry || entry->binding != Binding::Learnt || !address_match(&entry->address, src))
		return false;
	*entry = Entry{};
	entry->binding = Binding::Requested;
	entry->deviceId = device_id;
	entry->secondsLeft = ADDRESS_BIND_REQUEST_SECONDS;
	entry->wanted = true;
	return true;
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
