/*
 * Checks how a 1-Wire port's path is built from rows of a test database: each case stores a
 * device, perhaps a serial number, and a property name, then loads the port by its id and compares
 * the return value and the path.
 */
#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "Bus/OneWire/DataPortInfoOneWire.h"
#include "ZT_Peripherals/BusType.h"

#include <gtest/gtest.h>

using ZT::Peripherals::Bus::OneWire::DataPortInfoOneWire;

TEST(DataPortInfoOneWire, ThePathIsMadeOfTheDeviceSerialNumberAndThePropertyName)
{
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config(db);
    const int bus = config.bus(ZT::Peripherals::BUS_ONE_WIRE);

    struct Case
    {
        const char* name;
        const char* serial;  ///< null: the device has no serial number
        const char* path;    ///< empty: the port is not taken
    };
    // A name without a star segment gets the serial number put before it, and a slash at its start
    // gives no second one. A star that is a whole segment marks where the serial number goes,
    // while the star inside a*b stays.
    const Case cases[] = {
        {"temperature", "28.000028D70100", "28.000028D70100/temperature"},
        {"/temperature", "28.000028D70100", "28.000028D70100/temperature"},
        {"uncached/*/temperature", "10.000010EF0000", "uncached/10.000010EF0000/temperature"},
        {"*/a*b", "05.000005FA0200", "05.000005FA0200/a*b"},
        {"*", "05.000005FA0200", "05.000005FA0200"},
        {"temperature", "", ""},
        {"temperature", nullptr, ""},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(std::string(c.name) + " on " + (c.serial ? c.serial : "(none)"));
        const int device = config.device(bus);
        // Null writes no row and the empty string writes an empty value; both must give 0 and no
        // path.
        if (c.serial)
        {
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(device)
                    + ", '" + c.serial + "')");
        }
        const int property = config.property(4);
        db.exec(std::string("UPDATE dv_property SET name='") + c.name + "' WHERE id_dv_property=" + std::to_string(property));
        const int port = config.port(device, 0, property);

        DataPortInfoOneWire info;
        const bool taken = *c.path != '\0';
        EXPECT_EQ(info.getFromDB(static_cast<unsigned>(port)), taken ? 1 : 0);
        EXPECT_EQ(info.oneWirePath, c.path);
    }

    DataPortInfoOneWire unknown;
    EXPECT_EQ(unknown.getFromDB(9999), 0);
    EXPECT_EQ(unknown.oneWirePath, "");
}
