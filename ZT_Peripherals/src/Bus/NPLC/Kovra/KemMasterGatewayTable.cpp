//
// KemMasterGatewayTable.cpp
//

#include "Bus/NPLC/Kovra/KemMasterGatewayTable.h"

#include "Bus/NPLC/Kovra/TulKovraManager.h"
#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/Entity/BnGwTable.h"
#include "ZT_Peripherals/NotificationApduGw.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/Statement.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>

using namespace Poco::Data::Keywords;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

namespace
{
	// Keeps an in-memory copy of the database rows that say which local board reaches which remote
	// device, and merges into it what the boards themselves report. init() loads the rows, reads
	// the boards and merges, in that order, because the merge compares board entries with loaded
	// records by MAC. Lookups hand out copies made under _mutex; the two find helpers take no lock
	// and rely on the caller holding it. Records with a pending action go out through the owner's
	// notification queue, and mirrorActionDone() brings the outcome back into record and row.
	const std::string SQL_GATEWAY_ID =
		"SELECT b.id_bn_gw FROM  bn_gw b,dv_bus c,dv_controller d WHERE b.id_dv_bus=c.id_dv_bus AND c.id_dv_controller=d.id_dv_controller "
		"AND c.id_dv_bus_type=? AND d.active <> 0 ORDER BY 1";
	// The MAC column is read as text together with its storage class, so that both the number and
	// the hexadecimal text form come back as written.
	const std::string SQL_RECORDS =
		"SELECT a.id_bn_gw_table,ifnull(a.instance_nr,-1),ifnull(CAST(a.mac_address AS TEXT),''),typeof(a.mac_address),"
		"ifnull(a.alternative_id,0),ifnull(a.retries,0),ifnull(a.action,0) "
		"FROM bn_gw_table a,bn_gw b,dv_bus c,dv_controller d WHERE a.id_bn_gw=b.id_bn_gw AND b.id_dv_bus=c.id_dv_bus "
		"AND c.id_dv_controller=d.id_dv_controller AND c.id_dv_bus_type=? AND d.active <> 0 ORDER BY 1";
	// The MAC is bound as a number, so rows written here come back through the integer branch of
	// macFromColumn().
	const std::string SQL_INSERT =
		"INSERT INTO bn_gw_table (id_bn_gw,instance_nr,mac_address,alternative_id) VALUES (?,?,?,?)";
	// By the row's key: the record may belong to another gateway of the controller's master, and its
	// MAC may be stored in either form.
	const std::string SQL_UPDATE_SERIAL_ADDRESS = "UPDATE bn_gw_table SET alternative_id=? WHERE id_bn_gw_table=?";
	const std::string SQL_SPECIAL_PORT =
		"SELECT a.id_dv_port FROM dv_port a, dv_device b, dv_property x WHERE a.id_dv_device=b.id_dv_device AND x.id_dv_property=a.id_dv_property "
		"AND x.property_id=? AND b.id_dv_bus=? LIMIT 1";

	// The same tag goes to begin() and to both commit() calls of the merge.
	const int TAG_GATEWAY_TABLE = 7109;
	const int REGISTER_GATEWAY_TABLE = 1;
	const long BOARD_REPEAT_PAUSE_MS = 100;

	// The pointer is checked on each call, so a session that is not set up ends in Poco's null
	// pointer check instead of a dereference.
	ZT::Utility::Data::TulDbSession& mainSession()
	{
		poco_check_ptr(ZT::Utility::Data::pDB);
		return *ZT::Utility::Data::pDB;
	}
}

// ---- DataGwTableRecord ----

KemMasterGatewayTable::DataGwTableRecord::DataGwTableRecord():
	id(-1),
	instanceNr(-1),
	mac(0),
	index(-1),
	serialAddress(0),
	action(ACTION_NONE),
	retries(0)
{
}

