// The socket table, the frame helpers and the reset line of zt-bbsocket; the reset line on a sysfs
// GPIO tree in a temporary directory.

#include "BaseBoardReset.h"
#include "KovraLink.h"
#include "FrameBytes.h"
#include "TovakBaseBoardSocket.h"

#include "TestSupport.h"
#include "ZT_Utility/Hardware/TulGPIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

using namespace ZT::Tools::BbSocket;
using ZT::Test::TempDir;
using ZT::Test::bytes;
using ZT::Utility::Hardware::TulGPIO;

namespace {

// Checks the parts of zt-bbsocket that need no serial line: the socket table, the checksum and
// hexadecimal helpers, the time-of-day text and the handling of the shared reset line. The
// table-driven tests name the failing case in their message. The reset-line tests point the static
// TulGPIO::SYSFS_GPIO_DIR at a temporary tree, let the code act on plain files and then read those
// files back.
TEST(TovakBaseBoardSocket, MapsEachSocketToItsLinesAndAddress)
{
    struct Case
    {
        int id, eventLine, eventGpio, address;
    } cases[] = {
        {0, 1, 82, 1},
        {1, 2, 83, 3},
        {2, 3, 79, 2},
        {3, -1, -1, -1},
        {-1, -1, -1, -1},
    };
    for (const Case& c: cases)
    {
        // SocketId has a fixed underlying type, so the cast may carry any int; ids 3 and -1 take
        // the unknown-socket path, which gives -1 for everything but the reset line.
        const TovakBaseBoardSocket socket(static_cast<TovakBaseBoardSocket::SocketId>(c.id));
        EXPECT_EQ(c.eventLine, socket.getEvenLineNr()) << c.id;
        EXPECT_EQ(c.eventGpio, socket.getEventLineGpioNr()) << c.id;
        EXPECT_EQ(c.address, socket.getAddress()) << c.id;
        EXPECT_EQ(124, socket.getResetLineGpioNr()) << c.id;
    }
}

TEST(KovraFrameText, AppendsTheChecksumThatMakesTheFrameAddUpToZero)
{
    struct Case
    {
        std::string frame;
        int checksum;
    } cases[] = {
        {bytes({0x20, 0x03, 0x01, 0x00, 0x02}), 0xDA},
        {bytes({0x20, 0x0F, 0x01, 0x00, 0x03, 0x01, 0x99, 0x99, 0x99, 0x99, 0x99, 0x94, 0x04, 0xAA, 0xBB, 0xCC, 0xDD}), 0x29},
        {bytes({0x80}), 0x80},
        {"", 0},
    };
    for (const Case& c: cases)
    {
        // The extra byte is where appendChecksum() stores its result. 0x55 is none of the expected
        // sums, so a missing store shows up. For the first case 0x20 + 0x03 + 0x01 + 0x02 is 0x26,
        // and 0x100 - 0x26 is 0xDA.
        std::string buffer = c.frame + '\x55';
        EXPECT_EQ(c.checksum, appendChecksum(reinterpret_cast<unsigned char*>(&buffer[0]), static_cast<unsigned int>(c.frame.size())));
        EXPECT_EQ(c.checksum, static_cast<unsigned char>(buffer.back()));
    }
}

TEST(KovraFrameText, ConvertsBetweenBytesAndHexadecimalText)
{
    unsigned char data[] = {0x20, 0x03, 0x01, 0x00, 0x02, 0xDA};
    char text[13];
    data2Hex(data, 6, text);
    EXPECT_STREQ("2003010002DA", text);
    data2Hex(data, 0, text);
    EXPECT_STREQ("", text);

    // The text must hold an even number of digits and at least count pairs; further pairs are
    // ignored, so aBcDEF with count 2 gives AB CD. Empty text fails even for count 0.
    struct Case
    {
        const char* text;
        unsigned int count;
        int result;
        std::string converted;
    } cases[] = {
        {"2003010002da", 6, 0, bytes({0x20, 0x03, 0x01, 0x00, 0x02, 0xDA})},
        {"aBcD", 2, 0, bytes({0xAB, 0xCD})},
        {"aBcDEF", 2, 0, bytes({0xAB, 0xCD})},
        {"", 0, -1, ""},
        {"ABC", 1, -1, ""},
        {"AB", 2, -1, ""},
        {"AG", 1, -1, ""},
        {" 1", 1, -1, ""},
    };
    for (const Case& c: cases)
    {
        unsigned char out[8] = {};
        EXPECT_EQ(c.result, hex2data(c.text, out, c.count)) << c.text;
        if (c.result == 0)
        {
            EXPECT_EQ(c.converted, std::string(reinterpret_cast<char*>(out), c.count)) << c.text;
        }
    }
}

TEST(KovraFrameText, TellsTheTimeOfDay)
{
    EXPECT_TRUE(std::regex_match(getTime(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << getTime();
}

/// A sysfs GPIO directory in a temporary tree, with the reset pin's files when asked.
class ResetLineTest: public ::testing::Test
{
protected:
    // The directory is static and outlives the test, so the old value is kept for TearDown(). The
    // empty export file lets a test see whether a pin number was written.
    void SetUp() override
    {
        _saved = TulGPIO::SYSFS_GPIO_DIR;
        TulGPIO::SYSFS_GPIO_DIR = _root.path() + "/";
        _root.write("export", "");
    }

    void TearDown() override
    {
        TulGPIO::SYSFS_GPIO_DIR = _saved;
    }

    void exportPin(const std::string& direction, const std::string& value)
    {
        ::mkdir(_root.file("gpio124").c_str(), 0755);
        _root.write("gpio124/direction", direction);
        _root.write("gpio124/value", value);
    }

    std::string read(const std::string& name) const
    {
        std::ifstream file(_root.file(name));
        std::stringstream text;
        text << file.rdbuf();
        const std::string all = text.str();
        // Cuts at a NUL that may have been stored with the text; without one, find() returns npos
        // and the whole text is kept.
        return all.substr(0, all.find('\0'));
    }

    TempDir _root;
    std::string _saved;
};

TEST_F(ResetLineTest, LeavesAnExportedPinAsItIs)
{
    // Both values differ from an output driven high, so a change made by the call would show.
    exportPin("in\n", "0");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(setKovraResetLineHigh());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "no start-up wait for a pin left alone";
    EXPECT_EQ("in\n", read("gpio124/direction"));
    EXPECT_EQ("0", read("gpio124/value"));
    EXPECT_EQ("", read("export"));
}

TEST_F(ResetLineTest, FailsWhenThePinCannotBeMadeAnOutput)
{
    // Exporting is accepted but brings no pin directory: the direction cannot be set.
    EXPECT_FALSE(setKovraResetLineHigh());
    EXPECT_EQ("124", read("export"));
}

TEST_F(ResetLineTest, PulsesTheResetLineAndEndsHigh)
{
    // Starting at 0 means that the final 1 was written by resetKovra().
    exportPin("out", "0");
    EXPECT_TRUE(resetKovra());
    EXPECT_EQ("1", read("gpio124/value"));
}

} // namespace
