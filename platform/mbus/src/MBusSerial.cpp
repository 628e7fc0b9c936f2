//
// MBusSerial.cpp
//
// The master on a serial terminal: 8E1 framing, the answer time of EN 13757-2 (a slave answers within 330 bit
// times plus 50 ms), frame send and receive, SND_NKE and the selection of slaves by secondary address.
//

#include <mbus/mbus.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

thread_local char lastError[256] = "";

void setError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(lastError, sizeof lastError, format, args);
    va_end(args);
}

speed_t speedOf(long baudrate)
{
    switch (baudrate)
    {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return 0;
    }
}

// The time a slave has to begin its answer, and the longest pause within one: 330 bit times plus 50 ms, with
// 150 ms more for the level converters and USB adapters between the master and the line.
int answerTimeMs(const mbus_handle* handle)
{
    const long baudrate = handle->baudrate > 0 ? handle->baudrate : MBUS_DEFAULT_BAUDRATE;
    return static_cast<int>(330 * 1000 / baudrate) + 50 + 150;
}

// Twice the time that octets take on the line (11 bits each: start, 8 data, parity, stop): the most a frame may
// take once begun, and the most a purge waits for a line that does not fall quiet.
long long transferLimitMs(const mbus_handle* handle, std::size_t octets)
{
    const long baudrate = handle->baudrate > 0 ? handle->baudrate : MBUS_DEFAULT_BAUDRATE;
    return 2 * static_cast<long long>(octets) * 11 * 1000 / baudrate;
}

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads at most size octets that arrive before the deadline: the number read, 0 at the deadline, -1 on error.
int readUntil(int fd, unsigned char* data, std::size_t size, long long deadline)
{
    for (;;)
    {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return 0;
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, static_cast<int>(left));
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            setError("poll: %s", std::strerror(errno));
            return -1;
        }
        if (ready == 0)
            return 0;
        const ssize_t got = read(fd, data, size);
        if (got > 0)
            return static_cast<int>(got);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        setError(got == 0 ? "read: end of file" : "read: %s", std::strerror(errno));
        return -1;
    }
}

// The device path comes from configuration: only a serial terminal is opened, that is a path below /dev that
// resolves to /dev/tty<name> (not the controlling terminal, not a virtual console /dev/tty<N>) or to a
// pseudo-terminal /dev/pts/<N>. Opening any other file or device read-write is never what a line wants.
bool serialTerminalPath(const char* device, std::string& resolved)
{
    if (std::strncmp(device, "/dev/", 5) != 0)
        return false;
    char real[PATH_MAX];
    if (!realpath(device, real))
        return false;
    const std::string path(real);
    if (path.compare(0, 5, "/dev/") != 0)
        return false;
    const std::string name = path.substr(5);
    const bool pseudo = name.compare(0, 4, "pts/") == 0 && name.size() > 4
        && name.find_first_not_of("0123456789", 4) == std::string::npos;
    const bool terminal = name.size() > 3 && name.compare(0, 3, "tty") == 0 && name.find('/') == std::string::npos
        && !(name[3] >= '0' && name[3] <= '9');
    if (!pseudo && !terminal)
        return false;
    resolved = path;
    return true;
}

int applyTerminalSettings(mbus_handle* handle)
{
    termios settings{};
    if (tcgetattr(handle->fd, &settings) != 0)
    {
        setError("%s: %s", handle->device, std::strerror(errno));
        return -1;
    }
    cfmakeraw(&settings);
    settings.c_cflag |= CS8 | CREAD | CLOCAL | PARENB;
    settings.c_cflag &= ~(PARODD | CSTOPB);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(handle->baudrate);
    if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0)
    {
        setError("%s: %s", handle->device, std::strerror(errno));
        return -1;
    }
    int applied = tcsetattr(handle->fd, TCSANOW, &settings);
    if (applied != 0 && errno == EINVAL)
    {
        // A pseudo-terminal has no parity: it refuses the request when nothing else changes, and drops
        // the bit silently when the speed changes too. Then the line runs without parity.
        settings.c_cflag &= ~PARENB;
        applied = tcsetattr(handle->fd, TCSANOW, &settings);
    }
    if (applied != 0)
    {
        setError("%s: %s", handle->device, std::strerror(errno));
        return -1;
    }
    termios taken{};
    if (tcgetattr(handle->fd, &taken) != 0)
    {
        setError("%s: %s", handle->device, std::strerror(errno));
        return -1;
    }
    handle->even_parity = (taken.c_cflag & PARENB) != 0 ? 1 : 0;
    return 0;
}

// The octets of a selection mask in the order of the line: identification number (BCD, least significant octet
// first, F nibbles as wildcards), manufacturer (least significant first), version, medium.
bool maskOctets(const char* mask, unsigned char* octets)
{
    if (!mbus_is_secondary_address(mask))
        return false;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        char pair[3] = {mask[2 * i], mask[2 * i + 1], 0};
        bytes[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    }
    for (int i = 0; i < 4; ++i)
        octets[i] = bytes[3 - i];
    octets[4] = bytes[5];
    octets[5] = bytes[4];
    octets[6] = bytes[6];
    octets[7] = bytes[7];
    return true;
}

} // namespace