// The MAC is cut to 48 bits here, as macFromColumn() does for database rows, so that the merge can
// compare the two with a plain ==.
KemMasterGatewayTable::DataGwTableRecord::DataGwTableRecord(std::uint64_t argMac, int argIndex, int argSerialAddress):
	id(-1),
	instanceNr(-1),
	mac(argMac & MAC_48_ALL_ONES),
	index(argIndex),
	serialAddress(argSerialAddress),
	action(ACTION_NONE),
	retries(0)
{
}

std::string KemMasterGatewayTable::DataGwTableRecord::getMacAddress() const
{
	return Poco::NumberFormatter::formatHex(static_cast<Poco::UInt64>(mac & MAC_48_ALL_ONES), 12);
}

// ---- KemMasterGatewayTable ----

KemMasterGatewayTable::KemMasterGatewayTable(unsigned int idDvBus, ZT::Utility::NotificationQueueWorker& owner):
	_idDvBus(idDvBus),
	_idPassthroughPort(-1),
	_idBnGw(-1),
	_owner(owner)
{
	dbGetIdBnGw();
}

void KemMasterGatewayTable::dbGetIdBnGw()
{
	// use() binds a reference, so the constant needs a local variable that outlives the statement.
	int busType = BUS_POWERLINE_MASTER;
	std::vector<int> ids;
	Poco::Data::Statement select(mainSession());
	select << SQL_GATEWAY_ID, into(ids), use(busType), now;
	// The query sorts by id, which makes the first element the lowest one.
	_idBnGw = ids.empty() ? -1 : ids.front();
}

int KemMasterGatewayTable::getIdBnGw() const
{
	return _idBnGw;
}

int KemMasterGatewayTable::dbGetSpecialPort(unsigned int idDvBus, int propertyId)
{
	std::vector<int> ids;
	int bus = static_cast<int>(idDvBus);
	Poco::Data::Statement select(mainSession());
	select << SQL_SPECIAL_PORT, into(ids), use(propertyId), use(bus), now;
	return ids.empty() ? -1 : ids.front();
}

// Only a found port is cached: after -1 the next call queries again, so a port configured later is
// still picked up. The query runs outside the lock to keep other lookups from waiting for the
// database; two threads may then both query, and the later store stands.
int KemMasterGatewayTable::getPassthroughPortId()
{
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		if (_idPassthroughPort >= 0)
			return _idPassthroughPort;
	}
	const int id = dbGetSpecialPort(_idDvBus, TulBusManager::PORT_ID_PASSTHROUGH);
	Poco::FastMutex::ScopedLock lock(_mutex);
	_idPassthroughPort = id;
	return id;
}

// With pass-through port 12 and a record for instance 1001 on board 2 the result is {12, 2}; for
// 0x400000 it is {12, -1}.
DataPassthroughPort KemMasterGatewayTable::getPassthroughPort(unsigned int deviceInstance)
{
	// Must come before the lock below: getPassthroughPortId() locks _mutex itself, and a FastMutex
	// taken twice by one thread deadlocks.
	const int port = getPassthroughPortId();
	if (deviceInstance >= FIRST_NON_INSTANCE)
		return DataPassthroughPort(port, -1);
	Poco::FastMutex::ScopedLock lock(_mutex);
	const DataGwTableRecord* pRecord = findByInstance(static_cast<int>(deviceInstance));
	if (!pRecord || port <= 0)
		return DataPassthroughPort();
	return DataPassthroughPort(port, pRecord->serialAddress);
}

// The pointer leads into _records, so it may be used only while the caller still holds _mutex; a
// reload or an erase invalidates it.
const KemMasterGatewayTable::DataGwTableRecord* KemMasterGatewayTable::findByInstance(int instance) const
{
	for (const DataGwTableRecord& record: _records)
	{
		if (record.instanceNr == instance)
			return &record;
	}
	return nullptr;
}

// The argument is masked because callers may pass more than 48 bits; the stored MACs are masked
// already.
KemMasterGatewayTable::DataGwTableRecord* KemMasterGatewayTable::findByMac(std::uint64_t mac)
{
	for (DataGwTableRecord& record: _records)
	{
		if (record.mac == (mac & MAC_48_ALL_ONES))
			return &record;
	}
	return nullptr;
}

