// The record files and references of the trend logs: file names, the 15-byte record image, slot access, the check
// of damaged files at start-up, and the references in bn_tl_instance_reference of a real database.

#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include <Poco/DateTime.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Server::TrendLog::KemLogger;
using ZT::BACnet::Server::TrendLog::KemToFileLogger;

namespace {

// Poco::DateTime takes these parts as UTC and the timestamp counts microseconds, so the results
// don't depend on the machine's time zone. Time defaults to noon.
Poco::Timestamp at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
	return Poco::DateTime(year, month, day, hour, minute, second).timestamp();
}

// No setKind call is needed here: the packing test expects kind octet 2 from a record built this
// way. Values written through getDatum() elsewhere in these tests are paired with an explicit
// setKind.
BACnetLogRecord realRecord(float value, const Poco::Timestamp& time, std::uint8_t statusFlags = 0)
{
	BACnetLogRecord record;
	record.setTimestamp(time);
	record.setReal(value);
	record.setStatusFlags(statusFlags);
	return record;
}

// Builds the text form that the logger accepts and that the tests compare with the database
// column. Two calls with the same numbers give the same text, so tests tell references apart by
// instance alone.
std::string referenceText(unsigned int instance, unsigned int device = 4242)
{
	BACnetDeviceObjectPropertyReference reference(
		ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, instance)), PROP_PRESENT_VALUE,
		BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, device)));
	std::string text;
	return reference.getString(text);
}

// Directory order depends on the file system, so the names are sorted. Because '.' sorts before
// '_', "ts_0000012.tl" comes ahead of its backup "ts_0000012_...", and tests may rely on index 0
// being the log and index 1 the copy.
std::vector<std::string> filesIn(const std::string& directory)
{
	std::vector<std::string> names;
	for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
		names.push_back(it.name());
	std::sort(names.begin(), names.end());
	return names;
}

// Gives each test its own database and, inside that database's directory, its own record
// directory. The member db is built before the constructor body runs, so directory() is usable
// there. TOVAK_TL has to be set before a test creates a logger, and it is removed afterwards
// because the environment belongs to the whole process.
class TrendLogStorage: public ::testing::Test
{
protected:
	TrendLogStorage()
	{
		Poco::File(directory()).createDirectories();
		Poco::Environment::set("TOVAK_TL", directory());
	}

	~TrendLogStorage() override
	{
		::unsetenv("TOVAK_TL");
	}

	std::string directory() const { return db.dir().file("tl"); }

	/// Writes count real records, one minute apart from 2024-03-01 12:00, into slots 0 to count - 1.
	static void fill(KemToFileLogger& logger, std::uint32_t count)
	{
		// Times rise with the slot number, so a repair that sorts by time leaves every value in
		// its slot. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
		for (std::uint32_t i = 0; i < count; ++i)
			ASSERT_TRUE(logger.setLogRecord(i, realRecord(static_cast<float>(i), at(2024, 3, 1) + Poco::Timespan(0, 0, static_cast<int>(i), 0, 0).totalMicroseconds()), false));
	}

	ZT::Test::TestDatabase db;
};

} // namespace

TEST_F(TrendLogStorage, NamesTheFileAfterTheRowWithAtLeastSevenDigits)
{
	// Seven digits is a minimum width: 7 is padded to 0000007, while the eight digits of 12345678
	// are kept whole.
	EXPECT_EQ(KemToFileLogger(7, true).getTimeSeriesName(), "ts_0000007.tl");
	EXPECT_EQ(KemToFileLogger(12345678, true).getTimeSeriesName(), "ts_12345678.tl");
	EXPECT_EQ(KemToFileLogger(123, true).getLogFilePath(), directory() + "/ts_0000123.tl");
}

