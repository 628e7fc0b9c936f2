// The power-line master bus manager on its own thread against the board simulator on the far side of a
// socat pseudo-terminal pair, with a remote device behind board 1 that speaks the packet protocol: APDU
// requests travel as sequences and their answers come back to the requester, event-line reads drive the
// receive path (played here as the interrupt manager would: a read of the event-line port whenever the
// board has messages waiting), power-line failures are retried, and the 70 s time-out runs on a clock the
// test moves.

#include "Bus/BusManagerRunner.h"
#include "KovraBoardsFixture.h"

#include "Bus/NPLC/Kovra/TulMasterManager.h"
#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "NotificationKovra.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using ZT::Peripherals::Bus::NPLC::Kovra::TulMasterManager;
using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::NotificationApduGw;
using ZT::Test::KovraBoardSimulator;
using ZT::Test::bufferOf;
using ZT::Test::textOf;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace {

// The largest signed 32-bit number marks the pass-through port. The boards' event-line ports take
// the values just below it, PASSTHROUGH minus the serial address, so board 2 has 2147483645.
constexpr int PASSTHROUGH = 2147483647;
constexpr int REMOTE = 5001;
constexpr std::uint64_t REMOTE_MAC = 0x0012AB34CD61ull;
// Only board 2's own table holds this MAC, not the database, so a row for it can only come from
// the merge at start.
constexpr std::uint64_t NEW_MAC = 0x0012AB34CD72ull;

using Fixture = ZT::Test::KovraBoardsFixture;

// Builds size octets that count up from seed. With up to 256 octets no value repeats, so a lost,
// doubled or swapped sequence shows when the reassembled text is compared. apdu(100, 'A') runs
// from 65 to 164 and so also covers octets above 127.
std::string apdu(std::size_t size, char seed)
{
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>(seed + static_cast<char>(i));
    return out;
}

class MasterManagerTest: public Fixture
{
protected:
    // Prepares the database and the simulator but does not create the manager, so a test can still
    // add rows or change a board before it calls start().
    MasterManagerTest()
    {
        // The row puts REMOTE behind board 1 (alternative_id 1) and gives it 2 retries.
        // PowerLineFailuresAreRetriedUpToTheRecordsRetries counts on that 2: one send plus two
        // repeats.
        db.exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus, enabled) VALUES (1, 'PLC', " + std::to_string(idBus) + ", 1);"
                "INSERT INTO bn_gw_table (id_bn_gw, instance_nr, mac_address, alternative_id, retries, action) VALUES (1, "
                + std::to_string(REMOTE) + ", " + std::to_string(REMOTE_MAC) + ", 1, 2, 0)");
        const int device = config.device(idBus);
        passthrough = specialPort(device, PASSTHROUGH);
        // The index is the board's serial address, so entry 0 is left at -1.
        for (int address = 1; address <= 3; ++address)
            eventLine[address] = specialPort(device, PASSTHROUGH - address);
        boards.setGatewayTable(1, {REMOTE_MAC});
        boards.setGatewayTable(2, {NEW_MAC});
        boards.setGatewayTable(3, {});
        // The request arrives here without the leading octet that remotePackets() shows, so the
        // test's own text can be matched. Returning false keeps the device silent. Otherwise the
        // answer is 10 octets of prefix, the request and 110 more, long enough to need several
        // sequences: a 100-octet request gives 220.
        boards.setRemoteBoard(boards.remoteDevice([](int, const std::string& request, std::string& answer) {
            if (request.substr(0, 5) == "quiet") return false;
            answer = "answer to " + request + apdu(110, 'a');
            return true;
        }));
    }

    // The order matters. The player's callback uses the runner's queue, so it goes first. The
    // runner must then be stopped by hand, because members are destroyed in reverse order of
    // declaration: clock and pMaster would be gone before the runner, while its thread still used
    // them.
    ~MasterManagerTest() override
    {
        pEventLines.reset();
        runner.stop();
    }

    // The clock is set before the runner starts, so the worker thread does not run on real time
    // first. The event-line player comes last, when there is a manager to take its reads.
    void start()
    {
        pMaster = std::make_unique<TulMasterManager>(static_cast<unsigned int>(idBus), 0u, runner.queue(), nullptr, 1);
        pMaster->setClock([this] { return clock.load(); });
        runner.start(*pMaster);
        // Turns the address of a board with waiting messages into a read of that board's
        // event-line port. The read goes through the same queue as the requests, so the manager
        // handles both on its own thread.
        pEventLines = std::make_unique<ZT::Test::EventLinePlayer>(boards, [this](int address) {
            Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRead(new ZT::Peripherals::NotificationPortValue);
            pRead->action = Notification::READ;
            pRead->ports.emplace_back(static_cast<unsigned int>(eventLine[address]));
            runner.queue()->enqueueNotification(pRead);
        });
    }

    // Queues a command and returns it, so that the caller can compare its id with the answer's.
    // With mac left at -1 the manager has to find the MAC through the instance.
    Poco::AutoPtr<NotificationApduGw> request(const std::string& payload, int instance = REMOTE, DataApduGwCmd::Action action = DataApduGwCmd::APDU_REQUEST,
                                              long long mac = -1)
    {
        Poco::AutoPtr<NotificationApduGw> pRequest(new NotificationApduGw(action));
        pRequest->action = Notification::ACK_WRITE;
        pRequest->responseQueue = &replies;
        pRequest->cmd.deviceInstance = instance;
        pRequest->cmd.macAddress = mac;
        // Serial address 3 is wrong on purpose, as the device sits behind board 1. An answer with
        // 1 proves that the gateway table chose the board; a refusal returns the 3 unchanged.
        pRequest->cmd.passthroughPort = ZT::Peripherals::DataPassthroughPort(passthrough, 3);
        pRequest->cmd.requestKey = 77;
        pRequest->cmd.payload = bufferOf(payload);
        runner.queue()->enqueueNotification(pRequest);
        return pRequest;
    }

    // Gives null both when the time runs out and when the notification is of another type, so
    // callers check the result first. The silent-device test uses the null to show that nothing
    // has come yet.
    Poco::AutoPtr<NotificationApduGw> answer(long limitMs = 15000)
    {
        Poco::AutoPtr<Poco::Notification> pNf(replies.waitDequeueNotification(limitMs));
        // The second argument makes this pointer take a reference of its own; without it both
        // pointers would release the same one when pNf goes out of scope.
        return Poco::AutoPtr<NotificationApduGw>(dynamic_cast<NotificationApduGw*>(pNf.get()), true);
    }

    /// The payload lengths of the pass-through frames sent to a board since the frame with index from.
    std::vector<int> passthroughLengths(int serialAddress, std::size_t from = 0) const
    {
        std::vector<int> lengths;
        // One copy of the frames serves the whole loop, since the manager may send more while it
        // runs. An index from beyond the end gives an empty list.
        const auto frames = boards.frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            if (frames[i].operation == 3 && frames[i].serialAddress == serialAddress) lengths.push_back(static_cast<unsigned char>(frames[i].bytes[12]));
        return lengths;
    }

    // Reads a single text value, so a query over several rows has to join them itself, for example
    // with group_concat.
    std::string query(const std::string& sql)
    {
        std::string out;
        Poco::Data::Statement(db.session()) << sql, Poco::Data::Keywords::into(out), Poco::Data::Keywords::now;
        return out;
    }

    int passthrough = -1;
    int eventLine[4] = {-1, -1, -1, -1};
    ZT::Test::BusManagerRunner runner;
    std::unique_ptr<TulMasterManager> pMaster;
    // In microseconds, and it moves only when a test adds to it. It is atomic because the test
    // writes it while the manager's thread reads it.
    std::atomic<Poco::Clock::ClockVal> clock{1000000};
    std::unique_ptr<ZT::Test::EventLinePlayer> pEventLines;
    Poco::NotificationQueue replies;
};

