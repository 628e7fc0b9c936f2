// The apps area served by the running daemon: the catalogue, the instances, the typed and the secret parameter
// values, the watchdog and its shut-down methods read in XML, JSON and plain and written by PUT, POST and
// DELETE, with sqlite3 reading what the database holds; the daemon's systemd software watchdog through its unit
// below a temporary system root and a recording systemctl first on PATH; and the 1-Wire browser running
// Debian's owget against a real owserver.

#include "WebDaemon.h"

#include "OwServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <cstdlib>
#include <map>

using ZT::Test::Case;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WebDaemon;
using ZT::Test::readFile;
using ZT::Test::run;
using ZT::Test::runCases;

namespace {

// The rows share keys on purpose: 1001 to 1004 each name a parameter and also its value in
// instance 950. Only 1003 is marked secret. Step 70 stores 5000 ms while the unit file of
// SystemRoot says 30 s, so a read shows which of the two was taken. Controller 1 is referred to
// but not inserted, so the database must already hold it; controller 2 is there for the watchdog
// posted in XML.
const char* const SEED =
	"INSERT INTO dv_controller (id_dv_controller, id_parent, name, active) VALUES (2, 1, 'second', 0);"
	"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name, description) VALUES (900, 4242, 7, 2, 'pusher', 'up');"
	"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
	" structure, name, description, default_value, secret) VALUES"
	" (1001, 900, 1001, 1, 4, 4, 0, 'interval', 'a < b & \"c\"', '15', 0),"
	" (1002, 900, 1002, 2, 2, 2, 1, 'channels', '', '', 0),"
	" (1003, 900, 1003, 3, 7, 7, 0, 'password', '', '', 1),"
	// A constructed value has no application tag: the app decodes its stored encoding by the data type.
	" (1004, 900, 1004, 4, 3513, 0, 1, 'uploaded', '', '', 0);"
	"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, name, start_at_startup,"
	" start_now) VALUES (950, 900, 1, 1, 'one', 1, 0);"
	"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property, value)"
	" VALUES (1001, 950, 1001, '21.5'), (1002, 950, 1002, '1|2|3'), (1003, 950, 1003, 'ftp-pass'),"
	" (1004, 950, 1004, 'NULL');"
	"INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, name, description) VALUES (60, 1, 0, 'wd', '');"
	"INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog_shutdown_method, id_ap_watchdog, \"order\", type,"
	" heartbeat_ms) VALUES (70, 60, 1, 1, 5000), (71, 60, 2, 3, 1000);";

// Takes its argument by value and shortens that copy. Only CR and LF at the end go, so "a b \r\n"
// becomes "a b " with its blank kept.
std::string trimmed(std::string text)
{
	// The empty check must come first: back() on an empty string is undefined, and a text of line
	// ends alone is emptied here.
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	return text;
}

// Runs the filter over the document on jq's standard input and gives its compact output on one
// line. Strings keep their JSON quotes, as -r is not passed, which is why expected values are
// written as R"("...")".
std::string jq(const std::string& document, const std::string& filter)
{
	const Result result = run({"jq", "-c", filter}, document);
	// A failed run gives a text that equals no expected value and carries jq's message and the
	// document, so the comparison that fails shows why, for instance when the reply was XML or an
	// error page.
	return result.exitCode == 0 ? trimmed(result.out) : "jq failed: " + result.err + document;
}

/// A system root for the daemon (TOVAK_SYSTEM_ROOT) with the daemon's unit, and a bin directory first on PATH whose
/// systemctl records its arguments; PATH is set in this process before the daemon's home copies it.
class SystemRoot
{
public:
	// Makes the directories first, then the files in them. opt/owfs/bin stays empty here; a test
	// that wants a reader for the 1-Wire tree puts it there with script().
	SystemRoot()
	{
		run({"mkdir", "-p", dir.path() + "/lib/systemd/system", dir.path() + "/bin", dir.path() + "/opt/owfs/bin"});
		// The packaged unit with a watchdog time of 30 s, which reads of a type-1 step show as
		// 30000 ms until a write changes it.
		dir.write("lib/systemd/system/tovak.service", "[Service]\nExecStart=/usr/bin/Tovak\nWatchdogSec=30s\n");
		// Each call appends one line with its arguments, so the log keeps the number and the order
		// of the calls. The real systemctl is not reached, as this one is found first.
		script("bin/systemctl", "echo \"$@\" >> " + dir.file("systemctl.log"));
		// getenv gives null for an unset variable, and a std::string must not be built from null,
		// hence the test before it.
		_path = std::getenv("PATH") ? std::getenv("PATH") : "";
		::setenv("PATH", (dir.path() + "/bin:" + _path).c_str(), 1);
	}

