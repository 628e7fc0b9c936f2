// Reports over REST: definitions written with curl in JSON and XML and checked with sqlite3, rendered live from
// the remote device of the tree world (@bacnet-js/client, bacnet-js-tree-device.js) and compared with what the
// same package reads from that device as a client of its own, a device that does not answer, the errors of the
// area, and the HTML page sorted in headless chromium.

#include "BACnetTreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::HttpReply;
using ZT::Test::runCommand;

namespace {

const std::string AREA = "/bacnetws/reports/";
const unsigned int ABSENT_DEVICE = 4194302;

class BACnetWebReports: public ZT::Test::BACnetTreeTest
	/// The tree world with the shortcut of degrees Celsius, the unit of the devices' values, in the database.
{
protected:
	static void SetUpTestSuite()
	{
		setUpWorld([](ZT::Test::DaemonHome& home)
		{
			home.exec("INSERT OR REPLACE INTO bn_eng_unit (id_bn_eng_unit, name, shortcut) VALUES (62, 'degrees-celsius', '\xC2\xB0" "C')");
		});
	}
};

std::string withoutLastLineFeed(const std::string& text)
{
	return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
}

/// The Python expression's value for the text on standard input (bound to the name text).
std::string python(const std::string& expression, const std::string& text)
{
	const auto result = runCommand({"/usr/bin/python3", "-c",
		"import json, sys, xml.dom.minidom\ntext = sys.stdin.read()\n"
		"def named(node, found):\n"
		"    if isinstance(node, dict):\n"
		"        for k, v in node.items():\n"
		"            if isinstance(v, str): found[k] = v\n"
		"            else: named(v, found)\n"
		"    elif isinstance(node, list):\n"
		"        for v in node: named(v, found)\n"
		"    return found\n"
		"def xmlNamed(text):\n"
		"    return {e.getAttribute('name'): e.getAttribute('value')\n"
		"        for e in xml.dom.minidom.parseString(text).getElementsByTagName('Any')}\n"
		"print(" + expression + ", end='')\n"}, text);
	EXPECT_EQ(result.exitCode, 0) << result.err << "\n" << text;
	return withoutLastLineFeed(result.out);
}

/// POSTs the body and returns the key the database gave the new row (from the reply's Location); "" (and a
/// failure) when it was refused. The reply pairs the body's client key of the row, 0 when it gives none, with the
/// new one.
std::string create(BACnetTreeWorld& world, const std::string& node, const std::string& alt, const std::string& body)
{
	const HttpReply reply = world.request("POST", AREA + node + "?alt=" + alt, body);
	EXPECT_EQ(reply.status, 200) << node << " " << body << "\n" << reply.body;
	if (reply.status != 200)
		return std::string();
	const std::string location = "Location: //127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT) + AREA + node + "/";
	const std::size_t at = reply.headers.find(location);
	EXPECT_NE(at, std::string::npos) << reply.headers;
	if (at == std::string::npos)
		return std::string();
	const std::size_t start = at + location.size();
	const std::string key = reply.headers.substr(start, reply.headers.find_first_of("\r\n", start) - start);
	const std::string marker = alt == "json" ? "\"object-identifier\":\"" : "name=\"object-identifier\" value=\"";
	const std::size_t client = body.find(marker);
	const std::string old = client == std::string::npos ? std::string("0")
		: body.substr(client + marker.size(), body.find('"', client + marker.size()) - client - marker.size());
	EXPECT_EQ(reply.body, "{\"keys\":[{\"old\":\"" + old + "\",\"new\":\"" + key + "\"}]}");
	return key;
}

std::string jsonRow(const std::vector<std::pair<std::string, std::string>>& members)
{
	std::string body = "{";
	for (const auto& member : members)
		body += (body.size() > 1 ? "," : "") + std::string("\"") + member.first + "\":\"" + member.second + "\"";
	return body + "}";
}

std::string xmlRow(const std::vector<std::pair<std::string, std::string>>& members)
{
	std::string body = "<Object name=\"new\">";
	for (const auto& member : members)
		body += "<String name=\"" + member.first + "\" value=\"" + member.second + "\"/>";
	return body + "</Object>";
}

/// What @bacnet-js/client reads from the remote device in one ReadPropertyMultiple, by "type,instance,property".
std::map<std::string, std::string> peerReads(const std::vector<std::string>& properties, int repetitions = 1,
	std::string* elapsedMs = nullptr)
{
	std::vector<std::string> arguments{std::string(BACnetTreeWorld::PEER_ADDRESS) + ":"
		+ std::to_string(BACnetTreeWorld::BACNET_PORT), std::to_string(repetitions)};
	arguments.insert(arguments.end(), properties.begin(), properties.end());
	const auto conversation = BACnetStackNetTest::NodePeer::converse("bacnet-js-rpm-client.js", arguments);
	EXPECT_EQ(conversation.step("done"), "ok") << conversation.log;
	std::map<std::string, std::string> read;
	for (const std::string& property : properties)
		read[property] = conversation.step("read-" + property);
	if (elapsedMs)
		*elapsedMs = conversation.step("elapsed");
	return read;
}

class SilentDevices
	/// Devices that answer Who-Is, each on a loopback address of its own from ADDRESS on, so that the daemon binds
	/// their addresses, and then answer nothing (tests/peers/bacnet-js-silent-devices.js); what reached them is
	/// counted.
{
public:
	static constexpr const char* ADDRESS = "127.0.0.3";

	explicit SilentDevices(const std::vector<unsigned int>& instances):
		_peer("bacnet-js-silent-devices.js", arguments(instances))
	{
		std::string line;
		if (!_peer.readLine(line, ZT::Test::WEB_WAIT_MS) || line != "listening " + std::to_string(BACnetTreeWorld::BACNET_PORT))
			throw std::runtime_error("the silent devices do not listen: " + line);
	}

	std::size_t requests()
		/// How many ReadPropertyMultiple requests reached the devices so far, a request sent again counted again.
	{
		readPending();
		return _asked.size();
	}

	std::set<unsigned int> devicesAsked()
		/// The devices that a ReadPropertyMultiple reached so far.
	{
		readPending();
		std::set<unsigned int> devices;
		for (const std::string& device : _asked)
			devices.insert(static_cast<unsigned int>(std::stoul(device)));
		return devices;
	}

private:
	static std::vector<std::string> arguments(const std::vector<unsigned int>& instances)
	{
		std::vector<std::string> result{ADDRESS, std::to_string(BACnetTreeWorld::BACNET_PORT)};
		for (unsigned int instance : instances)
			result.push_back(std::to_string(instance));
		return result;
	}

	void readPending()
	{
		std::string line;
		while (_peer.readLine(line, 200))
		{
			if (line.compare(0, 4, "rpm ") == 0)
				_asked.push_back(line.substr(4, line.find(' ', 4) - 4));
		}
	}

	BACnetStackNetTest::NodePeer _peer;
	std::vector<std::string> _asked;
};

/// Lets the daemon learn the address of the device and of the others started with it: the tree's root sends a
/// Who-Is, and every I-Am binds its device. A rendering waits only for
/// devices whose address the daemon has; a daemon started again has none.
void learnDevices(BACnetTreeWorld& world, unsigned int instance)
{
	std::string listed;
	for (int attempt = 0; attempt < 10; ++attempt)
	{
		const HttpReply reply = world.get("/bacnetws/.bacnet?alt=json");
		listed = python("' '.join(json.loads(text)['.local'].keys())", reply.body) + " ";
		if (listed.find(std::to_string(instance) + " ") != std::string::npos)
			return;
	}
	ADD_FAILURE() << "the daemon did not learn device " << instance << ": " << listed;
}

/// What sqlite3 prints for the statements on the daemon's database (which the daemon holds while it runs).
std::string sqlite(BACnetTreeWorld& world, const std::string& sql)
{
	const auto result = runCommand({"sqlite3", world.home.database(), sql});
	EXPECT_EQ(result.exitCode, 0) << result.err << "\n" << sql;
	return withoutLastLineFeed(result.out);
}

/// The four report tables as sqlite3 dumps them.
std::string reportTables(BACnetTreeWorld& world)
{
	return sqlite(world, ".dump rp_report rp_report_row rp_report_column rp_report_lookup");
}

} // namespace

