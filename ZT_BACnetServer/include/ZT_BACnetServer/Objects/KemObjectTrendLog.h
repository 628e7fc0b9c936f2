//
// KemObjectTrendLog.h
//
// A Trend Log (object type 20).
//

#ifndef ZT_BACnetServer_KemObjectTrendLog_INCLUDED
#define ZT_BACnetServer_KemObjectTrendLog_INCLUDED

#include "ZT_BACnetServer/Objects/KemObjectTrendLogBase.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectTrendLog: public KemObjectTrendLogBase
	/// A Trend Log (object type 20).
{
public:
	KemObjectTrendLog(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_TRENDLOG.

	bool isCovLoggingSupported() const override;
		/// Returns true.

protected:
	~KemObjectTrendLog() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectTrendLog_INCLUDED