	// Puts PATH back, since the environment belongs to the whole test process: a later test would
	// otherwise find the recording systemctl.
	~SystemRoot()
	{
		::setenv("PATH", _path.c_str(), 1);
	}

	/// What the daemon is started with.
	std::map<std::string, std::string> environment() const
	{
		return {{"TOVAK_SYSTEM_ROOT", dir.path()}};
	}

	// Writes a /bin/sh script at a path relative to the root. It is const because it changes files
	// and no member, so tests can add scripts to a root that they hold as const.
	void script(const std::string& name, const std::string& body) const
	{
		dir.write(name, "#!/bin/sh\n" + body + "\n");
		// Without the executable bit the file could not be started as a command, neither by its
		// path nor through PATH.
		Poco::File(dir.file(name)).setExecutable(true);
	}

	// The drop-in below etc. systemd lays such a file over the packaged unit in lib, so the
	// watchdog time can change while the packaged file keeps its text; the tests check both.
	std::string dropIn() const
	{
		return readFile(dir.file("etc/systemd/system/tovak.service.d/watchdog.conf"));
	}

	// Public, as the tests read systemctl.log and the packaged unit from it and name files of
	// their own in it.
	ZT::Test::TempDir dir;

private:
	// PATH as it was before the constructor changed it, for the destructor to restore.
	std::string _path;
};

} // namespace

// Only reads, so the cases do not depend on each other's order. The table covers status and a
// piece of the answer; the checks after it look into whole documents with jq and xmllint, where a
// piece of text would not show structure or order.
TEST(AppsAreaProcess, TheAreaIsReadAsCollectionsRowsAndPropertiesWithTypedAndHiddenValues)
{
	// Must be declared before the daemon: its constructor has to change PATH before the daemon's
	// home copies the environment, and as locals are destroyed in reverse order, the root outlives
	// the daemon that uses it.
	const SystemRoot system;
	WebDaemon web(true, {}, SEED, system.environment());
	const std::string token = web.token();
	// A placeholder: runCases gets the token as an argument of its own. The direct curl calls
	// further down need the header spelled out, as in auth.
	const std::vector<std::string> get = {"-H", "$TOKEN"};
	// Step 70 shows the source of a type-1 time: the row stores 5000, the unit says 30s, and 30000
	// is expected. Step 71 has type 3 and shows its stored 1000. The key 1,001 with its group
	// separator has to find row 1001.
	const std::vector<Case> cases = {
		{"the root is not plain", false, get, "/bacnetws/apps?alt=plain", 403, " 27 ", "", nullptr},
		{"a collection is not plain", false, get, "/bacnetws/apps/instances?alt=plain", 403, " 27 ", "", nullptr},
		{"one property is", false, get, "/bacnetws/apps/instances/950/name?alt=plain", 200, "one", "", nullptr},
		{"a grouped key", false, get, "/bacnetws/apps/property-instances/1,001/value?alt=json", 200,
			R"({"$value":"21.5"})", "", nullptr},
		{"a key that is no number", false, get, "/bacnetws/apps/apps/abc", 404, " 9 ", "", nullptr},
		{"a key without row", false, get, "/bacnetws/apps/watchdogs/61", 404, " 9 ", "", nullptr},
		{"an unknown sub-resource", false, get, "/bacnetws/apps/nosuch", 404, " 9 ", "", nullptr},
		{"an unknown property is not found", false, get, "/bacnetws/apps/property-instances/1001/nosuch?alt=json", 404,
			" 9 ", "", nullptr},
		{"a property without a key", false, get, "/bacnetws/apps/instances//name", 404, " 9 ", "", nullptr},
		{"the type-1 step shows the unit's watchdog time", false, get,
			"/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain", 200, "30000", "", nullptr},
		{"other steps show their own", false, get, "/bacnetws/apps/watchdog-shutdown-methods/71/heartbeat-ms?alt=plain",
			200, "1000", "", nullptr},
	};
	runCases(web, cases, token);
	const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token};

	const Reply root = web.curl(false, "/bacnetws/apps?alt=json", auth);
	ASSERT_EQ(root.status, 200) << root.body;
	// keys_unsorted keeps the order of the document, where keys would sort the names and hide a
	// changed order.
	EXPECT_EQ(jq(root.body, "keys_unsorted"),
		R"(["apps","properties","instances","property-instances","watchdogs","watchdog-shutdown-methods"])");
	EXPECT_EQ(jq(root.body, ".properties[\"1001\"][\"app-link\"]"), R"("/apps/apps/900")");
	// The seed gives the instance no program identifier. Plain JSON shows that as an empty string,
	// and only the metadata asked for in the next request, with the base type Null, tells it from
	// a stored empty text.
	EXPECT_EQ(jq(root.body, ".instances[\"950\"][\"program-identifier\"]"), R"("")");
	const Reply full = web.curl(false, "/bacnetws/apps/instances/950/program-identifier?alt=json&metadata=cat-all", auth);
	EXPECT_NE(full.body.find(R"("$base":"Null")"), std::string::npos) << full.body;

	// The list parameter "1|2|3" is an array of its elements; the empty 3513 list an empty array.
	const Reply list = web.curl(false, "/bacnetws/apps/property-instances?alt=json", auth);
	EXPECT_EQ(jq(list.body, ".[\"1002\"].value"), R"({"1":"1","2":"2","3":"3"})");
	EXPECT_EQ(jq(list.body, ".[\"1004\"].value"), "{}");
	// The secret is looked for in the whole collection and then in its own row, in two formats,
	// since either way could give it out. In the row an error attribute stands where the value
	// would be.
	EXPECT_EQ(list.body.find("ftp-pass"), std::string::npos) << list.body;
	const Reply secret = web.curl(false, "/bacnetws/apps/property-instances/1003?alt=xml", auth);
	EXPECT_EQ(secret.body.find("ftp-pass"), std::string::npos) << secret.body;
	EXPECT_NE(secret.body.find("error=\"41\""), std::string::npos) << secret.body;

	// The %20 are the blanks of "property-identifier eq 1002"; of the four rows only the one of
	// that parameter may remain.
	const Reply filtered = web.curl(false, "/bacnetws/apps/property-instances?alt=json&filter=property-identifier%20eq%201002", auth);
	EXPECT_EQ(jq(filtered.body, "keys"), R"(["1002"])");
	// A filter on a member that the row does not have drops nothing: watchdog 60 is still listed.
	const Reply watchdogs = web.curl(false, "/bacnetws/apps/watchdogs?alt=json&filter=nothing%20eq%201", auth);
	EXPECT_EQ(jq(watchdogs.body, "keys"), R"(["60"])");
	// The description holds <, & and quotes, which XML must escape. xmllint resolves the entities
	// again, so the comparison is with the text as stored and does not depend on how it was
	// escaped.
	const Reply property = web.curl(false, "/bacnetws/apps/properties/1001/description?alt=xml", auth);
	EXPECT_EQ(trimmed(run({"xmllint", "--xpath", "string(/*/@value)", "-"}, property.body).out), "a < b & \"c\"") << property.body;
}

