//
// KemObjectProperties.cpp
//
// Where a property's value lives: the metadata cache, the stored texts, the port binding and the
// typed accessors.
//

#include "ZT_BACnetServer/Objects/KemObject.h"

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnPropertiesInObject.h"
#include "KemDeviceManager.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <iostream>

using namespace Poco::Data::Keywords;
using ZT::BACnet::Entity::BnDeviceObjectProperty;
using ZT::BACnet::Entity::BnPropertiesInObject;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	// Goes as the first argument into the Message2 that setPropertyValue turns into an exception
	// text; the code of that exception is LOG_APP_PROPERTY_WRITE.
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
	const int LOG_PROPERTY_WITHOUT_SOURCE = 1501;
	const int LOG_APP_PROPERTY_WRITE = 1507;
	const int LOG_STORED_VALUE_UNREADABLE = 1531;
	// Counted in raw bytes before control characters are escaped, so the logged text can come out
	// longer than this.
	const std::size_t LOGGED_TEXT_MAX = 64;
	// Upper bound in seconds. As 43200 * 1000 = 43200000 it still fits the int in which
	// getMaxCommitTimeoutMilliSec keeps milliseconds.
	const int MAX_COMMIT_TIMEOUT_SEC = 43200;

	// Packs the object row id into the upper 32 bits and the property id into the lower 32, so one
	// container can hold entries of many objects. Object 5 with property 85 gives 5 * 4294967296 +
	// 85 = 21474836565.
	std::int64_t cacheKey(int idBnDeviceObject, int propertyId)
	{
		// Both ids pass through uint32_t first: a negative property id widened directly would be
		// sign-extended and overwrite the object half of the key.
		return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(idBnDeviceObject)) << 32)
			| static_cast<std::uint32_t>(propertyId));
	}

	bool contains(const std::vector<int>& list, int propertyId)
	{
		return std::find(list.begin(), list.end(), propertyId) != list.end();
	}

	/// The description of a property of an object by its stored row, and by the catalogue alone (for a
	/// property the object serves without a row): the object row id and property id bound in, the
	/// columns of DataGPV read out.
	const char* const PROPERTY_ROW_INFO = "SELECT a.id_bn_object_type,a.id_bn_device,b.id_bn_device_object_property,"
		"c.id_bn_datatype,c.tag,c.tag_structure,c.list_request_types,c.optional,c.managed_internally,"
		"ifnull(b.id_dv_port,-1),ifnull(b.id_ap_app_property_instance,-1),c.empty_allowed FROM bn_device_object a,"
		"bn_device_object_property b,bn_properties_in_object c WHERE b.id_bn_device_object=a.id_bn_device_object "
		"AND b.id_bn_properties_in_object = c.id_bn_properties_in_object AND b.id_bn_device_object=? AND "
		"c.id_bn_property_type=?";
	/// The same for every stored row of an object, with the property id first.
	const char* const PROPERTY_ROWS_INFO = "SELECT c.id_bn_property_type,a.id_bn_object_type,a.id_bn_device,"
		"b.id_bn_device_object_property,c.id_bn_datatype,c.tag,c.tag_structure,c.list_request_types,c.optional,"
		"c.managed_internally,ifnull(b.id_dv_port,-1),ifnull(b.id_ap_app_property_instance,-1),c.empty_allowed FROM "
		"bn_device_object a,bn_device_object_property b,bn_properties_in_object c WHERE "
		"b.id_bn_device_object=a.id_bn_device_object AND b.id_bn_properties_in_object = c.id_bn_properties_in_object "
		"AND b.id_bn_device_object=?";
	// The three -1 columns stand where a stored row would give its own id, its port and its app
	// property instance. A negative row id is what getPropertyValue tests to leave the answer to
	// the class. The column order must match readPropertyInfo.
	const char* const CATALOGUE_INFO = "SELECT a.id_bn_object_type,a.id_bn_device,-1,c.id_bn_datatype,c.tag,"
		"c.tag_structure,c.list_request_types,c.optional,c.managed_internally,-1,-1,c.empty_allowed FROM "
		"bn_device_object a,bn_properties_in_object c WHERE c.id_bn_object_type=a.id_bn_object_type AND "
		"a.id_bn_device_object=? AND c.id_bn_property_type=?";

	/// The columns of a property's description from the column first on, as PROPERTY_ROW_INFO selects them; a
	/// NULL reads as 0, as the statements' extraction into plain numbers had it.
	void readPropertyInfo(sqlite3_stmt* statement, int first, KemObject::DataGPV& gpv)
	{
		// The position of each column is fixed relative to first: 0 for PROPERTY_ROW_INFO and
		// CATALOGUE_INFO, 1 for PROPERTY_ROWS_INFO, which puts the property id in front. A column
		// added or moved in one statement has to be added or moved in all three and here.
		gpv.objectType = sqlite3_column_int(statement, first);
		gpv.idBnDevice = sqlite3_column_int(statement, first + 1);
		gpv.idBnDeviceObjectProperty = sqlite3_column_int(statement, first + 2);
		gpv.dataType = sqlite3_column_int(statement, first + 3);
		gpv.tag = sqlite3_column_int(statement, first + 4);
		gpv.tagStructure = sqlite3_column_int(statement, first + 5);
		gpv.listRequestTypes = static_cast<std::int16_t>(sqlite3_column_int(statement, first + 6));
		gpv.optional = sqlite3_column_int(statement, first + 7);
		gpv.managedInternally = static_cast<std::int16_t>(sqlite3_column_int(statement, first + 8));
		// The statements turn a NULL port or app property instance into -1, so "none" arrives here
		// as a negative number and not as 0.
		gpv.idDvPort = sqlite3_column_int(statement, first + 9);
		gpv.idApAppPropertyInstance = sqlite3_column_int(statement, first + 10);
		gpv.emptyAllowed = sqlite3_column_int(statement, first + 11);
	}

	// Tells whether a write replaces the complete stored text or one element of it. With
	// tagStructure 1, index 3 means one element; with another structure the index is disregarded
	// and the whole value is meant. Index 0 counts as the whole value too, which the
	// setPropertyValue overload without an index relies on.
	bool isWholeValue(unsigned int arrayIndex, int tagStructure)
	{
		return arrayIndex == 0 || arrayIndex == BACNET_ARRAY_ALL || tagStructure != 1;
	}
}