TEST_F(BACnetWebReports, DefinitionsWrittenOverRestRenderTheValuesThatAnIndependentClientReads)
{
	BACnetTreeWorld& w = world();
	// The demo's lookups, which no write below may touch.
	const std::string demoBefore = "1|1|1|2,1,85||\n2|1|2|2,2,85||\n3|1|3|0,1,85||";

	const std::string report = create(w, "config-reports", "json", jsonRow({{"object-identifier", "0"},
		{"key-identifier", "peer"}, {"type", "3"}, {"name", "Peer report"}, {"include-units", "1"}}));
	ASSERT_FALSE(report.empty());

	const std::string peerRow = create(w, "config-rows", "xml", xmlRow({{"object-identifier", "-1"},
		{"report-identifier", report}, {"key-identifier", "1234"}, {"sort-order", "1"}}));
	const std::string absentRow = create(w, "config-rows", "json", jsonRow({{"object-identifier", "0"},
		{"report-identifier", report}, {"key-identifier", std::to_string(ABSENT_DEVICE)}, {"tag", "stored name"},
		{"sort-order", "3"}}));
	// The same device that nobody has once more, before it (a JSON document keeps the last of two rows of one device).
	create(w, "config-rows", "json", jsonRow({{"report-identifier", report},
		{"key-identifier", std::to_string(ABSENT_DEVICE)}, {"sort-order", "2"}}));
	const std::string valueColumn = create(w, "config-columns", "xml", xmlRow({{"report-identifier", report},
		{"name", "Setpoint"}, {"sort-order", "1"}}));
	const std::string nameColumn = create(w, "config-columns", "json", jsonRow({{"report-identifier", report},
		{"name", "Object name"}, {"sort-order", "2"}}));
	const std::string value = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", peerRow},
		{"report-column-identifier", valueColumn}, {"key-identifier", "2,1,85"}}));
	// Blanks and leading zeros name the same property.
	const std::string spelled = create(w, "config-lookups", "xml", xmlRow({{"report-row-identifier", peerRow},
		{"report-column-identifier", valueColumn}, {"key-identifier", " 02, 1 ,085"}}));
	const std::string name = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", peerRow},
		{"report-column-identifier", nameColumn}, {"key-identifier", "2,1,77"}}));
	// A unit read alone, an object identifier and the present value of an object the device does not have, which
	// is read with its unit as well: two errors.
	std::map<std::string, std::string> extras;
	for (const char* property : {"2,1,117", "2,1,75", "2,9,85"})
		extras[property] = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", peerRow},
			{"report-column-identifier", nameColumn}, {"key-identifier", property}}));
	const std::string stored = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", absentRow},
		{"report-column-identifier", valueColumn}, {"key-identifier", "2,1,85"}, {"last-value", "stored 7"}}));
	const std::map<std::string, std::string> truth = peerReads({"8,1234,77", "2,1,85", "2,1,117", "2,1,77", "2,9,85"});
	EXPECT_EQ(truth.at("2,9,85").compare(0, 6, "error "), 0) << "the device has an Analog Value 9";
	std::string shortcut;
	std::string tablesBefore;
	w.whileStopped([&]
	{
		shortcut = sqlite(w, "SELECT shortcut FROM bn_eng_unit WHERE id_bn_eng_unit = " + truth.at("2,1,117"));
		if (!shortcut.empty())
			shortcut = " " + shortcut;
		EXPECT_EQ(sqlite(w, "SELECT key_identifier, type, name, tag IS NULL, style IS NULL, include_units FROM rp_report "
			"WHERE id_rp_report = " + report), "peer|3|Peer report|1|1|1");
		EXPECT_EQ(sqlite(w, "SELECT id_rp_report_row, id_rp_report_column, key_identifier, last_value IS NULL "
			"FROM rp_report_lookup WHERE id_rp_report_lookup = " + spelled), peerRow + "|" + valueColumn + "| 02, 1 ,085|1");
		EXPECT_EQ(sqlite(w, "SELECT group_concat(key_identifier || ':' || ifnull(tag, '-') || ':' || sort_order) FROM "
			"rp_report_row WHERE id_rp_report = " + report), "1234:-:1,4194302:stored name:3,4194302:-:2");
		EXPECT_EQ(sqlite(w, "SELECT * FROM rp_report_lookup WHERE id_rp_report_row = 1"), demoBefore);
		tablesBefore = reportTables(w);
	});
	EXPECT_FALSE(shortcut.empty()) << "the peer's unit has no shortcut: the suffix goes untested";
	learnDevices(w, 1234);
	const std::string shownValue = truth.at("2,1,85") + shortcut;

	for (const std::string alt : {"json", "xml"})
	{
		SCOPED_TRACE(alt);
		const auto started = std::chrono::steady_clock::now();
		const HttpReply rendered = w.get(AREA + "reports/peer?alt=" + alt);
		const long tookMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
			std::chrono::steady_clock::now() - started).count());
		std::cout << "rendering (" << alt << "): " << tookMs << " ms, client limit " << BACnetTreeWorld::clientTimeLimitMs()
			<< " ms" << std::endl;
		ASSERT_EQ(rendered.status, 200) << rendered.body;
		// Two rows of a device nobody has, whose address the daemon does not have: the rendering does not wait for it.
		EXPECT_LT(tookMs, BACnetTreeWorld::clientTimeLimitMs());
		const std::string cells = alt == std::string("json") ? "named(json.loads(text), {})" : "xmlNamed(text)";
		const auto cell = [&](const std::string& key) { return python(cells + ".get('" + key + "', '(none)')", rendered.body); };
		EXPECT_EQ(cell("1234,8,77"), truth.at("8,1234,77"));
		EXPECT_EQ(cell(value), shownValue);
		EXPECT_EQ(cell(spelled), shownValue);
		EXPECT_EQ(cell(name), truth.at("2,1,77"));
		EXPECT_EQ(cell(extras.at("2,1,117")), shortcut.substr(1));
		EXPECT_EQ(cell(extras.at("2,1,75")), "");
		EXPECT_EQ(cell(extras.at("2,9,85")), "NULL");
		// Its cells are marked as unreadable values are; its row keeps the name stored for it.
		EXPECT_EQ(cell(stored), "NULL");
		EXPECT_EQ(cell(std::to_string(ABSENT_DEVICE) + ",8,77"), "stored name");
		EXPECT_NE(rendered.body.find("config-lookups"), std::string::npos);
	}
	w.whileStopped([&] { EXPECT_EQ(reportTables(w), tablesBefore) << "a rendering wrote to the definitions"; });

	// The demo's report over the controller's own device renders by its number as well.
	const HttpReply demo = w.get(AREA + "reports/1?alt=json");
	ASSERT_EQ(demo.status, 200) << demo.body;
	EXPECT_EQ(python("named(json.loads(text), {}).get('4242,8,77')", demo.body), "Demo controller 4242");
	// The room sensor's column shows the sensor's present value with its unit (here, with the bus off, the mark of
	// a value that cannot be read), not its name.
	const std::string roomSensor = python("named(json.loads(text), {}).get('3')", demo.body);
	EXPECT_TRUE(std::regex_match(roomSensor, std::regex("(-?[0-9]+(\\.[0-9]+)?|NULL) \u00b0C"))) << roomSensor;

	// A delete takes what belongs to the deleted row with it, and nothing else.
	EXPECT_EQ(w.request("DELETE", AREA + "config-rows/" + peerRow + "?alt=xml").status, 204);
	EXPECT_EQ(w.request("DELETE", AREA + "config-columns/" + nameColumn + "?alt=xml").status, 204);
	w.whileStopped([&]
	{
		EXPECT_EQ(sqlite(w, "SELECT group_concat(id_rp_report_lookup) FROM rp_report_lookup WHERE id_rp_report_row IN ("
			"SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report = " + report + ")"), stored);
	});
	EXPECT_EQ(w.request("DELETE", AREA + "config-reports/" + report + "?alt=xml").status, 204);
	w.whileStopped([&]
	{
		EXPECT_EQ(sqlite(w, "SELECT (SELECT count(*) FROM rp_report_row WHERE id_rp_report = " + report + ") + "
			"(SELECT count(*) FROM rp_report_column WHERE id_rp_report = " + report + ") + "
			"(SELECT count(*) FROM rp_report_lookup WHERE id_rp_report_lookup = " + stored + ")"), "0");
		EXPECT_EQ(sqlite(w, "SELECT * FROM rp_report_lookup WHERE id_rp_report_row = 1"), demoBefore);
	});
}

