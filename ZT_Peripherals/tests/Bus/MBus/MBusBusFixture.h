#pragma once

// The fixture of the M-Bus bus tests: a socat pseudo-terminal pair with simulated meters on its far side,
// a test database with an M-Bus bus on the near side, meters and their record ports.

#include "MBusSlaveSimulator.h"
#include "PeripheralConfig.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "Bus/MBus/TulMBus.h"
#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/Statement.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZT {
namespace Test {
namespace MBusBus {

using ZT::Peripherals::Bus::DataPortInfo;
using ZT::Peripherals::Bus::MBus::TulMBus;
using ZT::Peripherals::DataPortValue;
using ZT::Utility::OctetBuffer;

// The secondary addresses of the simulator's meters: identification number, manufacturer code
// (three letters of five bits each), version, medium.
const std::string WATER_METER = "876543215E920107";
const std::string HEAT_METER_1 = "12345678228D0204";
const std::string HEAT_METER_2 = "19876543228D0204";
const int WATER_METER_ADDRESS = 5;
const int REQ_UD2 = 0;
const int CONTROL_B1 = 0xB1;

/// An M-Bus bus manager whose record cache a test can age, as if its reads had been made earlier.
class AgeableMBus: public TulMBus
{
public:
    using TulMBus::TulMBus;

    void age(unsigned int idDvPortParent, Poco::Clock::ClockDiff readDurationUs, Poco::Clock::ClockDiff startedAgoUs)
    {
        MbusRecords& entry = recordCache[idDvPortParent];
        entry.readDuration = readDurationUs;
        entry.readStart.update();
        entry.readStart -= startedAgoUs;
    }

    bool hasLine() const { return mbusHandle != nullptr; }
};

inline int codeOf(const OctetBuffer& buffer)
{
    if (buffer.size() != 4)
        return 0x7FFFFFFF;
    return static_cast<int>(static_cast<unsigned int>(buffer[0]) << 24 | static_cast<unsigned int>(buffer[1]) << 16
        | static_cast<unsigned int>(buffer[2]) << 8 | static_cast<unsigned int>(buffer[3]));
}

inline std::string textOf(const OctetBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.begin()), buffer.size());
}

class MBusBusTest: public ::testing::Test
{
protected:
    MBusBusTest()
        : config(db)
        , idBus(config.bus(ZT::Peripherals::BUS_MBUS))
    {
        config.busProperty(idBus, 4, pair.near());
        config.busProperty(idBus, 5, "9600");
        config.busProperty(idBus, 6, "2");
        config.busProperty(idBus, 7, "8");
        config.busProperty(idBus, 8, "1");
        pLog = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", 1);
        ZT::Utility::KemLogSystem::pLogger = pLog.get();
    }

    ~MBusBusTest() override
    {
        pManager.reset();
        ZT::Utility::KemLogSystem::pLogger = nullptr;
    }

    void startMeters(std::vector<MBusMeter> meters = MBusSlaveSimulator::defaultMeters())
    {
        pMeters = std::make_unique<MBusSlaveSimulator>(pair.far(), std::move(meters));
    }

    AgeableMBus& manager(unsigned int topology = 2)
    {
        pManager = std::make_unique<AgeableMBus>(static_cast<unsigned int>(idBus), topology, &queue, nullptr);
        pManager->initBus();
        return *pManager;
    }

