// The web service as the way to mend a configuration, through the running daemon Tovak with curl and sqlite3: a
// write whose result would leave no way in at the next start is refused with its reason; after a write that stops
// the BACnet side, and on a database whose rows the start cannot read (put there by hand), the next start serves
// the web service, a token answers, and the log says what the start left out. Every leaf of the configuration
// areas is written with a table of boundary and hostile values: what is taken reads back as written and is undone
// by the value read before it, and the starts after them serve a token and the own device.

#include "NodeReader.h"
#include "RawStation.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

/// The demo's controller, its BACnet device 1 (with its objects) and its start-up modules (BACnet server and client,
/// web server, app manager) in place of the harness's; the modules' instances keyed 900 and their app's key.
std::string demo()
{
	return ZT::Test::demoWithObject() + "UPDATE ap_app_instance SET id_ap_app_instance = 900 + id_ap_app;";
}

const std::string DEVICE = "1";
const std::string SERVER_INSTANCE = "901";

/// A write with the token as its bearer.
Reply write(WebDaemon& web, const std::string& token, const char* method, const std::string& path, const std::string& body = "")
{
	return web.curl(true, path, {"-X", method, "-H", "Authorization: Bearer " + token}, body);
}

std::vector<std::string> lines(const std::string& text)
{
	std::vector<std::string> found;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
	{
		if (!line.empty())
			found.push_back(line);
	}
	return found;
}

/// The entries the start logged about what it left out (111) and the web service in safe mode (112), as
/// "definition: parameters", from the stopped daemon's database.
std::string leftOutEntries(WebDaemon& web)
{
	return web.sql("SELECT group_concat(e, char(10)) FROM (SELECT l.id_lg_log_def || ': ' || (SELECT group_concat(p.value, ' | ')"
		" FROM lg_log_param p WHERE p.id_lg_log = l.id_lg_log) AS e FROM lg_log l WHERE l.id_lg_log_def IN (111, 112, 113, 114)"
		" ORDER BY l.id_lg_log)");
}

/// Stops the daemon, clears the log and starts it again on its database; true when its web service came up.
bool restart(WebDaemon& web)
{
	web.stop();
	web.sql("DELETE FROM lg_log");
	web.daemon = web.home.start({});
	return web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
}

} // namespace

