// The IoT-hub connector against real peers: mosquitto with a TLS listener as the hub's MQTT endpoint
// (events read back with mosquitto_sub), an npm broker (aedes) behind a secure WebSocket listener for MQTT over
// WebSocket, and a small HTTPS receiver that recomputes the device signature.

#include "ZT_CloudMsAzure/TulAzure.h"

#include "MosquittoBroker.h"
#include "NodePeer.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using ZT::CloudConnect::MS::Azure::TulAzure;
using ZT::Test::MosquittoBroker;
using ZT::Test::TempDir;
using ZT::Test::ToolProcess;

namespace {

// One value serves three purposes: it signs for the device in the connection strings, the HTTPS
// receiver gets it to recompute signatures, and the tests search the captured console for it
// because it must not be printed.
const std::string DEVICE_KEY = "c2VjcmV0LWRldmljZS1rZXktZm9yLXRlc3Rz"; // base64 of a test key
// The device level has to match the DeviceId in connectionString(). The trailing slash belongs to
// the topic, so a subscriber's line reads topic, space, payload.
const std::string TOPIC = "devices/dev-7/messages/events/";

// The port travels inside HostName, so port 8883 gives
// "HostName=localhost:8883;DeviceId=dev-7;SharedAccessKey=...". The same host and port reappear in
// the MQTT user name that the tests look for.
std::string connectionString(int port, const std::string& key = DEVICE_KEY)
{
	return "HostName=localhost:" + std::to_string(port) + ";DeviceId=dev-7;SharedAccessKey=" + key;
}

// Cuts at the last slash, so "/tmp/x/ca.crt" gives "/tmp/x". Without a slash rfind returns npos
// and the whole text comes back, so the argument needs a directory part.
std::string directoryOf(const std::string& file)
{
	return file.substr(0, file.rfind('/'));
}

class HubBroker: public ::testing::Test
{
protected:
	// The broker member is constructed before this body runs, so its CA file name is available
	// here. The trust store is set through a free function, not on a TulAzure object, so a test
	// can replace it before connecting.
	HubBroker(): broker({}, true)
	{
		platform_set_trust_store(broker.caFile().c_str());
	}

	// This body runs before the broker member is destroyed, so the setting no longer names the CA
	// file by the time its owner goes, and later tests do not inherit it.
	~HubBroker() override
	{
		platform_set_trust_store(nullptr);
	}

	// Call this before publishing: MQTT does not deliver an ordinary message to a subscription
	// made after it. The caller must keep the returned process to read its output.
	std::unique_ptr<ToolProcess> subscribe()
	{
		// "+" stands for one device level and "#" for everything below events/, including the
		// empty level after the slash that ends TOPIC. With -v the topic is printed before the
		// payload.
		auto options = std::vector<std::string>{"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "--cafile", broker.caFile(), "-t",
			"devices/+/messages/events/#", "-v", "-q", "1"};
		auto process = std::make_unique<ToolProcess>("mosquitto_sub", options);
		EXPECT_TRUE(broker.waitForLog("SUBSCRIBE", 10000));
		return process;
	}

