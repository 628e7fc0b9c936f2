/*
 * Plays a serial board at the far end of a device: one thread reads the host's octets, cuts frames
 * out of them and answers by operation code from registers and receive queues kept per serial
 * address. Test calls fill that state, set faults for coming replies and read back what arrived,
 * with one mutex guarding what they share with the thread. The mutex is released before a reply is
 * sent or a handler runs, because replying and queueing take it again. Pass-through sends go to a
 * remote handler, whose answers land in the receive queue, where the host fetches them.
 */
#include "KovraBoardSimulator.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace ZT {
namespace Test {

namespace {

// The octet that brings the sum of the whole frame to 0 modulo 256: octets 20 08 add up to 0x28
// and give 0xD8.
unsigned char checksum(const std::string& bytes)
{
    unsigned char sum = 0;
    for (char c: bytes) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    return static_cast<unsigned char>(0x100 - sum);
}

// Six octets, most significant first, the order in which handle() rebuilds the address of a
// pass-through send. Bits above the lowest 48 are dropped.
std::string macOctets(std::uint64_t mac)
{
    std::string out;
    for (int i = 5; i >= 0; --i) out += static_cast<char>((mac >> (8 * i)) & 0xFF);
    return out;
}

// Goes through unsigned char because plain char may be signed: 0x80 would come out as -128 and
// spoil the comparisons and shifts.
int octet(const std::string& s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

} // namespace

KovraBoardSimulator::KovraBoardSimulator(const std::string& devicePath)
    : _fd(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK))
{
    if (_fd < 0) throw std::runtime_error("cannot open " + devicePath);
    // Started last, with the device open and the members initialised; a failed open throws before
    // there is a thread to join.
    _thread = std::thread([this] { serve(); });
}

KovraBoardSimulator::~KovraBoardSimulator()
{
    _stop = true;
    // serve() sees _stop after a poll of at most 20 ms. The descriptor is closed after the join,
    // so the thread never polls a closed one.
    _thread.join();
    ::close(_fd);
}

void KovraBoardSimulator::setRegister(int serialAddress, int reg, const std::string& content)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _registers[{serialAddress, reg}] = content;
}

std::string KovraBoardSimulator::getRegister(int serialAddress, int reg) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _registers.find({serialAddress, reg});
    return it == _registers.end() ? std::string() : it->second;
}

// Builds the table without the lock: setRegister() takes it, and the mutex is not recursive.
void KovraBoardSimulator::setGatewayTable(int serialAddress, const std::vector<std::uint64_t>& macs)
{
    std::string table;
    for (std::uint64_t mac: macs) table += macOctets(mac);
    // An entry of six 0xFF octets ends the table: two addresses make 18 octets, with the end mark
    // as entry 2.
    table += std::string(6, '\xFF');
    setRegister(serialAddress, 1, table);
}

// The entry is laid out as operation 2 hands it out: address, a zero octet, status, payload
// length, payload. The reply's length octet counts 5 more than its data, so a payload above 241
// octets no longer fits.
void KovraBoardSimulator::queueMessage(int serialAddress, std::uint64_t sourceMac, const std::string& payload, int status)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _received[serialAddress].push_back(macOctets(sourceMac) + '\0' + static_cast<char>(status) + static_cast<char>(payload.size()) + payload);
}

// Applies to the next count sends that the board accepts: the host still gets 0x80, and the
// failure shows only as a queued message with this status and no payload.
void KovraBoardSimulator::failTransmissions(int count, int status)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _failTransmissions = count;
    _failStatus = status;
}

std::vector<std::string> KovraBoardSimulator::remotePackets() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _remotePackets;
}

