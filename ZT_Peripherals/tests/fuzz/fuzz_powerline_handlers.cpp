// libFuzzer target over what reaches the power-line bus managers from the line: the messages a board
// passes on to the master (TulMasterManager's receive path while a request is in progress), the frames a
// board passes on to the slave (TulSlaveManager's frame handler), and the clock message that the slave's
// upper layer decodes (DataApduGwTimeSync, as the BACnet server reads it).
//
// Octet 0 picks the handler; the rest is its input. The managers run without a serial line, so every
// frame they send fails, which ends the request in progress as a real failed send does. Besides the
// sanitizers' findings, the promises checked are: the master answers its requester at most once per
// request, and only with RESULT or ERROR; a clock message is decoded only from its 9- or 17-octet form,
// and its 17-octet form encodes back to the same octets.

#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/NPLC/Kovra/KovraPacketManager.h"
#include "Bus/NPLC/Kovra/TulMasterManager.h"
#include "Bus/NPLC/Kovra/TulSlaveManager.h"
#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "TestSupport.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/AutoPtr.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

using ZT::Peripherals::DataApduGwTimeSync;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::Bus::NPLC::Kovra::KovraFrame;
using ZT::Peripherals::Bus::NPLC::Kovra::KovraPacketManager;
using ZT::Peripherals::Bus::NPLC::Kovra::TulMasterManager;
using ZT::Peripherals::Bus::NPLC::Kovra::TulSlaveManager;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace {

void check(bool promise, const char* what)
{
    if (promise) return;
    std::cerr << "broken promise: " << what << std::endl;
    std::abort();
}

/// The managers read their bus rows (none here) from the revised database.
void database()
{
    static ZT::Test::TestDatabase db;
}

class Master: public TulMasterManager
{
public:
    explicit Master(Poco::NotificationQueue& queue): TulMasterManager(1, 0, &queue, nullptr, 1) {}
    using TulMasterManager::managePassthroughResponse;
};

class Slave: public TulSlaveManager
{
public:
    explicit Slave(Poco::NotificationQueue& queue): TulSlaveManager(2, 0, &queue, nullptr, 1) {}
    using TulSlaveManager::handleFrame;
};

/// Takes the next piece of the input: a length octet, then up to that many octets.
bool nextPiece(const std::uint8_t*& data, std::size_t& size, std::size_t maxLength, OctetBuffer& piece)
{
    if (size == 0) return false;
    const std::size_t length = std::min<std::size_t>(data[0] % (maxLength + 1), size - 1);
    piece = OctetBuffer(data + 1, static_cast<unsigned int>(length));
    data += 1 + length;
    size -= 1 + length;
    return true;
}

/// Counts the answers to the requester and checks their kind.
std::size_t drainAnswers(Poco::NotificationQueue& replies)
{
    std::size_t answers = 0;
    while (Poco::AutoPtr<Poco::Notification> pNf = replies.dequeueNotification())
    {
        const Notification* pAnswer = dynamic_cast<const Notification*>(pNf.get());
        check(pAnswer && (pAnswer->action == Notification::RESULT || pAnswer->action == Notification::ERROR),
            "the requester gets RESULT or ERROR");
        ++answers;
    }
    return answers;
}

/// Messages of the board's receive buffer for serial address 1, each while a request of the input's
/// payload is in progress there (a new one whenever the last has ended).
void fuzzMaster(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    // An APDU, another gateway command or a clock message (whose payload is its 17-octet form).
    const unsigned char commands[] = {KovraPacketManager::CMD_APDU, KovraPacketManager::CMD_GATEWAY, KovraPacketManager::CMD_TIME_SYNC};
    const unsigned char command = commands[data[0] % 3];
    OctetBuffer request(static_cast<unsigned int>(1 + data[1] % 80));
    if (command == KovraPacketManager::CMD_TIME_SYNC)
        DataApduGwTimeSync(Poco::Timestamp(), true, Poco::Timestamp()).encode(request, true);
    data += 2;
    size -= 2;
    Poco::NotificationQueue queue;
    Poco::NotificationQueue replies;
    Master master(queue);
    TulMasterManager::DataAtSerialAddress at;
    at.serialAddress = 1;
    at.eventLinePortKnown = true;
    at.pReplyQueue = &replies;
    at.deviceInstance = 1000;
    at.mac = 0x00A0B0C0D0E0ULL;
    OctetBuffer message;
    while (nextPiece(data, size, 60, message))
    {
        if (at.outgoing.packetId() == 0)
        {
            check(drainAnswers(replies) <= 1, "one answer per request");
            at.outgoing.setPacket(request, command, true);
            at.incoming.reset();
            OctetBuffer first;
            at.outgoing.getFirstSequence(first, 0);
            at.lastSequence = first;
            at.retriesLeft = 0;
        }
        master.managePassthroughResponse(at, message);
    }
    check(drainAnswers(replies) <= 1, "one answer per request");
    while (Poco::AutoPtr<Poco::Notification> pNf = queue.dequeueNotification()) {}
}

/// Frames of the board, each wrapped as the board sends it (start, length, serial address, counter,
/// operation 0xA8, payload, checksum). A clock packet makes the slave wait a second for an answer that
/// never comes: its command type is turned into an APDU so that a run stays short.
void fuzzSlave(const std::uint8_t* data, std::size_t size)
{
    Poco::NotificationQueue queue;
    Slave slave(queue);
    KovraPacketManager packets;
    OctetBuffer payload;
    std::streambuf* previous = std::cout.rdbuf();
    std::ostringstream discard;
    std::cout.rdbuf(discard.rdbuf());   // the slave's console lines about every frame
    while (nextPiece(data, size, 60, payload))
    {
        if (payload.size() >= 3 && (payload[2] & 0xF0) == KovraPacketManager::CMD_TIME_SYNC)
            payload[2] = static_cast<unsigned char>((payload[2] & 0x0F) | KovraPacketManager::CMD_APDU);
        OctetBuffer frame(static_cast<unsigned int>(payload.size() + 6));
        frame[0] = KovraFrame::START_BYTE;
        frame[1] = static_cast<unsigned char>(frame.size() - 3);
        frame[2] = 1;
        frame[3] = static_cast<unsigned char>(size);
        frame[4] = TulSlaveManager::OP_FROM_BOARD;
        if (payload.size() > 0)
            std::memcpy(frame.begin() + 5, payload.begin(), payload.size());
        KovraFrame::setChecksum(frame);
        // The slave waits without limit for its upper layer's answer: one that answers another request
        // is always there.
        if (queue.empty())
        {
            NotificationPortValue::Ptr pOther(new NotificationPortValue);
            pOther->action = Notification::RESULT;
            pOther->id = -1;
            queue.enqueueNotification(pOther);
        }
        check(!slave.handleFrame(frame, packets), "a frame never stops the slave");
    }
    std::cout.rdbuf(previous);
    while (Poco::AutoPtr<Poco::Notification> pNf = queue.dequeueNotification()) {}
}

/// The clock message as the BACnet server reads it from the slave's upper layer.
void fuzzTimeSync(const std::uint8_t* data, std::size_t size)
{
    const OctetBuffer octets(data, static_cast<unsigned int>(size));
    try
    {
        DataApduGwTimeSync message(octets);
        check(size == 9 || size == 17, "only the 9- and the 17-octet form");
        Poco::DateTimeFormatter::format(message.getAdjustedArgTime(), "%Y-%m-%d %H:%M:%S");
        message.getLocalAdjustedArgTime();
        if (size == 17)
        {
            OctetBuffer back;
            message.encode(back, true);
            check(back.size() == 17 && std::memcmp(back.begin(), data, 8) == 0 && std::memcmp(back.begin() + 9, data + 9, 8) == 0
                && (back[8] != 0) == (data[8] != 0), "the 17-octet form encodes back unchanged");
        }
    }
    catch (const Poco::DataFormatException&)
    {
    }
}

} // namespace

// The port links of status ports hand their writes to the peripheral manager, which would bring every bus
// kind into the target. The fuzzed buses have no status ports, so this is never reached.
bool ZT::Peripherals::TulPeripheralManager::enqueueNotification(Poco::AutoPtr<Poco::Notification>, bool, bool)
{
    check(false, "no port link is written");
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    database();
    switch (data[0] % 3)
    {
    case 0: fuzzMaster(data + 1, size - 1); break;
    case 1: fuzzSlave(data + 1, size - 1); break;
    default: fuzzTimeSync(data + 1, size - 1); break;
    }
    return 0;
}
