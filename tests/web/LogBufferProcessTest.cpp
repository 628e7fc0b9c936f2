// Log buffers and the .data node through the running daemon of the .bacnet tree's world (BACnetTreeFixture): the
// trend log of the controller's own device, whose records are written beforehand into the log file the daemon
// serves, and the trend log of a second remote device, an npm peer (@bacnet-js/client) that pages its answers,
// read over HTTP with sequence-*, published-*, max-results and reverse. tshark's recording shows which ReadRange
// requests reached the remote device: their kind, reference and count.

#include "BACnetTreeFixture.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::DaemonHome;
using ZT::Test::HttpReply;

namespace {

const unsigned REMOTE_DEVICE = 77;
const unsigned RECORDS = 30;
const int TREND_LOG_ROW = 900;
/// The remote device answers with at most this many records and sets More_Items when there are more.
const int RECORDS_PER_ANSWER = 8;

/// A trend log of the own device: buffer-size 100, thirty records, logging off so that none are added. Record n
/// (1..30) was logged at 2024-06-01 08:00 plus n minutes with the value n; both sides keep local time in UTC.
void addOwnTrendLog(DaemonHome& home)
{
	home.environment["TZ"] = "UTC";
	::setenv("TZ", "UTC", 1);
	::tzset();
	std::ostringstream sql;
	sql << "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) "
		<< "VALUES (" << TREND_LOG_ROW << ", 1, 20, 1, 1);";
	const std::pair<int, const char*> properties[] = {{77, "'Own log'"}, {111, "NULL"}, {36, "'0'"}, {133, "'0'"},
		{126, "'100'"}, {131, "NULL"}, {141, "'30'"}, {145, "'30'"}, {197, "'0'"}, {144, "'0'"}, {134, "'6000'"},
		{205, "NULL"}, {132, "NULL"}, {140, "'0'"}};
	for (const auto& property: properties)
	{
		sql << "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			<< "SELECT " << TREND_LOG_ROW << ", id_bn_properties_in_object, -1, " << property.second
			<< " FROM bn_properties_in_object WHERE id_bn_object_type=20 AND id_bn_property_type=" << property.first << ";";
	}
	home.exec(sql.str());

	// The log file lies where the daemon looks for it: beside the path in TOVAK_TL.
	const std::string logs = home.environment.at("TOVAK_TL");
	Poco::File(Poco::Path(logs).parent()).createDirectories();
	Poco::Environment::set("TOVAK_TL", logs);
	ZT::BACnet::Server::TrendLog::KemToFileLogger file(TREND_LOG_ROW, true);
	for (unsigned n = 1; n <= RECORDS; ++n)
	{
		ZT::BACnet::DataType::BACnetLogRecord record;
		record.setTimestamp((Poco::LocalDateTime(2024, 6, 1, 8, 0, 0) + Poco::Timespan(0, 0, static_cast<int>(n), 0, 0)).timestamp());
		record.setReal(static_cast<float>(n));
		if (!file.setLogRecord(n - 1, record, false))
			throw std::runtime_error("cannot write the own trend log's records");
	}
	file.flush();
}

class LogBufferWeb: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite()
	{
		setUpWorld(&addOwnTrendLog);
	}
};

/// The names of the records of a JSON log-buffer answer, in order: the members of the "log-buffer" object (full
/// form, with metadata) or of the top object (short form), except the attributes starting with "$".
std::vector<std::string> recordNames(const std::string& body)
{
	std::vector<std::string> names;
	// Kept in the order of the answer: the records stand in sequence order, or reversed.
	Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
	Poco::JSON::Object::Ptr root = parser.parse(body).extract<Poco::JSON::Object::Ptr>();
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

/// A ReadRange request as tshark shows it: "bySequenceNumber 5 10" (kind, reference, count), "byTime June 1, 2024
/// 12:03:00.0 -2" (tshark writes the hundredths without a leading zero).
std::string describe(const BACnetTshark::Packet& packet)
{
	std::string kind;
	std::string reference;
	std::string count;
	for (const BACnetTshark::Field& field: packet.fields)
	{
		const std::string& text = field.show;
		if (kind.empty() && text.rfind("range by", 0) == 0)
			kind = text.substr(6);
		else if (text.rfind("reference Index: (Unsigned) ", 0) == 0)
			reference = text.substr(28);
		else if (reference.empty() && kind == "byTime" && text.rfind("Date: ", 0) == 0)
			reference = text.substr(6, text.find(", (") - 6);
		else if (kind == "byTime" && text.rfind("Time: ", 0) == 0)
			reference += " " + text.substr(6, text.find(' ', 6) - 6);
		else if (text.rfind("reference Count: (Signed) ", 0) == 0)
			count = text.substr(26);
	}
	return kind + " " + reference + " " + count;
}

} // namespace

