// libFuzzer target: the port-value conversions that every bus shares (register octets, bit fields,
// text, variants) with any type, offset, scale and byte order, and every getter on what they give.
//
// Input: byte 0 chooses the conversion, byte 1 the type, byte 2 the byte order and the octet count
// asked back, bytes 3 to 10 the offset and the scale as two IEEE 754 singles; the rest is the payload.
//
// Promises checked: conversions refuse only with Poco exceptions; a number as a variant never throws
// and becomes a value or an error value with a reliability; unsigned register octets of one to four
// octets, unscaled, encode back to the same octets; a copy compares equal to its original.

#include "ZT_Peripherals/DataPortValue.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/Exception.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string>

using ZT::Peripherals::DataPortValue;
using ZT::Utility::BitBuffer;
using ZT::Utility::OctetBuffer;

namespace {

const DataPortValue::ValueType TYPES[] = {
    DataPortValue::VT_NULL, DataPortValue::VT_BOOLEAN, DataPortValue::VT_UNSIGNED, DataPortValue::VT_SIGNED,
    DataPortValue::VT_REAL, DataPortValue::VT_DOUBLE, DataPortValue::VT_OCTET_STRING, DataPortValue::VT_CHARACTER_STRING,
    DataPortValue::VT_BIT_STRING, DataPortValue::VT_ENUMERATED, DataPortValue::VT_DATE, DataPortValue::VT_TIME,
    DataPortValue::VT_ERROR, DataPortValue::VT_RAW_FLOAT, DataPortValue::VT_RAW_DOUBLE,
    static_cast<DataPortValue::ValueType>(77)};

enum Conversion
{
    FROM_OCTETS,
    FROM_BITS,
    FROM_TEXT,
    FROM_TYPED_VARIANT,
    FROM_NUMBER_VARIANT,
    CONVERSIONS
};

float singleAt(const std::uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// A conversion may refuse its input, but only the documented way.
template <typename Action>
bool refused(Action action)
{
    try
    {
        action();
        return false;
    }
    catch (const Poco::Exception&)
    {
        return true;
    }
}

// Every getter on the value: they may refuse, never fail otherwise.
void readBack(const DataPortValue& value, int octets, float offset, float scale, bool msbFirst)
{
    OctetBuffer out;
    BitBuffer bits(0u);
    refused([&] { value.getOctetBuffer(out, octets, offset, scale, msbFirst); });
    refused([&] { value.getBitBuffer(bits, static_cast<unsigned int>(octets), offset, scale, msbFirst); });
    refused([&] { value.getStringIfPossible(); });
    refused([&] { value.getVar(); });
    refused([&] { value.getIntIfPossible(); });
    refused([&] { value.getDoubleIfPossible(); });
    refused([&] { value.getBoolean(true); });
    refused([&] { value.getUInt32(true); });
    refused([&] { value.getFloat(true); });
    const DataPortValue copy(value);
    if (!(copy == value) && value.getValueType() != DataPortValue::VT_REAL && value.getValueType() != DataPortValue::VT_DOUBLE)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 11)
        return 0;
    const Conversion conversion = static_cast<Conversion>(bytes[0] % CONVERSIONS);
    const DataPortValue::ValueType type = TYPES[bytes[1] % (sizeof(TYPES) / sizeof(TYPES[0]))];
    const bool msbFirst = (bytes[2] & 0x80) != 0;
    const int octetsBack = static_cast<int>(bytes[2] & 0x0F) - 1;
    const float offset = singleAt(bytes + 3);
    const float scale = singleAt(bytes + 7);
    const std::uint8_t* payload = bytes + 11;
    const std::size_t length = size - 11;
    const OctetBuffer octets(payload, static_cast<unsigned int>(length));

    DataPortValue value;
    bool ok = true;
    switch (conversion)
    {
    case FROM_OCTETS:
        ok = !refused([&] { value.setOctetBuffer(octets, type, offset, scale, msbFirst); });
        if (ok && type == DataPortValue::VT_UNSIGNED && length >= 1 && length <= 4 && offset == 0.0f && scale == 1.0f)
        {
            OctetBuffer back;
            value.getOctetBuffer(back, static_cast<int>(length), 0, 1, msbFirst);
            if (!(back == octets))
                std::abort();
        }
        break;
    case FROM_BITS:
        {
            // The last octet may be used in part.
            const unsigned int bits = length == 0 ? 0 : static_cast<unsigned int>(length * 8) - (bytes[2] & 0x07);
            ok = !refused([&] { value.setBitBuffer(BitBuffer(octets, bits), type, offset, scale, msbFirst); });
        }
        break;
    case FROM_TEXT:
        ok = !refused([&] { value.setString(std::string(reinterpret_cast<const char*>(payload), length), type, offset, scale); });
        break;
    case FROM_TYPED_VARIANT:
        ok = !refused([&] { value.setVar(Poco::Dynamic::Var(std::string(reinterpret_cast<const char*>(payload), length)), type,
            offset, scale); });
        break;
    case FROM_NUMBER_VARIANT:
        {
            if (length < 8)
                return 0;
            std::int64_t integer;
            double real;
            std::memcpy(&integer, payload, sizeof(integer));
            std::memcpy(&real, payload, sizeof(real));
            // What a peer's number becomes: a value, or an error value saying why not; never an exception.
            const float single = std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()
                ? std::numeric_limits<float>::infinity() : static_cast<float>(real);
            const Poco::Dynamic::Var numbers[] = {Poco::Dynamic::Var(integer), Poco::Dynamic::Var(static_cast<Poco::UInt64>(integer)),
                Poco::Dynamic::Var(real), Poco::Dynamic::Var(single)};
            for (const Poco::Dynamic::Var& number: numbers)
            {
                if (refused([&] { value.setVar(number); }) || value.isNull)
                    std::abort();
                readBack(value, octetsBack, offset, scale, msbFirst);
            }
        }
        return 0;
    default:
        return 0;
    }
    if (ok)
        readBack(value, octetsBack, offset, scale, msbFirst);
    return 0;
}
