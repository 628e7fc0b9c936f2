// The power-line link routines on a socat pseudo-terminal pair: against the board simulator of the test
// support (the modules as the daemon's bus drivers know them), and against a raw far device for replies
// that no well-behaved module sends.

#include "KovraLink.h"
#include "FrameBytes.h"

#include "KovraBoardSimulator.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "ZT_Peripherals/Bus/RS232.h"
#include "ZT_Utility/Hardware/TulGPIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ZT::Tools::BbSocket;
using ZT::Test::FarDevice;
using ZT::Test::KovraBoardSimulator;
using ZT::Test::PtyPair;
using ZT::Test::TempDir;
using ZT::Test::bytes;
using ZT::Utility::Hardware::TulGPIO;

namespace {

// Drives the link routines over a pseudo-terminal pair and compares the frames they send, the
// replies they return, their console traces and their log. LinkFixture opens the near side and
// sets the globals the routines share: port number, log stream, master message id and GPIO
// directory. KovraLinkPeerTest puts the board simulator on the far side, which records frames and
// answers them; KovraReceivePeerTest puts a raw device there, so that the test writes the replies
// itself. withChecksum() and hex() build and print expected frames, whose bytes add up to zero
// modulo 256 with the checksum included.
std::string withChecksum(std::string frame)
{
    unsigned char sum = 0;
    for (char c: frame) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    return frame + static_cast<char>(0x100 - sum);
}

std::string hex(const std::string& data)
{
    // data2Hex() also writes a terminator, so the buffer has one character more than the digits
    // and is cut back afterwards.
    std::string text(2 * data.size() + 1, '\0');
    data2Hex(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()), &text[0]);
    text.resize(2 * data.size());
    return text;
}

/// The link port opened on the near side of a pair, the log on a file, the console captured.
class LinkFixture: public ::testing::Test
{
protected:
    void SetUp() override
    {
        _serialPortNr = RS232_OpenComport(_pair.near().c_str(), 115200, _serialMode, nullptr);
        ASSERT_GE(_serialPortNr, 0);
        _logStream.open(_dir.file("link.log"));
        // Master frames carry this id, so it starts at 0 to make their bytes predictable.
        _masterMessageId = 0;
        _savedGpioDir = TulGPIO::SYSFS_GPIO_DIR;
        TulGPIO::SYSFS_GPIO_DIR = _dir.path() + "/";
        ::mkdir(_dir.file("gpio82").c_str(), 0755);
        // High means that no event is pending; a test that wants one writes 0 to the value file of
        // GPIO 82.
        setEventLine("1");
        ::testing::internal::CaptureStdout();
    }

    void TearDown() override
    {
        // The capture also took GoogleTest's own messages: hand them on with the console of a failed test.
        ::testing::internal::GetCapturedStdout().swap(_last);
        if (HasFailure()) std::cerr << _console << _last;
        TulGPIO::SYSFS_GPIO_DIR = _savedGpioDir;
        _logStream.close();
        RS232_CloseComport(_serialPortNr, nullptr);
        _serialPortNr = -1;
    }

    /// What the routines wrote to standard output since the last call.
    std::string console()
    {
        const std::string text = ::testing::internal::GetCapturedStdout();
        _console += text;
        ::testing::internal::CaptureStdout();
        // Returns everything collected in this test, so a search may also match text from an
        // earlier call. The capture has already been restarted for what follows.
        return _console;
    }

