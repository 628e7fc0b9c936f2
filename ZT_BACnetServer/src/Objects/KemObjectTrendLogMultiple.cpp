//
// KemObjectTrendLogMultiple.cpp
//

#include "Objects/KemObjectTrendLogMultiple.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Sets up the form of KemObjectTrendLogBase with a list of references: the false passed to the
// base lifts the logger's limit of one, and COV logging is reported as unsupported.
KemObjectTrendLogMultiple::KemObjectTrendLogMultiple(int idBnDeviceObject, int instance):
	KemObjectTrendLogBase(idBnDeviceObject, instance, false)
{
}


KemObjectTrendLogMultiple::~KemObjectTrendLogMultiple()
{
}


BACNET_OBJECT_TYPE KemObjectTrendLogMultiple::getObjectType() const
{
	return OBJECT_TREND_LOG_MULTIPLE;
}


bool KemObjectTrendLogMultiple::isCovLoggingSupported() const
{
	return false;
}

} } } // namespace ZT::BACnet::Server
