//
// WebServer.cpp
//

#include "ZT_TovakWeb/WS/WebServer.h"

#include "Entities/TkHttp.h"
#include "WS/AuthorizationServer.h"
#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVDelivery.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/FileTransaction.h"
#include "WS/HandlerGuard.h"
#include "WS/IssuerSettings.h"
#include "WS/ListenerSettings.h"
#include "WS/MyInvalidCertificateHandler.h"
#include "WS/SystemFiles.h"
#include "WS/TOVAKRequestHandlerFactory.h"
#include "WS/TlsMaterial.h"
#include "WS/WebLog.h"

#include "ZT_BACnetServer/Client/NotificationResponse.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/KeyConsoleHandler.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Path.h>

#include <openssl/crypto.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace ZT {
namespace TovakWeb {

using BACnetWS::BaseHandlerHelper;
using ZT::Utility::LogHelper;

namespace
{
	const int REQUEST_POOL_MIN_THREADS = 16;
	const int REQUEST_POOL_MAX_THREADS = 30;
	const int REQUEST_POOL_IDLE_SECONDS = 60;
	const long COV_RENEWAL_CHECK_MS = 1000;
	/// Connections that each listener's queue holds before the kernel drops more: as many as the
	/// daemon holds open, so that a crowd opened at once waits there for the accepting thread rather
	/// than being dropped, a newcomer's connection among it. The kernel takes at most
	/// net.core.somaxconn.
	const int LISTEN_BACKLOG = 4096;
	const char* const SOMAXCONN_FILE = "/proc/sys/net/core/somaxconn";
	const int REQUEST_THREADS_KEPT_FOR_OTHERS = 10;
	const int MAX_CONNECTIONS = 1024;
	const int DESCRIPTORS_KEPT_FOR_OTHERS = 256;

	/// Open connections that the listeners keep: as many as the process may open descriptors,
	/// after it has raised its soft limit to the hard one, less those that the rest of the daemon
	/// needs (database, BACnet, buses, callbacks).
	int connectionLimit()
	{
		struct rlimit limit;
		if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
			return MAX_CONNECTIONS / 4;
		if (limit.rlim_cur < limit.rlim_max)
		{
			limit.rlim_cur = limit.rlim_max;
			::setrlimit(RLIMIT_NOFILE, &limit);
			::getrlimit(RLIMIT_NOFILE, &limit);
		}
		const long usable = static_cast<long>(limit.rlim_cur) - DESCRIPTORS_KEPT_FOR_OTHERS
			- WebServerConnections::descriptorsBesideTheLimit();
		return static_cast<int>(std::max(64L, std::min(static_cast<long>(MAX_CONNECTIONS), usable)));
	}
	/// Says on the console when the kernel takes a shorter listen queue than the listeners ask for.
	void checkListenBacklog()
	{
		std::ifstream file(SOMAXCONN_FILE);
		long most = 0;
		if (file >> most && most < LISTEN_BACKLOG)
			std::cout << "WebServer - the kernel holds at most " << most << " connections in a listen queue ("
				<< SOMAXCONN_FILE << "), " << LISTEN_BACKLOG << " asked for: set net.core.somaxconn to "
				<< LISTEN_BACKLOG << " at least" << std::endl;
	}
	const int VERIFICATION_DEPTH = 9;
	const int DEF_LISTENER_FAILED = 3039;
	const int DEF_LISTENER_FALLBACK = 3047;
	/// How long a stop waits for the requests whose programs it ended to be answered.
	const int ENDED_PROGRAMS_ANSWER_MS = 2000;
	const int DEF_LISTENER_AS_INSTALLED = 3048;
	const int DEF_LISTENER_OWN_PAIR = 3060;
	const int DEF_SETTINGS_ROW_RESTORED = 3062;

	std::string optionalText(const Entity::TkHttp& row, int column)
	{
		try
		{
			const Poco::Nullable<std::string> value = row.getNullableVar<std::string>(column);
			return value.isNull() ? std::string() : value.value();
		}
		catch (const Poco::Exception&)
		{
			return std::string();
		}
	}

