//
// Math.h
//
// Integer arithmetic shared by the bus drivers and the BACnet layers.
//

#ifndef ZT_Utility_Math_INCLUDED
#define ZT_Utility_Math_INCLUDED

#include <cstdint>

namespace ZT {
namespace Utility {

class Math
	/// Integer helpers.
{
public:
	static std::uint32_t powUInt(std::uint32_t base, std::uint32_t exponent);
		/// Returns base raised to exponent with 32-bit wrap; exponent 0 gives 1.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_Math_INCLUDED
