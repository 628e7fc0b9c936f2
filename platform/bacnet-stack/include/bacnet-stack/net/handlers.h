//
// handlers.h
//
// The service handlers a BACnet server registers with the APDU layer (apdu_layer.h): the confirmed requests it
// executes, the unconfirmed ones it takes, and the answer to confirmed services it does not execute. The COV
// handlers are in cov_task.h.
//
// Every handler reaches the objects through the device callbacks of callbacks.h, on the current device (the
// one the network layer selected for the request). A confirmed request is answered exactly once: with its
// acknowledgement, an Error carrying the class and code the callback set, a Reject for parameters that do not
// decode (invalid-tag, or missing-required-parameter when there are none), that carry a value outside its range
// (parameter-out-of-range) or an enumerated value that is none of its choices (undefined-enumeration), or an
// Abort (segmentation-not-supported) when the answer would not fit the requester's largest APDU. Answers leave
// through apdu_send_reply, which gives them the current device's address as source.
//
// An exception thrown by a callback passes through the handler to the caller of apdu_handler (the server
// loop); the handler has then sent nothing, and it keeps no state of its own that could be left half-changed.
//
// One thread calls the handlers (the BACnet server thread).
//

#ifndef BACnetStack_net_handlers_INCLUDED
#define BACnetStack_net_handlers_INCLUDED

#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/strings.h>
#include <cstdint>

// ---- Confirmed services -----------------------------------------------------------------------------------

/// ReadProperty (clause 15.5): the value from Device_Read_Property. The Device object may be named with the
/// instance 4194303, which stands for the current device.
void handler_read_property(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                           BACnet_Confirmed_Service_Data* service_data);

/// ReadPropertyMultiple (clause 15.7): every property of every object asked for, each with its value or its
/// error; ALL, REQUIRED and OPTIONAL expand to the object's lists (Device_Objects_Property_List), ALL with its
/// proprietary properties too. An object that does not exist answers ALL, REQUIRED and OPTIONAL with
/// (object, unknown-object).
void handler_read_property_multiple(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                    BACnet_Confirmed_Service_Data* service_data);

/// WriteProperty (clause 15.9): Device_Write_Property with the value and priority as sent; a priority outside
/// 1 to 16 is rejected (parameter-out-of-range).
void handler_write_property(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                            BACnet_Confirmed_Service_Data* service_data);

/// ReadRange (clause 15.8): the property's range function (Device_Objects_RR_Info) says whether and how it is
/// read by range; its item encoder fills the acknowledgement. A request type the property does not take is
/// refused with (services, optional-functionality-not-supported).
void handler_read_range(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                        BACnet_Confirmed_Service_Data* service_data);

/// ReinitializeDevice (clause 16.4): refused with (services, service-request-denied) while no ReinitializeDevice
/// password is set (dcc.h), with (security, password-failure) unless the password matches the setting; then
/// Device_Reinitialize decides. (The APDU layer has already refused the request for a
/// device that does not execute it, Routed_Device_Service_Approval.)
void handler_reinitialize_device(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                 BACnet_Confirmed_Service_Data* service_data);

/// DeviceCommunicationControl (clause 16.1): a disable or disable-initiation is refused with (services,
/// service-request-denied) while no DeviceCommunicationControl password is set (dcc.h); any request is refused
/// with (security, password-failure) unless the password matches the setting; then the state and duration are set (dcc_set_status_duration) and
/// acknowledged, also when communication is now disabled.
void handler_device_communication_control(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                          BACnet_Confirmed_Service_Data* service_data);

/// Answers a confirmed service that no handler executes with a Reject (unrecognized-service).
void handler_unrecognized_service(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                  BACnet_Confirmed_Service_Data* service_data);

// ---- Unconfirmed services ---------------------------------------------------------------------------------

/// Who-Is (clause 16.10): when the current device lies in the range asked for (or none is given), its I-Am
/// goes back to the requester alone.
void handler_who_is_unicast(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src);

/// Who-Has (clause 16.9): when the current device lies in the range asked for and has the object (by
/// identifier or by name), it broadcasts an I-Have for it.
void handler_who_has(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src);

/// I-Am (clause 16.10): binds the device to the sender's address in the address cache (address_add).
void handler_i_am_add(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src);

/// UnconfirmedPrivateTransfer (clause 16.3): this node defines no private services; a request is taken and
/// nothing is done with it.
void handler_unconfirmed_private_transfer(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src);

// ---- The set a device server registers ------------------------------------------------------------------

/// Registers with the APDU layer every handler above and the SubscribeCOV handler of cov_task.h, and drops
/// every COV subscription: the services each device of this node serves. Setting the clock is the caller's:
/// time_sync and utc_time_sync take TimeSynchronization and UTCTimeSynchronization (null: neither is taken).
/// The BACnet server and the test device both register through here, so that they serve the same services.
void handler_register_device_services(unconfirmed_function time_sync, unconfirmed_function utc_time_sync);

// ---- Who-Has and I-Have codecs ----------------------------------------------------------------------------

struct BACnet_Who_Has_Data
	/// The parameters of a Who-Has request: an optional device range and the object, by identifier or by name.
{
	int32_t low_limit;                   /// Lowest device instance asked for, or -1 for every device.
	int32_t high_limit;                  /// Highest device instance asked for, or -1 for every device.
	bool is_object_name;                 /// True when the object is named; false when it is identified.
	BACnet_Object_Id object_id;          /// The object's identifier, when it is identified.
	BACnet_Character_String object_name; /// The object's name, when it is named.
};

/// Reads the parameters of a Who-Has (the octets after the two header octets): both limits or neither, each
/// at most BACNET_MAX_INSTANCE, then the object identifier or the object name. The octets consumed;
/// BACNET_STATUS_ERROR for malformed, incomplete or trailing parameters.
int whohas_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Who_Has_Data* data);

/// Writes an I-Have APDU: the device, the object and its name. The octets written, BACNET_STATUS_ERROR when
/// they do not fit MAX_APDU.
int ihave_encode_apdu(uint8_t* apdu, uint32_t device_id, const BACnet_Object_Id* object_id,
                      const BACnet_Character_String* object_name);

#endif // BACnetStack_net_handlers_INCLUDED
