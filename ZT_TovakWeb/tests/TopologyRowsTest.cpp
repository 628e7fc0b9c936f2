// The peripheral topology rows (controllers with their buses, devices with their ports and interrupts) as request bodies and as markup: the buses
// nested in a controller body, the key pairs a POST answers with, the rows inserted from them, the hardware
// boards a controller leaves out, and the extended-property values that a bus body may not carry. Real rows
// of a database revised from db/dbRevisions.sql throughout.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"

#include "Entities/DvBi.h"
#include "Entities/DvBus.h"
#include "Entities/DvController.h"
#include "Entities/DvDevInitUsb.h"
#include "Entities/DvDevice.h"
#include "Entities/DvInterrupt.h"
#include "Entities/DvInterruptPortToRead.h"
#include "Entities/DvMBusDiscover.h"
#include "Entities/DvPort.h"
#include "Entities/DvSensorName.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace ZT::TovakWeb::Entity;
using Keys = RowWrapper::Keys;
namespace Pe = ZT::Peripherals::Entity;

namespace {

using ZT::Test::write;

/// A controller with two buses, as a POST body of each format.
struct ControllerBody
{
	// Shown in the trace of a failure only; the choice of parser hangs on json.
	const char* format;
	bool json;
	std::string body;
};

// Both bodies describe the same controller, so one set of expectations serves either parser. The
// negative identifiers -1, -2 and -3 are the client's own keys, which the parse must pair with
// server keys.
const std::vector<ControllerBody>& controllerBodies()
{
	// A function-local static is built on the first call and lives on, so the returned reference
	// stays valid. The XML has line breaks between the buses, and "south" carries an empty
	// x-property-values in both formats: neither may make the parse fail.
	static const std::vector<ControllerBody> bodies{
		{"XML", false,
			R"(<Object name="-1"><Unsigned name="object-identifier" value="-1"/><String name="object-name" value="Plant"/>)"
			R"(<Unsigned name="id-hw-ui" value=""/><Composition name="buses">)"
			"\n  "
			R"(<Object name="-2"><Unsigned name="object-identifier" value="-2"/><String name="object-name" value="north"/>)"
			R"(<Unsigned name="bustype-identifier" value="2"/><Unsigned name="enabled" value="1"/></Object>)"
			"\n  "
			R"(<Object name="-3"><Unsigned name="object-identifier" value="-3"/><String name="object-name" value="south"/>)"
			R"(<Unsigned name="bustype-identifier" value="3"/><Unsigned name="enabled" value="true"/>)"
			R"(<Composition name="x-property-values"/></Object>)"
			"\n"
			R"(</Composition></Object>)"},
		{"JSON", true,
			R"({"object-identifier":"-1","object-name":"Plant","id-hw-ui":"","buses":{)"
			R"("1":{"object-identifier":"-2","object-name":"north","bustype-identifier":"2","enabled":"1"},)"
			R"("2":{"object-identifier":"-3","object-name":"south","bustype-identifier":"3","enabled":"true",)"
			R"("x-property-values":{}}}})"},
	};
	return bodies;
}

} // namespace

// Gives the tests below a database to work on. Rows a test inserts stay there for the rest of that
// test, so loops that insert twice must pick out their own row.
class TopologyRows: public ZT::Test::DatabaseTest
{
};

