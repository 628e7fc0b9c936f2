//
// DvProperty.cpp
//

#include "ZT_Peripherals/Entity/DvProperty.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes a property row to the entity layer: its table name, the ordered column list and the
// position of each column. The columns cover how a value is laid out in a buffer, its scaling,
// timeouts and poll rate, but nothing is computed from them here. DvProduct owns these rows and
// links them by product id.
const std::vector<const std::string*> DvProperty::_colNames{
	&Names::ID_DV_PROPERTY,
	&Names::ID_DV_PRODUCT,
	&Names::PROPERTY_ID,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::RW,
	&Names::BUFFER_SIZE,
	&Names::BIT_OFFSET,
	&Names::BIT_COUNT,
	&Names::ID_DATATYPE,
	&Names::MSB_FIRST,
	&Names::SWAP_BYTES_IN_WORD,
	&Names::SCALE_OFFSET,
	&Names::SCALE_SCALE,
	&Names::TIMEOUT_READ,
	&Names::TIMEOUT_WRITE,
	&Names::MAX_POLL_RATE};
// Seventeen names give positions 0 to 16. A name added at the end of _colNames takes 17 and leaves
// the others unchanged.
const int DvProperty::_COL_ID_DV_PROPERTY = 0;
const int DvProperty::_COL_ID_DV_PRODUCT = 1;
const int DvProperty::_COL_PROPERTY_ID = 2;
const int DvProperty::_COL_NAME = 3;
const int DvProperty::_COL_DESCRIPTION = 4;
const int DvProperty::_COL_RW = 5;
const int DvProperty::_COL_BUFFER_SIZE = 6;
const int DvProperty::_COL_BIT_OFFSET = 7;
const int DvProperty::_COL_BIT_COUNT = 8;
const int DvProperty::_COL_ID_DATATYPE = 9;
const int DvProperty::_COL_MSB_FIRST = 10;
const int DvProperty::_COL_SWAP_BYTES_IN_WORD = 11;
const int DvProperty::_COL_SCALE_OFFSET = 12;
const int DvProperty::_COL_SCALE_SCALE = 13;
const int DvProperty::_COL_TIMEOUT_READ = 14;
const int DvProperty::_COL_TIMEOUT_WRITE = 15;
const int DvProperty::_COL_MAX_POLL_RATE = 16;

DvProperty::DvProperty(bool isNew):
	Dv(isNew)
{
	// Taken from the list so that a new column needs no change here.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvProperty::~DvProperty() = default;

const std::string& DvProperty::getTableName() const
{
	return Names::DV_PROPERTY;
}

const std::vector<const std::string*>& DvProperty::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
