//
// TrendLogDelivery.cpp
//

#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"

#include "ZT_BACnetApps/AppBase.h"
#include "ZT_CloudMsAzure/TulAzure.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/FTPClientSession.h>
#include <Poco/Net/FTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/URI.h>

#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

namespace {

using ZT::Utility::LogHelper;

void consoleLine(const std::string& text)
{
	AppBase::printLine(std::cout, LogHelper::timeStamp(false) + text);
}

// The text of a caught exception: its display text, and with detail what the console line shows besides.
std::string exceptionText(std::exception_ptr exception, bool detail)
{
	try
	{
		std::rethrow_exception(exception);
	}
	catch (const Poco::Exception& e)
	{
		return detail ? "POCO-exception " + e.displayText() + ", what: " + e.what() : e.displayText();
	}
	catch (const std::exception& e)
	{
		return detail ? std::string("std-exception ") + e.what() : std::string(e.what());
	}
	catch (...)
	{
		return "unknown exception";
	}
}

// One line on standard error for an exception that ended a step of the FTP upload; returns why in short (the
// log keeps the end of a long parameter): what was being done and the exception's text.
std::string reportException(const std::string& step, const std::string& doing, std::exception_ptr exception)
{
	AppBase::printLine(std::cerr, LogHelper::timeStamp(false) + " " + step + " exited with " + exceptionText(exception, true));
	return doing + ": " + exceptionText(exception, false);
}

void setFailure(std::string* failure, const std::string& text)
{
	if (failure && failure->empty()) *failure = text;
}

Poco::URI ftpUri(const DataFtpServer& server)
{
	Poco::URI uri(server.server);
	if (uri.getHost().empty() || uri.getScheme().empty()) uri = Poco::URI("ftp://" + server.server);
	return uri;
}

/// The text as an argument of an FTP command: a control character would end the command and start another
/// one, so the command is never sent. The exception names no value (the password is one).
const std::string& commandArgument(const char* what, const std::string& text)
{
	const std::string refusal = ftpLineRefusal(text);
	if (!refusal.empty()) throw Poco::InvalidArgumentException(std::string("the FTP ") + what + " " + refusal);
	return text;
}

std::unique_ptr<Poco::Net::FTPClientSession> openSession(const Poco::URI& uri, const std::string& trustStore)
{
	const Poco::UInt16 port = uri.getPort() == 0 ? 21 : uri.getPort();
	if (uri.getScheme() != "ftps") return std::make_unique<Poco::Net::FTPClientSession>(uri.getHost(), port);
	Poco::Net::Context::Ptr context =
		new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", trustStore, Poco::Net::Context::VERIFY_RELAXED, 9, false);
	auto session = std::make_unique<Poco::Net::FTPSClientSession>(uri.getHost(), port, "", "", context);
	return session;
}

} // namespace

// ---- schedule and names

void UploadSchedule::normalise()
{
	if (intervalMinutes == 0) intervalMinutes = 1;
	if (offsetSeconds / 60 >= intervalMinutes) offsetSeconds = intervalMinutes * 60 - 1;
	if (retries != 0)
	{
		if (intervalMinutes <= retryMinutes)
			retries = 0;
		else if (intervalMinutes <= retries * retryMinutes)
			retries = intervalMinutes / retryMinutes;
	}
}

long long UploadSchedule::timeoutMilliseconds(const Poco::Timestamp& now, Poco::UInt32 retryCount) const
{
	if (retryCount != 0) return static_cast<long long>(retryMinutes) * 60000;
	const long long period = static_cast<long long>(intervalMinutes) * 60;
	if (period == 0) return 0;
	const long long seconds = now.epochMicroseconds() / 1000000;
	const long long next = seconds / period * period + static_cast<long long>(offsetSeconds) % period + period;
	return (next * 1000000 - now.epochMicroseconds()) / 1000;
}

std::string uploadFileName(const std::string& fileTag, const Poco::Timestamp& uploadTime, int markupFormat, int compression)
{
	std::string extension;
	switch (compression)
	{
	case 0:
		extension = markupFormat == 0 ? ".xml" : markupFormat == 1 ? ".json" : markupFormat == 3 ? ".jsonp" : "";
		break;
	case 1: extension = ".gz"; break;
	case 2: extension = ".zlib"; break;
	default: break;
	}
	return "tl_" + fileTag + "_" + Poco::DateTimeFormatter::format(uploadTime, "%y%m%d_%H%M%S%i") + extension;
}

