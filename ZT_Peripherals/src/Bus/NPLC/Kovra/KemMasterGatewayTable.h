//
// KemMasterGatewayTable.h
//
// The power-line master's routing table of the remote devices behind its plug-in boards.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_KemMasterGatewayTable_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_KemMasterGatewayTable_INCLUDED

#include "ZT_Peripherals/DataPassthroughPort.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

class TulKovraManager;

class KemMasterGatewayTable
	/// Maps a remote device, by BACnet device instance or by the 48-bit MAC address of its board, to
	/// the serial address (1-3) of the local plug-in board that reaches it, with its retry count and
	/// the device mirror's pending action. At start it merges the boards' own gateway tables (register 1)
	/// into bn_gw_table; the device mirror learns of pending actions through mirror commands that the
	/// owner publishes, and reports back with mirrorActionDone().
	///
	/// The rows are read for every power-line master bus of the active controller: one master per
	/// controller is assumed. The MAC address is stored as its unsigned number; rows that hold it as
	/// 12 hexadecimal digits are read as well.
	///
	/// The table is changed only on the owner's bus thread; the lookups may run on any thread.
{
public:
	struct DataGwTableRecord
		/// One remote device.
	{
		enum Action
			/// The mirror's pending action: 1 and 2 are announced as additions, 3 and 4 as removals.
		{
			ACTION_NONE = 0,
			ACTION_ADD_1 = 1,
			ACTION_ADD_2 = 2,
			ACTION_REMOVE_3 = 3,
			ACTION_REMOVE_4 = 4
		};

		DataGwTableRecord();
			/// No row, instance -1, MAC 0, index -1, serial address 0, no action, no retries.

		DataGwTableRecord(std::uint64_t mac, int index, int serialAddress);
			/// An entry reported by a board.

		std::string getMacAddress() const;
			/// The MAC as 12 upper-case hexadecimal digits, zero-padded (0012AB34CD56).

		int id;                /// id_bn_gw_table; -1 for entries read from a board.
		int instanceNr;        /// The remote device's BACnet instance; -1 when not yet assigned.
		std::uint64_t mac;     /// The board's power-line MAC (low 48 bits).
		int index;             /// Position in the board's gateway table from 0; -1 for database rows.
		int serialAddress;     /// The local board (1-3) that reaches the device; 0 when none reports it.
		int action;            /// The pending mirror action (Action).
		int retries;           /// How often a failed power-line transmission to the device is repeated.
	};

	static constexpr std::uint64_t MAC_48_ALL_ONES = 0xFFFFFFFFFFFFull;
	static constexpr int BOARD_CHUNK_SIZE = 48;
	static constexpr int BOARD_MAX_CHUNKS = 48;
	static constexpr unsigned int FIRST_NON_INSTANCE = 0x400000;
		/// Device instances from here on are no BACnet device instances.

	KemMasterGatewayTable(unsigned int idDvBus, ZT::Utility::NotificationQueueWorker& owner);
		/// No records, pass-through port not yet looked up; reads the gateway id.

	void dbGetIdBnGw();
		/// The lowest id_bn_gw of the gateways on power-line master buses of the active controller;
		/// -1 when there is none.

	int getIdBnGw() const;

	static int dbGetSpecialPort(unsigned int idDvBus, int propertyId);
		/// The first port of the bus whose property has property id propertyId (the pass-through
		/// port, an event-line port, the status port); -1 when the bus has none.

	DataPassthroughPort getPassthroughPort(unsigned int deviceInstance);
		/// For a BACnet instance (below 0x400000): the pass-through port and the serial address of the
		/// device's record, {-1, -1} without record or port. From 0x400000 on: {pass-through port, -1}.

	int getPassthroughPortId();
		/// The bus's pass-through port, looked up once found; -1 when it has none.

	bool getGwTableRecordByDeviceInstance(int instance, DataGwTableRecord& record) const;
	bool getGwTableRecordByMacAddress(std::uint64_t mac, DataGwTableRecord& record) const;
		/// Copies the first record with that instance or MAC into record; false when there is none.

	std::vector<DataGwTableRecord> records() const;
		/// A copy of the records, in database order.

	void init(const TulKovraManager& kovra);
		/// Loads the rows, reads the boards' tables and merges them into the rows.

	void dbGetGwTable();
		/// Replaces the records with the rows of the gateways.

	void getGwTableFromKovra(const TulKovraManager& kovra, std::vector<DataGwTableRecord>& boards) const;
		/// Appends the entries of the gateway tables of boards 1-3 (register 1, 48 octets a chunk).

	int dbUpdateGwTable(const std::vector<DataGwTableRecord>& boards);
		/// Merges the boards' entries, in one transaction: new MACs become rows (the records take
		/// them from the next start on), moved ones get their new serial address, records that no
		/// board reports get serial address 0 and leave the table. The number of rows written.

	void dbInsertGwTable(const DataGwTableRecord& record);
	void dbUpdatGwTableSerialAddress(const DataGwTableRecord& record);
		/// One statement each.

	void afterSubscribe(ZT::Utility::Notification::ACTION action, Poco::NotificationQueue* pQueue);
		/// A subscription for ADD publishes the records with action 1 or 2, one for REMOVE those
		/// with action 3 or 4.

	void enqueueMirrorAction(const DataGwTableRecord& record, Poco::NotificationQueue* pQueue);
		/// Publishes one mirror command to the owner's subscribers of ADD (actions 1, 2) or REMOVE.

	void mirrorActionDone(std::uint64_t mac, int deviceInstance, int action);
		/// The mirror carried out action for the device with that MAC: a matching pending action is
		/// cleared, the instance taken, and the row written. A different action with the same
		/// instance changes nothing.

	static std::uint64_t macFromColumn(const std::string& text, const std::string& sqlType);
		/// The MAC of a mac_address value: an integer column as the number, a text as hexadecimal
		/// digits; low 48 bits. 0 for anything else.

private:
	KemMasterGatewayTable(const KemMasterGatewayTable&) = delete;
	KemMasterGatewayTable& operator=(const KemMasterGatewayTable&) = delete;

	const DataGwTableRecord* findByInstance(int instance) const;
	DataGwTableRecord* findByMac(std::uint64_t mac);

	unsigned int _idDvBus;
	int _idPassthroughPort;
	int _idBnGw;
	ZT::Utility::NotificationQueueWorker& _owner;
	std::vector<DataGwTableRecord> _records;
	mutable Poco::FastMutex _mutex;
		/// Guards the records and the pass-through port id against lookups from other threads.
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_KemMasterGatewayTable_INCLUDED
