// The BACnet client end to end: a real server loop with its client on a loopback B/IP socket, a database revised
// from db/dbRevisions.sql, and a remote device served by @bacnet-js/client (tests/peers/bacnet-js-client-device.js).

#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_BACnetServer/KemBACnetServer.h"

#include "NodePeer.h"
#include "ServerLoop.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/net/apdu_layer.h>

#include <Poco/Clock.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

using ZT::Test::Asker;

DataPropertyKey presentValue(unsigned int device, unsigned int instance)
{
	return DataPropertyKey(device, OBJECT_ANALOG_VALUE, instance, PROP_PRESENT_VALUE, -1);
}

/// The port of a B/IP address on the loopback.
unsigned int portOf(const ZT::BACnet::DataType::BACnetAddress& address)
{
	const BACnet_Device_Address& raw = address.getDeviceAddress();
	return raw.mac_len == 6 ? (static_cast<unsigned int>(raw.mac[4]) << 8) | raw.mac[5] : 0;
}

/// tshark capturing the BACnet/IP datagrams of one UDP port on the loopback, one line of tab-separated fields
/// per datagram, read back from a file. Live capture needs rights that not every machine grants: started()
/// says whether it runs.
class LoopbackCapture
{
public:
	static constexpr const char* TSHARK = "/usr/bin/tshark";

