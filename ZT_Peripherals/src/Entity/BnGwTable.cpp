//
// BnGwTable.cpp
//

#include "ZT_Peripherals/Entity/BnGwTable.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes one table row to the entity layer: it supplies the table name and column list, and
// typed getters read single cells out of vars. The constructor takes the row width from the same
// list, so adding a name there also widens the row.
const std::vector<const std::string*> BnGwTable::_colNames{
	&Names::ID_BN_GW_TABLE,
	&Names::ID_BN_GW,
	&Names::INSTANCE_NR,
	&Names::MAC_ADDRESS,
	&Names::ALTERNATIVE_ID,
	&Names::PROTOCOL,
	&Names::RETRIES,
	&Names::ACTION};
// Each position must equal the place of its name in _colNames, and the key must stay at 0, where
// Dv::setPK writes it.
const int BnGwTable::_COL_ID_BN_GW_TABLE = 0;
const int BnGwTable::_COL_ID_BN_GW = 1;
const int BnGwTable::_COL_INSTANCE_NR = 2;
const int BnGwTable::_COL_MAC_ADDRESS = 3;
const int BnGwTable::_COL_ALTERNATIVE_ID = 4;
const int BnGwTable::_COL_PROTOCOL = 5;
const int BnGwTable::_COL_RETRIES = 6;
const int BnGwTable::_COL_ACTION = 7;

BnGwTable::BnGwTable(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

BnGwTable::~BnGwTable() = default;

const std::string& BnGwTable::getTableName() const
{
	return Names::BN_GW_TABLE;
}

const std::vector<const std::string*>& BnGwTable::getColNames() const
{
	return _colNames;
}

int BnGwTable::getIdBnGwTable() const
{
	// Poco throws when an empty value is converted, so the key must be filled before this call.
	return vars[_COL_ID_BN_GW_TABLE].convert<int>();
}

int BnGwTable::getIdBnGw() const
{
	return vars[_COL_ID_BN_GW].convert<int>();
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
