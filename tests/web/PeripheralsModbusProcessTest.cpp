// A bus configured entirely over REST: a Modbus TCP bus of the running daemon Tovak, written with curl through
// /bacnetws/peripherals (the catalogue property of a holding register, the bus, a device with its port and their
// extended-property values) and bound to an Analog Input through /bacnetws/bacnet-configs, against the
// test-support Modbus server (pymodbus). The rows are read with sqlite3 once the daemon has stopped (it holds the
// database exclusively while it runs). The running daemon is not told of them: its peripheral manager and its
// BACnet server take them at the next start, and from then on an npm BACnet client (@bacnet-js/client) reads the
// register's value as the Analog Input's Present_Value.

#include "WebDaemon.h"
#include "PresentValueRead.h"

#include "ModbusServer.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::presentValueOfAnalogInput1;
using ZT::Test::catalogueProperty;
using ZT::Test::replyKeys;

namespace {

/// The slave id of the device and the holding register its port reads.
const int SLAVE = 1;
const int REGISTER = 40;

const char* const BACNET_STARTED = " ------- BACnet Server/Client is started ";

/// The BACnet server beside the web server, and the name of the controller's Device object 4711: the server
/// serves only the objects that have a name.
const std::string BACNET_SERVER = "INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
	"SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=101;"
	"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)"
	" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, 'Process test' FROM bn_device_object o"
	" JOIN bn_properties_in_object c ON c.id_bn_object_type=8 AND c.id_bn_property_type=77 WHERE o.instance_nr=4711;";

/// A POST of the JSON body to the collection below /bacnetws; the key pairs of its reply, client key to database
/// key.
std::map<int, int> post(WebDaemon& web, const std::string& collection, const std::string& body)
{
	const Reply reply = web.curl(false, "/bacnetws/" + collection + "?alt=json", {"-X", "POST"}, body);
	EXPECT_EQ(reply.status, 200) << collection << ": " << reply.headers << reply.body;
	return replyKeys(reply.body);
}

/// A PUT of a bus command (2, scan) for the bus: the status of its reply.
int busCommand(WebDaemon& web, int bus)
{
	const Reply reply = web.curl(false, "/bacnetws/peripherals/peripheral-command?alt=json", {"-X", "PUT"},
		R"({"cmd":"2","bus-identifier":")" + std::to_string(bus) + R"("})");
	return reply.status;
}

} // namespace