	LoopbackCapture(int port, const std::vector<std::string>& fields):
		_output(_dir.file("capture.txt"))
	{
		const std::string errors = _dir.file("tshark.log");
		std::vector<std::string> arguments = {"tshark", "-i", "lo", "-l", "-n", "-f", "udp port " + std::to_string(port),
			"-d", "udp.port==" + std::to_string(port) + ",bvlc", "-T", "fields", "-E", "occurrence=f"};
		for (const std::string& field: fields)
		{
			arguments.push_back("-e");
			arguments.push_back(field);
		}
		// Nothing is allocated between fork and exec: other threads of the test may hold the allocator's lock.
		std::vector<char*> argv;
		for (std::string& argument: arguments)
			argv.push_back(&argument[0]);
		argv.push_back(nullptr);
		if (::access(TSHARK, X_OK) != 0)
			return;
		_pid = ::fork();
		if (_pid == 0)
		{
			const int out = ::open(_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			::dup2(out, 1);
			::dup2(err, 2);
			::execv(TSHARK, argv.data());
			::_exit(127);
		}
		// Without the right to capture tshark ends at once.
		for (int i = 0; i < 200 && _pid > 0 && !_started; ++i)
		{
			_started = readFile(errors).find("Capture started") != std::string::npos;
			if (!_started && ::waitpid(_pid, nullptr, WNOHANG) == _pid)
				_pid = -1;
			else if (!_started)
				::usleep(100000);
		}
	}

	~LoopbackCapture()
	{
		if (_pid <= 0)
			return;
		::kill(_pid, SIGTERM);
		::waitpid(_pid, nullptr, 0);
	}

	bool started() const { return _started; }

	using Datagrams = std::vector<std::vector<std::string>>;

	/// The datagrams seen so far, each its fields in the order asked for; waits until they are enough
	/// (at most ten seconds).
	Datagrams datagrams(const std::function<bool(const Datagrams&)>& enough) const
	{
		Datagrams lines;
		for (int i = 0; i < 100; ++i)
		{
			lines.clear();
			std::istringstream text(readFile(_output));
			for (std::string line; std::getline(text, line);)
			{
				std::vector<std::string> fields;
				std::istringstream row(line);
				for (std::string field; std::getline(row, field, '\t');)
					fields.push_back(field);
				lines.push_back(fields);
			}
			if (enough(lines))
				break;
			::usleep(100000);
		}
		return lines;
	}

private:
	static std::string readFile(const std::string& path)
	{
		std::ifstream in(path);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	ZT::Test::TempDir _dir;
	std::string _output;
	pid_t _pid = -1;
	bool _started = false;
};

/// The log rows of the client's failures (definitions 2001 to 2003), "definition:parameters" in the order logged.
std::vector<std::string> clientFailureLog(const ZT::Test::TestDatabase& db)
{
	std::vector<std::string> rows;
	std::istringstream text(db.queryFromOutside("SELECT group_concat(row, ';') FROM (SELECT l.id_lg_log_def || ':' || "
		"ifnull((SELECT group_concat(value, ',') FROM (SELECT value FROM lg_log_param p WHERE p.id_lg_log=l.id_lg_log "
		"ORDER BY param_nr)), '') AS row FROM lg_log l WHERE l.id_lg_log_def BETWEEN 2001 AND 2003 ORDER BY l.id_lg_log)"));
	for (std::string row; std::getline(text, row, ';');)
		rows.push_back(row);
	return rows;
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
		port = ZT::Test::reservedPort();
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

TEST_F(ClientOnServer, ReadsAndWritesTheDeviceSynchronouslyAndAsynchronously)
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

TEST_F(ClientOnServer, ReadsKeptInFlightAsAPollerDoesAreAllAnsweredWithTheirOwnAnswers)
{
	// Sixteen reads in flight against a device that answers at once, each answer followed by the next read:
	// the requests posted while the others' answers come in go out in batches, their answers come back in
	// batches and are handed over together. Each read gets the answer to its own request: the objects read
	// in turn give a value, an error, a value late, a reject and an abort, so that an answer handed to another
	// read shows.
	start(true);
	startPeer();
	Asker asker(&queue);
	const struct
	{
		unsigned int instance;
		float value;                  // when it is read
		unsigned int errorClass = 0;  // when it fails
		unsigned int errorCode = 0;
	} reads[] = {
		{1, 42.5f},
		{9, 0, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT},
		{6, 6.5f},
		{3, 0, DataError::ERROR_CLASS_REJECT, 9},
		{4, 0, DataError::ERROR_CLASS_ABORT, 4},
	};
	const unsigned int kinds = sizeof(reads) / sizeof(reads[0]);
	const unsigned int inFlight = 16;
	const unsigned int total = 400;
	std::map<int, unsigned int> open;
	unsigned int posted = 0;
	const auto post = [&] {
		const unsigned int kind = posted++ % kinds;
		open[static_cast<int>(asker.asyncRP(presentValue(PEER_DEVICE, reads[kind].instance)))] = kind;
	};
	for (unsigned int i = 0; i < inFlight; ++i)
		post();
	for (unsigned int answered = 0; answered < total; ++answered)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull()) << "answer " << answered << " of " << total;
		const auto it = open.find(answer->id);
		ASSERT_NE(it, open.end()) << "an answer to no open read: " << answer->id;
		const auto& read = reads[it->second];
		open.erase(it);
		if (read.errorClass == 0)
		{
			auto* pValue = dynamic_cast<NotificationResponsePropertyAccess<ValueContainer>*>(answer.get());
			ASSERT_NE(pValue, nullptr) << "read " << answer->id << " of Analog Value " << read.instance << " failed";
			EXPECT_FLOAT_EQ(pValue->result.getReal(false), read.value) << "Analog Value " << read.instance;
		}
		else
		{
			ASSERT_EQ(answer->action, Notification::ERROR) << "Analog Value " << read.instance;
			const DataError error = findResponseError(answer.get());
			EXPECT_EQ(error.errorClass, read.errorClass) << "Analog Value " << read.instance;
			EXPECT_EQ(error.errorCode, read.errorCode) << "Analog Value " << read.instance;
		}
		if (posted < total)
			post();
	}
	EXPECT_TRUE(open.empty());
}

TEST_F(ClientOnServer, ReadsAreAnsweredWhileAStrangerKeepsThePortBusyWithRequests)
{
	// A stranger keeps 64 ReadProperty of the served device's name in flight, sending the next as each answer
	// comes: the socket always holds more than one pass serves (a flood faster than that would only show that
	// the kernel drops what overflows the socket's buffer). The loop serves each batch it took with one system
	// call whole, and a loop that went on taking batches while datagrams are waiting would never come back to
	// the queue, where the reads of the remote device wait: each of them must still go out and come back.
	start(true);
	startPeer();
	Asker asker(&queue);
	const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_GE(stranger, 0);
	timeval slice{0, 100000};
	setsockopt(stranger, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof(slice));
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	to.sin_port = htons(static_cast<std::uint16_t>(port));
	std::atomic<bool> busy(true);
	std::atomic<long> served(0);
	std::thread load([&] {
		// Original-Unicast-NPDU, a confirmed ReadProperty of Object_Name of device 4711.
		std::uint8_t frame[] = {0x81, 0x0a, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x00, 0x0c, 0x0c, 0x02, 0x00, 0x12, 0x67,
			0x19, 0x4d};
		std::uint8_t next = 0;
		const auto send = [&] {
			frame[8] = next++;
			sendto(stranger, frame, sizeof(frame), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
		};
		for (int i = 0; i < 64; ++i)
			send();
		std::uint8_t reply[256];
		while (busy.load())
		{
			if (recv(stranger, reply, sizeof(reply), 0) <= 0)
			{
				// A request lost or refused: the stranger does not let its load fade.
				send();
				continue;
			}
			++served;
			send();
		}
	});
	ValueContainer value;
	DataError error;
	unsigned int read = 0;
	for (unsigned int i = 0; i < 20; ++i)
		read += asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error) == 1 ? 1 : 0;
	std::set<int> open;
	for (unsigned int i = 0; i < 16; ++i)
		open.insert(static_cast<int>(asker.asyncRP(presentValue(PEER_DEVICE, 1))));
	unsigned int answered = 0;
	for (unsigned int i = 0; i < 16; ++i)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		if (answer.isNull())
			break;
		answered += open.erase(answer->id) == 1 && answer->action == Notification::RESULT ? 1 : 0;
	}
	const long servedWhileReading = served.load();
	busy = false;
	load.join();
	close(stranger);
	EXPECT_EQ(read, 20u) << servedWhileReading << " requests of the stranger served meanwhile";
	EXPECT_FLOAT_EQ(value.getReal(false), 42.5f);
	EXPECT_EQ(answered, 16u) << servedWhileReading << " requests of the stranger served meanwhile";
	// The stranger's load was real: many of its requests were served between the reads.
	EXPECT_GT(servedWhileReading, 1000) << "the stranger's load did not keep the port busy";
}

