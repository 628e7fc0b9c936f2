//
// fuzz_receive.cpp
//
// The receive path of the stateful half, as the server loop drives it: a datagram taken by bvlc_receive, the
// gateway's routing_npdu_handler (or the plain npdu_handler), the APDU layer and every handler the server and
// the client engine register, on the devices of the test device table (which defines the callbacks the
// library calls by name; the server's handler set comes from the layer, handler_register_device_services). Nothing may
// crash, leak or trip a sanitizer, whatever the datagram holds.
//
// The first input octet chooses the setting; the rest is the datagram:
//   bit 0  requests of this node wait for their answers from the sender: ReadProperty (invoke id 1),
//          ReadPropertyMultiple (2), ReadRange (3), WriteProperty (4) and SubscribeCOV (5), so that
//          acknowledgements, errors, rejects and aborts meet a transaction;
//   bit 1  the rest is a bare APDU from a routing bus (apdu_handler with a zeroed source, replies to
//          routedRequestResponse) instead of a datagram;
//   bit 2  COV subscriptions of the sender exist before the datagram comes, and the objects' values change
//          afterwards (notifications go out);
//   bit 3  the datagram goes to the plain npdu_handler of a node that routes nothing;
//   bit 4  with bit 2, the sender's subscriptions ask for confirmed notifications, more of them than one
//          subscriber may have in flight (the rest wait; answers and time let them go).
// No socket is opened: the hooks hand the datagram in and swallow what the stack sends.
//

#include "TestDeviceTable.h"

#include <bacnet-stack/net.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <vector>

using BACnetStackNetTest::TestDeviceTable;

namespace
{

const uint8_t SENDER[6] = {192, 168, 7, 7, 0xBA, 0xC0};

const uint8_t* pending = nullptr;
size_t pendingSize = 0;

int swallow(int, const unsigned char*, int length, int, const sockaddr*, int)
{
	return length;
}

int handIn(int, unsigned char* buffer, int size, int, sockaddr* source, unsigned int* sourceLength)
{
	if (!pending)
		return 0;
	const size_t copied = pendingSize < static_cast<size_t>(size) ? pendingSize : static_cast<size_t>(size);
	std::memcpy(buffer, pending, copied);
	pending = nullptr;
	if (source)
	{
		sockaddr_in sin{};
		sin.sin_family = AF_INET;
		std::memcpy(&sin.sin_addr.s_addr, SENDER, 4);
		std::memcpy(&sin.sin_port, SENDER + 4, 2);
		std::memcpy(source, &sin, sizeof(sin));
	}
	if (sourceLength)
		*sourceLength = sizeof(sockaddr_in);
	return static_cast<int>(copied);
}

int ready(int, fd_set*, fd_set*, fd_set*, timeval*)
{
	return pending ? 1 : 0;
}

int keepAddress(uint32_t, BACnet_Device_Address*)
{
	return 1;
}

// The client side's answers, decoded as the client engine decodes them and released.
void freeValues(BACnet_Application_Data_Value* value)
{
	while (value)
	{
		BACnet_Application_Data_Value* next = value->next;
		std::free(value);
		value = next;
	}
}

void readPropertyAck(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*,
                     BACnet_Confirmed_Service_ACK_Data*)
{
	BACnet_Read_Access_Data data{};
	rp_ack_fully_decode_service_request(service_request, service_len, &data);
	for (BACnet_Property_Reference* reference = data.listOfProperties; reference;)
	{
		freeValues(reference->value);
		BACnet_Property_Reference* next = reference->next;
		std::free(reference);
		reference = next;
	}
}

void readPropertyMultipleAck(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*,
                             BACnet_Confirmed_Service_ACK_Data*)
{
	BACnet_Read_Access_Data first{};
	rpm_ack_decode_service_request(service_request, service_len, &first);
	rpm_ack_free_all(&first);
}

void readRangeAck(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*,
                  BACnet_Confirmed_Service_ACK_Data*)
{
	BACnet_Read_Range_Data data{};
	if (rr_ack_decode_service_request(service_request, service_len, &data) < 0)
		return;
	// The items are read one application value after the other, as the client's log records are.
	for (int at = 0; at < data.application_data_len;)
	{
		BACnet_Application_Data_Value value{};
		const int length = bacapp_decode_application_data(data.application_data + at,
		                                                  static_cast<uint32_t>(data.application_data_len - at), &value);
		if (length <= 0)
			break;
		at += length;
	}
}

/// A COV notification's values, into linked slots as the client decodes them.
struct CovSlots
{
	CovSlots()
	{
		for (size_t i = 0; i + 1 < sizeof(slots) / sizeof(slots[0]); ++i)
			slots[i].next = &slots[i + 1];
		data.listOfValues = slots;
	}

