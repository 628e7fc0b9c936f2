/*
 * Drives the poller of the peripheral manager against a scripted bus and checks when polled ports
 * are read, which changes are published and what the cache answers. The tests write port rows
 * through config, fill the bus options with starting values and timed steps, and then call
 * startWith; rows and options have to be complete by then. Published changes arrive in the
 * subscriber queue, reads and writes are recorded by the scripted bus, and
 * TulPeripheralManager::getValue shows the cache. Poll rates of 10 to 50 ms leave room for many
 * polls between two script steps, while a rate of 100000 ms allows one read per test.
 */
#include "PeripheralFixture.h"

#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Clock.h>
#include <Poco/Event.h>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Test::ConsoleCapture;
using ZT::Test::ScriptStep;
using ZT::Test::ScriptedBusManager;
using ZT::Test::collect;
using ZT::Test::eventually;
using ZT::Test::nextPortValue;
using ZT::Test::unsignedValue;
using ZT::Utility::Notification;

namespace {

DataPortValue real(float number)
{
    DataPortValue value;
    value.setValue(number, DataPortValue::VT_REAL);
    return value;
}

DataPortValue text(const std::string& characters)
{
    DataPortValue value;
    value.setValue(characters, DataPortValue::VT_CHARACTER_STRING);
    return value;
}

// From atMs milliseconds on, the bus answers reads of the port with this value, until a later step
// for the same port replaces it. With step(150, failed) and step(500, 5.0), the reads between the
// two fail.
ScriptStep step(long atMs, unsigned int idPort, const DataPortValue& value)
{
    ScriptStep s;
    s.atMs = atMs;
    s.idPort = static_cast<unsigned int>(idPort);
    s.value = value;
    return s;
}

/// Values of one port among published values.
std::vector<DataPortValue> valuesOf(const std::vector<DataPortValueWithId>& published, int idPort)
{
    // The order of publication is kept, so index 0 is the first value published for the port and
    // index 1 the next; the tests index the result on that basis.
    std::vector<DataPortValue> values;
    for (const DataPortValueWithId& value: published)
    {
        // Published ids are unsigned while config hands out int, hence the cast. The copy keeps
        // only the value part, as the caller already knows the id.
        if (value.idPort == static_cast<unsigned int>(idPort))
            values.push_back(value);
    }
    return values;
}

/// The polled ports of one device; the fixture's queue receives the COV events.
class PollerTest: public ZT::Test::OneBusFixture
{
protected:
    // The COV_EVENT subscription is handed over together with the start, because the tests count
    // the first published value of a port as well.
    void startWith(const ScriptedBusManager::Options& options)
    {
        startGated(options, {Notification::COV_EVENT});
    }
};

} // namespace

// With answers after 120 ms, a poller that ignored outstanding reads would have about 120 / 20 = 6
// reads of the 20 ms port pending. A maximum of 1 shows that a due poll is held back until the
// previous answer is in.
TEST_F(PollerTest, PortsAreReadAtTheirRatesWithOneReadInFlight)
{
    const int fast = config.polledPort(idDevice, 50, DataPortValue::VT_UNSIGNED);
    const int slowBus = config.polledPort(idDevice, 20, DataPortValue::VT_UNSIGNED);
    const int notPolled = config.port(idDevice);
    // Property 110 gives this port a rate, but 109 is not the "1" that the polled loop ports of a
    // later test get. A rate alone must not cause reads.
    config.portProperty(notPolled, 109, "2");
    config.portProperty(notPolled, 110, "10");
    // This port is marked as polled, but a negative rate must switch reading off and not be taken
    // as an interval that is already over.
    const int negativeRate = config.polledPort(idDevice, -1, DataPortValue::VT_UNSIGNED);
    ScriptedBusManager::Options options;
    for (int idPort: {fast, slowBus, notPolled, negativeRate})
        options.values[idPort] = unsignedValue(1);
    // The answers take longer than both poll intervals.
    options.readLatencyMs = 120;
    startWith(options);

    // The fourth read of a port can start no earlier than 3 * 120 = 360 ms after its first. That
    // gives the two ports below, which must stay at zero reads, ample time to be read by mistake.
    ASSERT_TRUE(eventually([&] { return bus().readsOf(slowBus) >= 4 && bus().readsOf(fast) >= 4; }));
    EXPECT_EQ(bus().maxReadsInFlight(slowBus), 1);
    EXPECT_EQ(bus().maxReadsInFlight(fast), 1);
    EXPECT_EQ(bus().readsOf(notPolled), 0);
    EXPECT_EQ(bus().readsOf(negativeRate), 0);
}

