// Whole writes to a non-blocking serial port whose output queue fills: a socat pseudo-terminal pair
// stands for the line, its far side read late or never.

#include "zt-tools/SerialWriter.h"

#include "ZT_Peripherals/Bus/RS232.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

using ZT::Test::FarDevice;
using ZT::Test::PtyPair;
using ZT::Tools::SerialWriter;

namespace {

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class SerialWriterPeerTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        _fd = RS232_OpenComport(_pair.near().c_str(), 115200, "8N1", nullptr);
        ASSERT_GE(_fd, 0);
    }

    void TearDown() override
    {
        if (_fd >= 0) RS232_CloseComport(_fd, nullptr);
    }

    PtyPair _pair;
    int _fd = -1;
};

TEST_F(SerialWriterPeerTest, WritesEveryByteWhileTheQueueIsFullAndTheFarSideReadsLate)
{
    // Far more than the pseudo-terminals and socat buffer: single writes hit EAGAIN until the far side reads.
    const std::string bytes = pattern(256 * 1024);
    FarDevice far(_pair.far());
    auto written = std::async(std::launch::async, [&] {
        return SerialWriter::sendAll(_fd, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
    ASSERT_EQ(std::future_status::timeout, written.wait_for(std::chrono::milliseconds(300))) << "the queue never filled";
    const std::string received = far.receive(bytes.size(), 30000);
    // A writer still stuck once the far side stopped reading would hold the test for good: closing the line
    // ends it.
    if (written.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        RS232_CloseComport(_fd, nullptr);
        _fd = -1;
        ADD_FAILURE() << "the writer did not end; the far side received " << received.size() << " bytes";
    }
    EXPECT_EQ(static_cast<int>(bytes.size()), written.get());
    ASSERT_EQ(bytes.size(), received.size());
    EXPECT_TRUE(bytes == received);
}

TEST_F(SerialWriterPeerTest, FailsWhenTheLineTakesNothingForTheStallLimit)
{
    const std::string bytes = pattern(256 * 1024);
    EXPECT_EQ(-1, SerialWriter::sendAll(_fd, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 300));
}

TEST_F(SerialWriterPeerTest, FailsOnAClosedDescriptor)
{
    RS232_CloseComport(_fd, nullptr);
    const int closed = _fd;
    _fd = -1;
    const unsigned char byte = 0x55;
    EXPECT_EQ(-1, SerialWriter::sendAll(closed, &byte, 1));
}

} // namespace
