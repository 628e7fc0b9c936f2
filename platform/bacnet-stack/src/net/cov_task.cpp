//
// cov_task.cpp
//
// The COV subscriptions of the devices the gateway serves and the notifications to their subscribers.
//

#include "net/CovTransactions.h"
#include "net/HandlerReply.h"
#include "net/ListRange.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/cov.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <algorithm>
#include <array>
#include <vector>

using namespace BACnetStackNet;

namespace
{

struct Subscription
	/// One subscriber process's subscription to one object of one served device.
{
	bool valid;
	BACnet_Device_Address subscriber; /// Where notifications go: the address the SubscribeCOV came from.
	uint32_t process;                 /// The subscriber's process identifier.
	uint32_t device;                  /// Instance of the served device the object belongs to.
	BACnet_Object_Id object;          /// The monitored object.
	bool confirmed;                   /// Notifications go as ConfirmedCOVNotification.
	uint32_t lifetime;                /// Seconds the subscription was given; 0 for ever.
	uint32_t remaining;               /// Seconds left of a subscription with a lifetime.
	bool pending;                     /// A confirmed notification waits for a transaction it may take.
};

std::array<Subscription, MAX_COV_SUBSCRIPTIONS> subscriptions{};

struct NotificationTransaction
	/// A confirmed notification whose transaction has not ended: its invoke id and where it went.
{
	uint8_t invokeId;
	BACnet_Device_Address subscriber;
};

/// The confirmed notifications in flight; the failed ones are released here.
std::vector<NotificationTransaction> notificationTransactions;

/// Forgets the notifications whose transactions ended: answered ones (their ids are free again) and failed
/// ones, which are released.
void releaseEndedTransactions()
{
	auto ended = std::remove_if(notificationTransactions.begin(), notificationTransactions.end(),
	                            [](const NotificationTransaction& transaction) {
		                            if (tsm_invoke_id_failed(transaction.invokeId))
		                            {
			                            tsm_free_invoke_id(transaction.invokeId);
			                            return true;
		                            }
		                            return tsm_invoke_id_free(transaction.invokeId);
	                            });
	notificationTransactions.erase(ended, notificationTransactions.end());
}

/// True when a confirmed notification to that subscriber may take a transaction now: the subscriber's address
/// has fewer than its share in flight, and more transactions are idle than are kept for other requests.
bool mayBeginNotification(const BACnet_Device_Address& subscriber)
{
	const auto toSubscriber =
	    std::count_if(notificationTransactions.begin(), notificationTransactions.end(),
	                  [&](const NotificationTransaction& transaction) {
		                  return address_match(&transaction.subscriber, &subscriber);
	                  });
	return toSubscriber < MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER && tsm_transaction_idle_count() > COV_TSM_RESERVE;
}

bool sameSubscription(const Subscription& subscription, const BACnet_Device_Address* subscriber, uint32_t process,
                      uint32_t device, const BACnet_Object_Id& object)
{
	return subscription.valid && subscription.process == process && subscription.device == device &&
	       subscription.object.type == object.type && subscription.object.instance == object.instance &&
	       address_match(&subscription.subscriber, subscriber);
}

/// Sends one notification of the changed values to every subscription of the object that `wanted` accepts.
/// The values are read once, with the object's device current; nothing is sent when they cannot be read.
template <typename Wanted>
void notify(uint32_t device, const BACnet_Object_Id& object, Wanted wanted)
{
	const bool anyone = std::any_of(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) {
		return s.valid && s.device == device && s.object.type == object.type &&
		       s.object.instance == object.instance && wanted(s);
	});
	if (!anyone)
		return;
	// Without values there is nothing to tell, now or later.
	const auto nothingToTell = [&] {
		for (Subscription& s : subscriptions)
			if (s.valid && s.device == device && s.object.type == object.type && s.object.instance == object.instance &&
			    wanted(s))
				s.pending = false;
	};
	if (Routed_Device_Set_Current_Device(device) < 0)
		return nothingToTell();

	std::array<BACnet_Property_Value, MAX_COV_PROPERTIES> values{};
	for (size_t i = 0; i + 1 < values.size(); ++i)
		values[i].next = &values[i + 1];
	const BACNET_OBJECT_TYPE type = static_cast<BACNET_OBJECT_TYPE>(object.type);
	if (!Device_Encode_Value_List(type, object.instance, values.data(), MAX_COV_PROPERTIES))
		return nothingToTell();