TEST_F(PollerTest, ChangesBeyondTheMinimumDeltaArePublished)
{
    const int temperature = config.polledPort(idDevice, 20, DataPortValue::VT_REAL, 0.5f);
    const int label = config.polledPort(idDevice, 20, DataPortValue::VT_CHARACTER_STRING, 100);
    ScriptedBusManager::Options options;
    options.values[temperature] = real(20.0f);
    options.values[label] = text("a");
    options.script = {step(300, temperature, real(20.4f)), step(300, label, text("a")), step(600, temperature, real(20.6f)),
        step(600, label, text("b")), step(900, temperature, real(20.9f))};
    startWith(options);

    // The window ends 500 ms after the last step at 900 ms, about 25 polls later, so a wrongly
    // published 20.9 would still be caught.
    const std::vector<DataPortValueWithId> published = collect(subscriber, Notification::COV_EVENT, 1400);
    const std::vector<DataPortValue> temperatures = valuesOf(published, temperature);
    ASSERT_EQ(temperatures.size(), 2u) << "20.0 and 20.6; 20.4 and 20.9 are within 0.5 of the last published value";
    EXPECT_FLOAT_EQ(temperatures[0].getFloat(false), 20.0f);
    EXPECT_FLOAT_EQ(temperatures[1].getFloat(false), 20.6f);
    const std::vector<DataPortValue> labels = valuesOf(published, label);
    ASSERT_EQ(labels.size(), 2u) << "texts change when they differ, whatever the minimum delta";
    EXPECT_EQ(labels[1].getString(false), "b");

    DataPortValue cached;
    EXPECT_EQ(TulPeripheralManager::getValue(temperature, cached, true, Notification::READ), 0);
    EXPECT_FLOAT_EQ(cached.getFloat(false), 20.9f) << "the cache holds the last good value, not the last published";

    // Publishing on request repeats the last published value, 20.6, and not the cached 20.9. One
    // event per port has to arrive although neither port has changed.
    TulPeripheralManager::activatePublishing();
    const std::vector<DataPortValueWithId> again = collect(subscriber, Notification::COV_EVENT, 300);
    ASSERT_EQ(valuesOf(again, temperature).size(), 1u);
    EXPECT_FLOAT_EQ(valuesOf(again, temperature)[0].getFloat(false), 20.6f);
    EXPECT_EQ(valuesOf(again, label).size(), 1u);
}

TEST_F(PollerTest, AFailedReadKeepsTheLastGoodValueInUse)
{
    const int idPort = config.polledPort(idDevice, 20, DataPortValue::VT_REAL, 100);
    DataPortValue failed;
    failed.setError22(ZT::Peripherals::VR_NO_SENSOR);
    ScriptedBusManager::Options options;
    options.values[idPort] = real(5.0f);
    options.script = {step(100, idPort, failed)};
    // The capture is opened before the start so that the message of the first failed read cannot
    // slip past it.
    ConsoleCapture console;
    startWith(options);

    // The good value has to be in before the failures are looked at; a port without any good value
    // answers with code 2 and an error instead of the old value.
    ASSERT_FALSE(nextPortValue(subscriber, Notification::COV_EVENT).isNull());
    ASSERT_TRUE(eventually([&] { return console.text().find(", Using Old value!!") != std::string::npos; }));
    DataPortValue cached;
    // The return code tells how far the value can be relied on: 0 is a good value, 1 the last good
    // value after a failed read, 2 an error because no good value has come yet.
    EXPECT_EQ(TulPeripheralManager::getValue(idPort, cached, true, Notification::READ), 1);
    EXPECT_FLOAT_EQ(cached.getFloat(false), 5.0f);
}

