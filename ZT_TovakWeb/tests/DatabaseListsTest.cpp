// The list reads of the web service's SQL layer on a real database revised from db/dbRevisions.sql: the filter
// option of a request narrows them only through bound values, the report renderer's selections, failures, and
// how rows are bound to entity objects.

#include "support/DatabaseFixture.h"

#include "Entities/BnDeviceMaxActiveRequests.h"
#include "ZT_TovakWeb/Entities/LgLog.h"
#include "Entities/RpReport.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "Entities/TkModule.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvXPropertyValue.h"
#include "ZT_Peripherals/Entity/HW/HwCpu.h"

#include <Poco/Data/AbstractPreparator.h>
#include <Poco/Data/Extraction.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;
namespace Web = ZT::TovakWeb::Entity;
namespace Dv = ZT::Peripherals::Entity;

namespace {

// Keeps the order of the rows, so a comparison of keys checks the sorting as well as the
// selection.
template <class Row>
std::vector<int> keysOf(const std::vector<Row>& rows)
{
	std::vector<int> keys;
	for (const Row& row : rows)
		keys.push_back(row.getPK());
	return keys;
}

struct FilterCase
{
	std::string filter;
	// Keys in the order they must be read; an empty list means that no row may come back.
	std::vector<int> expected;
};

/// Buses of three controllers, extended-property values on a bus, a device and a port, BACnet object properties
/// bound to ports 5 and 6 and unbound, app property instances whose instance and app keys differ, and a report
/// with rows and lookups.
class DatabaseListsTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		// The buses are emptied first so that 1 to 4 are the whole table. For the object
		// properties the CASE ties keys to property types: 77 becomes key 50 on port 5, 79 becomes
		// 51 with no port, and 85 becomes 52 on port 6. App 900 has the instance 950, whose
		// property instance is 960.
		exec("DELETE FROM dv_bus;"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, name) VALUES "
			"(1, 1, 1, 'a'), (2, 1, 3, 'b'), (3, 1, 3, NULL), (4, 1, 7, 'd');"
			"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, id_dv_device, "
			"id_dv_port, value) SELECT 101, id_dv_x_property, 2, NULL, NULL, 'x' FROM dv_x_property LIMIT 1;"
			"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, id_dv_device, "
			"id_dv_port, value) SELECT 102, id_dv_x_property, NULL, 4, NULL, 'y' FROM dv_x_property LIMIT 1;"
			"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, id_dv_device, "
			"id_dv_port, value) SELECT 103, id_dv_x_property, NULL, NULL, 5, 'z' FROM dv_x_property LIMIT 1;"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (7, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) "
			"VALUES (5, 7, 0, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, id_dv_port, value) SELECT CASE id_bn_property_type WHEN 77 THEN 50 WHEN 79 THEN 51 ELSE 52 END, 5, "
			"id_bn_properties_in_object, CASE id_bn_property_type WHEN 77 THEN 5 WHEN 85 THEN 6 ELSE NULL END, 'v' "
			"FROM bn_properties_in_object WHERE id_bn_object_type=0 AND id_bn_property_type IN (77, 85, 79);"
			"INSERT INTO ap_app (id_ap_app, name) VALUES (900, 'app');"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id) VALUES "
			"(901, 900, 901, 1);"
			"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app) VALUES (950, 900);"
			"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, "
			"id_ap_app_property, value) VALUES (960, 950, 901, '1');"
			"INSERT INTO rp_report (id_rp_report, key_identifier, type, name) VALUES "
			"(1, 'plain', 0, 'one'), (2, 'it''s \"odd\" %_', 1, 'two'), (3, 'plain2', 1, 'three');"
			"INSERT INTO rp_report_row (id_rp_report_row, id_rp_report, sort_order) VALUES "
			"(10, 2, 3), (11, 2, 1), (12, 2, 2), (13, 1, 0);"
			"INSERT INTO rp_report_column (id_rp_report_column, id_rp_report, sort_order) VALUES (20, 2, 0), (21, 1, 0);"
			"INSERT INTO rp_report_lookup (id_rp_report_lookup, id_rp_report_row, id_rp_report_column) VALUES "
			"(30, 10, 20), (31, 11, 20), (32, 13, 21)");
	}
};

} // namespace

