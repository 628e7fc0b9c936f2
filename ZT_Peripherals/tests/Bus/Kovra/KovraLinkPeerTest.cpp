// The power-line link against the board simulator on the far side of a socat pseudo-terminal pair:
// register reads and writes, the retry after silence, broken, foreign and refused replies with their
// codes and log entries, the sharing of one serial device, and a packet travelling as sequences
// through a pass-through send, acknowledged and answered by a remote board behind the line.

#include "KovraBoardsFixture.h"

#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/NPLC/Kovra/KovraPacketManager.h"
#include "Bus/NPLC/Kovra/TulKovraManager.h"
#include "Bus/TulDevPortRS232.h"
#include "ZT_Peripherals/BusType.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ZT::Peripherals::Bus::NPLC::Kovra::KovraFrame;
using ZT::Peripherals::Bus::NPLC::Kovra::KovraPacketManager;
using ZT::Peripherals::Bus::NPLC::Kovra::TulKovraManager;
using ZT::Test::KovraBoardSimulator;
using ZT::Test::bufferOf;
using ZT::Test::textOf;
using ZT::Utility::OctetBuffer;

namespace {

// The length is given because the text starts with a zero octet. Built from the bare literal, the
// string would end there and be empty instead of holding six octets.
const std::string MAC_OF_BOARD_1("\x00\x12\xAB\x34\xCD\x51", 6);

class KovraLinkTest: public ZT::Test::KovraBoardsFixture
{
protected:
    KovraLinkTest()
    {
        // The registers the tests read: six octets in 0x82 of board 1, which is also the board
        // reached through serial address 255, and the single octet 08 in 0x8D of board 2.
        boards.setRegister(1, 0x82, MAC_OF_BOARD_1);
        boards.setRegister(2, 0x8D, std::string(1, '\x08'));
    }

    std::unique_ptr<TulKovraManager> manager(int bus)
    {
        // Each call builds a separate manager on the fixture's one queue and initialises its bus,
        // so a test gets a link that can send at once. Calling it twice is how the port-sharing
        // test gets two users of one device.
        auto pManager = std::make_unique<TulKovraManager>(static_cast<unsigned int>(bus), 0u, &queue, nullptr, 1);
        pManager->initBus();
        return pManager;
    }
};

std::string frameHex(const KovraBoardSimulator::Frame& frame)
{
    return KovraBoardSimulator::hex(frame.bytes);
}

} // namespace

TEST_F(KovraLinkTest, RegistersAreReadAndWrittenInCheckedFrames)
{
    auto pLink = manager(idBus);

    OctetBuffer out;
    EXPECT_EQ(pLink->readLocalRegister(out, 255, 0x82, 0, 6, false), 6);
    EXPECT_EQ(textOf(out), MAC_OF_BOARD_1);

    // Register 0 hands out the queued message as 12 octets: the six of the address, two zero
    // octets, the payload length 03 and the three payload octets. exchange() below relies on the
    // same layout.
    boards.queueMessage(2, 0x0012AB34CD99ull, "\x07\x01\x80");
    EXPECT_EQ(pLink->readLocalRegister(out, 2, 0x70, 0, 2, false), 2);
    EXPECT_EQ(KovraBoardSimulator::hex(textOf(out)), "1201");
    EXPECT_EQ(pLink->readLocalRegister(out, 2, 0, 0, 0, false), 12);
    EXPECT_EQ(KovraBoardSimulator::hex(textOf(out)), "0012ab34cd990000" "03" "070180");

    // A successful write returns 0x81, not a count of octets as a read does. The two octets go to
    // offset 1, so the register reads 00 05 06 afterwards.
    EXPECT_EQ(pLink->writeLocalRegister(bufferOf("\x05\x06"), 3, 0x8D, 1), 0x81);
    EXPECT_EQ(KovraBoardSimulator::hex(boards.getRegister(3, 0x8D)), "000506");

    const auto frames = boards.frames();
    ASSERT_EQ(frames.size(), 4u);
    // Counter 0..4 in the order sent; serial address 255 goes out as 1; register 0 as operation 2.
    EXPECT_EQ(frameHex(frames[0]), "200801000082000000064f") << "sum of all octets is 0 modulo 256";
    // The second octet counts what lies between itself and the checksum, here address 2, counter 2
    // and operation 2. 0x20 + 3 + 2 + 2 + 2 is 0x29, and 0xD7 brings the sum to 0x100.
    EXPECT_EQ(frameHex(frames[2]), "20030202" "02" "d7");
    EXPECT_EQ(frameHex(frames[3]).substr(0, 10), "200a030301");
    // After the register come offset 1 and size 2, two octets each with the high one first. The
    // length 0x0A covers these, the header octets and the two octets written.
    EXPECT_EQ(frameHex(frames[3]).substr(10, 10), "8d00010002");
    EXPECT_EQ(frames[3].counter, 3);
    EXPECT_EQ(frames[3].operation, 1);
    // logged() ends the log system to get its entries written, so it has to follow the last
    // exchange whose entries matter. Calling it again merely repeats the query.
    EXPECT_TRUE(logged(KovraFrame::LOG_NO_REPLY).empty());
}

