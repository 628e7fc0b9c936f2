//
// AppTrendLogPusher.h
//
// The app that gathers the trend logs of BACnet devices and uploads their new records at a fixed
// period to an FTP server or as IoT-hub events, keeping per trend log the time up to which its
// records went out.
//

#ifndef ZT_BACnetApps_Vendor4242_TrendLogPusher_AppTrendLogPusher_INCLUDED
#define ZT_BACnetApps_Vendor4242_TrendLogPusher_AppTrendLogPusher_INCLUDED

#include "ZT_BACnetApps/AppBase.h"
#include "Vendor4242/TrendLogPusher/TrendLogCollection.h"
#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"
#include "Vendor4242/TrendLogPusher/TrendLogDocument.h"

#include "ZT_BACnetServer/Client/DataObjectKey.h"

#include <Poco/Clock.h>

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

class AppTrendLogPusher: public ZT::BACnet::App::AppBase
	/// Runs on its own app thread: reads its parameters, collects the trend logs (from its stored
	/// list, from the controller's own device or from every device answering a Who-Is) and uploads
	/// at the configured period, retrying a failed upload within the period.
{
public:
	static const int _PROPERTY_ID_LOGGERS = 86;
	static const int _PROPERTY_ID_LOGGERS_BLACK_LIST = 88;

	AppTrendLogPusher(ReceiverType receiverType, int idAppInstance);
	~AppTrendLogPusher() override;

	const std::string& appName() const override;
		/// "AppTrendLogPusher ".

	bool descRun() override;
		/// Parameters, first collection, then uploads until STOP_RUNNING (false).

	void getParameters();
		/// The app's parameters into its settings; Poco::InvalidArgumentException when too few.

	int collectTrendLogs();
	int collectTrendLogsFromParameterList();
	int collectTrendLogsFromDevice(unsigned int deviceInstance);
	int collectNetworkedTrendLogs();
	bool collectDevice(DataDevice& device);
	int collectTrendLog(const ZT::BACnet::Client::DataObjectKey& key, std::vector<DataTrendLog>& trendLogs);
	bool collectLoggingFromObjects(const ZT::BACnet::DataType::ObjectIdentifier& device,
		const std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>& references, std::vector<DataChannel>& channels);
	bool collectLoggingFromObject(const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference, DataChannel& channel);

	long long getTimoutMilliseconds() const;
	int pushTrendLogs();
	int pushTrendLogsToUlvenor();
	int pushTrendLogsToMsAzure();
	void logUploadFailure(const std::string& server, const std::string& why) const;
		/// An entry "AP_UPLOAD_FAILED" in the database log naming this app instance, the server
		/// (never a password or key) and why.

	ZT::BACnet::WS::MarkupFactory* createMarkupFactory(std::ostream& stream) const;

	static std::string hubHostSuffix();
		/// The host-name suffix that marks an FTP server text as an IoT-hub connection string:
		/// ZT_IOTHUB_HOST_SUFFIX, else ".azure-devices.net".

protected:
	ReceiverType _receiverType;
	TrendLogCollection _collection;
	DataDevice _appDevice;
	int _collectMode;
	Poco::UInt32 _rescanMinutes;
	DataFtpServer _ftpServer;
	UploadSchedule _schedule;
	Poco::Clock _nextCollect;
	Poco::UInt32 _retryCount;
	TrendLogDocument _document;
};

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT

#endif
