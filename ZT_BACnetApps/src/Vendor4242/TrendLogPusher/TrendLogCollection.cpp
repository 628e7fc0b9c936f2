//
// TrendLogCollection.cpp
//

#include "Vendor4242/TrendLogPusher/TrendLogCollection.h"

#include "ZT_BACnetApps/AppBase.h"
#include "ZT_Utility/LogHelper.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

namespace {

const BACnetDataType LAST_UPLOADED_TYPE = static_cast<BACnetDataType>(3513);

} // namespace

TrendLogCollection::TrendLogCollection(StoreLoggers storeLoggers, ReadLoggers readLoggers):
	startFrom(0), _storeLoggers(std::move(storeLoggers)), _readLoggers(std::move(readLoggers))
{
}

// The type is checked first, so a container without entries of this type gives an empty list,
// which initLoggers merges without changing a record.
std::vector<TrendLogCollection::LastUploaded> TrendLogCollection::loggersOf(const ZT::BACnet::ValueContainer& value)
{
	std::vector<LastUploaded> loggers;
	if (value.getType() != LAST_UPLOADED_TYPE) return loggers;
	return value.getValues(loggers);
}

void TrendLogCollection::initLoggers(std::vector<LastUploaded> loggers, bool overwriteLastTimestampWhenLess)
{
	unsigned int total = 0;
	unsigned int insertedRecords = 0;
	unsigned int insertedDevices = 0;
	for (const LastUploaded& entry: loggers)
	{
		++total;
		const unsigned int deviceInstance = entry.getDeviceIdentifier().getInstance();
		// The floor applies to stored times too: an entry of 10:00 with startFrom at 11:59:59 is
		// merged as 11:59:59.
		const Poco::Timestamp time = std::max(entry.getUploaded(), startFrom);
		const auto device = std::find_if(devices.begin(), devices.end(), [&](const DataDevice& d) { return d.instance == deviceInstance; });
		if (device != devices.end())
		{
			const auto log = std::find_if(device->trendLogs.begin(), device->trendLogs.end(),
				[&](const DataTrendLog& l) { return l.isLog(entry.getDeviceIdentifier(), entry.getObjectIdentifier()); });
			if (log != device->trendLogs.end())
			{
				// Without overwriting, a time only moves forward, so of two entries for the same
				// log the later time wins; with overwriting the last entry in the list wins.
				if (overwriteLastTimestampWhenLess || time > log->lastUploaded.getUploaded()) log->lastUploaded.setUploaded(time);
				continue;
			}
		}
		DataTrendLog record(entry);
		record.lastUploaded.setUploaded(time);
		++insertedRecords;
		// Appending to devices can invalidate the iterator, so it is looked up anew for each entry
		// and not used after the append.
		if (device != devices.end())
		{
			device->trendLogs.push_back(record);
		}
		else
		{
			DataDevice added(deviceInstance);
			added.trendLogs.push_back(record);
			devices.push_back(added);
			++insertedDevices;
		}
	}
	std::ostringstream line;
	line << ZT::Utility::LogHelper::timeStamp(false) << " TL_UPLOADER iniLoggers() done, totalRecordCnt=" << total
	     << ", insertedRecordCnt=" << insertedRecords << ", insertedDevices=" << insertedDevices
	     << ", owerWriteLastTimestampWhenLess=" << (overwriteLastTimestampWhenLess ? "true" : "false");
	AppBase::printLine(std::cout, line.str());
}

void TrendLogCollection::getDevicesAsValueContainer(ZT::BACnet::ValueContainer& value) const
{
	std::vector<LastUploaded> loggers;
	for (const DataDevice& device: devices)
		for (const DataTrendLog& log: device.trendLogs) loggers.push_back(log.lastUploaded);
	value.setValue(loggers, nullptr);
}

// Compares whole references, so callers ask about a device itself with its identifier in both
// places, apart from the question about one of its logs.
bool TrendLogCollection::isBlackList(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference) const
{
	return std::any_of(blackList.begin(), blackList.end(), [&](const auto& entry) { return entry == reference; });
}

void TrendLogCollection::dbUpdateLastRetrievedTimestamps()
{
	ZT::BACnet::ValueContainer value;
	getDevicesAsValueContainer(value);
	_storeLoggers(value);
}

// Records that the stored list does not name keep their times, and none is removed.
void TrendLogCollection::dbGetLastRetrievedTimestamps()
{
	ZT::BACnet::ValueContainer value;
	_readLoggers(value);
	initLoggers(loggersOf(value), true);
}

// Reached through UploadTimes: settleUpload calls it after a delivery, and uploadToHub after each
// confirmed event.
void TrendLogCollection::store()
{
	dbUpdateLastRetrievedTimestamps();
}

// settleUpload calls this after a failed upload, which undoes times advanced in memory but not yet
// stored.
void TrendLogCollection::reload()
{
	dbGetLastRetrievedTimestamps();
}

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT
