/*
 * Runs the 1-Wire bus manager against an owserver and compares its typed reads and its writes with
 * what owread shows for the same files. The OneWireTest cases put devices and ports into the
 * database, start a manager and send it requests through a runner; the last test takes the way
 * through the peripheral manager instead. The tests share the server, and within the process also
 * the state of the ownet library: its temperature scale and its connections. That is why the
 * fixture restores the scale and why it matters which manager ends last.
 */
#include "../BusManagerRunner.h"
#include "OwServer.h"

#include "PeripheralFixture.h"

#include "Bus/OneWire/TulBusManagerOW.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/BusType.h"

#include <Poco/Event.h>
#include <Poco/NumberParser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <ownetapi.h>

using ZT::Peripherals::BUS_ONE_WIRE;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::Bus::OneWire::TulBusManagerOW;
using ZT::Test::reliabilityOf;
using ZT::Utility::Notification;

namespace {

const char* const DS18B20 = "28.000028D70100";
const char* const DS18S20 = "10.000010EF0000";
const char* const DS2405 = "05.000005FA0200";

/// One owserver for the tests of this file.
ZT::Test::OwServer& server()
{
    // Made at the first call and kept until the process ends, so the tests also share what they
    // leave in its files.
    static ZT::Test::OwServer owserver;
    return owserver;
}

/// A 1-Wire bus of a test database, its devices and ports, and its managers.
class OneWireTest: public ::testing::Test
{
protected:
    OneWireTest()
        : config(db)
    {
        bus = config.bus(BUS_ONE_WIRE);
        config.busProperty(bus, 4, server().address());
    }

    // The runner must be stopped before the members go, since managers is declared after runner
    // and is destroyed first. A test that has already stopped the runner ends here with a second
    // stop(), which must succeed too. The scale belongs to the whole process, so a test that set
    // Fahrenheit must not leave it to the next.
    ~OneWireTest() override
    {
        EXPECT_TRUE(runner.stop());
        OWNET_set_temperature_scale('C');
    }

    int device(const std::string& serial)
    {
        const int id = config.device(bus);
        if (!serial.empty())
        {
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(id) + ", '"
                    + serial + "')");
        }
        return id;
    }

    /// A port of the device on the property (OWFS file) name, of the type, with scale and offset.
    int port(int idDevice, const std::string& name, DataPortValue::ValueType type, float scale = 1, float offset = 0,
        int bufferSize = 4)
    {
        const int property = config.property(bufferSize);
        db.exec("UPDATE dv_property SET name='" + name + "' WHERE id_dv_property=" + std::to_string(property));
        const int id = config.port(idDevice, 0, property);
        // Property 105 holds the value type, 107 the offset and 108 the scale; a read is expected
        // to give the server's number times the scale plus the offset.
        config.portProperty(id, 105, std::to_string(static_cast<int>(type)));
        config.portProperty(id, 107, std::to_string(offset));
        config.portProperty(id, 108, std::to_string(scale));
        return id;
    }

    /// Starts a manager of the bus with the runner.
    TulBusManagerOW& start(ZT::Test::BusManagerRunner& runner)
    {
        // Managers are kept in the order of their start, so a test can destroy one of them while
        // another still runs.
        managers.emplace_back(new TulBusManagerOW(static_cast<unsigned>(bus), 0, runner.queue(), nullptr));
        runner.start(*managers.back());
        return *managers.back();
    }

    double owreadNumber(const std::string& path)
    {
        return Poco::NumberParser::parseFloat(server().owread(path));
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    int bus = 0;
    ZT::Test::BusManagerRunner runner;
    std::vector<std::unique_ptr<TulBusManagerOW>> managers;
};

} // namespace

TEST_F(OneWireTest, ReadsTheServersTextsAsTypedValuesInCelsius)
{
    // The scale is the library's, for every connection: the bus sets it when its server answers.
    OWNET_set_temperature_scale('F');
    const int ds18b20 = device(DS18B20);
    const int temperature = port(ds18b20, "temperature", DataPortValue::VT_REAL);
    const int scaled = port(device(DS18S20), "/temperature", DataPortValue::VT_REAL, 2, 1);
    const int type = port(ds18b20, "type", DataPortValue::VT_CHARACTER_STRING, 1, 0, 0);
    const int power = port(ds18b20, "power", DataPortValue::VT_UNSIGNED);
    start(runner);

    auto pAnswer = runner.read({static_cast<unsigned>(temperature), static_cast<unsigned>(scaled), static_cast<unsigned>(type),
        static_cast<unsigned>(power)});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(OWNET_get_temperature_scale(), 'C');
    EXPECT_FALSE(pAnswer->failed);
    ASSERT_EQ(pAnswer->ports.size(), 4u);
    // owread asks in the server's default scale, Celsius.
    EXPECT_NEAR(pAnswer->ports[0].getDouble(true), owreadNumber(std::string(DS18B20) + "/temperature"), 1e-4);
    // With scale 2 and offset 1, a server reading of 20 would be delivered as 2 * 20 + 1 = 41.
    EXPECT_NEAR(pAnswer->ports[1].getDouble(true), 2 * owreadNumber(std::string(DS18S20) + "/temperature") + 1, 1e-4);
    EXPECT_EQ(pAnswer->ports[2].getString(true), server().owread(std::string(DS18B20) + "/type"));
    EXPECT_EQ(pAnswer->ports[2].getString(true), "DS18B20") << "the text is taken without the padding around it";
    EXPECT_EQ(pAnswer->ports[3].getUInt32(true), Poco::NumberParser::parseUnsigned(server().owread(std::string(DS18B20) + "/power")));
}

