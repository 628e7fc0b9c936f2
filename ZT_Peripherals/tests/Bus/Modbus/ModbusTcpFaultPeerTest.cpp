// A Modbus TCP bus against a server that misbehaves as servers in the field do: one that answers late for a
// while, one that closes the connection after each answer, one that answers as another slave (a gateway's other
// device), one that is gone. The server is tests/support/modbus/faulty_modbus_server.py.

#include "../BusManagerRunner.h"
#include "FaultyModbusServer.h"
#include "ModbusConfig.h"

#include "PeripheralConfig.h"

#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"
#include "ZT_Peripherals/BusType.h"

#include "ZT_Utility/KemLogSystem.h"

#include <Poco/Net/ServerSocket.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

using ZT::Peripherals::BUS_MODBUS;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::Bus::Modbus::TulBusManagerModbus;

namespace {

const unsigned int LOG_TCP_CONNECT = 514;
const unsigned int LOG_PREPARE_FAILED = 517;
const unsigned int LOG_PORT_WORKS_AGAIN = 625;

/// A Modbus TCP bus of a test database with one device (slave 1) at 127.0.0.1 and the TCP port, one holding register
/// of it (a 16-bit unsigned number) read with a time-out of 300 ms, its manager and the log system.
class ModbusTcpFaultTest: public ::testing::Test
{
protected:
    ModbusTcpFaultTest()
        : config(db)
    {
        bus = config.bus(BUS_MODBUS);
        pLog = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", 1);
        ZT::Utility::KemLogSystem::pLogger = pLog.get();
    }

    ~ModbusTcpFaultTest() override
    {
        EXPECT_TRUE(runner.stop());
        ZT::Utility::KemLogSystem::pLogger = nullptr;
    }

    void start(const std::string& tcpPort)
    {
        const int device = ZT::Test::modbusDevice(db, config, bus, 1, "127.0.0.1", tcpPort);
        port = ZT::Test::modbusPort(db, config, device, 3, 40, 2, DataPortValue::VT_UNSIGNED, true, true, 300);
        manager.reset(new TulBusManagerModbus(static_cast<unsigned>(bus), 1, runner.queue(), nullptr));
        runner.start(*manager);
    }

    /// The register as read now, or -(reliability) when the read failed.
    long read()
    {
        auto pAnswer = runner.read({port});
        if (!pAnswer)
            throw std::runtime_error("the bus did not answer a read");
        const long reliability = ZT::Test::reliabilityOf(pAnswer->ports[0]);
        return reliability >= 0 ? -reliability : static_cast<long>(pAnswer->ports[0].getUInt32(true));
    }

    /// The entries of the definition logged so far; the log system is ended for that.
    std::size_t logged(unsigned int definition)
    {
        pLog.reset();
        ZT::Utility::KemLogSystem::pLogger = nullptr;
        return db.loggedParams(definition).size();
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    int bus = 0;
    unsigned port = 0;
    std::unique_ptr<ZT::Utility::KemLogSystem> pLog;
    ZT::Test::BusManagerRunner runner;
    std::unique_ptr<TulBusManagerModbus> manager;
};

} // namespace

TEST_F(ModbusTcpFaultTest, AfterLateAnswersTheNextReadsGetTheCurrentValueAndNotTheLateOnes)
{
    ZT::Test::FaultyModbusServer server;
    server.value(41);
    start(server.port());
    ASSERT_EQ(read(), 41);

    // Answers 1.2 s late against a time-out of 300 ms: every read fails, and the late answers pile up on the way.
    server.delay(1200);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(read(), 0) << i;

    // Prompt again with a new value: the next read or the one after it has the current value, and so do all
    // that follow; none of them takes an answer to an earlier request for its own.
    server.value(48);
    server.delay(0);
    long value = read();
    if (value != 48)
        value = read();
    EXPECT_EQ(value, 48);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read(), 48) << i;
}

TEST_F(ModbusTcpFaultTest, AServerThatClosesAfterEachAnswerIsReadAtEveryPoll)
{
    ZT::Test::FaultyModbusServer server;
    server.value(7);
    server.closeAfterEachAnswer(true);
    start(server.port());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(read(), 7) << i;
        // The server's close reaches the bus before the next poll, as with a poll interval.
        ::usleep(50000);
    }
}

TEST_F(ModbusTcpFaultTest, AServerThatIsGoneIsLoggedOnceAndOnceWhenItAnswersAgain)
{
    // A port of 127.0.0.1 that nothing listens on: taken, then let go.
    int tcpPort = 0;
    {
        Poco::Net::ServerSocket taken(Poco::Net::SocketAddress("127.0.0.1", 0));
        tcpPort = taken.address().port();
    }
    start(std::to_string(tcpPort));
    for (int i = 0; i < 10; ++i)
        EXPECT_LT(read(), 0) << i;

    ZT::Test::FaultyModbusServer server(tcpPort);
    server.value(3);
    EXPECT_EQ(read(), 3);
    EXPECT_EQ(read(), 3);
    EXPECT_TRUE(runner.stop());
    EXPECT_EQ(logged(LOG_TCP_CONNECT), 1u);
    EXPECT_EQ(logged(LOG_PREPARE_FAILED), 1u);
    EXPECT_EQ(logged(LOG_PORT_WORKS_AGAIN), 1u);
}

TEST_F(ModbusTcpFaultTest, AnAnswerOfAnotherSlaveIsNotTakenForTheValue)
{
    ZT::Test::FaultyModbusServer server;
    server.value(103);
    start(server.port());
    ASSERT_EQ(read(), 103);

    // The right transaction and data, but from slave 2: behind a gateway that is another device.
    server.answerAsUnit(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(read(), 0) << i;

    server.answerAsUnit(-1);
    long value = read();
    if (value != 103)
        value = read();
    EXPECT_EQ(value, 103);
}
