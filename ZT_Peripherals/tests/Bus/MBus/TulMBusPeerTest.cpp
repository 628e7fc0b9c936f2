// The wired M-Bus bus against simulated meters on the far side of a socat pseudo-terminal pair: reads by
// primary and by secondary address, telegram chains, the record cache and its window, record indexes beyond
// the answer, addressing and request-kind failures, the retries of a silent meter and refused writes.

#include "Bus/BusManagerRunner.h"
#include "MBusBusFixture.h"

#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Exception.h>

#include <mbus/mbus.h>

#include <algorithm>
#include <cmath>

using namespace ZT::Test::MBusBus;
using ZT::Test::MBusMeter;
using ZT::Test::MBusSlaveSimulator;

// The second argument of record() is 0 for the port that stands for the meter's read and that
// port's id for the others. The records are then kept once, under the id of volume, and a read of
// flow or storedVolume finds them there.
TEST_F(MBusBusTest, PrimaryReadCollectsTheTelegramChainAndServesTheMetersOtherPortsFromIt)
{
    startMeters();
    manager();
    const int idMeter = meter(std::to_string(WATER_METER_ADDRESS), WATER_METER);
    const int volume = record(idMeter, 0, 0, DataPortValue::VT_REAL);
    const int flow = record(idMeter, volume, 1, DataPortValue::VT_UNSIGNED);
    const int date = record(idMeter, volume, 2, DataPortValue::VT_REAL);
    const int storedVolume = record(idMeter, volume, 3, DataPortValue::VT_DOUBLE);
    const int readAt = record(idMeter, volume, 6, DataPortValue::VT_CHARACTER_STRING);

    EXPECT_FLOAT_EQ(value(volume, DataPortValue::VT_REAL).getFloat(false), 12565.0f);
    // 7B and 5B differ only in bit 0x20, the frame-count bit. A meter moves on to its next
    // telegram only when that bit changes, so 7B, 5B, 7B fetches telegrams one, two and three,
    // where a repeated 7B would ask for the first again. The octet before the closing 16 is the
    // sum of control field and address: 7B + 05 = 80.
    EXPECT_EQ(requests(), (std::vector<std::string>{"107B058016", "105B056016", "107B058016"}))
        << "one request per telegram, the frame-count bit toggled for each follow-up";

    EXPECT_EQ(value(flow, DataPortValue::VT_UNSIGNED).getUInt32(false), 123u);
    EXPECT_DOUBLE_EQ(value(storedVolume, DataPortValue::VT_DOUBLE).getDouble(false), 1642.0) << "second telegram";
    EXPECT_EQ(value(readAt, DataPortValue::VT_CHARACTER_STRING).getString(false), "2026-12-16T10:30:00") << "third telegram";
    // read() hands back the result code itself, so the failure can be checked here, where value()
    // is used for reads that should succeed.
    OctetBuffer buffer;
    EXPECT_EQ(read(date, buffer), 7) << "a date is no number: the real port fails rather than take one made of it";
    EXPECT_EQ(requests().size(), 3u) << "the meter's other ports come from the records of the first read";
}

// Guards against a second read that carries on in the middle of the chain or appends to the old
// records. Two rounds of three telegrams give 6 requests, and the cache holds 7 records after each
// round, not 14 after the second.
TEST_F(MBusBusTest, AFreshReadStartsAtTheFirstTelegramAgain)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int idMeter = meter(std::to_string(WATER_METER_ADDRESS), WATER_METER);
    const int volume = record(idMeter, 0, 0, DataPortValue::VT_REAL);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // A read duration of 0 makes twice the duration 0 too, so only the minimum window counts,
        // and the start lies 1000 us beyond it. The entry is therefore stale and the next value()
        // has to ask the meter.
        bus.age(static_cast<unsigned int>(volume), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
        EXPECT_FLOAT_EQ(value(volume, DataPortValue::VT_REAL).getFloat(false), 12565.0f);
        ASSERT_NE(bus.cachedRecords(static_cast<unsigned int>(volume)), nullptr);
        EXPECT_EQ(bus.cachedRecords(static_cast<unsigned int>(volume))->records.size(), 7u);
    }
    EXPECT_EQ(requests().size(), 6u);
}

