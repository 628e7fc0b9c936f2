#pragma once

// faulty_modbus_server.py beside this header: a Modbus TCP server that answers late, closes the connection after
// each answer or holds a new value on command, for the tests of a master under its server's faults.

#include "ScriptPeer.h"

#include <Poco/StringTokenizer.h>

#include <string>

namespace ZT {
namespace Test {

class FaultyModbusServer
{
public:
    /// The server on the TCP port of 127.0.0.1 (0: a free one); every register of every slave holds 0.
    explicit FaultyModbusServer(int port = 0)
        : _script("the faulty Modbus server", "tests/support/modbus/faulty_modbus_server.py",
              port != 0 ? Poco::Process::Args{std::to_string(port)} : Poco::Process::Args{})
    {
        const std::string first = _script.line();
        const Poco::StringTokenizer words(first, " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        if (words.count() != 4 || words[0] != "listening")
            throw std::runtime_error("the faulty Modbus server did not start: " + first);
        _port = words[3];
    }

    const std::string& port() const { return _port; }

    /// Every register holds the value from now on.
    void value(unsigned value) { _script.command("value " + std::to_string(value)); }

    /// Every answer goes out the milliseconds after its request came (0: at once), in the order of the requests.
    void delay(int milliseconds) { _script.command("delay " + std::to_string(milliseconds)); }

    /// Whether the connection is closed after each answer.
    void closeAfterEachAnswer(bool close) { _script.command(close ? "close 1" : "close 0"); }

private:
    ScriptPeer _script;
    std::string _port;
};

} // namespace Test
} // namespace ZT
