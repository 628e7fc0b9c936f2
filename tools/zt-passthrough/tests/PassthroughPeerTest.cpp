// zt-passthrough as a program: a TCP client on loopback on one end, the far side of a socat
// pseudo-terminal pair (the serial line) on the other.

#include "ToolProcess.h"
#include "PtyPair.h"

#include "ZT_Peripherals/Bus/RS232.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

using ZT::Test::FarDevice;
using ZT::Test::PtyPair;
using ZT::Test::TempDir;
using ZT::Test::ToolProcess;

namespace {

int freeTcpPort()
{
    Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    return probe.address().port();
}

std::string pattern(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + static_cast<std::size_t>(seed) + i / 256) & 0xFF);
    return bytes;
}

/// Reads from the client socket until count bytes came or limitMs passed.
std::string receiveFrom(Poco::Net::StreamSocket& client, std::size_t count, long limitMs, long pauseMs = 0, int chunk = 4096)
{
    std::string bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::string buffer(static_cast<std::size_t>(chunk), '\0');
    while (bytes.size() < count && std::chrono::steady_clock::now() < end)
    {
        if (!client.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
        const int n = client.receiveBytes(&buffer[0], chunk);
        if (n <= 0) break;
        bytes.append(buffer, 0, static_cast<std::size_t>(n));
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return bytes;
}

void sendAll(Poco::Net::StreamSocket& client, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) done += static_cast<std::size_t>(client.sendBytes(bytes.data() + done, static_cast<int>(bytes.size() - done)));
}

/// True when the peer closed the connection (EOF or reset) within limitMs.
bool closedByServer(Poco::Net::StreamSocket& client, long limitMs)
{
    try
    {
        if (!client.poll(Poco::Timespan(limitMs / 1000, (limitMs % 1000) * 1000), Poco::Net::Socket::SELECT_READ)) return false;
        char byte;
        return client.receiveBytes(&byte, 1) == 0;
    }
    catch (const Poco::Net::NetException&)
    {
        return true;
    }
}

class PassthroughPeerTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server finds its settings beside the program it was started as: a link in a directory of ours.
        _port = freeTcpPort();
        std::ofstream(_dir.file("zt-passthrough.properties")) << "passthrough.port = " << _port << "\npassthrough.device = " << _pair.near() << "\n";
        ASSERT_EQ(0, ::symlink(ToolProcess::builtProgram("zt-passthrough").c_str(), _dir.file("zt-passthrough").c_str()));
        _server = std::make_unique<ToolProcess>(_dir.file("zt-passthrough"), std::vector<std::string>{}, _dir.path());
        ASSERT_TRUE(_server->waitForOutput("\tMax queued: 1\n\n", 20000)) << _server->output();
        _far = std::make_unique<FarDevice>(_pair.far());
    }

    void TearDown() override
    {
        if (_server)
        {
            _server->terminate();
            EXPECT_EQ(0, _server->wait(20000)) << _server->output();
        }
    }

    std::unique_ptr<Poco::Net::StreamSocket> connect()
    {
        auto client = std::make_unique<Poco::Net::StreamSocket>(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(_port)));
        return client;
    }

    /// Connects and waits until the server relays for this client (its serial port open).
    std::unique_ptr<Poco::Net::StreamSocket> connectRelayed()
    {
        const std::size_t before = _server->countInOutput("New connection from: ");
        auto client = connect();
        EXPECT_TRUE(_server->waitForOutput("New connection from: 127.0.0.1\n", 10000, before + 1)) << _server->output();
        return client;
    }

    TempDir _dir;
    PtyPair _pair;
    int _port = 0;
    std::unique_ptr<ToolProcess> _server;
    std::unique_ptr<FarDevice> _far;
};

TEST_F(PassthroughPeerTest, ReportsItsStartOnLoopbackUnlessAnAddressIsSet)
{
    const std::string expected = "\nTCP server started\n\tAddress: 127.0.0.1:" + std::to_string(_port) + "\n\tMax threads: 1\n\tMax queued: 1\n\n";
    EXPECT_EQ(0u, _server->output().find(expected)) << _server->output();
}

