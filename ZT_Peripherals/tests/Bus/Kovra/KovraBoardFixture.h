#pragma once

#include "KovraBoardSimulator.h"
#include "PeripheralConfig.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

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
        const int id = config.bus(kind);
        config.busProperty(id, 4, path);
        config.busProperty(id, 5, "115200");
        config.busProperty(id, 6, "0");
        config.busProperty(id, 7, "8");
        config.busProperty(id, 8, "1");
        return id;
    }

    /// The parameters of every entry of a log definition, "/"-joined, in the order logged. Ends the
    /// log system, which writes what is queued.
    std::vector<std::string> logged(unsigned int definition)
    {
        pLog.reset();
        ZT::Utility::KemLogSystem::pLogger = nullptr;
        std::vector<std::string> rows;
        Poco::Data::Statement(db.session()) << "SELECT coalesce(group_concat(value, '/'), '') FROM (SELECT l.id_lg_log AS entry, p.value AS value "
                                               "FROM lg_log l LEFT JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log WHERE l.id_lg_log_def=? "
                                               "ORDER BY l.id_lg_log, p.param_nr) GROUP BY entry ORDER BY entry",
            Poco::Data::Keywords::use(definition), Poco::Data::Keywords::into(rows), Poco::Data::Keywords::now;
        return rows;
    }

    PtyPair pair;
    TestDatabase db;
    PeripheralConfig config;
    KovraBoardSimulator boards;
    Poco::NotificationQueue queue;
    std::unique_ptr<ZT::Utility::KemLogSystem> pLog;
};

} // namespace Test
} // namespace ZT