// Goes from body to row objects to tables: the parse fills the controller with its buses and the
// key pairs, and only updateAll writes them. The pairs are checked before the write, so the server
// keys must be known by then.
TEST_F(TopologyRows, AControllerBodyCarriesItsBusesIntoTheDatabase)
{
	for (const ControllerBody& b : controllerBodies())
	{
		SCOPED_TRACE(b.format);
		Pe::DvController controller(true);
		Keys keys;
		ASSERT_TRUE(b.json ? DvController::parseJSON(b.body, controller, keys) : DvController::parseXML(b.body, controller, keys));
		// The buses must hang on the controller object itself, because the later updateAll is
		// called on the controller alone.
		ASSERT_EQ(controller.getDvBuses()->size(), 2u);
		const auto pairs = ZT::Test::pairs(keys);
		// An assertion that stops the test, since the next lines index the pairs 0 to 2.
		ASSERT_EQ(pairs.size(), 3u);
		EXPECT_EQ(pairs[0], std::make_pair(-1, controller.getPK())) << "the controller's own pair first";
		EXPECT_EQ(pairs[1].first, -2);
		EXPECT_EQ(pairs[2].first, -3);

		ZT::Utility::Data::EntityServer server(&db().session());
		std::vector<ZT::Utility::Data::DataAutoIncrement> inserted;
		// One call on the controller has to store its two buses as well; no bus is written
		// separately here.
		controller.updateAll(server, &inserted);
		// Both formats insert a controller named "Plant" into the same database, so the second
		// pass finds two. The highest key is the one just inserted.
		const std::string id = value("SELECT max(id_dv_controller) FROM dv_controller WHERE name = 'Plant'");
		// The body sends an empty text for id-hw-ui. It must reach the column as NULL, neither as
		// 0 nor as an empty text.
		EXPECT_TRUE(value("SELECT id_hw_ui IS NULL FROM dv_controller WHERE id_dv_controller = " + id) == "1");
		// A switch takes "true" as on, as it takes "1".
		EXPECT_EQ(value("SELECT group_concat(name || '/' || id_dv_bus_type || '/' || enabled, ',') FROM"
			" (SELECT * FROM dv_bus WHERE id_dv_controller = " + id + " ORDER BY name)"), "north/2/1,south/3/1");
	}
}

// Extended values in a bus must fail the whole parse, whether the bus is the body itself or is
// nested in a controller. An empty x-property-values is accepted by the test above, so it is the
// content that decides.
TEST_F(TopologyRows, ABusBodyWithExtendedPropertyValuesIsRefusedNotDropped)
{
	// The flag is true for JSON. The third body holds the same value one level deeper, to show
	// that a refusal in a nested bus also refuses the controller around it.
	const std::vector<std::pair<bool, std::string>> bodies{
		{true, R"({"object-name":"b","x-property-values":{"1":{"property-identifier":"8","value":"9600"}}})"},
		{false, R"(<Object><String name="object-name" value="b"/><Composition name="x-property-values">)"
			R"(<Composition><Unsigned name="property-identifier" value="8"/><String name="value" value="9600"/></Composition>)"
			R"(</Composition></Object>)"},
		{true, R"({"buses":{"1":{"x-property-values":{"1":{"property-identifier":"8","value":"9600"}}}}})"},
	};
	for (const auto& body : bodies)
	{
		SCOPED_TRACE(body.second);
		Keys keys;
		// Only the third body contains the word "buses", and it needs the controller's parser
		// instead of the bus parser. A further controller body in XML would need its own branch,
		// as this one calls parseJSON whatever the flag says.
		if (body.second.find("buses") != std::string::npos)
		{
			Pe::DvController controller(true);
			EXPECT_FALSE(DvController::parseJSON(body.second, controller, keys));
			continue;
		}
		Pe::DvBus bus(true);
		EXPECT_FALSE(body.first ? DvBus::parseJSON(body.second, bus, keys) : DvBus::parseXML(body.second, bus, keys));
	}
	// Counts the log entries of definition 3042 over the three refusals, because a refusal must
	// also be logged and not just returned.
	int logged = 0;
	for (const auto& entry : log.entries())
		logged += entry.definition == 3042 ? 1 : 0;
	// A lower bound, one entry for each refused body, so further entries of the same definition do
	// not fail the test.
	EXPECT_GE(logged, 3);
}