TEST_F(DatabaseListsTest, BusFilterSelectsOnlyByABoundValueOfItsOwnKey)
{
	// A filter narrows only if it is exactly the known key, a lower-case eq and one word as the
	// value; extra spaces do not matter. Anything else is ignored and all four buses are read, so
	// a filter that was not understood looks the same as none.
	const std::vector<FilterCase> cases{
		{"", {1, 2, 3, 4}},
		{"controller-identifier eq 3", {2, 3}},
		{"   controller-identifier    eq  3   ", {2, 3}},
		{"controller-identifier EQ 3", {1, 2, 3, 4}},
		{"controller-identifier ne 3", {1, 2, 3, 4}},
		{"name eq a", {1, 2, 3, 4}},
		{"controller-identifier eq", {1, 2, 3, 4}},
		{"controller-identifier", {1, 2, 3, 4}},
		{"controller-identifier eq 3 extra", {1, 2, 3, 4}},
		{"controller-identifier eq 3 OR 1=1", {1, 2, 3, 4}},
		// One word of hostile text is a value like any other: compared, never run.
		{"controller-identifier eq 3;DELETE/**/FROM/**/dv_bus", {}},
		{"controller-identifier eq 3'OR'1'='1", {}},
		{"controller-identifier eq 3)--", {}},
	};
	for (const FilterCase& c : cases)
	{
		std::vector<Dv::DvBus> rows;
		Database::getAllPeripherialBuses(rows, c.filter);
		// The last three filters do have the right form. Their value is one odd word equal to no
		// controller key, hence no rows.
		EXPECT_EQ(c.expected, keysOf(rows)) << "filter \"" << c.filter << "\"";
		// The list is handed over without spare capacity.
		EXPECT_EQ(rows.size(), rows.capacity()) << c.filter;
	}
	// The table is counted afterwards, since a DELETE that had been run would not show in the
	// results above.
	EXPECT_EQ(4, count("SELECT count(*) FROM dv_bus"));
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseListsTest, RowsAreCopiesOfThePrototypeFilledFromTheTable)
{
	std::vector<Dv::DvBus> rows;
	Database::getAllPeripherialBuses(rows, "controller-identifier eq 3");
	ASSERT_EQ(2u, rows.size());
	EXPECT_EQ(2, rows[0].getPK());
	EXPECT_EQ("b", rows[0].vars[Dv::DvBus::_COL_NAME].toString());
	// Bus 3 has NULL as its name, which arrives as an empty value and not as an empty text.
	EXPECT_TRUE(rows[1].vars[Dv::DvBus::_COL_NAME].isEmpty());
	// Rows read from the table have a status of 0, unlike a row created as new, which has 1.
	EXPECT_EQ(0u, rows[0].status);
}

TEST_F(DatabaseListsTest, NotEqualTakesNullForTheReferencesOfExtendedValuesAndAValueForPortsOfProperties)
{
	// For these references ne works only with the word null, in upper or lower case, and picks the
	// rows where the reference is set. With a number, or for a key not offered here, the filter is
	// ignored and all three rows come back.
	const std::vector<FilterCase> values{
		{"bus-identifier ne NULL", {101}},
		{"device-identifier ne null", {102}},
		{"port-identifier ne Null", {103}},
		{"bus-identifier ne 5", {101, 102, 103}},
		{"object-identifier ne null", {101, 102, 103}},
		{"port-identifier eq 5", {103}},
	};
	for (const FilterCase& c : values)
	{
		std::vector<Dv::DvXPropertyValue> rows;
		Database::getAllPeripheralXPropertyValues(rows, c.filter);
		EXPECT_EQ(c.expected, keysOf(rows)) << c.filter;
	}

	// Properties come ordered by property type: 77 (port 5), 79 (no port), 85 (port 6).
	const int name = 50;
	const int type = 51;
	const int present = 52;
	// The catalogue key comes from the revised database, so it is looked up and not written as a
	// number.
	const std::string inObjectType = value("SELECT id_bn_properties_in_object FROM bn_device_object_property "
		"WHERE id_bn_device_object_property=" + std::to_string(present));
	// Here ne takes a value. Property 51 has no port and is still missing from the result for "ne
	// 5", because in SQL a comparison with NULL is not true; only 52 on port 6 remains.
	const std::vector<FilterCase> properties{
		{"port-identifier ne 5", {present}},
		{"port-identifier eq 5", {name}},
		{"property-in-object-type-identifier eq " + inObjectType, {present}},
		{"property-identifier eq 79", {type}},
		{"device-object-identifier eq 5", {name, type, present}},
	};
	for (const FilterCase& c : properties)
	{
		std::vector<ZT::BACnet::Entity::BnDeviceObjectProperty> rows;
		Database::getAllBACnetConfigObjectPropties(rows, c.filter);
		EXPECT_EQ(c.expected, keysOf(rows)) << c.filter;
	}
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseListsTest, AppIdentifierSelectsByAppInstance)
{
	std::vector<ZT::Apps::Entity::ApAppPropertyInstance> rows;
	// Despite its name, app-identifier is compared with the key of the app instance: 900, the app
	// itself, finds nothing, and 950 finds the row.
	Database::getAllAppPropertyInstances(rows, "app-identifier eq 900");
	EXPECT_TRUE(rows.empty());
	Database::getAllAppPropertyInstances(rows, "app-identifier eq 950");
	EXPECT_EQ(std::vector<int>{960}, keysOf(rows));
}

