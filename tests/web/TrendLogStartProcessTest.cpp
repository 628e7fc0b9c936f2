// Trend logs as the daemon Tovak starts them: one created over REST with only some of its properties, one whose
// record file holds fewer records than the database counts while the trend-log directory lies on a full file system
// (a small tmpfs in a private mount namespace of this test), and logs whose counts must not go back: a file cut
// short, a purge by Record_Count 0, and a Trend Log Multiple that lists one reference twice. Their records are read
// with ReadRange by @bacnet-js/client (bacnet-js-trendlog-client.js).

#include "WebDaemon.h"

#include "NodePeer.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include <Poco/Environment.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <ctime>
#include <map>
#include <sstream>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::catalogueProperty;

namespace {

const char* const BACNET_STARTED = " ------- BACnet Server/Client is started ";
const int TREND_LOG = 20;
const int INSTANCE = 7;
const unsigned RECORDS = 3;
/// The failed backup of a record file at start.
const char* const LOG_BACKUP_FAILED = "1540";

/// Writes the records 1 .. RECORDS into the record file of the trend log row in the directory, as the daemon
/// names and reads it: record n holds n, logged n minutes after 2024-06-01 08:00 (UTC).
void writeRecords(const std::string& directory, int row, unsigned records = RECORDS)
{
	Poco::Environment::set("TOVAK_TL", directory);
	ZT::BACnet::Server::TrendLog::KemToFileLogger file(row, true);
	for (unsigned n = 1; n <= records; ++n)
	{
		ZT::BACnet::DataType::BACnetLogRecord record;
		record.setTimestamp(Poco::Timestamp::fromEpochTime(1717228800 + 60 * static_cast<std::time_t>(n)));
		record.setReal(static_cast<float>(n));
		ASSERT_TRUE(file.setLogRecord(n - 1, record, false)) << n;
	}
}

/// What @bacnet-js/client reads of the trend log's buffer by position: "flags=... items=N ..." or the error.
std::string readRange(WebDaemon& web, int instance = INSTANCE, const std::string& request = "position:1:10")
{
	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-trendlog-client.js",
		{std::to_string(web.home.bacnetPort()), std::to_string(instance), request});
	return talk.step(request) + talk.log;
}

/// The statements that add the trend log (type 20 or 27) of the row and instance to the demo's device, with the
/// properties (id, SQL value).
std::string trendLogRows(int type, int row, int instance, const std::vector<std::pair<int, std::string>>& properties)
{
	std::string sql = "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr,"
		" enabled) VALUES (" + std::to_string(row) + ", 1, " + std::to_string(type) + ", " + std::to_string(instance)
		+ ", 1);";
	for (const auto& property: properties)
		sql += "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
			" SELECT " + std::to_string(row) + ", id_bn_properties_in_object, -1, " + property.second
			+ " FROM bn_properties_in_object WHERE id_bn_object_type = " + std::to_string(type)
			+ " AND id_bn_property_type = " + std::to_string(property.first) + ";";
	return sql;
}

/// The values of the records a ReadRange line lists ("records=1@...;2@..."): "1;2;3".
std::string recordValues(const std::string& line)
{
	const std::size_t start = line.find("records=");
	if (start == std::string::npos)
		return std::string();
	std::istringstream records(line.substr(start + 8, line.find_first_of(" \n", start) - start - 8));
	std::string values;
	for (std::string record; std::getline(records, record, ';');)
		values += (values.empty() ? "" : ";") + record.substr(0, record.find('@'));
	return values;
}

void restart(WebDaemon& web)
{
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();
}

} // namespace