// Reads a stored controller back through the web layer's query and checks its markup without and
// with metadata, then tries single properties on a separate row that is not written to the
// database.
TEST_F(TopologyRows, AControllerShowsTheBoardsItLacksAsNullAndLinksTheOthersWithMetadata)
{
	// One board is NULL and the other is 3, to get both forms in one markup. The active column
	// holds 5 on purpose: any shown value other than 1 would betray the raw number.
	exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active, id_hw_ui, id_hw_cpu) VALUES (40, 'C', 0, 5, NULL, 3)");
	std::vector<Pe::DvController> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripherialControllers(rows);
	DvController controller;
	bool found = false;
	for (const auto& row : rows)
	{
		if (row.getPK() == 40)
		{
			// The query fills rows of the base entity, while markup belongs to the derived class.
			// Assigning through a base reference copies the row's part into the derived object.
			static_cast<Pe::DvController&>(controller) = row;
			found = true;
		}
	}
	// Without this stop a missing row would leave a default controller, and the markup checks
	// below would fail for a misleading reason.
	ASSERT_TRUE(found);
	const std::string plain = write(controller, false, "");
	// The searched text ends before the element is closed, so it matches whatever attributes
	// follow the empty value.
	EXPECT_NE(plain.find(R"(<Null name="id-hw-ui" value="")"), std::string::npos) << plain;
	EXPECT_NE(plain.find(R"(<Unsigned name="id-hw-cpu" value="3"/>)"), std::string::npos) << plain;
	// The stored 5 is shown as 1: the property is a switch and not the column's number.
	EXPECT_NE(plain.find(R"(name="active" value="1")"), std::string::npos) << plain;
	// The last argument asks for metadata; the links to the boards are looked for only in this
	// form.
	const std::string full = write(controller, false, "", true);
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/hw-cpus/3")"), std::string::npos) << full;
	EXPECT_NE(full.find("4242-PERIPHERIAL-CONTROLLER"), std::string::npos) << full;
	// The buses are accepted in a body but are not written as a property of the controller, so a
	// path that names them selects nothing.
	EXPECT_EQ(write(controller, true, "buses"), "");

	Pe::DvController row(false);
	EXPECT_FALSE(DvController::propertyMapper(row, "id-hw-bb", "1024")) << "no board 1024 is stored";
	EXPECT_FALSE(DvController::propertyMapper(row, "id-hw-bb", "1,024"));
	EXPECT_FALSE(DvController::propertyMapper(row, "id-hw-bb", "abc"));
	// An empty text is the way to clear a board: it succeeds and leaves the column NULL, where an
	// unknown or unreadable number is refused.
	EXPECT_TRUE(DvController::propertyMapper(row, "id-hw-bb", ""));
	EXPECT_TRUE(row.getNullableVar<int>(Pe::DvController::_COL_ID_HW_BB).isNull());
	// A nested composition cannot be set like a single property, so the mapper refuses its name
	// whatever the value.
	EXPECT_FALSE(DvController::propertyMapper(row, "buses", "x"));
}

// The same way as for a controller, with two kinds of children below one device. Ports and
// interrupts must both arrive in their tables with a single updateAll on the device.
TEST_F(TopologyRows, ADeviceBodyCarriesItsPortsAndInterruptsIntoTheDatabase)
{
	// The flag is true for JSON. The JSON body puts the interrupts before the ports and even
	// before the device's own identifier, so that the order of the key pairs can be seen not to
	// follow the body.
	const std::vector<std::pair<bool, std::string>> bodies{
		{false,
			R"(<Object name="-1"><Unsigned name="object-identifier" value="-1"/><String name="object-name" value="meter"/>)"
			R"(<Unsigned name="template" value="true"/><Unsigned name="enabled" value="1"/>)"
			R"(<Composition name="ports"><Object><Integer name="object-identifier" value="-2"/>)"
			R"(<String name="object-name" value="flow"/><Unsigned name="parent-port-identifier" value="0"/>)"
			R"(<Unsigned name="set-port-identifier" value="0"/></Object>)"
			R"(<Object><Integer name="object-identifier" value="-3"/><String name="object-name" value="volume"/>)"
			R"(<Unsigned name="parent-port-identifier" value="0"/><Unsigned name="set-port-identifier" value="0"/></Object>)"
			R"(</Composition><Composition name="interrupts"><Object><Unsigned name="object-identifier" value="-4"/>)"
			R"(<Unsigned name="gpio-nr" value="17"/><Unsigned name="edge" value="2"/></Object></Composition></Object>)"},
		{true,
			R"({"interrupts":{"1":{"object-identifier":"-4","gpio-nr":"17","edge":"2"}},"object-identifier":"-1",)"
			R"("object-name":"meter","template":"true","enabled":"1","ports":{"1":{"object-identifier":"-2","object-name":"flow",)"
			R"("parent-port-identifier":"0","set-port-identifier":"0"},"2":{"object-identifier":"-3","object-name":"volume",)"
			R"("parent-port-identifier":"0","set-port-identifier":"0"}}})"},
	};
	// The body names no bus, so a bus is stored here and its key 60 is set on the device before
	// the parse.
	exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name) VALUES (60, 0, 2, 1, 'b')");
	for (const auto& body : bodies)
	{
		SCOPED_TRACE(body.first ? "JSON" : "XML");
		Pe::DvDevice device(true);
		device.setVar(Pe::DvDevice::_COL_ID_DV_BUS, 60, true);
		Keys keys;
		ASSERT_TRUE(body.first ? DvDevice::parseJSON(body.second, device, keys) : DvDevice::parseXML(body.second, device, keys));
		// Only the client's halves are compared, as the server keys differ from one pass to the
		// next.
		std::vector<int> clientKeys;
		for (const auto& pair : ZT::Test::pairs(keys))
			clientKeys.push_back(pair.first);
		// The device first; XML in document order, JSON ports before interrupts whatever the body's order.
		EXPECT_EQ(clientKeys, (std::vector<int>{-1, -2, -3, -4}));

		ZT::Utility::Data::EntityServer server(&db().session());
		std::vector<ZT::Utility::Data::DataAutoIncrement> inserted;
		device.updateAll(server, &inserted);
		// Each pass inserts another device named "meter"; the highest key belongs to the current
		// one.
		const std::string id = value("SELECT max(id_dv_device) FROM dv_device WHERE name = 'meter'");
		EXPECT_EQ(value("SELECT template || '/' || enabled FROM dv_device WHERE id_dv_device = " + id), "1/1")
			<< "\"true\" makes a template as \"1\" does";
		EXPECT_EQ(value("SELECT group_concat(name, ',') FROM (SELECT name FROM dv_port WHERE id_dv_device = " + id
			+ " ORDER BY name)"), "flow,volume");
		// The query is limited to the new device, so an interrupt stored without its parent's key
		// would give no 17/2 here.
		EXPECT_EQ(value("SELECT gpio_nr || '/' || edge FROM dv_interrupt WHERE id_dv_device = " + id), "17/2");
	}
}

