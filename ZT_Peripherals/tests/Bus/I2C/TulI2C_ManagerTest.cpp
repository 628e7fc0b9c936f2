/*
 * Checks how I2C ports are read and written at three levels: the driver alone, a bus manager on
 * its own thread, and the whole peripheral manager. Ports are described as rows in a test
 * database, and simulated adapters stand in for the device files and record each transfer. Driver
 * tests load a port and compare the recorded transfers octet by octet; the other tests send
 * requests and check the typed values that come back. Rows, adapters and slaves have to be in
 * place before a manager is started, since it works from them on another thread.
 */
#include "../BusManagerRunner.h"
#include "SimulatedI2CAdapter.h"

#include "PeripheralConfig.h"
#include "PeripheralFixture.h"
#include "TestSupport.h"

#include "Bus/I2C/DataPortInfoI2C.h"
#include "Bus/I2C/TulDriver.h"
#include "Bus/I2C/TulI2C_Manager.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/BusType.h"

#include <gtest/gtest.h>

#include <memory>

using ZT::Peripherals::BUS_I2C;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::Bus::I2C::DataPortInfoI2C;
using ZT::Peripherals::Bus::I2C::TulDriver;
using ZT::Peripherals::Bus::I2C::TulI2C_Manager;
using ZT::Test::I2CTransfer;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace {

const unsigned ADAPTER = 1;
const unsigned SLAVE = 0x48;

// Copies the octets into a plain vector, the type that the expected values and the recorded
// transfers are written in.
std::vector<std::uint8_t> bytes(const OctetBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.begin(), buffer.end());
}

/// A test database with one I2C bus on adapter 1, one device at slave 0x48 (its address written as
/// the configuration writes it, 16 hexadecimal digits) and a simulated adapter 1 with that slave.
class I2CFixture: public ::testing::Test
{
protected:
    // The bus has to come first, because deviceAt() puts the new device on it.
    I2CFixture()
        : config(db)
    {
        bus = config.bus(BUS_I2C, ADAPTER);
        device = deviceAt(SLAVE);
        adapters.addAdapter(ADAPTER);
        adapters.device(ADAPTER, SLAVE);
    }

    // Adds the device to the database only. A slave answers at the address only if the test also
    // adds it to the simulated adapter, and the failure tests leave that out on purpose.
    int deviceAt(unsigned address)
    {
        const int id = config.device(bus);
        // Room for 16 digits and the terminator: 0x48 is stored as 0000000000000048.
        char text[17];
        std::snprintf(text, sizeof text, "%016X", address);
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(id) + ", '"
                + text + "')");
        return id;
    }

    /// A port of the device on register (property id) reg of bufferSize octets, a root port unless
    /// a parent is given; bitOffset and bitCount below 0 are left out.
    int port(int idDevice, int reg, int bufferSize, int bitOffset = -1, int bitCount = -1, int dataType = DataPortValue::VT_UNSIGNED,
        bool msbFirst = true, int idParent = 0)
    {
        // Each port gets a property of its own, so setting the register and the octet order here
        // does not change ports made earlier.
        const int property = config.property(bufferSize);
        db.exec("UPDATE dv_property SET property_id=" + std::to_string(reg) + ", msb_first=" + (msbFirst ? "1" : "0")
                + " WHERE id_dv_property=" + std::to_string(property));
        const int id = config.port(idDevice, idParent, property);
        // A negative offset or count writes no row at all, which is how a test asks for the whole
        // register.
        if (bitOffset >= 0)
            config.portProperty(id, 103, std::to_string(bitOffset));
        if (bitCount >= 0)
            config.portProperty(id, 104, std::to_string(bitCount));
        config.portProperty(id, 105, std::to_string(dataType));
        config.portProperty(id, 108, "1");
        return id;
    }

    /// The port as the I2C bus loads it.
    std::unique_ptr<DataPortInfoI2C> info(int idPort)
    {
        // The bit mask is set after the load and before the driver sees the port, because the
        // driver sizes its transfers by the port's bit range.
        std::unique_ptr<DataPortInfoI2C> pInfo(new DataPortInfoI2C);
        EXPECT_GT(pInfo->getFromDB(static_cast<unsigned>(idPort)), 0);
        pInfo->setBitMask();
        return pInfo;
    }

    // The order matters: config works on db, so db has to be built first and destroyed last.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    ZT::Test::SimulatedI2CAdapters adapters;
    int bus = 0;
    int device = 0;
};