// Looks in the kept descriptions first, then in the two sets of properties known to have none, and
// asks the database last. Returns 1 with info filled, or 0 with info left as it was.
int KemObject::dbGetPropertyValueInfo(int propertyId, DataPropertyValueInfo& info) const
{
	const std::int64_t key = cacheKey(_idBnDeviceObject, propertyId);
	auto cached = _propValueInfos.find(key);
	if (cached != _propValueInfos.end())
	{
		info = cached->second;
		return 1;
	}
	// A property whose stored text was found unreadable is treated exactly like one that does not
	// exist, which is how the object is served without it.
	if (_propValueInfosMissing.count(key) != 0 || _unreadableStoredValues.count(key) != 0)
		return 0;

	// _gpv carries the keys in and the columns out, so both keys must be set before either lookup.
	// The catalogue is consulted when there is no stored row and the class declares that it serves
	// the property without one.
	_gpv.idBnDeviceObject = _idBnDeviceObject;
	_gpv.propertyId = propertyId;
	if (storedPropertyInfo() == 0
		&& !(servedWithoutStoredRow(propertyId) && selectPropertyInfo(CATALOGUE_INFO) != 0))
	{
		// A miss is remembered only once the object has its parent device; before that, each call
		// asks the database again.
		if (_pParentDeviceObject)
			_propValueInfosMissing.insert(key);
		return 0;
	}

	// Starting from a fresh record keeps values the caller had in info from surviving in the
	// fields that are filled later or not at all.
	info = DataPropertyValueInfo();
	info.objectType = _gpv.objectType;
	info.propertyId = propertyId;
	info.dataType = _gpv.dataType;
	info.tag = _gpv.tag;
	info.tagStructure = _gpv.tagStructure;
	info.listRequestTypes = _gpv.listRequestTypes;
	info.optional = _gpv.optional;
	info.emptyAllowed = _gpv.emptyAllowed != 0;
	info.idBnDevice = _gpv.idBnDevice;
	info.idBnDeviceObjectProperty = _gpv.idBnDeviceObjectProperty;
	info.idDvPort = _gpv.idDvPort;
	info.idApAppPropertyInstance = _gpv.idApAppPropertyInstance;
	info.managedInternally = _gpv.managedInternally;
	// An app property instance without a port sets both low bits. Bit 1 makes getPropertyValue
	// return 0 when honourComputed is set; bit 2 is the one also set below for a writable
	// Present_Value.
	if (info.idApAppPropertyInstance >= 0 && info.idDvPort < 0)
		info.managedInternally = 3;

	// Device instance and gateway come from the parent, so without one the description is handed
	// out incomplete and is not kept. A later call, with the parent in place, builds and keeps the
	// full one.
	if (!_pParentDeviceObject)
		return 1;
	info.deviceInstance = _pParentDeviceObject->_instance;
	info.idDvBusApduGateway = _pParentDeviceObject->getIdDvBusApduGateway();

	// A writable Present_Value gets bit 2 in both fields, whatever its row says; the question is
	// skipped when both already have it. The answer becomes part of the kept description, which is
	// why followOutOfService has to erase that entry.
	if (propertyId == PROP_PRESENT_VALUE && (!(info.optional & 2) || !(info.managedInternally & 2))
		&& const_cast<KemObject*>(this)->isPresentValueWritable(true))
	{
		info.optional |= 2;
		info.managedInternally = static_cast<std::int16_t>(info.managedInternally | 2);
	}
	_propValueInfos[key] = info;
	return 1;
}


// While an instance lives, storedPropertyInfo reads all rows of an object in one query and answers
// its further lookups from memory. Only one may exist at a time. Rows changed in the database
// after an object was read are not seen until the instance is gone.
KemObject::StartRows::StartRows()
{
	poco_assert(!_pStartRows);
	_pStartRows = new std::unordered_map<int, std::vector<StoredPropertyRow>>;
}


KemObject::StartRows::~StartRows()
{
	// The pointer must go back to null, as storedPropertyInfo takes a null pointer as the sign to
	// query row by row, and the next StartRows asserts it.
	delete _pStartRows;
	_pStartRows = nullptr;
}


// Fills _gpv for the keys it holds and returns 1, or returns 0 without a row. Both ways of
// reading, row by row or per object, give the same results and throw the same exception for a
// property stored twice.
std::size_t KemObject::storedPropertyInfo()
{
	if (!_pStartRows)
		return selectPropertyInfo(PROPERTY_ROW_INFO);
	auto rows = _pStartRows->find(_gpv.idBnDeviceObject);
	if (rows == _pStartRows->end())
	{
		poco_check_ptr(pDB);
		std::vector<StoredPropertyRow> read;
		ZT::Utility::Data::TulDbSession::CachedStatement select(*pDB, PROPERTY_ROWS_INFO);
		sqlite3_bind_int(select.get(), 1, _gpv.idBnDeviceObject);
		while (select.step())
		{
			const int propertyId = sqlite3_column_int(select.get(), 0);
			// A second row for a property only marks the first one. The exception is raised when
			// that property is asked for, so the other properties of the object stay available, as
			// with single queries.
			const auto same = std::find_if(read.begin(), read.end(),
				[propertyId](const StoredPropertyRow& row) { return row.propertyId == propertyId; });
			if (same != read.end())
			{
				same->repeated = true;
				continue;
			}
			read.push_back(StoredPropertyRow{propertyId, DataGPV(), false});
			readPropertyInfo(select.get(), 1, read.back().info);
		}
		// An object without rows is entered with an empty list, so it is queried once and not at
		// each lookup.
		rows = _pStartRows->emplace(_gpv.idBnDeviceObject, std::move(read)).first;
	}
	const int propertyId = _gpv.propertyId;
	const auto found = std::find_if(rows->second.begin(), rows->second.end(),
		[propertyId](const StoredPropertyRow& row) { return row.propertyId == propertyId; });
	if (found == rows->second.end())
		return 0;
	if (found->repeated)
		throw Poco::Data::ExtractException("value already extracted");
	// The remembered row was filled by readPropertyInfo, which sets neither key, so the keys of
	// this lookup are saved and put back after the record is overwritten.
	const DataGPV keys = _gpv;
	_gpv = found->info;
	_gpv.idBnDeviceObject = keys.idBnDeviceObject;
	_gpv.propertyId = keys.propertyId;
	return 1;
}


// Runs a description query that takes the object row id as parameter 1 and the property id as
// parameter 2, and puts its columns into _gpv.
std::size_t KemObject::selectPropertyInfo(const char* query)
{
	poco_check_ptr(pDB);
	// Kept prepared by the session: an object's start asks for the descriptions of many properties, and a
	// statement parsed anew for each would cost most of the start.
	ZT::Utility::Data::TulDbSession::CachedStatement select(*pDB, query);
	sqlite3_stmt* statement = select.get();
	sqlite3_bind_int(statement, 1, _gpv.idBnDeviceObject);
	sqlite3_bind_int(statement, 2, _gpv.propertyId);
	// Without a row _gpv is untouched, so dbGetPropertyValueInfo can go on to the catalogue query
	// with the same keys.
	if (!select.step())
		return 0;
	readPropertyInfo(statement, 0, _gpv);
	// A property stored in two rows describes nothing: the object is not served (its start is told why).
	if (select.step())
		throw Poco::Data::ExtractException("value already extracted");
	return 1;
}


