//
// BnPropertiesInObject.cpp
//

#include "ZT_BACnet/Entity/BnPropertiesInObject.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/Names.h"

#include "BnRowHelpers.h"
#include "ZT_Utility/Data/EntityRead.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;
using ZT::Utility::Data::EntityServer;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace BACnet {
namespace Entity {

// Holds one entry of the property catalogue, which describes a property of an object type; its
// datatype and tag are what BnDeviceObjectProperty needs to turn stored text into a value. One
// retrieve reads the entry for a type and property into this object, the other only lists property
// identifiers and leaves the object unchanged. The device properties that use the entry form a map
// owned by this object, read on first request and dropped when another entry is read.
const std::vector<const std::string*> BnPropertiesInObject::_colNames{
	&Names::ID_BN_PROPERTIES_IN_OBJECT,
	&Names::ID_BN_OBJECT_TYPE,
	&Names::ID_BN_PROPERTY_TYPE,
	&Names::OPTIONAL,
	&Names::EMPTY_ALLOWED,
	&Names::DEFAULT_VALUE,
	&Names::ID_BN_DATATYPE,
	&Names::TAG,
	&Names::TAG_STRUCTURE,
	&Names::LIST_REQUEST_TYPES,
	&Names::DESCRIPTION,
	&Names::MANAGED_INTERNALLY};
// BnDeviceObjectProperty reads datatype and tag through these indices, so they must follow the
// order of _colNames: 6 is id_bn_datatype and 7 is tag.
const int BnPropertiesInObject::_COL_ID_BN_PROPERTIES_IN_OBJECT = 0;
const int BnPropertiesInObject::_COL_ID_BN_OBJECT_TYPE = 1;
const int BnPropertiesInObject::_COL_ID_BN_PROPERTY_TYPE = 2;
const int BnPropertiesInObject::_COL_OPTIONAL = 3;
const int BnPropertiesInObject::_COL_EMPTY_ALLOWED = 4;
const int BnPropertiesInObject::_COL_DEFAULT_VALUE = 5;
const int BnPropertiesInObject::_COL_ID_BN_DATATYPE = 6;
const int BnPropertiesInObject::_COL_TAG = 7;
const int BnPropertiesInObject::_COL_TAG_STRUCTURE = 8;
const int BnPropertiesInObject::_COL_LIST_REQUEST_TYPES = 9;
const int BnPropertiesInObject::_COL_DESCRIPTION = 10;
const int BnPropertiesInObject::_COL_MANAGED_INTERNALLY = 11;

BnPropertiesInObject::BnPropertiesInObject(bool isNew):
	Bn(isNew),
	_pProperties(nullptr)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

// Starts from an empty object so that the assignment, which deletes the old map, finds a null
// pointer.
BnPropertiesInObject::BnPropertiesInObject(const BnPropertiesInObject& other):
	BnPropertiesInObject(false)
{
	*this = other;
}

BnPropertiesInObject& BnPropertiesInObject::operator=(const BnPropertiesInObject& other)
{
	// copyChildren deletes the target map first, and in a self-assignment that would be the
	// source.
	if (this != &other)
	{
		copyBaseStuff(other);
		copyChildren(other._pProperties, _pProperties);
	}
	return *this;
}

BnPropertiesInObject::~BnPropertiesInObject()
{
	delete _pProperties;
}

const std::string& BnPropertiesInObject::getTableName() const
{
	return Names::BN_PROPERTIES_IN_OBJECT;
}

const std::vector<const std::string*>& BnPropertiesInObject::getColNames() const
{
	return _colNames;
}

void BnPropertiesInObject::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_PROPERTIES_IN_OBJECT, Poco::Dynamic::Var(key), markModified);
	if (_pProperties)
	{
		// Each child takes the key through its own setter, which looks it up in the catalogue
		// table and sets the property identifier along with it; this costs one query per child.
		for (auto& entry : *_pProperties)
			entry.second.setIdBnPropertiesInObject(key);
	}
}

int BnPropertiesInObject::retrieve(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property)
{
	EntityServer server(pDB);
	// The properties belonged to the row this object held before; whatever is read now starts without.
	delete _pProperties;
	_pProperties = nullptr;
	server.extraWhere = Names::ID_BN_OBJECT_TYPE + "=?" + " AND " + Names::ID_BN_PROPERTY_TYPE + "=?";
	// The values fill the question marks in order, so the object type comes before the property as
	// in the condition.
	server.extraWhereValues.emplace_back(static_cast<int>(objectType));
	server.extraWhereValues.emplace_back(static_cast<int>(property));
	return ZT::Utility::Data::readRow(*this, server);
}

int BnPropertiesInObject::retrieve(BACNET_OBJECT_TYPE objectType, Optional lower, Optional upper, std::vector<int>& properties)
{
	properties.clear();
	Poco::Data::Statement select(*pDB);
	// bn_property_type supplies the sort order, and an identifier missing there drops out of the
	// result. The bounds are exclusive, so 0 and 3 let through optional values 1 and 2.
	select << "SELECT a." + Names::ID_BN_PROPERTY_TYPE + " FROM " + Names::BN_PROPERTIES_IN_OBJECT + " a, bn_property_type b"
			+ " WHERE b." + Names::ID_BN_PROPERTY_TYPE + "=a." + Names::ID_BN_PROPERTY_TYPE
			+ " AND a." + Names::ID_BN_OBJECT_TYPE + "=?" + " AND a." + Names::OPTIONAL + ">?"
			+ " AND a." + Names::OPTIONAL + "<?" + " AND a." + Names::ID_BN_PROPERTY_TYPE + "<> 371"
			+ " ORDER BY b.sort",
		bind(static_cast<int>(objectType)), bind(static_cast<int>(lower)), bind(static_cast<int>(upper)),
		into(properties);
	select.execute();
	// The closing -1 is not counted: two rows give a vector of three and the result 2.
	properties.push_back(-1);
	properties.shrink_to_fit();
	return static_cast<int>(properties.size()) - 1;
}

int BnPropertiesInObject::retrieveBnDeviceObjectProperties(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values)
{
	// The property table's own column: the joined catalogue table has a column of the same name.
	const std::string foreignKey = "a." + Names::ID_BN_PROPERTIES_IN_OBJECT;
	return retrieveChildren(_pProperties, condition, values, &foreignKey);
}

std::map<int, BnDeviceObjectProperty>* BnPropertiesInObject::getBnDeviceObjectProperties()
{
	if (!_pProperties)
		retrieveBnDeviceObjectProperties();
	return _pProperties;
}

BnDeviceObjectProperty* BnPropertiesInObject::findBnDeviceObjectProperty(int property)
{
	return findChild(getBnDeviceObjectProperties(), property);
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
