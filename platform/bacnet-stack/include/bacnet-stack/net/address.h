//
// address.h
//
// The address cache: which BACnet address and largest APDU belong to a device instance. Entries come from
// I-Am (handler_i_am_add calls address_add) or are added by hand; a client asks for a device with
// address_bind_request, which also marks the device as wanted so that its I-Am is kept when it comes.
// Entries learnt from I-Am expire after a time to live; static entries (address_add_static) stay.
//
// One thread uses the cache (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_address_INCLUDED
#define BACnetStack_net_address_INCLUDED

#include <bacnet-stack/readrange.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Entries the cache holds at most; when full, a new binding replaces the entry closest to expiry.
#define MAX_ADDRESS_CACHE 255

/// Seconds an entry learnt from I-Am lives without being renewed.
#define ADDRESS_CACHE_TTL_SECONDS (24 * 60 * 60)

/// Seconds a bind request waits for its I-Am before it is dropped (the client asks again when it still
/// needs the device).
#define ADDRESS_BIND_REQUEST_SECONDS 300

/// Empties the cache.
void address_init(void);

/// Binds a device: its address and largest APDU, living ADDRESS_CACHE_TTL_SECONDS. An entry of the same
/// device is replaced.
void address_add(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src);

/// Binds a device for good (no expiry).
void address_add_static(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src);

/// Forgets a device.
void address_remove_device(uint32_t device_id);

/// True, with its largest APDU and address (outputs may be null), when the device is bound. Otherwise
/// the device is remembered as wanted (a bind request) and false is returned; the caller asks it to
/// announce itself (Who-Is).
bool address_bind_request(uint32_t device_id, unsigned* max_apdu, BACnet_Device_Address* src);

/// True, with largest APDU and address, when the device is bound; nothing is remembered.
bool address_get_by_device(uint32_t device_id, unsigned* max_apdu, BACnet_Device_Address* src);

/// True, with the device instance, when a bound device has that address.
bool address_get_device_id(const BACnet_Device_Address* src, uint32_t* device_id);

/// Number of bound devices.
unsigned address_count(void);

/// True when both addresses are the same: MAC length and the octets it uses, network, station address
/// length and the octets it uses.
bool address_match(const BACnet_Device_Address* dest, const BACnet_Device_Address* src);

/// Advances the cache's time by that many seconds: entries and bind requests whose time ran out are dropped.
void address_cache_timer(uint16_t seconds);

/// Writes the bound devices as Device_Address_Binding does (clause 12.11.34): a list of SEQUENCE
/// (BACnetObjectIdentifier, BACnetAddress), as many whole entries as fit in apdu_len octets. The octets
/// written.
int address_list_encode(uint8_t* apdu, unsigned apdu_len);

/// Answers a ReadRange of Device_Address_Binding: by position or the whole list, the entries in the range
/// as address_list_encode writes them, with ItemCount, FirstSequence 0 and ResultFlags set, at most what fits
/// in MAX_APDU less the request's Overhead. The octets written; BACNET_STATUS_ERROR with the error in the
/// record for a request by sequence number or time (the list has neither) or a Count of 0.
int rr_address_list_encode(uint8_t* apdu, BACnet_Read_Range_Data* pRequest);

#endif // BACnetStack_net_address_INCLUDED