TEST_F(ClientOnServer, CallersWaitingTogetherEachWakeWithTheAnswerToTheirOwnRead)
{
	// Synchronous callers on threads of their own, as the web service's request threads are: their requests go
	// out together and their answers are handed over together, each to the caller that asked.
	start(true);
	startPeer();
	const struct
	{
		unsigned int instance;
		float value;
		int result;
	} callers[] = {{1, 42.5f, 1}, {9, 0, 2}, {3, 0, 2}, {4, 0, 2}};
	const unsigned int READS = 100;
	std::atomic<unsigned int> wrong(0);
	std::vector<std::thread> threads;
	for (const auto& caller: callers)
	{
		threads.emplace_back([&] {
			Asker asker(&queue);
			for (unsigned int read = 0; read < READS; ++read)
			{
				ValueContainer value;
				DataError error;
				const int result = asker.syncRP(presentValue(PEER_DEVICE, caller.instance), value, &error);
				if (result != caller.result || (result == 1 && value.getReal(false) != caller.value))
					++wrong;
			}
		});
	}
	for (std::thread& thread: threads)
		thread.join();
	EXPECT_EQ(wrong.load(), 0u);
}

TEST_F(ClientOnServer, AWeeklyScheduleReadByReadPropertyMultipleKeepsItsDays)
{
	start(true);
	startPeer();
	Asker asker(&queue);

	NotificationRequestRPM::Parameter schedule(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_SCHEDULE, 1));
	schedule.properties = {DataPropertyRef(PROP_ALL, -1)};
	std::vector<DataResponseRPM> objects;
	DataError error;
	ASSERT_EQ(asker.syncRPM(PEER_DEVICE, {schedule}, objects, &error), 1);
	ASSERT_EQ(objects.size(), 1u);
	ASSERT_EQ(objects[0].values.size(), 2u);
	std::string text;
	EXPECT_EQ(objects[0].values[0].value.getText(text), "Heating week");
	// Each day [0] ... [0]: Monday 06:30 REAL 21.5 and 22:00 NULL, Wednesday 07:15 REAL 19, the others empty;
	// the stack's record alone holds the week as one row of times and values, without where a day ends.
	const ValueContainer& week = objects[0].values[1].value;
	EXPECT_EQ(week.getType(), BACNET_DT_DAILY_SCHEDULE);
	EXPECT_EQ(week.getConstructedMarkups().size(), 7u);
	EXPECT_EQ(week.getText(text), "0EB4061E00004441AC0000B416000000000F" "0E0F" "0EB4070F00004441980000" "0F"
		"0E0F" "0E0F" "0E0F" "0E0F");
}

