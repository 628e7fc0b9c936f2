// Trend logs as the daemon Tovak starts them: one created over REST with only some of its properties, and one whose
// record file holds fewer records than the database counts while the trend-log directory lies on a full file system
// (a small tmpfs in a private mount namespace of this test). Their records are read with ReadRange by
// @bacnet-js/client (bacnet-js-trendlog-client.js).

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
#include <string>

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
void writeRecords(const std::string& directory, int row)
{
	Poco::Environment::set("TOVAK_TL", directory);
	ZT::BACnet::Server::TrendLog::KemToFileLogger file(row, true);
	for (unsigned n = 1; n <= RECORDS; ++n)
	{
		ZT::BACnet::DataType::BACnetLogRecord record;
		record.setTimestamp(Poco::Timestamp::fromEpochTime(1717228800 + 60 * static_cast<std::time_t>(n)));
		record.setReal(static_cast<float>(n));
		ASSERT_TRUE(file.setLogRecord(n - 1, record, false)) << n;
	}
}

/// What @bacnet-js/client reads of the trend log's buffer by position: "flags=... items=N ..." or the error.
std::string readRange(WebDaemon& web)
{
	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-trendlog-client.js",
		{std::to_string(web.home.bacnetPort()), std::to_string(INSTANCE), "position:1:10"});
	return talk.step("position:1:10") + talk.log;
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

	// The daemon runs on and serves the log with the records its file holds.
	const std::string read = readRange(web);
	EXPECT_NE(read.find("items=3"), std::string::npos) << read << web.daemon->output();
	EXPECT_EQ(recordValues(read), "1;2;3") << read;
	EXPECT_EQ(web.curl(false, "/bacnetws/.blt/trend-log," + std::to_string(INSTANCE) + "/object-name?alt=plain").status,
		200);

	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log = l.id_lg_log AND p.param_nr = 0"
		" WHERE l.id_lg_log_def = " + std::string(LOG_BACKUP_FAILED) + " AND p.value = '900'"), "1")
		<< web.sql("SELECT group_concat(id_lg_log_def) FROM lg_log");
}
