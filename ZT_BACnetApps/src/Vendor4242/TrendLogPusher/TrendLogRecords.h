//
// TrendLogRecords.h
//
// What the trend-log pusher knows about the devices whose trend logs it uploads: a device record holds
// its trend-log records, a trend-log record its channel records (one per logged property). Each record
// writes itself into the upload document.
//

#ifndef ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogRecords_INCLUDED
#define ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogRecords_INCLUDED

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/Timestamp.h>
#include <Poco/Types.h>

#include <bacnet-stack/enums.h>

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {
class DataObjectKey;
}
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

class DataChannel
	/// One logged property: the reference as the trend log names it, the trend log's device, and the
	/// names and properties read of the logged object and its device.
{
public:
	struct Properties
	{
		std::string deviceName;
		Poco::UInt32 vendorIdentifier = 0;
		std::string vendorName;
		std::string modelName;
		std::string objectName;
		int reliability = 65535;              ///< 65535: not read
		int units = 65535;                    ///< 65535: not read
		Poco::UInt32 maxPresValue = 4294967295u; ///< 4294967295: not read

		static bool isRequired(BACNET_PROPERTY_ID property);
			/// True for model-name, object-name, vendor-identifier and vendor-name; false for
			/// max-pres-value, reliability and units; Poco::InvalidArgumentException for any other.
	};

	DataChannel(const ZT::BACnet::DataType::ObjectIdentifier& deviceIdentifier,
		const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference);

	void markup(ZT::BACnet::WS::MarkupFactory& writer, unsigned int position, bool arrayFlag) const;

	ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference;
	ZT::BACnet::DataType::ObjectIdentifier deviceIdentifier;
	Properties properties;
};

class DataTrendLog
	/// One trend log (Trend Log or Trend Log Multiple) with the time up to which its records have been
	/// uploaded.
{
public:
	struct Properties
	{
		std::string objectName;
		bool enable = false;
		Poco::UInt32 bufferSize = 0;
		Poco::UInt32 recordCount = 0;
		Poco::UInt32 totalRecordCount = 0;
		int loggingType = 0;
		int alignIntervals = -1;   ///< -1: not read
		Poco::UInt32 logInterval = 0;
		Poco::UInt32 intervalOffset = 0;
		int proprietaryType = 3;   ///< 3: not read

		static bool isRequired(BACNET_PROPERTY_ID property);
			/// True for object-name, buffer-size, enable, record-count and total-record-count.
	};

	DataTrendLog(const ZT::BACnet::Client::DataObjectKey& key, const Poco::Timestamp& lastUploaded);
	explicit DataTrendLog(const ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded& lastUploaded);

	bool validate(bool) const { return true; }

	bool isLog(const ZT::BACnet::DataType::ObjectIdentifier& device, const ZT::BACnet::DataType::ObjectIdentifier& object) const;
		/// Whether this is the record of that trend log: device and object, type and instance alike.

	void markup(ZT::BACnet::WS::MarkupFactory& writer, unsigned int position, bool arrayFlag) const;

	ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded lastUploaded;
	Properties properties;
	bool found = false;
	std::vector<DataChannel> channels;
};

class DataDevice
	/// One device with the trend-log records of its trend logs.
{
public:
	struct Properties
	{
		int systemStatus = 6; ///< above 5: properties still to be read
		Poco::UInt16 vendorIdentifier = 0;
		std::string vendorName;
		std::string modelName;
		std::string objectName;
		std::string description;
		std::string location;
		ZT::BACnet::DataType::Date localDate;
		ZT::BACnet::DataType::Time localTime;
		int utcOffset = 2147483647;
		bool daylightSavingsStatus = false;

		static bool isRequired(BACNET_PROPERTY_ID property);
			/// True for model-name, object-name, system-status, vendor-identifier and vendor-name.
	};

	explicit DataDevice(unsigned int instance);

	bool validate(bool) const { return true; }

	void setLoggersFound(bool found);
	unsigned int getFoundLoggerCnt() const;

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool arrayFlag, bool ownDevice);
		/// Also sets the record's local date, time, UTC offset and daylight-saving status to the
		/// controller's clock at the moment of writing.

	unsigned int instance;
	Properties properties;
	std::vector<DataTrendLog> trendLogs;
};

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT

#endif
