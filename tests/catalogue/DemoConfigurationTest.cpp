// The demo rows of db/demo.sql on a freshly revised database: every object of the demo device has a row for
// every required property of its type, and the rows the demo is there to show.
#include "SqlRows.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ZT::Test::sqlRows;

namespace {

// Loads the demo rows in SetUp(), so each test works on a database of its own and does not depend
// on what another test did.
class DemoConfiguration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ifstream in(ZT::Test::sourceDir() + "/db/demo.sql");
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so an unreadable script
        // is reported as such and not as a series of missing rows.
        ASSERT_TRUE(in);
        std::ostringstream sql;
        sql << in.rdbuf();
        db.exec(sql.str());
    }

    ZT::Test::TestDatabase db{false};
};

TEST_F(DemoConfiguration, EveryObjectHasEveryRequiredPropertyOfItsType)
{
    // Pairs each device object with the catalogue rows of its type whose code is 1 to 3, the range
    // CatalogueClause12Test.cpp treats as required, and keeps the pairs without a configured
    // property. Each result row is thus one gap: type, instance and property name. A property
    // configured with a NULL value still counts as present, because only the existence of its row
    // is asked for.
    const auto missing = sqlRows(db.path(),
        "SELECT o.id_bn_object_type, o.instance_nr, p.name FROM bn_device_object o"
        " JOIN bn_properties_in_object c ON c.id_bn_object_type = o.id_bn_object_type AND c.optional BETWEEN 1 AND 3"
        " JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type"
        " WHERE NOT EXISTS (SELECT 1 FROM bn_device_object_property b WHERE b.id_bn_device_object ="
        " o.id_bn_device_object AND b.id_bn_properties_in_object = c.id_bn_properties_in_object)");
    for (const auto& row : missing)
        ADD_FAILURE() << "object " << row[0] << "," << row[1] << " lacks " << row[2];
    // Without any device object the query above finds no gaps either, so an empty demo would pass
    // unless this line caught it.
    EXPECT_FALSE(sqlRows(db.path(), "SELECT 1 FROM bn_device_object").empty());
}

TEST_F(DemoConfiguration, ServesDevice4242WithTheObjectsItShows)
{
    // (object type, instance, property, stored text): the device, the commandable setpoint with its COV
    // increment and relinquish default, the out-of-service analog value, the binary and multi-state texts.
    const std::vector<std::vector<std::string>> shown{
        {"8", "4242", "object-name", "Demo controller 4242"},
        {"2", "1", "priority-array", "NULL"},
        {"2", "1", "relinquish-default", "21"},
        {"2", "1", "cov-increment", "0.5"},
        {"2", "1", "units", "62"},
        {"2", "2", "out-of-service", "0"},
        {"5", "1", "active-text", "On"},
        {"5", "1", "priority-array", "NULL"},
        {"19", "1", "state-text", "Off|Day|Night"},
        {"19", "1", "number-of-states", "3"},
        {"0", "1", "object-name", "Room temperature"},
        {"0", "1", "units", "62"},
    };
    for (const auto& expected : shown)
    {
        // Exactly one row must come back. A property stored with NULL gives the single text
        // "NULL", as for the priority arrays, while a property that is not configured gives no row
        // and fails. A second row for the same property fails as well.
        EXPECT_EQ((std::vector<std::vector<std::string>>{{expected[3]}}),
                  sqlRows(db.path(), "SELECT ifnull(b.value, 'NULL') FROM bn_device_object o"
                                     " JOIN bn_device_object_property b ON b.id_bn_device_object = o.id_bn_device_object"
                                     " JOIN bn_properties_in_object c ON c.id_bn_properties_in_object ="
                                     " b.id_bn_properties_in_object"
                                     " JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type"
                                     " WHERE o.id_bn_object_type = " + expected[0] + " AND o.instance_nr = " +
                                     expected[1] + " AND p.name = '" + expected[2] + "'"))
            << expected[0] << "," << expected[1] << " " << expected[2];
    }
}

// The first check follows the links from the BACnet object through its property, port and device
// to the bus. The second reads a server setting and has no part in that chain.
TEST_F(DemoConfiguration, AnalogInputFollowsThePolledTemperatureOfAnEnabled1WireBusAndPeersLeaveTheClockAlone)
{
    // (bus type, bus enabled, device enabled, port enabled, OWFS file, data type, poll rate) of the port that
    // Present_Value of Analog Input 1 follows.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"5", "1", "1", "1", "temperature", "4", "2000"}}),
              sqlRows(db.path(),
                      "SELECT bus.id_dv_bus_type, bus.enabled, dev.enabled, port.enabled, prop.name,"
                      " (SELECT value FROM dv_x_property_value WHERE id_dv_x_property = 105 AND id_dv_port = port.id_dv_port),"
                      " (SELECT value FROM dv_x_property_value WHERE id_dv_x_property = 110 AND id_dv_port = port.id_dv_port)"
                      " FROM bn_device_object o"
                      " JOIN bn_device_object_property b ON b.id_bn_device_object = o.id_bn_device_object"
                      " JOIN bn_properties_in_object c ON c.id_bn_properties_in_object = b.id_bn_properties_in_object"
                      " JOIN bn_property_type p ON p.id_bn_property_type = c.id_bn_property_type"
                      " JOIN dv_port port ON port.id_dv_port = b.id_dv_port"
                      " JOIN dv_property prop ON prop.id_dv_property = port.id_dv_property"
                      " JOIN dv_device dev ON dev.id_dv_device = port.id_dv_device"
                      " JOIN dv_bus bus ON bus.id_dv_bus = dev.id_dv_bus"
                      " WHERE o.id_bn_object_type = 0 AND o.instance_nr = 1 AND p.name = 'present-value'"));
    // The setting's row has to exist with an explicit 0; a missing row gives an empty result and
    // fails too.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"0"}}),
              sqlRows(db.path(), "SELECT time_sync_sets_clock FROM bn_server_setting WHERE id_bn_server_setting = 1"));
}

} // namespace