// The window is the larger of twice the read duration and 5 s. A 1 s read would give 2 s, so the 5
// s minimum rules and the limit lies between 4.9 and 5.1 s; a 4 s read gives 8 s, with the limit
// between 7.9 and 8.1 s.
TEST_F(MBusBusTest, TheRecordsServeReadsForTwiceTheReadTimeAndAtLeastFiveSeconds)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int idMeter = meter(std::to_string(WATER_METER_ADDRESS), WATER_METER);
    const int volume = record(idMeter, 0, 0, DataPortValue::VT_REAL);
    const unsigned int key = static_cast<unsigned int>(volume);

    struct Case
    {
        const char* what;
        Poco::Clock::ClockDiff readDurationUs;
        Poco::Clock::ClockDiff startedAgoUs;
        // True where the entry is too old, so that the read fetches the three telegrams afresh;
        // false where the cache answers and no request goes out.
        bool fresh;
    };
    const Case cases[] = {
        {"a 1 s read 4.9 s ago", 1000000, 4900000, false},
        {"a 1 s read 5.1 s ago", 1000000, 5100000, true},
        {"a 4 s read 7.9 s ago", 4000000, 7900000, false},
        {"a 4 s read 8.1 s ago", 4000000, 8100000, true},
    };
    // Fills the cache first, so that the first case has an entry whose times can be set.
    EXPECT_FLOAT_EQ(value(volume, DataPortValue::VT_REAL).getFloat(false), 12565.0f);
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t before = requests().size();
        // Sets both times of the entry instead of waiting for real seconds. Since both are set
        // anew for each case, a case does not depend on whether the one before it read the meter
        // again.
        bus.age(key, c.readDurationUs, c.startedAgoUs);
        EXPECT_FLOAT_EQ(value(volume, DataPortValue::VT_REAL).getFloat(false), 12565.0f);
        EXPECT_EQ(requests().size(), before + (c.fresh ? 3u : 0u));
    }
}

// The first read past the end and the repeat from the cache report differently: -21 as result and
// code, then -1 as result with -543 in the buffer. Code that tells the two apart relies on both
// pairs.
TEST_F(MBusBusTest, ARecordBeyondTheAnswerFailsAndKeepsFailingFromTheCache)
{
    startMeters();
    manager();
    const int idMeter = meter(std::to_string(WATER_METER_ADDRESS), WATER_METER);
    const int firstTelegramOnly = record(idMeter, 0, 3, DataPortValue::VT_REAL, REQ_UD2, 1);
    // A second device entry for the same simulated meter, this time without the limit of one
    // telegram. Its read must not be served from the short record list of the first: the request
    // count goes from 1 to 4, one for the limited read and three for the full chain.
    const int otherMeter = meter(std::to_string(WATER_METER_ADDRESS), WATER_METER);
    const int beyondChain = record(otherMeter, 0, 7, DataPortValue::VT_REAL);

    OctetBuffer buffer;
    EXPECT_EQ(read(firstTelegramOnly, buffer), -21);
    EXPECT_EQ(codeOf(buffer), -21);
    EXPECT_EQ(requests().size(), 1u) << "buffer_size 1: one telegram, although the meter has more";
    EXPECT_EQ(read(firstTelegramOnly, buffer), -1);
    EXPECT_EQ(codeOf(buffer), -543) << "served from the cached records";
    EXPECT_EQ(requests().size(), 1u);

    EXPECT_EQ(read(beyondChain, buffer), -21);
    EXPECT_EQ(requests().size(), 4u);
    // Indexes count from 0. With one telegram there are 3 records, 0 to 2, so index 3 is the first
    // one missing; the whole chain has 7, 0 to 6, so index 7 is.
    EXPECT_EQ(logged(543), (std::vector<std::string>{"3/3/5/0", "7/7/5/0"}))
        << "record index, records, the device address, property id";
    EXPECT_EQ(db.loggedParams(116), (std::vector<std::string>{"1/543/3, 3, 5, 0"}))
        << "the second failure of the same record, within the minute, is counted";
}

