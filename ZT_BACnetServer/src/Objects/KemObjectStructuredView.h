//
// KemObjectStructuredView.h
//
// A Structured View (object type 29), served from the database alone.
//

#ifndef ZT_BACnetServer_KemObjectStructuredView_INCLUDED
#define ZT_BACnetServer_KemObjectStructuredView_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectStructuredView: public KemObject
	/// A Structured View (object type 29), served from the database alone.
{
public:
	KemObjectStructuredView(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_STRUCTURED_VIEW.

protected:
	~KemObjectStructuredView() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectStructuredView_INCLUDED
