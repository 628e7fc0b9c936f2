//
// KemToFileLogger.cpp
//
// The record file of a trend log: packing, slot access and the check at start-up.
//

#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "ZT_Utility/EnvFilePath.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Path.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include <unistd.h>

namespace ZT {
namespace BACnet {
namespace Server {
namespace TrendLog {

using ZT::BACnet::DataType::BACnetLogRecord;

namespace
{
	const char* const TREND_LOG_DIRECTORY = "TOVAK_TL";
	const unsigned int LOG_BACKUP_FAILED = 1540;
	const char* const EXTENSION = "tl";
	// Octets 0 to 7 hold the time, 8 to 12 the value, then come the kind and the status flags. The
	// longest value is a bit string with its size octet and four data octets, which just fills the
	// space before the kind.
	const unsigned int OFFSET_VALUE = 8;
	const unsigned int OFFSET_KIND = 13;
	const unsigned int OFFSET_STATUS = 14;

	// Writes the lowest octet first, so 0x1234 with a width of 2 is stored as 34 12. The file
	// layout thus does not depend on the machine's byte order.
	void putLE(std::uint8_t* place, std::uint64_t value, unsigned int width)
	{
		for (unsigned int i = 0; i < width; ++i)
			place[i] = static_cast<std::uint8_t>(value >> (8 * i));
	}

	std::uint64_t getLE(const std::uint8_t* place, unsigned int width)
	{
		std::uint64_t value = 0;
		// Each octet is widened before the shift, as a shift by 32 or more would not be valid in a
		// plain int.
		for (unsigned int i = 0; i < width; ++i)
			value |= static_cast<std::uint64_t>(place[i]) << (8 * i);
		return value;
	}

	// Copies the bit pattern instead of converting the number, so that bitsReal gives back exactly
	// the same value.
	std::uint32_t realBits(float value)
	{
		std::uint32_t bits;
		std::memcpy(&bits, &value, sizeof(bits));
		return bits;
	}

