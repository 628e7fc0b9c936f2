// The shared serial device on socat pseudo-terminal pairs: opening with a bus's settings from a real
// database, sharing and the exclusive lock, framed receives with start byte, length byte and silence
// time-out, and request-reply exchanges of several users of one device.

#include "PeripheralConfig.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "Bus/TulDevPortRS232.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using ZT::Peripherals::Bus::TulDevPortRS232;
using ZT::Utility::OctetBuffer;

namespace {

std::string textOf(const OctetBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.begin()), buffer.size());
}

/// Plays bytes to the near side from a thread of its own: each chunk after its pause.
class Sender
{
public:
    struct Chunk
    {
        long pauseMs;
        std::string bytes;
    };

    Sender(ZT::Test::FarDevice& far, std::vector<Chunk> chunks)
        : _thread([&far, chunks] {
              for (const Chunk& chunk: chunks)
              {
                  Poco::Thread::sleep(chunk.pauseMs);
                  far.send(chunk.bytes);
              }
          })
    {
    }

    ~Sender() { _thread.join(); }

private:
    std::thread _thread;
};

class DevPortTest: public ::testing::Test
{
protected:
    DevPortTest()
        : config(db)
        , idBus(serialBus(pair.near()))
    {
    }

    int serialBus(const std::string& path, const std::string& parity = "0")
    {
        const int id = config.bus(102);
        config.busProperty(id, 4, "  " + path + "\t");
        config.busProperty(id, 5, "19200");
        config.busProperty(id, 6, parity);
        config.busProperty(id, 7, "8");
        config.busProperty(id, 8, "1");
        return id;
    }

    ZT::Test::PtyPair pair;
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    const int idBus;
};

TEST_F(DevPortTest, OpensWithTheSettingsOfItsBusAndOnlyOnce)
{
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), -1, false);
    EXPECT_FALSE(port.isOpen());
    const int fd = port.open();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(fd, port.open()) << "an open device is not opened again";

    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_GE(port.open(), 0) << "the lock was given back";
}

TEST_F(DevPortTest, SecondHolderOfTheDeviceIsLockedOut)
{
    // Two buses configured with the same device: the second object is refused by the lock. Bus
    // managers share the first object by its use count instead.
    TulDevPortRS232 first(static_cast<unsigned int>(idBus), -1, false);
    ASSERT_GE(first.open(), 0);
    TulDevPortRS232 second(static_cast<unsigned int>(serialBus(pair.near())), -1, false);
    EXPECT_EQ(-31, second.open());
    EXPECT_FALSE(second.isOpen());

    EXPECT_EQ(1, first.getUseCnt());
    EXPECT_EQ(2, first.incrementUseCnt());
    EXPECT_EQ(1, first.decrementUseCnt());
    EXPECT_EQ(0, first.decrementUseCnt());

    first.close();
    EXPECT_GE(second.open(), 0);
}

TEST_F(DevPortTest, RefusedOrMissingSettingsLeaveTheCodeAndNoDevice)
{
    ZT::Test::TempDir dir;
    const std::string link = dir.file("serial");
    ASSERT_EQ(0, ::symlink(pair.near().c_str(), link.c_str()));
    TulDevPortRS232 outside(static_cast<unsigned int>(serialBus(link)), -1, false);
    EXPECT_EQ(-30, outside.open());

    TulDevPortRS232 unconfigured(static_cast<unsigned int>(config.bus(102)), -1, false);
    EXPECT_EQ(-10, unconfigured.open()) << "no baud rate";

    TulDevPortRS232 badParity(static_cast<unsigned int>(serialBus(pair.near(), "7")), -1, false);
    EXPECT_THROW(badParity.open(), Poco::InvalidArgumentException);

    OctetBuffer buffer(4);
    EXPECT_EQ(-1, outside.rcvData(buffer));
    EXPECT_EQ(-1, outside.sndData(buffer));
    EXPECT_EQ(4u, buffer.size());
}

