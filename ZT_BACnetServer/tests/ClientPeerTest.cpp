// The BACnet client end to end: a real server loop with its client on a loopback B/IP socket, a database revised
// from db/dbRevisions.sql, and a remote device served by @bacnet-js/client (tests/peers/bacnet-js-client-device.js).

#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_BACnetServer/KemBACnetServer.h"

#include "NodePeer.h"
#include "TestSupport.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/net/apdu_layer.h>

#include <Poco/Clock.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZT::BACnet::Client;
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Server::KemBACnetServer;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

const unsigned int OWN_DEVICE = 4711;
const unsigned int PEER_DEVICE = 5000;
const long WAIT_MS = 10000;

int freePort()
{
	const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	socklen_t length = sizeof(address);
	::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
	::close(fd);
	return ntohs(address.sin_port);
}

/// A helper as the web service or an app would be: the BACnet queue and a response queue of its own.
class Asker: public ServiceHelper
{
public:
	explicit Asker(Poco::NotificationQueue* bacnetQueue): _bacnetQueue(bacnetQueue) {}

	Poco::NotificationQueue* getQueueBACnetClient() const override { return _bacnetQueue; }
	Poco::NotificationQueue* getQueueResponse() const override { return &responses; }

	mutable Poco::NotificationQueue responses;

private:
	Poco::NotificationQueue* _bacnetQueue;
};

DataPropertyKey presentValue(unsigned int device, unsigned int instance)
{
	return DataPropertyKey(device, OBJECT_ANALOG_VALUE, instance, PROP_PRESENT_VALUE, -1);
}

class ClientOnServer: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		_installed = BACnetStackNetTest::NodePeer::install(_installLog);
	}

	void SetUp() override
	{
		ASSERT_TRUE(_installed) << _installLog;
		apdu_timeout_set(1000);
		apdu_retries_set(2);
		port = freePort();
		::setenv("BACNET_IFACE", "lo", 1);
		::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES (1, 1, 8, 4711, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT 1, id_bn_properties_in_object, -1, 'Unit device' FROM bn_properties_in_object WHERE id_bn_object_type=8 AND id_bn_property_type=77;"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT 1, id_bn_properties_in_object, -1, '' FROM bn_properties_in_object WHERE id_bn_object_type=8 AND id_bn_property_type=76;");
	}

	void TearDown() override
	{
		stop();
		apdu_timeout_set(3000);
		apdu_retries_set(3);
	}

	void start(bool clientEnabled)
	{
		const int before = NotificationQueueWorker::startingWorkers();
		server.reset(new KemBACnetServer(1, &queue, clientEnabled, nullptr));
		thread.start(*server);
		for (int i = 0; i < 1000 && NotificationQueueWorker::startingWorkers() > before; ++i)
			Poco::Thread::sleep(10);
	}

	/// Starts the remote device, which announces itself to the server.
	void startPeer()
	{
		peer.reset(new BACnetStackNetTest::NodePeer("bacnet-js-client-device.js", {std::to_string(PEER_DEVICE), std::to_string(port)}));
		std::string line;
		ASSERT_TRUE(peer->readLine(line, 30000)) << "the device did not start";
		ASSERT_EQ(0u, line.rfind("listening ", 0)) << line;
		peerPort = std::stoi(line.substr(10));
	}

	void stop()
	{
		if (!server)
			return;
		queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		EXPECT_TRUE(thread.tryJoin(WAIT_MS));
		server.reset();
	}

	/// The next notification on a response queue, or null.
	static Poco::AutoPtr<NotificationResponseBase> next(Poco::NotificationQueue& responses)
	{
		Poco::AutoPtr<Poco::Notification> pNf(responses.waitDequeueNotification(WAIT_MS));
		return Poco::AutoPtr<NotificationResponseBase>(dynamic_cast<NotificationResponseBase*>(pNf.get()), true);
	}

	ZT::Test::TestDatabase db;
	int port = 0;
	int peerPort = 0;
	Poco::NotificationQueue queue;
	std::unique_ptr<KemBACnetServer> server;
	Poco::Thread thread;
	std::unique_ptr<BACnetStackNetTest::NodePeer> peer;
	static bool _installed;
	static std::string _installLog;
};

bool ClientOnServer::_installed = false;
std::string ClientOnServer::_installLog;

} // namespace

