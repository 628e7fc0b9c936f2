//
// Peripherials.h
//
// The root document of the peripherals area.
//

#ifndef ZT_TovakWeb_Peripherials_INCLUDED
#define ZT_TovakWeb_Peripherials_INCLUDED

#include "WS/BACnetWS/Peripherals/PeripherialsBusTopology.h"
#include "WS/BACnetWS/Peripherals/PeripherialsBusTopologyOfBus.h"
#include "WS/BACnetWS/Peripherals/PeripherialsBustype.h"
#include "WS/BACnetWS/Peripherals/PeripherialsDatatype.h"

#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvVendor.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Peripherials
	/// The answer to GET of the area itself: eight collections with every row (the catalogue's vendors,
	/// products, data types, bus types, topologies and their pairings, the controllers and their buses), the
	/// area's twenty other sub-collections as empty collections flagged truncated, whose rows a client reads
	/// at their own paths. The caller fills the eight lists; rows are written through their REST wrappers in
	/// list order. A node lives for one request.
{
	struct Properties
	{
		std::vector<ZT::Peripherals::Entity::DvVendor> vendors;
		std::vector<ZT::Peripherals::Entity::DvProduct> products;
		std::vector<PeripherialsDatatype> datatypes;
		std::vector<ZT::Peripherals::Entity::DvController> controllers;
		std::vector<PeripherialsBustype> bustypes;
		std::vector<PeripherialsBusTopology> busTopologies;
		std::vector<PeripherialsBusTopologyOfBus> busTopologyOfBuses;
		std::vector<ZT::Peripherals::Entity::DvBus> buses;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory) const;
		/// Writes the whole node as the document's root: a nameless Composition holding the area's
		/// twenty-eight collections in the area's order.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Peripherials_INCLUDED
