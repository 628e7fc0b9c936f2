//
// PeripherialsBusTopology.h
//
// A bus topology of the catalogue, as a REST node.
//

#ifndef ZT_TovakWeb_PeripherialsBusTopology_INCLUDED
#define ZT_TovakWeb_PeripherialsBusTopology_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialsBusTopology
	/// A row of dv_bus_topology: node type "4242-PERIPHERIAL-BUS-TOPOLOGY", named by its key, shown by its name.
{
	struct Properties
	{
		int id_dv_bus_topology = 0;
		std::string name;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with every property; with the name of a property
		/// only that property, as the document's root; with any other path nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsBusTopology_INCLUDED