	BACnet_Property_Value slots[10]{};
	BACnet_COV_Data data{};
};

void unconfirmedCovNotification(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*)
{
	CovSlots notification;
	cov_notify_decode_service_request(service_request, service_len, &notification.data);
}

void confirmedCovNotification(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                              BACnet_Confirmed_Service_Data* service_data)
{
	CovSlots notification;
	if (cov_notify_decode_service_request(service_request, service_len, &notification.data) < 0)
		return;
	uint8_t apdu[3];
	const int length = encode_simple_ack(apdu, service_data->invoke_id, SERVICE_CONFIRMED_COV_NOTIFICATION);
	apdu_send_reply(src, apdu, static_cast<unsigned>(length), service_data->priority);
}

// The server's time synchronisation: the date and time taken as the clock would be set.
void timeSynchronization(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*)
{
	BACnet_Date date{};
	BACnet_Time time{};
	if (timesync_decode_service_request(service_request, service_len, &date, &time) < 0)
		return;
	BACnet_DateTime stamp{};
	datetime_set(&stamp, &date, &time);
}

void ignoreSimpleAck(BACnet_Device_Address*, uint8_t)
{
}

void ignoreError(BACnet_Device_Address*, uint8_t, BACNET_ERROR_CLASS, BACNET_ERROR_CODE)
{
}

void ignoreAbort(BACnet_Device_Address*, uint8_t, uint8_t, bool)
{
}

void ignoreReject(BACnet_Device_Address*, uint8_t, uint8_t)
{
}

BACnet_Device_Address sender()
{
	BACnet_Device_Address address{};
	address.mac_len = 6;
	std::memcpy(address.mac, SENDER, 6);
	return address;
}

// Everything the server binds (and the client's answers), on a fresh state.
void startFresh()
{
	TestDeviceTable::instance().reset();
	apdu_init(0);
	tsm_init();
	address_init();
	dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	apdu_timeout_set(APDU_TIMEOUT_DEFAULT);
	apdu_retries_set(APDU_RETRIES_DEFAULT);

	handler_register_device_services(timeSynchronization, timeSynchronization);

	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, readPropertyAck, 0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROP_MULTIPLE, readPropertyMultipleAck, 0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_RANGE, readRangeAck, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, ignoreSimpleAck, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV, ignoreSimpleAck, 0);
	for (BACNET_CONFIRMED_SERVICE service :
	     {SERVICE_CONFIRMED_READ_PROPERTY, SERVICE_CONFIRMED_READ_PROP_MULTIPLE, SERVICE_CONFIRMED_READ_RANGE,
	      SERVICE_CONFIRMED_WRITE_PROPERTY, SERVICE_CONFIRMED_SUBSCRIBE_COV})
		apdu_set_error_handler(service, ignoreError, 0);
	apdu_set_abort_handler(ignoreAbort, 0);
	apdu_set_reject_handler(ignoreReject, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_COV_NOTIFICATION, unconfirmedCovNotification, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_COV_NOTIFICATION, confirmedCovNotification, 0);
}

// This node's requests to the sender, one of each kind the client engine sends (invoke ids 1 to 5).
void sendClientRequests()
{
	const BACnet_Device_Address from = sender();
	const uint32_t device = TestDeviceTable::ROUTED_DEVICE + 1;
	address_add(device, MAX_APDU, &from);
	Send_Read_Property_Request(device, OBJECT_DEVICE, device, PROP_OBJECT_NAME, BACNET_ARRAY_ALL);

	BACnet_Property_Reference name{};
	name.propertyIdentifier = PROP_OBJECT_NAME;
	name.propertyArrayIndex = BACNET_ARRAY_ALL;
	BACnet_Read_Access_Data access{};
	access.object_type = OBJECT_DEVICE;
	access.object_instance = device;
	access.listOfProperties = &name;
	uint8_t pdu[MAX_PDU];
	Send_Read_Property_Multiple_Request(pdu, sizeof(pdu), device, &access);

	BACnet_Read_Range_Data range{};
	range.object_type = OBJECT_TRENDLOG;
	range.object_instance = 1;
	range.object_property = PROP_LOG_BUFFER;
	range.array_index = BACNET_ARRAY_ALL;
	range.RequestType = RR_BY_POSITION;
	range.Range.RefIndex = 1;
	range.Count = 10;
	Send_ReadRange_Request(device, &range);

	BACnet_Application_Data_Value value{};
	value.tag = BACNET_APPLICATION_TAG_REAL;
	value.value.real = 21.5f;
	Send_Write_Property_Request(device, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, &value, 8, BACNET_ARRAY_ALL);

	BACnet_Subscribe_COV_Data subscription{};
	subscription.subscriberProcessIdentifier = 1;
	subscription.monitoredObjectIdentifier = {OBJECT_ANALOG_INPUT, 1};
	subscription.issueConfirmedNotifications = false;
	subscription.lifetime = 60;
	Send_COV_Subscribe(device, &subscription);
}