std::string hubHostName(const std::string& connectionString)
{
	const std::string key = "HostName=";
	const auto start = connectionString.find(key);
	if (start == std::string::npos) return "";
	const auto end = connectionString.find(';', start);
	return connectionString.substr(start + key.size(), end == std::string::npos ? std::string::npos : end - start - key.size());
}

// ---- settling the times

UploadTimes::~UploadTimes() = default;

int settleUpload(int result, UploadTimes& times)
{
	if (result != 0)
	{
		consoleLine(" APP TL-Pusher Has finished uploading should now update last-uloaded timestamp for all TLs in list");
		times.store();
	}
	else
	{
		times.reload();
	}
	return result;
}

// ---- FTP

std::string ftpServerName(const DataFtpServer& server)
{
	try
	{
		const Poco::URI uri = ftpUri(server);
		return uri.getScheme() + "://" + uri.getHost() + ":" + std::to_string(uri.getPort() == 0 ? 21 : uri.getPort());
	}
	catch (const Poco::Exception&)
	{
		return "(no FTP server)";
	}
}

std::string hubHostSuffix()
{
	return Poco::Environment::get("ZT_IOTHUB_HOST_SUFFIX", ".azure-devices.net");
}

std::string ftpLineRefusal(const std::string& text)
{
	for (const char c: text)
	{
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
	}
	return "";
}

namespace {

/// Whether the text is a host name: letters, digits, "-" and ".", not starting with "-" or ".".
bool isHostName(const std::string& host)
{
	return !host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.")
		== std::string::npos && host.front() != '-' && host.front() != '.';
}

bool isBase64(const std::string& text)
{
	static const std::regex BASE64("([A-Za-z0-9+/]{4})*([A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?");
	return !text.empty() && std::regex_match(text, BASE64);
}

} // namespace

std::string hubConnectionRefusal(const std::string& connectionString)
{
	// Split as the hub client splits it: "name=value" pieces between ";", the last of a name counting.
	std::map<std::string, std::string> fields;
	std::istringstream pieces(connectionString);
	for (std::string piece; std::getline(pieces, piece, ';');)
	{
		const std::string::size_type equals = piece.find('=');
		if (equals != std::string::npos && equals > 0)
			fields[piece.substr(0, equals)] = piece.substr(equals + 1);
	}
	const std::string& hostName = fields["HostName"];
	const std::string& deviceId = fields["DeviceId"];
	const std::string& key = fields["SharedAccessKey"];
	if (hostName.empty() || deviceId.empty() || key.empty())
		return "lacks HostName, DeviceId or SharedAccessKey";
	const std::string::size_type colon = hostName.rfind(':');
	if (!isHostName(hostName.substr(0, colon)))
		return "names no host name";
	if (colon != std::string::npos)
	{
		const std::string port = hostName.substr(colon + 1);
		if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos
			|| std::stoi(port) < 1 || std::stoi(port) > 65535)
			return "names no port from 1 to 65535";
	}
	// The device's name goes into the topics it publishes to and the paths it posts to: the hub's own
	// characters for a device identity, none that an MQTT topic or a URI path would read otherwise.
	if (deviceId.size() > 128 || deviceId.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
			"-.%_*?!(),:=@$'") != std::string::npos)
		return "names no device identity of the hub";
	if (!isBase64(key))
		return "holds a SharedAccessKey that is no base64";
	return "";
}

std::string ftpServerRefusal(const std::string& server)
{
	const std::string refusal = ftpLineRefusal(server);
	// No server yet is no server to reach, not a wrong one.
	if (!refusal.empty() || server.empty()) return refusal;
	if (server.find(hubHostSuffix()) != std::string::npos) return hubConnectionRefusal(server);
	try
	{
		const Poco::URI uri = ftpUri(DataFtpServer{server, "", "", ""});
		if (uri.getScheme() != "ftp" && uri.getScheme() != "ftps") return "names no FTP scheme";
		const std::string& host = uri.getHost();
		if (host.empty()) return "names no host";
		// A name or an IPv4 address, or an IPv6 address (the URI drops its brackets).
		const bool v6 = host.find(':') != std::string::npos;
		if (host.find_first_not_of(v6 ? "0123456789abcdefABCDEF:." : "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.")
			!= std::string::npos || host.front() == '-' || host.front() == '.')
			return "names no host name or address";
		if (uri.getPort() == 0 && uri.getAuthority().find_last_of(':') != std::string::npos && !v6) return "names no port from 1 to 65535";
	}
	catch (const Poco::Exception&)
	{
		return "is no host with an optional port from 1 to 65535";
	}
	return "";
}

