// zt-i2ctest's command line and transfers, through the I2C driver's device-file seam with simulated
// adapters; and the program itself on a bus whose device file does not exist.

#include "I2cBus.h"
#include "I2cTestCommand.h"
#include "SimulatedI2CAdapter.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using ZT::Test::I2CTransfer;
using ZT::Test::SimulatedI2CAdapters;
using ZT::Test::ToolProcess;
using ZT::Tools::I2cTest::I2cTestCommand;

namespace {

// Feeds argument lists to I2cTestCommand and compares the settings, exit code, console text and
// bus traffic that come out. The run() helper adds the program name and catches the console in a
// string, so a test compares one ToolRun with literal text. The fixture's simulated adapters keep
// lists of opened device files and of transfers, which show what reached the bus and what did not.
// The last two tests start the built program as a process and need no fixture.
struct ToolRun
{
    int exitCode;
    std::string output;
};

ToolRun run(std::vector<std::string> args)
{
    // The command skips the first argument as the program's name, so without this entry the first
    // real option would be lost.
    args.insert(args.begin(), "zt-i2ctest");
    std::vector<const char*> argv;
    // The pointers borrow from the strings in args, which must not change until the run is over.
    // No null pointer closes the list: the count passed along is its only bound.
    for (const std::string& arg: args) argv.push_back(arg.c_str());
    std::ostringstream console;
    const int exitCode = I2cTestCommand::run(static_cast<int>(argv.size()), argv.data(), console);
    return {exitCode, console.str()};
}

const std::string PARAMETERS = "Valid parameters are:\n"
                               "\t -biN\t I2C Bus ID 'N'.Default bus ID is 0\n"
                               "\t -adNN\t I2C address at hexadecimal address NNh\n"
                               "\t -rrNN\t  Read Register nr. NNh\n"
                               "\t -wrNN VV\t Write Register nr. NNh with value VVh\n";
// Must stay below PARAMETERS: constants in one file are initialised in the order of their
// definitions.
const std::string HELP = "\n\n" + PARAMETERS;
const std::string INVALID = "\n\nInvalid or missing parameter(s)\n" + PARAMETERS;

TEST(I2cTestCommandParse, ReadsEachOptionInItsBase)
{
    struct Case
    {
        std::vector<std::string> args;
        // For address, register and value, -1 means not given. The bus falls back to 0 and is read
        // as decimal, so -bi12 is 12, while -ad20 is 0x20, or 32.
        int bus, address, reg, value;
        // With two operations the first one stays: -rr10 -wr10 1 remains a READ without a value,
        // and the reverse order remains a WRITE of 1. Both are marked invalid.
        I2cTestCommand::Operation operation;
        // False does not yet mean that a transfer follows. -ad-1 parses to -1 with the flag clear,
        // and it is run() that then turns the missing address into the parameter list.
        bool invalid;
    } cases[] = {
        {{"-ad48", "-rr00"}, 0, 0x48, 0, -1, I2cTestCommand::READ, false},
        {{"-bi1", "-ad20", "-wr05", "ff"}, 1, 0x20, 5, 0xFF, I2cTestCommand::WRITE, false},
        {{"-wr05", "0x1f", "-bi12", "-ad0x21"}, 12, 0x21, 5, 0x1F, I2cTestCommand::WRITE, false},
        {{"-ad20", "-rr1ff"}, 0, 0x20, 0x1FF, -1, I2cTestCommand::READ, false},
        {{"-adxyz", "-rr00"}, 0, 0, 0, -1, I2cTestCommand::READ, false},
        {{"-rr10", "-wr10", "1"}, 0, -1, 0x10, -1, I2cTestCommand::READ, true},
        {{"-wr10", "1", "-rr10"}, 0, -1, 0x10, 1, I2cTestCommand::WRITE, true},
        {{"-ad20", "-wr10"}, 0, 0x20, -1, -1, I2cTestCommand::NONE, true},
        {{"-ad", "-rr10"}, 0, -1, 0x10, -1, I2cTestCommand::READ, true},
        {{"-bi", "-ad20", "-rr10"}, 0, 0x20, 0x10, -1, I2cTestCommand::READ, true},
        {{"-ad20", "-x", "-rr10"}, 0, 0x20, 0x10, -1, I2cTestCommand::READ, true},
        {{"-ad20", "-rr"}, 0, 0x20, -1, -1, I2cTestCommand::NONE, true},
        {{"-ad-1", "-rr10"}, 0, -1, 0x10, -1, I2cTestCommand::READ, false},
    };
    for (const Case& c: cases)
    {
        std::vector<const char*> argv{"zt-i2ctest"};
        for (const std::string& arg: c.args) argv.push_back(arg.c_str());
        const I2cTestCommand::Settings settings = I2cTestCommand::parse(static_cast<int>(argv.size()), argv.data());
        // The checks do not stop the loop, so the printed arguments tell which row failed.
        const std::string name = ::testing::PrintToString(c.args);
        EXPECT_EQ(c.bus, settings.bus) << name;
        EXPECT_EQ(c.address, settings.address) << name;
        EXPECT_EQ(c.reg, settings.reg) << name;
        EXPECT_EQ(c.value, settings.value) << name;
        EXPECT_EQ(c.operation, settings.operation) << name;
        EXPECT_EQ(c.invalid, settings.invalid) << name;
    }
}

class I2cTestCommandTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bus 0 is the one used without -bi. Bus 7 is left out on purpose, for the test of a
        // failed open.
        _adapters.addAdapter(0);
        _adapters.addAdapter(1);
    }

    SimulatedI2CAdapters _adapters;
};