TEST_F(DatabaseListsTest, IgnoredFiltersReadEveryRow)
{
	std::vector<Web::TkModule> all;
	Database::getAllModules(all, "");
	// With an empty table both reads would agree whatever the filter did, so there must be at
	// least one module.
	ASSERT_FALSE(all.empty());
	std::vector<Web::TkModule> filtered;
	// The module list takes no filter at all, so this text is never looked at and the result
	// equals the unfiltered read.
	Database::getAllModules(filtered, "id-tk-module eq 1' OR 1=1 --");
	EXPECT_EQ(keysOf(all), keysOf(filtered));
}

TEST_F(DatabaseListsTest, ReportSelectionsBindTheirValueAndAnyOtherSelectionReadsNothing)
{
	// A text value must stand in single quotes, and everything between the outer pair is taken
	// literally: the apostrophe needs no doubling, and % and _ are no wildcards. A number may hold
	// digits only, so "2x" and "-2" are turned down. Unlike the bus filter, a selection that is
	// not recognised reads nothing instead of everything.
	const std::vector<FilterCase> reports{
		{"type eq 1", {2, 3}},
		{"SQL eq id_rp_report eq 2", {2}},
		{"SQL eq key_identifier eq 'plain'", {1}},
		{"SQL eq key_identifier eq 'it's \"odd\" %_'", {2}},
		{"SQL eq key_identifier eq 'plain' OR '1'='1'", {}},
		{"SQL eq key_identifier eq plain", {}},
		{"SQL eq id_rp_report eq 2 OR 1=1", {}},
		{"SQL eq id_rp_report eq 2x", {}},
		{"SQL eq id_rp_report eq -2", {}},
		{"SQL eq name eq 'one'", {}},
		{"SQL eq", {}},
	};
	for (const FilterCase& c : reports)
	{
		std::vector<Web::RpReport> rows;
		Database::getAllReports(rows, c.filter);
		EXPECT_EQ(c.expected, keysOf(rows)) << c.filter;
	}

	std::vector<Web::RpReportRow> rows;
	// Rows 10, 11 and 12 have the sort orders 3, 1 and 2, so they come back as 11, 12, 10 and not
	// by key.
	Database::getAllReportRows(rows, "SQL eq id_rp_report eq 2 order by sort_order");
	EXPECT_EQ((std::vector<int>{11, 12, 10}), keysOf(rows));
	// Only the ordering by sort_order is recognised. With another column the whole selection reads
	// nothing, and the rows from the call before are cleared.
	Database::getAllReportRows(rows, "SQL eq id_rp_report eq 2 order by name");
	EXPECT_TRUE(rows.empty());
	Database::getAllReportRows(rows, "report-identifier eq 1");
	EXPECT_EQ(std::vector<int>{13}, keysOf(rows));

	std::vector<Web::RpReportLookup> lookups;
	// The nested selection is recognised as a fixed form with one value at its end. Report 2 owns
	// rows 10 to 12, of which 10 and 11 have the lookups 30 and 31.
	Database::getAllReportLookups(lookups,
		"SQL eq id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_row WHERE id_rp_report eq 2)");
	EXPECT_EQ((std::vector<int>{30, 31}), keysOf(lookups));
	// A single changed table name inside the brackets is enough for the form not to match, and
	// nothing is read.
	Database::getAllReportLookups(lookups,
		"SQL eq id_rp_report_row IN (SELECT id_rp_report_row FROM rp_report_column WHERE id_rp_report eq 2)");
	EXPECT_TRUE(lookups.empty());
	Database::getAllReportLookups(lookups, "report-column-identifier eq 21");
	EXPECT_EQ(std::vector<int>{32}, keysOf(lookups));
	// Selections that are not recognised are not logged as failures here.
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseListsTest, LogConditionOfTheLogResourceAndTheEmptyConditionThatReadsNothing)
{
	exec("INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def, ts) VALUES "
		"(1000001, 1, 3040, '2026-01-01 10:00:00'), (1000002, 1, 3040, '2026-01-02 10:00:00')");
	// The list starts with one row so that the next call can be told apart: an empty condition
	// returns before touching it, whereas a read would have replaced it.
	std::vector<Web::LgLog> rows(1);
	Database::getLogs(rows, Database::LogQuery{"", {}, 10});
	EXPECT_EQ(1u, rows.size());
	// The placeholders take the values in the order of the list, a number and then a text. Both
	// logs pass the first part, but the second log is too late for the time limit.
	Database::getLogs(rows, Database::LogQuery{"id_lg_log>=? AND ts<?", {1000001, std::string("2026-01-02 00:00:00")}, 10});
	EXPECT_EQ(std::vector<int>{1000001}, keysOf(rows));
	Database::getLogs(rows, Database::LogQuery{"id_lg_log>=?", {1000001}, 1});
	EXPECT_EQ(std::vector<int>{1000001}, keysOf(rows)) << "the cap keeps the first rows by number";
}

