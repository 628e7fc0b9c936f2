//
// PeripherialsBustype.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialsBustype.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Describes a bus type to markupCatalogueNode() as a table of four properties, passing on the root
// flag and path, which decide how much is written.
void PeripherialsBustype::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	const std::string id = std::to_string(p.id_dv_bus_type);
	// Key and name go in separately: key 3 is passed as "3", followed by the row's name. The bit
	// string is passed without conversion, unlike the numbers.
	markupCatalogueNode(factory, root, path, id, p.name, C::OBJECT_4242_PERIPHERIAL_BUSTYPE, {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, id},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, p.name},
		{C::PROPERTY_REMOTE, MarkupFactory::BASE_UNSIGNED, std::to_string(p.remote)},
		{C::PROPERTY_COLUMNS_USED_IN_DEVICE, MarkupFactory::BASE_BIT_STRING, p.columns_used_in_device},
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