// The tables run in order on one database and one unit file, and later checks build on earlier
// writes. Each accepted type-1 write uses another time (20000, 15000, 25000 ms, then 0 by the
// deletion), so the drop-in tells which write reached it last.
TEST(AppsAreaProcess, WritesStoreCheckedRowsAndEveryStoredSoftwareWatchdogStepReachesTheUnit)
{
	const SystemRoot system;
	WebDaemon web(true, {}, SEED, system.environment());
	const std::string token = web.token();
	const std::vector<std::string> put = {"-X", "PUT", "-H", "$TOKEN"};
	const std::vector<std::string> post = {"-X", "POST", "-H", "$TOKEN"};
	const std::vector<std::string> del = {"-X", "DELETE", "-H", "$TOKEN"};
	// The writes below change the daemon's unit: they must go to the temporary system root.
	ASSERT_EQ(web.curl(false, "/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain",
		{"-H", "Authorization: Bearer " + token}).body, "30000");
	// Negative identifiers are the client's own temporary keys; the answer pairs each with the key
	// that the row received, as in "old":"-1". The two refused steps come after the accepted one
	// with 20000 ms, so a refused value that still reached the unit would show in the drop-in.
	const std::vector<Case> cases = {
		{"an instance property", false, put, "/bacnetws/apps/instances/950/start-now?alt=plain", 204, "", "", "1"},
		{"read back", false, put, "/bacnetws/apps/instances/950/name?alt=plain&readback=true", 200, "renamed", "", "renamed"},
		{"a new instance", false, post, "/bacnetws/apps/instances?alt=json", 200, R"({"old":"-1","new":")",
			"Location: //", R"({"object-identifier":-1,"app-identifier":900,"name":"two","start-now":"1"})"},
		{"a list value from its elements", false, put, "/bacnetws/apps/property-instances/1002?alt=json", 204, "", "",
			R"({"value":{"1":"7","2":"8"}})"},
		{"a secret value is written", false, put, "/bacnetws/apps/property-instances/1003/value?alt=plain", 204, "", "",
			"n3w-pass"},
		{"a 3513 list merged with the stored one", false, put, "/bacnetws/apps/property-instances/1004?alt=json", 204,
			"", "", R"({"value":{"1":{"device-identifier":{"$value":"8,5"},"object-identifier":{"$value":"20,1"},)"
			R"("last-upload-timestamp":{"$value":"2026-03-01T10:00:00Z"}}}})"},
		{"a property instance that is not there", false, put, "/bacnetws/apps/property-instances/9999?alt=xml", 403,
			"Can not parse this JSON", "", "<o/>"},
		{"the catalogue takes no POST", false, post, "/bacnetws/apps/apps?alt=json", 400, " 8 ", "", "{}"},
		{"a type-1 step is stored and set", false, post, "/bacnetws/apps/watchdog-shutdown-methods?alt=json", 200,
			R"("keys")", "", R"({"id-ap-watchdog":60,"order":3,"type":1,"heartbeat-ms":20000})"},
		{"a negative heartbeat is refused before the store", false, post, "/bacnetws/apps/watchdog-shutdown-methods?alt=json",
			403, " 12 ", "", R"({"id-ap-watchdog":60,"order":4,"type":1,"heartbeat-ms":-1})"},
		{"a step without type too", false, post, "/bacnetws/apps/watchdog-shutdown-methods?alt=json", 403, " 12 ", "",
			R"({"id-ap-watchdog":60,"order":5,"heartbeat-ms":100})"},
	};
	runCases(web, cases, token);
	// Still the 20000 ms of the accepted step, although two further steps were posted after it and
	// refused.
	EXPECT_NE(system.dropIn().find("WatchdogSec=20000ms\n"), std::string::npos) << system.dropIn();

	// Rows with their children: an instance with two parameter values (one a list), a watchdog with its steps, the
	// software-watchdog step among them reaching the unit.
	const std::vector<Case> nested = {
		{"an instance with its values", false, post, "/bacnetws/apps/instances?alt=json", 200, R"({"old":"-3","new":")", "",
			R"({"object-identifier":-2,"app-identifier":900,"name":"three","property-instances":{)"
			R"("1":{"object-identifier":-3,"property-identifier":1001,"value":"12.5"},)"
			R"("2":{"object-identifier":-4,"property-identifier":1002,"value":{"1":"4","2":"5","3":"6"}}}})"},
		{"a child naming a stored row is refused", false, post, "/bacnetws/apps/instances?alt=json", 403, " 12 ", "",
			R"({"app-identifier":900,"name":"four","property-instances":{"1":{"object-identifier":1001,"property-identifier":1001}}})"},
		{"a watchdog with its steps in XML", false, post, "/bacnetws/apps/watchdogs", 200, "keys", "",
			"<Object name=\"-1\">\n <Unsigned name=\"id-ap-watchdog\" value=\"-1\"/>\n"
			" <Unsigned name=\"id-dv-controller\" value=\"2\"/>\n <String name=\"name\" value=\"second\"/>\n"
			" <Composition name=\"shutdown-methods\">\n"
			"  <Object name=\"-2\"><Unsigned name=\"order\" value=\"1\"/><Unsigned name=\"type\" value=\"1\"/>"
			"<Unsigned name=\"heartbeat-ms\" value=\"15000\"/></Object>\n"
			"  <Object name=\"-3\"><Unsigned name=\"order\" value=\"2\"/><Unsigned name=\"type\" value=\"5\"/></Object>\n"
			" </Composition>\n</Object>"},
	};
	runCases(web, nested, token);
	EXPECT_NE(system.dropIn().find("WatchdogSec=15000ms\n"), std::string::npos) << system.dropIn();

	// One property of the type-1 step reaches the unit as well.
	const std::vector<Case> more = {
		{"the heartbeat alone", false, put, "/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain", 204, "",
			"", "25000"},
		{"out of range", false, put, "/bacnetws/apps/watchdog-shutdown-methods/70/heartbeat-ms?alt=plain", 403, " 12 ", "",
			"90000000"},
	};
	runCases(web, more, token);
	// The 25000 ms of the first write; the refused 90000000 after it changed nothing.
	EXPECT_NE(system.dropIn().find("WatchdogSec=25000ms\n"), std::string::npos) << system.dropIn();
	const std::vector<Case> removal = {
		{"deleting the step switches the watchdog off", false, del, "/bacnetws/apps/watchdog-shutdown-methods/70", 204, "",
			"", nullptr},
		{"a property instance", false, del, "/bacnetws/apps/property-instances/1001", 204, "", "", nullptr},
		{"a key that is no number", false, del, "/bacnetws/apps/instances/abc", 404, " 9 ", "", nullptr},
	};
	runCases(web, removal, token);
	// systemd reads 0 as no watchdog. Deleting step 70 leads to it even though two other type-1
	// steps, with 20000 and 15000 ms, are still stored, as the queries at the end show.
	EXPECT_NE(system.dropIn().find("WatchdogSec=0\n"), std::string::npos) << system.dropIn();
	EXPECT_EQ(readFile(system.dir.file("lib/systemd/system/tovak.service")),
		"[Service]\nExecStart=/usr/bin/Tovak\nWatchdogSec=30s\n");
	// One reload for each change that reached the unit: the posted step, the watchdog in XML, the
	// heartbeat alone and the deletion. The refused writes add no line, and neither does deleting
	// a property instance.
	EXPECT_EQ(readFile(system.dir.file("systemctl.log")), "daemon-reload\ndaemon-reload\ndaemon-reload\ndaemon-reload\n");

	// The daemon is stopped first, so the queries read what it left in the database and not a
	// state still being written.
	web.stop();
	const auto query = [&](const std::string& sql) { return trimmed(web.home.query(sql)); };
	// The inner SELECT sorts the rows before group_concat joins them. "renamed" has the 1 put on
	// its own property, "two" the 1 from its post, "three" named none and has 0, and the refused
	// "four" is absent.
	EXPECT_EQ(query("SELECT group_concat(name || ':' || start_now, ',') FROM (SELECT * FROM ap_app_instance"
		" WHERE id_ap_app = 900 ORDER BY id_ap_app_instance)"), "renamed:1,two:1,three:0");
	EXPECT_EQ(query("SELECT group_concat(p.id_ap_app_property || '=' || p.value, ',') FROM (SELECT * FROM"
		" ap_app_property_instance ORDER BY id_ap_app_property) p JOIN ap_app_instance i"
		" ON i.id_ap_app_instance = p.id_ap_app_instance WHERE i.name = 'three'"), "1001=12.5,1002=4|5|6");
	EXPECT_EQ(query("SELECT group_concat(m.\"order\" || ':' || m.type || ':' || m.heartbeat_ms, ',') FROM"
		" (SELECT * FROM ap_watchdog_shutdown_method ORDER BY \"order\") m JOIN ap_watchdog w"
		" ON w.id_ap_watchdog = m.id_ap_watchdog WHERE w.name = 'second'"), "1:1:15000,2:5:0");
	EXPECT_EQ(query("SELECT count(*) FROM ap_app_property_instance WHERE id_ap_app_property_instance = 1001"), "0");
	// Sorted by the value, so "7|8" comes before "n3w-pass". The list sent as {"1":"7","2":"8"} is
	// stored in the form with bars.
	EXPECT_EQ(query("SELECT group_concat(value, ',') FROM (SELECT value FROM ap_app_property_instance"
		" WHERE id_ap_app_property_instance IN (1002, 1003) ORDER BY 1)"), "7|8,n3w-pass");
	// The seed stored the word NULL for the empty list. Only the change is checked here; the exact
	// encoding of such a list is compared in the test of the last uploads.
	EXPECT_NE(query("SELECT value FROM ap_app_property_instance WHERE id_ap_app_property_instance = 1004"), "NULL");
	// Step 70 is gone, 71 is untouched and the posted step of order 3 is there; the refused orders
	// 4 and 5 are not.
	EXPECT_EQ(query("SELECT group_concat(\"order\" || ':' || type || ':' || heartbeat_ms, ',') FROM"
		" (SELECT * FROM ap_watchdog_shutdown_method WHERE id_ap_watchdog = 60 ORDER BY \"order\")"), "2:3:1000,3:1:20000");
}