using I2CDriverTest = I2CFixture;

} // namespace

TEST_F(I2CDriverTest, OpensTheAdapterFileByItsDecimalNumberWithPacketErrorCheckingOffAndClosesIt)
{
    // The numbers take in both ends of what an unsigned char holds, and 10 shows that the name is
    // decimal: /dev/i2c-10.
    for (unsigned n: {0u, 10u, 255u})
    {
        adapters.addAdapter(n);
        {
            // The inner block ends the driver's life, so the count of open files after it shows
            // what the destructor did.
            TulDriver driver(static_cast<unsigned char>(n));
            driver.openBus();
            EXPECT_TRUE(driver.isOpen());
            EXPECT_EQ(adapters.opened().back(), "/dev/i2c-" + std::to_string(n));
            EXPECT_EQ(adapters.pec(), 0);
            EXPECT_EQ(adapters.openFiles(), 1u);
        }
        EXPECT_EQ(adapters.openFiles(), 0u) << "the driver closes the file when it goes";
    }
}

TEST_F(I2CDriverTest, AnAdapterThatDoesNotOpenIsReportedAndFailsEveryTransfer)
{
    const int reg = port(device, 0x10, 2);
    // Property ids from 0x80 up select raw mode in these tests, while 0x7F is still a register.
    // Both modes are tried, since they reach the bus by different calls.
    const int raw = port(device, 0x80, 1);
    // Adapter 7 was never added, so opening its file fails.
    TulDriver driver(7);
    testing::internal::CaptureStdout();
    driver.openBus();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(driver.isOpen());
    EXPECT_NE(console.find(" Failed to open /dev/i2c-7\n"), std::string::npos) << console;
    // The second message appears although the open failed, so openBus() goes on to the checksum
    // setting even then.
    EXPECT_NE(console.find(" R Failed to enable checksums for \n"), std::string::npos) << console;

    OctetBuffer out(2);
    testing::internal::CaptureStdout();
    EXPECT_LT(driver.readRegisterValue(*info(reg), out), 0);
    EXPECT_LT(driver.writeRegisterValue(*info(reg), OctetBuffer("0102")), 0);
    EXPECT_LT(driver.readRegisterValue(*info(raw), out), 0);
    EXPECT_LT(driver.writeRegisterValue(*info(raw), OctetBuffer("01")), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(adapters.transfers().empty());
}

TEST_F(I2CDriverTest, RegisterTransfersAreSizedByTheBitRange)
{
    ZT::Test::I2CRegisterDevice& slave = adapters.device(ADAPTER, SLAVE);
    // Gives every register a different content, so an octet tells which register it came from:
    // 0x10 holds 0xB5 and 0x11 holds 0xB4.
    for (int i = 0; i < 256; ++i)
        slave.registers[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i ^ 0xA5);

    struct Case
    {
        const char* what;
        int reg, bufferSize, bitOffset, bitCount;
        // The number of octets that the bit range touches. Eight bits from bit 4 are bits 4 to 11,
        // which lie in octets 0 and 1, so the span is 2; a single bit at 3 stays within one octet.
        // Without a range it is the whole buffer size.
        std::size_t span;
    };
    const Case cases[] = {
        {"16 bits of register 0x10", 0x10, 2, 0, 16, 2},
        {"8 bits from bit 4 span two octets", 0x20, 2, 4, 8, 2},
        {"a whole 4-octet register", 0x7F, 4, -1, -1, 4},
        {"one bit", 0x05, 1, 3, 1, 1},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        const auto pInfo = info(port(device, c.reg, c.bufferSize, c.bitOffset, c.bitCount));
        TulDriver driver(ADAPTER);
        driver.openBus();
        // The adapters keep one growing list for all rounds, so the entries before this index
        // belong to earlier cases and are skipped in the comparison.
        const std::size_t before = adapters.transfers().size();
        OctetBuffer out(static_cast<unsigned>(c.span));
        ASSERT_EQ(driver.readRegisterValue(*pInfo, out), 0);

        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < c.span; ++i)
            expected.push_back(static_cast<std::uint8_t>((c.reg + static_cast<int>(i)) ^ 0xA5));
        EXPECT_EQ(bytes(out), expected);
        // One combined request: the register number, then a read of four octets more than the value.
        std::vector<std::uint8_t> delivered;
        // The bus delivers span + 4 octets, but the caller's buffer gets only the span. For the
        // single bit of register 0x05 that means five octets read, from 0x05 to 0x09, and one
        // handed over.
        for (std::size_t i = 0; i < c.span + 4; ++i)
            delivered.push_back(static_cast<std::uint8_t>((c.reg + static_cast<int>(i)) ^ 0xA5));
        const std::vector<I2CTransfer> all = adapters.transfers();
        const std::vector<I2CTransfer> transfers(all.begin() + static_cast<long>(before), all.end());
        const std::vector<I2CTransfer> request{
            {I2CTransfer::WRITE, SLAVE, {static_cast<std::uint8_t>(c.reg)}, false},
            {I2CTransfer::READ, SLAVE, delivered, true}};
        EXPECT_EQ(transfers, request);
    }
}

