// Power-line packets cut into sequences of at most 39 octets and collected back, on the sending side,
// the slave's side (new packets start over, repeats are taken again) and the master's side (answers
// to its own packet only), with refusals of what a hostile or confused peer sends.

#include "Bus/NPLC/Kovra/KovraPacketManager.h"
#include "ZT_Peripherals/DataApduGwTimeSync.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using ZT::Peripherals::Bus::NPLC::Kovra::KovraPacketManager;
using ZT::Utility::OctetBuffer;

namespace {

// The step of 7 is odd, so values repeat only after 256 octets: 3, 10, 17, and past the overflow
// 255, 6. A lost, repeated or shifted piece of 36 octets therefore shows up in the comparison.
OctetBuffer payloadOf(std::size_t size)
{
    OctetBuffer payload(static_cast<unsigned int>(size));
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<unsigned char>(i * 7 + 3);
    return payload;
}

// The buffer converts to lower-case hex without separators, two digits an octet, so substr(2) on
// the result skips exactly one octet.
std::string hexOf(const OctetBuffer& buffer)
{
    return static_cast<std::string>(buffer);
}

OctetBuffer bytes(std::initializer_list<unsigned char> list)
{
    OctetBuffer out(static_cast<unsigned int>(list.size()));
    std::size_t i = 0;
    for (unsigned char b: list) out[i++] = b;
    return out;
}

/// Sends a packet from sender to receiver, sequence by sequence; the sizes of the sequences sent.
std::vector<std::size_t> transfer(KovraPacketManager& sender, KovraPacketManager& receiver, unsigned char expectedId, int& result)
{
    std::vector<std::size_t> sizes;
    OctetBuffer sequence;
    // An empty packet has no first sequence. The result is then left as the caller set it.
    if (!sender.getFirstSequence(sequence, 0)) return sizes;
    // Sequence numbers end at 255, so 300 rounds are enough for any packet and still end the loop
    // if the two sides never finish.
    for (int guard = 0; guard < 300; ++guard)
    {
        // The size has to be noted first, because one buffer serves both directions:
        // collectSequence turns the sequence into its acknowledgement, and getNextSequence turns
        // that into the next sequence.
        sizes.push_back(sequence.size());
        result = receiver.collectSequence(sequence, expectedId);
        if (result != KovraPacketManager::CMD_ACK) break;
        if (!sender.getNextSequence(sequence)) break;
    }
    return sizes;
}

} // namespace

TEST(KovraPacketManager, PacketsAreCutIntoSequencesAndCollectedBackOnEitherSide)
{
    struct Case
    {
        std::size_t payload;
        std::vector<std::size_t> sequences;
    };
    // The first sequence spends three octets on id, number and command, one on the count of length
    // octets and one or two on the length. With one length octet 34 payload octets fit, so 35
    // leaves a single octet for a second sequence of 4, and 70 fills two exactly.
    const Case cases[] = {
        {1, {6}},
        {10, {15}},
        {33, {38}},
        {34, {39}},
        {35, {39, 4}},
        {70, {39, 39}},
        {100, {39, 39, 33}},
        {300, {39, 39, 39, 39, 39, 39, 39, 39, 18}},   // two length octets: 33 in the first, then 7 × 36 + 15
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE("payload of " + std::to_string(c.payload));
        const OctetBuffer payload = payloadOf(c.payload);

        KovraPacketManager sender(payload, KovraPacketManager::CMD_APDU, true);
        KovraPacketManager slave;
        int result = 0;
        // An expected id of 0 makes the receiver act as the slave, which accepts a packet of any
        // id and keeps the command in front of the payload.
        EXPECT_EQ(transfer(sender, slave, 0, result), c.sequences);
        EXPECT_EQ(result, KovraPacketManager::CMD_APDU);
        ASSERT_EQ(slave.size(), c.payload + 1);
        EXPECT_EQ(slave[0], 0x20) << "the slave's packet begins with the command byte";
        EXPECT_EQ(hexOf(slave).substr(2), hexOf(payload));
        EXPECT_EQ(slave.packetId(), sender.packetId());

        // The master collects an answer with the id of its own packet, without the command byte.
        KovraPacketManager answer(payload, KovraPacketManager::CMD_UPPER_LAYER_ANSWER, true);
        KovraPacketManager master;
        // A non-zero expected id makes the receiver act as the master: only sequences with this id
        // are taken, and the buffer holds the payload alone.
        EXPECT_EQ(transfer(answer, master, answer.packetId(), result), c.sequences);
        EXPECT_EQ(result, KovraPacketManager::CMD_UPPER_LAYER_ANSWER);
        EXPECT_EQ(hexOf(master), hexOf(payload));
    }
}

