//
// KemObjectAnalogOutput.h
//
// An Analog Output (object type 1).
//

#ifndef ZT_BACnetServer_KemObjectAnalogOutput_INCLUDED
#define ZT_BACnetServer_KemObjectAnalogOutput_INCLUDED

#include "Objects/KemObjectOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectAnalogOutput: public KemObjectOutput
	/// An Analog Output (object type 1); commands are Real values.
{
public:
	KemObjectAnalogOutput(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_ANALOG_OUTPUT.

	bool descValidateValue(const DataApplicationValue& value) const override;

protected:
	~KemObjectAnalogOutput() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectAnalogOutput_INCLUDED