TEST_F(PollerTest, AFailureIsPublishedOnceAsReliabilityAndTheFirstGoodValueAfterItAsAChange)
{
    const int idPort = config.polledPort(idDevice, 20, DataPortValue::VT_REAL, 0);
    DataPortValue failed;
    failed.setError22(ZT::Peripherals::VR_NO_SENSOR);
    ScriptedBusManager::Options options;
    options.values[idPort] = real(5.0f);
    // Many failed reads, then the value it had before.
    options.script = {step(150, idPort, failed), step(500, idPort, real(5.0f))};
    startWith(options);

    std::vector<std::string> published;
    const Poco::Clock started;
    // The wait is given the time that is left and not a fixed span, so the loop ends after 900 ms
    // in total however many notifications arrive. Clock counts in microseconds, hence the division
    // by 1000.
    for (long left = 900; left > 0; left = 900 - static_cast<long>(started.elapsed() / 1000))
    {
        Poco::AutoPtr<Poco::Notification> pNf(subscriber.waitDequeueNotification(left));
        auto* pValues = dynamic_cast<NotificationPortValue*>(pNf.get());
        // A timed-out wait gives null, which the cast passes on as null; such rounds and events of
        // other ports are skipped before the values are touched.
        if (!pValues || pValues->ports.empty() || pValues->ports.front().idPort != static_cast<unsigned int>(idPort))
            continue;
        const DataPortValue& value = pValues->ports.front();
        // Both kinds of event go into one list so that their order is checked too, not just their
        // number. Any other action becomes "other" and makes the comparison fail.
        published.push_back(pValues->action == Notification::VALUE_RELIABILITY ? "reliability " + value.getString(true)
            : pValues->action == Notification::COV_EVENT ? "value " + value.getString(true) : "other");
    }
    // Without a minimum number of reads, a poller that stopped at the first failure could pass for
    // one that reports a lasting failure once.
    EXPECT_GE(bus().readsOf(idPort), 10);
    EXPECT_EQ(published, (std::vector<std::string>{"value 5", "reliability 12", "value 5"}))
        << "an error value is no change of the value; the port's failure is told once, as communication failure";
}

// An unanswered read stays in flight and blocks further reads of its own port, while the other
// port goes on at the same rate.
TEST_F(PollerTest, APortWhoseReadIsNeverAnsweredIsNotReadAgain)
{
    const int silent = config.polledPort(idDevice, 10, DataPortValue::VT_REAL);
    const int other = config.polledPort(idDevice, 10, DataPortValue::VT_REAL);
    ScriptedBusManager::Options options;
    options.silentPorts = {static_cast<unsigned int>(silent)};
    options.values[other] = real(1);
    startWith(options);

    // Twenty reads at 10 ms take about 200 ms; in that time the silent port has come due about as
    // often and must still stand at one read.
    ASSERT_TRUE(eventually([&] { return bus().readsOf(other) >= 20; }));
    EXPECT_EQ(bus().readsOf(silent), 1);

    DataPortValue cached;
    // No answer at all gives code 2 with the general reason VR_UNRELIABLE_OTHER, in contrast to a
    // port whose reads were answered with an error.
    EXPECT_EQ(TulPeripheralManager::getValue(silent, cached, true, Notification::READ), 2);
    EXPECT_EQ(cached.getValueType(), DataPortValue::VT_ERROR);
    EXPECT_EQ(cached.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_UNRELIABLE_OTHER));
    EXPECT_EQ(TulPeripheralManager::getValueType(silent), DataPortValue::VT_REAL) << "the configured type until a value came";
}

TEST_F(PollerTest, APortThatNeverHadAGoodValueReadsWithTheReasonOfItsFailedReads)
{
    const int idPort = config.polledPort(idDevice, 20, DataPortValue::VT_REAL, 0);
    DataPortValue failed;
    failed.setError22(ZT::Peripherals::VR_COMMUNICATION_FAILURE);
    ScriptedBusManager::Options options;
    options.values[idPort] = failed;
    startWith(options);

    // The bus counts a read before the poller has necessarily handled its answer. As a port has
    // one read in flight at most, the second read proves that the first failure has reached the
    // cache.
    ASSERT_TRUE(eventually([&] { return bus().readsOf(idPort) >= 2; }));
    DataPortValue cached;
    EXPECT_EQ(TulPeripheralManager::getValue(idPort, cached, true, Notification::READ), 2);
    EXPECT_EQ(cached.getValueType(), DataPortValue::VT_ERROR);
    EXPECT_EQ(cached.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_COMMUNICATION_FAILURE))
        << "not unreliable-other, which says only that no value came yet";
}

