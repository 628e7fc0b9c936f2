/*
 * Runs socat to join two pseudo-terminals and lets a test play the remote end of the line. A
 * FarDevice opens one of the paths a PtyPair resolved, so the pair has to be built first and
 * outlive the device for bytes to keep crossing. Sending and receiving both measure themselves
 * against a clock, so a stalled peer ends in an exception or a short result.
 */
#include "PtyPair.h"

#include <Poco/Clock.h>
#include <Poco/Thread.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ZT {
namespace Test {

PtyPair::PtyPair()
{
    // socat names each device by a link in a directory of our own; the links resolve to /dev/pts/N.
    const std::string nearLink = _links.file("near");
    const std::string farLink = _links.file("far");
    const std::vector<std::string> args = {"pty,raw,echo=0,link=" + nearLink, "pty,raw,echo=0,link=" + farLink};
    _process = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch("socat", args));

    const Poco::Clock started;
    char nearPath[PATH_MAX];
    char farPath[PATH_MAX];
    while (started.elapsed() < 5000000)
    {
        // realpath fails until the link and its target both exist, so two successes mean both
        // sides are ready.
        if (::realpath(nearLink.c_str(), nearPath) != nullptr && ::realpath(farLink.c_str(), farPath) != nullptr)
        {
            _near = nearPath;
            _far = farPath;
            return;
        }
        Poco::Thread::sleep(10);
    }
    // A throwing constructor never reaches the destructor, so the child is ended and reaped here.
    Poco::Process::kill(*_process);
    _process->wait();
    throw std::runtime_error("socat did not make two pseudo-terminals");
}

PtyPair::~PtyPair()
{
    Poco::Process::requestTermination(_process->id());
    _process->wait();
}

FarDevice::FarDevice(const std::string& path)
    : _fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK))
{
    if (_fd < 0)
        throw std::runtime_error("cannot open " + path);
    struct termios raw;
    ::tcgetattr(_fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(_fd, TCSANOW, &raw);
}

FarDevice::~FarDevice()
{
    ::close(_fd);
}

void FarDevice::send(const std::string& bytes) const
{
    std::size_t done = 0;
    const Poco::Clock started;
    while (done < bytes.size())
    {
        // May take only part of the bytes; a full buffer gives EAGAIN and a retry until five
        // seconds after the start.
        const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if ((n < 0 && errno != EAGAIN) || started.elapsed() > 5000000)
            throw std::runtime_error("cannot write to the far device");
        else
            Poco::Thread::sleep(1);
    }
}

std::string FarDevice::receive(std::size_t count, long limitMs) const
{
    std::string bytes;
    const Poco::Clock started;
    while (bytes.size() < count)
    {
        // elapsed() counts microseconds: with limitMs 2000 and 1500300 elapsed, 500 ms are left.
        const long left = limitMs - static_cast<long>(started.elapsed() / 1000);
        if (left <= 0)
            break;
        struct pollfd waiting = {_fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[256];
        // Reads up to 256 bytes whatever count says, so asking for 4 with 10 waiting can return
        // 10.
        const ssize_t n = ::read(_fd, chunk, sizeof(chunk));
        if (n > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace Test
} // namespace ZT
