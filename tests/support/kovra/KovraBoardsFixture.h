#pragma once

// A power-line master bus on one side of a socat pseudo-terminal pair with the board simulator on the
// other, in a test database: the set-up the power-line tests share.

#include "KovraBoardSimulator.h"
#include "PeripheralConfig.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "ZT_Peripherals/BusType.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace Test {

inline std::string textOf(const ZT::Utility::OctetBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.begin()), buffer.size());
}

inline ZT::Utility::OctetBuffer bufferOf(const std::string& text)
{
    ZT::Utility::OctetBuffer buffer;
    buffer.setString(text);
    return buffer;
}

/// A power-line bus of the kind on the serial device at path, 115200 8N1.
inline int powerLineBus(PeripheralConfig& config, int kind, const std::string& path, int busNr = 1)
{
    const int id = config.bus(kind, busNr);
    config.busProperty(id, 4, path);
    config.busProperty(id, 5, "115200");
    config.busProperty(id, 6, "0");
    config.busProperty(id, 7, "8");
    config.busProperty(id, 8, "1");
    return id;
}

/// A power-line master bus on the serial device at path, 115200 8N1.
inline int powerLineMasterBus(PeripheralConfig& config, const std::string& path, int busNr = 1)
{
    return powerLineBus(config, ZT::Peripherals::BUS_POWERLINE_MASTER, path, busNr);
}

/// A port of the device whose property carries propertyId (the pass-through, event-line and status ports).
inline int specialPort(TestDatabase& db, PeripheralConfig& config, int idDevice, int propertyId)
{
    const int property = config.property(1);
    db.exec("UPDATE dv_property SET property_id=" + std::to_string(propertyId) + " WHERE id_dv_property=" + std::to_string(property));
    return config.port(idDevice, 0, property);
}

/// Plays the boards' event lines as the interrupt manager turns them into reads: while a board has messages
/// waiting, raise is called with its serial address every 30 ms, from construction to destruction.
class EventLinePlayer
{
public:
    EventLinePlayer(const KovraBoardSimulator& boards, std::function<void(int)> raise)
        : _thread([this, &boards, raise] {
            while (!_stop)
            {
                for (int address = 1; address <= 3; ++address)
                    if (boards.waitingMessages(address) > 0) raise(address);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        })
    {
    }

    ~EventLinePlayer()
    {
        _stop = true;
        _thread.join();
    }

    EventLinePlayer(const EventLinePlayer&) = delete;
    EventLinePlayer& operator=(const EventLinePlayer&) = delete;

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// Power-line boards played by the simulator on the far side of a socat pair, a test database for the
/// bus configuration, a bus queue, and a log system whose entries tests read back.
class KovraBoardFixture: public ::testing::Test
{
protected:
    KovraBoardFixture()
        : config(db)
        , boards(pair.far())
    {
        pLog = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", 1);
        ZT::Utility::KemLogSystem::pLogger = pLog.get();
    }

    ~KovraBoardFixture() override
    {
        ZT::Utility::KemLogSystem::pLogger = nullptr;
    }

    /// A bus of the kind on the serial device at path, 115200 baud, 8N1.
    int serialBus(int kind, const std::string& path)
    {
        return powerLineBus(config, kind, path);
    }

    /// The parameters of every entry of a log definition, "/"-joined, in the order logged. Ends the
    /// log system, which writes what is queued.
    std::vector<std::string> logged(unsigned int definition)
    {
        pLog.reset();
        ZT::Utility::KemLogSystem::pLogger = nullptr;
        return db.loggedParams(definition);
    }

    PtyPair pair;
    TestDatabase db;
    PeripheralConfig config;
    KovraBoardSimulator boards;
    Poco::NotificationQueue queue;
    std::unique_ptr<ZT::Utility::KemLogSystem> pLog;
};

/// The boards and a power-line master bus (idBus) on the near end of the pair.
class KovraBoardsFixture: public KovraBoardFixture
{
protected:
    KovraBoardsFixture()
        : idBus(serialBus(pair.near()))
    {
    }

    using KovraBoardFixture::serialBus;

    int serialBus(const std::string& path, int busNr = 1)
    {
        return powerLineMasterBus(config, path, busNr);
    }

    int specialPort(int idDevice, int propertyId)
    {
        return ZT::Test::specialPort(db, config, idDevice, propertyId);
    }

    const int idBus;
};

} // namespace Test
} // namespace ZT
