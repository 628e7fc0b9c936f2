//
// OctetString.h
//
// The octet string of a BACnet value.
//

#ifndef ZT_BACnet_DataType_OctetString_INCLUDED
#define ZT_BACnet_DataType_OctetString_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace BACnet {
namespace DataType {

class OctetString: public ZT::Utility::OctetBuffer
	/// An octet buffer that holds the payload of a BACnet OCTET STRING, so that the value accessors have a
	/// type of their own for it.
{
public:
	using ZT::Utility::OctetBuffer::OctetBuffer;

	OctetString() = default;
	OctetString(const OctetString&) = default;
	OctetString& operator = (const OctetString&) = default;
	~OctetString() override;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_OctetString_INCLUDED
