// The BACnet server worker over a real database and a real B/IP socket on the loopback: start and stop,
// Who-Is, time synchronisation into the clock seam, routed requests of the power-line link, port values that
// only a scripted bus has, and a loop that survives a failing notification.

#include "ZT_BACnetServer/KemBACnetServer.h"
#include "KemDeviceManager.h"
#include "ZT_BACnetServer/KemSystemClock.h"
#include "Objects/KemObjectAnalogValue.h"

#include "ObjectFixture.h"
#include "ServerLoop.h"
#include "TestSupport.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Utility/Notification.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/datetime.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/timesync.h>

#include <Poco/Environment.h>
#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

using namespace ZT::BACnet::Server;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::NotificationPortValue;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;
using ZT::Utility::OctetBuffer;

namespace {

const unsigned int DEVICE_INSTANCE = 4711;
const long WAIT_MS = 10000;

/// A UDP socket on 127.0.0.1 that talks to the server's port.
class Peer
{
public:
	explicit Peer(int serverPort): _serverPort(serverPort)
	{
		_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		timeval timeout{0, 200000};
		::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	}

	~Peer() { ::close(_fd); }

	void send(const BACnetTshark::Octets& apdu)
	{
		const BACnetTshark::Octets frame = BACnetTshark::frame(apdu, false);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(static_cast<uint16_t>(_serverPort));
		::sendto(_fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		frames.push_back(frame);
	}

	/// The next datagram within the time, or an empty one.
	BACnetTshark::Octets receive(long timeoutMs)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (std::chrono::steady_clock::now() < end)
		{
			uint8_t buffer[1600];
			const ssize_t length = ::recv(_fd, buffer, sizeof(buffer), 0);
			if (length > 0)
			{
				frames.emplace_back(buffer, buffer + length);
				return frames.back();
			}
		}
		return {};
	}

	std::vector<BACnetTshark::Octets> frames; ///< Everything sent and received, in order.

private:
	int _fd = -1;
	int _serverPort;
};

BACnetTshark::Octets whoIs()
{
	uint8_t apdu[32];
	const int length = whois_encode_apdu(apdu, -1, -1);
	return BACnetTshark::Octets(apdu, apdu + length);
}

BACnetTshark::Octets timeSync(bool utc, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
	uint8_t hundredths = 0)
{
	BACnet_Date date{};
	BACnet_Time time{};
	datetime_set_date(&date, year, month, day);
	datetime_set_time(&time, hour, minute, second, hundredths);
	uint8_t apdu[32];
	const int length = utc ? timesync_utc_encode_apdu(apdu, &date, &time) : timesync_encode_apdu(apdu, &date, &time);
	return BACnetTshark::Octets(apdu, apdu + length);
}

/// The I-Am's device instance of an answer frame; 0 when it is none.
uint32_t iAmInstance(const BACnetTshark::Octets& frame)
{
	// BVLC (4), NPDU without addresses (2), then the unconfirmed APDU header (2).
	if (frame.size() < 8 || frame[6] != 0x10 || frame[7] != SERVICE_UNCONFIRMED_I_AM)
		return 0;
	uint32_t device = 0;
	unsigned maxApdu = 0;
	BACNET_SEGMENTATION segmentation{};
	uint16_t vendor = 0;
	if (iam_decode_service_request(frame.data() + 8, static_cast<uint32_t>(frame.size() - 8), &device, &maxApdu, &segmentation, &vendor) <= 0)
		return 0;
	return device;
}

Poco::AutoPtr<NotificationPortValue> portValues(const std::vector<DataPortValueWithId>& values)
{
	Poco::AutoPtr<NotificationPortValue> pNf(new NotificationPortValue);
	pNf->action = Notification::COV_EVENT;
	pNf->ports = values;
	return pNf;
}

DataPortValueWithId routedOctets(const OctetBuffer& octets)
{
	DataPortValueWithId value(0);
	value.setValue(Poco::Any(octets), DataPortValue::VT_OCTET_STRING);
	return value;
}

std::string readFile(const std::string& path)
{
	std::ifstream in(path);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

/// The controller's device 4711 in a real database, with a clock setter that records what it is asked.
class ServedDevice: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A zone of its own with a fixed offset, so that UTC and local time differ on every machine.
		::setenv("TZ", "XYZ-1", 1);
		::tzset();
		port = ZT::Test::reservedPort();
		::setenv("BACNET_IFACE", "lo", 1);
		::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);