// The port list is not a column of the interrupt: it has to be gathered from the linking table.
// Interrupt 3 gets two ports and interrupt 4 none, to show that links do not leak from one to the
// other.
TEST_F(TopologyRows, AnInterruptListsThePortsItReadsFromTheirTable)
{
	// Parents come before children: bus, device, ports and interrupts, and the linking rows last,
	// since they refer to both ports and interrupts.
	exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name) VALUES (60, 0, 2, 1, 'b');"
		"INSERT INTO dv_device (id_dv_device, id_dv_bus, name) VALUES (61, 60, 'd');"
		"INSERT INTO dv_port (id_dv_port, id_dv_device, name) VALUES (7, 61, 'seven'), (9, 61, 'nine');"
		"INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device, thread_priority) VALUES (3, 17, 1, 61, 2),"
		" (4, 18, 1, 61, 2);"
		"INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (7, 3), (9, 3)");
	std::vector<Pe::DvInterrupt> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripherialInterrupts(rows);
	for (const auto& row : rows)
	{
		DvInterrupt interrupt;
		static_cast<Pe::DvInterrupt&>(interrupt) = row;
		// The path narrows the markup to the one list, so a link found in it can only be a port.
		const std::string shown = write(interrupt, false, "ports-to-read");
		SCOPED_TRACE(shown);
		if (row.getPK() == 3)
		{
			// The link's name is its position in the list, counted from 1, and not the port's key.
			// Port 7 is therefore link 1, and its key appears in the value.
			EXPECT_NE(shown.find(R"(<Link name="1" displayName="seven" value="/peripherals/ports/7"/>)"), std::string::npos);
			EXPECT_NE(shown.find(R"(<Link name="2" displayName="nine" value="/peripherals/ports/9"/>)"), std::string::npos);
		}
		else
		{
			// Every row other than interrupt 3 comes here and must have no links, yet still show
			// the list element itself.
			EXPECT_EQ(shown.find("<Link"), std::string::npos) << "an interrupt without ports has an empty list";
			EXPECT_NE(shown.find(R"(<List name="ports-to-read")"), std::string::npos);
		}
	}
}

