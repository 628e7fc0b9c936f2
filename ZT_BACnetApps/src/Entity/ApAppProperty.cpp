//
// ApAppProperty.cpp
//

#include "ZT_BACnetApps/Entity/ApAppProperty.h"

#include "Entity/Names.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Describes one property of an app as a plain row without children. Its link to the app comes from
// the base class, and a property may name another one as its parent through a key column. That
// parent is held as a key only, with no linked object behind it here.
const std::vector<const std::string*> ApAppProperty::_colNames = {
	&Names::ID_AP_APP_PROPERTY,
	&Names::ID_AP_APP,
	&Names::ID_PARENT_PROPERTY,
	&Names::ID,
	&Names::ID_BN_DATATYPE,
	&Names::ID_BN_APP_TAG,
	&Names::STRUCTURE,
	&Names::NR_OF_ELEMENTS,
	&Names::ELEMENT_LENGTH,
	&Names::ACCESS,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::DEFAULT_VALUE,
	&Names::ID_BN_ENG_UNIT,
	&Names::INTERNAL_USE_ONLY
};

ApAppProperty::ApAppProperty(bool isNew):
	ApAppChild(isNew)
{
	// No column gets a default, not even in a new row, so a getter that converts a column throws
	// until it is filled.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

ApAppProperty::~ApAppProperty()
{
}

const std::string& ApAppProperty::getTableName() const
{
	return Names::AP_APP_PROPERTY;
}

const std::vector<const std::string*>& ApAppProperty::getColNames() const
{
	return _colNames;
}

void ApAppProperty::setPK(int key, bool markModified)
{
	storeKey(key, markModified);
}

int ApAppProperty::retrieve(int key, ZT::Utility::Data::EntityServer& server)
{
	return retrieveByKey(*this, key, server);
}

} } } // namespace ZT::Apps::Entity