		clockFile = db.dir().file("clock.txt");
		const std::string setter = db.dir().write("set-clock.sh", "#!/bin/sh\necho \"$1\" >> " + clockFile + "\n");
		Poco::File(setter).setExecutable(true);
		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES (1, 1, 8, 4711, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT 1, id_bn_properties_in_object, -1, 'Unit device' FROM bn_properties_in_object WHERE id_bn_object_type=8 AND id_bn_property_type=77;");
		Poco::Environment::set(KemSystemClock::CLOCK_SETTER_VARIABLE, setter);
	}

	void TearDown() override
	{
		stop();
		Poco::Environment::set(KemSystemClock::CLOCK_SETTER_VARIABLE, "");
		KemSystemClock::configure(true, "", "", "");
		::unsetenv("TZ");
		::tzset();
	}

	void start()
	{
		loop.start(false);
	}

	void stop()
	{
		loop.stop();
	}

	/// The lines the clock setter recorded, once there are count of them (or the time is up).
	std::string clockLines(std::size_t count)
	{
		for (int i = 0; i < 500; ++i)
		{
			const std::string text = readFile(clockFile);
			if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count)
				return text;
			Poco::Thread::sleep(10);
		}
		return readFile(clockFile);
	}

	/// A clock message is set to its time plus the time it spent on its way from capture to decoding, which
	/// lies between the moment it was sent and the moment it was served: the clock line shows one of those seconds.
	static ::testing::AssertionResult clockSetWithin(const std::string& line, const Poco::Timestamp& earliest,
		const Poco::Timestamp& latest)
	{
		for (Poco::Timestamp second = earliest - earliest.epochMicroseconds() % 1000000; second <= latest; second += 1000000)
			if (line == KemSystemClock::localTimeText(second) + "\n")
				return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "clock line \"" << line << "\" is not between "
			<< KemSystemClock::localTimeText(earliest) << " and " << KemSystemClock::localTimeText(latest);
	}

	ZT::Test::TestDatabase db;
	int port = 0;
	std::string clockFile;
	Poco::NotificationQueue queue;
	ZT::Test::ServerLoop loop{queue};
};

} // namespace

TEST_F(ServedDevice, AServerThatFailsToLoadLeavesNoDeviceBehind)
{
	// The bus table gone: the server fails after its device manager was listed, where it looks for a gateway.
	db.exec("ALTER TABLE dv_bus RENAME TO dv_bus_gone;");
	EXPECT_ANY_THROW(KemBACnetServer(1, &queue, false, nullptr));
	EXPECT_EQ(nullptr, KemDeviceManager::findDeviceManager(4711, false));

	// The next server on a sound configuration starts as if nothing had happened.
	db.exec("ALTER TABLE dv_bus_gone RENAME TO dv_bus;");
	start();
	EXPECT_NE(nullptr, KemDeviceManager::findDeviceManager(4711, false));
}

TEST_F(ServedDevice, AnswersWhoIsWithTheDevicesIAmAndStopsOnRequest)
{
	start();
	EXPECT_EQ(KemObject::_idBnDevice, 1);
	EXPECT_EQ(KemObject::_pQueueBACnetClient, &queue);
	ASSERT_EQ(deviceManagersSize(), 1u);

	Peer peer(port);
	peer.send(whoIs());
	BACnetTshark::Octets answer = peer.receive(WAIT_MS);
	// The I-Am that the start announced went to the broadcast address, not to this socket.
	EXPECT_EQ(iAmInstance(answer), DEVICE_INSTANCE);

	Poco::NotificationQueue answers;
	queue.enqueueNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, &answers, nullptr));
	Poco::AutoPtr<Poco::Notification> pAnswer(answers.waitDequeueNotification(WAIT_MS));
	ASSERT_FALSE(pAnswer.isNull());
	EXPECT_EQ(dynamic_cast<Notification&>(*pAnswer).action, Notification::SANITY_RESPONSE);

	queue.enqueueNotification(new Notification(Notification::READ, Notification::UNDEFINED, nullptr, nullptr));
	stop();
	EXPECT_TRUE(queue.empty());

	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(peer.frames);
	ASSERT_EQ(packets.size(), peer.frames.size());
	for (const BACnetTshark::Packet& packet: packets)
		BACnetTshark::expectNoFault(packet);
}

