//
// TrendLogDocument.h
//
// What the trend-log pusher uploads: the FTP document with its head, the devices and the trend-log
// pages, and the per-log block of an IoT-hub event. The records of each trend log are read page by
// page with ReadRange, starting at its last-uploaded time, and the time moves (in memory) to the
// newest record written.
//

#ifndef ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogDocument_INCLUDED
#define ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogDocument_INCLUDED

#include "Vendor4242/TrendLogPusher/TrendLogCollection.h"

#include "ZT_BACnetServer/Client/DataObjectKey.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/Types.h>

#include <functional>
#include <ostream>
#include <string>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

struct DataSendLog
	/// The identification the FTP document and the hub events carry.
{
	Poco::UInt32 parentIdentifier = 0;
	std::string siteIdentifier;
	std::string siteName;
	std::string fileTag;
	std::string x7hubUser;
};

enum ReceiverType
{
	RECEIVER_ULVENOR = 0,
	RECEIVER_MS_AZURE = 1,
	RECEIVER_AMAZON_WS = 2,
	RECEIVER_IBM_WATSON = 3,
	RECEIVER_WATTICS = 4
};

class TrendLogDocument
	/// Writes the upload document of the collected trend logs. Range reads go through readRange,
	/// which answers as the service helper's syncRR does: 1 a page, 2 an error answer, 0 no answer.
{
public:
	typedef ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result Page;
	typedef ZT::BACnet::Service::ObjectAccess::ReadRange::Range Range;
	typedef std::function<int(const ZT::BACnet::Client::DataPropertyKey&, const Range&, Page&, ZT::BACnet::DataError*)> RangeReader;

	TrendLogDocument(TrendLogCollection& collection, DataDevice& appDevice, RangeReader readRange);

	ZT::BACnet::WS::MarkupFactory* createMarkupFactory(std::ostream& stream) const;
		/// JSON for format 1 and 3, else XML; gzip for compression 1, zlib for 2; owned by the caller.

	bool streamAll(std::ostream& out);
		/// The whole FTP document onto out; true when it was written completely. After a failure
		/// inside the trend-log data the stored last-uploaded times are read back.

	typedef std::function<bool(const Page&)> PageTaker;
		/// Takes one page of new records; false when it could not be delivered.

	bool readNewPages(DataTrendLog& trendLog, const PageTaker& take);
		/// Reads the new records of one trend log page by page with ReadRange, starting at its
		/// last-uploaded time, and hands each page with records to take; just before, the log's
		/// time moves (in memory) to the newest record of the page. Ends at the device's last page
		/// or at the first unanswered request (true), or when take returns false (false, no further
		/// page is read). Throws Poco::NotImplementedException on an error answer.

	bool getAndStreamTreandLog(ZT::BACnet::WS::MarkupFactory& writer, DataTrendLog& trendLog, unsigned int& page,
		const std::ostream& out);
		/// The new records of one trend log in the receiver's form, page by page, through writer
		/// onto out; false as soon as out failed (then no further page is read).

	typedef std::function<bool(const std::string&)> EventSender;
		/// Sends one hub event; true when the hub confirmed it.

	bool hubEvents(const EventSender& send);
		/// One hub event per page of new records of each found trend log, in record order: the
		/// site identifier and, under "tl-data", the log, its channel and the page's records. A log
		/// without new records, or whose device does not answer, sends nothing. False at the first
		/// event that was not confirmed (nothing further is read or sent).

	void markupTrendLog(ZT::BACnet::WS::MarkupFactory& writer, const DataTrendLog& trendLog, const Page& result,
		unsigned int& page) const;
		/// One page in the receiver's form.

	std::string ipAddress() const;
		/// The first line that "$TOVAK_SCRIPTS/general/zt_get_ip.sh" prints, without its line end;
		/// empty when it cannot be run or prints nothing.

	ReceiverType receiverType = RECEIVER_ULVENOR;
	DataSendLog sendLog;
	int markupFormat = 0;
	int compression = 0;
	bool formatted = false;
	bool resolveNames = false;
	bool alwaysSendDevices = false;
	bool devicesCollected = false;

private:
	TrendLogCollection& _collection;
	DataDevice& _appDevice;
	RangeReader _readRange;
};

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT

#endif
