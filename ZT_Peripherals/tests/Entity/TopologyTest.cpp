// Controllers with their buses and devices with their ports and interrupts as trees on a real database: children
// loaded, added and written with their parent, keys passed on, port self-references, the active controller, the
// socket address of a port's bus kind and the template look-up of scanned devices.

#include "TestSupport.h"

#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/DataException.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Poco::Dynamic::Var;
using ZT::Peripherals::Entity::DvBus;
using ZT::Peripherals::Entity::DvController;
using ZT::Peripherals::Entity::DvDevice;
using ZT::Peripherals::Entity::DvInterrupt;
using ZT::Peripherals::Entity::DvPort;
using ZT::Peripherals::Entity::Names;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace {

// Runs the entity trees against a database: a controller owns a map of buses, a device owns maps
// of ports and interrupts, and updateAll writes the parent before its children so that they can
// take over its assigned key. New rows carry a negative temporary key until then. The numbers
// returned by updateAll are sums over the rows, 2 for an insert and 3 for a delete. Expected
// results are mostly read back by plain SQL, independently of the entities under test. The
// remaining tests cover the active controller and two look-ups that span several tables.
class TopologyTest: public ::testing::Test
{
protected:
	std::string outside(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	// Makes an unsaved bus without a controller; the controller's updateAll has to fill in that
	// column. Kind 201 must exist in dv_bus_type for the insert to succeed.
	static DvBus newBus(const std::string& name)
	{
		DvBus bus(true);
		bus.setVar(DvBus::_COL_ID_DV_BUS_TYPE, 201, true);
		bus.setVar(DvBus::_COL_NAME, name, true);
		return bus;
	}

	ZT::Test::TestDatabase db;
	// Must stay below db, because members are initialised in order of declaration and this one
	// takes the session of db.
	EntityServer server{&db.session()};
};

// ---- controllers and buses

TEST_F(TopologyTest, NewControllerIsWrittenWithItsNewBuses)
{
	DvController controller(true);
	controller.setVar(DvController::_COL_NAME, std::string("north"), true);
	DvBus first = newBus("first");
	DvBus second = newBus("second");
	controller.addDvBus(first);
	controller.addDvBus(second);

	std::vector<DataAutoIncrement> keys;
	// Saved before the write, since getPK returns the assigned key afterwards.
	const int temporaryKey = controller.getPK();
	// Three inserts at 2 each: the controller and its two buses.
	EXPECT_EQ(6, controller.updateAll(server, &keys));
	const int key = controller.getPK();
	ASSERT_GT(key, 0);
	ASSERT_EQ(3u, keys.size());
	EXPECT_EQ(temporaryKey, keys[0].temporaryKey);
	// The map holds copies, so the local buses still have their temporary keys after the write and
	// can be compared with the recorded ones. Later rows get lower temporary keys and the map runs
	// in ascending order, hence second before first.
	EXPECT_EQ(second.getPK(), keys[1].temporaryKey) << "the most recently constructed bus first";
	EXPECT_EQ(first.getPK(), keys[2].temporaryKey);

	const std::string k = std::to_string(key);
	// The column was not set by the test; a new controller is stored with 65535.
	EXPECT_EQ("65535", outside("SELECT cloud_system FROM dv_controller WHERE id_dv_controller=" + k));
	EXPECT_EQ("first,second", outside("SELECT group_concat(name) FROM (SELECT name FROM dv_bus WHERE id_dv_controller=" + k
								   + " ORDER BY name)"));
	for (const auto& entry : *controller.getDvBuses())
		EXPECT_EQ(Var(key), entry.second.vars[DvBus::_COL_ID_DV_CONTROLLER]) << "the map's rows carry the key too";
}

TEST_F(TopologyTest, BusMapOfAController)
{
	db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'c', 1, 1)");
	// Finds the row because it is active and names itself as its parent.
	DvController controller = DvController::getActiveController();
	ASSERT_EQ(1, controller.getPK());
	EXPECT_EQ(nullptr, controller.getDvBuses()) << "no buses in the database";
	db.exec("INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, name) VALUES (5, 201, 1, 'stored'),"
			" (6, 202, 1, 'other')");
	ASSERT_NE(nullptr, controller.getDvBuses()) << "an absent map is read again";
	EXPECT_EQ(2u, controller.getDvBuses()->size());

	// An added bus replaces the entry under its key and is discarded by the next retrieve.
	DvBus added = newBus("added");
	controller.addDvBus(added);
	// Changing the local bus does not reach the copy in the map, so it is added again. The key is
	// the same, which makes this a replacement: the map ends with 5, 6 and the added bus, three
	// entries and not four.
	added.setVar(DvBus::_COL_NAME, std::string("renamed"), true);
	controller.addDvBus(added);
	ASSERT_EQ(3u, controller.getDvBuses()->size());
	EXPECT_EQ("renamed", controller.getDvBuses()->at(added.getPK()).vars[DvBus::_COL_NAME].toString());
	const std::string condition = Names::NAME + "=?";
	const std::vector<Var> values{Var(std::string("stored"))};
	// Returns the number of rows read and rebuilds the map from them: bus 6 fails the condition
	// and the added bus was never stored, so only 5 remains.
	EXPECT_EQ(1, controller.retrieveDvBuses(&condition, &values));
	ASSERT_EQ(1u, controller.getDvBuses()->size());
	EXPECT_EQ(1u, controller.getDvBuses()->count(5));

	// A stored bus marked deleted goes with the unchanged controller's write.
	controller.getDvBuses()->at(5).setDeleted(true);
	// The unchanged controller adds 0 and the deleted bus 3.
	EXPECT_EQ(3, controller.updateAll(server, nullptr));
	// Bus 6 survives because it was not in the map when the controller was written, and the added
	// bus never reached the table.
	EXPECT_EQ("6", outside("SELECT group_concat(id_dv_bus) FROM dv_bus"));
}

TEST_F(TopologyTest, ActiveController)
{
	struct Case
	{
		const char* name;
		// Value tuples in the order key, parent, active; null leaves the table empty.
		const char* rows;
		// Key of the controller to be found, or -1 if no row is both active and its own parent.
		int expected;
	};
	const Case cases[] = {
		{"active and its own parent", "(1, 0, 1), (2, 2, 1)", 2},
		{"active under another controller", "(1, 0, 0), (2, 1, 1)", -1},
		{"none active", "(1, 1, 0)", -1},
		{"no controller", nullptr, -1},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		db.exec("DELETE FROM dv_controller");
		if (c.rows)
			db.exec(std::string("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES ") + c.rows);
		DvController controller = DvController::getActiveController();
		// Without a match the result is still a usable controller object whose key column holds
		// -1, so callers must test the key rather than expect an exception.
		EXPECT_EQ(c.expected, controller.vars[DvController::_COL_ID_DV_CONTROLLER].convert<int>());
		EXPECT_EQ(65535, controller.vars[DvController::_COL_CLOUD_SYSTEM].convert<int>());
		if (c.expected > 0)
		{
			EXPECT_EQ(c.expected, controller.getPK());
			EXPECT_EQ(0u, controller.status) << "a controller read is clean";
		}
	}

	// Two rows qualify here. The look-up reads a single row and throws instead of silently taking
	// one of them.
	db.exec("DELETE FROM dv_controller; INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1), (2, 2, 1)");
	EXPECT_THROW(DvController::getActiveController(), Poco::Data::ExtractException);
}

// ---- devices, ports and interrupts

TEST_F(TopologyTest, DeviceSelectJoinsItsBus)
{
	DvDevice device;
	// The controller column has no prefix because it comes from the joined bus, not from
	// dv_device. As an inner join, the SELECT leaves out a device whose bus does not exist.
	EXPECT_EQ("SELECT a.id_dv_device,a.id_dv_product,a.id_dv_bus,a.name,a.template,id_dv_controller,a.enabled"
			  " FROM dv_device a,dv_bus b WHERE a.id_dv_bus=b.id_dv_bus",
		server.getSelectString(device));
	const std::string condition = "a.name=?";
	EntityServer filtered(&db.session(), nullptr, &condition);
	// Both parts are put in parentheses, so a caller's condition containing OR can not loosen the
	// join.
	EXPECT_EQ("SELECT a.id_dv_device,a.id_dv_product,a.id_dv_bus,a.name,a.template,id_dv_controller,a.enabled"
			  " FROM dv_device a,dv_bus b WHERE (a.id_dv_bus=b.id_dv_bus) AND (a.name=?)",
		filtered.getSelectString(device));
}

TEST_F(TopologyTest, PortsOfADevice)
{
	db.exec("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (1, 201, 1);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus, name, enabled) VALUES (1, 1, 'one', 1), (2, 1, 'two', 1);"
			"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_port_parent, id_dv_port_set, name) VALUES"
			" (10, 1, 10, 10, 'a'), (11, 1, 10, 11, 'b'), (20, 2, 20, 20, 'c');"
			"INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device) VALUES (3, 17, 1, 2)");
	DvDevice device;
	// Setting the key is enough to load children; the device row itself is never read here.
	device.setPK(1, false);
	ASSERT_NE(nullptr, device.getDvPorts());
	EXPECT_EQ(2u, device.getDvPorts()->size());
	EXPECT_EQ(1u, device.getDvPorts()->count(11));
	// The only interrupt belongs to device 2, and an empty result is given as a null pointer, not
	// as an empty map.
	EXPECT_EQ(nullptr, device.getDvInterrupts());

	// The prefix a stands for the port and c for the bus. The values fill the question marks from
	// left to right.
	const std::string condition = "c.id_dv_controller=? AND a.name=?";
	const std::vector<Var> values{Var(1), Var(std::string("b"))};
	// The filtered result replaces the map, so port 11 is the only entry left; the checks on the
	// copy below rely on that when they take the first entry.
	EXPECT_EQ(1, device.retrieveDvPorts(&condition, &values)) << "conditions may name the joined device and bus";

	DvDevice other;
	other.setPK(2, false);
	ASSERT_NE(nullptr, other.getDvInterrupts());
	EXPECT_EQ(17, other.getDvInterrupts()->at(3).vars[DvInterrupt::_COL_GPIO_NR].convert<int>());

	// A copy holds copies of the maps; assigning a device without maps leaves none.
	DvDevice copy;
	copy = device;
	copy.getDvPorts()->begin()->second.setVar(DvPort::_COL_NAME, std::string("changed"), true);
	EXPECT_EQ("b", device.getDvPorts()->begin()->second.vars[DvPort::_COL_NAME].toString());
	DvDevice empty(true);
	copy = empty;
	EXPECT_EQ(copy.getPK(), empty.getPK());
	EXPECT_EQ(nullptr, copy.getDvInterrupts()) << "a new device has nothing to load";
}

TEST_F(TopologyTest, NewDeviceIsWrittenWithPortsThatNameEachOther)
{
	db.exec("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (1, 201, 1)");
	DvDevice device(true);
	device.setVar(DvDevice::_COL_ID_DV_BUS, 1, true);
	device.setVar(DvDevice::_COL_NAME, std::string("meter"), true);

	// Ports are written in ascending key order, the most recently constructed first: c, b, a.
	DvPort a(true);
	// The order of construction matters: a, b, c get falling temporary keys, so c is written first
	// and a last.
	DvPort b(true);
	DvPort c(true);
	const struct
	{
		DvPort* pPort;
		const char* name;
		// 0 asks for the port's own key; a temporary key names another port of the same device.
		Var parent;
		// Unlike 0, the value -1 is stored as it is.
		Var set;
	} ports[] = {
		{&a, "a", Var(0), Var(c.getPK())},             // own parent; set: a port written before it
		{&b, "b", Var(a.getPK()), Var(-1)},            // parent: a port written after it
		{&c, "c", Var(b.getPK()), Var(c.getPK())},     // parent written after it; itself as set
	};
	for (const auto& port : ports)
	{
		port.pPort->setVar(DvPort::_COL_NAME, std::string(port.name), true);
		port.pPort->setVar(DvPort::_COL_ID_DV_PORT_PARENT, port.parent, true);
		port.pPort->setVar(DvPort::_COL_ID_DV_PORT_SET, port.set, true);
		// The map takes a copy, so the columns have to be set before this call.
		device.addDvPort(*port.pPort);
	}
	DvInterrupt interrupt(true);
	interrupt.setVar(DvInterrupt::_COL_GPIO_NR, 4, true);
	device.addDvInterrupt(interrupt);

	// Five inserts at 2 each. The references completed by a later UPDATE add nothing to the sum.
	EXPECT_EQ(10, device.updateAll(server, nullptr)) << "device, three ports and the interrupt inserted";
	const std::string key = std::to_string(device.getPK());
	// Finds the assigned key by name, as the local ports a, b and c keep their temporary keys.
	const auto id = [&](const char* name) {
		return outside("SELECT id_dv_port FROM dv_port WHERE name='" + std::string(name) + "' AND id_dv_device=" + key);
	};
	const auto column = [&](const char* name, const char* col) {
		return outside(std::string("SELECT ") + col + " FROM dv_port WHERE name='" + name + "'");
	};
	// The six checks cover each direction: the set of a is already known when a is inserted,
	// whereas the parents of b and c get their keys only after their children are written and must
	// be filled in afterwards.
	EXPECT_EQ(id("a"), column("a", "id_dv_port_parent"));
	EXPECT_EQ(id("c"), column("a", "id_dv_port_set"));
	EXPECT_EQ(id("a"), column("b", "id_dv_port_parent"));
	EXPECT_EQ("-1", column("b", "id_dv_port_set"));
	EXPECT_EQ(id("b"), column("c", "id_dv_port_parent"));
	EXPECT_EQ(id("c"), column("c", "id_dv_port_set"));
	EXPECT_EQ(key, outside("SELECT id_dv_device FROM dv_interrupt"));

	// The rows in the maps hold what was stored.
	for (const auto& entry : *device.getDvPorts())
	{
		// No change mark may be left by the completion, or the next write would send the port
		// again.
		EXPECT_EQ(0u, entry.second.status) << entry.second.vars[DvPort::_COL_NAME].toString();
		EXPECT_EQ(column(entry.second.vars[DvPort::_COL_NAME].toString().c_str(), "id_dv_port_parent"),
			entry.second.vars[DvPort::_COL_ID_DV_PORT_PARENT].toString());
	}
}

TEST_F(TopologyTest, PortUpdateAllCompletesSelfReferences)
{
	db.exec("INSERT INTO dv_device (id_dv_device, name) VALUES (1, 'd')");
	DvPort port(true);
	port.setVar(DvPort::_COL_ID_DV_DEVICE, 1, true);
	// A port's own key is unknown before the insert, so 0 is resolved in a second step.
	port.setVar(DvPort::_COL_ID_DV_PORT_PARENT, 0, true);
	port.setVar(DvPort::_COL_ID_DV_PORT_SET, -1, true);
	std::vector<DataAutoIncrement> keys;
	EXPECT_EQ(2, port.updateAll(server, &keys)) << "the insert, not the later update";
	// Only the insert assigns a key; the following update must not record another.
	EXPECT_EQ(1u, keys.size());
	const std::string key = std::to_string(port.getPK());
	EXPECT_EQ(key, outside("SELECT id_dv_port_parent FROM dv_port WHERE id_dv_port=" + key));
	EXPECT_EQ("-1", outside("SELECT id_dv_port_set FROM dv_port WHERE id_dv_port=" + key));
	EXPECT_EQ(0u, port.status);

	// A stored port moved under a port inserted before: the temporary key becomes the assigned one.
	DvPort child(true);
	child.setVar(DvPort::_COL_ID_DV_DEVICE, 1, true);
	// The first port already has its assigned key, so this temporary one can be resolved only
	// through the list filled by the previous call. That is why the same list is passed again.
	child.setVar(DvPort::_COL_ID_DV_PORT_PARENT, keys[0].temporaryKey, true);
	child.setVar(DvPort::_COL_ID_DV_PORT_SET, -1, true);
	EXPECT_EQ(2, child.updateAll(server, &keys));
	EXPECT_EQ(key, outside("SELECT id_dv_port_parent FROM dv_port WHERE id_dv_port=" + std::to_string(child.getPK())));

	// The parent column is left empty on purpose, which is different from 0.
	DvPort unset(true);
	unset.setVar(DvPort::_COL_ID_DV_DEVICE, 1, true);
	unset.setVar(DvPort::_COL_ID_DV_PORT_SET, -1, true);
	// Written as try and catch rather than EXPECT_THROW, so that the message can be compared too.
	try
	{
		unset.updateAll(server, nullptr);
		FAIL() << "no exception";
	}
	catch (Poco::InvalidAccessException& exc)
	{
		EXPECT_EQ("Can not convert empty value.", exc.message());
	}
	// The two ports stored above. The empty parent is noticed before the insert, so no
	// half-finished row remains.
	EXPECT_EQ("2", outside("SELECT count(*) FROM dv_port")) << "nothing written";
}

// ---- look-ups

TEST_F(TopologyTest, SocketAddressOfAPortsBusKind)
{
	// The device gets no bus at all: the address is reached from the port through its property and
	// product to the bus kind, here 1, 1, 1 and 300.
	db.exec("UPDATE dv_bus_type SET socket_address='/dev/shm/gateway' WHERE id_dv_bus_type=300;"
			"INSERT INTO dv_vendor (id_dv_vendor, name) VALUES (1, 'v');"
			"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_dv_bus_type) VALUES (1, 1, 300), (2, 1, 201);"
			"INSERT INTO dv_property (id_dv_property, id_dv_product) VALUES (1, 1), (2, 2);"
			"INSERT INTO dv_device (id_dv_device) VALUES (1);"
			"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property) VALUES (1, 1, 1), (2, 1, 2)");
	EXPECT_EQ("/dev/shm/gateway", DvBus::dbGetSockeAddress(1));
	// An empty string covers both a kind without an address and an unknown port; the caller can
	// not tell them apart.
	EXPECT_EQ("", DvBus::dbGetSockeAddress(2)) << "a bus kind without socket address";
	EXPECT_EQ("", DvBus::dbGetSockeAddress(3)) << "no such port";
}

TEST_F(TopologyTest, DefaultTemplateOfAScannedDevice)
{
	// Each product breaks or meets one condition: a template must be marked as such, enabled, on a
	// bus of the right controller and on a bus whose kind suits the product.
	db.exec("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1), (2, 2, 0);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES"
			" (10, 202, 1), (11, 300, 1), (12, 203, 1), (20, 202, 2);"
			"INSERT INTO dv_vendor (id_dv_vendor, name) VALUES (1, 'Acme'), (2, 'Other');"
			"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_dv_bus_type, name, version) VALUES"
			" (1, 1, 202, 'Meter', '1.0'), (2, 1, 203, 'Sensor', NULL), (3, 1, 201, 'Counter', NULL),"
			" (4, 2, 202, 'Remote', NULL), (5, 1, 202, 'Disabled', NULL), (6, 1, 202, 'Real', NULL);"
			"INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES"
			" (100, 1, 10, 'meter template', 1, 1), (101, 2, 11, 'sensor template', 1, 1),"
			" (102, 3, 10, 'counter on an M-Bus', 1, 1), (103, 4, 20, 'other controller', 1, 1),"
			" (104, 5, 10, 'disabled', 1, 0), (105, 6, 10, 'no template', 0, 1)");
	struct Case
	{
		const char* vendor;
		const char* product;
		const char* version;
		int expected;
		int bus;
		int device;
		const char* name;
	};
	// An empty vendor or version matches anything, so Meter is found without them, while version
	// 2.0 or vendor Other rules it out. Product kind 203 is accepted on bus 11 of kind 300, but
	// kind 201 is not accepted on bus 10 of kind 202.
	const Case cases[] = {
		{"", "Meter", "", 1, 10, 100, "meter template"},
		{"Acme", "Meter", "1.0", 1, 10, 100, "meter template"},
		{"Acme", "Meter", "2.0", 0, -1, -1, ""},
		{"Other", "Meter", "", 0, -1, -1, ""},
		{"", "Sensor", "", 1, 11, 101, "sensor template"},     // wireless M-Bus product on a sensor-socket bus
		{"", "Counter", "", 0, -1, -1, ""},                     // product kind 201 on an M-Bus
		{"", "Remote", "", 0, -1, -1, ""},                      // on a bus of another controller
		{"", "Disabled", "", 0, -1, -1, ""},
		{"", "Real", "", 0, -1, -1, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.vendor) + "/" + c.product + "/" + c.version);
		// The presets differ from every expected result, which shows that the outputs are
		// overwritten even when nothing is found.
		int bus = 99;
		int device = 99;
		std::string name = "preset";
		// Bus 12 belongs to controller 1 and has no devices. The templates found are on buses 10
		// and 11, so the bus passed in selects the controller and does not limit the search to
		// itself.
		EXPECT_EQ(c.expected, DvDevice::getDefaultTemplate(12, c.vendor, c.product, c.version, bus, device, name));
		EXPECT_EQ(c.bus, bus);
		EXPECT_EQ(c.device, device);
		EXPECT_EQ(c.name, name);
	}

	// Makes the query itself fail. The result is then -1 instead of the 0 for no match, and the
	// outputs are reset in the same way.
	db.exec("ALTER TABLE dv_vendor RENAME TO dv_vendor_gone");
	int bus = 99;
	int device = 99;
	std::string name = "preset";
	EXPECT_EQ(-1, DvDevice::getDefaultTemplate(10, "Acme", "Meter", "", bus, device, name));
	EXPECT_EQ(-1, bus);
	EXPECT_EQ(-1, device);
	EXPECT_EQ("", name);
}

} // namespace
