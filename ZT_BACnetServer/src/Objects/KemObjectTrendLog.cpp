//
// KemObjectTrendLog.cpp
//

#include "ZT_BACnetServer/Objects/KemObjectTrendLog.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Sets up the single-reference form of KemObjectTrendLogBase: the true passed to the base limits
// the logger to one reference, and COV logging is reported as supported.
KemObjectTrendLog::KemObjectTrendLog(int idBnDeviceObject, int instance):
	KemObjectTrendLogBase(idBnDeviceObject, instance, true)
{
}


KemObjectTrendLog::~KemObjectTrendLog()
{
}


BACNET_OBJECT_TYPE KemObjectTrendLog::getObjectType() const
{
	return OBJECT_TRENDLOG;
}


bool KemObjectTrendLog::isCovLoggingSupported() const
{
	return true;
}

} } } // namespace ZT::BACnet::Server
