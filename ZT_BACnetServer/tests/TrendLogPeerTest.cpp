// Trend logs served by the real server loop over a real database and record files, on a loopback B/IP socket:
// ReadRange by position, sequence number (across the wrap of the total count) and time as @bacnet-js/client reads
// it and as the controller's own client answers it locally, and logs that sample this controller's own objects
// by polling and by COV subscription.

#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "NodePeer.h"
#include "ServerLoop.h"
#include "TestSupport.h"
#include "TsharkChecks.h"

#include "ZT_Utility/OctetBuffer.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include <Poco/DateTime.h>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace ZT::BACnet::Client;
using ZT::BACnet::DataError;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Server::TrendLog::KemToFileLogger;
using ZT::BACnet::ValueContainer;
using ZT::Utility::Notification;
using ZT::Test::Asker;

namespace {

const unsigned int OWN_DEVICE = 4711;
const int VALUE_ROW = 2;
const int POLLED_LOG_ROW = 3;
const int READ_LOG_ROW = 4;
const int COV_LOG_ROW = 5;
const int OWN_DEVICE_LOG_ROW = 6;
const int LONG_LOG_ROW = 7;
const unsigned int LONG_LOG = 5;
const unsigned int LONG_LOG_RECORDS = 60;
const int MULTIPLE_LOG_ROW = 8;
const unsigned int MULTIPLE_LOG = 6;
const unsigned int NO_DEVICE = 4194303;
const unsigned int READ_LOG = 2;

/// UDP datagrams sent in this thread's network namespace so far; -1 when unknown.
long udpDatagramsSent()
{
	std::ifstream snmp("/proc/thread-self/net/snmp");
	std::string line;
	std::vector<std::string> names;
	while (std::getline(snmp, line))
	{
		if (line.rfind("Udp:", 0) != 0)
			continue;
		std::istringstream words(line.substr(4));
		std::vector<std::string> fields;
		for (std::string word; words >> word;)
			fields.push_back(word);
		if (names.empty())
		{
			names = fields;
			continue;
		}
		for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
			if (names[i] == "OutDatagrams")
				return std::stol(fields[i]);
	}
	return -1;
}

std::string referenceText(BACNET_OBJECT_TYPE type, unsigned int instance, unsigned int device,
	BACNET_PROPERTY_ID property = PROP_PRESENT_VALUE)
{
	BACnetDeviceObjectPropertyReference reference(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance)),
		property, BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, device)));
	std::string text;
	return reference.getString(text);
}

/// A record as the peer script prints it: value@milliseconds.
std::string printed(const BACnetLogRecord& record)
{
	std::ostringstream text;
	text << record.getReal(true) << "@" << record.getTimestamp().epochMicroseconds() / 1000;
	return text.str();
}

