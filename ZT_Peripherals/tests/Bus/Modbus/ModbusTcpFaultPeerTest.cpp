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

#include <functional>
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
const long COMMUNICATION_FAILURE = 12;
const long UNRELIABLE_OTHER = 7;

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

    /// The register of the port (0: the device's) as read now, or -(reliability) when the read failed.
    long read(unsigned which = 0)
    {
        auto pAnswer = runner.read({which != 0 ? which : port});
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

    /// Writes the number to the device's register.
    void write(unsigned number)
    {
        DataPortValue value;
        value.setValue(number, DataPortValue::VT_UNSIGNED);
        runner.write(port, value);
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

    // Prompt again with a new value. The server that did not answer rests (its reads fail at once) until a
    // single attempt at the end of its rest, at most 4 s: from that one on the reads have the current value;
    // none of them takes an answer to an earlier request for its own.
    server.value(48);
    server.delay(0);
    long value = read();
    for (int i = 0; i < 60 && value != 48; ++i)
    {
        EXPECT_LT(value, 0) << i;
        ::usleep(100000);
        value = read();
    }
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

TEST_F(ModbusTcpFaultTest, AWriteTheServerDidNotTakeFailsTheReadsOfItsRegisterAndIsSentAgainUntilTaken)
{
    // Ways a server does not take a write, each on and off, and the reliability the register's reads get meanwhile.
    const struct
    {
        const char* name;
        std::function<void(ZT::Test::FaultyModbusServer&, bool)> lie;
        long reliability;
    } lies[] = {
        {"silent", [](ZT::Test::FaultyModbusServer& s, bool on) { s.silent(on ? 1 : -1); }, COMMUNICATION_FAILURE},
        {"exception 4", [](ZT::Test::FaultyModbusServer& s, bool on) { s.writes(on ? "exception 4" : "take"); }, UNRELIABLE_OTHER},
        {"another address echoed", [](ZT::Test::FaultyModbusServer& s, bool on) { s.writes(on ? "echo 1" : "take"); },
            COMMUNICATION_FAILURE},
    };
    ZT::Test::FaultyModbusServer server;
    server.value(5);
    start(server.port());
    ASSERT_EQ(read(), 5);

    unsigned written = 100;
    for (const auto& lie: lies)
    {
        SCOPED_TRACE(lie.name);
        written += 100;
        lie.lie(server, true);
        // A newer write stands for an older one that was not taken.
        write(written - 50);
        write(written);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read(), -lie.reliability) << i;
        EXPECT_NE(server.registerValue(40), written);

        // Taken at the first read that reaches the server again (a silent one after its rest), without a write.
        lie.lie(server, false);
        long value = read();
        for (int i = 0; i < 60 && value != static_cast<long>(written); ++i)
        {
            EXPECT_EQ(value, -lie.reliability) << i;
            ::usleep(100000);
            value = read();
        }
        EXPECT_EQ(value, static_cast<long>(written));
        EXPECT_EQ(server.registerValue(40), written);
    }
}

TEST_F(ModbusTcpFaultTest, ASlaveThatDoesNotAnswerIsAskedOnceARestWhileTheOtherSlaveIsReadAtEveryRead)
{
    // Slave 2 behind the same server never answers: every read of it would hold the bus for three time-outs.
    ZT::Test::FaultyModbusServer server;
    server.value(9);
    server.silent(2);
    const int second = ZT::Test::modbusDevice(db, config, bus, 2, "127.0.0.1", server.port());
    const unsigned dead = ZT::Test::modbusPort(db, config, second, 3, 40, 2, DataPortValue::VT_UNSIGNED, true, true, 300);
    start(server.port());

    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(read(), 9) << i;
        EXPECT_EQ(read(dead), -COMMUNICATION_FAILURE) << i;
    }
    // The first read's three attempts, then one attempt after each rest (1 s, 2 s, ...) of the few seconds the reads
    // took.
    EXPECT_LE(server.requestsTo(2), 6u);

    server.silent(-1);
    long value = read(dead);
    for (int i = 0; i < 60 && value != 9; ++i)
    {
        ::usleep(100000);
        value = read(dead);
    }
    EXPECT_EQ(value, 9) << "asked again within its longest rest";
}
