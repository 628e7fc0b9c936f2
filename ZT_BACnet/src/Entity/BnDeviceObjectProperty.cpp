//
// BnDeviceObjectProperty.cpp
//

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/Names.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>

#include <sqlite3.h>

#include <iostream>
#include <typeinfo>

using Poco::Dynamic::Var;
using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace BACnet {
namespace Entity {

// Represents one row of the device object property table with its links: the object it belongs to,
// its entry in the property catalogue and an optional value row. Columns sit in vars and are
// addressed by the index constants. Linked rows are read when first asked for and then kept, with
// flags telling whether the object and catalogue rows are deleted here. Since the catalogue
// decides what a property is, its key and the property identifier are changed together. The static
// functions at the end go straight to the database through pDB and touch no row object.
const std::vector<const std::string*> BnDeviceObjectProperty::_colNames{
	&Names::ID_BN_DEVICE_OBJECT_PROPERTY,
	&Names::ID_BN_PROPERTY_TYPE,
	&Names::ID_BN_DEVICE_OBJECT,
	&Names::ID_BN_PROPERTIES_IN_OBJECT,
	&Names::ID_DV_PORT,
	&Names::VALUE,
	&Names::POLL_RATE_SEC};
// Each index is the position of the name in _colNames, so 5 addresses value. A column added or
// moved there needs its constant changed here as well.
const int BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT_PROPERTY = 0;
const int BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE = 1;
const int BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT = 2;
const int BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT = 3;
const int BnDeviceObjectProperty::_COL_ID_DV_PORT = 4;
const int BnDeviceObjectProperty::_COL_VALUE = 5;
const int BnDeviceObjectProperty::_COL_POLL_RATE_SEC = 6;

namespace {

const std::string& updateValueSql()
{
	// Built on first use: the name constants of another source file may not be initialised yet while this
	// file's statics are.
	static const std::string sql("UPDATE " + Names::BN_DEVICE_OBJECT_PROPERTY + " SET " + Names::VALUE + "=? WHERE "
		+ Names::ID_BN_DEVICE_OBJECT_PROPERTY + "=?");
	return sql;
}

// What the prepared update statement reads through its bindings on every execution.
int updateKey = 0;
// The bindings made with use() keep references, not copies, so both variables must outlive a
// statement that the caller keeps between calls; locals of dbUpdatePropertyValue would not.
std::string updateText;

} // namespace

BnDeviceObjectProperty::BnDeviceObjectProperty(bool isNew):
	Bn(isNew),
	_pBnDeviceObject(nullptr),
	_ownsBnDeviceObject(true),
	_pBnPropertiesInObject(nullptr),
	_ownsBnPropertiesInObject(true),
	_pValue(nullptr)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// The property identifier comes from the joined catalogue table and is never written.
	setUpdateable(_COL_ID_BN_PROPERTY_TYPE, false);
}

// A borrowed object or catalogue row is shared with the source, while an owned one starts as null
// here and is read anew on demand; two owners would delete it twice. The value row is always owned
// and therefore duplicated.
BnDeviceObjectProperty::BnDeviceObjectProperty(const BnDeviceObjectProperty& other):
	Bn(other),
	_pBnDeviceObject(other._ownsBnDeviceObject ? nullptr : other._pBnDeviceObject),
	_ownsBnDeviceObject(other._ownsBnDeviceObject),
	_pBnPropertiesInObject(other._ownsBnPropertiesInObject ? nullptr : other._pBnPropertiesInObject),
	_ownsBnPropertiesInObject(other._ownsBnPropertiesInObject),
	_pValue(nullptr)
{
	copyValueRow(other);
}

BnDeviceObjectProperty& BnDeviceObjectProperty::operator=(const BnDeviceObjectProperty& other)
{
	// copyValueRow deletes the target's value row before it reads the source's, so assigning an
	// object to itself would lose the row without this test.
	if (this != &other)
	{
		copyBaseStuff(other);
		copyValueRow(other);
	}
	return *this;
}

BnDeviceObjectProperty::~BnDeviceObjectProperty()
{
	delete _pValue;
	if (_ownsBnDeviceObject)
		delete _pBnDeviceObject;
	if (_ownsBnPropertiesInObject)
		delete _pBnPropertiesInObject;
}

void BnDeviceObjectProperty::copyValueRow(const BnDeviceObjectProperty& other)
{
	delete _pValue;
	_pValue = nullptr;
	if (other._pValue)
	{
		_pValue = new BnDeviceObjectPropertyValue(false);
		_pValue->copyBaseStuff(*other._pValue);
	}
}

const std::string& BnDeviceObjectProperty::getTableName() const
{
	return Names::BN_DEVICE_OBJECT_PROPERTY;
}

const std::vector<const std::string*>& BnDeviceObjectProperty::getColNames() const
{
	return _colNames;
}

bool BnDeviceObjectProperty::operator<(const ZT::Utility::Data::Entity& other) const
{
	// Rows compare by property identifier, not by primary key. The cast throws std::bad_cast when
	// other is a different kind of entity.
	return (*this)() < dynamic_cast<const BnDeviceObjectProperty&>(other)();
}

int BnDeviceObjectProperty::operator()() const
{
	return vars[_COL_ID_BN_PROPERTY_TYPE].convert<int>();
}

int BnDeviceObjectProperty::getIdBnDeviceObjectProperty() const
{
	return vars[_COL_ID_BN_DEVICE_OBJECT_PROPERTY].convert<int>();
}

int BnDeviceObjectProperty::getPropertyIdentifier() const
{
	return vars[_COL_ID_BN_PROPERTY_TYPE].convert<int>();
}

int BnDeviceObjectProperty::getIdBnDeviceObject() const
{
	return vars[_COL_ID_BN_DEVICE_OBJECT].convert<int>();
}

int BnDeviceObjectProperty::getIdBnPropertiesInObject() const
{
	return vars[_COL_ID_BN_PROPERTIES_IN_OBJECT].convert<int>();
}

void BnDeviceObjectProperty::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_DEVICE_OBJECT_PROPERTY, Var(key), markModified);
	// The value row refers to this row by key, so its link column follows and is marked modified
	// whatever markModified says.
	if (_pValue)
		_pValue->setVar(BnDeviceObjectPropertyValue::_COL_ID_BN_DEVICE_OBJECT_PROPERTY, Var(key), true);
}

