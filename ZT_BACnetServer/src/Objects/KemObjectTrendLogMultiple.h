//
// KemObjectTrendLogMultiple.h
//
// A Trend Log Multiple (object type 27).
//

#ifndef ZT_BACnetServer_KemObjectTrendLogMultiple_INCLUDED
#define ZT_BACnetServer_KemObjectTrendLogMultiple_INCLUDED

#include "ZT_BACnetServer/Objects/KemObjectTrendLogBase.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectTrendLogMultiple: public KemObjectTrendLogBase
	/// A Trend Log Multiple (object type 27).
{
public:
	KemObjectTrendLogMultiple(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_TREND_LOG_MULTIPLE.

	bool isCovLoggingSupported() const override;
		/// Returns false.

protected:
	~KemObjectTrendLogMultiple() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectTrendLogMultiple_INCLUDED
