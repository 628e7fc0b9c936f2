//
// PeripherialsBusTopologyOfBus.h
//
// A topology that a kind of bus can have, as a REST node.
//

#ifndef ZT_TovakWeb_PeripherialsBusTopologyOfBus_INCLUDED
#define ZT_TovakWeb_PeripherialsBusTopologyOfBus_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialsBusTopologyOfBus
	/// A row of dv_bus_topology_of_bus, the pairing of a bus type with a bus topology: node type
	/// "4242-PERIPHERIAL-BUS-TOPOLOGY-OF-BUS", named and shown by its key (it has no name).
{
	struct Properties
	{
		int id_dv_bus_topology_of_bus = 0;
		int id_dv_bus_type = 0;
		int id_dv_bus_topology = 0;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with every property; with the name of a property
		/// only that property, as the document's root; with any other path nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsBusTopologyOfBus_INCLUDED
