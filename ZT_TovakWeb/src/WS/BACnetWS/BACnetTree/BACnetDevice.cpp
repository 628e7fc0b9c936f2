//
// BACnetDevice.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetDevice.h"

#include "WS/BACnetWS/BACnetTree/TreeNodeMarkup.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

BACnetDevice::BACnetDevice()
{
}

BACnetDevice::~BACnetDevice()
{
}

void BACnetDevice::markup(ZT::BACnet::WS::MarkupFactory& writer, bool, bool namespaceFlag)
{
	// The device's error goes on its own element, so a device with an error still appears as a
	// node.
	openTreeNode(writer, ZT::BACnet::WS::MarkupFactory::BASE_COLLECTION, properties.name, namespaceFlag,
		properties.error, properties.errorText, properties.displayName, properties.truncated);
	// The loop does not test truncated: whoever sets that flag must also leave objects empty.
	for (BACnetObject& object: properties.objects)
		object.markup(writer, false, false);
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
