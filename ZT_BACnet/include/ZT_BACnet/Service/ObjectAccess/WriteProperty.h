//
// WriteProperty.h
//
// The WriteProperty request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_WriteProperty_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_WriteProperty_INCLUDED

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class WriteProperty
	/// Encodes a property write (a DataWriteProperty) as a WriteProperty request APDU.
{
public:
	WriteProperty();

	int encode(const DataWriteProperty& write, unsigned char invokeId, ZT::Utility::OctetBuffer& buffer,
		unsigned int offset) const;
		/// Writes the request APDU of the wrapped record at offset, keeping the octets before it. The length
		/// of the APDU; a failure (0 or less) leaves the buffer at offset + 1476 octets.
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_WriteProperty_INCLUDED
