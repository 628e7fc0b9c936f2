/*
 * Runs the Modbus bus manager against a pymodbus server and compares what the ports deliver with
 * what the server's registers and coils hold. The parameterised tests run over TCP and over a
 * serial pseudo-terminal: they fill the server, create devices and ports in a test database, start
 * the manager on the runner's thread and then exchange read and write requests with it through a
 * queue. A write is checked on the server only after a later read has been answered, which shows
 * that the queue has got past it. The remaining tests call the manager directly on their own
 * thread, try a line that has no RS-485 mode, or ask the factory for the manager.
 */
#include "../BusManagerRunner.h"
#include "ModbusConfig.h"
#include "ModbusServer.h"

#include "PeripheralConfig.h"
#include "PtyPair.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/BusType.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

using ZT::Peripherals::BUS_MODBUS;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::Bus::Modbus::TulBusManagerModbus;
using ZT::Test::reliabilityOf;
using ZT::Utility::Notification;

namespace {

enum Transport
{
    TCP = 1,
    RTU = 2
};

/// A Modbus bus of a test database, wired to a pymodbus slave with slave ids 1 and 2, over TCP or over RTU on a
/// socat pseudo-terminal pair, and its bus manager.
class ModbusBusTest: public ::testing::TestWithParam<Transport>
{
protected:
    ModbusBusTest()
        : config(db)
    {
        bus = config.bus(BUS_MODBUS);
        if (GetParam() == RTU)
        {
            // The pseudo-terminal pair has to exist first: the server is given its far end and the
            // bus configuration its near end.
            pty.reset(new ZT::Test::PtyPair);
            server.reset(new ZT::Test::ModbusServer(pty->far()));
            ZT::Test::modbusSerialLine(db, config, bus, 2, pty->near());
        }
        else
        {
            server.reset(new ZT::Test::ModbusServer);
        }
    }

    ~ModbusBusTest() override
    {
        // Stops the bus thread while manager, server and line still exist, since the members are
        // destroyed only after this body. EXPECT is used because an ASSERT, which returns from the
        // function, is not allowed in a destructor.
        EXPECT_TRUE(runner.stop());
    }

    /// A device with the slave id; over TCP it is reached at the server's port of 127.0.0.1.
    int device(int slave)
    {
        return GetParam() == TCP ? ZT::Test::modbusDevice(db, config, bus, slave, "127.0.0.1", server->port())
                                 : ZT::Test::modbusDevice(db, config, bus, slave);
    }

    unsigned port(int idDevice, int functionCode, int address, int octets, DataPortValue::ValueType type, bool swapBytes = true,
        bool msbFirst = true, int timeoutMs = 500)
    {
        return ZT::Test::modbusPort(db, config, idDevice, functionCode, address, octets, type, swapBytes, msbFirst, timeoutMs);
    }

    // The tests create their ports before this call and make it once: a second call would destroy
    // a manager whose thread is still running. The manager's second argument is the topology, 1
    // for TCP and 2 for the serial line.
    TulBusManagerModbus& start()
    {
        manager.reset(new TulBusManagerModbus(static_cast<unsigned>(bus), GetParam() == RTU ? 2 : 1, runner.queue(), nullptr));
        runner.start(*manager);
        return *manager;
    }

    static DataPortValue number(unsigned value)
    {
        DataPortValue result;
        result.setValue(value, DataPortValue::VT_UNSIGNED);
        return result;
    }

    // The order of the members matters. They are destroyed from the bottom up, so the manager goes
    // before the runner whose queue it uses, the server before the pseudo-terminal it is attached
    // to, and the database last.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    int bus = 0;
    std::unique_ptr<ZT::Test::PtyPair> pty;
    std::unique_ptr<ZT::Test::ModbusServer> server;
    ZT::Test::BusManagerRunner runner;
    std::unique_ptr<TulBusManagerModbus> manager;
};

} // namespace

