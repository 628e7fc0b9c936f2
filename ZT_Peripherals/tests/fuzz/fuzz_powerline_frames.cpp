// libFuzzer target over what a power-line board and the boards behind it send to the controller:
// link replies checked by KovraFrame::checkReadReply, and sequences collected by KovraPacketManager on
// the slave's and the master's side, next to the sending side's answers to acknowledgements.
//
// Octet 0 picks the decoder; the rest is its input. Besides the sanitizers' findings, the promises
// checked are: a read's result never claims more data than the reply held and leaves exactly that
// data; a collector answers 0x80, 0xC0 or a command type, turns the sequence into a 3-octet ACK or NAK,
// never collects past the packet's size nor sizes a packet beyond what 255 sequences carry; a sender's
// sequences are at most 39 octets; and a packet cut by a sender is collected back unchanged.

#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/NPLC/Kovra/KovraPacketManager.h"

#include "ZT_Utility/OctetBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

using ZT::Peripherals::Bus::NPLC::Kovra::KovraFrame;
using ZT::Peripherals::Bus::NPLC::Kovra::KovraPacketManager;
using ZT::Utility::OctetBuffer;

namespace {

// 34 + 254 × 36 with one length octet, and less with more.
constexpr std::size_t MAX_PACKET = 9178;

void check(bool promise, const char* what)
{
    if (promise) return;
    std::cerr << "broken promise: " << what << std::endl;
    std::abort();
}

void fuzzReply(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    const unsigned char counter = data[0];
    const bool local = data[1] & 1;
    const bool receiveBuffer = data[1] & 2;
    OctetBuffer reply(data + 2, static_cast<unsigned int>(size - 2));
    const int portResult = static_cast<int>(reply.size());
    const OctetBuffer original = reply;
    const KovraFrame::ReplyCheck check_ = KovraFrame::checkReadReply(reply, portResult, counter, local, receiveBuffer);
    check(check_.result <= portResult - 6 || check_.result <= 0, "no more data than the reply held");
    if (check_.result > 0)
    {
        check(KovraFrame::validateChecksum(original), "data only from a valid reply");
        check(reply.size() == static_cast<std::size_t>(check_.result), "the data left is what the result says");
        check(std::memcmp(reply.begin(), original.begin() + 5, reply.size()) == 0, "the data are the reply's");
    }
    check(!(local && check_.logDef == KovraFrame::LOG_COUNTER), "a local read logs no counter mismatch");
}

/// Feeds length-prefixed sequences to a collector; the expected id comes from the input.
void fuzzCollector(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    const unsigned char expectedId = data[0];
    KovraPacketManager collector;
    std::size_t at = 1;
    std::streambuf* previous = std::cout.rdbuf();
    std::ostringstream discard;
    std::cout.rdbuf(discard.rdbuf());   // the slave's "RETRY FROM MASTER" lines
    while (at < size)
    {
        const std::size_t length = std::min<std::size_t>(data[at] % 48, size - at - 1);
        OctetBuffer sequence(data + at + 1, static_cast<unsigned int>(length));
        at += 1 + length;
        const int result = collector.collectSequence(sequence, expectedId);
        if (result == KovraPacketManager::CMD_ACK || result == KovraPacketManager::CMD_NAK)
        {
            check(sequence.size() == 3, "ACK and NAK are 3 octets");
            check(sequence[2] == result, "the answer carries its kind");
        }
        else
        {
            check((result & 0x8F) == 0, "a complete packet gives its command type");
            check(collector.position() == static_cast<int>(collector.size()), "complete means all octets");
        }
        check(collector.position() >= 0 && static_cast<std::size_t>(collector.position()) <= collector.size(), "inside the packet");
        check(collector.size() <= MAX_PACKET + 1, "no packet beyond 255 sequences");
    }
    std::cout.rdbuf(previous);
}

/// Cuts the input into a packet, answers each sequence the way the input says and collects it back.
void fuzzRoundTrip(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    const unsigned char command = data[0] & 0x20;   // gateway command or APDU, no clock message
    OctetBuffer payload(data + 1, static_cast<unsigned int>(std::min<std::size_t>(size - 1, 9000)));
    KovraPacketManager sender(payload, command, true);
    KovraPacketManager slave;
    OctetBuffer sequence;
    if (!sender.getFirstSequence(sequence, 0))
    {
        check(payload.size() == 0, "only an empty packet has no first sequence");
        return;
    }
    int result = 0;
    for (int guard = 0; guard < 300; ++guard)
    {
        check(sequence.size() <= 39 && sequence.size() >= 3, "sequences of 3 to 39 octets");
        result = slave.collectSequence(sequence, 0);
        if (result != KovraPacketManager::CMD_ACK) break;
        check(sender.getNextSequence(sequence), "an ACK before the end asks for more");
    }
    check(result == command, "the packet arrives whole");
    check(slave.size() == payload.size() + 1 && slave[0] == command, "with its command byte first");
    check(std::memcmp(slave.begin() + 1, payload.begin(), payload.size()) == 0, "and its octets unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    switch (data[0] % 3)
    {
    case 0: fuzzReply(data + 1, size - 1); break;
    case 1: fuzzCollector(data + 1, size - 1); break;
    default: fuzzRoundTrip(data + 1, size - 1); break;
    }
    return 0;
}
