//
// Definitions.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/Definitions.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Writes the definitions as one unnamed collection, with each item writing itself inside it.
Definitions::Definitions() = default;

Definitions::~Definitions() = default;

void Definitions::markup(ZT::BACnet::WS::MarkupFactory& factory, bool) const
{
	using ZT::BACnet::WS::MarkupFactory;
	// Left open even when there are no items, so that closeOpenMarkup() below has its match.
	factory.markup(MarkupFactory::BASE_COLLECTION, "", "", false, false, BACNET_DT_NULL, true);
	for (const Definition& item : properties.items)
		item.markup(factory, false, false);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