TEST_F(MBusBusTest, WithoutATelegramLimitSixteenTelegramsAreCollected)
{
    // A meter with seventeen telegrams of one record each: the counter value 1 to 17.
    std::string config = "9 90000009 LNG 01 07";
    // The counter value is written as decimal digits with the low octet first, so telegram 7
    // becomes 070000 and telegram 16 becomes 160000. The leading zero keeps the field at three
    // octets for numbers below 10.
    for (int telegram = 1; telegram <= 17; ++telegram)
        config += " 0B13" + std::string(telegram < 10 ? "0" : "") + std::to_string(telegram) + "0000";
    startMeters(MBusSlaveSimulator::parseConfig(config + "\n"));
    AgeableMBus& bus = manager();
    // Index 15 is the last record that still fits: it comes from telegram 16 and holds 16. The
    // secondary address repeats the config line: number 90000009, manufacturer LNG packed as 31C7,
    // then 01 and 07.
    const int counter = record(meter("9", "9000000931C70107"), 0, 15, DataPortValue::VT_UNSIGNED);

    EXPECT_EQ(value(counter, DataPortValue::VT_UNSIGNED).getUInt32(false), 16u);
    EXPECT_EQ(requests().size(), 16u);
    ASSERT_NE(bus.cachedRecords(static_cast<unsigned int>(counter)), nullptr);
    EXPECT_EQ(bus.cachedRecords(static_cast<unsigned int>(counter))->records.size(), 16u);
}

