// A raw UDP BACnet/IP ReadProperty load generator: keeps N confirmed ReadProperty requests in flight against one
// device, matches the answers by invoke id, resends a request that is not answered within its time-out (the same
// invoke id, as a BACnet client retries) and gives it up after the last retry. It reports the round trips per
// second, the p50 and p99 of the time from a request's first sending to its answer, and the counts of answers,
// error answers (Error, Reject, Abort), requests given up, retries and answers that matched no request, and its
// own processor time per request.
//
//   bacnet_rp_load --port PORT [--host 127.0.0.1] [--in-flight 1] [--seconds 5 | --requests N]
//                  [--object-type 2] [--instance 1] [--property 85] [--timeout-ms 1000] [--retries 2] [--json]
//   bacnet_rp_load --echo PORT [--host 127.0.0.1]
//   bacnet_rp_load --echo-each PORT [--host 127.0.0.1]
//
// It must cost the machine far less than the server it measures, so that its own ceiling never shows in the
// figures: one thread, a connected socket, the requests encoded once for every invoke id before the run, every
// request that is due sent with one call (UDP segmentation offload where the kernel has it, else sendmmsg),
// every answer that has arrived taken with one recvmmsg (answers sent with one segmented send arrive in one
// piece), and no more of an answer read than its type and invoke id.
//
// With --echo it is the other end of that ceiling: a responder that answers every confirmed request with one
// canned ReadProperty acknowledgement (a REAL 0.0) carrying the request's invoke id, the answers to one sender
// with one segmented send. The rate the generator reaches against it is what the generator could measure at
// most; its processor time per request while it loads a server says the same from the other side.
//
// With --echo-each it answers the same way, but every answer with a send of its own, as a server that answers
// request by request does: the rate of a server whose only work is its system calls.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Datagrams taken or sent with one system call.
constexpr unsigned BATCH = 64;

struct Options
{
    std::string host = "127.0.0.1";
    int port = 0;
    bool echo = false; ///< answer requests instead of sending them
    bool echoEach = false; ///< answer each request with a send of its own
    int inFlight = 1;
    double seconds = 5.0;
    long requests = 0; ///< stop after this many finished requests instead of after the time
    unsigned objectType = 2;
    unsigned instance = 1;
    unsigned property = 85;
    int timeoutMs = 1000;
    int retries = 2;
    bool json = false;
};

struct Outstanding
{
    bool busy = false;
    Clock::time_point first; ///< first sending
    Clock::time_point last;  ///< latest sending
    int attempts = 0;
};

struct Counts
{
    long answered = 0;  ///< Complex-ACKs
    long errors = 0;    ///< Error, Reject and Abort answers
    long timedOut = 0;  ///< requests given up after the last retry
    long retries = 0;   ///< requests sent again
    long unmatched = 0; ///< answers with an invoke id that no request waits for (late duplicates)
    long malformed = 0; ///< datagrams that are no BACnet/IP answer
};

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "bacnet_rp_load: %s\n", message);
    std::fprintf(stderr, "usage: bacnet_rp_load --port PORT [--host ADDRESS] [--in-flight N] [--seconds S | "
                         "--requests N] [--object-type T] [--instance I] [--property P] [--timeout-ms MS] "
                         "[--retries R] [--json]\n"
                         "       bacnet_rp_load --echo PORT [--host ADDRESS]\n"
                         "       bacnet_rp_load --echo-each PORT [--host ADDRESS]\n");
    std::exit(2);
}