TEST_F(DatabaseListsTest, AFailedReadIsLoggedAndLeavesNoRows)
{
	// Without its table the statement cannot be prepared or run, which gives a failure that is the
	// same each time.
	exec("DROP TABLE hw_cpu");
	std::vector<Dv::HW::HwCpu> rows;
	Database::getAllHwCPUs(rows);
	EXPECT_TRUE(rows.empty());

	const std::vector<ZT::Test::LogCapture::Entry> logged = failures();
	ASSERT_EQ(1u, logged.size());
	// An entry carries three parameters: the error text, the source file and the line of the
	// failing read. Their number is asserted first because they are indexed below.
	ASSERT_EQ(3u, logged[0].params.size());
	EXPECT_FALSE(logged[0].params[0].empty());
	EXPECT_EQ("ZT_TovakWeb/src/WS/BACnetWS/Db/DatabaseLists.cpp", logged[0].params[1]);
	EXPECT_GT(std::stoi(logged[0].params[2]), 0);
}

TEST_F(DatabaseListsTest, ColumnFiltersOfTheBACnetListsTakeOnlyColumnsOfTheRowClassWithBoundValues)
{
	struct ColumnCase
	{
		const char* filter;
		// Tells whether the filter was accepted, which the rows alone cannot show: an accepted
		// filter may find nothing, as the second case does with key 0.
		bool read;
		std::vector<int> expected;
	};
	// Object properties join their catalogue row: the row's own columns must be told apart from the
	// catalogue's columns of the same name.
	const ColumnCase cases[] = {
		{"SQL eq id_dv_port eq 5", true, {50}},
		{"SQL eq id_bn_properties_in_object eq 0", true, {}},
		{"SQL  eq id_bn_device_object eq 5 and id_dv_port eq 6", true, {52}},
		{"SQL eq id_bn_device_object eq 5 AND value eq v", true, {50, 51, 52}},
		{"SQL eq value eq v' OR 1=1", false, {}},
		{"SQL eq value eq x or value eq v", false, {}},
		{"SQL eq no_such_column eq 1", false, {}},
		{"SQL eq \"id_dv_port\" eq 5", false, {}},
		{"SQL eq id_dv_port=5 eq 5", false, {}},
		{"SQL eq id_dv_port eq", false, {}},
		{"SQL eq id_dv_port ne 5", false, {}},
		{"SQL eq id_dv_port", true, {50, 51, 52}},
	};
	// Conditions may be joined by "and" in either case but not by "or", each needs a plain column
	// name, eq and a value, and a text value stands without quotes. The last case names a column
	// but gives no comparison, so it is accepted and reads every row.
	for (const ColumnCase& c : cases)
	{
		std::vector<ZT::BACnet::Entity::BnDeviceObjectProperty> rows;
		EXPECT_EQ(c.read, Database::getAllBACnetConfigObjectPropties(rows, c.filter)) << c.filter;
		EXPECT_EQ(c.expected, keysOf(rows)) << c.filter;
		// The reason for a refusal can be asked for without reading; its text is empty exactly
		// when the read itself accepts the filter.
		EXPECT_EQ(c.read, Database::getFilterRefusal(ZT::BACnet::Entity::BnDeviceObjectProperty(false), c.filter).empty())
			<< c.filter;
	}
	// Seven of the twelve cases are refused and there are seven entries, so a refusal is logged
	// once although both the read and the question for its reason meet it.
	EXPECT_EQ(7u, failures().size());

	std::vector<ZT::BACnet::Entity::BnDevice> devices;
	EXPECT_TRUE(Database::getAllBACnetConfigDevices(devices, "SQL eq id_dv_controller eq 1"));
	EXPECT_EQ(std::vector<int>{7}, keysOf(devices));
	// This column belongs to another row class, so it is refused for devices, and the device found
	// before is cleared from the list.
	EXPECT_FALSE(Database::getAllBACnetConfigDevices(devices, "SQL eq id_bn_device_object eq 5"));
	EXPECT_TRUE(devices.empty());
}