TEST_F(ClientOnServer, FailuresReachTheCallerAndLeaveTheirLogRows)
{
	start(true);
	startPeer();
	ZT::Utility::KemLogSystem::replaceLogger(new ZT::Utility::KemLogSystem("BACnet Server", 1));
	Asker asker(&queue);
	const struct
	{
		unsigned int instance;
		unsigned int errorClass;
		unsigned int errorCode;
		std::string logged;
	} failures[] = {
		{9, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT, "2001:1,31"},
		{3, DataError::ERROR_CLASS_REJECT, 9, "2003:9"},
		{4, DataError::ERROR_CLASS_ABORT, 4, "2002:4"},
		{5, ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER, "2001:7,0"},
	};
	std::vector<std::string> logged;
	ValueContainer value;
	for (const auto& failure: failures)
	{
		DataError got;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, failure.instance), value, &got), 2) << failure.instance;
		EXPECT_EQ(got.errorClass, failure.errorClass) << failure.instance;
		EXPECT_EQ(got.errorCode, failure.errorCode) << failure.instance;
		logged.push_back(failure.logged);
	}
	// A ReadPropertyMultiple refused with an Error, and a write, fail and log as a read does.
	std::vector<DataResponseRPM> objects;
	DataError refused;
	EXPECT_EQ(asker.syncRPM(PEER_DEVICE, {NotificationRequestRPM::Parameter(
		ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 9))}, objects, &refused), 2);
	EXPECT_EQ(refused.errorCode, ERROR_CODE_UNKNOWN_OBJECT);
	// The same entry as the first failure's: the log stores it once and counts the repeat.
	ValueContainer text;
	text.setCharString("not a REAL");
	DataError got;
	EXPECT_EQ(asker.syncWP(presentValue(PEER_DEVICE, 1), 8, text, &got), 2);
	EXPECT_EQ(got.errorCode, ERROR_CODE_INVALID_DATA_TYPE);
	logged.push_back("2001:2,9");
	// The log system writes what it queued before it goes.
	ZT::Utility::KemLogSystem::replaceLogger(nullptr);
	EXPECT_EQ(clientFailureLog(db), logged);
	EXPECT_EQ(db.queryFromOutside("SELECT group_concat(p.value, '/') FROM lg_log l JOIN lg_log_param p USING (id_lg_log)"
		" WHERE l.id_lg_log_def=116"), "1/2001/1, 31");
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

TEST_F(ClientOnServer, AWritePropertyMultipleIsAnsweredWithAnError)
{
	start(true);
	Asker asker(&queue);
	NotificationRequestWPM::Parameter object(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 1));
	ValueContainer value;
	value.setReal(1.0f);
	object.properties.push_back(DataPropertyRefWP(PROP_PRESENT_VALUE, 8, value, -1));
	Poco::AutoPtr<NotificationRequestWPM> request(new NotificationRequestWPM(PEER_DEVICE, {object}, &asker.responses, nullptr,
		asker.getDeviceObjectReferenceBACnetServer()));
	queue.enqueueNotification(request);
	Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
	ASSERT_FALSE(answer.isNull());
	EXPECT_EQ(answer->id, request->id);
	EXPECT_EQ(answer->action, Notification::ERROR);
	EXPECT_NE(dynamic_cast<NotificationResponseDeviceAccess<DataError>*>(answer.get()), nullptr);
	EXPECT_EQ(findResponseError(answer.get()).errorClass, ERROR_CLASS_SERVICES);
	EXPECT_EQ(findResponseError(answer.get()).errorCode, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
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
	// The device never answers: only the stop ends the call before its time limit (23 s here).
	EXPECT_LT(clock.elapsed(), static_cast<Poco::Clock::ClockDiff>(asker.timeLimitMs()) * 1000);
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

TEST_F(ClientOnServer, ARequestOnBehalfOfADeviceNotServedEndsAtItsTimeLimitWithOneLine)
{
	// Such a request can never be sent: it must still end, and say so once, not on every pass.
	class Stranger: public Asker
	{
	public:
		using Asker::Asker;
		ZT::BACnet::DataType::BACnetDeviceObjectReference getDeviceObjectReferenceBACnetServer() const override
		{
			using ZT::BACnet::DataType::ObjectIdentifier;
			return ZT::BACnet::DataType::BACnetDeviceObjectReference(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 1),
				ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 9999));
		}
	};
	start(true);
	startPeer();
	Stranger asker(&queue);
	ValueContainer value;
	DataError error;
	::testing::internal::CaptureStdout();
	const int result = asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error);
	const std::string console = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ(result, 2);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(error.errorCode, 124u);
	std::size_t lines = 0;
	for (std::size_t at = console.find("WOW Missing Device Manager for deivce Instance: 9999"); at != std::string::npos;
		at = console.find("WOW Missing Device Manager", at + 1))
		++lines;
	EXPECT_EQ(lines, 1u) << console;
}