TEST_P(ModbusBusTest, ReadsCoilsDiscreteInputsHoldingAndInputRegisters)
{
    server->set(1, "co", 3, {1, 0, 1});
    server->set(1, "di", 7, {1});
    server->set(1, "hr", 10, {0x1234});
    server->set(1, "ir", 20, {0xBEEF});
    const int slave = device(1);
    // For coils the length is a count of coils, three here, and each one becomes an octet of the
    // answer. For registers it counts octets, so 2 means one register.
    const unsigned coils = port(slave, 1, 3, 3, DataPortValue::VT_OCTET_STRING);
    const unsigned input = port(slave, 2, 7, 1, DataPortValue::VT_BOOLEAN);
    const unsigned holding = port(slave, 3, 10, 2, DataPortValue::VT_UNSIGNED);
    const unsigned inputRegister = port(slave, 4, 20, 2, DataPortValue::VT_UNSIGNED);
    start();

    auto pAnswer = runner.read({coils, input, holding, inputRegister});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    EXPECT_EQ(pAnswer->ports[0].getString(true), "010001") << "one octet per coil";
    EXPECT_TRUE(pAnswer->ports[1].getBoolean(true));
    EXPECT_EQ(pAnswer->ports[2].getUInt32(true), 0x1234u);
    EXPECT_EQ(pAnswer->ports[3].getUInt32(true), 0xBEEFu);
}

TEST_P(ModbusBusTest, CoilAndRegisterWritesReachTheServerAndReadBack)
{
    const int slave = device(2);
    const unsigned coil = port(slave, 1, 5, 1, DataPortValue::VT_BOOLEAN);
    const unsigned holding = port(slave, 3, 40, 2, DataPortValue::VT_UNSIGNED);
    start();

    DataPortValue on;
    on.setValue(true, DataPortValue::VT_BOOLEAN);
    runner.write(coil, on);
    runner.write(holding, number(4711));
    auto pAnswer = runner.read({coil, holding});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    // Reads one coil to either side of the written one as well: 0, 1, 0 for coils 4 to 6 shows
    // that the write to coil 5 left its neighbours alone.
    EXPECT_EQ(server->get(2, "co", 4, 3), (std::vector<unsigned>{0, 1, 0}));
    EXPECT_EQ(server->get(2, "hr", 40, 1), (std::vector<unsigned>{4711}));
    EXPECT_TRUE(pAnswer->ports[0].getBoolean(true));
    EXPECT_EQ(pAnswer->ports[1].getUInt32(true), 4711u);

    DataPortValue off;
    off.setValue(false, DataPortValue::VT_BOOLEAN);
    runner.write(coil, off);
    pAnswer = runner.read({coil});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(server->get(2, "co", 5, 1), (std::vector<unsigned>{0}));
    EXPECT_FALSE(pAnswer->ports[0].getBoolean(true));
}

// The limits follow from the port type: -32768 to 32767 for a real port, 0 to 65535 for an
// unsigned one. 70000 cut to 16 bits would have been stored as 4464, a plausible but wrong value,
// so the register has to stay as it was.
TEST_P(ModbusBusTest, AWriteBeyondTheRegisterIsRefusedInsteadOfCutToItsLowOctets)
{
    const int slave = device(1);
    const unsigned real = port(slave, 3, 41, 2, DataPortValue::VT_REAL);
    const unsigned tenths = port(slave, 3, 42, 2, DataPortValue::VT_REAL);
    // Gives this port a step of 0.1 per register count, so the limits apply to the scaled number:
    // 3276.7 becomes 32767 and is written, 3276.8 would become 32768 and is refused. The change is
    // made before the manager starts.
    db.exec("UPDATE dv_x_property_value SET value='0.1' WHERE id_dv_x_property=108 AND id_dv_port=" + std::to_string(tenths));
    const unsigned count = port(slave, 3, 43, 2, DataPortValue::VT_UNSIGNED);
    start();

    struct Case
    {
        unsigned port;
        double value;
        int registerValue;   // -1: refused, the register keeps what it held
    };
    const Case cases[] = {
        {real, 70000, -1},
        {real, 32767, 32767},
        {real, -32768, 0x8000},
        {real, -32769, -1},
        {tenths, 3276.8, -1},
        {tenths, 3276.7, 32767},
        {tenths, -3276.8, 0x8000},
        {tenths, -3276.9, -1},
        {count, 65535, 65535},
        {count, 65536, -1},
        {count, -1, -1},
    };
    for (const Case& c: cases)
    {
        const unsigned address = c.port == real ? 41 : c.port == tenths ? 42 : 43;
        SCOPED_TRACE(std::to_string(c.value) + " to register " + std::to_string(address));
        // What the register holds depends on the case before: after 32767 and -32768 it is 0x8000,
        // and the refused -32769 must leave exactly that.
        const unsigned before = server->get(1, "hr", static_cast<int>(address), 1).at(0);
        DataPortValue value;
        value.setValue(c.value, DataPortValue::VT_DOUBLE);
        runner.write(c.port, value);
        // The answer only shows that the write ahead of it in the queue has been dealt with; the
        // value itself is checked on the server.
        ASSERT_TRUE(runner.read({c.port}));
        EXPECT_EQ(server->get(1, "hr", static_cast<int>(address), 1).at(0), c.registerValue < 0 ? before : static_cast<unsigned>(c.registerValue));
    }
}

