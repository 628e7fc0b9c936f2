//
// DatabaseWrites.cpp
//
// The row writes of the web service's SQL layer: inserts, updates and deletes through the entity
// engine, and the hand-written writes.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "Entities/BnDeviceMaxActiveRequests.h"
#include "Entities/DvBi.h"
#include "Entities/DvDevInitUsb.h"
#include "Entities/LgLogSystem.h"
#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "Entities/TkStartupModule.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_BACnetApps/Entity/ApApp.h"
#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"
#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_Peripherals/Entity/DvDevInit.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_Peripherals/Entity/DvPortLink.h"
#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_Peripherals/Entity/DvVendor.h"
#include "ZT_Peripherals/Entity/DvXPropertyValue.h"

#include "ZT_Utility/Data/EntityServer.h"

#include <Poco/NumberFormatter.h>
#include <Poco/Nullable.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
using ZT::Utility::Data::Entity;
using ZT::Utility::Data::EntityServer;
namespace Dv = ZT::Peripherals::Entity;
namespace Bn = ZT::BACnet::Entity;
namespace Ap = ZT::Apps::Entity;
namespace Web = ZT::TovakWeb::Entity;

namespace {

const int NO_PORT = -1;
	/// A port reference that stands for no port and is kept as it is.

bool hasColumnToInsert(const Entity& row)
{
	// The engine writes the changed columns of the row's own table after the key; at most 30 carry bits.
	const std::size_t columns = std::min<std::size_t>(row.vars.size(), 32 - Entity::_BIT_NR_COL_START);
	// Column 0 is the key and is left out, since a key alone is nothing to insert. The upper bound
	// keeps the bit number below 32. A row with 5 vars has columns 1 to 4 looked at; a row with
	// none or just the key gives false.
	for (unsigned int column = 1; column < columns; ++column)
	{
		// The same bit position stands for the column in both words, status and updateable.
		const unsigned int bit = Entity::_BIT_NR_COL_START + column;
		// Both bits are needed: a changed column that is not updateable does not count as a value
		// to write, nor does an updateable one that nobody set.
		if (Entity::getStatusBit(row.status, bit) && Entity::getStatusBit(row.updateable, bit))
			return true;
	}
	return false;
}

// Turns the answer of hasColumnToInsert into an exception, so that insert can call it inside its
// write callback and have the whole write fail there, with the table named in the message.
void requireColumnToInsert(const Entity& row)
{
	if (!hasColumnToInsert(row))
		throw std::runtime_error("Nothing to insert into " + row.getTableName() + ": the row has no value to write");
}

// Expects column to be one of the _COL_ constants of the row's own class. An empty Poco Var does
// not convert but throws, which inside the callbacks of the port and controller inserts makes the
// insert fail.
int intOf(const Entity& row, int column)
{
	return row.vars[static_cast<std::size_t>(column)].convert<int>();
}

// insertRow and insertRowWithChildren pass a single engine call as write; the port and controller
// inserts pass longer callbacks that write the row more than once. file and line come from the
// Database method, so that a failure is reported with its place and not with this template's.
template <class Write>
bool insert(SessionGetter getSession, Entity& row, std::string& keyText, Database::Keys* keys, Write&& write,
	const char* file, int line)
	/// The frame of every insert: refuses a row without a value to write, runs write(server) as one write (all of
	/// its rows or none), and reports the key. On failure the pairs of this call are taken out of keys again: their
	/// rows are not in the database.
{
	// The list can already hold pairs of earlier inserts, and keys may be null. With 3 pairs
	// before the call and 2 added before a failure, the list is cut back to 3.
	const std::size_t keysBefore = keys ? keys->size() : 0;
	const bool inserted = written(getSession, file, line, [&]
	{
		// EntityServer gets the raw pointer, so the session has to outlive it. Declared first, it
		// is destroyed last.
		const SessionPtr session = getSession();
		// Runs before write, so values that a callback puts into the row itself, such as the
		// parent reference of a port, do not count as something to insert.
		requireColumnToInsert(row);
		EntityServer server(session.get());
		write(server);
	});
	if (!inserted)
	{
		// Cutting off the tail is right as long as write appends to keys and leaves the earlier
		// pairs in their places.
		if (keys)
			keys->erase(keys->begin() + static_cast<std::ptrdiff_t>(keysBefore), keys->end());
		return false;
	}
	// The key is read from the row after the write, because the engine stores it there during the
	// insert. On failure keyText keeps what the caller had in it.
	keyText = Poco::NumberFormatter::format(row.getPK());
	return true;
}

// Uses the same engine call as updateRow. The difference is that no key is set on the row first,
// and that keys is passed along to collect the new pair.
template <class Row>
bool insertRow(SessionGetter getSession, Row& row, std::string& keyText, Database::Keys* keys, const char* file, int line)
{
	return insert(getSession, row, keyText, keys, [&](EntityServer& server) { server.update(row, keys); }, file, line);
}

// For row classes that have updateAll. The row and what updateAll writes with it share one write
// frame, so a child that fails takes its parent back out too.
template <class Row>
bool insertRowWithChildren(SessionGetter getSession, Row& row, std::string& keyText, Database::Keys* keys,
	const char* file, int line)
{
	return insert(getSession, row, keyText, keys, [&](EntityServer& server) { row.updateAll(server, keys); }, file,
		line);
}

// Takes the row count of the engine's update into no account, so true does not tell that a row
// with the key exists. Callers that need to know that use updateStoredRow.
template <class Row>
bool updateRow(SessionGetter getSession, Row& row, int key, const char* file, int line)
{
	return written(getSession, file, line, [&]
	{
		const SessionPtr session = getSession();
		EntityServer server(session.get());
		// The key argument wins over any key that the row arrived with.
		row.setPK(key, true);
		server.update(row);
	});
}

template <class Row>
bool updateStoredRow(SessionGetter getSession, Row& row, int key, const char* file, int line)
	/// As updateRow, for a client that names the row: a key that no row has is a failure, not a write
	/// of nothing.
{
	// Has to come before the write: what noSuchRow notes down afterwards then belongs to this call
	// and not to an earlier one.
	clearNoSuchRow();
	return written(getSession, file, line, [&]
	{
		const SessionPtr session = getSession();
		EntityServer server(session.get());
		row.setPK(key, true);
		// sqlUpdateEntity is called directly instead of update because it returns the number of
		// rows changed, and 0 is how a key without a row shows.
		if (server.sqlUpdateEntity(row) == 0)
			noSuchRow("No row " + std::to_string(key) + " in " + row.getTableName() + " to update");
	});
}

// Row cannot be deduced from the arguments, so callers name it, as in deleteRow<Dv::DvBus>(...);
// it decides which table loses the row.
template <class Row>
bool deleteRow(SessionGetter getSession, int key, const char* file, int line,
	const std::function<void(ZT::Utility::Data::TulDbSession&)>& afterwards = nullptr)
	/// Deletes the row of the key; a key that names no row is a failure, not a delete of nothing. afterwards,
	/// when given, sees the database without the row and may refuse the delete (refuseDelete).
{
	clearNoSuchRow();
	return guarded(file, line, [&]
	{
		const SessionPtr session = getSession();
		// The delete and afterwards share this frame. Calling afterwards outside it would let its
		// refusal come after the delete was already finished.
		keepingReferences(*session, [&]
		{
			EntityServer server(session.get());
			// An otherwise empty row is enough here: the class supplies the table and setPK the
			// row to delete.
			Row row(false);
			row.setPK(key, true);
			if (server.sqlDeleteEntity(row) == 0)
				noSuchRow("No row " + std::to_string(key) + " in " + row.getTableName() + " to delete");
			// Comes after the delete so that a check can count what is left. An omitted callback
			// is an empty std::function, which tests as false.
			if (afterwards)
				afterwards(*session);
		});
	});
}

// The values are bound to the question marks from left to right, so the arguments have to follow
// the order in the SQL text, with those of the WHERE clause last.
template <class... Values>
bool updateExisting(const char* sql, const char* file, int line, const Values&... values)
	/// Runs the update on the main session; a statement that changes no row is a failure: the client
	/// named a row that is not there.
{
	clearNoSuchRow();
	return written(mainSession, file, line, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement statement(*session);
		statement << sql;
		bindAll(statement, values...);
		// execute returns the number of affected rows. The message carries the SQL with its
		// question marks, not the bound values.
		if (statement.execute() == 0)
			noSuchRow(std::string("No row to update: ") + sql);
	});
}

