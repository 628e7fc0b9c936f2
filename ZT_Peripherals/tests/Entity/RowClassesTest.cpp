// Every row class of the peripheral and hardware tables against the real schema revised from db/dbRevisions.sql:
// its column list names the table's columns in their order, its SELECT runs, and a new row is inserted, read back
// by key, changed and deleted through the entity engine.

#include "TestSupport.h"

#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvDevInit.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_Peripherals/Entity/DvPortLink.h"
#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_Peripherals/Entity/DvVendor.h"
#include "ZT_Peripherals/Entity/DvXProperty.h"
#include "ZT_Peripherals/Entity/DvXPropertyInBusTopology.h"
#include "ZT_Peripherals/Entity/DvXPropertyInBusType.h"
#include "ZT_Peripherals/Entity/DvXPropertyValue.h"
#include "ZT_Peripherals/Entity/HW/HwBb.h"
#include "ZT_Peripherals/Entity/HW/HwBbPlugin.h"
#include "ZT_Peripherals/Entity/HW/HwCpu.h"
#include "ZT_Peripherals/Entity/HW/HwUi.h"
#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Poco::Dynamic::Var;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::use;
using Poco::Data::Keywords::useRef;
using ZT::Utility::Data::Entity;
using ZT::Utility::Data::EntityServer;

namespace Rows = ZT::Peripherals::Entity;

namespace {

/// One row class: how to make a row, how to read one through the class's own SELECT, and whether its table
/// can be written through the engine (the two tables keyed by a pair of columns cannot).
struct RowClass
{
	std::string name;
	std::function<std::unique_ptr<Entity>(bool isNew)> make;
	std::function<int(Entity& row, EntityServer& server, ZT::Utility::Data::TulDbSession& session)> read;
	bool writable;
};

void PrintTo(const RowClass& rowClass, std::ostream* out)
{
	*out << rowClass.name;
}

template <class Row>
RowClass rowClass(const std::string& name, bool writable = true)
{
	return {name,
		[](bool isNew) { return std::unique_ptr<Entity>(new Row(isNew)); },
		[](Entity& row, EntityServer& server, ZT::Utility::Data::TulDbSession& session) {
			Poco::Data::Statement select(session);
			select << server.getSelectString(row), into(static_cast<Row&>(row));
			return server.sqlSelectAndExecute(select);
		},
		writable};
}

std::vector<RowClass> allRowClasses()
{
	return {
		rowClass<Rows::DvController>("DvController"),
		rowClass<Rows::DvBus>("DvBus"),
		rowClass<Rows::DvDevice>("DvDevice"),
		rowClass<Rows::DvPort>("DvPort"),
		rowClass<Rows::DvDevInit>("DvDevInit"),
		rowClass<Rows::DvPortLink>("DvPortLink"),
		rowClass<Rows::DvInterrupt>("DvInterrupt"),
		rowClass<Rows::DvVendor>("DvVendor"),
		rowClass<Rows::DvProduct>("DvProduct"),
		rowClass<Rows::DvProperty>("DvProperty"),
		rowClass<Rows::DvXProperty>("DvXProperty"),
		rowClass<Rows::DvXPropertyInBusTopology>("DvXPropertyInBusTopology", false),
		rowClass<Rows::DvXPropertyInBusType>("DvXPropertyInBusType", false),
		rowClass<Rows::DvXPropertyValue>("DvXPropertyValue"),
		rowClass<Rows::DvMBusDiscover>("DvMBusDiscover"),
		rowClass<Rows::DvSensorName>("DvSensorName"),
		rowClass<Rows::BnGwTable>("BnGwTable"),
		rowClass<Rows::HW::HwBb>("HwBb"),
		rowClass<Rows::HW::HwBbPlugin>("HwBbPlugin"),
		rowClass<Rows::HW::HwCpu>("HwCpu"),
		rowClass<Rows::HW::HwUi>("HwUi"),
	};
}

/// The key of the fixture's parent row that a reference column of a new row gets, so that the joins and
/// foreign keys of the schema find it.
const std::map<std::string, int> REFERENCES = {
	{"id_dv_controller", 7},
	{"id_dv_bus", 7},
	{"id_dv_device", 7},
	{"id_dv_port", 7},
	{"id_dv_vendor", 7},
	{"id_dv_product", 7},
	{"id_dv_property", 7},
	{"id_bn_gw", 7},
	{"id_dv_x_property", 105},
	{"id_dv_bus_type", 201},
	{"id_dv_bus_topology", 1},
	{"id_bn_datatype", 2},
	{"id_bn_eng_unit", 62},
};

class RowClassesTest: public ::testing::TestWithParam<RowClass>
{
protected:
	void SetUp() override
	{
		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (7, 'c', 7, 1);"
				"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, enabled) VALUES (7, 1, 201, 7, 1);"
				"INSERT INTO dv_vendor (id_dv_vendor, name) VALUES (7, 'v');"
				"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_dv_bus_type, name) VALUES (7, 7, 201, 'p');"
				"INSERT INTO dv_property (id_dv_property, id_dv_product, name) VALUES (7, 7, 'r');"
				"INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, enabled) VALUES (7, 7, 7, 'd', 1);"
				"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name)"
				" VALUES (7, 7, 7, 7, 7, 'p');"
				"INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus) VALUES (7, 'g', 7);"
				"INSERT OR REPLACE INTO bn_eng_unit (id_bn_eng_unit, name, shortcut) VALUES (62, 'degrees-celsius', 'C')");
	}