// The directory opt/owfs/bin exists but holds no owget, so the listing can only come by the other
// way. Seeing the test server's device proves that the address was taken from the enabled bus.
TEST(AppsAreaProcess, WithoutTheBoardsReaderTheOneWireTreeComesFromTheBusesOwserverThroughTheDistributionsReader)
{
	// As on the demo: no reader under /opt/owfs, and the owserver is not the default one but the address the
	// 1-Wire bus of the controller names (a disabled bus's address is not taken).
	const SystemRoot system;
	const ZT::Test::OwServer owserver("28");
	// Bus 2 is disabled and names port 1, bus 3 is enabled and names the test server. The blanks
	// around the second address are part of the stored value, so the daemon has to cope with them.
	WebDaemon web(true, {}, "INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled,"
		" id_dv_bus_topology) VALUES (2, 1, 5, 1, 'off', 0, 1), (3, 2, 5, 1, '1-Wire', 1, 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES (4, 2, '127.0.0.1:1'),"
		" (4, 3, ' " + owserver.address() + " ');", system.environment());
	const std::string token = web.token();
	const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token};

	const Reply top = web.curl(false, "/bacnetws/owfs?alt=json", auth);
	ASSERT_EQ(top.status, 200) << top.body;
	EXPECT_NE(top.body.find("\"/28.000028D70000\""), std::string::npos) << top.body;
	const Reply value = web.curl(false, "/bacnetws/owfs/28.000028D70000/type?alt=json", auth);
	// The JSON of a value node has the value itself as its key, so the type is read from the keys.
	EXPECT_EQ(jq(value.body, "keys"), R"(["DS18B20"])") << value.body;
}