TEST_F(KovraLinkTest, SilenceIsRetriedOnceAndThenLogged)
{
    auto pLink = manager(idBus);
    OctetBuffer out;

    // One unanswered frame is covered by the retry, so the read still succeeds. It leaves no log
    // entry, as the single entry checked at the end shows.
    boards.silence(1);
    EXPECT_EQ(pLink->readLocalRegister(out, 1, 0x82, 0, 6, false), 6) << "the retry is answered";
    EXPECT_EQ(boards.frames().size(), 2u);

    boards.silence(2);
    EXPECT_EQ(pLink->readLocalRegister(out, 2, 0x8D, 0, 1, false), KovraFrame::ERR_NO_REPLY);
    const auto frames = boards.frames();
    ASSERT_EQ(frames.size(), 4u) << "sent twice";
    const std::size_t size = frames[2].bytes.size();
    // The comparison leaves out the first four octets and the checksum. The fourth is the counter,
    // which differs between the two frames and changes the checksum with it.
    EXPECT_EQ(frames[2].bytes.substr(4, size - 5), frames[3].bytes.substr(4, size - 5)) << "the same read";
    EXPECT_EQ(frames[3].counter, frames[2].counter + 1) << "each frame takes a counter of its own";
    // After the leading -2 come serial address 2, register 0x8D (141), offset 0 and size 1 of the
    // read that failed.
    EXPECT_EQ(logged(KovraFrame::LOG_NO_REPLY), (std::vector<std::string>{"-2/2/141/0/1"}));
}

TEST_F(KovraLinkTest, BrokenForeignAndRefusedRepliesGiveTheirCodesAndLogEntries)
{
    auto pLink = manager(idBus);
    // The two numbers return in different forms: the read gives -0x17, while the log entry lists
    // both in decimal, 0xC3 as 195 and 0x17 as 23, followed by address 3, register 66, offset 0
    // and size 4.
    boards.failRegister(3, 0x42, 0xC3, 0x17);

    // The fault is armed just before the read and spoils one reply, so a case does not disturb the
    // next. Cases with an empty fault get their error from the register or the address alone.
    struct Case
    {
        const char* what;
        std::function<void()> fault;
        unsigned int address;
        unsigned int reg;
        int result;
    };
    const Case cases[] = {
        {"wrong checksum", [this] { boards.corruptNextChecksum(); }, 2, 0x8D, KovraFrame::ERR_CHECKSUM},
        {"another frame's counter", [this] { boards.changeNextCounter(); }, 2, 0x8D, KovraFrame::ERR_COUNTER},
        {"another frame's counter, local board", [this] { boards.changeNextCounter(); }, 255, 0x82, KovraFrame::ERR_COUNTER},
        {"error status", [] {}, 3, 0x42, -0x17},
        {"empty receive buffer", [] {}, 1, 0, -1},
        {"serial address 0", [] {}, 0, 0x82, KovraFrame::ERR_ADDRESS},
        {"serial address 4", [] {}, 4, 0x82, KovraFrame::ERR_ADDRESS},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.what);
        c.fault();
        OctetBuffer out;
        EXPECT_EQ(pLink->readLocalRegister(out, c.address, c.reg, 0, 4, false), c.result);
    }
    // Five of the seven cases reach the line, with one frame each. A reply that arrives broken is
    // therefore not asked for again; only silence leads to a retry.
    EXPECT_EQ(boards.frames().size(), 5u) << "nothing sent for serial addresses outside 1-3";
    EXPECT_EQ(logged(KovraFrame::LOG_CHECKSUM).size(), 1u);
    // The entry names address 2, register 0x8D (141) and counter 1, since this was the second
    // frame sent. The same fault at address 255 returns the same code but adds no entry.
    EXPECT_EQ(logged(KovraFrame::LOG_COUNTER), (std::vector<std::string>{"2/141/1/2"})) << "not for the local board";
    EXPECT_EQ(logged(KovraFrame::LOG_REGISTER_ERROR), (std::vector<std::string>{"195/23/3/66/0/4"}));
    EXPECT_EQ(logged(KovraFrame::LOG_RX_BUFFER_ERROR), (std::vector<std::string>{"193"}));
}