TEST(KovraPacketManager, FirstSequenceLayout)
{
    const OctetBuffer payload = payloadOf(10);
    KovraPacketManager packet(payload, KovraPacketManager::CMD_APDU, true);
    OctetBuffer first;
    ASSERT_TRUE(packet.getFirstSequence(first, 0));
    char header[16];
    // The id comes from a running count shared by all packets, so it is read from the packet. The
    // rest is fixed: number 1, command 0x20, one length octet, length 10.
    std::snprintf(header, sizeof header, "%02x0120010a", packet.packetId());
    EXPECT_EQ(hexOf(first), header + hexOf(payload));
    EXPECT_EQ(packet.sequenceNumber(), 1);

    KovraPacketManager empty(OctetBuffer(), KovraPacketManager::CMD_APDU, true);
    EXPECT_FALSE(empty.getFirstSequence(first, 0));
}

TEST(KovraPacketManager, AClockMessageGoesOutInItsNineOctetForm)
{
    const Poco::Timestamp now;
    OctetBuffer record;
    ZT::Peripherals::DataApduGwTimeSync(now, true, now).encode(record, true);
    ASSERT_EQ(record.size(), 17u);

    KovraPacketManager packet(record, KovraPacketManager::CMD_TIME_SYNC, true);
    OctetBuffer first;
    ASSERT_TRUE(packet.getFirstSequence(first, 0));
    // The 17-octet record is shortened to nine for the line, behind the usual five header octets,
    // so the UTC flag at index 13 is the last octet sent.
    ASSERT_EQ(first.size(), 5u + 9u);
    EXPECT_EQ(first[2], 0x30);
    EXPECT_EQ(first[3], 1);
    EXPECT_EQ(first[4], 9);
    EXPECT_EQ(first[13], 1) << "the UTC flag";
    OctetBuffer sent;
    // The payload starts behind the five header octets, and -1 takes everything from there to the
    // end.
    first.getOctets(sent, 5, -1);
    const ZT::Peripherals::DataApduGwTimeSync decoded(sent);
    EXPECT_GE(decoded.getAdjustedArgTime(), now);
}

TEST(KovraPacketManager, TheSlaveTakesARepeatedSequenceAgain)
{
    KovraPacketManager sender(payloadOf(100), KovraPacketManager::CMD_APDU, true);
    KovraPacketManager slave;
    OctetBuffer first;
    ASSERT_TRUE(sender.getFirstSequence(first, 0));
    // collectSequence overwrites its argument, so sequences and acknowledgements are copied before
    // each call. The untouched copy of the second sequence is what gets sent again below.
    OctetBuffer ack = first;
    ASSERT_EQ(slave.collectSequence(ack, 0), KovraPacketManager::CMD_ACK);
    OctetBuffer second = ack;
    ASSERT_TRUE(sender.getNextSequence(second));

    OctetBuffer ack2 = second;
    ASSERT_EQ(slave.collectSequence(ack2, 0), KovraPacketManager::CMD_ACK);
    // By now the slave holds the command byte and 34 + 36 payload octets. The repeat must not move
    // this position, or the last 30 octets would land in the wrong place.
    const int position = slave.position();
    OctetBuffer repeat = second;
    // The repeat is reported on standard output, so the capture has to start before the call that
    // takes it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(slave.collectSequence(repeat, 0), KovraPacketManager::CMD_ACK);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RETRY FROM MASTER"), std::string::npos);
    EXPECT_EQ(hexOf(repeat), hexOf(ack2)) << "the same ACK";
    EXPECT_EQ(slave.position(), position) << "no octet twice";

    OctetBuffer third = repeat;
    ASSERT_TRUE(sender.getNextSequence(third));
    EXPECT_EQ(slave.collectSequence(third, 0), KovraPacketManager::CMD_APDU);
    EXPECT_EQ(hexOf(slave).substr(2), hexOf(payloadOf(100)));
}