namespace {

/// A numeric holding-register port of the given octet order and the registers that hold the value on the slave.
struct OrderCase
{
    const char* name;
    int octets;
    bool swapBytes;
    bool msbFirst;
    std::vector<unsigned> registers;
    unsigned value;
};

// swapBytes works inside a register, msbFirst on the order of the registers. From 0x1234, 0x5678
// the first alone gives 0x56781234 when msbFirst is off, and 0x34127856 when the octets stay
// unswapped. With one register msbFirst changes nothing, as the first two rows show. The unswapped
// results are those of a little-endian processor.
const OrderCase ORDER_CASES[] = {
    {"16 bit, octets swapped", 2, true, true, {0x1234}, 0x1234},
    {"16 bit, least significant first", 2, true, false, {0x1234}, 0x1234},
    {"16 bit, octets as the processor holds them", 2, false, true, {0x1234}, 0x3412},
    {"32 bit, high register first", 4, true, true, {0x1234, 0x5678}, 0x12345678},
    {"32 bit, low register first", 4, true, false, {0x1234, 0x5678}, 0x56781234},
    {"32 bit, high register first, octets unswapped", 4, false, true, {0x1234, 0x5678}, 0x34127856},
    {"32 bit, low register first, octets unswapped", 4, false, false, {0x1234, 0x5678}, 0x78563412},
};

} // namespace

TEST_P(ModbusBusTest, ByteAndWordOrderOfEachPortHoldsForReadsAndWrites)
{
    const int slave = device(1);
    std::vector<unsigned> ports;
    int address = 100;
    for (const OrderCase& row: ORDER_CASES)
    {
        ports.push_back(port(slave, 3, address, row.octets, DataPortValue::VT_UNSIGNED, row.swapBytes, row.msbFirst));
        // Steps of ten keep the two-register ports apart. The loop below works out the same
        // addresses from the index, so both places have to change together.
        address += 10;
    }
    start();

    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        const OrderCase& row = ORDER_CASES[i];
        const int at = 100 + static_cast<int>(i) * 10;
        server->set(1, "hr", at, row.registers);
        auto pRead = runner.read({ports[i]});
        ASSERT_TRUE(pRead) << row.name;
        EXPECT_EQ(pRead->ports[0].getUInt32(true), row.value) << row.name << ": read";

        // The written value must land in the registers that read as it.
        server->set(1, "hr", at, std::vector<unsigned>(row.registers.size(), 0));
        runner.write(ports[i], number(row.value));
        auto pBack = runner.read({ports[i]});
        ASSERT_TRUE(pBack) << row.name;
        EXPECT_EQ(server->get(1, "hr", at, static_cast<int>(row.registers.size())), row.registers) << row.name << ": written";
        EXPECT_EQ(pBack->ports[0].getUInt32(true), row.value) << row.name << ": read back";
    }
}

TEST_P(ModbusBusTest, BitFieldWriteMergesIntoTheRegisterInItsOwnOrder)
{
    server->set(1, "hr", 200, {0x1234});
    const int slave = device(1);
    const unsigned whole = port(slave, 3, 200, 2, DataPortValue::VT_UNSIGNED);
    // The field covers 8 bits from bit 4 of the register that the whole port describes, and it is
    // given the same function code and address below. 0x1234 has 0x23 in that place; 0xAB replaces
    // it while the outer digits 1 and 4 stay. That works only if the write takes the rest of the
    // register from its current content.
    const int field = config.bitFieldPort(slave, static_cast<int>(whole), 4, 8, DataPortValue::VT_UNSIGNED, 2);
    config.portProperty(field, 108, "1");
    ZT::Test::modbusAddressing(db, field, 3, 200, true, true, 500);
    start();

    // Bits 4 to 11 counted from the register's most significant bit: 0x1234 becomes 0x1AB4.
    runner.write(static_cast<unsigned>(field), number(0xAB));
    auto pAnswer = runner.read({whole});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(server->get(1, "hr", 200, 1), (std::vector<unsigned>{0x1AB4}));
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 0x1AB4u);
}