long number(const char* text, long low, long high, const char* what)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        usage(what);
    return value;
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--json")
        {
            options.json = true;
            continue;
        }
        if (i + 1 >= argc)
            usage("an option lacks its value");
        const char* value = argv[++i];
        if (arg == "--host")
            options.host = value;
        else if (arg == "--port" || arg == "--echo" || arg == "--echo-each")
        {
            options.port = static_cast<int>(number(value, 1, 65535, "bad port"));
            options.echo = arg != "--port";
            options.echoEach = arg == "--echo-each";
        }
        else if (arg == "--in-flight")
            options.inFlight = static_cast<int>(number(value, 1, 255, "in-flight must lie from 1 to 255"));
        else if (arg == "--seconds")
            options.seconds = static_cast<double>(number(value, 1, 3600, "bad seconds"));
        else if (arg == "--requests")
            options.requests = number(value, 1, 100000000, "bad request count");
        else if (arg == "--object-type")
            options.objectType = static_cast<unsigned>(number(value, 0, 1023, "bad object type"));
        else if (arg == "--instance")
            options.instance = static_cast<unsigned>(number(value, 0, 4194303, "bad instance"));
        else if (arg == "--property")
            options.property = static_cast<unsigned>(number(value, 0, 4194303, "bad property"));
        else if (arg == "--timeout-ms")
            options.timeoutMs = static_cast<int>(number(value, 1, 60000, "bad time-out"));
        else if (arg == "--retries")
            options.retries = static_cast<int>(number(value, 0, 10, "bad retry count"));
        else
            usage(("unknown option " + arg).c_str());
    }
    if (options.port == 0)
        usage("--port or --echo is required");
    return options;
}

/// Where the invoke id sits in a confirmed request or an answer without network addresses: after the BVLC
/// (4 octets), the NPDU's version and control (2) and, in a request, the APDU's type and size octets (2).
constexpr size_t REQUEST_INVOKE_ID_AT = 4 + 2 + 2;
constexpr size_t ANSWER_INVOKE_ID_AT = 4 + 2 + 1;

void setLength(std::vector<uint8_t>& frame)
{
    frame[2] = static_cast<uint8_t>(frame.size() >> 8);
    frame[3] = static_cast<uint8_t>(frame.size());
}

/// The BVLC, NPDU and APDU of a confirmed ReadProperty without array index, with invoke id 0.
std::vector<uint8_t> readPropertyRequest(const Options& options)
{
    std::vector<uint8_t> frame{0x81, 0x0A, 0, 0, // BVLC: original unicast, length below
                               0x01, 0x04,       // NPDU: version 1, expecting a reply
                               0x00, 0x05, 0,    // confirmed request, up to 1476 octets accepted, invoke id
                               0x0C};            // ReadProperty
    const uint32_t identifier = (options.objectType << 22) | options.instance;
    frame.insert(frame.end(), {0x0C, static_cast<uint8_t>(identifier >> 24), static_cast<uint8_t>(identifier >> 16),
                               static_cast<uint8_t>(identifier >> 8), static_cast<uint8_t>(identifier)});
    if (options.property < 0x100)
        frame.insert(frame.end(), {0x19, static_cast<uint8_t>(options.property)});
    else if (options.property < 0x10000)
        frame.insert(frame.end(), {0x1A, static_cast<uint8_t>(options.property >> 8),
                                   static_cast<uint8_t>(options.property)});
    else
        frame.insert(frame.end(), {0x1B, static_cast<uint8_t>(options.property >> 16),
                                   static_cast<uint8_t>(options.property >> 8), static_cast<uint8_t>(options.property)});
    setLength(frame);
    return frame;
}

/// The responder's one answer: a ReadProperty acknowledgement of Analog Value 1's Present_Value, REAL 0.0.
std::vector<uint8_t> cannedAnswer()
{
    std::vector<uint8_t> frame{0x81, 0x0A, 0, 0,            // BVLC, length below
                               0x01, 0x00,                  // NPDU: version 1, no reply expected
                               0x30, 0, 0x0C,               // Complex-ACK, invoke id, ReadProperty
                               0x0C, 0x00, 0x80, 0x00, 0x01, // Analog Value 1
                               0x19, 85,                    // Present_Value
                               0x3E, 0x44, 0, 0, 0, 0, 0x3F}; // REAL 0.0
    setLength(frame);
    return frame;
}

enum class Answer { None, Ack, Error };

