/*
 * Checks the records passed between peripheral workers without starting a worker: the two wire
 * forms of a time record, the defaults and copies of notifications, and the bit masks of port
 * fields. The time tests encode one record, decode the octets into another and compare the fields.
 * Times are microseconds since 1970. The short form and the adjusted times depend on the current
 * clock, so those tests compare against bounds instead of exact values.
 */
#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/DataApduGwCmd.h"
#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "NotificationKovra.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "NotificationPollRegister.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>

#include <gtest/gtest.h>

#include <cstdint>

using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::DataApduGwTimeSync;
using ZT::Utility::OctetBuffer;

namespace {

// The expected strings in the tests use the same form: uppercase digits, two for each octet,
// without separators.
std::string hex(const OctetBuffer& octets)
{
    std::string text;
    return octets.getHexString(text, true);
}

} // namespace

TEST(ApduGwTimeSync, EncodesTheLongFormAndDecodesItBack)
{
    const Poco::Timestamp time = Poco::DateTime(2020, 1, 1).timestamp();
    const Poco::Timestamp capture = time + 5 * Poco::Timestamp::resolution();
    OctetBuffer octets;
    // With true as the second argument the frame has 17 octets: eight of time, one flag octet,
    // eight of capture time, each number with its high octet first. The two numbers differ by
    // 4C4B40 hex, the 5,000,000 microseconds added above.
    DataApduGwTimeSync(time, true, capture).encode(octets, true);
    EXPECT_EQ(hex(octets), "00059B08C1FA40000100059B08C2468B40");

    const DataApduGwTimeSync decoded(octets);
    EXPECT_EQ(decoded.argTime, time);
    EXPECT_TRUE(decoded.utc);
    EXPECT_EQ(decoded.captureTime, capture);
}

TEST(ApduGwTimeSync, TheShortFormCarriesTheTimeAdvancedToNow)
{
    const Poco::Timestamp time = Poco::DateTime(2020, 1, 1).timestamp();
    // The capture lies two seconds back, so the nine-octet form, which has no room for a capture
    // time, must send the time plus at least those two seconds. Otherwise the receiver could not
    // know how old the value was.
    const Poco::Timestamp capture = Poco::Timestamp() - 2 * Poco::Timestamp::resolution();
    OctetBuffer octets;
    DataApduGwTimeSync(time, false, capture).encode(octets, false);
    ASSERT_EQ(octets.size(), 9u);
    octets[8] = 0x02;

    // Taken before decoding, because the decoder has to supply its own capture time for a short
    // frame; it may not be earlier than this moment.
    const Poco::Timestamp beforeDecoding;
    const DataApduGwTimeSync decoded(octets);
    EXPECT_TRUE(decoded.utc) << "any octet but 0 sets the flag";
    EXPECT_GE(decoded.argTime, time + 2 * Poco::Timestamp::resolution());
    EXPECT_GE(decoded.captureTime, beforeDecoding);
    EXPECT_GE(decoded.getAdjustedArgTime(), decoded.argTime);

    OctetBuffer again;
    decoded.encode(again, true);
    // The odd flag value 2 is not kept: encoding the decoded record writes 1 again.
    EXPECT_EQ(again[8], 0x01);
}

// Only 9 and 17 octets are valid lengths; the list takes the neighbours of both and the empty
// buffer. The record starts with recognisable values, so a decoder that assigned fields before
// checking the length would be noticed.
TEST(ApduGwTimeSync, FramesOfAnotherLengthAreRefusedAndChangeNothing)
{
    for (unsigned int length: {0u, 1u, 8u, 10u, 16u, 18u})
    {
        DataApduGwTimeSync record(Poco::Timestamp(42), false, Poco::Timestamp(43));
        EXPECT_THROW(record.decode(OctetBuffer(length, 0xFF)), Poco::DataFormatException) << length;
        EXPECT_EQ(record.argTime, Poco::Timestamp(42));
        EXPECT_FALSE(record.utc);
    }
}