TEST_F(BACnetWebReports, TheAreaAnswersEveryRefusalWithItsErrorAndWritesNothing)
{
	BACnetTreeWorld& w = world();
	// A second report whose key identifier is the number of the demo's report: "1" names two reports.
	const std::string twin = create(w, "config-reports", "xml", xmlRow({{"object-identifier", "-7"},
		{"key-identifier", "1"}, {"name", "Twin"}}));
	std::string before;
	w.whileStopped([&] { before = reportTables(w); });
	struct Case
	{
		const char* name;
		const char* method;
		std::string path;
		std::string body;
		int status;
		const char* contained;
	};
	const std::vector<Case> cases = {
		{"the area root", "GET", "/bacnetws/reports?alt=json", "", 200, "\"config-lookups\""},
		{"the area root in plain", "GET", "/bacnetws/reports?alt=plain", "", 403, "27"},
		{"the list of the reports", "GET", AREA + "reports", "", 200, "<Composition name=\"1\" truncated=\"True\"/>"},
		{"the list of the reports in plain", "GET", AREA + "reports?alt=plain", "", 403, "27"},
		{"a rendered report in plain", "GET", AREA + "reports/demo?alt=plain", "", 403, "27"},
		{"another node", "GET", AREA + "nothing", "", 404, "? 9 "},
		{"a key that is no number", "GET", AREA + "config-reports/abc?alt=json", "", 404, "? 9 "},
		{"one property in plain", "GET", AREA + "config-reports/1/name?alt=plain", "", 200, "Demo controller"},
		{"a whole row in plain", "GET", AREA + "config-reports/1?alt=plain", "", 403, "27"},
		{"empty segments are dropped", "GET", "/bacnetws//reports/config-rows/?alt=json&filter=report-identifier%20eq%201",
			"", 200, "\"4242\""},
		{"a row outside the filter", "GET", AREA + "config-rows/1?alt=json&filter=report-identifier%20eq%2099", "", 404, "? 9 "},
		{"a report that is not there", "GET", AREA + "reports/no-such-report?alt=json", "", 404, "? 9 "},
		{"a number that names two reports", "GET", AREA + "reports/1?alt=json", "", 404, "? 9 "},
		{"a PUT of a row that is not there", "PUT", AREA + "config-rows/99999?alt=json", "{\"name\":\"x\"}", 404, "? 9 "},
		{"a PUT of an unknown property", "PUT", AREA + "config-lookups/1/unknown-property?alt=plain", "x", 404, "? 9 "},
		{"a PUT of a number of letters", "PUT", AREA + "config-reports/1/type?alt=plain", "abc", 403, "? 12 Bad value format. type: "},
		{"a PUT of a whole row in plain", "PUT", AREA + "config-reports/1?alt=plain", "x", 400, "? 8 "},
		{"a PUT without key", "PUT", AREA + "config-reports?alt=json", "{}", 400, "? 8 "},
		{"a PUT body that does not parse", "PUT", AREA + "config-reports/1?alt=json", "{\"type\":", 403, "Can not parse this JSON"},
		{"a POST in plain", "POST", AREA + "config-reports?alt=plain", "x", 400, "Unknown representation format"},
		{"a POST to another node", "POST", AREA + "config-cells?alt=json", "{}", 400, "? 8 "},
		{"a POST naming no report", "POST", AREA + "config-rows?alt=json", "{\"report-identifier\":\"99999\"}", 403,
			"report-identifier: names no row of rp_report"},
		{"a POST of a row without its report", "POST", AREA + "config-rows?alt=json", "{\"name\":\"x\"}", 403,
			"35 Missing required parameter. report-identifier"},
		{"a PUT naming no report", "PUT", AREA + "config-rows/1/report-identifier?alt=plain", "99999", 403,
			"? 12 Bad value format. report-identifier: names no row of rp_report"},
		{"a POST of XML that does not parse", "POST", AREA + "config-rows?alt=xml", "<a name=", 403, "Can not parse this XML"},
		{"a DELETE without key", "DELETE", AREA + "config-columns?alt=xml", "", 400, "? 8 "},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const HttpReply reply = w.request(c.method, c.path, c.body);
		EXPECT_EQ(reply.status, c.status) << reply.headers << reply.body;
		EXPECT_NE(reply.body.find(c.contained), std::string::npos) << reply.body;
	}
	w.whileStopped([&] { EXPECT_EQ(reportTables(w), before) << "a refused request wrote"; });

	// One property and a whole row written by key: exactly what was named changes.
	const HttpReply renamed = w.request("PUT", AREA + "config-reports/" + twin + "/name?alt=plain", "Weekly");
	EXPECT_EQ(renamed.status, 204) << renamed.body;
	const HttpReply readBack = w.request("PUT", AREA + "config-reports/" + twin + "/tag?alt=plain&readback=true", "t");
	EXPECT_EQ(readBack.status, 200) << readBack.body;
	EXPECT_NE(readBack.body.find("t"), std::string::npos);
	EXPECT_EQ(w.request("PUT", AREA + "config-reports/" + twin + "?alt=xml",
		"<Object name=\"" + twin + "\"><String name=\"style\" value=\"s.css\"/></Object>").status, 204);
	w.whileStopped([&]
	{
		EXPECT_EQ(sqlite(w, "SELECT id_rp_report, key_identifier, name, tag, style FROM rp_report ORDER BY 1"),
			"1|demo|Demo controller|Values of the demo device, read live|\n" + twin + "|1|Weekly|t|s.css");
	});
}

