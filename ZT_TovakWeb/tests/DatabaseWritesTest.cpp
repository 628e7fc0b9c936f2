// The row writes of the web service's SQL layer on a real database revised from db/dbRevisions.sql: inserts of
// rows with their children and the key pairs they report, updates and deletes by key, the hand-written writes,
// and what a failure leaves behind.

#include "support/DatabaseFixture.h"

#include "Entities/DvBi.h"
#include "Entities/DvDevInitUsb.h"
#include "Entities/RpReport.h"
#include "Entities/RpReportRow.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_Peripherals/Entity/DvVendor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;
using ZT::Utility::Data::DataAutoIncrement;
namespace Dv = ZT::Peripherals::Entity;
namespace Bn = ZT::BACnet::Entity;
namespace Web = ZT::TovakWeb::Entity;

namespace {

// Helpers that build entity trees in memory and the parent rows they need. In these tests an
// entity is constructed with true when it is to be inserted and with false when it carries changes
// for an existing row.
class DatabaseWritesTest: public ZT::Test::DatabaseTest
{
protected:
	/// A new vendor holding products, each holding the properties named.
	static Dv::DvVendor vendor(const std::string& name, const std::vector<std::vector<std::string>>& products)
	{
		Dv::DvVendor row(true);
		row.setVar(Dv::DvVendor::_COL_NAME, name, true);
		// Products are numbered from 1, as in "maker product 1", "maker product 2". The trigger in
		// ChildThatFailsUndoesTheWholeInsert picks its victim by that ending, so the naming must
		// not change on its own.
		int number = 0;
		for (const std::vector<std::string>& properties : products)
		{
			Dv::DvProduct product(true);
			product.setVar(Dv::DvProduct::_COL_NAME, name + " product " + std::to_string(++number), true);
			for (const std::string& propertyName : properties)
			{
				Dv::DvProperty property(true);
				property.setVar(Dv::DvProperty::_COL_NAME, propertyName, true);
				product.addDvProperty(property);
			}
			// The product already has all its properties here, so the vendor receives complete
			// branches.
			row.addProduct(product);
		}
		return row;
	}

	/// A device on a bus of controller 1, to hang ports on.
	int device()
	{
		// Each row names the one before it, and the controller names itself as parent, so the
		// order matters.
		exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'c', 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (1, 1, 1);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus, name) VALUES (1, 1, 'd')");
		return 1;
	}

	// Builds the port without storing it. It always names device 1, so device() must have run
	// before the port is inserted.
	static Dv::DvPort port(int parent, int set)
	{
		Dv::DvPort row(true);
		row.setVar(Dv::DvPort::_COL_ID_DV_DEVICE, 1, true);
		row.setVar(Dv::DvPort::_COL_NAME, std::string("port"), true);
		row.setVar(Dv::DvPort::_COL_ID_DV_PORT_PARENT, parent, true);
		row.setVar(Dv::DvPort::_COL_ID_DV_PORT_SET, set, true);
		return row;
	}
};

} // namespace

TEST_F(DatabaseWritesTest, NestedInsertReportsEveryPairAndLinksChildrenToTheNewKeys)
{
	Dv::DvVendor row = vendor("maker", {{"first"}, {"second"}});
	std::string keyText = "untouched";
	// A pair that is already in the list shows that the insert appends its own pairs behind those
	// of the caller.
	std::vector<DataAutoIncrement> keys{{-99, 99}};
	// Read before the insert, because the insert replaces the key in the row with the assigned
	// one.
	const int temporaryKey = row.getPK();

	ASSERT_TRUE(Database::setPeripherialsVendor(row, keyText, &keys));

	const std::string vendorKey = value("SELECT id_dv_vendor FROM dv_vendor WHERE name='maker'");
	EXPECT_EQ(keyText, vendorKey);
	EXPECT_EQ(std::to_string(row.getPK()), vendorKey);
	EXPECT_EQ(row.status, 0u);
	// One pair of the caller, one for the vendor, two for the products and two for the properties
	// make six.
	ASSERT_EQ(keys.size(), 6u);
	EXPECT_EQ(keys[0].temporaryKey, -99);
	EXPECT_EQ(keys[1].temporaryKey, temporaryKey);
	EXPECT_EQ(std::to_string(keys[1].assignedKey), vendorKey);
	// Each product is followed directly by its property, and each row was stored under its parent's new key.
	for (std::size_t i = 2; i < keys.size(); i += 2)
	{
		// With the step of two, i is 2 and then 4: entries 2 and 4 are products, entries 3 and 5
		// their properties.
		const std::string product = std::to_string(keys[i].assignedKey);
		const std::string property = std::to_string(keys[i + 1].assignedKey);
		EXPECT_EQ(value("SELECT id_dv_vendor FROM dv_product WHERE id_dv_product=" + product), vendorKey);
		EXPECT_EQ(value("SELECT id_dv_product FROM dv_property WHERE id_dv_property=" + property), product);
	}
	EXPECT_EQ(count("SELECT count(*) FROM dv_product"), 2);
	EXPECT_EQ(count("SELECT count(*) FROM dv_property"), 2);
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseWritesTest, InsertWithoutKeyListWritesTheSameRows)
{
	Dv::DvVendor row = vendor("maker", {{"a", "b"}});
	std::string keyText;
	// The key list is optional; without it only the vendor's key is reported, through the text.
	ASSERT_TRUE(Database::setPeripherialsVendor(row, keyText, nullptr));
	EXPECT_EQ(keyText, value("SELECT id_dv_vendor FROM dv_vendor"));
	// The join counts a property only if it hangs on a product of the new vendor, so wrong parent
	// keys would lower the 2.
	EXPECT_EQ(count("SELECT count(*) FROM dv_property p, dv_product d WHERE p.id_dv_product=d.id_dv_product "
		"AND d.id_dv_vendor=" + keyText), 2);
}