TEST_F(DevPortTest, SendAndReceiveSingleReads)
{
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), -1, false);
    ASSERT_GE(port.open(), 0);
    ZT::Test::FarDevice far(pair.far());

    EXPECT_EQ(3, port.sndData(OctetBuffer(std::string("0a0b0c"))));
    EXPECT_EQ(std::string("\x0a\x0b\x0c"), far.receive(3));

    far.send("abc");
    OctetBuffer in(8);
    int n = 0;
    for (int polls = 0; polls < 200 && n <= 0; ++polls)
    {
        n = port.rcvData(in);
        if (n <= 0)
            Poco::Thread::sleep(10);
    }
    EXPECT_EQ(3, n);
    EXPECT_EQ(8u, in.size()) << "the buffer's size is not changed";
    EXPECT_EQ("abc", textOf(in).substr(0, 3));
}

struct FrameCase
{
    const char* name;
    int startByte;
    int lenIdx;
    int lenAdd;
    int timeoutUs;
    std::vector<Sender::Chunk> chunks;
    int expected;
    std::string frame;       ///< The buffer's content after the wait (when the result is not 0).
};

class FrameTest: public DevPortTest, public ::testing::WithParamInterface<FrameCase>
{
};

TEST_P(FrameTest, WaitDataReceivesOneFrame)
{
    const FrameCase& c = GetParam();
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), c.startByte, false);
    ASSERT_GE(port.open(), 0);
    ZT::Test::FarDevice far(pair.far());
    OctetBuffer buffer;
    int result = 0;
    {
        Sender sender(far, c.chunks);
        result = port.waitData(buffer, c.timeoutUs, c.lenIdx, c.lenAdd);
    }
    EXPECT_EQ(c.expected, result);
    if (result != 0)
        EXPECT_EQ(c.frame, textOf(buffer));
    else
        EXPECT_GE(buffer.size(), 255u);
}

const std::string TAIL4("\x01\x02\x03\x04", 4);
const std::string LONG_FRAME = std::string("\x20\xFE", 2) + std::string(255, 'x');

INSTANTIATE_TEST_SUITE_P(Frames, FrameTest, ::testing::Values(
    // The start byte alone, then the length byte, then the rest byte by byte.
    FrameCase{"SeparateReads", 0x20, 1, 3, 500000,
        {{0, "\x20"}, {50, "\x03"}, {50, "\x01"}, {50, "\x02"}, {50, "\x03"}, {50, "\x04"}}, 6, "\x20\x03" + TAIL4},
    // Bytes behind the frame that arrive in the same read stay in the buffer.
    FrameCase{"TrailingBytesKept", 0x20, 1, 3, 500000, {{0, "\x20\x01" "abcde"}}, 7, "\x20\x01" "abcde"},
    // A sender that pauses 100 ms between bytes is waited for: the time-out counts silence.
    FrameCase{"SlowSenderIsWaitedFor", -1, 0, 1, 500000,
        {{0, "\x05"}, {100, "a"}, {100, "b"}, {100, "c"}, {100, "d"}, {100, "e"}}, 6, "\x05" "abcde"},
    // A sender that goes silent is given up with the bytes that came. The time-out is long enough for the first
    // bytes to come through the pty relay on a loaded machine: the wait ends with 0 when none came at all.
    FrameCase{"SilentSenderGivesUp", -1, 1, 3, 1000000, {{0, "\x20\x09" "ab"}}, -4, "\x20\x09" "ab"},
    // A length byte of 0 never completes a frame.
    FrameCase{"ZeroLengthNeverCompletes", 0x20, 1, 3, 1000000, {{0, std::string("\x20\x00" "abc", 5)}}, -5,
        std::string("\x20\x00" "abc", 5)},
    // Nothing at all: 0, and the buffer keeps at least 255 bytes.
    FrameCase{"NothingReceived", 0x20, 1, 3, 200000, {}, 0, ""},
    // A frame longer than the buffer gets the room its length byte asks for.
    FrameCase{"FrameLongerThanTheBuffer", 0x20, 1, 3, 500000, {{0, LONG_FRAME}}, 257, LONG_FRAME}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(DevPortTest, WrongStartByteDiscardsThePendingInput)
{
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), 0x20, false);
    ASSERT_GE(port.open(), 0);
    ZT::Test::FarDevice far(pair.far());
    far.send("\x21\x03" "garbage");
    Poco::Thread::sleep(50);
    OctetBuffer buffer;
    EXPECT_EQ(-2, port.waitData(buffer, 200000, 1, 3));

    // What came after the wrong byte is gone; the next frame is received whole.
    far.send("\x20\x01" "xyz");
    EXPECT_EQ(5, port.waitData(buffer, 500000, 1, 3));
    EXPECT_EQ("\x20\x01" "xyz", textOf(buffer));
}