TEST_F(PollerTest, PollRatesBeyond32BitMicrosecondsDoNotWrap)
{
    // 4294968 ms is 4294968000 µs, which wraps to 704 µs in 32 bits.
    const int hourly = config.polledPort(idDevice, 4294968, DataPortValue::VT_REAL);
    const int readOnce = config.polledPort(idDevice, 0, DataPortValue::VT_REAL);
    const int witness = config.polledPort(idDevice, 10, DataPortValue::VT_REAL);
    ScriptedBusManager::Options options;
    options.values[hourly] = real(1);
    options.values[readOnce] = real(2);
    options.values[witness] = real(3);
    startWith(options);

    // The witness needs about 300 ms for thirty reads. With an interval wrapped to 704 µs, the
    // long-rate port would have been read many times by then.
    ASSERT_TRUE(eventually([&] { return bus().readsOf(witness) >= 30; }));
    EXPECT_EQ(bus().readsOf(hourly), 1);
    EXPECT_EQ(bus().readsOf(readOnce), 1) << "a port with rate 0 is read until a value was published";
}

TEST_F(PollerTest, AnswersWithAnotherIdAreDropped)
{
    // The next poll is due after 100 s, so no regular read can publish or restore a value during
    // the test; the same rate serves this purpose in the write and cache tests below.
    const int idPort = config.polledPort(idDevice, 100000, DataPortValue::VT_REAL);
    ScriptedBusManager::Options options;
    options.values[idPort] = real(1);
    startWith(options);
    ASSERT_FALSE(nextPortValue(subscriber, Notification::COV_EVENT).isNull());

    std::vector<Poco::NotificationQueue*> queues;
    TulPeripheralManager::getAllQueues(queues, false);
    Poco::AutoPtr<NotificationPortValue> pForeign(new NotificationPortValue);
    pForeign->action = Notification::RESULT;
    pForeign->ports.push_back(DataPortValueWithId(static_cast<unsigned int>(idPort), real(50)));
    // Index 1 is the queue of the poller, after the debounce manager and before the port link
    // manager. The notification carries an id of its own, which matches no read the poller has
    // sent, so its value 50 must be ignored although the port is right.
    queues[1]->enqueueNotification(pForeign);
    // The wait also gives the poller time to take the notification before the cache is looked at;
    // without it, the check for 1.0 could pass too early.
    EXPECT_TRUE(collect(subscriber, Notification::COV_EVENT, 300).empty());
    DataPortValue cached;
    TulPeripheralManager::getValue(idPort, cached, true, Notification::READ);
    EXPECT_FLOAT_EQ(cached.getFloat(false), 1.0f);
}

TEST_F(PollerTest, WritesOfPolledPortsGoToTheBusAndBecomeTheValue)
{
    const int idPort = config.polledPort(idDevice, 100000, DataPortValue::VT_REAL, 0.5f);
    ScriptedBusManager::Options options;
    options.values[idPort] = real(1);
    startWith(options);
    ASSERT_FALSE(nextPortValue(subscriber, Notification::COV_EVENT).isNull());

    // The last argument suppresses publishing when true. The return value 1 means that the write
    // was handed on; the published 3 cannot stem from a poll, as none is due.
    EXPECT_EQ(TulPeripheralManager::setValue(idPort, real(3), false), 1);
    Poco::AutoPtr<NotificationPortValue> pPublished = nextPortValue(subscriber, Notification::COV_EVENT);
    ASSERT_FALSE(pPublished.isNull());
    EXPECT_FLOAT_EQ(pPublished->ports[0].getFloat(false), 3.0f);

    // 9 is 6 away from the published 3, far beyond the delta of 0.5, so the silence that follows
    // can come only from the flag. Cache and bus must take the value all the same.
    EXPECT_EQ(TulPeripheralManager::setValue(idPort, real(9), true), 1);
    ASSERT_TRUE(eventually([&] { return bus().writes().size() == 2; }));
    EXPECT_FLOAT_EQ(bus().writes()[1].getFloat(false), 9.0f);
    EXPECT_TRUE(collect(subscriber, Notification::COV_EVENT, 200).empty()) << "a write that asks not to be published";
    DataPortValue cached;
    EXPECT_EQ(TulPeripheralManager::getValue(idPort, cached, true, Notification::READ), 0);
    EXPECT_FLOAT_EQ(cached.getFloat(false), 9.0f);
}