TEST_F(ServedDevice, TimeSynchronisationReachesTheClockSetterAsLocalTime)
{
	start();
	Peer peer(port);
	// Refused, and logged (the loop serves the datagrams in order): not a real day, an unspecified field (the
	// year 255 would be 2155), a date the system clock cannot take.
	peer.send(timeSync(false, 2031, 2, 30, 7, 8, 9));
	peer.send(timeSync(false, BACNET_WILDCARD_YEAR, 5, 6, 7, 8, 9));
	peer.send(timeSync(true, 2031, BACNET_WILDCARD, 6, 7, 8, 9));
	peer.send(timeSync(false, 2031, 5, 6, 7, BACNET_WILDCARD, 9));
	peer.send(timeSync(false, 2031, 5, 6, 7, 8, 9, BACNET_WILDCARD));
	peer.send(timeSync(true, 1969, 12, 31, 23, 59, 59));
	peer.send(timeSync(false, 1900, 1, 1, 0, 0, 0));
	peer.send(timeSync(false, 2031, 5, 6, 7, 8, 9));
	peer.send(timeSync(true, 2032, 6, 7, 8, 9, 10));
	EXPECT_EQ(clockLines(2), "2031-05-06 07:08:09\n2032-06-07 09:09:10\n");

	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(peer.frames);
	ASSERT_EQ(packets.size(), peer.frames.size());
	for (const BACnetTshark::Packet& packet: packets)
		BACnetTshark::expectNoFault(packet);
}

TEST_F(ServedDevice, ASlowClockSetterDoesNotHoldTheServer)
{
	// The setter tells that it runs, then waits for the test to let it finish (it gives up after 20 s).
	const std::string started = db.dir().file("setter-started");
	const std::string release = db.dir().file("setter-release");
	const std::string setter = db.dir().write("slow-set-clock.sh", "#!/bin/sh\ntouch " + started + "\n"
		"i=0; while [ ! -e " + release + " ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
		"echo \"$1\" >> " + clockFile + "\n");
	Poco::File(setter).setExecutable(true);
	Poco::Environment::set(KemSystemClock::CLOCK_SETTER_VARIABLE, setter);
	start();
	Peer peer(port);
	peer.send(timeSync(false, 2031, 5, 6, 7, 8, 9));
	for (int i = 0; i < 1000 && !Poco::File(started).exists(); ++i)
		Poco::Thread::sleep(10);
	ASSERT_TRUE(Poco::File(started).exists());
	// Answered while the setter still runs: a server that waited for it would answer only once the setter was
	// killed at its time limit, and no time would be written.
	peer.send(whoIs());
	EXPECT_EQ(iAmInstance(peer.receive(WAIT_MS)), DEVICE_INSTANCE);
	EXPECT_EQ(readFile(clockFile), "");
	Poco::File(release).createFile();
	EXPECT_EQ(clockLines(1), "2031-05-06 07:08:09\n");
}

TEST_F(ServedDevice, TimeSynchronisationLeavesTheClockAloneWhenTheSettingIsOff)
{
	db.exec("UPDATE bn_server_setting SET time_sync_sets_clock=0 WHERE id_bn_server_setting=1");
	start();
	Peer peer(port);
	peer.send(timeSync(false, 2031, 5, 6, 7, 8, 9));
	peer.send(whoIs());
	// The Who-Is behind it has been served, so the time synchronisation has too.
	EXPECT_EQ(iAmInstance(peer.receive(WAIT_MS)), DEVICE_INSTANCE);
	EXPECT_EQ(readFile(clockFile), "");
}

TEST_F(ServedDevice, AFailingNotificationIsReportedAndTheLoopGoesOn)
{
	start();
	OctetBuffer garbled(3, 0x30);
	queue.enqueueNotification(portValues({routedOctets(garbled)}));
	Peer peer(port);
	peer.send(whoIs());
	EXPECT_EQ(iAmInstance(peer.receive(WAIT_MS)), DEVICE_INSTANCE);
}