TEST_F(LogBufferWeb, OwnAndRemoteTrendLogsAreReadBySequenceAndByTime)
{
	BACnetStackNetTest::NodePeer remoteDevice("bacnet-js-trendlog-device.js", {std::to_string(REMOTE_DEVICE),
		std::to_string(BACnetTreeWorld::BACNET_PORT), std::to_string(RECORDS_PER_ANSWER)});
	std::string line;
	ASSERT_TRUE(remoteDevice.readLine(line, 30000)) << "the trend-log device did not start";
	ASSERT_EQ(line.rfind("listening ", 0), 0u) << line;

	const std::string own = "/bacnetws/.bacnet/.local/.self/trend-log,1/log-buffer?alt=json";
	const std::string remote = "/bacnetws/.bacnet/.local/" + std::to_string(REMOTE_DEVICE) + "/trendlog,1/log-buffer?alt=json";

	// Without a query: no request, an empty truncated list that says how to ask.
	for (const std::string& path: {own, remote})
	{
		SCOPED_TRACE(path);
		const HttpReply reply = world().get(path);
		ASSERT_EQ(reply.status, 200) << reply.body << world().daemonOutput();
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
		// Both bounds further apart than one answer holds: the first max-results records, truncated.
		{"&sequence-ge=1&sequence-le=30&max-results=6", sequence(1, 6), {"bySequenceNumber 1 6"}},
		// One bound by time: the record beyond it is looked up, then the records are read by time.
		{"&published-ge=2024-06-01T12:05:00&max-results=3", sequence(5, 7),
			{"byTime June 1, 2024 12:04:59.99 1", "byTime June 1, 2024 12:04:59.99 3"}},
		{"&published-lt=2024-06-01T12:05:00Z&max-results=2", sequence(3, 4),
			{"byTime June 1, 2024 12:05:00.0 -1", "byTime June 1, 2024 12:05:00.0 -2"}},
		// Both bounds by time: each bound's record is looked up, the records between them are read by sequence.
		{"&published-gt=2024-06-01T12:10:00&published-le=2024-06-01T12:12:00", sequence(11, 12),
			{"byTime June 1, 2024 12:10:00.0 1", "byTime June 1, 2024 12:12:00.1 -1",
			"bySequenceNumber 11 2"}},
		// Beyond the last record: nothing is asked.
		{"&sequence-ge=31", {}, {}},
	};
	std::vector<std::string> expectedOnTheWire;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.query);
		// The own trend log holds the same sequence numbers; its records were logged four hours earlier.
		std::string ownQuery = c.query;
		for (std::size_t at = ownQuery.find("T12:"); at != std::string::npos; at = ownQuery.find("T12:"))
			ownQuery.replace(at, 4, "T08:");
		const HttpReply mine = world().get(own + ownQuery);
		ASSERT_EQ(mine.status, 200) << mine.body;
		EXPECT_EQ(recordNames(mine.body), c.records) << mine.body;

		const HttpReply theirs = world().get(remote + c.query);
		ASSERT_EQ(theirs.status, 200) << theirs.body;
		EXPECT_EQ(recordNames(theirs.body), c.records) << theirs.body;
		EXPECT_EQ(theirs.body.find("\"$error\""), std::string::npos) << theirs.body;
		expectedOnTheWire.insert(expectedOnTheWire.end(), c.onTheWire.begin(), c.onTheWire.end());
	}
	const HttpReply truncated = world().get(remote + "&sequence-ge=1&sequence-le=30&max-results=6");
	EXPECT_NE(truncated.body.find("\"$truncated\""), std::string::npos) << truncated.body;
	EXPECT_NE(truncated.body.find("max-results is set to 6"), std::string::npos) << truncated.body;
	expectedOnTheWire.push_back("bySequenceNumber 1 6");

	// A published-* text that is no date-time is a bad parameter; nothing is read.
	const HttpReply bad = world().get(remote + "&published-ge=2024-06-01");
	EXPECT_NE(bad.body.find("Bad parameter syntax"), std::string::npos) << bad.body;
	// A trend log that does not answer is data not found, shown on the list.
	const HttpReply missing = world().get("/bacnetws/.bacnet/.local/.self/trend-log,7/log-buffer?alt=json&sequence-ge=1");
	EXPECT_NE(missing.body.find("Data not found"), std::string::npos) << missing.body;
	// The log buffer has no plain form.
	EXPECT_EQ(world().get("/bacnetws/.bacnet/.local/.self/trend-log,1/log-buffer?alt=plain&sequence-ge=1").status, 403);

	std::vector<std::string> onTheWire;
	for (const BACnetTshark::Packet& packet: world().bacnetPackets("bacapp.confirmed_service == 26 && bacapp.type == 0"))
		onTheWire.push_back(describe(packet));
	std::string printed;
	while (remoteDevice.readLine(line, 200))
		printed += line + "\n";
	EXPECT_EQ(onTheWire, expectedOnTheWire) << printed;
}