TEST(PeripheralsModbusProcess, ABusWrittenOverRestIsPolledFromTheNextStartAndServedByTheObjectBoundToItsPort)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	ZT::Test::ModbusServer server;
	server.set(SLAVE, "hr", REGISTER, {43});
	WebDaemon web(false, {}, BACNET_SERVER);
	ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();

	// The catalogue: a vendor with a product of the Modbus bus kind (201) and its holding register (function code 3
	// in the upper 16 bits of the address), two octets, most significant first.
	const std::map<int, int> catalogue = post(web, "peripherals/vendors",
		R"({"object-identifier":"-1","object-name":"Meters","vendor-id":"7","products":{"1":{"object-identifier":"-2",)"
		R"("object-name":"Heat meter","bustype-identifier":"201","properties":{"1":{"object-identifier":"-3",)"
		R"("object-name":"Flow temperature","product-property-id":")" + std::to_string((3 << 16) | REGISTER)
		+ R"(","buffer-size":"2","msb-first":"1","swap-bytes-in-word":"1","timeout-reads":"500"}}}}})");
	ASSERT_EQ(catalogue.size(), 3u);
	// The bus on controller 1, over TCP (topology 1), and a device on it with one port of that register; a new
	// port is its own parent and its own set.
	const std::map<int, int> bus = post(web, "peripherals/buses",
		R"({"object-identifier":"-4","object-name":"Modbus TCP","bus-id":"1","bustype-identifier":"201",)"
		R"("controller-identifier":"1","bus-topology-identifier":"1","enabled":"1"})");
	ASSERT_EQ(bus.size(), 1u);
	const std::map<int, int> device = post(web, "peripherals/devices",
		R"({"object-identifier":"-5","object-name":"Heat meter","product-identifier":")" + std::to_string(catalogue.at(-2))
		+ R"(","bus-identifier":")" + std::to_string(bus.at(-4)) + R"(","template":"0","enabled":"1","ports":{"1":{)"
		R"("object-identifier":"-6","object-name":"Flow temperature","product-property-identifier":")"
		+ std::to_string(catalogue.at(-3)) + R"(","parent-port-identifier":"-6","set-port-identifier":"-6","enabled":"1"}}})");
	ASSERT_EQ(device.size(), 2u);
	const std::string deviceId = std::to_string(device.at(-5));
	const std::string portId = std::to_string(device.at(-6));

	// The extended-property values: the device's slave id (51), the server's IPv4 address (53) and TCP port (54);
	// the port's value type real (105), its scale 0.5 (108), polled (109) every 300 ms (110).
	struct Value
	{
		int property;
		const char* owner;
		std::string value;
	};
	const std::vector<Value> values = {
		{51, "device", std::to_string(SLAVE)},
		{53, "device", "127.0.0.1"},
		{54, "device", server.port()},
		{105, "port", "4"},
		{108, "port", "0.5"},
		{109, "port", "1"},
		{110, "port", "300"},
	};
	std::vector<int> valueRows;
	for (const Value& value : values)
	{
		const std::string owner = value.owner == std::string("device") ? deviceId : portId;
		const std::map<int, int> key = post(web, "peripherals/x-property-values",
			R"({"object-identifier":"-7","property-identifier":")" + std::to_string(value.property) + R"(",")" + value.owner
			+ R"(-identifier":")" + owner + R"(","value":")" + value.value + R"("})");
		ASSERT_EQ(key.size(), 1u) << value.property;
		valueRows.push_back(key.at(-7));
	}

	// Analog Input 1 of the controller's device (row 1), with its name and its Present_Value bound to the port.
	const std::map<int, int> object = post(web, "bacnet-configs/objects",
		R"({"object-identifier":"-8","device-identifier":"1","object-type-identifier":"0","object-instance-nr":"1",)"
		R"("enabled":"1","properties":{"1":{"object-identifier":"-9","property-in-object-type-identifier":")"
		+ catalogueProperty(0, 77) + R"(","value":"Flow temperature"},"2":{"object-identifier":"-10",)"
		R"("property-in-object-type-identifier":")" + catalogueProperty(0, 85) + R"(","port-identifier":")" + portId
		+ R"("}}})");
	ASSERT_EQ(object.size(), 3u);

	// Nothing on the REST path tells the running daemon: its BACnet server has no such object, and its peripheral
	// manager does not ask the Modbus server although the port would be polled every 300 ms, nor does it run the
	// bus, so that a bus command for it finds no bus.
	EXPECT_EQ(presentValueOfAnalogInput1(web, "21.5", 2), "BacnetError - Class:1 - Code:31");
	EXPECT_EQ(server.requests(), 0);
	EXPECT_EQ(busCommand(web, bus.at(-4)), 404);

	web.stop();
	const auto row = [&](const std::string& columns, const std::string& table, int key)
	{
		return web.sql("SELECT " + columns + " FROM " + table + " WHERE id_" + table + "=" + std::to_string(key));
	};
	EXPECT_EQ(row("id_dv_product || '|' || property_id || '|' || buffer_size || '|' || msb_first || '|' || swap_bytes_in_word"
		" || '|' || timeout_read", "dv_property", catalogue.at(-3)),
		std::to_string(catalogue.at(-2)) + "|" + std::to_string((3 << 16) | REGISTER) + "|2|1|1|500");
	EXPECT_EQ(row("id_dv_bus_type || '|' || id_dv_bus_topology || '|' || id_dv_controller || '|' || enabled", "dv_bus", bus.at(-4)),
		"201|1|1|1");
	EXPECT_EQ(row("id_dv_bus || '|' || id_dv_product || '|' || template || '|' || enabled", "dv_device", device.at(-5)),
		std::to_string(bus.at(-4)) + "|" + std::to_string(catalogue.at(-2)) + "|0|1");
	EXPECT_EQ(row("id_dv_device || '|' || id_dv_property || '|' || id_dv_port_parent || '|' || id_dv_port_set || '|' || enabled",
		"dv_port", device.at(-6)), deviceId + "|" + std::to_string(catalogue.at(-3)) + "|" + portId + "|" + portId + "|1");
	for (std::size_t i = 0; i < values.size(); ++i)
	{
		const Value& value = values[i];
		const std::string owner = value.owner == std::string("device") ? "-|" + deviceId + "|-" : "-|-|" + portId;
		EXPECT_EQ(row("id_dv_x_property || '|' || ifnull(id_dv_bus, '-') || '|' || ifnull(id_dv_device, '-') || '|'"
			" || ifnull(id_dv_port, '-') || '|' || value", "dv_x_property_value", valueRows[i]),
			std::to_string(value.property) + "|" + owner + "|" + value.value);
	}
	EXPECT_EQ(row("id_bn_device || '|' || id_bn_object_type || '|' || instance_nr || '|' || enabled", "bn_device_object",
		object.at(-8)), "1|0|1|1");
	EXPECT_EQ(row("id_bn_device_object || '|' || id_dv_port", "bn_device_object_property", object.at(-10)),
		std::to_string(object.at(-8)) + "|" + portId);

	// From the next start the manager runs the bus (which takes the command and, scanning nothing, leaves it), polls
	// it, and the object serves the register, scaled, and follows it.
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();
	EXPECT_EQ(busCommand(web, bus.at(-4)), 204);
	EXPECT_EQ(presentValueOfAnalogInput1(web, "21.5", 15), "21.5") << web.daemon->output();
	server.set(SLAVE, "hr", REGISTER, {47});
	EXPECT_EQ(presentValueOfAnalogInput1(web, "23.5", 15), "23.5") << web.daemon->output();
	EXPECT_GT(server.requests(), 0);
}