class ServedTrendLogs: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		_installed = BACnetStackNetTest::NodePeer::install(_installLog);
	}

	void SetUp() override
	{
		// A network namespace of this thread's own (inherited by the server thread and the peer), so that the
		// datagrams counted are the server's; without one the test runs on the host's loopback uncounted.
		_home = ::open("/proc/thread-self/ns/net", O_RDONLY);
		if (_home >= 0 && ::unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up >/dev/null 2>&1") == 0)
			_ownNamespace = true;
		::setenv("TZ", "UTC", 1);
		::tzset();
		port = ZT::Test::reservedPort();
		::setenv("BACNET_IFACE", "lo", 1);
		::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
		Poco::File(db.dir().file("tl")).createDirectories();
		Poco::Environment::set("TOVAK_TL", db.dir().file("tl"));

		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled, max_commit_timeout_sec) VALUES (1, 1, 1, 0);");
		addObject(1, OBJECT_DEVICE, OWN_DEVICE, false, {{75, ""}, {77, "Unit device"}, {76, ""}, {155, "1"}});
		addObject(VALUE_ROW, OBJECT_ANALOG_VALUE, 1, true, {{77, "Supply"}, {85, "20"}, {81, "1"}, {22, "0.5"}, {111, ""},
			{36, "0"}, {117, "62"}});
		const std::string value = referenceText(OBJECT_ANALOG_VALUE, 1, OWN_DEVICE);
		addObject(POLLED_LOG_ROW, OBJECT_TRENDLOG, 1, false, logRows({{133, "1"}, {132, value}, {134, "100"}, {126, "100"}}));
		addObject(READ_LOG_ROW, OBJECT_TRENDLOG, READ_LOG, false, logRows({{133, "0"}, {126, "10"}, {141, "10"}, {145, "3"}}));
		addObject(COV_LOG_ROW, OBJECT_TRENDLOG, 3, false, logRows({{133, "1"}, {132, value}, {197, "1"}, {134, "0"},
			{128, "60"}, {126, "100"}}));
		// Samples the value through a reference that names no device, that is this device.
		addObject(OWN_DEVICE_LOG_ROW, OBJECT_TRENDLOG, 4, false, logRows({{133, "1"},
			{132, referenceText(OBJECT_ANALOG_VALUE, 1, NO_DEVICE)}, {134, "100"}, {126, "100"}}));

		// A Trend Log Multiple of the value and of a property the value does not have, every second.
		addObject(MULTIPLE_LOG_ROW, OBJECT_TREND_LOG_MULTIPLE, MULTIPLE_LOG, false, logRows({{133, "1"}, {134, "100"},
			{126, "100"}, {132, referenceText(OBJECT_ANALOG_VALUE, 1, OWN_DEVICE)
				+ referenceText(OBJECT_ANALOG_VALUE, 1, OWN_DEVICE, PROP_MAX_PRES_VALUE)}}));

		// The long log: sixty records with status flags (22 octets each), too many for an answer of 480 octets.
		addObject(LONG_LOG_ROW, OBJECT_TRENDLOG, LONG_LOG, false, logRows({{126, std::to_string(LONG_LOG_RECORDS)},
			{141, std::to_string(LONG_LOG_RECORDS)}, {145, std::to_string(LONG_LOG_RECORDS)}}));
		KemToFileLogger longFile(LONG_LOG_ROW, true);
		for (unsigned int p = 1; p <= LONG_LOG_RECORDS; ++p)
		{
			BACnetLogRecord record;
			record.setTimestamp(base + static_cast<Poco::Timestamp::TimeDiff>(p) * 60 * 1000000);
			record.setReal(static_cast<float>(p));
			record.setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT);
			ASSERT_TRUE(longFile.setLogRecord(p - 1, record, false));
		}

		// The read log: ten records of a total count that passed 4294967295 and went on to 3. Position p holds
		// p / 2 at base + p minutes; the ring is full, so position 1 lies in the slot written next (8).
		KemToFileLogger file(READ_LOG_ROW, true);
		for (unsigned int p = 1; p <= 10; ++p)
		{
			BACnetLogRecord record;
			record.setTimestamp(base + static_cast<Poco::Timestamp::TimeDiff>(p) * 60 * 1000000);
			record.setReal(static_cast<float>(p) / 2);
			ASSERT_TRUE(file.setLogRecord((8 + p - 1) % 10, record, false));
		}
	}

	void TearDown() override
	{
		stop();
		::unsetenv("TOVAK_TL");
		::unsetenv("TZ");
		::tzset();
		if (_home >= 0)
		{
			if (_ownNamespace)
				::setns(_home, CLONE_NEWNET);
			::close(_home);
		}
	}

	static std::vector<std::pair<int, std::string>> logRows(std::vector<std::pair<int, std::string>> more)
	{
		std::vector<std::pair<int, std::string>> rows = {{77, "Log"}, {111, ""}, {36, "0"}, {133, "0"}, {126, "10"},
			{131, ""}, {141, "0"}, {145, "0"}, {197, "0"}, {144, "0"}, {134, "6000"}, {205, ""}, {132, ""}, {140, "0"},
			{128, ""}};
		for (const auto& row: more)
		{
			auto same = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == row.first; });
			if (same != rows.end())
				same->second = row.second;
			else
				rows.push_back(row);
		}
		rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r.first == 128 && r.second.empty(); }),
			rows.end());
		return rows;
	}

	void addObject(int row, BACNET_OBJECT_TYPE type, unsigned int instance, bool cov,
		const std::vector<std::pair<int, std::string>>& properties)
	{
		db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled, cov_enabled) "
			"VALUES (" + std::to_string(row) + ", 1, " + std::to_string(type) + ", " + std::to_string(instance) + ", 1, "
			+ (cov ? "1" : "0") + ")");
		for (const auto& property: properties)
		{
			const std::string value = property.second.empty() && property.first != 76 ? "NULL" : "'" + property.second + "'";
			db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
				"SELECT " + std::to_string(row) + ", id_bn_properties_in_object, -1, " + value + " FROM bn_properties_in_object "
				"WHERE id_bn_object_type=" + std::to_string(type) + " AND id_bn_property_type=" + std::to_string(property.first));
		}
	}

	void start()
	{
		loop.start(true);
	}

	void stop()
	{
		loop.stop();
	}

	/// The log's records as the client answers a ReadRange of them, with the flags and first sequence number.
	std::string readLocally(Asker& asker, unsigned int instance, const ZT::BACnet::Service::ObjectAccess::ReadRange::Range& range)
	{
		ServiceHelper::ReadRangeResult result;
		DataError error;
		const int outcome = asker.syncRR(DataPropertyKey(OWN_DEVICE, OBJECT_TRENDLOG, instance, PROP_LOG_BUFFER, -1), range,
			result, &error);
		if (outcome != 1)
			return "failed " + std::to_string(outcome) + " " + std::to_string(error.errorClass) + "/" + std::to_string(error.errorCode);
		std::vector<BACnetLogRecord> records;
		if (result.getItemCount() > 0)
			result.getItems().getValues(records);
		std::string text = "flags=" + std::to_string(result.getFlags() & 1) + "," + std::to_string((result.getFlags() >> 1) & 1)
			+ "," + std::to_string((result.getFlags() >> 2) & 1) + " items=" + std::to_string(result.getItemCount())
			+ " first-sequence=" + (range.getKind() == RR_BY_POSITION || result.getItemCount() == 0
				? std::string("none") : std::to_string(static_cast<std::uint32_t>(result.getFirstSequence()))) + " records=";
		for (std::size_t i = 0; i < records.size(); ++i)
			text += (i ? ";" : "") + printed(records[i]);
		return text;
	}

	/// The record count the log has stored, as another connection reads it.
	int storedRecordCount(int row)
	{
		const std::string text = db.queryFromOutside("SELECT p.value FROM bn_device_object_property p, bn_properties_in_object o "
			"WHERE p.id_bn_properties_in_object=o.id_bn_properties_in_object AND o.id_bn_property_type=141 "
			"AND p.id_bn_device_object=" + std::to_string(row));
		return text.empty() ? -1 : std::stoi(text);
	}

	const Poco::Timestamp base = Poco::DateTime(2025, 2, 3, 4, 0, 0).timestamp();
	ZT::Test::TestDatabase db;
	int port = 0;
	Poco::NotificationQueue queue;
	ZT::Test::ServerLoop loop{queue};
	int _home = -1;
	bool _ownNamespace = false;
	static bool _installed;
	static std::string _installLog;
};

