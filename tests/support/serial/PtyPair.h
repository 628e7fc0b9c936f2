#pragma once

#include "TestSupport.h"

#include <Poco/Process.h>

#include <memory>
#include <string>

namespace ZT {
namespace Test {

/// Two pseudo-terminals joined by socat: what one side writes, the other reads, as over a null-modem
/// cable between two serial ports. Both sides are raw and do not echo. socat runs while the object
/// lives; a test opens one side as the device under test and plays the far device on the other.
class PtyPair
{
public:
    /// Starts socat and waits (at most about five seconds) until both devices exist; throws
    /// std::runtime_error when they do not.
    PtyPair();

    /// Stops socat.
    ~PtyPair();

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    /// The device paths (/dev/pts/N) of the two sides.
    const std::string& near() const { return _near; }
    const std::string& far() const { return _far; }

private:
    TempDir _links;
    std::unique_ptr<Poco::ProcessHandle> _process;
    std::string _near;
    std::string _far;
};

/// The far device: a raw, non-blocking descriptor on one side of a pair, opened without the
/// serial functions under test, that writes and reads bytes with bounded waits.
class FarDevice
{
public:
    explicit FarDevice(const std::string& path);
    ~FarDevice();

    FarDevice(const FarDevice&) = delete;
    FarDevice& operator=(const FarDevice&) = delete;

    /// Writes the bytes (all of them; throws std::runtime_error when that fails).
    void send(const std::string& bytes) const;

    /// Reads what arrives within limitMs, ending early once count bytes came.
    std::string receive(std::size_t count, long limitMs = 2000) const;

private:
    int _fd;
};

} // namespace Test
} // namespace ZT
