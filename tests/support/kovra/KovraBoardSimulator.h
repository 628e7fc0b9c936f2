#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZT {
namespace Test {

/// Up to three power-line plug-in boards on the far side of a serial line (one side of a PtyPair),
/// as the controller sees them: link frames 0x20, length, serial address, counter, operation, fields,
/// checksum, answered by 0x20, length, serial address, counter echoed, status, data, checksum. The
/// host's length octet is the frame size - 3, a board's the reply size - 1.
///
/// Each board has a register file (any register, read and written by offset and count), a receive
/// buffer of power-line messages (read by operation 2: 7 octets source MAC and message id, status,
/// length, payload), a gateway table in register 1 (6-octet MAC entries, offset counted in entries),
/// an IRQ summary in register 0x70 (flags, number of waiting messages) and pass-through sends
/// (operation 3) answered with a status that a test may script. A remote board behind the line can be
/// played by a handler that gets every pass-through payload and may queue messages in reply.
///
/// A board whose controller is a power-line slave forwards the master's messages to the host unasked
/// (0x20, frame size - 3, serial address, the board's own counter, 0xA8, payload, checksum) and passes
/// on what the host answers (the same layout with that frame's serial address and counter echoed and
/// operation 8) to the master, without a reply of its own. The master may be played by a handler that
/// gets every answer and returns what it sends next.
///
/// Faults on demand: frames left unanswered, a reply with a wrong checksum, a reply with another
/// counter, an error status for a register, write replies of a wrong size. Everything is independent of
/// the controller's own link code; a frame with a wrong checksum is ignored as a board would.
///
/// Runs a thread of its own from construction to destruction; every member is safe from any thread.
class KovraBoardSimulator
{
public:
    struct Frame
    {
        std::string bytes;   ///< The whole frame as received, checksum included.
        int serialAddress;
        int counter;
        int operation;
    };

    /// A pass-through send: serial address, target MAC, payload. Returns messages (payloads) that the
    /// remote board answers with, queued in the receive buffer of that serial address.
    using RemoteBoard = std::function<std::vector<std::string>(int, std::uint64_t, const std::string&)>;

    explicit KovraBoardSimulator(const std::string& devicePath);
    ~KovraBoardSimulator();

    KovraBoardSimulator(const KovraBoardSimulator&) = delete;
    KovraBoardSimulator& operator=(const KovraBoardSimulator&) = delete;

    void setRegister(int serialAddress, int reg, const std::string& content);
    std::string getRegister(int serialAddress, int reg) const;

    /// Register 1: the MACs in order; 0 is an empty slot. The end mark FF..FF is appended.
    void setGatewayTable(int serialAddress, const std::vector<std::uint64_t>& macs);

    /// Queues a power-line message whose payload came from the board with this MAC, with the power-line
    /// message status (octet 7). While messages wait, the IRQ summary (register 0x70) reads 0x12 and their
    /// number.
    void queueMessage(int serialAddress, std::uint64_t sourceMac, const std::string& payload, int status = 0);
    std::size_t waitingMessages(int serialAddress) const;

    void setRemoteBoard(RemoteBoard handler);

    /// An answer of the host to a forwarded message: serial address, counter echoed, payload. Returns
    /// messages of the master, forwarded to the host one frame each.
    using RemoteMaster = std::function<std::vector<std::string>(int, int, const std::string&)>;

    void setRemoteMaster(RemoteMaster handler);

    /// Forwards a message of the master to the host in a frame of the board with this serial address;
    /// returns the frame counter it carries. Another operation octet than 0xA8 makes a frame a slave
    /// does not take.
    int forwardToHost(int serialAddress, const std::string& payload, int operation = 0xA8);

    /// Writes the octets to the host as they are.
    void sendRaw(const std::string& bytes);

    /// The answer of a remote device to a complete packet (command type, payload); false: no answer.
    using RemoteAnswer = std::function<bool(int, const std::string&, std::string&)>;

    /// A remote board that speaks the packet protocol: it acknowledges every sequence of a packet but the
    /// last (ACK: packet id, sequence number, 0x80), refuses one out of order (0xC0), and answers a complete
    /// packet with the answer cut into sequences of at most 39 octets (command type 0x10, the request's
    /// packet id), sending each further one on the host's ACK. A clock packet (0x30) gets the NAK
    /// (id, 1, 0xC0). Every complete request packet is kept for the test (see remotePackets()).
    RemoteBoard remoteDevice(RemoteAnswer answer);
    std::vector<std::string> remotePackets() const;   ///< Command byte + payload of each complete packet.

    /// The next count pass-through sends are taken by the board but fail on the power line: each one
    /// queues a message with this status and no payload instead of reaching the remote board.
    void failTransmissions(int count, int status);
    void silence(int frames);                       ///< Leave the next frames unanswered.
    void corruptNextChecksum();                     ///< The next reply has a wrong checksum.
    void changeNextCounter();                       ///< The next reply echoes another counter.
    void failRegister(int serialAddress, int reg, int status, int code);   ///< Error status on reads; status 0 ends it.
    void writeReplySize(int size);                  ///< Write replies of this size (0: the normal 6).
    void passthroughStatus(int status, int code);   ///< The reply status of pass-through sends.

    std::vector<Frame> frames() const;              ///< Every well-formed frame received, in order.

    /// Waits (bounded by limitMs) until at least count frames arrived.
    bool waitFrames(std::size_t count, long limitMs) const;

    static std::string hex(const std::string& bytes);

private:
    void serve();
    void handle(const std::string& frame);
    void reply(int serialAddress, int counter, int status, const std::string& data);

    int _fd;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::map<std::pair<int, int>, std::string> _registers;
    std::map<int, std::deque<std::string>> _received;
    std::map<std::pair<int, int>, std::pair<int, int>> _failures;
    RemoteBoard _remote;
    RemoteMaster _master;
    std::map<int, int> _hostCounters;
    int _silent = 0;
    bool _corrupt = false;
    bool _otherCounter = false;
    int _writeReplySize = 0;
    int _passStatus = 0x80;
    int _passCode = 0;
    int _failTransmissions = 0;
    int _failStatus = 0;
    std::vector<std::string> _remotePackets;
    std::vector<Frame> _frames;
    std::thread _thread;
};

} // namespace Test
} // namespace ZT
