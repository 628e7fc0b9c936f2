//
// PeripherialsEngUnit.h
//
// An engineering unit of the catalogue, as a REST node.
//

#ifndef ZT_TovakWeb_PeripherialsEngUnit_INCLUDED
#define ZT_TovakWeb_PeripherialsEngUnit_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialsEngUnit
	/// A row of bn_eng_unit with the name of its unit type: node type "4242-PERIPHERIAL-ENG-UNIT", named by its
	/// key, shown by its name.
{
	struct Properties
	{
		int id_bn_eng_unit = 0;
		int id_bn_eng_unit_type = 0;
		std::string eng_unit_type_name;
		std::string name;
		std::string shortcut;
			/// The unit's short symbol.
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with every property; with the name of a property
		/// only that property, as the document's root; with any other path nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsEngUnit_INCLUDED
