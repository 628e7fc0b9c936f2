// Log buffers and the .data node through the running daemon: the trend log of the controller's own device (its
// records written beforehand into the log file the daemon serves) and the trend log of a remote device, an npm
// peer (@bacnet-js/client) that pages its answers, are read over HTTP with sequence-*, published-*, max-results
// and reverse. tshark, listening on the loopback, shows which ReadRange requests reached the remote device: kind,
// reference and count.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
const unsigned OWN_DEVICE = 4711;
const unsigned REMOTE_DEVICE = 77;
const unsigned RECORDS = 30;
const int TREND_LOG_ROW = 2;
/// The remote device answers with at most this many records and sets More_Items when there are more.
const int RECORDS_PER_ANSWER = 8;

int freePort()
{
	Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
	return probe.address().port();
}

/// The trend log's rows: buffer-size 100, thirty records, logging disabled so that none are added.
std::string trendLogRows()
{
	std::ostringstream sql;
	sql << "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) "
		<< "VALUES (" << TREND_LOG_ROW << ", 1, 20, 1, 1);";
	const std::vector<std::pair<int, std::string>> device = {{75, ""}, {77, "'Process device'"}, {76, "''"}, {155, "'1'"}};
	const std::vector<std::pair<int, std::string>> log = {{77, "'Own log'"}, {111, "NULL"}, {36, "'0'"}, {133, "'0'"},
		{126, "'100'"}, {131, "NULL"}, {141, "'30'"}, {145, "'30'"}, {197, "'0'"}, {144, "'0'"}, {134, "'6000'"},
		{205, "NULL"}, {132, "NULL"}, {140, "'0'"}};
	const auto properties = [&](const std::string& row, int type, const std::vector<std::pair<int, std::string>>& values) {
		for (const auto& value: values)
		{
			sql << "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
				<< "SELECT " << row << ", id_bn_properties_in_object, -1, " << (value.second.empty() ? "NULL" : value.second)
				<< " FROM bn_properties_in_object WHERE id_bn_object_type=" << type << " AND id_bn_property_type=" << value.first
				<< ";";
		}
	};
	properties("(SELECT id_bn_device_object FROM bn_device_object WHERE id_bn_object_type=8)", 8, device);
	properties(std::to_string(TREND_LOG_ROW), 20, log);
	return sql.str();
}

/// Record n (1..30) of the own trend log: logged at 2024-06-01 08:00 plus n minutes (local time: UTC), value n.
void writeOwnRecords()
{
	ZT::BACnet::Server::KemToFileLogger file(TREND_LOG_ROW, true);
	for (unsigned n = 1; n <= RECORDS; ++n)
	{
		ZT::BACnet::DataType::BACnetLogRecord record;
		record.setTimestamp((Poco::LocalDateTime(2024, 6, 1, 8, 0, 0) + Poco::Timespan(0, 0, static_cast<int>(n), 0, 0)).timestamp());
		record.setReal(static_cast<float>(n));
		ASSERT_TRUE(file.setLogRecord(n - 1, record, false));
	}
	ASSERT_TRUE(file.flush());
}

struct Reply
{
	int status = 0;
	std::string body;
};

Reply get(int port, const std::string& path)
{
	Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(port));
	session.setTimeout(Poco::Timespan(60, 0));
	Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
	session.sendRequest(request);
	Poco::Net::HTTPResponse response;
	std::istream& in = session.receiveResponse(response);
	Reply reply;
	reply.status = response.getStatus();
	Poco::StreamCopier::copyToString(in, reply.body);
	return reply;
}

/// The names of the records of a JSON log-buffer answer, in order: the members of the "log-buffer" object (full
/// form, with metadata) or of the top object (short form), except the attributes starting with "$".
std::vector<std::string> recordNames(const std::string& body)
{
	std::vector<std::string> names;
	Poco::JSON::Object::Ptr root = Poco::JSON::Parser().parse(body).extract<Poco::JSON::Object::Ptr>();
	Poco::JSON::Object::Ptr list = root->has("log-buffer") ? root->getObject("log-buffer") : root;
	if (!list)
		return names;
	std::vector<std::string> keys;
	list->getNames(keys);
	for (const std::string& key: keys)
	{
		if (!key.empty() && key[0] != '$')
			names.push_back(key);
	}
	return names;
}

std::vector<std::string> sequence(unsigned from, unsigned to)
{
	std::vector<std::string> out;
	for (unsigned n = from; from <= to ? n <= to : n >= to; from <= to ? ++n : --n)
		out.push_back(std::to_string(n));
	return out;
}

