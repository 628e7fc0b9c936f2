//
// DvXProperty.cpp
//

#include "ZT_Peripherals/Entity/DvXProperty.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps one dv_x_property row for its base class Dv. getColNames() hands out this list, and the
// _COL_ numbers below are positions in it, so list and numbers must change together. The
// constructor takes the column count from the list's size, so a new entry is counted without
// further change.
const std::vector<const std::string*> DvXProperty::_colNames{
	&Names::ID_DV_X_PROPERTY,
	&Names::ID_PARENT_PROPERTY,
	&Names::ID_TABLE,
	&Names::SORT,
	&Names::ID_BN_DATATYPE,
	&Names::ID_BN_APP_TAG,
	&Names::STRUCTURE,
	&Names::NAME,
	&Names::TOOLTIP,
	&Names::DEFAULT_VALUE,
	&Names::ID_BN_ENG_UNIT,
	&Names::INTERNAL_USE_ONLY,
	&Names::SELECT_DATATYPE_NAME,
	&Names::SELECT_ENG_UNIT_NAME};
const int DvXProperty::_COL_ID_DV_X_PROPERTY = 0;
const int DvXProperty::_COL_ID_PARENT_PROPERTY = 1;
const int DvXProperty::_COL_ID_TABLE = 2;
const int DvXProperty::_COL_SORT = 3;
const int DvXProperty::_COL_ID_BN_DATATYPE = 4;
const int DvXProperty::_COL_ID_BN_APP_TAG = 5;
const int DvXProperty::_COL_STRUCTURE = 6;
const int DvXProperty::_COL_NAME = 7;
const int DvXProperty::_COL_TOOLTIP = 8;
const int DvXProperty::_COL_DEFAULT_VALUE = 9;
const int DvXProperty::_COL_ID_BN_ENG_UNIT = 10;
const int DvXProperty::_COL_INTERNAL_USE_ONLY = 11;
const int DvXProperty::_COL_DATATYPE_NAME = 12;
const int DvXProperty::_COL_ENG_UNIT_NAME = 13;

DvXProperty::DvXProperty(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// Positions 12 and 13 hold select expressions that read a name, not stored columns, so both
	// are barred from updates.
	setUpdateable(static_cast<unsigned int>(_COL_DATATYPE_NAME), false);
	setUpdateable(static_cast<unsigned int>(_COL_ENG_UNIT_NAME), false);
}

DvXProperty::~DvXProperty() = default;

const std::string& DvXProperty::getTableName() const
{
	return Names::DV_X_PROPERTY;
}

const std::vector<const std::string*>& DvXProperty::getColNames() const
{
	return _colNames;
}

std::string DvXProperty::sqlFrom() const
{
	// Conditions and select expressions that qualify this table's columns have to use the alias a.
	return Names::DV_X_PROPERTY + " a";
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
