//
// BACnetConfigs.h
//
// The root document of the bacnet-configs area.
//

#ifndef ZT_TovakWeb_BACnetConfigs_INCLUDED
#define ZT_TovakWeb_BACnetConfigs_INCLUDED

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsDefs.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_Peripherals/Entity/BnGwTable.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct BACnetConfigs
	/// The answer to GET of the area itself: the limits ("defs"), every configured device, gateway and
	/// gateway-table row, and the area's other sub-collections as empty collections flagged truncated,
	/// whose rows a client reads at their own paths. The caller fills the three row lists; the rows are
	/// written through their REST wrappers. A node lives for one request.
{
	struct Properties
	{
		BACnetConfigsDefs defs;
		std::vector<ZT::BACnet::Entity::BnDevice> devices;
		std::vector<ZT::BACnet::Entity::BnGw> gateways;
		std::vector<ZT::Peripherals::Entity::BnGwTable> gatewayTables;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory) const;
		/// Writes the whole node as the document's root: "defs", "devices", "gateways",
		/// "gateway-tables" with their rows in list order, then "objects", "object-properties",
		/// "object-types", "properties-in-object-type", "object-auto-config-names" and
		/// "device-max-active-requests" truncated.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetConfigs_INCLUDED
