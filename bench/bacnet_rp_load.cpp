// A raw UDP BACnet/IP ReadProperty load generator: keeps N confirmed ReadProperty requests in flight against one
// device, matches the answers by invoke id, resends a request that is not answered within its time-out (the same
// invoke id, as a BACnet client retries) and gives it up after the last retry. It reports the round trips per
// second, the p50 and p99 of the time from a request's first sending to its answer, and the counts of answers,
// error answers (Error, Reject, Abort), requests given up, retries and answers that matched no request.
//
//   bacnet_rp_load --port PORT [--host 127.0.0.1] [--in-flight 1] [--seconds 5 | --requests N]
//                  [--object-type 2] [--instance 1] [--property 85] [--timeout-ms 1000] [--retries 2] [--json]
//
// It builds the request itself and reads no more of an answer than its type and invoke id, so that it costs the
// machine far less than the server it measures.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string host = "127.0.0.1";
    int port = 0;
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
                         "[--retries R] [--json]\n");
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
        else if (arg == "--port")
            options.port = static_cast<int>(number(value, 1, 65535, "bad port"));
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
        usage("--port is required");
    return options;
}

/// The BVLC, NPDU and APDU of a confirmed ReadProperty without array index; the invoke id at INVOKE_ID_AT.
constexpr size_t INVOKE_ID_AT = 4 + 2 + 2;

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
    frame[2] = static_cast<uint8_t>(frame.size() >> 8);
    frame[3] = static_cast<uint8_t>(frame.size());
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

double percentile(std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(options.port));
    if (inet_pton(AF_INET, options.host.c_str(), &target.sin_addr) != 1)
        usage("the host must be an IPv4 address");

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
    {
        std::perror("bacnet_rp_load: socket");
        return 1;
    }
    std::vector<uint8_t> frame = readPropertyRequest(options);
    const auto send = [&](uint8_t invokeId) {
        frame[INVOKE_ID_AT] = invokeId;
        return sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) ==
               static_cast<ssize_t>(frame.size());
    };

    std::array<Outstanding, 256> outstanding{};
    int busy = 0;
    uint8_t nextId = 0;
    Counts counts;
    std::vector<double> latenciesMs;
    latenciesMs.reserve(1 << 16);
    long started = 0;
    const auto timeout = std::chrono::milliseconds(options.timeoutMs);
    const Clock::time_point begin = Clock::now();
    const Clock::time_point end = begin + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(options.seconds));
    const auto finished = [&] { return counts.answered + counts.errors + counts.timedOut; };
    const auto mayStart = [&](Clock::time_point now) {
        return options.requests > 0 ? started < options.requests : now < end;
    };

    uint8_t buffer[1500];
    for (;;)
    {
        Clock::time_point now = Clock::now();
        while (busy < options.inFlight && mayStart(now))
        {
            while (outstanding[nextId].busy)
                ++nextId;
            Outstanding& slot = outstanding[nextId];
            if (!send(nextId))
            {
                std::perror("bacnet_rp_load: sendto");
                return 1;
            }
            slot = Outstanding{true, now, now, 1};
            ++busy;
            ++started;
            ++nextId;
        }
        if (busy == 0)
            break;

        // Resend or give up what waited too long; wait no longer than the next deadline.
        Clock::time_point deadline = now + timeout;
        for (unsigned id = 0; id < outstanding.size(); ++id)
        {
            Outstanding& slot = outstanding[id];
            if (!slot.busy)
                continue;
            if (now - slot.last >= timeout)
            {
                if (slot.attempts > options.retries)
                {
                    slot.busy = false;
                    --busy;
                    ++counts.timedOut;
                    continue;
                }
                send(static_cast<uint8_t>(id));
                slot.last = now;
                ++slot.attempts;
                ++counts.retries;
            }
            deadline = std::min(deadline, slot.last + timeout);
        }
        if (busy == 0)
            continue;
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(waitMs)) <= 0)
            continue;
        // Everything that has arrived, without waiting again.
        for (;;)
        {
            const ssize_t length = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (length < 0)
                break;
            uint8_t invokeId = 0;
            const Answer answer = classify(buffer, static_cast<size_t>(length), invokeId);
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
            const Clock::time_point arrived = Clock::now();
            slot.busy = false;
            --busy;
            if (answer == Answer::Ack)
            {
                ++counts.answered;
                latenciesMs.push_back(std::chrono::duration<double, std::milli>(arrived - slot.first).count());
            }
            else
                ++counts.errors;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    close(fd);

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double rate = elapsed > 0 ? static_cast<double>(counts.answered) / elapsed : 0.0;
    const double p50 = percentile(latenciesMs, 0.50);
    const double p99 = percentile(latenciesMs, 0.99);
    if (options.json)
        std::printf("{\"in_flight\": %d, \"seconds\": %.3f, \"requests\": %ld, \"answered\": %ld, \"errors\": %ld, "
                    "\"timed_out\": %ld, \"retries\": %ld, \"unmatched\": %ld, \"malformed\": %ld, "
                    "\"round_trips_per_s\": %.1f, \"p50_ms\": %.3f, \"p99_ms\": %.3f}\n",
                    options.inFlight, elapsed, finished(), counts.answered, counts.errors, counts.timedOut,
                    counts.retries, counts.unmatched, counts.malformed, rate, p50, p99);
    else
        std::printf("in flight %d: %.1f round trips/s, p50 %.3f ms, p99 %.3f ms (%ld answered, %ld errors, "
                    "%ld timed out, %ld retries, %ld unmatched, %ld malformed in %.2f s)\n",
                    options.inFlight, rate, p50, p99, counts.answered, counts.errors, counts.timedOut, counts.retries,
                    counts.unmatched, counts.malformed, elapsed);
    return 0;
}