TEST_F(PassthroughPeerTest, RelaysBothWaysAndTellsTheBytesOfEachWayOnceAtTheEnd)
{
    auto client = connectRelayed();
    const std::string up = pattern(600, 1);
    sendAll(*client, up);
    EXPECT_TRUE(up == _far->receive(up.size(), 10000));

    const std::string down = pattern(600, 2);
    _far->send(down);
    EXPECT_TRUE(down == receiveFrom(*client, down.size(), 10000));

    client->shutdown();
    // One line for the connection's end with what went each way, none per chunk.
    ASSERT_TRUE(_server->waitForOutput("Client has closed connection!\nRelayed 600 bytes to the serial port and 600 bytes to the client\n",
        10000)) << _server->output();
    EXPECT_EQ(_server->output().find("Got "), std::string::npos) << _server->output();
}

TEST_F(PassthroughPeerTest, AClientThatNeverReadsIsDroppedAndTheWaitingClientIsServed)
{
    auto stalled = connectRelayed();
    stalled->setReceiveBufferSize(4096);
    auto waiting = connect();
    // The board sends on and on; the first client takes none of it.
    std::atomic<bool> stop{false};
    std::thread board([&] {
        for (int i = 0; i < 200 && !stop; ++i)
        {
            try
            {
                _far->send(pattern(16 * 1024, i));
            }
            catch (const std::runtime_error&)
            {
            }
        }
    });
    const bool dropped = _server->waitForOutput("Network error: ", 30000);
    stop = true;
    board.join();
    ASSERT_TRUE(dropped) << _server->output();

    // The waiting client is served.
    ASSERT_TRUE(_server->waitForOutput("New connection from: 127.0.0.1\n", 10000, 2)) << _server->output();
    sendAll(*waiting, "second");
    EXPECT_EQ("second", _far->receive(6, 10000));
}

TEST_F(PassthroughPeerTest, BytesTheBoardSentWhileNoClientWasConnectedAreNotGivenToTheNextClient)
{
    {
        auto first = connectRelayed();
        sendAll(*first, "x");
        ASSERT_EQ("x", _far->receive(1, 10000));
        first->close();
        ASSERT_TRUE(_server->waitForOutput("Client has closed connection!\n", 10000)) << _server->output();
    }
    // Sent while the port is closed: an answer to a request of the client that left, or noise. The pair's relay
    // (socat) is given the time to put it on the line before the next client comes: on busy cores it could still
    // carry it after the line was emptied for that client, as a cable carries a late answer.
    _far->send("stale");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto next = connectRelayed();
    sendAll(*next, "ask");
    ASSERT_EQ("ask", _far->receive(3, 10000));
    _far->send("fresh");
    EXPECT_EQ("fresh", receiveFrom(*next, 5, 3000));
}

