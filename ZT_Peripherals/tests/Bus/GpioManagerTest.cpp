// Tests of the GPIO bus manager's register primitives on a sysfs-shaped tree and a test database:
// the byte a pin reads as, how a value drives it, the repair by export with the property's
// direction, and the pin number taken from the processor's pin table.

#include "GpioTestSupport.h"
#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "Bus/GPIO/DataPortInfoGPIO.h"
#include "Bus/GPIO/TulGPIO_Manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ZT::Peripherals::Bus::GPIO::DataPortInfoGPIO;
using ZT::Peripherals::Bus::GPIO::TulGPIO_Manager;
using ZT::Test::FakeGpioTree;
using ZT::Utility::OctetBuffer;

namespace {

// The export checks below expect this number as the text "17".
const int PIN = 17;

class GpioManagerTest: public ::testing::Test
{
protected:
    // The rows form one chain that the ports hang on: vendor 1, product 1, and an enabled device 1
    // on the bus just made. The initializers depend on the member order, since config takes db and
    // idBus comes from config.
    GpioManagerTest()
        : config(db)
        , idBus(config.bus(1))
    {
        db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 1, 'Board');"
                "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (1, 1, 1, 1, 'Pins');"
                "INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES (1, 1, "
                + std::to_string(idBus) + ", 'Pins', 0, 1)");
    }

    /// A port for the pin whose property has the rw given (NULL for none).
    DataPortInfoGPIO& port(int pin, const std::string& rw)
    {
        // One number serves as the id of the property, the port, its parent and its port set.
        // Since each call adds a property row of its own, a loop can give the same pin a different
        // rw every round.
        const int id = nextPort++;
        // The rw text goes into the statement unquoted, so "NULL" becomes an SQL null and "1" a
        // number.
        db.exec("INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, rw, buffer_size) VALUES ("
                + std::to_string(id) + ", 1, " + std::to_string(pin) + ", 'Pin', " + rw + ", 1);"
                "INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled) VALUES ("
                + std::to_string(id) + ", 1, " + std::to_string(id) + ", " + std::to_string(id) + ", " + std::to_string(id) + ", 'Pin', 1)");
        // The vector holds pointers, so a reference returned earlier stays valid when the vector
        // grows. The pin is set by hand instead of being loaded, so the processor's pin table
        // plays no part in tests that use this object directly.
        ports.emplace_back(new DataPortInfoGPIO);
        ports.back()->id_dv_port = static_cast<unsigned int>(id);
        ports.back()->property_id = pin;
        return *ports.back();
    }

    static OctetBuffer bytes(const std::string& hex) { return OctetBuffer(hex); }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    const int idBus;
    // Declared before the manager, so the tree exists when the manager is built and is still there
    // when it is destroyed.
    FakeGpioTree root;
    Poco::NotificationQueue queue;
    TulGPIO_Manager manager{static_cast<unsigned int>(idBus), 0, &queue, nullptr, 1};
    std::vector<std::unique_ptr<DataPortInfoGPIO>> ports;
    int nextPort = 1;
};

} // namespace

TEST_F(GpioManagerTest, ReadsALevelAsOneByte)
{
    root.addPin(PIN);
    const DataPortInfoGPIO& info = port(PIN, "1");
    // Starts with four octets, so the comparison with a single octet also shows that the read sets
    // the size.
    OctetBuffer buffer(4);
    for (const bool high: {true, false})
    {
        root.setLevel(PIN, high);
        EXPECT_EQ(manager.readRegister(&info, buffer, 0), 0);
        EXPECT_EQ(buffer, bytes(high ? "ff" : "00"));
    }
    EXPECT_EQ(root.read("export"), "") << "a pin that reads needs no export";
}

