//
// BnGwTable.h
//
// The REST form of a row of bn_gw_table.
//

#ifndef ZT_TovakWeb_Entity_BnGwTable_INCLUDED
#define ZT_TovakWeb_Entity_BnGwTable_INCLUDED

#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnGwTable: public ZT::Peripherals::Entity::BnGwTable
	/// A device behind a BACnet gateway as the REST service shows and takes it: node type
	/// "4242-BACNET-GATEWAY-TABLE", named by its key, its MAC address as an unsigned 64-bit number.
	/// The device instance number is taken only for a new row (a key below 1 met first).
{
public:
	BnGwTable();
		/// An empty row, not marked new, with a temporary key.

	~BnGwTable() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::Peripherals::Entity::BnGwTable& row, const std::string& property,
		const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::BnGwTable& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false (log 3042) when it does not parse.

	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::BnGwTable& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false (log 3042) when it does not parse.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnGwTable_INCLUDED
