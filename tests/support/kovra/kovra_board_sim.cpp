// Plays power-line plug-in boards on a serial device by hand, for debugging the controller's link:
//
//     socat pty,raw,echo=0,link=/tmp/plc-near pty,raw,echo=0,link=/tmp/plc-far &
//     kovra-board-sim $(readlink -f /tmp/plc-far)
//
// and configure the power-line bus on $(readlink -f /tmp/plc-near). Boards 1-3 answer with MAC
// 0012AB34CD5n in register 0x82, mode 8 in register 0x8D and 1000 ms in register 0xA4; board 1 lists
// two remote boards in its gateway table. Every frame received is printed; end with Ctrl-D.
//
// For a power-line slave on the line, a master's message is forwarded to it by typing
//
//     send <serial address> <payload in hexadecimal>
//
// for example "send 1 0701200103aabbcc" (a one-sequence APDU packet); the slave's answers show as op 8.

#include "KovraBoardSimulator.h"

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kovra-board-sim <serial device>\n";
        return 2;
    }
    ZT::Test::KovraBoardSimulator boards(argv[1]);
    for (int address = 1; address <= 3; ++address)
    {
        boards.setRegister(address, 0x82, std::string("\x00\x12\xAB\x34\xCD", 5) + static_cast<char>(0x50 + address));
        boards.setRegister(address, 0x8D, std::string(1, '\x08'));
        boards.setRegister(address, 0xA4, std::string("\x03\xE8", 2));
    }
    boards.setGatewayTable(1, {0x0012AB34CD61ull, 0x0012AB34CD62ull});

    std::thread printer([&boards] {
        std::size_t shown = 0;
        while (boards.waitFrames(shown + 1, 1000L * 3600 * 24))
        {
            const auto frames = boards.frames();
            for (; shown < frames.size(); ++shown)
                std::cout << "board " << frames[shown].serialAddress << " op " << frames[shown].operation << ": "
                          << ZT::Test::KovraBoardSimulator::hex(frames[shown].bytes) << std::endl;
        }
    });
    printer.detach();
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream words(line);
        std::string command;
        int address = 0;
        std::string hex;
        if (!(words >> command >> address >> hex) || command != "send" || hex.size() % 2 != 0)
        {
            if (!line.empty()) std::cerr << "usage: send <serial address> <payload in hexadecimal>\n";
            continue;
        }
        std::string payload;
        try
        {
            for (std::size_t i = 0; i < hex.size(); i += 2) payload += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        catch (const std::exception&)
        {
            std::cerr << "not hexadecimal: " << hex << "\n";
            continue;
        }
        std::cout << "forwarded with counter " << boards.forwardToHost(address, payload) << std::endl;
    }
    return 0;
}