// The base answer: a property without a stored row does not exist. Where the answer is true,
// dbGetPropertyValueInfo takes the description from the catalogue, with -1 as row id.
bool KemObject::servedWithoutStoredRow(int) const
{
	return false;
}


// Only Out_Of_Service has a consequence here; other properties need nothing after their value is
// stored.
void KemObject::afterPropertyWritten(BACNET_PROPERTY_ID propertyId)
{
	if (propertyId == PROP_OUT_OF_SERVICE)
		followOutOfService();
}


void KemObject::storedRowWritten(BACNET_PROPERTY_ID propertyId)
{
	// A write to the object keeps its reliability evaluation in step itself (descWriteProperty); a row
	// stored beside it is taken here, as that write takes it.
	bool inhibit = false;
	// Acts on a real change only. If the object has no reliability data or the stored value is no
	// readable Boolean, the flag in memory stays as it is.
	if (propertyId == PROP_RELIABILITY_EVALUATION_INHIBIT && _pReliability && readStoredBool(propertyId, inhibit)
		&& inhibit != _pReliability->evaluationInhibit)
	{
		// When inhibition begins, a fault still reported is cleared, before the new flag is set.
		// Out of service, the reliability is left alone.
		if (inhibit && !isOutOfService())
			setReliability(RELIABILITY_NO_FAULT_DETECTED, false);
		_pReliability->evaluationInhibit = inhibit;
	}
	afterPropertyWritten(propertyId);
}


// Brings everything that depends on Out_Of_Service up to date and returns whether the flag
// changed. The order matters: the flag is settled first, then the kept description is dropped and
// the COV queued, so outOfServiceChanged runs with the new state in place.
bool KemObject::followOutOfService()
{
	// Stopping here when nothing changed keeps repeated calls quiet:
	// setPropertyValueFromPerpheralCOV comes through here with each Present_Value a port delivers,
	// and would otherwise queue a COV every time.
	if (!updateOutOfServiceFlag())
		return false;
	// Whether Present_Value is writable depends on Out_Of_Service: its cached description is
	// looked up again at its next use.
	_propValueInfos.erase(cacheKey(_idBnDeviceObject, PROP_PRESENT_VALUE));
	// Status_Flags follow Out_Of_Service; a change of them is a change of value for COV subscribers.
	enqueCOV(PROP_STATUS_FLAGS);
	outOfServiceChanged(isOutOfService());
	return true;
}


bool KemObject::isOutOfService() const
{
	return (_statusFlags & STATUS_OUT_OF_SERVICE) != 0;
}


// The base answer lets port values reach Present_Value even out of service. With true,
// setPropertyValueFromPerpheralCOV discards them until the object is back in service.
bool KemObject::decoupledWhileOutOfService() const
{
	return false;
}


// Does nothing by default. followOutOfService calls it last, with the new state, after a change.
void KemObject::outOfServiceChanged(bool)
{
}


sqlite3* KemObject::storedValuesConnection()
{
	poco_check_ptr(pDB);
	// Asking the session for its connection looks a property up by name and copies it; the connection of
	// the session last asked is used as long as pDB is that session (held, so that no other session can
	// take its place at the same address).
	if (pDB->impl() != _pStoredValuesSession.get())
	{
		// The handle is fetched before the session is remembered: should that throw, the old
		// session is still recorded and the next call tries again. The true passed to AutoPtr adds
		// a reference, since impl() gives a plain pointer that carries none of its own.
		_storedValuesSessionConnection = Poco::Data::SQLite::Utility::dbHandle(*pDB);
		_pStoredValuesSession = Poco::AutoPtr<Poco::Data::SessionImpl>(pDB->impl(), true);
	}
	return _storedValuesSessionConnection;
}


// Returns whether the row exists and puts its value into text. A NULL value reads as the text NULL
// with result true, while a missing row gives an empty text and false.
bool KemObject::dbGetPropertyValue(int idBnDeviceObjectProperty, std::string& text) const
{
	// The stored value stays in the database, where the web service writes it too. The statement is
	// prepared once (a Poco statement compiles anew on each execution) and only re-bound, stepped and
	// reset per read; a value read once is kept until the database changes (see below).
	text.clear();
	sqlite3* connection = storedValuesConnection();
	if (!_pDbStatementGetPropertyValue || _pDbStatementGetPropertyValueConnection != connection)
	{
		// A prepared statement belongs to the connection it was made on, so a new connection needs
		// a new one. Finalizing a null pointer, as on the first call, does nothing.
		sqlite3_finalize(_pDbStatementGetPropertyValue);
		_pDbStatementGetPropertyValue = nullptr;
		_pDbStatementGetPropertyValueConnection = connection;
		// Values are kept by row id alone, and the same id may name another row in another
		// database.
		_storedValues.clear();
		// Answers kept for other threads name the connection they were read from.
		KemPresentValueCache::clear();
		// Keeping stays off until the locking mode is known, so an exception in the steps below
		// cannot leave it switched on from the previous connection.
		_storedValuesCacheable = false;
		if (sqlite3_prepare_v2(connection, "SELECT IFNULL(value,'NULL') FROM bn_device_object_property "
				"WHERE id_bn_device_object_property=?", -1, &_pDbStatementGetPropertyValue, nullptr) != SQLITE_OK)
		{
			// The null pointer left here makes the next call prepare again, although the
			// connection is already recorded as the current one.
			sqlite3_finalize(_pDbStatementGetPropertyValue);
			_pDbStatementGetPropertyValue = nullptr;
			throw Poco::Data::DataException("cannot prepare the property value read", sqlite3_errmsg(connection));
		}
		std::string lockingMode;
		*pDB << "PRAGMA main.locking_mode", into(lockingMode), now;
		// Without exclusive locking, another process could change the file without moving this
		// connection's count of changes, and kept values would go stale. Each read then goes to
		// the database.
		_storedValuesCacheable = Poco::icompare(lockingMode, "exclusive") == 0;
	}
	sqlite3_stmt* select = _pDbStatementGetPropertyValue;
	// The connection is shared by every thread: its own lock keeps the step and the column read together,
	// and guards the kept values.
	sqlite3_mutex* pLock = sqlite3_db_mutex(connection);
	// Held up to each return below. The lock is recursive, so the sqlite3 calls made in between
	// can take it again on the same thread.
	sqlite3_mutex_enter(pLock);

	// A value read outside a transaction stays right while nothing is written: every row that a statement
	// on the connection inserts, changes or deletes (triggers included, also when it is rolled back later)
	// moves its count of changes, and no other connection can write to a file held exclusively. Inside an
	// open transaction the connection sees writes that may still be rolled back: read anew, keep nothing.
	const sqlite3_int64 version = sqlite3_total_changes64(connection);
	const bool keep = _storedValuesCacheable && sqlite3_get_autocommit(connection) != 0;
	if (keep)
	{
		// The count tells that something was written but not which row, so one change drops all
		// kept values. If it moves from 10 to 11, the next read empties the map and records 11.
		if (version != _storedValuesVersion)
		{
			_storedValues.clear();
			_storedValuesVersion = version;
		}
		const auto kept = _storedValues.find(idBnDeviceObjectProperty);
		if (kept != _storedValues.end())
		{
			// Copied before the lock is released, as another thread may clear the map right after
			// that.
			text = kept->second.second;
			const bool found = kept->second.first;
			sqlite3_mutex_leave(pLock);
			return found;
		}
	}

	bool found = false;
	if (sqlite3_bind_int(select, 1, idBnDeviceObjectProperty) == SQLITE_OK && sqlite3_step(select) == SQLITE_ROW)
	{
		// The text is asked for before its length, so that the length is that of the UTF-8 form
		// returned. Using the length keeps a text with embedded zero bytes whole.
		const unsigned char* pValue = sqlite3_column_text(select, 0);
		const int length = sqlite3_column_bytes(select, 0);
		if (pValue)
			text.assign(reinterpret_cast<const char*>(pValue), static_cast<std::size_t>(length));
		found = true;
	}
	// sqlite3_reset repeats the error of a failed step. Such a read is not kept, so a passing
	// failure is not remembered as a missing row; a row that really is missing is kept, with found
	// false.
	const bool stepped = sqlite3_reset(select) == SQLITE_OK;
	sqlite3_clear_bindings(select);
	if (keep && stepped)
		_storedValues[idBnDeviceObjectProperty] = std::make_pair(found, text);
	sqlite3_mutex_leave(pLock);
	return found;
}