	float bitsReal(std::uint32_t bits)
	{
		float value;
		std::memcpy(&value, &bits, sizeof(value));
		return value;
	}
}

KemToFileLogger::KemToFileLogger(std::uint32_t databaseId, bool single):
	KemLogger(databaseId, single),
	_file(nullptr)
{
	_recordSize = RECORD_SIZE;
}

KemToFileLogger::~KemToFileLogger()
{
	closeLogFile();
}

// A slot has one packed record for each reference: three references make it three times
// RECORD_SIZE. A single log, or one without references yet, has one.
void KemToFileLogger::setLogRecordSize(std::uint32_t& size)
{
	const std::size_t entries = _single || _references.empty() ? 1 : _references.size();
	size = RECORD_SIZE * static_cast<std::uint32_t>(entries);
}

// The id is filled up with zeros to seven digits, so 42 gives the base name ts_0000042; longer ids
// are used in full.
std::string KemToFileLogger::getLogFilePath() const
{
	std::string name = std::to_string(_databaseId);
	if (name.size() < 7)
		name.insert(0, 7 - name.size(), '0');
	return ZT::Utility::EnvFilePath::makePath(TREND_LOG_DIRECTORY, "ts_" + name, EXTENSION).toString();
}

std::string KemToFileLogger::getTimeSeriesName() const
{
	return Poco::Path(getLogFilePath()).getFileName();
}

std::FILE* KemToFileLogger::getFilePointer() const
{
	return _file;
}

bool KemToFileLogger::openLogFile()
{
	if (_file)
		return true;
	const std::string path = getLogFilePath();
	// An existing file has to be tried first in a mode that keeps its contents, because the second
	// mode creates the file but would empty one that is there.
	_file = std::fopen(path.c_str(), "rb+e");
	if (!_file)
		_file = std::fopen(path.c_str(), "wb+e");
	return _file != nullptr;
}

void KemToFileLogger::closeLogFile()
{
	if (!_file)
		return;
	std::fclose(_file);
	_file = nullptr;
}

// Two steps are needed: fflush hands the library's buffer to the system, and fsync has the system
// write it to the disk.
bool KemToFileLogger::flush()
{
	if (!_file)
		return false;
	if (std::fflush(_file) != 0)
		return false;
	return ::fsync(::fileno(_file)) == 0;
}

// Gives the size in octets, or -1 if it cannot be found out. The file is left as it was, either
// closed or open at the same position. A missing file is created by opening it and then has size
// 0.
std::int64_t KemToFileLogger::getFileSize()
{
	const bool wasOpen = _file != nullptr;
	if (!openLogFile())
		return -1;
	std::int64_t size = -1;
	const long here = std::ftell(_file);
	if (here >= 0 && std::fseek(_file, 0, SEEK_END) == 0)
	{
		size = std::ftell(_file);
		std::fseek(_file, here, SEEK_SET);
	}
	if (!wasOpen)
		closeLogFile();
	return size;
}

// The layout written here must stay in step with unpack, since files from earlier runs are read
// back with it.
void KemToFileLogger::pack(const BACnetLogRecord& record, PackedLogRecord& packed)
{
	// Clearing the octets first gives a fixed content to those that a short value leaves unused.
	std::memset(packed.octets, 0, sizeof(packed.octets));
	std::uint8_t* value = packed.octets + OFFSET_VALUE;
	putLE(packed.octets, static_cast<std::uint64_t>(record.getTimestamp().epochMicroseconds()), 8);
	const BACnetLogRecord::Datum& datum = record.getDatum();
	switch (record.getKind())
	{
	case BACnetLogRecord::KIND_LOG_STATUS:
	case BACnetLogRecord::KIND_BOOLEAN:
		value[0] = datum.getOctet(0);
		break;
	case BACnetLogRecord::KIND_REAL:
	case BACnetLogRecord::KIND_TIME_CHANGE:
		putLE(value, realBits(datum.getReal()), 4);
		break;
	case BACnetLogRecord::KIND_ENUMERATED:
	case BACnetLogRecord::KIND_UNSIGNED:
	case BACnetLogRecord::KIND_SIGNED:
		putLE(value, datum.getUInt(), 4);
		break;
	case BACnetLogRecord::KIND_BIT_STRING:
		// The first octet is the size, followed by four data octets whatever the size says.
		value[0] = static_cast<std::uint8_t>(datum.getBitStringOctets());
		for (unsigned int i = 0; i < 4; ++i)
			value[1 + i] = datum.getOctet(i);
		break;
	case BACnetLogRecord::KIND_FAILURE:
		putLE(value, datum.getErrorClass(), 2);
		putLE(value + 2, datum.getErrorCode(), 2);
		break;
	// Other kinds have no value to store; their time, kind and flags are enough.
	default:
		break;
	}
	packed.octets[OFFSET_KIND] = record.getKind();
	packed.octets[OFFSET_STATUS] = record.getStatusFlags();
}

void KemToFileLogger::unpack(const PackedLogRecord& packed, BACnetLogRecord& record)
{
	const std::uint8_t* value = packed.octets + OFFSET_VALUE;
	record.setTimestamp(Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(getLE(packed.octets, 8))));
	const std::uint8_t kind = packed.octets[OFFSET_KIND];
	record.setKind(kind);
	record.setStatusFlags(packed.octets[OFFSET_STATUS]);
	BACnetLogRecord::Datum& datum = record.getDatum();
	// The caller's record may have been used before, so its old value is dropped before the new
	// one is set.
	datum = BACnetLogRecord::Datum();
	switch (kind)
	{
	case BACnetLogRecord::KIND_LOG_STATUS:
	case BACnetLogRecord::KIND_BOOLEAN:
		datum.setOctet(0, value[0]);
		break;
	case BACnetLogRecord::KIND_REAL:
	case BACnetLogRecord::KIND_TIME_CHANGE:
		datum.setReal(bitsReal(static_cast<std::uint32_t>(getLE(value, 4))));
		break;
	case BACnetLogRecord::KIND_ENUMERATED:
	case BACnetLogRecord::KIND_UNSIGNED:
	case BACnetLogRecord::KIND_SIGNED:
		datum.setUInt(static_cast<std::uint32_t>(getLE(value, 4)));
		break;
	case BACnetLogRecord::KIND_BIT_STRING:
		datum.setBitString(value + 1, value[0], 4);
		break;
	case BACnetLogRecord::KIND_FAILURE:
		datum.setError(static_cast<std::uint16_t>(getLE(value, 2)), static_cast<std::uint16_t>(getLE(value + 2, 2)));
		break;
	default:
		break;
	}
}

// Gives the first entry of the slot only. In a log with several references, getLogRecords is
// needed for the rest.
bool KemToFileLogger::getLogRecord(std::uint32_t slot, BACnetLogRecord& record)
{
	std::vector<BACnetLogRecord> entries;
	if (!getLogRecords(slot, entries))
		return false;
	record = entries.front();
	return true;
}

bool KemToFileLogger::setLogRecord(std::uint32_t slot, const BACnetLogRecord& record, bool flushNow)
{
	return setLogRecords(slot, std::vector<BACnetLogRecord>(1, record), flushNow);
}

// Opens and closes the file on each call, so it is closed afterwards even if it was open before.
// The entries are replaced only after the whole slot has been read; a slot that reaches past the
// end of the file fails.
bool KemToFileLogger::getLogRecords(std::uint32_t slot, std::vector<BACnetLogRecord>& entries)
{
	const std::uint32_t count = _recordSize / RECORD_SIZE;
	std::vector<std::uint8_t> octets(_recordSize);
	if (!openLogFile())
		return false;
	const bool read = std::fseek(_file, static_cast<long>(slot) * static_cast<long>(_recordSize), SEEK_SET) == 0
		&& std::fread(octets.data(), _recordSize, 1, _file) == 1;
	closeLogFile();
	if (!read)
		return false;
	entries.assign(count, BACnetLogRecord());
	for (std::uint32_t i = 0; i < count; ++i)
	{
		PackedLogRecord packed;
		std::memcpy(packed.octets, octets.data() + i * RECORD_SIZE, RECORD_SIZE);
		unpack(packed, entries[i]);
	}
	return true;
}

// Writes a whole slot in one go. Missing entries are filled with empty records and surplus ones
// are ignored, so that each slot keeps the same size and can be found by multiplication.
bool KemToFileLogger::setLogRecords(std::uint32_t slot, const std::vector<BACnetLogRecord>& entries, bool flushNow)
{
	if (entries.empty())
		return false;
	const std::uint32_t count = _recordSize / RECORD_SIZE;
	std::vector<std::uint8_t> octets(_recordSize);
	for (std::uint32_t i = 0; i < count; ++i)
	{
		BACnetLogRecord none;
		// The fillers carry the time of the first entry, so all the records in a slot agree on it.
		none.setTimestamp(entries.front().getTimestamp());
		PackedLogRecord packed;
		pack(i < entries.size() ? entries[i] : none, packed);
		std::memcpy(octets.data() + i * RECORD_SIZE, packed.octets, RECORD_SIZE);
	}
	if (!openLogFile())
		return false;
	bool written = std::fseek(_file, static_cast<long>(slot) * static_cast<long>(_recordSize), SEEK_SET) == 0
		&& std::fwrite(octets.data(), _recordSize, 1, _file) == 1;
	// Has to happen before the file is closed, since flush needs the open handle.
	if (written && flushNow)
		written = flush();
	// A buffered write can still fail when the file is closed (a full disk).
	written = std::fclose(_file) == 0 && written;
	// The handle is no longer valid after fclose, even if that failed, so it is dropped in both
	// cases.
	_file = nullptr;
	return written;
}

// Leaves an empty file, whatever was there before. A caller that still needs the old records has
// to copy them first, as validateStorage does.
bool KemToFileLogger::descCreateTrendLog()
{
	closeLogFile();
	const std::string path = getLogFilePath();
	Poco::File file(path);
	if (file.exists())
		file.remove();
	std::FILE* created = std::fopen(path.c_str(), "wbe");
	if (!created)
		return false;
	return std::fclose(created) == 0;
}

void KemToFileLogger::clearLog()
{
	createTrendLog(nullptr);
}

void KemToFileLogger::destroyLog()
{
}

// Accepts the years from 2000 to the one after the current year, which leaves room for a clock
// that was somewhat ahead.
bool KemToFileLogger::isPlausibleTime(const Poco::Timestamp& time)
{
	const int year = Poco::DateTime(time).year();
	return year >= 2000 && year <= Poco::DateTime().year() + 1;
}

// Checks the file against the counts the log expects and returns how many slots it holds. If the
// size or the first time looks wrong, the file is backed up and rewritten with its plausible
// records in order of time, and the return value is then the new number of slots.
std::uint32_t KemToFileLogger::validateStorage(std::uint32_t expectedCount, std::uint32_t oldestSlot,
	std::uint32_t bufferSize)
{
	const std::int64_t size = getFileSize();
	// A size of -1 or 0 gives no slots, and a partial slot at the end is not counted.
	const std::uint32_t whole = size > 0 ? static_cast<std::uint32_t>(size / _recordSize) : 0;
	// The slots the counted records take: from the oldest on, up to the end of the ring when they wrap. The
	// slots before the oldest may be a hole (a purged log goes on where it was).
	std::uint64_t needed = static_cast<std::uint64_t>(oldestSlot) + expectedCount;
	// Oldest slot 2 with 4 records needs 6 slots. Oldest slot 8 with 10 records in a ring of 10
	// wraps, so all 10 must be there.
	if (bufferSize > 0 && needed > bufferSize)
		needed = bufferSize;
	if (size >= 0 && size % _recordSize == 0 && whole >= needed)
	{
		// An empty file holds no record to doubt.
		if (whole == 0)
			return 0;
		BACnetLogRecord first;
		// Only one record is tested, the oldest counted one, or slot 0 if none is expected. The
		// slots before the oldest may hold nothing with a valid time.
		if (getLogRecord(expectedCount > 0 ? oldestSlot : 0, first) && isPlausibleTime(first.getTimestamp()))
			return whole;
	}

	std::cout << "KemToFileLogger::validateStorage() has detected corrupt storage file,  databaseID=" << _databaseId << std::endl
		<< "==> Timestamp dump of log-records in corrupt file:" << std::endl;
	std::vector<std::vector<BACnetLogRecord>> kept;
	for (std::uint32_t slot = 0; slot < whole; ++slot)
	{
		std::vector<BACnetLogRecord> entries;
		// A slot that cannot be read ends the collection; what was read up to there is still kept.
		if (!getLogRecords(slot, entries))
			break;
		const Poco::Timestamp& time = entries.front().getTimestamp();
		std::cout << "idx=" << slot << ", t=" << Poco::DateTimeFormatter::format(time, Poco::DateTimeFormat::SORTABLE_FORMAT)
			<< std::endl;
		if (isPlausibleTime(time))
			kept.push_back(entries);
	}
	// Ring order is lost if the write position cannot be relied on, so the records are ordered
	// anew. The sort is stable, so records that compare equal stay in slot order.
	std::stable_sort(kept.begin(), kept.end(),
		[](const std::vector<BACnetLogRecord>& a, const std::vector<BACnetLogRecord>& b) {
			return BACnetLogRecord::compare(a.front(), b.front());
		});

	const std::string path = getLogFilePath();
	Poco::Path backup(path);
	// The local time down to milliseconds is added to the name, which keeps backups from different
	// starts apart.
	backup.setBaseName(backup.getBaseName() + Poco::DateTimeFormatter::format(Poco::LocalDateTime(), "_%y%m%d%H%M%S%i"));
	std::cout << "backupFilePath=\"" << backup.toString() << "\"" << std::endl;
	try
	{
		Poco::File(path).copyTo(backup.toString());
	}
	catch (const Poco::Exception& exc)
	{
		// Without its backup the file is not rewritten: it is used as it is, and the daemon runs on (a full
		// trend-log disk refuses the copy). A partial copy only takes space.
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_BACKUP_FAILED, _databaseId, backup.toString(),
			exc.displayText()));
		try
		{
			Poco::File(backup).remove();
		}
		catch (const Poco::Exception&)
		{
		}
		return whole;
	}

	// The old file is removed only once the backup is known to exist, because from then on the
	// records are otherwise held in memory alone.
	if (!Poco::File(backup).exists() || !descCreateTrendLog())
		return whole;
	std::uint32_t written = 0;
	for (std::size_t i = 0; i < kept.size(); ++i)
	{
		// The records go to the slots from 0 on, so the oldest is now in slot 0. Only the last
		// write is forced to the disk, which spares a sync for each record.
		if (!setLogRecords(written, kept[i], i + 1 == kept.size()))
			break;
		++written;
	}
	// Can be less than the number of records kept if a write failed; it counts only the slots that
	// were written.
	return written;
}

} } } } // namespace ZT::BACnet::Server::TrendLog
