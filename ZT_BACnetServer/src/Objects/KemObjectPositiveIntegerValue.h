//
// KemObjectPositiveIntegerValue.h
//
// A Positive Integer Value (object type 48).
//

#ifndef ZT_BACnetServer_KemObjectPositiveIntegerValue_INCLUDED
#define ZT_BACnetServer_KemObjectPositiveIntegerValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectPositiveIntegerValue: public KemObjectValue
	/// A Positive Integer Value (object type 48); commands are Unsigned values.
{
public:
	KemObjectPositiveIntegerValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_POSITIVE_INTEGER_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectPositiveIntegerValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectPositiveIntegerValue_INCLUDED
