// Pulse Converters and routed device creation served for real: the BACnet server on a B/IP socket of the loopback
// over a real database, the pulses coming from a scripted bus through the peripheral manager's debounce manager,
// and @bacnet-js/client (an npm peer no one here wrote) counting, scaling and adjusting the converter and finding
// a created routed device; tshark dissects the whole conversation.

#include "PeripheralFixture.h"

#include "ZT_BACnetServer/KemBACnetServer.h"
#include "KemDeviceManager.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include "NodePeer.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <memory>

using BACnetStackNetTest::NodePeer;
using ZT::BACnet::Server::KemBACnetServer;
using ZT::BACnet::Server::KemObject;
using ZT::Test::ScriptStep;
using ZT::Test::ScriptedBusManager;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

const long WAIT_MS = 10000;
const int CONVERTER_INSTANCE = 3;

/// A contact that closes and opens again: one pulse, 60 ms long, starting at atMs.
std::vector<ScriptStep> pulseAt(long atMs, int idPort)
{
	std::vector<ScriptStep> steps(2);
	for (std::size_t i = 0; i < steps.size(); ++i)
	{
		steps[i].atMs = atMs + static_cast<long>(i) * 60;
		steps[i].idPort = static_cast<unsigned int>(idPort);
		steps[i].value = ZT::Test::unsignedValue(i == 0 ? 1u : 0u);
		steps[i].publish = true;
	}
	return steps;
}

/// The controller's device 4711 on a real database with the scripted bus of the fixture, and its BACnet server
/// on a free UDP port of the loopback.
class ServedPulses: public ZT::Test::OneBusFixture
{
protected:
	ServedPulses()
	{
		port = ZT::Test::reservedPort();
		::setenv("BACNET_IFACE", "lo", 1);
		::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
		// Writes commit without the grouped delay, so that another connection sees them at once.
		db.exec("INSERT INTO bn_device (id_bn_device, id_dv_controller, max_commit_timeout_sec, enabled) VALUES (1, 1, 0, 1)");
		// The delay is read once per process: a server of an earlier test in it may have left its own.
		KemObject::_maxCommitTimeoutMilliSec = -1;
		object(1, 1, OBJECT_DEVICE, 4711, {{PROP_OBJECT_NAME, "'Unit device'"}});
	}

	~ServedPulses() override
	{
		stopServer();
	}

	/// An object row with its property rows (value as SQL text, port or -1).
	void object(int id, int device, BACNET_OBJECT_TYPE type, int instance, const std::vector<std::pair<BACNET_PROPERTY_ID, std::string>>& properties,
		const std::map<BACNET_PROPERTY_ID, int>& ports = {})
	{
		db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES ("
			+ std::to_string(id) + "," + std::to_string(device) + "," + std::to_string(type) + "," + std::to_string(instance) + ",1)");
		for (const auto& property : properties)
		{
			const auto bound = ports.find(property.first);
			db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
				"SELECT " + std::to_string(id) + ", id_bn_properties_in_object, "
				+ std::to_string(bound == ports.end() ? -1 : bound->second) + ", " + property.second
				+ " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type)
				+ " AND id_bn_property_type=" + std::to_string(property.first));
		}
	}

	static std::vector<std::pair<BACNET_PROPERTY_ID, std::string>> converterProperties(const std::string& name, const std::string& scale)
	{
		return {{PROP_OBJECT_NAME, "'" + name + "'"}, {PROP_PRESENT_VALUE, "NULL"}, {PROP_STATUS_FLAGS, "NULL"},
			{PROP_EVENT_STATE, "'0'"}, {PROP_OUT_OF_SERVICE, "'0'"}, {PROP_UNITS, "'95'"}, {PROP_SCALE_FACTOR, "'" + scale + "'"},
			{PROP_ADJUST_VALUE, "'0'"}, {PROP_COUNT, "'0'"}, {PROP_UPDATE_TIME, "NULL"}, {PROP_COUNT_CHANGE_TIME, "NULL"},
			{PROP_COUNT_BEFORE_CHANGE, "'0'"}, {PROP_PROPERTY_LIST, "NULL"}};
	}

	/// Runs the server as the daemon does: on a thread of its own, subscribed to the peripheral flows.
	void startServer(bool subscribe)
	{
		const int before = NotificationQueueWorker::startingWorkers();
		server.reset(new KemBACnetServer(1, &queue, false, nullptr));
		thread.reset(new Poco::Thread);
		thread->start(*server);
		for (int i = 0; i < 1000 && NotificationQueueWorker::startingWorkers() > before; ++i)
			Poco::Thread::sleep(10);
		if (subscribe)
		{
			for (Notification::ACTION filter : {Notification::PULSE, Notification::COV_EVENT, Notification::DEBOUNCED_VALUE, Notification::DEVICE_CREATED})
				ZT::Test::PeripheralFixture::subscribe(queue, filter);
		}
	}

	void stopServer()
	{
		if (!server)
			return;
		queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		EXPECT_TRUE(thread->tryJoin(WAIT_MS));
		server.reset();
		thread.reset();
	}

	static void expectDissectedCleanly(const NodePeer::Conversation& talk)
	{
		const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(talk.frames);
		ASSERT_EQ(packets.size(), talk.frames.size());
		for (const BACnetTshark::Packet& packet : packets)
			BACnetTshark::expectNoFault(packet);
	}

	int port = 0;
	Poco::NotificationQueue queue;
	std::unique_ptr<KemBACnetServer> server;
	std::unique_ptr<Poco::Thread> thread;
};