// Follows the description and not the row itself: it is also true for a property served from the
// catalogue alone, and false for a stored one whose text is unreadable.
bool KemObject::hasPropertyRow(int propertyId) const
{
	DataPropertyValueInfo info;
	return dbGetPropertyValueInfo(propertyId, info) == 1;
}


// Keeps the property lists in agreement with dbGetPropertyValueInfo, which denies the same
// properties; otherwise an object would list a property it cannot describe.
void KemObject::withoutUnreadable(std::vector<int>& properties) const
{
	properties.erase(std::remove_if(properties.begin(), properties.end(),
		[this](int propertyId) { return _unreadableStoredValues.count(cacheKey(_idBnDeviceObject, propertyId)) != 0; }),
		properties.end());
}


// Tests each stored text against the catalogue's data type, records those that do not read, and
// returns how many keys were recorded. It has to run before descriptions and property lists are
// looked up, because a kept description is found before this set is consulted and the lists are
// filtered just once.
int KemObject::dbFindUnreadableStoredValues()
{
	_unreadableStoredValues.clear();
	KemPresentValueCache::clear();
	poco_check_ptr(pDB);
	// Parallel lists: index i means the same row in all six. The query leaves out rows bound to a
	// port or an app property instance, whose stored text is not their primary source.
	std::vector<int> rows, objects, objectTypes, instances, properties;
	std::vector<std::string> texts;
	{
		// Every stored value of the database, read at each start: stepped directly, without an extraction
		// of each value through Poco's statement. A NULL number reads as 0, as that extraction had it.
		ZT::Utility::Data::TulDbSession::CachedStatement select(*pDB,
			"SELECT b.id_bn_device_object_property,a.id_bn_device_object,a.id_bn_object_type,a.instance_nr,"
			"c.id_bn_property_type,CAST(IFNULL(b.value,'NULL') AS TEXT) FROM bn_device_object a,bn_device_object_property b,"
			"bn_properties_in_object c WHERE b.id_bn_device_object=a.id_bn_device_object "
			"AND b.id_bn_properties_in_object=c.id_bn_properties_in_object AND IFNULL(b.id_dv_port,-1)<0 "
			"AND IFNULL(b.id_ap_app_property_instance,-1)<0 ORDER BY b.id_bn_device_object_property");
		sqlite3_stmt* statement = select.get();
		while (select.step())
		{
			rows.push_back(sqlite3_column_int(statement, 0));
			objects.push_back(sqlite3_column_int(statement, 1));
			objectTypes.push_back(sqlite3_column_int(statement, 2));
			instances.push_back(sqlite3_column_int(statement, 3));
			properties.push_back(sqlite3_column_int(statement, 4));
			const unsigned char* text = sqlite3_column_text(statement, 5);
			texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
				static_cast<std::size_t>(sqlite3_column_bytes(statement, 5)));
		}
	}
	for (std::size_t i = 0; i < rows.size(); ++i)
	{
		// The descriptor as the objects' decoder takes it from the catalogue.
		ValueContainer::DataPropertyInObject descriptor;
		std::string reason;
		// A property without a catalogue descriptor cannot be judged and is left alone, like one
		// whose text reads well.
		if (!ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectTypes[i]),
				static_cast<BACNET_PROPERTY_ID>(properties[i]), descriptor)
			|| ValueContainer::readsAsStored(descriptor, texts[i], reason))
			continue;
		_unreadableStoredValues.insert(cacheKey(objects[i], properties[i]));
		// Cut first and escaped afterwards, so the cut cannot fall inside an escape sequence.
		const std::string shown = ZT::Utility::LogHelper::escapeControls(texts[i].substr(0, LOGGED_TEXT_MAX));
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " bn_device_object_property " << rows[i]
			<< " (property " << properties[i] << " of object " << objectTypes[i] << "," << instances[i]
			<< ") holds \"" << shown << "\": " << reason << "; the object is served without it" << std::endl;
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_STORED_VALUE_UNREADABLE, rows[i],
			properties[i], objectTypes[i], instances[i], shown, reason));
	}
	return static_cast<int>(_unreadableStoredValues.size());
}