TEST_F(DatabaseListsTest, LoRaWANReadsNeedTheOpenSessionAndFailOnAColumnTheTableLacks)
{
	std::vector<Web::TkServiceLoRaWANDevice> devices;
	// No LoRaWAN database is opened in this fixture, so the read has no session: the list stays
	// empty and one failure is logged.
	Database::getAllServiceLoRaWANDevices(devices, "type eq x");
	EXPECT_TRUE(devices.empty());
	ASSERT_EQ(1u, failures().size());
}

// The member opens the LoRaWAN database for each test, in contrast to the closed state tested
// above.
class LoRaWANListsTest: public ZT::Test::DatabaseTest
{
protected:
	ZT::Test::LoRaWANDatabase lorawan;
};

TEST_F(LoRaWANListsTest, TypeFilterSelectsDevicesAndAGatewayFilterOnTypeFails)
{
	// The profile is inserted first, because the devices refer to it.
	lorawan.exec("INSERT INTO profile (id_profile, name) VALUES (1, 'p');"
		"INSERT INTO device (id_device, id_profile, dev_eui, name, type) VALUES "
		"(1, 1, 'a', 'one', 'sensor'), (2, 1, 'b', 'two', 'meter'), (3, 1, 'c', 'three', 'sensor');"
		"INSERT INTO gateway (id_gateway, mac_address) VALUES (1, '00'), (2, '01')");
	std::vector<Web::TkServiceLoRaWANDevice> devices;
	Database::getAllServiceLoRaWANDevices(devices, "type eq sensor");
	EXPECT_EQ((std::vector<int>{1, 3}), keysOf(devices));

	std::vector<Web::TkServiceLoRaWANGateway> gateways;
	Database::getAllServiceLoRaWANGateways(gateways, "");
	EXPECT_EQ((std::vector<int>{1, 2}), keysOf(gateways));
	// The same filter is accepted for gateways too, but their table has no type column, so the
	// statement fails. The two gateways read before are cleared and the failure is logged.
	Database::getAllServiceLoRaWANGateways(gateways, "type eq x");
	EXPECT_TRUE(gateways.empty());
	EXPECT_EQ(1u, failures().size());
}

namespace {

/// Records which positions a type handler announces, and whether each went through the dynamic-value overload.
class RecordingPreparator: public Poco::Data::AbstractPreparator
{
public:
	std::vector<std::pair<std::size_t, bool>> announced;

// The base class declares one pure virtual prepare for each type, and all must be overridden
// before an object can be made. The macro writes them alike, marking each call with false as not
// dynamic.
#define ZT_RECORD_OTHER(T) \
	void prepare(std::size_t pos, const T&) override { announced.emplace_back(pos, false); }
	// Where Poco's 64-bit integer is itself long, separate overloads for long would declare the
	// same function twice, so they are added only if the types differ.
	ZT_RECORD_OTHER(Poco::Int8) ZT_RECORD_OTHER(Poco::UInt8) ZT_RECORD_OTHER(Poco::Int16) ZT_RECORD_OTHER(Poco::UInt16)
	ZT_RECORD_OTHER(Poco::Int32) ZT_RECORD_OTHER(Poco::UInt32) ZT_RECORD_OTHER(Poco::Int64) ZT_RECORD_OTHER(Poco::UInt64)
#ifndef POCO_INT64_IS_LONG
	ZT_RECORD_OTHER(long) ZT_RECORD_OTHER(unsigned long)
#endif
	ZT_RECORD_OTHER(bool) ZT_RECORD_OTHER(float)
	ZT_RECORD_OTHER(double) ZT_RECORD_OTHER(char) ZT_RECORD_OTHER(std::string) ZT_RECORD_OTHER(Poco::Data::BLOB)
	ZT_RECORD_OTHER(Poco::Data::CLOB) ZT_RECORD_OTHER(Poco::DateTime) ZT_RECORD_OTHER(Poco::Data::Date)
	ZT_RECORD_OTHER(Poco::Data::Time) ZT_RECORD_OTHER(Poco::UUID) ZT_RECORD_OTHER(Poco::Any)
#undef ZT_RECORD_OTHER
	void prepare(std::size_t pos, const Poco::Dynamic::Var&) override { announced.emplace_back(pos, true); }
};

} // namespace

