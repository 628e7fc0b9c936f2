//
// BACnetConfigsDefs.h
//
// The "defs" node of the bacnet-configs area: the fixed limits of the BACnet object model.
//

#ifndef ZT_TovakWeb_BACnetConfigsDefs_INCLUDED
#define ZT_TovakWeb_BACnetConfigsDefs_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct BACnetConfigsDefs
	/// The limits a client needs to build and check object identifiers, array indexes and priorities
	/// (largest instance, instance bits, largest object type, the whole-array index, the markers for
	/// no device and no device type, the priority range), and the entry "sql-tables" that leads to
	/// the browser of the configuration database's tables. Every value is a constant of the program.
{
	struct Properties
	{
	};

	static const char* const SQL_TABLES;
		/// "sql-tables": the entry of the table browser, below which its path continues.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Composition "defs" (root flag root) with the nine limits and the
		/// truncated Collection "sql-tables"; with the name of a member only that member, as the
		/// document's root ("sql-tables" is never marked root); any other path throws Entity::NoMemberException
		/// with nothing written.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetConfigsDefs_INCLUDED