TEST(StartRepairProcess, AWriteThatWouldLeaveNoWayInIsRefusedWithItsReasonAndChangesNothing)
{
	// The fallback below listens on the fixed port of a new database: in a network of the test's own.
	ZT::Test::enterOwnNetworkNamespace();
	WebDaemon web(false, {}, demo());
	const std::string device = DEVICE;
	const struct
	{
		const char* name;
		std::string path;
		const char* body;
		const char* reason;
	} CASES[] = {
		{"a parent that is no controller", "/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "99999",
			"no row of dv_controller"},
		{"another parent that is no controller", "/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "2",
			"no row of dv_controller"},
		{"the whole controller with such a parent", "/bacnetws/peripherals/controllers/1?alt=json",
			"{\"parent-identifier\": 77}", "no row of dv_controller"},
		{"HTTPS off while tokens come over it alone", "/bacnetws/tovak-system/http-setup/use-https?alt=plain", "0",
			"tokens are issued over HTTPS only"},
		{"the own device a template", "/bacnetws/bacnet-configs/devices/" + device + "/template?alt=plain", "1",
			"cannot be a template"},
		{"the own device a template in a whole row", "/bacnetws/bacnet-configs/devices/" + device + "?alt=json",
			"{\"template\": 1}", "cannot be a template"},
		{"the own device disabled", "/bacnetws/bacnet-configs/devices/" + device + "/enabled?alt=plain", "0",
			"cannot be disabled"},
		{"an object's type under its property rows", "/bacnetws/bacnet-configs/objects/3/object-type-identifier?alt=plain",
			"5", "The object has property rows of its type"},
		{"an object's type in its whole row", "/bacnetws/bacnet-configs/objects/3?alt=json", "{\"object-type-identifier\": 20}",
			"The object has property rows of its type"},
	};
	for (const auto& c : CASES)
	{
		SCOPED_TRACE(c.name);
		const Reply reply = web.curl(false, c.path, {"-X", "PUT"}, c.body);
		EXPECT_GE(reply.status, 400) << reply.body;
		EXPECT_LT(reply.status, 500) << reply.body;
		EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.status << " " << reply.body;
	}
	// What the checks take: a parent that exists, HTTPS on, the own device enabled and no template.
	for (const auto& write : std::vector<std::pair<std::string, const char*>>{
			{"/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "1"},
			{"/bacnetws/tovak-system/http-setup/use-https?alt=plain", "1"},
			{"/bacnetws/bacnet-configs/devices/" + device + "/template?alt=plain", "0"},
			{"/bacnetws/bacnet-configs/devices/" + device + "/enabled?alt=plain", "1"}})
	{
		const Reply reply = web.curl(false, write.first, {"-X", "PUT"}, write.second);
		EXPECT_EQ(reply.status, 204) << write.first << "\n" << reply.body;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT id_parent FROM dv_controller WHERE id_dv_controller = 1"), "1");
	EXPECT_EQ(web.sql("SELECT use_https FROM tk_http"), "1");
	EXPECT_EQ(web.sql("SELECT enabled || template FROM bn_device WHERE id_bn_device = " + device), "10");
	EXPECT_EQ(web.sql("SELECT id_bn_object_type FROM bn_device_object WHERE id_bn_device_object = 3"), "2");
	// The fixture's object 9000 has a Description and no Object_Name row, as an object made over REST with some of its
	// properties: the start does not serve it, and says so.
	EXPECT_EQ(web.sql("SELECT group_concat(p.value, '|') FROM lg_log l JOIN lg_log_param p USING (id_lg_log)"
		" WHERE l.id_lg_log_def = 1532"), "9000|2|900|it has no Object_Name row");

	// Listener settings damaged by hand before any listener ever started from them: the start falls back to those
	// of a new database, HTTP on 8080, and says why.
	web.sql("DELETE FROM tk_http_working; UPDATE tk_http SET http_port = 0, https_port = 'zz'");
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const Reply asInstalled = ZT::Test::curlRequest("http://127.0.0.1:8080/bacnetws/peripherals/controllers/1/object-name?alt=plain",
		{}, "", web.home.home());
	EXPECT_EQ(asInstalled.status, 200) << asInstalled.error << "\n" << web.daemon->output();
	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 3048"), "1");
}

TEST(StartRepairProcess, AfterAWriteThatStopsTheBACnetSideTheNextStartServesTheWebServiceAndSaysWhy)
{
	WebDaemon web(true, {}, demo());
	ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started", WAIT_MS)) << web.daemon->output();
	const std::string startAtStartup = "/bacnetws/apps/instances/" + SERVER_INSTANCE + "/start-at-startup?alt=plain";

	// The BACnet server no longer started: its client, which runs inside it, is left out, the rest runs.
	ASSERT_EQ(write(web, web.token(), "PUT", startAtStartup, "0").status, 204);
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	EXPECT_EQ(write(web, token, "PUT", startAtStartup, "1").status, 204);
	web.stop();
	const std::string withoutServer = leftOutEntries(web);
	EXPECT_NE(withoutServer.find("111: The BACnet client | the BACnet server does not run | no start-up module starts the BACnet server"),
		std::string::npos) << withoutServer;
	EXPECT_NE(withoutServer.find("112: the BACnet side does not run"), std::string::npos) << withoutServer;

	// Undone over REST, the next start serves the BACnet side again.
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	EXPECT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started", WAIT_MS)) << web.daemon->output();

	// A parent put there by hand that names no controller: the controller still runs as the top of its tree. A
	// device UUID of 200 KB put there too, the audience of every token: a token still travels in a request's
	// header, and the UUID is mended with it.
	web.stop();
	web.sql("UPDATE dv_controller SET id_parent = 99999; UPDATE tk_auth_general SET dev_uuid = printf('%.204800c', 'u')");
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	EXPECT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started", WAIT_MS)) << web.daemon->output();
	const std::string overlong = web.token();
	EXPECT_LT(overlong.size(), 4096u);
	const Reply mended = write(web, overlong, "PUT", "/bacnetws/.auth/dev-uuid?alt=plain", "dev-7");
	EXPECT_EQ(mended.status, 204) << mended.body.substr(0, 300);
	EXPECT_EQ(ZT::Test::withoutLastLineEnds(write(web, web.token(), "GET", "/bacnetws/.auth/dev-uuid?alt=plain").body), "dev-7");
	web.stop();
	EXPECT_EQ(leftOutEntries(web), "113: 1 | 99999");
	web.sql("UPDATE dv_controller SET id_parent = 1");
	ASSERT_TRUE(restart(web)) << web.daemon->output();

	// The own device deleted with its objects: the web service runs in safe mode, where a device can be made anew.
	const Reply deleted = write(web, web.token(), "DELETE", "/bacnetws/bacnet-configs/devices/" + DEVICE);
	ASSERT_EQ(deleted.status, 204) << deleted.body;
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const std::string again = web.token();
	ASSERT_FALSE(again.empty());
	EXPECT_EQ(write(web, again, "GET", "/bacnetws/.bltd/object-name?alt=plain").status, 503);
	EXPECT_EQ(write(web, again, "GET", "/bacnetws/bacnet-configs/devices?alt=json").status, 200);
	web.stop();
	const std::string withoutDevice = leftOutEntries(web);
	EXPECT_NE(withoutDevice.find("111: The BACnet server | controller 1 has no BACnet device"), std::string::npos)
		<< withoutDevice;
	EXPECT_NE(withoutDevice.find("112: the BACnet side does not run"), std::string::npos) << withoutDevice;

	// The web server's own instance deleted: the start runs the web service in safe mode all the same, where the
	// instance is made anew. The last controller row is kept: without it the start would wait for an installer.
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const std::string third = web.token();
	EXPECT_EQ(write(web, third, "DELETE", "/bacnetws/apps/instances/904").status, 204);
	const Reply lastController = write(web, third, "DELETE", "/bacnetws/peripherals/controllers/1");
	EXPECT_EQ(lastController.status, 403) << lastController.body;
	EXPECT_NE(lastController.body.find("The last controller cannot be deleted"), std::string::npos) << lastController.body;
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const Reply remade = write(web, web.token(), "POST", "/bacnetws/apps/instances?alt=json",
		R"({"object-identifier":-1,"app-identifier":4,"controller-identifier":1,"instance-nr":1,"start-at-startup":1})");
	EXPECT_EQ(remade.status, 200) << remade.body;
	web.stop();
	EXPECT_NE(leftOutEntries(web).find("112: no start-up module starts the web server"), std::string::npos)
		<< leftOutEntries(web);
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_controller WHERE id_dv_controller = 1 AND active = 1"), "1");
	EXPECT_EQ(web.sql("SELECT count(*) FROM ap_app_instance WHERE id_ap_app = 4 AND start_at_startup = 1"), "1");
}

TEST(StartRepairProcess, ACreatedTimeHoldingAnyTextIsShownAndCanBeWrittenAgain)
{
	for (const char* stored : {"'zz'", "printf('%.200000c', 'x')", "NULL", "-1", "'2025-02-30 25:00:00'"})
	{
		SCOPED_TRACE(stored);
		WebDaemon web(false, {}, demo() + "UPDATE bn_device SET created = " + stored + ";");
		const std::string device = DEVICE;
		for (const std::string& path : {std::string("/bacnetws/bacnet-configs?alt=json"),
				std::string("/bacnetws/bacnet-configs/devices?alt=xml"), "/bacnetws/bacnet-configs/devices/" + device + "?alt=json",
				"/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain"})
		{
			const Reply reply = web.curl(false, path);
			EXPECT_EQ(reply.status, 200) << path << "\n" << reply.body.substr(0, 300);
		}
		const Reply written = web.curl(false, "/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain", {"-X", "PUT"},
			"2026-12-28T10:00:00Z");
		EXPECT_EQ(written.status, 204) << written.body;
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, "/bacnetws/bacnet-configs/devices/" + device
			+ "/created?alt=plain").body), "2026-12-28T10:00:00Z");
		EXPECT_GE(web.curl(false, "/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain", {"-X", "PUT"},
			"yesterday").status, 400);
	}
}

