//
// WebServer.h
//
// The web service's worker.
//

#ifndef ZT_TovakWeb_WebServer_INCLUDED
#define ZT_TovakWeb_WebServer_INCLUDED

#include "ZT_TovakWeb/WS/WebServerConnections.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>
#include <Poco/ThreadPool.h>
#include <Poco/Types.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

namespace Entity {
class TkHttp;
}

class WebServer: public ZT::Utility::NotificationQueueWorker
	/// The worker "Web Server": it owns the request thread pool "WebServer" that the HTTP and
	/// HTTPS listeners share, publishes the web service's process-wide state, and serves its
	/// notification queue until a stop request arrives and the stop is permitted.
	///
	/// The daemon creates it, runs it on the default pool, puts an urgent STOP_RUNNING into its
	/// queue at shut-down and deletes it after the thread has ended.
{
public:
	WebServer(unsigned int bnDeviceInstance, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers,
		Poco::NotificationQueue* bacnetQueue, bool safeMode);
		/// Creates the worker on queue (owned by the caller; the base creates a queue when null)
		/// with a copy of the subscribers, if any. Stores the controller's device instance, queue
		/// as the response queue and bacnetQueue (null without a BACnet server) as the BACnet
		/// client's queue of the REST service, grants the permission to stop and stores the
		/// safe-mode flag. Counts as a starting worker until run() reports.

	~WebServer() override;

	void run() override;
		/// Puts a missing settings row of the listeners or the token issuer back, reads the HTTP
		/// settings row, opens the plain listener (use_http, or always in safe mode) and the secure
		/// one (use_https); when one of them cannot bind its port or load its key and certificate,
		/// opens them from the last settings from which both started instead (logged with definition
		/// 3047), and keeps settings that started as those. When no secure listener runs after that,
		/// one runs on a pair of the web server's own (logged with definition 3060), so that a token
		/// can always be had. Sets up the TLS client settings, reports the worker as started and
		/// serves the queue. On STOP_RUNNING it waits for the permission to stop
		/// (" WebServer waiting for termination permission..."), clears the running flag
		/// (" WebServer terminating..."), stops the listeners and the request threads and returns
		/// (" WebServer terminated.").

	bool handleNotification(Poco::AutoPtr<Poco::Notification> pNf) override;
		/// Hands each I-Am that the BACnet client answers a discovery of the REST service with to
		/// the discovery waiting for it, and each COV notification of a REST subscription to
		/// COVHandlerHelper::sendCOV; the rest as every worker does.

	static const char* const CIPHER_LIST;
		/// The TLS 1.2 cipher suites that outgoing connections offer: strong ones only, no
		/// anonymous, export, MD5, RC4 or 3DES suites. TLS 1.2 is the oldest protocol version spoken.

	static const char* const SERVER_CIPHER_LIST;
		/// The TLS 1.2 cipher suites that the secure listener accepts: forward-secret (ECDHE) AEAD
		/// suites only; TLS 1.3 has no others.

	static const int vendorIdentifier;
		/// The maker's BACnet vendor identifier, 4242.

	static const std::string vendorName;
		/// The maker's name, "Ulvenor".

	static const std::string softwareVersion;
		/// The software version, "1.2021.10.15".

private:
	WebServer(const WebServer&) = delete;
	WebServer& operator=(const WebServer&) = delete;

	Poco::UInt16 httpPort;
		/// Port of the plain listener; 80 until the settings are read.

	Poco::UInt16 httpsPort;
		/// Port of the secure listener; 443 until the settings are read.

	struct Listeners;

	void openListeners(const Entity::TkHttp& settings, Listeners& listeners);
		/// Binds the listeners that the settings switch on (the plain one always in safe mode) and
		/// loads the secure one's key and certificate; what failed is logged and named in listeners.
	void openOwnSecureListener(const Entity::TkHttp& settings, Listeners& listeners, const std::string& reason);
		/// Opens the secure listener on the web server's own pair (TlsMaterial::ownPair, kept beside
		/// the configured pair or below the scripts' ssl directory), on the stored HTTPS port, else on
		/// the port of a new database; logs it with the reason that no other runs.
	void startListeners(Listeners& listeners);
		/// Serves the listeners that openListeners opened.
	void stopHTTPServer();
	void stopHTTPSServer();
	void initializeTLSClient();

	std::string sslPrivateKeyFile;
		/// The secure listener's private key (PEM), from the settings row.
	std::string sslCertificateFile;
		/// The secure listener's certificate (PEM), from the settings row.
	Poco::ThreadPool requestPool;
		/// The request threads of both listeners: "WebServer", 16 to 30 threads, idle 60 s.
	std::unique_ptr<WebServerConnections> connections;
		/// The connections of both listeners and the request threads that serve them, from the
		/// first listener's start on.
	bool httpListening;
		/// The plain listener runs.
	bool httpsListening;
		/// The secure listener runs.

	WebServerConnections& startConnections();
		/// connections, made and started on first use.
	bool sslInitialized;
		/// The TLS layer was initialised by openListeners().
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebServer_INCLUDED