TEST_F(DatabaseWritesTest, InsertOfARowWithoutValuesIsRefused)
{
	Web::TkService row(true);
	std::string keyText = "untouched";
	std::vector<DataAutoIncrement> keys;
	// The table may hold rows from the start, so the test compares with this count and not with 0.
	const int seeded = count("SELECT count(*) FROM tk_service");

	// No column was set, so there is nothing to insert. The call fails, leaves both outputs alone
	// and logs one entry naming the table.
	EXPECT_FALSE(Database::setService(row, keyText, &keys));
	EXPECT_EQ(keyText, "untouched");
	EXPECT_TRUE(keys.empty());
	EXPECT_EQ(count("SELECT count(*) FROM tk_service"), seeded);
	const auto logged = failures();
	ASSERT_EQ(logged.size(), 1u);
	EXPECT_NE(logged[0].params[0].find("tk_service"), std::string::npos);
}

TEST_F(DatabaseWritesTest, ChildThatFailsUndoesTheWholeInsert)
{
	// The trigger lets the vendor, the first product and its property through and stops at the
	// second product. Rows have thus been written by then, and the failure has to take them back.
	exec("CREATE TEMP TRIGGER refuse_product BEFORE INSERT ON main.dv_product WHEN NEW.name LIKE '% product 2' "
		"BEGIN SELECT RAISE(ABORT, 'product refused'); END");
	Dv::DvVendor row = vendor("maker", {{"a"}, {"b"}, {"c"}});
	std::string keyText = "untouched";
	std::vector<DataAutoIncrement> keys{{-99, 99}};

	EXPECT_FALSE(Database::setPeripherialsVendor(row, keyText, &keys));

	EXPECT_EQ(keyText, "untouched");
	// The pairs collected before the failure are removed again, since their keys name rows that no
	// longer exist.
	ASSERT_EQ(keys.size(), 1u) << "only the pairs of the caller stay";
	EXPECT_EQ(keys[0].assignedKey, 99);
	EXPECT_EQ(count("SELECT count(*) FROM dv_vendor"), 0);
	EXPECT_EQ(count("SELECT count(*) FROM dv_product"), 0);
	EXPECT_EQ(count("SELECT count(*) FROM dv_property"), 0);
	// The failure happens below the vendor, yet it is logged once and not again on each level.
	EXPECT_EQ(failures().size(), 1u);

	// The savepoint is gone: later writes commit as usual.
	Dv::DvVendor next = vendor("next", {{"a"}});
	// The trigger is still in place but does not match, as the only product here is called "next
	// product 1".
	EXPECT_TRUE(Database::setPeripherialsVendor(next, keyText, nullptr));
	// The count is read from outside the session, so it is 1 only if the insert was really
	// committed.
	EXPECT_EQ(ZT::Test::queryFromOutside(db().path(), "SELECT count(*) FROM dv_property"), "1");
}

TEST_F(DatabaseWritesTest, NestedInsertInsideAnOpenTransactionStaysPartOfIt)
{
	// The number passed to begin is passed again to rollback below.
	db().session().begin(nullptr, 777);
	Dv::DvVendor row = vendor("maker", {{"a"}});
	std::string keyText;
	ASSERT_TRUE(Database::setPeripherialsVendor(row, keyText, nullptr));
	// The nested insert must leave a transaction it did not open as it is: still open, with
	// nothing visible from outside.
	EXPECT_TRUE(db().session().isTransaction());
	EXPECT_EQ(db().queryFromOutside("SELECT count(*) FROM dv_vendor"), "0");
	db().session().rollback(777);
	// Had the insert committed by itself, the rollback would have come too late and the vendor
	// would remain.
	EXPECT_EQ(count("SELECT count(*) FROM dv_vendor"), 0);
}