// Register number and value have to travel in the same message: 0x03 picks the register and 0x55
// goes into it.
TEST_F(I2CDriverTest, ARegisterWriteIsOneMessageOfTheRegisterAndTheValue)
{
    const auto pInfo = info(port(device, 3, 1));
    TulDriver driver(ADAPTER);
    driver.openBus();
    ASSERT_EQ(driver.writeRegisterValue(*pInfo, OctetBuffer("55")), 0);
    EXPECT_EQ(adapters.transfers(), (std::vector<I2CTransfer>{{I2CTransfer::WRITE, SLAVE, {0x03, 0x55}, false}}));
    EXPECT_EQ(adapters.device(ADAPTER, SLAVE).registers[3], 0x55);
}

TEST_F(I2CDriverTest, RegisterValuesThatDoNotFitAreRefusedWithoutTouchingTheBus)
{
    // Forty bits need five octets, one more than the widest register read in the sizing test. The
    // two-octet port is then written with one octet and with three, so a value that is too short
    // is refused just like one that is too long.
    const auto pWide = info(port(device, 0x10, 5, 0, 40));
    const auto pWord = info(port(device, 0x11, 2));
    TulDriver driver(ADAPTER);
    driver.openBus();
    OctetBuffer out(5);
    EXPECT_EQ(driver.readRegisterValue(*pWide, out), -1);
    EXPECT_EQ(driver.writeRegisterValue(*pWide, OctetBuffer("0102030405")), -1);
    EXPECT_EQ(driver.writeRegisterValue(*pWord, OctetBuffer("01")), -1) << "one octet for a two-octet port";
    EXPECT_EQ(driver.writeRegisterValue(*pWord, OctetBuffer("010203")), -1);
    EXPECT_TRUE(adapters.transfers().empty());
}

// Raw mode sends no register number. The read simply takes three octets, which the simulated slave
// delivers from register 0 on, and a write becomes one send-byte transfer per octet. Two octets
// are accepted for this three-octet port, so the exact size that register mode demands is not
// required here.
TEST_F(I2CDriverTest, RawModeReadsTheDataStreamAndSendsEachOctetAsASendByte)
{
    ZT::Test::I2CRegisterDevice& slave = adapters.device(ADAPTER, SLAVE);
    slave.registers[0] = 0x11;
    slave.registers[1] = 0x22;
    slave.registers[2] = 0x33;
    const auto pInfo = info(port(device, 0x80, 3));
    TulDriver driver(ADAPTER);
    driver.openBus();

    // One octet on purpose, less than the three that the port spans.
    OctetBuffer out(1);
    ASSERT_EQ(driver.readRegisterValue(*pInfo, out), 0);
    EXPECT_EQ(bytes(out), (std::vector<std::uint8_t>{0x11, 0x22, 0x33})) << "a smaller buffer grows to the span";
    ASSERT_EQ(driver.writeRegisterValue(*pInfo, OctetBuffer("a1b2")), 0);
    EXPECT_EQ(adapters.transfers(),
        (std::vector<I2CTransfer>{{I2CTransfer::PLAIN_READ, SLAVE, {0x11, 0x22, 0x33}, false},
            {I2CTransfer::SEND_BYTE, SLAVE, {0xA1}, false}, {I2CTransfer::SEND_BYTE, SLAVE, {0xB2}, false}}));
}