// Both lists are read once: the object's property rows are loaded with it and do not change while it
// lives (a write changes values, never which properties an object has).
const std::vector<int>& KemObject::dbGetOptionalProperties() const
{
	// Null means not read yet; an object without such properties gets an empty list and is not
	// asked again.
	if (!_properties.optional)
	{
		// The local pointer owns the list until it is complete. If the retrieval throws, nothing
		// leaks, the member stays null and the next call tries again.
		std::unique_ptr<std::vector<int>> pList(new std::vector<int>);
		BnDeviceObjectProperty::retrievePropertyIDs(static_cast<unsigned int>(_idBnDeviceObject),
			BnPropertiesInObject::OPTIONAL_NO_ACCESS, BnPropertiesInObject::PROPRIETARY_NO_ACCESS, *pList);
		withoutUnreadable(*pList);
		_properties.optional = pList.release();
	}
	return *_properties.optional;
}


const std::vector<int>& KemObject::dbGetProprietaryProperties() const
{
	if (!_properties.proprietary)
	{
		std::unique_ptr<std::vector<int>> pList(new std::vector<int>);
		// The range begins at PROPRIETARY_NO_ACCESS, the constant that bounds the optional list
		// above.
		BnDeviceObjectProperty::retrievePropertyIDs(static_cast<unsigned int>(_idBnDeviceObject),
			BnPropertiesInObject::PROPRIETARY_NO_ACCESS, BnPropertiesInObject::NOT_SUPPORTED, *pList);
		withoutUnreadable(*pList);
		_properties.proprietary = pList.release();
	}
	return *_properties.proprietary;
}


// Each argument may be null to skip that list. The caller receives pointers to lists kept here or
// in the object, not copies, and must not delete them.
void KemObject::getPropertyList(const std::vector<int>** required, const std::vector<int>** optional,
	const std::vector<int>** proprietary)
{
	if (required)
	{
		// Required properties depend on the object type alone, so one list per type is read from
		// the catalogue and used for all objects of that type. Unlike the other two lists, it is
		// not filtered for unreadable values.
		auto found = DataProperties::required.find(static_cast<int>(getObjectType()));
		if (found == DataProperties::required.end())
		{
			std::vector<int> list;
			BnPropertiesInObject::retrieve(getObjectType(), BnPropertiesInObject::REQUIRED_NO_ACCESS,
				BnPropertiesInObject::OPTIONAL_NO_ACCESS, list);
			found = DataProperties::required.emplace(static_cast<int>(getObjectType()), std::move(list)).first;
		}
		*required = &found->second;
	}
	if (optional)
		*optional = &dbGetOptionalProperties();
	if (proprietary)
		*proprietary = &dbGetProprietaryProperties();
}


bool KemObject::requiredPropertyExist(int propertyId)
{
	const std::vector<int>* list = nullptr;
	getPropertyList(&list, nullptr, nullptr);
	return contains(*list, propertyId);
}


bool KemObject::optionalPropertyExist(int propertyId)
{
	return contains(dbGetOptionalProperties(), propertyId);
}


bool KemObject::proprietaryPropertyExist(int propertyId)
{
	return contains(dbGetProprietaryProperties(), propertyId);
}


// Returns 1 with the text, 0 when there is no stored text or the class has to compute the value,
// and -1 when the property has no description or no source. The sources are tried in order: the
// class, the object's own row, then the port.
int KemObject::getPropertyValue(int propertyId, std::string& text, DataPropertyValueInfo* pInfo, bool honourComputed)
{
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(propertyId, info))
		return -1;
	// Filled before the first return of 0, so a caller that computes the value itself still learns
	// its data type and tag.
	if (pInfo)
		*pInfo = info;
	// A property the class serves without a stored row is the class's to answer, as a computed one.
	if (honourComputed && ((info.managedInternally & 1) || info.idBnDeviceObjectProperty < 0))
		return 0;

	if (info.idDvPort < 0 && info.idApAppPropertyInstance < 0)
	{
		// The identifier and the object list are built from the live objects; whatever text their
		// rows hold is not used.
		if (propertyId == PROP_OBJECT_IDENTIFIER)
		{
			text = std::to_string(getObjectIdentifier());
			return 1;
		}
		if (propertyId == PROP_OBJECT_LIST)
		{
			if (!_pParentDeviceObject)
				throw Poco::NullPointerException("pParentDeviceObject");
			return _pParentDeviceObject->getObjectList(text);
		}
		return dbGetPropertyValue(info.idBnDeviceObjectProperty, text) ? 1 : 0;
	}
	if (info.idDvPort > 0)
	{
		DataPortValue portValue;
		const int status = getPhysicalValue(info, portValue);
		// Without a value of the port (yet) the stored text stands; an error is no text of the property.
		if (status != TulPeripheralManager::STATUS_OK && status != TulPeripheralManager::STATUS_OLD_VALUE)
			return dbGetPropertyValue(info.idBnDeviceObjectProperty, text) ? 1 : 0;
		text = portValue.getString(true);
		// A read also feeds the port's value to the object, on the same path as a change reported
		// by the port, so Present_Value, Reliability and the stored text catch up. The text
		// returned is the port's own, before any mapping to states or polarity.
		setPropertyValueFromPerpheralCOV(propertyId, portValue);
		return 1;
	}
	// Reached with a port id of 0, or with an app property instance and no port, when the class
	// was not asked to compute the value.
	ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_PROPERTY_WITHOUT_SOURCE, info.idDvPort,
		static_cast<int>(getObjectType()), propertyId, info.dataType, info.tag));
	return -1;
}


// Gives an empty string for a missing or computed property as well as for an empty value; use the
// overload with a result code where that matters.
std::string KemObject::getPropertyValue(int propertyId, DataPropertyValueInfo* info, bool honourComputed)
{
	std::string text;
	getPropertyValue(propertyId, text, info, honourComputed);
	return text;
}


int KemObject::getPropertyValue(int propertyId, ValueContainer& value, int, DataPropertyValueInfo* pInfo,
	bool honourComputed)
{
	DataPropertyValueInfo local;
	// The data type and tag are needed for the conversion below, so a local record steps in when
	// the caller wants no description.
	DataPropertyValueInfo& info = pInfo ? *pInfo : local;
	std::string text;
	const int result = getPropertyValue(propertyId, text, &info, honourComputed);
	// Result 0 goes on as well: the text, empty for a computed property, is converted by the same
	// setText call, which then decides between 1 and -1.
	if (result != 0 && result != 1)
		return -1;
	return value.setText(static_cast<BACnetDataType>(info.dataType), static_cast<BACNET_APPLICATION_TAG>(info.tag),
		text, true) ? 1 : -1;
}