TEST_F(BACnetWebReports, RenderingsBeyondTheCapAreTurnedAwayWhileSlowOnesRun)
{
	BACnetTreeWorld& w = world();
	const unsigned int slowDevice = 3201;
	SilentDevices silent({slowDevice});
	learnDevices(w, slowDevice);
	const std::string report = create(w, "config-reports", "json", jsonRow({{"key-identifier", "slow"}, {"name", "Slow"}}));
	create(w, "config-rows", "json", jsonRow({{"report-identifier", report},
		{"key-identifier", std::to_string(slowDevice)}}));
	const int requests = 8;
	std::vector<std::future<int>> replies;
	for (int i = 0; i < requests; ++i)
		replies.push_back(std::async(std::launch::async, [&] { return w.get(AREA + "reports/slow?alt=json").status; }));
	int served = 0;
	int refused = 0;
	for (auto& reply : replies)
	{
		const int status = reply.get();
		served += status == 200 ? 1 : 0;
		refused += status == 503 ? 1 : 0;
	}
	EXPECT_EQ(served + refused, requests);
	EXPECT_GE(served, 1);
	EXPECT_GE(refused, 1) << "eight renderings that each wait for a silent device ran at once";
	// The cap holds renderings only: the rest of the area answers at once meanwhile.
	EXPECT_EQ(w.get(AREA + "config-reports/" + report + "?alt=json").status, 200);
}

