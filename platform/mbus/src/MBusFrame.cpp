//
// MBusFrame.cpp
//
// EN 13757-2 frames: the single acknowledge octet E5, short frames 10 C A CS 16, control frames
// 68 03 03 68 C A CI CS 16 and long frames 68 L L 68 C A CI data CS 16.
//

#include <mbus/mbus-protocol.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Builds and reads link-layer frames. mbus_frame_new prepares a zeroed frame of one type, the
// caller fills in its fields, and mbus_frame_pack derives lengths and checksum while writing the
// octets. mbus_parse goes the other way on a buffer that may still be growing, and reports how
// many octets are missing. Both directions share this checksum, the low eight bits of a sum that
// takes in the control information and data only for control and long frames: 53 + 05 + B1 hex is
// 109, giving 09. Type and data_size must therefore be set before it is called.
unsigned char checksumOf(const mbus_frame* frame)
{
    unsigned sum = frame->control + frame->address;
    if (frame->type == MBUS_FRAME_TYPE_CONTROL || frame->type == MBUS_FRAME_TYPE_LONG)
    {
        sum += frame->control_information;
        for (std::size_t i = 0; i < frame->data_size; ++i)
            sum += frame->data[i];
    }
    return static_cast<unsigned char>(sum & 0xFF);
}

// An acknowledge gets no stop octet, and a type without a fixed layout, such as
// MBUS_FRAME_TYPE_ANY, is left unchanged.
void setStartOctets(mbus_frame* frame)
{
    switch (frame->type)
    {
    case MBUS_FRAME_TYPE_ACK:
        frame->start1 = MBUS_FRAME_ACK_START;
        break;
    case MBUS_FRAME_TYPE_SHORT:
        frame->start1 = MBUS_FRAME_SHORT_START;
        frame->stop = MBUS_FRAME_STOP;
        break;
    case MBUS_FRAME_TYPE_CONTROL:
    case MBUS_FRAME_TYPE_LONG:
        frame->start1 = frame->start2 = MBUS_FRAME_LONG_START;
        frame->stop = MBUS_FRAME_STOP;
        break;
    default:
        break;
    }
}

} // namespace

mbus_frame* mbus_frame_new(int type)
{
    if (type < MBUS_FRAME_TYPE_ANY || type > MBUS_FRAME_TYPE_LONG)
        return nullptr;
    mbus_frame* frame = new (std::nothrow) mbus_frame;
    if (!frame)
        return nullptr;
    // Zeroing also sets next to null and data_size to 0, which mbus_frame_free and checksumOf rely
    // on.
    std::memset(frame, 0, sizeof *frame);
    frame->type = type;
    setStartOctets(frame);
    if (type == MBUS_FRAME_TYPE_CONTROL)
        frame->length1 = frame->length2 = 3;
    return frame;
}

int mbus_frame_free(mbus_frame* frame)
{
    if (!frame)
        return -1;
    // A chain can be as long as a meter makes it: free it in a loop, not by recursion.
    while (frame)
    {
        // The link has to be read before the delete, since it lies inside the frame being
        // released.
        mbus_frame* next = frame->next;
        delete frame;
        frame = next;
    }
    return 0;
}

// The 9 is four octets of header, C, A and CI, then checksum and stop; a long frame with 8 data
// octets takes 17. The 0 for other types makes mbus_frame_pack refuse them.
std::size_t mbus_frame_size(const mbus_frame* frame)
{
    switch (frame->type)
    {
    case MBUS_FRAME_TYPE_ACK: return 1;
    case MBUS_FRAME_TYPE_SHORT: return 5;
    case MBUS_FRAME_TYPE_CONTROL: return 9;
    case MBUS_FRAME_TYPE_LONG: return 9 + frame->data_size;
    default: return 0;
    }
}

