//
// PeripherialsDatatype.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialsDatatype.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Turns one data type record into its REST node by passing the shared catalogue writer a node
// name, a display name and a two-entry property table. The root flag and path go through
// unchanged; the unnamed bool has no effect.
void PeripherialsDatatype::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	const std::string id = std::to_string(p.id_bn_datatype);
	markupCatalogueNode(factory, root, path, id, p.name, C::OBJECT_4242_PERIPHERIAL_DATATYPE, {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, id},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, p.name},
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