	MosquittoBroker broker;
};

TEST_F(HubBroker, ConfirmedEventsReachTheBrokerUnderTheDeviceLogin)
{
	auto subscriber = subscribe();
	// The capture spans connecting, sending and both disconnects, so the search for the key below
	// covers all that the connector prints.
	testing::internal::CaptureStdout();
	{
		TulAzure azure;
		ASSERT_EQ(0, azure.connect(connectionString(broker.port()), TulAzure::TRANSPORT_MQTT));
		EXPECT_EQ(0, azure.sendEvent("{\"tl-data\":1}", true));
		EXPECT_EQ(0, azure.sendEvent("<tl-data>2</tl-data>", true));
		azure.disconnect();
		// A second disconnect must do no harm; the destructor then runs on an object that is
		// already disconnected.
		azure.disconnect();
	}
	const std::string console = testing::internal::GetCapturedStdout();
	// Only the second event needs a wait. The first was confirmed before it was sent, so its line
	// can be looked up directly afterwards.
	EXPECT_TRUE(subscriber->waitForOutput("<tl-data>2</tl-data>", 10000)) << subscriber->output();
	EXPECT_NE(std::string::npos, subscriber->output().find(TOPIC + " {\"tl-data\":1}"));
	// The device logs in as host/device with a signature as password.
	EXPECT_NE(std::string::npos, broker.log().find("u'localhost:" + std::to_string(broker.port()) + "/dev-7/?api-version="))
		<< broker.log();
	EXPECT_EQ(std::string::npos, console.find(DEVICE_KEY));
}

TEST_F(HubBroker, EveryTransportButWebSocketAndHttpIsPlainMqtt)
{
	// The numbers are cast because not all need to be named transports. 0, 4 and 99 must behave
	// like 1, which is the number printed for TRANSPORT_MQTT in the test that connects by host,
	// device and key.
	for (int transport: {0, 1, 4, 99})
	{
		TulAzure azure;
		EXPECT_EQ(0, azure.connect(connectionString(broker.port()), static_cast<TulAzure::TRANSPORT_PROVIDER2>(transport))) << transport;
		EXPECT_EQ(0, azure.sendEvent("{}", true)) << transport;
	}
	// The broker's listener speaks MQTT over TLS only: a WebSocket client gets no connection there.
	testing::internal::CaptureStdout();
	// The expected error output is captured and dropped. The capture still has to be ended, since
	// googletest permits only one stdout capture at a time.
	TulAzure webSocket;
	EXPECT_EQ(-1, webSocket.connect(connectionString(broker.port()), TulAzure::TRANSPORT_MQTT_WEBSOCKET));
	testing::internal::GetCapturedStdout();
}

TEST_F(HubBroker, AnUntrustedHubGivesNoClientAndSendsFailAtOnce)
{
	// Replaces the fixture's setting with the system's authorities, which did not sign the test
	// certificate, so the TLS handshake must fail. The fixture's destructor clears this setting
	// too.
	platform_set_trust_store("/etc/ssl/certs/ca-certificates.crt");
	testing::internal::CaptureStdout();
	TulAzure azure;
	EXPECT_EQ(-1, azure.connect(connectionString(broker.port()), TulAzure::TRANSPORT_MQTT));
	// The clock starts after connect() so that only the send is measured. Staying under two
	// seconds shows that it does not sit through the wait of about five seconds that an unanswered
	// event takes.
	const auto start = std::chrono::steady_clock::now();
	EXPECT_NE(0, azure.sendEvent("{}", true));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
	const std::string console = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, console.find(" ERROR: Creating Azure IoT Hub client failed: the hub at localhost:"));
	EXPECT_NE(std::string::npos, console.find(" ERROR: Send message failed! ret="));
	EXPECT_EQ(std::string::npos, console.find(DEVICE_KEY));
}

TEST_F(HubBroker, ConnectionStringsWithoutKeyOrWithABadKeyGiveNoClient)
{
	// The second string names the running broker and a valid device, so its key alone can be the
	// reason for the failure: asterisks and spaces are outside the base64 alphabet.
	for (const std::string& text: {std::string("HostName=localhost;DeviceId=dev-7"), connectionString(broker.port(), "***not base64***"),
		     std::string("")})
	{
		TulAzure azure;
		EXPECT_EQ(-1, azure.connect(text, TulAzure::TRANSPORT_MQTT)) << text;
	}
}