// Help wins even over a complete read such as -ad20 --help -rr10, and prints no complaint. Either
// way the exit code is 0, because only a failed open or transfer counts as a failure.
TEST_F(I2cTestCommandTest, ShowsTheParameterListInsteadOfATransfer)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{}, HELP},
        {{"-h"}, HELP},
        {{"--help"}, HELP},
        {{"-ad20", "--help", "-rr10"}, HELP},
        {{"-ad20"}, INVALID},
        {{"-rr10"}, INVALID},
        {{"-rr10", "-wr10", "1"}, INVALID},
        {{"-wr10", "1", "-rr10"}, INVALID},
        {{"-ad20", "-wr10"}, INVALID},
        {{"-bi0", "-rr10"}, INVALID},
        {{"-ad20", "-bi0"}, INVALID},
        {{"-ad-1", "-rr10"}, INVALID},
        {{"-ad20", "-rr-1"}, INVALID},
        {{"-ad20", "-wr10", "-1"}, INVALID},
        {{"-ad20", "-rr10", "extra"}, INVALID},
    };
    for (const Case& c: cases)
    {
        const ToolRun result = run(c.args);
        EXPECT_EQ(0, result.exitCode) << ::testing::PrintToString(c.args);
        EXPECT_EQ(c.expected, result.output) << ::testing::PrintToString(c.args);
    }
    // Checked after all rows: the arguments are judged before the device file is opened.
    EXPECT_TRUE(_adapters.opened().empty());
}

TEST_F(I2cTestCommandTest, ReadsOneRegisterInOneCombinedTransfer)
{
    struct Case
    {
        std::vector<std::string> args;
        unsigned address;
        std::uint8_t reg;
        std::uint8_t value;
        // Address and register are shown in decimal, the value in hexadecimal without a leading
        // zero: -ad48 appears as 72, and a value of 10 as ah.
        std::string line;
    } cases[] = {
        {{"-ad48", "-rr00"}, 0x48, 0x00, 0x3C, "\nRead Value from i2C_Bus=0, I2C_Address=72, I2C_Register=0 is: 3ch\n"},
        {{"-rr07", "-ad48"}, 0x48, 0x07, 10, "\nRead Value from i2C_Bus=0, I2C_Address=72, I2C_Register=7 is: ah\n"},
        {{"-bi1", "-ad20", "-rr10"}, 0x20, 0x10, 0, "\nRead Value from i2C_Bus=1, I2C_Address=32, I2C_Register=16 is: 0h\n"},
        // Only the low 8 bits of the register number reach the device; the line shows what was typed.
        {{"-ad20", "-rr1ff"}, 0x20, 0xFF, 0xA5, "\nRead Value from i2C_Bus=0, I2C_Address=32, I2C_Register=511 is: a5h\n"},
    };
    for (const Case& c: cases)
    {
        // Only the first argument is looked at, so a row for bus 1 must begin with -bi1.
        const unsigned bus = c.args[0] == "-bi1" ? 1 : 0;
        _adapters.device(bus, c.address).registers[c.reg] = c.value;
        // The transfer list grows over all rows. Remembering its length lets the row compare only
        // what its own run added.
        const std::size_t before = _adapters.transfers().size();
        const ToolRun result = run(c.args);
        EXPECT_EQ(0, result.exitCode) << ::testing::PrintToString(c.args);
        EXPECT_EQ(c.line, result.output) << ::testing::PrintToString(c.args);
        const std::vector<I2CTransfer> all = _adapters.transfers();
        const std::vector<I2CTransfer> transfers(all.begin() + static_cast<long>(before), all.end());
        // A read is two messages: the register number goes out, then one byte comes back.
        const std::vector<I2CTransfer> expected{{I2CTransfer::WRITE, c.address, {c.reg}, false}, {I2CTransfer::READ, c.address, {c.value}, true}};
        EXPECT_EQ(expected, transfers) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(0, _adapters.pec()) << "packet-error checking is switched off";
    EXPECT_EQ(0u, _adapters.openFiles());
}

TEST_F(I2cTestCommandTest, WritesRegisterAndValueInOneMessageAndPrintsNothing)
{
    _adapters.device(1, 0x20);
    // The value is cut to its low 8 bits: 1ff reaches the device as 0xFF.
    const ToolRun result = run({"-bi1", "-ad20", "-wr05", "1ff"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.output);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<I2CTransfer>{{I2CTransfer::WRITE, 0x20, {0x05, 0xFF}, false}}), _adapters.transfers());
    EXPECT_EQ(0xFF, _adapters.device(1, 0x20).registers[5]);
    EXPECT_EQ((std::vector<std::string>{"/dev/i2c-1"}), _adapters.opened());
}