    std::string log()
    {
        // The stream is still open, so what it buffers has to reach the file before the file is
        // read.
        _logStream.flush();
        std::ifstream file(_dir.file("link.log"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void setEventLine(const std::string& level)
    {
        _dir.write("gpio82/value", level);
    }

    TempDir _dir;
    PtyPair _pair;
    std::string _savedGpioDir;
    std::string _console;
    std::string _last;
};

class KovraLinkPeerTest: public LinkFixture
{
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        _board = std::make_unique<KovraBoardSimulator>(_pair.far());
    }

    void TearDown() override
    {
        _board.reset();
        LinkFixture::TearDown();
    }

    std::unique_ptr<KovraBoardSimulator> _board;
};

TEST_F(KovraLinkPeerTest, WritesARegisterInOneFrame)
{
    unsigned char data[] = {0xAA, 0xBB};
    EXPECT_EQ(6, writeRegister(data, 2, 0x50, 0x0102, 2));
    ASSERT_EQ(1u, _board->frames().size());
    // The length byte of a request counts what follows it without the checksum, here 10, and the
    // offset 0x0102 goes high byte first. A reply's length byte counts the two leading bytes as
    // well: 20 05 02 01 81 is five bytes, and the checksum makes the 6 returned above.
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x0A, 0x02, 0x01, 0x01, 0x50, 0x01, 0x02, 0x00, 0x02, 0xAA, 0xBB}))), hex(_board->frames()[0].bytes));
    EXPECT_EQ(std::string(0x0102, '\0') + "\xAA\xBB", _board->getRegister(2, 0x50));
    const std::string out = console();
    EXPECT_NE(std::string::npos, out.find("\x1b[36m ---toKovra--->> \"200A0201015001020002AABB"));
    EXPECT_NE(std::string::npos, out.find("\" SUCCESS\x1b[39m\n"));
    EXPECT_NE(std::string::npos, out.find("\x1b[32m <<--fromKovra-- \"2005020181"));
}

TEST_F(KovraLinkPeerTest, ReadsARegisterAndFetchesTheReceivedMessage)
{
    _board->setRegister(1, 0x10, "\x01\x02\x03\x04\x05");
    unsigned char reply[64] = {};
    // Offset 1 and count 3 select 02 03 04; five header bytes, three data bytes and the checksum
    // make 9.
    ASSERT_EQ(9, readRegister(reply, sizeof reply, 1, 0x10, 1, 3));
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x08, 0x01, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x03}))), hex(_board->frames()[0].bytes));
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x08, 0x01, 0x00, 0x80, 0x02, 0x03, 0x04}))), hex(std::string(reinterpret_cast<char*>(reply), 9)));

    // A negative register number fetches the received power-line message instead.
    _board->queueMessage(3, 0x0000AABBCCDDEEFFull, "hi");
    const int fetched = readRegister(reply, sizeof reply, 3, -1, -1, -1);
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x03, 0x03, 0x00, 0x02}))), hex(_board->frames()[1].bytes));
    // The message: source MAC, message id, status, length, payload.
    ASSERT_EQ(6 + 9 + 2, fetched);
    // Five header bytes and nine bytes of message header come before the payload; the checksum
    // after it completes the 6 in the expected length.
    EXPECT_EQ("hi", std::string(reinterpret_cast<char*>(reply) + 5 + 9, 2));
    EXPECT_EQ(0u, _board->waitingMessages(3));
}

TEST_F(KovraLinkPeerTest, SendsOnceMoreAfterATimeOutAndGivesUpAfterTheSecond)
{
    unsigned char reply[64];
    // One unanswered request is made good by the second attempt, which leaves the log empty.
    _board->silence(1);
    EXPECT_EQ(8, readRegister(reply, sizeof reply, 1, 0x20, 0, 2));
    EXPECT_EQ(2u, _board->frames().size());
    EXPECT_EQ("", log());

    // Now both attempts stay unanswered: the frame count goes from 2 to 4, and the log quotes the
    // last frame sent.
    _board->silence(2);
    EXPECT_EQ(-1, readRegister(reply, sizeof reply, 1, 0x20, 0, 2));
    EXPECT_EQ(4u, _board->frames().size());
    EXPECT_EQ("(1) 2 fromKovra timeouts when sending \"" + hex(_board->frames()[3].bytes) + "\", EXIT retrying\n", log());
    EXPECT_NE(std::string::npos, console().find("\x1b[31m <<--fromKovra-- \"\" 500000microS TIMEOUT!\x1b[39m\n"));
}

