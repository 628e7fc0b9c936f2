//
// BACnet.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnet.h"

#include "WS/BACnetWS/BACnetTree/TreeNodeMarkup.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

BACnet::BACnet()
{
}

BACnet::~BACnet()
{
}

void BACnet::markup(ZT::BACnet::WS::MarkupFactory& writer, bool, bool namespaceFlag)
{
	// The root has no name, error or display name of its own, so fixed values stand here.
	openTreeNode(writer, ZT::BACnet::WS::MarkupFactory::BASE_COLLECTION, std::string(), namespaceFlag, "0",
		std::string(), std::string(), false);
	// Scopes get a false namespace flag because they are nested; only the outermost element takes
	// the caller's.
	for (BACnetScope& scope: properties.scopes)
		scope.markup(writer, false, false);
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