TEST_F(DatabaseWritesTest, BACnetDeviceWithObjectsIsInsertedWithItsObjects)
{
	Bn::BnDevice device(true);
	device.setVar(Bn::BnDevice::_COL_ID_DV_CONTROLLER, 0, true);
	// Both objects have the same type and differ in their instance number.
	for (int instance : {1, 2})
	{
		Bn::BnDeviceObject object(true);
		object.setVar(Bn::BnDeviceObject::_COL_ID_BN_OBJECT_TYPE, 0, true);
		object.setVar(Bn::BnDeviceObject::_COL_INSTANCE_NR, instance, true);
		device.addObject(object);
	}
	std::string keyText;
	std::vector<DataAutoIncrement> keys;
	ASSERT_TRUE(Database::setBACnetConfigsDevice(device, keyText, &keys));
	// One pair for the device and one for each of its two objects.
	EXPECT_EQ(keys.size(), 3u);
	EXPECT_EQ(count("SELECT count(*) FROM bn_device_object WHERE id_bn_device=" + keyText), 2);
}

TEST_F(DatabaseWritesTest, GroupUuidIsInsertedWithoutKeyReport)
{
	Web::TkAuthGroupUuid row(true);
	row.setVar(Web::TkAuthGroupUuid::_COL_GROUP_UUID, std::string("group-1"), true);
	// This insert takes only the row and reports no key; the group text itself is what the delete
	// below uses to find it.
	EXPECT_TRUE(Database::setAuthGroupUUID(row));
	EXPECT_EQ(value("SELECT group_uuid FROM tk_auth_group_uuid"), "group-1");
	EXPECT_TRUE(Database::deleteAuthGroupUUID("group-1"));
	EXPECT_EQ(count("SELECT count(*) FROM tk_auth_group_uuid"), 0);
}

TEST_F(DatabaseWritesTest, SettingsUpdateAlwaysWritesRowOne)
{
	Web::TkHttp row(false);
	// The row carries key 7 on purpose: the update has to ignore it and write row 1.
	row.setPK(7, false);
	row.setVar(Web::TkHttp::_COL_HTTP_PORT, 8181, true);
	EXPECT_TRUE(Database::updateTovakSystemHTTPSetup(row));
	EXPECT_EQ(value("SELECT http_port FROM tk_http WHERE id_tk_http=1"), "8181");
	EXPECT_EQ(value("SELECT https_port FROM tk_http WHERE id_tk_http=1"), "8443") << "only the changed column";

	exec("DELETE FROM tk_http");
	row.setVar(Web::TkHttp::_COL_HTTP_PORT, 9090, true);
	// With row 1 gone the update matches nothing, yet it returns true, adds no row and logs
	// nothing. updateService, in contrast, returns false for a missing row.
	EXPECT_TRUE(Database::updateTovakSystemHTTPSetup(row));
	EXPECT_EQ(count("SELECT count(*) FROM tk_http"), 0);
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseWritesTest, UpdateAndDeleteOfAMissingKeyChangeNothingAndSayThatNoRowWasThere)
{
	exec("INSERT INTO tk_service (id_tk_service, name) VALUES (3, 'kept')");
	Web::TkService row(false);
	row.setVar(Web::TkService::_COL_NAME, std::string("changed"), true);
	// The key passed as argument picks the row to write. Key 4 is missing, so the row with key 3
	// must keep its name.
	EXPECT_FALSE(Database::updateService(row, 4));
	EXPECT_TRUE(Database::takeNoSuchRow());
	// Taking the mark clears it, so a later call cannot mistake it for its own result.
	EXPECT_FALSE(Database::takeNoSuchRow()) << "the mark is taken once";
	EXPECT_FALSE(Database::deleteService(4));
	EXPECT_TRUE(Database::takeNoSuchRow());
	EXPECT_FALSE(Database::deleteReport(12345));
	EXPECT_TRUE(Database::takeNoSuchRow());
	EXPECT_EQ(value("SELECT name FROM tk_service WHERE id_tk_service=3"), "kept");
	EXPECT_TRUE(Database::deleteService(3));
	// A delete that found its row leaves no mark behind.
	EXPECT_FALSE(Database::takeNoSuchRow());
}

TEST_F(DatabaseWritesTest, DeletingAReportTakesItsRowsAlong)
{
	// One row in each of the four tables. The lookup names row 1 and column 1, which relies on
	// both tables being empty before, so that the first assigned key is 1.
	exec("INSERT INTO rp_report (id_rp_report, name) VALUES (1, 'r');"
		"INSERT INTO rp_report_row (id_rp_report, sort_order) VALUES (1, 1);"
		"INSERT INTO rp_report_column (id_rp_report, sort_order) VALUES (1, 1);"
		"INSERT INTO rp_report_lookup (id_rp_report_row, id_rp_report_column) VALUES (1, 1)");
	EXPECT_TRUE(Database::deleteReport(1));
	// The lookup does not name the report itself, only its row and column, so it has to go along
	// with them.
	EXPECT_EQ(count("SELECT (SELECT count(*) FROM rp_report_row) + (SELECT count(*) FROM rp_report_column) + "
		"(SELECT count(*) FROM rp_report_lookup)"), 0);
}

