// libFuzzer target: the framing of the gateway's byte stream and the parsing of each framed sensor
// message. The first input byte chooses how the rest is cut into reads.
//
// Promises checked: the text kept between reads never exceeds the limit; the same stream gives the same
// messages and the same end however it is cut into reads; every framed object starts with "{" (and ends
// with "}" unless the stream resynchronised behind it); stray text holds no white space and no brace; a
// parsed record has at most as many payload values as the message has bytes.

#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"
#include "Bus/Conectric/SensorMessageFramer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using ZT::Peripherals::Bus::Conectric::DataSensor;
using ZT::Peripherals::Bus::Conectric::SensorMessageFramer;

namespace {

const std::size_t LIMIT = 2048;

struct Framed
{
    std::vector<std::string> messages;
    SensorMessageFramer::Result result = SensorMessageFramer::OK;
};

Framed frame(const char* data, std::size_t size, std::size_t piece)
{
    Framed framed;
    SensorMessageFramer framer(LIMIT);
    for (std::size_t at = 0; at < size && framed.result == SensorMessageFramer::OK; at += piece)
    {
        const std::size_t length = size - at < piece ? size - at : piece;
        framed.result = framer.feed(data + at, length, [&](const std::string& m) { framed.messages.push_back(m); });
        if (framer.pendingSize() > LIMIT)
            std::abort();
    }
    return framed;
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + bytes[0] % 64;
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    const std::size_t length = size - 1;

    const Framed whole = frame(data, length, length == 0 ? 1 : length);
    const Framed pieces = frame(data, length, piece);
    if (whole.result != pieces.result || whole.messages != pieces.messages)
        std::abort();

    for (const std::string& message: whole.messages)
    {
        if (message.empty() || message.size() > LIMIT)
            std::abort();
        if (message.front() != '{')
        {
            for (char c: message)
                if (isWhiteSpace(c) || c == '{' || c == '}')
                    std::abort();
        }
        DataSensor sensor;
        std::string error;
        if (sensor.parse(message, error))
        {
            if (sensor.payload.size() > message.size())
                std::abort();
            (void)sensor.getType();
            (void)sensor.isStatusEvent();
        }
    }
    return 0;
}