bool ServedTrendLogs::_installed = false;
std::string ServedTrendLogs::_installLog;

} // namespace

TEST_F(ServedTrendLogs, ReadRangeAnswersThePeerAndTheOwnClientAlike)
{
	ASSERT_TRUE(_installed) << _installLog;
	start();
	using Range = ZT::BACnet::Service::ObjectAccess::ReadRange::Range;
	const long long baseMs = base.epochMicroseconds() / 1000;
	const struct
	{
		std::string peerRequest;
		Range range;
	} requests[] = {
		{"position:1:10", Range(RR_BY_POSITION, 1, 10)},
		{"position:10:-3", Range(RR_BY_POSITION, 10, -3)},
		{"position:11:5", Range(RR_BY_POSITION, 11, 5)},
		{"sequence:4294967294:5", Range(RR_BY_SEQUENCE, 4294967294u, 5)},
		{"sequence:2:-4", Range(RR_BY_SEQUENCE, 2, -4)},
		{"sequence:80:5", Range(RR_BY_SEQUENCE, 80, 5)},
		{"time:" + std::to_string(baseMs + 3 * 60000) + ":3", Range(BACnetDateTime(), 3)},
		{"time:" + std::to_string(baseMs + 3 * 60000) + ":-5", Range(BACnetDateTime(), -5)},
	};

	// The controller's own client answers first, with nothing on the network.
	Asker asker(&queue);
	const long sentBefore = udpDatagramsSent();
	std::vector<std::string> local;
	for (const auto& request: requests)
	{
		Range range = request.range;
		if (range.getKind() == RR_BY_TIME)
		{
			BACnetDateTime reference;
			reference.setTimestamp(base + 3 * 60 * 1000000LL);
			range = Range(reference, range.getCount());
		}
		local.push_back(readLocally(asker, READ_LOG, range));
	}
	if (_ownNamespace)
	{
		EXPECT_EQ(udpDatagramsSent(), sentBefore) << "the local answers went out on the network";
	}

	std::vector<std::string> arguments = {std::to_string(port), std::to_string(READ_LOG)};
	for (const auto& request: requests)
		arguments.push_back(request.peerRequest);
	BACnetStackNetTest::NodePeer peer("bacnet-js-trendlog-client.js", arguments);
	for (std::size_t i = 0; i < std::size(requests); ++i)
	{
		std::string line;
		ASSERT_TRUE(peer.readLine(line, 30000)) << requests[i].peerRequest;
		ASSERT_EQ(line.rfind(requests[i].peerRequest + " ", 0), 0u) << line;
		EXPECT_EQ(line.substr(requests[i].peerRequest.size() + 1), local[i]) << requests[i].peerRequest;
	}

	auto records = [&](std::initializer_list<int> positions) {
		std::string text;
		for (int p: positions)
		{
			std::ostringstream one;
			one << (text.empty() ? "" : ";") << static_cast<float>(p) / 2 << "@" << baseMs + p * 60000;
			text += one.str();
		}
		return text;
	};
	EXPECT_EQ(local[0], "flags=1,1,0 items=10 first-sequence=none records=" + records({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
	EXPECT_EQ(local[1], "flags=0,1,0 items=3 first-sequence=none records=" + records({8, 9, 10}));
	EXPECT_EQ(local[2], "flags=0,0,0 items=0 first-sequence=none records=");
	// Sequence numbers 4294967290 to 3 lie at the positions 1 to 10.
	EXPECT_EQ(local[3], "flags=0,0,0 items=5 first-sequence=4294967294 records=" + records({5, 6, 7, 8, 9}));
	EXPECT_EQ(local[4], "flags=0,0,0 items=4 first-sequence=4294967295 records=" + records({6, 7, 8, 9}));
	EXPECT_EQ(local[5], "flags=0,0,0 items=0 first-sequence=none records=");
	EXPECT_EQ(local[6], "flags=0,0,0 items=3 first-sequence=4294967293 records=" + records({4, 5, 6}));
	EXPECT_EQ(local[7], "flags=1,0,0 items=2 first-sequence=4294967290 records=" + records({1, 2}));
}

TEST_F(ServedTrendLogs, LogsOfTheControllersOwnObjectGrowByPollAndByChange)
{
	start();
	// The polled log samples every second: its file grows by one record per interval.
	const std::string polledFile = KemToFileLogger(POLLED_LOG_ROW, true).getLogFilePath();
	std::int64_t size = 0;
	for (int i = 0; i < 100 && size < 4 * 15; ++i)
	{
		Poco::Thread::sleep(100);
		size = Poco::File(polledFile).exists() ? static_cast<std::int64_t>(Poco::File(polledFile).getSize()) : 0;
	}
	EXPECT_GE(size, 4 * 15) << "purge, interruption and at least two samples";
	EXPECT_EQ(size % 15, 0);

	// The COV log records the changes of the value written through the client.
	Asker asker(&queue);
	const std::string covFile = KemToFileLogger(COV_LOG_ROW, true).getLogFilePath();
	Poco::Thread::sleep(500);
	const std::uint64_t covBefore = Poco::File(covFile).getSize();
	DataError error;
	for (float value: {30.0f, 31.0f})
	{
		ValueContainer written;
		written.setReal(value);
		EXPECT_EQ(asker.syncWP(DataPropertyKey(OWN_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, -1), 8, written, &error), 1)
			<< error.errorClass << "/" << error.errorCode;
	}
	std::uint64_t covSize = covBefore;
	for (int i = 0; i < 100 && covSize < covBefore + 2 * 15; ++i)
	{
		Poco::Thread::sleep(100);
		covSize = Poco::File(covFile).getSize();
	}
	EXPECT_EQ(covSize, covBefore + 2 * 15);
	stop();

	// The polled samples are the value's, read through the controller's own stack.
	KemToFileLogger polled(POLLED_LOG_ROW, true);
	int samples = 0;
	BACnetLogRecord sample;
	for (std::uint32_t slot = 0; polled.getLogRecord(slot, sample); ++slot)
	{
		if (sample.getKind() == BACnetLogRecord::KIND_REAL)
			++samples;
		EXPECT_NE(sample.getKind(), BACnetLogRecord::KIND_FAILURE) << "slot " << slot;
	}
	EXPECT_GE(samples, 2);

	KemToFileLogger cov(COV_LOG_ROW, true);
	BACnetLogRecord last;
	ASSERT_TRUE(cov.getLogRecord(static_cast<std::uint32_t>(covSize / 15 - 1), last));
	EXPECT_EQ(last.getKind(), BACnetLogRecord::KIND_REAL);
	EXPECT_EQ(last.getReal(false), 31.0f);
	EXPECT_EQ(storedRecordCount(COV_LOG_ROW), static_cast<int>(covSize / 15));
}

TEST_F(ServedTrendLogs, LogsOfTheDeviceGoOnWhenItsInstanceNumberIsWritten)
{
	start();
	const std::string file = KemToFileLogger(OWN_DEVICE_LOG_ROW, true).getLogFilePath();
	auto records = [&]() { return Poco::File(file).exists() ? Poco::File(file).getSize() / 15 : 0; };
	for (int i = 0; i < 100 && records() < 3; ++i)
		Poco::Thread::sleep(100);
	ASSERT_GE(records(), 3u) << "purge, interruption and a sample";

	Asker asker(&queue);
	DataError error;
	ValueContainer identifier;
	identifier.setObjectIdentifier(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, OWN_DEVICE + 1)));
	ASSERT_EQ(asker.syncWP(DataPropertyKey(OWN_DEVICE, OBJECT_DEVICE, OWN_DEVICE, PROP_OBJECT_IDENTIFIER, -1), 0, identifier,
		&error), 1) << error.errorClass << "/" << error.errorCode;
	const std::uint64_t renumbered = records();
	// The log samples every second: well within the poll time-out, two more samples must come.
	for (int i = 0; i < 100 && records() < renumbered + 2; ++i)
		Poco::Thread::sleep(100);
	stop();
	ASSERT_GE(records(), renumbered + 2);
	KemToFileLogger log(OWN_DEVICE_LOG_ROW, true);
	BACnetLogRecord last;
	ASSERT_TRUE(log.getLogRecord(static_cast<std::uint32_t>(records() - 1), last));
	EXPECT_EQ(last.getKind(), BACnetLogRecord::KIND_REAL);
}

TEST_F(ServedTrendLogs, ReadRangeAnswersFitTheRequestersMaxApdu)
{
	ASSERT_TRUE(_installed) << _installLog;
	start();
	const std::string all = "position:1:" + std::to_string(LONG_LOG_RECORDS);
	BACnetStackNetTest::NodePeer peer("bacnet-js-trendlog-client.js", {std::to_string(port), std::to_string(LONG_LOG),
		all + ":480", all + ":206", all, all + ":50"});
	const long long baseMs = base.epochMicroseconds() / 1000;
	auto positions = [&](unsigned int last) {
		std::string text;
		for (unsigned int p = 1; p <= last; ++p)
			text += (p > 1 ? ";" : "") + std::to_string(p) + "@" + std::to_string(baseMs + p * 60000);
		return text;
	};
	const struct
	{
		std::string request;
		unsigned int leastItems;
		unsigned int mostItems;
	} expected[] = {
		// Each record takes 22 octets; the acknowledgement's own octets come off the requester's limit.
		{all + ":480", 18, 20},
		{all + ":206", 6, 8},
	};
	for (const auto& e: expected)
	{
		std::string line;
		ASSERT_TRUE(peer.readLine(line, 30000)) << e.request;
		ASSERT_EQ(line.rfind(e.request + " flags=1,0,1 items=", 0), 0u) << line;
		const std::size_t count = line.find("items=") + 6;
		const unsigned int items = static_cast<unsigned int>(std::stoul(line.substr(count)));
		EXPECT_GE(items, e.leastItems) << line;
		EXPECT_LE(items, e.mostItems) << line;
		EXPECT_NE(line.find("records=" + positions(items)), std::string::npos) << line;
	}
	std::string line;
	ASSERT_TRUE(peer.readLine(line, 30000));
	EXPECT_EQ(line, all + " flags=1,1,0 items=60 first-sequence=none records=" + positions(LONG_LOG_RECORDS));
	// The smallest max APDU there is still takes one record.
	ASSERT_TRUE(peer.readLine(line, 30000));
	EXPECT_EQ(line, all + ":50 flags=1,0,1 items=1 first-sequence=none records=" + positions(1));
}

TEST_F(ServedTrendLogs, ATrendLogMultipleAnswersWithMultipleRecordsThatADissectorReads)
{
	ASSERT_TRUE(_installed) << _installLog;
	start();
	const std::string file = KemToFileLogger(MULTIPLE_LOG_ROW, false).getLogFilePath();
	// Two references: a slot is two entries of 15 octets. Purge, interruption and two polls.
	for (int i = 0; i < 100 && (!Poco::File(file).exists() || Poco::File(file).getSize() < 4 * 30); ++i)
		Poco::Thread::sleep(100);
	ASSERT_GE(Poco::File(file).getSize(), 4u * 30);
	EXPECT_EQ(Poco::File(file).getSize() % 30, 0u);

	BACnetStackNetTest::NodePeer peer("bacnet-js-trendlog-client.js", {std::to_string(port), "1", "multiple:"
		+ std::to_string(MULTIPLE_LOG) + ":4"});
	std::string line;
	ASSERT_TRUE(peer.readLine(line, 30000));
	const std::string prefix = "multiple:" + std::to_string(MULTIPLE_LOG) + ":4 service-data=";
	ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
	// The complex acknowledgement of ReadRange (invoke id 1) around the service data the peer received.
	ZT::Utility::OctetBuffer serviceData(line.substr(prefix.size()));
	BACnetTshark::Octets apdu = {0x30, 0x01, 0x1a};
	apdu.insert(apdu.end(), serviceData.begin(), serviceData.begin() + serviceData.size());
	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect({BACnetTshark::frame(apdu, false)});
	ASSERT_EQ(packets.size(), 1u);
	BACnetTshark::expectNoFault(packets[0]);
	// The purge of the first references and the start's interruption, then two polls: the value, and the
	// failure of the property the value does not have (property / unknown-property), each poll one record.
	BACnetTshark::expectFields(packets[0], {{"", "log status: (Bit String) (FTF)"}, {"", "log status: (Bit String) (FFT)"},
		{"", "real value: 20.000000 (Real)"},
		{"bacapp.error_class", "2,2"}, {"bacapp.error_code", "32,32"}});
}