TEST(TrendLogStartProcess, ALogCreatedOverRestWithoutItsBufferRowServesItsRecordsToReadRange)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	web.home.environment["TZ"] = "UTC";

	// The trend log as a configuration tool posts it: its settings and counts, no row of its buffer, which the
	// object holds itself.
	const std::pair<int, const char*> properties[] = {{77, "Log without buffer row"}, {133, "0"}, {126, "10"},
		{141, "3"}, {145, "3"}, {197, "0"}, {144, "0"}, {134, "6000"}, {140, "0"}, {36, "0"}};
	std::string rows;
	int key = -1;
	for (const auto& property: properties)
	{
		--key;
		rows += std::string(rows.empty() ? "" : ",") + "\"" + std::to_string(-key - 1) + "\":{\"object-identifier\":\""
			+ std::to_string(key) + "\",\"property-in-object-type-identifier\":\"" + catalogueProperty(TREND_LOG,
			property.first) + "\",\"value\":\"" + property.second + "\"}";
	}
	const Reply posted = web.curl(false, "/bacnetws/bacnet-configs/objects?alt=json", {"-X", "POST"},
		R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":")" + std::to_string(TREND_LOG)
		+ R"(","object-instance-nr":")" + std::to_string(INSTANCE) + R"(","enabled":"1","properties":{)" + rows + "}}");
	ASSERT_EQ(posted.status, 200) << posted.body << rows;
	const std::map<int, int> keys = ZT::Test::replyKeys(posted.body);
	ASSERT_EQ(keys.count(-1), 1u) << posted.body;

	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property WHERE id_bn_device_object = "
		+ std::to_string(keys.at(-1)) + " AND id_bn_properties_in_object = " + catalogueProperty(TREND_LOG, 131)), "0");
	const std::string trendLogs = web.home.home() + "/tl";
	Poco::File(trendLogs).createDirectories();
	web.home.environment["TOVAK_TL"] = trendLogs;
	writeRecords(trendLogs, keys.at(-1));

	// From the next start the log is served, and its buffer answers ReadRange with every record.
	restart(web);
	const std::string read = readRange(web);
	EXPECT_NE(read.find("items=3"), std::string::npos) << read << web.daemon->output();
	EXPECT_EQ(recordValues(read), "1;2;3") << read;
}

TEST(TrendLogStartProcess, AStartThatCannotBackUpAShortRecordFileOnAFullDiskLogsItAndServesTheLog)
{
	// A mount namespace of this process alone: the tmpfs goes with it, whatever the test's end.
	if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		GTEST_SKIP() << "no private mount namespace here (needs root or a user namespace)";
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	// The database counts ten records of the trend log (as after a power cut that took the file's last ones, or
	// a file restored from an older copy); the file holds three.
	std::string sql = ZT::Test::demoWithObject()
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		  " VALUES (900, 1, 20, " + std::to_string(INSTANCE) + ", 1);";
	const std::pair<int, const char*> properties[] = {{77, "'Short log'"}, {111, "NULL"}, {36, "'0'"}, {133, "'0'"},
		{126, "'10'"}, {131, "NULL"}, {141, "'10'"}, {145, "'10'"}, {197, "'0'"}, {144, "'0'"}, {134, "'6000'"},
		{205, "NULL"}, {132, "NULL"}, {140, "'0'"}};
	for (const auto& property: properties)
		sql += "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
			" SELECT 900, id_bn_properties_in_object, -1, " + std::string(property.second)
			+ " FROM bn_properties_in_object WHERE id_bn_object_type = 20 AND id_bn_property_type = "
			+ std::to_string(property.first) + ";";
	WebDaemon web(false, {}, sql);
	web.stop();

	// The trend-log directory on a file system of a few KB, filled once the file is in place: no backup fits.
	const std::string trendLogs = web.home.home() + "/tl";
	Poco::File(trendLogs).createDirectories();
	ASSERT_EQ(::mount("tmpfs", trendLogs.c_str(), "tmpfs", 0, "size=16k"), 0);
	struct Unmount
	{
		std::string path;
		~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
	} unmount{trendLogs};
	writeRecords(trendLogs, 900);
	ZT::Test::run({"dd", "if=/dev/zero", "of=" + trendLogs + "/fill", "bs=1k", "count=64"});
	ASSERT_NE(ZT::Test::run({"sh", "-c", "echo more > \"$0\"/more", trendLogs}).exitCode, 0) << "the disk is full";

	web.home.environment["TOVAK_TL"] = trendLogs;
	web.home.environment["TZ"] = "UTC";
	restart(web);
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();

	// The daemon runs on and serves the log with the records its file holds, in their places; the places of the
	// records it lost are log-interrupted records (they fit the file's last block), so the counts stay.
	const std::string read = readRange(web);
	EXPECT_NE(read.find("items=10"), std::string::npos) << read << web.daemon->output();
	std::string lost;
	for (int i = 0; i < 7; ++i)
		lost += R"(;{"value":[4],"bitsUsed":3})";
	EXPECT_EQ(recordValues(read), "1;2;3" + lost) << read;
	EXPECT_EQ(web.curl(false, "/bacnetws/.blt/trend-log," + std::to_string(INSTANCE) + "/object-name?alt=plain").status,
		200);

	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log = l.id_lg_log AND p.param_nr = 0"
		" WHERE l.id_lg_log_def = " + std::string(LOG_BACKUP_FAILED) + " AND p.value = '900'"), "1")
		<< web.sql("SELECT group_concat(id_lg_log_def) FROM lg_log");
}

