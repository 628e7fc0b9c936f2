//
// AppBase.cpp
//

#include "ZT_BACnetApps/AppBase.h"

#include "ZT_BACnetApps/AppManager.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Util/ServerApplication.h>

#include <bacnet-stack/names.h>

#include <exception>
#include <iostream>
#include <sstream>

using namespace Poco::Data::Keywords;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Gives each app its life cycle, its queues, its stored parameters and its console output. The
	// app manager starts run() on a pool thread; run() calls the app's descRun() and then posts a
	// termination notification, on which the manager deletes the object and may start a new one.
	// Apps reach the manager through one shared static pointer, so it has to exist as long as they
	// run. Parameters are read as a list ordered by id, which lets an app address them by
	// position. Reads pass database exceptions to the caller, while the insert and update
	// statements log a failure and return -1.
	const unsigned int LOG_EXCEPTION_CAUGHT = 13;
	const unsigned int LOG_DB_STATEMENT_FAILED = 3040;
	const std::uint32_t ENG_UNIT_NO_UNITS = 95;
	// The largest 32-bit value, the same as -1 converted to unsigned. It selects the whole
	// property, while index 0 selects the element count of an array.
	const unsigned int ARRAY_ALL = 4294967295u;

	// Terminal escape sequences. The last one restores the foreground colour only, so a background
	// colour set elsewhere stays.
	const char* const GREEN = "\x1b[32m";
	const char* const RED = "\x1b[31m";
	const char* const DEFAULT_FOREGROUND = "\x1b[39m";

	// The value stored for this instance, or else the default. The instance condition belongs to the
	// join: in the WHERE clause a value stored only for another instance of the same app would drop
	// the parameter from the list and shift every later one into the wrong position.
	const std::string SELECT_PROPERTY_INSTANCES(
		"SELECT a.id,IFNULL(b.id_ap_app_property_instance,-1),IFNULL(b.value,a.default_value),a.id_bn_datatype,"
		"a.id_bn_app_tag,a.structure,a.id_bn_eng_unit FROM ap_app_property a LEFT OUTER JOIN ap_app_property_instance b "
		"ON b.id_ap_app_property=a.id_ap_app_property AND b.id_ap_app_instance=? "
		"WHERE a.id_ap_app=(SELECT id_ap_app FROM ap_app_instance WHERE id_ap_app_instance=?)");

	// The placeholders are, in order, the app instance, the app instance again for the subquery,
	// the parameter id and the value text. The subquery looks the id up within the instance's app,
	// because the row stores the key of the definition and not the id.
	const std::string INSERT_PROPERTY_INSTANCE(
		"INSERT INTO ap_app_property_instance (id_ap_app_instance,id_ap_app_property,value) VALUES(?,(SELECT "
		"c.id_ap_app_property FROM ap_app a, ap_app_instance b, ap_app_property c WHERE  c.id_ap_app=a.id_ap_app AND "
		"b.id_ap_app=a.id_ap_app AND b.id_ap_app_instance=? AND c.id=?),?)");

	// The value comes first here, unlike in the insert, and the bindings in
	// dbUpdatePropertyInstance have to follow that order.
	const std::string UPDATE_PROPERTY_INSTANCE(
		"UPDATE ap_app_property_instance SET value=? WHERE id_ap_app_instance=? AND id_ap_app_property=(SELECT "
		"c.id_ap_app_property FROM ap_app a, ap_app_instance b, ap_app_property c WHERE c.id_ap_app=a.id_ap_app AND "
		"b.id_ap_app=a.id_ap_app AND b.id_ap_app_instance=? AND c.id=?)");

	// Sorting by instance number and taking one row makes the result definite when several devices
	// of the controller match: the lowest number wins.
	const std::string SELECT_PARENT_DEVICE_INSTANCE(
		"SELECT b.instance_nr FROM bn_device a,bn_device_object b, ap_app_instance c WHERE b.id_bn_device=a.id_bn_device "
		"AND a.id_bn_gw IS NULL AND b.id_bn_object_type=8 AND a.id_dv_controller=c.id_dv_controller AND "
		"c.id_ap_app_instance=? ORDER BY 1 LIMIT 1");

	// The caller passes its own __LINE__, because the macro used in here would give this helper's
	// line for every failure.
	void logStatementFailure(const std::exception& e, int line)
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_DB_STATEMENT_FAILED, std::string(e.what()),
			std::string(__FILE__), line));
	}

	void logCaught(const std::string& text, int line)
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_EXCEPTION_CAUGHT, text, std::string(__FILE__), line));
	}
}

