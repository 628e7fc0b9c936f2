//
// KemObjectProgram.cpp
//

#include "Objects/KemObjectProgram.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Gives KemObject the Program object type and adds nothing else, so properties are handled by the
// base class's code.
KemObjectProgram::KemObjectProgram(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
}


KemObjectProgram::~KemObjectProgram()
{
}


BACNET_OBJECT_TYPE KemObjectProgram::getObjectType() const
{
	return OBJECT_PROGRAM;
}

} } } // namespace ZT::BACnet::Server
