//
// cov_task.h
//
// Change-of-value reporting (clause 13.1): the subscriptions that SubscribeCOV requests make (clause 13.14), the
// notifications sent to their subscribers, and their lifetimes.
//
// A subscription belongs to one object of one device the gateway serves (the current device when the request
// came) and is known by its subscriber's address, its process identifier and the object. It lasts the
// lifetime it was given (0: until cancelled), counted down by handler_cov_timer_seconds; a new SubscribeCOV
// for the same subscription renews it. Right after it is acknowledged the subscriber gets a first
// notification with the object's current values; afterwards it gets one whenever the server reports a change
// of the object with interrupt_cov_task. Notifications go confirmed or unconfirmed as the subscriber asked;
// confirmed ones travel in transactions of their own (tsm.h) and are not sent again once their transaction
// has failed. While initiation is disabled (dcc.h) no notification goes out.
//
// Confirmed notifications share the transactions with every other request this node sends, and a subscriber
// that never answers holds each of its transactions until its retransmissions run out. So they take
// transactions within two bounds: at most MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER in flight to one subscriber
// address (all its subscriptions together), and none of the last COV_TSM_RESERVE idle transactions, which stay
// for the node's own client requests. A confirmed notification beyond them is deferred, not dropped: the
// subscription is marked and the notification goes out, with the object's values of that moment, as soon as a
// transaction may be taken: when an answer ends one of the subscriber's notifications, or at the latest with
// handler_cov_timer_seconds (further changes of the object before then are told by that one notification).
// A silent subscriber thus holds at most its share of transactions, and the other subscribers and the
// client requests keep theirs; its deferred notifications go out one share at a time, each time its
// transactions have failed and been released.
//
// The values come from Device_Encode_Value_List, with the object's device made current
// (Routed_Device_Set_Current_Device) so that the notification carries that device's address. An exception
// thrown there passes through to the caller (the server loop); no notification of that change has been sent
// then, and the subscriptions are as they were.
//
// One thread uses the subscriptions (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_cov_task_INCLUDED
#define BACnetStack_net_cov_task_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/readrange.h>
#include <cstdint>

/// Subscriptions held at most; a SubscribeCOV beyond them is refused with (resources,
/// no-space-to-add-list-element).
#define MAX_COV_SUBSCRIPTIONS 128

/// Subscriptions one subscriber address (all its processes together) holds at most; a SubscribeCOV for a new
/// subscription beyond them is refused with (resources, no-space-to-add-list-element), as when the table is
/// full. Renewals and cancellations are always taken, and this node's own address (its own client) has no share.
#define MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER 32

/// Property values a notification carries at most (Present_Value and Status_Flags for the standard objects).
#define MAX_COV_PROPERTIES 2

/// Confirmed notifications in flight to one subscriber address at most. A subscriber that answers gets the
/// next ones as its answers come; one that never answers holds this many transactions, each for as long as
/// its retransmissions last.
#define MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER 4

/// Idle transactions (of MAX_TSM_TRANSACTIONS) that confirmed notifications never take: they stay for the
/// node's own client requests, however many subscribers fail to answer.
#define COV_TSM_RESERVE 16

/// Drops every subscription.
void handler_cov_init(void);

/// SubscribeCOV (clause 13.14): adds, renews or cancels the subscription of the sender for an object of the
/// current device. Refused with (object, unknown-object) for an object the device does not have and with
/// (object, optional-functionality-not-supported) for one that reports no changes of value
/// (Device_Value_List_Supported). A cancellation of a subscription that does not exist is acknowledged all
/// the same. A new subscription beyond the subscriber's share (MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER) or the table
/// (MAX_COV_SUBSCRIPTIONS) is refused with (resources, no-space-to-add-list-element). A subscription made or
/// renewed gets its first notification right after the acknowledgement.
void handler_cov_subscribe(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                           BACnet_Confirmed_Service_Data* service_data);

/// Advances the subscriptions' time by that many seconds: subscriptions whose lifetime ran out are dropped,
/// the transactions of confirmed notifications that failed are released, and the deferred confirmed
/// notifications that may now take a transaction are sent.
void handler_cov_timer_seconds(uint32_t elapsed_seconds);

/// Notifies every subscriber of that object of that device now, with the object's current values. No flags
/// are defined: callers pass 0.
void interrupt_cov_task(uint32_t device_instance, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                        unsigned flags);

/// Writes the subscriptions to objects of the current device as Active_COV_Subscriptions reads (clause
/// 12.11.39: a list of BACnetCOVSubscription), as many whole entries as fit in max_apdu octets. The octets
/// written.
int handler_cov_encode_subscriptions(uint8_t* apdu, int max_apdu);

/// Answers a ReadRange of Active_COV_Subscriptions: by position or the whole list, the entries in the range as
/// handler_cov_encode_subscriptions writes them, with ItemCount, FirstSequence 0 and ResultFlags set, at most
/// what fits in MAX_APDU less the request's Overhead. The octets written; BACNET_STATUS_ERROR with the error in
/// the record for a request by sequence number or time (the list has neither) or a Count of 0.
int rr_cov_subscriptions_encode(uint8_t* apdu, BACnet_Read_Range_Data* pRequest);

#endif // BACnetStack_net_cov_task_INCLUDED