TEST_F(KovraLinkPeerTest, RefusesAWriteThatDoesNotFitAFrame)
{
    std::vector<unsigned char> data(246, 0x11);
    // Ten header bytes and the checksum leave 245 of 256 bytes for data; 246 would make 257.
    // Refused writes send nothing, so the single recorded frame comes from the last call.
    EXPECT_EQ(-1, writeRegister(data.data(), 1, 0x30, 0, 246));
    EXPECT_EQ(-1, writeRegister(data.data(), 1, 0x30, 0, -1));
    EXPECT_EQ(6, writeRegister(data.data(), 1, 0x30, 0, 245));
    ASSERT_EQ(1u, _board->frames().size());
    EXPECT_EQ(256u, _board->frames()[0].bytes.size());
}

TEST_F(KovraLinkPeerTest, ShowsTheEventStatusAndFetchesAWaitingMessage)
{
    _board->queueMessage(2, 0x000000000000ABCDull, "data");
    setEventLine("0");
    // The temporary TulGPIO lives until the end of the full expression, which covers the call.
    // With the line already low there is no wait: register 0x70 is read first, then the message is
    // fetched.
    const int result = waitForEventLineInterrupt(*std::make_unique<TulGPIO>(82), 1000);
    EXPECT_EQ(6 + 9 + 4, result);
    EXPECT_EQ(0u, _board->waitingMessages(2));
    ASSERT_EQ(2u, _board->frames().size());
    EXPECT_EQ(0x70, static_cast<unsigned char>(_board->frames()[0].bytes[5]));
    EXPECT_EQ(2, _board->frames()[1].operation);
    const std::string out = console();
    EXPECT_NE(std::string::npos, out.find("The Event line is already low\n"));
    EXPECT_NE(std::string::npos, out.find("\x1b[32m             Reset=NO  Msg received=YES  Remote NVM=NO  Priv. request=NO  PLC complete=YES  Request complet=NO"
                                          "  # of msg=1\x1b[39m\nThe Event line is now 0V\n")) << out;
}

TEST_F(KovraLinkPeerTest, ReportsAnEventStatusItCannotRead)
{
    _board->failRegister(2, 0x70, 0xC3, 5);
    setEventLine("0");
    TulGPIO line(82);
    EXPECT_EQ(7, waitForEventLineInterrupt(line, 1000));
    EXPECT_NE(std::string::npos, console().find("\x1b[31mUPS! Unexpected answer\x1b[39m\n"));
}

TEST_F(KovraLinkPeerTest, SendsAsMasterAndFetchesTheAnswer)
{
    // A pass-through to the board with MAC 00..AB carrying "PING"; length, message id and inner length are
    // filled in by the send. The event line is low from the start: the send first takes the pending event,
    // and after the send the remote board's answer waits to be fetched.
    _board->setRemoteBoard([](int, std::uint64_t, const std::string& payload) { return std::vector<std::string>{payload == "PING\xFE" ? "PONG" : "?"}; });
    // After 254 the counter returns to 0. With true as the last argument the id also replaces the
    // final payload byte, so the remote board sees PING followed by FE.
    _masterMessageId = 254;
    setEventLine("0");
    TulGPIO line(82);
    const int result = sendDataFromMaster(line, "2000020003010000000000AB0050494E4700", true);
    EXPECT_EQ(6 + 9 + 4, result);
    EXPECT_EQ(0, _masterMessageId);
    const auto frames = _board->frames();
    ASSERT_EQ(4u, frames.size());
    EXPECT_EQ(0x70, static_cast<unsigned char>(frames[0].bytes[5]));
    // The frame has 18 bytes without the checksum: the length byte is 18 - 2 = 16, or 0x10, and
    // the inner length is 18 - 13 = 5.
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x10, 0x02, 0xFE, 0x03, 0x01, 0, 0, 0, 0, 0, 0xAB, 0x05, 'P', 'I', 'N', 'G', 0xFE}))), hex(frames[1].bytes));
    EXPECT_EQ(0x70, static_cast<unsigned char>(frames[2].bytes[5]));
    EXPECT_EQ(2, frames[3].operation);
    const std::string out = console();
    EXPECT_NE(std::string::npos, out.find("UPS!!!\nThe Event line is already low\n"));
    EXPECT_NE(std::string::npos, out.find("504F4E47"));
}

