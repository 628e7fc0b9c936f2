// Bus-scan results, sensor names and the gateway table of the power-line master on a real database.

#include "TestSupport.h"

#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/DataException.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Poco::Dynamic::Var;
using ZT::Peripherals::Entity::BnGwTable;
using ZT::Peripherals::Entity::DvMBusDiscover;
using ZT::Peripherals::Entity::DvSensorName;
using ZT::Peripherals::Entity::Names;
using ZT::Utility::Data::EntityServer;

namespace {

class DiscoveryTest: public ::testing::Test
{
protected:
	// Runs before each test. The buses name controller 1, so that row is inserted first; the rows
	// of the tests then refer to buses 7 and 8.
	void SetUp() override
	{
		db.exec("INSERT INTO dv_controller (id_dv_controller, id_parent, active) VALUES (1, 1, 1);"
				"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (7, 202, 1), (8, 202, 1)");
	}

	std::string outside(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	ZT::Test::TestDatabase db;
	EntityServer server{&db.session()};
};

TEST_F(DiscoveryTest, RowsWaitingForAnAction)
{
	// getEntities is to return the rows of one bus and action whose complete is 2. Row 4 with 1
	// and row 6 with 101 match a bus and action asked for but must stay out.
	db.exec("INSERT INTO dv_mbus_discover (id_dv_mbus_discover, id_dv_bus, action, complete, address) VALUES"
			" (1, 7, 30, 2, 'a'), (2, 7, 10, 2, 'b'), (3, 7, 30, 2, 'c'), (4, 7, 30, 1, 'done'), (5, 8, 30, 2, 'e'),"
			" (6, 7, 10, 101, 'no template')");
	struct Case
	{
		int bus;
		int action;
		const char* addresses;
	};
	const Case cases[] = {
		{7, 30, "a,c"},
		{7, 10, "b"},
		{8, 30, "e"},
		{8, 10, ""},
	};
	// Starts with four rows and is used again for each case, so a row left from before would break
	// the size check.
	std::vector<DvMBusDiscover> rows(4);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.bus) + "/" + std::to_string(c.action));
		const int count = DvMBusDiscover::getEntities(c.bus, c.action, rows);
		ASSERT_EQ(rows.size(), static_cast<std::size_t>(count)) << "the vector is emptied first";
		// Joining the addresses also pins the order: rows 1 and 3 must come as "a,c".
		std::string addresses;
		for (const DvMBusDiscover& row : rows)
			addresses += (addresses.empty() ? "" : ",") + row.vars[DvMBusDiscover::_COL_ADDRESS].toString();
		EXPECT_EQ(c.addresses, addresses);
	}
}

// Follows a row through its life: written with complete 2, found by getEntities, finished with
// complete 1 and then no longer found.
TEST_F(DiscoveryTest, ScannerStepOnARow)
{
	DvMBusDiscover found(true);
	found.setVar(DvMBusDiscover::_COL_ID_DV_BUS, 7, true);
	found.setVar(DvMBusDiscover::_COL_ACTION, 30, true);
	found.setComplete(2);
	found.setVar(DvMBusDiscover::_COL_ADDRESS, std::string("12345678"), true);
	ASSERT_EQ(2, server.update(found));

	std::vector<DvMBusDiscover> rows;
	ASSERT_EQ(1, DvMBusDiscover::getEntities(7, 30, rows));
	// A reference into the vector; the later getEntities call empties the vector, so row must not
	// be used after it.
	DvMBusDiscover& row = rows[0];
	EXPECT_EQ(found.getPK(), row.getIdDvMBusDiscover());
	// Written out instead of EXPECT_THROW because the message is checked too; FAIL ends the test
	// when the getter returns.
	try
	{
		row.getManufacturer();
		FAIL() << "no exception";
	}
	catch (Poco::InvalidAccessException& exc)
	{
		EXPECT_EQ("Can not convert empty value.", exc.message());
	}
	EXPECT_THROW(row.getProductName(), Poco::InvalidAccessException);
	EXPECT_THROW(row.getVersion(), Poco::InvalidAccessException);

	// Poco counts microseconds, so the seconds are multiplied by 1000000. The cast comes first,
	// because the product does not fit a 32-bit int.
	const Poco::Timestamp done(static_cast<Poco::Timestamp::TimeVal>(1750000000) * 1000000);
	row.setVar(DvMBusDiscover::_COL_MANUFACTURER, std::string("ACM"), true);
	row.setComplete(1);
	row.setTsComplete(done);
	EXPECT_EQ(typeid(Poco::Timestamp), row.vars[DvMBusDiscover::_COL_TS_COMPLETE].type()) << "the time stamp itself";
	EXPECT_EQ("ACM", row.getManufacturer());
	EXPECT_EQ(1, server.update(row));
	EXPECT_EQ(0, DvMBusDiscover::getEntities(7, 30, rows)) << "a completed row waits no more";
	EXPECT_EQ("2025-06-15", outside("SELECT date(ts_complete) FROM dv_mbus_discover"));
}