int mbus_frame_pack(mbus_frame* frame, unsigned char* data, std::size_t size)
{
    if (!frame || !data)
        return -1;
    // Checked before the size is used, so that the memcpy below never reads past the frame's data
    // array.
    if (frame->type == MBUS_FRAME_TYPE_LONG && frame->data_size > MBUS_FRAME_DATA_LENGTH)
        return -1;
    const std::size_t length = mbus_frame_size(frame);
    if (length == 0 || length > size)
        return -1;
    // Set again because the caller may have changed the type since mbus_frame_new.
    setStartOctets(frame);
    if (frame->type == MBUS_FRAME_TYPE_ACK)
    {
        data[0] = frame->start1;
        return 1;
    }
    std::size_t at = 0;
    data[at++] = frame->start1;
    if (frame->type != MBUS_FRAME_TYPE_SHORT)
    {
        const std::size_t dataSize = frame->type == MBUS_FRAME_TYPE_LONG ? frame->data_size : 0;
        // The length counts C, A, CI and data, but not the header, checksum or stop: 8 data octets
        // give 0B.
        frame->length1 = frame->length2 = static_cast<unsigned char>(3 + dataSize);
        data[at++] = frame->length1;
        data[at++] = frame->length2;
        data[at++] = frame->start2;
    }
    data[at++] = frame->control;
    data[at++] = frame->address;
    if (frame->type != MBUS_FRAME_TYPE_SHORT)
    {
        data[at++] = frame->control_information;
        if (frame->type == MBUS_FRAME_TYPE_LONG)
        {
            std::memcpy(data + at, frame->data, frame->data_size);
            at += frame->data_size;
        }
    }
    frame->checksum = checksumOf(frame);
    data[at++] = frame->checksum;
    data[at++] = frame->stop;
    return static_cast<int>(at);
}

// Returns 0 for a complete frame, -1 for an invalid one, and otherwise the number of octets known
// to be missing so far. The receiver reads that many and calls again with the whole buffer from
// its start. Octets beyond the frame are ignored, and a failed checksum leaves the fields filled
// in.
int mbus_parse(mbus_frame* frame, const unsigned char* data, std::size_t len)
{
    if (!frame || !data)
        return -1;
    if (len == 0)
        return 1;
    switch (data[0])
    {
    case MBUS_FRAME_ACK_START:
        frame->type = MBUS_FRAME_TYPE_ACK;
        frame->start1 = data[0];
        frame->data_size = 0;
        return 0;

    case MBUS_FRAME_SHORT_START:
        if (len < 5)
            return static_cast<int>(5 - len);
        frame->type = MBUS_FRAME_TYPE_SHORT;
        frame->start1 = data[0];
        frame->control = data[1];
        frame->address = data[2];
        frame->checksum = data[3];
        frame->stop = data[4];
        frame->data_size = 0;
        if (frame->stop != MBUS_FRAME_STOP || frame->checksum != checksumOf(frame))
            return -1;
        return 0;

    case MBUS_FRAME_LONG_START:
    {
        if (len < 4)
            return static_cast<int>(4 - len);
        // A length below 3 cannot hold C, A and CI, and would make the data size below wrap
        // around.
        if (data[1] != data[2] || data[3] != MBUS_FRAME_LONG_START || data[1] < 3)
            return -1;
        // The 6 octets outside the length are the four of the header, the checksum and the stop: a
        // length of 0B means 17 in all, so 13 are missing after the header.
        const std::size_t total = static_cast<std::size_t>(data[1]) + 6;
        if (len < total)
            return static_cast<int>(total - len);
        frame->start1 = data[0];
        frame->length1 = data[1];
        frame->length2 = data[2];
        frame->start2 = data[3];
        frame->control = data[4];
        frame->address = data[5];
        frame->control_information = data[6];
        frame->data_size = static_cast<std::size_t>(data[1]) - 3;
        // Only the length tells the two types apart. The type must be known before checksumOf
        // runs, as it selects the octets to sum.
        frame->type = frame->data_size == 0 ? MBUS_FRAME_TYPE_CONTROL : MBUS_FRAME_TYPE_LONG;
        std::memcpy(frame->data, data + 7, frame->data_size);
        frame->checksum = data[total - 2];
        frame->stop = data[total - 1];
        if (frame->stop != MBUS_FRAME_STOP || frame->checksum != checksumOf(frame))
            return -1;
        return 0;
    }

    default:
        return -1;
    }
}