TEST_F(DatabaseWritesTest, ADeleteNeverLeavesARowNamingARowThatIsGone)
{
	// Every reference of the schema to a table whose rows the service deletes: a row named by another is kept
	// with the reference named in the refusal, unless the schema cascades the delete to the row that names it.
	struct Deleter
	{
		const char* table;
		// The common form of the deletes: one integer key in, true if the row was deleted.
		bool (*remove)(int);
	};
	// References to a table that is not in this list are skipped without a message, so a new
	// delete function by integer key has to be added here to be checked.
	const Deleter deleters[] = {
		{"dv_vendor", Database::deletePeripherialsVendor}, {"dv_product", Database::deletePeripherialsProduct},
		{"dv_property", Database::deletePeripherialsProductProperty},
		{"dv_controller", Database::deletePeripherialsController}, {"dv_bus", Database::deletePeripherialsBus},
		{"dv_mbus_discover", Database::deletePeripherialsMBusDiscover}, {"dv_device", Database::deletePeripherialsDevice},
		{"dv_interrupt", Database::deletePeripherialsInterrupt}, {"dv_port", Database::deletePeripherialsPort},
		{"dv_dev_init", Database::deletePeripherialsInit}, {"dv_port_link", Database::deletePeripherialsPortLink},
		{"dv_x_property_value", Database::deletePeripheralXPropertyValue}, {"bn_device", Database::deleteBACnetConfigsDevice},
		{"bn_gw", Database::deleteBACnetConfigsGateway}, {"bn_gw_table", Database::deleteBACnetConfigsGatewayTable},
		{"bn_device_object", Database::deleteBACnetConfigsObject},
		{"bn_device_object_property", Database::deleteBACnetConfigsObjectProperty},
		{"ap_app_instance", Database::deleteAppInstance}, {"ap_app_property_instance", Database::deleteAppPropertyInstance},
		{"ap_watchdog", Database::deleteAppWatchdog}, {"ap_watchdog_shutdown_method", Database::deleteAppWatchdogMethod},
		{"tk_startup_module", Database::deleteModule}, {"tk_service", Database::deleteService},
		{"rp_report", Database::deleteReport}, {"rp_report_row", Database::deleteReportRow},
		{"rp_report_column", Database::deleteReportColumn}, {"rp_report_lookup", Database::deleteReportLookup},
	};
	// A row of the table with the given columns set and every other column that takes no NULL and has no
	// default at 0 or the empty text.
	const auto insert = [&](const std::string& table, const std::map<std::string, int>& set)
	{
		// Five parallel lists filled by the query, with one entry per column at the same index.
		std::vector<std::string> names;
		std::vector<std::string> types;
		std::vector<int> notNull;
		std::vector<std::string> defaults;
		std::vector<int> keys;
		Poco::Data::Statement info(db().session());
		info << "SELECT name, upper(type), \"notnull\", ifnull(dflt_value, ''), pk FROM pragma_table_info(?)",
			Poco::Data::Keywords::useRef(table), Poco::Data::Keywords::into(names), Poco::Data::Keywords::into(types),
			Poco::Data::Keywords::into(notNull), Poco::Data::Keywords::into(defaults), Poco::Data::Keywords::into(keys);
		info.execute();
		// A single INTEGER PRIMARY KEY takes the next key by itself; a key of several columns is given.
		const bool rowidKey = std::count_if(keys.begin(), keys.end(), [](int k) { return k > 0; }) == 1;
		std::string columns;
		std::string values;
		// For dv_vendor with id_dv_vendor set to 42, that column gets "42". Another NOT NULL
		// column without default gets 0 if its type contains INT, otherwise the empty text. The
		// remaining columns are left out and take their default, NULL or the next key.
		for (std::size_t i = 0; i < names.size(); ++i)
		{
			const auto given = set.find(names[i]);
			std::string value;
			if (given != set.end())
				value = std::to_string(given->second);
			else if (notNull[i] && defaults[i].empty() && !(rowidKey && keys[i] && types[i] == "INTEGER"))
				value = types[i].find("INT") != std::string::npos ? "0" : "''";
			else
				continue;
			// Column names are quoted, so one that is also an SQL keyword still works.
			columns += (columns.empty() ? "\"" : ", \"") + names[i] + "\"";
			values += (values.empty() ? "" : ", ") + value;
		}
		exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")");
	};
	// Raised before each use, so the first key is 900001. Every round has its own key, and none
	// meets the extra controller at 899999.
	int key = 900000;
	int refused = 0;
	int cascaded = 0;
	// A controller of its own beside the ones below, so that none of them is the last (which is refused for that).
	exec("PRAGMA foreign_keys=OFF");
	insert("dv_controller", {{"id_dv_controller", 899999}});
	db().session().commit(0, 0, true);
	exec("PRAGMA foreign_keys=ON");
	for (const Database::SchemaReference& reference : Database::getSchemaReferences())
	{
		const auto deleter = std::find_if(std::begin(deleters), std::end(deleters),
			[&](const Deleter& d) { return reference.target == d.table; });
		// The schema also refers to tables that have no delete function in the list; those are not
		// part of this test.
		if (deleter == std::end(deleters))
			continue;
		SCOPED_TRACE(reference.table + "." + reference.column + " -> " + reference.target);
		++key;
		// Relies on the naming of the schema, where the key column is "id_" followed by the table
		// name, as in id_dv_port.
		const std::string targetKey = "id_" + reference.target;
		// The pragma takes effect only outside a transaction: what the session holds open is committed first.
		db().session().commit(0, 0, true);
		exec("PRAGMA foreign_keys=OFF");
		// The rows are filled with zeros that may name nothing, so they can only be stored while
		// foreign keys are off. For a table that refers to itself this makes two rows, the second
		// naming the first.
		insert(reference.target, {{targetKey, key}});
		insert(reference.table, {{reference.column, key}});
		db().session().commit(0, 0, true);
		exec("PRAGMA foreign_keys=ON");
		// Asks the schema itself whether this reference cascades, so the expected outcome follows
		// the schema and is not kept in a second list. The words from and table are quoted as SQL
		// keywords.
		const bool cascades = count("SELECT count(*) FROM pragma_foreign_key_list('" + reference.table + "') WHERE \"from\" = '"
			+ reference.column + "' AND \"table\" = '" + reference.target + "' AND on_delete = 'CASCADE'") > 0;
		const bool deleted = deleter->remove(key);
		// Taken right after the delete, so the text belongs to this round.
		const std::string refusal = Database::takeDeleteRefusal();
		const int left = count("SELECT count(*) FROM " + reference.target + " WHERE " + targetKey + " = " + std::to_string(key));
		const int naming = count("SELECT count(*) FROM " + reference.table + " WHERE " + reference.column + " = "
			+ std::to_string(key));
		// A reference of a table to itself is expected to be refused even if the schema says
		// CASCADE, so such a delete does not take a whole tree along.
		if (cascades && reference.table != reference.target)
		{
			++cascaded;
			EXPECT_TRUE(deleted) << refusal;
			EXPECT_EQ(left, 0);
			EXPECT_EQ(naming, 0) << "the delete cascades to the row that names it";
		}
		else
		{
			++refused;
			EXPECT_FALSE(deleted);
			EXPECT_EQ(left, 1) << "the named row is kept";
			EXPECT_GE(naming, 1);
			// The refusal has to name the reference as table.column, which tells the user what to
			// remove first.
			EXPECT_NE(refusal.find(reference.table + "." + reference.column), std::string::npos) << refusal;
		}
		db().session().commit(0, 0, true);
		// With foreign keys off, both rows can be removed whatever the outcome was, so no leftover
		// can name a row of a later round.
		exec("PRAGMA foreign_keys=OFF; DELETE FROM " + reference.table + " WHERE " + reference.column + " = " + std::to_string(key)
			+ "; DELETE FROM " + reference.target + " WHERE " + targetKey + " = " + std::to_string(key) + "; PRAGMA foreign_keys=ON");
	}
	// Guards against a loop that passes because it checked nothing, for example if the list of
	// references came back empty.
	EXPECT_GT(refused, 5) << "references checked";
	EXPECT_GT(cascaded, 5) << "cascades checked";
	// Once nothing names it, the row goes.
	insert("dv_vendor", {{"id_dv_vendor", 42}});
	EXPECT_TRUE(Database::deletePeripherialsVendor(42));
	// A delete that succeeds leaves no refusal text behind.
	EXPECT_EQ(Database::takeDeleteRefusal(), "");
}