TEST_F(KovraLinkTest, WritesWithAReplyOfAnotherSizeFail)
{
    auto pLink = manager(idBus);
    // Address 255 is accepted for reads, where it goes out as 1, but a write to it is refused
    // before anything is sent.
    EXPECT_EQ(pLink->writeLocalRegister(bufferOf("\x01"), 255, 0x50, 0), KovraFrame::ERR_ADDRESS);
    EXPECT_TRUE(boards.frames().empty());

    // A write is normally answered with 6 octets, so 5 and 7 test the size check on both sides.
    for (int size: {5, 7})
    {
        SCOPED_TRACE(size);
        boards.writeReplySize(size);
        EXPECT_EQ(pLink->writeLocalRegister(bufferOf("\x01"), 1, 0x50, 0), KovraFrame::ERR_ADDRESS);
    }
    // Size 0 puts the simulator back to its normal reply. Otherwise the size check would hide the
    // checksum error expected next.
    boards.writeReplySize(0);
    boards.corruptNextChecksum();
    EXPECT_EQ(pLink->writeLocalRegister(bufferOf("\x01"), 1, 0x50, 0), KovraFrame::ERR_CHECKSUM);
    // An entry holds the size of the reply, address 1, register 0x50 (80), offset 0 and the octets
    // written. The refused address and the checksum error add nothing under this definition.
    EXPECT_EQ(logged(KovraFrame::LOG_WRITE_REPLY_SIZE), (std::vector<std::string>{"5/1/80/0/01", "7/1/80/0/01"}));
}

TEST_F(KovraLinkTest, PowerLineBusesOnOneDeviceShareItsPort)
{
    auto pFirst = manager(idBus);
    auto pSecond = manager(serialBus(pair.near()));
    ASSERT_EQ(pFirst->port(), pSecond->port());
    EXPECT_EQ(pFirst->port()->getUseCnt(), 2);
    // Releasing one user must leave the port open for the other, so the second manager still has
    // to get an answer through it.
    pFirst.reset();
    ASSERT_TRUE(pSecond->port()->isOpen());
    OctetBuffer out;
    EXPECT_EQ(pSecond->readLocalRegister(out, 1, 0x82, 0, 6, false), 6);
    pSecond.reset();

    auto pAgain = manager(idBus);
    EXPECT_EQ(pAgain->port()->getUseCnt(), 1) << "a fresh port once the last user went";

    const int notSerial = config.bus(ZT::Peripherals::BUS_POWERLINE_MASTER, 3);
    // The device path names the test database's own file, so initialisation has to fail because
    // the target is not a serial device.
    config.busProperty(notSerial, 4, db.path());
    config.busProperty(notSerial, 6, "0");
    TulKovraManager refused(static_cast<unsigned int>(notSerial), 0u, &queue, nullptr, 3);
    try
    {
        refused.initBus();
        // FAIL() returns from the test instead of throwing, so the handler below cannot swallow
        // it. An exception of another type would escape the handler and fail the test too.
        FAIL() << "a file is no serial device";
    }
    catch (const Poco::InvalidArgumentException& e)
    {
        EXPECT_EQ(e.code(), 550);
    }
}