TEST_F(HubBroker, AConnectionStringThatIsNotValidAHubThatRefusesTheLoginAndAHubThatIsDownAreToldApart)
{
	// Read up front because the last case stops the broker, while its connection string and
	// expected message both need the port.
	const int port = broker.port();
	// A hub that takes no login: every device's credentials are refused (CONNACK 5, not authorized).
	MosquittoBroker refusing({}, false);
	// Each case gives the text that the failure must begin with and a word that it must not
	// contain. A down hub must say "could not be reached" and not "refused"; a refusing hub the
	// reverse. The case that stops the broker has to stay last, since nothing starts it again.
	const struct
	{
		const char* what;
		std::string text;
		bool stopBroker;
		std::string said;
		const char* notSaid;
		const MosquittoBroker* hub;
	} cases[] = {
		{"no key", "HostName=localhost;DeviceId=dev-7", false, "the connection string lacks", "reached", &broker},
		{"a key that is not base64", connectionString(port, "***not base64***"), false,
			"the connection string's SharedAccessKey is not base64", "reached", &broker},
		{"a hub that refuses the login", connectionString(refusing.port()), false, "the hub at localhost:"
			+ std::to_string(refusing.port()) + " refused the device's credentials (CONNACK return code 5: not authorized)",
			"reached", &refusing},
		{"a hub that is down", connectionString(port), true,
			"the hub at localhost:" + std::to_string(port) + " could not be reached", "refused", &broker},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		// Trust follows the hub of the case, so that the refusing broker passes the TLS handshake
		// and the login is what fails.
		platform_set_trust_store(c.hub->caFile().c_str());
		if (c.stopBroker)
			broker.stop();
		testing::internal::CaptureStdout();
		TulAzure azure;
		EXPECT_EQ(-1, azure.connect(c.text, TulAzure::TRANSPORT_MQTT));
		const std::string console = testing::internal::GetCapturedStdout();
		// Position 0 means that the message starts with the expected text; finding it further in
		// would fail as well.
		EXPECT_EQ(0u, azure.connectFailure().find(c.said)) << azure.connectFailure();
		EXPECT_EQ(std::string::npos, azure.connectFailure().find(c.notSaid)) << azure.connectFailure();
		// The console line must carry the same reason that connectFailure() returns, after its
		// fixed prefix.
		EXPECT_NE(std::string::npos, console.find(" ERROR: Creating Azure IoT Hub client failed: " + azure.connectFailure()));
		EXPECT_EQ(std::string::npos, console.find(DEVICE_KEY));
	}
}

TEST_F(HubBroker, AnUnansweredEventTimesOutAndALateAnswerFindsNoFreedContext)
{
	TulAzure azure;
	ASSERT_EQ(0, azure.connect(connectionString(broker.port()), TulAzure::TRANSPORT_MQTT));
	// Pausing comes after the login, so the event goes out on an established connection and only
	// its acknowledgement is missing.
	broker.pause();
	testing::internal::CaptureStdout();
	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(-1, azure.sendEvent("{\"late\":1}", true));
	// The lower bound, just under five seconds, proves that the send waited for an answer instead
	// of failing at once.
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" TIMEOUT ERROR: Send message failed! ret=0"));
	// The acknowledgement now comes after the sender gave up; under the sanitizers a use of the freed
	// context or a second destruction of the message would end the test.
	broker.resume();
	EXPECT_TRUE(broker.waitForLog("Sending PUBACK", 10000)) << broker.log();
	// The log line only shows that the broker sent the acknowledgement. The pause gives the client
	// time to receive it and run its callback.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// The timeout must not have cost the connection: the same client, without a new connect(),
	// gets its next event confirmed.
	EXPECT_EQ(0, azure.sendEvent("{\"after\":1}", true));
}

// Uses no fixture because the broker has to be destroyed in mid-test. The trust store is therefore
// set and cleared by hand.
TEST(TulAzure, SendsAfterTheBrokerWentAreFailures)
{
	auto broker = std::make_unique<MosquittoBroker>(std::map<std::string, std::string>{}, true);
	platform_set_trust_store(broker->caFile().c_str());
	TulAzure azure;
	ASSERT_EQ(0, azure.connect(connectionString(broker->port()), TulAzure::TRANSPORT_MQTT));
	EXPECT_EQ(0, azure.sendEvent("{}", true));
	broker.reset();
	// Gives the client time to notice that its connection has ended before the next send.
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	EXPECT_NE(0, azure.sendEvent("{}", true));
	platform_set_trust_store(nullptr);
}

TEST_F(HubBroker, ConnectingByHostDeviceAndKeyNamesHostAndDeviceButNotTheKey)
{
	testing::internal::CaptureStdout();
	TulAzure azure;
	EXPECT_EQ(0, azure.connect("localhost:" + std::to_string(broker.port()), "dev-7", DEVICE_KEY, TulAzure::TRANSPORT_MQTT));
	const std::string console = testing::internal::GetCapturedStdout();
	// The logged text is the connection string cut off before ";SharedAccessKey=". The checks
	// below reject the field's name as well as its value.
	EXPECT_NE(std::string::npos,
		console.find("Azure connect string is: \"HostName=localhost:" + std::to_string(broker.port()) + ";DeviceId=dev-7\". Transport Provider is: 1"))
		<< console;
	EXPECT_EQ(std::string::npos, console.find(DEVICE_KEY));
	EXPECT_EQ(std::string::npos, console.find("SharedAccessKey"));
}

