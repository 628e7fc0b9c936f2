#pragma once

// A Pelican bus of a test database in front of a site gateway on loopback: thermostats as devices of
// product "Thermostat", attributes as ports, and the bus manager on a thread of its own.

#include "../BusManagerRunner.h"
#include "PeripheralConfig.h"
#include "SiteGateway.h"
#include "TestSupport.h"

#include "ZT_Peripherals/BusType.h"
#include "Bus/Pelican/TulPelican.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZT {
namespace Test {

class PelicanFixture: public ::testing::Test
{
protected:
    static constexpr int PRODUCT = 60;

    PelicanFixture()
        : config(db)
        , idBus(config.bus(ZT::Peripherals::BUS_PELICAN))
    {
        db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (60, 60, 'Pelican Wireless Systems');"
                "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (60, 60, 1, 600, 'Thermostat')");
    }

    ~PelicanFixture() override
    {
        EXPECT_TRUE(runner.stop());
        bus.reset();
    }

    /// The gateway over the table and the bus's address of it.
    SiteGateway& startGateway(const std::string& table, bool https = false)
    {
        gateway.reset(new SiteGateway(table, https));
        config.busProperty(idBus, 4, gateway->apiUrl());
        return *gateway;
    }

    /// A thermostat device with the serial number (none when empty).
    int thermostat(const std::string& serial)
    {
        const int id = config.device(idBus);
        if (!serial.empty())
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(id) + ", '"
                    + serial + "')");
        return id;
    }

    /// A port of the thermostat for the attribute, of the value type, polled every pollMs (not set when
    /// negative).
    int attribute(int idDevice, const std::string& name, int dataType, long pollMs, int bufferSize = 4)
    {
        const int idProperty = nextProperty++;
        db.exec("INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first) VALUES ("
                + std::to_string(idProperty) + ", 60, " + std::to_string(idProperty) + ", '" + name + "', " + std::to_string(bufferSize) + ", 1)");
        const int id = config.port(idDevice, 0, idProperty);
        config.portProperty(id, 105, std::to_string(dataType));
        config.portProperty(id, 108, "1");
        if (pollMs >= 0)
            config.portProperty(id, 110, std::to_string(pollMs));
        return id;
    }

    /// Starts the bus manager and waits until it serves its queue.
    ZT::Peripherals::Bus::Pelican::TulPelican& startBus()
    {
        bus.reset(new ZT::Peripherals::Bus::Pelican::TulPelican(static_cast<unsigned int>(idBus), 1, runner.queue(), nullptr));
        runner.start(*bus);
        runner.read({999999});
        return *bus;
    }

    /// Reads one port; the value read (an error value carries its reliability).
    ZT::Peripherals::DataPortValue read(int port)
    {
        auto pAnswer = runner.read({static_cast<unsigned int>(port)});
        if (!pAnswer || pAnswer->ports.size() != 1)
            throw std::runtime_error("no answer");
        return pAnswer->ports[0];
    }

    /// Writes the value and returns what came back to a read of the port sent after it.
    void write(int port, const ZT::Peripherals::DataPortValue& value)
    {
        auto pWrite = runner.send(ZT::Utility::Notification::WRITE, {ZT::Peripherals::DataPortValueWithId(static_cast<unsigned int>(port), value)});
        // A written request is not answered; the next answer shows it was carried out.
        runner.read({999999});
        written = pWrite;
    }

    static ZT::Peripherals::DataPortValue text(const std::string& value)
    {
        ZT::Peripherals::DataPortValue result;
        result.setValue(value, ZT::Peripherals::DataPortValue::VT_CHARACTER_STRING);
        return result;
    }

    TestDatabase db;
    PeripheralConfig config;
    const int idBus;
    int nextProperty = 600;
    std::unique_ptr<SiteGateway> gateway;
    BusManagerRunner runner;
    std::unique_ptr<ZT::Peripherals::Bus::Pelican::TulPelican> bus;
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> written;
};

} // namespace Test
} // namespace ZT
