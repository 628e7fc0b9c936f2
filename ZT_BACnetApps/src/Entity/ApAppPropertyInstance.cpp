//
// ApAppPropertyInstance.cpp
//

#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"

#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "Entity/Names.h"

#include "ZT_BACnet/ValueContainer.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Stores the value one app instance has for one property, as text. The row is linked to its
// instance as an object, while the property it belongs to is known only by key. Both keys must be
// set before the row says what its value means.
const std::vector<const std::string*> ApAppPropertyInstance::_colNames = {
	&Names::ID_AP_APP_PROPERTY_INSTANCE,
	&Names::ID_AP_APP_INSTANCE,
	&Names::ID_AP_APP_PROPERTY,
	&Names::VALUE
};

ApAppPropertyInstance::ApAppPropertyInstance(bool isNew):
	Ap(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

// Copies the parent link member by member. When a whole instance is copied, ApAppInstance calls
// relink() afterwards to tie the copied rows to the new owner.
ApAppPropertyInstance::ApAppPropertyInstance(const ApAppPropertyInstance& other) = default;

ApAppPropertyInstance& ApAppPropertyInstance::operator=(const ApAppPropertyInstance& other) = default;

ApAppPropertyInstance::~ApAppPropertyInstance()
{
}

const std::string& ApAppPropertyInstance::getTableName() const
{
	return Names::AP_APP_PROPERTY_INSTANCE;
}

const std::vector<const std::string*>& ApAppPropertyInstance::getColNames() const
{
	return _colNames;
}

void ApAppPropertyInstance::setPK(int key, bool markModified)
{
	storeKey(key, markModified);
}

int ApAppPropertyInstance::retrieve(int key, ZT::Utility::Data::EntityServer& server)
{
	return retrieveByKey(*this, key, server);
}

void ApAppPropertyInstance::setValue(const ZT::BACnet::ValueContainer& value)
{
	std::string text;
	// The container is turned into text first and goes through the string overload, so both
	// overloads mark the column as modified in one place.
	setValue(value.getText(text));
}

void ApAppPropertyInstance::setValue(const std::string& value)
{
	setVar(_COL_VALUE, Poco::Dynamic::Var(value), true);
}

void ApAppPropertyInstance::setApAppInstance(ApAppInstance* pInstance)
{
	// The link is given this row and the key column along with the instance, so that the pointer
	// and the stored key can be kept in step.
	_parentLink.set(*this, pInstance, _COL_ID_AP_APP_INSTANCE);
}

ApAppInstance* ApAppPropertyInstance::retrieveApAppInstance()
{
	return _parentLink.retrieve(*this, _COL_ID_AP_APP_INSTANCE);
}

ApAppInstance* ApAppPropertyInstance::getApAppInstance()
{
	return _parentLink.get(*this, _COL_ID_AP_APP_INSTANCE);
}

int ApAppPropertyInstance::getIdApAppPropertyInstance() const
{
	return vars[_COL_ID_AP_APP_PROPERTY_INSTANCE].convert<int>();
}

int ApAppPropertyInstance::getIdApAppInstance() const
{
	// Taken from the column, so it needs no linked instance; an empty column throws.
	return vars[_COL_ID_AP_APP_INSTANCE].convert<int>();
}

int ApAppPropertyInstance::getIdApAppProperty() const
{
	return vars[_COL_ID_AP_APP_PROPERTY].convert<int>();
}

} } } // namespace ZT::Apps::Entity