namespace {

/// An Analog Value that takes its time over a pulse, as a slow object would.
class SlowValue: public KemObjectAnalogValue
{
public:
	SlowValue(int id, int instance): KemObjectAnalogValue(id, instance) {}

	void pulse(int) override { Poco::Thread::sleep(2500); }
};

} // namespace

TEST_F(ServedDevice, AStalledPassIsReportedWithTheNotificationThatStalledIt)
{
	start();
	Poco::AutoPtr<KemObject> pSlow(new SlowValue(1, 9));
	KemDeviceManager::_deviceObjectsByPresentValueIdDvPort[33].push_back(KemDeviceManager::PortObjectProperty(pSlow.get(), PROP_PRESENT_VALUE));
	testing::internal::CaptureStdout();
	Poco::AutoPtr<NotificationPortValue> pPulse = portValues({DataPortValueWithId(33)});
	pPulse->action = Notification::PULSE;
	queue.enqueueNotification(pPulse);
	Peer peer(port);
	// Answered once the loop has gone past the stalled pass and its maintenance.
	Poco::Thread::sleep(2700);
	peer.send(whoIs());
	EXPECT_EQ(iAmInstance(peer.receive(WAIT_MS)), DEVICE_INSTANCE);
	stop();
	const std::string console = testing::internal::GetCapturedStdout();
	// Two or three whole seconds, as the pass began early or late in a second.
	EXPECT_TRUE(std::regex_search(console, std::regex(" ELAPSED SECONDS = [23], lastPerformedRequest = 120, started at: \\S+, ended at: \\S+, elapsed since: [0-9]+ uS")))
		<< console;
	KemDeviceManager::_deviceObjectsByPresentValueIdDvPort.clear();
}

namespace {

/// The server built over the database but not run: the routed requests are served on the test's thread.
class RoutedRequests: public ServedDevice
{
protected:
	void SetUp() override
	{
		ServedDevice::SetUp();
		server.reset(new KemBACnetServer(1, &queue, false, nullptr));
		NotificationQueueWorker::workerStarted();
		KemBACnetServer::initServiceHandlers(0);
		KemBACnetServer::_routerQueues = {&routerA, &routerB};
		KemBACnetServer::_routedRequestID = 77;
	}

	void TearDown() override
	{
		KemBACnetServer::_routerQueues.clear();
		server.reset();
		ServedDevice::TearDown();
	}

	void serve(const OctetBuffer& octets)
	{
		OctetBuffer copy(octets);
		KemBACnetServer::_routedRequest = true;
		KemBACnetServer::routedRequest(copy);
		KemBACnetServer::_routedRequest = false;
	}

	static OctetBuffer framed(uint8_t first, const uint8_t* octets, unsigned int length)
	{
		OctetBuffer framed(length + 1);
		framed[0] = first;
		std::copy(octets, octets + length, framed.begin() + 1);
		return framed;
	}

	Poco::NotificationQueue routerA;
	Poco::NotificationQueue routerB;
	std::unique_ptr<KemBACnetServer> server;
};

} // namespace

TEST_F(RoutedRequests, AnAPDUIsAnsweredToEveryRouterAsAResultWithTheRequestsId)
{
	BACnet_Read_Property_Data request{};
	// An object the device does not have: the answer comes from the device callbacks alone.
	request.object_type = OBJECT_ANALOG_VALUE;
	request.object_instance = 99;
	request.object_property = PROP_PRESENT_VALUE;
	request.array_index = BACNET_ARRAY_ALL;
	uint8_t apdu[64];
	const int length = rp_encode_apdu(apdu, 5, &request);
	serve(framed(0x20, apdu, static_cast<unsigned int>(length)));

	for (Poco::NotificationQueue* pRouter: {&routerA, &routerB})
	{
		Poco::AutoPtr<Poco::Notification> pNf(pRouter->dequeueNotification());
		ASSERT_FALSE(pNf.isNull());
		auto& reply = dynamic_cast<NotificationPortValue&>(*pNf);
		EXPECT_EQ(reply.action, Notification::RESULT);
		EXPECT_EQ(reply.id, 77);
		ASSERT_EQ(reply.ports.size(), 1u);
		EXPECT_EQ(reply.ports[0].idPort, 0u);
		ASSERT_EQ(reply.ports[0].getValueType(), DataPortValue::VT_OCTET_STRING);
		const OctetBuffer& octets = Poco::RefAnyCast<OctetBuffer>(reply.ports[0].getContent());
		// The Error PDU (object, unknown-object) of ReadProperty for invoke id 5, without a framing octet.
		EXPECT_EQ(static_cast<std::string>(octets), "50050c9101911f");
		EXPECT_TRUE(pRouter->empty());
	}
	EXPECT_FALSE(isRoutedRequest());
}

