//
// address.h
//
// The address cache: which BACnet address and largest APDU belong to a device instance. Entries come from
// I-Am (handler_i_am_add calls address_add) or are added by hand; a client asks for a device with
// address_bind_request, which also marks the device as wanted so that its I-Am is kept when it comes.
// Entries learnt from I-Am expire after a time to live; static entries (address_add_static) stay.
//
// A device keeps the address it is bound to while it is in use: an I-Am of the same instance from another
// address (a second device with that instance, or the device after a move) leaves the binding as it is, until
// the client finds that the bound address no longer answers and forgets it (address_forget_binding); the next
// I-Am then binds the device where it is. An address belongs to one device: an I-Am from a bound address with
// another instance ends the binding of the device that was there. Devices a client asked for keep their
// slots: an I-Am of a device nobody asked for takes only a free slot or one of another such device.
//
// One thread uses the cache (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_address_INCLUDED
#define BACnetStack_net_address_INCLUDED

#include <bacnet-stack/readrange.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Entries the cache holds at most; when full, a new binding replaces the entry closest to expiry among those
/// it may replace.
#define MAX_ADDRESS_CACHE 255

/// Seconds an entry learnt from I-Am lives without being renewed.
#define ADDRESS_CACHE_TTL_SECONDS (24 * 60 * 60)

/// Seconds a bind request waits for its I-Am before it is dropped (the client asks again when it still
/// needs the device).
#define ADDRESS_BIND_REQUEST_SECONDS 300

/// Empties the cache.
void address_init(void);

/// What address_add did.
typedef enum
{
	ADDRESS_ADD_BOUND,          ///< The device is bound to the address (new, renewed, or a bind request met).
	ADDRESS_ADD_BOUND_ELSEWHERE, ///< The device stays bound to another address; nothing changed for it.
	ADDRESS_ADD_NO_ROOM         ///< The cache is full of devices that clients use; the device is not bound.
} BACNET_ADDRESS_ADD_RESULT;

/// Binds a device announced by an I-Am: its address and largest APDU, living ADDRESS_CACHE_TTL_SECONDS.
/// Learnt entries of other devices at that address are dropped. A device bound to another address stays
/// there; a static entry keeps its address and takes the largest APDU.
BACNET_ADDRESS_ADD_RESULT address_add(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src);

/// Binds a device for good (no expiry).
void address_add_static(uint32_t device_id, unsigned max_apdu, const BACnet_Device_Address* src);

/// Forgets a device.
void address_remove_device(uint32_t device_id);

/// Forgets a learnt binding that no longer answers: when the device is bound to src (and not static), the
/// entry turns into a bind request, so that the device's next I-Am binds it wherever it is. True when the
/// binding was forgotten.
bool address_forget_binding(uint32_t device_id, const BACnet_Device_Address* src);

/// True, with its largest APDU and address (outputs may be null), when the device is bound; the device is
/// then marked as used by a client. Otherwise the device is remembered as wanted (a bind request) and false
/// is returned; the caller asks it to announce itself (Who-Is).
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
