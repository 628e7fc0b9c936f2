//
// fuzz_receive.cpp
//
// The receive path of the stateful half, as the server loop drives it: a datagram taken by bvlc_receive, the
// gateway's routing_npdu_handler, the APDU layer and the server's handlers, on the devices of the test device
// table (which defines the callbacks the library calls by name). Nothing may crash, leak or trip a sanitizer,
// whatever the datagram holds.
//
// The first input octet chooses the setting; the rest is the datagram:
//   bit 0  a ReadProperty of this node waits for its answer from the sender (acknowledgements, errors,
//          rejects and aborts then meet a transaction);
//   bit 1  the rest is a bare APDU from a routing bus (apdu_handler with a zeroed source, replies to
//          routedRequestResponse) instead of a datagram;
//   bit 2  a COV subscription of the sender exists before the datagram comes, and the objects' values
//          change afterwards (notifications go out).
// No socket is opened: the hooks hand the datagram in and swallow what the stack sends.
//

#include "TestDeviceTable.h"

#include <bacnet-stack/net.h>
#include <cstdlib>
#include <netinet/in.h>
#include <cstring>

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

// The client side's answers: decoded as the client would, then released.
void readPropertyAck(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*,
                     BACnet_Confirmed_Service_ACK_Data*)
{
	BACnet_Read_Access_Data data{};
	rp_ack_fully_decode_service_request(service_request, service_len, &data);
	for (BACnet_Property_Reference* reference = data.listOfProperties; reference;)
	{
		for (BACnet_Application_Data_Value* value = reference->value; value;)
		{
			BACnet_Application_Data_Value* next = value->next;
			std::free(value);
			value = next;
		}
		BACnet_Property_Reference* next = reference->next;
		std::free(reference);
		reference = next;
	}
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
	handler_cov_init();
	dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	apdu_timeout_set(APDU_TIMEOUT_DEFAULT);
	apdu_retries_set(APDU_RETRIES_DEFAULT);

	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, handler_who_is_unicast, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_HAS, handler_who_has, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_PRIVATE_TRANSFER, handler_unconfirmed_private_transfer, 0);
	apdu_set_unrecognized_service_handler_handler(handler_unrecognized_service, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, handler_read_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROP_MULTIPLE, handler_read_property_multiple, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, handler_write_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_RANGE, handler_read_range, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, handler_reinitialize_device, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV, handler_cov_subscribe, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, handler_device_communication_control,
	                           0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, readPropertyAck, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, ignoreSimpleAck, 0);
	apdu_set_error_handler(SERVICE_CONFIRMED_READ_PROPERTY, ignoreError, 0);
	apdu_set_abort_handler(ignoreAbort, 0);
	apdu_set_reject_handler(ignoreReject, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	BIP_Hooks hooks{swallow, handIn, ready, keepAddress};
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
	const BACnet_Device_Address from = sender();

	if (setting & 0x01)
	{
		address_add(TestDeviceTable::ROUTED_DEVICE + 1, MAX_APDU, &from);
		Send_Read_Property_Request(TestDeviceTable::ROUTED_DEVICE + 1, OBJECT_DEVICE, TestDeviceTable::ROUTED_DEVICE + 1,
		                           PROP_OBJECT_NAME, BACNET_ARRAY_ALL);
	}
	if (setting & 0x04)
	{
		// SubscribeCOV of the Analog Input, process 1, unconfirmed, lifetime 60 s.
		uint8_t request[] = {0x09, 0x01, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x29, 0x00, 0x39, 0x3C};
		BACnet_Confirmed_Service_Data header{};
		header.max_resp = MAX_APDU;
		header.invoke_id = 9;
		BACnet_Device_Address subscriber = from;
		handler_cov_subscribe(request, sizeof(request), &subscriber, &header);
	}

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
		if (length)
			routing_npdu_handler(&src, table.dnetList(), npdu, length);
	}

	if (setting & 0x04)
	{
		table.setPresentValue({TestDeviceTable::GATEWAY_DEVICE, OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR},
		                      99.0f);
		table.serveCovTriggers();
	}
	// Time passes: transactions time out and fail, subscriptions run out.
	for (int pass = 0; pass <= APDU_RETRIES_DEFAULT; ++pass)
		tsm_timer_milliseconds(APDU_TIMEOUT_DEFAULT);
	handler_cov_timer_seconds(120);
	dcc_timer_seconds(24 * 60 * 60);
	return 0;
}
