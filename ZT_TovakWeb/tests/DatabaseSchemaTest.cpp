// Schema browsing and the generic value writes of the web service's SQL layer: table and column names that
// come from requests reach a statement only when they are found in the program's own lists, and values are
// always bound.

#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;

namespace {

/// A port with two binary inputs, a USB init transfer, and a property of a BACnet object.
class DatabaseSchemaTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		// Rows go in parents first, so each reference names a row that is already there. Ports 12
		// and 13 are their own parent and set. The property starts at port -1, so a later write of
		// 13 shows up as a change.
		exec("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (1, 1, 1);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus) VALUES (1, 1);"
			"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_port_parent, id_dv_port_set) VALUES (12, 1, 12, 12), "
			"(13, 1, 13, 13);"
			"INSERT INTO dv_bi (id_dv_port, bit_nr, active_pulse_state) VALUES (12, 5, 0), (12, 6, 0);"
			"INSERT INTO dv_dev_init (id_dv_dev_init) VALUES (4);"
			"INSERT INTO dv_dev_init_usb (id_dv_dev_init, id_dv_port, w_value) VALUES (4, 12, 1);"
			"INSERT INTO bn_device (id_bn_device) VALUES (1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (5, 1, 0, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, "
			"id_bn_properties_in_object, id_dv_port) VALUES (50, 5, 4, -1)");
	}

	/// Every row of the tables the generic writes may change, as one text.
	std::string snapshot() const
	{
		// For the seeded rows this reads "12,5,0;12,6,0|12,1|-1". In SQL, joining with NULL gives
		// NULL, so an emptied table would blank the whole text; the seeded rows prevent that.
		// Other columns, such as max_debounce_micros, are not covered.
		return value("SELECT (SELECT group_concat(id_dv_port || ',' || bit_nr || ',' || active_pulse_state, ';') FROM dv_bi) "
			"|| '|' || (SELECT group_concat(id_dv_port || ',' || w_value, ';') FROM dv_dev_init_usb) "
			"|| '|' || (SELECT group_concat(id_dv_port, ';') FROM bn_device_object_property)");
	}
};

// One forbidden write: the label printed when it is wrongly accepted, and the call itself, held
// back until the loop runs it.
struct Refusal
{
	const char* what;
	std::function<bool()> write;
};

} // namespace

TEST_F(DatabaseSchemaTest, TablesAreTheConfigurationTablesInNameOrder)
{
	// The entry put in beforehand shows that the names are appended and the caller's list is not
	// cleared.
	std::vector<std::string> tables{"kept"};
	Database::getSQLiteTables(tables);
	EXPECT_EQ(tables.front(), "kept");
	// Sorting is checked from the second entry on, because "kept" stays in front although
	// "bn_device" sorts before it.
	EXPECT_TRUE(std::is_sorted(tables.begin() + 1, tables.end()));
	for (const char* listed : {"bn_device", "dv_bus", "hw_ui", "lg_log", "tk_http"})
		EXPECT_NE(std::find(tables.begin(), tables.end(), listed), tables.end()) << listed;
	// These tables must stay hidden from browsing, among them sqlite_sequence, which SQLite keeps
	// for itself.
	for (const char* unlisted : {"ap_app", "rp_report", "db_revision", "sqlite_sequence"})
		EXPECT_EQ(std::find(tables.begin(), tables.end(), unlisted), tables.end()) << unlisted;
}