TEST(KovraPacketManager, SequencesThatDoNotFitAreRefusedWithANak)
{
    // With 50 octets announced and 34 in the first sequence, 16 are still to come. The case that
    // runs past the length brings 36.
    KovraPacketManager sender(payloadOf(50), KovraPacketManager::CMD_APDU, true);
    const unsigned char id = sender.packetId();
    // A valid id that differs from the sender's: the following one, with 255 going to 1 because 0
    // is no packet id.
    const unsigned char other = static_cast<unsigned char>(id == 255 ? 1 : id + 1);
    OctetBuffer first;
    ASSERT_TRUE(sender.getFirstSequence(first, 0));

    struct Case
    {
        const char* what;
        unsigned char expectedId;
        bool afterFirst;     ///< the receiver took the first sequence before
        OctetBuffer sequence;
        std::string nak;     ///< empty: the refused sequence's id and number with 0xC0
    };
    OctetBuffer firstFromOther = first;
    firstFromOther[0] = other;
    // One length octet announces two octets of payload, but three follow.
    OctetBuffer moreThanAnnounced = bytes({id, 1, 0x20, 1, 2, 0xAA, 0xBB, 0xCC});
    // With four length octets the first sequence has room for 31 payload octets, and 254 more
    // carry 36 each, 9175 in all. The announced length is far beyond that.
    OctetBuffer hugeLength = bytes({id, 1, 0x20, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0});
    OctetBuffer badLengthCount = bytes({id, 1, 0x20, 9, 0, 0, 0});
    OctetBuffer noLengthCount = bytes({id, 1, 0x20});
    OctetBuffer withBit7 = first;
    // 0xA0 is the command 0x20 with bit 7 added, the bit that marks ACK (0x80) and NAK (0xC0), so
    // it cannot start a packet.
    withBit7[2] = 0xA0;
    OctetBuffer third = bytes({id, 3, 0x20, 1, 2, 3});
    OctetBuffer secondOfOther = bytes({other, 2, 0x20, 1, 2, 3});
    OctetBuffer tooLongSecond = payloadOf(39);
    tooLongSecond[0] = id;
    tooLongSecond[1] = 2;
    tooLongSecond[2] = 0x20;
    // The short case lists its NAK in full because the reply carries 00 in place of the id. The
    // other refusals echo the id and number they were sent.
    const Case cases[] = {
        {"short", 0, false, bytes({id, 1}), "0001c0"},
        {"another packet of the master's", id, false, firstFromOther, ""},
        {"more payload than announced", 0, false, moreThanAnnounced, ""},
        {"a length 255 sequences cannot carry", 0, false, hugeLength, ""},
        {"five length octets", 0, false, badLengthCount, ""},
        {"no length count", 0, false, noLengthCount, ""},
        {"bit 7 set", 0, false, withBit7, ""},
        {"3 after 1", 0, true, third, ""},
        {"following sequence of another packet", id, true, secondOfOther, ""},
        {"following sequence past the length", 0, true, tooLongSecond, ""},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        KovraPacketManager receiver;
        if (c.afterFirst)
        {
            OctetBuffer copy = first;
            ASSERT_EQ(receiver.collectSequence(copy, c.expectedId), KovraPacketManager::CMD_ACK);
        }
        // The receiver writes its NAK over the sequence, so it works on a copy. The original is
        // still needed below for the expected id and number.
        OctetBuffer sequence = c.sequence;
        EXPECT_EQ(receiver.collectSequence(sequence, c.expectedId), KovraPacketManager::CMD_NAK);
        std::string expected = c.nak;
        if (expected.empty())
        {
            char nak[8];
            std::snprintf(nak, sizeof nak, "%02x%02xc0", c.sequence[0], c.sequence[1]);
            expected = nak;
        }
        EXPECT_EQ(hexOf(sequence), expected);
        if (c.afterFirst)
        {
            // Both receivers hold the 34 payload octets of the first sequence. The slave's
            // position is one higher because of the command byte in front.
            EXPECT_EQ(receiver.position(), c.expectedId ? 34 : 35) << "what was collected stays";
        }
    }
}