TEST_F(OneWireTest, WritesSendTheValuesTextFormWithoutTerminatingZero)
{
    const int ds18b20 = device(DS18B20);
    const int name = port(ds18b20, "alias", DataPortValue::VT_CHARACTER_STRING, 1, 0, 0);
    // The number goes to the alias of a second device, because two ports on one alias file would
    // overwrite each other's text.
    const int number = port(device(DS2405), "alias", DataPortValue::VT_SIGNED);  // least significant octet first
    const int readOnly = port(ds18b20, "temperature", DataPortValue::VT_REAL);
    start(runner);

    DataPortValue text;
    text.setValue(std::string("boiler room"), DataPortValue::VT_CHARACTER_STRING);
    runner.write(static_cast<unsigned>(name), text);
    DataPortValue fortyTwo;
    fortyTwo.setValue(-42, DataPortValue::VT_SIGNED);
    runner.write(static_cast<unsigned>(number), fortyTwo);
    DataPortValue warm;
    warm.setValue(25.0f, DataPortValue::VT_REAL);
    // send() is used here instead of write() because the test needs the answer to a write that is
    // expected to fail.
    auto pRefused = runner.send(Notification::WRITE, {ZT::Peripherals::DataPortValueWithId(static_cast<unsigned>(readOnly), warm)});

    auto pAnswer = runner.read({static_cast<unsigned>(name), static_cast<unsigned>(number)});
    ASSERT_TRUE(pAnswer);
    // owread looks at the server without the manager, so a terminating zero or a wrong text form
    // shows here even if the manager would read its own writing back unchanged.
    EXPECT_EQ(server().owread(std::string(DS18B20) + "/alias"), "boiler room");
    EXPECT_EQ(server().owread(std::string(DS2405) + "/alias"), "-42");
    EXPECT_EQ(pAnswer->ports[0].getString(true), "boiler room");
    EXPECT_EQ(pAnswer->ports[1].getInt32(true), -42);
    EXPECT_TRUE(pRefused->failed);
    EXPECT_EQ(reliabilityOf(pRefused->ports[0]), 6) << "the server refuses a write to a sensor reading";
    EXPECT_TRUE(runner.running());
}

TEST_F(OneWireTest, WritesOfRealValuesKeepTheirDecimals)
{
    // The alias files keep the text written (each alias names one device only): what the server
    // got is what a read gives back.
    struct Case
    {
        const char* serial;
        DataPortValue::ValueType type;
        float scale;
        float offset;
        double written;
        const char* sent;
    };
    // A write undoes the scaling: 44.5 with scale 2 and offset 1 is sent as (44.5 - 1) / 2 =
    // 21.75, and the read gives 21.75 * 2 + 1 = 44.5 again. The numbers are exact in a float, so
    // the comparison of doubles below is not disturbed by rounding.
    const Case cases[] = {
        {DS18B20, DataPortValue::VT_REAL, 1, 0, 21.5, "21.5"},
        {DS18S20, DataPortValue::VT_DOUBLE, 1, 0, -0.125, "-0.125"},
        {DS2405, DataPortValue::VT_REAL, 2, 1, 44.5, "21.75"},
    };
    // ports[i] belongs to cases[i]; the loops below rely on this order.
    std::vector<unsigned int> ports;
    for (const Case& c: cases)
        ports.push_back(static_cast<unsigned>(port(device(c.serial), "alias", c.type, c.scale, c.offset)));
    start(runner);

    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        DataPortValue value;
        if (cases[i].type == DataPortValue::VT_REAL)
            value.setValue(static_cast<float>(cases[i].written), DataPortValue::VT_REAL);
        else
            value.setValue(cases[i].written, DataPortValue::VT_DOUBLE);
        runner.write(ports[i], value);
    }
    auto pAnswer = runner.read(ports);
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        EXPECT_EQ(server().owread(std::string(cases[i].serial) + "/alias"), cases[i].sent) << i;
        EXPECT_DOUBLE_EQ(pAnswer->ports[i].getDouble(true), cases[i].written) << i;
    }
}