TEST_F(I2CDriverTest, FailedTransfersReturnTheResultAndRegisterModeReportsThem)
{
    // These devices exist in the database but have no simulated slave. 0x50 is a valid address
    // that nobody answers, while 0x1234 is beyond the 7-bit range, so selecting it already fails.
    const int absent = deviceAt(0x50);
    const auto pRegister = info(port(absent, 0x10, 2));
    const auto pRaw = info(port(absent, 0xFF, 2));
    const auto pBadAddress = info(port(deviceAt(0x1234), 0x80, 1));
    TulDriver driver(ADAPTER);
    driver.openBus();

    OctetBuffer out(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(driver.readRegisterValue(*pRegister, out), -1);
    EXPECT_EQ(driver.writeRegisterValue(*pRegister, OctetBuffer("0a0B")), -1);
    const std::string registerLines = testing::internal::GetCapturedStdout();
    // The message gives the numbers in decimal: address 0x50 appears as 80 and register 0x10 as
    // 16. The written value stays hexadecimal and in lower case, 0a0b.
    EXPECT_NE(registerLines.find(" readOctetRegister(), ioctl() error=-1, i2cBusId=1, i2cAddress=80, registerOffset=16\n"),
        std::string::npos) << registerLines;
    EXPECT_NE(registerLines.find(" writeOctetRegister(), ioctl() error=-1, i2cBusId=1, i2cAddress=80, registerOffset=16, value=0a0b\n"),
        std::string::npos) << registerLines;

    testing::internal::CaptureStdout();
    EXPECT_EQ(driver.readRegisterValue(*pRaw, out), -1) << "the slave does not answer";
    EXPECT_EQ(driver.writeRegisterValue(*pRaw, OctetBuffer("0102")), -1);
    EXPECT_EQ(driver.readRegisterValue(*pBadAddress, out), -1) << "the kernel refuses the address";
    EXPECT_EQ(driver.writeRegisterValue(*pBadAddress, OctetBuffer("01")), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "raw mode writes no message";
}

namespace {

/// An I2C bus manager of the fixture's bus running on its own thread.
class I2CManagerTest: public I2CFixture
{
protected:
    // Call this only after the test has set up its ports and slaves, because the bus thread runs
    // from here on.
    void startManager(unsigned char adapter = ADAPTER)
    {
        manager.reset(new TulI2C_Manager(static_cast<unsigned>(bus), 1, runner.queue(), nullptr, adapter));
        runner.start(*manager);
    }

    // The thread has to end before the members go. The manager is declared after the runner and so
    // is destroyed first, which would pull it away from a thread still running it.
    ~I2CManagerTest() override
    {
        EXPECT_TRUE(runner.stop());
    }

    ZT::Test::BusManagerRunner runner;
    std::unique_ptr<TulI2C_Manager> manager;
};

} // namespace

TEST_F(I2CManagerTest, ReadsAndWritesTypedValuesAndBitsOfRegisters)
{
    ZT::Test::I2CRegisterDevice& slave = adapters.device(ADAPTER, SLAVE);
    slave.registers[0x10] = 0xFF;  // -2 as a signed 16-bit value, most significant octet first
    slave.registers[0x11] = 0xFE;
    slave.registers[0x20] = 0xA5;
    const int word = port(device, 0x10, 2, -1, -1, DataPortValue::VT_SIGNED);
    const int octet = port(device, 0x20, 1);
    // With the most significant bit first, offset 2 is counted from the top: 0x80 shifted right by
    // 2 is 0x20. That bit is set in 0xA5, so the first read gives true.
    const int bit = port(device, 0x20, 1, 2, 1, DataPortValue::VT_BOOLEAN, true, octet);  // 0x20 of register 0x20
    startManager();

    auto pAnswer = runner.read({static_cast<unsigned>(word), static_cast<unsigned>(bit)});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
    EXPECT_FALSE(pAnswer->failed);
    ASSERT_EQ(pAnswer->ports.size(), 2u);
    EXPECT_EQ(pAnswer->ports[0].getInt32(true), -2);
    EXPECT_TRUE(pAnswer->ports[1].getBoolean(true));

    // As 16 bits, -300 is 65536 - 300 = 65236 = 0xFED4, so 0xFE is expected in register 0x10 and
    // 0xD4 in 0x11.
    DataPortValue minus300;
    minus300.setValue(-300, DataPortValue::VT_SIGNED);
    runner.write(static_cast<unsigned>(word), minus300);
    DataPortValue off;
    off.setValue(false, DataPortValue::VT_BOOLEAN);
    runner.write(static_cast<unsigned>(bit), off);
    // This read is queued behind both writes, so its answer reflects them and also tells that the
    // slave's registers may now be examined from the test thread.
    pAnswer = runner.read({static_cast<unsigned>(word), static_cast<unsigned>(bit)});
    ASSERT_TRUE(pAnswer);
    EXPECT_FALSE(pAnswer->failed);
    EXPECT_EQ(pAnswer->ports[0].getInt32(true), -300);
    EXPECT_FALSE(pAnswer->ports[1].getBoolean(true));
    EXPECT_EQ(slave.registers[0x10], 0xFE);
    EXPECT_EQ(slave.registers[0x11], 0xD4);
    // Clearing 0x20 in 0xA5 leaves 0x85. The write of a single bit has to merge it with what the
    // register holds, or the other bits would be lost.
    EXPECT_EQ(slave.registers[0x20], 0x85) << "the other bits of the register keep their content";
}

TEST_F(I2CManagerTest, AFailingTransferGivesReliability7AndTheBusCarriesOn)
{
    const int absent = port(deviceAt(0x51), 0x10, 1);
    const int present = port(device, 0x10, 1);
    adapters.device(ADAPTER, SLAVE).registers[0x10] = 42;
    startManager();

    testing::internal::CaptureStdout();
    // The absent device is asked for first, so the good value of the second port proves that the
    // failure did not end the request. One failed port is enough to mark the whole answer as
    // failed.
    auto pAnswer = runner.read({static_cast<unsigned>(absent), static_cast<unsigned>(present)});
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(pAnswer);
    EXPECT_TRUE(pAnswer->failed);
    ASSERT_EQ(pAnswer->ports.size(), 2u);
    EXPECT_EQ(ZT::Test::reliabilityOf(pAnswer->ports[0]), 7);
    EXPECT_EQ(pAnswer->ports[1].getUInt32(true), 42u);
    EXPECT_TRUE(runner.running());
}

TEST_F(I2CManagerTest, TheFactoryBuildsTheManagerOfTheBusNumber)
{
    // The bus row in the database is for adapter 1, but the factory is given 10. The list of
    // opened files at the end shows that the number passed in decides.
    adapters.addAdapter(10);
    adapters.device(10, SLAVE).registers[0x10] = 7;
    const int reg = port(device, 0x10, 1);
    // The cast yields null if the factory returns another kind of manager, and the assertion below
    // then ends the test before the runner uses it.
    manager.reset(dynamic_cast<TulI2C_Manager*>(ZT::Peripherals::Bus::TulBusManagerFactory::create(
        BUS_I2C, static_cast<unsigned>(bus), 1, 10, runner.queue(), nullptr)));
    ASSERT_TRUE(manager);
    runner.start(*manager);
    auto pAnswer = runner.read({static_cast<unsigned>(reg)});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 7u);
    EXPECT_EQ(adapters.opened(), (std::vector<std::string>{"/dev/i2c-10"}));
}

namespace {

/// The peripheral manager of a test database that holds a real I2C bus on a simulated adapter.
class I2CBusStartTest: public ZT::Test::PeripheralFixture
{
protected:
    // The adapters belong to this class and are destroyed before the base class, so the stop
    // cannot be left to the base.
    ~I2CBusStartTest() override
    {
        shutDown();  // the bus closes its adapter file while the adapters still exist
    }

    ZT::Test::SimulatedI2CAdapters adapters;
};

} // namespace

TEST_F(I2CBusStartTest, ThePeripheralManagerStartsTheBusOnTheAdapterOfItsBusNumber)
{
    // Adapter and slave have to exist before start(), which opens the device file for the bus.
    adapters.addAdapter(4);
    adapters.device(4, 0x20).registers[0x01] = 0x5A;
    // The rows are written out here because this class does not share the helpers of I2CFixture:
    // slave address 0x20 in 16 digits, and register 1 as the property id of a one-octet root port.
    const int bus = config.bus(BUS_I2C, 4);
    const int device = config.device(bus);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(device)
            + ", '0000000000000020')");
    const int property = config.property(1);
    db.exec("UPDATE dv_property SET property_id=1 WHERE id_dv_property=" + std::to_string(property));
    const int reg = config.port(device, 0, property);
    config.portProperty(reg, 105, "2");
    config.portProperty(reg, 108, "1");
    start();
    // The thread name carries the bus number, so it tells which adapter the running bus belongs
    // to.
    EXPECT_TRUE(ZT::Test::busThreadRuns("I2C(4)"));
    auto pAnswer = ZT::Test::readThroughPeripheralManager(replies, static_cast<unsigned>(reg));
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports.at(0).getUInt32(true), 0x5Au);
    // Exactly one entry: the file was opened once, and the read used that same open adapter.
    EXPECT_EQ(adapters.opened(), (std::vector<std::string>{"/dev/i2c-4"}));
}
