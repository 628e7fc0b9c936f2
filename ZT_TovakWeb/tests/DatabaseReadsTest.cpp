// The reads of the web service's SQL layer on a real database revised from db/dbRevisions.sql, with its
// BACnet property catalogue and definition tree: single-value lookups, row reads by key, catalogue queries and
// the filter of the object-name list, which comes from requests.

#include "support/DatabaseFixture.h"

#include "Entities/TkAuthInt.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;
namespace Web = ZT::TovakWeb::Entity;

namespace {

// Catalogue rows of the seed used below (ASHRAE 135 numbering).
const int ANALOG_INPUT_TYPE = 0;
const int PRESENT_VALUE_PROPERTY = 85;
const int OBJECT_NAME_PROPERTY = 77;
// Used with doesEnumValueExist: the catalogue defines value 1 for this type but not 2, so one type
// supplies both the positive and the negative case.
const int POLARITY_TYPE = 1216;
const int STATUS_FLAGS_TYPE = 1226;
// Doubles as the type without bit string or enumeration entries, for which getBitStringSize gives
// 0 and doesEnumValueExist gives false.
const int REAL_TYPE = 4;

/// Two BACnet devices of controller 1, three analog inputs with their names (one NULL, one missing) and
/// present values, an app with two properties and a port under device 1's controller.
class DatabaseReadsTest: public ZT::Test::DatabaseTest
{
protected:
	// Builds two separate chains. Ports 10 and 11 hang on device 1, bus 1, controller 1; port 20
	// hangs on device 2, bus 2, controller 2. Both BACnet devices belong to controller 1: device 7
	// holds objects 5 and 6, device 8 holds object 9. Tests rely on these keys, so changing one
	// here changes expected values further down.
	void SetUp() override
	{
		// Property rows 50 to 53 take their catalogue key from a SELECT on object type and
		// property type instead of a fixed number. If the catalogue had no such row, the INSERT
		// would add nothing and raise no error, and the lookups by these keys would then fail.
		exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'c', 1, 1), (2, 'd', 2, 0);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (1, 1, 1), (2, 1, 2);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus, name) VALUES (1, 1, 'd1'), (2, 2, 'd2');"
			"INSERT INTO dv_port (id_dv_port, id_dv_device, name, id_dv_port_parent, id_dv_port_set) VALUES "
			"(10, 1, 'first', 10, 10), (11, 1, 'second', 11, 11), (20, 2, 'elsewhere', 20, 20);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (7, 1), (8, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES "
			"(5, 7, 0, 1), (6, 7, 0, 2), (9, 8, 0, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, value) SELECT 50, 5, id_bn_properties_in_object, 'Sensor 5' FROM "
			"bn_properties_in_object WHERE id_bn_object_type=0 AND id_bn_property_type=77;"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, value) SELECT 51, 5, id_bn_properties_in_object, '12.5' FROM "
			"bn_properties_in_object WHERE id_bn_object_type=0 AND id_bn_property_type=85;"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, value) SELECT 52, 6, id_bn_properties_in_object, NULL FROM "
			"bn_properties_in_object WHERE id_bn_object_type=0 AND id_bn_property_type=77;"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, value) SELECT 53, 9, id_bn_properties_in_object, 'Sensor 9' FROM "
			"bn_properties_in_object WHERE id_bn_object_type=0 AND id_bn_property_type=77;"
			"INSERT INTO ap_app (id_ap_app, name) VALUES (10, 'app');"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, structure) "
			"VALUES (100, 10, 100, 1, 4, NULL), (101, 10, 101, 2, NULL, 2)");
		// Key of the catalogue row that joins analog inputs to the present value. It is read from
		// the database because the tests need it as an argument and as an expected result.
		presentValue = count("SELECT id_bn_properties_in_object FROM bn_properties_in_object "
			"WHERE id_bn_object_type=0 AND id_bn_property_type=85");
	}

	// Set at the end of SetUp. GoogleTest builds a new fixture object for each test, so no value
	// carries over from one test to the next.
	int presentValue = 0;
};

// One row of the table-driven test below: a label, the call to make and the integer it must
// return.
struct Lookup
{
	const char* what;
	// Receives the catalogue key as an argument, so the lambdas in the table need no capture;
	// those that don't need the key ignore it.
	std::function<int(int presentValue)> call;
	// The value -2 is a marker for "the catalogue key found in SetUp", which is not known when the
	// table is written. A lookup that really returned -2 could therefore not be expressed here.
	int expected;
};

} // namespace

