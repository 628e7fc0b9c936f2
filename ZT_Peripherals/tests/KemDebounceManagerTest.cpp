/*
 * Feeds scripted samples of binary-input ports to the debounce manager and checks which debounced
 * values and pulses come out. Each test first writes its ports and inputs through config, then
 * puts start values and timed samples into the bus options, and hands them to startWith, which
 * subscribes the fixture's queue. After that it collects notifications for a fixed window and
 * compares the exact sequence, so a surplus notification fails a test just as a missing one does.
 */
#include "PeripheralFixture.h"

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::NotificationPortValue;
using ZT::Test::ConsoleCapture;
using ZT::Test::ScriptStep;
using ZT::Test::ScriptedBusManager;
using ZT::Test::collect;
using ZT::Utility::Notification;

namespace {

DataPortValue raw(unsigned int bits)
{
    return ZT::Test::unsignedValue(bits);
}

/// A sample the bus publishes at atMs, stamped ageMicros earlier.
ScriptStep sample(long atMs, int idPort, unsigned int bits, long long ageMicros = 0)
{
    // ageMicros moves the stamp back without delaying delivery, so a test can separate the time a
    // sample arrives from the time it was taken.
    ScriptStep s;
    s.atMs = atMs;
    s.idPort = static_cast<unsigned int>(idPort);
    s.value = raw(bits);
    s.publish = true;
    s.ageMicros = ageMicros;
    return s;
}

/// The octet-register value of a DEBOUNCED_VALUE for one bit.
unsigned int debounced(int bit, bool on)
{
    // The high octet is a mask of the reported bit and the low octet holds its state. Bit 0 on
    // gives 0x101; bit 1 off gives 0x100 << 1 = 0x200, where the mask tells "off" from "not
    // reported".
    return (on ? 0x101u : 0x100u) << bit;
}

/// The binary-input ports of one device; the fixture's queue receives debounced values and pulses.
class DebounceTest: public ZT::Test::OneBusFixture
{
protected:
    void startWith(const ScriptedBusManager::Options& options)
    {
        startGated(options, {Notification::DEBOUNCED_VALUE, Notification::PULSE});
    }

    /// The DEBOUNCED_VALUE patterns published for the port within the window.
    std::vector<unsigned int> debouncedOf(int idPort, long windowMs)
    {
        std::vector<unsigned int> patterns;
        for (const DataPortValueWithId& value: collect(subscriber, Notification::DEBOUNCED_VALUE, windowMs))
        {
            if (value.idPort == static_cast<unsigned int>(idPort))
                patterns.push_back(value.getUInt32(false));
        }
        return patterns;
    }
};

} // namespace

TEST_F(DebounceTest, TheFirstSampleSetsEveryInputAndIsPublished)
{
    const int idPort = config.port(idDevice);
    // The last two arguments are the debounce time and the shortest pulse, both in microseconds:
    // 20 ms here, and 0 for an input that counts no pulses.
    config.binaryInput(idPort, 0, 1, 20000, 0);
    config.binaryInput(idPort, 1, 1, 20000, 0);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0x01);
    startWith(options);

    const std::vector<unsigned int> patterns = debouncedOf(idPort, 400);
    // The start value 0x01 has bit 0 on and bit 1 off, so two separate values are expected, 0x101
    // and 0x200, in bit order.
    EXPECT_EQ(patterns, (std::vector<unsigned int>{debounced(0, true), debounced(1, false)}));
    EXPECT_TRUE(collect(subscriber, Notification::PULSE, 100).empty());
}

TEST_F(DebounceTest, ABouncingContactSettlesOnceAfterItsDebounceTime)
{
    const int idPort = config.port(idDevice);
    config.binaryInput(idPort, 0, 1, 200000, 0);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    // The last edge comes at 104 ms and the debounce takes 200 ms, so the new level is due near
    // 304 ms, well inside the 700 ms window.
    options.script = {sample(100, idPort, 1), sample(102, idPort, 0), sample(104, idPort, 1)};
    startWith(options);
    EXPECT_EQ(debouncedOf(idPort, 700), (std::vector<unsigned int>{debounced(0, false), debounced(0, true)}));
}

TEST_F(DebounceTest, AChangeThatReturnsBeforeItsDebounceTimeIsNoChange)
{
    const int idPort = config.port(idDevice);
    config.binaryInput(idPort, 0, 1, 200000, 0);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    // The contact is back after 50 of the 200 ms, so the start level remains the one published
    // value.
    options.script = {sample(100, idPort, 1), sample(150, idPort, 0)};
    startWith(options);
    EXPECT_EQ(debouncedOf(idPort, 700), std::vector<unsigned int>{debounced(0, false)});
}