// The alias a for this table is relied on elsewhere:
// BnPropertiesInObject::retrieveBnDeviceObjectProperties puts it in front of its link column,
// which exists in both tables.
std::string BnDeviceObjectProperty::sqlFrom() const
{
	return getTableName() + " a," + Names::BN_PROPERTIES_IN_OBJECT + " b";
}

std::string BnDeviceObjectProperty::sqlJoin() const
{
	return "a." + Names::ID_BN_PROPERTIES_IN_OBJECT + "=b." + Names::ID_BN_PROPERTIES_IN_OBJECT;
}

std::string BnDeviceObjectProperty::sqlOrderBy() const
{
	return "2";
}

int BnDeviceObjectProperty::updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
{
	int result = server.update(*this, keys);
	// The property row is written first because the value row refers to its key; the result is the
	// sum of both updates.
	if (_pValue)
		result += server.update(*_pValue, keys);
	return result;
}

void BnDeviceObjectProperty::setBnDeviceObject(BnDeviceObject* pObject)
{
	setLink(_pBnDeviceObject, _ownsBnDeviceObject, pObject, _COL_ID_BN_DEVICE_OBJECT);
}

void BnDeviceObjectProperty::objectMoved(const BnDeviceObject* pFrom, BnDeviceObject* pTo) noexcept
{
	if (!_ownsBnDeviceObject && _pBnDeviceObject == pFrom)
		_pBnDeviceObject = pTo;
}

BnDeviceObject* BnDeviceObjectProperty::retrieveBnDeviceObject()
{
	return retrieveLink(_pBnDeviceObject, &_ownsBnDeviceObject, _COL_ID_BN_DEVICE_OBJECT);
}

BnDeviceObject* BnDeviceObjectProperty::getBnDeviceObject()
{
	return _pBnDeviceObject ? _pBnDeviceObject : retrieveBnDeviceObject();
}

void BnDeviceObjectProperty::setBnPropertiesInObject(BnPropertiesInObject* pCatalogue)
{
	// The key is read first: a catalogue row without key leaves this row as it was.
	const int key = pCatalogue ? keyOf(*pCatalogue) : 0;
	if (pCatalogue != _pBnPropertiesInObject)
	{
		if (_ownsBnPropertiesInObject)
			delete _pBnPropertiesInObject;
		// A row handed in stays the caller's and must outlive its use here. Null sets the flag
		// back to true, so that a catalogue row read later is deleted by this object.
		_ownsBnPropertiesInObject = pCatalogue == nullptr;
		_pBnPropertiesInObject = pCatalogue;
	}
	if (pCatalogue)
		setIdBnPropertiesInObject(key);
}

BnPropertiesInObject* BnDeviceObjectProperty::retrieveBnPropertiesInObject()
{
	return retrieveLink(_pBnPropertiesInObject, &_ownsBnPropertiesInObject, _COL_ID_BN_PROPERTIES_IN_OBJECT);
}