TEST_F(DatabaseWritesTest, ConstraintViolationGivesFalseAndOneLogEntry)
{
	Web::RpReportRow row(true);
	// No report 42 was inserted, so the foreign key rejects the row.
	row.setVar(Web::RpReportRow::_COL_ID_RP_REPORT, 42, true);
	std::string keyText = "untouched";
	EXPECT_FALSE(Database::setReportRow(row, keyText, nullptr));
	EXPECT_EQ(keyText, "untouched");

	const auto logged = failures();
	ASSERT_EQ(logged.size(), 1u);
	// The three parameters are read by index below: a text that is not empty, the path of the
	// source, and a number above 0.
	ASSERT_EQ(logged[0].params.size(), 3u);
	EXPECT_FALSE(logged[0].params[0].empty());
	EXPECT_EQ(logged[0].params[1], "ZT_TovakWeb/src/WS/BACnetWS/Db/DatabaseWrites.cpp");
	EXPECT_GT(std::stoi(logged[0].params[2]), 0);
}

TEST_F(DatabaseWritesTest, DroppedTableGivesFalseAndExactlyOneLogEntry)
{
	// Dropped from the child upwards: lookups name rows and columns, and those name the report.
	exec("DROP TABLE rp_report_lookup; DROP TABLE rp_report_row; DROP TABLE rp_report_column; DROP TABLE rp_report");
	Web::RpReport row(true);
	row.setVar(Web::RpReport::_COL_NAME, std::string("r"), true);
	std::string keyText;
	EXPECT_FALSE(Database::setReport(row, keyText, nullptr));
	EXPECT_FALSE(Database::deleteReport(1));
	// One entry for the insert and one for the delete; neither call logs the same failure twice.
	EXPECT_EQ(failures().size(), 2u);
}