// Set by the AppManager constructor and reset to null by its destructor. The getters below check
// it first, so a call without a manager throws instead of dereferencing null.
AppManager* AppBase::_pAppManager = nullptr;

DataPropertyValue::DataPropertyValue():
	engUnit(ENG_UNIT_NO_UNITS),
	id(0)
{
}

AppBase::AppBase(int idAppInstance):
	NotificationQueueWorker(nullptr, nullptr),
	ServiceHelper(),
	_idAppInstance(idAppInstance)
{
}

AppBase::~AppBase()
{
}

// Only a normal return of descRun() can decide against a restart; an app that ends by an exception
// is reported with restart = true. The catch blocks also keep the exception from skipping the
// report at the end, without which the manager would keep the ended app in its list.
void AppBase::run()
{
	workerStarted();
	bool restart = true;
	try
	{
		restart = descRun();
	}
	catch (const Poco::Exception& e)
	{
		logCaught(e.displayText(), __LINE__);
		restart = true;
	}
	catch (const std::exception& e)
	{
		logCaught(e.what(), __LINE__);
		restart = true;
	}
	catch (...)
	{
		logCaught(ZT::Utility::KemLogSystem::EXCEPTION_UNKNOWN, __LINE__);
		restart = true;
	}
	Poco::NotificationQueue* pQueue = getQueueAppManager();
	// After this enqueue the app manager may delete this app at any moment: no member is touched any more.
	pQueue->enqueueNotification(new NotificationAppTermination(this, restart));
}

Poco::NotificationQueue* AppBase::getQueueBACnetClient() const
{
	poco_check_ptr(_pAppManager);
	return _pAppManager->getQueueBACnet();
}

// Answers to the app's requests and the stop notification of AppManager::stopApps() arrive in this
// one queue, so an app that stops reading it cannot be stopped in an orderly way.
Poco::NotificationQueue* AppBase::getQueueResponse() const
{
	return _pReadQueue;
}

Poco::NotificationQueue* AppBase::getQueueAppManager() const
{
	poco_check_ptr(_pAppManager);
	return _pAppManager->getQueue();
}

unsigned int AppBase::getBACnetServerDeviceInstance() const
{
	poco_check_ptr(_pAppManager);
	return _pAppManager->getBACnetServerDeviceInstance();
}

// The id -1 asks for all parameters. The caller's vector is emptied first and returned, so the
// result can be used directly in an expression.
std::vector<ZT::BACnet::ValueContainer>& AppBase::getProperties(std::vector<ZT::BACnet::ValueContainer>& values) const
{
	values.clear();
	std::vector<DataPropertyValue> records;
	for (const DataPropertyValue& record: dbGetPropertyInstances(_idAppInstance, records, -1))
		values.push_back(record.value);
	return values;
}

// Asks the whole server process to end, not just this app. The call only places the request and
// returns, so the app has to go on serving its queue until it is told to stop.
void AppBase::restartTovakStack()
{
	printLine(std::cout, ZT::Utility::LogHelper::timeStamp(false) + "APP requesting TOVAK-Stack shutdown from " + appName());
	Poco::Util::ServerApplication::terminate();
}

// The print helpers write each line in one piece, under the console's lock, so that the lines of apps on other
// threads do not come between its parts.

void AppBase::printLine(std::ostream& out, const std::string& line)
{
	ZT::Utility::Console::printLine(out, line);
}

void AppBase::printText(std::ostream& out, const std::string& text)
{
	ZT::Utility::Console::printText(out, text);
}