	BACnet_COV_Data data{};
	data.initiatingDeviceIdentifier = device;
	data.monitoredObjectIdentifier = object;
	data.listOfValues = values.data();
	releaseEndedTransactions();
	for (Subscription& subscription : subscriptions)
	{
		if (!subscription.valid || subscription.device != device || subscription.object.type != object.type ||
		    subscription.object.instance != object.instance || !wanted(subscription))
			continue;
		data.subscriberProcessIdentifier = subscription.process;
		data.timeRemaining = subscription.lifetime == 0 ? 0 : subscription.remaining;
		if (!subscription.confirmed)
		{
			Send_UCOV_Notify(&data, &subscription.subscriber);
			continue;
		}
		// Deferred, not lost: the values of the moment go out once the subscriber may take a transaction.
		subscription.pending = !mayBeginNotification(subscription.subscriber);
		if (subscription.pending)
			continue;
		uint8_t apdu[MAX_APDU];
		const int length = ccov_notify_encode_apdu(apdu, 0, &data);
		if (length <= 0)
			continue;
		const uint8_t invokeId = tsm_send_confirmed_apdu(&subscription.subscriber, apdu, static_cast<unsigned>(length));
		if (invokeId != 0)
			notificationTransactions.push_back({invokeId, subscription.subscriber});
	}
}

/// Sends the deferred confirmed notifications that may take a transaction now, object by object.
void sendPendingNotifications()
{
	for (const Subscription& subscription : subscriptions)
	{
		// One notification serves every pending subscription of its object that may go now; those that may
		// not stay marked, and are passed over here without reading the object again.
		if (subscription.valid && subscription.pending && mayBeginNotification(subscription.subscriber))
			notify(subscription.device, subscription.object, [](const Subscription& s) { return s.pending; });
	}
}

/// BACnetCOVSubscription (clause 21): recipient process, monitored property, kind of notifications, time left.
int encodeSubscription(uint8_t* apdu, const Subscription& subscription)
{
	auto at = [apdu](int length) { return apdu ? apdu + length : nullptr; };
	const BACnet_Device_Address& address = subscription.subscriber;
	BACnet_Octet_String mac{};
	if (address.net == 0)
		octetstring_init(&mac, address.mac, address.mac_len);
	else
		octetstring_init(&mac, address.adr, address.adr_len);

	int length = encode_opening_tag(at(0), 0);                     // recipient: BACnetRecipientProcess
	length += encode_opening_tag(at(length), 0);                   //   recipient: BACnetRecipient
	length += encode_opening_tag(at(length), 1);                   //     address: BACnetAddress
	length += encode_application_unsigned(at(length), address.net);
	length += encode_application_octet_string(at(length), &mac);
	length += encode_closing_tag(at(length), 1);
	length += encode_closing_tag(at(length), 0);
	length += encode_context_unsigned(at(length), 1, subscription.process); // processIdentifier
	length += encode_closing_tag(at(length), 0);
	length += encode_opening_tag(at(length), 1); // monitoredPropertyReference
	length += encode_context_object_id(at(length), 0, subscription.object.type, subscription.object.instance);
	length += encode_context_enumerated(at(length), 1, PROP_PRESENT_VALUE);
	length += encode_closing_tag(at(length), 1);
	length += encode_context_boolean(at(length), 2, subscription.confirmed);
	length += encode_context_unsigned(at(length), 3, subscription.lifetime == 0 ? 0 : subscription.remaining);
	return length;
}

} // namespace

namespace BACnetStackNet
{

void covTransactionEnded(uint8_t invoke_id)
{
	const auto ended = std::find_if(notificationTransactions.begin(), notificationTransactions.end(),
	                                [invoke_id](const NotificationTransaction& transaction) {
		                                return transaction.invokeId == invoke_id;
	                                });
	if (ended == notificationTransactions.end())
		return;
	notificationTransactions.erase(ended);
	sendPendingNotifications();
}

} // namespace BACnetStackNet

void handler_cov_init(void)
{
	subscriptions.fill(Subscription{});
	for (const NotificationTransaction& transaction : notificationTransactions)
		tsm_free_invoke_id(transaction.invokeId);
	notificationTransactions.clear();
}