TEST_F(LogBufferWeb, ATrendLogListedWithItsPropertiesShowsItsBufferAsAnEmptyTruncatedList)
{
	// A listing never reads a whole buffer: the buffer stands as an empty list marked truncated, with the hint
	// how to ask for its records.
	const HttpReply listed = world().get("/bacnetws/.bacnet/.local/.self/trend-log,1?alt=xml");
	ASSERT_EQ(listed.status, 200) << listed.body;
	const std::size_t buffer = listed.body.find("<List name=\"log-buffer\"");
	ASSERT_NE(buffer, std::string::npos) << listed.body;
	const std::string element = listed.body.substr(buffer, listed.body.find('>', buffer) - buffer);
	EXPECT_NE(element.find("truncated=\"True\""), std::string::npos) << element;
	EXPECT_NE(element.find("max-results"), std::string::npos) << element;
	EXPECT_NE(listed.body.find("</List></Object>"), std::string::npos) << listed.body;
}

TEST_F(LogBufferWeb, TheDataNodeLinksTheOwnTrendLogsAndObjects)
{
	const HttpReply data = world().get("/bacnetws/.data?alt=json");
	ASSERT_EQ(data.status, 200) << data.body;
	Poco::JSON::Object::Ptr root = Poco::JSON::Parser().parse(data.body).extract<Poco::JSON::Object::Ptr>();
	ASSERT_TRUE(root) << data.body;
	EXPECT_EQ(root->get("database-revision").toString(), "1") << data.body;
	EXPECT_NE(data.body.find("/.blt/trend-log,1"), std::string::npos) << data.body;
	EXPECT_NE(data.body.find("/.blt/analog-value,1"), std::string::npos) << data.body;
	// The links' display names are the objects' names (attributes, which the short JSON form leaves out).
	const HttpReply named = world().get("/bacnetws/.data?alt=xml");
	EXPECT_NE(named.body.find("displayName=\"Own log\""), std::string::npos) << named.body;
	EXPECT_NE(named.body.find("displayName=\"Demo controller 4242\""), std::string::npos) << named.body;

	EXPECT_EQ(world().get("/bacnetws/.data/database-revision?alt=plain").body, "1");
	EXPECT_EQ(world().get("/bacnetws/.data?alt=plain").status, 403);
	const HttpReply objects = world().get("/bacnetws/.data/nodes/object?alt=xml");
	EXPECT_NE(objects.body.find("/.blt/trend-log,1"), std::string::npos) << objects.body;
	EXPECT_EQ(objects.body.find("BACnet protocol"), std::string::npos) << objects.body;
	const HttpReply notFound = world().get("/bacnetws/.data/nodes/xyz?alt=xml");
	EXPECT_NE(notFound.body.find("Data not found"), std::string::npos) << notFound.body;

	// Every object name is read from the own device, never over the network.
	EXPECT_TRUE(world().bacnetPackets("bacapp.instance_number == 4242 && bacapp.confirmed_service == 12").empty());
}
