//
// AppRR.cpp
//

#include "AppRR.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <Poco/DateTime.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Thread.h>

#include <cstdlib>
#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Reads a fixed number of log records in as many ReadRange requests as the device needs. The
	// first request asks by time, starting at the year 2000; each answer then tells descRun where
	// the next one must start and how many records are still open. One range object carries this
	// progress through the loop, and printResult shows each chunk before the range moves on.
	const unsigned int TARGET_DEVICE = 266771;
	const unsigned int TARGET_TREND_LOG = 22;
	const int RECORDS = 50;

	const int KIND_BY_POSITION = 1;
	const int KIND_BY_SEQUENCE = 2;
	const int KIND_BY_TIME = 4;
	// A mask for one bit of the result flags: flags of 5 (binary 101) contain it, flags of 3 do
	// not.
	const unsigned char FLAG_MORE_ITEMS = 4;
}

AppRR::AppRR(int idAppInstance):
	AppBase(idAppInstance)
{
}

const std::string& AppRR::appName() const
{
	static const std::string name("AppRR");
	return name;
}

bool AppRR::descRun()
{
	using ZT::BACnet::Service::ObjectAccess::ReadRange;
	const ZT::BACnet::Client::DataPropertyKey key(TARGET_DEVICE, OBJECT_TRENDLOG, TARGET_TREND_LOG, PROP_LOG_BUFFER, -1);
	ZT::BACnet::DataType::BACnetDateTime since;
	since.setLocalDateTime(Poco::LocalDateTime(Poco::DateTime(2000, 1, 1)));
	ReadRange::Range range(since, RECORDS);
	ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result result;
	ZT::BACnet::DataError error;
	Poco::Thread::sleep(2000);
	printLine(std::cout, "RR REQUEST SENT-->");
	for (;;)
	{
		const int code = syncRR(key, range, result, &error, nullptr);
		printLine(std::cout, "<--RR RESPONSE");
		if (code == 1)
			printResult(key, result);
		else if (code == 2)
			printError(std::cerr, error, "\t");
		// A chunk that failed or went unanswered ends the read (so does a stop: every request then
		// answers 0 at once); so does a device that reports more items than were asked for.
		if (code != 1 || (result.getFlags() & FLAG_MORE_ITEMS) == 0)
			break;
		const int items = static_cast<int>(result.getItemCount());
		// A time only finds the first record, so the read goes on by sequence number. With 50
		// asked for and 20 items from sequence 1001, the next range starts at 1021 with 30 left,
		// and after 20 more at 1041 with 10 left.
		if (range.getKind() == KIND_BY_TIME)
			range = ReadRange::Range(KIND_BY_SEQUENCE, static_cast<uint32_t>(result.getFirstSequence() + items),
				std::abs(range.getCount()) - items);
		else if ((range.getKind() == KIND_BY_POSITION || range.getKind() == KIND_BY_SEQUENCE) && range.getCount() > 0)
			range = ReadRange::Range(range.getKind(), range.getReference() + items, range.getCount() - items);
		// An empty chunk would leave the range where it was and repeat the same request endlessly,
		// so it ends the read as a used-up count does.
		if (range.getCount() <= 0 || items == 0)
			break;
	}
	return false;
}

void AppRR::printResult(const ZT::BACnet::Client::DataPropertyKey& key,
	const ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result& result) const
{
	const ConsoleBlock block;
	printLine(std::cout, "\n" + appName() + ", Device: " + std::to_string(key.deviceInstance));
	printObjectHeader(std::cout, static_cast<const ZT::BACnet::DataType::ObjectIdentifier&>(key), "\t");
	printPropertyHeader(std::cout, key.getObjectType(), static_cast<const ZT::BACnet::Client::DataPropertyRef&>(key), "\t\t");
	printPropertyValue(std::cout, result.getItems(), "\t\t\t");
}

} } } // namespace ZT::BACnet::App