TEST(TulAzure, SendingWithoutAClientIsRefusedAtOnce)
{
	testing::internal::CaptureStdout();
	TulAzure azure;
	// Without a connect() there is no client, and both forms of sending return the same code,
	// whether or not a confirmation is asked for.
	EXPECT_EQ(static_cast<int>(IOTHUB_CLIENT_NOT_CONNECTED), azure.sendEvent("{}", true));
	EXPECT_EQ(static_cast<int>(IOTHUB_CLIENT_NOT_CONNECTED), azure.sendEvent("{}", false));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" ERROR: Send message failed! ret=3"));
}

// Debian's mosquitto has no WebSocket listener: the endpoint for MQTT over WebSocket is aedes behind ws on node's
// HTTPS server (tests/peers/mqtt-ws-broker.mjs), with mosquitto's test certificate.
class WebSocketHub: public ::testing::Test
{
protected:
	// If the npm packages cannot be installed, the constructor returns early with a null broker
	// and port 0. A constructor cannot skip a test, so it leaves that to SetUp().
	WebSocketHub(): certificates({}, true)
	{
		std::string log;
		installed = BACnetStackNetTest::NodePeer::install(log);
		if (!installed) return;
		platform_set_trust_store(certificates.caFile().c_str());
		// The server certificate and key are taken from the directory that holds the CA file.
		const std::string certDir = directoryOf(certificates.caFile());
		broker = std::make_unique<ToolProcess>("node",
			std::vector<std::string>{std::string(ZT_SOURCE_DIR) + "/tests/peers/mqtt-ws-broker.mjs", certDir + "/server.pem", certDir + "/server.key"});
		// The peer chooses its port and prints it after "listening "; 0 counts as a peer that did
		// not start.
		port = broker->waitForNumberAfter("listening ", 60000);
		EXPECT_NE(port, 0) << broker->output();
	}

	~WebSocketHub() override
	{
		platform_set_trust_store(nullptr);
	}

	void SetUp() override
	{
		// Skipping here keeps the test body from running, which would otherwise dereference the
		// null broker.
		if (!installed) GTEST_SKIP() << "the npm peers cannot be installed";
	}

	// Declared first and so destroyed last: the node process, which was given this broker's
	// certificate files, ends before their owner does.
	MosquittoBroker certificates;
	bool installed = false;
	std::unique_ptr<ToolProcess> broker;
	int port = 0;
};

TEST_F(WebSocketHub, ConfirmedEventsArriveOverTheHubsWebSocketPathUnderTheDeviceLogin)
{
	testing::internal::CaptureStdout();
	{
		// The inner scope destroys the client before the capture ends, so whatever it prints while
		// closing is searched for the key too.
		TulAzure azure;
		ASSERT_EQ(0, azure.connect(connectionString(port), TulAzure::TRANSPORT_MQTT_WEBSOCKET));
		EXPECT_EQ(0, azure.sendEvent("{\"tl-data\":1}", true));
		EXPECT_EQ(0, azure.sendEvent("{\"tl-data\":2}", true));
	}
	const std::string console = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(broker->waitForOutput("publish " + TOPIC + " {\"tl-data\":2}", 10000)) << broker->output();
	const std::string seen = broker->output();
	EXPECT_NE(std::string::npos, seen.find("publish " + TOPIC + " {\"tl-data\":1}\n")) << seen;
	// Both payloads are known to be present by now, so comparing their positions checks the order
	// of arrival.
	EXPECT_LT(seen.find("{\"tl-data\":1}"), seen.find("{\"tl-data\":2}")) << seen;
	EXPECT_NE(std::string::npos, seen.find("upgrade /$iothub/websocket mqtt")) << seen;
	EXPECT_NE(std::string::npos, seen.find("connect dev-7 localhost:" + std::to_string(port) + "/dev-7/?api-version=")) << seen;
	EXPECT_EQ(std::string::npos, console.find(DEVICE_KEY));
}

