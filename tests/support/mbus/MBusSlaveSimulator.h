#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace Test {

/// One meter on the simulated line: its primary address, its secondary address (identification number,
/// manufacturer letters, version, medium) and the record part of each telegram of its answer (the octets
/// after the 12-octet header of a variable data structure, DIF first). Every telegram but the last is sent
/// with a 0x1F DIF at its end (more records follow); the meter goes to the next telegram when a request
/// toggles the frame-count bit and repeats the last one when it does not.
struct MBusMeter
{
    int primaryAddress = -1;        ///< 1-250, or -1 for a meter reached only by secondary address.
    std::string id;                 ///< 8 decimal digits.
    std::string manufacturer;       ///< 3 letters A-Z.
    int version = 0;
    int medium = 0;
    int status = 0;
    std::vector<std::string> telegrams;   ///< Record octets of each telegram (binary).
};

/// M-Bus slaves on the far side of a serial line (one side of a PtyPair), written from EN 13757-2/-3 and
/// independent of the controller's own M-Bus code. They answer
///   - SND_NKE (10 40 A CS 16) with E5 at their primary address; at 253 the selected meter answers and is
///     deselected; at 255 every meter resets without an answer;
///   - REQ_UD2 (10 7B/5B A CS 16) and the control frame with CI 0xB1 (68 03 03 68 53/73 A B1 CS 16) with a
///     RSP_UD long frame, CI 0x72, at their primary address or, when selected, at 253, following the
///     frame-count bit;
///   - the selection SND_UD CI 0x52 to 253 with 8 mask octets (F nibbles and FFFF/FF wildcards) with E5 when
///     one meter matches, nothing when none does, and a garbled octet when several do (as colliding answers
///     on a real line).
/// Frames with a wrong checksum are ignored. Runs a thread of its own from construction to destruction; every
/// member is safe from any thread.
class MBusSlaveSimulator
{
public:
    MBusSlaveSimulator(const std::string& devicePath, std::vector<MBusMeter> meters);
    ~MBusSlaveSimulator();

    MBusSlaveSimulator(const MBusSlaveSimulator&) = delete;
    MBusSlaveSimulator& operator=(const MBusSlaveSimulator&) = delete;

    /// Meters from a configuration text, one per line ('#' starts a comment):
    ///     <primary address or -> <8-digit id> <manufacturer> <version> <medium> <telegram hex> [<telegram hex> ...]
    /// version and medium in hexadecimal, each telegram's record octets in hexadecimal. Throws
    /// std::invalid_argument with the line number for a line it cannot read.
    static std::vector<MBusMeter> parseConfig(const std::string& text);

    /// Three meters for trying things by hand and for the tests: a water meter (id 87654321) at primary address
    /// 5 with three telegrams, and two heat meters (ids 12345678 and 19876543, no primary address) whose
    /// secondary addresses collide under the mask 1FFFFFFFFFFFFFFF and part one digit deeper.
    static std::vector<MBusMeter> defaultMeters();

    void silence(int frames);                 ///< Leave the next requests unanswered.
    void corruptNextChecksum();               ///< The next answer has a wrong checksum.
    void cutAnswers(std::size_t octets);      ///< Data answers end after their first octets (0: whole).
    /// Data answers come as another meter's, checksum and all: with the A field address (-1: the request's) and the
    /// identification number id in their header (empty: the meter's own).
    void answerAs(int address, const std::string& id = std::string());

    std::vector<std::string> frames() const;  ///< Every well-formed frame received, in order.
    bool waitFrames(std::size_t count, long limitMs) const;   ///< Waits (bounded) until count frames came.

    static std::string hex(const std::string& bytes);
    static std::string unhex(const std::string& text);        ///< Throws std::invalid_argument.

private:
    struct State;
    void serve();
    void handle(const std::string& frame);
    void answer(const std::string& bytes);
    std::string telegram(std::size_t meter, std::size_t index, int address) const;
    void answerData(std::size_t meter, int control, int address);

    int _fd;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::vector<MBusMeter> _meters;
    std::vector<std::size_t> _next;      // Telegram each meter sends next.
    std::vector<int> _lastFcb;           // Frame-count bit of each meter's last request, -1 after a reset.
    std::vector<bool> _selected;
    std::vector<int> _accessNo;
    int _silent = 0;
    bool _corrupt = false;
    std::size_t _cutAfter = 0;
    int _answerAddress = -1;
    std::string _answerId;
    std::vector<std::string> _frames;
    std::thread _thread;
};

} // namespace Test
} // namespace ZT
