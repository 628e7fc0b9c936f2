//
// Definitions.h
//
// The collection of the top-level BACnet type definitions.
//

#ifndef ZT_TovakWeb_Definitions_INCLUDED
#define ZT_TovakWeb_Definitions_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/Definition.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Definitions
	/// The top-level definitions of bn_adm_definition, each with its subtree, in row order.
{
	struct Properties
	{
		std::vector<Definition> items;
	};

	Definitions();
		/// No items.

	~Definitions();

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool) const;
		/// Writes the collection as the document: an unnamed Collection holding every definition.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Definitions_INCLUDED
