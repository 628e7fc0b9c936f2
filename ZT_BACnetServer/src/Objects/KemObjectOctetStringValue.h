//
// KemObjectOctetStringValue.h
//
// An OctetString Value (object type 47).
//

#ifndef ZT_BACnetServer_KemObjectOctetStringValue_INCLUDED
#define ZT_BACnetServer_KemObjectOctetStringValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectOctetStringValue: public KemObjectValue
	/// An OctetString Value (object type 47); commands are octet strings.
{
public:
	KemObjectOctetStringValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_OCTETSTRING_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectOctetStringValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectOctetStringValue_INCLUDED
