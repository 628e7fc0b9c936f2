// The connection settings of buses and devices read from a real database: the serial settings of a bus
// (DataDevPort) and the network address of a port's device (DataUrlPort).

#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "Bus/DataDevPort.h"
#include "Bus/DataUrlPort.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

using ZT::Peripherals::Bus::DataDevPort;
using ZT::Peripherals::Bus::DataUrlPort;

namespace {

class ConnectionSettingsTest: public ::testing::Test
{
protected:
    ConnectionSettingsTest()
        : config(db)
    {
    }

    // Makes a bus whose map keys are property ids. The serial tests use 4 for the port, 5 for the
    // baud rate, 6 for the parity, 7 for the data bits and 8 for the stop bits. A key left out
    // writes nothing for that property, so an empty map gives a bus without values.
    unsigned int bus(const std::map<int, std::string>& values)
    {
        const int id = config.bus(201);
        for (const auto& value: values)
            config.busProperty(id, value.first, value.second);
        return static_cast<unsigned int>(id);
    }

    /// A port on a device of its own with the device's url (53) and service (54); an empty text
    /// writes no row.
    unsigned int devicePort(const std::string& url, const std::string& service)
    {
        const int idDevice = config.device(config.bus(201));
        if (!url.empty())
            deviceProperty(idDevice, 53, url);
        if (!service.empty())
            deviceProperty(idDevice, 54, service);
        return static_cast<unsigned int>(config.port(idDevice));
    }

    void deviceProperty(int idDevice, int xProperty, const std::string& value)
    {
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (" + std::to_string(xProperty)
                + "," + std::to_string(idDevice) + ",'" + value + "')");
    }

    // Must stay declared before config: members are built in declaration order and destroyed in
    // reverse, and config is constructed from db.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
};

TEST_F(ConnectionSettingsTest, SerialSettingsOfTheBus)
{
    // The blanks and the tab around the port name must be gone after loading. The mode joins data
    // bits, parity letter and stop bits, so 7, 2 and 2 give "7E2".
    const DataDevPort settings(bus({{4, " \t/dev/ttyS1  "}, {5, "19200"}, {6, "2"}, {7, "7"}, {8, "2"}}));
    EXPECT_EQ("/dev/ttyS1", settings.port);
    EXPECT_EQ(19200, settings.baudRate);
    EXPECT_EQ(2, settings.parity);
    EXPECT_EQ(7, settings.dataBits);
    EXPECT_EQ(2, settings.stopBits);
    EXPECT_EQ("7E2", settings.getMode());

    // Another bus's values are not mixed in; a bus without values reads as zeros.
    const DataDevPort empty(bus({}));
    EXPECT_EQ("", empty.port);
    EXPECT_EQ(0, empty.baudRate);
    EXPECT_EQ(0, empty.parity);
    EXPECT_EQ("0N0", empty.getMode());
}

TEST_F(ConnectionSettingsTest, ParityGivesTheModeOrIsRefused)
{
    // Parities 0 to 4 are accepted, but only 1 and 2 have letters of their own, O and E. 0, 3 and
    // 4 all read as N.
    const struct
    {
        const char* parity;
        const char* mode;
    } accepted[] = {{"0", "8N1"}, {"1", "8O1"}, {"2", "8E1"}, {"3", "8N1"}, {"4", "8N1"}};
    for (const auto& c: accepted)
        EXPECT_EQ(c.mode, DataDevPort(bus({{6, c.parity}, {7, "8"}, {8, "1"}})).getMode()) << c.parity;

    // 5 is the first value above the accepted range. An exception of another type is not caught
    // here and fails the test too.
    try
    {
        DataDevPort settings(bus({{6, "5"}}));
        FAIL() << "parity 5 accepted";
    }
    catch (const Poco::InvalidArgumentException& e)
    {
        EXPECT_EQ(DataDevPort::ERROR_BAD_PARITY, e.code());
    }
    // -1 counts as a parity that is not there, so it gives a different exception type and code
    // than an out-of-range value such as 5.
    try
    {
        DataDevPort settings(bus({{6, "-1"}}));
        FAIL() << "parity -1 accepted";
    }
    catch (const Poco::NotFoundException& e)
    {
        EXPECT_EQ(DataDevPort::ERROR_NO_PARITY, e.code());
    }
}

TEST_F(ConnectionSettingsTest, DeviceAddressOfAPort)
{
    // A url is needed in each case, while a missing service matters only when serviceRequired is
    // set.
    const struct
    {
        const char* url;
        const char* service;
        bool serviceRequired;
        bool expected;
    } cases[] = {
        {"192.168.1.10", "502", true, true},
        {"192.168.1.10", "", true, false},
        {"192.168.1.10", "", false, true},
        {"", "502", true, false},
        {"", "502", false, false},
        {"", "", false, false},
    };
    for (const auto& c: cases)
    {
        // A new object for each case keeps values loaded by an earlier one out of the result.
        DataUrlPort address;
        EXPECT_EQ(c.expected, address.getFromDB(devicePort(c.url, c.service), c.serviceRequired))
            << "'" << c.url << "' '" << c.service << "' " << c.serviceRequired;
    }

    const DataUrlPort trimmed(devicePort("  10.0.0.1 ", " 502\t"));
    EXPECT_EQ("10.0.0.1", trimmed.url);
    EXPECT_EQ("502", trimmed.service);

    // A port id without a row gives false rather than an exception, and url stays empty.
    DataUrlPort missing;
    EXPECT_FALSE(missing.getFromDB(9999, false));
    EXPECT_EQ("", missing.url);
}

TEST(DataUrlPortTest, AddressAndServiceForms)
{
    const struct
    {
        const char* url;
        bool isIP4;
    } urls[] = {
        {"192.168.1.10", true}, {"300.1.1.1", true}, {"0.0.0.0", true},
        {"1.2.3", false}, {"1.2.3.4.5", false}, {"1..2.3", false}, {"1.2.3.", false}, {"a.b.c.d", false},
        {"meter.local", false}, {"", false}, {"-1.2.3.4", false},
    };
    for (const auto& c: urls)
    {
        DataUrlPort address;
        address.url = c.url;
        EXPECT_EQ(c.isIP4, address.urlIsIP4()) << c.url;
    }

    // Here too only digits are asked for, at least one of them. 70000 passes although it is above
    // the highest port number, 65535.
    const struct
    {
        const char* service;
        bool isPortNr;
    } services[] = {{"502", true}, {"70000", true}, {"http", false}, {"", false}, {"-1", false}};
    for (const auto& c: services)
    {
        DataUrlPort address;
        address.service = c.service;
        EXPECT_EQ(c.isPortNr, address.serviceIsPortNr()) << c.service;
    }
}

} // namespace