bool KemMasterGatewayTable::getGwTableRecordByDeviceInstance(int instance, DataGwTableRecord& record) const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const DataGwTableRecord* pRecord = findByInstance(instance);
	if (pRecord)
		record = *pRecord;
	return pRecord != nullptr;
}

bool KemMasterGatewayTable::getGwTableRecordByMacAddress(std::uint64_t mac, DataGwTableRecord& record) const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	// findByMac() exists only as a non-const method; it modifies nothing, so casting the const
	// away here leaves the table unchanged.
	const DataGwTableRecord* pRecord = const_cast<KemMasterGatewayTable*>(this)->findByMac(mac);
	if (pRecord)
		record = *pRecord;
	return pRecord != nullptr;
}

std::vector<KemMasterGatewayTable::DataGwTableRecord> KemMasterGatewayTable::records() const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _records;
}

void KemMasterGatewayTable::init(const TulKovraManager& kovra)
{
	dbGetGwTable();
	std::vector<DataGwTableRecord> boards;
	getGwTableFromKovra(kovra, boards);
	dbUpdateGwTable(boards);
}

// The storage class decides how the digits are read: "80181775702" as integer and "0012AB34CD56"
// as text both give 0x12AB34CD56.
std::uint64_t KemMasterGatewayTable::macFromColumn(const std::string& text, const std::string& sqlType)
{
	Poco::UInt64 value = 0;
	if (sqlType == "integer")
	{
		// SQLite integers are signed 64-bit numbers, so the text is parsed as signed and reduced
		// to 48 bits at the end.
		Poco::Int64 number = 0;
		if (!Poco::NumberParser::tryParse64(text, number))
			return 0;
		value = static_cast<Poco::UInt64>(number);
	}
	else if (sqlType == "text")
	{
		if (!Poco::NumberParser::tryParseHex64(text, value))
			return 0;
	}
	// For any other storage class, such as null, value is still 0 here.
	return static_cast<std::uint64_t>(value) & MAC_48_ALL_ONES;
}

void KemMasterGatewayTable::dbGetGwTable()
{
	int busType = BUS_POWERLINE_MASTER;
	std::vector<int> ids, instances, serialAddresses, retries, actions;
	std::vector<std::string> macs, macTypes;
	Poco::Data::Statement select(mainSession());
	// The vectors are filled in the column order of the SELECT, so index i means the same row in
	// each of them.
	select << SQL_RECORDS, into(ids), into(instances), into(macs), into(macTypes), into(serialAddresses), into(retries), into(actions),
		use(busType), now;

	std::vector<DataGwTableRecord> loaded;
	for (std::size_t i = 0; i < ids.size(); ++i)
	{
		DataGwTableRecord record;
		record.id = ids[i];
		record.instanceNr = instances[i];
		record.mac = macFromColumn(macs[i], macTypes[i]);
		record.serialAddress = serialAddresses[i];
		record.retries = retries[i];
		record.action = actions[i];
		loaded.push_back(record);
	}
	// The lock covers only the swap; readers see either the old records or the complete new ones.
	// The old ones are freed after the lock is released, since loaded was declared first.
	Poco::FastMutex::ScopedLock lock(_mutex);
	_records.swap(loaded);
}