/// The kind and invoke id of an answer to a confirmed request, Answer::None for anything else.
Answer classify(const uint8_t* data, size_t length, uint8_t& invokeId)
{
    if (length < 4 || data[0] != 0x81 || (data[1] != 0x0A && data[1] != 0x0B) ||
        static_cast<size_t>((data[2] << 8) | data[3]) != length)
        return Answer::None;
    size_t at = 4;
    if (length < at + 2 || data[at] != 0x01)
        return Answer::None;
    const uint8_t control = data[at + 1];
    at += 2;
    if (control & 0x80) // a network layer message
        return Answer::None;
    if (control & 0x20) // destination: network, length, address
    {
        if (length < at + 3)
            return Answer::None;
        at += 3 + data[at + 2];
    }
    if (control & 0x08) // source: network, length, address
    {
        if (length < at + 3)
            return Answer::None;
        at += 3 + data[at + 2];
    }
    if (control & 0x20) // hop count
        ++at;
    if (length < at + 2)
        return Answer::None;
    switch (data[at] >> 4)
    {
    case 3: // Complex-ACK; a segmented one cannot be ours (the request accepts no segments)
        if (data[at] & 0x08)
            return Answer::None;
        invokeId = data[at + 1];
        return Answer::Ack;
    case 5: // Error
    case 6: // Reject
    case 7: // Abort
        invokeId = data[at + 1];
        return Answer::Error;
    default:
        return Answer::None;
    }
}

/// The processor time of this process so far, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

/// A UDP socket bound to the address and port (port 0: any free one); -1 after printing why it failed.
int openSocket(const sockaddr_in& local)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        std::perror("bacnet_rp_load: socket");
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

/// Buffers and headers for receiving up to BATCH datagrams with one recvmmsg, with their senders.
/// Buffers and headers for receiving up to BATCH datagrams with one recvmmsg, with their senders. On a socket
/// with UDP_GRO set, one buffer may hold several datagrams that a peer sent with one segmented send; they are
/// handed out one by one all the same.
class ReceiveBatch
{
public:
    /// One datagram taken: its octets and its sender.
    struct Datagram
    {
        const uint8_t* data;
        size_t length;
        const sockaddr_in* from;
    };

    ReceiveBatch()
    {
        for (unsigned i = 0; i < BATCH; ++i)
            _vectors[i] = iovec{_data[i].data(), _data[i].size()};
    }

    /// Blocks until at least one datagram arrives (or the socket's receive time-out passes), then takes what
    /// else is queued; false on an error. The datagrams are in datagrams() until the next call.
    bool receive(int fd)
    {
        _datagrams.clear();
        for (unsigned i = 0; i < BATCH; ++i)
        {
            _headers[i].msg_hdr = msghdr{};
            _headers[i].msg_hdr.msg_name = &_from[i];
            _headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            _headers[i].msg_hdr.msg_iov = &_vectors[i];
            _headers[i].msg_hdr.msg_iovlen = 1;
            _headers[i].msg_hdr.msg_control = _control[i].data();
            _headers[i].msg_hdr.msg_controllen = _control[i].size();
        }
        const int taken = recvmmsg(fd, _headers.data(), BATCH, MSG_WAITFORONE, nullptr);
        if (taken < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED;
        for (int i = 0; i < taken; ++i)
        {
            size_t segment = _headers[i].msg_len;
            msghdr& header = _headers[i].msg_hdr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
            {
                if (c->cmsg_level == SOL_UDP && c->cmsg_type == UDP_GRO)
                {
                    int size = 0;
                    std::memcpy(&size, CMSG_DATA(c), sizeof(size));
                    if (size > 0)
                        segment = static_cast<size_t>(size);
                }
            }
            for (size_t at = 0; at < _headers[i].msg_len; at += segment)
                _datagrams.push_back(Datagram{_data[i].data() + at, std::min(segment, _headers[i].msg_len - at), &_from[i]});
        }
        return true;
    }

    const std::vector<Datagram>& datagrams() const { return _datagrams; }

private:
    std::array<std::array<uint8_t, 4096>, BATCH> _data{};
    std::array<std::array<char, CMSG_SPACE(sizeof(int))>, BATCH> _control{};
    std::array<sockaddr_in, BATCH> _from{};
    std::array<iovec, BATCH> _vectors{};
    std::array<mmsghdr, BATCH> _headers{};
    std::vector<Datagram> _datagrams;
};

/// Sends datagrams of one size to one address, however many calls that takes; false on an error. With UDP
/// segmentation offload one sendmsg carries up to SEGMENTS_PER_SEND of them through the network stack at once
/// (the receiver still gets one datagram each); where the kernel refuses it, from then on sendmmsg sends them
/// one header each.
class Sender
{
public:
    explicit Sender(int fd): _fd(fd) {}

