// A Modbus RTU bus on a socat pseudo-terminal against a slave that misbehaves as slaves in the field do: one that
// answers every request correctly but after the read's time-out, and a line with noise on it. An RTU answer
// carries nothing that ties it to its request, so what matters is that no answer is taken for another request's.
// The slave is tests/support/modbus/faulty_modbus_server.py.

#include "../BusManagerRunner.h"
#include "FaultyModbusServer.h"
#include "ModbusConfig.h"

#include "PeripheralConfig.h"
#include "PtyPair.h"

#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"
#include "ZT_Peripherals/BusType.h"

#include <gtest/gtest.h>

#include <Poco/Clock.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using ZT::Peripherals::BUS_MODBUS;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::Bus::Modbus::TulBusManagerModbus;

namespace {

const long FAILED = -1000000;
const int FLOW = -180;
const int RETURN = 4083;

/// Reads the line's end (the master's side, while its bus waits for requests) until the mark came, at most 5 s:
/// what the socat relay and the line's buffers still held before the mark is gone then. False without the mark.
bool readLineUpTo(const std::string& device, const std::string& mark)
{
    const int line = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (line < 0)
        return false;
    std::string seen;
    const Poco::Clock started;
    while (seen.find(mark) == std::string::npos && started.elapsed() < 5000000)
    {
        pollfd waiting{line, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(line, chunk, sizeof(chunk));
        if (n > 0)
            seen.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(line);
    return seen.find(mark) != std::string::npos;
}

/// A Modbus RTU bus (RS-232) on the near side of a pair with the faulty slave on the far side; one device (slave 1)
/// with two ports, holding registers 40 and 41 as signed 16-bit numbers read with a time-out of 300 ms, which hold
/// different values.
class ModbusRtuFaultTest: public ::testing::Test
{
protected:
    ModbusRtuFaultTest()
        : config(db)
    {
        slave = ZT::Test::FaultyModbusServer::rtu(pair.far());
        slave->registerValue(40, FLOW);
        slave->registerValue(41, RETURN);
        const int bus = config.bus(BUS_MODBUS);
        ZT::Test::modbusSerialLine(db, config, bus, 2, pair.near());
        const int device = ZT::Test::modbusDevice(db, config, bus, 1);
        flow = ZT::Test::modbusPort(db, config, device, 3, 40, 2, DataPortValue::VT_SIGNED, true, true, 300);
        back = ZT::Test::modbusPort(db, config, device, 3, 41, 2, DataPortValue::VT_SIGNED, true, true, 300);
        manager.reset(new TulBusManagerModbus(static_cast<unsigned>(bus), 2, runner.queue(), nullptr));
        runner.start(*manager);
    }

    ~ModbusRtuFaultTest() override
    {
        EXPECT_TRUE(runner.stop());
    }

    /// The port's register as read now, FAILED when the read failed.
    long read(unsigned port)
    {
        auto pAnswer = runner.read({port});
        if (!pAnswer)
            throw std::runtime_error("the bus did not answer a read");
        if (ZT::Test::reliabilityOf(pAnswer->ports[0]) >= 0)
            return FAILED;
        return pAnswer->ports[0].getInt32(true);
    }

    /// Reads both ports in turn for the rounds: each read is its own register's value or a failure; the number of
    /// good reads.
    int readInTurns(int rounds)
    {
        int good = 0;
        for (int i = 0; i < rounds; ++i)
        {
            const long first = read(flow);
            const long second = read(back);
            EXPECT_TRUE(first == FLOW || first == FAILED) << "round " << i << ": register 40 read " << first;
            EXPECT_TRUE(second == RETURN || second == FAILED) << "round " << i << ": register 41 read " << second;
            good += (first == FLOW) + (second == RETURN);
        }
        return good;
    }

    ZT::Test::PtyPair pair;
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    std::unique_ptr<ZT::Test::FaultyModbusServer> slave;
    unsigned flow = 0;
    unsigned back = 0;
    ZT::Test::BusManagerRunner runner;
    std::unique_ptr<TulBusManagerModbus> manager;
};

} // namespace

TEST_F(ModbusRtuFaultTest, ALateAnswerIsNeverTakenForTheNextRequestsAndTheLineRecovers)
{
    EXPECT_EQ(readInTurns(1), 2);

    // Every answer comes 400 ms after its request, 100 ms after the master gave up on it.
    slave->delay(400);
    EXPECT_EQ(readInTurns(2), 0) << "no read is answered in time";
    slave->delay(0);
    EXPECT_EQ(read(flow), FLOW) << "the first read after the slave is prompt again";
    EXPECT_EQ(readInTurns(2), 4);
}

TEST_F(ModbusRtuFaultTest, NoiseOnTheLineGivesNoWrongValueAndTheReadsWorkRightAfterIt)
{
    // Random octets on the line, without end: each read gives its register or fails.
    slave->noise(600000);
    readInTurns(1);
    // The noise ends; once its last octets have come out of the relay, the next reads get their registers at once.
    ASSERT_TRUE(readLineUpTo(pair.near(), slave->endNoise()));
    EXPECT_EQ(read(flow), FLOW);
    EXPECT_EQ(read(back), RETURN);
}