namespace {

/// One way a column is damaged by hand, as SQL for its new value.
struct Damage
{
	const char* name;
	const char* value;
};

const Damage DAMAGES[] = {
	{"text", "'zz'"},
	{"NULL", "NULL"},
	{"-1", "-1"},
	{"a dangling reference", "99999"},
	{"200 KB", "printf('%.204800c', 'x')"},
};

/// A table of the fixture's database that the start reads and how it is damaged.
struct DamagedTable
{
	std::string table;
	std::string sql;
	std::string how;
};

/// Every table that holds the fixture's configuration (a table with rows, up to a hundred of them: the catalogues
/// the revision script fills are larger, the log and the revision record are no configuration), each with a damage
/// per column that every table shifts by one, so that each kind meets each table's columns across the tables; a
/// table of an even place damaged in all its rows, one of an odd place in its first row. Every column is written by
/// a statement of its own that SQLite skips where the schema forbids the value (NOT NULL, CHECK).
std::vector<DamagedTable> damagedTables(const std::string& fixtureSql)
{
	ZT::Test::DaemonHome seed;
	seed.exec(fixtureSql);
	const auto rows = [&](const std::string& sql) { return lines(ZT::Test::run({"sqlite3", seed.database(), sql}).out); };
	std::vector<DamagedTable> found;
	for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"
			" AND name NOT IN ('lg_log', 'lg_log_param', 'db_revision', 'db_revision_block') ORDER BY name"))
	{
		const int count = std::stoi(rows("SELECT count(*) FROM \"" + table + "\"").front());
		if (count == 0 || count > 100)
			continue;
		const std::size_t place = found.size();
		const bool allRows = place % 2 == 0;
		const std::string where = allRows ? std::string() : " WHERE rowid = (SELECT min(rowid) FROM \"" + table + "\")";
		DamagedTable damaged{table, std::string(), allRows ? "all rows:" : "one row:"};
		std::size_t column = 0;
		for (const std::string& name : rows("SELECT name FROM pragma_table_info('" + table + "') WHERE pk = 0"))
		{
			const Damage& damage = DAMAGES[(column++ + place) % std::size(DAMAGES)];
			damaged.sql += "UPDATE OR IGNORE \"" + table + "\" SET \"" + name + "\" = " + damage.value + where + ";";
			damaged.how += " " + name + "=" + damage.name;
		}
		found.push_back(damaged);
	}
	return found;
}