void KemMasterGatewayTable::getGwTableFromKovra(const TulKovraManager& kovra, std::vector<DataGwTableRecord>& boards) const
{
	for (int serialAddress = 1; serialAddress <= 3; ++serialAddress)
	{
		// Counts table positions across the chunks of one board, empty ones included.
		int entry = 0;
		bool end = false;
		for (int chunk = 0; chunk < BOARD_MAX_CHUNKS && !end; ++chunk)
		{
			OctetBuffer data;
			// The offset counts entries, not octets: 48 octets hold 8 MACs of 6 octets, so chunk 2
			// starts at entry 16. 48 chunks limit a board to 384 entries.
			int r = kovra.readLocalRegister(data, static_cast<unsigned int>(serialAddress), REGISTER_GATEWAY_TABLE, chunk * 8, BOARD_CHUNK_SIZE, false);
			// A result of 0 ends this board without a repeat. Any other unexpected size is read
			// once more after a pause; if that fails too, the entries collected so far stay in
			// boards.
			if (r == 0)
				break;
			if (r != BOARD_CHUNK_SIZE)
			{
				Poco::Thread::sleep(BOARD_REPEAT_PAUSE_MS);
				r = kovra.readLocalRegister(data, static_cast<unsigned int>(serialAddress), REGISTER_GATEWAY_TABLE, chunk * 8, BOARD_CHUNK_SIZE, false);
				if (r != BOARD_CHUNK_SIZE)
					break;
			}
			for (int pos = 0; pos + 6 <= BOARD_CHUNK_SIZE; pos += 6, ++entry)
			{
				std::uint64_t mac = 0;
				for (int i = 0; i < 6; ++i)
					mac = mac << 8 | data[static_cast<std::size_t>(pos + i)];
				// An empty position is skipped but still counted, so the MACs in positions 0 and 2
				// keep the indexes 0 and 2.
				if (mac == 0)
					continue;
				// All ones marks the end of the table. The break leaves only the loop over this
				// chunk; the flag stops the reading of further chunks.
				if (mac == MAC_48_ALL_ONES)
				{
					end = true;
					break;
				}
				boards.emplace_back(mac, entry, serialAddress);
			}
		}
	}
}

void KemMasterGatewayTable::dbInsertGwTable(const DataGwTableRecord& record)
{
	int gateway = _idBnGw;
	int instance = record.instanceNr;
	// With 48 bits at most, the signed value cannot become negative.
	Poco::Int64 mac = static_cast<Poco::Int64>(record.mac & MAC_48_ALL_ONES);
	int serialAddress = record.serialAddress;
	Poco::Data::Statement insert(mainSession());
	insert << SQL_INSERT, use(gateway), use(instance), use(mac), use(serialAddress), now;
}

// The record has to be one loaded from the database, as its id selects the row; board entries
// carry -1.
void KemMasterGatewayTable::dbUpdatGwTableSerialAddress(const DataGwTableRecord& record)
{
	int serialAddress = record.serialAddress;
	int id = record.id;
	Poco::Data::Statement update(mainSession());
	update << SQL_UPDATE_SERIAL_ADDRESS, use(serialAddress), use(id), now;
}

// Example with a gateway row present: the records are A on board 1 and B on board 2, the boards
// report A on 2 and C on 1. A's row is updated to 2, C is inserted, B's row is set to 0 and its
// record erased, and the result is 3.
int KemMasterGatewayTable::dbUpdateGwTable(const std::vector<DataGwTableRecord>& boards)
{
	bool empty = false;
	{
		// The lock ends with this block because dbGetGwTable() takes it again.
		Poco::FastMutex::ScopedLock lock(_mutex);
		empty = _records.empty();
	}
	if (empty)
		dbGetGwTable();

	ZT::Utility::Data::TulDbSession& session = mainSession();
	int changes = 0;
	ZT::Utility::Data::TulDbSession::ExclusiveUse exclusive(session);
	session.begin(nullptr, TAG_GATEWAY_TABLE);
	try
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		// New rows are not added to _records, so findByMac() cannot recognise a MAC inserted
		// earlier in this loop; this list does.
		std::vector<std::uint64_t> inserted;
		for (const DataGwTableRecord& board: boards)
		{
			DataGwTableRecord* pRecord = findByMac(board.mac);
			if (!pRecord)
			{
				// Without a gateway row a new entry has nothing to belong to; a MAC that two boards
				// report becomes one row.
				if (_idBnGw < 0 || std::find(inserted.begin(), inserted.end(), board.mac) != inserted.end())
					continue;
				dbInsertGwTable(board);
				inserted.push_back(board.mac);
				++changes;
			}
			else if (pRecord->serialAddress != board.serialAddress)
			{
				// The record is changed first, since the statement takes the new address from it.
				pRecord->serialAddress = board.serialAddress;
				dbUpdatGwTableSerialAddress(*pRecord);
				++changes;
			}
		}
		for (auto it = _records.begin(); it != _records.end();)
		{
			const std::uint64_t mac = it->mac;
			const bool reported = std::any_of(boards.begin(), boards.end(), [mac](const DataGwTableRecord& board) { return board.mac == mac; });
			// A record that already has address 0 stays in the table and causes no write, so it
			// does not count as a change again.
			if (it->serialAddress != 0 && !reported)
			{
				it->serialAddress = 0;
				dbUpdatGwTableSerialAddress(*it);
				// The row is written before this, while the iterator is still valid; erase()
				// returns the next record, so the loop must not advance as well.
				it = _records.erase(it);
				++changes;
			}
			else
			{
				++it;
			}
		}
	}
	catch (...)
	{
		session.commit(0, TAG_GATEWAY_TABLE, false);
		throw;
	}
	session.commit(0, TAG_GATEWAY_TABLE, false);
	return changes;
}