void AppBase::printObjectHeader(std::ostream& out, ZT::BACnet::DataType::ObjectIdentifier oid, const std::string& prefix)
{
	std::ostringstream os;
	const std::uint32_t packed = oid;
	// The upper 10 bits hold the object type and the lower 22 the instance: 33555666 gives type 8
	// and instance 1234.
	const unsigned int type = packed >> 22;
	os << prefix << "(" << type << ")" << bactext_object_type_name(type) << "[" << (packed & 0x3FFFFF) << "]:";
	printLine(out, os.str());
}

void AppBase::printPropertyHeader(std::ostream& out, BACNET_OBJECT_TYPE objectType, const ZT::BACnet::Client::DataPropertyRef& ref,
	const std::string& prefix)
{
	std::ostringstream os;
	ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
	if (!ZT::BACnet::ValueContainer::getValueTypeAndStructure(objectType, ref.propertyIdentifier, descriptor))
	{
		printLine(out, prefix + "Unknown BACnet property");
		return;
	}
	os << prefix << "(" << static_cast<unsigned int>(ref.propertyIdentifier) << ")" << bactext_property_name(ref.propertyIdentifier);
	if (descriptor.structure == 0)
	{
		os << " (SINGLE_VALUE):";
		printLine(out, os.str());
		return;
	}
	os << "[";
	// An index is printed for arrays and lists only; single values have returned above. Index 0 of
	// a BACnet array is its element count, hence the word COUNT.
	const std::uint32_t index = ref.getStackArrayIndex();
	if (index == ARRAY_ALL)
		os << "ALL";
	else if (index == 0)
		os << "COUNT";
	else
		os << index;
	os << "]" << (descriptor.structure == 1 ? " (ARRAY):" : " (LIST):");
	printLine(out, os.str());
}

void AppBase::printPropertyValue(std::ostream& out, const ZT::BACnet::ValueContainer& value, const std::string& prefix)
{
	std::ostringstream os;
	std::string text;
	os << prefix << GREEN << value.getString(text, ",", false) << DEFAULT_FOREGROUND;
	printLine(out, os.str());
}

void AppBase::printError(std::ostream& out, const ZT::BACnet::DataError& error, const std::string& prefix)
{
	std::ostringstream os;
	std::string text;
	os << prefix << RED << error.getString(text) << DEFAULT_FOREGROUND;
	printLine(out, os.str());
}

// A negative id reads all parameters of the instance's app, any other id just that one. Rows that
// are their own parent are left out.
std::vector<DataPropertyValue>& AppBase::dbGetPropertyInstances(int idAppInstance, std::vector<DataPropertyValue>& values, int id)
{
	poco_check_ptr(pDB);
	values.clear();
	std::string sql(SELECT_PROPERTY_INSTANCES);
	if (id >= 0)
		sql += " AND a.id=?";
	sql += " AND a.id_ap_app_property <> a.id_parent_property ORDER BY a.id";

	// Poco binds these variables by reference and not by value, so they are declared before the
	// statement and have to outlive it.
	int idInstance = idAppInstance;
	int idApp = idAppInstance;
	int idProperty = id;
	int number = 0;
	int idPropertyInstance = -1;
	std::string text;
	int dataType = 0;
	int tag = 0;
	int structure = 0;
	unsigned int engUnit = ENG_UNIT_NO_UNITS;

	Poco::Data::Statement select(*pDB);
	select << sql, use(idInstance), use(idApp);
	// The third binding may be added only together with the third placeholder above, since the two
	// counts have to match.
	if (id >= 0)
		select, use(idProperty);
	// The range limits each execute() to one row. The variables are overwritten on every pass, so
	// each row is copied into a record before the next one is fetched.
	select, into(number), into(idPropertyInstance), into(text), into(dataType), into(tag), into(structure), into(engUnit), range(0, 1);
	while (!select.done())
	{
		// Without this check an empty result would add a record made of the initial values.
		if (select.execute() == 0)
			break;
		DataPropertyValue record;
		record.id = number;
		record.engUnit = engUnit;
		// A text that does not parse keeps its place, so the positions of the later parameters hold.
		record.value.setText(static_cast<BACnetDataType>(dataType), static_cast<BACNET_APPLICATION_TAG>(tag), text, true);
		values.push_back(record);
	}
	return values;
}