    /// A meter device with its address (property 51) and url (53), either left out when empty.
    int meter(const std::string& address, const std::string& url)
    {
        const int id = config.device(idBus);
        if (!address.empty())
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(id) + ", '" + address + "')");
        if (!url.empty())
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (53, " + std::to_string(id) + ", '" + url + "')");
        return id;
    }

    /// A port delivering record idRemote of the meter's answer to the request kind, in the value type, with
    /// at most maxTelegrams telegrams per read (0: the default); parent 0 makes the port its own parent.
    int record(int idDevice, int idParent, int idRemote, int dataType, int requestKind = REQ_UD2, int maxTelegrams = 0)
    {
        const int idProperty = nextProperty++;
        if (idProperty == FIRST_PROPERTY)
        {
            db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (100, 100, 'Meter maker');"
                    "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (100, 100, 1, 202, 'Meter')");
        }
        db.exec("INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first) VALUES ("
                + std::to_string(idProperty) + ", 100, " + std::to_string(requestKind) + ", 'Record', " + std::to_string(maxTelegrams) + ", 1)");
        const int idPort = config.port(idDevice, idParent, idProperty);
        config.portProperty(idPort, 101, std::to_string(idRemote));
        config.portProperty(idPort, 105, std::to_string(dataType));
        config.portProperty(idPort, 108, "1");
        return idPort;
    }

    /// One port per case of the table (its record and dataType), all of the meter, the first the parent of the others.
    template <typename Case, std::size_t N>
    std::vector<int> records(int idDevice, const Case (&cases)[N])
    {
        std::vector<int> ports;
        for (const Case& c: cases)
            ports.push_back(record(idDevice, ports.empty() ? 0 : ports.front(), c.record, c.dataType));
        return ports;
    }

    /// The port's raw read, as the base asks for it.
    int read(int idPort, OctetBuffer& buffer)
    {
        const DataPortInfo* pInfo = pManager->getPortInfo(static_cast<unsigned int>(idPort));
        if (pInfo == nullptr)
            throw std::runtime_error("port " + std::to_string(idPort) + " not loaded");
        buffer.resize(static_cast<std::size_t>(pInfo->byteSpan()), false);
        return pManager->readRegister(pInfo, buffer, 0);
    }

    /// The port's value as the base reads and decodes it (text conversion included).
    DataPortValue value(int idPort, int dataType)
    {
        const DataPortInfo* pInfo = pManager->getPortInfo(static_cast<unsigned int>(idPort));
        if (pInfo == nullptr)
            throw std::runtime_error("port " + std::to_string(idPort) + " not loaded");
        OctetBuffer buffer(static_cast<unsigned int>(pInfo->byteSpan()));
        unsigned int divisor = 1;
        const int result = pManager->readAndMaskPort(pInfo, buffer, divisor, nullptr);
        if (result != 0)
            throw std::runtime_error("read of port " + std::to_string(idPort) + " failed with " + std::to_string(result));
        DataPortValue decoded;
        EXPECT_EQ(pInfo->id_datatype, dataType);
        decoded.setOctetBuffer(buffer, static_cast<DataPortValue::ValueType>(pManager->readType(*pInfo)), 0.0f,
            1.0f / static_cast<float>(divisor), true);
        return decoded;
    }

    /// The request frames (REQ_UD2 and control frames) the meters received, in upper-case hexadecimal.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> found;
        for (const std::string& frame: pMeters->frames())
        {
            const std::string hex = MBusSlaveSimulator::hex(frame);
            if ((hex.size() == 10 && (hex.substr(2, 2) == "7B" || hex.substr(2, 2) == "5B"))
                || (hex.size() == 18 && hex.substr(12, 2) == "B1"))
                found.push_back(hex);
        }
        return found;
    }

    /// The parameters of every entry of a log definition, "/"-joined, in the order logged.
    std::vector<std::string> logged(unsigned int definition)
    {
        pLog.reset();
        ZT::Utility::KemLogSystem::pLogger = nullptr;
        return db.loggedParams(definition);
    }

    /// How many entries of a log definition were logged: those stored, and the repeats of them that the log
    /// counted in its entries 116 (their number, the definition, the parameters).
    std::size_t timesLogged(unsigned int definition)
    {
        std::size_t times = logged(definition).size();
        for (const std::string& count: db.loggedParams(116))
        {
            const std::size_t slash = count.find('/');
            if (slash != std::string::npos && count.compare(slash + 1, std::to_string(definition).size() + 1,
                    std::to_string(definition) + "/") == 0)
                times += static_cast<std::size_t>(std::stoul(count.substr(0, slash)));
        }
        return times;
    }

    static constexpr int FIRST_PROPERTY = 100;

    ZT::Test::PtyPair pair;
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    const int idBus;
    int nextProperty = FIRST_PROPERTY;
    std::unique_ptr<MBusSlaveSimulator> pMeters;
    Poco::NotificationQueue queue;
    std::unique_ptr<ZT::Utility::KemLogSystem> pLog;
    std::unique_ptr<AgeableMBus> pManager;
};

} } } // namespace ZT::Test::MBusBus
