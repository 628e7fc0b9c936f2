//
// BnDeviceObjectPropertyValue.cpp
//

#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"

#include "ZT_BACnet/Entity/Names.h"

namespace ZT {
namespace BACnet {
namespace Entity {

// Holds one row of the value table, which hangs on a property row through
// id_bn_device_object_property. BnDeviceObjectProperty copies and deletes its value row and fills
// in that link. The index constants follow the order of _colNames.
const std::vector<const std::string*> BnDeviceObjectPropertyValue::_colNames{
	&Names::ID_BN_DEVICE_OBJECT_PROPERTY_VALUE,
	&Names::ID_BN_DEVICE_OBJECT_PROPERTY,
	&Names::SORT,
	&Names::VALUE};
const int BnDeviceObjectPropertyValue::_COL_ID_BN_DEVICE_OBJECT_PROPERTY_VALUE = 0;
const int BnDeviceObjectPropertyValue::_COL_ID_BN_DEVICE_OBJECT_PROPERTY = 1;
const int BnDeviceObjectPropertyValue::_COL_SORT = 2;
const int BnDeviceObjectPropertyValue::_COL_VALUE = 3;

BnDeviceObjectPropertyValue::BnDeviceObjectPropertyValue(bool isNew):
	Bn(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

BnDeviceObjectPropertyValue::~BnDeviceObjectPropertyValue() = default;

const std::string& BnDeviceObjectPropertyValue::getTableName() const
{
	return Names::BN_DEVICE_OBJECT_PROPERTY_VALUE;
}

const std::vector<const std::string*>& BnDeviceObjectPropertyValue::getColNames() const
{
	return _colNames;
}

// _pk and the key column hold the same number and are set together here; the link to the property
// is a separate column that this call leaves alone.
void BnDeviceObjectPropertyValue::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_DEVICE_OBJECT_PROPERTY_VALUE, Poco::Dynamic::Var(key), markModified);
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
