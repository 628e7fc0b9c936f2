//
// DataPortInfo.cpp
//

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	const int ERROR_MASK_OUTSIDE_BUFFER = 503;
}

bool DataPortInfo::setBitMask(ZT::Utility::OctetBuffer& mask, int bitOffset, int bitCount, unsigned int bufferSize)
{
	if (bitCount == 18)
		std::cout << "ADC 18bit bitmask set" << std::endl;
	else if (bitCount < 1)
		return false;
	if (bitOffset % 8 == 0 && (bitOffset + bitCount) % 8 == 0)
		return false;

	const int first = bitOffset >> 3;
	const int n = ((bitOffset + bitCount - 1) >> 3) - first;
	const int last = first + n;
	if (first < 0 || static_cast<long long>(bufferSize) <= first || static_cast<long long>(bufferSize) <= last)
	{
		throw Poco::RangeException(ZT::Utility::Message2(0xFFFFFFFFu, first, last, bufferSize).exMsg(), ERROR_MASK_OUTSIDE_BUFFER);
	}

	mask.resize(static_cast<std::size_t>(n) + 1, false);
	std::fill(mask.begin(), mask.end(), 0);
	int remaining = bitCount;
	const int firstBits = 8 - bitOffset % 8;
	const int taken = std::min(remaining, firstBits);
	// The highest `taken` of the first octet's `firstBits` low bits.
	mask[0] = static_cast<unsigned char>(((1u << taken) - 1) << (firstBits - taken));
	remaining -= taken;
	for (int i = 1; i < n; ++i)
	{
		mask[static_cast<std::size_t>(i)] = 0xFF;
		remaining -= 8;
	}
	if (remaining > 0 && n > 0)
		mask[static_cast<std::size_t>(n)] = static_cast<unsigned char>(0xFF00u >> remaining);
	return true;
}

} } } // namespace ZT::Peripherals::Bus