TEST_F(RoutedRequests, OctetsWithoutAKnownFrameAreIgnored)
{
	const uint8_t apdu[] = {0x10, 0x08};
	serve(framed(0x20, apdu, 0));
	serve(framed(0x21, apdu, sizeof(apdu)));
	EXPECT_TRUE(routerA.empty());
	EXPECT_TRUE(routerB.empty());
}

TEST_F(RoutedRequests, AClockMessageSetsTheClockOnlyBeyondFiveSeconds)
{
	struct Case
	{
		long offsetSeconds;
		bool set;
	};
	for (const Case& c: {Case{3, false}, Case{-3, false}, Case{60, true}})
	{
		SCOPED_TRACE(c.offsetSeconds);
		Poco::File(clockFile).createFile();
		std::ofstream(clockFile, std::ios::trunc).close();
		const Poco::Timestamp now;
		const Poco::Timestamp time = now + static_cast<Poco::Timestamp::TimeDiff>(c.offsetSeconds) * 1000000;
		ZT::Peripherals::DataApduGwTimeSync message(time, true, now);
		OctetBuffer octets;
		message.encode(octets, true);
		const Poco::Timestamp sent;
		serve(framed(0x30, octets.begin(), octets.size()));
		const Poco::Timestamp served;
		// The clock is set by the clock writer, after the message was served.
		if (c.set)
			EXPECT_TRUE(clockSetWithin(clockLines(1), time + (sent - now), time + (served - now)));
		else
			EXPECT_EQ(readFile(clockFile), std::string());
	}
}

TEST_F(RoutedRequests, AClockMessageBefore1970NeverReachesTheClockSetter)
{
	std::ofstream(clockFile, std::ios::trunc).close();
	const Poco::Timestamp now;
	const Poco::Timestamp before1970 = Poco::Timestamp::fromEpochTime(0) - static_cast<Poco::Timestamp::TimeDiff>(86400) * 1000000;
	ZT::Peripherals::DataApduGwTimeSync message(before1970, true, now);
	OctetBuffer octets;
	message.encode(octets, true);
	// The message's decoder refuses a time outside the calendar; the server loop logs the refusal and goes on.
	EXPECT_THROW(serve(framed(0x30, octets.begin(), octets.size())), Poco::DataFormatException);
	// A later message shows that the writer has served the one before.
	const Poco::Timestamp later = now + static_cast<Poco::Timestamp::TimeDiff>(60) * 1000000;
	ZT::Peripherals::DataApduGwTimeSync next(later, true, now);
	OctetBuffer nextOctets;
	next.encode(nextOctets, true);
	const Poco::Timestamp sent;
	serve(framed(0x30, nextOctets.begin(), nextOctets.size()));
	const Poco::Timestamp served;
	EXPECT_TRUE(clockSetWithin(clockLines(1), later + (sent - now), later + (served - now)));
}