// The first frame sent shows which way of addressing was chosen. A usable primary address goes
// into the frame itself; with 0, an empty text or 300 the secondary address is used, and the
// request goes to FD (253), the address under which a selected meter answers.
TEST_F(MBusBusTest, MetersAreReachedByPrimaryOrSecondaryAddressAndRequestKind)
{
    startMeters();
    manager();
    struct Case
    {
        const char* what;
        std::string address;
        std::string url;
        int requestKind;
        int dataType;
        double expected;
        std::string request;
    };
    const Case cases[] = {
        {"primary address, REQ_UD2", "5", WATER_METER, REQ_UD2, DataPortValue::VT_REAL, 12565, "107B058016"},
        {"primary address, control frame CI 0xB1", "5", WATER_METER, CONTROL_B1, DataPortValue::VT_REAL, 12565, "680303685305B10916"},
        {"address 0 with a secondary address", "0", HEAT_METER_1, REQ_UD2, DataPortValue::VT_UNSIGNED, 1235, "107BFD7816"},
        {"no address, the colliding meter's neighbour", "", HEAT_METER_2, REQ_UD2, DataPortValue::VT_UNSIGNED, 2170, "107BFD7816"},
        {"an address that is no primary address", "300", HEAT_METER_2, REQ_UD2, DataPortValue::VT_UNSIGNED, 2170, "107BFD7816"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        // Earlier cases have already left requests in the list, so the frame of this case is the
        // one at index before. For a secondary address that entry is already the data request: the
        // selection which precedes it does not appear in requests().
        const std::size_t before = requests().size();
        const int port = record(meter(c.address, c.url), 0, 0, c.dataType, c.requestKind);
        EXPECT_DOUBLE_EQ(value(port, c.dataType).getDouble(true), c.expected);
        const std::vector<std::string> sent = requests();
        // Has to be an ASSERT: without a new request, sent[before] would read past the end of the
        // vector.
        ASSERT_GT(sent.size(), before);
        EXPECT_EQ(sent[before], c.request);
    }
}

TEST_F(MBusBusTest, AddressingAndTelegramFailuresAreLoggedAndReturnedAfterThreeAttempts)
{
    // The added meter announces a record but sends none of its data octets. It does answer, so its
    // failure comes from parsing and not from a timeout.
    std::vector<MBusMeter> meters = MBusSlaveSimulator::defaultMeters();
    // A meter whose telegram ends within its first record.
    meters.push_back(MBusSlaveSimulator::parseConfig("7 70000007 BRK 01 07 0C13\n").front());
    startMeters(meters);
    manager();
    struct Case
    {
        const char* what;
        std::string address;
        std::string url;
        int requestKind;
        int result;
        unsigned int log;
        std::string logParameters;
    };
    // The result is the negated number of the log entry, for instance -532 for entry 532, whose
    // parameters are the request kind 0x42 as decimal 66 and the address 5. In a secondary address
    // the digit F matches any digit, so 1FFFFFFFFFFFFFFF fits each meter whose number starts with
    // 1, and two of them answer.
    const Case cases[] = {
        {"no primary and no secondary address", "300", "meter-1", REQ_UD2, -531, 531, "300"},
        {"an unknown request kind", "5", WATER_METER, 0x42, -532, 532, "66/5"},
        {"no meter has the secondary address", "0", "11111111228D0204", REQ_UD2, -545, 545, "11111111228D0204"},
        {"two meters answer the secondary address", "0", "1FFFFFFFFFFFFFFF", REQ_UD2, -544, 544, "1FFFFFFFFFFFFFFF"},
        {"a telegram that does not parse", "7", "700000070A4B0107", REQ_UD2, -537, 537, "7/0"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        const int port = record(meter(c.address, c.url), 0, 0, DataPortValue::VT_REAL, c.requestKind);
        OctetBuffer buffer;
        EXPECT_EQ(read(port, buffer), c.result);
        EXPECT_EQ(codeOf(buffer), c.result);
    }
    // The first four cases fail before a data request is sent, so the three entries are the three
    // attempts at address 7. Each starts with 7B again, as an attempt begins a new read rather
    // than continuing a chain.
    EXPECT_EQ(requests(), std::vector<std::string>(3, "107B078216")) << "only the broken meter was asked";
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        // Each attempt logs the same entry: it is stored once, and the repeats are counted.
        EXPECT_EQ(logged(c.log), std::vector<std::string>{c.logParameters});
        EXPECT_EQ(timesLogged(c.log), 3u);
    }
}

// Two levels of repetition multiply here: three attempts by the bus, each made of one request and
// the retries of the M-Bus library. With three library retries, for example, that makes 3 * 4 = 12
// requests.
TEST_F(MBusBusTest, ASilentMeterIsTriedThreeTimesWithTheLineSetUpAgainBeforeTheLast)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int port = record(meter("5", WATER_METER), 0, 0, DataPortValue::VT_REAL);
    pMeters->silence(1000);

    OctetBuffer buffer;
    // The result and the code in the buffer are separate: 12 is the reliability that the port
    // gets, 1 the reason stored in the buffer.
    EXPECT_EQ(read(port, buffer), 12) << "a communication failure";
    EXPECT_EQ(codeOf(buffer), 1) << "no valid answer after the retries";
    EXPECT_EQ(requests().size(), 3u * (MBUS_DEFAULT_DATA_RETRY + 1)) << "each attempt with the layer's data retries";
    EXPECT_TRUE(bus.hasLine()) << "the line was set up again";

    pMeters->silence(0);
    // A failed read is cached like a good one. Without ageing the entry, the next read would
    // return the stored failure although the meter answers again.
    bus.age(static_cast<unsigned int>(port), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
    EXPECT_FLOAT_EQ(value(port, DataPortValue::VT_REAL).getFloat(false), 12565.0f);
    // Entry 534 is counted once per unanswered request, so its count equals the number of requests
    // of the failed read; the good read that followed added nothing.
    EXPECT_EQ(timesLogged(534), 3u * (MBUS_DEFAULT_DATA_RETRY + 1));
}

// Covers the factory and the two topologies without a serial line. Topology 1 can be set up, but
// has no line and throws on the first read; topology 3 can be constructed and is refused by
// initBus(). The exception codes 530 and 542 are part of what is checked.
TEST_F(MBusBusTest, TheFactoryCreatesTheBusAndTopologiesOtherThanTheSerialLine)
{
    std::unique_ptr<ZT::Peripherals::Bus::TulBusManager> pCreated(ZT::Peripherals::Bus::TulBusManagerFactory::create(
        ZT::Peripherals::BUS_MBUS, static_cast<unsigned int>(idBus), 1u, 1, &queue, nullptr));
    EXPECT_NE(dynamic_cast<TulMBus*>(pCreated.get()), nullptr);
    pCreated.reset();

    AgeableMBus& none = manager(1);
    EXPECT_FALSE(none.hasLine());
    const int port = record(meter("5", WATER_METER), 0, 0, DataPortValue::VT_REAL);
    OctetBuffer buffer;
    try
    {
        read(port, buffer);
        // ADD_FAILURE lets the test run on to the topology check below, where FAIL would end it
        // here.
        ADD_FAILURE() << "a read without a line";
    }
    catch (const Poco::NullPointerException& e)
    {
        EXPECT_EQ(e.code(), 530);
    }

    pManager = std::make_unique<AgeableMBus>(static_cast<unsigned int>(idBus), 3u, &queue, nullptr);
    // The constructor stays outside the try block: only initBus() may throw the expected
    // exception, and one thrown during construction would fail the test.
    try
    {
        pManager->initBus();
        ADD_FAILURE() << "topology 3";
    }
    catch (const Poco::InvalidArgumentException& e)
    {
        EXPECT_EQ(e.code(), 542);
        EXPECT_EQ(e.message(), "@|3");
    }
}

TEST_F(MBusBusTest, AWriteIsRefusedWithoutBusTraffic)
{
    startMeters();
    const int port = record(meter("5", WATER_METER), 0, 0, DataPortValue::VT_REAL);
    // Declared before the bus, which works on its queue, so that it is destroyed after the bus.
    // The stop() at the end must come while the bus still exists.
    ZT::Test::BusManagerRunner runner;
    AgeableMBus bus(static_cast<unsigned int>(idBus), 2u, runner.queue(), nullptr);
    runner.start(bus);

    const std::size_t before = pMeters->frames().size();
    auto pWrite = runner.send(ZT::Utility::Notification::WRITE,
        {ZT::Peripherals::DataPortValueWithId(static_cast<unsigned int>(port), DataPortValue(Poco::Dynamic::Var(3.5f)))});
    // The read is queued behind the write, and the write's outcome is looked at only once this
    // read has its answer. It also shows that a refused write does not end the bus thread.
    auto pRead = runner.read({static_cast<unsigned int>(port)});
    ASSERT_FALSE(pRead.isNull());
    EXPECT_TRUE(pWrite->failed);
    EXPECT_EQ(ZT::Test::reliabilityOf(pWrite->ports[0]), 6) << "no output";
    EXPECT_FLOAT_EQ(pRead->ports[0].getFloat(true), 12565.0f) << "the bus goes on";
    const std::vector<std::string> frames = pMeters->frames();
    // Only frames sent after the write count. The read that follows uses short frames, which start
    // with 10, so a frame starting with 68 here could only come from the write.
    for (std::size_t i = before; i < frames.size(); ++i)
        EXPECT_NE(MBusSlaveSimulator::hex(frames[i]).substr(0, 2), "68") << "no long frame carries data to the meter";
    EXPECT_TRUE(runner.stop());
}

TEST_F(MBusBusTest, ATimeTheMeterMarksInvalidIsDeliveredAsInvalid)
{
    // One telegram: the time 2026-12-16 10:30 (type F), then the same fields with the meter's invalid bit set.
    startMeters(MBusSlaveSimulator::parseConfig("7 11223344 WTR 01 07 046D1E0A503C046D9E0A503C\n"));
    manager();
    const int idMeter = meter("7", "112233445E920107");
    // Two ports point at the same record 1 to show that the port type decides the outcome: a text
    // port gets the word "invalid" as a good value, a number port fails. The two times differ only
    // in bit 0x80 of the first octet, 1E against 9E.
    const int valid = record(idMeter, 0, 0, DataPortValue::VT_CHARACTER_STRING);
    const int invalidText = record(idMeter, valid, 1, DataPortValue::VT_CHARACTER_STRING);
    const int invalidNumber = record(idMeter, valid, 1, DataPortValue::VT_REAL);

    EXPECT_EQ(value(valid, DataPortValue::VT_CHARACTER_STRING).getString(false), "2026-12-16T10:30:00");
    EXPECT_EQ(value(invalidText, DataPortValue::VT_CHARACTER_STRING).getString(false), "invalid");
    OctetBuffer buffer;
    EXPECT_EQ(read(invalidNumber, buffer), 7) << "no time, and no number made of the fields";
}

TEST_F(MBusBusTest, RealRecordsKeepTheirFractionInEveryPortType)
{
    // One telegram of four 32-bit real records (DIF 05, flow temperature in °C): 1.5, 21.375, -3.25 and 0.001.
    startMeters(MBusSlaveSimulator::parseConfig("9 90000009 LNG 01 07 055B0000C03F055B0000AB41055B000050C0055B6F12833A\n"));
    manager();
    const int idMeter = meter("9", "9000000931C70107");
    struct Case
    {
        int record;
        int dataType;
        double expected;
    };
    // The signed port takes -3.25 as -3. Cutting off the fraction and rounding to the nearest
    // whole number both give that, so this case does not settle which of them is used.
    const Case cases[] = {
        {0, DataPortValue::VT_REAL, 1.5},
        {1, DataPortValue::VT_REAL, 21.375},
        {2, DataPortValue::VT_REAL, -3.25},
        {3, DataPortValue::VT_REAL, 0.001},
        {1, DataPortValue::VT_DOUBLE, 21.375},
        {2, DataPortValue::VT_SIGNED, -3.0},
    };
    // The ports come back in the order of the cases, so ports[i] and cases[i] belong together in
    // the loop.
    const std::vector<int> ports = records(idMeter, cases);
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE("record " + std::to_string(c.record) + " as type " + std::to_string(c.dataType));
        const DataPortValue got = value(ports[i], c.dataType);
        EXPECT_EQ(got.getValueType(), c.dataType);
        // The tolerance is relative, one millionth of the expected value. For 0.001 it is 1e-9,
        // tight enough to notice a value that was rounded to a fixed number of decimals on its
        // way.
        EXPECT_NEAR(got.getDouble(true), c.expected, 1e-6 * std::fabs(c.expected)) << "a real's precision";
    }
    EXPECT_EQ(requests().size(), 1u) << "the other ports were served from the records of the first read";
}