TEST(PeripheralsModbusProcess, BusesBeyondWhatTheControllerRunsAreLeftOutAndRefusedWhileTheDaemonRunsOn)
{
	// Two more enabled Modbus TCP buses than a controller runs, in start order by their ids: every start used to
	// end for want of a thread.
	const int MAX_BUSES = 32; // the enabled buses one controller runs, as the README says
	const int extra = 2;
	const int buses = MAX_BUSES + extra;
	WebDaemon web(false, {}, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
		+ std::to_string(buses) + ") INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller,"
		" id_dv_bus_topology, enabled) SELECT 100 + i, i, 201, 1, 1, 1 FROM n;"
		// An enabled bus of a second controller, which a move would add to the first one.
		"INSERT INTO dv_controller (id_dv_controller, name) SELECT 2, 'second' WHERE NOT EXISTS"
		" (SELECT 1 FROM dv_controller WHERE id_dv_controller = 2);"
		"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, id_dv_bus_topology, enabled)"
		" VALUES (200, 98, 201, 2, 1, 1);");
	for (int i = buses - extra + 1; i <= buses; ++i)
		EXPECT_TRUE(web.daemon->waitForOutput(" Bus " + std::to_string(100 + i)
			+ " does not run: more than " + std::to_string(MAX_BUSES) + " enabled buses", 0)) << i;
	EXPECT_EQ(web.curl(false, "/bacnetws/peripherals/buses/101?alt=json").status, 200);

	// The configuration service takes no enabled bus beyond the bound, and a disabled one all the same.
	const std::string bus = R"({"object-identifier":"-1","object-name":"Modbus TCP","bus-id":"99","bustype-identifier":"201",)"
		R"("controller-identifier":"1","bus-topology-identifier":"1","enabled":")";
	const Reply refused = web.curl(false, "/bacnetws/peripherals/buses?alt=json", {"-X", "POST"}, bus + "1\"}");
	EXPECT_EQ(refused.status, 403) << refused.body;
	EXPECT_NE(refused.body.find("The controller runs at most " + std::to_string(MAX_BUSES) + " enabled buses"),
		std::string::npos) << refused.body;
	const Reply disabled = web.curl(false, "/bacnetws/peripherals/buses?alt=json", {"-X", "POST"}, bus + "0\"}");
	EXPECT_EQ(disabled.status, 200) << disabled.body;
	const std::map<int, int> keys = ZT::Test::replyKeys(disabled.body);
	ASSERT_EQ(keys.count(-1), 1u) << disabled.body;
	const std::string stored = "/bacnetws/peripherals/buses/" + std::to_string(keys.at(-1));

	// Every other path to one more enabled bus on the full controller is refused the same way; a write that
	// leaves an enabled bus where it is, or disables one, is not.
	const std::string limit = "The controller runs at most " + std::to_string(MAX_BUSES) + " enabled buses";
	const ZT::Test::WriteCase cases[] = {
		{"enabling a stored bus", "PUT", stored + "/enabled?alt=plain", "1", 403, limit.c_str()},
		{"enabling it by its whole row", "PUT", stored + "?alt=json", bus + "1\"}", 403, limit.c_str()},
		{"enabling it in XML", "PUT", stored + "?alt=xml", "<Object><Unsigned name=\"enabled\" value=\"1\"/></Object>",
			403, limit.c_str()},
		{"moving an enabled bus over", "PUT", "/bacnetws/peripherals/buses/200/controller-identifier?alt=plain", "1", 403,
			limit.c_str()},
		{"moving it by its whole row", "PUT", "/bacnetws/peripherals/buses/200?alt=json",
			R"({"controller-identifier":"1","enabled":"1"})", 403, limit.c_str()},
		{"renaming a running bus", "PUT", "/bacnetws/peripherals/buses/101/object-name?alt=plain", "first", 204, ""},
		{"keeping a running bus enabled", "PUT", "/bacnetws/peripherals/buses/102/enabled?alt=plain", "1", 204, ""},
		{"moving a disabled bus", "PUT", stored + "/controller-identifier?alt=plain", "2", 204, ""},
	};
	ZT::Test::runWriteCases(web, std::vector<ZT::Test::WriteCase>(std::begin(cases), std::end(cases)));

	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 621"), std::to_string(extra));
	EXPECT_EQ(web.sql("SELECT count(*) || '|' || sum(enabled) || '|' || id_dv_controller FROM dv_bus WHERE bus_id = 99"),
		"1|0|2");
	EXPECT_EQ(web.sql("SELECT id_dv_controller || '|' || enabled FROM dv_bus WHERE id_dv_bus = 200"), "2|1");
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_bus WHERE id_dv_controller = 1 AND enabled <> 0"), std::to_string(buses));
}