	/// The reason of a refusal that names one (a port or an address that is no setting), for the failure text.
	std::string reasonOf(const Poco::Exception& e)
	{
		return dynamic_cast<const Poco::InvalidArgumentException*>(&e) ? " (" + e.message() + ")" : std::string();
	}

	std::string portText(bool open, Poco::UInt16 port)
	{
		return open ? std::to_string(port) : std::string("off");
	}
}

struct WebServer::Listeners
	/// The listening sockets that one set of settings opened, not yet served.
{
	Poco::UInt16 httpPort = 0;
	Poco::UInt16 httpsPort = 0;
	std::string keyFile;
	std::string certificateFile;
	Poco::Net::ServerSocket http;
	Poco::Net::ServerSocket https;
	Poco::Net::Context::Ptr context;
	bool httpOpen = false;
	bool httpsOpen = false;
	std::string failure;
		///< Why a listener that the settings switch on did not open; empty when every one did.
	std::string secureFailure;
		///< Why the secure listener did not open although the settings switch it on; else empty.

	void close()
	{
		if (httpOpen)
			http.close();
		if (httpsOpen)
			https.close();
		httpOpen = false;
		httpsOpen = false;
	}
};

const int WebServer::vendorIdentifier = 4242;
const std::string WebServer::vendorName("Ulvenor");
const std::string WebServer::softwareVersion("1.2021.10.15");
const char* const WebServer::CIPHER_LIST = "HIGH:!aNULL:!eNULL:!ADH:!LOW:!EXP:!MD5:!RC4:!3DES:!DES:@STRENGTH";
const char* const WebServer::SERVER_CIPHER_LIST = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!eNULL:@STRENGTH";

WebServer::WebServer(unsigned int bnDeviceInstance, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers,
	Poco::NotificationQueue* bacnetQueue, bool safeMode):
	NotificationQueueWorker(queue, subscribers),
	httpPort(80),
	httpsPort(443),
	requestPool("WebServer", REQUEST_POOL_MIN_THREADS, REQUEST_POOL_MAX_THREADS, REQUEST_POOL_IDLE_SECONDS),
	httpListening(false),
	httpsListening(false),
	sslInitialized(false)
{
	BaseHandlerHelper::staticBacnetDeviceIdentiferSelf = bnDeviceInstance;
	BaseHandlerHelper::pQueueResponse = _pReadQueue;
	BaseHandlerHelper::pQueueBACnetClient = bacnetQueue;
	BaseHandlerHelper::staticEventStopWebServer.set();
	BaseHandlerHelper::safeMode = safeMode;
}

WebServer::~WebServer()
{
}

void WebServer::run()
{
	// A commit of the board's files that the last run left half done is finished or undone
	// before any request reads them.
	FileTransaction::recover();
	BACnetWS::TovakSystemPostHandlerHelper::startLoRaWANServerLeftStopped();
	// A settings row deleted by hand would take every write of its settings with it: it is put back first.
	const std::string restoredWith = ListenerSettings::restoreMissingRow();
	if (!restoredWith.empty())
		writeLog(ZT::Utility::Message2(DEF_SETTINGS_ROW_RESTORED, Entity::TkHttp(false).getTableName(), restoredWith));
	IssuerSettings::checkAtStart();
	Entity::TkHttp settings(false);
	BACnetWS::Database::getTovakSystemHTTPSetup(settings);
	AuthorizationServer::hashStoredSecrets();

	checkListenBacklog();
	Listeners listeners;
	openListeners(settings, listeners);
	// Why no secure listener runs from the stored settings, should none run from any.
	const std::string noSecureListener = listeners.httpsOpen ? std::string()
		: !listeners.secureFailure.empty() ? "the stored HTTP settings do not start it: " + listeners.secureFailure
		: "the stored HTTP settings do not switch HTTPS on";
	if (listeners.failure.empty())
		ListenerSettings::keepWorking(settings);
	else
	{
		// Settings that cannot run a listener must not leave the controller unreachable until someone
		// mends the database by hand: the last settings from which every listener started take over.
		// A controller whose listeners never started (a first start on damaged settings) falls back to the
		// settings a new database holds, when none of the stored ones opened.
		Entity::TkHttp working(false);
		const bool workedBefore = ListenerSettings::lastWorking(working);
		if (!workedBefore)
			ListenerSettings::asInstalled(working);
		if (workedBefore || (!listeners.httpOpen && !listeners.httpsOpen))
		{
			const std::string failure = listeners.failure;
			// The ports of the stored settings are given up first: the last working ones may name them.
			listeners.close();
			Listeners fallback;
			openListeners(working, fallback);
			if (fallback.failure.empty())
			{
				writeLog(ZT::Utility::Message2(workedBefore ? DEF_LISTENER_FALLBACK : DEF_LISTENER_AS_INSTALLED, failure,
					portText(fallback.httpOpen, fallback.httpPort), portText(fallback.httpsOpen, fallback.httpsPort)));
				std::cout << "Web server: the stored HTTP settings did not start (" << failure << "); "
					<< (workedBefore ? "the last settings that worked run instead" : "no settings worked before: those of a"
						" new database run instead") << std::endl;
				listeners = fallback;
			}
			else
			{
				fallback.close();
				listeners = Listeners();
				openListeners(settings, listeners);
			}
		}
	}
	// The token endpoint answers over TLS alone: without a secure listener nobody could log in to mend the
	// settings, so one runs on a pair of the web server's own.
	if (!listeners.httpsOpen)
		openOwnSecureListener(settings, listeners, noSecureListener);
	startListeners(listeners);
	BaseHandlerHelper::staticWebServerRunning = true;
	initializeTLSClient();

	std::cout << "WebServer - available threads: " << requestPool.available() << std::endl;
	workerStarted();

	// The loop wakes at least once a second to renew the COV subscriptions at the devices.
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(COV_RENEWAL_CHECK_MS));
		BACnetWS::COVHandlerHelper::renewDue();
		if (pNf.isNull())
			continue;
		if (handleNotification(pNf))
			break;
	}

	// A board program that hangs would hold its request, and the stop behind it, until its limit: the
	// programs end now with their groups, and their requests are answered as failed before the
	// connections close (a bounded wait, as other requests may be at work too).
	if (ZT::Utility::ProgramRunner::endAll() > 0)
	{
		for (int waitedMs = 0; HandlerGuard::atWork() > 0 && waitedMs < ENDED_PROGRAMS_ANSWER_MS; waitedMs += 10)
			Poco::Thread::sleep(10);
	}
	std::cout << LogHelper::timeStamp(false) << " WebServer waiting for termination permission..." << std::endl;
	BaseHandlerHelper::staticEventStopWebServer.wait();
	std::cout << LogHelper::timeStamp(false) << " WebServer terminating..." << std::endl;
	BaseHandlerHelper::staticWebServerRunning = false;
	// A save of the LoRaWAN server's database that no client completes ends here: the server runs again.
	BACnetWS::TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();

	// Deliveries end first: an HTTPS post must not outlive the TLS layer.
	BACnetWS::COVDelivery::instance().stop();
	stopHTTPServer();
	stopHTTPSServer();
	std::cout << LogHelper::timeStamp(false) << " WebServer - stopping all threads (" << requestPool.used() << ") ..." << std::endl;
	requestPool.stopAll();
	BACnetWS::pDBLoRaWANServer.reset();
	// This thread belongs to the daemon's pool and may outlive the TLS layer: its per-thread
	// OpenSSL state (error queue, random generators) goes now.
	OPENSSL_thread_stop();
	std::cout << LogHelper::timeStamp(false) << " WebServer terminated." << std::endl;
}

