#pragma once

// A real OWFS server (Debian's owserver) with simulated 1-Wire devices on a free loopback port, and
// ow-shell's owread as an independent client of it.

#include "TestSupport.h"

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/String.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZT {
namespace Test {

/// owserver --tester: devices of the listed families with fixed ids (family 28 is 28.000028D70100,
/// 10 is 10.000010EF0000, 05 is 05.000005FA0200) and fixed readings. Writes to read-only files fail,
/// and "alias" keeps what is written to it.
class OwServer
{
public:
    explicit OwServer(const std::string& families = "10,28,05")
    {
        for (int attempt = 0; attempt < 3 && !_pHandle; ++attempt)
        {
            const int port = reservedPort();
            Poco::Process::Args args{"--tester=" + families, "-p", "127.0.0.1:" + std::to_string(port), "--foreground", "--error_level=0"};
            std::unique_ptr<Poco::ProcessHandle> pHandle(new Poco::ProcessHandle(Poco::Process::launch("owserver", args)));
            if (waitListening(port))
            {
                _pHandle = std::move(pHandle);
                _address = "127.0.0.1:" + std::to_string(port);
            }
            else
            {
                Poco::Process::kill(*pHandle);
                pHandle->wait();
            }
        }
        if (!_pHandle)
            throw std::runtime_error("owserver did not start");
    }

    ~OwServer()
    {
        Poco::Process::kill(*_pHandle);
        _pHandle->wait();
    }

    OwServer(const OwServer&) = delete;
    OwServer& operator=(const OwServer&) = delete;

    /// The server's address as the bus's "port" setting names it.
    const std::string& address() const { return _address; }

    /// What owread prints for the path, white space around it removed.
    std::string owread(const std::string& path) const
    {
        Poco::Pipe out;
        Poco::ProcessHandle handle(Poco::Process::launch("owread", {"-s", _address, path}, nullptr, &out, nullptr));
        Poco::PipeInputStream stream(out);
        std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        handle.wait();
        return Poco::trim(text);
    }

private:
    static bool waitListening(int port)
    {
        for (int i = 0; i < 100; ++i)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (connected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<Poco::ProcessHandle> _pHandle;
    std::string _address;
};

} // namespace Test
} // namespace ZT