// Here the system root does have a reader and the seed is empty, so no bus names an address: the
// tree has to come through the script in opt/owfs/bin.
TEST(AppsAreaProcess, TheOneWireTreeIsListedByTheReaderRunWithoutAShell)
{
	const SystemRoot system;
	const ZT::Test::OwServer owserver("28,10");
	// The board's reader talks to the local owserver; here it is Debian's owget pointed at the test server.
	system.script("opt/owfs/bin/owget", "exec owget -s " + owserver.address() + " \"$@\"");
	WebDaemon web(true, {}, "", system.environment());
	const std::string token = web.token();
	const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token};

	const Reply top = web.curl(false, "/bacnetws/owfs?alt=json", auth);
	ASSERT_EQ(top.status, 200) << top.body;
	EXPECT_NE(top.body.find("\"/28.000028D70000\""), std::string::npos) << top.body;
	const Reply device = web.curl(false, "/bacnetws/owfs/28.000028D70000?alt=json", auth);
	EXPECT_NE(device.body.find("temperature"), std::string::npos) << device.body;
	const Reply value = web.curl(false, "/bacnetws/owfs/28.000028D70000/type?alt=json", auth);
	EXPECT_EQ(jq(value.body, "keys"), R"(["DS18B20"])") << value.body;
	EXPECT_EQ(web.curl(false, "/bacnetws/owfs?alt=plain", auth).status, 403);
	// An entry that the owserver does not hold, below a value or beside the devices, names no node.
	for (const char* none : {"/28.000028D70000/type/x", "/28.000028D70000/no-such-value", "/29.000000000000"})
	{
		const Reply missing = web.curl(false, std::string("/bacnetws/owfs") + none + "?alt=json", auth);
		EXPECT_EQ(missing.status, 404) << none << "\n" << missing.body;
		// The blanks around the number keep it from matching inside a longer one such as 19.
		EXPECT_NE(missing.body.find(" 9 "), std::string::npos) << none << "\n" << missing.body;
	}

	// The file that a shell would create: %3B and %20 decode to a semicolon and a blank, so a
	// command line made from this path would end after "x" and go on with a touch of this file.
	// Passed as one argument, it is just a name that the owserver does not hold, hence 404 and no
	// file.
	const std::string marker = system.dir.file("touched");
	const Reply hostile = web.curl(false, "/bacnetws/owfs/x%3Btouch%20" + marker + "?alt=json", auth);
	EXPECT_EQ(hostile.status, 404) << hostile.body;
	EXPECT_FALSE(Poco::File(marker).exists());
}

