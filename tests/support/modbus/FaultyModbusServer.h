#pragma once

// faulty_modbus_server.py beside this header: a Modbus TCP or RTU server that answers late, closes the connection
// after each answer, answers as another slave, falls silent for one slave, refuses or misplaces writes, puts noise on
// its line or holds new values on command, for the tests of a master under its server's faults.

#include "ScriptPeer.h"

#include <Poco/StringTokenizer.h>

#include <memory>
#include <stdexcept>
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

    /// The RTU server on the serial device (the far side of a pseudo-terminal pair).
    static std::unique_ptr<FaultyModbusServer> rtu(const std::string& device)
    {
        return std::unique_ptr<FaultyModbusServer>(new FaultyModbusServer(device));
    }

    /// Holding register address holds the value from now on (a negative one as its two's complement).
    void registerValue(unsigned address, int value)
    {
        _script.command("register " + std::to_string(address) + " " + std::to_string(value));
    }

    /// What holding register address holds now, as a 16-bit number.
    unsigned registerValue(unsigned address)
    {
        return static_cast<unsigned>(std::stoul(_script.command("get " + std::to_string(address)).substr(3)));
    }

    /// Every answer carries the slave id (-1: the request's).
    void answerAsUnit(int unit) { _script.command("unit " + std::to_string(unit)); }

    /// RTU: random octets go on the line for the milliseconds; a request heard meanwhile gets no answer.
    void noise(int milliseconds) { _script.command("noise " + std::to_string(milliseconds)); }

    /// RTU: ends the noise and returns the mark that follows its last octet on the line: once the mark came out
    /// at the other end, no noise is on its way.
    std::string endNoise()
    {
        const std::string hex = _script.command("noise 0").substr(3);
        std::string mark;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            mark.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return mark;
    }

    /// Requests to the slave are neither carried out nor answered (-1: every slave answers).
    void silent(int slave) { _script.command("silent " + std::to_string(slave)); }

    /// How writes are answered: "take", "exception N" (not carried out) or "echo D" (carried out D registers
    /// further on, whose address is echoed).
    void writes(const std::string& mode) { _script.command("writes " + mode); }

    /// The requests to the slave taken in so far, answered or not.
    unsigned requestsTo(int slave)
    {
        return static_cast<unsigned>(std::stoul(_script.command("count " + std::to_string(slave)).substr(3)));
    }

    /// The requests taken in so far.
    unsigned requests()
    {
        const Poco::StringTokenizer words(_script.command("count"), " ", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        return static_cast<unsigned>(std::stoul(words[1]));
    }

    const std::string& port() const { return _port; }

    /// Every register holds the value from now on.
    void value(unsigned value) { _script.command("value " + std::to_string(value)); }

    /// Every answer goes out the milliseconds after its request came (0: at once), in the order of the requests.
    void delay(int milliseconds) { _script.command("delay " + std::to_string(milliseconds)); }

    /// Whether the connection is closed after each answer.
    void closeAfterEachAnswer(bool close) { _script.command(close ? "close 1" : "close 0"); }

private:
    explicit FaultyModbusServer(const std::string& device)
        : _script("the faulty Modbus RTU server", "tests/support/modbus/faulty_modbus_server.py",
              Poco::Process::Args{"rtu", device})
    {
        const std::string first = _script.line();
        if (first != "listening rtu " + device)
            throw std::runtime_error("the faulty Modbus RTU server did not start: " + first);
    }

    ScriptPeer _script;
    std::string _port;
};

} // namespace Test
} // namespace ZT