std::string temporaryUploadName(const std::string& fileName)
{
	// The upload time that uploadFileName puts after the tag: "_yymmdd_HHMMSSmmm".
	static const std::regex timed(R"(^(tl_.*)_\d{6}_\d{9}(\.[a-z]+)?$)");
	std::smatch parts;
	if (std::regex_match(fileName, parts, timed))
		return "." + parts[1].str() + parts[2].str() + ".part";
	return "." + fileName + ".part";
}

int uploadToFtp(const DataFtpServer& server, const std::string& fileName, bool binary, const DocumentWriter& writeDocument,
	std::string* failure, const std::string& trustStore)
{
	const std::string partName = temporaryUploadName(fileName);
	try
	{
		std::unique_ptr<Poco::Net::FTPClientSession> session = openSession(ftpUri(server), trustStore);
		bool transferring = false;
		bool partStored = false;
		try
		{
			if (!server.user.empty()) session->login(commandArgument("user", server.user), commandArgument("password", server.password));
			if (!server.directory.empty()) session->setWorkingDirectory(commandArgument("directory", server.directory));
			session->setFileType(binary ? Poco::Net::FTPClientSession::TYPE_BINARY : Poco::Net::FTPClientSession::TYPE_TEXT);
			consoleLine(std::string(" TL-PUSHER: If the next call fails the user has no FTP create file permission at the server end. Passive=")
				+ (session->getPassive() ? "true" : " false"));
			if (!session->isOpen())
			{
				consoleLine(" TL-PUSHER: Session closed unexpectedly");
				setFailure(failure, "the session closed unexpectedly");
				return 0;
			}
			// The document goes under a temporary name and gets its own only once the server confirmed all of
			// it: a receiver never finds a truncated document under a final name. What an interrupted upload
			// left under that name is removed first (a server without it answers 550).
			try
			{
				session->remove(commandArgument("file name", partName));
			}
			catch (const Poco::Net::FTPException&)
			{
			}
			std::ostream& stream = session->beginUpload(commandArgument("file name", partName));
			transferring = true;
			partStored = true;
			consoleLine(" TL-PUSHER: beginUpload successfull");
			const bool complete = writeDocument(stream) && stream.flush().good();
			if (complete)
			{
				// The server's answer to the end of the transfer is what confirms the file.
				transferring = false;
				session->endUpload();
				session->rename(partName, fileName);
				partStored = false;
				session->close();
				return 1;
			}
			setFailure(failure, "the document could not be written completely");
		}
		catch (...)
		{
			setFailure(failure, reportException("FTP upload", "upload", std::current_exception()));
		}
		if (session->isOpen())
		{
			// What arrived of the document is of no use: the transfer is ended (the temporary name keeps it from
			// every receiver) and the file removed where the server still answers.
			try
			{
				if (transferring) session->endUpload();
			}
			catch (...)
			{
				reportException("FTP Session Abort", "abort", std::current_exception());
			}
			try
			{
				if (partStored) session->remove(partName);
			}
			catch (...)
			{
				reportException("FTP remove", "remove", std::current_exception());
			}
			session->close();
		}
	}
	catch (...)
	{
		setFailure(failure, reportException("FTP Session Creation", "connect", std::current_exception()));
	}
	return 0;
}

// ---- IoT hub

int uploadToHub(const std::string& connectionString, const EventSource& events, UploadTimes& times, std::string* failure)
{
	try
	{
		ZT::CloudConnect::MS::Azure::TulAzure azure;
		if (azure.connect(connectionString, ZT::CloudConnect::MS::Azure::TulAzure::TRANSPORT_MQTT) != 0)
		{
			setFailure(failure, "no hub client could be made: " + azure.connectFailure());
			return 0;
		}
		int refusal = 0;
		const bool delivered = events([&](const std::string& text) {
			refusal = azure.sendEvent(text, true);
			if (refusal != 0) return false;
			times.store();
			return true;
		});
		azure.disconnect();
		if (!delivered)
		{
			AppBase::printLine(std::cout, "\nTL-Uploader: SendEvent() to Azure Server \"" + hubHostName(connectionString) + "\" failed. Abort upload!");
			setFailure(failure, refusal == -1 ? "the hub did not confirm an event in time"
			                                  : "the hub refused an event (result " + std::to_string(refusal) + ")");
			return 0;
		}
		return 1;
	}
	catch (...)
	{
		AppBase::printLine(std::cout, "\nTL-Uploader: Unknown exception in AppTrendLogPusher::pushTrendLogsToMsAzure()");
		setFailure(failure, exceptionText(std::current_exception(), false));
		return 0;
	}
}

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT
