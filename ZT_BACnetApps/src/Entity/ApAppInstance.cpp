//
// ApAppInstance.cpp
//

#include "ZT_BACnetApps/Entity/ApAppInstance.h"

#include "Entity/Names.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Holds one configured instance of an app with its property values, a child collection loaded on
// first use. The instance sits in the middle of a chain: through its base it is linked to an app
// above, and it hands its own key down to the property values below. Saving follows the same
// direction, instance first.
const std::vector<const std::string*> ApAppInstance::_colNames = {
	&Names::ID_AP_APP_INSTANCE,
	&Names::ID_AP_APP,
	&Names::ID_DV_CONTROLLER,
	&Names::INSTANCE_NR,
	&Names::NAME,
	&Names::START_AT_STARTUP,
	&Names::START_NOW,
	&Names::ID_BN_PROGRAM,
	&Names::ID_BN_SCHEDULER
};

ApAppInstance::ApAppInstance(bool isNew):
	ApAppChild(isNew)
{
	init(isNew);
}

ApAppInstance::ApAppInstance(const ApAppInstance& other):
	ApAppChild(other),
	_propertyInstances(other._propertyInstances)
{
	// Without this the copied property values would still be tied to the instance they were copied
	// from.
	_propertyInstances.relink(&other, this);
}

ApAppInstance& ApAppInstance::operator=(const ApAppInstance& other)
{
	if (this != &other)
	{
		ApAppChild::operator=(other);
		_propertyInstances = other._propertyInstances;
		_propertyInstances.relink(&other, this);
	}
	return *this;
}

ApAppInstance::~ApAppInstance()
{
}

void ApAppInstance::init(bool isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	if (isNew)
	{
		// A new instance starts as number 1 on controller 1 with both start flags off. The values
		// are marked as modified, and a row built with isNew false gets none of them.
		setVar(_COL_ID_DV_CONTROLLER, Poco::Dynamic::Var(1), true);
		setVar(_COL_INSTANCE_NR, Poco::Dynamic::Var(1), true);
		setVar(_COL_START_AT_STARTUP, Poco::Dynamic::Var(false), true);
		setVar(_COL_START_NOW, Poco::Dynamic::Var(false), true);
	}
}

const std::string& ApAppInstance::getTableName() const
{
	return Names::AP_APP_INSTANCE;
}

const std::vector<const std::string*>& ApAppInstance::getColNames() const
{
	return _colNames;
}

void ApAppInstance::setPK(int key, bool markModified)
{
	// The key is stored in the row first and then handed to the property values, whose link column
	// must follow every change of it.
	storeKey(key, markModified);
	_propertyInstances.setLinkKey(ApAppPropertyInstance::_COL_ID_AP_APP_INSTANCE, key);
}

int ApAppInstance::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// A property value refers to its instance by key, so the instance is written before its
	// values; the return value is the sum of both results.
	int result = server.update(*this, keys);
	result += _propertyInstances.update(server, keys);
	return result;
}

int ApAppInstance::retrieve(int key, ZT::Utility::Data::EntityServer& server)
{
	return retrieveByKey(*this, key, server);
}

int ApAppInstance::retrieveApAppPropertyInstances(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values)
{
	return _propertyInstances.load(*this, condition, values, nullptr);
}

std::map<int, ApAppPropertyInstance>* ApAppInstance::getApAppPropertyInstances()
{
	// An unconditional query fills the collection only while no map is held.
	if (!_propertyInstances.get())
		retrieveApAppPropertyInstances(nullptr, nullptr);
	return _propertyInstances.get();
}

ApAppPropertyInstance* ApAppInstance::findApAppPropertyInstance(int key)
{
	getApAppPropertyInstances();
	return _propertyInstances.find(key);
}

void ApAppInstance::addPropertyInstance(ApAppPropertyInstance& row)
{
	// Marks and links the caller's row itself, then stores it; a row already flagged as existing
	// becomes new here.
	row.setNew(true);
	row.setApAppInstance(this);
	_propertyInstances.store(row);
}

int ApAppInstance::getIdApAppInstance() const
{
	return vars[_COL_ID_AP_APP_INSTANCE].convert<int>();
}

int ApAppInstance::getIdDvController() const
{
	return vars[_COL_ID_DV_CONTROLLER].convert<int>();
}

void ApAppInstance::setStartNow(bool startNow)
{
	// Changes only the row in memory and marks the column as modified; nothing is written until
	// the row is updated.
	setVar(_COL_START_NOW, Poco::Dynamic::Var(startNow), true);
}

} } } // namespace ZT::Apps::Entity