TEST_F(BACnetWebReports, DevicesThatFallSilentAfterTheirIAmHoldARenderingForABoundedTimeInAll)
{
	// Ten devices that the daemon binds (they answer Who-Is) and that then answer nothing: each of them holds a
	// rendering for the stack's whole transaction, ten of them together far longer than the time that a rendering
	// waits for its devices in all. The devices beyond that time are not asked; their rows show what is stored.
	BACnetTreeWorld& w = world();
	const unsigned int firstSilent = 3001;
	const unsigned int silentCount = 10;
	std::vector<unsigned int> instances;
	for (unsigned int i = 0; i < silentCount; ++i)
		instances.push_back(firstSilent + i);
	SilentDevices silent(instances);
	learnDevices(w, firstSilent);

	const std::string report = create(w, "config-reports", "json", jsonRow({{"key-identifier", "bounded"}, {"name", "Bounded"}}));
	const std::string column = create(w, "config-columns", "json", jsonRow({{"report-identifier", report},
		{"name", "Setpoint"}, {"sort-order", "1"}}));
	std::map<unsigned int, std::string> storedValues;
	for (unsigned int instance : instances)
	{
		const std::string row = create(w, "config-rows", "json", jsonRow({{"report-identifier", report},
			{"key-identifier", std::to_string(instance)}, {"tag", "tag " + std::to_string(instance)},
			{"sort-order", std::to_string(instance)}}));
		storedValues[instance] = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", row},
			{"report-column-identifier", column}, {"key-identifier", "2,1,85"},
			{"last-value", "stored " + std::to_string(instance)}}));
	}
	// Every row of the report, with what is stored for it.
	const auto expectWhole = [&](const HttpReply& reply)
	{
		ASSERT_EQ(reply.status, 200) << reply.body;
		std::map<std::string, std::string> cells;
		std::istringstream lines(python("'\\n'.join(k + '=' + v for k, v in named(json.loads(text), {}).items())", reply.body));
		for (std::string line; std::getline(lines, line);)
			cells[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
		const auto cell = [&](const std::string& key) { return cells.count(key) ? cells.at(key) : "(none)"; };
		for (const auto& stored : storedValues)
		{
			EXPECT_EQ(cell(std::to_string(stored.first) + ",8,77"), "tag " + std::to_string(stored.first));
			EXPECT_EQ(cell(stored.second), "stored " + std::to_string(stored.first));
		}
	};

	expectWhole(w.get(AREA + "reports/bounded?alt=json"));
	// The rows are read in their order: the devices asked are the first ones, and not all of them.
	const std::set<unsigned int> asked = silent.devicesAsked();
	ASSERT_FALSE(asked.empty()) << "no silent device was asked: the rendering never waited";
	EXPECT_LT(asked.size(), silentCount) << "the rendering waited for every silent device";
	EXPECT_EQ(*asked.begin(), firstSilent);
	EXPECT_EQ(*asked.rbegin(), firstSilent + asked.size() - 1);
	const std::string said = w.daemonOutput();
	const std::size_t line = said.find("Report ID: " + report + ": ");
	EXPECT_NE(line, std::string::npos) << said;
	EXPECT_NE(said.find(" rows not read within the rendering's time", line), std::string::npos) << said;

	// As many such renderings as there are slots (four), at once: while they wait, the rest of the service answers, and
	// each of them ends whole.
	const std::size_t before = silent.requests();
	std::vector<std::future<HttpReply>> renderings;
	for (int i = 0; i < 4; ++i)
		renderings.push_back(std::async(std::launch::async, [&] { return w.get(AREA + "reports/bounded?alt=json"); }));
	for (int i = 0; i < 300 && silent.requests() == before; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	ASSERT_GT(silent.requests(), before) << "the renderings asked no silent device";
	EXPECT_EQ(w.get(AREA + "config-reports/" + report + "?alt=json").status, 200);
	EXPECT_EQ(w.get("/bacnetws/.info?alt=json").status, 200);
	for (auto& rendering : renderings)
		expectWhole(rendering.get());
	// Their slots are free again.
	expectWhole(w.get(AREA + "reports/bounded?alt=json"));
}

TEST_F(BACnetWebReports, ThePageShowsStoredTextsAsTextAndSortsItsColumnsInABrowser)
{
	BACnetTreeWorld& w = world();
	learnDevices(w, 1234);
	const std::string report = create(w, "config-reports", "json", jsonRow({{"key-identifier", "page"}, {"name", "x"},
		{"include-units", "1"}}));
	const HttpReply named = w.request("PUT", AREA + "config-reports/" + report + "/name?alt=plain",
		"<img src=x onerror=alert(1)>");
	ASSERT_EQ(named.status, 204) << named.body;
	const std::string column = create(w, "config-columns", "json", jsonRow({{"report-identifier", report},
		{"name", "Value"}, {"sort-order", "1"}}));
	create(w, "config-columns", "json", jsonRow({{"report-identifier", report}, {"name", "No lookup"}, {"sort-order", "2"}}));
	// The own device (21), the remote one (42.5) and one that nobody has, whose stored value gives way to the mark
	// of a value that cannot be read ("NULL", sorted as a text after the numbers).
	const std::vector<std::pair<std::string, const char*>> devices{{"4242", nullptr}, {"1234", nullptr},
		{std::to_string(ABSENT_DEVICE), "7.25"}};
	int order = 1;
	for (const auto& device : devices)
	{
		const std::string row = create(w, "config-rows", "json", jsonRow({{"report-identifier", report},
			{"key-identifier", device.first}, {"tag", "Zulu <b>stored</b>"}, {"sort-order", std::to_string(order++)}}));
		std::vector<std::pair<std::string, std::string>> lookup{{"report-row-identifier", row},
			{"report-column-identifier", column}, {"key-identifier", "2,1,85"}};
		if (device.second)
			lookup.emplace_back("last-value", device.second);
		create(w, "config-lookups", "json", jsonRow(lookup));
	}

	const HttpReply page = w.get(AREA + "reports/page?html-report=true&alt=json&compress=gzip");
	ASSERT_EQ(page.status, 200) << page.body;
	EXPECT_NE(page.headers.find("Content-Type: text/html"), std::string::npos) << page.headers;
	EXPECT_EQ(page.headers.find("Content-Encoding"), std::string::npos) << page.headers;
	// The peer's value read with its unit, whose degree sign the page writes as a character reference.
	EXPECT_NE(page.body.find(">42.5 &deg;C</td>"), std::string::npos) << page.body;

	// The page as the daemon sent it, with a probe after it that reports what the browser made of it.
	const std::string file = w.home.home() + "/report.html";
	std::ofstream(file) << page.body << "<script>(function(){var out=[];var t=document.getElementById('reportTable');"
		"var heads=t.tHead.rows[0].cells.length;var even=true;"
		"for(var i=0;i<t.tBodies[0].rows.length;i++)if(t.tBodies[0].rows[i].cells.length!=heads)even=false;"
		"out.push('cells '+(even?'even':'uneven')+' '+heads);"
		"out.push('images '+document.getElementsByTagName('img').length+' '+document.getElementsByTagName('b').length);"
		"out.push('title '+document.getElementsByTagName('H1')[0].textContent);"
		"function ids(){return Array.prototype.map.call(t.tBodies[0].rows,function(r){return r.cells[0].textContent;})"
		".join(',');}"
		"sortTable(0);out.push('ids '+ids());sortTable(2);out.push('sorted '+ids());sortTable(2);out.push('reversed '+ids());"
		"out.push('bold '+t.tHead.rows[0].cells[0].style.fontWeight+' '+t.tHead.rows[0].cells[2].style.fontWeight);"
		"var p=document.createElement('pre');p.id='probe';p.textContent=out.join('|');document.body.appendChild(p);})();"
		"</script>";
	const auto browser = runCommand({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
		"--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
		"--user-data-dir=" + w.home.home() + "/chromium-profile", "--virtual-time-budget=5000", "--dump-dom",
		"file://" + file});
	ASSERT_EQ(browser.exitCode, 0) << browser.err;
	const std::string absent = std::to_string(ABSENT_DEVICE);
	// Numbers compare as numbers (4242 before 4194302), and a second click on a sorted column reverses it.
	const std::string probe = "cells even 4|images 0 0|title <img src=x onerror=alert(1)>|ids 1234,4242," + absent
		+ "|sorted 4242,1234," + absent + "|reversed " + absent + ",1234,4242|bold normal bold";
	EXPECT_NE(browser.out.find("<pre id=\"probe\">" + python("__import__('html').escape(text, quote=False)", probe) + "</pre>"),
		std::string::npos) << browser.out;
}

TEST_F(BACnetWebReports, RowsOfOneDeviceAreEachKeyedByTheirOwnIdentifier)
{
	BACnetTreeWorld& w = world();
	const std::string report = create(w, "config-reports", "json", jsonRow({{"object-identifier", "0"},
		{"key-identifier", "same-device"}, {"type", "3"}, {"name", "Rows of one device"}}));
	ASSERT_FALSE(report.empty());
	std::vector<std::string> rows;
	for (const char* order : {"1", "2", "3"})
	{
		rows.push_back(create(w, "config-rows", "json", jsonRow({{"object-identifier", "0"},
			{"report-identifier", report}, {"key-identifier", "4242"}, {"sort-order", order}})));
		ASSERT_FALSE(rows.back().empty());
	}
	const HttpReply rendered = w.get(AREA + "reports/same-device?alt=json");
	ASSERT_EQ(rendered.status, 200) << rendered.body;
	// Python's reader keeps the last of members that share a name: three members only when all are named apart.
	EXPECT_EQ(python("','.join(k for k in json.loads(text)['data'] if not k.startswith('$'))", rendered.body),
		rows[0] + "," + rows[1] + "," + rows[2]);
	EXPECT_EQ(w.request("DELETE", AREA + "config-reports/" + report + "?alt=xml").status, 204);
}

TEST_F(BACnetWebReports, AReportOverADeviceNobodyHasAnswersAtOnceWithItsCellsMarkedAndHoldsNoSlot)
{
	// Four clients render a report over a device that nobody has, again and again; a report of the controller's
	// own device is rendered meanwhile. The device's address is never learnt, so no rendering waits for it.
	BACnetTreeWorld& w = world();
	const std::string report = create(w, "config-reports", "json", jsonRow({{"key-identifier", "nobody"}, {"name", "Nobody"}}));
	const std::string column = create(w, "config-columns", "json", jsonRow({{"report-identifier", report},
		{"name", "Value"}, {"sort-order", "1"}}));
	std::vector<std::string> lookups;
	std::string row;
	for (const char* order : {"1", "2"})
	{
		row = create(w, "config-rows", "json", jsonRow({{"report-identifier", report},
			{"key-identifier", std::to_string(ABSENT_DEVICE)}, {"tag", std::string("stored tag ") + order},
			{"sort-order", order}}));
		lookups.push_back(create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", row},
			{"report-column-identifier", column}, {"key-identifier", "2,1,85"}, {"last-value", "stored value"}})));
	}
	// A lookup without a key names no property: it keeps what is stored.
	const std::string unnamed = create(w, "config-lookups", "json", jsonRow({{"report-row-identifier", row},
		{"report-column-identifier", column}, {"last-value", "no key"}}));

	const int clients = 4;
	const int repetitions = 4;
	std::vector<std::future<std::vector<HttpReply>>> renderings;
	for (int i = 0; i < clients; ++i)
		renderings.push_back(std::async(std::launch::async, [&]
		{
			std::vector<HttpReply> replies;
			for (int n = 0; n < repetitions; ++n)
			{
				// A loaded machine can bring these four and the report of bound devices together now and then;
				// the refusal that sheds that load is asked again, as a client would.
				HttpReply reply = w.get(AREA + "reports/nobody?alt=json");
				for (int again = 0; again < 20 && reply.status == 503; ++again)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(100));
					reply = w.get(AREA + "reports/nobody?alt=json");
				}
				replies.push_back(reply);
				// Apart, so that these four and the report of bound devices come to five at once only when the
				// renderings over the device nobody has wait.
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			}
			return replies;
		}));
	std::vector<int> boundStatuses;
	const auto allDone = [&]
	{
		return std::all_of(renderings.begin(), renderings.end(),
			[](std::future<std::vector<HttpReply>>& f) { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
	};
	for (int i = 0; i < 100 && !allDone(); ++i)
	{
		// A refusal that a moment's overlap explains is gone a second later; renderings that wait for the device
		// nobody has hold their slots for seconds, so the second answer is the one judged.
		int status = w.get(AREA + "reports/demo?alt=json").status;
		if (status == 503)
		{
			std::this_thread::sleep_for(std::chrono::seconds(1));
			status = w.get(AREA + "reports/demo?alt=json").status;
		}
		boundStatuses.push_back(status);
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	ASSERT_FALSE(boundStatuses.empty());
	EXPECT_EQ(std::count(boundStatuses.begin(), boundStatuses.end(), 200), static_cast<long>(boundStatuses.size()))
		<< "a report of bound devices was turned away while the renderings over a device nobody has ran";
	for (auto& rendering : renderings)
	{
		for (const HttpReply& reply : rendering.get())
		{
			ASSERT_EQ(reply.status, 200) << reply.body;
			const auto cell = [&](const std::string& key)
				{ return python("named(json.loads(text), {}).get('" + key + "', '(none)')", reply.body); };
			for (const std::string& lookup : lookups)
				EXPECT_EQ(cell(lookup), "NULL");
			EXPECT_EQ(cell(unnamed), "no key");
			EXPECT_EQ(python("' '.join(sorted(named(r, {}).get('" + std::to_string(ABSENT_DEVICE) + ",8,77', '(none)') "
				"for k, r in json.loads(text)['data'].items() if not k.startswith('$')))", reply.body), "stored tag 1 stored tag 2");
		}
	}
	EXPECT_EQ(w.request("DELETE", AREA + "config-reports/" + report + "?alt=xml").status, 204);
}

TEST_F(BACnetWebReports, AKeyIdentifierThatAnotherReportHasIsRefused)
{
	BACnetTreeWorld& w = world();
	const std::string second = create(w, "config-reports", "json", jsonRow({{"key-identifier", "second"}, {"name", "Second"}}));
	std::string before;
	w.whileStopped([&] { before = reportTables(w); });
	struct Case
	{
		const char* name;
		const char* method;
		std::string path;
		std::string body;
	};
	const std::vector<Case> cases = {
		{"a new report in JSON", "POST", AREA + "config-reports?alt=json", jsonRow({{"key-identifier", "demo"}, {"name", "x"}})},
		{"a new report in XML", "POST", AREA + "config-reports?alt=xml", xmlRow({{"key-identifier", "demo"}, {"name", "x"}})},
		{"a rename of the whole row", "PUT", AREA + "config-reports/" + second + "?alt=json", jsonRow({{"key-identifier", "demo"}})},
		{"a rename of the property", "PUT", AREA + "config-reports/" + second + "/key-identifier?alt=plain", "demo"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const HttpReply reply = w.request(c.method, c.path, c.body);
		EXPECT_EQ(reply.status, 403) << reply.body;
		EXPECT_NE(reply.body.find("Report 1 has this key identifier already"), std::string::npos) << reply.body;
	}
	w.whileStopped([&] { EXPECT_EQ(reportTables(w), before) << "a refused report was written"; });
	// A report keeps its own key identifier, and takes one that no other report has.
	EXPECT_EQ(w.request("PUT", AREA + "config-reports/" + second + "?alt=json", jsonRow({{"key-identifier", "second"},
		{"name", "Second again"}})).status, 204);
	EXPECT_EQ(w.request("PUT", AREA + "config-reports/" + second + "/key-identifier?alt=plain", "third").status, 204);
	EXPECT_EQ(w.get(AREA + "reports/third?alt=json").status, 200);
	EXPECT_EQ(w.request("DELETE", AREA + "config-reports/" + second + "?alt=xml").status, 204);
}