bool WebServer::handleNotification(Poco::AutoPtr<Poco::Notification> pNf)
{
	using IAm = ZT::BACnet::Client::NotificationResponse<ZT::BACnet::Client::DataResponseWhoIs>;
	if (const auto* pIAm = dynamic_cast<const IAm*>(pNf.get()))
	{
		BACnetWS::BACnetGetHandlerHelper::gotIam(pIAm->result, pIAm->id);
		return false;
	}
	using COVResponse = ZT::BACnet::Client::NotificationResponse<ZT::BACnet::Client::DataResponseCOV>;
	if (const auto* pCOV = dynamic_cast<const COVResponse*>(pNf.get()))
	{
		BACnetWS::COVHandlerHelper::sendCOV(pCOV->result);
		return false;
	}
	// The answers to the SubscribeCOV requests of the web's COV subscriptions.
	using Acknowledged = ZT::BACnet::Client::NotificationResponsePropertyAccess<int>;
	using Failed = ZT::BACnet::Client::NotificationResponsePropertyAccess<ZT::BACnet::DataError>;
	if (const auto* pAck = dynamic_cast<const Acknowledged*>(pNf.get()))
	{
		BACnetWS::COVHandlerHelper::subscribeAnswered(static_cast<std::uint32_t>(pAck->id), nullptr);
		return false;
	}
	if (const auto* pFailed = dynamic_cast<const Failed*>(pNf.get()))
	{
		BACnetWS::COVHandlerHelper::subscribeAnswered(static_cast<std::uint32_t>(pFailed->id), &pFailed->result);
		return false;
	}
	return NotificationQueueWorker::handleNotification(pNf);
}

