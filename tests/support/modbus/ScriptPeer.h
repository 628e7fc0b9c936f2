#pragma once

// A Python script of the test support run with the system's Python and driven through its standard input: one
// command per line, one line of answer each, its first line of output telling where it listens.

#include "TestSupport.h"

#include <Poco/Clock.h>
#include <Poco/Pipe.h>
#include <Poco/Process.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace ZT {
namespace Test {

class ScriptPeer
{
public:
    /// Starts the script (a path below the source tree) with the arguments; what is the name it goes by in errors.
    ScriptPeer(const std::string& what, const std::string& script, const Poco::Process::Args& arguments)
        : _what(what)
    {
        Poco::Process::Args args{sourceDir() + "/" + script};
        args.insert(args.end(), arguments.begin(), arguments.end());
        _pHandle.reset(new Poco::ProcessHandle(Poco::Process::launch("/usr/bin/python3", args, &_in, &_out, nullptr)));
    }

    ~ScriptPeer()
    {
        // The end of its input ends it; one that hangs is killed after 3 s.
        _in.close(Poco::Pipe::CLOSE_WRITE);
        for (int waited = 0; waited < 3000; waited += 10)
        {
            if (_pHandle->tryWait() != -1)
                return;
            ::usleep(10000);
        }
        Poco::Process::kill(*_pHandle);
        _pHandle->wait();
    }

    ScriptPeer(const ScriptPeer&) = delete;
    ScriptPeer& operator=(const ScriptPeer&) = delete;

    /// Sends the command and returns its answer, which must start with "ok".
    std::string command(const std::string& text)
    {
        const std::string withEnd = text + "\n";
        _in.writeBytes(withEnd.data(), static_cast<int>(withEnd.size()));
        const std::string reply = line();
        if (reply.compare(0, 2, "ok") != 0)
            throw std::runtime_error(_what + ": " + text + ": " + reply);
        return reply;
    }

    /// The next line of its output, waiting at most 10 s.
    std::string line()
    {
        const Poco::Clock started;
        for (;;)
        {
            const std::string::size_type end = _buffered.find('\n');
            if (end != std::string::npos)
            {
                const std::string text = _buffered.substr(0, end);
                _buffered.erase(0, end + 1);
                return text;
            }
            const long left = 10000 - static_cast<long>(started.elapsed() / 1000);
            pollfd readable{_out.readHandle(), POLLIN, 0};
            if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0)
                throw std::runtime_error(_what + " did not answer");
            char chunk[512];
            const int got = _out.readBytes(chunk, sizeof chunk);
            if (got <= 0)
                throw std::runtime_error(_what + " ended");
            _buffered.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    const std::string _what;
    Poco::Pipe _in;
    Poco::Pipe _out;
    std::unique_ptr<Poco::ProcessHandle> _pHandle;
    std::string _buffered;
};

} // namespace Test
} // namespace ZT