namespace {

/// The trend-log pusher of the catalogue (vendor 4242, app 500) with the parameters that its FTP upload, its
/// document and its collection read, typed as it reads them, and one instance holding a valid value of each.
const char* const PUSHER_SEED =
	"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (901, 4242, 500, 2, 'Pusher500');"
	"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
	" structure, name, default_value, secret) VALUES"
	" (2004, 901, 2004, 4, 7, 7, 0, 'file tag', '', 0), (2006, 901, 2006, 6, 9, 9, 0, 'format', '1', 0),"
	" (2007, 901, 2007, 7, 8, 8, 0, 'flags', '', 0), (2008, 901, 2008, 8, 2, 2, 0, 'always', '1', 0),"
	" (2015, 901, 2015, 15, 7, 7, 0, 'server', '', 0), (2016, 901, 2016, 16, 7, 7, 0, 'user', '', 0),"
	" (2017, 901, 2017, 17, 7, 7, 0, 'password', '', 1), (2018, 901, 2018, 18, 7, 7, 0, 'directory', '', 0),"
	" (2020, 901, 2020, 20, 2, 2, 1, 'channels', '', 0), (2086, 901, 2086, 86, 3513, 0, 2, 'loggers', '', 0),"
	" (2088, 901, 2088, 88, 1029, 0, 2, 'black list', '', 0), (2089, 901, 2089, 89, 1026, 0, 0, 'start', '', 0);"
	"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, name, start_at_startup,"
	" start_now) VALUES (960, 901, 1, 1, 'up', 0, 0);"
	"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property, value)"
	" VALUES (2004, 960, 2004, 'J'), (2006, 960, 2006, '1'), (2007, 960, 2007, 'true,false'), (2008, 960, 2008, '1'),"
	" (2015, 960, 2015, '127.0.0.1:2121'), (2016, 960, 2016, 'tl'), (2017, 960, 2017, 'pw-tl'),"
	" (2018, 960, 2018, 'json'), (2020, 960, 2020, '1|2'),"
	// Trend Log 1 of devices 77 and 78, uploaded up to 2024-06-01 00:00.
	" (2086, 960, 2086, '0C0200004D1C05000001A47C060106B4000000000C0200004E1C05000001A47C060106B400000000'),"
	" (2088, 960, 2088, 'NULL'), (2089, 960, 2089, 'NULL');";

/// The stored values of the pusher's instance, "<key>=<value>" in key order.
std::string storedPusherValues(WebDaemon& web)
{
	// The entries are joined by line feeds because the values themselves contain commas, bars,
	// semicolons and equal signs.
	return trimmed(web.home.query("SELECT group_concat(id_ap_app_property_instance || '=' || value, char(10)) FROM"
		" (SELECT * FROM ap_app_property_instance WHERE id_ap_app_instance = 960 ORDER BY 1)"));
}

} // namespace