TEST_F(ClientOnServer, ReadsWritesAndReportsTheDevicesFailures)
{
	start(true);
	startPeer();
	Asker asker(&queue);

	ValueContainer value;
	DataError error;
	ASSERT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error), 1);
	EXPECT_FLOAT_EQ(value.getReal(false), 42.5f);
	ValueContainer written;
	written.setReal(55.0f);
	EXPECT_EQ(asker.syncWP(presentValue(PEER_DEVICE, 1), 8, written, &error), 1);
	ASSERT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error), 1);
	EXPECT_FLOAT_EQ(value.getReal(false), 55.0f);

	const struct
	{
		unsigned int instance;
		unsigned int errorClass;
		unsigned int errorCode;
	} failures[] = {
		{9, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT},
		{3, DataError::ERROR_CLASS_REJECT, 9},
		{4, DataError::ERROR_CLASS_ABORT, 4},
		{5, ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER},
	};
	for (const auto& failure: failures)
	{
		DataError got;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, failure.instance), value, &got), 2) << failure.instance;
		EXPECT_EQ(got.errorClass, failure.errorClass) << failure.instance;
		EXPECT_EQ(got.errorCode, failure.errorCode) << failure.instance;
	}

	NotificationRequestRPM::Parameter object(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 1));
	object.properties = {DataPropertyRef(PROP_PRESENT_VALUE, -1), DataPropertyRef(PROP_OBJECT_NAME, -1)};
	std::vector<DataResponseRPM> objects(3, DataResponseRPM(ZT::BACnet::DataType::ObjectIdentifier(0)));
	ASSERT_EQ(asker.syncRPM(PEER_DEVICE, {object}, objects, &error), 1);
	ASSERT_EQ(objects.size(), 1u);
	ASSERT_EQ(objects[0].values.size(), 2u);
	EXPECT_FLOAT_EQ(objects[0].values[0].value.getReal(false), 55.0f);
	EXPECT_EQ(objects[0].values[0].error.errorClass, DataError::ERROR_CLASS_NONE);
	EXPECT_EQ(objects[0].values[1].error.errorCode, ERROR_CODE_UNKNOWN_PROPERTY);

	// Asynchronous answers carry their request's id.
	const std::uint32_t first = asker.asyncRP(presentValue(PEER_DEVICE, 1));
	const std::uint32_t second = asker.asyncRP(presentValue(PEER_DEVICE, 9));
	ASSERT_NE(first, 0u);
	std::map<int, Notification::ACTION> answers;
	for (int i = 0; i < 2; ++i)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull());
		answers[answer->id] = answer->action;
	}
	EXPECT_EQ(answers[static_cast<int>(first)], Notification::RESULT);
	EXPECT_EQ(answers[static_cast<int>(second)], Notification::ERROR);
}

TEST_F(ClientOnServer, ASilentDeviceAndAnUnboundOneEndWithTheCommunicationErrors)
{
	start(true);
	startPeer();
	Asker asker(&queue);
	ValueContainer value;
	DataError error;
	EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 2), value, &error), 2);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(error.errorCode, 126u);
	// Two requests to a device that never binds: each is answered, not only the first.
	const std::uint32_t a = asker.asyncRP(presentValue(6000, 1));
	const std::uint32_t b = asker.asyncRP(presentValue(6000, 2));
	std::set<int> ended;
	for (int i = 0; i < 2; ++i)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull());
		EXPECT_EQ(findResponseError(answer.get()).errorCode, 124u);
		ended.insert(answer->id);
	}
	EXPECT_EQ(ended, (std::set<int>{static_cast<int>(a), static_cast<int>(b)}));
}

TEST_F(ClientOnServer, COVNotificationsReachTheSubscriberAndForgedOnesDoNot)
{
	start(true);
	startPeer();
	Asker asker(&queue);
	NotificationRequestSubscribeCOV::Parameters parameters;
	parameters.subscriberProcessIdentifier = asker.getNewCOVSubscriberProcessIdentifier();
	parameters.issueConfirmedNotifications = true;
	parameters.lifetime = 300;
	DataError error;
	ASSERT_EQ(asker.syncSubscribeCOV(presentValue(PEER_DEVICE, 1), parameters, &error), 1);
	Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
	ASSERT_FALSE(answer.isNull());
	auto* pCov = dynamic_cast<NotificationResponse<DataResponseCOV>*>(answer.get());
	ASSERT_NE(pCov, nullptr);
	EXPECT_EQ(pCov->action, Notification::COV_EVENT);
	EXPECT_EQ(pCov->result.initiatingDeviceInstance, PEER_DEVICE);
	ASSERT_EQ(pCov->result.values.size(), 2u);
	EXPECT_EQ(pCov->result.values[0].property.propertyIdentifier, PROP_PRESENT_VALUE);
	EXPECT_FLOAT_EQ(pCov->result.values[0].value.getReal(false), 42.5f);
	std::string line;
	EXPECT_TRUE(peer->readLine(line, WAIT_MS));
	EXPECT_EQ(line, "cov-ack");

	// The same notification from another host is refused.
	BACnet_Property_Value value{};
	value.propertyIdentifier = PROP_PRESENT_VALUE;
	value.propertyArrayIndex = BACNET_ARRAY_ALL;
	value.value.tag = BACNET_APPLICATION_TAG_REAL;
	value.value.value.real = 99.0f;
	BACnet_COV_Data forged{};
	forged.subscriberProcessIdentifier = parameters.subscriberProcessIdentifier;
	forged.initiatingDeviceIdentifier = PEER_DEVICE;
	forged.monitoredObjectIdentifier.type = OBJECT_ANALOG_VALUE;
	forged.monitoredObjectIdentifier.instance = 1;
	forged.timeRemaining = 100;
	forged.listOfValues = &value;
	std::uint8_t apdu[256];
	const int length = cov_notify_encode_apdu(apdu, &forged);
	std::vector<std::uint8_t> frame = {0x81, 0x0a, 0x00, static_cast<std::uint8_t>(6 + length), 0x01, 0x00};
	frame.insert(frame.end(), apdu, apdu + length);
	const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons(static_cast<std::uint16_t>(port));
	::sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	::close(fd);
	Poco::AutoPtr<Poco::Notification> pForged(asker.responses.waitDequeueNotification(1500));
	EXPECT_TRUE(pForged.isNull());
}

