// The sensor socket against a real gateway stand-in: socat connects to the Unix-domain socket and
// writes what a gateway process would.

#include "Bus/Conectric/NotificationSensor.h"
#include "Bus/Conectric/SensorSocketServer.h"

#include "GatewayPeer.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include "Bus/Conectric/TulTCPServerConnection.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>

using ZT::Peripherals::Bus::Conectric::NotificationSensor;
using ZT::Peripherals::Bus::Conectric::SensorSocketServer;

namespace {

const std::string MESSAGE_A = "{\"type\":\"temperature\",\"sensorId\":\"00A1\",\"sequenceNumber\":1,"
    "\"payload\":{\"temp\":215,\"label\":\"a}b{c\\\"}\"}}";
const std::string MESSAGE_B = "{\"type\":\"keepAlive\",\"sensorId\":\"00B2\",\"sequenceNumber\":2,\"payload\":{}}";

class SensorSocketPeer: public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("sensor.sock");
        server.start(path, &queue);
    }

    void sendFromGateway(const std::string& bytes)
    {
        ASSERT_TRUE(ZT::Test::sendFromGateway(dir, "gateway-" + std::to_string(++sent), path, bytes));
    }

    // The next sensor record of the queue, null when none comes within limitMs.
    Poco::AutoPtr<NotificationSensor> next(long limitMs = 3000)
    {
        Poco::AutoPtr<Poco::Notification> n(queue.waitDequeueNotification(limitMs));
        return n.cast<NotificationSensor>();
    }

    ZT::Test::TempDir dir;
    std::string path;
    int sent = 0;
    Poco::NotificationQueue queue;
    SensorSocketServer server;
};

TEST_F(SensorSocketPeer, SocketIsForOwnerAndGroupOnly)
{
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(0660u, info.st_mode & 07777u);
}

TEST_F(SensorSocketPeer, DeliversOnlyParsedRecordsInOrder)
{
    // Line breaks, stray text and an object that is not a sensor message around two real ones.
    sendFromGateway("\n" + MESSAGE_A + "\r\nnoise " + "{\"type\":\"x\"}" + MESSAGE_B + "\n");
    Poco::AutoPtr<NotificationSensor> a = next();
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(0xA1u, a->sensor.sensorId);
    ASSERT_EQ(2u, a->sensor.payload.size());
    EXPECT_EQ("a}b{c\"}", a->sensor.payload[0].value.convert<std::string>());
    Poco::AutoPtr<NotificationSensor> b = next();
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(0xB2u, b->sensor.sensorId);
    EXPECT_TRUE(next(300).isNull());
}

TEST_F(SensorSocketPeer, StrayOrCutObjectCostsNoLaterMessage)
{
    // One connection: a stray "{", a message cut inside a string, then messages as a gateway writes them.
    Poco::Net::StreamSocket gateway(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    const std::string stream = MESSAGE_A + "\n{\n" + MESSAGE_B + "\n" + MESSAGE_A.substr(0, 30) + "\n" + MESSAGE_B + "\n" + MESSAGE_A + "\n";
    gateway.sendBytes(stream.data(), static_cast<int>(stream.size()));
    for (unsigned int expected: {0xA1u, 0xB2u, 0xB2u, 0xA1u})
    {
        Poco::AutoPtr<NotificationSensor> n = next();
        ASSERT_FALSE(n.isNull()) << "waiting for " << expected;
        EXPECT_EQ(expected, n->sensor.sensorId);
    }
    EXPECT_TRUE(next(300).isNull());
}

TEST_F(SensorSocketPeer, HostileStreamsEndTheirConnectionOnly)
{
    const std::string hostile[] = {
        "{\"type\":\"" + std::string(1024 * 1024, 'x'),   // never closed, 1 MB
        std::string(1024 * 1024, 'y'),                     // stray bytes without end
        "{\"a\":1}}" + MESSAGE_A};                         // closes more than it opened
    for (const std::string& bytes: hostile)
    {
        sendFromGateway(bytes);
        EXPECT_TRUE(next(300).isNull());
        // The server still serves the next gateway connection.
        sendFromGateway(MESSAGE_B);
        Poco::AutoPtr<NotificationSensor> b = next();
        ASSERT_FALSE(b.isNull());
        EXPECT_EQ(0xB2u, b->sensor.sensorId);
    }
}

TEST_F(SensorSocketPeer, MessageSplitOverWritesIsDeliveredOnce)
{
    Poco::Net::StreamSocket gateway(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    const std::size_t half = MESSAGE_A.size() / 2;
    gateway.sendBytes(MESSAGE_A.data(), static_cast<int>(half));
    EXPECT_TRUE(next(300).isNull());
    gateway.sendBytes(MESSAGE_A.data() + half, static_cast<int>(MESSAGE_A.size() - half));
    EXPECT_FALSE(next().isNull());
    EXPECT_TRUE(next(300).isNull());
}

TEST_F(SensorSocketPeer, AFloodingGatewayWaitsInItsSocketWhileTheQueueIsFullAndLosesNothing)
{
    using ZT::Peripherals::Bus::Conectric::TulTCPServerConnection;
    const int MESSAGES = 20000;
    std::string flood;
    for (int i = 0; i < MESSAGES; ++i)
        flood += MESSAGE_B;
    Poco::Net::StreamSocket gateway(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < flood.size())
        {
            const int n = gateway.sendBytes(flood.data() + sent, static_cast<int>(std::min<std::size_t>(flood.size() - sent, 65536)));
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        written = sent == flood.size();
    });
    // Nobody takes the messages: the queue fills up to its bound, plus at most one receive's worth, and stays.
    const std::size_t oneReceive = 4095 / MESSAGE_B.size() + 1;
    const std::size_t bound = static_cast<std::size_t>(TulTCPServerConnection::queueBound()) + oneReceive;
    for (int wait = 0; wait < 100 && queue.size() < static_cast<int>(TulTCPServerConnection::queueBound()); ++wait)
        Poco::Thread::sleep(20);
    Poco::Thread::sleep(500);
    EXPECT_GE(queue.size(), TulTCPServerConnection::queueBound());
    EXPECT_LE(static_cast<std::size_t>(queue.size()), bound);
    EXPECT_FALSE(written) << "the whole flood was taken while the queue was full";
    // Once the bus takes them, every message arrives.
    int received = 0;
    while (received < MESSAGES && !next(3000).isNull())
        ++received;
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, MESSAGES);
}