mbus_handle* mbus_context_serial(const char* device)
{
    if (!device || !*device)
    {
        setError("no serial device given");
        return nullptr;
    }
    mbus_handle* handle = new (std::nothrow) mbus_handle;
    if (!handle)
    {
        setError("out of memory");
        return nullptr;
    }
    handle->device = strdup(device);
    if (!handle->device)
    {
        delete handle;
        setError("out of memory");
        return nullptr;
    }
    handle->fd = -1;
    handle->baudrate = MBUS_DEFAULT_BAUDRATE;
    handle->even_parity = 1;
    handle->max_data_retry = MBUS_DEFAULT_DATA_RETRY;
    handle->scan_progress = nullptr;
    handle->found_event = nullptr;
    return handle;
}

void mbus_context_free(mbus_handle* handle)
{
    if (!handle)
        return;
    if (handle->fd >= 0)
        mbus_disconnect(handle);
    std::free(handle->device);
    delete handle;
}

int mbus_connect(mbus_handle* handle)
{
    if (!handle)
    {
        setError("no handle");
        return -1;
    }
    if (handle->fd >= 0)
        return 0;
    std::string path;
    if (!serialTerminalPath(handle->device, path))
    {
        setError("%s: not a serial terminal", handle->device);
        return -1;
    }
    handle->fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle->fd < 0)
    {
        setError("%s: %s", handle->device, std::strerror(errno));
        return -1;
    }
    if (applyTerminalSettings(handle) != 0)
    {
        close(handle->fd);
        handle->fd = -1;
        return -1;
    }
    tcflush(handle->fd, TCIOFLUSH);
    return 0;
}

int mbus_disconnect(mbus_handle* handle)
{
    if (!handle || handle->fd < 0)
    {
        setError("not connected");
        return -1;
    }
    close(handle->fd);
    handle->fd = -1;
    return 0;
}

int mbus_serial_set_baudrate(mbus_handle* handle, long baudrate)
{
    if (!handle || speedOf(baudrate) == 0)
    {
        setError("invalid baud rate %ld", baudrate);
        return -1;
    }
    const long before = handle->baudrate;
    handle->baudrate = baudrate;
    if (handle->fd >= 0 && applyTerminalSettings(handle) != 0)
    {
        handle->baudrate = before;
        return -1;
    }
    return 0;
}

const char* mbus_error_str()
{
    return lastError;
}

int mbus_is_primary_address(int value)
{
    return value >= 0 && value <= 0xFF ? 1 : 0;
}

int mbus_is_secondary_address(const char* text)
{
    if (!text)
        return 0;
    std::size_t length = 0;
    for (; text[length]; ++length)
    {
        const char c = text[length];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex || length >= 16)
            return 0;
    }
    return length == 16 ? 1 : 0;
}

int mbus_send_frame(mbus_handle* handle, mbus_frame* frame)
{
    if (!handle || handle->fd < 0)
    {
        setError("not connected");
        return -1;
    }
    unsigned char octets[MBUS_FRAME_MAX_SIZE];
    const int length = mbus_frame_pack(frame, octets, sizeof octets);
    if (length < 0)
    {
        setError("frame cannot be sent");
        return -1;
    }
    int written = 0;
    while (written < length)
    {
        const ssize_t now = write(handle->fd, octets + written, static_cast<std::size_t>(length - written));
        if (now < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
            {
                pollfd waitFor{handle->fd, POLLOUT, 0};
                if (poll(&waitFor, 1, answerTimeMs(handle)) <= 0)
                {
                    setError("%s: write blocked", handle->device);
                    return -1;
                }
                continue;
            }
            setError("%s: %s", handle->device, std::strerror(errno));
            return -1;
        }
        written += static_cast<int>(now);
    }
    return 0;
}

int mbus_recv_frame(mbus_handle* handle, mbus_frame* frame)
{
    if (!handle || handle->fd < 0 || !frame)
    {
        setError("not connected");
        return MBUS_RECV_RESULT_ERROR;
    }
    unsigned char octets[MBUS_FRAME_MAX_SIZE];
    std::size_t have = 0;
    std::size_t want = 1;
    long long deadline = nowMs() + answerTimeMs(handle);
    long long firstOctetMs = 0;
    for (;;)
    {
        // Read only what the frame still lacks, so that a following frame stays on the line.
        const int got = readUntil(handle->fd, octets + have, want, deadline);
        if (got < 0)
            return MBUS_RECV_RESULT_ERROR;
        if (got == 0)
        {
            setError(have == 0 ? "no answer" : "answer ended within a frame");
            return MBUS_RECV_RESULT_TIMEOUT;
        }
        if (have == 0)
            firstOctetMs = nowMs();
        have += static_cast<std::size_t>(got);
        mbus_frame* next = frame->next;
        const int missing = mbus_parse(frame, octets, have);
        frame->next = next;
        if (missing == 0)
            return MBUS_RECV_RESULT_OK;
        if (missing < 0)
        {
            setError("invalid frame");
            return MBUS_RECV_RESULT_INVALID;
        }
        want = static_cast<std::size_t>(missing);
        // A begun frame may take the time of the octets it is known to hold so far, and pause no longer than a
        // slave may before its answer: a frame cut off is given up once the line stays quiet that long after its
        // last octet, not only once a whole frame of its length would have been in.
        deadline = std::min(nowMs() + answerTimeMs(handle),
            firstOctetMs + answerTimeMs(handle) + transferLimitMs(handle, have + want));
    }
}

