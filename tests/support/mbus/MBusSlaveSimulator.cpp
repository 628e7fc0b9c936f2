/*
 * Plays M-Bus meters on a serial device from a thread that the constructor starts and the
 * destructor stops and joins. serve() collects octets and cuts checked frames out of them,
 * handle() records each frame and decides which meters it concerns, and answer() writes the reply;
 * for a data request answerData() first picks the telegram and telegram() builds its frame. A
 * meter is known by its index in _meters, and _next, _lastFcb, _selected and _accessNo hold its
 * state at the same index. _mutex guards that state, the fault settings and the recorded frames.
 */
#include "MBusSlaveSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ZT {
namespace Test {

namespace {

constexpr unsigned char ACK = 0xE5;

// Checksum modulo 256 over the half-open range [from, to): for 10 40 05 45 16 the octets 1 and 2
// give 0x40 + 0x05 = 0x45.
unsigned char sum(const std::string& bytes, std::size_t from, std::size_t to)
{
    unsigned total = 0;
    for (std::size_t i = from; i < to; ++i)
        total += static_cast<unsigned char>(bytes[i]);
    return static_cast<unsigned char>(total);
}

// 8-digit identification number as 4 BCD octets, least significant first.
std::string bcdId(const std::string& id)
{
    // "87654321" becomes 21 43 65 87. The digits are not checked here, so the caller must pass at
    // least 8 of them.
    std::string out;
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>(((id[2 * i] - '0') << 4) | (id[2 * i + 1] - '0'));
    return out;
}

// Packs three letters into 5 bits each, A being 1: "WTR" is 23, 20, 18 and gives 0x5E92. Needs
// three capital letters, which parseConfig() ensures.
unsigned manufacturerCode(const std::string& letters)
{
    return ((letters[0] - 64) << 10) | ((letters[1] - 64) << 5) | (letters[2] - 64);
}

// Does the meter match the 8 selection octets (line order) with their wildcards?
bool matches(const MBusMeter& meter, const std::string& mask)
{
    const std::string id = bcdId(meter.id);
    // Each nibble is compared on its own, so an F hides just one digit: 1F in the last octet
    // matches both 12 and 19.
    for (int i = 0; i < 4; ++i)
    {
        const unsigned char m = static_cast<unsigned char>(mask[i]);
        const unsigned char v = static_cast<unsigned char>(id[i]);
        if ((m & 0xF0) != 0xF0 && (m & 0xF0) != (v & 0xF0))
            return false;
        if ((m & 0x0F) != 0x0F && (m & 0x0F) != (v & 0x0F))
            return false;
    }
    const unsigned manufacturer = static_cast<unsigned char>(mask[4]) | (static_cast<unsigned char>(mask[5]) << 8);
    if (manufacturer != 0xFFFF && manufacturer != manufacturerCode(meter.manufacturer))
        return false;
    const unsigned char version = static_cast<unsigned char>(mask[6]);
    if (version != 0xFF && version != meter.version)
        return false;
    const unsigned char medium = static_cast<unsigned char>(mask[7]);
    return medium == 0xFF || medium == meter.medium;
}

} // namespace

MBusSlaveSimulator::MBusSlaveSimulator(const std::string& devicePath, std::vector<MBusMeter> meters)
    : _meters(std::move(meters)),
      _next(_meters.size(), 0),
      _lastFcb(_meters.size(), -1),
      _selected(_meters.size(), false),
      _accessNo(_meters.size(), 0)
{
    // Non-blocking, so that neither a read nor a write can hold the thread and keep it from seeing
    // _stop.
    _fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (_fd < 0)
        throw std::runtime_error("cannot open " + devicePath + ": " + std::strerror(errno));
    termios settings{};
    // Raw mode keeps the terminal driver from echoing, translating or interpreting binary octets.
    // A device without terminal settings is used as it is.
    if (tcgetattr(_fd, &settings) == 0)
    {
        cfmakeraw(&settings);
        tcsetattr(_fd, TCSANOW, &settings);
    }
    // Started last, because serve() uses the descriptor and the per-meter vectors at once.
    _thread = std::thread([this] { serve(); });
}

MBusSlaveSimulator::~MBusSlaveSimulator()
{
    _stop = true;
    // The thread must have ended before the descriptor is closed, as it polls, reads and writes it
    // without a lock.
    _thread.join();
    ::close(_fd);
}

std::vector<MBusMeter> MBusSlaveSimulator::parseConfig(const std::string& text)
{
    std::vector<MBusMeter> meters;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the text.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string primary;
        if (!(fields >> primary))
            continue;
        MBusMeter meter;
        std::string version, medium, telegram;
        try
        {
            meter.primaryAddress = primary == "-" ? -1 : std::stoi(primary);
            if (!(fields >> meter.id >> meter.manufacturer >> version >> medium))
                throw std::invalid_argument("fields missing");
            meter.version = std::stoi(version, nullptr, 16);
            meter.medium = std::stoi(medium, nullptr, 16);
            while (fields >> telegram)
                meter.telegrams.push_back(unhex(telegram));
        }
        catch (const std::exception&)
        {
            throw std::invalid_argument("meter configuration line " + std::to_string(number) + " cannot be read");
        }
        // Later code relies on these checks: bcdId() on the digits, manufacturerCode() on the
        // letters, and answerData() on at least one telegram, since it takes a remainder by their
        // number. Addresses above 250 are refused because handle() gives 253 to 255 a meaning of
        // their own. Two meters may share a primary address; they then collide when it is called.
        bool valid = meter.id.size() == 8 && meter.id.find_first_not_of("0123456789") == std::string::npos
            && meter.manufacturer.size() == 3
            && meter.manufacturer.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos
            && meter.version >= 0 && meter.version <= 0xFF && meter.medium >= 0 && meter.medium <= 0xFF
            && !meter.telegrams.empty() && meter.primaryAddress >= -1 && meter.primaryAddress <= 250;
        if (!valid)
            throw std::invalid_argument("meter configuration line " + std::to_string(number) + " is not a meter");
        meters.push_back(meter);
    }
    return meters;
}