TEST_F(ClientOnServer, TheCaptureShowsNoMoreRequestsInFlightThanTheDeviceLimit)
{
	db.exec("INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES (5000, 2, 'slow');");
	start(true);
	startPeer();
	LoopbackCapture capture(peerPort, {"udp.dstport", "bacapp.type", "bacapp.invoke_id"});
	if (!capture.started())
		GTEST_SKIP() << "tshark cannot capture on the loopback here";
	Asker asker(&queue);
	// Analog Value 6 answers each read only after 200 ms, so the reads pile up unless they are held back.
	const std::size_t reads = 16;
	std::set<int> ids;
	for (std::size_t i = 0; i < reads; ++i)
		ids.insert(static_cast<int>(asker.asyncRP(presentValue(PEER_DEVICE, 6))));
	for (std::size_t i = 0; i < reads; ++i)
	{
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull()) << i;
		EXPECT_EQ(answer->action, Notification::RESULT);
		ids.erase(answer->id);
	}
	EXPECT_TRUE(ids.empty());

	// On the wire a confirmed request (PDU type 0) to the device opens its transaction and the device's first
	// answer closes it. The server advances the stack's transaction timer once a second, so a request may be sent
	// again before its answer (and answered twice): the same invoke id again is the same transaction.
	const std::string device = std::to_string(peerPort);
	const auto isAnswer = [&device](const std::vector<std::string>& datagram) {
		return datagram.size() >= 3 && datagram[0] != device && datagram[1] == "3";
	};
	const LoopbackCapture::Datagrams datagrams = capture.datagrams([&](const LoopbackCapture::Datagrams& lines) {
		std::set<std::string> answered;
		for (const std::vector<std::string>& datagram: lines)
			if (isAnswer(datagram))
				answered.insert(datagram[2]);
		return answered.size() >= reads;
	});
	std::set<std::string> requested;
	std::set<std::string> answered;
	std::set<std::string> open;
	std::size_t most = 0;
	for (const std::vector<std::string>& datagram: datagrams)
	{
		if (datagram.size() >= 3 && datagram[0] == device && datagram[1] == "0")
		{
			requested.insert(datagram[2]);
			if (answered.count(datagram[2]) == 0)
				open.insert(datagram[2]);
		}
		else if (isAnswer(datagram))
		{
			answered.insert(datagram[2]);
			open.erase(datagram[2]);
		}
		most = std::max(most, open.size());
	}
	EXPECT_EQ(requested.size(), reads);
	EXPECT_EQ(answered, requested);
	EXPECT_EQ(most, 2u);
}

TEST_F(ClientOnServer, ADeviceThatNeverBindsEndsAfterOneWhoIsForIt)
{
	start(true);
	LoopbackCapture capture(port, {"bacapp.unconfirmed_service", "bacapp.who_is.low_limit", "bacapp.who_is.high_limit"});
	if (!capture.started())
		GTEST_SKIP() << "tshark cannot capture on the loopback here";
	Asker asker(&queue);
	ValueContainer value;
	DataError error;
	EXPECT_EQ(asker.syncRP(presentValue(6000, 1), value, &error), 2);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(error.errorCode, 124u);
	std::size_t whoIs = 0;
	for (const std::vector<std::string>& datagram: capture.datagrams([](const LoopbackCapture::Datagrams& lines) { return !lines.empty(); }))
		whoIs += datagram == std::vector<std::string>{"8", "6000", "6000"} ? 1 : 0;
	EXPECT_EQ(whoIs, 1u);
}