TEST_P(ModbusBusTest, IeeeSinglesInEitherRegisterOrder)
{
    // A raw float is decoded least significant octet first: the registers as the processor holds them give that
    // when the low register comes first, and with the registers exchanged (no msb_first) when the high one does.
    const float value = 21.5f;
    std::uint32_t bits = 0;
    // memcpy takes over the bits of the float without a pointer cast, which would break the
    // aliasing rules. For 21.5 they are 0x41AC0000, so the registers are 0x41AC and 0x0000.
    std::memcpy(&bits, &value, sizeof bits);
    const int slave = device(1);
    const unsigned highFirst = port(slave, 4, 60, 4, DataPortValue::VT_RAW_FLOAT, false, false);
    const unsigned lowFirst = port(slave, 4, 70, 4, DataPortValue::VT_RAW_FLOAT, false, true);
    server->set(1, "ir", 60, {bits >> 16, bits & 0xFFFF});
    server->set(1, "ir", 70, {bits & 0xFFFF, bits >> 16});
    start();

    auto pAnswer = runner.read({highFirst, lowFirst});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    EXPECT_FLOAT_EQ(pAnswer->ports[0].getFloat(true), 21.5f);
    EXPECT_FLOAT_EQ(pAnswer->ports[1].getFloat(true), 21.5f);
}

TEST_P(ModbusBusTest, SlavesTakeTurnsOnOneLine)
{
    server->set(1, "hr", 0, {0x0101});
    server->set(2, "hr", 0, {0x0202});
    const int first = device(1);
    const int second = device(2);
    const unsigned a = port(first, 3, 0, 2, DataPortValue::VT_UNSIGNED);
    const unsigned b = port(first, 3, 0, 2, DataPortValue::VT_UNSIGNED);
    const unsigned c = port(second, 3, 0, 2, DataPortValue::VT_UNSIGNED);
    start();

    auto pAnswer = runner.read({a, b, c, a});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 0x0101u);
    EXPECT_EQ(pAnswer->ports[1].getUInt32(true), 0x0101u);
    EXPECT_EQ(pAnswer->ports[2].getUInt32(true), 0x0202u);
    EXPECT_EQ(pAnswer->ports[3].getUInt32(true), 0x0101u);
    runner.write(c, number(0x2222));
    ASSERT_TRUE(runner.read({a}));
    EXPECT_EQ(server->get(2, "hr", 0, 1), (std::vector<unsigned>{0x2222}));
    EXPECT_EQ(server->get(1, "hr", 0, 1), (std::vector<unsigned>{0x0101}));
    if (GetParam() == TCP)
    {
        // The first a opens a connection and b shares it; c, the second a, the write to c and the
        // last read of a each change the slave: 1 + 4 = 5. Both slaves have the same host and
        // port, so it is the slave id that leads to the new connection.
        EXPECT_EQ(server->connections(), 5) << "one connection per change of slave (four), none for the same slave";
    }
}

TEST_P(ModbusBusTest, ReadIsTriedThreeTimesWhileTheServerPausesThenTheBusGoesOn)
{
    server->set(1, "hr", 0, {77});
    const unsigned holding = port(device(1), 3, 0, 2, DataPortValue::VT_UNSIGNED, true, true, 200);
    start();
    // A good read before the pause, so that the failure that follows can only come from the server
    // falling silent.
    ASSERT_TRUE(runner.read({holding}));

    server->pause();
    // Counted after the pause, so the difference holds just the requests that get no answer: one
    // per attempt, three in all.
    const int before = server->requests();
    auto pFailed = runner.read({holding});
    ASSERT_TRUE(pFailed);
    EXPECT_TRUE(pFailed->failed);
    EXPECT_EQ(reliabilityOf(pFailed->ports[0]), 12) << "communication failure";
    EXPECT_EQ(server->requests() - before, 3);

    // The server that did not answer rests: a single attempt at the end of its rest (at most 4 s) finds it again.
    server->resume();
    auto pAnswer = runner.read({holding});
    // Sixty rounds with 100 ms of sleep cover at least 6 s, more than the longest rest. While the
    // server rests a read fails, which is expected here and not an error; the loop ends early on
    // the first good answer or when none arrives.
    for (int i = 0; i < 60 && pAnswer && pAnswer->failed; ++i)
    {
        ::usleep(100000);
        pAnswer = runner.read({holding});
    }
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 77u);
}