// Row 80 has only its address and row 81 has all columns filled. Both are written in both formats,
// since an empty column must neither throw nor vanish from the markup.
TEST_F(TopologyRows, AScanResultThatTheScannerLeftPartlyEmptyIsShownWithNullElements)
{
	// The scanner writes the address first and the rest once the device has answered.
	exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name) VALUES (60, 0, 2, 1, 'b');"
		"INSERT INTO dv_mbus_discover (id_dv_mbus_discover, id_dv_bus, address) VALUES (80, 60, '0x12');"
		"INSERT INTO dv_mbus_discover (id_dv_mbus_discover, id_dv_bus, action, last_action_performed, address, name,"
		" id_dv_device, manufacturer, product_name, version, medium, status, complete, ts_complete, payload)"
		" VALUES (81, 60, 1, 1, '0x13', 'meter', 5, 'ACM', 'heat', '2', 'heat', 'ok', 1, '2026-12-20 13:00:00', 'ffee')");
	std::vector<Pe::DvMBusDiscover> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripherialMBusDiscoverItems(rows, "");
	// One map holds both formats: the XML under the row's key and the JSON under its negative, so
	// row 81 is found at 81 and at -81.
	std::map<int, std::string> shown;
	for (const auto& row : rows)
	{
		DvMBusDiscover scan;
		static_cast<Pe::DvMBusDiscover&>(scan) = row;
		for (const bool json : {false, true})
		{
			// Stops at the first row whose markup throws and names its key; the assignment inside
			// keeps the text for the checks below.
			ASSERT_NO_THROW(shown[row.getPK() * (json ? -1 : 1)] = write(scan, json, "", true)) << row.getPK();
		}
	}
	// A row that was not read would give an empty text here, and the searches below would then
	// fail.
	const std::string& partial = shown[80];
	for (const char* name : {"object-name", "action", "device-identifier", "manufacturer", "complete", "ts-complete"})
	{
		EXPECT_NE(partial.find(std::string(R"(<Null name=")") + name + R"(" value="")"), std::string::npos) << name << "\n" << partial;
	}
	EXPECT_NE(partial.find(R"(name="address" value="0x12")"), std::string::npos) << partial;
	const std::string& whole = shown[81];
	// The stored date and time have a blank between them; the markup joins them with T and appends
	// Z.
	EXPECT_NE(whole.find(R"(name="ts-complete" value="2026-12-20T13:00:00Z")"), std::string::npos) << whole;
	EXPECT_NE(whole.find(R"(comment="Link: /peripherals/devices/5")"), std::string::npos) << whole;
	// The element must be there, as the next check shows, but its content must not: the stored
	// text ffee may appear nowhere in the markup.
	EXPECT_EQ(whole.find("ffee"), std::string::npos) << "the scan data is never shown\n" << whole;
	EXPECT_NE(whole.find(R"(name="payload")"), std::string::npos) << whole;
	EXPECT_NE(shown[-81].find("payload"), std::string::npos) << shown[-81];

	// Makes sure a device 12 is stored before the mapper is given that key; OR IGNORE leaves a
	// device that already has it.
	exec("INSERT OR IGNORE INTO dv_device (id_dv_device, name) VALUES (12, 'found')");
	Pe::DvMBusDiscover row(false);
	// Empty first and 12 afterwards, so the second call also shows that a cleared device can be
	// set again.
	EXPECT_TRUE(DvMBusDiscover::propertyMapper(row, "device-identifier", ""));
	EXPECT_TRUE(row.getNullableVar<int>(Pe::DvMBusDiscover::_COL_ID_DV_DEVICE).isNull());
	EXPECT_TRUE(DvMBusDiscover::propertyMapper(row, "device-identifier", "12"));
	EXPECT_EQ(row.getNullableVar<int>(Pe::DvMBusDiscover::_COL_ID_DV_DEVICE).value(), 12);
	// Properties that the markup shows but a client may not set one by one.
	for (const char* name : {"object-identifier", "ts-complete", "payload"})
	{
		EXPECT_FALSE(DvMBusDiscover::propertyMapper(row, name, "1")) << name;
	}
}