TEST(ApduGwTimeSync, TimesOutsideTheCalendarAreRefused)
{
    const Poco::Timestamp now;
    const Poco::Timestamp lastDay = Poco::DateTime(9999, 12, 30).timestamp();
    const struct
    {
        const char* what;
        Poco::Timestamp::TimeVal time;
        Poco::Timestamp::TimeVal capture;
    } cases[] = {
        {"the largest time", INT64_MAX, now.epochMicroseconds()},
        {"before 1970", -1, now.epochMicroseconds()},
        {"a capture time before 1970", now.epochMicroseconds(), INT64_MIN},
        {"a capture time far ahead", now.epochMicroseconds(), INT64_MAX},
        {"adjusted beyond the calendar", lastDay.epochMicroseconds() - 1000, 0},
    };
    // Encoding accepts these values as they are, so the refusal has to come from decode. The
    // extreme ones would also overflow 64 bits when the age is computed, for example now minus
    // INT64_MIN. In the last case both times are valid alone, but a capture at 0 adds more than
    // fifty years to a time 1000 microseconds before 30 December 9999.
    for (const auto& c: cases)
    {
        OctetBuffer octets;
        DataApduGwTimeSync(Poco::Timestamp(c.time), true, Poco::Timestamp(c.capture)).encode(octets, true);
        DataApduGwTimeSync record(Poco::Timestamp(42), false, Poco::Timestamp(43));
        EXPECT_THROW(record.decode(octets), Poco::DataFormatException) << c.what;
        EXPECT_EQ(record.argTime, Poco::Timestamp(42)) << c.what;
        EXPECT_FALSE(record.utc) << c.what;
    }
    // 1970 itself, and a time just before the calendar's last day, are times.
    for (const Poco::Timestamp& time: {Poco::Timestamp(0), lastDay - 60 * Poco::Timestamp::resolution()})
    {
        // The capture is the moment the test began, so the adjustment adds only the test's own
        // running time; the 60 seconds of margin keep the later time below the limit.
        OctetBuffer octets;
        DataApduGwTimeSync(time, true, now).encode(octets, true);
        const DataApduGwTimeSync decoded(octets);
        EXPECT_EQ(decoded.argTime, time);
        decoded.getLocalAdjustedArgTime();
    }
}

TEST(ApduGwTimeSync, LocalTimeOnlyForUtc)
{
    const Poco::Timestamp time = Poco::DateTime(2021, 7, 1, 12).timestamp();
    const DataApduGwTimeSync local(time, false, Poco::Timestamp());
    // Without the UTC flag the time is taken as local already: it is only advanced by the instant
    // since its capture, and no zone offset is added.
    EXPECT_LE(local.getLocalAdjustedArgTime() - time, Poco::Timestamp::resolution());

    const DataApduGwTimeSync utc(time, true, Poco::Timestamp());
    // The expected value uses the zone of the machine that runs the test, so the check holds in
    // whatever zone that is.
    const Poco::LocalDateTime expected{Poco::DateTime(time)};
    const Poco::DateTime converted(utc.getLocalAdjustedArgTime());
    EXPECT_EQ(converted.hour(), expected.hour());
    EXPECT_EQ(converted.day(), expected.day());
}

TEST(PeripheralRecords, FreshRecordsHaveTheirDefaults)
{
    const DataApduGwCmd command(DataApduGwCmd::APDU_REQUEST);
    EXPECT_EQ(command.action, DataApduGwCmd::APDU_REQUEST);
    EXPECT_EQ(command.deviceInstance, -1);
    EXPECT_EQ(command.macAddress, -1);
    EXPECT_EQ(command.passthroughPort.idDvPort, -1);
    EXPECT_EQ(command.passthroughPort.serialAddress, -1);
    EXPECT_EQ(command.requestKey, -1);
    EXPECT_EQ(command.payload.size(), 0u);

    Poco::AutoPtr<ZT::Peripherals::NotificationKovra> pKovra(new ZT::Peripherals::NotificationKovra);
    // Fields are set away from their defaults first, so that init has something to reset.
    pKovra->command = 1;
    pKovra->serialAddress = 2;
    pKovra->registerNr = 9;
    pKovra->data.setString("xy");
    pKovra->init();
    EXPECT_EQ(pKovra->command, 0);
    EXPECT_EQ(pKovra->serialAddress, -1);
    EXPECT_EQ(pKovra->macAddress, -1);
    EXPECT_EQ(pKovra->registerNr, 9) << "init leaves the register to the sender";
    EXPECT_EQ(pKovra->data.size(), 0u);

    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pValues(new ZT::Peripherals::NotificationPortValue);
    EXPECT_TRUE(pValues->ports.empty());
    EXPECT_FALSE(pValues->failed || pValues->internalRead || pValues->doNotPublish);
    EXPECT_NE(pValues->id, 0);
}