// Each write goes to one row of the pusher's instance. The answer is checked at once, and the
// stored values of all rows at the end, so a write that was refused but stored anyway would also
// be found.
TEST(AppsAreaProcess, AParameterValueIsStoredOnlyWhenTheAppCanReadItAsItsDataTypeAndFormAndARefusalSaysWhy)
{
	WebDaemon web(true, {}, PUSHER_SEED);
	const std::string token = web.token();
	const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token};
	struct Write
	{
		const char* name;
		int key;
		std::string value; ///< the JSON value of the member "value"
		int status;
		// Left empty where only the common beginning of the message is checked.
		const char* detail; ///< what the refusal's detail says after "Can not parse this JSON: value: "
	};
	// The refused writes come first and the accepted ones last, so the end state has one value for
	// each row. Rows 2004, 2088 and 2089 get only refused writes and must keep their seeded
	// values; row 2015 is accepted three times and ends with the last one. The doubled backslashes
	// leave JSON escapes in the body, which become real control characters only when the daemon
	// parses it.
	const Write writes[] = {
		{"an enumeration that is no number", 2006, "\"x\"", 403, "no integer"},
		{"a negative enumeration", 2006, "\"-1\"", 403, ""},
		{"an enumeration with a fraction", 2006, "\"1.5\"", 403, ""},
		{"a bit string of no bits", 2007, "\"zzz\"", 403, "not a value of the parameter's data type"},
		{"an unsigned list element that is no number", 2020, "\"garbage\"", 403, ""},
		{"a date and time that is none", 2089, "\"notadate\"", 403, ""},
		{"a black list that is no list of references", 2088, "\"garbage\"", 403, ""},
		{"a host with a command separator", 2015, "\"127.0.0.1;touch /tmp/zt-pwned\"", 403, "names no host name or address"},
		{"a host with a command substitution", 2015, "\"$(reboot)\"", 403, ""},
		{"a port beyond 65535", 2015, "\"127.0.0.1:99999\"", 403, ""},
		{"a negative port", 2015, "\"ftp://127.0.0.1:-1/\"", 403, ""},
		{"a server of another scheme", 2015, "\"http://127.0.0.1:2121\"", 403, "names no FTP scheme"},
		{"a user with further commands", 2016, "\"tl\\r\\nPASS pw\\r\\nDELE victim.txt\\r\\nUSER tl\"", 403,
			"holds a control character"},
		{"a password with a line feed", 2017, "\"pw\\nDELE victim.txt\"", 403, "holds a control character"},
		{"a directory with a NUL", 2018, "\"json\\u0000x\"", 403, "no text (a NUL or no UTF-8)"},
		{"a directory with a tab", 2018, "\"js\\ton\"", 403, "holds a control character"},
		{"a file tag with CR LF", 2004, "\"J\\r\\nDELE victim.txt\"", 403, "holds a control character"},
		{"a user that is no text", 2016, "null", 403, "no value"},
		{"a password no character string holds", 2017, "\"" + std::string(100000, 'p') + "\"", 403,
			"a text that no CharacterString holds (too long, or with a NUL)"},
		// What the app takes.
		{"an enumeration", 2006, "\"0\"", 204, ""},
		{"a bit string", 2007, "\"false,true\"", 204, ""},
		{"an unsigned list", 2020, "{\"1\":\"3\",\"2\":\"4\"}", 204, ""},
		{"no server yet", 2015, "\"\"", 204, ""},
		{"a host and port", 2015, "\"receiver.example:2121\"", 204, ""},
		{"an FTPS URL with an IPv6 address", 2015, "\"ftps://[::1]:990/\"", 204, ""},
		{"a user", 2016, "\"tl-2\"", 204, ""},
		{"a password with blanks and symbols", 2017, "\"p w;$(x)\"", 204, ""},
		{"a directory path", 2018, "\"up/json\"", 204, ""},
	};
	for (const Write& w : writes)
	{
		SCOPED_TRACE(w.name);
		const Reply reply = web.curl(false, "/bacnetws/apps/property-instances/" + std::to_string(w.key) + "?alt=json", {"-X", "PUT",
			auth[0], auth[1]}, "{\"value\":" + w.value + "}");
		EXPECT_EQ(reply.status, w.status) << reply.body;
		if (w.status != 204)
		{
			EXPECT_NE(reply.body.find(" 12 "), std::string::npos) << reply.body;
			EXPECT_NE(reply.body.find(std::string("Can not parse this JSON: value: ") + w.detail), std::string::npos) << reply.body;
			// The refusal must not repeat the text it refuses, which for the password would give
			// out a secret. "victim" occurs in the refused user, password and file tag.
			EXPECT_EQ(reply.body.find("victim"), std::string::npos) << reply.body;
		}
	}
	// One property alone, in plain: the same check, the same answer.
	const Reply plain = web.curl(false, "/bacnetws/apps/property-instances/2016/value?alt=plain", {"-X", "PUT", auth[0], auth[1]},
		"tl\r\nDELE victim.txt");
	// In plain the body is the value itself, so CR and LF arrive as raw bytes and not as JSON
	// escapes. The message names Plain in place of JSON, and row 2016 has to keep the "tl-2"
	// accepted before.
	EXPECT_EQ(plain.status, 403) << plain.body;
	EXPECT_NE(plain.body.find("Can not parse this Plain: value: holds a control character"), std::string::npos) << plain.body;

	web.stop();
	// The expected text is built by sqlite3 too, so its line feeds take the same way through the
	// output as those of the stored values. 2020=3|4 comes from {"1":"3","2":"4"}, while 2008 and
	// 2086 were not written at all.
	EXPECT_EQ(storedPusherValues(web), trimmed(web.home.query("SELECT '2004=J' || char(10) || '2006=0' || char(10) || '2007=false,true'"
		" || char(10) || '2008=1' || char(10) || '2015=ftps://[::1]:990/' || char(10) || '2016=tl-2' || char(10) || '2017=p w;$(x)'"
		" || char(10) || '2018=up/json' || char(10) || '2020=3|4' || char(10) || '2086=0C0200004D1C05000001A47C060106B4000000000C0200004E1C05000001A47C060106B400000000'"
		" || char(10) || '2088=NULL' || char(10) || '2089=NULL'")));
}

