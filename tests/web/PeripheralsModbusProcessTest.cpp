// A Modbus TCP bus of the running daemon Tovak, against the test-support Modbus server (pymodbus): one device with
// one holding-register port that an Analog Input serves, read by an npm BACnet client (@bacnet-js/client).

#include "WebDaemon.h"

#include "ModbusServer.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <string>

using BACnetStackNetTest::NodePeer;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

/// The slave id of the device and the holding register its port reads.
const int SLAVE = 1;
const int REGISTER = 40;

/// The BACnet server beside the web server: the daemon serves its device 4711 on BACnet/IP then.
const std::string BACNET_SERVER = "INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
	"SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=101;";

/// The peripheral rows of the bus on controller 1: a Modbus bus (201) over TCP (topology 1); the catalogue
/// property of a holding register (function code 3 in the upper 16 bits of the address), two octets, most
/// significant first; a device with its slave id (51) and the server's address (53) and TCP port (54); a port
/// of that register, a real (105) scaled by 0.5 (108), polled (109) every 300 ms (110); and Analog Input 1
/// of device 4711 whose Present_Value follows the port. The server serves only the objects that have a name: the
/// Device object and the Analog Input get one.
std::string modbusRows(const std::string& serverPort)
{
	return "INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)"
		" VALUES (5, 1, 201, 1, 'Modbus TCP', 1, 1);"
		"INSERT INTO dv_vendor (id_dv_vendor, name) VALUES (1, 'Meters');"
		"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_dv_bus_type, name) VALUES (1, 1, 201, 'Heat meter');"
		"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first, swap_bytes_in_word,"
		" timeout_read) VALUES (1, 1, " + std::to_string((3 << 16) | REGISTER) + ", 'Flow temperature', 2, 1, 1, 500);"
		"INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, enabled) VALUES (7, 1, 5, 'Heat meter', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, 7, '" + std::to_string(SLAVE) + "'),"
		" (53, 7, '127.0.0.1'), (54, 7, '" + serverPort + "');"
		"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
		" VALUES (9, 7, 1, 9, 9, 'Flow temperature', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
		" (105, 9, '4'), (108, 9, '0.5'), (109, 9, '1'), (110, 9, '300');"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		" VALUES (20, 1, 0, 1, 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
		" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, CASE c.id_bn_property_type WHEN 85 THEN 9 END,"
		" CASE c.id_bn_property_type WHEN 77 THEN o.instance_nr || ' name' END"
		" FROM bn_device_object o JOIN bn_properties_in_object c ON c.id_bn_object_type=o.id_bn_object_type"
		" WHERE c.id_bn_property_type=77 OR (o.id_bn_object_type=0 AND c.id_bn_property_type=85);";
}

/// Present_Value of Analog Input 1 once it is the awaited text (or after 15 s, the last answer or error).
std::string presentValue(WebDaemon& web, const std::string& awaited)
{
	const NodePeer::Conversation talk = NodePeer::converse("bacnet-js-present-value-client.js",
		{std::to_string(web.home.bacnetPort()), "0", "1", awaited, "15"});
	EXPECT_EQ(talk.step("done"), "ok") << talk.log;
	return talk.step("present-value");
}

} // namespace

TEST(PeripheralsModbusProcess, AModbusTcpPortIsPolledAndServedByTheAnalogInputBoundToIt)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	ZT::Test::ModbusServer server;
	server.set(SLAVE, "hr", REGISTER, {43});

	WebDaemon web(false, {}, BACNET_SERVER + modbusRows(server.port()));
	ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web.daemon->output();

	EXPECT_EQ(presentValue(web, "21.5"), "21.5") << web.daemon->output();
	server.set(SLAVE, "hr", REGISTER, {47});
	EXPECT_EQ(presentValue(web, "23.5"), "23.5") << web.daemon->output();
}