// A stored 0 and a NULL give the same result, so callers can't tell them apart, while a missing
// row stays distinct. Counting and existence lookups differ: with nothing to find they give 0, not
// -1, as for the units on object type 999.
TEST_F(DatabaseReadsTest, IntegerLookupsGiveTheValueZeroForNullAndMinusOneForNoRow)
{
	// App properties 100 and 101 mirror each other: 100 has a data type and a NULL structure, 101
	// a structure and a NULL data type, so each column is read once with a value and once as NULL.
	// Property 51 is the present value of object 5, so its access, structure and data type must
	// agree with those read directly by catalogue key. Extended property 4 is not inserted by
	// SetUp and comes with the database itself.
	const std::vector<Lookup> lookups{
		{"structure of an app property", [](int) { return Database::getStructureFromAppPropertyID(101); }, 2},
		{"NULL structure", [](int) { return Database::getStructureFromAppPropertyID(100); }, 0},
		{"missing app property", [](int) { return Database::getStructureFromAppPropertyID(999); }, -1},
		{"data type of an app property", [](int) { return Database::getBACnetDataTypeFromAppPropertyID(100); }, REAL_TYPE},
		{"NULL data type", [](int) { return Database::getBACnetDataTypeFromAppPropertyID(101); }, 0},
		{"data type of an extended property", [](int) { return Database::getBACnetDataTypeFromPeripheralXPropertyID(4); }, 7},
		{"structure of an extended property", [](int) { return Database::getStructureFromPeripheralXPropertyID(4); }, 0},
		{"missing extended property", [](int) { return Database::getStructureFromPeripheralXPropertyID(-4); }, -1},
		{"catalogue row of a property", [](int) { return Database::getBACnetPropertyInObjectKeyIDFromBACnetPropertyID(51); }, -2},
		{"object of a property", [](int) { return Database::getBACnetObjectKeyIDFromBACnetPropertyID(51); }, 5},
		{"missing property", [](int) { return Database::getBACnetObjectKeyIDFromBACnetPropertyID(99); }, -1},
		{"access of a property", [](int) { return Database::getOptionalFromBACnetProperty(51); }, 1},
		{"access of a missing property", [](int) { return Database::getOptionalFromBACnetProperty(99); }, -1},
		{"structure of a property", [](int) { return Database::getStructureFromBACnetPropertyID(51); }, 0},
		{"data type of a property", [](int) { return Database::getBACnetDataTypeFromBACnetPropertyID(51); }, REAL_TYPE},
		{"managed internally of a property", [](int) { return Database::getManagedInternallyFromBACnetPropertyID(51); }, 1},
		{"property type of a catalogue row", [](int p) { return Database::getBACnetPropertyType(p); }, PRESENT_VALUE_PROPERTY},
		{"access of a catalogue row", [](int p) { return Database::getOptionalFromBACnetPropertiesInObject(p); }, 1},
		{"data type of a catalogue row", [](int p) { return Database::getBACnetDataTypeFromBACnetPropertyInObjectID(p); }, REAL_TYPE},
		{"structure of a catalogue row", [](int p) { return Database::getStructureFromBACnetPropertyInObjectID(p); }, 0},
		{"missing catalogue row", [](int) { return Database::getBACnetPropertyType(-7); }, -1},
		{"bits of BACnetStatusFlags", [](int) { return Database::getBitStringSize(STATUS_FLAGS_TYPE); }, 4},
		{"bits of a type without definition", [](int) { return Database::getBitStringSize(REAL_TYPE); }, 0},
		{"units on analog inputs", [](int) { return Database::doesUnitsExistOnObjectType(ANALOG_INPUT_TYPE); }, 1},
		{"units on an unknown object type", [](int) { return Database::doesUnitsExistOnObjectType(999); }, 0},
		{"no db_redirect column", [](int) { return Database::getTovakSystemAuthIntSetupSpecialCase(); }, 0}};
	for (const Lookup& lookup : lookups)
	{
		// Swaps the marker for the real key; only the "catalogue row of a property" entry uses it.
		const int expected = lookup.expected == -2 ? presentValue : lookup.expected;
		EXPECT_EQ(lookup.call(presentValue), expected) << lookup.what;
	}
	// Neither a NULL nor a missing row counts as a failure: both are ordinary answers and leave
	// the log empty.
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseReadsTest, TextLookupsAndExistenceTests)
{
	EXPECT_EQ(Database::getBACnetPropertyName(PRESENT_VALUE_PROPERTY), "present-value");
	EXPECT_EQ(Database::getBACnetPropertyName(-1), "");
	// Object 5 has property row 51 for this catalogue key, while object 6 has only a name. The
	// missing row gives the text "0", unlike getBACnetPropertyName, which gives an empty string.
	EXPECT_EQ(Database::getBACnetPropertyId(presentValue, 5), "51");
	EXPECT_EQ(Database::getBACnetPropertyId(presentValue, 6), "0");
	EXPECT_EQ(Database::getSQLiteVersion().substr(0, 2), "3.");

	EXPECT_TRUE(Database::getDoesBACnetPropertyExist(presentValue, 5));
	EXPECT_FALSE(Database::getDoesBACnetPropertyExist(presentValue, 6));
	// The second argument is the key of a BACnet object, not of a device. Object 6 leads to BACnet
	// device 7 and controller 1, which port 11 also reaches through its device and bus; port 20
	// ends at controller 2.
	EXPECT_TRUE(Database::getDoesPortExistUnderBACnetDevice(11, 6));
	EXPECT_FALSE(Database::getDoesPortExistUnderBACnetDevice(20, 6)) << "a port of another controller";
	EXPECT_FALSE(Database::getDoesPortExistUnderBACnetDevice(11, 99));

	EXPECT_TRUE(Database::doesEnumValueExist(POLARITY_TYPE, 1));
	EXPECT_FALSE(Database::doesEnumValueExist(POLARITY_TYPE, 2));
	EXPECT_FALSE(Database::doesEnumValueExist(REAL_TYPE, 0));

	// Asked before and after the link row is inserted, so the earlier negative answer must not
	// stick.
	EXPECT_FALSE(Database::getDoesPeripherialsInterruptPort2ReadExist(10));
	exec("INSERT INTO dv_interrupt (id_dv_interrupt, id_dv_device) VALUES (3, 1);"
		"INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (10, 3)");
	EXPECT_TRUE(Database::getDoesPeripherialsInterruptPort2ReadExist(10));

	// The payload is an output argument that stays untouched when the bus has no row, so a caller
	// has to give it a sensible value first. Once a row exists, its text replaces the old content.
	std::string payload = "kept";
	Database::getPeripherialMBusDiscoverPayload(1, payload);
	EXPECT_EQ(payload, "kept");
	exec("INSERT INTO dv_mbus_discover (id_dv_mbus_discover, id_dv_bus, payload) VALUES (1, 1, '68 0b 0b 68')");
	Database::getPeripherialMBusDiscoverPayload(1, payload);
	EXPECT_EQ(payload, "68 0b 0b 68");
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseReadsTest, SecondMatchingRowIsAFailureThatKeepsTheFirstValue)
{
	// Row 60 repeats the object and catalogue key of row 51, so a lookup by that pair now matches
	// two rows.
	exec("INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
		"id_bn_properties_in_object) VALUES (60, 5, " + std::to_string(presentValue) + ")");
	EXPECT_EQ(Database::getBACnetPropertyId(presentValue, 5), "51");
	EXPECT_TRUE(Database::getDoesBACnetPropertyExist(presentValue, 5));
	// Two calls were made but only one entry is expected: a duplicate is not reported by both the
	// key lookup and the existence test.
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseReadsTest, DroppedTableGivesTheNoRowValueAndOneLogEntry)
{
	exec("DROP TABLE ap_app_property_instance; DROP TABLE ap_app_property");
	// A failed statement returns the same -1 as a missing row, so only the log tells the two
	// apart.
	EXPECT_EQ(Database::getStructureFromAppPropertyID(101), -1);
	const auto logged = failures();
	ASSERT_EQ(logged.size(), 1u);
	// The entry names the source file of the failing read, so moving that function to another file
	// means changing this path as well.
	EXPECT_EQ(logged[0].params[1], "ZT_TovakWeb/src/WS/BACnetWS/Db/DatabaseReads.cpp");
}