TEST_F(KovraLinkPeerTest, ClearsTheMastersEventsWhenTheLineStaysHigh)
{
    TulGPIO line(82);
    line.fdOpenValueNoneBlocking();
    // The line is still at 1 from SetUp(), so the wait runs into its 200 ms limit and the result
    // is 0.
    EXPECT_EQ(0, waitForEventLineInterrupt(line, 200));
    line.fdCloseValue();
    EXPECT_NE(std::string::npos, console().find("Event line interrupt timeout of 200 milliseconds\n"));
    const auto frames = _board->frames();
    ASSERT_EQ(3u, frames.size());
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(2, frames[i].serialAddress);
        EXPECT_EQ(1, frames[i].operation);
        EXPECT_EQ(std::string("\x43\x50\x52").substr(i, 1), frames[i].bytes.substr(5, 1));
    }
    EXPECT_EQ("\x01", _board->getRegister(2, 0x52));
}

TEST_F(KovraLinkPeerTest, LogsAMasterSendThatTheBoardRejects)
{
    _board->passthroughStatus(0xC4, 9);
    TulGPIO line(82);
    EXPECT_EQ(-1, sendDataFromMaster(line, "2000020003010000000000AB0041", false));
    const std::string sent = hex(_board->frames()[0].bytes);
    EXPECT_EQ("(2) Reject \"" + hex(withChecksum(bytes({0x20, 0x06, 0x02, 0x00, 0xC4, 0x09}))) + "\" received when sending \"" + sent + "\n", log());
}

TEST_F(KovraLinkPeerTest, LogsAMasterSendLeftUnanswered)
{
    _board->silence(1);
    TulGPIO line(82);
    // One silence is enough here, as sendDataFromMaster(), unlike readRegister(), makes a single
    // attempt.
    EXPECT_EQ(-1, sendDataFromMaster(line, "2000020003010000000000AB0041", false));
    EXPECT_EQ(1u, _board->frames().size()) << "no second attempt";
    EXPECT_EQ("(2) Rcv. timeout waiting for response to " + hex(_board->frames()[0].bytes) + "\" No retry\n", log());
}

TEST_F(KovraLinkPeerTest, BoundsTheFrameOfAMasterSend)
{
    TulGPIO line(82);
    // 256 bytes leave no room for the checksum in a 256-byte frame, an odd digit count has no
    // whole last byte, and four bytes are too few. Empty text is reported as a failed conversion,
    // not as a wrong length.
    struct Case
    {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string(2 * 256, 'A'), "String to send is invalid length: 512\n"},
        {std::string(2 * 300, '0'), "String to send is invalid length: 600\n"},
        {"200002000", "String to send is invalid length: 9\n"},
        {"20000200", "String to send is invalid length: 8\n"},
        {"", "Can not convert string to binary\n"},
        {"2000020003XY", "Can not convert string to binary\n"},
    };
    for (const Case& c: cases)
    {
        const int id = _masterMessageId;
        EXPECT_EQ(-1, sendDataFromMaster(line, c.text.c_str(), true)) << c.text;
        EXPECT_NE(std::string::npos, console().find(c.message)) << c.text;
        EXPECT_EQ(id, _masterMessageId) << "nothing was sent";
    }
    EXPECT_TRUE(_board->frames().empty());

    // 255 bytes fit with the checksum; a frame shorter than 13 bytes has no inner length to fill in.
    _board->silence(2);
    // Five header bytes and 250 more make 255, and the checksum brings the frame to 256. The
    // length byte is then 255 - 2 = 253, or 0xFD.
    std::string longest = "2000010003";
    longest += std::string(2 * 250, 'C');
    sendDataFromMaster(line, longest.c_str(), false);
    sendDataFromMaster(line, "200001000301020304050607", false);
    const auto frames = _board->frames();
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(256u, frames[0].bytes.size());
    EXPECT_EQ(0xFD, static_cast<unsigned char>(frames[0].bytes[1]));
    EXPECT_EQ(static_cast<char>(255 - 13), frames[0].bytes[12]);
    // Twelve bytes end before index 12, so the data stays as given; just the length, the id and
    // the checksum are filled in. The id is 1 because the unanswered first send used up 0.
    EXPECT_EQ(hex(withChecksum(bytes({0x20, 0x0A, 0x01, 0x01, 0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}))), hex(frames[1].bytes));
}