// The state sits behind a shared pointer because handle() copies the handler for each send, and
// the copies must continue the same packet. The handler captures the simulator, which must outlive
// it.
KovraBoardSimulator::RemoteBoard KovraBoardSimulator::remoteDevice(RemoteAnswer answer)
{
    struct State
    {
        int packetId = -1;
        int lastSeq = 0;
        std::size_t length = 0;
        int command = 0;
        std::string packet;
        std::vector<std::string> answerSequences;   // the answer, cut; index = sequence number - 1
    };
    auto state = std::make_shared<State>();
    return [this, state, answer](int, std::uint64_t, const std::string& seq) -> std::vector<std::string> {
        if (seq.size() < 3) return {};
        const int id = octet(seq, 0);
        const int nr = octet(seq, 1);
        const int kind = octet(seq, 2);
        // Control sequences echo the id and number they refer to; in this handler 0x80
        // acknowledges and 0xC0 refuses.
        const auto control = [&](int code) { return std::string{seq[0], seq[1], static_cast<char>(code)}; };
        if (kind & 0x80)
        {
            // The host acknowledged answer sequence nr: the next one follows.
            if ((kind & 0xC0) == 0x80 && id == state->packetId && nr >= 1 && static_cast<std::size_t>(nr) < state->answerSequences.size())
                return {state->answerSequences[static_cast<std::size_t>(nr)]};
            return {};
        }
        if (nr == 1)
        {
            if (seq.size() < 4) return {control(0xC0)};
            const std::size_t lengthBytes = static_cast<std::size_t>(octet(seq, 3));
            if (seq.size() < 4 + lengthBytes) return {control(0xC0)};
            std::size_t length = 0;
            for (std::size_t i = 0; i < lengthBytes; ++i) length = length << 8 | static_cast<std::size_t>(octet(seq, 4 + i));
            *state = State();
            // Sequence 1 starts afresh, whatever was in progress. The length checks come before
            // the reset, so a malformed one leaves the earlier packet as it was.
            state->packetId = id;
            state->length = length;
            state->command = kind & 0xF0;
            state->packet = seq.substr(4 + lengthBytes);
        }
        else if (id == state->packetId && nr == state->lastSeq + 1)
        {
            state->packet += seq.substr(3);
        }
        else
        {
            // Refuses a gap, another packet's id and a repeat of any sequence but the first,
            // keeping what was collected so far.
            return {control(0xC0)};
        }
        state->lastSeq = nr;
        // Acknowledges only while octets are lacking; the sequence that completes the packet gets
        // the answer itself instead.
        if (state->packet.size() < state->length) return {control(0x80)};
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _remotePackets.push_back(std::string(1, static_cast<char>(state->command)) + state->packet);
        }
        // Command 0x30 is recorded but never reaches answer; its reply carries number 1, however
        // many sequences the packet took.
        if (state->command == 0x30) return {std::string{static_cast<char>(id), '\x01', '\xC0'}};
        std::string reply;
        // A false result leaves the host without any reply, though the packet is already recorded.
        if (!answer(state->command, state->packet, reply)) return {};
        // The answer, cut like any packet: 35 - L octets in the first sequence, 36 in each further one.
        std::string lengthField;
        // Shortest big-endian length, at least one octet: 300 gives 01 2C, and an empty reply
        // gives 00.
        for (std::size_t n = reply.size(); n > 0 || lengthField.empty(); n >>= 8) lengthField.insert(lengthField.begin(), static_cast<char>(n & 0xFF));
        // Keeps a sequence within 39 octets, headers included: 300 octets have a 2-octet length,
        // so 33 go first, then seven pieces of 36 and one of 15.
        const std::size_t first = std::min(reply.size(), 35 - lengthField.size());
        state->answerSequences.push_back(std::string{static_cast<char>(id), '\x01', '\x10', static_cast<char>(lengthField.size())} + lengthField
                                         + reply.substr(0, first));
        for (std::size_t pos = first, n = 2; pos < reply.size(); pos += 36, ++n)
            state->answerSequences.push_back(std::string{static_cast<char>(id), static_cast<char>(n), '\x10'} + reply.substr(pos, 36));
        // Only the first piece goes out now; each acknowledgement from the host releases the next.
        return {state->answerSequences.front()};
    };
}

std::size_t KovraBoardSimulator::waitingMessages(int serialAddress) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _received.find(serialAddress);
    return it == _received.end() ? 0 : it->second.size();
}

void KovraBoardSimulator::setRemoteBoard(RemoteBoard handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _remote = std::move(handler);
}

void KovraBoardSimulator::setRemoteMaster(RemoteMaster handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _master = std::move(handler);
}

// The counter runs per serial address from 0 and wraps after 255. It is returned so that a test
// can match the host's operation 8 answer, which the master handler receives with its counter.
int KovraBoardSimulator::forwardToHost(int serialAddress, const std::string& payload, int operation)
{
    int counter = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int& next = _hostCounters[serialAddress];
        counter = next;
        next = (next + 1) & 0xFF;
    }
    std::string bytes = std::string("\x20", 1) + static_cast<char>(payload.size() + 3) + static_cast<char>(serialAddress) + static_cast<char>(counter)
        + static_cast<char>(operation) + payload;
    bytes += static_cast<char>(checksum(bytes));
    sendRaw(bytes);
    return counter;
}

