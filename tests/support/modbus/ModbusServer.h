#pragma once

// pymodbus (Debian's python3-pymodbus) as the Modbus slave of the bus tests and benchmarks: modbus_server.py beside
// this header, run with the system's Python, driven through its standard input: the register map is set and read there,
// answers are paused there, and the requests and connections it took in are counted there.

#include "TestSupport.h"

#include <Poco/Clock.h>
#include <Poco/Pipe.h>
#include <Poco/Process.h>
#include <Poco/StringTokenizer.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace ZT {
namespace Test {

class ModbusServer
{
public:
    /// A slave over TCP on a free port of 127.0.0.1 (device empty), or over RTU on the serial device, answering the
    /// listed slave ids.
    explicit ModbusServer(const std::string& device = std::string(), const std::string& slaves = "1,2")
    {
        Poco::Process::Args args{sourceDir() + "/tests/support/modbus/modbus_server.py"};
        if (device.empty())
            args.push_back("tcp");
        else
            args.insert(args.end(), {"rtu", device});
        args.insert(args.end(), {"--slaves", slaves});
        _pHandle.reset(new Poco::ProcessHandle(Poco::Process::launch("/usr/bin/python3", args, &_in, &_out, nullptr)));
        const std::string first = line();
        const Poco::StringTokenizer words(first, " ", Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        if (words.count() < 3 || words[0] != "listening")
            throw std::runtime_error("the Modbus server did not start: " + first);
        if (words[1] == "tcp" && words.count() == 4)
            _port = words[3];
    }

    ~ModbusServer()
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

    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    /// The TCP port it listens on (TCP only).
    const std::string& port() const { return _port; }

    /// Sets consecutive items of a table ("co", "di", "hr", "ir") of the slave from the address on.
    void set(int slave, const std::string& table, int address, const std::vector<unsigned>& values)
    {
        std::string text = "set " + std::to_string(slave) + " " + table + " " + std::to_string(address);
        for (unsigned value: values)
            text += " " + std::to_string(value);
        command(text);
    }

    /// The count items of the table from the address on, as the server holds them now.
    std::vector<unsigned> get(int slave, const std::string& table, int address, int count)
    {
        const std::string reply = command("get " + std::to_string(slave) + " " + table + " " + std::to_string(address) + " "
                                          + std::to_string(count));
        const Poco::StringTokenizer words(reply, " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        std::vector<unsigned> values;
        for (std::size_t i = 1; i < words.count(); ++i)
            values.push_back(static_cast<unsigned>(std::stoul(words[i])));
        return values;
    }

    /// Requests are taken in, not answered, until resume().
    void pause() { command("pause"); }
    void resume() { command("resume"); }

    /// The requests that reached a slave since start, answered or not.
    int requests() { return counts(1); }

    /// The TCP connections accepted since start.
    int connections() { return counts(2); }

private:
    int counts(std::size_t index)
    {
        const Poco::StringTokenizer words(command("count"), " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        return words.count() == 3 ? std::stoi(words[index]) : -1;
    }

    std::string command(const std::string& text)
    {
        const std::string withEnd = text + "\n";
        _in.writeBytes(withEnd.data(), static_cast<int>(withEnd.size()));
        const std::string reply = line();
        if (reply.compare(0, 2, "ok") != 0)
            throw std::runtime_error("Modbus server: " + text + ": " + reply);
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
                throw std::runtime_error("the Modbus server did not answer");
            char chunk[512];
            const int got = _out.readBytes(chunk, sizeof chunk);
            if (got <= 0)
                throw std::runtime_error("the Modbus server ended");
            _buffered.append(chunk, static_cast<std::size_t>(got));
        }
    }

    Poco::Pipe _in;
    Poco::Pipe _out;
    std::unique_ptr<Poco::ProcessHandle> _pHandle;
    std::string _buffered;
    std::string _port;
};

} // namespace Test
} // namespace ZT
