// Every node of every area read in every representation from a fresh demo home that holds edge rows: the rows of
// the demo, and for each table of both databases (read from their schemas, so that a table added later takes
// part) a row of NULL columns, one of unsigned 32-bit maxima and long texts, one of negative numbers. The walk
// starts at the root and follows every child that a document names, so that a node added later is read too. An
// answer with status 200 must be a whole document (JSON or XML read to its end by Poco's parsers), and a plain
// answer must arrive whole as well; a failure is an error status, never a document cut off.

#include "NodeReader.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/JSON/Parser.h>
#include <Poco/SAX/InputSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;
using ZT::Test::WAIT_MS;

namespace {

/// Tables that take no edge rows, with why: rows the daemon acts on when it starts, or the settings by which the
/// test reaches it. Their classes are shown with the same values by the row engine's unit tests.
const std::map<std::string, const char*> LEFT_OUT = {
	{"db_revision", "the revisor's own bookkeeping"},
	{"dv_controller", "a second active controller would take the place of the demo's"},
	{"tk_http", "the listeners by which the test reaches the daemon"},
	{"tk_auth_int", "the front door's login"},
	{"tk_auth_ext", "the front door's login"},
	{"tk_auth_general", "the front door's login"},
	{"tk_auth_group_uuid", "the front door's login"},
	{"tk_startup_module", "modules the daemon starts"},
	{"ap_app_instance", "apps the daemon starts"},
	{"ap_watchdog", "the watchdog the daemon runs"},
	{"ap_watchdog_shutdown_method", "the watchdog the daemon runs"},
	{"bn_server_setting", "the BACnet server's one row of settings"},
	{"tk_cov_setting", "the change-of-value service's one row of settings"},
	{"rp_setting", "the reports' one row of settings"},
};

const char* const MAXIMUM = "4294967295";
const std::size_t FIRST_CHILDREN = 2;  ///< of a collection: its first rows and
const std::size_t LAST_CHILDREN = 4;   ///< its last ones (the edge rows have the highest keys)
const std::size_t NODE_BUDGET = 3000;
const int WALKERS = 3;

std::string longText()
{
	std::string text;
	while (text.size() < 1500)
		text += "edge <&\"'> \xC3\xA4 ";
	return text;
}

struct Column
{
	std::string name;
	std::string type;
	bool notNull;
	bool key;
};

/// The edge rows of every table of the database that is not left out: INSERT OR IGNORE, so that a table whose
/// constraints refuse one keeps the others. Keys follow the highest one of the table.
std::string edgeRows(const std::string& database)
{
	const ZT::Test::Result schema = ZT::Test::run({"sqlite3", "-separator", "|", database,
		"SELECT m.name, p.name, upper(p.type), p.\"notnull\", p.pk FROM sqlite_master m, pragma_table_info(m.name) p"
		" WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' ORDER BY m.name, p.cid"});
	EXPECT_EQ(schema.exitCode, 0) << schema.err;
	std::map<std::string, std::vector<Column>> tables;
	std::istringstream lines(schema.out);
	std::string line;
	while (std::getline(lines, line))
	{
		std::vector<std::string> fields;
		std::istringstream parts(line);
		for (std::string field; std::getline(parts, field, '|');)
			fields.push_back(field);
		if (fields.size() == 5)
			tables[fields[0]].push_back({fields[1], fields[2], fields[3] == "1", fields[4] == "1"});
	}
	std::string text = "'";
	for (const char c : longText())
		text += c == '\'' ? std::string("''") : std::string(1, c);
	text += "'";
	std::string sql;
	for (const auto& table : tables)
	{
		if (LEFT_OUT.count(table.first))
			continue;
		const std::vector<Column>& columns = table.second;
		const auto key = std::find_if(columns.begin(), columns.end(),
			[](const Column& c) { return c.key && c.type.find("INT") != std::string::npos; });
		const bool keyed = key != columns.end()
			&& std::count_if(columns.begin(), columns.end(), [](const Column& c) { return c.key; }) == 1;
		for (int edge = 1; edge <= 3; ++edge)
		{
			std::string names;
			std::string values;
			for (const Column& column : columns)
			{
				const bool integer = column.type.find("INT") != std::string::npos;
				const bool textual = column.type.find("CHAR") != std::string::npos || column.type.find("TEXT") != std::string::npos
					|| column.type.find("CLOB") != std::string::npos;
				const bool real = column.type.find("REAL") != std::string::npos || column.type.find("FLOA") != std::string::npos
					|| column.type.find("DOUB") != std::string::npos;
				std::string value;
				if (keyed && &column == &*key)
					value = "(SELECT ifnull(max(" + column.name + "), 0) + " + std::to_string(1000 + edge) + " FROM " + table.first + ")";
				else if (edge == 1)
					value = !column.notNull ? "NULL" : integer ? "0" : textual ? "''" : real ? "0.0" : "'2021-03-04 05:06:07'";
				else if (edge == 2)
					value = integer ? MAXIMUM : textual ? text : real ? "1e300" : "'2021-03-04 05:06:07'";
				else
					value = integer ? "-1" : textual ? "'-'" : real ? "-1.5" : "-1";
				names += (names.empty() ? "" : ", ") + ("\"" + column.name + "\"");
				values += (values.empty() ? "" : ", ") + value;
			}
			sql += "INSERT OR IGNORE INTO " + table.first + " (" + names + ") VALUES (" + values + ");\n";
		}
	}
	// The log's entries that the daemon wrote before a controller existed.
	if (tables.count("lg_log"))
		sql += "INSERT INTO lg_log (id_dv_controller, id_lg_log_def, ts) SELECT " + std::string(MAXIMUM)
			+ ", id_lg_log_def, '2021-03-04 05:06:07' FROM lg_log_def LIMIT 3;\n";
	return sql;
}

bool numeric(const std::string& name)
{
	return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == ','; });
}