TEST_F(DatabaseSchemaTest, ColumnsOfATableAndNothingForANameThatIsNone)
{
	std::vector<Database::ColumnInfo> columns;
	Database::getSQLiteTableInfo(columns, "tk_http");
	// The size is asserted, not just expected, because the lines below index into the list.
	ASSERT_EQ(columns.size(), 8u);
	// The fields follow SQLite's table_info: position from 0, name, type, not-null flag, default
	// as text, place in the primary key. A missing default is a null, not an empty text.
	EXPECT_EQ(columns[0], Database::ColumnInfo(0, "id_tk_http", "INTEGER", 0, Poco::Nullable<std::string>(), 1));
	EXPECT_EQ(columns[2], Database::ColumnInfo(2, "http_port", "INTEGER", 1, std::string("8080"), 0));

	// The names cover an unknown table, stray quotes, appended SQL, an empty name, and
	// sqlite_master, which every SQLite database has but which still yields nothing.
	for (const char* name : {"no_table", "tk_http'", "tk_http); DROP TABLE dv_bi; --", "\"tk_http\"", "",
		"lg_log_controller_def", "sqlite_master"})
	{
		std::vector<Database::ColumnInfo> none;
		Database::getSQLiteTableInfo(none, name);
		EXPECT_TRUE(none.empty()) << name;
	}
	// Both seeded inputs are still there, so the DROP text was never run. An unknown name is
	// answered with an empty list and is not logged.
	EXPECT_EQ(count("SELECT count(*) FROM dv_bi"), 2);
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseSchemaTest, ListedNamesAreWrittenWithTheValueBound)
{
	EXPECT_TRUE(Database::setSomePropertyValue("dv_dev_init_usb", "4", "id_dv_dev_init", "w_value", "258"));
	EXPECT_EQ(value("SELECT w_value FROM dv_dev_init_usb WHERE id_dv_dev_init=4"), "258");
	// The value was handed over as text; SQLite's column affinity turns "258" into an integer when
	// it is stored.
	EXPECT_EQ(value("SELECT typeof(w_value) FROM dv_dev_init_usb"), "integer");
	EXPECT_TRUE(Database::setSomePropertyValue("bn_device_object_property", "50", "id_bn_device_object_property",
		"id_dv_port", "13"));
	EXPECT_EQ(value("SELECT id_dv_port FROM bn_device_object_property"), "13");
	EXPECT_TRUE(Database::setSomePropertyValue("dv_dev_init_usb", "99", "id_dv_dev_init", "w_value", "1"))
		<< "no matching row is no failure";

	// The binary input of port 12 moves from bit 5 to bit 3.
	EXPECT_TRUE(Database::setSomePropertyValue2("dv_bi", {{"id_dv_port", "12"}, {"bit_nr", "5"}}, "bit_nr", "3"));
	// The inner ORDER BY fixes the order in which the numbers are joined.
	EXPECT_EQ(value("SELECT group_concat(bit_nr) FROM (SELECT bit_nr FROM dv_bi ORDER BY bit_nr)"), "3,6");

	const std::string hostile = "1'; DROP TABLE dv_bi; --";
	// The key pairs come in the opposite order to the call before, which must not matter. This
	// finds bit 3 only because the previous write moved the input there.
	EXPECT_TRUE(Database::setSomePropertyValue2("dv_bi", {{"bit_nr", "3"}, {"id_dv_port", "12"}}, "active_pulse_state", hostile));
	// The text is stored unchanged: SQLite keeps a text that is no number even in a numeric
	// column.
	EXPECT_EQ(value("SELECT active_pulse_state FROM dv_bi WHERE bit_nr=3"), hostile);

	// This variant takes no key and writes every row of the table, hence two times 500.
	EXPECT_TRUE(Database::setSomePropertyValue3("dv_bi", "max_debounce_micros", "500"));
	EXPECT_EQ(value("SELECT group_concat(max_debounce_micros) FROM dv_bi"), "500,500");
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseSchemaTest, NamesOutsideTheWriteListAreRefusedAndLogged)
{
	const std::string before = snapshot();
	const std::vector<Refusal> refusals{
		{"table not listed", [] { return Database::setSomePropertyValue("dv_port", "12", "id_dv_port", "name", "x"); }},
		{"table of the other member", [] { return Database::setSomePropertyValue("dv_bi", "12", "id_dv_port", "bit_nr", "1"); }},
		{"column not listed", [] {
			// Table and key column are the ones accepted in the test above, so only the column can
			// cause the refusal.
			return Database::setSomePropertyValue("bn_device_object_property", "50", "id_bn_device_object_property", "value", "1"); }},
		{"empty column from an unknown property", [] {
			return Database::setSomePropertyValue("dv_dev_init_usb", "4", "id_dv_dev_init", "", "1"); }},
		{"key column not listed", [] { return Database::setSomePropertyValue("dv_dev_init_usb", "12", "id_dv_port", "w_value", "1"); }},
		{"column with SQL", [] {
			// Pasted into a statement, this name would set two columns at once.
			return Database::setSomePropertyValue("dv_dev_init_usb", "4", "id_dv_dev_init", "w_value=0,w_index", "1"); }},
		{"table with SQL", [] {
			// Pasted in, this would clear w_value in every row and turn the rest of the statement
			// into a comment.
			return Database::setSomePropertyValue("dv_dev_init_usb SET w_value=0; --", "4", "id_dv_dev_init", "w_value", "1"); }},
		{"key column with SQL", [] {
			// Pasted in, this condition would match every row.
			return Database::setSomePropertyValue("dv_dev_init_usb", "4", "id_dv_dev_init OR 1=1 --", "w_value", "1"); }},
		{"quoted table", [] { return Database::setSomePropertyValue("\"dv_dev_init_usb\"", "4", "id_dv_dev_init", "w_value", "1"); }},
		{"part of the key", [] { return Database::setSomePropertyValue2("dv_bi", {{"id_dv_port", "12"}}, "bit_nr", "1"); }},
		{"repeated key column", [] {
			// Two pairs are as many as the key has columns, but bit_nr is missing, so counting the
			// pairs is not enough.
			return Database::setSomePropertyValue2("dv_bi", {{"id_dv_port", "12"}, {"id_dv_port", "12"}}, "bit_nr", "1"); }},
		{"no key", [] { return Database::setSomePropertyValue2("dv_bi", {}, "bit_nr", "1"); }},
		{"table of the other member", [] {
			// This table is open to setSomePropertyValue only, just as dv_bi is open to
			// setSomePropertyValue2 and not to setSomePropertyValue.
			return Database::setSomePropertyValue2("dv_dev_init_usb", {{"id_dv_dev_init", "4"}}, "w_value", "1"); }},
		{"unlisted table for all rows", [] { return Database::setSomePropertyValue3("dv_port", "name", "x"); }},
		{"unlisted column for all rows", [] { return Database::setSomePropertyValue3("dv_bi", "id_dv_port OR 1", "1"); }}};
	for (const Refusal& refusal : refusals)
		EXPECT_FALSE(refusal.write()) << refusal.what;

	EXPECT_EQ(snapshot(), before);
	const auto logged = failures();
	// Each refusal logs exactly one entry. The assertion also guards the indexing below, where
	// entry 0 belongs to the first refusal, the one for dv_port.
	ASSERT_EQ(logged.size(), refusals.size());
	EXPECT_NE(logged[0].params[0].find("dv_port"), std::string::npos);
	EXPECT_EQ(logged[0].params[1], "ZT_TovakWeb/src/WS/BACnetWS/Db/DatabaseSchema.cpp");
}