TEST_F(TrendLogStorage, PacksRecordsLittleEndianInFifteenBytes)
{
	KemToFileLogger::PackedLogRecord packed;
	// Dividing and multiplying by 10000 cuts the time to whole hundredths of a second:
	// 72623859790382856 becomes 72623859790380000. The lowest bytes are therefore no longer 08 07,
	// and the loop below derives its expected bytes from the cut value.
	KemToFileLogger::pack(realRecord(21.5f, Poco::Timestamp(0x0102030405060708LL / 10000 * 10000), 0x81), packed);
	// 21.5 is 0x41AC0000 as an IEEE 754 float, stored lowest byte first in octets 8 to 11. Octet
	// 13 holds the kind and octet 14 the status flags.
	const std::uint8_t real[] = {0x00, 0x00, 0xAC, 0x41};
	EXPECT_EQ(std::vector<std::uint8_t>(packed.octets + 8, packed.octets + 12), std::vector<std::uint8_t>(real, real + 4));
	EXPECT_EQ(packed.octets[13], 2);
	EXPECT_EQ(packed.octets[14], 0x81);
	const std::int64_t time = 0x0102030405060708LL / 10000 * 10000;
	// Octet i is bits 8*i to 8*i+7 of the time, so octet 0 is the lowest byte.
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(packed.octets[i], static_cast<std::uint8_t>(time >> (8 * i))) << "time byte " << i;

	BACnetLogRecord failure;
	failure.getDatum().setError(2, 32);
	failure.setKind(BACnetLogRecord::KIND_FAILURE);
	KemToFileLogger::pack(failure, packed);
	// Class and code are two 16-bit values, each lowest byte first: 2 gives 02 00, and 32 gives 20
	// 00.
	const std::uint8_t error[] = {0x02, 0x00, 0x20, 0x00};
	EXPECT_EQ(std::vector<std::uint8_t>(packed.octets + 8, packed.octets + 12), std::vector<std::uint8_t>(error, error + 4));
	EXPECT_EQ(packed.octets[13], 8);
}

TEST_F(TrendLogStorage, EveryDatumKindReadsBackFromItsSlot)
{
	KemToFileLogger logger(5, true);
	const Poco::Timestamp time = at(2025, 6, 7, 8, 9, 10);
	std::vector<BACnetLogRecord> records;
	// Each setter fills the datum by reference, then the kind is set on the record, since the
	// datum alone doesn't say how its octets are to be read.
	auto add = [&](std::uint8_t kind, auto set) {
		BACnetLogRecord record;
		record.setTimestamp(time);
		set(record.getDatum());
		record.setKind(kind);
		records.push_back(record);
	};
	add(BACnetLogRecord::KIND_LOG_STATUS, [](BACnetLogRecord::Datum& d) { d.setOctet(0, 0x04); });
	add(BACnetLogRecord::KIND_BOOLEAN, [](BACnetLogRecord::Datum& d) { d.setOctet(0, 1); });
	add(BACnetLogRecord::KIND_REAL, [](BACnetLogRecord::Datum& d) { d.setReal(-3.25f); });
	add(BACnetLogRecord::KIND_ENUMERATED, [](BACnetLogRecord::Datum& d) { d.setUInt(7); });
	// Above 2147483647, so the value would come back wrong if it passed through a signed 32-bit
	// integer.
	add(BACnetLogRecord::KIND_UNSIGNED, [](BACnetLogRecord::Datum& d) { d.setUInt(4000000000u); });
	add(BACnetLogRecord::KIND_SIGNED, [](BACnetLogRecord::Datum& d) { d.setInt(-123456); });
	const unsigned char bits[] = {0xA5, 0x5A, 0x0F};
	add(BACnetLogRecord::KIND_BIT_STRING, [&](BACnetLogRecord::Datum& d) { d.setBitString(bits, 3, 3); });
	add(BACnetLogRecord::KIND_FAILURE, [](BACnetLogRecord::Datum& d) { d.setError(7, 30); });
	add(BACnetLogRecord::KIND_TIME_CHANGE, [](BACnetLogRecord::Datum& d) { d.setReal(3600.0f); });
	// Only the real record gets flags; the comparison below thus also shows that they don't spill
	// into neighbouring slots.
	records[2].setStatusFlags(0x8A);

	// The last argument is true for the final slot only. The test ends by expecting a null file
	// pointer, with the reads done in between.
	for (std::uint32_t slot = 0; slot < records.size(); ++slot)
		ASSERT_TRUE(logger.setLogRecord(slot, records[slot], slot + 1 == records.size()));
	EXPECT_EQ(Poco::File(logger.getLogFilePath()).getSize(), records.size() * KemToFileLogger::RECORD_SIZE);
	for (std::uint32_t slot = 0; slot < records.size(); ++slot)
	{
		BACnetLogRecord back;
		ASSERT_TRUE(logger.getLogRecord(slot, back));
		// Two buffers, so that formatting one record can't overwrite the text of the other within
		// the same comparison.
		std::string expected;
		std::string got;
		EXPECT_EQ(back.getString(got), records[slot].getString(expected)) << "slot " << slot;
		EXPECT_EQ(back.getKind(), records[slot].getKind());
		EXPECT_EQ(back.getStatusFlags(), records[slot].getStatusFlags());
		EXPECT_EQ(back.getTimestamp(), time);
	}
	// Slot 9 is one past the end. The read has to fail and leave the caller's record as it was,
	// which the value 1.0 shows.
	BACnetLogRecord untouched = realRecord(1.0f, time);
	EXPECT_FALSE(logger.getLogRecord(static_cast<std::uint32_t>(records.size()), untouched));
	EXPECT_EQ(untouched.getReal(false), 1.0f);
	EXPECT_EQ(logger.getFilePointer(), nullptr);
}