void KovraBoardSimulator::sendRaw(const std::string& bytes)
{
    if (::write(_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("cannot write to the host");
}

// Silenced frames are still recorded in frames(), but have no other effect: a write among them
// changes no register.
void KovraBoardSimulator::silence(int frames)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _silent = frames;
}

void KovraBoardSimulator::corruptNextChecksum()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _corrupt = true;
}

void KovraBoardSimulator::changeNextCounter()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherCounter = true;
}

// Affects reads only; writes to the register still succeed. Status 0 removes the failure.
void KovraBoardSimulator::failRegister(int serialAddress, int reg, int status, int code)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (status == 0)
        _failures.erase({serialAddress, reg});
    else
        _failures[{serialAddress, reg}] = {status, code};
}

// The size counts the whole frame, checksum included. 0 and 6 both give the regular empty reply.
void KovraBoardSimulator::writeReplySize(int size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _writeReplySize = size;
}

void KovraBoardSimulator::passthroughStatus(int status, int code)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _passStatus = status;
    _passCode = code;
}

std::vector<KovraBoardSimulator::Frame> KovraBoardSimulator::frames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

// Frames are recorded before they are handled, so true does not mean that the last one has been
// answered. The steady clock keeps the limit independent of wall clock steps.
bool KovraBoardSimulator::waitFrames(std::size_t count, long limitMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_frames.size() >= count) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string KovraBoardSimulator::hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c: bytes)
    {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

void KovraBoardSimulator::serve()
{
    std::string pending;
    while (!_stop)
    {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char chunk[256];
        const ssize_t n = ::read(_fd, chunk, sizeof chunk);
        if (n <= 0) continue;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (;;)
        {
            // A board resynchronises on the start octet and waits for the octets its length announces.
            const std::size_t start = pending.find('\x20');
            if (start == std::string::npos)
            {
                pending.clear();
                break;
            }
            pending.erase(0, start);
            if (pending.size() < 2) break;
            // The host's length octet leaves out three octets: a read request announces 8 and is
            // 11 long. Replies count differently, see reply().
            const std::size_t total = static_cast<std::size_t>(octet(pending, 1)) + 3;
            if (pending.size() < total) break;
            const std::string frame = pending.substr(0, total);
            pending.erase(0, total);
            // A bad frame is dropped whole and unanswered, as its octets are already erased; the
            // search goes on behind it.
            if (total < 6 || checksum(frame.substr(0, total - 1)) != static_cast<unsigned char>(frame.back())) continue;
            handle(frame);
        }
    }
}

void KovraBoardSimulator::handle(const std::string& frame)
{
    const int address = octet(frame, 2);
    const int counter = octet(frame, 3);
    const int operation = octet(frame, 4);
    std::unique_lock<std::mutex> lock(_mutex);
    _frames.push_back({frame, address, counter, operation});
    if (_silent > 0)
    {
        --_silent;
        return;
    }
    if (operation == 0 && frame.size() == 11)
    {
        const int reg = octet(frame, 5);
        int offset = octet(frame, 6) << 8 | octet(frame, 7);
        const int count = octet(frame, 8) << 8 | octet(frame, 9);
        auto failure = _failures.find({address, reg});
        if (failure != _failures.end())
        {
            // Copied, not referenced: a test may erase the entry once the lock is released.
            const auto [status, code] = failure->second;
            lock.unlock();
            reply(address, counter, status, std::string(1, static_cast<char>(code)));
            return;
        }
        std::string content;
        if (reg == 0x70)
        {
            auto it = _received.find(address);
            const std::size_t waiting = it == _received.end() ? 0 : it->second.size();
            content = std::string(1, waiting > 0 ? '\x12' : '\0') + static_cast<char>(waiting);
        }
        else
        {
            content = _registers[{address, reg}];
        }
        if (reg == 1) offset *= 6;   // the gateway table is addressed by entry
        // Reads past the content are filled with zeros: 4 octets from offset 8 of a 10-octet
        // register give its last 2 and two zeros.
        std::string data = static_cast<std::size_t>(offset) < content.size() ? content.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)) : "";
        data.resize(static_cast<std::size_t>(count), '\0');
        lock.unlock();
        reply(address, counter, 0x80, data);
    }
    else if (operation == 1 && frame.size() >= 11)
    {
        const int reg = octet(frame, 5);
        const std::size_t offset = static_cast<std::size_t>(octet(frame, 6) << 8 | octet(frame, 7));
        const std::string data = frame.substr(10, frame.size() - 11);
        std::string& content = _registers[{address, reg}];
        if (content.size() < offset + data.size()) content.resize(offset + data.size(), '\0');
        content.replace(offset, data.size(), data);
        // Writing the single octet 1 to register 0x50 empties the address's receive queue.
        if (reg == 0x50 && data == std::string(1, '\1')) _received[address].clear();
        const int size = _writeReplySize;
        lock.unlock();
        if (size == 0 || size == 6)
        {
            reply(address, counter, 0x81, "");
        }
        else
        {
            // A reply cut short or padded: the length octet still claims what is sent.
            std::string bytes = std::string("\x20", 1) + static_cast<char>(size - 1) + static_cast<char>(address) + static_cast<char>(counter) + '\x81';
            // Size 3 leaves start octet, length 2 and checksum; size 8 adds two zeros. This path
            // bypasses reply(), so a pending checksum or counter fault stays for a later reply.
            bytes.resize(static_cast<std::size_t>(size - 1), '\0');
            bytes += static_cast<char>(checksum(bytes));
            ::write(_fd, bytes.data(), bytes.size());
        }
    }
    else if (operation == 2)
    {
        std::deque<std::string>& queue = _received[address];
        if (queue.empty())
        {
            lock.unlock();
            reply(address, counter, 0xC1, std::string(1, '\x01'));
            return;
        }
        const std::string message = queue.front();
        queue.pop_front();
        lock.unlock();
        reply(address, counter, 0x80, message);
    }
    else if (operation == 3 && frame.size() >= 14)
    {
        std::uint64_t mac = 0;
        for (std::size_t i = 6; i < 12; ++i) mac = mac << 8 | static_cast<std::uint64_t>(octet(frame, i));
        const std::size_t n = static_cast<std::size_t>(octet(frame, 12));
        // Bounded by what arrived, so that an overstated length never takes the checksum for
        // payload.
        const std::string payload = frame.substr(13, std::min(n, frame.size() - 14));
        const int status = _passStatus;
        const int code = _passCode;
        RemoteBoard remote = _remote;
        const bool lost = status == 0x80 && _failTransmissions > 0;
        if (lost)
        {
            --_failTransmissions;
            _received[address].push_back(macOctets(mac) + '\0' + static_cast<char>(_failStatus) + '\0');
            remote = nullptr;
        }
        // Must come before the handler: remoteDevice(), queueMessage() and reply() all lock the
        // mutex.
        lock.unlock();
        // The remote board's answers are waiting before the send is confirmed, so that a host that
        // reads the receive buffer right after finds them.
        if (status == 0x80 && remote)
        {
            for (const std::string& answer: remote(address, mac, payload)) queueMessage(address, mac, answer);
        }
        reply(address, counter, status, status == 0x80 ? "" : std::string(1, static_cast<char>(code)));
    }
    else if (operation == 8)
    {
        // The host answers a forwarded message: the board passes it on and replies nothing.
        RemoteMaster master = _master;
        lock.unlock();
        if (master)
        {
            for (const std::string& message: master(address, counter, frame.substr(5, frame.size() - 6))) forwardToHost(address, message);
        }
    }
    else
    {
        lock.unlock();
        reply(address, counter, 0xC2, std::string(1, '\x02'));
    }
}

// Callers must have released the mutex. Both faults are used up by one reply.
void KovraBoardSimulator::reply(int serialAddress, int counter, int status, const std::string& data)
{
    bool corrupt = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_otherCounter) counter = (counter + 1) & 0xFF;
        corrupt = _corrupt;
        _otherCounter = false;
        _corrupt = false;
    }
    // The length counts everything but the checksum: an empty reply announces 5 and is 6 octets
    // long.
    std::string bytes = std::string("\x20", 1) + static_cast<char>(data.size() + 5) + static_cast<char>(serialAddress) + static_cast<char>(counter) + static_cast<char>(status) + data;
    bytes += static_cast<char>(checksum(bytes) + (corrupt ? 1 : 0));
    ::write(_fd, bytes.data(), bytes.size());
}

} // namespace Test
} // namespace ZT