BnPropertiesInObject* BnDeviceObjectProperty::getBnPropertiesInObject()
{
	return _pBnPropertiesInObject ? _pBnPropertiesInObject : retrieveBnPropertiesInObject();
}

BnDeviceObjectPropertyValue* BnDeviceObjectProperty::retrieveBnDeviceObjectPropertyValue()
{
	return retrieveLink(_pValue, nullptr, _COL_ID_BN_DEVICE_OBJECT_PROPERTY);
}

BnDeviceObjectPropertyValue* BnDeviceObjectProperty::getBnDeviceObjectPropertyValue()
{
	return _pValue ? _pValue : retrieveBnDeviceObjectPropertyValue();
}

void BnDeviceObjectProperty::addBnDeviceObjectPropertyValue(const BnDeviceObjectPropertyValue& value)
{
	// The copy is finished before the old row is deleted, so value may even be the row held now.
	// It gets this row's present key, and setPK adjusts that link if the key changes later.
	BnDeviceObjectPropertyValue* pCopy = new BnDeviceObjectPropertyValue(false);
	pCopy->copyBaseStuff(value);
	pCopy->setNew(true);
	pCopy->setVar(BnDeviceObjectPropertyValue::_COL_ID_BN_DEVICE_OBJECT_PROPERTY, Var(getPK()), true);
	delete _pValue;
	_pValue = pCopy;
}

void BnDeviceObjectProperty::setIdBnPropertiesInObject(int catalogueKey)
{
	// The property of the catalogue entry is looked up before anything is set: an unknown key
	// leaves both columns as they were, so that they cannot name different properties.
	const Var property = ZT::Utility::Data::Entity::sqlGetVarByVar(pDB, Names::BN_PROPERTIES_IN_OBJECT,
		Names::ID_BN_PROPERTY_TYPE, Names::ID_BN_PROPERTIES_IN_OBJECT + "=?", Var(catalogueKey));
	if (property.isEmpty())
		return;
	setVar(_COL_ID_BN_PROPERTY_TYPE, Var(property.convert<int>()), true);
	setVar(_COL_ID_BN_PROPERTIES_IN_OBJECT, Var(catalogueKey), true);
}

void BnDeviceObjectProperty::setPropertyIdentifier(BACNET_PROPERTY_ID property)
{
	// The catalogue is searched by object type and property, so the object row is needed first and
	// its absence throws. A property not listed for that type changes nothing and raises no error.
	BnDeviceObject* pObject = getBnDeviceObject();
	if (!pObject)
		throw Poco::NullPointerException("BnDeviceObjectProperty::setPropertyIdentifier", "no object row");
	// A BACnet object identifier has the type in its upper 10 bits and the instance in the lower
	// 22. Type 2, instance 7 is 2 * 4194304 + 7 = 8388615, and the shift gives 2 again.
	const int objectType = static_cast<int>(static_cast<uint32_t>(pObject->getObjectIdentifier()) >> 22);
	const Var catalogueKey = ZT::Utility::Data::Entity::sqlGetVarByVars(pDB, Names::BN_PROPERTIES_IN_OBJECT,
		Names::ID_BN_PROPERTIES_IN_OBJECT,
		Names::ID_BN_OBJECT_TYPE + "=?" + " AND " + Names::ID_BN_PROPERTY_TYPE + "=?",
		std::vector<Var>{Var(objectType), Var(static_cast<int>(property))});
	if (catalogueKey.isEmpty())
		return;
	setVar(_COL_ID_BN_PROPERTIES_IN_OBJECT, Var(catalogueKey.convert<int>()), true);
	setVar(_COL_ID_BN_PROPERTY_TYPE, Var(static_cast<int>(property)), true);
}

void BnDeviceObjectProperty::setValue(const ValueContainer& value)
{
	std::string text;
	setVar(_COL_VALUE, Var(value.getText(text)), true);
}

// setValue stores nothing but text, so datatype and tag have to come from the catalogue row and
// are handed to setText with it. An empty column is passed on as empty text.
ValueContainer& BnDeviceObjectProperty::getValue(ValueContainer& value)
{
	BnPropertiesInObject* pCatalogue = getBnPropertiesInObject();
	if (!pCatalogue)
		throw Poco::NullPointerException("BnDeviceObjectProperty::getValue", "no catalogue row");
	const Var& column = vars[_COL_VALUE];
	std::string text;
	if (column.type() == typeid(std::string))
		text = column.extract<std::string>();
	else if (!column.isEmpty())
		text = column.convert<std::string>();
	const int type = pCatalogue->vars[BnPropertiesInObject::_COL_ID_BN_DATATYPE].convert<int>();
	const int tag = pCatalogue->vars[BnPropertiesInObject::_COL_TAG].convert<int>();
	value.setText(static_cast<BACnetDataType>(type), static_cast<BACNET_APPLICATION_TAG>(tag), text, true);
	return value;
}