// The response queue and the event are compared by address: the copy refers to the same objects as
// the original, so both must outlive it. They are declared before the commands here and are
// therefore destroyed after them.
TEST(PeripheralRecords, ACopiedBusCommandKeepsItsAddresseesUnderANewId)
{
    Poco::NotificationQueue replies;
    Poco::Event answered;
    Poco::AutoPtr<ZT::Peripherals::NotificationPeripheralCommand> pCommand(new ZT::Peripherals::NotificationPeripheralCommand(
        7, {3, 4}, {ZT::Peripherals::BUS_MBUS}, "scan", &replies, &answered));
    pCommand->modifications = 2;
    Poco::AutoPtr<ZT::Peripherals::NotificationPeripheralCommand> pCopy(new ZT::Peripherals::NotificationPeripheralCommand(*pCommand));
    EXPECT_EQ(pCopy->action, ZT::Utility::Notification::PERIPHERAL_COMMAND);
    EXPECT_NE(pCopy->id, pCommand->id);
    EXPECT_EQ(pCopy->responseQueue, &replies);
    EXPECT_EQ(pCopy->pEvent, &answered);
    EXPECT_EQ(pCopy->busIds, (std::vector<int>{3, 4}));
    EXPECT_EQ(pCopy->busTypes, std::vector<ZT::Peripherals::BUS_TYPE>{ZT::Peripherals::BUS_MBUS});
    EXPECT_EQ(pCopy->argument, "scan");
    EXPECT_EQ(pCopy->modifications, 2);
}

TEST(BitMask, CoversTheOctetsOfTheField)
{
    struct Case
    {
        int offset;
        int count;
        unsigned int bufferSize;
        const char* mask;
    };
    // Bit 0 is the highest bit of the first octet, and the mask holds only the octets the field
    // touches. Offset 9 with one bit gives the single octet 40, while offset 7 with two bits
    // crosses a boundary and gives 01 80.
    const Case cases[] = {
        {4, 20, 3, "0FFFFF"},
        {3, 3, 1, "1C"},
        {9, 1, 2, "40"},
        {0, 1, 1, "80"},
        {7, 2, 2, "0180"},
        {4, 4, 1, "0F"},
    };
    for (const Case& c: cases)
    {
        OctetBuffer mask;
        ASSERT_TRUE(ZT::Peripherals::Bus::DataPortInfo::setBitMask(mask, c.offset, c.count, c.bufferSize)) << c.mask;
        EXPECT_EQ(hex(mask), c.mask);
    }
}

TEST(BitMask, WholeOctetsNeedNoMaskAndFieldsBeyondTheBufferAreRefused)
{
    OctetBuffer mask;
    // False means that no mask is needed: bits 8 to 15 fill one octet exactly, and a field of no
    // bits has nothing to mask.
    EXPECT_FALSE(ZT::Peripherals::Bus::DataPortInfo::setBitMask(mask, 8, 8, 2));
    EXPECT_FALSE(ZT::Peripherals::Bus::DataPortInfo::setBitMask(mask, 3, 0, 2));
    try
    {
        // Bits 12 to 19 reach into octet 2, but a buffer of two octets ends with octet 1.
        ZT::Peripherals::Bus::DataPortInfo::setBitMask(mask, 12, 8, 2);
        FAIL() << "a field beyond the buffer was accepted";
    }
    catch (const Poco::RangeException& e)
    {
        EXPECT_EQ(e.code(), 503);
        EXPECT_EQ(e.message(), "@|1|2|2");
    }
}
