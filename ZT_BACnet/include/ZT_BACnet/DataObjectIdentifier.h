//
// DataObjectIdentifier.h
//
// An object identifier as object type and instance.
//

#ifndef ZT_BACnet_DataObjectIdentifier_INCLUDED
#define ZT_BACnet_DataObjectIdentifier_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>

#include <cstdint>

namespace ZT {
namespace BACnet {

class DataObjectIdentifier
	/// An object identifier kept unpacked: the object type and the instance number.
{
public:
	DataObjectIdentifier(BACNET_OBJECT_TYPE type, unsigned int instance);
		/// Takes the type as it is and the low 22 bits of the instance.

	explicit DataObjectIdentifier(uint32_t packed);
		/// Unpacks an identifier: the type from the top 10 bits, the instance from the low 22.

	explicit DataObjectIdentifier(const BACnet_Object_Id& objectId);
		/// Copies type and instance.

	uint32_t getObjectIdentifier() const;
		/// The packed identifier: the type shifted left by 22, or-ed with the instance.

	BACNET_OBJECT_TYPE type;
		/// The object type.
	uint32_t instance;
		/// The instance number.
};

} } // namespace ZT::BACnet

#endif // ZT_BACnet_DataObjectIdentifier_INCLUDED
