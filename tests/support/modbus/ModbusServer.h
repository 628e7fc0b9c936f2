#pragma once

// pymodbus (Debian's python3-pymodbus) as the Modbus slave of the bus tests and benchmarks: modbus_server.py beside
// this header, run with the system's Python, driven through its standard input: the register map is set and read there,
// answers are paused there, and the requests and connections it took in are counted there.

#include "ScriptPeer.h"

#include <Poco/StringTokenizer.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

class ModbusServer
{
public:
    /// A slave over TCP on a free port of 127.0.0.1 (device empty), or over RTU on the serial device, answering the
    /// listed slave ids.
    explicit ModbusServer(const std::string& device = std::string(), const std::string& slaves = "1,2")
        : _script("the Modbus server", "tests/support/modbus/modbus_server.py", arguments(device, slaves))
    {
        const std::string first = _script.line();
        const Poco::StringTokenizer words(first, " ", Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        if (words.count() < 3 || words[0] != "listening")
            throw std::runtime_error("the Modbus server did not start: " + first);
        if (words[1] == "tcp" && words.count() == 4)
            _port = words[3];
    }

    /// The TCP port it listens on (TCP only).
    const std::string& port() const { return _port; }

    /// Sets consecutive items of a table ("co", "di", "hr", "ir") of the slave from the address on.
    void set(int slave, const std::string& table, int address, const std::vector<unsigned>& values)
    {
        std::string text = "set " + std::to_string(slave) + " " + table + " " + std::to_string(address);
        for (unsigned value: values)
            text += " " + std::to_string(value);
        _script.command(text);
    }

    /// The count items of the table from the address on, as the server holds them now.
    std::vector<unsigned> get(int slave, const std::string& table, int address, int count)
    {
        const std::string reply = _script.command("get " + std::to_string(slave) + " " + table + " " + std::to_string(address)
                                                  + " " + std::to_string(count));
        const Poco::StringTokenizer words(reply, " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        std::vector<unsigned> values;
        for (std::size_t i = 1; i < words.count(); ++i)
            values.push_back(static_cast<unsigned>(std::stoul(words[i])));
        return values;
    }

    /// Requests are taken in, not answered, until resume().
    void pause() { _script.command("pause"); }
    void resume() { _script.command("resume"); }

    /// The requests that reached a slave since start, answered or not.
    int requests() { return counts(1); }

    /// The TCP connections accepted since start.
    int connections() { return counts(2); }

private:
    static Poco::Process::Args arguments(const std::string& device, const std::string& slaves)
    {
        Poco::Process::Args args;
        if (device.empty())
            args.push_back("tcp");
        else
            args.insert(args.end(), {"rtu", device});
        args.insert(args.end(), {"--slaves", slaves});
        return args;
    }

    int counts(std::size_t index)
    {
        const Poco::StringTokenizer words(_script.command("count"), " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        return words.count() == 3 ? std::stoi(words[index]) : -1;
    }

    ScriptPeer _script;
    std::string _port;
};

} // namespace Test
} // namespace ZT