TEST_F(DevPortTest, UsersOfOneDeviceExchangeRequestsAndRepliesWithoutMixingThem)
{
    // The far device answers every 3-byte request "Q<user><n>" with the frame 0x20 0x02 <user> <n>,
    // after a pause that lets another user's request slip in if the exchange were not one piece.
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), 0x20, false);
    ASSERT_GE(port.open(), 0);
    port.incrementUseCnt();
    ZT::Test::FarDevice far(pair.far());
    const int rounds = 5;
    std::atomic<bool> stop{false};
    std::thread responder([&] {
        std::string pending;
        while (!stop)
        {
            pending += far.receive(3 - pending.size(), 100);
            if (pending.size() < 3)
                continue;
            Poco::Thread::sleep(40);
            far.send(std::string("\x20\x02", 2) + pending.substr(1, 2));
            pending.clear();
        }
    });

    std::atomic<int> mixed{0};
    std::atomic<int> answered{0};
    auto user = [&](char id) {
        for (int n = 0; n < rounds; ++n)
        {
            OctetBuffer request;
            request.setString(std::string("Q") + id + static_cast<char>('0' + n));
            OctetBuffer reply;
            const int result = port.sndAndWaitData(request, reply, 1000000, 1, 2);
            if (result == 4)
                ++answered;
            if (result != 4 || textOf(reply).substr(2) != std::string(1, id) + static_cast<char>('0' + n))
                ++mixed;
        }
    };
    std::thread a(user, 'A');
    std::thread b(user, 'B');
    a.join();
    b.join();
    stop = true;
    responder.join();
    EXPECT_EQ(2 * rounds, answered.load());
    EXPECT_EQ(0, mixed.load());
}

TEST_F(DevPortTest, FailedSendIsNotFollowedByAWait)
{
    TulDevPortRS232 port(static_cast<unsigned int>(idBus), -1, false);
    OctetBuffer reply(4);
    EXPECT_EQ(-1, port.sndAndWaitData(OctetBuffer(std::string("01")), reply, -1, 0, 0)) << "closed: no endless wait";
    EXPECT_EQ(4u, reply.size());
}

TEST_F(DevPortTest, SavedSettingsComeBackWhenTheDeviceCloses)
{
    const auto outputSpeed = [&] {
        struct termios settings = {};
        const int fd = ::open(pair.near().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::tcgetattr(fd, &settings);
        ::close(fd);
        return ::cfgetospeed(&settings);
    };
    const speed_t before = outputSpeed();
    ASSERT_NE(static_cast<speed_t>(B19200), before);
    {
        TulDevPortRS232 port(static_cast<unsigned int>(idBus), -1, true);
        ASSERT_GE(port.open(), 0);
        EXPECT_EQ(static_cast<speed_t>(B19200), outputSpeed());
    }
    EXPECT_EQ(before, outputSpeed()) << "the destructor closed the device and put the settings back";
}

} // namespace