TEST_F(DatabaseReadsTest, SettingsRowsAreReadUnderKeyOne)
{
	Web::TkHttp http(false);
	Database::getTovakSystemHTTPSetup(http);
	EXPECT_EQ(http.getPK(), 1);
	EXPECT_EQ(http.vars[Web::TkHttp::_COL_HTTP_PORT].convert<int>(), 8080);
	EXPECT_FALSE(http.vars[Web::TkHttp::_COL_USE_HTTPS].convert<bool>());
	EXPECT_EQ(http.status, 0u);

	Web::TkAuthInt auth(false);
	Database::getTovakSystemAuthIntSetup(auth);
	EXPECT_EQ(auth.vars[Web::TkAuthInt::_COL_USER].convert<std::string>(), ".");
	EXPECT_EQ(auth.vars[Web::TkAuthInt::_COL_SECRET].convert<std::string>(), ".");

	// With the key moved to 7 the settings are still found, and the entity takes over that key.
	// The read therefore must not depend on the row having key 1.
	exec("UPDATE tk_http SET id_tk_http=7, http_port=8282");
	Web::TkHttp moved(false);
	Database::getTovakSystemHTTPSetup(moved);
	EXPECT_EQ(moved.getPK(), 7);
	EXPECT_EQ(moved.vars[Web::TkHttp::_COL_HTTP_PORT].convert<int>(), 8282);
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseReadsTest, SettingsTableWithTwoRowsGivesTheFirstAndALogEntry)
{
	// A second settings row next to the existing one is reported, yet the entity is still filled
	// from the first, whose user is ".".
	exec("INSERT INTO tk_auth_int (id_tk_auth_int, active, user) VALUES (2, 1, 'second')");
	Web::TkAuthInt auth(false);
	Database::getTovakSystemAuthIntSetup(auth);
	EXPECT_EQ(auth.vars[Web::TkAuthInt::_COL_USER].convert<std::string>(), ".");
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseReadsTest, ServiceIsReadByKey)
{
	exec("INSERT INTO tk_service (id_tk_service, name, type, start_cmd) VALUES (4, 'ntp', 2, 'start it')");
	Web::TkService missing(false);
	// A new entity already carries a key of its own. Reading the absent service 5 must leave that
	// key and the empty columns as they were.
	const int temporaryKey = missing.getPK();
	Database::getService(5, missing);
	EXPECT_EQ(missing.getPK(), temporaryKey);
	EXPECT_TRUE(missing.vars[Web::TkService::_COL_NAME].isEmpty());

	Web::TkService row(false);
	// Sets a column before the read, to show that the status is 0 afterwards even for an entity
	// that was already changed.
	row.setVar(Web::TkService::_COL_NAME, std::string("changed"), true);
	Database::getService(4, row);
	EXPECT_EQ(row.getPK(), 4);
	EXPECT_EQ(row.vars[Web::TkService::_COL_START_CMD].convert<std::string>(), "start it");
	EXPECT_EQ(row.status, 0u) << "a read row writes only what is changed afterwards";
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseReadsTest, CatalogueQueriesAppendInTheDatabasesOrder)
{
	// Filled with recognisable values, because an unknown object type must leave the tuple alone,
	// while a match replaces all four elements.
	Database::DataTypeOfProperty dataType{1, "kept", 2, 3};
	Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, 999, dataType);
	EXPECT_EQ(std::get<1>(dataType), "kept");
	Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, ANALOG_INPUT_TYPE, dataType);
	EXPECT_EQ(dataType, Database::DataTypeOfProperty(REAL_TYPE, "Real", 0, REAL_TYPE));

	// The 4711 in front proves that results are appended rather than replacing the content; it is
	// also why one is subtracted from the size below.
	std::vector<unsigned int> propertyTypes{4711};
	Database::getPropertyTypeIDsForObjectType(ANALOG_INPUT_TYPE, propertyTypes);
	EXPECT_EQ(propertyTypes.front(), 4711u);
	EXPECT_EQ(static_cast<int>(propertyTypes.size()) - 1,
		count("SELECT count(*) FROM bn_properties_in_object WHERE id_bn_object_type=0"));
	EXPECT_NE(std::find(propertyTypes.begin(), propertyTypes.end(), static_cast<unsigned int>(OBJECT_NAME_PROPERTY)),
		propertyTypes.end());

	EXPECT_TRUE(Database::getPeripherialsInterruptPortLinks(3).empty());
	exec("INSERT INTO dv_interrupt (id_dv_interrupt, id_dv_device) VALUES (3, 1);"
		"INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (10, 3), (11, 3)");
	// The first field of a link is its position in the result, not the port key: port 10 becomes
	// "1" and port 11 becomes "2". The second round shows that numbering starts again at 1 with
	// each call.
	for (int round = 0; round < 2; ++round)
	{
		const std::vector<Database::PortLink> links = Database::getPeripherialsInterruptPortLinks(3);
		ASSERT_EQ(links.size(), 2u);
		EXPECT_EQ(links[0], Database::PortLink("1", "first", "/peripherals/ports/10"));
		EXPECT_EQ(links[1], Database::PortLink("2", "second", "/peripherals/ports/11"));
	}
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseReadsTest, TheDataTypeOfAPropertyIsKeptUntilTheCatalogueChanges)
{
	// Every property read asks for it, so the answer is kept: a change of the catalogue counts once its writer
	// says so, and another database is never answered from this one's.
	const Database::DataTypeOfProperty seeded(REAL_TYPE, "Real", 0, REAL_TYPE);
	Database::DataTypeOfProperty dataType;
	Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, ANALOG_INPUT_TYPE, dataType);
	ASSERT_EQ(dataType, seeded);
	exec("UPDATE bn_properties_in_object SET tag_structure=7 WHERE id_bn_object_type=0 AND id_bn_property_type=85");
	// Has to follow the write. The update goes straight to the table, and the answer fetched above
	// may still be held until this call.
	Database::catalogueChanged();
	Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, ANALOG_INPUT_TYPE, dataType);
	EXPECT_EQ(std::get<2>(dataType), 7u);

	// The lookups take no session argument and work on the global one, so the pointer is saved
	// before a second database comes into play and put back after that database is gone.
	ZT::Utility::Data::TulDbSession* const ours = ZT::Utility::Data::pDB;
	{
		const ZT::Test::TestDatabase other(true);
		// The other database has the unchanged catalogue, so it must answer 0 for the structure
		// although 7 was just read from the first.
		Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, ANALOG_INPUT_TYPE, dataType);
		EXPECT_EQ(dataType, seeded);
	}
	ZT::Utility::Data::pDB = ours;
	// No catalogueChanged call comes between the switches, so the return to the first database
	// must by itself bring back 7 instead of the other's 0.
	Database::getDataTypeForPropertyTypeID(PRESENT_VALUE_PROPERTY, ANALOG_INPUT_TYPE, dataType);
	EXPECT_EQ(std::get<2>(dataType), 7u);
	EXPECT_TRUE(failures().empty());
}

