//
// BitString.h
//
// The bit string of a BACnet value.
//

#ifndef ZT_BACnet_DataType_BitString_INCLUDED
#define ZT_BACnet_DataType_BitString_INCLUDED

#include "ZT_Utility/BitBuffer.h"

namespace ZT {
namespace BACnet {
namespace DataType {

class BitString: public ZT::Utility::BitBuffer
	/// A bit buffer that holds the payload of a BACnet BIT STRING, so that the value accessors have a type
	/// of their own for it.
{
public:
	using ZT::Utility::BitBuffer::BitBuffer;

	BitString(): ZT::Utility::BitBuffer(0u) {}
		/// Creates a bit string without bits.

	BitString(const BitString&) = default;
	BitString& operator = (const BitString&) = default;
	~BitString() override;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BitString_INCLUDED