/// The start on one damaged table: what failed, empty when the web service came up, a token answered and the log
/// names what the start left out.
std::string startOn(const DamagedTable& damaged)
{
	std::ostringstream failure;
	// The listener settings the controller last ran with, as a controller that ran before has them.
	const std::string lastWorking = "INSERT INTO tk_http_working SELECT 1, use_http, http_port, use_https, https_port,"
		" ssl_private_key_file, ssl_certificate_file FROM tk_http;";
	WebDaemon web(true, {}, demo() + lastWorking + damaged.sql);
	const bool up = web.daemon->waitForOutput("WebServer - available threads", 0);
	// Damaged credentials of the login itself log nobody in, but the token endpoint answers.
	const bool credentials = damaged.table == "tk_auth_int";
	const Reply login = up && credentials ? web.curl(true, "/bacnetws/.auth/int/token", {},
		"grant_type=password&username=admin&password=s3cret") : Reply();
	const std::string token = up && !credentials ? web.token() : "";
	const std::string output = web.daemon->output();
	web.stop();
	if (credentials ? login.status < 400 || login.status >= 500 : token.empty())
		failure << "no token answered; ";
	const bool bacnetStarted = output.find(" ------- BACnet Server/Client is started") != std::string::npos;
	const std::string leftOut = web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def IN (111, 112)");
	if (!bacnetStarted && leftOut == "0")
		failure << "the BACnet server did not start and the log does not say so; ";
	if (web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 104") == "0")
		failure << "the start is not in the log; ";
	if (failure.str().empty())
		return std::string();
	const std::size_t tail = output.size() > 3000 ? output.size() - 3000 : 0;
	return damaged.table + " (" + damaged.how + "): " + failure.str() + "\n" + output.substr(tail);
}

} // namespace

TEST(StartRepairProcess, EveryTableTheStartReadsDamagedInEachWayStillServesTheWebServiceAndLogsWhatItLeftOut)
{
	const std::vector<DamagedTable> tables = damagedTables(demo());
	ASSERT_GT(tables.size(), 10u);
	// A few starts at a time, each daemon in a home and on ports of its own.
	const std::size_t TOGETHER = 8;
	std::vector<std::string> failures;
	for (std::size_t first = 0; first < tables.size(); first += TOGETHER)
	{
		std::vector<std::future<std::string>> running;
		for (std::size_t i = first; i < std::min(tables.size(), first + TOGETHER); ++i)
			running.push_back(std::async(std::launch::async, startOn, std::cref(tables[i])));
		for (auto& start : running)
		{
			const std::string failure = start.get();
			if (!failure.empty())
				failures.push_back(failure);
		}
	}
	std::string report;
	for (const std::string& failure : failures)
		report += failure + "\n\n";
	EXPECT_TRUE(failures.empty()) << failures.size() << " of " << tables.size() << " damaged tables:\n" << report.substr(0, 40000);
}