void BnDeviceObjectProperty::printIt() const
{
	std::string line;
	for (int column : {_COL_ID_BN_DEVICE_OBJECT_PROPERTY, _COL_ID_BN_PROPERTY_TYPE, _COL_ID_BN_DEVICE_OBJECT,
			 _COL_ID_BN_PROPERTIES_IN_OBJECT})
		line += getColName(static_cast<unsigned int>(column)) + ":" + std::to_string(vars[column].convert<int>()) + ",";
	const Var& value = vars[_COL_VALUE];
	line += getColName(_COL_VALUE) + ":" + (value.isEmpty() ? std::string("NULL") : value.convert<std::string>());
	std::cout << line << std::endl;
}

// With a statement from the caller the SQL is prepared once and reused; without one a temporary
// statement is run. True means that execution did not throw, not that a row with this key exists.
bool BnDeviceObjectProperty::dbUpdatePropertyValue(int key, const std::string& text, Poco::Data::Statement* pStatement)
{
	updateKey = key;
	updateText = text;
	if (!pStatement)
	{
		poco_check_ptr(pDB);
		Poco::Data::Statement update(*pDB);
		update << updateValueSql(), use(updateText), use(updateKey);
		update.execute();
		return true;
	}
	// A statement that does not carry the update yet (the first one, or one the server made anew after
	// it deleted the one prepared before) is prepared here; afterwards only its bound values change.
	if (pStatement->toString().empty())
		*pStatement << updateValueSql(), use(updateText), use(updateKey);
	try
	{
		pStatement->execute();
	}
	catch (const Poco::Exception&)
	{
		// A statement whose execution failed (refused during a storage fault, a busy database) stays
		// "still executing" for Poco: a new one is prepared by the next update.
		Poco::Data::Statement fresh(*pDB);
		// After the swap the caller's statement has no SQL, which is what the toString() test
		// looks for on the next call; the failed statement is destroyed with fresh.
		pStatement->swap(fresh);
		throw;
	}
	return true;
}

bool BnDeviceObjectProperty::dbGetPropertyValue(int key, std::string& text)
{
	text.clear();
	poco_check_ptr(pDB);
	unsigned int keyRead = 0;
	Poco::Data::Statement select(*pDB);
	// keyRead stays 0 if no row matches, so a positive key then gives false and an empty text. A
	// row without a value gives true and the text NULL, which keeps the two cases apart.
	select << "SELECT " + Names::ID_BN_DEVICE_OBJECT_PROPERTY + ",IFNULL(" + Names::VALUE + ",'NULL') FROM "
			+ Names::BN_DEVICE_OBJECT_PROPERTY + " WHERE " + Names::ID_BN_DEVICE_OBJECT_PROPERTY + "=?",
		bind(key), into(keyRead), into(text), now;
	return static_cast<int>(keyRead) == key;
}

int BnDeviceObjectProperty::retrievePropertyIDs(unsigned int objectKey, Optional lower, Optional upper, std::vector<int>& properties)
{
	properties.clear();
	poco_check_ptr(pDB);
	// Every object of a start asks for its lists: the session keeps the statement prepared.
	static const std::string sql = "SELECT c." + Names::ID_BN_PROPERTY_TYPE + " FROM  " + Names::BN_DEVICE_OBJECT_PROPERTY
		+ " b, " + Names::BN_PROPERTIES_IN_OBJECT + " c, bn_property_type d WHERE b." + Names::ID_BN_PROPERTIES_IN_OBJECT
		+ " = c." + Names::ID_BN_PROPERTIES_IN_OBJECT + " AND c." + Names::OPTIONAL + ">? AND c." + Names::OPTIONAL
		+ "<? AND d." + Names::ID_BN_PROPERTY_TYPE + " = c." + Names::ID_BN_PROPERTY_TYPE + " AND c."
		+ Names::ID_BN_PROPERTY_TYPE + " <> 371 AND b." + Names::ID_BN_DEVICE_OBJECT + "=? ORDER BY d.sort";
	ZT::Utility::Data::TulDbSession::CachedStatement select(*pDB, sql);
	sqlite3_bind_int(select.get(), 1, static_cast<int>(lower));
	sqlite3_bind_int(select.get(), 2, static_cast<int>(upper));
	sqlite3_bind_int64(select.get(), 3, objectKey);
	while (select.step())
		properties.push_back(sqlite3_column_int(select.get(), 0));
	properties.push_back(-1);
	properties.shrink_to_fit();
	return static_cast<int>(properties.size()) - 1;
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
