//
// BACnetScope.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetScope.h"

#include "WS/BACnetWS/BACnetTree/TreeNodeMarkup.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Writes a scope node as one Collection element: the element is opened, each stored device writes
// itself inside, and the element is closed.
BACnetScope::BACnetScope()
{
}

BACnetScope::~BACnetScope()
{
}

void BACnetScope::markup(ZT::BACnet::WS::MarkupFactory& writer, bool, bool namespaceFlag)
{
	openTreeNode(writer, ZT::BACnet::WS::MarkupFactory::BASE_COLLECTION, properties.name, namespaceFlag, "0",
		std::string(), std::string(), properties.truncated);
	// An empty vector, as in a truncated listing, leaves a Collection without children.
	for (BACnetDevice& device: properties.devices)
		device.markup(writer, false, false);
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
