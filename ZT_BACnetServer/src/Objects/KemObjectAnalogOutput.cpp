//
// KemObjectAnalogOutput.cpp
//

#include "Objects/KemObjectAnalogOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic output object into an analog output by supplying its type and its test for
// command values.
KemObjectAnalogOutput::KemObjectAnalogOutput(int idBnDeviceObject, int instance):
	KemObjectOutput(idBnDeviceObject, instance)
{
}


KemObjectAnalogOutput::~KemObjectAnalogOutput()
{
}


BACNET_OBJECT_TYPE KemObjectAnalogOutput::getObjectType() const
{
	return OBJECT_ANALOG_OUTPUT;
}


bool KemObjectAnalogOutput::descValidateValue(const DataApplicationValue& value) const
{
	// Looks at the tag alone: Unsigned 5 is refused, Real 5.0 passes whatever its size.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_REAL;
}

} } } // namespace ZT::BACnet::Server
