//
// KemObjectInput.cpp
//

#include "Objects/KemObjectInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Routes reads of Present_Value to readPresentValueInto() and leaves the other properties to
// KemObject; the constructor sets the inherited flag _presentValueFromOwnState, and no write
// handling is added.
KemObjectInput::KemObjectInput(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
	_presentValueFromOwnState = true;
}


KemObjectInput::~KemObjectInput()
{
}


int KemObjectInput::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	if (rp.object_property != PROP_PRESENT_VALUE)
		return KemObject::descReadProperty(rp, out, text);
	return readPresentValueInto(rp, out);
}

} } } // namespace ZT::BACnet::Server