TEST_F(DiscoveryTest, SensorNames)
{
	// The key 'dup' has two rows on purpose: a name is read as a single value, and a second row
	// makes the read throw ExtractException.
	db.exec("INSERT INTO dv_sensor_name (key, name) VALUES ('a1', 'Kitchen'), ('b2', NULL), ('dup', 'x'), ('dup', 'y')");
	EXPECT_EQ("Kitchen", DvSensorName::getName("a1"));
	EXPECT_EQ("", DvSensorName::getName("b2")) << "a NULL name";
	EXPECT_EQ("", DvSensorName::getName("zz")) << "no row";
	EXPECT_EQ("", DvSensorName::getName("a1' OR '1'='1")) << "the key is bound";
	EXPECT_THROW(DvSensorName::getName("dup"), Poco::Data::ExtractException);

	DvSensorName row;
	EntityServer engine(&db.session());
	ASSERT_EQ(1, row.retrieve("a1", engine));
	EXPECT_EQ(0u, row.status);
	EXPECT_EQ("a1", row.getKey());
	row.setVar(DvSensorName::_COL_NAME, std::string("Cellar"), true);
	EXPECT_EQ(1, row.updateAll(server, nullptr));
	EXPECT_EQ("Cellar", DvSensorName::getName("a1"));

	// A new row without values gives empty texts here, whereas getManufacturer throws on an empty
	// column.
	DvSensorName empty(true);
	EXPECT_EQ("", empty.getKey());
	EXPECT_EQ("", empty.getName());
	empty.setVar(DvSensorName::_COL_KEY, std::string("c3"), true);
	EXPECT_EQ(2, empty.updateAll(server, nullptr));
}

TEST_F(DiscoveryTest, GatewayTableRowAfterAMirrorAction)
{
	db.exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus) VALUES (1, 'g', 7);"
			"INSERT INTO bn_gw_table (id_bn_gw_table, id_bn_gw, instance_nr, mac_address, action) VALUES"
			" (3, 1, 0, 281474976710655, 1)");
	const std::string condition = Names::ID_BN_GW_TABLE + "=?";
	EntityServer byKey(&db.session(), nullptr, &condition);
	byKey.extraWhereValues = {Var(3)};
	BnGwTable row;
	Poco::Data::Statement select(db.session());
	select << byKey.getSelectString(row), Poco::Data::Keywords::into(row);
	ASSERT_EQ(1, byKey.sqlSelectAndExecute(select));
	// 281474976710655 is 2^48 - 1, the largest 48-bit number, so the conversion must go to 64
	// bits; 32 would not hold it.
	EXPECT_EQ(281474976710655ULL, row.vars[BnGwTable::_COL_MAC_ADDRESS].convert<Poco::UInt64>()) << "48 bits";

	row.setVar(BnGwTable::_COL_ACTION, 0, true);
	row.setVar(BnGwTable::_COL_INSTANCE_NR, 4194000, true);
	// Two changed columns of one row still count 1, and the query below shows that the address was
	// not disturbed.
	EXPECT_EQ(1, server.update(row));
	EXPECT_EQ("0|4194000|281474976710655", outside("SELECT action || '|' || instance_nr || '|' || mac_address FROM bn_gw_table"));
}

} // namespace
