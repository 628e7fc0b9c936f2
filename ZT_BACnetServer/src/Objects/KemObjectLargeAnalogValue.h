//
// KemObjectLargeAnalogValue.h
//
// A Large Analog Value (object type 46).
//

#ifndef ZT_BACnetServer_KemObjectLargeAnalogValue_INCLUDED
#define ZT_BACnetServer_KemObjectLargeAnalogValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectLargeAnalogValue: public KemObjectValue
	/// A Large Analog Value (object type 46); commands are Double values.
{
public:
	KemObjectLargeAnalogValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_LARGE_ANALOG_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectLargeAnalogValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectLargeAnalogValue_INCLUDED