namespace {

/// The controller's device 4711 served by the server's loop, with Analog Inputs bound to ports of a scripted bus
/// that the poller does not keep: one the bus answers, one it never answers.
class ServedPortValues: public ZT::Test::OneBusFixture
{
protected:
	void SetUp() override
	{
		port = ZT::Test::reservedPort();
		::setenv("BACNET_IFACE", "lo", 1);
		::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
		answering = config.port(idDevice);
		silent = config.port(idDevice);
		ZT::Test::ScriptedBusManager::Options options;
		options.values[static_cast<unsigned int>(answering)] = ZT::Test::portValue(21.5f, DataPortValue::VT_REAL);
		options.silentPorts = {static_cast<unsigned int>(silent)};
		startGated(options, {});

		db.exec("INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES "
			"(1, 1, 8, 4711, 1), (2, 1, 0, 1, 1), (3, 1, 0, 2, 1);");
		for (const auto& row: {std::make_tuple(1, 8, -1, "'Unit device'"), std::make_tuple(2, 0, -1, "'Supply'"),
				std::make_tuple(3, 0, -1, "'Return'")})
			property(std::get<0>(row), std::get<1>(row), PROP_OBJECT_NAME, std::get<2>(row), std::get<3>(row));
		property(2, 0, PROP_PRESENT_VALUE, answering, "'0'");
		property(3, 0, PROP_PRESENT_VALUE, silent, "'0'");
		loop.start(false);
	}

	void TearDown() override
	{
		loop.stop();
	}

	void property(int idObject, int type, int property, int idPort, const std::string& value)
	{
		db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT " + std::to_string(idObject) + ", id_bn_properties_in_object, " + std::to_string(idPort) + ", " + value
			+ " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type) + " AND id_bn_property_type="
			+ std::to_string(property));
	}

	/// The Present_Value of the Analog Input as the server answers it: the real, or "error <code>".
	std::string readPresentValue(Peer& peer, std::uint32_t instance)
	{
		BACnet_Read_Property_Data request{};
		request.object_type = OBJECT_ANALOG_INPUT;
		request.object_instance = instance;
		request.object_property = PROP_PRESENT_VALUE;
		request.array_index = BACNET_ARRAY_ALL;
		std::uint8_t apdu[64];
		peer.send(BACnetTshark::Octets(apdu, apdu + rp_encode_apdu(apdu, ++invokeId, &request)));
		for (;;)
		{
			const BACnetTshark::Octets frame = peer.receive(WAIT_MS);
			if (frame.empty())
				return "none";
			// BVLC (4) and NPDU without addresses (2), then the APDU of this request.
			if (frame.size() < 9 || frame[7] != invokeId)
				continue;
			if (frame[6] == PDU_TYPE_ERROR)
				return "error " + std::to_string(frame.back());
			BACnet_Read_Property_Data ack{};
			BACnet_Application_Data_Value value{};
			if (frame[6] != PDU_TYPE_COMPLEX_ACK
				|| rp_ack_decode_service_request(frame.data() + 9, static_cast<std::uint32_t>(frame.size() - 9), &ack) < 0
				|| bacapp_decode_application_data(ack.application_data, static_cast<std::uint32_t>(ack.application_data_len), &value) < 0)
				return "undecodable";
			std::ostringstream text;
			text << value.value.real;
			return text.str();
		}
	}

	int port = 0;
	int answering = 0;
	int silent = 0;
	std::uint8_t invokeId = 0;
	Poco::NotificationQueue queue;
	ZT::Test::ServerLoop loop{queue};
};

} // namespace

TEST_F(ServedPortValues, AReadOfAPortOnlyItsBusHasIsServedFromWhatTheBusAnswered)
{
	Peer peer(port);
	// The server asked the bus for its bound ports when it started; the answer comes back through its queue.
	std::string supply;
	for (int i = 0; i < 500 && supply != "21.5"; ++i)
	{
		supply = readPresentValue(peer, 1);
		if (supply != "21.5")
			Poco::Thread::sleep(10);
	}
	EXPECT_EQ(supply, "21.5");
	// The port whose bus never answers is answered too, while nothing is known with an error that the announced
	// Protocol_Revision 12 has: operational-problem, not the later value-not-initialized.
	EXPECT_EQ(readPresentValue(peer, 2), "error " + std::to_string(ERROR_CODE_OPERATIONAL_PROBLEM));
	EXPECT_EQ(bus().readsOf(static_cast<unsigned int>(silent)), 1);

	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(peer.frames);
	ASSERT_EQ(packets.size(), peer.frames.size());
	for (const BACnetTshark::Packet& packet: packets)
		BACnetTshark::expectNoFault(packet);
}
