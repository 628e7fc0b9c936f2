//
// TrendLogCollection.h
//
// The trend-log pusher's collected devices with their trend logs, the black list, the earliest time to
// upload from, and the list of last-uploaded times that the pusher keeps in its app parameter: merging a
// stored list into the records, building it from them, storing it and reading it back.
//

#ifndef ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogCollection_INCLUDED
#define ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogCollection_INCLUDED

#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"
#include "Vendor4242/TrendLogPusher/TrendLogRecords.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/ValueContainer.h"

#include <functional>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

class TrendLogCollection: public UploadTimes
{
public:
	typedef ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded LastUploaded;

	typedef std::function<void(const ZT::BACnet::ValueContainer&)> StoreLoggers;
		/// Writes the loggers list into the app parameter.
	typedef std::function<void(ZT::BACnet::ValueContainer&)> ReadLoggers;
		/// Reads the app parameter; leaves the container empty when it holds no value.

	TrendLogCollection(StoreLoggers storeLoggers, ReadLoggers readLoggers);

	static std::vector<LastUploaded> loggersOf(const ZT::BACnet::ValueContainer& value);
		/// The entries of a stored loggers list: one value as a list of one; none for an empty
		/// container or values of another data type.

	void initLoggers(std::vector<LastUploaded> loggers, bool overwriteLastTimestampWhenLess);
		/// Merges last-uploaded entries into the records (a trend log is the same when its device and
		/// its object, type and instance, are); entries of unknown logs and devices become new records,
		/// no earlier than startFrom. Known logs take the entry's time (no earlier than startFrom) when
		/// overwriting or when it is later. Prints the counts.

	void getDevicesAsValueContainer(ZT::BACnet::ValueContainer& value) const;
		/// The last-uploaded entry of every trend-log record, devices and logs in record order.

	bool isBlackList(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference) const;

	void dbUpdateLastRetrievedTimestamps();
	void dbGetLastRetrievedTimestamps();
		/// Reads the stored list and merges it with overwriting: the stored times replace the
		/// in-memory ones, also when earlier.

	void store() override;
	void reload() override;

	std::vector<DataDevice> devices;
	std::vector<ZT::BACnet::DataType::BACnetDeviceObjectReference> blackList;
	Poco::Timestamp startFrom;

private:
	StoreLoggers _storeLoggers;
	ReadLoggers _readLoggers;
};

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT

#endif