    /// The datagrams are frames[0..count), each of size octets; to is null on a connected socket.
    bool send(const sockaddr_in* to, const iovec* frames, unsigned count, size_t size)
    {
        while (count > 0)
        {
            const unsigned chunk = std::min(count, _segmented ? SEGMENTS_PER_SEND : BATCH);
            const int sent = _segmented ? sendSegmented(to, frames, chunk, size) : sendEach(to, frames, chunk);
            if (sent < 0)
            {
                // A connected socket reports an earlier datagram that found no receiver; these were not sent.
                if (errno == EINTR || errno == ECONNREFUSED)
                    continue;
                if (_segmented && (errno == EINVAL || errno == EIO || errno == ENOPROTOOPT || errno == EOPNOTSUPP))
                {
                    _segmented = false;
                    continue;
                }
                std::perror("bacnet_rp_load: send");
                return false;
            }
            frames += sent;
            count -= static_cast<unsigned>(sent);
        }
        return true;
    }

private:
    static constexpr unsigned SEGMENTS_PER_SEND = 64;

    int sendSegmented(const sockaddr_in* to, const iovec* frames, unsigned count, size_t size)
    {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
        msghdr message{};
        message.msg_name = const_cast<sockaddr_in*>(to);
        message.msg_namelen = to ? sizeof(sockaddr_in) : 0;
        message.msg_iov = const_cast<iovec*>(frames);
        message.msg_iovlen = count;
        if (count > 1)
        {
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            cmsghdr* segment = CMSG_FIRSTHDR(&message);
            segment->cmsg_level = SOL_UDP;
            segment->cmsg_type = UDP_SEGMENT;
            segment->cmsg_len = CMSG_LEN(sizeof(uint16_t));
            const uint16_t segmentSize = static_cast<uint16_t>(size);
            std::memcpy(CMSG_DATA(segment), &segmentSize, sizeof(segmentSize));
        }
        return sendmsg(_fd, &message, 0) < 0 ? -1 : static_cast<int>(count);
    }

