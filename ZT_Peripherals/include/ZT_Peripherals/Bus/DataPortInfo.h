//
// DataPortInfo.h
//
// The configuration of a port as the bus managers use it.
//

#ifndef ZT_Peripherals_Bus_DataPortInfo_INCLUDED
#define ZT_Peripherals_Bus_DataPortInfo_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataPortInfo
	/// What a bus manager knows of a port.
	///
	/// Bit offsets count from the most significant bit of the register's first octet: offset 0
	/// is 0x80 of octet 0, offset 7 is 0x01 of octet 0, offset 8 is 0x80 of octet 1.
{
public:
	static bool setBitMask(ZT::Utility::OctetBuffer& mask, int bitOffset, int bitCount, unsigned int bufferSize);
		/// Builds the mask of a bit field over the octets it touches, offset / 8 to
		/// (offset + count - 1) / 8: the field's bits set, inner octets 0xFF. Returns false and
		/// leaves the mask as it was when the field needs no mask: a count below 1, or a field of
		/// whole octets. A field whose first or last octet lies beyond the buffer size throws
		/// Poco::RangeException with code 503 and the first octet, the last octet and the buffer
		/// size. A count of 18 is reported as "ADC 18bit bitmask set".
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_DataPortInfo_INCLUDED