TEST_F(DatabaseSchemaTest, ValueLookupsById)
{
	// OR REPLACE makes the insert work whether or not units 62 and 63 exist already. Unit 63 and
	// property instance 2 hold NULL, to tell an empty value from a missing row.
	exec("INSERT OR REPLACE INTO bn_eng_unit (id_bn_eng_unit, name, shortcut) VALUES (62, 'degrees-celsius', '°C'), (63, 'none', NULL);"
		"INSERT INTO ap_app (id_ap_app) VALUES (50);"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app) VALUES (1, 50);"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id) VALUES (1, 50, 1), (2, 50, 2);"
		"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property, value) "
		"VALUES (1, 1, 1, '42'), (2, 1, 2, NULL);"
		"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, value) VALUES (1, 4, '/dev/ttyS1')");
	EXPECT_EQ(Database::getEngUnitShortcut("62"), "°C");
	EXPECT_EQ(Database::getEngUnitShortcut("63"), "");
	EXPECT_EQ(Database::getEngUnitShortcut("255"), "") << "a number the standard leaves unassigned";
	// The id is compared as one value, so the OR in it has no effect and no unit matches.
	EXPECT_EQ(Database::getEngUnitShortcut("62' OR '1'='1"), "");
	EXPECT_EQ(Database::getValueFromAppPropertyInstanceID("1"), "42");
	EXPECT_EQ(Database::getValueFromAppPropertyInstanceID("2"), "");
	// For property values a missing row gives the text "NULL" while a stored NULL gives an empty
	// text. The unit look-up above gives an empty text for both.
	EXPECT_EQ(Database::getValueFromAppPropertyInstanceID("3"), "NULL");
	EXPECT_EQ(Database::getValueFromPeripheralXPropertyValueID("1"), "/dev/ttyS1");
	EXPECT_EQ(Database::getValueFromPeripheralXPropertyValueID("9"), "NULL");

	exec("DROP TABLE dv_x_property_value");
	// A statement that fails gives the same "NULL" as a missing row, so callers cannot tell the
	// two apart.
	EXPECT_EQ(Database::getValueFromPeripheralXPropertyValueID("1"), "NULL");
	EXPECT_TRUE(failures().empty()) << "these two look-ups log nothing";
}