TEST_F(PollerTest, ReadsRoutedToThePollerAreAnsweredFromItsCache)
{
    const int idPort = config.polledPort(idDevice, 100000, DataPortValue::VT_UNSIGNED);
    const int unpolledWithRate = config.port(idDevice);
    // This port has a rate but is not marked as polled. The poller answers for it, yet has no
    // value to offer, which is why an error is expected below.
    config.portProperty(unpolledWithRate, 110, "0");
    ScriptedBusManager::Options options;
    options.values[idPort] = unsignedValue(17);
    // The bus could deliver 18. That the answer is an error and the read count stays at 0 shows
    // that the poller does not pass such a read on.
    options.values[unpolledWithRate] = unsignedValue(18);
    startWith(options);
    ASSERT_FALSE(nextPortValue(subscriber, Notification::COV_EVENT).isNull());

    for (const auto& c: {std::make_pair(idPort, Notification::RESULT), std::make_pair(unpolledWithRate, Notification::ERROR)})
    {
        Poco::AutoPtr<NotificationPortValue> pRead(new NotificationPortValue);
        pRead->action = Notification::READ;
        // Answers go to the queue named in the request and not to the subscribers, so they are
        // awaited in replies.
        pRead->responseQueue = &replies;
        pRead->ports.push_back(DataPortValueWithId(static_cast<unsigned int>(c.first)));
        ASSERT_TRUE(TulPeripheralManager::enqueueNotification(pRead, false, true));
        Poco::AutoPtr<NotificationPortValue> pAnswer = nextPortValue(replies, c.second, 2000);
        ASSERT_FALSE(pAnswer.isNull()) << c.first;
        // The answer repeats the id of the request, by which a caller with several open requests
        // can tell them apart.
        EXPECT_EQ(pAnswer->id, pRead->id);
        if (c.second == Notification::RESULT)
        {
            EXPECT_EQ(pAnswer->ports[0].getUInt32(false), 17u);
        }
        else
        {
            EXPECT_TRUE(pAnswer->failed);
            EXPECT_EQ(pAnswer->ports[0].getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_UNRELIABLE_OTHER));
        }
    }
    EXPECT_EQ(bus().readsOf(unpolledWithRate), 0);
}

TEST_F(PollerTest, BitFieldPortsAreCutFromTheirParents)
{
    const int parent = config.polledPort(idDevice, 20, DataPortValue::VT_UNSIGNED);
    // Offsets count from the most significant bit, and the last argument is the width of the
    // parent in octets. For 0x35 = 0011 0101, offset 4 with 4 bits gives 0101 = 5, and offset 0
    // with 1 bit gives 0.
    const int lowNibble = config.bitFieldPort(idDevice, parent, 4, 4, DataPortValue::VT_UNSIGNED, 1);
    const int topBit = config.bitFieldPort(idDevice, parent, 0, 1, DataPortValue::VT_BOOLEAN, 1);
    // With a rate of its own the nibble can be asked for through the cache. The bus has no value
    // for it, so the later getValue can return 0 only if the value was cut from the parent.
    config.portProperty(lowNibble, 110, "0");
    ScriptedBusManager::Options options;
    options.values[parent] = unsignedValue(0x35);
    // Each step changes one field at most: 0x3A turns the nibble from 5 to 10, 0x4A changes only
    // bits outside both fields, and 0xCA sets the top bit. A field is published when its own bits
    // change, not whenever the parent does.
    options.script = {step(300, parent, unsignedValue(0x3A)), step(600, parent, unsignedValue(0x4A)),
        step(900, parent, unsignedValue(0xCA))};
    startWith(options);

    const std::vector<DataPortValueWithId> published = collect(subscriber, Notification::COV_EVENT, 1300);
    const std::vector<DataPortValue> nibbles = valuesOf(published, lowNibble);
    ASSERT_EQ(nibbles.size(), 2u) << "5 with the first value, 10 with 0x3A; 0x4A keeps the nibble";
    EXPECT_EQ(nibbles[0].getUInt32(false), 5u);
    EXPECT_EQ(nibbles[1].getUInt32(false), 10u);
    const std::vector<DataPortValue> bits = valuesOf(published, topBit);
    ASSERT_EQ(bits.size(), 2u) << "clear with the first value, set by 0xCA";
    EXPECT_FALSE(bits[0].getBoolean(false));
    EXPECT_TRUE(bits[1].getBoolean(false));

    DataPortValue cached;
    EXPECT_EQ(TulPeripheralManager::getValue(lowNibble, cached, true, Notification::READ), 0);
    EXPECT_EQ(cached.getUInt32(false), 10u);
}