TEST_F(GpioManagerTest, AFailedReadExportsThePinOnlyWhenThePropertyGivesADirection)
{
    // The pin directory exists without a value file, so reads keep failing and the repair shows.
    const struct
    {
        // Only rw "1" leads to an export here. Its direction is three characters, "in" and a
        // terminating NUL, which tells the manager's own write from the "in" with a newline that
        // the pin directory holds when nobody writes to it.
        const char* rw;
        std::string exported;
        std::string direction;
    } cases[] = {
        {"1", "17", std::string("in", 3)},
        {"0", "", "in\n"},
        {"NULL", "", "in\n"},
        {"4", "", "in\n"},
    };
    for (const auto& c: cases)
    {
        // Every round needs an empty export file and a fresh pin directory, or the result of the
        // round before would be taken for its own. The value file can only be removed after
        // addPin().
        root.clearExports();
        root.addPin(PIN);
        ::unlink(root.valuePath(PIN).c_str());
        const DataPortInfoGPIO& info = port(PIN, c.rw);
        OctetBuffer buffer;
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.readRegister(&info, buffer, 0), -1) << c.rw;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(buffer, bytes("ffffffff")) << "the result as 4 bytes";
        EXPECT_NE(errors.find(" GPIO ReadRegister error: -1"), std::string::npos) << errors;
        EXPECT_EQ(root.read("export"), c.exported) << c.rw;
        EXPECT_EQ(root.pinFile(PIN, "direction"), c.direction) << c.rw;
    }
}

TEST_F(GpioManagerTest, DrivesThePinByTheLow32BitsOfTheValue)
{
    root.addPin(PIN);
    const DataPortInfoGPIO& info = port(PIN, "2");
    const struct
    {
        // Each expected text is two characters, the digit and a NUL. Five octets 01 00 00 00 00
        // make 0x100000000, whose low 32 bits are 0, so the pin goes low. Of the nine octets, the
        // first eight make 1, so it goes high. An empty value counts as 0.
        const char* value;
        std::string written;
    } cases[] = {
        {"00", std::string("0", 2)},
        {"ff", std::string("1", 2)},
        {"0000000001", std::string("1", 2)},
        {"0100000000", std::string("0", 2)},      // only bit 32 set: low
        {"000000000000000100", std::string("1", 2)},   // nine bytes: the first eight count
        {"", std::string("0", 2)},
    };
    for (const auto& c: cases)
    {
        EXPECT_EQ(manager.writeRegister(&info, bytes(c.value), 0), 0) << c.value;
        EXPECT_EQ(root.pinFile(PIN, "value"), c.written) << c.value;
    }
}

TEST_F(GpioManagerTest, AFailedWriteExportsOnlyOutputs)
{
    // No pin is added to the tree in this test, so every write fails and only the choice to export
    // differs between the rw values.
    for (const char* rw: {"1", "0"})
    {
        root.clearExports();
        const DataPortInfoGPIO& info = port(PIN, rw);
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.writeRegister(&info, bytes("01"), 0), -1) << rw;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(" GPIO writeRegister error: -1"), std::string::npos) << errors;
        EXPECT_EQ(root.read("export"), "") << "an input is not exported to be written";
    }
    for (const char* rw: {"2", "3"})
    {
        root.clearExports();
        const DataPortInfoGPIO& info = port(PIN, rw);
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.writeRegister(&info, bytes("01"), 0), -1) << "the tree has no such pin";
        // The text is not needed, but the capture has to end before the next round starts another:
        // googletest allows one at a time.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(root.read("export"), "17") << rw;
    }
}

TEST_F(GpioManagerTest, ThePinComesFromTheProcessorTableOfTheActiveController)
{
    db.exec("INSERT INTO hw_cpu (id_hw_cpu, name) VALUES (4, 'CPU');"
            "UPDATE dv_controller SET id_hw_cpu=4 WHERE id_dv_controller=" + std::to_string(config.controllerId()) + ";"
            "INSERT INTO hw_cpu_gpio (id_hw_cpu, id_hw_gpio, cpu_gpio) VALUES (4, 3, 131), (4, 5, -1)");
    const struct
    {
        int configured;
        int pin;
    } cases[] = {
        {3, 131},
        {5, 5},     // a negative table entry is no pin
        {6, 6},     // no entry: the number itself
    };
    for (const auto& c: cases)
    {
        // Only the id is taken from the prepared port. The pin is then loaded into a fresh object,
        // so 3 can turn into 131 only through getFromDB().
        const unsigned int idPort = port(c.configured, "1").id_dv_port;
        DataPortInfoGPIO loaded;
        ASSERT_GT(loaded.getFromDB(idPort), 0);
        EXPECT_EQ(loaded.property_id, c.pin) << c.configured;
    }
    // The rounds above made ports 1 to 3, so 999 has no row and the load returns 0.
    DataPortInfoGPIO missing;
    EXPECT_EQ(missing.getFromDB(999), 0);
}
