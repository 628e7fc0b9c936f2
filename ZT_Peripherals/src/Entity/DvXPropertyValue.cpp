//
// DvXPropertyValue.cpp
//

#include "ZT_Peripherals/Entity/DvXPropertyValue.h"

#include "Entity/Names.h"
#include "ZT_Utility/Data/EntityRead.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps one stored value of an extended property, read together with the data type and structure of
// the property it belongs to. sqlFrom() and sqlJoin() work as a pair to bring in dv_x_property,
// and retrieve() loads one row by its key through the same aliases.
const std::vector<const std::string*> DvXPropertyValue::_colNames{
	&Names::ID_DV_X_PROPERTY_VALUE,
	&Names::ID_DV_X_PROPERTY,
	&Names::ID_DV_BUS,
	&Names::ID_DV_DEVICE,
	&Names::ID_DV_PORT,
	&Names::VALUE,
	&Names::ID_BN_DATATYPE,
	&Names::STRUCTURE};
const int DvXPropertyValue::_COL_ID_DV_X_PROPERTY_VALUE = 0;
const int DvXPropertyValue::_COL_ID_DV_X_PROPERTY = 1;
const int DvXPropertyValue::_COL_ID_DV_BUS = 2;
const int DvXPropertyValue::_COL_ID_DV_DEVICE = 3;
const int DvXPropertyValue::_COL_ID_DV_PORT = 4;
const int DvXPropertyValue::_COL_VALUE = 5;
const int DvXPropertyValue::_COL_ID_BN_DATATYPE = 6;
const int DvXPropertyValue::_COL_STRUCTURE = 7;

DvXPropertyValue::DvXPropertyValue(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// Data type and structure come from the joined dv_x_property row, so writing a value must not
	// try to update them.
	setUpdateable(static_cast<unsigned int>(_COL_ID_BN_DATATYPE), false);
	setUpdateable(static_cast<unsigned int>(_COL_STRUCTURE), false);
}

DvXPropertyValue::~DvXPropertyValue() = default;

const std::string& DvXPropertyValue::getTableName() const
{
	return Names::DV_X_PROPERTY_VALUE;
}

const std::vector<const std::string*>& DvXPropertyValue::getColNames() const
{
	return _colNames;
}

std::string DvXPropertyValue::sqlFrom() const
{
	return Names::DV_X_PROPERTY_VALUE + " a," + Names::DV_X_PROPERTY + " b";
}

std::string DvXPropertyValue::sqlJoin() const
{
	// Without this condition the two tables in sqlFrom() would pair every value with every
	// property.
	return "a." + Names::ID_DV_X_PROPERTY + "=b." + Names::ID_DV_X_PROPERTY;
}

void DvXPropertyValue::setValue(const std::string& value)
{
	// The last argument marks the column as modified, like markModified in Hw::setPK().
	setVar(_COL_VALUE, value, true);
}

int DvXPropertyValue::retrieve(int idDvXPropertyValue, ZT::Utility::Data::EntityServer& server)
{
	server.extraWhere = "a." + Names::ID_DV_X_PROPERTY_VALUE + "=?";
	// assign() replaces values left from an earlier query, so exactly one value matches the single
	// placeholder.
	server.extraWhereValues.assign(1, Poco::Dynamic::Var(idDvXPropertyValue));
	return ZT::Utility::Data::readRow(*this, server);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
