//
// BnGwTable.h
//
// The REST form of a row of bn_gw_table.
//

#ifndef ZT_TovakWeb_Entity_BnGwTable_INCLUDED
#define ZT_TovakWeb_Entity_BnGwTable_INCLUDED

#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnGwTable: public RowClass<BnGwTable, ZT::Peripherals::Entity::BnGwTable>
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
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnGwTable_INCLUDED