// Sends the text to where the property's value lives: a property without a port goes to its row,
// one with a port to the port. Returns 1 on success and 0 on failure; an app property instance
// cannot be written and throws.
int KemObject::setPropertyValue(int propertyId, unsigned int arrayIndex, const std::string& text)
{
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(propertyId, info))
		return 0;
	if (info.idDvPort < 0)
	{
		if (info.idApAppPropertyInstance < 0)
			return dbUpdatePropertyValue(info, arrayIndex, text) ? 1 : 0;
		throw Poco::NotFoundException(ZT::Utility::Message2(NO_DEFINITION, static_cast<int>(getObjectType()), _instance,
			propertyId).exMsg(), LOG_APP_PROPERTY_WRITE);
	}
	// A port takes a typed value, so the stored form is first reduced to its element and read with
	// the property's tag.
	DataApplicationValue value;
	value.setText(static_cast<BACNET_APPLICATION_TAG>(info.tag), ValueContainer::storedElement(text), true);
	return setPhysicalValue(info, value, false) ? 1 : 0;
}


bool KemObject::setPropertyValue(int propertyId, const std::string& text)
{
	return setPropertyValue(propertyId, 0, text) > 0;
}


bool KemObject::setPropertyValue(DataWriteProperty& wp, const ValueContainer& value)
{
	// Going through the text form lets a write request take the same route as internal writes,
	// with the property and array index of the request.
	std::string text;
	value.getText(text);
	return setPropertyValue(wp.record().object_property, wp.record().array_index, text) > 0;
}


// Replaces the whole stored text, or reads it, exchanges one element and writes it back. Returns
// false if nothing was stored or, for an object name, if the device does not accept the change.
bool KemObject::dbUpdatePropertyValue(const DataPropertyValueInfo& info, unsigned int arrayIndex, const std::string& text)
{
	if (isWholeValue(arrayIndex, info.tagStructure))
	{
		if (!BnDeviceObjectProperty::dbUpdatePropertyValue(info.idBnDeviceObjectProperty, text,
				&sharedStatement(_pDbStatementUpdatePropertyValue)))
			return false;
		if (info.propertyId == PROP_OBJECT_NAME)
		{
			// The name is stored by now; the device is told afterwards and its answer becomes the
			// result of the write.
			if (!_pParentDeviceObject)
				throw Poco::NullPointerException("pParentDeviceObject");
			return _pParentDeviceObject->objectNameChanged(getObjectIdentifier(), ValueContainer::storedElement(text));
		}
		return true;
	}

	std::string stored;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, stored);
	const BACnetDataType dataType = static_cast<BACnetDataType>(info.dataType);
	const BACNET_APPLICATION_TAG tag = static_cast<BACNET_APPLICATION_TAG>(info.tag);
	ValueContainer whole;
	ValueContainer element;
	if (!whole.setText(dataType, tag, stored, true) || !element.setText(dataType, tag, text, true))
		return false;
	// Stays false if merge throws NotImplementedException, so a type that cannot take single
	// elements counts as a failed write and the stored text is unchanged.
	bool merged = false;
	try
	{
		// BACnet array elements count from 1, positions in the container from 0: index 3 becomes
		// 2. Index 0 was handled as a whole value above, so the subtraction cannot wrap.
		merged = whole.merge(element, arrayIndex - 1);
	}
	catch (Poco::NotImplementedException&)
	{
	}
	// An element that cannot be placed is a failed write, not a stored one.
	if (!merged)
		return false;
	std::string updated;
	whole.getText(updated);
	return BnDeviceObjectProperty::dbUpdatePropertyValue(info.idBnDeviceObjectProperty, updated,
		&sharedStatement(_pDbStatementUpdatePropertyValue));
}


int KemObject::getMaxCommitTimeoutMilliSec()
{
	// -1 marks a value not read yet. It is read once, so a later change in bn_device has no effect
	// on a value already kept.
	if (_maxCommitTimeoutMilliSec == -1)
	{
		poco_check_ptr(pDB);
		int seconds = 0;
		int idBnDevice = _idBnDevice;
		Poco::Data::Statement select(*pDB);
		select << "SELECT ifnull(max_commit_timeout_sec,0) FROM bn_device WHERE id_bn_device=?",
			use(idBnDevice), into(seconds), now;
		// Forced into 0 to MAX_COMMIT_TIMEOUT_SEC before multiplying: -5 becomes 0, and 50000
		// becomes 43200, that is 43200000 milliseconds.
		seconds = std::max(0, std::min(seconds, MAX_COMMIT_TIMEOUT_SEC));
		_maxCommitTimeoutMilliSec = seconds * 1000;
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " MAX COMMIT TIMEOUT set to " << seconds << " Sec"
			<< std::endl;
	}
	return _maxCommitTimeoutMilliSec;
}


// Returns the port's status, which the caller must check before using value. The reliability is
// passed on for a port only; without one, pReliability is not written.
int KemObject::getPhysicalValue(const DataPropertyValueInfo& info, DataPortValue& value, std::uint32_t* pReliability)
{
	if (info.idDvPort > 0)
	{
		// Never waits for the bus: this runs on the BACnet server thread.
		std::uint32_t reliability = 0;
		const int status = KemDeviceManager::readPortValue(info.idDvPort, value, reliability);
		if (pReliability)
			*pReliability = reliability;
		return status;
	}
	if (info.idApAppPropertyInstance < 0)
		return TulPeripheralManager::STATUS_FAILED;
	// The app manager serves no values to BACnet objects.
	throw Poco::NoPermissionException("KemObject::getPhysicalValue()");
}


bool KemObject::setPhysicalValue(const DataPropertyValueInfo& info, const DataApplicationValue& value, bool doNotPublish)
{
	if (info.idDvPort > 0)
	{
		DataPortValue portValue;
		// Present_Value may need its state, active or inactive text for a string port; other
		// properties go to the port as they are.
		if (info.propertyId == PROP_PRESENT_VALUE)
			setPortValueFromPresentValue(value, TulPeripheralManager::getConfiguredValueType(info.idDvPort), portValue);
		else
			portValue = value;
		return TulPeripheralManager::setValue(info.idDvPort, portValue, doNotPublish) >= 0;
	}
	if (info.idApAppPropertyInstance >= 0)
		throw Poco::NoPermissionException("KemObject::setPhysicalValue()");
	return false;
}