std::string today()
{
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	::localtime_r(&now, &local);
	return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday);
}

} // namespace

TEST_F(ServedPulses, AClientCountsScalesAndAdjustsPulsesFromTheBus)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	const int contact = config.port(idDevice);
	config.binaryInput(contact, 0, 1, 0, 1000);
	object(2, 1, OBJECT_PULSE_CONVERTER, CONVERTER_INSTANCE, converterProperties("Water meter", "0.5"), {{PROP_PRESENT_VALUE, contact}});

	// Six pulses at once; two more held back (the bus hangs) until the client has adjusted the count.
	ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(contact)] = ZT::Test::unsignedValue(0);
	for (long at : {100L, 300L, 500L, 700L, 900L, 1100L, 4000L, 4200L})
	{
		const std::vector<ScriptStep> steps = pulseAt(at, contact);
		options.script.insert(options.script.end(), steps.begin(), steps.end());
	}
	options.gated = true;
	buses.configure(static_cast<unsigned int>(idBus), options);
	start();
	startServer(true);
	subscribe(subscriber, Notification::PULSE);
	bus().openGate();

	std::size_t pulses = 0;
	for (int i = 0; i < 6 && ZT::Test::nextPortValue(subscriber, Notification::PULSE, WAIT_MS); ++i)
		++pulses;
	bus().hang();
	ASSERT_EQ(pulses, 6u);

	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-pulse-converter-client.js", {std::to_string(port), std::to_string(CONVERTER_INSTANCE), "6", "2"},
		[&](const std::string& name) {
			if (name == "adjusted")
				bus().release();
		});
	ASSERT_EQ(talk.step("done"), "ok") << talk.log;

	// Six pulses of 0.5 each; the date of the last pulse.
	EXPECT_EQ(talk.step("count"), "6");
	EXPECT_EQ(talk.step("present-value"), "3");
	EXPECT_EQ(talk.step("update-time"), today());
	// A new factor scales the same count; Adjust_Value sets the count that gives the value.
	EXPECT_EQ(talk.step("scale-factor"), "12 count 6");
	EXPECT_EQ(talk.step("adjust-value"), "100 count 50");
	EXPECT_EQ(talk.step("count-before-change"), "6");
	EXPECT_EQ(talk.step("count-change-time"), today());
	EXPECT_EQ(talk.step("adjust-value-read"), "100");
	EXPECT_EQ(talk.step("write-count"), "BacnetError - Class:2 - Code:40");
	// Pulses after the adjustment count on from there.
	EXPECT_EQ(talk.step("count-after-pulses"), "52");
	EXPECT_EQ(talk.step("present-value-after-pulses"), "104");
	expectDissectedCleanly(talk);

	// What the converter counted is in the database once the server has stopped.
	stopServer();
	const std::string storedCount = "SELECT b.value FROM bn_device_object_property b, bn_properties_in_object c WHERE "
		"b.id_bn_device_object=2 AND c.id_bn_properties_in_object=b.id_bn_properties_in_object AND c.id_bn_property_type=177";
	EXPECT_TRUE(ZT::Test::eventually([&] { return db.queryFromOutside(storedCount) == "52"; })) << db.queryFromOutside(storedCount);
}

TEST_F(ServedPulses, ACreatedRoutedDeviceIsServedFromTheNextStart)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	// The template meter behind the gateway of one bus, and the gateway of the bus where a meter is found.
	const int templateBus = config.bus(201, 2, false);
	const int foundBus = config.bus(201, 3, false);
	db.exec("INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES "
		"(1, 1, 'Templates', 1001, " + std::to_string(templateBus) + ", 1), (2, 1, 'Meters', 1002, " + std::to_string(foundBus) + ", 1);"
		"INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, enabled, template) VALUES (2, 1, 1, 1, 1)");
	object(10, 2, OBJECT_DEVICE, 5001, {{PROP_OBJECT_NAME, "'Meter template'"}, {PROP_VENDOR_IDENTIFIER, "'4242'"}});
	object(11, 2, OBJECT_PULSE_CONVERTER, 1, converterProperties("Energy", "0.25"));

	startServer(false);
	Poco::AutoPtr<ZT::Peripherals::NotificationCreateDevice> pCreated(new ZT::Peripherals::NotificationCreateDevice);
	pCreated->action = Notification::DEVICE_CREATED;
	pCreated->templateName = "Meter template";
	pCreated->deviceName = "Meter 7";
	pCreated->idTemplateBus = static_cast<unsigned int>(templateBus);
	pCreated->idBus = static_cast<unsigned int>(foundBus);
	queue.enqueueNotification(pCreated);
	ASSERT_TRUE(ZT::Test::eventually([&] {
		return db.queryFromOutside("SELECT count(*) FROM bn_device WHERE id_bn_gw=2") == "1";
	}, WAIT_MS));
	// The running server does not serve it yet; the next start does.
	EXPECT_EQ(ZT::BACnet::Server::deviceManagersSize(), 1u);
	stopServer();
	startServer(false);

	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-routed-device-client.js", {std::to_string(port), "5002"});
	ASSERT_EQ(talk.step("done"), "ok") << talk.log;
	EXPECT_EQ(talk.step("who-is-everywhere"), "4711@0 5002@1002");
	EXPECT_EQ(talk.step("device-name"), "Meter 7");
	EXPECT_EQ(talk.step("converter-name"), "Energy");
	EXPECT_EQ(talk.step("converter-scale-factor"), "0.25");
	expectDissectedCleanly(talk);
}
