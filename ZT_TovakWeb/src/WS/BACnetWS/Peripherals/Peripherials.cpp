//
// Peripherials.cpp
//

#include "WS/BACnetWS/Peripherals/Peripherials.h"

#include "Entities/DvBus.h"
#include "Entities/DvController.h"
#include "Entities/DvProduct.h"
#include "Entities/DvVendor.h"
#include "WS/ConstMarkupHelper.h"

#include <functional>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace {

using Members = std::function<void(MarkupFactory&)>;

// Writes the root document of the area from lists the caller has filled. nodes() and rows() wrap a
// list in a deferred writer, the first for elements with their own markup(), the second for entity
// rows that need a descriptor. Peripherials::markup() pairs these writers with collection names in
// a table and runs each one between the opening and closing of its collection.
template <class Node>
Members nodes(const std::vector<Node>& list)
{
	// The list is captured by reference, so the writer must run while that list still exists and
	// is unchanged.
	return [&list](MarkupFactory& factory)
	{
		for (const Node& node : list)
			node.markup(factory, false, false, "");
	};
}

template <class Row>
Members rows(const std::vector<Row>& list, const Entity::RowDescriptor& descriptor)
{
	// The descriptor is held by reference as well, so it must refer to an object that lives until
	// the writer runs.
	return [&list, &descriptor](MarkupFactory& factory)
	{
		for (const Row& row : list)
			Entity::RowWrapper::markup(descriptor, row, factory, false, "");
	};
}

}

void Peripherials::markup(MarkupFactory& factory) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	// Null members: a collection whose rows the client reads at the collection's own path.
	const std::pair<const char*, Members> collections[] = {
		{C::PROPERTY_DATATYPES, nodes(p.datatypes)},
		{C::PROPERTY_VENDORS, rows(p.vendors, Entity::DvVendor::descriptor())},
		{C::PROPERTY_PRODUCTS, rows(p.products, Entity::DvProduct::descriptor())},
		{C::PROPERTY_PRODUCT_PROPERTIES, nullptr},
		{C::PROPERTY_CONTROLLERS, rows(p.controllers, Entity::DvController::descriptor())},
		{C::PROPERTY_BUSTYPES, nodes(p.bustypes)},
		{C::PROPERTY_BUS_TOPOLOGIES, nodes(p.busTopologies)},
		{C::PROPERTY_BUS_TOPOLOGY_OF_BUSES, nodes(p.busTopologyOfBuses)},
		{C::PROPERTY_BUSES, rows(p.buses, Entity::DvBus::descriptor())},
		{C::PROPERTY_MBUS_DISCOVER, nullptr},
		{C::PROPERTY_SENSOR_NAMES, nullptr},
		{C::PROPERTY_DEVICES, nullptr},
		{C::PROPERTY_INTERRUPTS, nullptr},
		{C::PROPERTY_INTERRUPT_PORTS_2_READ, nullptr},
		{C::PROPERTY_ENG_UNITS, nullptr},
		{C::PROPERTY_PORTS, nullptr},
		{C::PROPERTY_INITS, nullptr},
		{C::PROPERTY_USB_INITS, nullptr},
		{C::PROPERTY_PORT_LINKS, nullptr},
		{C::PROPERTY_BINARY_INPUTS, nullptr},
		{C::PROPERTY_HW_UIS, nullptr},
		{C::PROPERTY_HW_CPUS, nullptr},
		{C::PROPERTY_HW_BBS, nullptr},
		{C::PROPERTY_HW_BB_PLUGINS, nullptr},
		{C::PROPERTY_X_PROPERTIES, nullptr},
		{C::PROPERTY_X_PROPERTIES_IN_BUS_TYPE, nullptr},
		{C::PROPERTY_X_PROPERTIES_IN_BUS_TOPOLOGY, nullptr},
		{C::PROPERTY_X_PROPERTY_VALUES, nullptr},
	};
	// Fills the string parameters that must be passed to reach the last one, the truncated flag.
	const std::string none;
	factory.markup(MarkupFactory::BASE_COMPOSITION, "", "", false, false, BACNET_DT_NULL, true);
	for (const auto& collection : collections)
	{
		// An empty std::function tests false, and calling it would throw. A list without rows
		// still has a writer, so its collection comes out empty but without the truncated flag.
		if (!collection.second)
		{
			factory.markup(MarkupFactory::BASE_COLLECTION, collection.first, "", true, false, BACNET_DT_NULL, false, none,
				0, none, none, none, true);
			continue;
		}
		factory.markup(MarkupFactory::BASE_COLLECTION, collection.first, "", false, false, BACNET_DT_NULL);
		collection.second(factory);
		// Closes this collection before the next is opened, which keeps them siblings inside the
		// root composition.
		factory.closeOpenMarkup();
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