// Asks in advance whether the port would take a value. True means no objection, so it is also the
// answer without a port and for Null. A state number without a state text raises a RangeException,
// which passes through to the caller.
bool KemObject::presentValueFitsPort(const DataApplicationValue& value)
{
	DataPropertyValueInfo info;
	if (dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info) != 1 || info.idDvPort <= 0 || value.isNull())
		return true;
	DataPortValue portValue;
	try
	{
		// The same mapping as in setPhysicalValue, so the value tested against the range is the
		// one a write would send.
		setPortValueFromPresentValue(value, TulPeripheralManager::getConfiguredValueType(info.idDvPort), portValue);
	}
	catch (const Poco::NotFoundException&)
	{
		// A port that is gone takes no value at all: the write itself reports that.
		return true;
	}
	return TulPeripheralManager::rangeOf(info.idDvPort, portValue) == ZT::Peripherals::VR_NO_FAULT_DETECTED;
}


std::vector<std::string> KemObject::getStateTexts() const
{
	std::vector<std::string> texts;
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROP_STATE_TEXT, info))
		return texts;
	std::string stored;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, stored);
	// Empty entries are kept, because a text's position is its state number less one. From
	// "Off||On" come three entries, and On stays state 3.
	Poco::StringTokenizer tokens(stored, "|", Poco::StringTokenizer::TOK_TRIM);
	texts.assign(tokens.begin(), tokens.end());
	return texts;
}


// Turns a port's value into a Present_Value with the given tag. A string port is matched against
// state texts or active and inactive texts where the object has them; setPortValueFromPresentValue
// maps the other way.
void KemObject::setPresentValueFromPortValue(const DataPortValue& portValue, BACNET_APPLICATION_TAG tag,
	DataApplicationValue& value) const
{
	if (portValue.getValueType() == DataPortValue::VT_CHARACTER_STRING && !portValue.isNull)
	{
		const std::string text = portValue.getString(true);
		if (tag == BACNET_APPLICATION_TAG_UNSIGNED_INT && hasPropertyRow(PROP_STATE_TEXT))
		{
			const std::vector<std::string> states = getStateTexts();
			auto found = std::find(states.begin(), states.end(), text);
			value = DataApplicationValue(BACNET_APPLICATION_TAG_UNSIGNED_INT);
			// States count from 1: with "Off|Low|High", the port text High is found at position 2
			// and gives state 3. A text that matches nothing gives state 1.
			if (found != states.end())
				value.setUInt(static_cast<unsigned int>(found - states.begin()) + 1);
			else
				value.value.unsigned_int = 1;
			return;
		}
		DataPropertyValueInfo activeInfo;
		DataPropertyValueInfo inactiveInfo;
		if (tag == BACNET_APPLICATION_TAG_ENUMERATED && dbGetPropertyValueInfo(PROP_ACTIVE_TEXT, activeInfo)
			&& dbGetPropertyValueInfo(PROP_INACTIVE_TEXT, inactiveInfo))
		{
			std::string active;
			std::string inactive;
			dbGetPropertyValue(activeInfo.idBnDeviceObjectProperty, active);
			dbGetPropertyValue(inactiveInfo.idBnDeviceObjectProperty, inactive);
			value = DataApplicationValue(BACNET_APPLICATION_TAG_ENUMERATED);
			// Inactive is compared first, so it wins if both texts are equal. A text matching
			// neither gives inactive as well.
			if (text == inactive)
				value.setEnum(BINARY_INACTIVE);
			else if (text == active)
				value.setEnum(BINARY_ACTIVE);
			else
				value.value.enumerated = BINARY_INACTIVE;
			return;
		}
		// A string without a matching set of texts is converted by its tag alone; polarity is not
		// applied to it.
		value = portValue;
		value.applyTag(tag);
		return;
	}
	value = portValue;
	// The tag is applied before the polarity step, since the tag decides whether a value is
	// Enumerated and can be inverted at all.
	value.applyTag(tag);
	applyPolarityIfPresent(value);
}


void KemObject::setPortValueFromPresentValue(const DataApplicationValue& value, DataPortValue::ValueType portType,
	DataPortValue& portValue) const
{
	// Null skips the text mappings and reaches the plain assignment at the end.
	if (!value.isNull() && portType == DataPortValue::VT_CHARACTER_STRING)
	{
		if (value.tag == BACNET_APPLICATION_TAG_UNSIGNED_INT && hasPropertyRow(PROP_STATE_TEXT))
		{
			const std::vector<std::string> states = getStateTexts();
			const unsigned int state = value.value.unsigned_int;
			// State 0 and states beyond the last text have no entry. The test also protects the
			// index below: state 3 of "Off|Low|High" reads entry 2, while state 4 throws. With an
			// empty list, every state throws.
			if (state < 1 || state > states.size())
			{
				throw Poco::RangeException("KemObject::setPortValueFromPresentValue(). BAD CONFIGURATION: State "
					+ std::to_string(state) + " is outside allowed range 1 to " + std::to_string(states.size())
					+ " of state texts in BACnet Object Property array state-text");
			}
			portValue.setString(states[state - 1], DataPortValue::VT_CHARACTER_STRING, 0, 1);
			return;
		}
		DataPropertyValueInfo activeInfo;
		DataPropertyValueInfo inactiveInfo;
		if (value.tag == BACNET_APPLICATION_TAG_ENUMERATED && dbGetPropertyValueInfo(PROP_ACTIVE_TEXT, activeInfo)
			&& dbGetPropertyValueInfo(PROP_INACTIVE_TEXT, inactiveInfo))
		{
			std::string text;
			// 0 selects the inactive text and any other number the active one.
			dbGetPropertyValue(value.value.enumerated == 0 ? inactiveInfo.idBnDeviceObjectProperty
				: activeInfo.idBnDeviceObjectProperty, text);
			portValue.setString(text, DataPortValue::VT_CHARACTER_STRING, 0, 1);
			return;
		}
	}
	if (!value.isNull() && portType == DataPortValue::VT_OCTET_STRING && value.tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
	{
		std::string text;
		value.getCharString(text);
		// The characters are taken over byte by byte, without reading them as hex digits or
		// another notation.
		const ZT::Utility::OctetBuffer octets(reinterpret_cast<const unsigned char*>(text.data()),
			static_cast<unsigned int>(text.size()));
		portValue.setOctetBuffer(octets, DataPortValue::VT_OCTET_STRING, 0, 1, true);
		return;
	}
	portValue = value;
}


// Inverts an Enumerated value if the object's stored polarity is a number other than 0, and
// returns whether it did. With polarity 1, value 0 becomes 1 and 1 becomes 0. A missing,
// unparsable or zero polarity leaves the value unchanged.
bool KemObject::applyPolarity(DataApplicationValue& value) const
{
	if (value.isNull() || value.tag != BACNET_APPLICATION_TAG_ENUMERATED)
		return false;
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROP_POLARITY, info))
		return false;
	std::string text;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, text);
	int polarity = 0;
	if (!Poco::NumberParser::tryParse(Poco::trimLeft(text), polarity) || polarity == 0)
		return false;
	value.setEnum(value.value.enumerated == 0 ? 1 : 0);
	return true;
}