// 0 and -5 are unset, -1 is a deliberate "no port", and 7 is a real reference.
bool isUnsetPortReference(int reference)
{
	return reference == 0 || reference < NO_PORT;
}

// Works on the caller's server, so the lookup runs on the same session and in the same write frame
// as the update or delete that follows. The update checks the result for a key below 1.
int findSensorName(EntityServer& server, const std::string& key)
	/// The key of the dv_sensor_name row with the sensor key, or a temporary (negative) key when none.
{
	Dv::DvSensorName found(false);
	found.retrieve(key, server);
	return found.getPK();
}

} // namespace

// Inserts

bool Database::setPeripherialsVendor(Dv::DvVendor& row, std::string& keyText, Keys* keys)
{
	// __LINE__ is expanded here and not in the helper, which is why each method passes it itself:
	// the report then points at the insert that failed.
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsProduct(Dv::DvProduct& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

// Written alone through insertRow, while the product insert above goes through updateAll.
bool Database::setPeripherialsProductProperty(Dv::DvProperty& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsBus(Dv::DvBus& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsMBusDiscover(Dv::DvMBusDiscover& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsSensorName(Dv::DvSensorName& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsDevice(Dv::DvDevice& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsInterrupt(Dv::DvInterrupt& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsInit(Dv::DvDevInit& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripherialsPortLink(Dv::DvPortLink& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setPeripheralXPropertyValue(Dv::DvXPropertyValue& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setBACnetConfigsDevice(Bn::BnDevice& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setBACnetConfigsGateway(Bn::BnGw& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setBACnetConfigsGatewayTable(Dv::BnGwTable& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

// Objects and their properties go through updateAll, so each can bring what hangs below it in one
// write; the property values at the bottom are inserted as single rows.
bool Database::setBACnetConfigsObject(Bn::BnDeviceObject& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setBACnetConfigsObjectProperty(Bn::BnDeviceObjectProperty& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setBACnetConfigsObjectPropertyValue(Bn::BnDeviceObjectPropertyValue& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setAppInstance(Ap::ApAppInstance& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setAppPropertyInstance(Ap::ApAppPropertyInstance& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setAppWatchdog(Ap::ApWatchdog& row, std::string& keyText, Keys* keys)
{
	return insertRowWithChildren(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setAppWatchdogMethod(Ap::ApWatchdogShutdownMethod& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setStartupModule(Web::TkStartupModule& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setService(Web::TkService& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

// The rows of the LoRaWAN service go through loraWanSession, in the inserts as well as in the
// updates and deletes further down. A key returned here is meaningful on that session, not on the
// main one.
bool Database::setServiceLoRaWANDevice(Web::TkServiceLoRaWANDevice& row, std::string& keyText, Keys* keys)
{
	// Has to run before the write to have any effect on it; updateServiceLORAWANDevice makes the
	// same call first.
	row.setUpdateInsertColumnCount();
	return insertRow(loraWanSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setServiceLoRaWANProfile(Web::TkServiceLoRaWANProfile& row, std::string& keyText, Keys* keys)
{
	return insertRow(loraWanSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setServiceLoRaWANSettable(Web::TkServiceLoRaWANSettable& row, std::string& keyText, Keys* keys)
{
	return insertRow(loraWanSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setReport(Web::RpReport& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setReportRow(Web::RpReportRow& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setReportColumn(Web::RpReportColumn& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

bool Database::setReportLookup(Web::RpReportLookup& row, std::string& keyText, Keys* keys)
{
	return insertRow(mainSession, row, keyText, keys, __FILE__, __LINE__);
}

// The caller gets neither key nor pairs: the key text is dropped and keys is null, which insert
// allows for. The outcome passes through authSettingWritten, as it does for the authentication
// setups below.
bool Database::setAuthGroupUUID(Web::TkAuthGroupUuid& row)
{
	std::string unused;
	return authSettingWritten(insertRow(mainSession, row, unused, nullptr, __FILE__, __LINE__));
}

// Updates

bool Database::updatePeripherialsVendor(Dv::DvVendor& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsProduct(Dv::DvProduct& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsProductProperty(Dv::DvProperty& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsController(Dv::DvController& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsBus(Dv::DvBus& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsMBusDiscover(Dv::DvMBusDiscover& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsDevice(Dv::DvDevice& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsInterrupt(Dv::DvInterrupt& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsPort(Dv::DvPort& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsInit(Dv::DvDevInit& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripherialsPortLink(Dv::DvPortLink& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updatePeripheralXPropertyValue(Dv::DvXPropertyValue& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateBACnetConfigsDevice(Bn::BnDevice& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateBACnetConfigsGateway(Bn::BnGw& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateBACnetConfigsGatewayTable(Dv::BnGwTable& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateBACnetConfigsObject(Bn::BnDeviceObject& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateBACnetConfigsObjectProperty(Bn::BnDeviceObjectProperty& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// Uses updateRow, unlike the object and property updates above, so a true result means that the
// statement went through and not that a row with the key was there.
bool Database::updateBACnetConfigsObjectPropertyValue(Bn::BnDeviceObjectPropertyValue& row, int key)
{
	return updateRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateApp(Ap::ApApp& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateAppInstance(Ap::ApAppInstance& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateAppPropertyInstance(Ap::ApAppPropertyInstance& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateAppWatchdog(Ap::ApWatchdog& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// The flag is bound as 1 or 0, followed by the key for the WHERE clause. Goes through
// updateExisting, so an unknown key gives false.
bool Database::updateAppPropertySecret(int key, bool secret)
{
	return updateExisting("UPDATE ap_app_property SET secret=? WHERE id_ap_app_property=?", __FILE__, __LINE__,
		secret ? 1 : 0, key);
}

bool Database::updateAppWatchdogMethod(Ap::ApWatchdogShutdownMethod& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateService(Web::TkService& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// Two steps: a lookup for the MAC under guarded, then the update. Either one failing gives false,
// and a failed lookup leaves the gateway as it was.
bool Database::updateServiceLORAWANGateway(Web::TkServiceLoRaWANGateway& row, int key)
{
	// The network server's table does not hold the MAC unique, and devices name their gateways by it: a second
	// gateway of one MAC would take the first one's devices.
	const std::size_t macColumn = static_cast<std::size_t>(Web::TkServiceLoRaWANGateway::_COL_MAC_ADDRESS);
	// The lookup is needed just when this update carries a MAC: the status bit tells that the
	// column was set, and an empty value has nothing to compare. An update that changes other
	// columns skips the query.
	const bool macWritten = Entity::getStatusBit(row.status,
		Entity::_BIT_NR_COL_START + static_cast<unsigned int>(macColumn)) && !row.vars.at(macColumn).isEmpty();
	if (macWritten && !guarded(__FILE__, __LINE__, [&]
		{
			// Poco's use binds a variable by reference, so the text needs a local that lives until
			// execute.
			std::string mac = row.vars.at(macColumn).convert<std::string>();
			int other = 0;
			const SessionPtr session = loraWanSession();
			Poco::Data::Statement statement(*session);
			// upper on both sides makes "aa01" and "AA01" the same address. Leaving out the
			// gateway's own id lets a client send the unchanged MAC back: for gateway 4 its own
			// MAC counts 0, while the MAC of gateway 7 counts 1 and is refused.
			statement << "SELECT count(*) FROM gateway WHERE upper(mac_address)=upper(?) AND id_gateway<>?",
				Poco::Data::Keywords::use(mac), Poco::Data::Keywords::use(key), Poco::Data::Keywords::into(other);
			statement.execute();
			if (other != 0)
				throw std::runtime_error("Gateway " + std::to_string(key) + ": another gateway has the MAC address " + mac);
		}))
		return false;
	return updateStoredRow(loraWanSession, row, key, __FILE__, __LINE__);
}

bool Database::updateServiceLORAWANDevice(Web::TkServiceLoRaWANDevice& row, int key)
{
	// Needed ahead of the update, as in setServiceLoRaWANDevice.
	row.setUpdateInsertColumnCount();
	return updateStoredRow(loraWanSession, row, key, __FILE__, __LINE__);
}

// Walks up the chain of stored parents, starting from the new one, before anything is written. An
// empty parent cannot close a circle, so it goes straight to the update.
bool Database::updateServiceLORAWANProfile(Web::TkServiceLoRaWANProfile& row, int key)
{
	// The network server takes what a profile leaves open from its parent, and from that one's parent: a profile
	// that is its own ancestor would send that lookup round for ever.
	const Poco::Dynamic::Var parent = row.vars.at(static_cast<std::size_t>(Web::TkServiceLoRaWANProfile::_COL_ID_PARENT));
	if (!parent.isEmpty() && !guarded(__FILE__, __LINE__, [&]
		{
			const SessionPtr session = loraWanSession();
			// Holds the profiles already visited. It stops the walk on a circle among the stored
			// profiles that does not include key, such as 5 to 8 and back to 5, where a comparison
			// with key alone would not end.
			std::set<int> seen;
			// Say profile 3 is to get parent 5, and the table has 5 under 8 and 8 under 3. The
			// walk visits 5, then 8, then meets 3, which is the key, and fails. Had 8 no parent,
			// the walk would end at null and the update would go ahead.
			for (Poco::Nullable<int> at = parent.convert<int>(); !at.isNull();)
			{
				// A profile named as its own parent is caught here in the first round. insert
				// returns false in second when the id was in the set already.
				if (at.value() == key || !seen.insert(at.value()).second)
					throw std::runtime_error("Profile " + std::to_string(key) + " would be its own ancestor through profile "
						+ std::to_string(at.value()));
				// use needs a plain int variable, while at is a Nullable.
				int id = at.value();
				// Created anew in each round and null from the start, so a parent id without a row
				// leaves it null and ends the walk like a profile without parent.
				Poco::Nullable<int> next;
				Poco::Data::Statement statement(*session);
				statement << "SELECT id_parent FROM profile WHERE id_profile=?", Poco::Data::Keywords::use(id),
					Poco::Data::Keywords::into(next);
				statement.execute();
				at = next;
			}
		}))
		return false;
	return updateStoredRow(loraWanSession, row, key, __FILE__, __LINE__);
}

bool Database::updateServiceLORAWANSettable(Web::TkServiceLoRaWANSettable& row, int key)
{
	return updateStoredRow(loraWanSession, row, key, __FILE__, __LINE__);
}

bool Database::updateReport(Web::RpReport& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// Looks for another report with the same key identifier and returns the lowest id. 0 means there
// is none and -1 that the query failed, so callers have to tell the two apart. Passing a report's
// own id as except keeps it from being found as its own duplicate.
int Database::getReportOfKeyIdentifier(const std::string& keyIdentifier, int except)
{
	int found = 0;
	if (!guarded(__FILE__, __LINE__, [&]
		{
			// A copy, because use does not take the const parameter.
			std::string text = keyIdentifier;
			Poco::Nullable<int> id;
			const SessionPtr session = mainSession();
			Poco::Data::Statement statement(*session);
			// min gives one result row even when nothing matches; its value is then NULL, which
			// the Nullable takes up and a plain int could not tell from a real id.
			statement << "SELECT min(id_rp_report) FROM rp_report WHERE key_identifier=? AND id_rp_report<>?",
				Poco::Data::Keywords::use(text), Poco::Data::Keywords::use(except), Poco::Data::Keywords::into(id);
			statement.execute();
			found = id.isNull() ? 0 : id.value();
		}))
		return -1;
	return found;
}

bool Database::updateReportRow(Web::RpReportRow& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateReportColumn(Web::RpReportColumn& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

bool Database::updateReportLookup(Web::RpReportLookup& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// The setup is kept in the row with key 1, so the caller passes no key and any key in the row is
// overwritten with 1.
bool Database::updateTovakSystemHTTPSetup(Web::TkHttp& row)
{
	return updateRow(mainSession, row, 1, __FILE__, __LINE__);
}

// Also row 1, but the result goes through authSettingWritten, which the three authentication
// setups share with setAuthGroupUUID and which the HTTP setup does not use.
bool Database::updateTovakSystemAuthIntSetup(Web::TkAuthInt& row)
{
	return authSettingWritten(updateRow(mainSession, row, 1, __FILE__, __LINE__));
}

bool Database::updateTovakSystemAuthExtSetup(Web::TkAuthExt& row)
{
	return authSettingWritten(updateRow(mainSession, row, 1, __FILE__, __LINE__));
}

bool Database::updateTovakSystemAuthGeneralSetup(Web::TkAuthGeneral& row)
{
	return authSettingWritten(updateRow(mainSession, row, 1, __FILE__, __LINE__));
}

// Unlike the setups above, log rows are chosen by the caller's key, so a missing one is reported.
bool Database::updateTovakSystemLogSystem(Web::LgLogSystem& row, int key)
{
	return updateStoredRow(mainSession, row, key, __FILE__, __LINE__);
}

// Deletes

bool Database::deletePeripherialsVendor(int key)
{
	return deleteRow<Dv::DvVendor>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsProduct(int key)
{
	return deleteRow<Dv::DvProduct>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsProductProperty(int key)
{
	return deleteRow<Dv::DvProperty>(mainSession, key, __FILE__, __LINE__);
}

// The check runs after the delete and not before it. With two controllers it counts 1 and the
// delete stands; with one it counts 0 and refuseDelete turns the call into a failure.
bool Database::deletePeripherialsController(int key)
{
	// The start runs the web service on any controller row, one that cannot run included, so that a controller
	// can be configured over it; without any row it waits for an installer and nobody can reach it.
	return deleteRow<Dv::DvController>(mainSession, key, __FILE__, __LINE__, [](ZT::Utility::Data::TulDbSession& session)
	{
		int left = 0;
		// The now keyword executes the statement at once, so left is filled before it is tested.
		// The session is the one that did the delete, which is why the count no longer includes
		// the row.
		session << "SELECT count(*) FROM dv_controller", Poco::Data::Keywords::into(left), Poco::Data::Keywords::now;
		if (left == 0)
			refuseDelete("The last controller cannot be deleted: the next start would find no controller and start no"
				" web service to configure one");
	});
}

bool Database::deletePeripherialsBus(int key)
{
	return deleteRow<Dv::DvBus>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsMBusDiscover(int key)
{
	return deleteRow<Dv::DvMBusDiscover>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsDevice(int key)
{
	return deleteRow<Dv::DvDevice>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsInterrupt(int key)
{
	return deleteRow<Dv::DvInterrupt>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsPort(int key)
{
	return deleteRow<Dv::DvPort>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsInit(int key)
{
	return deleteRow<Dv::DvDevInit>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripherialsPortLink(int key)
{
	return deleteRow<Dv::DvPortLink>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deletePeripheralXPropertyValue(int key)
{
	return deleteRow<Dv::DvXPropertyValue>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteBACnetConfigsDevice(int key)
{
	return deleteRow<Bn::BnDevice>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteBACnetConfigsGateway(int key)
{
	return deleteRow<Bn::BnGw>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteBACnetConfigsGatewayTable(int key)
{
	return deleteRow<Dv::BnGwTable>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteBACnetConfigsObject(int key)
{
	return deleteRow<Bn::BnDeviceObject>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteBACnetConfigsObjectProperty(int key)
{
	return deleteRow<Bn::BnDeviceObjectProperty>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteAppInstance(int key)
{
	return deleteRow<Ap::ApAppInstance>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteAppPropertyInstance(int key)
{
	return deleteRow<Ap::ApAppPropertyInstance>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteAppWatchdog(int key)
{
	return deleteRow<Ap::ApWatchdog>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteAppWatchdogMethod(int key)
{
	return deleteRow<Ap::ApWatchdogShutdownMethod>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteModule(int key)
{
	return deleteRow<Web::TkStartupModule>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteService(int key)
{
	return deleteRow<Web::TkService>(mainSession, key, __FILE__, __LINE__);
}

// The session has to match the one used for insert and update. On the main session the same number
// would be looked up in the wrong place.
bool Database::deleteServiceLoRaWANGateway(int key)
{
	return deleteRow<Web::TkServiceLoRaWANGateway>(loraWanSession, key, __FILE__, __LINE__);
}

bool Database::deleteServiceLoRaWANDevice(int key)
{
	return deleteRow<Web::TkServiceLoRaWANDevice>(loraWanSession, key, __FILE__, __LINE__);
}

bool Database::deleteServiceLoRaWANProfile(int key)
{
	return deleteRow<Web::TkServiceLoRaWANProfile>(loraWanSession, key, __FILE__, __LINE__);
}

bool Database::deleteServiceLoRaWANSettable(int key)
{
	return deleteRow<Web::TkServiceLoRaWANSettable>(loraWanSession, key, __FILE__, __LINE__);
}

bool Database::deleteReport(int key)
{
	return deleteRow<Web::RpReport>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteReportRow(int key)
{
	return deleteRow<Web::RpReportRow>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteReportColumn(int key)
{
	return deleteRow<Web::RpReportColumn>(mainSession, key, __FILE__, __LINE__);
}

bool Database::deleteReportLookup(int key)
{
	return deleteRow<Web::RpReportLookup>(mainSession, key, __FILE__, __LINE__);
}

// Hand-written writes

bool Database::resetServiceLORAWANDeviceNonce(int device)
{
	return written(loraWanSession, __FILE__, __LINE__, [&]
	{
		const SessionPtr session = loraWanSession();
		Poco::Data::Statement statement(*session);
		statement << "UPDATE device SET dev_nonce=NULL, app_nonce=0 WHERE id_device=?";
		bindAll(statement, device);
		// An unknown device is raised as a plain error here, not through noSuchRow, so there is no
		// clearNoSuchRow ahead of the write.
		if (statement.execute() == 0)
			throw std::runtime_error("No device " + std::to_string(device) + " to reset the nonces of");
	});
}

// The request limits are addressed by device instance and not by a row id, here as well as in the
// update below.
bool Database::deleteBACnetConfigsDeviceMaxActiveRequests(int deviceInstance)
{
	return runStatement(mainSession, "DELETE FROM bn_device_max_active_requests WHERE device_instance=?",
		__FILE__, __LINE__, deviceInstance);
}

// The bound values follow the column list of the SQL by position. A new column has to be added to
// the list, to the question marks and to the arguments in the same place.
bool Database::setBACnetConfigsDeviceMaxActiveRequests(const Web::BnDeviceMaxActiveRequests& record)
{
	return runStatement(mainSession,
		"INSERT INTO bn_device_max_active_requests (device_instance,max_active_requests,comment) VALUES (?,?,?)",
		__FILE__, __LINE__, record.props.device_instance, record.props.max_active_requests, record.props.comment);
}

// deviceInstance finds the row, while the record holds the new values, its own device instance
// included. With deviceInstance 10 and a record for 20, the limit of device 10 becomes that of
// device 20.
bool Database::updateBACnetConfigsDeviceMaxActiveRequests(const Web::BnDeviceMaxActiveRequests& record, int deviceInstance)
{
	return written(mainSession, __FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement statement(*session);
		statement << "UPDATE bn_device_max_active_requests SET device_instance=?,max_active_requests=?,comment=? "
			"WHERE device_instance=?";
		// The old instance is bound last, for the WHERE clause. Swapping it with the record's
		// instance would still compile, as both are bound by position, but would look for the new
		// device instead.
		bindAll(statement, record.props.device_instance, record.props.max_active_requests, record.props.comment,
			deviceInstance);
		if (statement.execute() == 0)
			throw std::runtime_error("No request limit for device " + std::to_string(deviceInstance) + " to update");
	});
}

bool Database::deletePeripherialsInitUsb(int init)
{
	return runStatement(mainSession, "DELETE FROM dv_dev_init_usb WHERE id_dv_dev_init=?", __FILE__, __LINE__, init);
}

// Port and interrupt together name the link, so the other ports of the same interrupt stay linked.
bool Database::deletePeripherialsInterruptPort2Read(int port, int interrupt)
{
	return runStatement(mainSession, "DELETE FROM dv_interrupt_port_to_read WHERE id_dv_port=? AND id_dv_interrupt=?",
		__FILE__, __LINE__, port, interrupt);
}

// Both arguments are plain ints and the compiler does not notice a swap: the port comes first, as
// in the column list.
bool Database::setPeripherialsInterruptPort2Read(int port, int interrupt)
{
	return runStatement(mainSession, "INSERT INTO dv_interrupt_port_to_read (id_dv_port,id_dv_interrupt) VALUES(?,?)",
		__FILE__, __LINE__, port, interrupt);
}

bool Database::setPeripherialsInitUsb(const Web::DvDevInitUsb& record)
{
	const Web::DvDevInitUsb::Properties& r = record.props;
	return runStatement(mainSession, "INSERT INTO dv_dev_init_usb (id_dv_dev_init,id_dv_port,bm_request_type,b_request,"
		"w_value,w_index) VALUES (?,?,?,?,?,?)", __FILE__, __LINE__, r.id_dv_dev_init, r.id_dv_port, r.bm_request_type,
		r.b_request, r.w_value, r.w_index);
}

// init is the value the row has now, and the record may carry another id_dv_dev_init, which moves
// the entry to that one. No row for init is a failure through updateExisting.
bool Database::updatePeripherialsInitUsb(const Web::DvDevInitUsb& record, int init)
{
	const Web::DvDevInitUsb::Properties& r = record.props;
	return updateExisting("UPDATE dv_dev_init_usb SET id_dv_dev_init=?,id_dv_port=?,bm_request_type=?,b_request=?,"
		"w_value=?,w_index=? WHERE id_dv_dev_init=?", __FILE__, __LINE__, r.id_dv_dev_init, r.id_dv_port,
		r.bm_request_type, r.b_request, r.w_value, r.w_index, init);
}

bool Database::setPeripherialsBinaryInput(const Web::DvBi& record)
{
	const Web::DvBi::Properties& r = record.props;
	return runStatement(mainSession, "INSERT INTO dv_bi (id_dv_port,bit_nr,active_pulse_state,max_debounce_micros,"
		"min_pulse_length_micros) VALUES (?,?,?,?,?)", __FILE__, __LINE__, r.id_dv_port, r.bit_nr, r.active_pulse_state,
		r.max_debounce_micros, r.min_pulse_length_micros);
}

// A binary input is identified by port and bit, and both can change: port 5 and bit 2 with a
// record for port 5 and bit 3 moves the input to bit 3. The old pair is therefore bound last,
// after the five new values.
bool Database::updatePeripherialsBinaryInput(const Web::DvBi& record, int port, int bit)
{
	const Web::DvBi::Properties& r = record.props;
	return updateExisting("UPDATE dv_bi SET id_dv_port=?,bit_nr=?,active_pulse_state=?,max_debounce_micros=?,"
		"min_pulse_length_micros=? WHERE id_dv_port=? AND bit_nr=?", __FILE__, __LINE__, r.id_dv_port, r.bit_nr,
		r.active_pulse_state, r.max_debounce_micros, r.min_pulse_length_micros, port, bit);
}

bool Database::deletePeripherialsBinaryInput(int port, int bit)
{
	return runStatement(mainSession, "DELETE FROM dv_bi WHERE id_dv_port=? AND bit_nr=?", __FILE__, __LINE__, port, bit);
}

// Copies the property list of the object type into the object with a single INSERT from SELECT,
// one row for each property with optional below 4. The first question mark is a constant in the
// select list, so each new row carries the object's id; the second picks the type. The port is -1,
// the value of NO_PORT.
bool Database::setBACnetConfigsObjectPropertiesDefault(int object, int objectType)
{
	return runStatement(mainSession,
		"INSERT INTO bn_device_object_property (id_bn_device_object,id_bn_properties_in_object,id_dv_port) "
		"SELECT ?,id_bn_properties_in_object,-1 FROM bn_properties_in_object WHERE id_bn_object_type=? AND optional<4",
		__FILE__, __LINE__, object, objectType);
}

// Inserts the port and then, in the same write, points its open references at itself. A port with
// parent 0 and set 7 that gets key 42 is first inserted with parent -1 and set 7, then updated to
// parent 42. A failing second step takes the insert back as well.
bool Database::setPeripherialsPort(Dv::DvPort& row, std::string& keyText, Keys* keys)
{
	return insert(mainSession, row, keyText, keys, [&](EntityServer& server)
	{
		// Both answers are kept before the row is changed: once NO_PORT is in the column,
		// isUnsetPortReference would say false and the later steps would be skipped.
		const bool parentUnset = isUnsetPortReference(intOf(row, Dv::DvPort::_COL_ID_DV_PORT_PARENT));
		const bool setUnset = isUnsetPortReference(intOf(row, Dv::DvPort::_COL_ID_DV_PORT_SET));
		if (parentUnset)
			row.setVar(Dv::DvPort::_COL_ID_DV_PORT_PARENT, NO_PORT, true);
		if (setUnset)
			row.setVar(Dv::DvPort::_COL_ID_DV_PORT_SET, NO_PORT, true);
		// This write gives the row its key, which getPK returns from here on. It is also the one
		// that reports to keys; the follow-up updates pass none, so the port is not listed again.
		server.update(row, keys);
		// A port without parent or set is its own, which it can name only once it has its key.
		if (parentUnset)
		{
			row.setVar(Dv::DvPort::_COL_ID_DV_PORT_PARENT, row.getPK(), true);
			server.update(row);
		}
		if (setUnset)
		{
			row.setVar(Dv::DvPort::_COL_ID_DV_PORT_SET, row.getPK(), true);
			server.update(row);
		}
	}, __FILE__, __LINE__);
}

// Here 0 marks a missing parent and stays in the row through the first write, so no flag is needed
// as for ports. A parent of -1 becomes 0, the insert yields key 9, say, and the second write sets
// parent 9. A controller that arrives with parent 3 is written once.
bool Database::setPeripherialsController(Dv::DvController& row, std::string& keyText, Keys* keys)
{
	return insert(mainSession, row, keyText, keys, [&](EntityServer& server)
	{
		if (intOf(row, Dv::DvController::_COL_ID_PARENT) < 0)
			row.setVar(Dv::DvController::_COL_ID_PARENT, 0, true);
		row.updateAll(server, keys);
		// A controller without parent is its own, which it can name only once it has its key.
		if (intOf(row, Dv::DvController::_COL_ID_PARENT) == 0)
		{
			row.setVar(Dv::DvController::_COL_ID_PARENT, row.getPK(), true);
			// Passes null because the first updateAll has already put its pairs into keys.
			row.updateAll(server, nullptr);
		}
	}, __FILE__, __LINE__);
}

// The client names the sensor by its text key, so the numeric key is looked up first, within the
// same write as the delete.
bool Database::deleteSensorName(std::string key)
{
	return written(mainSession, __FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		Dv::DvSensorName row(false);
		row.setPK(findSensorName(server, key), true);
		// Has to be set before update: the mark is what makes the engine's update remove the row
		// instead of writing it.
		row.setDeleted(true);
		server.update(row);
	});
}

// Looks the row up by the key argument and not by anything in the row, then gives the row the
// numeric key found, replacing any that it came with.
bool Database::updatePeripherialsSensorName(Dv::DvSensorName& row, std::string key)
{
	return written(mainSession, __FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		EntityServer server(session.get());
		row.setPK(findSensorName(server, key), true);
		// A lookup without a match leaves a negative key, and the first test then stops before any
		// SQL is sent. The second catches an update that changed no row.
		if (row.getPK() < 1 || server.sqlUpdateEntity(row) == 0)
			throw std::runtime_error("No sensor name " + key + " to update");
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
