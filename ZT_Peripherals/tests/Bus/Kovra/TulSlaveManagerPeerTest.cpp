// The power-line slave against the board simulator on the far side of a socat pseudo-terminal pair:
// the set-up of the board's mode and of the upper-layer wait with its failures, packets of a master
// collected from the board's forwarded frames, published to the upper layer and answered in full as
// sequences, the refusal sent when the upper layer stays silent or a clock message came, repeated and
// malformed frames, and what the slave tells its status port.

#include "KovraBoardsFixture.h"
#include "KovraBoardSimulator.h"
#include "PeripheralConfig.h"
#include "PtyPair.h"
#include "TestSupport.h"

#include "Bus/NPLC/Kovra/TulSlaveManager.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "Bus/TulDevPortRS232.h"
#include "ZT_Peripherals/BusType.h"
#include "KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Notification.h"

#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::Bus::NPLC::Kovra::TulSlaveManager;
using ZT::Peripherals::Bus::TulBusManager;
using ZT::Test::KovraBoardSimulator;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace {

std::string octets(std::initializer_list<int> values)
{
    std::string out;
    for (int v: values) out += static_cast<char>(v);
    return out;
}

std::string counting(std::size_t size, int first)
{
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>((first + static_cast<int>(i)) & 0xFF);
    return out;
}

bool eventually(const std::function<bool()>& condition, long limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

/// The master on the far side of the power line, written apart from the controller's packet code: it
/// cuts its packet into sequences by their layout (first: id, 1, command, 1, length, 34 octets;
/// following: id, n, command, 36 octets), sends the next one for each ACK, and collects an answer
/// (command 0x10), acknowledging each of its sequences but the last.
class MasterPeer
{
public:
    struct Answer
    {
        int address;
        int counter;
        std::string payload;
    };

    static std::vector<std::string> cut(int id, int command, const std::string& payload)
    {
        std::vector<std::string> sequences{octets({id, 1, command, 1, static_cast<int>(payload.size())}) + payload.substr(0, 34)};
        for (std::size_t offset = 34, n = 2; offset < payload.size(); offset += 36, ++n)
            sequences.push_back(octets({id, static_cast<int>(n), command}) + payload.substr(offset, 36));
        return sequences;
    }

    /// The first sequence of the packet, for the board to forward.
    std::string send(int id, int command, const std::string& payload)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _outgoing = cut(id, command, payload);
        _id = id;
        return _outgoing[0];
    }

    std::vector<std::string> operator()(int address, int counter, const std::string& message)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _answers.push_back({address, counter, message});
        if (message.size() < 3) return {};
        const int id = static_cast<unsigned char>(message[0]);
        const int number = static_cast<unsigned char>(message[1]);
        const int command = static_cast<unsigned char>(message[2]);
        if (command == 0x80)
            return id == _id && static_cast<std::size_t>(number) < _outgoing.size() ? std::vector<std::string>{_outgoing[static_cast<std::size_t>(number)]} : std::vector<std::string>{};
        if (command != 0x10) return {};
        _sizes.push_back(message.size());
        if (number == 1)
        {
            _expected = static_cast<unsigned char>(message[4]);
            _collected = message.substr(5);
        }
        else
        {
            _collected += message.substr(3);
        }
        if (_collected.size() < _expected) return {octets({id, number, 0x80})};
        _complete = true;
        return {};
    }

    std::vector<Answer> answers() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _answers;
    }

    bool complete() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _complete;
    }

    std::string collected() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _collected;
    }

    std::vector<std::size_t> sizes() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sizes;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _outgoing;
    int _id = 0;
    std::vector<Answer> _answers;
    std::size_t _expected = 0;
    std::string _collected;
    std::vector<std::size_t> _sizes;
    bool _complete = false;
};

std::string textOf(const OctetBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.begin()), buffer.size());
}

