#pragma once

// Raising edges on a sysfs-shaped GPIO tree (FakeGpioTree) for the GPIO bus tests.
//
// On a regular file, and on a pipe, poll() never reports POLLPRI: their poll answers only POLLIN
// and POLLOUT, so a tree of plain files shows no edge at all (which is what the tests of quiet pins
// rely on). What sysfs does on an edge, urgent data on the value descriptor that reading the file
// acknowledges, is what TCP urgent data does on a socket with SO_OOBINLINE: poll() reports POLLPRI
// until the urgent byte has been read. EdgeLine puts such a socket in place of a kept value
// descriptor (dup2, so the waiting code keeps its descriptor number) and raises an edge by sending
// one urgent byte.

#include "FakeGpioTree.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace ZT {
namespace Test {

/// The descriptor of this process that has the file open, -1 when none has.
inline int openDescriptorOf(const std::string& path)
{
    DIR* pDir = ::opendir("/proc/self/fd");
    if (!pDir)
        return -1;
    int found = -1;
    while (dirent* pEntry = ::readdir(pDir))
    {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + pEntry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path)
        {
            found = std::stoi(pEntry->d_name);
            break;
        }
    }
    ::closedir(pDir);
    return found;
}

/// A loopback TCP connection whose receiving end replaces a value descriptor.
class EdgeLine
{
public:
    EdgeLine()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        _sender = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_sender < 0 || ::connect(_sender, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            throw std::runtime_error("cannot connect on loopback");
        _receiver = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        const int on = 1;
        // Non-blocking like the value file that it stands in for.
        if (_receiver < 0 || ::setsockopt(_receiver, SOL_SOCKET, SO_OOBINLINE, &on, sizeof(on)) != 0
            || ::fcntl(_receiver, F_SETFL, O_NONBLOCK) != 0)
            throw std::runtime_error("cannot accept on loopback");
    }

    ~EdgeLine()
    {
        ::close(_sender);
        ::close(_receiver);
    }

    EdgeLine(const EdgeLine&) = delete;
    EdgeLine& operator=(const EdgeLine&) = delete;

    /// Puts the line's receiving end in place of the descriptor.
    void attach(int valueDescriptor) const
    {
        if (valueDescriptor < 0 || ::dup2(_receiver, valueDescriptor) < 0)
            throw std::runtime_error("no value descriptor to attach to");
    }

    /// One edge: an urgent byte.
    void fire() const
    {
        const char edge = '1';
        if (::send(_sender, &edge, 1, MSG_OOB) != 1)
            throw std::runtime_error("cannot send an edge");
    }

private:
    int _sender = -1;
    int _receiver = -1;
};

} // namespace Test
} // namespace ZT