namespace {

/// A remote board behind the line, written apart from the packet manager: it collects the sequences
/// of one packet by their layout, acknowledges each but the last, refuses a sequence out of order, and
/// answers the complete packet with its payload reversed as an upper-layer answer (0x10), one sequence
/// per acknowledgement it receives.
class EchoBoard
{
public:
    std::vector<std::string> operator()(int, std::uint64_t, const std::string& sequence)
    {
        // A sequence starts with packet id, sequence number and command. Number 1 also carries a
        // count of length octets and the length itself before its payload; later ones go straight
        // on with payload.
        const unsigned char id = static_cast<unsigned char>(sequence[0]);
        const unsigned char number = static_cast<unsigned char>(sequence[1]);
        const unsigned char command = static_cast<unsigned char>(sequence[2]);
        // This has to come before the test for number 1. The acknowledgement of the first answer
        // sequence also carries number 1 and would otherwise start a new packet.
        if (command == 0x80 && id == answerId && !answer.empty())
            return {nextAnswerSequence(number)};
        if (number == 1)
        {
            const int lengthBytes = sequence[3];
            expected = 0;
            // The length comes with its high octet first: 01 64 gives 100, and 02 01 2C gives 300.
            for (int i = 0; i < lengthBytes; ++i) expected = expected << 8 | static_cast<unsigned char>(sequence[4 + i]);
            collected = sequence.substr(static_cast<std::size_t>(4 + lengthBytes));
            packetId = id;
            last = 1;
        }
        else if (id != packetId || number != last + 1)
        {
            // The refusal repeats the id and number received and leaves the collected octets and
            // the last number as they were.
            return {std::string() + static_cast<char>(id) + static_cast<char>(number) + '\xC0'};
        }
        else
        {
            collected += sequence.substr(3);
            last = number;
        }
        sizes.push_back(sequence.size());
        if (collected.size() < expected) return {std::string() + static_cast<char>(id) + static_cast<char>(number) + '\x80'};
        answer.assign(collected.rbegin(), collected.rend());
        // The answer gets the id after the packet's, in the range 1 to 255: 7 gives 8 and 255
        // gives 1. It is never 0 and never the packet's own id.
        answerId = static_cast<unsigned char>(packetId % 255 + 1);
        // Five header octets and up to 34 of payload fill the 39 a sequence may have. The length
        // is a single octet, so an answer may have at most 255.
        return {std::string() + static_cast<char>(answerId) + '\x01' + '\x10' + '\x01' + static_cast<char>(answer.size()) + answer.substr(0, 34)};
    }

    std::string nextAnswerSequence(unsigned char acknowledged)
    {
        // Acknowledging sequence 1 gives offset 34, sequence 2 gives 70. For a 100-octet answer,
        // acknowledging sequence 3 would give 106 and make substr throw, so the collecting side
        // must not acknowledge the last sequence.
        const std::size_t offset = 34 + 36 * (acknowledged - 1u);
        return std::string() + static_cast<char>(answerId) + static_cast<char>(acknowledged + 1) + '\x10' + answer.substr(offset, 36);
    }

    std::size_t expected = 0;
    std::string collected;
    unsigned char packetId = 0;
    unsigned char last = 0;
    std::vector<std::size_t> sizes;
    std::string answer;
    unsigned char answerId = 0;
};

/// Sends one sequence to the remote board through board 1 and reads what comes back from its receive
/// buffer: the payload of the power-line message.
std::string exchange(TulKovraManager& link, const OctetBuffer& sequence)
{
    OctetBuffer frame;
    KovraFrame::buildPassthrough(frame, 1, 0x7F, 1, 0x0012AB34CD61ull, sequence);
    OctetBuffer reply;
    const int sent = link.port()->sndAndWaitData(frame, reply, 500000, 1, 1);
    // The board's own reply has six octets with 0x80 as the status at index 4. It confirms the
    // pass-through only; the remote board's answer has to be fetched from register 0 afterwards.
    if (sent != 6 || reply[4] != 0x80) return "pass-through refused";
    OctetBuffer message;
    const int size = link.readLocalRegister(message, 1, 0, 0, 0, false);
    // Below nine octets there is no length octet at index 8 to read. The negative error codes of
    // the read end here as well.
    if (size < 9) return "no message";
    return textOf(message).substr(9, message[8]);
}

} // namespace