// The checks shared by all failed APDU requests: the answer keeps the request's id, action and
// key, and its payload is four octets holding 12, high octet first.
void expectError(const Poco::AutoPtr<NotificationApduGw>& pAnswer, const Poco::AutoPtr<NotificationApduGw>& pRequest)
{
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::ERROR);
    EXPECT_EQ(pAnswer->id, pRequest->id);
    EXPECT_EQ(pAnswer->cmd.action, DataApduGwCmd::APDU_REQUEST);
    EXPECT_EQ(pAnswer->cmd.requestKey, 77);
    EXPECT_EQ(KovraBoardSimulator::hex(textOf(pAnswer->cmd.payload)), "0000000c");
}

} // namespace

TEST_F(MasterManagerTest, ApduTravelsAsSequencesAndItsAnswerComesBack)
{
    start();
    const std::string apdu100 = apdu(100, 'A');
    auto pRequest = request(apdu100);
    auto pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
    EXPECT_EQ(pAnswer->id, pRequest->id);
    EXPECT_EQ(pAnswer->cmd.action, DataApduGwCmd::APDU_REQUEST);
    EXPECT_EQ(pAnswer->cmd.deviceInstance, REMOTE);
    EXPECT_EQ(static_cast<std::uint64_t>(pAnswer->cmd.macAddress), REMOTE_MAC) << "taken from the gateway table";
    EXPECT_EQ(pAnswer->cmd.requestKey, 77);
    EXPECT_EQ(pAnswer->cmd.passthroughPort.idDvPort, passthrough);
    EXPECT_EQ(pAnswer->cmd.passthroughPort.serialAddress, 1);
    // 10 + 100 + 110 = 220 octets, compared whole, so the order of the sequences is checked too.
    EXPECT_EQ(textOf(pAnswer->cmd.payload), "answer to " + apdu100 + apdu(110, 'a'));

    // The remote device got the APDU whole, as three sequences of 39, 39 and 33 octets; the 220-octet answer
    // came as 7 sequences, the first 6 acknowledged by the master.
    EXPECT_EQ(boards.remotePackets(), std::vector<std::string>{"\x20" + apdu100});
    // The three sequences add up to 111 octets for a packet of 101 (the leading octet and the
    // APDU). Each 3 is an acknowledgement; the last sequence of the answer gets none.
    EXPECT_EQ(passthroughLengths(1), (std::vector<int>{39, 39, 33, 3, 3, 3, 3, 3, 3}));
    for (const auto& frame: boards.frames())
    {
        if (frame.operation == 3)
        {
            // Octets 6 to 11 hold the MAC, high octet first, just before the length in octet 12.
            // Acknowledgements carry it as well.
            EXPECT_EQ(KovraBoardSimulator::hex(frame.bytes.substr(6, 6)), "0012ab34cd61");
        }
    }

    // The boards' tables were merged at start: the MAC that board 2 reports became a row.
    EXPECT_EQ(query("SELECT group_concat(mac_address || '@' || alternative_id || '#' || instance_nr, ' ') FROM bn_gw_table"),
              std::to_string(REMOTE_MAC) + "@1#5001 " + std::to_string(NEW_MAC) + "@2#-1");
}