void handler_cov_subscribe(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                           BACnet_Confirmed_Service_Data* service_data)
{
	BACnet_Subscribe_COV_Data request{};
	const int decoded = cov_subscribe_decode_service_request(service_request, service_len, &request);
	if (decoded < 0)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	const BACnet_Object_Id object = request.monitoredObjectIdentifier;
	const BACNET_OBJECT_TYPE type = static_cast<BACNET_OBJECT_TYPE>(object.type);
	if (!Device_Valid_Object_Id(type, object.instance))
	{
		sendError(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT);
		return;
	}
	if (!Device_Value_List_Supported(type, object.instance))
	{
		sendError(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV, ERROR_CLASS_OBJECT,
		          ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
		return;
	}
	const uint32_t device = Device_Object_Instance_Number();
	const uint32_t process = request.subscriberProcessIdentifier;

	auto existing = std::find_if(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) {
		return sameSubscription(s, src, process, device, object);
	});
	if (request.cancellationRequest)
	{
		// A subscription that is not there (any more) is cancelled all the same (clause 13.14.1.1.4).
		if (existing != subscriptions.end())
			existing->valid = false;
		sendSimpleAck(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV);
		return;
	}
	if (existing == subscriptions.end())
	{
		// One subscriber address holds a share of the table only, so that a single peer cannot take every
		// subscription from the others. This node's own client (its trend logs subscribe to its own objects
		// through its own address) is no peer and is not held to a share.
		BACnet_Device_Address self{};
		bip_get_my_address(&self);
		const auto held = std::count_if(subscriptions.begin(), subscriptions.end(), [src](const Subscription& s) {
			return s.valid && address_match(&s.subscriber, src);
		});
		if (held >= MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER && !address_match(&self, src))
		{
			sendError(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV, ERROR_CLASS_RESOURCES,
			          ERROR_CODE_NO_SPACE_TO_ADD_LIST_ELEMENT);
			return;
		}
		existing = std::find_if(subscriptions.begin(), subscriptions.end(), [](const Subscription& s) { return !s.valid; });
	}
	if (existing == subscriptions.end())
	{
		sendError(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV, ERROR_CLASS_RESOURCES,
		          ERROR_CODE_NO_SPACE_TO_ADD_LIST_ELEMENT);
		return;
	}
	Subscription& subscription = *existing;
	subscription.valid = true;
	subscription.subscriber = *src;
	subscription.process = process;
	subscription.device = device;
	subscription.object = object;
	subscription.confirmed = request.issueConfirmedNotifications;
	subscription.lifetime = request.lifetime;
	subscription.remaining = request.lifetime;
	subscription.pending = false;
	sendSimpleAck(src, service_data, SERVICE_CONFIRMED_SUBSCRIBE_COV);

	// The first notification tells the new subscriber the values as they are now (clause 13.1.2).
	const Subscription* first = &subscription;
	notify(device, object, [first](const Subscription& s) { return &s == first; });
}

void handler_cov_timer_seconds(uint32_t elapsed_seconds)
{
	for (Subscription& subscription : subscriptions)
	{
		if (!subscription.valid || subscription.lifetime == 0)
			continue;
		if (subscription.remaining <= elapsed_seconds)
			subscription.valid = false;
		else
			subscription.remaining -= elapsed_seconds;
	}
	releaseEndedTransactions();
	sendPendingNotifications();
}

void interrupt_cov_task(uint32_t device_instance, BACNET_OBJECT_TYPE object_type, uint32_t object_instance, unsigned)
{
	BACnet_Object_Id object{};
	object.type = static_cast<uint16_t>(object_type);
	object.instance = object_instance;
	notify(device_instance, object, [](const Subscription&) { return true; });
}

int handler_cov_encode_subscriptions(uint8_t* apdu, int max_apdu)
{
	const uint32_t device = Device_Object_Instance_Number();
	int length = 0;
	for (const Subscription& subscription : subscriptions)
	{
		if (!subscription.valid || subscription.device != device)
			continue;
		const int entry = encodeSubscription(nullptr, subscription);
		if (length + entry > max_apdu)
			break;
		length += encodeSubscription(apdu ? apdu + length : nullptr, subscription);
	}
	return length;
}

int rr_cov_subscriptions_encode(uint8_t* apdu, BACnet_Read_Range_Data* pRequest)
{
	if (!pRequest)
		return BACNET_STATUS_ERROR;
	// The list as Active_COV_Subscriptions reads it: the valid subscriptions of the current device, in order.
	const uint32_t device = Device_Object_Instance_Number();
	std::vector<const Subscription*> items;
	for (const Subscription& subscription : subscriptions)
	{
		if (subscription.valid && subscription.device == device)
			items.push_back(&subscription);
	}
	return BACnetStackNet::encodeListRange(apdu, pRequest, static_cast<uint32_t>(items.size()),
		[&](uint32_t position, uint8_t* at) { return encodeSubscription(at, *items[position - 1]); });
}