TEST_F(PollerTest, BitFieldRowsThatCannotBeServedAreLeftOutAndThePollerGoesOn)
{
    const int parent = config.polledPort(idDevice, 20, DataPortValue::VT_UNSIGNED);
    // Bits 12 to 15 lie outside a parent of one octet.
    const int beyondBuffer = config.bitFieldPort(idDevice, parent, 12, 4, DataPortValue::VT_UNSIGNED, 1);
    // 8 + 8 = 16 bits would fit into the two octets, yet a whole octet on an octet boundary is
    // refused here; the wide-parent test below has 8 bits served at offset 4.
    const int wholeOctet = config.bitFieldPort(idDevice, parent, 8, 8, DataPortValue::VT_UNSIGNED, 2);
    const int shortRawFloat = config.bitFieldPort(idDevice, parent, 4, 4, DataPortValue::VT_RAW_FLOAT, 1);
    const int unknownType = config.bitFieldPort(idDevice, parent, 4, 4, 77, 1);
    const int child = config.bitFieldPort(idDevice, parent, 4, 4, DataPortValue::VT_UNSIGNED, 1);
    // The parent of this port is itself a bit field; fields are cut from a port that is read, not
    // from another field.
    const int grandchild = config.bitFieldPort(idDevice, child, 1, 1, DataPortValue::VT_BOOLEAN, 1);
    // Two polled ports that are each other's parent.
    const int loopA = config.bitFieldPort(idDevice, 0, 1, 1, DataPortValue::VT_BOOLEAN, 1);
    // A loop needs both ids, so loopA is first created with parent 0 and the update then points it
    // at loopB.
    const int loopB = config.bitFieldPort(idDevice, loopA, 2, 1, DataPortValue::VT_BOOLEAN, 1);
    db.exec("UPDATE dv_port SET id_dv_port_parent=" + std::to_string(loopB) + " WHERE id_dv_port=" + std::to_string(loopA));
    for (int idPort: {loopA, loopB})
    {
        // Both ports of the loop are marked as polled, so the poller has to follow their parents
        // and must notice that the way up has no end.
        config.portProperty(idPort, 109, "1");
        config.portProperty(idPort, 110, "20");
    }
    ScriptedBusManager::Options options;
    options.values[parent] = unsignedValue(0x35);
    options.values[loopA] = unsignedValue(1);
    options.values[loopB] = unsignedValue(1);
    options.script = {step(300, parent, unsignedValue(0x3A))};

    ConsoleCapture console;
    startWith(options);
    const std::vector<DataPortValueWithId> published = collect(subscriber, Notification::COV_EVENT, 700);
    ASSERT_EQ(valuesOf(published, child).size(), 2u) << "the sound child of the same parent is served";
    EXPECT_EQ(valuesOf(published, child)[1].getUInt32(false), 10u);
    // Each refused row is checked twice: nothing is published for it, and the console names it, so
    // a row is not dropped silently.
    for (int refused: {beyondBuffer, wholeOctet, shortRawFloat, unknownType, grandchild})
    {
        EXPECT_TRUE(valuesOf(published, refused).empty()) << refused;
        EXPECT_NE(console.text().find("bit-field port " + std::to_string(refused) + " of port"), std::string::npos) << refused;
    }
    EXPECT_NE(console.text().find("its parents form a loop"), std::string::npos) << console.text();
    // The count is taken after the refusals and must still grow; reads made before them would
    // prove nothing.
    const int readsBefore = bus().readsOf(parent);
    EXPECT_TRUE(eventually([&] { return bus().readsOf(parent) > readsBefore; })) << "the poller still runs";
}