TEST_F(MasterManagerTest, RequestsTheMasterCannotCarryAreRefusedAtOnce)
{
    // Serial address 0: the device is in the table but no board reports it.
    db.exec("INSERT INTO bn_gw_table (id_bn_gw, instance_nr, mac_address, alternative_id) VALUES (1, 6000, 99, 0)");
    start();
    struct Case
    {
        const char* what;
        int instance;
        long long mac;
        int port;
    };
    // The last column is a flag, not a port number: 0 sends the command to the pass-through port,
    // 1 to the event-line port of board 1. Each case has just one thing wrong with it.
    const Case cases[] = {
        {"unknown device", 4711, -1, 0},
        {"device without board", 6000, -1, 0},
        {"broadcast", -1, -1, 0},
        {"not the pass-through port", REMOTE, -1, 1},
    };
    for (const Case& c: cases)
    {
        // Built by hand because request() always uses the pass-through port.
        Poco::AutoPtr<NotificationApduGw> pRequest(new NotificationApduGw(DataApduGwCmd::APDU_REQUEST));
        pRequest->action = Notification::ACK_WRITE;
        pRequest->responseQueue = &replies;
        pRequest->cmd.deviceInstance = c.instance;
        pRequest->cmd.macAddress = c.mac;
        pRequest->cmd.passthroughPort = ZT::Peripherals::DataPassthroughPort(c.port ? eventLine[1] : passthrough, 3);
        pRequest->cmd.requestKey = 77;
        pRequest->cmd.payload = bufferOf("x");
        runner.queue()->enqueueNotification(pRequest);
        auto pAnswer = answer();
        SCOPED_TRACE(c.what);
        expectError(pAnswer, pRequest);
        EXPECT_EQ(pAnswer->cmd.passthroughPort.serialAddress, 3) << "the command's own serial address";
    }
    // The refusals were decided before anything went out to board 1.
    EXPECT_TRUE(passthroughLengths(1).empty());

    // The refusals left the queues alone: a request for the device goes through.
    request("hello");
    auto pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
}