// Shows that reading and writing are inverse for this type: what a client was shown can be sent
// back, and the encoding in the database comes out the same character by character.
TEST(AppsAreaProcess, AListOfLastUploadsWrittenAsItIsReadIsStoredAsItWasAndOneThatIsNoListIsRefused)
{
	WebDaemon web(true, {}, PUSHER_SEED);
	const std::string token = web.token();
	const std::vector<std::string> auth = {"-H", "Authorization: Bearer " + token};
	const std::string path = "/bacnetws/apps/property-instances/2086?alt=json";
	const Reply read = web.curl(false, path, auth);
	ASSERT_EQ(read.status, 200) << read.body;
	const std::string shown = jq(read.body, ".value");
	// Two entries, for devices 77 and 78. The test ends here if the list was not decoded, since
	// the writes below are made from it.
	ASSERT_EQ(jq(shown, "keys"), R"(["1","2"])") << read.body;
	const std::string stored = "0C0200004D1C05000001A47C060106B4000000000C0200004E1C05000001A47C060106B400000000";
	struct Write
	{
		const char* name;
		std::string value;
		int status;
	};
	// The first two hold the same entries, once as an object with the keys 1 and 2 and once as an
	// array made by [.[]]. The others are a whole row in place of its value, the raw encoding and
	// a number; none of them is a list of entries.
	const Write writes[] = {
		{"the read form", shown, 204},
		{"its entries as a JSON list", jq(shown, "[.[]]"), 204},
		{"the read form wrapped in its own document", read.body, 403},
		{"the stored text", "\"" + stored + "\"", 403},
		{"a number", "7", 403},
	};
	for (const Write& w : writes)
	{
		SCOPED_TRACE(w.name);
		const Reply reply = web.curl(false, path, {"-X", "PUT", auth[0], auth[1]}, "{\"value\":" + w.value + "}");
		EXPECT_EQ(reply.status, w.status) << reply.body;
		// Read back, the list is the one shown first.
		EXPECT_EQ(jq(web.curl(false, path, auth).body, ".value"), shown);
	}
	web.stop();
	// After two accepted and three refused writes the column must equal the seeded encoding, which
	// the comparison of the shown form alone would not prove.
	EXPECT_EQ(trimmed(web.home.query("SELECT value FROM ap_app_property_instance WHERE id_ap_app_property_instance = 2086")), stored);
}