TEST(StartRepairProcess, AWriteThatNamesNoRowOrLeavesItsReadersRangeIsRefusedWithTheMemberAndWhy)
{
	WebDaemon web(false, {}, demo());
	const std::string APP = "/bacnetws/apps/instances/" + SERVER_INSTANCE;
	std::vector<ZT::Test::WriteCase> cases;
	// Whatever number names no row: the next start would run in safe mode or leave the row out of every read.
	for (const char* value : {"-1", "0", "99999"})
	{
		cases.push_back({"gateway", "PUT", "/bacnetws/bacnet-configs/devices/1/gateway-identifier?alt=plain", value, 403,
			"gateway-identifier: names no row of bn_gw"});
		cases.push_back({"device's controller", "PUT", "/bacnetws/bacnet-configs/devices/1/controller-identifier?alt=plain",
			value, 403, "controller-identifier: names no row of dv_controller"});
		cases.push_back({"app's controller", "PUT", APP + "/controller-identifier?alt=plain", value, 403,
			"controller-identifier: names no row of dv_controller"});
		cases.push_back({"controller's parent", "PUT", "/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain",
			value, 403, "parent-identifier: names no row of dv_controller"});
		cases.push_back({"sensor's bus", "PUT", "/bacnetws/peripherals/devices/1/bus-identifier?alt=plain", value, 403,
			"bus-identifier: names no row of dv_bus"});
		cases.push_back({"sensor's product", "PUT", "/bacnetws/peripherals/devices/1/product-identifier?alt=plain", value,
			403, "product-identifier: names no row of dv_product"});
		cases.push_back({"bus's controller", "PUT", "/bacnetws/peripherals/buses/2/controller-identifier?alt=plain", value,
			403, "controller-identifier: names no row of dv_controller"});
	}
	// Beyond what the reader holds, and a JSON null where the column takes no NULL.
	cases.push_back({"commit timeout", "PUT", "/bacnetws/bacnet-configs/devices/1/max-commit-timeout-sec?alt=plain", "-1",
		403, "max-commit-timeout-sec: "});
	cases.push_back({"commit timeout of 2^31", "PUT", "/bacnetws/bacnet-configs/devices/1/max-commit-timeout-sec?alt=plain",
		"2147483648", 403, "max-commit-timeout-sec: "});
	cases.push_back({"instance beyond 22 bits", "PUT", "/bacnetws/bacnet-configs/objects/2/object-instance-nr?alt=plain",
		"4194304", 403, "object-instance-nr: "});
	cases.push_back({"instance as a null", "PUT", "/bacnetws/bacnet-configs/objects/2/object-instance-nr?alt=json",
		R"({"$value":null})", 403, "object-instance-nr: "});
	// The empty value clears what may be empty, so that the write above it can be undone.
	cases.push_back({"no gateway", "PUT", "/bacnetws/bacnet-configs/devices/1/gateway-identifier?alt=plain", "", 204, ""});
	cases.push_back({"no user interface", "PUT", "/bacnetws/peripherals/controllers/1/id-hw-ui?alt=json",
		R"({"$value":null})", 204, ""});
	// An action is no column: written empty it would be answered as done and do nothing.
	cases.push_back({"an action written empty", "PUT", "/bacnetws/tovak-system/bacnet-setup-restart/prepare-save?alt=plain",
		"", 403, "Can not parse this Plain"});
	cases.push_back({"a watchdog period written as a null", "PUT",
		"/bacnetws/tovak-system/watchdog-setup/softwarewatchdog-watchdogsec?alt=json", R"({"$value":null})", 403,
		"Can not parse this JSON"});
	ZT::Test::runWriteCases(web, cases);
	web.stop();
	EXPECT_EQ(web.sql("SELECT quote(id_bn_gw) || '|' || id_dv_controller FROM bn_device WHERE id_bn_device = 1"), "NULL|1");
	EXPECT_EQ(web.sql("SELECT id_parent FROM dv_controller WHERE id_dv_controller = 1"), "1");
	EXPECT_EQ(web.sql("SELECT id_dv_bus || '|' || (id_dv_product IN (SELECT id_dv_product FROM dv_product))"
		" FROM dv_device WHERE id_dv_device = 1"), "2|1");
	EXPECT_EQ(web.sql("SELECT id_dv_controller FROM dv_bus WHERE id_dv_bus = 2"), "1");
}

