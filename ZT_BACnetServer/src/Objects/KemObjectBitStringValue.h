//
// KemObjectBitStringValue.h
//
// A BitString Value (object type 39).
//

#ifndef ZT_BACnetServer_KemObjectBitStringValue_INCLUDED
#define ZT_BACnetServer_KemObjectBitStringValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectBitStringValue: public KemObjectValue
	/// A BitString Value (object type 39); commands are bit strings.
{
public:
	KemObjectBitStringValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_BITSTRING_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectBitStringValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectBitStringValue_INCLUDED