// Returns the number of rows found; with 0 the caller's value stays untouched and keeps whatever
// default it held.
int AppBase::dbGetPropertyInstance(int idAppInstance, int id, DataPropertyValue& value)
{
	std::vector<DataPropertyValue> records;
	dbGetPropertyInstances(idAppInstance, records, id);
	if (!records.empty())
		value = records.front();
	return static_cast<int>(records.size());
}

int AppBase::dbGetPropertyInstance(int idAppInstance, int id, ZT::BACnet::ValueContainer& value)
{
	DataPropertyValue record;
	const int count = dbGetPropertyInstance(idAppInstance, id, record);
	if (count > 0)
		value = record.value;
	return count;
}

// Returns the number of inserted rows, or -1 after logging. The null check of the session lies
// inside the try block, so a missing session ends as -1 too.
int AppBase::dbInsertPropertyInstance(int idAppInstance, int id, const ZT::BACnet::ValueContainer& value)
{
	try
	{
		poco_check_ptr(pDB);
		std::string text;
		value.getText(text);
		int idInstance = idAppInstance;
		int idApp = idAppInstance;
		int idProperty = id;
		Poco::Data::Statement insert(*pDB);
		insert << INSERT_PROPERTY_INSTANCE, use(idInstance), use(idApp), use(idProperty), use(text);
		return static_cast<int>(insert.execute());
	}
	catch (const std::exception& e)
	{
		logStatementFailure(e, __LINE__);
		return -1;
	}
}

// With ARRAY_ALL the value replaces the stored text. With another index the current value, stored
// or default, is read first, the element is merged into it and the whole text is written back.
int AppBase::dbUpdatePropertyInstance(int idAppInstance, int id, const ZT::BACnet::ValueContainer& value, unsigned int arrayIndex)
{
	std::string text;
	if (arrayIndex == ARRAY_ALL)
		value.getText(text);
	else
	{
		DataPropertyValue current;
		dbGetPropertyInstance(idAppInstance, id, current);
		// A merge that is refused leaves the database unchanged.
		if (!current.value.merge(value, arrayIndex))
			return 0;
		current.value.getText(text);
	}
	try
	{
		poco_check_ptr(pDB);
		int idInstance = idAppInstance;
		int idApp = idAppInstance;
		int idProperty = id;
		Poco::Data::Statement update(*pDB);
		update << UPDATE_PROPERTY_INSTANCE, use(text), use(idInstance), use(idApp), use(idProperty);
		if (update.execute() > 0)
			return 0;
		// A parameter that still has its default has no row to update, so writing its whole value
		// for the first time creates the row here.
		if (arrayIndex == ARRAY_ALL || arrayIndex == 0)
			return dbInsertPropertyInstance(idAppInstance, id, value);
		return 0;
	}
	catch (const std::exception& e)
	{
		logStatementFailure(e, __LINE__);
		return -1;
	}
}

int AppBase::dbGetParentBACnetDeviceInstance(int idAppInstance)
{
	poco_check_ptr(pDB);
	int idInstance = idAppInstance;
	// Stays 0 when the query finds no device.
	int instance = 0;
	Poco::Data::Statement select(*pDB);
	select << SELECT_PARENT_DEVICE_INSTANCE, use(idInstance), into(instance), now;
	return instance;
}

// Carries the app as a plain pointer and does not free it: the manager deletes the app when it
// handles the notification.
NotificationAppTermination::NotificationAppTermination(AppBase* pApp, bool restart):
	_pApp(pApp),
	_restart(restart)
{
}

NotificationAppTermination::~NotificationAppTermination()
{
}

NotificationAppRequest::NotificationAppRequest()
{
}

NotificationAppRequest::~NotificationAppRequest()
{
}

} } } // namespace ZT::BACnet::App