void WebServer::openListeners(const Entity::TkHttp& settings, Listeners& listeners)
{
	listeners.httpPort = ListenerSettings::portOf(settings, Entity::TkHttp::_COL_HTTP_PORT);
	listeners.httpsPort = ListenerSettings::portOf(settings, Entity::TkHttp::_COL_HTTPS_PORT);
	listeners.keyFile = optionalText(settings, Entity::TkHttp::_COL_SSL_PRIVATE_KEY_FILE);
	listeners.certificateFile = optionalText(settings, Entity::TkHttp::_COL_SSL_CERTIFICATE_FILE);
	const bool http = ListenerSettings::isOn(settings, Entity::TkHttp::_COL_USE_HTTP) || BaseHandlerHelper::safeMode;
	const bool https = ListenerSettings::isOn(settings, Entity::TkHttp::_COL_USE_HTTPS);
	if (!http && !https)
		listeners.failure = "no listener is on";
	if (http)
	{
		std::cout << std::endl << "Starting server that will listen for HTTP requests on port " << listeners.httpPort << std::endl;
		try
		{
			if (listeners.httpPort == 0)
				throw Poco::InvalidArgumentException("no port from 1 to 65535");
			ListenerSettings::bind(listeners.http, listeners.httpPort);
			listeners.http.listen(LISTEN_BACKLOG);
			listeners.httpOpen = true;
		}
		catch (const Poco::Exception& e)
		{
			writeLog(ZT::Utility::Message2(DEF_LISTENER_FAILED, __FILE__, std::to_string(__LINE__)));
			std::cout << std::endl << "Could not start web-server! Port: " << listeners.httpPort << " is maybe in use already?" << std::endl;
			listeners.failure = "the HTTP port " + std::to_string(listeners.httpPort) + " cannot be bound" + reasonOf(e);
		}
	}
	if (https)
	{
		std::cout << std::endl << "Starting secure server that will listen for HTTPS requests on port " << listeners.httpsPort << std::endl;
		std::string failure;
		try
		{
			if (!sslInitialized)
			{
				Poco::Net::initializeSSL();
				sslInitialized = true;
			}
			listeners.context = ListenerSettings::serverContext(listeners.keyFile, listeners.certificateFile);
		}
		catch (const Poco::Exception& e)
		{
			failure = e.message();
		}
		if (failure.empty())
		{
			try
			{
				if (listeners.httpsPort == 0)
					throw Poco::InvalidArgumentException("no port from 1 to 65535");
				Poco::Net::SecureServerSocket socket(listeners.context);
				ListenerSettings::bind(socket, listeners.httpsPort);
				socket.listen(LISTEN_BACKLOG);
				listeners.https = socket;
				listeners.httpsOpen = true;
			}
			catch (const Poco::Exception& e)
			{
				failure = "the HTTPS port " + std::to_string(listeners.httpsPort) + " cannot be bound" + reasonOf(e);
			}
		}
		if (!failure.empty())
		{
			writeLog(ZT::Utility::Message2(DEF_LISTENER_FAILED, __FILE__, std::to_string(__LINE__)));
			std::cout << std::endl << "Could not start secure web-server on port " << listeners.httpsPort << ": "
				<< failure << std::endl;
			if (listeners.failure.empty())
				listeners.failure = failure;
			listeners.secureFailure = failure;
		}
	}
}

