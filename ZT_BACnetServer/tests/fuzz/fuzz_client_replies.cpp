//
// fuzz_client_replies.cpp
//
// libFuzzer target for the BACnet client engine's reply paths, as the stack hands them over: a fresh engine
// sends one request of each kind to a bound device (ReadProperty, ReadPropertyMultiple, ReadRange by position
// and by time, WriteProperty, SubscribeCOV), then one APDU from that device reaches the stack's dispatcher.
//
// Input: octet 0 picks the request the APDU answers (modulo the kinds); when the APDU is an answer (simple or
// complex acknowledgement, Error, Reject, Abort) its invoke id is set to that request's, so that the matching
// paths are reached and not only the look-up that fails. The rest is the APDU: any acknowledgement, error,
// Reject, Abort, or a confirmed or unconfirmed COV notification for the subscription the engine holds.
//
// Promises: no request is answered twice, and every request is either answered or still outstanding.
// The stack's sends are swallowed by its hooks; no socket is opened.
//

#include "ZT_BACnetServer/Client/KemBACnetClient.h"

#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_Utility/Notification.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

using namespace ZT::BACnet::Client;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Notification;

namespace
{

Poco::NotificationQueue covQueue;
const unsigned int DEVICE = 5000;
const std::uint32_t PROCESS = 7;
const std::uint8_t DEVICE_MAC[6] = {127, 0, 0, 1, 0xBB, 0x80};

int swallow(int, const unsigned char*, int length, int, const struct sockaddr*, int)
{
	return length;
}

int nothing(int, unsigned char*, int, int, struct sockaddr*, unsigned int*)
{
	return 0;
}

int never(int, fd_set*, fd_set*, fd_set*, struct timeval*)
{
	return 0;
}

int keepAddress(uint32_t, BACnet_Device_Address*)
{
	return 0;
}

BACnet_Device_Address deviceAddress()
{
	BACnet_Device_Address address{};
	address.mac_len = 6;
	std::memcpy(address.mac, DEVICE_MAC, 6);
	return address;
}

void require(bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf(stderr, "broken promise: %s\n", what);
	std::abort();
}

DataPropertyKey key(BACNET_OBJECT_TYPE type, unsigned int instance, BACNET_PROPERTY_ID property)
{
	return DataPropertyKey(DEVICE, type, instance, property, -1);
}

/// One request of each kind the engine sends, answering to queue.
std::vector<Poco::AutoPtr<NotificationRequest>> requests(Poco::NotificationQueue* queue)
{
	using ZT::BACnet::Service::ObjectAccess::ReadRange;
	const BACnetDeviceObjectReference requester;
	std::vector<Poco::AutoPtr<NotificationRequest>> all;
	all.emplace_back(new NotificationRequestRP(key(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE), queue, nullptr, requester));
	NotificationRequestRPM::Parameter object(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 1));
	object.properties = {DataPropertyRef(PROP_PRESENT_VALUE, -1), DataPropertyRef(PROP_OBJECT_NAME, -1)};
	all.emplace_back(new NotificationRequestRPM(DEVICE, {object}, queue, nullptr, requester));
	all.emplace_back(new NotificationRequestRR(key(OBJECT_TRENDLOG, 1, PROP_LOG_BUFFER), ReadRange::Range(RR_BY_POSITION, 1, 5),
		queue, nullptr, requester));
	ZT::BACnet::DataType::BACnetDateTime since;
	since.setString2("2024-06-01 12:00:00.00");
	all.emplace_back(new NotificationRequestRR(key(OBJECT_TRENDLOG, 1, PROP_LOG_BUFFER), ReadRange::Range(since, -3),
		queue, nullptr, requester));
	ZT::BACnet::ValueContainer value;
	value.setReal(1.5f);
	all.emplace_back(new NotificationRequestWP(key(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE), 8, value, queue, nullptr, requester));
	NotificationRequestSubscribeCOV::Parameters parameters;
	parameters.subscriberProcessIdentifier = PROCESS;
	parameters.issueConfirmedNotifications = true;
	parameters.lifetime = 60;
	all.emplace_back(new NotificationRequestSubscribeCOV(key(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE), parameters, queue,
		nullptr, requester));
	return all;
}

bool isAnswer(std::uint8_t pduType)
{
	switch (pduType & 0xF0)
	{
	case PDU_TYPE_SIMPLE_ACK:
	case PDU_TYPE_COMPLEX_ACK:
	case PDU_TYPE_ERROR:
	case PDU_TYPE_REJECT:
	case PDU_TYPE_ABORT:
		return true;
	default:
		return false;
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// The engine and the data model write console lines for what they drop: not findings.
	static std::ostringstream silenced;
	std::cout.rdbuf(silenced.rdbuf());
	std::cerr.rdbuf(silenced.rdbuf());
	// Values are typed by the property catalogue of a database revised from db/dbRevisions.sql.
	static ZT::Test::TestDatabase database;
	BIP_Hooks hooks{swallow, nothing, never, keepAddress, nullptr, nullptr};
	bip_set_hooks(&hooks);
	bip_cleanup();
	bip_set_addr(0x0100007F); // 127.0.0.1 as it travels
	bip_set_broadcast_addr(0xFFFFFF7F);
	bip_set_port(0xC0BA);
	// The subscription the notifications may name, broadcasts of process 0 included.
	KemBACnetClient::registerCOVSubscription(PROCESS, &covQueue, BACnetDeviceObjectReference(),
		KemBACnetClient::DataCOVSubscriberProcess::DataSubscription(key(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE), 3600), false);
	KemBACnetClient::enableCOVBroadcasts(&covQueue);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size < 2 || size > MAX_APDU + 1)
		return 0;
	apdu_init(0);
	address_init();
	BACnet_Device_Address device = deviceAddress();
	address_add_static(DEVICE, MAX_APDU, &device);

	Poco::NotificationQueue replies;
	std::vector<Poco::AutoPtr<NotificationRequest>> sent = requests(&replies);
	std::vector<std::uint8_t> apdu(data + 1, data + size);
	{
		KemBACnetClient engine(false, nullptr);
		for (Poco::AutoPtr<NotificationRequest>& request: sent)
			engine.dispatch(request.get());
		require(KemBACnetClient::outstandingRequests() == sent.size(), "every request is sent and outstanding");
		// The stack hands out invoke ids 1, 2, ... after its start, in the order of sending.
		if (apdu.size() >= 2 && isAnswer(apdu[0]))
			apdu[1] = static_cast<std::uint8_t>(1 + data[0] % sent.size());
		try
		{
			apdu_handler(&device, apdu.data(), static_cast<std::uint16_t>(apdu.size()));
		}
		catch (const Poco::Exception&)
		{
			// The server loop catches what a handler throws and goes on.
		}
		std::set<int> answered;
		for (Poco::AutoPtr<Poco::Notification> reply(replies.dequeueNotification()); !reply.isNull(); reply = replies.dequeueNotification())
		{
			const auto* pAnswer = dynamic_cast<const Notification*>(reply.get());
			require(pAnswer != nullptr, "answers are notifications of the system");
			require(answered.insert(pAnswer->id).second, "no request is answered twice");
		}
		require(answered.size() + KemBACnetClient::outstandingRequests() == sent.size(),
			"every request is answered or still outstanding");
	}
	covQueue.clear();
	tsm_init();
	return 0;
}
