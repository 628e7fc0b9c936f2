//
// ListRange.h
//
// The ReadRange answer of a list whose items carry neither sequence numbers nor times: the whole list, or a
// range of it by position.
//

#ifndef BACnetStackNet_ListRange_INCLUDED
#define BACnetStackNet_ListRange_INCLUDED

#include <bacnet-stack/readrange.h>
#include <cstdint>
#include <functional>

namespace BACnetStackNet
{

/// Encodes the items of a list of total items into apdu (null: only measured) as the request asks (RR_READ_ALL
/// or RR_BY_POSITION), as many whole items as fit in MAX_APDU - Overhead octets, and sets ResultFlags,
/// ItemCount and FirstSequence (0). encodeItem(position, at) writes the item at position (1 for the first)
/// to at (null: only measures it) and returns its length. The octets written; BACNET_STATUS_ERROR with the
/// request's error set for a count of 0 or another kind of range.
int encodeListRange(uint8_t* apdu, BACnet_Read_Range_Data* request, uint32_t total,
                    const std::function<int(uint32_t position, uint8_t* at)>& encodeItem);

} // namespace BACnetStackNet

#endif // BACnetStackNet_ListRange_INCLUDED