namespace {

/// A leaf of the configuration tree, with the value it showed before the sweep and the value written last.
struct Written
{
	std::string path;
	std::string original;
	std::string value;
};

/// The configuration areas' leaves that the tree lists: the first two rows of each collection (every row of the apps
/// area), every property of a row. Actions and what writes the board's files (the watchdog's unit, the system area's scripts) are no nodes of
/// the database; the catalogue below defs is read only.
std::vector<std::pair<std::string, std::string>> configurationLeaves(ZT::Test::NodeReader& reader)
{
	static const char* const AREAS[] = {"/bacnetws/bacnet-configs", "/bacnetws/peripherals", "/bacnetws/apps",
		"/bacnetws/reports", "/bacnetws/tovak-system/http-setup"};
	static const char* const NOT_SWEPT[] = {"/defs", "watchdog", "peripheral-command", "/.", "sql-tables"};
	const auto swept = [](const std::string& path)
	{
		return std::none_of(std::begin(NOT_SWEPT), std::end(NOT_SWEPT),
			[&](const char* part) { return path.find(part) != std::string::npos; });
	};
	std::vector<std::pair<std::string, std::string>> leaves;
	std::deque<std::string> pending(std::begin(AREAS), std::end(AREAS));
	std::set<std::string> seen(pending.begin(), pending.end());
	for (std::size_t visited = 0; !pending.empty() && visited < 400; ++visited)
	{
		const std::string node = pending.front();
		pending.pop_front();
		const ZT::Test::NodeAnswer answer = reader.get(node + "?alt=xml");
		if (answer.status != 200)
			continue;
		Poco::XML::DOMParser parser;
		const Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(answer.body);
		const Poco::XML::Element* root = document->documentElement();
		if (!root)
			continue;
		std::vector<std::string> nodes;
		std::vector<std::pair<std::string, std::string>> values;
		ZT::Test::listedMembers(*root, nodes, values);
		for (const auto& value : values)
		{
			const std::string member = ZT::Test::childPath(node, value.first);
			if (swept(member))
				leaves.push_back({member, value.second});
		}
		// The apps area's rows are few and each a start-up module of its own: all of them.
		const bool collection = (root->tagName() == "Collection" || root->tagName() == "List")
			&& node.compare(0, 15, "/bacnetws/apps/") != 0;
		for (std::size_t i = 0; i < nodes.size() && (!collection || i < 2); ++i)
		{
			const std::string next = ZT::Test::childPath(node, nodes[i]);
			if (swept(next) && std::count(next.begin(), next.end(), '/') <= 6 && seen.insert(next).second)
				pending.push_back(next);
		}
	}
	return leaves;
}

/// A value the sweep writes to a leaf: its kind (the row of the closing count), the body and the representation it
/// is sent in, and the text a read of the leaf shows when the write is taken.
struct Candidate
{
	std::string kind;
	std::string alt;
	std::string body;
	std::string shown;
};

bool isNumber(const std::string& value)
{
	return !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos && value != "-";
}

/// The values that found the writes a reader cannot honour or that cannot be undone: the leaf's own, 0, 1 and a key
/// that names no row, -1, the widths 2^31, 2^32 and 2^63, the empty text (plain and a JSON null), the leaf's number
/// spelt as no reader spells it, and texts with the separators and line controls that readers split at.
std::vector<Candidate> candidates(const std::string& value)
{
	std::vector<Candidate> values{{"own", "plain", value, value}};
	const auto plain = [&](const std::string& kind, const std::string& text)
	{
		if (text != value)
			values.push_back({kind, "plain", text, text});
	};
	for (const char* number : {"99999", "0", "1", "-1"})
		plain(number, number);
	plain("2^31", "2147483648");
	plain("2^32", "4294967296");
	plain("2^63", "9223372036854775808");
	plain("empty", "");
	values.push_back({"null", "json", R"({"$value":null})", ""});
	if (isNumber(value))
	{
		const bool negative = value[0] == '-';
		const std::string digits = negative ? value.substr(1) : value;
		const std::string sign = negative ? "-" : "";
		for (const auto& spelling : std::vector<std::pair<const char*, std::string>>{{"08", sign + "0" + digits},
				{"+8", negative ? std::string() : "+" + digits}, {" 8", " " + value}, {"8.0", value + ".0"}, {"1e1", "1e1"}})
		{
			if (!spelling.second.empty())
				values.push_back({spelling.first, "plain", spelling.second, spelling.second});
		}
	}
	else
	{
		for (const auto& text : std::vector<std::pair<const char*, std::string>>{{"&", "a&b=c"}, {"|", "a|b"},
				{"C1", "a\xC2\x85" "b"}, {"CR LF", "a\r\nb"}, {"U+2028", "a\xE2\x80\xA8" "b"}})
			plain(text.first, text.second);
	}
	return values;
}

/// The read of a leaf shows the value written: the same text, or the same number where the leaf is shown as a real
/// (six significant digits).
bool readsBackAs(const std::string& shown, const std::string& written)
{
	if (shown == written)
		return true;
	if (shown.find_first_of(".eE") == std::string::npos || written.empty())
		return false;
	char* end = nullptr;
	const double a = std::strtod(shown.c_str(), &end);
	if (*end != '\0')
		return false;
	const double b = std::strtod(written.c_str(), &end);
	if (*end != '\0')
		return false;
	return std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b));
}

/// A write that switches off what serves BACnet on purpose: a controller, a device, an object or a start-up module.
bool switchesOff(const std::string& path, const std::string& value)
{
	static const char* const SWITCHES[] = {"/active", "/enabled", "/start-at-startup", "/start-now"};
	return value == "0" && std::any_of(std::begin(SWITCHES), std::end(SWITCHES), [&](const char* end)
		{
			const std::string tail(end);
			return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
		});
}

/// The daemon's own device answers a ReadProperty of its name (addressed by the wildcard instance).
bool ownDeviceAnswers(WebDaemon& web)
{
	ZT::Test::RawStation station(web.home.bacnetPort());
	for (int attempt = 0; attempt < 3; ++attempt)
	{
		const std::string answer = station.ask(ZT::Test::request("00057a0c0c023fffff194d"));
		if (answer.compare(0, 6, "307a0c") == 0)
			return true;
	}
	return false;
}

/// Starts the daemon on its database with the token issuer on and says whether a token answers; the issuer is off
/// again afterwards, as the sweep writes without one, and the database is copied to the snapshot before the daemon
/// starts on it again.
bool tokenAnswersAfterRestart(WebDaemon& web, const std::string& snapshot)
{
	web.stop();
	web.sql("UPDATE tk_auth_int SET active=1, user='admin', pass='s3cret', id='robot', secret='robot-secret', duration=600");
	web.daemon = web.home.start({});
	const bool up = web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
	const bool answered = up && !web.token().empty();
	web.stop();
	web.sql("UPDATE tk_auth_int SET active=0");
	EXPECT_EQ(ZT::Test::run({"sqlite3", web.home.database(), ".backup '" + snapshot + "'"}).exitCode, 0);
	web.daemon = web.home.start({});
	web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
	return answered;
}