TEST_F(TrendLogStorage, CreatesFilesWithTheProcessModeNotWorldWritable)
{
	// The mask is fixed so that the expected mode doesn't depend on the shell that starts the
	// tests: 0666 without 022 is 0644. It is process-wide, hence the saved value.
	const mode_t previous = ::umask(022);
	KemToFileLogger logger(9, true);
	ASSERT_TRUE(logger.descCreateTrendLog());
	ASSERT_TRUE(logger.setLogRecord(0, realRecord(1.0f, at(2024, 1, 1)), false));
	::umask(previous);
	struct stat info{};
	ASSERT_EQ(::stat(logger.getLogFilePath().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(TrendLogStorage, AnEmptyFileIsSoundAndLeavesNoBackup)
{
	KemToFileLogger logger(11, true);
	ASSERT_TRUE(logger.descCreateTrendLog());
	// Repeated because each start runs the check anew, and a backup made for an empty log would
	// add a file every time.
	for (int start = 0; start < 3; ++start)
		EXPECT_EQ(logger.validateStorage(0), 0u);
	EXPECT_EQ(filesIn(directory()), std::vector<std::string>{"ts_0000011.tl"});
}

TEST_F(TrendLogStorage, ATruncatedFileIsCopiedAsideAndRewrittenWithItsWholeRecords)
{
	KemToFileLogger logger(12, true);
	fill(logger, 100);
	{
		// The inner block closes the stream, which flushes the seven bytes before the size is read
		// and the file checked.
		std::ofstream tail(logger.getLogFilePath(), std::ios::binary | std::ios::app);
		tail.write("\x01\x02\x03\x04\x05\x06\x07", 7);
	}
	ASSERT_EQ(Poco::File(logger.getLogFilePath()).getSize(), 1507u);

	// 1507 bytes are 100 records of 15 and a rest of 7. Only the rest is lost, and the result is
	// the number of records kept.
	EXPECT_EQ(logger.validateStorage(100), 100u);
	EXPECT_EQ(Poco::File(logger.getLogFilePath()).getSize(), 1500u);
	const std::vector<std::string> files = filesIn(directory());
	ASSERT_EQ(files.size(), 2u);
	EXPECT_EQ(files[0], "ts_0000012.tl");
	// Only the length is checked: 11 characters of prefix, 15 in the middle and 3 at the end, 29
	// in all.
	EXPECT_EQ(files[1].size(), std::string("ts_0000012_").size() + 15 + 3) << files[1];
	EXPECT_EQ(Poco::File(directory() + "/" + files[1]).getSize(), 1507u) << "the backup holds the damaged file as it was";
	for (std::uint32_t slot = 0; slot < 100; ++slot)
	{
		BACnetLogRecord record;
		ASSERT_TRUE(logger.getLogRecord(slot, record));
		EXPECT_EQ(record.getReal(false), static_cast<float>(slot));
	}
	// Sound now: the next start leaves it alone.
	EXPECT_EQ(logger.validateStorage(100), 100u);
	EXPECT_EQ(filesIn(directory()).size(), 2u);
}

TEST_F(TrendLogStorage, RecordsOfImplausibleYearsAreDroppedAndTheRestSorted)
{
	KemToFileLogger logger(13, true);
	// Timestamp 0 falls in 1970, too early to be plausible. The other rejected record is dated
	// five years after the current year, so the test doesn't age. The two good ones are written in
	// reverse order to make the sorting visible.
	ASSERT_TRUE(logger.setLogRecord(0, realRecord(0.0f, Poco::Timestamp(0)), false));
	ASSERT_TRUE(logger.setLogRecord(1, realRecord(2.0f, at(2024, 5, 2)), false));
	ASSERT_TRUE(logger.setLogRecord(2, realRecord(1.0f, at(2024, 5, 1)), false));
	ASSERT_TRUE(logger.setLogRecord(3, realRecord(9.0f, at(Poco::DateTime().year() + 5, 1, 1)), false));

	EXPECT_EQ(logger.validateStorage(4), 2u);
	BACnetLogRecord first;
	BACnetLogRecord second;
	ASSERT_TRUE(logger.getLogRecord(0, first));
	ASSERT_TRUE(logger.getLogRecord(1, second));
	EXPECT_EQ(first.getReal(false), 1.0f);
	EXPECT_EQ(second.getReal(false), 2.0f);
	// The file now ends after two records, so the old slot 2 is gone rather than left behind as
	// stale data.
	EXPECT_FALSE(logger.getLogRecord(2, first));
}

TEST_F(TrendLogStorage, ARingCountedFromALaterSlotIsCheckedThereAndAHoleBeforeItIsSound)
{
	// A purged log goes on in its place: the slots before its oldest record are a hole of zeros.
	KemToFileLogger logger(15, true);
	ASSERT_TRUE(logger.descCreateTrendLog());
	for (std::uint32_t slot = 5; slot < 8; ++slot)
		ASSERT_TRUE(logger.setLogRecord(slot, realRecord(static_cast<float>(slot), at(2024, 1, 1)), false));
	// Three records from slot 5 in a ring of 10 slots. The result 8 counts slots up to the end of
	// the file, 5 + 3, so the hole is included.
	EXPECT_EQ(logger.validateStorage(3, 5, 10), 8u);
	EXPECT_EQ(filesIn(directory()).size(), 1u) << "no backup";
	// Counted on past the end of the file: corrupt.
	EXPECT_LT(logger.validateStorage(5, 5, 10), 5u);
	EXPECT_EQ(filesIn(directory()).size(), 2u);
}

TEST_F(TrendLogStorage, AFileShorterThanTheStoredCountIsCorrupt)
{
	KemToFileLogger logger(14, true);
	fill(logger, 3);
	// The length is an exact multiple of 15, so only the comparison with the stored count reveals
	// the loss. The result is what the file really holds, and the damaged file is again copied
	// aside.
	EXPECT_EQ(logger.validateStorage(5), 3u);
	EXPECT_EQ(filesIn(directory()).size(), 2u);
}

TEST_F(TrendLogStorage, SingleReferencesFollowTheSlotRules)
{
	// The logger's first argument is the id_bn_device_object inserted here, the key under which
	// its references are stored.
	db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (20, 1, 20, 1)");
	KemToFileLogger logger(20, true);
	ASSERT_TRUE(logger.setDeviceObjectPropertyReferences({referenceText(1)}));
	// The same list again is no change and returns false, which is not an error.
	EXPECT_FALSE(logger.setDeviceObjectPropertyReferences({referenceText(1)}));
	ASSERT_EQ(logger.getReferences().size(), 1u);
	EXPECT_EQ(logger.getReferences()[0].getObjectIdentifier().getInstance(), 1u);

	ZT::BACnet::DataError error;
	// Slots count from 0. A log of one reference has slot 0 only, so slot 1 is refused as indexing
	// a property that is not an array.
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(1, referenceText(2), error), KemLogger::REFERENCE_REFUSED);
	EXPECT_EQ(error.errorClass, ERROR_CLASS_PROPERTY);
	EXPECT_EQ(error.errorCode, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(0, referenceText(1), error), KemLogger::REFERENCE_UNCHANGED);

	// Puts 15 bytes into the file first; otherwise the size of 0 after the replacement would prove
	// nothing.
	ASSERT_TRUE(logger.setLogRecord(0, realRecord(1.0f, at(2024, 1, 1)), false));
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(0, referenceText(2), error), KemLogger::REFERENCE_REPLACED);
	EXPECT_EQ(Poco::File(logger.getLogFilePath()).getSize(), 0u) << "a new reference starts an empty log";
	EXPECT_EQ(logger.getReferences()[0].getObjectIdentifier().getInstance(), 2u);
	// Reads the row by SQL, so the check doesn't rest on the list the logger holds in memory.
	EXPECT_EQ(db.queryFromOutside("SELECT dev_obj_property_ref FROM bn_tl_instance_reference WHERE id_bn_device_object=20"),
		referenceText(2));

	// A plain try block instead of EXPECT_THROW, because the exception's code is checked as well.
	try
	{
		logger.setDeviceObjectPropertyReferences({referenceText(1), referenceText(2)});
		FAIL() << "two references of a Trend Log";
	}
	catch (const Poco::InvalidArgumentException& ex)
	{
		EXPECT_EQ(ex.code(), 1511);
	}
	EXPECT_THROW(logger.setDeviceObjectPropertyReferences({"not hexadecimal"}), Poco::InvalidArgumentException);
	// Both refused lists leave the earlier reference in place.
	EXPECT_EQ(logger.getReferences()[0].getObjectIdentifier().getInstance(), 2u);
}

TEST_F(TrendLogStorage, SeveralReferencesAppendReplaceAndRefuseGaps)
{
	db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (21, 1, 27, 1)");
	KemToFileLogger logger(21, false);
	ASSERT_TRUE(logger.setDeviceObjectPropertyReferences({referenceText(1), referenceText(2)}));
	ZT::BACnet::DataError error;
	// With slots 0 and 1 taken, slot 3 would leave a gap at 2 and is refused. Slot 2, equal to the
	// current count, appends, and a lower slot replaces.
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(3, referenceText(4), error), KemLogger::REFERENCE_REFUSED);
	EXPECT_EQ(error.errorCode, ERROR_CODE_INVALID_ARRAY_INDEX);
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(2, referenceText(3), error), KemLogger::REFERENCE_APPENDED);
	EXPECT_EQ(logger.setDeviceObjectPropertyReference(0, referenceText(5), error), KemLogger::REFERENCE_REPLACED);

	std::vector<std::string> stored;
	// The database and the list in memory are checked separately, and both must keep slot order: 5
	// replaced 1, 2 stayed, 3 was appended.
	ASSERT_EQ(logger.dbGetDevObjPropReferences(stored), 3);
	EXPECT_EQ(stored, (std::vector<std::string>{referenceText(5), referenceText(2), referenceText(3)}));
	ASSERT_EQ(logger.getReferences().size(), 3u);
	EXPECT_EQ(logger.getReferences()[0].getObjectIdentifier().getInstance(), 5u);
	EXPECT_EQ(logger.getReferences()[2].getObjectIdentifier().getInstance(), 3u);
}