TEST_F(MBusBusTest, AMeterThatCutsItsAnswersShortFailsAsSoonAsASilentOne)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int port = record(meter("5", WATER_METER), 0, 0, DataPortValue::VT_REAL);
    OctetBuffer buffer;
    // The ageing comes before the clock starts and makes sure that the meter is really asked: a
    // cached failure would return at once and make the measured time meaningless.
    const auto timedRead = [&]() {
        bus.age(static_cast<unsigned int>(port), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
        Poco::Clock started;
        EXPECT_EQ(read(port, buffer), 12) << "a communication failure";
        EXPECT_EQ(codeOf(buffer), 1) << "no valid answer after the retries";
        return started.elapsed();
    };

    pMeters->silence(1000);
    // The silent meter gives the yardstick, so the check does not depend on the timeouts of the
    // serial line. The cut-off read may take half as long again plus half a second: after 4 s of
    // silence, for instance, up to 6.5 s.
    const Poco::Clock::ClockDiff silentUs = timedRead();
    pMeters->silence(0);

    // The first 17 octets of each answer: its header announces more than ever comes.
    pMeters->cutAnswers(17);
    const std::size_t before = requests().size();
    const Poco::Clock::ClockDiff cutUs = timedRead();
    EXPECT_EQ(requests().size() - before, 3u * (MBUS_DEFAULT_DATA_RETRY + 1));
    EXPECT_LT(cutUs, silentUs * 3 / 2 + 500000)
        << "a cut-off answer is given up once a whole frame of its length would have been in: silent " << silentUs
        << " us, cut " << cutUs << " us";

    pMeters->cutAnswers(0);
    // The failure of the cut-off read is still in the cache and has to expire before the meter is
    // asked again.
    bus.age(static_cast<unsigned int>(port), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
    EXPECT_FLOAT_EQ(value(port, DataPortValue::VT_REAL).getFloat(false), 12565.0f) << "the next read is whole again";
}

// The expected reliabilities follow from the direction in which a value leaves the range: 2 above
// it, +Inf included, 3 below it, -Inf included, and 7 for NaN, which has no direction. 3e9, for
// example, fits an unsigned port, whose limit is 4294967295, but is above the 2147483647 of a
// signed one.
TEST_F(MBusBusTest, ANumberReachesItsPortWholeAndOneThePortCannotHoldFailsIt)
{
    // One telegram: 32-bit reals (DIF 05) 3e9, 1e20, 3.4e38, +Inf, -Inf, NaN and -3e9, the 32-bit integer (DIF 04)
    // 2147483647 and the 48-bit integer (DIF 06) 2^47 - 1, all volumes in litres (VIF 13).
    startMeters(MBusSlaveSimulator::parseConfig("9 90000009 LNG 01 07 "
        "05135ED0324F0513EC78AD6005139EC97F7F05130000807F0513000080FF05130000C07F05135ED032CF0413FFFFFF7F0613FFFFFFFFFF7F\n"));
    manager();
    const int idMeter = meter("9", "9000000931C70107");
    struct Case
    {
        int record;
        int dataType;
        int reliability;   ///< 0: the value is served.
        double expected;
    };
    // 2^47 - 1 lies below 2^53, so a double holds it exactly. A float does not: on the real port
    // the expected value is rounded to 2^47.
    const double int47 = 140737488355327.0;
    // The comparison is exact, so the literals matter. 1e20f is really 100000002004087734272 and
    // is expected on the real port, while the double port has to deliver 1e20 itself. Likewise
    // 2147483647.0f is 2147483648.
    const Case cases[] = {
        {0, DataPortValue::VT_REAL, 0, 3e9},
        {1, DataPortValue::VT_REAL, 0, 1e20f},
        {2, DataPortValue::VT_REAL, 0, 3.4e38f},
        {3, DataPortValue::VT_REAL, 2, 0},
        {4, DataPortValue::VT_REAL, 3, 0},
        {5, DataPortValue::VT_REAL, 7, 0},
        {6, DataPortValue::VT_REAL, 0, -3e9},
        {7, DataPortValue::VT_REAL, 0, 2147483647.0f},
        {8, DataPortValue::VT_REAL, 0, static_cast<float>(int47)},
        {1, DataPortValue::VT_DOUBLE, 0, 1e20},
        {3, DataPortValue::VT_DOUBLE, 2, 0},
        {5, DataPortValue::VT_DOUBLE, 7, 0},
        {8, DataPortValue::VT_DOUBLE, 0, int47},
        {0, DataPortValue::VT_UNSIGNED, 0, 3e9},
        {7, DataPortValue::VT_UNSIGNED, 0, 2147483647.0},
        {8, DataPortValue::VT_UNSIGNED, 2, 0},
        {6, DataPortValue::VT_UNSIGNED, 3, 0},
        {7, DataPortValue::VT_SIGNED, 0, 2147483647.0},
        {0, DataPortValue::VT_SIGNED, 2, 0},
        {6, DataPortValue::VT_SIGNED, 3, 0},
        {2, DataPortValue::VT_SIGNED, 2, 0},
    };
    const std::vector<int> ports = records(idMeter, cases);
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE("record " + std::to_string(c.record) + " as type " + std::to_string(c.dataType));
        // A failing case has a result code but no value, so the type and value checks below are
        // skipped for it.
        if (c.reliability != 0)
        {
            OctetBuffer buffer;
            EXPECT_EQ(read(ports[i], buffer), c.reliability);
            continue;
        }
        const DataPortValue got = value(ports[i], c.dataType);
        EXPECT_EQ(got.getValueType(), c.dataType);
        EXPECT_EQ(got.getDouble(true), c.expected);
    }
    EXPECT_EQ(requests().size(), 1u);
}