TEST_F(ClientOnServer, TheControllersOwnObjectListIsAnsweredLocally)
{
	start(true);
	Asker asker(&queue);
	ValueContainer value;
	DataError error;
	Poco::Clock clock;
	ASSERT_EQ(asker.syncRP(DataPropertyKey(OWN_DEVICE, OBJECT_DEVICE, OWN_DEVICE, PROP_OBJECT_LIST, -1), value, &error), 1)
		<< error.errorClass << "/" << error.errorCode;
	std::vector<ZT::BACnet::DataApplicationValue> list;
	value.getBACnetPrimitives(list);
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].tag, BACNET_APPLICATION_TAG_OBJECT_ID);
	// A device object that the served device does not have is refused at once, not after the time limit.
	EXPECT_EQ(asker.syncRP(DataPropertyKey(OWN_DEVICE, OBJECT_DEVICE, OWN_DEVICE + 1, PROP_OBJECT_LIST, -1), value, &error), 2);
	EXPECT_EQ(error.errorCode, ERROR_CODE_UNKNOWN_OBJECT);
	EXPECT_LT(clock.elapsed(), static_cast<Poco::Clock::ClockDiff>(asker.timeLimitMs()) * 1000);
}

TEST_F(ClientOnServer, WithoutItsClientTheServerAnswersRequestsWithAnError)
{
	start(false);
	Asker asker(&queue);
	ValueContainer value;
	DataError error;
	EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error), 2);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_SERVICES);
	EXPECT_EQ(error.errorCode, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
}

TEST_F(ClientOnServer, StopRunningEndsAWaitingCallAndLaterOnes)
{
	apdu_timeout_set(5000);
	start(true);
	startPeer();
	Asker asker(&queue);
	std::thread stopper([&asker] {
		Poco::Thread::sleep(500);
		asker.responses.enqueueNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
	});
	ValueContainer value;
	Poco::Clock clock;
	EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 2), value, nullptr), 0);
	stopper.join();
	EXPECT_LT(clock.elapsed(), 5000000);
	EXPECT_TRUE(asker.stopped());
	EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, nullptr), 0);
	EXPECT_EQ(asker.responses.size(), 1);
}

TEST_F(ClientOnServer, APerDeviceLimitHoldsRequestsBackUntilAnswersFreeTheirSlots)
{
	db.exec("INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES (5000, 1, 'slow');");
	start(true);
	startPeer();
	Asker asker(&queue);
	std::vector<std::uint32_t> ids;
	for (unsigned int instance: {1u, 9u, 1u})
		ids.push_back(asker.asyncRP(presentValue(PEER_DEVICE, instance)));
	ServiceHelper::DeviceRequests state;
	ASSERT_TRUE(ServiceHelper::getDeviceRequests(PEER_DEVICE, state));
	EXPECT_LE(state.activeRequests, 1u);
	for (std::uint32_t id: ids)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull());
		// One in flight at a time: the answers come in the order of the requests.
		EXPECT_EQ(answer->id, static_cast<int>(id));
	}
	for (int i = 0; i < 100 && ServiceHelper::getDeviceRequests(PEER_DEVICE, state) && state.activeRequests != 0; ++i)
		Poco::Thread::sleep(10);
	EXPECT_EQ(state.activeRequests, 0u);
	EXPECT_TRUE(state.head.isNull());
}

TEST_F(ClientOnServer, AWhoIsCollectsUntilItsPeriodEnds)
{
	start(true);
	Asker asker(&queue);
	std::vector<DataResponseWhoIs> found;
	DataError error;
	Poco::Clock clock;
	// The end of the collection period (7/124) is the normal end: success, not a failure.
	EXPECT_EQ(asker.syncWhoIs(ZT::BACnet::DataType::BACnetAddress(), 100, 200, found, &error), 1);
	EXPECT_EQ(error.errorClass, DataError::ERROR_CLASS_NONE);
	EXPECT_LT(clock.elapsed(), static_cast<Poco::Clock::ClockDiff>(asker.timeLimitMs()) * 1000);
	EXPECT_TRUE(found.empty());
}
