//
// KemObjectStructuredView.cpp
//

#include "Objects/KemObjectStructuredView.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Adds only the object type to KemObject: construction hands both numbers on to the base, and
// getObjectType() answers with the Structured View type.
KemObjectStructuredView::KemObjectStructuredView(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
}


KemObjectStructuredView::~KemObjectStructuredView()
{
}


BACNET_OBJECT_TYPE KemObjectStructuredView::getObjectType() const
{
	return OBJECT_STRUCTURED_VIEW;
}

} } } // namespace ZT::BACnet::Server
