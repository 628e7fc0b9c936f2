// The writes of /bacnetws/bacnet-configs through the running daemon Tovak, with curl: devices and gateways
// posted with the rows nested in them, object-property values written through their codec, deletes, and the
// refusals. The database is read with sqlite3 once the daemon has stopped (it holds it exclusively while it
// runs); a device posted over REST is then served on BACnet/IP from the next start and read by an npm BACnet
// client (@bacnet-js/client).

#include "WebDaemon.h"

#include "NodePeer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::catalogueProperty;
using ZT::Test::replyKeys;

namespace {

// Ends with a slash so that the name of a collection can follow directly, as in
// "devices?alt=json".
const char* const CONFIGS = "/bacnetws/bacnet-configs/";

/// A controller of its own with a bus, a device and a port, and a second controller's port, so that ports
/// can be linked and refused.
const char* const PERIPHERALS =
	"INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (2, 'other', 2, 0);"
	"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (11, 1, 1), (12, 1, 2);"
	"INSERT INTO dv_device (id_dv_device, id_dv_bus) VALUES (21, 11), (22, 12);"
	"INSERT INTO dv_port (id_dv_port, id_dv_device) VALUES (31, 21), (32, 22);"
	"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)"
	" SELECT id_bn_device_object, 320, 'Process test' FROM bn_device_object WHERE instance_nr=4711;";

// Sends one request with the given method through curl's -X option. The path must be complete,
// including the alt parameter that tells the service how to read the body. The status is left to
// the caller to check.
Reply send(WebDaemon& web, const char* method, const std::string& path, const std::string& body = "")
{
	return web.curl(false, path, {"-X", method}, body);
}

// Starts the daemon again on the same home directory, so that it picks up changes made to the
// environment or the database. It returns void because ASSERT_TRUE needs that; a failure here
// leaves only this function, and the calling test carries on.
void restart(WebDaemon& web, const char* awaited)
{
	// The old process has to be gone before the new one starts, as it holds the database
	// exclusively.
	web.stop();
	web.daemon = web.home.start({});
	// The awaited text is a line that the daemon prints once the wanted part of it is up. Without
	// this wait the first request could arrive before the server listens.
	ASSERT_TRUE(web.daemon->waitForOutput(awaited, WAIT_MS)) << web.daemon->output();
}

} // namespace