TEST_F(ClientOnServer, AWhoIsReachesTheDeviceAndItsIAmComesBack)
{
	// The Who-Is goes to the broadcast address of the loopback on the server's port, which the device hears.
	start(true);
	startPeer();
	Asker asker(&queue);
	using ZT::BACnet::DataType::BACnetAddress;
	std::vector<DataResponseWhoIs> found(1, DataResponseWhoIs(BACnetAddress(), 1, 0, SEGMENTATION_BOTH, 0));
	DataError error;
	ASSERT_EQ(asker.syncWhoIs(BACnetAddress(), PEER_DEVICE, PEER_DEVICE, found, &error), 1);
	ASSERT_EQ(found.size(), 2u) << "the I-Am is appended";
	const DataResponseWhoIs iAm = found[1];
	EXPECT_EQ(iAm.deviceInstance, PEER_DEVICE);
	EXPECT_EQ(iAm.vendorId, 999);
	EXPECT_EQ(iAm.segmentation, SEGMENTATION_NONE);
	EXPECT_GT(iAm.maxApdu, 0u);
	EXPECT_EQ(portOf(iAm.address), static_cast<unsigned int>(peerPort));

	// Asked everywhere but filtered by the device's address: the controller's own I-Am is not reported.
	found.clear();
	ASSERT_EQ(asker.syncWhoIs(iAm.address, -1, -1, found, &error), 1);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].deviceInstance, PEER_DEVICE);

	// Asynchronously the I-Am and the end of the collection carry the request's id.
	const int id = static_cast<int>(asker.asyncWhoIs(BACnetAddress(), PEER_DEVICE, PEER_DEVICE));
	Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
	ASSERT_FALSE(answer.isNull());
	EXPECT_EQ(answer->id, id);
	auto* pIAm = dynamic_cast<NotificationResponse<DataResponseWhoIs>*>(answer.get());
	ASSERT_NE(pIAm, nullptr);
	EXPECT_EQ(pIAm->result.deviceInstance, PEER_DEVICE);
	answer = next(asker.responses);
	ASSERT_FALSE(answer.isNull());
	EXPECT_EQ(answer->id, id);
	EXPECT_EQ(answer->action, Notification::ERROR);
	EXPECT_EQ(findResponseError(answer.get()).errorCode, 124u);
}

TEST_F(ClientOnServer, ReadRangeOfARemoteLogBufferGivesTheRecordsTheDeviceServed)
{
	start(true);
	startPeer();
	Asker asker(&queue);
	using ZT::BACnet::DataType::BACnetDateTime;
	using ZT::BACnet::DataType::BACnetLogRecord;
	// The device's records 1 to 5 hold 21 to 25, logged at 12:00, 12:15, ... 13:00 of 2024-06-01. A range by time
	// is not asked: the client sends its reference date with the day of the week unspecified (255), and the
	// package reads any date with an unspecified field as 1900-01-01.
	const auto loggedAt = [](float value) {
		BACnetDateTime time;
		const int minutes = 15 * (static_cast<int>(value) - 21);
		time.setString2("2024-06-01 " + std::to_string(12 + minutes / 60) + ":" + std::to_string(minutes % 60) + ":00.00");
		return time;
	};
	const unsigned char FIRST = 1, LAST = 2, MORE = 4;
	const struct
	{
		const char* name;
		ServiceHelper::Range range;
		std::vector<float> values;
		unsigned char flags;
		int firstSequence;
	} cases[] = {
		{"by position", ServiceHelper::Range(RR_BY_POSITION, 2, 2), {22, 23}, MORE, 0},
		{"by position from the first", ServiceHelper::Range(RR_BY_POSITION, 1, 2), {21, 22}, FIRST | MORE, 0},
		{"by position backwards", ServiceHelper::Range(RR_BY_POSITION, 5, -2), {24, 25}, LAST | MORE, 0},
		{"by sequence number", ServiceHelper::Range(RR_BY_SEQUENCE, 104, 3), {24, 25}, LAST, 104},
		{"by sequence number backwards", ServiceHelper::Range(RR_BY_SEQUENCE, 102, -3), {21, 22}, FIRST, 101},
		{"beyond the end", ServiceHelper::Range(RR_BY_POSITION, 9, 2), {}, 0, 0},
	};
	for (const auto& c: cases)
	{
		ServiceHelper::ReadRangeResult result;
		DataError error;
		ASSERT_EQ(asker.syncRR(DataPropertyKey(PEER_DEVICE, OBJECT_TRENDLOG, 1, PROP_LOG_BUFFER, -1), c.range, result, &error), 1)
			<< c.name << ": " << error.errorClass << "/" << error.errorCode;
		EXPECT_EQ(result.getItemCount(), c.values.size()) << c.name;
		EXPECT_EQ(result.getRequestKind(), c.range.getKind()) << c.name;
		EXPECT_EQ(result.getFlags(), c.flags) << c.name;
		EXPECT_EQ(result.getFirstSequence(), c.firstSequence) << c.name;
		std::vector<BACnetLogRecord> records;
		if (!c.values.empty())
			result.getItems().getValues(records);
		ASSERT_EQ(records.size(), c.values.size()) << c.name;
		for (std::size_t i = 0; i < records.size(); ++i)
		{
			EXPECT_FLOAT_EQ(records[i].getReal(false), c.values[i]) << c.name << " " << i;
			EXPECT_EQ(records[i].getTimestamp(), loggedAt(c.values[i]).getTimestamp()) << c.name << " " << i;
		}
	}
	// A range answered for another trend log is none of this one.
	ServiceHelper::ReadRangeResult result;
	DataError error;
	EXPECT_EQ(asker.syncRR(DataPropertyKey(PEER_DEVICE, OBJECT_TRENDLOG, 2, PROP_LOG_BUFFER, -1),
		ServiceHelper::Range(RR_BY_POSITION, 1, 2), result, &error), 2);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(error.errorCode, ERROR_CODE_OTHER);
}

