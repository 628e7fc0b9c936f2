#pragma once
// The sensor gateway played by socat: it connects to the sensor socket, writes what a gateway would,
// and closes.

#include "TestSupport.h"

#include <Poco/Process.h>
#include <Poco/Thread.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

namespace ZT {
namespace Test {

/// Waits (at most limitMs) for the process to end; kills it and answers false when it does not.
inline bool reap(const Poco::ProcessHandle& process, long limitMs)
{
    const pid_t pid = process.id();
    for (long waited = 0; waited < limitMs; waited += 50)
    {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        Poco::Thread::sleep(50);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

/// Writes the bytes to the socket at socketPath from a socat process (the bytes go through a file named
/// name in dir); false when socat did not finish within five seconds.
inline bool sendFromGateway(const TempDir& dir, const std::string& name, const std::string& socketPath, const std::string& bytes)
{
    const std::string data = dir.write(name, bytes);
    return reap(Poco::Process::launch("socat", {"-u", "-t", "2", "OPEN:" + data, "UNIX-CONNECT:" + socketPath}), 5000);
}

} // namespace Test
} // namespace ZT