TEST_F(DebounceTest, ASampleThatRepeatsTheNewLevelKeepsHeadingForIt)
{
    const int idPort = config.port(idDevice);
    config.binaryInput(idPort, 0, 1, 200000, 0);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    // The repeated level comes stamped long before: its debounce is over at once.
    options.script = {sample(100, idPort, 1), sample(120, idPort, 1, 300000)};
    startWith(options);
    // The second sample arrives at 120 ms but is stamped 300 ms earlier, before the change at 100
    // ms. It must neither cancel the pending change nor publish it twice.
    EXPECT_EQ(debouncedOf(idPort, 700), (std::vector<unsigned int>{debounced(0, false), debounced(0, true)}));
}

TEST_F(DebounceTest, PulsesAreMeasuredOnTheSampleTimes)
{
    const int idPort = config.port(idDevice);
    // Bits 0 to 3 have no debounce and need at least 50 ms for a pulse.
    for (int bit: {0, 1, 2, 3})
        config.binaryInput(idPort, bit, 1, 0, 50000);
    config.binaryInput(idPort, 4, 1, 0, 0);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    options.script = {
        sample(100, idPort, 0x01), sample(160, idPort, 0x00),            // 60 ms: a pulse on bit 0
        sample(200, idPort, 0x02), sample(240, idPort, 0x00),            // 40 ms: too short on bit 1
        sample(300, idPort, 0x0C), sample(400, idPort, 0x00),            // bits 2 and 3 together
        sample(500, idPort, 0x10), sample(600, idPort, 0x00),            // bit 4 counts no pulses
    };
    startWith(options);

    std::vector<unsigned int> pulses;
    for (const DataPortValueWithId& value: collect(subscriber, Notification::PULSE, 900))
    {
        EXPECT_EQ(value.idPort, static_cast<unsigned int>(idPort));
        pulses.push_back(value.getUInt32(false));
    }
    // Bits 2 and 3 rise and fall in the same samples, so they share one notification: 0x04 | 0x08
    // = 0x0C.
    EXPECT_EQ(pulses, (std::vector<unsigned int>{0x01, 0x0C}));
}

TEST_F(DebounceTest, APulseListsTheSingleBitChildOfItsBit)
{
    const int idPort = config.port(idDevice);
    config.binaryInput(idPort, 0, 1, 0, 1000);
    const int child = config.port(idDevice, idPort);
    config.portProperty(child, 103, "7");
    config.portProperty(child, 104, "1");
    const int otherBitChild = config.port(idDevice, idPort);
    // Both children are one bit wide; the one with 7 in property 103 is listed for bit 0 of the
    // input, this one with 0 is not.
    config.portProperty(otherBitChild, 103, "0");
    config.portProperty(otherBitChild, 104, "1");
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    options.script = {sample(100, idPort, 1), sample(200, idPort, 0)};
    startWith(options);

    const std::vector<DataPortValueWithId> pulse = collect(subscriber, Notification::PULSE, 500);
    ASSERT_EQ(pulse.size(), 2u);
    // The child comes ahead of the input and carries no value; the pulse pattern stands in the
    // input's own entry.
    EXPECT_EQ(pulse[0].idPort, static_cast<unsigned int>(child));
    EXPECT_TRUE(pulse[0].isNull);
    EXPECT_EQ(pulse[1].idPort, static_cast<unsigned int>(idPort));
    EXPECT_EQ(pulse[1].getUInt32(false), 0x01u);
}

TEST_F(DebounceTest, RowsAndSamplesThatAreNoContactsAreLeftOut)
{
    const int idPort = config.port(idDevice);
    // An octet register has bits 0 to 7. The row for bit 9 is dropped with a message, while bit 0
    // of the same port goes on working.
    config.binaryInput(idPort, 9, 1, 20000, 0);
    config.binaryInput(idPort, 0, 1, 20000, 0);
    DataPortValue failedRead;
    failedRead.setError22(ZT::Peripherals::VR_UNDER_RANGE);
    ScriptedBusManager::Options options;
    options.values[idPort] = raw(0);
    options.script = {sample(100, idPort, 0)};
    options.script[0].value = failedRead;
    // The capture has to exist before the start, because the message about the dropped row is
    // expected from loading the configuration.
    ConsoleCapture console;
    startWith(options);

    EXPECT_EQ(debouncedOf(idPort, 500), std::vector<unsigned int>{debounced(0, false)})
        << "a failed read's reliability code is no contact state";
    EXPECT_NE(console.text().find("binary input on port " + std::to_string(idPort) + " bit 9 left out"), std::string::npos)
        << console.text();
}