/// The children an XML document names: its nodes (a collection's first and last rows only); and its properties,
/// with their values.
void membersOf(const Poco::XML::Element& root, std::vector<std::string>& children,
	std::vector<std::pair<std::string, std::string>>& values)
{
	std::vector<std::string> nodes;
	ZT::Test::listedMembers(root, nodes, values);
	if (std::all_of(nodes.begin(), nodes.end(), numeric) && nodes.size() > FIRST_CHILDREN + LAST_CHILDREN)
	{
		std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b)
			{ return a.size() != b.size() ? a.size() < b.size() : a < b; });
		nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(FIRST_CHILDREN),
			nodes.end() - static_cast<std::ptrdiff_t>(LAST_CHILDREN));
	}
	children.insert(children.end(), nodes.begin(), nodes.end());
}

std::string parsedWhole(const std::string& alt, const std::string& body)
{
	try
	{
		if (alt == "json")
			Poco::JSON::Parser().parse(body);
		else
		{
			Poco::XML::DOMParser parser;
			const Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(body);
		}
		return std::string();
	}
	catch (const Poco::Exception& e)
	{
		return e.displayText();
	}
}

/// Node paths below which the walk does not descend, with why.
bool notWalked(const std::string& path)
{
	// The BACnet tree reaches out to the network and is read by its own process tests, and so does a rendered
	// report (the reports area's tests render them); the token endpoint and the subscriptions are no documents
	// of stored rows.
	for (const char* prefix : {"/bacnetws/.bacnet", "/bacnetws/reports/reports/", "/bacnetws/.auth/int/token",
			"/bacnetws/.subs"})
	{
		if (path.compare(0, std::string(prefix).size(), prefix) == 0)
			return true;
	}
	return false;
}

} // namespace