std::vector<MBusMeter> MBusSlaveSimulator::defaultMeters()
{
    // Water meter, telegram 1: volume 12.565 m3 (8-digit BCD, VIF 0x13), flow 0.123 m3/h (16-bit, VIF 0x3B),
    // the date 2026-12-16 (type G); telegram 2: the volume of storage 1 (1.642 m3) and the fabrication number;
    // telegram 3: error flags 0 (VIF FD 17) and the time 2026-12-16 10:30 (type F).
    // Heat meters: energy in kWh (BCD), power in hW (6-digit BCD), flow and return temperature in 0.1 degC
    // (4-digit BCD); volume flow 100.0 m3/h (real) and energy in GJ (VIF FB 09).
    return parseConfig(
        "5 87654321 WTR 01 07 0C1365250100023B7B00026C503C 4C13421600000C7821436587 01FD1700046D1E0A503C\n"
        "- 12345678 HTM 02 04 0C06351200000B2D3201000A5A21040A5E1303\n"
        "- 19876543 HTM 02 04 0C0670210000053E0000C84204FB0905000000\n");
}

// Counts well-formed frames of any kind, selections and resets included. A new call replaces the
// count still left, and 0 ends the silence.
void MBusSlaveSimulator::silence(int frames)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _silent = frames;
}

void MBusSlaveSimulator::corruptNextChecksum()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _corrupt = true;
}

// Stays in force until changed and leaves the single-octet answers whole.
void MBusSlaveSimulator::cutAnswers(std::size_t octets)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _cutAfter = octets;
}

// Stays in force for later data answers. A non-empty id must have 8 digits, as bcdId() does not
// check it.
void MBusSlaveSimulator::answerAs(int address, const std::string& id)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _answerAddress = address;
    _answerId = id;
}

std::vector<std::string> MBusSlaveSimulator::frames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