TEST_F(I2cTestCommandTest, ReportsAFailedTransferWithItsOwnExitCode)
{
    // No device answers at 0x21: the kernel refuses the transfer, and the run must not end as a success.
    const ToolRun readRun = run({"-ad21", "-rr05"});
    EXPECT_EQ(I2cTestCommand::EXIT_TRANSFER_FAILED, readRun.exitCode);
    // The typed 21 is reported as decimal 33. In the write below, register 1a becomes 26, but the
    // value 0c stays hexadecimal, as c.
    EXPECT_EQ("readOctetRegister(), ioctl() error=-1, i2cBusId=0, i2cAddress=33, registerOffset=5\n", readRun.output);

    const ToolRun writeRun = run({"-bi1", "-ad21", "-wr1a", "0c"});
    EXPECT_EQ(I2cTestCommand::EXIT_TRANSFER_FAILED, writeRun.exitCode);
    EXPECT_EQ("writeOctetRegister(), ioctl() error=-1, i2cBusId=1, i2cAddress=33, registerOffset=26, value=c\n", writeRun.output);
    // The device file is closed after a failed transfer too.
    EXPECT_EQ(0u, _adapters.openFiles());
}

TEST_F(I2cTestCommandTest, ReportsABusThatCannotBeOpenedWithExitCode1)
{
    const ToolRun result = run({"-bi7", "-ad20", "-rr00"});
    EXPECT_EQ(I2cTestCommand::EXIT_OPEN_FAILED, result.exitCode);
    EXPECT_EQ("Failed to open /dev/i2c-7\n", result.output);
    EXPECT_TRUE(_adapters.transfers().empty());
}

TEST_F(I2cTestCommandTest, StillTransfersWhenPacketErrorCheckingCannotBeSwitchedOff)
{
    // An adapter that refuses I2C_PEC: the bus number is then not recorded, and the read still goes out.
    class NoPecAdapters: public SimulatedI2CAdapters
    {
    public:
        int ioctlValue(int fd, unsigned long request, unsigned long value) override
        {
            if (request == I2C_PEC)
            {
                errno = EOPNOTSUPP;
                return -1;
            }
            return SimulatedI2CAdapters::ioctlValue(fd, request, value);
        }
    } noPec;
    noPec.addAdapter(3);
    noPec.device(3, 0x50).registers[2] = 0x7E;
    // This number outlives a run, and an earlier test may have left another one. The expected line
    // shows this 0, although the read goes to bus 3.
    ZT::Tools::I2cTest::_busId = 0;
    const ToolRun result = run({"-bi3", "-ad50", "-rr02"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("R Failed to enable checksums for /dev/i2c-3\n\nRead Value from i2C_Bus=0, I2C_Address=80, I2C_Register=2 is: 7eh\n", result.output);
}

TEST(I2cTestProgram, EndsWithExitCode1WhenTheBusDeviceDoesNotExist)
{
    // Relies on the test machine having no bus 250.
    ToolProcess program(ToolProcess::builtProgram("zt-i2ctest"), {"-bi250", "-ad20", "-rr00"});
    EXPECT_EQ(1, program.wait(20000));
    EXPECT_TRUE(program.waitForOutput("Failed to open /dev/i2c-250\n", 5000)) << program.output();
}

// An empty command line is a request for help, not an error: the text lacks the "Invalid or
// missing" line.
TEST(I2cTestProgram, ShowsItsParametersWithoutArguments)
{
    ToolProcess program(ToolProcess::builtProgram("zt-i2ctest"), {});
    EXPECT_EQ(0, program.wait(20000));
    EXPECT_TRUE(program.waitForOutput(HELP, 5000)) << program.output();
}

} // namespace
