//
// KemToFileLogger.h
//
// A trend log's records in a file of fixed-size records.
//

#ifndef ZT_BACnetServer_TrendLog_KemToFileLogger_INCLUDED
#define ZT_BACnetServer_TrendLog_KemToFileLogger_INCLUDED

#include "ZT_BACnetServer/Objects/TrendLog/KemLogger.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace ZT {
namespace BACnet {
namespace Server {
namespace TrendLog {

class KemToFileLogger: public KemLogger
	/// Keeps the records in "ts_" + the database id (at least seven digits) + ".tl" in the directory
	/// that TOVAK_TL names: no header, slot i is the 15 bytes at offset 15 x i, little-endian fields.
	/// A Trend Log Multiple's slot holds one 15-byte entry per reference (n references: slot i is the
	/// 15 x n bytes at offset 15 x n x i); its data entries share the slot's time, and a log status or
	/// clock change is its first entry followed by entries of no datum.
	/// The file is opened for each access and closed after it. The file is created with the process's
	/// own creation mode (umask), never opened up further.
{
public:
	static const std::uint32_t RECORD_SIZE = 15;

	struct PackedLogRecord
		/// The 15-byte image of one record.
	{
		std::uint8_t octets[RECORD_SIZE];
	};

	KemToFileLogger(std::uint32_t databaseId, bool single);
		/// No file is opened yet.

	~KemToFileLogger() override;
		/// Closes the file when it is open.

	bool getLogRecord(std::uint32_t slot, ZT::BACnet::DataType::BACnetLogRecord& record) override;
	bool setLogRecord(std::uint32_t slot, const ZT::BACnet::DataType::BACnetLogRecord& record, bool flush) override;
	bool getLogRecords(std::uint32_t slot, std::vector<ZT::BACnet::DataType::BACnetLogRecord>& entries) override;
	bool setLogRecords(std::uint32_t slot, const std::vector<ZT::BACnet::DataType::BACnetLogRecord>& entries,
		bool flush) override;
	bool flush() override;
	void clearLog() override;
	void destroyLog() override;
	std::FILE* getFilePointer() const override;
	std::string getTimeSeriesName() const override;
	std::uint32_t validateStorage(std::uint32_t expectedCount, std::uint32_t oldestSlot = 0,
		std::uint32_t bufferSize = 0) override;
	bool descCreateTrendLog() override;
	void setLogRecordSize(std::uint32_t& size) override;

	bool openLogFile();
		/// Keeps an open file; otherwise opens it for update, creating it when it is missing.

	void closeLogFile();

	std::int64_t getFileSize();
		/// The size in bytes; -1 when it cannot be measured. A file that was not open is opened (and
		/// so created) for the measurement and closed again.

	std::string getLogFilePath() const;
		/// The record file's path. Poco::NotFoundException when TOVAK_TL is unset.

	static void pack(const ZT::BACnet::DataType::BACnetLogRecord& record, PackedLogRecord& packed);
	static void unpack(const PackedLogRecord& packed, ZT::BACnet::DataType::BACnetLogRecord& record);
		/// The record and its file image.

	static bool isPlausibleTime(const Poco::Timestamp& time);
		/// Whether the year (UTC) lies between 2000 and the current year + 1.

private:
	std::FILE* _file;
};

} } } } // namespace ZT::BACnet::Server::TrendLog

#endif // ZT_BACnetServer_TrendLog_KemToFileLogger_INCLUDED