TEST_F(WebSocketHub, AHubWhoseCertificateIsNotTrustedGetsNoEvent)
{
	platform_set_trust_store("/etc/ssl/certs/ca-certificates.crt");
	testing::internal::CaptureStdout();
	TulAzure azure;
	EXPECT_EQ(-1, azure.connect(connectionString(port), TulAzure::TRANSPORT_MQTT_WEBSOCKET));
	EXPECT_NE(0, azure.sendEvent("{}", true));
	testing::internal::GetCapturedStdout();
	// The search leaves out the topic, so an event under any topic would fail the test.
	EXPECT_EQ(std::string::npos, broker->output().find("publish ")) << broker->output();
}

class HttpsHub: public ::testing::Test
{
protected:
	// The broker only lends its test authority and server certificate to the receiver.
	HttpsHub(): certificates({}, true)
	{
		platform_set_trust_store(certificates.caFile().c_str());
		const std::string certDir = directoryOf(certificates.caFile());
		receiver = std::make_unique<ToolProcess>("/usr/bin/python3",
			std::vector<std::string>{std::string(ZT_SOURCE_DIR) + "/ZT_CloudMsAzure/tests/hub_https_receiver.py", certDir + "/server.pem",
				certDir + "/server.key", DEVICE_KEY, dir.file("received")});
		port = receiver->waitForNumberAfter("listening ", 60000);
		EXPECT_NE(port, 0) << receiver->output();
	}

	~HttpsHub() override
	{
		platform_set_trust_store(nullptr);
	}

	// Returns the whole file, or an empty string if it cannot be opened, so "" also covers a
	// receiver that never created it.
	std::string received() const
	{
		std::ifstream in(dir.file("received"));
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	// Members are destroyed in reverse order, so the receiver process ends before the directory it
	// writes to and the certificates it was given.
	MosquittoBroker certificates;
	TempDir dir;
	std::unique_ptr<ToolProcess> receiver;
	int port = 0;
};

TEST_F(HttpsHub, EventsArePostedWithASignatureTheReceiverRecomputes)
{
	TulAzure azure;
	ASSERT_EQ(0, azure.connect(connectionString(port), TulAzure::TRANSPORT_HTTP));
	EXPECT_EQ(0, azure.sendEvent("{\"tl-data\":[1,2]}", true));
	EXPECT_EQ(0, azure.sendEvent("{\"tl-data\":[3]}", true));
	// The file is read without a wait, so this relies on the receiver storing an event before it
	// answers. Each event takes one line, in the order of sending.
	EXPECT_EQ("{\"tl-data\":[1,2]}\n{\"tl-data\":[3]}\n", received());
	// The receiver answers before its line reaches this process: wait for the second one.
	EXPECT_TRUE(receiver->waitForOutput("signature ok", 10000, 2)) << receiver->output();
	EXPECT_EQ(2u, receiver->countInOutput("signature ok")) << receiver->output();
}

TEST_F(HttpsHub, AnEventTheHubRefusesIsNotReportedAsDelivered)
{
	testing::internal::CaptureStdout();
	TulAzure azure;
	// This key differs from the one given to the receiver. Connecting still succeeds, because over
	// HTTP the signature is first judged when an event is posted.
	ASSERT_EQ(0, azure.connect(connectionString(port, "b3RoZXIta2V5"), TulAzure::TRANSPORT_HTTP));
	EXPECT_EQ(static_cast<int>(IOTHUB_CLIENT_CONFIRMATION_ERROR), azure.sendEvent("{}", true));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" ERROR: Send message not confirmed! result=3"));
	EXPECT_TRUE(receiver->waitForOutput("wrong signature", 5000)) << receiver->output();
	EXPECT_EQ("", received());
}

TEST_F(HttpsHub, ANoWaitSendWhoseClientGoesBeforeItsAnswerLeavesNothingBehind)
{
	TulAzure azure;
	ASSERT_EQ(0, azure.connect(connectionString(port), TulAzure::TRANSPORT_HTTP));
	// With false the send does not wait for the hub, so 0 says only that the event was accepted
	// for sending. That leaves messages pending for the disconnect below.
	for (int i = 0; i < 5; ++i) EXPECT_EQ(0, azure.sendEvent("{\"n\":" + std::to_string(i) + "}", false));
	azure.disconnect(); // pending messages are confirmed as destroyed; the sanitizers see any leak or double free
}

} // namespace
