// libFuzzer target over the EN 13757-3 variable data structure alone, without the frame's checksum in the way:
// octet 0 picks how many telegrams (1 to 4) the rest is cut into, each the user data of an RSP_UD with CI 0x72.
// The promises are those of fuzz_mbus_frames.cpp for telegrams and their XML.

#include <mbus/mbus-protocol.h>

#include "MBusFuzzing.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t count = 1 + data[0] % 4;
    ++data;
    --size;
    const std::size_t part = size / count;
    mbus_frame* first = nullptr;
    mbus_frame** tail = &first;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t length = i + 1 == count ? size - part * i : part;
        if (length > MBUS_FRAME_DATA_LENGTH)
            break;
        mbus_frame* frame = mbus_frame_new(MBUS_FRAME_TYPE_LONG);
        frame->control = MBUS_CONTROL_MASK_RSP_UD;
        frame->control_information = MBUS_CONTROL_INFO_RESP_VARIABLE;
        std::memcpy(frame->data, data + part * i, length);
        frame->data_size = length;
        MBusFuzzing::checkTelegram(frame);
        *tail = frame;
        tail = &frame->next;
    }
    if (first)
    {
        MBusFuzzing::checkXml(first);
        mbus_frame_free(first);
    }
    return 0;
}