TEST_F(KovraLinkTest, APacketTravelsAsAcknowledgedSequencesAndItsAnswerIsCollected)
{
    auto pLink = manager(idBus);
    auto pRemote = std::make_shared<EchoBoard>();
    // The lambda holds a shared pointer, so the board that collects the sequences is the same
    // object whose sizes and payload are checked below, even if the callable is copied.
    boards.setRemoteBoard([pRemote](int address, std::uint64_t mac, const std::string& payload) { return (*pRemote)(address, mac, payload); });

    OctetBuffer apdu(100);
    for (std::size_t i = 0; i < apdu.size(); ++i) apdu[i] = static_cast<unsigned char>(i);
    KovraPacketManager packet(apdu, KovraPacketManager::CMD_APDU, true);
    OctetBuffer sequence;
    ASSERT_TRUE(packet.getFirstSequence(sequence, 0));
    std::string answerSequence;
    for (int guard = 0; guard < 10; ++guard)
    {
        OctetBuffer back = bufferOf(exchange(*pLink, sequence));
        if (KovraPacketManager::isPktSequence(back))
        {
            answerSequence = textOf(back);
            break;
        }
        ASSERT_EQ(back.size(), 3u);
        ASSERT_EQ(back[2], 0x80);
        // The buffer goes in holding the acknowledgement and comes out holding the next sequence.
        // The loop ends when a sequence comes back in place of an acknowledgement.
        ASSERT_TRUE(packet.getNextSequence(back));
        sequence = back;
    }
    // The 100 octets split into 34, 36 and 30, with five header octets on the first sequence and
    // three on each of the others.
    EXPECT_EQ(pRemote->sizes, (std::vector<std::size_t>{39, 39, 33}));
    EXPECT_EQ(pRemote->collected, textOf(apdu));

    // The answer: collected with the id it carries, acknowledged sequence by sequence.
    KovraPacketManager answer;
    OctetBuffer incoming = bufferOf(answerSequence);
    const unsigned char answerId = incoming[0];
    int result = 0;
    for (int guard = 0; guard < 10; ++guard)
    {
        // collectSequence replaces the sequence in the buffer with its acknowledgement, and
        // sending that fetches the next one. The final sequence returns the packet's command
        // instead, so nothing is sent for it.
        result = answer.collectSequence(incoming, answerId);
        if (result != KovraPacketManager::CMD_ACK) break;
        incoming = bufferOf(exchange(*pLink, incoming));
    }
    EXPECT_EQ(result, KovraPacketManager::CMD_UPPER_LAYER_ANSWER);
    EXPECT_EQ(textOf(answer), std::string(pRemote->collected.rbegin(), pRemote->collected.rend()));

    // A sequence out of order is refused, and the sender ends its packet at the NAK.
    KovraPacketManager other(apdu, KovraPacketManager::CMD_APDU, true);
    ASSERT_TRUE(other.getFirstSequence(sequence, 0));
    OctetBuffer ack = bufferOf(exchange(*pLink, sequence));
    ASSERT_TRUE(other.getNextSequence(ack));
    // The buffer held sequence 2, which is dropped unsent and replaced by a made-up
    // acknowledgement for it. The sender goes on to sequence 3 while the board has taken only 1,
    // hence the refusal.
    ack = bufferOf(std::string() + static_cast<char>(other.packetId()) + '\x02' + '\x80');
    ASSERT_TRUE(other.getNextSequence(ack)) << "as if the board had taken sequence 2";
    OctetBuffer nak = bufferOf(exchange(*pLink, ack));
    // The first two digits are the packet id, which changes from packet to packet, so only number
    // 3 and the NAK are compared.
    EXPECT_EQ(KovraBoardSimulator::hex(textOf(nak)).substr(2), "03c0");
    EXPECT_FALSE(other.getNextSequence(nak));
}