// Two identities meet in one row: the key text, shown as object-identifier, and the numeric
// primary key, shown as auto-increment-key. The test keeps them apart in markup, in a body and in
// the mapper.
TEST_F(TopologyRows, ASensorNameIsKnownByItsKeyTextAndShownBeforeItIsNamed)
{
	// The bus side adds a row with the key of every sensor it hears; a user names it later.
	exec("INSERT INTO dv_sensor_name (id_dv_sensor_name, key, name) VALUES (4, 's17', 'Kitchen'), (5, '0042', NULL)");
	std::vector<Pe::DvSensorName> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripherialSensorNames(rows, "");
	// Indexing the map creates an empty entity, which the loop then fills through its base part.
	std::map<int, DvSensorName> byKey;
	for (const auto& row : rows)
		static_cast<Pe::DvSensorName&>(byKey[row.getPK()]) = row;
	// Each count is 0 or 1, so 2 means both rows were read. This has to come before byKey[4] is
	// used, because indexing would silently add a missing entry.
	ASSERT_EQ(byKey.count(4) + byKey.count(5), 2u);

	const std::string named = write(byKey[4], false, "", true);
	// The object is named by its key text, and the user's name serves only for display.
	EXPECT_NE(named.find(R"(<Object name="s17" displayName="Kitchen")"), std::string::npos) << named;
	EXPECT_NE(named.find(R"(<Unsigned name="object-identifier" value="s17"/>)"), std::string::npos) << named;
	EXPECT_NE(named.find(R"(<Integer name="auto-increment-key" value="4"/>)"), std::string::npos) << named;
	std::string unnamed;
	// The name is NULL in this row, so the markup must cope with a sensor nobody has named yet.
	ASSERT_NO_THROW(unnamed = write(byKey[5], true, "", true));
	EXPECT_NE(unnamed.find("0042"), std::string::npos) << "a key that looks like a number stays text\n" << unnamed;
	// The column is called key but the property is called object-identifier, so a path with the
	// column's name selects nothing.
	EXPECT_EQ(write(byKey[4], false, "key"), "");

	Pe::DvSensorName row(true);
	Keys keys;
	// In a body the client's placeholder -1 stands in auto-increment-key, since object-identifier
	// already carries the sensor's text.
	ASSERT_TRUE(DvSensorName::parseJSON(R"({"object-identifier":"s18","auto-increment-key":"-1","object-name":"Hall"})", row,
		keys));
	EXPECT_EQ(row.getKey(), "s18");
	EXPECT_EQ(ZT::Test::pairs(keys), (std::vector<std::pair<int, int>>{{-1, row.getPK()}}));
	// The key text is taken from a body but cannot be changed as a single property, unlike the
	// name.
	EXPECT_FALSE(DvSensorName::propertyMapper(row, "object-identifier", "s19"));
	EXPECT_TRUE(DvSensorName::propertyMapper(row, "object-name", "Porch"));
	EXPECT_EQ(row.getName(), "Porch");
}

// The record has no key of its own: port and interrupt together identify it, the port first. It is
// filled by hand, without a stored row.
TEST_F(TopologyRows, APortToReadRecordIsNamedByItsPairAndTakesBothHalves)
{
	DvInterruptPortToRead record;
	record.props.id_dv_port = 7;
	record.props.id_dv_interrupt = 2;
	// Takes the record by reference, so each call writes the state it has at that moment.
	const auto shown = [&](bool json, const std::string& path, bool metadata)
	{
		return ZT::Test::markupText(json, metadata, [&](ZT::BACnet::WS::MarkupFactory& f) { record.markup(f, false, true, path); });
	};
	const std::string full = shown(false, "", true);
	EXPECT_NE(full.find(R"(<Object name="7,2" displayName="7,2")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(<String name="object-identifier" value="7,2"/>)"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/interrupts/2")"), std::string::npos) << full;
	// The property's full name is interrupt-identifier; a shortened path must select nothing
	// rather than the nearest match.
	EXPECT_EQ(shown(false, "interrupt-id", false), "");

	// What markup writes reads back, in both formats.
	std::tuple<int, int> pair(0, 0);
	ASSERT_TRUE(DvInterruptPortToRead::parseXML(shown(false, "", false), pair));
	EXPECT_EQ(pair, std::make_tuple(7, 2));
	pair = std::make_tuple(0, 0);
	// The interrupt comes first in this body, yet the result is again (7, 2): the halves are
	// matched by name and not by position.
	ASSERT_TRUE(DvInterruptPortToRead::parseJSON(R"({"interrupt-identifier":"2","port-identifier":"7"})", pair));
	EXPECT_EQ(pair, std::make_tuple(7, 2));

	// A body without the port would store port 0: refused, the pair as it was.
	for (const bool json : {true, false})
	{
		// Reset in each pass, so that a value left by an earlier parse cannot hide a change made
		// by the refused one.
		pair = std::make_tuple(0, 0);
		EXPECT_FALSE(json ? DvInterruptPortToRead::parseJSON(R"({"interrupt-identifier":"2"})", pair)
			: DvInterruptPortToRead::parseXML(R"(<Object><Unsigned name="interrupt-identifier" value="2"/></Object>)", pair));
		EXPECT_EQ(pair, std::make_tuple(0, 0));
	}
}

