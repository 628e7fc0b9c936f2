//
// BACnetConfigs.cpp
//

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigs.h"

#include "Entities/BnDevice.h"
#include "Entities/BnGw.h"
#include "Entities/BnGwTable.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace {

// Builds the area's root document as a single tree: the limits, then the device, gateway and
// gateway-table rows, then a fixed list of collections without rows. The markup method opens the
// root, lets the limits write themselves, passes each row list to writeCollection and closes the
// root last, so everything in between lies inside it. The same order of calls repeats one level
// down, where each collection is opened, filled and closed before the next begins.
template <class Row>
void writeCollection(MarkupFactory& factory, const char* name, const std::vector<Row>& rows,
	const Entity::RowDescriptor& descriptor)
{
	factory.markup(MarkupFactory::BASE_COLLECTION, name, "", false, false, BACNET_DT_NULL);
	// An empty list writes no rows, but the collection itself still appears.
	for (const Row& row : rows)
		Entity::RowWrapper::markup(descriptor, row, factory, false, "");
	factory.closeOpenMarkup();
}

}

void BACnetConfigs::markup(MarkupFactory& factory) const
{
	using C = ConstMarkupHelper;
	static const char* const truncated[] = {C::PROPERTY_OBJECTS, C::PROPERTY_OBJECT_PROPERTIES, C::PROPERTY_OBJECT_TYPES,
		C::PROPERTY_PROPERTIES_IN_OBJECT_TYPE, "object-auto-config-names", "device-max-active-requests"};
	factory.markup(MarkupFactory::BASE_COMPOSITION, "", "", false, false, BACNET_DT_NULL, true);
	properties.defs.markup(factory, false, false, "");
	writeCollection(factory, C::PROPERTY_DEVICES, properties.devices, Entity::BnDevice::descriptor());
	writeCollection(factory, C::PROPERTY_GATEWAYS, properties.gateways, Entity::BnGw::descriptor());
	writeCollection(factory, C::PROPERTY_GATEWAY_TABLES, properties.gatewayTables, Entity::BnGwTable::descriptor());
	const std::string none;
	// These names have no rows in properties; the final argument, true, is the truncated flag.
	for (const char* name : truncated)
		factory.markup(MarkupFactory::BASE_COLLECTION, name, "", true, false, BACNET_DT_NULL, false, none, 0, none, none,
			none, true);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