class SlaveTest: public ZT::Test::KovraBoardFixture
{
protected:
    SlaveTest()
        : idBus(serialBus(ZT::Peripherals::BUS_POWERLINE_SLAVE, pair.near()))
    {
        boards.setRegister(1, 0x82, octets({0x00, 0x12, 0xAB, 0x34, 0xCD, 0x51}));
        boards.setRegister(1, 0x8D, octets({8}));
        boards.setRegister(1, 0xA4, octets({0x13, 0x88}));
        boards.setRemoteMaster([this](int address, int counter, const std::string& message) { return master(address, counter, message); });
    }

    ~SlaveTest() override
    {
        if (thread.isRunning())
        {
            queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
            EXPECT_TRUE(thread.tryJoin(20000));
        }
        boards.setRemoteMaster(nullptr);
    }

    /// Creates the slave as the peripheral manager does, lets the upper layer subscribe to its COV
    /// events and starts it.
    void start()
    {
        slave.reset(ZT::Peripherals::Bus::TulBusManagerFactory::create(ZT::Peripherals::BUS_POWERLINE_SLAVE, static_cast<unsigned int>(idBus), 0,
            1, &queue, nullptr));
        ASSERT_NE(dynamic_cast<TulSlaveManager*>(slave.get()), nullptr);
        queue.enqueueNotification(new Notification(Notification::SUBSCRIBE, Notification::COV_EVENT, &upper, nullptr));
        thread.start(*slave);
    }