// The bodies give new rows negative identifiers of the client's own choosing. The reply pairs each
// with the key that the database assigned, and the test uses these pairs to find the rows again
// and to check that nested rows point to their real parents. The part after the storage checks
// needs the npm client and is skipped without it.
TEST(BACnetConfigsWriteProcess, PostedDevicesAndGatewaysAreStoredWithTheirNestedRowsAndServedFromTheNextStart)
{
	WebDaemon web(false, {}, PERIPHERALS);
	// The catalogue ids are looked up by object type and property type, here type 8 with property
	// 77, so the bodies do not depend on how the catalogue rows are numbered.
	const std::string deviceName = catalogueProperty(8, 77);
	const std::string description = catalogueProperty(2, 28);
	const std::string presentValue = catalogueProperty(2, 85);

	// A device with its device object (and its name) and an analog value whose present value a port feeds.
	const Reply device = send(web, "POST", std::string(CONFIGS) + "devices?alt=json",
		R"({"object-identifier":"-1","controller-identifier":"1","enabled":"1","max-commit-timeout-sec":"12","objects":{)"
		R"("1":{"object-identifier":"-2","object-type-identifier":"8","object-instance-nr":"6001","enabled":"1","properties":{)"
			R"("1":{"object-identifier":"-3","property-in-object-type-identifier":")" + deviceName + R"(","value":"Boiler room"}}},)"
		R"("2":{"object-identifier":"-4","object-type-identifier":"2","object-instance-nr":"3","enabled":"1","properties":{)"
			R"("1":{"object-identifier":"-5","property-in-object-type-identifier":")" + description + R"(","value":"Flow <&> \"x\""},)"
			R"("2":{"object-identifier":"-6","property-in-object-type-identifier":")" + presentValue + R"(","port-identifier":"31"}}}}})");
	// Stops the test here on failure, since the checks below look up keys that only a successful
	// reply contains.
	ASSERT_EQ(device.status, 200) << device.headers << device.body;
	EXPECT_NE(device.headers.find("Content-Type: application/json"), std::string::npos) << device.headers;
	// Maps the temporary identifier to the assigned key, so deviceKeys.at(-1) is the row id of the
	// new device.
	const std::map<int, int> deviceKeys = replyKeys(device.body);
	// Six rows were posted: the device (-1), its two objects (-2 and -4), and three properties
	// (-3, -5 and -6). A nested row that was dropped or stored twice would change the count or
	// leave its key out.
	ASSERT_EQ(deviceKeys.size(), 6u) << device.body;
	// The header must lead to the outermost row of the body, the device, and not to one of the
	// rows nested in it.
	EXPECT_NE(device.headers.find("Location: //127.0.0.1:" + std::to_string(web.httpPort)
		+ "/bacnetws/bacnet-configs/devices/" + std::to_string(deviceKeys.at(-1))), std::string::npos) << device.headers;

	// A gateway of a bus to a network of routed devices behind the controller's own device (row 1), in XML,
	// with one pulse converter as the routed device's object.
	std::string converter;
	// Pairs of property type and value for object type 24. An empty string means that the element
	// is left out of the body, not that an empty value is sent.
	const std::vector<std::pair<int, std::string>> converterValues = {{77, "Energy"}, {85, ""}, {111, ""}, {36, "0"},
		{81, "0"}, {117, "95"}, {188, "0.25"}, {177, "0"}, {371, ""}};
	// Counts down from -100, so the nine properties take -100 to -108 and cannot collide with the
	// identifiers -10 to -30 written out in the body below. A repeated identifier would make the
	// pairs in the reply ambiguous.
	int next = -100;
	for (const auto& value : converterValues)
	{
		// A property without a value element is stored without one (the server fills it in).
		converter += R"(<Object><Integer name="object-identifier" value=")" + std::to_string(next--)
			+ R"("/><Unsigned name="property-in-object-type-identifier" value=")" + catalogueProperty(24, value.first) + R"("/>)"
			+ (value.second.empty() ? std::string() : R"(<String name="value" value=")" + value.second + R"("/>)")
			+ "</Object>";
	}
	// The nested device names no gateway and the nested objects name no device; their place in the
	// body decides the parent. Device 1 and bus 11 exist already and are therefore given by their
	// real ids.
	const Reply gateway = send(web, "POST", std::string(CONFIGS) + "gateways?alt=xml",
		R"(<Object name="new">
			<Integer name="object-identifier" value="-10"/>
			<String name="name" value="Meters"/>
			<Unsigned name="device-identifier" value="1"/>
			<Unsigned name="dnet" value="1003"/>
			<Unsigned name="bus-identifier" value="11"/>
			<Unsigned name="enabled" value="1"/>
			<Collection name="devices">
				<Object>
					<Integer name="object-identifier" value="-11"/>
					<Unsigned name="controller-identifier" value="1"/>
					<Unsigned name="enabled" value="1"/>
					<Collection name="objects">
						<Object>
							<Integer name="object-identifier" value="-12"/>
							<Unsigned name="object-type-identifier" value="8"/>
							<Unsigned name="object-instance-nr" value="5003"/>
							<Unsigned name="enabled" value="1"/>
							<Collection name="properties"><Object>
								<Integer name="object-identifier" value="-30"/>
								<Unsigned name="property-in-object-type-identifier" value=")" + deviceName + R"("/>
								<String name="value" value="Meter 9"/>
							</Object></Collection>
						</Object>
						<Object>
							<Integer name="object-identifier" value="-20"/>
							<Unsigned name="object-type-identifier" value="24"/>
							<Unsigned name="object-instance-nr" value="1"/>
							<Unsigned name="enabled" value="1"/>
							<Collection name="properties">)" + converter + R"(</Collection>
						</Object>
					</Collection>
				</Object>
			</Collection>
		</Object>)");
	ASSERT_EQ(gateway.status, 200) << gateway.headers << gateway.body;
	const std::map<int, int> gatewayKeys = replyKeys(gateway.body);
	// The five are the gateway (-10), the routed device (-11), its device object (-12), that
	// object's name (-30) and the converter (-20). With the nine converter properties this makes
	// 14 keys.
	EXPECT_EQ(gatewayKeys.size(), 5u + converterValues.size()) << gateway.body;

	web.stop();
	// Every key of the replies names the row that the body gave it.
	const auto row = [&](const char* table, const char* column, int key)
	{
		// Relies on the naming of the key columns: the key of table bn_gw is id_bn_gw. The column
		// argument may be any SQL expression, which lets one call compare several columns joined
		// with '|'.
		return web.sql(std::string("SELECT ") + column + " FROM " + table + " WHERE id_" + table + "=" + std::to_string(key));
	};
	// A device posted by itself has no gateway. The ifnull is needed because || with a NULL
	// operand would turn the whole text into NULL.
	EXPECT_EQ(row("bn_device", "id_dv_controller || '|' || enabled || '|' || max_commit_timeout_sec || '|' || ifnull(id_bn_gw, 'none')",
		deviceKeys.at(-1)), "1|1|12|none");
	// The first field must be the key assigned to the device, not the -1 from the body, which
	// shows that the link was translated when the row was stored.
	EXPECT_EQ(row("bn_device_object", "id_bn_device || '|' || id_bn_object_type || '|' || instance_nr", deviceKeys.at(-2)),
		std::to_string(deviceKeys.at(-1)) + "|8|6001");
	EXPECT_EQ(row("bn_device_object", "id_bn_device || '|' || id_bn_object_type || '|' || instance_nr", deviceKeys.at(-4)),
		std::to_string(deviceKeys.at(-1)) + "|2|3");
	EXPECT_EQ(row("bn_device_object_property", "id_bn_device_object || '|' || value", deviceKeys.at(-3)),
		std::to_string(deviceKeys.at(-2)) + "|Boiler room");
	// The markup characters and quotes must arrive as plain text, with only the JSON escaping
	// removed.
	EXPECT_EQ(row("bn_device_object_property", "value", deviceKeys.at(-5)), "Flow <&> \"x\"");
	EXPECT_EQ(row("bn_device_object_property", "id_dv_port", deviceKeys.at(-6)), "31");
	EXPECT_EQ(row("bn_gw", "name || '|' || dnet || '|' || id_bn_device", gatewayKeys.at(-10)), "Meters|1003|1");
	EXPECT_EQ(row("bn_device", "id_bn_gw", gatewayKeys.at(-11)), std::to_string(gatewayKeys.at(-10)));
	EXPECT_EQ(row("bn_device_object", "id_bn_device", gatewayKeys.at(-20)), std::to_string(gatewayKeys.at(-11)));
	// Counts the rows of the converter object itself: nine, including those posted without a
	// value, and no additional row that the server might have created beside them.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property WHERE id_bn_device_object="
		+ std::to_string(gatewayKeys.at(-20))), std::to_string(converterValues.size()));

	// The posted rows are configuration: the next start serves the routed device to a BACnet client.
	std::string installLog;
	// Placed after the storage checks, so a machine that cannot install the package still runs
	// those; the skip affects only the conversation with the client.
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	// Done while the daemon is stopped, because the database is not accessible otherwise. The new
	// row makes the application start along with the daemon on controller 1; the output awaited
	// below comes from it.
	web.home.exec("INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=101");
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web.daemon->output();
	// The script gets the port to talk to and 5003, the instance number of the routed device
	// posted above. It reports its findings as named steps, which are compared one by one.
	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-routed-device-client.js",
		{std::to_string(web.home.bacnetPort()), "5003"});
	// Checked first because the other steps mean little if the script did not run to its end.
	ASSERT_EQ(talk.step("done"), "ok") << talk.log << web.daemon->output();
	// The entries read as instance@network: the controller's own device 4711 on the local network
	// 0, and the routed device 5003 on network 1003, the dnet of the posted gateway.
	EXPECT_EQ(talk.step("who-is-everywhere"), "4711@0 5003@1003") << talk.log;
	EXPECT_EQ(talk.step("device-name"), "Meter 9") << talk.log;
	EXPECT_EQ(talk.step("converter-name"), "Energy") << talk.log;
	EXPECT_EQ(talk.step("converter-scale-factor"), "0.25") << talk.log;
}

