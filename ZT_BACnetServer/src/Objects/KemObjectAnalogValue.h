//
// KemObjectAnalogValue.h
//
// An Analog Value (object type 2).
//

#ifndef ZT_BACnetServer_KemObjectAnalogValue_INCLUDED
#define ZT_BACnetServer_KemObjectAnalogValue_INCLUDED

#include "Objects/KemObjectValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectAnalogValue: public KemObjectValue
	/// An Analog Value (object type 2); commands are Real values.
{
public:
	KemObjectAnalogValue(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_ANALOG_VALUE.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectAnalogValue() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectAnalogValue_INCLUDED