    /// Waits until the slave has read the mode register the given number of times, then long enough
    /// for it to take the reply, so that a forwarded frame arrives while it rests after its set-up.
    void awaitSetUp(std::size_t modeReads = 1)
    {
        ASSERT_TRUE(eventually([&] { return modeFrames(0).size() >= modeReads; }, 15000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }

    std::vector<KovraBoardSimulator::Frame> modeFrames(int operation) const
    {
        std::vector<KovraBoardSimulator::Frame> out;
        for (const auto& frame: boards.frames())
            if (frame.operation == operation && frame.bytes.size() > 5 && static_cast<unsigned char>(frame.bytes[5]) == 0x8D) out.push_back(frame);
        return out;
    }

    /// The packet the upper layer receives, as the octets of its value.
    std::string published(Notification::Ptr* pEvent = nullptr)
    {
        Poco::AutoPtr<Poco::Notification> pNf(upper.waitDequeueNotification(10000));
        auto* pValue = dynamic_cast<NotificationPortValue*>(pNf.get());
        if (!pValue || pValue->action != Notification::COV_EVENT || pValue->ports.size() != 1 || pValue->ports[0].idPort != 0
            || pValue->ports[0].getValueType() != DataPortValue::VT_OCTET_STRING)
            return "no packet event";
        if (pEvent) *pEvent = Notification::Ptr(pValue, true);
        OctetBuffer packet;
        return textOf(pValue->ports[0].getOctetBuffer(packet, -1, 0, 1, true));
    }

    /// Gives the bus a status port whose bits 0-3 are linked, so that what the slave indicates on it
    /// reaches the queue of a port-link manager that does not run.
    void watchStatusPort()
    {
        const int status = config.port(config.device(idBus), 0, config.property(1));
        db.exec("UPDATE dv_property SET property_id=255 WHERE id_dv_property=(SELECT id_dv_property FROM dv_port WHERE id_dv_port="
            + std::to_string(status) + ")");
        const int target = config.port(config.device(idBus));
        for (int bit = 0; bit <= 3; ++bit) config.link(status, bit, target, bit, 1, 0);
        linkManager = std::make_unique<ZT::Peripherals::KemPortLinkManager>(config.controllerId(), &links);
    }

    /// The status bit of the next indication; -1 when none came.
    int indicated()
    {
        Poco::AutoPtr<Poco::Notification> pNf(links.waitDequeueNotification(5000));
        auto* pValue = dynamic_cast<NotificationPortValue*>(pNf.get());
        if (!pValue || pValue->action != Notification::DEBOUNCED_VALUE || pValue->ports.size() != 1) return -1;
        for (int bit = 0; bit < 8; ++bit)
            if (pValue->ports[0].getMaskedValue() == (1u << bit)) return bit;
        return -2;
    }

    /// Answers the upper layer's event with a RESULT carrying the octets.
    void answer(const Notification::Ptr& pEvent, const std::string& content)
    {
        NotificationPortValue::Ptr pResult(new NotificationPortValue);
        pResult->action = Notification::RESULT;
        pResult->id = pEvent->id;
        ZT::Peripherals::DataPortValueWithId value(0);
        OctetBuffer octetsOfAnswer;
        octetsOfAnswer.setString(content);
        value.setValue(Poco::Any(octetsOfAnswer), DataPortValue::VT_OCTET_STRING);
        pResult->ports.push_back(value);
        queue.enqueueNotification(pResult);
    }

    const int idBus;
    MasterPeer master;
    Poco::NotificationQueue upper;
    Poco::NotificationQueue links;
    std::unique_ptr<ZT::Peripherals::KemPortLinkManager> linkManager;
    std::unique_ptr<TulBusManager> slave;
    Poco::Thread thread;
};

} // namespace

TEST(SlaveWaitTest, TheUpperLayerWaitComesFromRegisterA4)
{
    const struct
    {
        std::string content;
        int waitMs;
    } cases[] = {
        {octets({0x00, 0xC8}), 195},
        {octets({0x00, 0x0A}), 10},
        {octets({0x00, 0x0B}), 6},
        {octets({0x00, 0x00}), 0},
        {octets({0x13, 0x88}), 4995},
    };
    for (const auto& c: cases)
    {
        OctetBuffer content;
        content.setString(c.content);
        EXPECT_EQ(TulSlaveManager::upperLayerWaitMs(content), c.waitMs) << KovraBoardSimulator::hex(c.content);
    }
}

TEST_F(SlaveTest, SetUpSetsTheModeAndRetriesWhatFailed)
{
    boards.setRegister(1, 0x8D, octets({3}));
    boards.failRegister(1, 0xA4, 0xC3, 0x11);
    boards.writeReplySize(5);
    start();
    awaitSetUp(1);
    ASSERT_TRUE(eventually([&] { return modeFrames(1).size() == 1; }, 5000));
    boards.failRegister(1, 0xA4, 0, 0);
    boards.writeReplySize(0);
    awaitSetUp(2);

    EXPECT_EQ(KovraBoardSimulator::hex(boards.getRegister(1, 0x8D)), "08");
    EXPECT_EQ(modeFrames(1).size(), 1u) << "a mode already at 8 is not written again";
    const auto frames = boards.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(KovraBoardSimulator::hex(frames[0].bytes.substr(4, 6)), "008200000006") << "the board's own MAC is read first";
    EXPECT_EQ(logged(TulSlaveManager::LOG_REGISTER_UNREADABLE), (std::vector<std::string>{"164"}));
    EXPECT_EQ(logged(TulSlaveManager::LOG_MODE_NOT_SET), (std::vector<std::string>{"-1/141"}));
}

TEST_F(SlaveTest, APacketIsPublishedAndTheUpperLayersAnswerGoesBackWhole)
{
    start();
    awaitSetUp();
    const std::string apdu = counting(100, 0);
    boards.forwardToHost(1, master.send(0x42, 0x20, apdu));

    Notification::Ptr pEvent;
    EXPECT_EQ(KovraBoardSimulator::hex(published(&pEvent)), KovraBoardSimulator::hex(octets({0x20}) + apdu));
    ASSERT_TRUE(pEvent);
    EXPECT_EQ(pEvent->id, static_cast<TulSlaveManager*>(slave.get())->awaitedNotificationId());

    answer(pEvent, counting(100, 0x80));

    ASSERT_TRUE(eventually([&] { return master.complete(); }, 10000));
    EXPECT_EQ(KovraBoardSimulator::hex(master.collected()), KovraBoardSimulator::hex(counting(100, 0x80)));
    EXPECT_EQ(master.sizes(), (std::vector<std::size_t>{39, 39, 33}));

    // Each frame of the slave answers one forwarded frame, echoing its serial address and counter:
    // ACK 1, ACK 2, then the answer's three sequences under the request's packet id.
    const auto answers = master.answers();
    ASSERT_EQ(answers.size(), 5u);
    const char* heads[] = {"420180", "420280", "420110", "420210", "420310"};
    for (std::size_t i = 0; i < answers.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].address, 1);
        EXPECT_EQ(answers[i].counter, static_cast<int>(i));
        EXPECT_EQ(KovraBoardSimulator::hex(answers[i].payload.substr(0, 3)), heads[i]);
    }
    EXPECT_TRUE(modeFrames(1).empty());
}

