//
// KemObjectBinaryOutput.cpp
//

#include "Objects/KemObjectBinaryOutput.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic output object into a binary output by supplying its type, its test for command
// values and the use of polarity.
KemObjectBinaryOutput::KemObjectBinaryOutput(int idBnDeviceObject, int instance):
	KemObjectOutput(idBnDeviceObject, instance)
{
}


KemObjectBinaryOutput::~KemObjectBinaryOutput()
{
}


BACNET_OBJECT_TYPE KemObjectBinaryOutput::getObjectType() const
{
	return OBJECT_BINARY_OUTPUT;
}


bool KemObjectBinaryOutput::descValidateValue(const DataApplicationValue& value) const
{
	// The tag is tested before the union member is read; Enumerated 2 fails, and so does Boolean
	// true.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_ENUMERATED
		&& (value.value.enumerated == BINARY_INACTIVE || value.value.enumerated == BINARY_ACTIVE);
}


bool KemObjectBinaryOutput::applyPolarityIfPresent(DataApplicationValue& value) const
{
	return applyPolarity(value);
}

} } } // namespace ZT::BACnet::Server
