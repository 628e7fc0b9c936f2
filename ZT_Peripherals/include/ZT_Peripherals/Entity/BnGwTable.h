//
// BnGwTable.h
//
// A row of bn_gw_table.
//

#ifndef ZT_Peripherals_Entity_BnGwTable_INCLUDED
#define ZT_Peripherals_Entity_BnGwTable_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class BnGwTable: public Dv
	/// A row of bn_gw_table: a device reached through a BACnet gateway of a power-line master bus, with the
	/// device mirror's pending action on it (0 none).
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_BN_GW_TABLE;
	static const int _COL_ID_BN_GW;
	static const int _COL_INSTANCE_NR;
	static const int _COL_MAC_ADDRESS;
	static const int _COL_ALTERNATIVE_ID;
	static const int _COL_PROTOCOL;
	static const int _COL_RETRIES;
	static const int _COL_ACTION;

	explicit BnGwTable(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~BnGwTable() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdBnGwTable() const;
		/// Column "id_bn_gw_table"; Poco's conversion exception when it is empty.
	int getIdBnGw() const;
		/// Column "id_bn_gw"; Poco's conversion exception when it is empty.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::BnGwTable)

#endif // ZT_Peripherals_Entity_BnGwTable_INCLUDED