TEST(TrendLogStartProcess, CountsNeverGoBackAndAReferenceListedTwiceIsLoggedTwice)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	const std::vector<std::pair<int, std::string>> common = {{111, "NULL"}, {36, "'0'"}, {131, "NULL"}, {197, "'0'"},
		{144, "'0'"}, {205, "NULL"}, {140, "'0'"}};
	auto with = [&](std::vector<std::pair<int, std::string>> properties)
	{
		properties.insert(properties.end(), common.begin(), common.end());
		return properties;
	};
	// Log 7 counted 680 records, but a power cut left 100 in its file; log 8 is full, 10 of 10; the Trend Log
	// Multiple 9 polls log 7's Buffer_Size (1000) twice, every second.
	const std::string sql = ZT::Test::demoWithObject()
		+ trendLogRows(TREND_LOG, 900, 7, with({{77, "'Cut log'"}, {133, "'0'"}, {126, "'1000'"}, {141, "'680'"},
			{145, "'680'"}, {134, "'6000'"}, {132, "NULL"}}))
		+ trendLogRows(TREND_LOG, 901, 8, with({{77, "'Full log'"}, {133, "'0'"}, {126, "'10'"}, {141, "'10'"},
			{145, "'10'"}, {134, "'6000'"}, {132, "NULL"}}))
		+ trendLogRows(27, 902, 9, with({{77, "'Twice'"}, {133, "'1'"}, {126, "'100'"}, {141, "'0'"}, {145, "'0'"},
			{134, "'100'"}, {132, "'0c05000007197e0c05000007197e'"}}));
	WebDaemon web(false, {}, sql);
	web.stop();
	const std::string trendLogs = web.home.home() + "/tl";
	Poco::File(trendLogs).createDirectories();
	web.home.environment["TOVAK_TL"] = trendLogs;
	web.home.environment["TZ"] = "UTC";
	writeRecords(trendLogs, 900, 100);
	writeRecords(trendLogs, 901, 10);
	restart(web);

	// The 100 records left keep their numbers; 101 to 680, which the file lost, are log-interrupted records, so
	// that a reader that had read up to 680 goes on from there and one that had not sees the gap.
	std::string read = readRange(web, 7, "sequence:100:2");
	EXPECT_NE(read.find("items=2 first-sequence=100 records=100@"), std::string::npos) << read;
	EXPECT_NE(read.find(";{\"value\":[4],\"bitsUsed\":3}@"), std::string::npos) << "101 is log-interrupted: " << read;
	read = readRange(web, 7, "sequence:680:5");
	EXPECT_NE(read.find("items=1 first-sequence=680 "), std::string::npos) << read;
	EXPECT_NE(read.find("flags=0,1,0"), std::string::npos) << "680 is the newest: " << read;

	// Record_Count 0 empties log 8; the total goes on, and its purge record is the 11th.
	ASSERT_EQ(web.curl(false, "/bacnetws/.blt/trend-log,8/record-count?alt=plain", {"-X", "PUT"}, "0").status, 204);
	read = readRange(web, 8, "sequence:1:20");
	EXPECT_NE(read.find("items=1 first-sequence=11 "), std::string::npos) << read;
	EXPECT_EQ(web.curl(false, "/bacnetws/.blt/trend-log,8/total-record-count?alt=plain").body, "11");

	// Both references of the Trend Log Multiple are logged with their value (unsigned 1000, [3] 03e8) at every
	// poll, the second as the first.
	std::string polls;
	for (int attempt = 0; attempt < 20; ++attempt)
	{
		polls = readRange(web, 9, "multiple:9:5");
		if (polls.find("3a03e83a03e8") != std::string::npos)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	EXPECT_NE(polls.find("3a03e83a03e8"), std::string::npos) << polls << web.daemon->output();
}
