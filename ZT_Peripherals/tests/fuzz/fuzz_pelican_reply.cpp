// libFuzzer target: the processing of the XML replies of a Pelican site's API, the texts that ports keep
// from them, and the encoding of query values.
//
// Promises checked: a reply either is processed or raises a Poco exception; the reply is left whole or
// cut to begin at an XML declaration; every attribute text becomes a port text as its value type says
// (a unit number for the temperature format, "0" or "1" or the text itself for a boolean); the encoded
// form of any text holds only unreserved characters and "%XX" and decodes back to the text.

#include "Bus/Pelican/PelicanApi.h"

#include <Poco/DOM/Node.h>
#include <Poco/Exception.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ZT::Peripherals::Bus::Pelican;

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    std::abort();
}

void checkEncoding(const std::string& text)
{
    const std::string encoded = encodeQueryValue(text);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i)
    {
        const char c = encoded[i];
        if (c == '%')
        {
            if (i + 2 >= encoded.size())
                std::abort();
            decoded += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
            continue;
        }
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~';
        if (!unreserved)
            std::abort();
        decoded += c;
    }
    if (decoded != text)
        std::abort();
}

void checkPortTexts(const std::string& attribute, const std::string& text)
{
    // What a text port keeps: the text, with the temperature format's misspelling corrected.
    const std::string corrected = attribute == "temperatureFormat" && text == "Celcius" ? std::string("Celsius") : text;
    for (unsigned int type = 0; type <= 11; ++type)
    {
        const std::string kept = pelicanPortText(attribute, text, type);
        if (attribute == "temperatureFormat" && !text.empty() && (type == 2 || type == 9) && kept != "62" && kept != "64")
            std::abort();
        if (type == 1 && kept != "0" && kept != "1" && kept != corrected)
            std::abort();
        if (type != 1 && type != 2 && type != 9 && kept != corrected)
            std::abort();
        if ((type == 2 || type == 9) && attribute != "temperatureFormat" && kept != text)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkEncoding(input);

    std::string reply(input);
    try
    {
        processPelicanReply(reply, [](const Poco::XML::Node& object)
        {
            for (Poco::XML::Node* pChild = object.firstChild(); pChild != nullptr; pChild = pChild->nextSibling())
            {
                if (!pChild->localName().empty())
                    checkPortTexts(pChild->nodeName(), pChild->innerText());
            }
        });
    }
    catch (const Poco::Exception&)
    {
    }
    if (reply != input && (reply.compare(0, 6, "<?xml ") != 0 || input.size() < reply.size()
            || input.compare(input.size() - reply.size(), reply.size(), reply) != 0))
        std::abort();
    return 0;
}
