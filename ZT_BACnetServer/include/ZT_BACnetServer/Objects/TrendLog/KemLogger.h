//
// KemLogger.h
//
// Where a trend log keeps its records and its device-object-property references.
//

#ifndef ZT_BACnetServer_TrendLog_KemLogger_INCLUDED
#define ZT_BACnetServer_TrendLog_KemLogger_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {
namespace TrendLog {

class KemLogger
	/// The storage of one Trend Log or Trend Log Multiple: records addressed by slot (the trend log
	/// keeps the ring, its size and its counts) and the references the log samples, kept in order in
	/// bn_tl_instance_reference. Used on the BACnet server thread only.
{
public:
	enum ReferenceResult
		/// What setDeviceObjectPropertyReference() did.
	{
		REFERENCE_UNCHANGED = 0,
		REFERENCE_REFUSED = 1,
		REFERENCE_REPLACED = 3,
		REFERENCE_APPENDED = 4
	};

	KemLogger(std::uint32_t databaseId, bool single);
		/// The storage of the trend log of the bn_device_object row databaseId; single for a Trend
		/// Log, which samples one reference only.

	virtual ~KemLogger();

	virtual bool getLogRecord(std::uint32_t slot, ZT::BACnet::DataType::BACnetLogRecord& record) = 0;
		/// Reads the record of the slot (of a storage of several references: the slot's first entry);
		/// false, and record unchanged, when it cannot be read.

	virtual bool setLogRecord(std::uint32_t slot, const ZT::BACnet::DataType::BACnetLogRecord& record, bool flush) = 0;
		/// Writes the record into the slot (of a storage of several references: as the slot's only entry);
		/// false when it was not written whole.

	virtual bool getLogRecords(std::uint32_t slot, std::vector<ZT::BACnet::DataType::BACnetLogRecord>& entries) = 0;
		/// Reads all entries of the slot: one per reference of a storage of several references, entries of
		/// no datum included; false, and entries unchanged, when the slot cannot be read.

	virtual bool setLogRecords(std::uint32_t slot, const std::vector<ZT::BACnet::DataType::BACnetLogRecord>& entries,
		bool flush) = 0;
		/// Writes the entries into the slot, one per reference (missing ones as entries of no datum with the
		/// first one's time, extra ones dropped); false when the slot was not written whole.

	virtual bool flush() = 0;
		/// Flushes the open storage to the disk; false when nothing is open or the flush fails.

	virtual void clearLog() = 0;
		/// Empties the records; the references stay.

	virtual void destroyLog() = 0;

	virtual std::FILE* getFilePointer() const = 0;
		/// The open file, or null.

	virtual std::string getTimeSeriesName() const = 0;
		/// The name of the record store.

	virtual std::uint32_t validateStorage(std::uint32_t expectedCount, std::uint32_t oldestSlot = 0,
		std::uint32_t bufferSize = 0) = 0;
		/// Checks the store at start-up against the record count the trend log has stored, its records
		/// counted from oldestSlot on in a ring of bufferSize slots (0: no ring), and returns how many records
		/// the log may rely on; a damaged store is kept aside and rewritten with its sound records, in time
		/// order, from slot 0 on.

	virtual bool descCreateTrendLog() = 0;
		/// Creates the record store empty; true when it exists afterwards.

	virtual void setLogRecordSize(std::uint32_t& size) = 0;
		/// Sets size to the size of one stored slot: one record, or one per reference of a storage of
		/// several references (the references set the size whenever they are set).

	bool setDeviceObjectPropertyReferences(const std::vector<std::string>& texts);
		/// Replaces all references by the texts (the hexadecimal form of their encodings); when they
		/// differ from the stored ones the record store is re-created empty. True when they differed.
		/// Poco::InvalidArgumentException 1511 for more than one reference of a single storage.

	int setDeviceObjectPropertyReference(std::uint32_t slot, const std::string& text, ZT::BACnet::DataError& error);
		/// Sets the reference of the 0-based slot (ReferenceResult); a new or changed reference
		/// re-creates the record store empty. A refusal sets the BACnet error.

	const std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>& getReferences() const;
		/// The parsed references, in order.

	int dbGetDevObjPropReferences(std::vector<std::string>& texts) const;
		/// The stored reference texts in order; the number of rows.

	bool isSingle() const;

protected:
	void createTrendLog(const std::vector<std::string>* texts);
		/// Creates the empty record store; with texts, the stored references become them.

	void dbInsertDevObjPropReferences(const std::vector<std::string>& texts, int firstSort);
	void dbInsertDevObjPropReference(int sort, const std::string& text);
	void dbUpdateDevObjPropReference(int sort, const std::string& text);
	void dbDeleteDevObjPropReferences(int firstSort, int lastSort);
	void dbDeleteDevObjPropReference(int sort);

	static ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference parseReference(const std::string& text);
		/// Poco::InvalidArgumentException 1509 for a text that is no reference.

	std::uint32_t _databaseId;
	bool _single;
	std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference> _references;
	std::uint32_t _recordSize;

private:
	KemLogger(const KemLogger&) = delete;
	KemLogger& operator=(const KemLogger&) = delete;
};

} } } } // namespace ZT::BACnet::Server::TrendLog

#endif // ZT_BACnetServer_TrendLog_KemLogger_INCLUDED