TEST_F(ClientOnServer, ReadRangeKindsTheEngineRefusesAreAnsweredWithoutTraffic)
{
	start(true);
	startPeer();
	Asker asker(&queue);
	const struct
	{
		int kind;
		unsigned int errorCode;
	} refused[] = {
		{16, ERROR_CODE_SERVICE_REQUEST_DENIED},
		{3, ERROR_CODE_INCONSISTENT_PARAMETERS},
		{0, ERROR_CODE_INCONSISTENT_PARAMETERS},
	};
	for (const auto& r: refused)
	{
		ServiceHelper::ReadRangeResult result;
		DataError error;
		EXPECT_EQ(asker.syncRR(DataPropertyKey(PEER_DEVICE, OBJECT_TRENDLOG, 1, PROP_LOG_BUFFER, -1), ServiceHelper::Range(r.kind, 1, 2),
			result, &error), 2) << r.kind;
		EXPECT_EQ(error.errorClass, ERROR_CLASS_SERVICES) << r.kind;
		EXPECT_EQ(error.errorCode, r.errorCode) << r.kind;
	}
	// The engine goes on serving.
	ValueContainer value;
	EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, nullptr), 1);
}

TEST_F(ClientOnServer, RepliesThatAnswerNoRequestOfTheirKindEndItAtOnceAndFreeItsSlot)
{
	// One request at a time: a reply that left its request listed, or ended it unanswered, would block the device.
	db.exec("INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES (5000, 1, 'one');");
	start(true);
	startPeer();
	Asker asker(&queue);
	const struct
	{
		unsigned int instance;
		const char* reply;
	} replies[] = {
		{7, "a simple acknowledgement of a service the engine has no handler for"},
		{8, "a ReadPropertyMultiple acknowledgement to a ReadProperty"},
		{11, "a ReadProperty acknowledgement naming Analog Value 99"},
		{12, "a ReadProperty acknowledgement naming Object_Name"},
	};
	for (const auto& r: replies)
	{
		ValueContainer value;
		DataError error;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, r.instance), value, &error), 2) << r.reply;
		EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION) << r.reply;
		EXPECT_EQ(error.errorCode, ERROR_CODE_OTHER) << r.reply;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error), 1) << "after " << r.reply;
		EXPECT_FLOAT_EQ(value.getReal(false), 42.5f) << "after " << r.reply;
	}
	NotificationRequestRPM::Parameter asked(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 11));
	asked.properties = {DataPropertyRef(PROP_PRESENT_VALUE, -1)};
	std::vector<DataResponseRPM> objects;
	DataError error;
	EXPECT_EQ(asker.syncRPM(PEER_DEVICE, {asked}, objects, &error), 2) << "a ReadPropertyMultiple answered for Analog Value 99";
	EXPECT_TRUE(objects.empty());
	EXPECT_EQ(error.errorCode, ERROR_CODE_OTHER);
	EXPECT_EQ(KemBACnetClient::outstandingRequests(), 0u);
}