TEST_F(PassthroughPeerTest, WritesEveryByteToALineThatTakesThemLate)
{
    // Far more than socat and the pseudo-terminals hold: the server's writes to the non-blocking port
    // meet a full queue until the far side reads, and must neither drop bytes nor give up.
    auto client = connectRelayed();
    const std::string up = pattern(192 * 1024, 3);
    std::thread sender([&] { sendAll(*client, up); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string received = _far->receive(up.size(), 60000);
    sender.join();
    ASSERT_EQ(up.size(), received.size());
    EXPECT_TRUE(up == received);
    EXPECT_EQ(std::string::npos, _server->output().find("Failed to send data to serial port"));

    // The connection goes on after the busy spell.
    _far->send("ok");
    EXPECT_EQ("ok", receiveFrom(*client, 2, 10000));
}

TEST_F(PassthroughPeerTest, DeliversEverythingToASlowReader)
{
    auto client = connectRelayed();
    const std::string down = pattern(48 * 1024, 4);
    std::thread sender([&] { _far->send(down); });
    const std::string received = receiveFrom(*client, down.size(), 60000, 20, 1024);
    sender.join();
    ASSERT_EQ(down.size(), received.size());
    EXPECT_TRUE(down == received);
}

TEST_F(PassthroughPeerTest, FreesTheSerialPortWhenTheClientCloses)
{
    auto client = connectRelayed();
    // While relaying, the server holds the port's lock: it has the port once a byte went through (it opens the
    // port after it reported the connection).
    sendAll(*client, "x");
    ASSERT_EQ("x", _far->receive(1, 10000));
    EXPECT_EQ(-31, RS232_OpenComport(_pair.near().c_str(), 19200, "8N1", nullptr));
    client->close();
    ASSERT_TRUE(_server->waitForOutput("Client has closed connection!\n", 10000)) << _server->output();
    int fd = -1;
    for (int i = 0; i < 500 && fd < 0; ++i)
    {
        fd = RS232_OpenComport(_pair.near().c_str(), 19200, "8N1", nullptr);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(fd, 0);
    if (fd >= 0) RS232_CloseComport(fd, nullptr);
}

TEST_F(PassthroughPeerTest, ACLientThatGoesAwayEndsOnlyItsConnection)
{
    {
        auto client = connectRelayed();
        // Gone without a goodbye: the reset turns the next send into a network error.
        client->setLinger(true, 0);
        client->close();
    }
    // Serial data for the vanished client makes the server notice, whichever way the socket tells it.
    for (int i = 0; i < 200 && _server->countInOutput("Network error: ") + _server->countInOutput("Client has closed connection!") == 0; ++i)
    {
        _far->send(pattern(64, i));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(1u, _server->countInOutput("Network error: ") + _server->countInOutput("Client has closed connection!")) << _server->output();

    // The server goes on: the next client is relayed.
    auto next = connectRelayed();
    receiveFrom(*next, 1 << 20, 300);   // whatever the line still held for the vanished client
    sendAll(*next, "ping");
    EXPECT_EQ("ping", _far->receive(4, 10000).substr(0, 4));
    _far->send("pong");
    EXPECT_EQ("pong", receiveFrom(*next, 4, 10000));
}

TEST_F(PassthroughPeerTest, ClosesAClientWhenTheSerialPortIsHeldElsewhere)
{
    const int holder = RS232_OpenComport(_pair.near().c_str(), 19200, "8N1", nullptr);
    ASSERT_GE(holder, 0);
    auto refused = connect();
    EXPECT_TRUE(closedByServer(*refused, 10000));
    EXPECT_TRUE(_server->waitForOutput("New connection from: 127.0.0.1\nCould not open serial port\n", 10000)) << _server->output();
    RS232_CloseComport(holder, nullptr);

    auto client = connectRelayed();
    sendAll(*client, "after");
    EXPECT_EQ("after", _far->receive(5, 10000));
}

TEST_F(PassthroughPeerTest, ServesOneClientAtATimeWithOneWaiting)
{
    auto first = connectRelayed();
    auto second = connect();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto third = connect();
    EXPECT_TRUE(closedByServer(*third, 10000)) << "a third client is turned away";

    sendAll(*second, "second");
    sendAll(*first, "first");
    EXPECT_EQ("first", _far->receive(5, 10000));
    first->close();
    // The waiting client is served once the first has gone, with what it sent meanwhile.
    EXPECT_EQ("second", _far->receive(6, 10000));
}

TEST_F(PassthroughPeerTest, EndsWithExitCode70WhenAnotherServerHoldsThePort)
{
    ToolProcess second(_dir.file("zt-passthrough"), {}, _dir.path());
    EXPECT_EQ(70, second.wait(20000)) << second.output();
    EXPECT_NE(std::string::npos, second.output().find("Address already in use")) << second.output();

    // The first server still has every client.
    auto client = connectRelayed();
    sendAll(*client, "still");
    EXPECT_EQ("still", _far->receive(5, 10000));
}

TEST_F(PassthroughPeerTest, StopsWithExitCode0WhileAClientIsRelayed)
{
    auto client = connectRelayed();
    _server->terminate();
    EXPECT_EQ(0, _server->wait(20000)) << _server->output();
    _server.reset();
}

} // namespace