// Takes a value from the port into the object. Present_Value and Reliability go through their own
// setters; other properties are stored as text. The result is false when the value was refused or
// nothing had to be stored.
bool KemObject::setPropertyValueFromPerpheralCOV(int propertyId, const DataPortValue& portValue)
{
	DataPropertyValueInfo info;
	if (propertyId == PROP_PRESENT_VALUE)
	{
		// Out of service, the present value is the object's: the port's values wait until it is back.
		followOutOfService();
		// Tested after followOutOfService, so that the decision rests on the current flag.
		if (decoupledWhileOutOfService() && isOutOfService())
			return false;
		if (!dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
			return false;
		DataApplicationValue value;
		setPresentValueFromPortValue(portValue, static_cast<BACNET_APPLICATION_TAG>(info.tag), value);
		return setPresentValue(value, true, true);
	}
	if (propertyId == PROP_RELIABILITY)
		return setReliability(portValue.getUInt32(true), true);
	if (!dbGetPropertyValueInfo(propertyId, info))
		return false;
	const std::string text = portValue.getString(true);
	std::string stored;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, stored);
	// An unchanged text is not written again. Each write moves the connection's count of changes
	// and would cost dbGetPropertyValue all its kept values.
	if (text == stored)
		return false;
	return dbUpdatePropertyValue(info, 0, text);
}


// Writes value only when it returns true, so a caller's default survives a missing, Null or
// non-Boolean property.
bool KemObject::readStoredBool(int propertyId, bool& value)
{
	ValueContainer container;
	if (getPropertyValue(propertyId, container, 0) != 1)
		return false;
	DataApplicationValue stored;
	try
	{
		// A container holding something other than an application value throws here, which counts
		// as not readable.
		container.getValue<ZT::BACnet::DataApplicationValue>(stored);
	}
	catch (Poco::BadCastException&)
	{
		return false;
	}
	if (stored.isNull() || stored.tag != BACNET_APPLICATION_TAG_BOOLEAN)
		return false;
	value = stored.value.boolean;
	return true;
}


// Typed properties: getters read the value through its container, setters store the value's text.

ValueContainer KemObject::propertyContainer(int propertyId)
{
	ValueContainer value;
	// The result code is dropped, so a getter built on this cannot tell a failed read by itself;
	// it gets whatever the container yields.
	getPropertyValue(propertyId, value, 0);
	return value;
}


bool KemObject::storePropertyValue(int propertyId, const ZT::BACnet::DataApplicationValue& value)
{
	std::string text;
	// Passes through the common setter, so a property bound to a port is written to the port and
	// not to its row.
	return setPropertyValue(propertyId, value.getString(text));
}


bool KemObject::getPropBACnetBool(int propertyId)
{
	return propertyContainer(propertyId).getBool();
}


bool KemObject::setPropBACnetBool(int propertyId, bool value)
{
	DataApplicationValue applicationValue;
	applicationValue.setBool(value);
	return storePropertyValue(propertyId, applicationValue);
}


unsigned int KemObject::getPropBACnetUInt(int propertyId)
{
	return propertyContainer(propertyId).getUInt();
}


bool KemObject::setPropBACnetUInt(int propertyId, unsigned int value)
{
	DataApplicationValue applicationValue;
	applicationValue.setUInt(value);
	return storePropertyValue(propertyId, applicationValue);
}


int KemObject::getPropBACnetInt(int propertyId)
{
	return propertyContainer(propertyId).getInt();
}


bool KemObject::setPropBACnetInt(int propertyId, int value)
{
	DataApplicationValue applicationValue;
	applicationValue.setInt(value);
	return storePropertyValue(propertyId, applicationValue);
}


double KemObject::getPropBACnetReal(int propertyId, bool convert)
{
	return propertyContainer(propertyId).getReal(convert);
}


bool KemObject::setPropBACnetReal(int propertyId, float value)
{
	DataApplicationValue applicationValue;
	applicationValue.setReal(value);
	return storePropertyValue(propertyId, applicationValue);
}


double KemObject::getPropBACnetDouble(int propertyId)
{
	return propertyContainer(propertyId).getDouble();
}


bool KemObject::setPropBACnetDouble(int propertyId, double value)
{
	DataApplicationValue applicationValue;
	applicationValue.setDouble(value);
	return storePropertyValue(propertyId, applicationValue);
}


std::string KemObject::getPropBACnetCharString(int propertyId)
{
	std::string text;
	return propertyContainer(propertyId).getCharString(text);
}


bool KemObject::setPropBACnetCharString(int propertyId, const std::string& value)
{
	// The string is brought into the stored form first; on the way to a port or to
	// objectNameChanged, storedElement takes the element out of that form again.
	return setPropertyValue(propertyId, ValueContainer::storedCharacterString(value));
}


unsigned int KemObject::getPropBACnetEnum(int propertyId)
{
	ValueContainer value;
	// A failed read is reported as 0xFFFFFFFF, since 0 is an ordinary enumeration value and could
	// not be told apart.
	if (getPropertyValue(propertyId, value, 0) != 1)
		return 0xFFFFFFFFu;
	return value.getEnum();
}


bool KemObject::setPropBACnetEnum(int propertyId, unsigned int value)
{
	DataApplicationValue applicationValue;
	applicationValue.setEnum(value);
	return storePropertyValue(propertyId, applicationValue);
}


DataType::BACnetDateTime KemObject::getPropBACnetDateTime(int propertyId)
{
	DataType::BACnetDateTime dateTime;
	return propertyContainer(propertyId).getValue(dateTime);
}


bool KemObject::setPropBACnetDateTime(int propertyId, const DataType::BACnetDateTime& value)
{
	ValueContainer container;
	// A structured value is put into a container to get its stored text, where the simple types
	// above use a DataApplicationValue.
	container.setValue(value, nullptr);
	std::string text;
	return setPropertyValue(propertyId, container.getText(text));
}


DataType::BACnetDeviceObjectPropertyReference KemObject::getPropBACnetDeviceObjectPropertyReference(int propertyId)
{
	DataType::BACnetDeviceObjectPropertyReference reference;
	return propertyContainer(propertyId).getValue(reference);
}


bool KemObject::setPropBACnetDeviceObjectPropertyReference(int propertyId,
	const DataType::BACnetDeviceObjectPropertyReference& value)
{
	ValueContainer container;
	container.setValue(value, nullptr);
	std::string text;
	return setPropertyValue(propertyId, container.getText(text));
}

} } } // namespace ZT::BACnet::Server