TEST(KovraPacketManager, TheSenderStopsAtANakAndAnswersAnAckOfAnotherPacketWithOne)
{
    KovraPacketManager sender(payloadOf(100), KovraPacketManager::CMD_APDU, true);
    OctetBuffer first;
    ASSERT_TRUE(sender.getFirstSequence(first, 0));
    const unsigned char id = sender.packetId();

    OctetBuffer nak = bytes({id, 1, 0xC0});
    EXPECT_FALSE(sender.getNextSequence(nak));
    OctetBuffer shortAck = bytes({id, 1});
    EXPECT_FALSE(sender.getNextSequence(shortAck));
    // Flipping bits with 0x55 gives a different id whatever the sender's is. The call returns true
    // because there is something to send, namely the NAK it has put in the buffer.
    OctetBuffer foreign = bytes({static_cast<unsigned char>(id ^ 0x55), 1, 0x80});
    EXPECT_TRUE(sender.getNextSequence(foreign));
    EXPECT_EQ(foreign.size(), 3u);
    EXPECT_EQ(foreign[2], 0xC0);
    // Three sequences carry 34 + 36 + 30 = 100 octets, so nothing follows an acknowledgement of
    // number 3.
    OctetBuffer pastTheEnd = bytes({id, 3, 0x80});
    EXPECT_FALSE(sender.getNextSequence(pastTheEnd)) << "all 100 octets went in three sequences";
    OctetBuffer last = bytes({id, 255, 0x80});
    EXPECT_FALSE(sender.getNextSequence(last));
}

TEST(KovraPacketManager, PacketIdsRunThroughOneTo255)
{
    // Other packets of the same process draw from this count too, so the test starts from whatever
    // id is current and checks each step against the one before.
    unsigned char previous = KovraPacketManager::getNewPacketID();
    std::set<int> seen;
    // 600 draws pass through the 255 ids more than twice. The step from 255 to 1 is therefore met
    // whatever the starting id, and every id is seen.
    for (int i = 0; i < 600; ++i)
    {
        const unsigned char id = KovraPacketManager::getNewPacketID();
        ASSERT_NE(id, 0);
        EXPECT_EQ(id, previous == 255 ? 1 : previous + 1);
        seen.insert(id);
        previous = id;
    }
    EXPECT_EQ(seen.size(), 255u);

    EXPECT_EQ(KovraPacketManager::getNextSeqNr(255), 1);
    // Sequence numbers skip 0 as packet ids do: 255 is followed by 1, and 0 also leads to 1.
    EXPECT_EQ(KovraPacketManager::getNextSeqNr(0), 1);
    EXPECT_EQ(KovraPacketManager::getNextSeqNr(7), 8);
}

TEST(KovraPacketManager, WhoAnswersWhat)
{
    struct Case
    {
        unsigned char command;
        bool slaveAnswers;
        bool upperLayerAnswers;
    };
    // The slave's answer and the upper layer's are separate questions: 0x30 expects only the
    // first, 0x50 only the second, 0x4F neither. 0x2F gives the same results as 0x20.
    const Case cases[] = {
        {0x00, true, true}, {0x10, true, true}, {0x20, true, true}, {0x30, true, false},
        {0x4F, false, false}, {0x50, false, true}, {0x2F, true, true},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(KovraPacketManager::isSlaveResponseExpected(c.command), c.slaveAnswers);
        KovraPacketManager packet(payloadOf(1), c.command, false);
        EXPECT_EQ(packet.upperLayerResponseExpected(), c.upperLayerAnswers);
    }
    // A packet sequence needs all three header octets and a command without bit 7, so neither an
    // ACK nor a two-octet buffer counts as one.
    EXPECT_TRUE(KovraPacketManager::isPktSequence(bytes({1, 1, 0x20})));
    EXPECT_FALSE(KovraPacketManager::isPktSequence(bytes({1, 1, 0x80})));
    EXPECT_FALSE(KovraPacketManager::isPktSequence(bytes({1, 1})));
}