/// A ReadRange request as tshark shows it: "bySequenceNumber 5 10", "byTime 12:03:00.0 -2".
std::vector<std::string> readRangeRequests(const ChildProcess& capture)
{
	std::vector<std::string> requests;
	std::string current;
	for (const ChildProcess::Line& line: capture.stdoutLines())
	{
		const std::string text = line.text.substr(line.text.find_first_not_of(' ') == std::string::npos ? 0
			: line.text.find_first_not_of(' '));
		if (text.rfind("range by", 0) == 0)
			current = text.substr(6);
		else if (!current.empty() && text.rfind("reference Index: (Unsigned) ", 0) == 0)
			current += " " + text.substr(28);
		else if (!current.empty() && text.rfind("Time: ", 0) == 0 && current.rfind("byTime", 0) == 0
			&& current.find(' ') == std::string::npos)
			current += " " + text.substr(6, text.find(' ', 6) - 6);
		else if (!current.empty() && text.rfind("reference Count: (Signed) ", 0) == 0)
		{
			requests.push_back(current + " " + text.substr(26));
			current.clear();
		}
	}
	return requests;
}

} // namespace

TEST(LogBufferProcess, OwnAndRemoteTrendLogsAreReadBySequenceAndByTime)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	DaemonHome home;
	const int httpPort = freePort();
	home.configureController({101, 102, 104}, false);
	home.exec(trendLogRows() + "UPDATE tk_http SET use_http=1, http_port=" + std::to_string(httpPort) + ", use_https=0;");
	// Both sides read and write local times in UTC; the daemon finds its log files beside TOVAK_TL.
	home.environment["TZ"] = "UTC";
	const std::string logs = home.db() + "/tl";
	Poco::File(logs).createDirectories();
	home.environment["TOVAK_TL"] = logs + "/ts";
	Poco::Environment::set("TOVAK_TL", logs + "/ts");
	::setenv("TZ", "UTC", 1);
	::tzset();
	writeOwnRecords();

	const std::string peerPort = "udp port " + std::to_string(home.bacnetPort());
	ChildProcess capture({"/usr/bin/tshark", "-i", "lo", "-l", "-f", peerPort, "-d",
		"udp.port==" + std::to_string(home.bacnetPort()) + ",bvlc", "-Y", "bacapp.confirmed_service == 26 && bacapp.type == 0",
		"-O", "bacapp", "-V"}, {{"PATH", "/usr/bin:/bin"}});
	const bool capturing = capture.waitForOutput("Capture started", 20000);

	auto daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << daemon->output();
	ASSERT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();

	NodePeer peer("bacnet-js-trendlog-device.js", {std::to_string(REMOTE_DEVICE), std::to_string(home.bacnetPort()),
		std::to_string(RECORDS_PER_ANSWER)});
	std::string line;
	ASSERT_TRUE(peer.readLine(line, 30000)) << "the peer did not start";
	ASSERT_EQ(line.rfind("listening ", 0), 0u) << line;

	const std::string own = "/bacnetws/.bacnet/.local/.self/trend-log,1/log-buffer?alt=json";
	const std::string remote = "/bacnetws/.bacnet/.local/" + std::to_string(REMOTE_DEVICE) + "/trendlog,1/log-buffer?alt=json";

	// Without a query: no request, an empty truncated list that tells how to ask.
	for (const std::string& path: {own, remote})
	{
		SCOPED_TRACE(path);
		const Reply reply = get(httpPort, path);
		ASSERT_EQ(reply.status, 200) << reply.body << daemon->output();
		EXPECT_NE(reply.body.find("Use queries to retrieve data"), std::string::npos) << reply.body;
		EXPECT_NE(reply.body.find("\"$truncated\""), std::string::npos) << reply.body;
		EXPECT_TRUE(recordNames(reply.body).empty()) << reply.body;
	}

	const struct
	{
		const char* query;
		std::vector<std::string> records;
		std::vector<std::string> onTheWire; ///< The ReadRange requests that reach the remote device.
	} cases[] = {
		{"&sequence-ge=5&sequence-le=9", sequence(5, 9), {"bySequenceNumber 5 5"}},
		{"&sequence-gt=4&sequence-lt=10&reverse=true", sequence(9, 5), {"bySequenceNumber 5 5"}},
		// Three pages of at most eight records, each asking for what is still missing.
		{"&sequence-ge=2&sequence-le=20", sequence(2, 20),
			{"bySequenceNumber 2 19", "bySequenceNumber 10 11", "bySequenceNumber 18 3"}},
		{"&sequence-le=10&max-results=4", sequence(7, 10), {"bySequenceNumber 10 -4"}},
		// Both bounds past the limit of one answer: the first max-results records, truncated.
		{"&sequence-ge=1&sequence-le=30&max-results=6", sequence(1, 6), {"bySequenceNumber 1 6"}},
		// One bound by time: the record after it is looked up, then read by time.
		{"&published-ge=2024-06-01T12:05:00&max-results=3", sequence(5, 7), {"byTime 12:04:59.99 1", "byTime 12:04:59.99 3"}},
		{"&published-lt=2024-06-01T12:05:00Z&max-results=2", sequence(3, 4), {"byTime 12:05:00.0 -1", "byTime 12:05:00.0 -2"}},
		// Both bounds by time: each bound's record is looked up, the records between them are read by sequence.
		{"&published-gt=2024-06-01T12:10:00&published-le=2024-06-01T12:12:00", sequence(11, 12),
			{"byTime 12:10:00.0 1", "byTime 12:12:00.1 -1", "bySequenceNumber 11 2"}},
		{"&sequence-ge=31", {}, {}},
	};
	std::vector<std::string> expectedOnTheWire;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.query);
		// The own trend log holds the same sequence numbers as the remote one; its times are four hours earlier.
		std::string ownQuery = c.query;
		for (std::size_t at = ownQuery.find("T12:"); at != std::string::npos; at = ownQuery.find("T12:"))
			ownQuery.replace(at, 4, "T08:");
		const Reply mine = get(httpPort, own + ownQuery);
		ASSERT_EQ(mine.status, 200) << mine.body;
		EXPECT_EQ(recordNames(mine.body), c.records) << mine.body;

		const Reply theirs = get(httpPort, remote + c.query);
		ASSERT_EQ(theirs.status, 200) << theirs.body;
		EXPECT_EQ(recordNames(theirs.body), c.records) << theirs.body;
		EXPECT_EQ(theirs.body.find("\"$error\""), std::string::npos) << theirs.body;
		expectedOnTheWire.insert(expectedOnTheWire.end(), c.onTheWire.begin(), c.onTheWire.end());
	}
	const Reply truncated = get(httpPort, remote + "&sequence-ge=1&sequence-le=30&max-results=6");
	EXPECT_NE(truncated.body.find("\"$truncated\""), std::string::npos) << truncated.body;
	EXPECT_NE(truncated.body.find("max-results is set to 6"), std::string::npos) << truncated.body;
	expectedOnTheWire.push_back("bySequenceNumber 1 6");

	// A published-* text that is no date-time is a bad parameter.
	const Reply bad = get(httpPort, remote + "&published-ge=2024-06-01");
	EXPECT_NE(bad.body.find("Bad parameter syntax"), std::string::npos) << bad.body;

	// A device that does not exist answers error 9 on the list.
	const Reply missing = get(httpPort, "/bacnetws/.bacnet/.local/78/trend-log,1/log-buffer?alt=json&sequence-ge=1");
	EXPECT_NE(missing.body.find("Data not found"), std::string::npos) << missing.body;

	// The .data node links the own trend log as a history and every own object.
	const Reply data = get(httpPort, "/bacnetws/.data?alt=json");
	ASSERT_EQ(data.status, 200) << data.body;
	EXPECT_NE(data.body.find("/.blt/trend-log,1"), std::string::npos) << data.body;
	EXPECT_NE(data.body.find("Own log"), std::string::npos) << data.body;
	EXPECT_NE(data.body.find("/.blt/device,4711"), std::string::npos) << data.body;
	const Reply revision = get(httpPort, "/bacnetws/.data/database-revision?alt=plain");
	EXPECT_EQ(revision.body, "1");
	const Reply notFound = get(httpPort, "/bacnetws/.data/nodes/xyz?alt=json");
	EXPECT_NE(notFound.body.find("Data not found"), std::string::npos) << notFound.body;

	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	if (!capturing)
		GTEST_SKIP() << "tshark cannot capture on the loopback: " << capture.output();
	capture.signal(SIGINT);
	capture.waitForExit(20000);
	EXPECT_EQ(readRangeRequests(capture), expectedOnTheWire) << capture.output();
}