TEST_F(OneWireTest, MissingFilesAndPortsFailTheirValuesOnly)
{
    const int ds18b20 = device(DS18B20);
    const int missing = port(ds18b20, "no_such_file", DataPortValue::VT_REAL);
    const int noSerial = port(device(""), "temperature", DataPortValue::VT_REAL);
    const int good = port(ds18b20, "temperature", DataPortValue::VT_REAL);
    start(runner);

    // The good port comes last, so its value also shows that the two failures before it do not end
    // the handling of the request.
    auto pAnswer = runner.read({static_cast<unsigned>(missing), static_cast<unsigned>(noSerial), static_cast<unsigned>(good)});
    ASSERT_TRUE(pAnswer);
    EXPECT_TRUE(pAnswer->failed);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[0]), 1);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[1]), 10) << "a device without serial number is not configured";
    EXPECT_NEAR(pAnswer->ports[2].getDouble(true), owreadNumber(std::string(DS18B20) + "/temperature"), 1e-4);
}

TEST_F(OneWireTest, WithoutServerTheBusRunsAndFailsEveryReadAndWriteWithCommunicationFailure)
{
    OWNET_set_temperature_scale('F');
    // The fixture has already stored the shared server's address, so that row is changed to a port
    // where no owserver is expected to answer; this has to come before start().
    db.exec("UPDATE dv_x_property_value SET value='127.0.0.1:" + std::to_string(ZT::Test::reservedPort())
            + "' WHERE id_dv_x_property=4 AND id_dv_bus=" + std::to_string(bus));
    const int temperature = port(device(DS18B20), "temperature", DataPortValue::VT_REAL);
    start(runner);

    DataPortValue warm;
    warm.setValue(25.0f, DataPortValue::VT_REAL);
    auto pWrite = runner.send(Notification::WRITE, {ZT::Peripherals::DataPortValueWithId(static_cast<unsigned>(temperature), warm)});
    auto pAnswer = runner.read({static_cast<unsigned>(temperature)});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[0]), 12);
    EXPECT_EQ(reliabilityOf(pWrite->ports[0]), 12);
    EXPECT_EQ(OWNET_get_temperature_scale(), 'F') << "the scale is set only through a server that answers";
    EXPECT_TRUE(runner.running());
}

TEST_F(OneWireTest, OnlyTheLastManagerEndsTheLibrary)
{
    const int temperature = port(device(DS18B20), "temperature", DataPortValue::VT_REAL);
    ZT::Test::BusManagerRunner second;
    start(runner);
    start(second);
    ASSERT_TRUE(second.read({static_cast<unsigned>(temperature)}));

    // This handle is opened beside the two managers and serves as a probe: reads through it work
    // as long as the library has not been ended.
    const OWNET_HANDLE own = OWNET_init(server().address().c_str());
    ASSERT_GE(own, 0);
    auto readsThroughOwnHandle = [&] {
        char* pText = nullptr;
        const int length = OWNET_read(own, (std::string(DS18B20) + "/temperature").c_str(), &pText);
        // The text buffer is the caller's to free; pText starts as null, so free() has nothing to
        // do when no buffer was handed out.
        std::free(pText);
        return length >= 0;
    };
    ASSERT_TRUE(readsThroughOwnHandle());

    ASSERT_TRUE(second.stop());
    // back() is the manager started with second, front() the one started with runner. Destroying
    // this one leaves one user, so the library must stay up.
    managers.back().reset();
    EXPECT_TRUE(readsThroughOwnHandle()) << "another 1-Wire bus still uses the library";
    auto pAnswer = runner.read({static_cast<unsigned>(temperature)});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);

    ASSERT_TRUE(runner.stop());
    managers.front().reset();
    EXPECT_FALSE(readsThroughOwnHandle()) << "the last bus ended the library, which closes every connection";
    OWNET_close(own);
}

namespace {

/// The peripheral manager of a test database that holds a real 1-Wire bus.
class OneWireBusStartTest: public ZT::Test::PeripheralFixture
{
};

} // namespace

TEST_F(OneWireBusStartTest, ThePeripheralManagerStartsTheBusFromItsRowAndRoutesReadsToIt)
{
    // The 3 given here comes back in the thread name 1-Wire(3) that is checked after the start.
    const int bus = config.bus(BUS_ONE_WIRE, 3);
    config.busProperty(bus, 4, server().address());
    const int device = config.device(bus);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(device) + ", '"
            + DS18S20 + "')");
    const int property = config.property(4);
    db.exec("UPDATE dv_property SET name='temperature' WHERE id_dv_property=" + std::to_string(property));
    const int temperature = config.port(device, 0, property);
    config.portProperty(temperature, 105, "4");
    config.portProperty(temperature, 108, "1");
    // The device, its serial number, the file name and the port are all stored before start(),
    // because the peripheral manager sets up the bus from these rows.
    start();
    EXPECT_TRUE(ZT::Test::busThreadRuns("1-Wire(3)"));
    auto pAnswer = ZT::Test::readThroughPeripheralManager(replies, static_cast<unsigned>(temperature));
    ASSERT_TRUE(pAnswer);
    EXPECT_NEAR(pAnswer->ports.at(0).getDouble(true),
        Poco::NumberParser::parseFloat(server().owread(std::string(DS18S20) + "/temperature")), 1e-4);
}
