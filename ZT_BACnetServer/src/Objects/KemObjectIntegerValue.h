//
// KemObjectIntegerValue.h
//
// An Integer Value (object type 45).
//

#ifndef ZT_BACnetServer_KemObjectIntegerValue_INCLUDED
#define ZT_BACnetServer_KemObjectIntegerValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectIntegerValue: public KemObjectValue
	/// An Integer Value (object type 45); commands are Signed values.
{
public:
	KemObjectIntegerValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_INTEGER_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectIntegerValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectIntegerValue_INCLUDED
