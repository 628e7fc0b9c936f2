//
// ApApp.cpp
//

#include "ZT_BACnetApps/Entity/ApApp.h"

#include "Entity/Names.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Holds one app row together with its instances and its properties, two child collections that are
// loaded on first use. A key given to the app is passed on to both collections, and saving writes
// the app before them. The key is named first in the list because storeKey() writes it to column
// 0.
const std::vector<const std::string*> ApApp::_colNames = {
	&Names::ID_AP_APP,
	&Names::ID_VENDOR,
	&Names::APP_ID,
	&Names::TYPE,
	&Names::NAME,
	&Names::DESCRIPTION
};

ApApp::ApApp(bool isNew):
	Ap(isNew)
{
	init(isNew);
}

ApApp::ApApp(const ApApp& other):
	Ap(other),
	_instances(other._instances),
	_properties(other._properties)
{
	// The copied rows came from collections owned by other; relink() gets the old and the new
	// owner so that they can be tied to this app.
	_instances.relink(&other, this);
	_properties.relink(&other, this);
}

ApApp& ApApp::operator=(const ApApp& other)
{
	if (this != &other)
	{
		Ap::operator=(other);
		_instances = other._instances;
		_properties = other._properties;
		_instances.relink(&other, this);
		_properties.relink(&other, this);
	}
	return *this;
}

ApApp::~ApApp()
{
}

void ApApp::init(bool isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// Only a new app gets these zeros, already marked as modified; with isNew false the columns
	// are left for the values to be read.
	if (isNew)
	{
		setVar(_COL_ID_VENDOR, Poco::Dynamic::Var(0), true);
		setVar(_COL_APP_ID, Poco::Dynamic::Var(0), true);
		setVar(_COL_TYPE, Poco::Dynamic::Var(0), true);
	}
}

const std::string& ApApp::getTableName() const
{
	return Names::AP_APP;
}

const std::vector<const std::string*>& ApApp::getColNames() const
{
	return _colNames;
}

void ApApp::setPK(int key, bool markModified)
{
	storeKey(key, markModified);
	_instances.setLinkKey(ApAppChild::_COL_ID_AP_APP, key);
	_properties.setLinkKey(ApAppChild::_COL_ID_AP_APP, key);
}

int ApApp::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// The app goes first because its key must exist before rows that refer to it are written. The
	// three results are added: 1, 3 and 2 give 6.
	int result = server.update(*this, keys);
	result += _instances.update(server, keys);
	result += _properties.update(server, keys);
	return result;
}

int ApApp::retrieve(int key, ZT::Utility::Data::EntityServer& server)
{
	return retrieveByKey(*this, key, server);
}

int ApApp::retrieveApAppInstances(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values)
{
	return _instances.load(*this, condition, values, nullptr);
}

std::map<int, ApAppInstance>* ApApp::getApAppInstances()
{
	// The query runs without a condition, and only while no map is held; later calls answer from
	// memory.
	if (!_instances.get())
		retrieveApAppInstances(nullptr, nullptr);
	return _instances.get();
}

ApAppInstance* ApApp::findApAppInstance(int key)
{
	// Called for its side effect: the rows must be loaded before find() can search them.
	getApAppInstances();
	return _instances.find(key);
}

int ApApp::retrieveApAppProperties(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values)
{
	return _properties.load(*this, condition, values, nullptr);
}

std::map<int, ApAppProperty>* ApApp::getApAppProperty()
{
	if (!_properties.get())
		retrieveApAppProperties(nullptr, nullptr);
	return _properties.get();
}

ApAppProperty* ApApp::findApAppProperty(int key)
{
	getApAppProperty();
	return _properties.find(key);
}

void ApApp::addAppInstance(ApAppInstance& row)
{
	// The caller's own row is changed too: it is marked new and tied to this app before it is
	// stored.
	row.setNew(true);
	row.setApApp(this);
	_instances.store(row);
}

void ApApp::addProperty(ApAppProperty& row)
{
	row.setNew(true);
	row.setApApp(this);
	_properties.store(row);
}

int ApApp::getIdApApp() const
{
	return vars[_COL_ID_AP_APP].convert<int>();
}

} } } // namespace ZT::Apps::Entity