// An answer with the wrong address or identification is treated like silence: the request is
// repeated and the read ends with 12, and no value of the other meter reaches the port. In the
// second case the header is that of the asked meter, so the differing primary address alone is
// enough to refuse the answer.
TEST_F(MBusBusTest, AnAnswerOfAnotherMeterIsNotTakenForTheAskedOne)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int byPrimary = record(meter("5", WATER_METER), 0, 0, DataPortValue::VT_REAL);
    const int bySecondary = record(meter("", HEAT_METER_2), 0, 0, DataPortValue::VT_UNSIGNED);
    struct Case
    {
        const char* what;
        int port;
        int answerAddress;
        std::string answerId;
        std::string logged;
    };
    // The logged text holds the asked address, the property id and what came instead: 5/0/6 for an
    // answer from 6 to a request to 5. For a selected meter the asked address is 253, and the
    // whole secondary address received is given.
    const Case cases[] = {
        {"another primary address", byPrimary, 6, "", "5/0/6"},
        {"another primary address with the asked meter's header", byPrimary, 7, "87654321", "5/0/7"},
        {"another identification number at the selected address", bySecondary, -1, "19876544", "253/0/19876544228D0204"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        pMeters->answerAs(c.answerAddress, c.answerId);
        // The first two cases use the same port, so without ageing the second would only get the
        // cached failure of the first and send no request.
        bus.age(static_cast<unsigned int>(c.port), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
        const std::size_t before = requests().size();
        OctetBuffer buffer;
        EXPECT_EQ(read(c.port, buffer), 12) << "no answer of the asked meter: a communication failure";
        EXPECT_EQ(codeOf(buffer), 1);
        EXPECT_EQ(requests().size() - before, 3u * (MBUS_DEFAULT_DATA_RETRY + 1)) << "each answer is repeated";
    }
    pMeters->answerAs(-1);
    bus.age(static_cast<unsigned int>(byPrimary), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
    EXPECT_FLOAT_EQ(value(byPrimary, DataPortValue::VT_REAL).getFloat(false), 12565.0f) << "the meter's own answer";
    bus.age(static_cast<unsigned int>(bySecondary), 0, TulMBus::MIN_CACHE_TIME_US + 1000);
    EXPECT_EQ(value(bySecondary, DataPortValue::VT_UNSIGNED).getUInt32(false), 2170u);
    // The log is searched for each entry instead of being compared as a whole, so the order of the
    // entries does not matter.
    const std::vector<std::string> entries = logged(548);
    for (const Case& c: cases)
        EXPECT_NE(std::find(entries.begin(), entries.end(), c.logged), entries.end()) << c.logged;
}

TEST_F(MBusBusTest, AReadThatFailsAfterItsAttemptsFailsTheMetersOtherPortsWithoutAskingItAgain)
{
    startMeters();
    AgeableMBus& bus = manager();
    const int idMeter = meter("5", WATER_METER);
    const int volume = record(idMeter, 0, 0, DataPortValue::VT_REAL);
    const int flow = record(idMeter, volume, 1, DataPortValue::VT_UNSIGNED);
    const int storedVolume = record(idMeter, volume, 3, DataPortValue::VT_DOUBLE);
    const unsigned int key = static_cast<unsigned int>(volume);
    // A good read first, so that the cache holds valid records when the meter falls silent. The
    // failed read then has to take their place and not leave them to be served.
    EXPECT_FLOAT_EQ(value(volume, DataPortValue::VT_REAL).getFloat(false), 12565.0f);

    struct Case
    {
        const char* what;
        int silent;
        std::size_t cutAfter;
    };
    const Case cases[] = {
        {"a silent meter", 1000, 0},
        {"a meter that cuts its answers short", 0, 17},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        pMeters->silence(c.silent);
        pMeters->cutAnswers(c.cutAfter);
        bus.age(key, 0, TulMBus::MIN_CACHE_TIME_US + 1000);
        const std::size_t before = requests().size();
        // The port read first is not the one the cache entry is kept under. It makes the failing
        // read, and the other two get its result: the total stays at one set of attempts instead
        // of three.
        for (const int port: {flow, storedVolume, volume})
        {
            OctetBuffer buffer;
            EXPECT_EQ(read(port, buffer), 12) << "port " << port;
            EXPECT_EQ(codeOf(buffer), 1) << "port " << port;
        }
        EXPECT_EQ(requests().size() - before, 3u * (MBUS_DEFAULT_DATA_RETRY + 1)) << "one failed read for the meter";

        // The failed read serves as long as a read's records would: then the meter is asked again.
        pMeters->silence(0);
        pMeters->cutAnswers(0);
        ASSERT_NE(bus.cachedRecords(key), nullptr);
        const Poco::Clock::ClockDiff took = bus.cachedRecords(key)->readDuration;
        // Keeps the measured duration of the failed read and moves its start 1000 us beyond the
        // window. If it took 4 s, the start lies 8.001 s back; if it took 1 s, the 5 s minimum
        // applies and it lies 5.001 s back.
        bus.age(key, took, std::max<Poco::Clock::ClockDiff>(2 * took, TulMBus::MIN_CACHE_TIME_US) + 1000);
        EXPECT_EQ(value(flow, DataPortValue::VT_UNSIGNED).getUInt32(false), 123u);
        EXPECT_DOUBLE_EQ(value(storedVolume, DataPortValue::VT_DOUBLE).getDouble(false), 1642.0);
    }
}