TEST_F(MasterManagerTest, PowerLineFailuresAreRetriedUpToTheRecordsRetries)
{
    start();
    // Two failures, two retries (the record's): the third send reaches the device.
    boards.failTransmissions(2, 0x82);
    request("first");
    auto pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
    // "first" travels as 10 octets, its 5 letters and 5 more. Its answer of 10 + 5 + 110 = 125
    // octets takes four sequences, of which the first three are acknowledged.
    EXPECT_EQ(passthroughLengths(1), (std::vector<int>{10, 10, 10, 3, 3, 3})) << "the sequence three times, then the answer acknowledged";

    // Three failures: after the two retries the request ends with an error, and the next one goes.
    const std::size_t before = boards.frames().size();
    // Three failures are just what one send and two repeats use up, so none is left over to hit
    // the third request.
    boards.failTransmissions(3, 0x82);
    auto pFailing = request("second");
    // Queued while the failing request is still open, to show that its end releases the next one
    // and that the answers keep the order of the requests.
    auto pSecond = request("third");
    expectError(answer(), pFailing);
    pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->id, pSecond->id);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
    const std::vector<int> lengths = passthroughLengths(1, before);
    // Guards the range taken below, which would otherwise run past the end of a shorter list. Only
    // four lengths are compared, as the acknowledgements of the third request's answer follow
    // them.
    ASSERT_GE(lengths.size(), 4u);
    EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 4), (std::vector<int>{11, 11, 11, 10})) << "three sends of the failing one";
}

TEST_F(MasterManagerTest, BoardRefusalsEndTheRequest)
{
    start();
    struct Case
    {
        const char* what;
        int status;
        int code;
        bool txCleared;
    };
    // Only the full transmit queue is expected to make the master write register 0x50; the other
    // two refusals must leave it alone.
    const Case cases[] = {
        {"receive buffer holds unexpected data", 0xC0, 0x22, false},
        {"transmit queue full", 0xC1, 0x05, true},
        {"status of no kind", 0x41, 0x00, false},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a 1 found afterwards was written during this case and not
        // an earlier one.
        boards.setRegister(1, 0x50, "");
        boards.passthroughStatus(c.status, c.code);
        auto pRequest = request("refused");
        expectError(answer(), pRequest);
        EXPECT_EQ(boards.getRegister(1, 0x50) == std::string(1, '\x01'), c.txCleared);
    }
}

TEST_F(MasterManagerTest, SilentDeviceTimesOutAfter70sAndTheNextRequestGoes)
{
    start();
    auto pSilent = request("quiet please");
    auto pNext = request("next");
    ASSERT_TRUE(boards.waitFrames(1, 5000));
    // The request went out, the device keeps silent, and the second request waits its turn.
    EXPECT_FALSE(answer(1500));
    // Only the silent request has reached the device; "next" is still held back.
    EXPECT_EQ(boards.remotePackets().size(), 1u);

    // The clock stood still since the start, so the request is now 69 s old and must survive. One
    // more second makes exactly 70 s, which already counts as timed out.
    clock += 69000000;
    runner.queue()->enqueueNotification(new Poco::Notification);   // let the worker look at its clock again
    EXPECT_FALSE(answer(500));
    clock += 1000000;
    runner.queue()->enqueueNotification(new Poco::Notification);
    expectError(answer(), pSilent);
    auto pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->id, pNext->id);
    EXPECT_EQ(pAnswer->action, Notification::RESULT);
}