struct NameFilter
{
	const char* filter;
	// Expected object keys in ascending order, since the test sorts what it gets before comparing.
	std::vector<int> objects;
};

// A filter applies only if it splits at blanks into exactly three words: device-identifier, eq and
// a value. Any other shape is ignored and lists all names. With three words, the last is compared
// as a plain value: "7)OR(1=1" is one word, equals no device key and gives nothing, whereas "7 OR
// 1=1" makes five words and so counts as no filter.
TEST_F(DatabaseReadsTest, ObjectNameFilterIsBoundNeverPastedIntoTheStatement)
{
	// Object 6 is absent even without a filter, because its name is NULL.
	const std::vector<int> all{5, 9};
	const std::vector<NameFilter> filters{
		{"", all},
		{"device-identifier eq 7", {5}},
		{"  device-identifier   eq    8  ", {9}},
		{"device-identifier gt 7", all},
		{"device-identifier eq", all},
		{"object-name eq 7", all},
		{"device-identifier eq 7 extra", all},
		{"device-identifier eq x", {}},
		{"device-identifier eq 7)OR(1=1", {}},
		{"device-identifier eq 7;DELETE/**/FROM/**/bn_device", {}},
		{"device-identifier eq 7'--", {}},
		{"device-identifier eq 7 OR 1=1", all},
		{"device-identifier eq (SELECT/**/8)", {}}};
	for (const NameFilter& filter : filters)
	{
		// Created anew for each filter, as the function appends to the list it is given.
		std::vector<Database::ObjectName> names;
		Database::getAllBACnetObjectNames(names, filter.filter);
		std::vector<int> objects;
		for (const Database::ObjectName& name : names)
			objects.push_back(name.first);
		std::sort(objects.begin(), objects.end());
		EXPECT_EQ(objects, filter.objects) << '"' << filter.filter << '"';
	}
	std::vector<Database::ObjectName> names{{1, "kept"}};
	Database::getAllBACnetObjectNames(names, "device-identifier eq 7");
	EXPECT_EQ(names, (std::vector<Database::ObjectName>{{1, "kept"}, {5, "Sensor 5"}}));
	// Devices 7 and 8 are still there, so the DELETE carried in one of the filters was never
	// executed.
	EXPECT_EQ(count("SELECT count(*) FROM bn_device"), 2);
	EXPECT_TRUE(failures().empty());
}
