// The devices behind the APDU gateway as a real BACnet client sees them: the BACnet server runs over the real
// database, peripheral manager and fake power-line master on a loopback port, and @bacnet-js/client (pinned in
// tests/peers) finds the remote device with a Who-Is on the gateway's network and reads it there.

#include "ApduGatewayFixture.h"

#include "ZT_BACnetServer/KemBACnetServer.h"
#include "KemDeviceManager.h"

#include "NodePeer.h"
#include "TestSupport.h"

#include <bacnet-stack/net/tsm.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

class GatewayServedDevices: public ApduGateway
{
protected:
    static void SetUpTestSuite()
    {
        _installed = BACnetStackNetTest::NodePeer::install(_installLog);
    }

    void TearDown() override
    {
        if (server)
        {
            queue.enqueueUrgentNotification(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
                ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
            EXPECT_TRUE(thread.tryJoin(WAIT_MS));
            server.reset();
        }
        ApduGateway::TearDown();
    }

    /// The peripheral manager, then the BACnet server, which starts the gateway.
    void startServer()
    {
        const int port = ZT::Test::reservedPort();
        ::setenv("BACNET_IFACE", "lo", 1);
        ::setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
        serverPort = port;
        TulPeripheralManager::start(config.controllerId());
        const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
        server.reset(new ZT::BACnet::Server::KemBACnetServer(1, &queue, false, nullptr));
        thread.start(*server);
        for (int i = 0; i < 1000 && ZT::Utility::NotificationQueueWorker::startingWorkers() > before; ++i)
            Poco::Thread::sleep(10);
    }

    static bool _installed;
    static std::string _installLog;
    Poco::NotificationQueue queue;
    std::unique_ptr<ZT::BACnet::Server::KemBACnetServer> server;
    Poco::Thread thread;
    int serverPort = 0;
};

bool GatewayServedDevices::_installed = false;
std::string GatewayServedDevices::_installLog;

} // namespace

TEST_F(GatewayServedDevices, TheRemoteDeviceAnswersWhoIsAndReadsOnTheGatewaysNetwork)
{
    ASSERT_TRUE(_installed) << _installLog;
    const OctetBuffer request = readRequest(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE);
    polledInput(1, 0);
    const int sensor = object(2, OBJECT_ANALOG_INPUT, 2, "Broken sensor");
    property(sensor, OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "NULL", 3600);
    property(sensor, OBJECT_ANALOG_INPUT, PROP_RELIABILITY, "'0'", -1);
    const int valve = object(2, OBJECT_ANALOG_OUTPUT, 1, "Valve");
    property(valve, OBJECT_ANALOG_OUTPUT, PROP_PRESENT_VALUE, "NULL", 3600);
    property(valve, OBJECT_ANALOG_OUTPUT, PROP_RELINQUISH_DEFAULT, "'0'", -1);
    setupMaster = [&](FakeMaster& master)
    {
        master.answer(request, {MasterReply::result(readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(42.5f)))});
        master.answer(readRequest(OBJECT_ANALOG_INPUT, 2, PROP_PRESENT_VALUE), {MasterReply::busError(5)});
        master.answer(readRequest(OBJECT_ANALOG_OUTPUT, 1, PROP_PRESENT_VALUE),
            {MasterReply::result(readAck(OBJECT_ANALOG_OUTPUT, 1, PROP_PRESENT_VALUE, realValue(10.0f)))});
        master.setHandler([](const DataApduGwCmd& write, MasterReply& reply)
        {
            reply = MasterReply::result(simpleAck(SERVICE_CONFIRMED_WRITE_PROPERTY));
            return write.payload.size() > 3 && write.payload[3] == SERVICE_CONFIRMED_WRITE_PROPERTY;
        });
    };
    startServer();
    ASSERT_TRUE(ZT::BACnet::Server::KemDeviceManager::findDeviceManager(REMOTE, false) != nullptr);
    // Once the second poll went out, the answer to the first is in the cache.
    Poco::Clock polling;
    while (master().receivedCount(request) < 2 && !polling.isElapsed(WAIT_MS * 1000))
        Poco::Thread::sleep(20);

    BACnetStackNetTest::NodePeer client("bacnet-js-gateway-client.js", {std::to_string(serverPort)});
    std::map<std::string, std::string> results;
    std::string output;
    std::string line;
    while (client.readLine(line, 20000))
    {
        output += line + "\n";
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos)
            results[line.substr(0, blank)] = line.substr(blank + 1);
    }
    EXPECT_EQ(results["who-is"], "4711@0 5001@2001") << output;
    EXPECT_EQ(results["routed-name"], "Remote") << output;
    EXPECT_EQ(results["routed-pv"], "42.5") << output;
    EXPECT_EQ(results["routed-unknown"], "BacnetError - Class:1 - Code:31") << output;
    // The error code of the bus becomes the object's reliability.
    EXPECT_EQ(results["routed-reliability"], "5") << output;
    // The write went to the device, and the value it acknowledged is what the routed object answers.
    EXPECT_EQ(results["routed-write"], "ok") << output;
    EXPECT_EQ(results["routed-written"], "55") << output;
    std::vector<DataApduGwCmd> writes;
    for (const DataApduGwCmd& cmd: master().receivedOf(DataApduGwCmd::APDU_REQUEST))
        if (cmd.payload.size() > 3 && cmd.payload[3] == SERVICE_CONFIRMED_WRITE_PROPERTY)
            writes.push_back(cmd);
    ASSERT_EQ(writes.size(), 1u);
    BACnet_Write_Property_Data decoded{};
    ASSERT_GT(wp_decode_service_request(writes[0].payload.begin() + 4, writes[0].payload.size() - 4, &decoded), 0);
    EXPECT_EQ(decoded.priority, 8);
    EXPECT_EQ(writes[0].deviceInstance, static_cast<int>(REMOTE));
}
