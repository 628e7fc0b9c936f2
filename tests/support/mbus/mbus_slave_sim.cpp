// Plays M-Bus meters on a serial device by hand, for debugging the controller's M-Bus master:
//
//     socat pty,raw,echo=0,link=/tmp/mbus-near pty,raw,echo=0,link=/tmp/mbus-far &
//     mbus-slave-sim $(readlink -f /tmp/mbus-far) [meters.conf]
//
// and configure the M-Bus line on $(readlink -f /tmp/mbus-near). Without a configuration file the three
// default meters answer (a water meter at primary address 5 with three telegrams, and two heat meters that
// collide under the secondary-address mask 1FFFFFFFFFFFFFFF). The file holds one meter per line:
//
//     <primary address or -> <8-digit id> <manufacturer> <version hex> <medium hex> <telegram hex> ...
//
// Every frame received is printed; end with Ctrl-D.

#include "MBusSlaveSimulator.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: mbus-slave-sim <serial device> [meter configuration file]\n";
        return 2;
    }
    std::vector<ZT::Test::MBusMeter> meters;
    try
    {
        if (argc == 3)
        {
            std::ifstream file(argv[2]);
            if (!file)
            {
                std::cerr << "mbus-slave-sim: cannot read " << argv[2] << "\n";
                return 2;
            }
            std::ostringstream text;
            text << file.rdbuf();
            meters = ZT::Test::MBusSlaveSimulator::parseConfig(text.str());
        }
        else
            meters = ZT::Test::MBusSlaveSimulator::defaultMeters();
    }
    catch (const std::exception& e)
    {
        std::cerr << "mbus-slave-sim: " << e.what() << "\n";
        return 2;
    }
    ZT::Test::MBusSlaveSimulator slaves(argv[1], meters);
    // The printer ends before the simulator goes: a thread still waiting on it at exit would lock a
    // destroyed mutex.
    std::atomic<bool> ending{false};
    std::thread printer([&slaves, &ending] {
        std::size_t shown = 0;
        for (bool last = false; !last;)
        {
            last = ending;
            slaves.waitFrames(shown + 1, 100);
            const auto frames = slaves.frames();
            for (; shown < frames.size(); ++shown)
                std::cout << ZT::Test::MBusSlaveSimulator::hex(frames[shown]) << std::endl;
        }
    });
    std::string line;
    while (std::getline(std::cin, line)) {}
    ending = true;
    printer.join();
    return 0;
}