// Ports: an unset parent or set (0 or below -1) becomes the port's own key; -1 and real keys stay.
struct PortCase
{
	// Values handed to the insert, followed by what is expected: true means the port's own key is
	// stored, false means the given value stays.
	int parent;
	int set;
	bool ownParent;
	bool ownSet;
};

class PortFixUps: public DatabaseWritesTest, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P(PortFixUps, UnsetReferencesBecomeTheOwnKey)
{
	const PortCase& c = GetParam();
	// The port names device 1, which has to exist first.
	device();
	Dv::DvPort row = port(c.parent, c.set);
	std::string keyText;
	std::vector<DataAutoIncrement> keys;
	ASSERT_TRUE(Database::setPeripherialsPort(row, keyText, &keys));

	// The key is only known after the insert, so an own reference needs a second write to the same
	// row. It still gives a single pair.
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keyText, std::to_string(keys[0].assignedKey));
	EXPECT_EQ(value("SELECT id_dv_port_parent FROM dv_port WHERE id_dv_port=" + keyText),
		c.ownParent ? keyText : std::to_string(c.parent));
	EXPECT_EQ(value("SELECT id_dv_port_set FROM dv_port WHERE id_dv_port=" + keyText),
		c.ownSet ? keyText : std::to_string(c.set));
}

// The values sit on both sides of the limit: 0 and -5 are replaced, -1 is kept. The 7 is stored as
// given, although the test inserts no such port.
INSTANTIATE_TEST_SUITE_P(Ports, PortFixUps, ::testing::Values(
	PortCase{0, 0, true, true},
	PortCase{-1, 0, false, true},
	PortCase{-5, -1, true, false},
	PortCase{7, 0, false, true}));

TEST_F(DatabaseWritesTest, PortWhoseFixUpFailsIsNotKept)
{
	device();
	// The insert itself passes, and only the later update that sets the port's own key as its set
	// is stopped. So the test fails if the two writes are not undone together.
	exec("CREATE TEMP TRIGGER refuse_own_set BEFORE UPDATE OF id_dv_port_set ON main.dv_port "
		"WHEN NEW.id_dv_port_set = NEW.id_dv_port BEGIN SELECT RAISE(ABORT, 'set refused'); END");
	Dv::DvPort row = port(0, 0);
	std::string keyText = "untouched";
	std::vector<DataAutoIncrement> keys;
	EXPECT_FALSE(Database::setPeripherialsPort(row, keyText, &keys));
	EXPECT_EQ(keyText, "untouched");
	// The pair of the first write must not stay in the list, since that port is gone again.
	EXPECT_TRUE(keys.empty());
	EXPECT_EQ(count("SELECT count(*) FROM dv_port"), 0);
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseWritesTest, ControllerWithoutParentBecomesItsOwnParent)
{
	// Unlike ports, controllers have no special negative value here: a parent above 0 is kept, and
	// the tested 0 and -3 become the own key.
	for (int parent : {-3, 0, 4})
	{
		Dv::DvController row(true);
		row.setVar(Dv::DvController::_COL_NAME, std::string("controller"), true);
		row.setVar(Dv::DvController::_COL_ID_PARENT, parent, true);
		std::string keyText;
		std::vector<DataAutoIncrement> keys;
		ASSERT_TRUE(Database::setPeripherialsController(row, keyText, &keys));
		EXPECT_EQ(keys.size(), 1u);
		EXPECT_EQ(value("SELECT id_parent FROM dv_controller WHERE id_dv_controller=" + keyText),
			parent > 0 ? std::to_string(parent) : keyText) << parent;
	}
}