TEST(ReadSweepProcess, EveryNodeOfTheDemoWithEdgeRowsAnswersAWholeDocumentInEveryRepresentation)
{
	DaemonHome home;
	const int httpPort = ZT::Test::reservedPort();
	home.environment["ZT_DEMO_HTTP_PORT"] = std::to_string(httpPort);
	home.environment["ZT_DEMO_HTTPS_PORT"] = std::to_string(ZT::Test::reservedPort());
	home.prepareDemo();
	// The demo's login is left off: the walk reads as a client that the front door has let in.
	ASSERT_EQ(ZT::Test::run({"sqlite3", home.database(), "UPDATE tk_auth_int SET active=0"}).exitCode, 0);
	const std::string lorawan = home.environment["LORAWAN_SERVER_DB"] + "/tovak-lorawan-server.db";
	for (const std::string& database : {home.database(), lorawan})
	{
		const ZT::Test::Result edges = ZT::Test::run({"sqlite3", database}, edgeRows(database));
		ASSERT_EQ(edges.exitCode, 0) << database << "\n" << edges.err;
	}
	const std::string maxima = home.query("SELECT count(*) FROM lg_log WHERE id_dv_controller = 4294967295");
	ASSERT_NE(maxima, "0") << "the log holds entries of no controller";

	std::unique_ptr<ChildProcess> daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();

	// The log's lists read nothing without a condition: they are read from their first entry on as well.
	std::deque<std::string> pending = {"/bacnetws", "/bacnetws/tovak-system/logs/logs?sequence-ge=1",
		"/bacnetws/tovak-system/logs/log-params?sequence-ge=1"};
	std::set<std::string> seen(pending.begin(), pending.end());
	std::size_t visited = 0;
	std::size_t walking = 0;  ///< walkers reading a node whose children are not queued yet
	std::set<std::string> areas;
	std::vector<std::string> failures;
	std::mutex walk;
	std::condition_variable queued;
	// Several clients walk at once, as several browsers would: each takes the next node that is queued and
	// queues its children; the walk ends when nothing is queued and no walker holds a node.
	const auto walker = [&]
	{
		ZT::Test::NodeReader reader(httpPort, WAIT_MS);
		std::vector<std::string> found;
		const auto fail = [&](const std::string& what) { found.push_back(what); };
		std::unique_lock<std::mutex> lock(walk);
		for (;;)
		{
			queued.wait(lock, [&] { return !pending.empty() || walking == 0 || visited >= NODE_BUDGET; });
			if (pending.empty() || visited >= NODE_BUDGET)
				break;
			const std::string path = pending.front();
			pending.pop_front();
			++visited;
			++walking;
			lock.unlock();

			std::vector<std::string> children;
			std::vector<std::pair<std::string, std::string>> values;
			for (const std::string alt : {"json", "xml"})
			{
				const std::string asked = path + (path.find('?') == std::string::npos ? "?" : "&") + "alt=" + alt;
				const ZT::Test::NodeAnswer answer = reader.get(asked);
				if (!answer.failure.empty())
				{
					fail(asked + ": " + answer.failure);
					continue;
				}
				if (answer.status != 200)
					continue;
				const std::string broken = parsedWhole(alt, answer.body);
				if (!broken.empty())
				{
					fail(asked + ": not whole (" + broken + "), " + std::to_string(answer.body.size())
						+ " bytes ending " + answer.body.substr(answer.body.size() > 120 ? answer.body.size() - 120 : 0));
					continue;
				}
				if (alt == "xml")
				{
					Poco::XML::DOMParser parser;
					const Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(answer.body);
					if (document->documentElement())
						membersOf(*document->documentElement(), children, values);
				}
			}
			const std::string node = path.substr(0, path.find('?'));
			// A property in plain text is one value, whole as well.
			for (const auto& value : values)
			{
				const ZT::Test::NodeAnswer plain = reader.get(ZT::Test::childPath(node, value.first) + "?alt=plain");
				if (!plain.failure.empty())
					fail(ZT::Test::childPath(node, value.first) + "?alt=plain: " + plain.failure);
			}

			lock.lock();
			--walking;
			if (node.size() > 10)
				areas.insert(node.substr(10, node.find('/', 10) == std::string::npos ? std::string::npos : node.find('/', 10) - 10));
			for (const std::string& child : children)
			{
				const std::string next = ZT::Test::childPath(node, child);
				if (!notWalked(next) && seen.insert(next).second)
					pending.push_back(next);
			}
			queued.notify_all();
		}
		failures.insert(failures.end(), found.begin(), found.end());
		queued.notify_all();
	};
	std::vector<std::thread> walkers;
	for (int i = 0; i < WALKERS; ++i)
		walkers.emplace_back(walker);
	for (std::thread& w : walkers)
		w.join();
	ZT::Test::NodeReader reader(httpPort, WAIT_MS);

	// The demo shows every area as a board does, and acts on none of the machine's own settings.
	struct Shown
	{
		const char* path;
		const char* contained; ///< in the body; empty for the status alone
	};
	for (const Shown& shown : {Shown{"/bacnetws/networking?alt=json", "\"ddns-service\""},
			Shown{"/bacnetws/networking/mobile-setup?alt=json", "apn"}, Shown{"/bacnetws/networking/status?alt=json", ""},
			Shown{"/bacnetws/ntp/time-zones?alt=json", "Europe/Berlin"}, Shown{"/bacnetws/tovak-system/uid?alt=json", ""},
			Shown{"/bacnetws/peripherals/eng-units/62/short-name?alt=plain", "\xC2\xB0" "C"},
			Shown{"/bacnetws/peripherals/eng-units/95?alt=json", "no-units"}})
	{
		const ZT::Test::NodeAnswer answer = reader.get(shown.path);
		EXPECT_EQ(answer.status, 200) << shown.path << "\n" << answer.body.substr(0, 400);
		EXPECT_NE(answer.body.find(shown.contained), std::string::npos) << shown.path << "\n" << answer.body.substr(0, 400);
	}
	EXPECT_EQ(reader.send("POST", "/bacnetws/jaws", "a client's note").status, 200) << "jaws keeps the text";
	const ZT::Test::NodeAnswer certificate = reader.send("PUT", "/bacnetws/tovak-system/http-certificate/create-self-signed?alt=plain",
		"192.168.1.50");
	EXPECT_EQ(certificate.status, 204) << certificate.body;
	const std::string scripts = home.environment["TOVAK_SCRIPTS"];
	const ZT::Test::Result subject = ZT::Test::run({"openssl", "x509", "-noout", "-subject", "-in", scripts + "ssl/tovakserverIP.crt"});
	EXPECT_NE(subject.out.find("192.168.1.50"), std::string::npos) << subject.out << subject.err;

	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	EXPECT_EQ(ZT::Test::withoutLastLineEnds(
		ZT::Test::run({"sh", "-c", "ls \"$0\" | wc -l", home.environment["TOVAK_DB"] + "/jaws"}).out), "1");

	EXPECT_LT(visited, NODE_BUDGET) << "the walk ended before it met every node";
	// Every area of the root was walked into.
	for (const char* area : {"peripherals", "networking", "ntp", "bacnet-configs", "tovak-system", "apps", "reports"})
		EXPECT_TRUE(areas.count(area)) << area;
	std::string report;
	for (const std::string& failure : failures)
		report += failure + "\n";
	EXPECT_TRUE(failures.empty()) << failures.size() << " of " << visited << " nodes:\n" << report.substr(0, 20000);
}