TEST_F(MasterManagerTest, ClockMessagesAreSentButNeverAnswered)
{
    start();
    OctetBuffer record;
    ZT::Peripherals::DataApduGwTimeSync(Poco::Timestamp(), true, Poco::Timestamp()).encode(record, true);
    // The returned pointer is not needed, as no answer will be compared with it.
    request(textOf(record), REMOTE, DataApduGwCmd::TIME_SYNC);
    auto pApdu = request("after the clock");
    auto pAnswer = answer();
    ASSERT_TRUE(pAnswer);
    // The clock message was queued first, so an answer to it would have been dequeued here in
    // place of this one.
    EXPECT_EQ(pAnswer->id, pApdu->id) << "the clock message has no answer";
    const auto packets = boards.remotePackets();
    ASSERT_EQ(packets.size(), 2u);
    // One leading octet and the 9 of the record. The leading octet is 0x30 here, where an APDU has
    // 0x20.
    EXPECT_EQ(packets[0].size(), 1u + 9u) << "sent in its 9-octet form";
    EXPECT_EQ(packets[0][0], '\x30');
}

TEST_F(MasterManagerTest, NativeRequestsAreAnsweredWithTheirRefusal)
{
    start();

    struct Case
    {
        int command;
        int instance;
        bool withEvent;
        int action;
        std::string data;
    };
    // The data column is the four octets of a signed number, high octet first: fffffd66 is -666
    // and ffffffff is -1. An unknown device is thus told apart from a refused command.
    const Case cases[] = {
        {0, REMOTE, true, Notification::ERROR, "fffffd66"},    // its offset would come from a board entry not known
        {0, REMOTE, false, Notification::ERROR, "fffffd66"},
        {0, 4711, false, Notification::ERROR, "ffffffff"},     // no such device
        {1, REMOTE, true, Notification::ERROR, "fffffd66"},    // writes are refused
        {7, REMOTE, false, Notification::ERROR, "fffffd66"},   // and so are unknown commands
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.instance) + (c.withEvent ? " event" : " queue"));
        Poco::Event done;
        Poco::AutoPtr<ZT::Peripherals::NotificationKovra> pRequest(new ZT::Peripherals::NotificationKovra);
        pRequest->command = c.command;
        pRequest->deviceInstance = c.instance;
        pRequest->registerNr = 0x82;
        pRequest->count = 6;
        // A requester can wait in two ways, and each case uses one. With an event the manager
        // fills in the request object itself and then signals; with a queue the answer is dequeued
        // and matched by its id.
        if (c.withEvent)
            pRequest->pEvent = &done;
        else
            pRequest->responseQueue = &replies;
        runner.queue()->enqueueNotification(pRequest);
        Poco::AutoPtr<ZT::Peripherals::NotificationKovra> pAnswer;
        if (c.withEvent)
        {
            // The request's fields may be read only after the event is signalled, since until then
            // the manager's thread may still be writing them.
            ASSERT_TRUE(done.tryWait(10000));
            pAnswer = pRequest;
        }
        else
        {
            Poco::AutoPtr<Poco::Notification> pNf(replies.waitDequeueNotification(10000));
            pAnswer = Poco::AutoPtr<ZT::Peripherals::NotificationKovra>(dynamic_cast<ZT::Peripherals::NotificationKovra*>(pNf.get()), true);
            ASSERT_TRUE(pAnswer);
            EXPECT_EQ(pAnswer->id, pRequest->id);
        }
        EXPECT_EQ(pAnswer->action, c.action);
        EXPECT_EQ(KovraBoardSimulator::hex(textOf(pAnswer->data)), c.data);
    }
}