int mbus_purge_frames(mbus_handle* handle)
{
    if (!handle || handle->fd < 0)
    {
        setError("not connected");
        return -1;
    }
    // A line that never falls quiet (noise, a babbling slave) ends the purge after a few frames' time.
    const long long end = nowMs() + answerTimeMs(handle) + transferLimitMs(handle, 2 * MBUS_FRAME_MAX_SIZE);
    int dropped = 0;
    unsigned char octets[64];
    for (;;)
    {
        const long long quietUntil = nowMs() + answerTimeMs(handle);
        const int got = readUntil(handle->fd, octets, sizeof octets, quietUntil < end ? quietUntil : end);
        if (got <= 0)
            return dropped;
        dropped = 1;
    }
}

int mbus_send_ping_frame(mbus_handle* handle, int address, char purge_response)
{
    mbus_frame* frame = mbus_frame_new(MBUS_FRAME_TYPE_SHORT);
    if (!frame)
    {
        setError("out of memory");
        return -1;
    }
    frame->control = MBUS_CONTROL_MASK_SND_NKE;
    frame->address = static_cast<unsigned char>(address);
    const int sent = mbus_send_frame(handle, frame);
    mbus_frame_free(frame);
    if (sent != 0)
        return -1;
    if (purge_response)
        mbus_purge_frames(handle);
    return 0;
}

int mbus_select_secondary_address(mbus_handle* handle, const char* mask)
{
    mbus_frame* frame = mbus_frame_new(MBUS_FRAME_TYPE_LONG);
    if (!frame)
    {
        setError("out of memory");
        return MBUS_PROBE_ERROR;
    }
    if (!maskOctets(mask, frame->data))
    {
        mbus_frame_free(frame);
        setError("invalid secondary address mask");
        return MBUS_PROBE_ERROR;
    }
    frame->data_size = 8;
    frame->control = MBUS_CONTROL_MASK_SND_UD;
    frame->address = MBUS_ADDRESS_NETWORK_LAYER;
    frame->control_information = MBUS_CONTROL_INFO_SELECT_SLAVE;
    const int sent = mbus_send_frame(handle, frame);
    if (sent != 0)
    {
        mbus_frame_free(frame);
        return MBUS_PROBE_ERROR;
    }
    const int received = mbus_recv_frame(handle, frame);
    const int type = frame->type;
    mbus_frame_free(frame);
    switch (received)
    {
    case MBUS_RECV_RESULT_TIMEOUT:
        return MBUS_PROBE_NOTHING;
    case MBUS_RECV_RESULT_INVALID:
        // Several slaves answering at once garble each other's acknowledgement.
        mbus_purge_frames(handle);
        return MBUS_PROBE_COLLISION;
    case MBUS_RECV_RESULT_OK:
        if (type == MBUS_FRAME_TYPE_ACK)
            return MBUS_PROBE_SINGLE;
        mbus_purge_frames(handle);
        return MBUS_PROBE_COLLISION;
    default:
        return MBUS_PROBE_ERROR;
    }
}

int mbus_probe_secondary_address(mbus_handle* handle, const char* mask, char* matching_addr)
{
    if (!handle || !matching_addr)
    {
        setError("no handle");
        return MBUS_PROBE_ERROR;
    }
    if (handle->scan_progress)
        handle->scan_progress(handle, mask);
    const int selected = mbus_select_secondary_address(handle, mask);
    if (selected != MBUS_PROBE_SINGLE)
        return selected;

    mbus_frame* request = mbus_frame_new(MBUS_FRAME_TYPE_SHORT);
    mbus_frame* reply = mbus_frame_new(MBUS_FRAME_TYPE_ANY);
    int result = MBUS_PROBE_ERROR;
    if (request && reply)
    {
        request->control = MBUS_CONTROL_MASK_REQ_UD2;
        request->address = MBUS_ADDRESS_NETWORK_LAYER;
        mbus_frame_data data{};
        if (mbus_send_frame(handle, request) == 0 && mbus_recv_frame(handle, reply) == MBUS_RECV_RESULT_OK
            && mbus_frame_data_parse(reply, &data) == 0)
        {
            mbus_data_record_free(data.data_var.record);
            if (data.type == MBUS_DATA_TYPE_VARIABLE)
            {
                mbus_data_variable_secondary_address(&data.data_var.header, matching_addr);
                if (handle->found_event)
                    handle->found_event(handle, reply);
                result = MBUS_PROBE_SINGLE;
            }
            else
                setError("the selected slave answered without a variable data structure");
        }
    }
    else
        setError("out of memory");
    mbus_frame_free(request);
    mbus_frame_free(reply);
    return result;
}
