/*
 * Checks that debounced input bits are turned into writes on the outputs linked to them. A test
 * writes its links to the database, starts the managers, and puts debounced patterns on the link
 * manager's queue or lets the scripted bus produce them. It then compares the writes the bus
 * received, in order. A link to an ordinary port goes to the bus directly, one to a polled port
 * through the poller, which also publishes the new value.
 */
#include "PeripheralFixture.h"

#include "KemPortLinkManager.h"

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::KemPortLinkManager;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Test::ConsoleCapture;
using ZT::Test::ScriptStep;
using ZT::Test::ScriptedBusManager;
using ZT::Test::collect;
using ZT::Test::eventually;
using ZT::Test::unsignedValue;
using ZT::Utility::Notification;

namespace {

/// One bus with an input port and output ports; the tests link them.
class PortLinkTest: public ZT::Test::OneBusFixture
{
protected:
    // The base fixture is constructed first, so config and idDevice are ready when the three ports
    // are created. They exist before any test body adds links to them.
    PortLinkTest()
        : input(config.port(idDevice))
        , output(config.port(idDevice))
        , bitOutput(config.port(idDevice))
    {
    }

    /// Puts a debounced value of the input, as the debounce manager publishes it, on the
    /// port-link manager's queue.
    void debouncedInput(unsigned int pattern)
    {
        // The pattern has the mask of reported bits in its high octet and their states in the low
        // one. The queue exists only while the manager runs, so this belongs between start and
        // shutDown.
        Poco::AutoPtr<NotificationPortValue> pValue(new NotificationPortValue);
        pValue->action = Notification::DEBOUNCED_VALUE;
        DataPortValueWithId value(static_cast<unsigned int>(input));
        value.setValue(pattern, DataPortValue::VT_UNSIGNED);
        pValue->ports.push_back(value);
        KemPortLinkManager::getQueue()->enqueueNotification(pValue);
    }

    /// Waits until the bus was written count times and returns what it got as (port, value).
    std::vector<std::pair<int, unsigned int>> writes(std::size_t count)
    {
        // A timeout does not end the test here: the caller still compares what did arrive, and the
        // failure shows the incomplete list. Surplus writes that are already there are returned
        // too and break the comparison.
        EXPECT_TRUE(eventually([&] { return bus().writes().size() >= count; }));
        std::vector<std::pair<int, unsigned int>> written;
        for (const DataPortValueWithId& value: bus().writes())
            written.emplace_back(static_cast<int>(value.idPort), value.getUInt32(false));
        return written;
    }

    const int input;
    const int output;
    const int bitOutput;
};

} // namespace

TEST_F(PortLinkTest, AnInputBitWritesTheOnOrOffValueOfEachLink)
{
    // The arguments after the target port are the target bit, the on value and the off value. A
    // target bit of -1 writes the value to the whole port.
    config.link(input, 0, output, -1, 100, 0);
    config.link(input, 3, bitOutput, 5, 1, 0);
    // An inverted link: on writes 0 and off writes 7, and any value but 0 sets the target bit.
    config.link(input, 0, bitOutput, 1, 0, 7);
    start();

    debouncedInput(0x101);      // bit 0 on: both links of bit 0, in the order they were read
    debouncedInput(0x100);      // bit 0 off
    debouncedInput(0x808);      // bit 3 on: only bit 5 of the bit output
    debouncedInput(0x000);      // no mask: nothing
    debouncedInput(0x0109);     // value bits 0 and 3, mask of bit 0 only
    // For 0x101 the output gets 100 and bit 1 is cleared, which is mask 0x200 with no state bit.
    // For 0x100 the output gets 0 and 7 sets the bit: 0x202. For 0x808 bit 5 is set: 0x2020. 0x000
    // writes nothing, and 0x0109 repeats the first pair because bit 3 is not in its mask. That
    // makes 2 + 2 + 1 + 0 + 2 = 7 writes.
    EXPECT_EQ(writes(7), (std::vector<std::pair<int, unsigned int>>{{output, 100}, {bitOutput, 0x200}, {output, 0},
                             {bitOutput, 0x202}, {bitOutput, 0x2020}, {output, 100}, {bitOutput, 0x200}}));
}

TEST_F(PortLinkTest, SeveralBitsWriteTheirLinksFromBitZeroUp)
{
    // Bit 2 is linked before bit 0, so the expected order 2, 22 can come only from going through
    // the bits upwards.
    config.link(input, 2, output, -1, 22, 20);
    config.link(input, 0, output, -1, 2, 0);
    start();
    debouncedInput(0x0505);
    EXPECT_EQ(writes(2), (std::vector<std::pair<int, unsigned int>>{{output, 2}, {output, 22}}));
}

