//
// send.h
//
// The requests this node initiates, built and sent in one call each.
//
// Confirmed requests go to a device found in the address cache (address_bind_request, which also asks for
// the device's I-Am to be kept when it comes) in a transaction of their own (tsm.h): the result is the
// invoke id, or 0 when nothing was sent (the device is not bound, no transaction is free, communication is
// not enabled, the request does not fit the device's largest APDU, or the send failed). The transaction
// retransmits by itself; its end comes to the handlers registered in apdu_layer.h.
//
// Every request goes out from the current device (routed_get_my_address): a request on behalf of a routed
// device carries that device's network and station address as its source.
//
// Unconfirmed requests return the bytes sent, 0 or negative when nothing was sent. While communication is
// not enabled nothing is initiated (dcc.h); only Send_I_Am still answers while initiation alone is disabled,
// as the answer to a Who-Is.
//
// One thread sends (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_send_INCLUDED
#define BACnetStack_net_send_INCLUDED

#include <bacnet-stack/cov.h>
#include <bacnet-stack/datetime.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/application.h>
#include <cstddef>
#include <cstdint>

/// Octets of a buffer that holds any NPDU this node sends: the network header and the largest APDU.
#define MAX_PDU (NPDU_HEADER_MAX + MAX_APDU)

/// The buffer in which handlers build their answers (network header and APDU) before they send them.
extern uint8_t Handler_Transmit_Buffer[MAX_PDU];

/// Broadcasts an I-Am of the current device (its instance and vendor, MAX_APDU, no segmentation) to all
/// networks, its APDU built in buffer (room for MAX_APDU octets). Sent unless communication is disabled.
int Send_I_Am(uint8_t* buffer);

/// Broadcasts a Who-Is to all networks: devices low_limit to high_limit, or every device when a limit is
/// negative.
int Send_WhoIs(int32_t low_limit, int32_t high_limit);

/// Sends a Who-Is to target (an address, a network's broadcast or a global broadcast), with limits as
/// Send_WhoIs.
int Send_WhoIs_To_Network(const BACnet_Device_Address* target, int32_t low_limit, int32_t high_limit);

/// Reads a property (array_index BACNET_ARRAY_ALL for the whole property).
uint8_t Send_Read_Property_Request(uint32_t device_id, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                   BACNET_PROPERTY_ID object_property, uint32_t array_index);

/// Reads the properties of the list of records, building the request in pdu (max_pdu octets, which also
/// limits the request's length).
uint8_t Send_Read_Property_Multiple_Request(uint8_t* pdu, size_t max_pdu, uint32_t device_id,
                                            const BACnet_Read_Access_Data* read_access_data);

/// Reads a range of a list property as the record's RequestType, range and Count say.
uint8_t Send_ReadRange_Request(uint32_t device_id, const BACnet_Read_Range_Data* read_access_data);

/// Writes a property: the value (null for none; further primitives chained through next) at priority (1 to
/// 16, or BACNET_NO_PRIORITY for none) and array_index (BACNET_ARRAY_ALL for the whole property).
uint8_t Send_Write_Property_Request(uint32_t device_id, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                    BACNET_PROPERTY_ID object_property, const BACnet_Application_Data_Value* value,
                                    uint8_t priority, uint32_t array_index);

/// Subscribes to (or cancels a subscription to) the changes of value of an object.
uint8_t Send_COV_Subscribe(uint32_t device_id, const BACnet_Subscribe_COV_Data* cov_data);

/// Subscribes to (or cancels a subscription to) the changes of one property of an object, with the COV
/// increment where the record gives one.
uint8_t Send_COV_Subscribe_Property(uint32_t device_id, const BACnet_Subscribe_COV_Data* cov_data);

/// Sends an UnconfirmedCOVNotification to dest (null: a broadcast to all networks).
int Send_UCOV_Notify(const BACnet_COV_Data* cov_data, const BACnet_Device_Address* dest);

/// Sends a TimeSynchronization request with the local date and time to dest (null: a broadcast to all
/// networks).
int Send_TimeSync_Remote(const BACnet_Device_Address* dest, const BACnet_Date* date, const BACnet_Time* time);

/// Sends a UTCTimeSynchronization request with the UTC date and time to dest (null: a broadcast to all
/// networks).
int Send_TimeSyncUTC_Remote(const BACnet_Device_Address* dest, const BACnet_Date* date, const BACnet_Time* time);

#endif // BACnetStack_net_send_INCLUDED