/// The stage of the sweep a leaf is written in: the rows that switch whole parts of the start on or off (the
/// controller, its own device, the start-up modules) after the rows below them, so that a write of a row below is
/// restarted on while the parts that read it run; the controller last.
int stageOf(const std::string& path)
{
	if (path.find("/peripherals/controllers/") != std::string::npos)
		return 2;
	if (path.find("/bacnet-configs/devices/") != std::string::npos || path.find("/bacnetws/apps/") != std::string::npos)
		return 1;
	return 0;
}

} // namespace

TEST(StartRepairProcess, AfterTheWritesOfEveryNodeTheNextStartServesATokenAndEachWriteCanBeUndone)
{
	WebDaemon web(false, {}, demo());
	std::vector<std::pair<std::string, std::string>> leaves;
	{
		ZT::Test::NodeReader reader(web.httpPort, WAIT_MS);
		leaves = configurationLeaves(reader);
	}
	std::stable_sort(leaves.begin(), leaves.end(), [](const auto& a, const auto& b) { return stageOf(a.first) < stageOf(b.first); });
	web.stop();
	std::string before = web.home.database() + ".stage";
	ASSERT_EQ(ZT::Test::run({"sqlite3", web.home.database(), ".backup '" + before + "'"}).exitCode, 0);
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS));

	// Stage by stage, every value of the table is written to each leaf: a value taken reads back as written and is
	// undone at once by writing the value read before it; the last one taken that read back is kept. Then one start
	// on the database with the writes of every stage so far: a token answers, and the own device answers BACnet
	// unless a kept write switched off what serves it. A start without a token is bisected to the write that stops
	// it, each half from the database as it was before the stage.
	std::vector<Written> written;
	std::vector<std::string> failures;
	std::vector<std::string> notReadBack;
	std::vector<std::string> notUndoneAtOnce;
	std::map<std::string, std::pair<int, int>> takenByKind; // written, taken
	bool switchedOff = false;
	int restarts = 0;
	for (int stage = 0; stage <= 2; ++stage)
	{
		const std::size_t first = written.size();
		{
			ZT::Test::NodeReader reader(web.httpPort, WAIT_MS);
			for (const auto& leaf : leaves)
			{
				if (stageOf(leaf.first) != stage)
					continue;
				Written last{leaf.first, leaf.second, std::string()};
				// The plain listener and the secure one's port are the sweep's own way in: written as they are.
				static const std::set<std::string> WAY_IN = {"/bacnetws/tovak-system/http-setup/use-http",
					"/bacnetws/tovak-system/http-setup/http-port", "/bacnetws/tovak-system/http-setup/https-port"};
				const bool wayIn = WAY_IN.count(leaf.first) > 0;
				const std::vector<Candidate> values = wayIn ? std::vector<Candidate>{{"own", "plain", leaf.second, leaf.second}}
					: candidates(leaf.second);
				bool kept = false;
				for (const Candidate& value : values)
				{
					++takenByKind[value.kind].first;
					if (reader.send("PUT", leaf.first + "?alt=" + value.alt, value.body).status != 204)
						continue;
					++takenByKind[value.kind].second;
					const std::string shown = ZT::Test::withoutLastLineEnds(reader.get(leaf.first + "?alt=plain").body);
					const bool readBack = readsBackAs(shown, value.shown);
					if (!readBack)
						notReadBack.push_back(leaf.first + " = [" + value.kind + "] shows " + shown.substr(0, 60));
					if (value.shown == leaf.second)
						continue;
					const ZT::Test::NodeAnswer undo = reader.send("PUT", leaf.first + "?alt=plain", leaf.second);
					const std::string after = ZT::Test::withoutLastLineEnds(reader.get(leaf.first + "?alt=plain").body);
					if (undo.status != 204 || after != leaf.second)
						notUndoneAtOnce.push_back(leaf.first + " after [" + value.kind + "]: " + std::to_string(undo.status) + " "
							+ undo.body.substr(0, 80) + " shows " + after.substr(0, 60));
					if (readBack)
					{
						last.value = value.shown;
						kept = true;
					}
				}
				if (kept && last.value != leaf.second)
					reader.send("PUT", leaf.first + "?alt=plain", last.value);
				if (kept || leaf.second.empty())
				{
					if (!kept)
						last.value = leaf.second;
					switchedOff = switchedOff || switchesOff(last.path, last.value);
					written.push_back(last);
				}
			}
		}
		const std::string stageStart = before;
		before = web.home.database() + ".stage" + std::to_string(stage);
		if (tokenAnswersAfterRestart(web, before))
		{
			if (!switchedOff && !ownDeviceAnswers(web))
				failures.push_back("the own device does not answer after the writes of stage " + std::to_string(stage));
			continue;
		}
		failures.push_back("no token answers after the writes of stage " + std::to_string(stage) + ", among them:");
		// Depth first, so that the first write found is named within a few starts.
		std::vector<std::pair<std::size_t, std::size_t>> ranges{{first, written.size()}};
		for (; !ranges.empty() && restarts < 24; ++restarts)
		{
			const auto range = ranges.back();
			ranges.pop_back();
			web.stop();
			ZT::Test::run({"cp", stageStart, web.home.database()});
			ZT::Test::run({"rm", "-f", web.home.database() + "-wal", web.home.database() + "-shm"});
			web.daemon = web.home.start({});
			web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
			{
				ZT::Test::NodeReader reader(web.httpPort, WAIT_MS);
				for (std::size_t i = range.first; i < range.second; ++i)
					reader.send("PUT", written[i].path + "?alt=plain", written[i].value);
			}
			const std::string unused = web.home.database() + ".bisected";
			if (tokenAnswersAfterRestart(web, unused))
				continue;
			if (range.second - range.first == 1)
				failures.push_back(written[range.first].path + " = " + written[range.first].value);
			else
			{
				const std::size_t middle = (range.first + range.second) / 2;
				ranges.push_back({middle, range.second});
				ranges.push_back({range.first, middle});
			}
		}
		break;
	}
	// The writes taken, by kind of value: the figures of the closing note.
	std::cout << "writes taken by kind of value (taken of written):";
	for (const auto& kind : takenByKind)
		std::cout << " [" << kind.first << "] " << kind.second.second << "/" << kind.second.first;
	std::cout << std::endl;
	const auto listed = [](const std::vector<std::string>& lines)
	{
		std::string text;
		for (const std::string& line : lines)
			text += line + "\n";
		return text.substr(0, 20000);
	};
	EXPECT_TRUE(notReadBack.empty()) << notReadBack.size() << " writes taken do not read back as written:\n" << listed(notReadBack);
	EXPECT_TRUE(notUndoneAtOnce.empty()) << notUndoneAtOnce.size() << " writes taken cannot be undone:\n" << listed(notUndoneAtOnce);
	ASSERT_GT(written.size(), 50u) << "the walk met too few writable nodes";
	EXPECT_TRUE(failures.empty()) << [&] {
		std::string text;
		for (const std::string& failure : failures)
			text += failure + "\n";
		return text;
	}();
	// The writes that once ended every later start or left nobody able to log in are among those written (and
	// taken, or refused by their checks).
	const auto sweptWith = [&](const std::string& path, const std::string& value)
	{
		return std::any_of(leaves.begin(), leaves.end(), [&](const auto& leaf) { return leaf.first == path; })
			&& (value.empty() || std::any_of(written.begin(), written.end(),
				[&](const Written& w) { return w.path == path && w.value == value; }));
	};
	EXPECT_TRUE(sweptWith("/bacnetws/apps/instances/" + SERVER_INSTANCE + "/start-at-startup", "0"));
	EXPECT_TRUE(sweptWith("/bacnetws/apps/instances/904/start-at-startup", "0"));
	EXPECT_TRUE(sweptWith("/bacnetws/peripherals/controllers/1/active", "0"));
	for (const std::string& refusedOrTaken : {std::string("/bacnetws/peripherals/controllers/1/parent-identifier"),
			std::string("/bacnetws/tovak-system/http-setup/use-https"), "/bacnetws/bacnet-configs/devices/" + DEVICE + "/template"})
		EXPECT_TRUE(sweptWith(refusedOrTaken, "")) << refusedOrTaken;

	// Each write is undone, the last first: its node takes the value it showed before; then every node shows it (a
	// row may be listed only once the values it is listed by are back).
	std::vector<std::string> notUndone;
	{
		ZT::Test::NodeReader reader(web.httpPort, WAIT_MS);
		for (auto w = written.rbegin(); w != written.rend(); ++w)
		{
			if (w->value == w->original)
				continue;
			const ZT::Test::NodeAnswer undo = reader.send("PUT", w->path + "?alt=plain", w->original);
			if (undo.status != 204)
				notUndone.push_back(w->path + ": " + std::to_string(undo.status) + " " + undo.body.substr(0, 100));
		}
		for (const Written& w : written)
		{
			const ZT::Test::NodeAnswer shown = reader.get(w.path + "?alt=plain");
			if (ZT::Test::withoutLastLineEnds(shown.body) != w.original)
				notUndone.push_back(w.path + " shows " + shown.body.substr(0, 100) + " for " + w.original);
		}
	}
	std::string report;
	for (const std::string& line : notUndone)
		report += line + "\n";
	EXPECT_TRUE(notUndone.empty()) << notUndone.size() << " of " << written.size() << " writes:\n" << report.substr(0, 20000);
}