TEST_F(TrendLogStorage, ASlotOfSeveralReferencesHoldsOneEntryEachAndIsRepairedWhole)
{
	db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (13, 1, 27, 1)");
	KemToFileLogger logger(13, false);
	ASSERT_TRUE(logger.setDeviceObjectPropertyReferences({referenceText(1), referenceText(2), referenceText(3)}));
	// Slot 0: a log status alone; slots 1 to 4: three values each.
	BACnetLogRecord status;
	status.setTimestamp(at(2024, 3, 1));
	status.setKind(BACnetLogRecord::KIND_LOG_STATUS);
	status.getDatum().setOctet(0, 0x02);
	// A single record still takes up a whole slot of three entries. The reads below expect the
	// remaining two to have no kind but the same timestamp.
	ASSERT_TRUE(logger.setLogRecord(0, status, false));
	for (std::uint32_t slot = 1; slot <= 4; ++slot)
	{
		const Poco::Timestamp time = at(2024, 3, 1, 12, static_cast<int>(slot));
		// Each value encodes its place, slot * 10 plus entry, so slot 3 holds 30, 31 and 32. The
		// entries of a slot share one time.
		ASSERT_TRUE(logger.setLogRecords(slot, {realRecord(slot * 10.0f, time), realRecord(slot * 10.0f + 1, time),
			realRecord(slot * 10.0f + 2, time)}, false));
	}
	ASSERT_EQ(Poco::File(logger.getLogFilePath()).getSize(), 5u * 3 * 15);

	std::vector<BACnetLogRecord> entries;
	ASSERT_TRUE(logger.getLogRecords(0, entries));
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].getKind(), BACnetLogRecord::KIND_LOG_STATUS);
	EXPECT_EQ(entries[1].getKind(), BACnetLogRecord::KIND_NONE);
	EXPECT_EQ(entries[2].getTimestamp(), status.getTimestamp());
	ASSERT_TRUE(logger.getLogRecords(3, entries));
	EXPECT_EQ(entries[2].getReal(false), 32.0f);
	BACnetLogRecord first;
	ASSERT_TRUE(logger.getLogRecord(4, first));
	EXPECT_EQ(first.getReal(false), 40.0f) << "a slot's record is its first entry";

	// A write cut inside slot 4: the four whole slots are kept, entry by entry.
	::truncate(logger.getLogFilePath().c_str(), 4 * 3 * 15 + 20);
	// 200 bytes remain. Slot 4 starts at 180, so its first entry is still complete and the second
	// is cut. The slot is dropped whole all the same, since a slot is the unit of repair.
	EXPECT_EQ(logger.validateStorage(5), 4u);
	EXPECT_EQ(Poco::File(logger.getLogFilePath()).getSize(), 4u * 3 * 15);
	ASSERT_TRUE(logger.getLogRecords(3, entries));
	// Entries with equal times must keep their order through the rewrite, as the position in the
	// slot tells which reference a value belongs to.
	EXPECT_EQ(entries[0].getReal(false), 30.0f);
	EXPECT_EQ(entries[2].getReal(false), 32.0f);
}