TEST(EntityRowBinding, PrepareAnnouncesEveryColumnAsADynamicValueFromTheFirstPosition)
{
	Poco::SharedPtr<RecordingPreparator> recorder(new RecordingPreparator);
	// Both pointers share one recorder: the handler gets it as the base type, while the test keeps
	// the derived one to read what was announced.
	Poco::Data::AbstractPreparator::Ptr preparator(recorder);

	Web::TkServiceLoRaWANGateway gateway(true);
	// One column holds a number and the others do not, so announcing by the type of the current
	// value would give mixed results. Each column must go through the dynamic overload whatever it
	// holds.
	gateway.vars[1] = 42;
	ASSERT_EQ(7u, gateway.vars.size());
	// Starting at position 3, the seven columns must be announced as 3 to 9, which shows that the
	// offset is added and not assumed to be 0.
	Poco::Data::TypeHandler<Web::TkServiceLoRaWANGateway>::prepare(3, gateway, preparator);
	std::vector<std::pair<std::size_t, bool>> expected;
	for (std::size_t i = 0; i < 7; ++i)
		expected.emplace_back(3 + i, true);
	EXPECT_EQ(expected, recorder->announced);

	recorder->announced.clear();
	// The number of announcements follows the values of the row: with none left, nothing is
	// announced and nothing fails.
	gateway.vars.clear();
	Poco::Data::TypeHandler<ZT::Utility::Data::Entity>::prepare(0, gateway, preparator);
	EXPECT_TRUE(recorder->announced.empty());

	// A missing preparator ends in an exception the caller can catch, not in a crash.
	EXPECT_THROW(Poco::Data::TypeHandler<ZT::Utility::Data::Entity>::prepare(0, Web::TkModule(false), nullptr),
		Poco::NullPointerException);
}

TEST(EntityRowBinding, AVectorExtractionReportsTheClassColumnCountBeforeAnyRow)
{
	std::vector<Web::TkServiceLoRaWANGateway> rows;
	const Web::TkServiceLoRaWANGateway prototype(false);
	Poco::Data::Extraction<std::vector<Web::TkServiceLoRaWANGateway>> extraction(rows, prototype);
	// The statement needs the column count before the first row arrives, when the target list is
	// still empty, so it has to come from the class's column names.
	EXPECT_EQ(Web::TkServiceLoRaWANGateway::_colNames.size(), extraction.numOfColumnsHandled());
	EXPECT_EQ(0u, extraction.numOfRowsHandled());
}

TEST_F(DatabaseListsTest, RequestLimitRecordsReadEveryRowWithNullsAsZeroAndEmpty)
{
	// The rows are inserted with the higher device instance first, so the order in the result, 17
	// before 1001, comes from the read and not from the insertion.
	exec("INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES"
		" (1001, 2, 'router'), (17, NULL, NULL)");
	// The list starts with one record; a size of 2 after the read shows that it was replaced and
	// not added to.
	std::vector<Web::BnDeviceMaxActiveRequests> records{Web::BnDeviceMaxActiveRequests()};
	Database::getAllBACnetConfigDeviceMaxActiveRequests(records);
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].props.device_instance, 17);
	// These records have plain fields and no dynamic values, so NULL cannot be told from 0 or from
	// an empty text once it has been read.
	EXPECT_EQ(records[0].props.max_active_requests, 0);
	EXPECT_EQ(records[0].props.comment, "");
	EXPECT_EQ(records[1].props.device_instance, 1001);
	EXPECT_EQ(records[1].props.max_active_requests, 2);
	EXPECT_EQ(records[1].props.comment, "router");
	EXPECT_TRUE(failures().empty());
}