	/// The columns of a table in their order, with their declared types.
	std::vector<std::pair<std::string, std::string>> tableColumns(const std::string& table)
	{
		std::vector<std::string> names;
		std::vector<std::string> types;
		Poco::Data::Statement info(db.session());
		info << "SELECT name, type FROM pragma_table_info(?) ORDER BY cid", useRef(table), into(names), into(types);
		info.execute();
		std::vector<std::pair<std::string, std::string>> columns;
		for (std::size_t i = 0; i < names.size(); ++i)
			columns.emplace_back(names[i], types[i]);
		return columns;
	}

	/// A value for the column that no other column of the row holds.
	static Var valueFor(const std::string& name, const std::string& type, unsigned int column)
	{
		const auto reference = REFERENCES.find(name);
		if (reference != REFERENCES.end())
			return Var(reference->second);
		if (type == "TEXT")
			return Var("text " + std::to_string(column));
		if (type == "REAL")
			return Var(0.25 + column);
		if (type == "DATETIME")
			return Var(Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(1700000000 + column) * 1000000));
		return Var(static_cast<int>(1000 + column));
	}

	int readByKey(Entity& row, int key)
	{
		const bool joined = row.sqlFrom() != row.getTableName();
		const std::string condition = (joined ? "a." : "") + row.getColName(0) + "=?";
		EntityServer server(&db.session(), nullptr, &condition);
		server.extraWhereValues.emplace_back(key);
		return GetParam().read(row, server, db.session());
	}

	ZT::Test::TestDatabase db;
};

TEST_P(RowClassesTest, ColumnListIsTheTable)
{
	std::unique_ptr<Entity> row = GetParam().make(false);
	const std::vector<std::pair<std::string, std::string>> columns = tableColumns(row->getTableName());
	ASSERT_FALSE(columns.empty()) << row->getTableName() << " is missing";
	ASSERT_EQ(row->getColNames().size(), row->vars.size());
	if (GetParam().writable)
	{
		EXPECT_EQ("id_" + row->getTableName(), row->getColName(0));
	}

	// The columns of the row's own table are the table's, in its order; the others come from a join.
	std::vector<std::string> own;
	for (unsigned int i = 0; i < row->vars.size(); ++i)
	{
		if (Entity::getStatusBit(row->updateable, Entity::_BIT_NR_COL_START + i))
			own.push_back(row->getColName(i));
	}
	std::vector<std::string> expected;
	for (const auto& column : columns)
		expected.push_back(column.first);
	EXPECT_EQ(expected, own);

	// The SELECT runs on the real schema, joins and computed columns included.
	EXPECT_EQ(0, readByKey(*row, 999));
}