// Port and bit together name the record. A body must bring all its members, and a refused one may
// not leave some of them behind in the record.
TEST_F(TopologyRows, ABinaryInputRecordIsNamedByItsPortAndBitAndTakesEveryMember)
{
	DvBi input;
	// Port 12 and bit 3 give the name "12,3"; the fourth value is the debounce limit of 20000
	// looked for below.
	input.props = DvBi::Properties{12, 3, 1, 20000, 500};
	const auto shown = [&](bool json, const std::string& path, bool metadata)
	{
		return ZT::Test::markupText(json, metadata, [&](ZT::BACnet::WS::MarkupFactory& f) { input.markup(f, false, true, path); });
	};
	const std::string full = shown(false, "", true);
	EXPECT_NE(full.find(R"(<Object name="12,3" displayName="12,3")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(<Integer name="max-debounce-micros" value="20000"/>)"), std::string::npos) << full;
	EXPECT_EQ(shown(false, "bit_nr", false), "");

	DvBi back;
	ASSERT_TRUE(DvBi::parseXML(shown(false, "", false), back));
	// Equality is tested on the markup of both records, which compares every member the markup
	// shows in one step.
	EXPECT_EQ(shown(false, "", false), ZT::Test::markupText(false, false,
		[&](ZT::BACnet::WS::MarkupFactory& f) { back.markup(f, false, true, ""); }));
	// A bit number is unsigned: the debounce manager takes bits 0 to 7 only.
	for (const char* bit : {"7", "-1"})
	{
		DvBi record;
		// All five members are present, so the bit number alone decides the result. The expected
		// value comes from the sign: "7" must parse and "-1" must not.
		EXPECT_EQ(DvBi::parseJSON(R"({"port-identifier":"12","bit-number":")" + std::string(bit) + R"(","active-pulse-state":"1",)"
			R"("max-debounce-micros":"1","min-pulse-length-micros":"1"})", record), bit[0] != '-') << bit;
	}
	DvBi partial;
	EXPECT_FALSE(DvBi::parseJSON(R"({"port-identifier":"12","bit-number":"3"})", partial));
	EXPECT_EQ(partial.props.id_dv_port, 0) << "a refused body leaves the record as it was";

	// This mapper takes no row: it turns a property's name into the column's name. The record's
	// identifier is made of two columns, so it has none to give and returns an empty text.
	EXPECT_EQ(DvBi::propertyMapper("min-pulse-length-micros"), "min_pulse_length_micros");
	EXPECT_EQ(DvBi::propertyMapper("object-identifier"), "");
}

// Unlike the binary input, this record has one numeric key, which names it and which its mapper
// does translate to a column.
TEST_F(TopologyRows, AUsbTransferRecordIsNamedByItsKeyAndTakesEveryMember)
{
	DvDevInitUsb transfer;
	transfer.props = DvDevInitUsb::Properties{5, 61, 0x40, 1, 0x0300, 2};
	// The record comes in as const but markup is not a const method, hence the cast. The objects
	// passed below are not declared const themselves.
	const auto shown = [&](const DvDevInitUsb& record, bool json, bool metadata)
	{
		return ZT::Test::markupText(json, metadata,
			[&](ZT::BACnet::WS::MarkupFactory& f) { const_cast<DvDevInitUsb&>(record).markup(f, false, true, ""); });
	};
	const std::string full = shown(transfer, false, true);
	EXPECT_NE(full.find(R"(<Object name="5" displayName="5")"), std::string::npos) << full;
	// The value is set as 0x0300 and written in decimal: 3 times 256 is 768.
	EXPECT_NE(full.find(R"(<Unsigned name="w-value" value="768"/>)"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/ports/61")"), std::string::npos) << full;

	DvDevInitUsb back;
	ASSERT_TRUE(DvDevInitUsb::parseXML(shown(transfer, false, false), back));
	EXPECT_EQ(shown(back, false, false), shown(transfer, false, false));
	DvDevInitUsb partial;
	// Key and port are given but the transfer's other members are missing. The refusal must leave
	// the key at 0, although the body did contain it.
	EXPECT_FALSE(DvDevInitUsb::parseJSON(R"({"object-identifier":"5","port-identifier":"61"})", partial));
	EXPECT_EQ(partial.props.id_dv_dev_init, 0);
	EXPECT_EQ(DvDevInitUsb::propertyMapper("object-identifier"), "id_dv_dev_init");
	// The mapper knows property names only, written with hyphens; a column's own name is not
	// accepted in their place.
	EXPECT_EQ(DvDevInitUsb::propertyMapper("w_value"), "");
}