TEST_F(ClientOnServer, AnAnswerNeverGoesToARequestWhoseTransactionEndedUnseen)
{
	// The stack hands the invoke id of the read of Analog Value 7 out again after 255 more requests: the answer to
	// the later request must reach that request, not the read of Analog Value 7.
	start(true);
	startPeer();
	Asker asker(&queue);
	const int unseen = static_cast<int>(asker.asyncRP(presentValue(PEER_DEVICE, 7)));
	const std::size_t reads = 300;
	const std::size_t window = 16;
	std::set<int> pending;
	std::size_t posted = 0;
	std::size_t answered = 0;
	bool unseenAnswered = false;
	while (answered < reads || !unseenAnswered)
	{
		while (posted < reads && pending.size() < window)
		{
			pending.insert(static_cast<int>(asker.asyncRP(presentValue(PEER_DEVICE, 1))));
			++posted;
		}
		Poco::AutoPtr<NotificationResponseBase> answer = next(asker.responses);
		ASSERT_FALSE(answer.isNull()) << answered << " of " << reads << " reads answered";
		if (answer->id == unseen)
		{
			EXPECT_FALSE(unseenAnswered);
			EXPECT_EQ(answer->action, Notification::ERROR);
			unseenAnswered = true;
			continue;
		}
		ASSERT_EQ(pending.erase(answer->id), 1u) << "an answer to no outstanding read: " << answer->id;
		auto* pValue = dynamic_cast<NotificationResponsePropertyAccess<ValueContainer>*>(answer.get());
		ASSERT_NE(pValue, nullptr) << "read " << answer->id << " answered with " << answer->action;
		EXPECT_EQ(pValue->objectIdentifier.getInstance(), 1u);
		EXPECT_FLOAT_EQ(pValue->result.getReal(false), 42.5f);
		++answered;
	}
}

TEST_F(ClientOnServer, WithoutItsClientALimitedDeviceIsNotBlocked)
{
	db.exec("INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES (5000, 1, 'one');");
	start(false);
	Asker asker(&queue);
	for (int i = 0; i < 3; ++i)
	{
		ValueContainer value;
		DataError error;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 1), value, &error), 2) << i;
		EXPECT_EQ(error.errorCode, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED) << i;
	}
	ServiceHelper::DeviceRequests state;
	for (int i = 0; i < 100 && ServiceHelper::getDeviceRequests(PEER_DEVICE, state) && state.activeRequests != 0; ++i)
		Poco::Thread::sleep(10);
	EXPECT_EQ(state.activeRequests, 0u);
	EXPECT_TRUE(state.head.isNull());
}

TEST_F(ClientOnServer, ASilentDeviceEndsWithItsErrorAndLogRowBeforeTheCallerGivesUp)
{
	// The stack gives up after its time-out and retransmissions; the caller still hears why, and the log keeps
	// it. The default timing (3 s, 3 retries) once raced the caller's limit; 5 s with 1 retry lost it always.
	const struct
	{
		std::uint16_t timeoutMs;
		std::uint8_t retries;
	} timings[] = {{3000, 3}, {5000, 1}};
	start(true);
	startPeer();
	for (const auto& timing: timings)
	{
		apdu_timeout_set(timing.timeoutMs);
		apdu_retries_set(timing.retries);
		ZT::Utility::KemLogSystem::replaceLogger(new ZT::Utility::KemLogSystem("BACnet Server", 1));
		Asker asker(&queue);
		ValueContainer value;
		DataError error;
		EXPECT_EQ(asker.syncRP(presentValue(PEER_DEVICE, 2), value, &error), 2) << timing.timeoutMs;
		EXPECT_EQ(error.errorClass, ERROR_CLASS_COMMUNICATION) << timing.timeoutMs;
		EXPECT_EQ(error.errorCode, 126u) << timing.timeoutMs;
		ZT::Utility::KemLogSystem::replaceLogger(nullptr);
		EXPECT_EQ(clientFailureLog(db), std::vector<std::string>{"2001:7,126"}) << timing.timeoutMs;
		db.exec("DELETE FROM lg_log_param; DELETE FROM lg_log;");
	}
}