TEST_F(SensorSocketPeer, SilentConnectionsLeaveRoomForASensorThatSends)
{
    // More silent connections than the server serves and queues together.
    std::vector<std::unique_ptr<Poco::Net::StreamSocket>> silent;
    for (int i = 0; i < SensorSocketServer::MAX_CONNECTIONS + SensorSocketServer::BACKLOG + 20; ++i)
        silent.push_back(std::make_unique<Poco::Net::StreamSocket>(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path)));
    // The sensor tries again, as a gateway does, when its connection is refused or not served.
    Poco::AutoPtr<NotificationSensor> b;
    for (int attempt = 0; attempt < 30 && b.isNull(); ++attempt)
    {
        try
        {
            Poco::Net::StreamSocket sensor(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
            sensor.sendBytes(MESSAGE_B.data(), static_cast<int>(MESSAGE_B.size()));
            b = next(1000);
        }
        catch (const Poco::Exception&)
        {
            Poco::Thread::sleep(200);
        }
    }
    ASSERT_FALSE(b.isNull()) << "the silent connections kept the sensor out";
    EXPECT_EQ(0xB2u, b->sensor.sensorId);
}

TEST_F(SensorSocketPeer, TricklingConnectionsLeaveRoomForASensorThatSendsWholeMessages)
{
    // As many connections as the server serves, each sending one octet of a message every 200 ms.
    std::vector<std::unique_ptr<Poco::Net::StreamSocket>> tricklers;
    for (int i = 0; i < SensorSocketServer::MAX_CONNECTIONS; ++i)
        tricklers.push_back(std::make_unique<Poco::Net::StreamSocket>(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path)));
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (std::size_t octet = 0; octet < MESSAGE_A.size() && !stop; ++octet)
        {
            for (auto& trickler: tricklers)
            {
                try
                {
                    trickler->sendBytes(MESSAGE_A.data() + octet, 1, MSG_NOSIGNAL);
                }
                catch (const Poco::Exception&)
                {
                }
            }
            Poco::Thread::sleep(200);
        }
    });
    // A sensor that sends a whole message, trying again as a gateway does while it is not served.
    Poco::AutoPtr<NotificationSensor> b;
    for (int attempt = 0; attempt < 15 && b.isNull(); ++attempt)
    {
        try
        {
            Poco::Net::StreamSocket sensor(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
            sensor.sendBytes(MESSAGE_B.data(), static_cast<int>(MESSAGE_B.size()), MSG_NOSIGNAL);
            b = next(1000);
        }
        catch (const Poco::Exception&)
        {
            Poco::Thread::sleep(200);
        }
    }
    stop = true;
    trickle.join();
    ASSERT_FALSE(b.isNull()) << "the trickling connections kept the sensor out";
    EXPECT_EQ(0xB2u, b->sensor.sensorId);
}

TEST(SensorSocketStop, EndsConnectionsBeforeTheQueueGoes)
{
    ZT::Test::TempDir dir;
    const std::string path = dir.file("sensor.sock");
    auto queue = std::make_unique<Poco::NotificationQueue>();
    SensorSocketServer server;
    server.start(path, queue.get());
    Poco::Net::StreamSocket gateway(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    gateway.sendBytes(MESSAGE_B.data(), static_cast<int>(MESSAGE_B.size()));
    Poco::AutoPtr<Poco::Notification> first(queue->waitDequeueNotification(3000));
    ASSERT_FALSE(first.isNull());

    server.stop();
    EXPECT_FALSE(Poco::File(path).exists());
    queue.reset();
    // The connection is gone: what the gateway still writes reaches no queue (AddressSanitizer
    // reports any enqueue into the deleted one).
    try
    {
        gateway.sendBytes(MESSAGE_B.data(), static_cast<int>(MESSAGE_B.size()));
    }
    catch (const Poco::Exception&)
    {
    }
    Poco::Thread::sleep(200);

    // A restarted server serves again.
    Poco::NotificationQueue second;
    server.start(path, &second);
    Poco::Net::StreamSocket again(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    again.sendBytes(MESSAGE_B.data(), static_cast<int>(MESSAGE_B.size()));
    Poco::AutoPtr<Poco::Notification> n(second.waitDequeueNotification(3000));
    EXPECT_FALSE(n.isNull());
    server.stop();
}

} // namespace
