//
// fuzz_trend_log_file.cpp
//
// libFuzzer target for the record files a trend log reads at start: the input is the file of a Trend Log or of
// a Trend Log Multiple of two to four references (first octet), checked and repaired as at start-up against a
// stored record count (second and third octets), then every slot the check vouches for is read and encoded as a
// ReadRange answer carries it. Promises: every slot vouched for reads, and every record encodes within the
// largest encoding.
//

#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

using ZT::BACnet::DataType::BACnetComplex;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogMultipleRecord;
using ZT::BACnet::DataType::BACnetLogRecord;

namespace
{

std::string directory;

void require(bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf(stderr, "broken promise: %s\n", what);
	std::abort();
}

class FileOfReferences: public ZT::BACnet::Server::TrendLog::KemToFileLogger
	/// The file of a log with that many references, without the database rows that name them.
{
public:
	explicit FileOfReferences(unsigned int references):
		KemToFileLogger(1, references == 1)
	{
		_references.assign(references, BACnetDeviceObjectPropertyReference());
		setLogRecordSize(_recordSize);
	}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	directory = Poco::TemporaryFile::tempName();
	Poco::File(directory).createDirectories();
	Poco::TemporaryFile::registerForDeletion(directory);
	Poco::Environment::set("TOVAK_TL", directory + "/");
	// The check reports what it finds on the console: not findings.
	static std::ostringstream silenced;
	std::cout.rdbuf(silenced.rdbuf());
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 3)
		return 0;
	const unsigned int references = 1 + data[0] % 4;
	const std::uint32_t expected = data[1] | (static_cast<std::uint32_t>(data[2]) << 8);
	FileOfReferences file(references);
	{
		std::ofstream out(file.getLogFilePath(), std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));
	}
	const std::uint32_t vouched = file.validateStorage(expected);
	for (std::uint32_t slot = 0; slot < vouched; ++slot)
	{
		std::vector<BACnetLogRecord> entries;
		require(file.getLogRecords(slot, entries), "a slot the check vouches for reads");
		require(entries.size() == references, "a slot holds one entry per reference");
		// Exactly the largest encoding, so that writing beyond it is caught.
		std::vector<unsigned char> encoded(BACnetComplex::MAX_ENCODING);
		if (references == 1)
			require(entries.front().encode(encoded.data()) <= static_cast<int>(encoded.size()), "a record fits");
		else
		{
			BACnetLogMultipleRecord record;
			record.setTimestamp(entries.front().getTimestamp());
			record.setEntries(entries);
			require(record.encode(encoded.data()) <= static_cast<int>(encoded.size()), "a multiple record fits");
		}
	}
	// The next input starts without this one's file and backups.
	std::vector<std::string> names;
	for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
		names.push_back(it.path().toString());
	for (const std::string& name: names)
		Poco::File(name).remove();
	return 0;
}