    int sendEach(const sockaddr_in* to, const iovec* frames, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
        {
            _headers[i].msg_hdr = msghdr{};
            _headers[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(to);
            _headers[i].msg_hdr.msg_namelen = to ? sizeof(sockaddr_in) : 0;
            _headers[i].msg_hdr.msg_iov = const_cast<iovec*>(&frames[i]);
            _headers[i].msg_hdr.msg_iovlen = 1;
        }
        return sendmmsg(_fd, _headers.data(), count, 0);
    }

    int _fd;
    bool _segmented = true;
    std::array<mmsghdr, BATCH> _headers{};
};

/// Answers every request that arrives on the socket, until an error; false then. Each answer goes out with a
/// send of its own when each is set, else the answers to one sender in a run with one send.
bool answer(int fd, bool each)
{
    ReceiveBatch batch;
    Sender sender(fd);
    std::array<std::vector<uint8_t>, BATCH> answers;
    answers.fill(cannedAnswer());
    const size_t answerSize = answers[0].size();
    std::array<iovec, BATCH> replies{};
    for (;;)
    {
        if (!batch.receive(fd))
        {
            std::perror("bacnet_rp_load: recvmmsg");
            return false;
        }
        // The answers go out in runs to one sender each: one send per run.
        unsigned count = 0;
        const sockaddr_in* runTo = nullptr;
        for (const ReceiveBatch::Datagram& datagram : batch.datagrams())
        {
            const uint8_t* request = datagram.data;
            // Only a confirmed request of the generator's own form (no network addresses) gets the answer.
            if (datagram.length <= REQUEST_INVOKE_ID_AT || request[0] != 0x81 || request[4] != 0x01 ||
                (request[5] & 0xA8) != 0 || (request[6] >> 4) != 0)
                continue;
            const sockaddr_in* from = datagram.from;
            if (each)
            {
                answers[0][ANSWER_INVOKE_ID_AT] = request[REQUEST_INVOKE_ID_AT];
                if (sendto(fd, answers[0].data(), answerSize, 0, reinterpret_cast<const sockaddr*>(from),
                           sizeof(*from)) < 0 && errno != EINTR && errno != ECONNREFUSED)
                    return false;
                continue;
            }
            if (count == BATCH)
            {
                if (!sender.send(runTo, replies.data(), count, answerSize))
                    return false;
                count = 0;
            }
            if (runTo && (runTo->sin_addr.s_addr != from->sin_addr.s_addr || runTo->sin_port != from->sin_port))
            {
                if (!sender.send(runTo, replies.data(), count, answerSize))
                    return false;
                count = 0;
            }
            runTo = from;
            answers[count][ANSWER_INVOKE_ID_AT] = request[REQUEST_INVOKE_ID_AT];
            replies[count] = iovec{answers[count].data(), answerSize};
            ++count;
        }
        if (count > 0 && !sender.send(runTo, replies.data(), count, answerSize))
            return false;
    }
}

int echo(const sockaddr_in& local, bool each)
{
    const int fd = openSocket(local);
    if (fd < 0)
        return 1;
    std::printf("serving\n");
    std::fflush(stdout);
    return answer(fd, each) ? 0 : 1;
}

int generate(const Options& options, sockaddr_in target)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    const int fd = openSocket(local);
    if (fd < 0)
        return 1;
    // A connected socket sends without a route look-up per datagram and takes nothing from other senders.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        std::perror("bacnet_rp_load: connect");
        close(fd);
        return 1;
    }