TEST_P(ModbusBusTest, WritesToReadOnlyOrUnknownItemsFailWhileTheBusKeepsServing)
{
    server->set(1, "ir", 3, {0x0A0B});
    server->set(1, "hr", 9, {5});
    const int slave = device(1);
    const unsigned inputRegister = port(slave, 4, 3, 2, DataPortValue::VT_UNSIGNED);
    const unsigned discrete = port(slave, 2, 3, 1, DataPortValue::VT_BOOLEAN);
    const unsigned unknown = port(slave, 7, 3, 2, DataPortValue::VT_UNSIGNED);
    const unsigned holding = port(slave, 3, 9, 2, DataPortValue::VT_UNSIGNED);
    start();

    // One request with four values: the three that cannot be written mark the request as failed
    // and get 7 each, yet the fourth must still reach its register. The read below mixes good and
    // bad ports in the same way.
    auto pWrite = runner.send(Notification::WRITE, {DataPortValueWithId(inputRegister, number(1)), DataPortValueWithId(discrete, number(1)),
        DataPortValueWithId(unknown, number(1)), DataPortValueWithId(holding, number(6))});
    auto pRead = runner.read({inputRegister, unknown, holding});
    ASSERT_TRUE(pRead);
    EXPECT_TRUE(runner.running());
    EXPECT_TRUE(pWrite->failed);
    EXPECT_EQ(reliabilityOf(pWrite->ports[0]), 7);
    EXPECT_EQ(reliabilityOf(pWrite->ports[1]), 7);
    EXPECT_EQ(reliabilityOf(pWrite->ports[2]), 7);
    EXPECT_EQ(reliabilityOf(pWrite->ports[3]), -1) << "the other values of the request are written";
    EXPECT_EQ(server->get(1, "ir", 3, 1), (std::vector<unsigned>{0x0A0B}));
    EXPECT_EQ(server->get(1, "hr", 9, 1), (std::vector<unsigned>{6}));
    EXPECT_TRUE(pRead->failed);
    EXPECT_EQ(pRead->ports[0].getUInt32(true), 0x0A0Bu);
    EXPECT_EQ(reliabilityOf(pRead->ports[1]), 7) << "an unknown function code is not read";
    EXPECT_EQ(pRead->ports[2].getUInt32(true), 6u);
}

// Runs each TEST_P of the suite once per transport. The names may contain only letters, digits and
// underscores and have to differ, as they become part of the test name.
INSTANTIATE_TEST_SUITE_P(Transports, ModbusBusTest, ::testing::Values(TCP, RTU),
    [](const ::testing::TestParamInfo<Transport>& info) { return info.param == TCP ? std::string("Tcp") : std::string("Rtu"); });

namespace {

/// A Modbus TCP bus whose manager is driven on the test's own thread.
class ModbusTcpTest: public ::testing::Test
{
protected:
    ModbusTcpTest()
        : config(db)
    {
        bus = config.bus(BUS_MODBUS);
    }

