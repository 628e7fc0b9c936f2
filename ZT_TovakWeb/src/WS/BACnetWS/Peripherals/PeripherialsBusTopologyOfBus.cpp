//
// PeripherialsBusTopologyOfBus.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialsBusTopologyOfBus.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Hands the row to markupCatalogueNode() as a table of three properties, with the root flag and
// path passed on unchanged and the unnamed flag unused.
void PeripherialsBusTopologyOfBus::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	const std::string id = std::to_string(p.id_dv_bus_topology_of_bus);
	// The key fills both the name and the display argument, so a row with key 7 passes "7" twice
	// and once more as its object identifier.
	markupCatalogueNode(factory, root, path, id, id, C::OBJECT_4242_PERIPHERIAL_BUS_TOPOLOGY_OF_BUS, {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, id},
		{C::PROPERTY_BUSTYPE_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, std::to_string(p.id_dv_bus_type)},
		{C::PROPERTY_BUS_TOPOLOGY_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, std::to_string(p.id_dv_bus_topology)},
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