void WebServer::openOwnSecureListener(const Entity::TkHttp& settings, Listeners& listeners, const std::string& reason)
{
	// Beside the configured pair when its directory exists (a path that names none is not made), and in the
	// scripts' ssl directory, where the installation keeps its pair.
	std::vector<std::string> directories;
	Poco::Path configured(optionalText(settings, Entity::TkHttp::_COL_SSL_PRIVATE_KEY_FILE));
	configured.setFileName("");
	try
	{
		const std::string directory = configured.toString();
		if (configured.isAbsolute() && Poco::File(directory).exists() && Poco::File(directory).isDirectory())
			directories.push_back(directory);
	}
	catch (const Poco::Exception&)
	{
	}
	try
	{
		const std::string scripts = SystemFiles::scriptsPath("ssl/");
		if (std::find(directories.begin(), directories.end(), scripts) == directories.end())
			directories.push_back(scripts);
	}
	catch (const Poco::Exception&)
	{
	}
	std::string failure;
	TlsMaterial::OwnPair pair;
	Poco::Net::Context::Ptr context;
	try
	{
		if (!sslInitialized)
		{
			Poco::Net::initializeSSL();
			sslInitialized = true;
		}
		pair = TlsMaterial::ownPair(directories);
		context = ListenerSettings::serverContext(pair.keyFile, pair.certificateFile);
	}
	catch (const Poco::Exception& e)
	{
		failure = e.displayText();
	}
	// The stored port while it is one the plain listener does not hold, else the one of a new database.
	const Poco::UInt16 stored = ListenerSettings::portOf(settings, Entity::TkHttp::_COL_HTTPS_PORT);
	for (const Poco::UInt16 port : {stored, ListenerSettings::SEED_HTTPS_PORT})
	{
		if (!context || listeners.httpsOpen)
			break;
		if (port == 0 || (listeners.httpOpen && port == listeners.httpPort))
			continue;
		try
		{
			Poco::Net::SecureServerSocket socket(context);
			ListenerSettings::bind(socket, port);
			socket.listen(LISTEN_BACKLOG);
			listeners.https = socket;
			listeners.httpsOpen = true;
			listeners.httpsPort = port;
			listeners.context = context;
		}
		catch (const Poco::Exception& e)
		{
			failure = "the HTTPS port " + std::to_string(port) + " cannot be bound" + reasonOf(e);
		}
	}
	if (!listeners.httpsOpen)
	{
		writeLog(ZT::Utility::Message2(DEF_LISTENER_FAILED, __FILE__, std::to_string(__LINE__)));
		std::cout << std::endl << "Could not start the secure web-server on a pair of its own: " << failure << std::endl;
		return;
	}
	listeners.keyFile = pair.keyFile;
	listeners.certificateFile = pair.certificateFile;
	TlsMaterial::serveCertificate(pair.certificateFile);
	// The log keeps 50 characters of a parameter: the fingerprint goes in two halves of 16 octets each.
	const std::size_t half = pair.fingerprint.size() / 2;
	writeLog(ZT::Utility::Message2(DEF_LISTENER_OWN_PAIR, static_cast<long long>(listeners.httpsPort), pair.certificateFile,
		pair.fingerprint.substr(0, half), pair.fingerprint.substr(std::min(pair.fingerprint.size(), half + 1)), reason));
	std::cout << std::endl << "Secure web-server on port " << listeners.httpsPort << " with a pair of its own ("
		<< (pair.made ? "made now" : "made before") << ": " << pair.certificateFile << ", SHA-256 fingerprint "
		<< pair.fingerprint << "), since " << reason << std::endl;
}

