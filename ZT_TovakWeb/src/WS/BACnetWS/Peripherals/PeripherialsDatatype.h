//
// PeripherialsDatatype.h
//
// A data type that a port value can have, as a REST node.
//

#ifndef ZT_TovakWeb_PeripherialsDatatype_INCLUDED
#define ZT_TovakWeb_PeripherialsDatatype_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialsDatatype
	/// A BACnet application data type of bn_datatype, or one of the two IEEE-754 kinds that the list adds: node
	/// type "4242-PERIPHERIAL-DATATYPE", named by its key, shown by its name.
{
	struct Properties
	{
		int id_bn_datatype = 0;
		std::string name;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with every property; with the name of a property
		/// only that property, as the document's root; with any other path nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsDatatype_INCLUDED