    // Time-outs and retries are looked at no more often than this, and the receive waits no longer.
    const long scanUs = std::clamp<long>(options.timeoutMs * 100L, 1000L, 20000L);
    const timeval receiveTimeout{0, scanUs};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof(receiveTimeout));
    // Answers that a responder sent with one segmented send arrive in one piece (the canned-answer responder
    // does; a server that sends one datagram at a time is received as before).
    const int gro = 1;
    setsockopt(fd, SOL_UDP, UDP_GRO, &gro, sizeof(gro));

    // Every request encoded once, one per invoke id.
    std::array<std::vector<uint8_t>, 256> frames;
    std::array<iovec, 256> frameVectors{};
    const std::vector<uint8_t> request = readPropertyRequest(options);
    for (unsigned id = 0; id < frames.size(); ++id)
    {
        frames[id] = request;
        frames[id][REQUEST_INVOKE_ID_AT] = static_cast<uint8_t>(id);
        frameVectors[id] = iovec{frames[id].data(), frames[id].size()};
    }
    Sender sender(fd);
    std::array<iovec, 256> sends{};
    unsigned due = 0;
    const auto queue = [&](unsigned id) { sends[due++] = frameVectors[id]; };

    std::array<Outstanding, 256> outstanding{};
    int busy = 0;
    uint8_t nextId = 0;
    Counts counts;
    std::vector<double> latenciesMs;
    latenciesMs.reserve(1 << 20);
    long started = 0;
    const auto timeout = std::chrono::milliseconds(options.timeoutMs);
    const auto scanEvery = std::chrono::microseconds(scanUs);
    const double cpuBefore = cpuSeconds();
    const Clock::time_point begin = Clock::now();
    const Clock::time_point end = begin + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(options.seconds));
    const auto finished = [&] { return counts.answered + counts.errors + counts.timedOut; };
    const auto mayStart = [&](Clock::time_point now) {
        return options.requests > 0 ? started < options.requests : now < end;
    };

    ReceiveBatch batch;
    Clock::time_point now = begin;
    Clock::time_point scanned = begin;
    for (;;)
    {
        while (busy < options.inFlight && mayStart(now))
        {
            while (outstanding[nextId].busy)
                ++nextId;
            outstanding[nextId] = Outstanding{true, now, now, 1};
            queue(nextId);
            ++busy;
            ++started;
            ++nextId;
        }
        // Resend or give up what waited too long.
        if (now - scanned >= scanEvery)
        {
            scanned = now;
            for (unsigned id = 0; id < outstanding.size(); ++id)
            {
                Outstanding& slot = outstanding[id];
                if (!slot.busy || now - slot.last < timeout)
                    continue;
                if (slot.attempts > options.retries)
                {
                    slot.busy = false;
                    --busy;
                    ++counts.timedOut;
                    continue;
                }
                queue(id);
                slot.last = now;
                ++slot.attempts;
                ++counts.retries;
            }
        }
        if (!sender.send(nullptr, sends.data(), due, request.size()))
            return 1;
        due = 0;
        if (busy == 0)
        {
            if (!mayStart(now))
                break;
            now = Clock::now();
            continue;
        }

        if (!batch.receive(fd))
        {
            std::perror("bacnet_rp_load: recvmmsg");
            return 1;
        }
        now = Clock::now();
        for (const ReceiveBatch::Datagram& datagram : batch.datagrams())
        {
            uint8_t invokeId = 0;
            const Answer answer = classify(datagram.data, datagram.length, invokeId);
            if (answer == Answer::None)
            {
                ++counts.malformed;
                continue;
            }
            Outstanding& slot = outstanding[invokeId];
            if (!slot.busy)
            {
                ++counts.unmatched;
                continue;
            }
            slot.busy = false;
            --busy;
            if (answer == Answer::Ack)
            {
                ++counts.answered;
                latenciesMs.push_back(std::chrono::duration<double, std::milli>(now - slot.first).count());
            }
            else
                ++counts.errors;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpuUsPerRequest = finished() > 0 ? 1e6 * (cpuSeconds() - cpuBefore) / static_cast<double>(finished()) : 0.0;
    close(fd);

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double rate = elapsed > 0 ? static_cast<double>(counts.answered) / elapsed : 0.0;
    const double p50 = percentile(latenciesMs, 0.50);
    const double p99 = percentile(latenciesMs, 0.99);
    if (options.json)
        std::printf("{\"in_flight\": %d, \"seconds\": %.3f, \"requests\": %ld, \"answered\": %ld, \"errors\": %ld, "
                    "\"timed_out\": %ld, \"retries\": %ld, \"unmatched\": %ld, \"malformed\": %ld, "
                    "\"round_trips_per_s\": %.1f, \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"cpu_us_per_request\": %.3f}\n",
                    options.inFlight, elapsed, finished(), counts.answered, counts.errors, counts.timedOut,
                    counts.retries, counts.unmatched, counts.malformed, rate, p50, p99, cpuUsPerRequest);
    else
        std::printf("in flight %d: %.1f round trips/s, p50 %.3f ms, p99 %.3f ms (%ld answered, %ld errors, "
                    "%ld timed out, %ld retries, %ld unmatched, %ld malformed in %.2f s; %.3f us of CPU per "
                    "request)\n",
                    options.inFlight, rate, p50, p99, counts.answered, counts.errors, counts.timedOut, counts.retries,
                    counts.unmatched, counts.malformed, elapsed, cpuUsPerRequest);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    if (inet_pton(AF_INET, options.host.c_str(), &address.sin_addr) != 1)
        usage("the host must be an IPv4 address");
    return options.echo ? echo(address, options.echoEach) : generate(options, address);
}
