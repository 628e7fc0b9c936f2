//
// TrendLogDelivery.h
//
// How the trend-log pusher delivers its documents: when (the upload schedule), under which file name,
// to an FTP server (plain, or explicit FTPS for an "ftps://" server) or as IoT-hub events, and what
// becomes of the last-uploaded times afterwards: stored only after a confirmed delivery, reloaded
// from the store after anything else.
//

#ifndef ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogDelivery_INCLUDED
#define ZT_BACnetApps_Vendor4242_TrendLogPusher_TrendLogDelivery_INCLUDED

#include <Poco/Timestamp.h>
#include <Poco/Types.h>

#include <functional>
#include <ostream>
#include <string>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

struct DataFtpServer
	/// The receiver's FTP server as configured: server text, user, password and directory.
{
	std::string server;
	std::string user;
	std::string password;
	std::string directory;
};

struct UploadSchedule
	/// The upload period, the offset of the upload time within it, and the retries after a failure.
{
	Poco::UInt32 intervalMinutes = 0;
	Poco::UInt32 offsetSeconds = 0;
	Poco::UInt32 retries = 0;
	Poco::UInt32 retryMinutes = 0;

	void normalise();
		/// An interval of 0 becomes 1 minute; the offset is kept inside the period; the retries are cut
		/// so that all of them fit into one period.

	long long timeoutMilliseconds(const Poco::Timestamp& now, Poco::UInt32 retryCount) const;
		/// While retrying the retry wait, else the time until the offset after the next period boundary
		/// counted from the epoch (UTC).
};

std::string uploadFileName(const std::string& fileTag, const Poco::Timestamp& uploadTime, int markupFormat, int compression);
	/// "tl_" + tag + "_" + the UTC time as yymmdd_HHMMSSmmm + the extension of format and compression.

std::string hubHostName(const std::string& connectionString);
	/// The text after "HostName=" up to the next ";" (empty without one): the part of a connection
	/// string that may be shown.

class UploadTimes
	/// Where the last-uploaded times of the trend logs live. The document writer advances them in
	/// memory while it writes; the delivery then either stores them or puts the stored ones back.
{
public:
	virtual ~UploadTimes();
	virtual void store() = 0;
		/// The delivery was confirmed: the advanced times become the stored ones.
	virtual void reload() = 0;
		/// The delivery failed or is unknown: the in-memory times go back to the stored ones, so the
		/// next upload starts again after the last confirmed record.
};

int settleUpload(int result, UploadTimes& times);
	/// Stores the times for a non-zero result, else reloads them; returns the result.

typedef std::function<bool(std::ostream&)> DocumentWriter;
	/// Writes the whole document onto the stream; false when it could not be completed.

int uploadToFtp(const DataFtpServer& server, const std::string& fileName, bool binary, const DocumentWriter& writeDocument,
	std::string* failure = nullptr, const std::string& trustStore = "/etc/ssl/certs/ca-certificates.crt");
	/// 1 when the document was written completely and the server took the file, else 0 (with its
	/// lines on standard error, and why in failure when given). The document is sent under
	/// temporaryUploadName(fileName) and renamed to fileName once the server confirmed it; after a
	/// failure the temporary file is removed where the server still answers, and one that an
	/// interrupted upload left (the daemon killed or stopped, the connection lost) is removed at the
	/// start of the next upload of the same pusher. A server text that is
	/// no URI with scheme and host is taken as a host name; port 21 unless the text names one. The
	/// scheme "ftps" protects the control and the data connection with TLS (AUTH TLS), checking the
	/// server against the trust store.

std::string temporaryUploadName(const std::string& fileName);
	/// "." + fileName without its upload time + ".part" (".tl_J.json.part" for "tl_J_261228_001800000.json"):
	/// hidden from listings, matched by no receiver's document pattern, and the same at every upload of
	/// a pusher, so that the next upload finds what an interrupted one left.

std::string ftpServerName(const DataFtpServer& server);
	/// scheme://host:port of the server, without user or password: the part that may be logged.

std::string hubHostSuffix();
	/// The host-name suffix that marks a server text as an IoT-hub connection string: the environment's
	/// ZT_IOTHUB_HOST_SUFFIX, else ".azure-devices.net".

std::string ftpLineRefusal(const std::string& text);
	/// Why the text cannot go into a line of the FTP control connection, whose commands end at CR LF:
	/// "holds a control character" for any byte below 0x20 or 0x7F; empty when it can.

std::string hubConnectionRefusal(const std::string& connectionString);
	/// Why the IoT-hub connection string cannot connect, read as the hub client reads it: HostName,
	/// DeviceId and SharedAccessKey given, the host a host name with an optional port from 1 to 65535, the
	/// device identity of the hub's characters (no "/", "#", "+", blank or control character), the key in
	/// base64; empty when it can.

std::string ftpServerRefusal(const std::string& server);
	/// Why the server text names no server that uploadToFtp reaches, read as it reads it (a URI with
	/// scheme and host, else a host name with an optional port): a control character, a text that is no
	/// URI, a scheme other than ftp and ftps, no host, a host that is no host name or address, a port
	/// outside 1 to 65535; empty when it names one, and for the empty text (no server yet). A text
	/// holding hubHostSuffix() is a connection string, checked by hubConnectionRefusal().

typedef std::function<bool(const std::string&)> EventSender;
	/// Sends one event; true once the hub confirmed it.

typedef std::function<bool(const EventSender&)> EventSource;
	/// Hands every event of an upload to the sender, in order; false when it stopped because the
	/// sender returned false.

int uploadToHub(const std::string& connectionString, const EventSource& events, UploadTimes& times,
	std::string* failure = nullptr);
	/// Sends every event the source gives as one confirmed event over MQTT; 1 when all were
	/// confirmed (also when there was none, then nothing is sent), 0 at the first one that was not
	/// (no further event is sent; why in failure when given). The times are stored after each
	/// confirmed event, so that a later failure does not send its records again.

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT

#endif