TEST_F(SlaveTest, SilenceClockMessagesRepeatsAndBrokenFramesAreAnsweredAsTheMasterNeeds)
{
    boards.setRegister(1, 0xA4, octets({0x00, 0x0B}));
    watchStatusPort();
    start();
    awaitSetUp();

    // Frames a slave does not take: another operation, a length octet that does not fit the frame.
    boards.forwardToHost(1, octets({0x09, 1, 0x20, 1, 1, 0xAA}), 0x99);
    EXPECT_EQ(indicated(), TulBusManager::STATUS_RECEIVED);
    std::string wrongLength = octets({0x20, 0x07, 1, 0x33, 0xA8, 0x09, 1, 0x20, 1, 1, 0xAA});
    unsigned char sum = 0;
    for (char c: wrongLength) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    boards.sendRaw(wrongLength + static_cast<char>(0x100 - sum));
    EXPECT_EQ(indicated(), TulBusManager::STATUS_RECEIVED);
    // Octets that start no frame end the pass with a log entry and no indication.
    boards.sendRaw(octets({0x55, 0x66}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));   // taken and dropped before the next frame comes

    // An APDU the upper layer leaves unanswered: refused once the wait is over; then the status port
    // tells of the send and, one idle pass later, of the finished exchange.
    boards.forwardToHost(1, octets({0x09, 1, 0x20, 1, 3, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(KovraBoardSimulator::hex(published()), "20aabbcc");
    EXPECT_EQ(indicated(), TulBusManager::STATUS_RECEIVED);
    EXPECT_EQ(indicated(), TulBusManager::STATUS_SENT);
    EXPECT_EQ(indicated(), TulBusManager::STATUS_EVENT);

    // A clock message is published and refused a second later, to the board that forwarded it.
    const std::string clock = counting(9, 0x10);
    const int clockCounter = boards.forwardToHost(2, octets({0x0A, 1, 0x30, 1, 9}) + clock);
    EXPECT_EQ(KovraBoardSimulator::hex(published()), KovraBoardSimulator::hex(octets({0x30}) + clock));

    // A packet of type 0x40 is published and not answered.
    boards.forwardToHost(1, octets({0x0C, 1, 0x40, 1, 2, 0x01, 0x02}));
    EXPECT_EQ(KovraBoardSimulator::hex(published()), "400102");

    // A repeated sequence is taken again and acknowledged alike, without doubling its octets.
    const std::string payload = counting(40, 0x50);
    const auto sequences = MasterPeer::cut(0x0B, 0x20, payload);
    ASSERT_EQ(sequences.size(), 2u);
    ASSERT_EQ(master.answers().size(), 2u);
    boards.forwardToHost(1, sequences[0]);
    ASSERT_TRUE(eventually([&] { return master.answers().size() >= 3; }, 10000));
    boards.forwardToHost(1, sequences[0]);
    ASSERT_TRUE(eventually([&] { return master.answers().size() >= 4; }, 10000));
    boards.forwardToHost(1, sequences[1]);
    EXPECT_EQ(KovraBoardSimulator::hex(published()), KovraBoardSimulator::hex(octets({0x20}) + payload));
    ASSERT_TRUE(eventually([&] { return master.answers().size() >= 5; }, 10000));

    const auto answers = master.answers();
    std::vector<std::string> sent;
    for (const auto& a: answers) sent.push_back(std::to_string(a.address) + ":" + KovraBoardSimulator::hex(a.payload));
    EXPECT_EQ(sent, (std::vector<std::string>{"1:0901c0", "2:0a01c0", "1:0b0180", "1:0b0180", "1:0b01c0"}));
    EXPECT_EQ(answers[1].counter, clockCounter);
    EXPECT_EQ(logged(TulSlaveManager::LOG_WAIT_FAILED), (std::vector<std::string>{"-2"}));
}

TEST_F(SlaveTest, OctetsThatStartNoFrameAtPassAfterPassAreLoggedOnceWithTheirCount)
{
    start();
    awaitSetUp();
    // Each lot ends one pass of the slave with a failed wait: the first is logged, the others are counted, rather
    // than an entry (and a console line) every pass, which the log would only store once.
    const int passes = 20;
    for (int i = 0; i < passes; ++i)
    {
        boards.sendRaw(octets({0x55, 0x66}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The board's next frame ends the failures: that is logged once, with their count.
    boards.forwardToHost(1, octets({0x0C, 1, 0x40, 1, 2, 0x01, 0x02}));
    EXPECT_EQ(KovraBoardSimulator::hex(published()), "400102");
    EXPECT_EQ(logged(TulSlaveManager::LOG_WAIT_FAILED), (std::vector<std::string>{"-2"}));
    for (const std::string& count: db.loggedParams(116))
        EXPECT_EQ(count.find("/559/"), std::string::npos) << "the failed wait reached the log more than once: " << count;
    const std::vector<std::string> again = db.loggedParams(625);
    ASSERT_EQ(again.size(), 1u);
    const std::string prefix = std::to_string(idBus) + "/0/";
    ASSERT_EQ(again[0].compare(0, prefix.size(), prefix), 0) << again[0];
    // Lots that come while a pass still reads the one before end that pass together with it.
    const int failedWaits = std::atoi(again[0].c_str() + prefix.size());
    EXPECT_GE(failedWaits, 2);
    EXPECT_LE(failedWaits, passes);
}

TEST_F(SlaveTest, AFailedAnswerIsToldOnTheStatusPort)
{
    watchStatusPort();
    start();
    awaitSetUp();
    boards.forwardToHost(1, octets({0x21, 1, 0x20, 1, 1, 0x0F}));
    Notification::Ptr pEvent;
    EXPECT_EQ(KovraBoardSimulator::hex(published(&pEvent)), "200f");
    ASSERT_TRUE(pEvent);
    static_cast<TulSlaveManager*>(slave.get())->port()->close();
    answer(pEvent, "answer");

    EXPECT_EQ(indicated(), TulBusManager::STATUS_RECEIVED);
    EXPECT_EQ(indicated(), TulBusManager::STATUS_SENT);
    EXPECT_EQ(indicated(), TulBusManager::STATUS_SEND_ERROR);
    EXPECT_TRUE(master.answers().empty());
}

TEST_F(SlaveTest, WithoutALimitOnTheWaitAStopStillEndsTheSlave)
{
    boards.setRegister(1, 0xA4, octets({0x00, 0x00}));
    start();
    awaitSetUp();
    boards.forwardToHost(1, octets({0x22, 1, 0x20, 1, 1, 0x0F}));
    EXPECT_EQ(KovraBoardSimulator::hex(published()), "200f");
    queue.enqueueNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
    EXPECT_TRUE(thread.tryJoin(10000));
    EXPECT_TRUE(master.answers().empty()) << "nothing is sent for a request the upper layer never answered";
}
