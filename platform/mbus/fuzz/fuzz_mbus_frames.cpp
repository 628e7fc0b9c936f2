// libFuzzer target over what a meter line delivers to the M-Bus master: a stream of octets cut into frames as
// mbus_recv_frame cuts them (mbus_parse), and the variable data of every long frame found.
//
// Besides the sanitizers' findings, the promises checked are: a frame that parses packs back to the very octets
// it was read from; a prefix of a frame asks for more octets and never reads as another frame; a telegram that
// parses has as many records as its list holds, and every text of a record is terminated within its room; the
// XML of a chain of the telegrams found is well-formed and has one DataRecord with a Value per record.

#include <mbus/mbus-protocol.h>

#include "MBusFuzzing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<mbus_frame*> telegrams;
    std::size_t at = 0;
    while (at < size)
    {
        mbus_frame* frame = mbus_frame_new(MBUS_FRAME_TYPE_ANY);
        const int missing = mbus_parse(frame, data + at, size - at);
        if (missing != 0)
        {
            mbus_frame_free(frame);
            if (missing > 0)
                break;      // the stream ends within a frame
            ++at;           // what a receiver drops before the next start octet
            continue;
        }
        const std::size_t length = mbus_frame_size(frame);
        MBusFuzzing::check(length >= 1 && length <= size - at, "a parsed frame lies within the octets read");
        unsigned char packed[MBUS_FRAME_MAX_SIZE];
        MBusFuzzing::check(mbus_frame_pack(frame, packed, sizeof packed) == static_cast<int>(length)
                               && std::memcmp(packed, data + at, length) == 0,
                           "a parsed frame packs back to its octets");
        for (std::size_t cut = 0; cut < length; ++cut)
        {
            mbus_frame* prefix = mbus_frame_new(MBUS_FRAME_TYPE_ANY);
            MBusFuzzing::check(mbus_parse(prefix, data + at, cut) > 0, "a prefix of a frame asks for more");
            mbus_frame_free(prefix);
        }
        at += length;
        MBusFuzzing::checkTelegram(frame);
        if (frame->type == MBUS_FRAME_TYPE_LONG && telegrams.size() < 4)
            telegrams.push_back(frame);
        else
            mbus_frame_free(frame);
    }
    // The long frames found, as one chain.
    for (std::size_t i = 1; i < telegrams.size(); ++i)
        telegrams[i - 1]->next = telegrams[i];
    if (!telegrams.empty())
    {
        MBusFuzzing::checkXml(telegrams[0]);
        mbus_frame_free(telegrams[0]);
    }
    return 0;
}
