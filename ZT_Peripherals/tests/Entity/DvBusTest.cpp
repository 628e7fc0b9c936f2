// The bus row on a real database revised from db/dbRevisions.sql: read by key through the entity engine, written
// as a new row, and the bus kinds of the seed.

#include "TestSupport.h"

#include "ZT_Peripherals/Entity/DvBus.h"
#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <string>

using Poco::Data::Keywords::into;
using ZT::Peripherals::Entity::DvBus;
using ZT::Peripherals::Entity::Names;
using ZT::Utility::Data::EntityServer;

namespace {

// Checks one DvBus row against a database through EntityServer. The read helper builds the SELECT
// with a key condition, runs it and keeps its text in the fixture, so that a test can compare both
// the row and the statement. The insert test goes the other way: set columns, update inside a
// transaction, commit, then look at the table with a separate query. The last test pins the bus
// kinds that other rows may refer to.
class DvBusTest: public ::testing::Test
{
protected:
	/// Reads the bus with the key as the BACnet gateway reads its bus.
	int read(DvBus& bus, int key)
	{
		// The server gets only a pointer to this string, so it is declared first and outlives the
		// server.
		const std::string condition = Names::ID_DV_BUS + "=?";
		EntityServer server(&db.session(), nullptr, &condition);
		// Fills the single question mark of the condition; values and placeholders must agree in
		// number and order.
		server.extraWhereValues.emplace_back(key);
		select = server.getSelectString(bus);
		Poco::Data::Statement statement(db.session());
		statement << select, into(bus);
		return server.sqlSelectAndExecute(statement);
	}

	ZT::Test::TestDatabase db;
	std::string select;
};

TEST_F(DvBusTest, ReadByKey)
{
	db.exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)"
			" VALUES (4, 2, 102, 1, 'plc master', 1, NULL)");
	DvBus bus;
	ASSERT_EQ(1, read(bus, 4));
	EXPECT_EQ("SELECT id_dv_bus,bus_id,id_dv_bus_type,id_dv_controller,name,enabled,id_dv_bus_topology FROM dv_bus"
			  " WHERE id_dv_bus=?", select);
	EXPECT_EQ(4, bus.getPK());
	EXPECT_EQ(102, bus.vars[DvBus::_COL_ID_DV_BUS_TYPE].convert<int>());
	EXPECT_EQ("plc master", bus.vars[DvBus::_COL_NAME].convert<std::string>());
	// The NULL inserted above arrives as an empty Var, not as 0.
	EXPECT_TRUE(bus.vars[DvBus::_COL_ID_DV_BUS_TOPOLOGY].isEmpty());

	DvBus missing;
	EXPECT_EQ(0, read(missing, 5));
}

TEST_F(DvBusTest, NewBusIsInsertedWithItsColumns)
{
	DvBus bus(true);
	EXPECT_EQ(7u, bus.vars.size());
	for (const auto& column : bus.vars)
		EXPECT_TRUE(&column == &bus.vars[0] || column.isEmpty()) << "no column gets a default";
	bus.setVar(DvBus::_COL_BUS_ID, 1, true);
	bus.setVar(DvBus::_COL_ID_DV_BUS_TYPE, 5, true);
	bus.setVar(DvBus::_COL_NAME, std::string("owfs"), true);
	EntityServer server(&db.session());
	db.session().begin(nullptr, 0);
	// An insert counts as 2.
	EXPECT_EQ(2, server.update(bus));
	db.session().commit(0, 0, true);
	ASSERT_GT(bus.getPK(), 0);
	EXPECT_EQ("5", db.queryFromOutside("SELECT id_dv_bus_type FROM dv_bus WHERE id_dv_bus=" + std::to_string(bus.getPK())));
	// The assigned key replaces the temporary one in the key column as well as in getPK.
	EXPECT_EQ(bus.getPK(), bus.vars[DvBus::_COL_ID_DV_BUS].convert<int>());
}

TEST_F(DvBusTest, SeedHoldsEveryBusKind)
{
	EXPECT_EQ("1,2,3,5,101,102,201,202,203,300,600",
		db.queryFromOutside("SELECT group_concat(id_dv_bus_type) FROM (SELECT id_dv_bus_type FROM dv_bus_type ORDER BY 1)"));
	// 4 is absent from the list above, so the database refuses the row.
	EXPECT_THROW(db.exec("INSERT INTO dv_bus (id_dv_bus_type) VALUES (4)"), std::runtime_error) << "no such bus kind";
}

} // namespace
