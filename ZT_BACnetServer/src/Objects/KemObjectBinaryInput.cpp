//
// KemObjectBinaryInput.cpp
//

#include "Objects/KemObjectBinaryInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

KemObjectBinaryInput::KemObjectBinaryInput(int idBnDeviceObject, int instance):
	KemObjectInput(idBnDeviceObject, instance)
{
}


KemObjectBinaryInput::~KemObjectBinaryInput()
{
}


BACNET_OBJECT_TYPE KemObjectBinaryInput::getObjectType() const
{
	return OBJECT_BINARY_INPUT;
}


void KemObjectBinaryInput::debounced(int propertyId, const ZT::Peripherals::DataPortValue& value)
{
	if (propertyId != PROP_PRESENT_VALUE)
		return;
	// A debounced value is the input's level as it is; Polarity does not apply to it.
	DataApplicationValue state;
	state.setEnum((value.getUInt32(true) & 1u) ? BINARY_ACTIVE : BINARY_INACTIVE);
	setPresentValue(state, true, true);
}


bool KemObjectBinaryInput::applyPolarityIfPresent(DataApplicationValue& value) const
{
	return applyPolarity(value);
}

} } } // namespace ZT::BACnet::Server