TEST_F(PortLinkTest, LinksAreFoundByBusThreadsUntilTheManagerIsGone)
{
    config.link(input, 2, output, -1, 5, 0);
    config.link(input, 2, bitOutput, -1, 6, 0);
    start();
    KemPortLinkManager::DataPortLinkTo link{};
    // The third argument counts the links of one input bit from 0, so 1 finds the second link. A
    // caller can raise it until the lookup fails, as it does for 2.
    ASSERT_TRUE(KemPortLinkManager::findPortLink(static_cast<unsigned int>(input), 2, 1, link));
    EXPECT_EQ(link.idPortTo, static_cast<unsigned int>(bitOutput));
    EXPECT_EQ(link.onValueTo, 6);
    EXPECT_FALSE(KemPortLinkManager::findPortLink(static_cast<unsigned int>(input), 2, 2, link));
    EXPECT_FALSE(KemPortLinkManager::findPortLink(static_cast<unsigned int>(input), 1, 0, link));

    shutDown();
    // The lookup is static and may still be called after the manager has gone; it then reports no
    // link, and getQueue gives null.
    EXPECT_FALSE(KemPortLinkManager::findPortLink(static_cast<unsigned int>(input), 2, 0, link));
    EXPECT_EQ(KemPortLinkManager::getQueue(), nullptr);
}

TEST_F(PortLinkTest, ABusStatusBitDrivesItsLink)
{
    config.link(input, 1, output, -1, 9, 0);
    ScriptedBusManager::Options options;
    ScriptStep received;
    received.atMs = 50;
    received.idPort = static_cast<unsigned int>(input);
    // The step carries a status and no value. Its arrival acts as bit 1 of the port going on, so
    // the link writes its on value 9.
    received.status = ScriptedBusManager::STATUS_RECEIVED;
    options.script = {received};
    buses.configure(idBus, options);
    start();
    EXPECT_EQ(writes(1), (std::vector<std::pair<int, unsigned int>>{{output, 9}}));
}

TEST_F(PortLinkTest, ALinkToAPolledPortIsWrittenThroughThePoller)
{
    const int polled = config.polledPort(idDevice, 100000, DataPortValue::VT_UNSIGNED);
    config.link(input, 0, polled, -1, 3, 0);
    ScriptedBusManager::Options options;
    options.values[polled] = unsignedValue(1);
    startGated(options, {Notification::COV_EVENT});
    // The poller's first value has to be taken off the queue first, so that the change below can
    // be put down to the link.
    ASSERT_EQ(collect(subscriber, Notification::COV_EVENT, 300).size(), 1u);

    debouncedInput(0x101);
    EXPECT_EQ(writes(1), (std::vector<std::pair<int, unsigned int>>{{polled, 3}}));
    const std::vector<DataPortValueWithId> published = collect(subscriber, Notification::COV_EVENT, 300);
    ASSERT_EQ(published.size(), 1u);
    // The next poll is 100 seconds away, so the published 3 shows that the poller handled the
    // write.
    EXPECT_EQ(published[0].getUInt32(false), 3u);
}

TEST_F(PortLinkTest, ALinkToABitBeyondARegisterIsLeftOut)
{
    // Target bits go from 0 to 7. The link to bit 9 is dropped when the links are loaded, and the
    // other link of the same input bit still works.
    config.link(input, 0, bitOutput, 9, 1, 0);
    config.link(input, 0, output, -1, 4, 0);
    ConsoleCapture console;
    start();
    debouncedInput(0x101);
    EXPECT_EQ(writes(1), (std::vector<std::pair<int, unsigned int>>{{output, 4}}));
    EXPECT_NE(console.text().find("bit 9 left out"), std::string::npos) << console.text();
}

TEST_F(PortLinkTest, AContactOnTheBusDrivesTheOutputThroughDebounceAndLink)
{
    // Nothing is put on the queue by hand here: the bus sample passes the debounce manager, then
    // the link manager, and comes back to the bus as a write. The press at 100 ms is due after 20
    // ms of debounce.
    config.binaryInput(input, 0, 1, 20000, 0);
    config.link(input, 0, output, -1, 1, 0);
    ScriptedBusManager::Options options;
    options.values[input] = unsignedValue(0);
    ScriptStep pressed;
    pressed.atMs = 100;
    pressed.idPort = static_cast<unsigned int>(input);
    pressed.value = unsignedValue(1);
    pressed.publish = true;
    options.script = {pressed};
    buses.configure(idBus, options);
    start();
    // The first sample switches the output off, the pressed contact switches it on.
    EXPECT_EQ(writes(2), (std::vector<std::pair<int, unsigned int>>{{output, 0}, {output, 1}}));
}