// Counts all frames since construction, not since the call. The lock is released before each sleep
// so that handle() can add frames. With a limit of 0 or less it returns false without looking at
// the frames.
bool MBusSlaveSimulator::waitFrames(std::size_t count, long limitMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_frames.size() >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string MBusSlaveSimulator::hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both digit indexes within 0 to 15 for octets from 0x80 up.
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string MBusSlaveSimulator::unhex(const std::string& text)
{
    // Checked up front because std::stoi by itself would accept a sign, leading space or a 0x
    // prefix.
    if (text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::invalid_argument("not hexadecimal: " + text);
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

void MBusSlaveSimulator::serve()
{
    std::string pending;
    while (!_stop)
    {
        pollfd waitFor{_fd, POLLIN, 0};
        // The 50 ms limit bounds how long an idle line delays the look at _stop.
        if (poll(&waitFor, 1, 50) <= 0)
            continue;
        char chunk[300];
        const ssize_t got = ::read(_fd, chunk, sizeof chunk);
        if (got <= 0)
            continue;
        pending.append(chunk, static_cast<std::size_t>(got));
        // Cut whole frames off the front; an octet that starts no frame is dropped.
        for (;;)
        {
            if (pending.empty())
                break;
            const unsigned char start = static_cast<unsigned char>(pending[0]);
            std::size_t length = 0;
            if (start == 0x10)
                length = 5;
            else if (start == 0x68)
            {
                if (pending.size() < 4)
                    break;
                // The length octet counts control, address, CI and data; the other six are the
                // four of the head, the checksum and the stop octet.
                length = static_cast<unsigned char>(pending[1]) + 6u;
            }
            else
            {
                pending.erase(0, 1);
                continue;
            }
            // An incomplete frame stays in pending until later reads bring the rest.
            if (pending.size() < length)
                break;
            const std::string frame = pending.substr(0, length);
            // The minimum of 3 for a long frame guarantees the control, address and CI octets that
            // handle() reads by index.
            bool valid = static_cast<unsigned char>(frame[length - 1]) == 0x16;
            if (start == 0x10)
                valid = valid && sum(frame, 1, 3) == static_cast<unsigned char>(frame[3]);
            else
                valid = valid && frame[1] == frame[2] && static_cast<unsigned char>(frame[1]) >= 3
                    && static_cast<unsigned char>(frame[3]) == 0x68
                    && sum(frame, 4, length - 2) == static_cast<unsigned char>(frame[length - 2]);
            if (!valid)
            {
                // Only the first octet goes, so a real frame that begins inside the rejected
                // octets is still found.
                pending.erase(0, 1);
                continue;
            }
            pending.erase(0, length);
            handle(frame);
        }
    }
}

// Called with _mutex held. It loops because a non-blocking write may take only part of the octets;
// a full line is waited for in steps of 50 ms, and any other error drops the rest.
void MBusSlaveSimulator::answer(const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size() && !_stop)
    {
        const ssize_t now = ::write(_fd, bytes.data() + written, bytes.size() - written);
        if (now > 0)
            written += static_cast<std::size_t>(now);
        else if (now < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
        {
            pollfd waitFor{_fd, POLLOUT, 0};
            poll(&waitFor, 1, 50);
        }
    }
}

std::string MBusSlaveSimulator::telegram(std::size_t meter, std::size_t index, int address) const
{
    const MBusMeter& m = _meters[meter];
    std::string data = bcdId(_answerId.empty() ? m.id : _answerId);
    const unsigned manufacturer = manufacturerCode(m.manufacturer);
    data += static_cast<char>(manufacturer & 0xFF);
    data += static_cast<char>(manufacturer >> 8);
    data += static_cast<char>(m.version);
    data += static_cast<char>(m.medium);
    data += static_cast<char>(_accessNo[meter]);
    data += static_cast<char>(m.status);
    data += std::string(2, '\0');
    data += m.telegrams[index];
    // The added octet is part of the data, so it must come before the length and checksum are
    // worked out.
    if (index + 1 < m.telegrams.size())
        data += '\x1F';
    std::string frame = "\x68";
    // With 14 record octets and 0x1F appended, data has 12 + 14 + 1 = 27 octets, so the length is
    // 30 and the whole frame 36.
    frame += static_cast<char>(data.size() + 3);
    frame += static_cast<char>(data.size() + 3);
    frame += '\x68';
    frame += static_cast<char>(0x08);
    frame += static_cast<char>(address);
    frame += static_cast<char>(0x72);
    frame += data;
    frame += static_cast<char>(sum(frame, 4, frame.size()));
    frame += '\x16';
    return frame;
}

void MBusSlaveSimulator::answerData(std::size_t meter, int control, int address)
{
    // FCV set: a toggled FCB asks for the next telegram, the same FCB again for a repetition of the last.
    if (control & 0x10)
    {
        const int fcb = (control & 0x20) ? 1 : 0;
        // After a reset _lastFcb is -1, so the first request does not advance. With three
        // telegrams, controls 7B, 5B, 5B, 7B, 5B send telegrams 0, 1, 1, 2, 0.
        if (_lastFcb[meter] >= 0 && fcb != _lastFcb[meter])
            _next[meter] = (_next[meter] + 1) % _meters[meter].telegrams.size();
        _lastFcb[meter] = fcb;
    }
    ++_accessNo[meter];
    std::string frame = telegram(meter, _next[meter], _answerAddress >= 0 ? _answerAddress : address);
    if (_corrupt)
    {
        // Done before the cut, while the checksum is still the last octet but one. XOR with a
        // nonzero value is sure to change it.
        frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 0x55);
        _corrupt = false;
    }
    if (_cutAfter > 0 && _cutAfter < frame.size())
        frame.resize(_cutAfter);
    answer(frame);
}

void MBusSlaveSimulator::handle(const std::string& frame)
{
    // Held until the answer is written, so a caller that sees a frame through frames() or
    // waitFrames() knows its answer has already been dealt with.
    std::lock_guard<std::mutex> lock(_mutex);
    _frames.push_back(frame);
    // A silenced frame is recorded but changes no meter: no reset, no selection, no step to the
    // next telegram.
    if (_silent > 0)
    {
        --_silent;
        return;
    }
    const bool isShort = frame[0] == 0x10;
    const int control = static_cast<unsigned char>(frame[isShort ? 1 : 4]);
    const int address = static_cast<unsigned char>(frame[isShort ? 2 : 5]);
    const int ci = isShort ? -1 : static_cast<unsigned char>(frame[6]);

    // The meters this frame is for.
    std::vector<std::size_t> addressed;
    // A meter with primary address -1 is reached only through 253 when selected, or through 254
    // and 255.
    for (std::size_t i = 0; i < _meters.size(); ++i)
        if ((address == 253 && _selected[i]) || address == 254 || address == 255
            || (address < 251 && _meters[i].primaryAddress == address))
            addressed.push_back(i);

    if (!isShort && control == 0x53 && address == 253 && ci == 0x52 && frame.size() == 8 + 9)
    {
        const std::string mask = frame.substr(7, 8);
        std::size_t matching = 0;
        for (std::size_t i = 0; i < _meters.size(); ++i)
        {
            // Overwrites every meter's flag, so a new selection also drops the earlier one. When
            // several match, all stay selected and collide again on a request to 253.
            _selected[i] = matches(_meters[i], mask);
            matching += _selected[i] ? 1 : 0;
        }
        if (matching == 1)
            answer(std::string(1, static_cast<char>(ACK)));
        else if (matching > 1)
            answer(std::string(1, static_cast<char>(0xA5)));   // E5 with a bit lost in the collision
        return;
    }
    if (isShort && control == 0x40)
    {
        for (std::size_t i : addressed)
        {
            _next[i] = 0;
            _lastFcb[i] = -1;
            // The addressed list was built before this, so the deselected meter still
            // acknowledges.
            if (address == 253)
                _selected[i] = false;
        }
        if (address != 255 && addressed.size() == 1)
            answer(std::string(1, static_cast<char>(ACK)));
        else if (address != 255 && addressed.size() > 1)
            answer(std::string(1, static_cast<char>(0xA5)));
        return;
    }
    // The mask 0xCF ignores the two frame-count bits: 5B and 7B both give 4B, 53 and 73 both give
    // 43.
    const bool requestsData = (isShort && (control & 0xCF) == 0x4B) || (!isShort && (control & 0xCF) == 0x43 && ci == 0xB1);
    if (!requestsData || address == 255 || addressed.empty())
        return;
    // Colliding meters keep their telegram position, frame-count bit and access number, because
    // answerData() is not reached.
    if (addressed.size() > 1)
    {
        answer(std::string(1, static_cast<char>(0xA5)));
        return;
    }
    answerData(addressed[0], control, address);
}

} // namespace Test
} // namespace ZT