TEST_P(RowClassesTest, NewRowIsInsertedReadChangedAndDeleted)
{
	std::unique_ptr<Entity> probe = GetParam().make(false);
	if (!GetParam().writable)
	{
		// Rows named by two columns are only read: here a seed row of the serial port setting.
		const std::string condition = probe->getColName(0) + "=? AND " + probe->getColName(1) + "=?";
		EntityServer server(&db.session(), nullptr, &condition);
		server.extraWhereValues = {Var(4), Var(REFERENCES.at(probe->getColName(1)))};
		ASSERT_EQ(1, GetParam().read(*probe, server, db.session()));
		EXPECT_EQ(4, probe->getPK());
		EXPECT_EQ("---:-----", probe->getStatus());
		return;
	}

	const std::vector<std::pair<std::string, std::string>> columns = tableColumns(probe->getTableName());
	std::unique_ptr<Entity> row = GetParam().make(true);
	const int temporaryKey = row->getPK();
	ASSERT_LT(temporaryKey, 0);
	// Each column of the table gets a value of its own; the row's index of a column is found by its name.
	std::vector<int> index(columns.size());
	for (unsigned int i = 1; i < columns.size(); ++i)
	{
		index[i] = row->getColIdx(columns[i].first);
		row->setVar(index[i], valueFor(columns[i].first, columns[i].second, i), true);
	}

	EntityServer server(&db.session());
	std::vector<ZT::Utility::Data::DataAutoIncrement> keys;
	ASSERT_EQ(2, server.update(*row, &keys));
	const int key = row->getPK();
	ASSERT_GT(key, 0);
	ASSERT_EQ(1u, keys.size());
	EXPECT_EQ(temporaryKey, keys[0].temporaryKey);
	EXPECT_EQ(key, keys[0].assignedKey);
	EXPECT_EQ(Var(key), row->vars[0]);

	std::unique_ptr<Entity> read = GetParam().make(false);
	ASSERT_EQ(1, readByKey(*read, key));
	EXPECT_EQ(key, read->getPK());
	for (unsigned int i = 1; i < columns.size(); ++i)
		EXPECT_EQ(row->vars[index[i]].toString(), read->vars[index[i]].toString()) << columns[i].first;
	for (unsigned int i = 0; i < read->vars.size(); ++i)
	{
		if (!Entity::getStatusBit(read->updateable, Entity::_BIT_NR_COL_START + i))
		{
			EXPECT_FALSE(read->vars[i].isEmpty()) << "joined column " << read->getColName(i);
		}
	}
	EXPECT_EQ(GetParam().make(false)->getStatus(), read->getStatus()) << "reading marks nothing";

	// The last column of the table changes; an UPDATE writes it by key.
	const std::size_t lastColumn = columns.size() - 1;
	const int last = index[lastColumn];
	const Var changed = columns[lastColumn].second == "TEXT" ? Var(std::string("changed")) : Var(4242);
	read->setVar(last, changed, true);
	EXPECT_EQ(1, server.update(*read));
	std::unique_ptr<Entity> again = GetParam().make(false);
	ASSERT_EQ(1, readByKey(*again, key));
	EXPECT_EQ(changed.toString(), again->vars[static_cast<std::size_t>(last)].toString());

	again->setDeleted(true);
	EXPECT_EQ(3, server.update(*again));
	std::unique_ptr<Entity> gone = GetParam().make(false);
	EXPECT_EQ(0, readByKey(*gone, key));
}

INSTANTIATE_TEST_SUITE_P(AllRowClasses, RowClassesTest, ::testing::ValuesIn(allRowClasses()),
	[](const ::testing::TestParamInfo<RowClass>& info) { return info.param.name; });

TEST(RowClassNames, TextsOfTheNames)
{
	EXPECT_EQ("timout", Rows::Names::TIMEOUT);
	EXPECT_EQ("id_dv_bus", Rows::Names::ID_DV_BUS);
	EXPECT_EQ("dv_x_property_in_bus_type", Rows::Names::DV_X_PROPERTY_IN_BUS_TYPE);
	EXPECT_EQ("id_hw_bb_plugin4", Rows::Names::ID_HW_BB_PLUGIN4);
	EXPECT_EQ(4, Rows::DvPortLink::_COL_BIT_TO);
	EXPECT_EQ(11, Rows::DvController::_COL_CLOUD_SYSTEM);
	EXPECT_EQ(0, Rows::DvMBusDiscover::_COL_ID_MBUS_DISCOVER);
	EXPECT_EQ(12, Rows::DvXProperty::_COL_DATATYPE_NAME);
	EXPECT_EQ(13, Rows::DvXProperty::_COL_ENG_UNIT_NAME);
	EXPECT_EQ(Rows::Names::NAME, Rows::HW::HwCpu(false).getColName(Rows::HW::HwCpu::_COL_NAME));
	EXPECT_EQ(Rows::Names::MEMORY_MB, Rows::HW::HwCpu(false).getColName(Rows::HW::HwCpu::_COL_MEMORY_MB));
}

} // namespace