    // Each call creates a device of its own for slave 1, so ports with different endpoints can sit
    // on one bus. The port is a single holding register at address 0.
    unsigned port(const std::string& url, const std::string& service)
    {
        return ZT::Test::modbusPort(db, config, ZT::Test::modbusDevice(db, config, bus, 1, url, service), 3, 0, 2,
            DataPortValue::VT_UNSIGNED, true, true, 300);
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    int bus = 0;
};

} // namespace

TEST_F(ModbusTcpTest, HostAndServiceNamesReachTheServerAndAClosedPortFailsTheValue)
{
    ZT::Test::ModbusServer server;
    server.set(1, "hr", 0, {0x0102});
    const unsigned byName = port("localhost", server.port());
    const unsigned closed = port("127.0.0.1", std::to_string(ZT::Test::reservedPort()));
    const unsigned noService = port("127.0.0.1", "");
    // Without a queue or a runner there is no bus thread; the test calls readRegister() itself and
    // sees the result code directly.
    TulBusManagerModbus manager(static_cast<unsigned>(bus), 1, nullptr, nullptr);

    ZT::Utility::OctetBuffer buffer(2);
    ASSERT_NE(manager.getPortInfo(byName), nullptr);
    EXPECT_EQ(manager.readRegister(manager.getPortInfo(byName), buffer, 0), 0);
    EXPECT_EQ(buffer, ZT::Utility::OctetBuffer("0102"));
    ASSERT_NE(manager.getPortInfo(closed), nullptr);
    EXPECT_EQ(manager.readRegister(manager.getPortInfo(closed), buffer, 0), 12) << "communication failure";
    EXPECT_EQ(manager.getPortInfo(noService), nullptr) << "a device without service is not configured";
    // The closed endpoint was tried in between. The manager must not stay with it, or with its
    // failure, when the first device is asked again.
    EXPECT_EQ(manager.readRegister(manager.getPortInfo(byName), buffer, 0), 0) << "the endpoint changes back";
}

TEST_F(ModbusTcpTest, WriteOfAnotherLengthThanThePortIsRefusedWithItsCode)
{
    ZT::Test::ModbusServer server;
    const unsigned holding = port("127.0.0.1", server.port());
    TulBusManagerModbus manager(static_cast<unsigned>(bus), 1, nullptr, nullptr);
    const ZT::Peripherals::Bus::DataPortInfo* pInfo = manager.getPortInfo(holding);
    ASSERT_NE(pInfo, nullptr);

    try
    {
        // Three octets do not fit a port of one register. The length is rejected by an exception
        // and not by a result code, and both registers the octets could have touched are still 0
        // afterwards.
        manager.writeRegister(pInfo, ZT::Utility::OctetBuffer("010203"), 0);
        FAIL() << "three octets were written to a port of two";
    }
    catch (const Poco::RangeException& exc)
    {
        EXPECT_EQ(exc.code(), 507);
    }
    EXPECT_EQ(server.get(1, "hr", 0, 2), (std::vector<unsigned>{0, 0}));
}

TEST(ModbusRtuTest, Rs485OnALineThatCannotSwitchFailsTheValueAndTheBusGoesOn)
{
    // A pseudo-terminal has no RS-485 mode; the line is opened, the switch refused and the line closed again.
    ZT::Test::PtyPair pty;
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config(db);
    const int bus = config.bus(BUS_MODBUS);
    ZT::Test::modbusSerialLine(db, config, bus, 3, pty.near(), 2);
    const unsigned port = ZT::Test::modbusPort(db, config, ZT::Test::modbusDevice(db, config, bus, 1), 3, 0, 2, DataPortValue::VT_UNSIGNED,
        true, true, 200);
    ZT::Test::BusManagerRunner runner;
    TulBusManagerModbus manager(static_cast<unsigned>(bus), 3, runner.queue(), nullptr);
    runner.start(manager);

    // The second round shows that the refused line was left in a state from which it can be tried
    // again, with the same result for the value.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        auto pAnswer = runner.read({port});
        if (!pAnswer)
        {
            // Leaves the loop instead of the test, so that stop() below is still reached: the
            // manager is destroyed before the runner, and the thread must not be using it by then.
            ADD_FAILURE() << "no answer";
            break;
        }
        EXPECT_EQ(reliabilityOf(pAnswer->ports[0]), 7);
    }
    EXPECT_TRUE(runner.running());
    EXPECT_TRUE(runner.stop());
}

TEST(ModbusFactoryTest, BusType201GetsTheModbusManager)
{
    // Neither a database nor a queue is set up, so creating the manager must need neither of them.
    // The cast checks the actual type behind the base pointer.
    std::unique_ptr<ZT::Peripherals::Bus::TulBusManager> pManager(
        ZT::Peripherals::Bus::TulBusManagerFactory::create(BUS_MODBUS, 1, 1, 0, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<TulBusManagerModbus*>(pManager.get()), nullptr);
}