TEST_F(DatabaseWritesTest, ControllerWhoseSecondWriteFailsIsReportedAndNotKept)
{
	// Only the second write is stopped, the one that enters the controller's own key as parent.
	// The parent -3 is what makes that write necessary.
	exec("CREATE TEMP TRIGGER refuse_own_parent BEFORE UPDATE OF id_parent ON main.dv_controller "
		"WHEN NEW.id_parent = NEW.id_dv_controller BEGIN SELECT RAISE(ABORT, 'parent refused'); END");
	Dv::DvController row(true);
	row.setVar(Dv::DvController::_COL_ID_PARENT, -3, true);
	std::string keyText = "untouched";
	EXPECT_FALSE(Database::setPeripherialsController(row, keyText, nullptr));
	EXPECT_EQ(keyText, "untouched");
	EXPECT_EQ(count("SELECT count(*) FROM dv_controller"), 0);
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseWritesTest, SensorNamesAreFoundByTheirKeyText)
{
	// The doubled quote is SQL for a single one, so the stored key is a'b. The calls below pass it
	// undoubled.
	exec("INSERT INTO dv_sensor_name (key, name) VALUES ('a''b', 'old'), ('other', 'kept')");
	Dv::DvSensorName row(false);
	row.setVar(Dv::DvSensorName::_COL_NAME, std::string("new"), true);
	EXPECT_TRUE(Database::updatePeripherialsSensorName(row, "a'b"));
	EXPECT_EQ(value("SELECT name FROM dv_sensor_name WHERE key='a''b'"), "new");
	// An update of a missing key fails, while the deletes below return true even when they match
	// nothing.
	EXPECT_FALSE(Database::updatePeripherialsSensorName(row, "missing")) << "no row to write over";

	// Pasted between quotes, this text would make the condition true for every row; as a bound
	// value it is just a key that nobody has.
	EXPECT_TRUE(Database::deleteSensorName("' OR ''='"));
	EXPECT_TRUE(Database::deleteSensorName("missing"));
	EXPECT_EQ(count("SELECT count(*) FROM dv_sensor_name"), 2);
	EXPECT_TRUE(Database::deleteSensorName("a'b"));
	EXPECT_EQ(value("SELECT group_concat(key) FROM dv_sensor_name"), "other");
	// Of the calls above only the update of the missing key returns false, and one entry is
	// expected in all.
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseWritesTest, FixedStatementsWriteTheirTables)
{
	device();
	// Two inputs on the same port, so that a delete using only the port would remove one too many.
	exec("INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_port_parent, id_dv_port_set) VALUES (12, 1, 12, 12);"
		"INSERT INTO dv_interrupt (id_dv_interrupt, id_dv_device) VALUES (3, 1);"
		"INSERT INTO dv_bi (id_dv_port, bit_nr) VALUES (12, 5), (12, 6);"
		"INSERT INTO dv_dev_init (id_dv_dev_init) VALUES (4);"
		"INSERT INTO dv_dev_init_usb (id_dv_dev_init, id_dv_port) VALUES (4, 12)");

	EXPECT_TRUE(Database::setPeripherialsInterruptPort2Read(12, 3));
	EXPECT_EQ(count("SELECT count(*) FROM dv_interrupt_port_to_read WHERE id_dv_port=12 AND id_dv_interrupt=3"), 1);
	// The second insert of the same pair is rejected, and it accounts for the one log entry
	// expected at the end.
	EXPECT_FALSE(Database::setPeripherialsInterruptPort2Read(12, 3)) << "the pair exists";
	EXPECT_TRUE(Database::deletePeripherialsInterruptPort2Read(12, 3));
	EXPECT_EQ(count("SELECT count(*) FROM dv_interrupt_port_to_read"), 0);

	EXPECT_TRUE(Database::deletePeripherialsBinaryInput(12, 5));
	EXPECT_EQ(value("SELECT group_concat(bit_nr) FROM dv_bi"), "6");
	EXPECT_TRUE(Database::deletePeripherialsInitUsb(4));
	EXPECT_EQ(count("SELECT count(*) FROM dv_dev_init_usb"), 0);
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseWritesTest, RecordsAndRowsAreWrittenOnlyOverRowsThatAreThere)
{
	device();
	exec("INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_port_parent, id_dv_port_set) VALUES (12, 1, 12, 12);"
		"INSERT INTO dv_dev_init (id_dv_dev_init) VALUES (4), (5);"
		"INSERT INTO dv_interrupt (id_dv_interrupt, id_dv_device) VALUES (3, 1), (6, 1);"
		"INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (12, 3)");

	// A binary input moved to another bit by its update; the old pair names nothing then.
	Web::DvBi input;
	// In order: port, bit, active pulse state, longest debounce time and shortest pulse length in
	// microseconds.
	input.props = {12, 5, 1, 500, 20};
	EXPECT_TRUE(Database::setPeripherialsBinaryInput(input));
	input.props.bit_nr = 7;
	input.props.max_debounce_micros = 600;
	// The last two arguments are the old port and bit that find the row; the record holds the new
	// ones. This way 12,5 becomes 12,7, and the same call repeated finds nothing.
	EXPECT_TRUE(Database::updatePeripherialsBinaryInput(input, 12, 5));
	EXPECT_FALSE(Database::updatePeripherialsBinaryInput(input, 12, 5));
	EXPECT_EQ(value("SELECT id_dv_port || ',' || bit_nr || ':' || active_pulse_state || ':' || max_debounce_micros || ':'"
		" || min_pulse_length_micros FROM dv_bi"), "12,7:1:600:20");

	// One USB transfer per initialisation step.
	Web::DvDevInitUsb transfer;
	// In order: initialisation step, port, bm_request_type, b_request, w_value and w_index. Only
	// w_value changes later, from 2 to 9, which gives "4:12:64:1:9:3".
	transfer.props = {4, 12, 64, 1, 2, 3};
	EXPECT_TRUE(Database::setPeripherialsInitUsb(transfer));
	// Step 4 already has its transfer, so the second insert is rejected by the database. This is
	// the one failure that gets logged.
	EXPECT_FALSE(Database::setPeripherialsInitUsb(transfer));
	transfer.props.w_value = 9;
	EXPECT_TRUE(Database::updatePeripherialsInitUsb(transfer, 4));
	// Step 5 exists but has no transfer, and the update must not create one.
	EXPECT_FALSE(Database::updatePeripherialsInitUsb(transfer, 5));
	EXPECT_EQ(value("SELECT group_concat(id_dv_dev_init || ':' || id_dv_port || ':' || bm_request_type || ':' || b_request"
		" || ':' || w_value || ':' || w_index) FROM dv_dev_init_usb"), "4:12:64:1:9:3");

	EXPECT_TRUE(Database::getDoesPeripherialsInterruptPort2ReadExist(12, 3));
	// Interrupt 6 exists but is not paired with port 12, so the check has to look at the pair and
	// not at the interrupt alone.
	EXPECT_FALSE(Database::getDoesPeripherialsInterruptPort2ReadExist(12, 6));

	Dv::DvPort renamed(false);
	renamed.setVar(Dv::DvPort::_COL_NAME, std::string("renamed"), true);
	EXPECT_TRUE(Database::updatePeripherialsPort(renamed, 12));
	Dv::DvPort missing(false);
	missing.setVar(Dv::DvPort::_COL_NAME, std::string("nowhere"), true);
	EXPECT_FALSE(Database::updatePeripherialsPort(missing, 99)) << "a key that no row has is no write";
	EXPECT_EQ(value("SELECT group_concat(name) FROM dv_port"), "renamed");
	// A key that no row has is the client's error, answered "not found": no failure of the database is logged.
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseWritesTest, DefaultPropertiesAreTheRequiredOnesOfTheObjectType)
{
	exec("INSERT INTO bn_device (id_bn_device) VALUES (1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (5, 1, 0, 1)");
	EXPECT_TRUE(Database::setBACnetConfigsObjectPropertiesDefault(5, 0));
	const int required = count("SELECT count(*) FROM bn_properties_in_object WHERE id_bn_object_type=0 AND optional<4");
	// Without this the comparison below could pass with 0 on both sides.
	EXPECT_GT(required, 0);
	// Each default property starts with port -1, and the count matches the properties of type 0
	// whose optional value is below 4.
	EXPECT_EQ(count("SELECT count(*) FROM bn_device_object_property WHERE id_bn_device_object=5 AND id_dv_port=-1"), required);

	// A type without properties is no failure: the call succeeds and adds no rows.
	EXPECT_TRUE(Database::setBACnetConfigsObjectPropertiesDefault(5, 99999));
	EXPECT_EQ(count("SELECT count(*) FROM bn_device_object_property"), required);
}

TEST_F(DatabaseWritesTest, RequestLimitIsDeletedByDeviceInstance)
{
	// The table of the BACnet client's request limits, as far as these statements use it.
	exec("CREATE TABLE IF NOT EXISTS bn_device_max_active_requests (device_instance INTEGER PRIMARY KEY, "
		"max_active_requests INTEGER, comment TEXT);"
		"INSERT INTO bn_device_max_active_requests VALUES (100, 2, 'a'), (101, 3, 'b')");
	EXPECT_TRUE(Database::deleteBACnetConfigsDeviceMaxActiveRequests(100));
	// The second delete finds nothing and still returns true, so repeating the request does no
	// harm.
	EXPECT_TRUE(Database::deleteBACnetConfigsDeviceMaxActiveRequests(100));
	EXPECT_EQ(value("SELECT group_concat(device_instance) FROM bn_device_max_active_requests"), "101");
}