void WebServer::startListeners(Listeners& listeners)
{
	httpPort = listeners.httpPort;
	httpsPort = listeners.httpsPort;
	sslPrivateKeyFile = listeners.keyFile;
	sslCertificateFile = listeners.certificateFile;
	if (listeners.httpOpen)
	{
		ListenerSettings::listening(false, httpPort);
		startConnections().addListener(listeners.http, false);
		httpListening = true;
		BaseHandlerHelper::staticServerSocket = listeners.http;
	}
	if (!listeners.httpsOpen)
		return;
	try
	{
		Poco::Net::SSLManager::instance().initializeServer(new Poco::Net::KeyConsoleHandler(true),
			new MyInvalidCertificateHandler(false), listeners.context);
		ListenerSettings::listening(true, httpsPort);
		startConnections().addListener(listeners.https, true);
		httpsListening = true;
		BaseHandlerHelper::staticSecureServerSocket = listeners.https;

		AuthorizationServer::loadIntPrivateKey();
		if (!AuthorizationServer::isInternalServerEnabled())
		{
			AuthorizationServer::loadExtPrimaryPublicKey();
			AuthorizationServer::loadExtSecondaryPublicKey();
		}
	}
	catch (const Poco::Exception& e)
	{
		std::cout << "HTTPS server: " << e.what() << ": " << e.displayText() << std::endl;
	}
}

void WebServer::initializeTLSClient()
{
	// Outgoing HTTPS (COV callbacks) verifies the peer against the system's authorities and its
	// host name, with the same protocol floor and suites as the listener.
	try
	{
		if (!sslInitialized)
		{
			Poco::Net::initializeSSL();
			sslInitialized = true;
		}
		Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
			Poco::Net::Context::VERIFY_RELAXED, VERIFICATION_DEPTH, true, CIPHER_LIST);
		context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
		Poco::Net::SSLManager::instance().initializeClient(nullptr, new MyInvalidCertificateHandler(false), context);
	}
	catch (const Poco::Exception& e)
	{
		std::cout << "HTTPS client: " << e.what() << ": " << e.displayText() << std::endl;
	}
}

WebServerConnections& WebServer::startConnections()
{
	if (!connections)
	{
		WebServerConnections::Limits limits;
		limits.threads = REQUEST_POOL_MAX_THREADS;
		limits.threadsPerAddress = REQUEST_POOL_MAX_THREADS - REQUEST_THREADS_KEPT_FOR_OTHERS;
		limits.connections = connectionLimit();
		limits.connectionsPerAddress = limits.connections / 2;
		limits.unfinishedThreads = REQUEST_POOL_MAX_THREADS - REQUEST_THREADS_KEPT_FOR_OTHERS;
		connections.reset(new WebServerConnections(new TOVAKRequestHandlerFactory, requestPool, limits));
		connections->start();
	}
	return *connections;
}

void WebServer::stopHTTPServer()
{
	if (httpListening && connections)
		connections->removeListener(false);
	httpListening = false;
	ListenerSettings::listening(false, 0);
}

void WebServer::stopHTTPSServer()
{
	if (httpsListening && connections)
		connections->removeListener(true);
	httpsListening = false;
	ListenerSettings::listening(true, 0);
	TlsMaterial::serveCertificate(std::string());
	// Every connection ends before the TLS layer does: the secure ones still use it while they end.
	if (connections)
	{
		connections->stop();
		connections.reset();
	}
	if (sslInitialized)
	{
		Poco::Net::uninitializeSSL();
		sslInitialized = false;
	}
}

} } // namespace ZT::TovakWeb
