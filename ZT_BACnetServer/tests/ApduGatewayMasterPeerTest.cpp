// The APDU gateway through the real power-line master: the peripheral manager starts the master bus on one
// side of a socat pseudo-terminal pair, the board simulator plays the plug-in boards on the other, and a remote
// device behind board 1 answers the gateway's ReadProperty requests with APDUs made by the stack layer's
// encoders. The boards' event lines are played as the interrupt manager plays them: a read of the event-line
// port through the peripheral manager whenever a board has messages waiting.

#include "ApduGatewayFixture.h"

#include "KovraBoardsFixture.h"

#include "ZT_Peripherals/NotificationPortValue.h"

#include <memory>

using ZT::Test::KovraBoardSimulator;

namespace {

constexpr int PASSTHROUGH = 2147483647;
constexpr std::uint64_t REMOTE_MAC = 0x0012AB34CD61ull;

class ApduGatewayThroughMaster: public ApduGatewayRows
{
protected:
    void SetUp() override
    {
        masterBus = ZT::Test::powerLineMasterBus(config, pair.near());
        const int device = config.device(masterBus);
        passthroughPort = ZT::Test::specialPort(db, config, device, PASSTHROUGH);
        for (int address = 1; address <= 3; ++address)
            eventLine[address] = ZT::Test::specialPort(db, config, device, PASSTHROUGH - address);
        addGatewayRows();
        db.exec("INSERT INTO bn_gw_table (id_bn_gw, instance_nr, mac_address, alternative_id, retries) VALUES (1, " + std::to_string(REMOTE)
                + ", " + std::to_string(REMOTE_MAC) + ", 1, 1)");
        boards.setGatewayTable(1, {REMOTE_MAC});
        boards.setGatewayTable(2, {});
        boards.setGatewayTable(3, {});
    }

    void TearDown() override
    {
        pEventLines.reset();
        ApduGatewayRows::TearDown();
    }

    /// Starts the peripheral manager and, once the master has read its gateway table (as the daemon waits for
    /// its workers), the gateway.
    void startWithEventLines()
    {
        TulPeripheralManager::start(config.controllerId());
        for (int i = 0; i < 400 && ZT::Utility::NotificationQueueWorker::startingWorkers() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        KemApduGateway::start(1, &responses);
        pEventLines = std::make_unique<ZT::Test::EventLinePlayer>(boards, [this](int address) {
            Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRead(new ZT::Peripherals::NotificationPortValue);
            pRead->action = ZT::Utility::Notification::READ;
            pRead->ports.emplace_back(static_cast<unsigned int>(eventLine[address]));
            TulPeripheralManager::enqueueNotification(pRead, true, false);
        });
    }

    ZT::Test::PtyPair pair;
    KovraBoardSimulator boards{pair.far()};
    int eventLine[4] = {-1, -1, -1, -1};
    std::unique_ptr<ZT::Test::EventLinePlayer> pEventLines;
};

} // namespace

TEST_F(ApduGatewayThroughMaster, APolledValueComesFromTheDeviceBehindTheBoard)
{
    const int pv = polledInput(1, 0);
    const OctetBuffer request = readRequest(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE);
    // The remote device answers each ReadProperty with its value, under the request's invoke id.
    boards.setRemoteBoard(boards.remoteDevice([&](int commandType, const std::string& apdu, std::string& answer) {
        if (commandType != 0x20 || apdu.size() < 3)
            return false;
        OctetBuffer masked = ZT::Test::bufferOf(apdu);
        masked[2] = 0;
        if (masked != request)
            return false;
        OctetBuffer ack = readAck(OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, realValue(21.5f));
        ack[1] = static_cast<unsigned char>(apdu[2]);
        answer = ZT::Test::textOf(ack);
        return true;
    }));
    startWithEventLines();

    ASSERT_TRUE(waitUntil([&] { return !valuesOf(pv).empty(); }, 30000));
    const auto changes = valuesOf(pv);
    EXPECT_EQ(static_cast<std::string>(changes.front()->value), static_cast<std::string>(realValue(21.5f)));
    EXPECT_EQ(changes.front()->propRef.getDeviceIdentifier().getInstance(), REMOTE);
    EXPECT_TRUE(failures.empty());

    // What reached the device was the gateway's own ReadProperty, as an APDU packet.
    const auto packets = boards.remotePackets();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.front()[0], '\x20');
    OctetBuffer sent = ZT::Test::bufferOf(packets.front().substr(1));
    ASSERT_GT(sent.size(), 2u);
    sent[2] = 0;
    EXPECT_EQ(sent, request);
}
