//
// PeripherialsBustype.h
//
// A kind of bus of the catalogue, as a REST node.
//

#ifndef ZT_TovakWeb_PeripherialsBustype_INCLUDED
#define ZT_TovakWeb_PeripherialsBustype_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialsBustype
	/// A row of dv_bus_type: node type "4242-PERIPHERIAL-BUSTYPE", named by its key (the bus kind), shown by its
	/// name.
{
	struct Properties
	{
		int id_dv_bus_type = 0;
		std::string name;
		int remote = 0;
		std::string columns_used_in_device;
			/// The device columns a device on such a bus uses, their names joined by ";".
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with every property; with the name of a property
		/// only that property, as the document's root; with any other path nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsBustype_INCLUDED