void KemMasterGatewayTable::afterSubscribe(Notification::ACTION action, Poco::NotificationQueue* pQueue)
{
	if (action != Notification::ADD && action != Notification::REMOVE)
		return;
	// Looping over a copy leaves _mutex free, which enqueueMirrorAction() needs for the port
	// lookup.
	for (const DataGwTableRecord& record: records())
	{
		const bool addition = record.action == DataGwTableRecord::ACTION_ADD_1 || record.action == DataGwTableRecord::ACTION_ADD_2;
		const bool removal = record.action == DataGwTableRecord::ACTION_REMOVE_3 || record.action == DataGwTableRecord::ACTION_REMOVE_4;
		if ((action == Notification::ADD && addition) || (action == Notification::REMOVE && removal))
			enqueueMirrorAction(record, pQueue);
	}
}

void KemMasterGatewayTable::enqueueMirrorAction(const DataGwTableRecord& record, Poco::NotificationQueue*)
{
	Poco::AutoPtr<NotificationApduGw> pNf(new NotificationApduGw(static_cast<DataApduGwCmd::Action>(record.action)));
	// afterSubscribe() passes only actions 1 to 4, so everything below 3 is an addition.
	pNf->action = record.action < DataGwTableRecord::ACTION_REMOVE_3 ? Notification::ADD : Notification::REMOVE;
	pNf->cmd.macAddress = static_cast<long long>(record.mac);
	pNf->cmd.passthroughPort = DataPassthroughPort(getPassthroughPortId(), record.serialAddress);
	pNf->cmd.requestKey = record.instanceNr;
	std::cout << "PERIPHERAL MANAGER MIRROR COMMAND ENQUED, MAC = 0x" << record.getMacAddress() << std::endl;
	_owner.enqueueNotification(pNf, false);
}

// With action 1 pending, a report of action 1 for instance 1001 clears the action and stores 1001.
// A report of action 3 with a new instance stores the instance but leaves action 1 pending.
void KemMasterGatewayTable::mirrorActionDone(std::uint64_t mac, int deviceInstance, int action)
{
	DataGwTableRecord written;
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		DataGwTableRecord* pRecord = findByMac(mac);
		if (!pRecord)
			return;
		if (pRecord->action == action)
			pRecord->action = DataGwTableRecord::ACTION_NONE;
		else if (pRecord->instanceNr == deviceInstance)
			return;
		pRecord->instanceNr = deviceInstance;
		// The copy allows the row to be written after the lock is released.
		written = *pRecord;
	}
	ZT::Peripherals::Entity::BnGwTable row(false);
	row.setPK(written.id, false);
	row.setVar(ZT::Peripherals::Entity::BnGwTable::_COL_ACTION, written.action, true);
	row.setVar(ZT::Peripherals::Entity::BnGwTable::_COL_INSTANCE_NR, written.instanceNr, true);
	ZT::Utility::Data::EntityServer server(&mainSession());
	server.update(row);
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
