//
// Math.cpp
//

#include "ZT_Utility/Math.h"

namespace ZT {
namespace Utility {

std::uint32_t Math::powUInt(std::uint32_t base, std::uint32_t exponent)
{
	// Squaring gives the same wrapped product as repeated multiplication, in 32 steps at most.
	std::uint32_t result = 1;
	while (exponent)
	{
		if (exponent & 1u)
			result *= base;
		base *= base;
		exponent >>= 1;
	}
	return result;
}

} } // namespace ZT::Utility
