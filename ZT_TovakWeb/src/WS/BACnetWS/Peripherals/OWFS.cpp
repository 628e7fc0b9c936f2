//
// OWFS.cpp
//

#include "WS/BACnetWS/Peripherals/OWFS.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Writes a listing through the factory, the children in their stored order. The head gets an empty
// name, so the node's own name is not written even when set.
void OWFS::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	if (path.empty())
		factory.markup(MarkupFactory::BASE_COLLECTION, std::string(), false, false, BACNET_DT_NULL, root);
	for (const OWFS& child : properties.children)
		factory.markup(MarkupFactory::BASE_COLLECTION, child.properties.name, true, false, BACNET_DT_NULL, false);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