// The cases share rows and run against one daemon, so a later one may build on an earlier one.
// What a refused request must leave untouched is checked in the database at the end, after the
// whole sequence.
TEST(BACnetConfigsWriteProcess, PutsAndDeletesChangeOnlyWhatTheyNameAndRefuseWhatTheyMust)
{
	// Object 51 carries three properties for different rules: 61 is a present value, which can
	// take a port and is required; 62 is a list that starts as NULL; 63 is a description, which
	// takes no port and may be deleted. Object 123 is the trend log whose file is created below.
	const std::string sqlRows = std::string(PERIPHERALS)
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES"
		" (51, 1, 2, 1), (123, 1, 20, 7);"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
		" id_dv_port, value) SELECT 61, 51, id_bn_properties_in_object, -1, '21.5' FROM bn_properties_in_object"
		" WHERE id_bn_object_type=2 AND id_bn_property_type=85;"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
		" value) SELECT 62, 51, id_bn_properties_in_object, NULL FROM bn_properties_in_object"
		" WHERE id_bn_object_type=2 AND id_bn_property_type=87;"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
		" value) SELECT 63, 51, id_bn_properties_in_object, 'Hall' FROM bn_properties_in_object"
		" WHERE id_bn_object_type=2 AND id_bn_property_type=28;"
		"INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES (1001, 1, 'slow');";
	WebDaemon web(false, {}, sqlRows);
	const std::string trendLogs = web.home.home() + "/tl";
	ASSERT_EQ(::mkdir(trendLogs.c_str(), 0755), 0);
	// The file name holds the object id padded to seven digits, so object 123 has ts_0000123.tl.
	// The second name, for 1230, also contains the digits 123 and would be lost if the deletion
	// matched loosely.
	WebDaemon::write(trendLogs + "/ts_0000123.tl", "records");
	WebDaemon::write(trendLogs + "/ts_0001230.tl", "another trend log's records");
	// A process receives its environment when it starts, so the setting takes effect only through
	// the restart that follows.
	web.home.environment["TOVAK_TL"] = trendLogs;
	restart(web, "WebServer - available threads");

	const std::string properties = std::string(CONFIGS) + "object-properties/";
	const std::string newProperty = std::string(CONFIGS) + "object-properties?alt=json";
	// A case holds a description, method, path, body, expected status and a text expected in the
	// reply. The order matters. Property 61 gets its value, then a poll rate that must keep the
	// value, then port 31, and the refused port 32 must not displace it. Property 63 must survive
	// its refused PUT in order to be deleted later. Request limit 1001 is first refused as a
	// partly filled row and then changed through its single property. Posting the required
	// property that object 51 already has answers with the existing key 61 instead of adding a
	// row.
	const std::vector<ZT::Test::WriteCase> cases = {
		{"a primitive value as plain text", "PUT", properties + "61/value?alt=plain", "22.75", 204, ""},
		{"an XML row without a value keeps it", "PUT", properties + "61?alt=xml",
			R"(<Object><Unsigned name="poll-rate" value="1200"/></Object>)", 204, ""},
		{"a constructed value from JSON", "PUT", properties + "62?alt=json", R"({"value":{"1":"5","2":"7"}})", 204, ""},
		{"a constructed value that is no JSON", "PUT", properties + "62/value?alt=plain", "5,7", 403, "16"},
		{"a port of the own controller", "PUT", properties + "61/port-identifier?alt=plain", "31", 204, ""},
		{"a port of another controller", "PUT", properties + "61/port-identifier?alt=plain", "32", 403,
			"Port does not exist"},
		{"a port for a property that takes none", "PUT", properties + "63?alt=json", R"({"port-identifier":"31"})", 403,
			"Port can not be set to this property"},
		{"an object property that does not exist", "PUT", properties + "999?alt=json", R"({"poll-rate":"5"})", 404, "9"},
		{"an object that does not exist", "PUT", std::string(CONFIGS) + "objects/999/cov-enabled?alt=plain", "1", 404, "9"},
		{"a device that does not exist", "PUT", std::string(CONFIGS) + "devices/999?alt=json", R"({"enabled":"1"})", 404,
			"9"},
		{"a body that does not parse", "PUT", std::string(CONFIGS) + "devices/1?alt=json", R"({"enabled":)", 403,
			"Can not parse this JSON"},
		{"a row path in plain text", "PUT", std::string(CONFIGS) + "devices/1?alt=plain", "1", 400, ""},
		{"a request limit left partly empty", "PUT", std::string(CONFIGS) + "device-max-active-requests/1001?alt=json",
			R"({"max-active-requests":"4"})", 403, "Can not parse this JSON"},
		{"a request limit by property", "PUT", std::string(CONFIGS) + "device-max-active-requests/1001/max-active-requests?alt=plain",
			"2", 204, ""},
		{"a request limit of a device without one", "PUT",
			std::string(CONFIGS) + "device-max-active-requests/1002/max-active-requests?alt=plain", "2", 403, "16"},
		{"an unknown collection", "PUT", std::string(CONFIGS) + "nothing/1?alt=json", "{}", 400, ""},
		{"a nested port of another controller", "POST", std::string(CONFIGS) + "objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"9",)"
			R"("properties":{"1":{"object-identifier":"-2","property-in-object-type-identifier":")"
			+ catalogueProperty(2, 85) + R"(","port-identifier":"32"}}})", 403, "Port does not exist"},
		{"a required property of an existing object: its key, port checked", "POST", newProperty,
			R"({"device-object-identifier":"51","property-in-object-type-identifier":")" + catalogueProperty(2, 85)
			+ R"(","port-identifier":"32"})", 403, "Port does not exist"},
		{"a required property of an existing object", "POST", newProperty,
			R"({"device-object-identifier":"51","property-in-object-type-identifier":")" + catalogueProperty(2, 85) + R"("})",
			200, "61"},
		{"a required property of an object that has no row for it yet (one created over REST)", "POST", newProperty,
			R"({"object-identifier":"-7","device-object-identifier":"51","property-in-object-type-identifier":")"
			+ catalogueProperty(2, 77) + R"(","value":"Hall setpoint"})", 200, R"({"keys":[{"old":"-7","new":")"},
		{"a required property is not deleted", "DELETE", properties + "61?alt=xml", "", 403, "32"},
		{"an object property that does not exist is not deleted", "DELETE", properties + "999?alt=xml", "", 404, "9"},
		{"an optional property", "DELETE", properties + "63?alt=xml", "", 204, ""},
		{"a trend-log object with its log", "DELETE", std::string(CONFIGS) + "objects/123?alt=xml", "", 204, ""},
		{"a short path", "DELETE", std::string(CONFIGS) + "objects?alt=xml", "", 400, ""},
	};
	ZT::Test::runWriteCases(web, cases);

	web.stop();
	// Each field comes from a separate request: 22.75 from the plain value, 1200 from the XML row
	// that named no value, and 31 from the accepted port. A 32 here would mean that the refused
	// port was stored after all.
	EXPECT_EQ(web.sql("SELECT value || '|' || poll_rate_sec || '|' || id_dv_port FROM bn_device_object_property"
		" WHERE id_bn_device_object_property=61"), "22.75|1200|31");
	// The JSON members "1":"5" and "2":"7" are stored as one text with '|' between the elements.
	// The later body "5,7" was refused and must not have replaced it.
	EXPECT_EQ(web.sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=62"), "5|7");
	// With group_concat a second row for the same property would show up as a comma-separated
	// list, so this also proves that the name was stored only once.
	EXPECT_EQ(web.sql("SELECT group_concat(value) FROM bn_device_object_property WHERE id_bn_device_object=51"
		" AND id_bn_properties_in_object=" + catalogueProperty(2, 77)), "Hall setpoint");
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property WHERE id_bn_device_object_property=63"), "0");
	// Object 123 was deleted, and the PUT to object 999 must not have created it.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE id_bn_device_object IN (123, 999)"), "0");
	// The object in that body was acceptable by itself; only the port of its nested property was
	// refused. Nothing may be stored unless the whole body can be.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE instance_nr=9"), "0") << "nothing of a refused body";
	// There is no WHERE clause, so a row created by the refused PUT for instance 1002 would appear
	// as well. The comment 'slow' shows that changing one property leaves the other alone.
	EXPECT_EQ(web.sql("SELECT max_active_requests || '|' || comment FROM bn_device_max_active_requests"), "2|slow");
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device WHERE id_bn_device=999"), "0");
	struct stat info;
	// Deleting the object must also remove its log from the directory named in TOVAK_TL, so stat
	// has to fail for this name.
	EXPECT_NE(::stat((trendLogs + "/ts_0000123.tl").c_str(), &info), 0) << "the deleted trend log's file is gone";
	EXPECT_EQ(::stat((trendLogs + "/ts_0001230.tl").c_str(), &info), 0) << "another object's file stays";
}