/// Replies written by hand on the far side: what a module should never send, and frames in pieces.
class KovraReceivePeerTest: public LinkFixture
{
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        _far = std::make_unique<FarDevice>(_pair.far());
    }

    int receive(int timeoutUs, int lengthIndex, std::string& received)
    {
        unsigned char buffer[256] = {};
        const int result = fromKovra(buffer, sizeof buffer, timeoutUs, lengthIndex);
        // A result of 0 or below leaves received empty; otherwise it is the number of bytes in the
        // frame.
        received.assign(reinterpret_cast<char*>(buffer), result > 0 ? static_cast<std::size_t>(result) : 0);
        return result;
    }

    std::unique_ptr<FarDevice> _far;
};

TEST_F(KovraReceivePeerTest, AcceptsAReplyThatArrivesInPieces)
{
    const std::string reply = withChecksum(bytes({0x20, 0x07, 0x01, 0x00, 0x80, 0x12, 0x01}));
    std::thread writer([&] {
        for (char c: reply)
        {
            _far->send(std::string(1, c));
            // The eighth byte leaves some 490 ms after the first, well past the 200 ms limit, so
            // the reply can be accepted only if the wait starts anew as bytes arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        }
    });
    std::string received;
    EXPECT_EQ(8, receive(200000, 1, received));
    // EXPECT_EQ does not leave the test, so the thread is joined even after a mismatch; destroying
    // it unjoined would end the program.
    writer.join();
    EXPECT_EQ(hex(reply), hex(received));
}

TEST_F(KovraReceivePeerTest, RefusesRepliesThatAreNotOneWholeFrame)
{
    // -2 marks a first byte other than 0x20, and -1 a reply that falls short of the length it
    // announces or goes beyond it. A rejection such as C2 comes back with its length, 7, though
    // its trace is red. In a fetched message byte 12 is the status: C1 gives 0, 81 gives the full
    // 16.
    struct Case
    {
        std::string bytes;
        int result;
        std::string trace;
    } cases[] = {
        {bytes({0x55, 0x20, 0x07}), -2, "\x1b[31m <<--fromKovra-- \"552007\" JUNK ON SERIAL PORT!\x1b[39m\n"},
        {bytes({0x20, 0x00}), -1, "\x1b[31m <<--fromKovra-- \"2000\" 200000microS TIMEOUT!\x1b[39m\n"},
        {withChecksum(bytes({0x20, 0x05, 0x01, 0x00, 0x81})) + withChecksum(bytes({0x20, 0x05, 0x01, 0x00, 0x81})), -1, "microS TIMEOUT!"},
        {bytes({0x20, 0x07, 0x01}), -1, "\x1b[31m <<--fromKovra-- \"200701\" 200000microS TIMEOUT!\x1b[39m\n"},
        {withChecksum(bytes({0x20, 0x06, 0x01, 0x00, 0xC2, 0x02})), 7, "\x1b[31m <<--fromKovra-- \"200601"},
        {withChecksum(bytes({0x20, 0x0F, 0x01, 0x00, 0x82, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0, 0})), 0, "\x1b[31m <<--fromKovra-- \"200F010082"},
        {withChecksum(bytes({0x20, 0x0F, 0x01, 0x00, 0x82, 0, 0, 0, 0, 0, 0, 0, 0x81, 0, 0})), 16, "\x1b[32m <<--fromKovra-- \"200F010082"},
    };
    for (const Case& c: cases)
    {
        _far->send(c.bytes);
        std::string received;
        EXPECT_EQ(c.result, receive(200000, 1, received)) << hex(c.bytes);
        EXPECT_NE(std::string::npos, console().find(c.trace)) << hex(c.bytes);
    }
}

TEST_F(KovraReceivePeerTest, LogsARejectedMessageInARegisterReply)
{
    // Queued before the request goes out: the read finds it at once.
    const std::string reply = withChecksum(bytes({0x20, 0x0F, 0x01, 0x00, 0x82, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0, 0}));
    _far->send(reply);
    unsigned char buffer[64];
    // fromKovra() gives 0 for such a message, and readRegister() turns that into -1 and a log
    // line.
    EXPECT_EQ(-1, readRegister(buffer, sizeof buffer, 1, -1, -1, -1));
    EXPECT_EQ("(1) Reject \"" + hex(reply) + "\" received when sending \"" + hex(withChecksum(bytes({0x20, 0x03, 0x01, 0x00, 0x02}))) + "\n", log());
}

TEST_F(KovraReceivePeerTest, SlaveAnswersEachFrameWithItsBytesReversed)
{
    // slave() never returns: it runs in a child process on the same port, ended by the test. Its console
    // goes to a pipe, so that the test knows when it has given up on its start-up read.
    int slaveOut[2];
    ASSERT_EQ(0, ::pipe(slaveOut));
    // Text still buffered would be copied into the child by fork() and could appear twice.
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::dup2(slaveOut[1], STDOUT_FILENO);
        ::close(slaveOut[0]);
        ::close(slaveOut[1]);
        slave();
    }
    ::close(slaveOut[1]);
    // A shared_ptr holding null still calls its deleter, so the child is killed and reaped when
    // the test function returns, a failed ASSERT included.
    const std::shared_ptr<void> endChild(nullptr, [&](void*) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(slaveOut[0]);
    });
    // First the slave reads register 0x82 of address 1, twice as nobody answers.
    const std::string read82 = withChecksum(bytes({0x20, 0x08, 0x01, 0x00, 0x00, 0x82, 0x00, 0x00, 0x00, 0x06}));
    EXPECT_EQ(hex(read82 + read82), hex(_far->receive(2 * read82.size(), 10000)));
    // A frame sent while the slave still waits for the second reply would be taken as that reply. Its wait
    // counts its sleeps, which last longer on a busy machine than they say: wait for the second give-up.
    std::string slaveConsole;
    for (size_t timeOuts = 0; timeOuts < 2;)
    {
        pollfd ready{slaveOut[0], POLLIN, 0};
        char chunk[256];
        // Ten seconds of silence and a closed pipe both give 0, which the assertion below turns
        // into a failure instead of a hang.
        const ssize_t n = ::poll(&ready, 1, 10000) == 1 ? ::read(slaveOut[0], chunk, sizeof chunk) : 0;
        ASSERT_GT(n, 0) << "the slave's console, which has not given up twice: " << slaveConsole;
        slaveConsole.append(chunk, static_cast<size_t>(n));
        // Counted afresh over the whole text, as one TIMEOUT! may be split between two reads.
        timeOuts = 0;
        for (size_t at = slaveConsole.find("TIMEOUT!"); at != std::string::npos; at = slaveConsole.find("TIMEOUT!", at + 1))
            ++timeOuts;
    }
    // The first byte is the number of bytes that follow; the answer has them in reverse and
    // without the count.
    _far->send(bytes({0x03, 0x11, 0x22, 0x33}));
    EXPECT_EQ(hex(bytes({0x33, 0x22, 0x11})), hex(_far->receive(3, 10000)));
    _far->send(bytes({0x01, 0x7F}));
    EXPECT_EQ(hex(bytes({0x7F})), hex(_far->receive(1, 10000)));
}

} // namespace