TEST_F(PollerTest, DebouncedValuesOfAPortReadOnceUpdateItsBits)
{
    // A port with rate 0 is not read again once its value was published, so a change has to reach
    // the cache by notification.
    const int idPort = config.polledPort(idDevice, 0, DataPortValue::VT_UNSIGNED);
    ScriptedBusManager::Options options;
    options.values[idPort] = unsignedValue(0x01);
    startWith(options);
    Poco::AutoPtr<NotificationPortValue> pFirst = nextPortValue(subscriber, Notification::COV_EVENT);
    ASSERT_FALSE(pFirst.isNull());
    ASSERT_EQ(pFirst->ports[0].getUInt32(false), 0x01u);

    // The bit is set on the bus: the debounce manager tells the poller, which does not read again.
    Poco::AutoPtr<NotificationPortValue> pDebounced(new NotificationPortValue);
    pDebounced->action = Notification::DEBOUNCED_VALUE;
    DataPortValueWithId bit(static_cast<unsigned int>(idPort));
    // Only bit 2 is marked, counted from the least significant bit, unlike the offsets of
    // bit-field ports. Merged into the cached 0x01 it gives 0x01 + 0x04 = 0x05; taken as a whole
    // value it would lose bit 0.
    bit.setOctetBit(2, true, false);
    pDebounced->ports.push_back(bit);
    std::vector<Poco::NotificationQueue*> queues;
    TulPeripheralManager::getAllQueues(queues, false);
    queues[1]->enqueueNotification(pDebounced);

    Poco::AutoPtr<NotificationPortValue> pMerged = nextPortValue(subscriber, Notification::COV_EVENT);
    ASSERT_FALSE(pMerged.isNull());
    EXPECT_EQ(pMerged->ports[0].getUInt32(false), 0x05u);
    EXPECT_EQ(bus().readsOf(idPort), 1);
}

TEST_F(PollerTest, BitFieldsOfAWideParentAreCutWhereTheBusFindsThem)
{
    // Bit offsets count from the top bit of the register's first octet, as a read of the field on
    // the bus takes them; the cache must cut the same bits from the parent's number.
    struct Field
    {
        int bitOffset;
        int bitCount;
        unsigned int expected;
    };
    const int twoOctets = config.polledPort(idDevice, 20, DataPortValue::VT_UNSIGNED);
    const int fourOctets = config.polledPort(idDevice, 20, DataPortValue::VT_UNSIGNED);
    // A field is the parent's number shifted right by width - offset - count and masked. For
    // 0x1234, offset 4 and 8 bits: 16 - 4 - 8 = 4, 0x1234 >> 4 = 0x123, of which the low 8 bits
    // are 0x23. For 0x89ABCDEF, offset 9 and 15 bits: 32 - 9 - 15 = 8, and the low 15 bits of
    // 0x89ABCD are 0x2BCD.
    const std::vector<std::pair<int, std::vector<Field>>> parents = {
        {twoOctets, {{0, 4, 0x1}, {4, 8, 0x23}, {12, 4, 0x4}, {6, 1, 1}, {7, 1, 0}}},
        {fourOctets, {{0, 1, 1}, {1, 3, 0}, {20, 8, 0xDE}, {28, 4, 0xF}, {9, 15, 0x2BCD}}},
    };
    std::vector<std::pair<int, unsigned int>> fields;
    for (const auto& parent: parents)
    {
        // The width decides where offset 0 lies: with 4 instead of 2 octets for 0x1234, offset 0
        // would fall on leading zeros.
        const int size = parent.first == twoOctets ? 2 : 4;
        for (const Field& field: parent.second)
        {
            fields.emplace_back(config.bitFieldPort(idDevice, parent.first, field.bitOffset, field.bitCount, DataPortValue::VT_UNSIGNED, size),
                field.expected);
            config.portProperty(fields.back().first, 110, "0");
        }
    }
    ScriptedBusManager::Options options;
    options.values[twoOctets] = unsignedValue(0x1234);
    options.values[fourOctets] = unsignedValue(0x89ABCDEF);
    startWith(options);

    const std::vector<DataPortValueWithId> published = collect(subscriber, Notification::COV_EVENT, 600);
    for (const auto& field: fields)
    {
        const std::vector<DataPortValue> values = valuesOf(published, field.first);
        // The parents keep their values, so about 30 polls in 600 ms must yield one event per
        // field.
        ASSERT_EQ(values.size(), 1u) << "field port " << field.first;
        EXPECT_EQ(values[0].getUInt32(true), field.second) << "published, field port " << field.first;
        DataPortValue cached;
        EXPECT_EQ(TulPeripheralManager::getValue(field.first, cached, true, Notification::READ), 0);
        EXPECT_EQ(cached.getUInt32(true), field.second) << "cached, field port " << field.first;
    }
}