// SubscribeCOV requests of the sender: the Analog Input alone, unconfirmed; or, confirmed, the Analog Input, the
// Analog Value and Analog Inputs enough to hold more notifications than one subscriber may have in flight.
void subscribeSender(bool confirmed)
{
	TestDeviceTable& table = TestDeviceTable::instance();
	std::vector<BACnet_Object_Id> objects = {{OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR}};
	if (confirmed)
	{
		table.addAnalogInputs(TestDeviceTable::GATEWAY_DEVICE, MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER, true);
		objects.push_back({OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT});
		for (uint32_t instance = 100; instance < 100 + MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER; ++instance)
			objects.push_back({OBJECT_ANALOG_INPUT, instance});
	}
	uint8_t invokeId = 200;
	for (const BACnet_Object_Id& object : objects)
	{
		BACnet_Subscribe_COV_Data data{};
		data.subscriberProcessIdentifier = 1;
		data.monitoredObjectIdentifier = object;
		data.issueConfirmedNotifications = confirmed;
		data.lifetime = 60;
		uint8_t apdu[MAX_APDU];
		const int length = cov_subscribe_encode_apdu(apdu, invokeId++, &data);
		BACnet_Confirmed_Service_Data header{};
		header.max_resp = MAX_APDU;
		header.invoke_id = apdu[2];
		BACnet_Device_Address subscriber = sender();
		handler_cov_subscribe(apdu + 4, static_cast<uint16_t>(length - 4), &subscriber, &header);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	BIP_Hooks hooks{swallow, handIn, ready, keepAddress, nullptr, nullptr};
	bip_set_hooks(&hooks);
	bip_cleanup();
	bip_set_addr(0x0100007F); // 127.0.0.1 as it travels
	bip_set_broadcast_addr(0xFFFFFF7F);
	bip_set_port(0xC0BA);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || size > BIP_MPDU_MAX + 1)
		return 0;
	const uint8_t setting = data[0];
	startFresh();
	TestDeviceTable& table = TestDeviceTable::instance();

	if (setting & 0x01)
		sendClientRequests();
	if (setting & 0x04)
		subscribeSender((setting & 0x10) != 0);

	uint8_t buffer[BIP_MPDU_MAX];
	std::memcpy(buffer, data + 1, size - 1);
	if (setting & 0x02)
	{
		table.setRoutedRequest(true);
		BACnet_Device_Address zeroed{};
		apdu_handler(&zeroed, buffer, static_cast<uint16_t>(size - 1), MESSAGE_PRIORITY_NORMAL);
		table.setRoutedRequest(false);
		table.takeRoutedResponses();
	}
	else
	{
		pending = buffer;
		pendingSize = size - 1;
		uint8_t npdu[BIP_MPDU_MAX];
		BACnet_Device_Address src{};
		const uint16_t length = bvlc_receive(&src, npdu, sizeof(npdu), 0);
		pending = nullptr;
		if (length && (setting & 0x08))
			npdu_handler(&src, npdu, length);
		else if (length)
			routing_npdu_handler(&src, table.dnetList(), npdu, length);
	}

	if (setting & 0x04)
	{
		table.setPresentValue({TestDeviceTable::GATEWAY_DEVICE, OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR},
		                      99.0f);
		for (uint32_t instance = 100; instance < 100 + MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER; ++instance)
			table.setPresentValue({TestDeviceTable::GATEWAY_DEVICE, OBJECT_ANALOG_INPUT, instance}, 1.0f);
		table.serveCovTriggers();
	}
	// Time passes: transactions time out and fail, subscriptions run out.
	for (int pass = 0; pass <= APDU_RETRIES_DEFAULT; ++pass)
		tsm_timer_milliseconds(APDU_TIMEOUT_DEFAULT);
	handler_cov_timer_seconds(1);
	handler_cov_timer_seconds(120);
	dcc_timer_seconds(24 * 60 * 60);
	return 0;
}
