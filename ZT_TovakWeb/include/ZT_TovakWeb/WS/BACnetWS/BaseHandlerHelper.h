//
// BaseHandlerHelper.h
//
// The base of the REST helpers and the keeper of the web service's process-wide state.
//

#ifndef ZT_TovakWeb_BaseHandlerHelper_INCLUDED
#define ZT_TovakWeb_BaseHandlerHelper_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/Event.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/NotificationQueue.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Options;

class BaseHandlerHelper
	/// The base class of every REST helper of the web service. Its static members are the web
	/// service's process-wide state: the web server writes them before any request thread exists,
	/// the REST resources read them. Its static operations open and free the response writer,
	/// read the metadata option, escape texts and open and close the LoRaWAN server's database.
{
public:
	struct ClientServerKeyRelation
		/// The key a request body gave a row and the key of that row in the database.
	{
		int clientKey;
		int serverKey;
	};

	BaseHandlerHelper();
	virtual ~BaseHandlerHelper();

	static ZT::BACnet::WS::MarkupFactory* getMarkupFactoryPointer(const Options& options, std::ostream& out,
		bool resolveNames);
		/// A new response writer on out (the body stream of the response) in the representation
		/// that options.alt asks for: JSON for "json", plain text for "plain", XML for anything else
		/// (its declaration written at once); deflating in gzip or zlib form when options.compress
		/// says so; never pretty printed; the metadata categories of options.metadata. resolveNames:
		/// enumeration and bit-string numbers are written as their names. The caller owns the writer
		/// and hands it to flushAndDeleteMarkupFactoryPointer().

	static void flushAndDeleteMarkupFactoryPointer(ZT::BACnet::WS::MarkupFactory* writer);
		/// Flushes the writer (which completes a compressed stream) and deletes it.

	static std::vector<ZT::BACnet::WS::MarkupFactory::MetadataCategory> getMetadata(const std::string& text);
		/// The categories that the metadata option names ("cat-all" ... "cat-value", separated by
		/// ","), in their order, duplicates kept; blanks around a piece are ignored and so are pieces
		/// that name no category.

	static std::string encodeEscapingJSON(std::string& text);
		/// Returns text as the content of a JSON string: backslashes doubled, a backslash before
		/// each double quote, and the control characters as \b \t \n \f \r or \u00XX so that the
		/// JSON stays valid. text itself is left with only its backslashes doubled.

	static std::string decodeEscapingJSON(std::string& text);
		/// Returns the JSON string content text unescaped (\" \\ \/ \b \t \n \f \r \uXXXX); other
		/// backslashes stay as they are. text itself is left with only \" turned into ".

	static std::string encodeEscapingXML(std::string& text);
		/// Replaces & < > and " of text by their entity references and returns the result; the
		/// apostrophe stays.

	static std::string decodeEscapingXML(std::string& text);
		/// Replaces &quot; &lt; &gt; and, last, &amp; of text by their characters and returns the
		/// result, so that an escaped entity text decodes to the entity text.

	static bool openLoRaWANDatabase();
		/// Opens the session of the LoRaWAN network server's database tovak-lorawan-server.db in the
		/// directory of $LORAWAN_SERVER_DB unless it is open already; true when it is open afterwards.
		/// A missing file is not created: false. Logs nothing.

	static bool closeLoRaWANDatabase();
		/// Closes the session (if open) and returns true; while a LoRaWAN save is in progress does
		/// nothing and returns false. A statement that runs on the session meanwhile keeps its own
		/// reference and finishes on it.

	static bool requestLoRaWANDatabase();
		/// A reader's request for the session: opens it and, on success, counts the request; true
		/// when the session is open.

	static void releaseLoRaWANDatabase();
		/// Ends a reader's request: closes the session unless another request still holds it, and
		/// counts the request off. A release without a request counts nothing off, so the count
		/// never goes below zero.

	static Poco::NotificationQueue* pQueueBACnetClient;
		/// The request queue of the BACnet client (the BACnet server thread's queue); null without
		/// a BACnet server.

	static Poco::NotificationQueue* pQueueResponse;
		/// The web server's own queue, to which the BACnet client sends the answers meant for the
		/// REST service.

	static unsigned int staticBacnetDeviceIdentiferSelf;
		/// The controller's own BACnet device instance, meant by the device names ".self" and ".this".

	static bool safeMode;
		/// The daemon runs in safe mode (configuration only).

	static std::atomic<bool> staticWebServerRunning;
		/// True while the web server serves; open WebSockets end their loops when it turns false.
		/// Written by the web server's thread and read by request threads, hence atomic.

	static Poco::Net::ServerSocket staticServerSocket;
		/// The HTTP listener's socket, shared with the running listener: closing it stops the listener
		/// from accepting (the daemon-restart actions do so before they stop the daemon).

	static Poco::Net::ServerSocket staticSecureServerSocket;
		/// The HTTPS listener's socket, shared with the running listener. Held through its server
		/// socket base: a secure socket made at load time would need the TLS layer set up first.

	static Poco::Event staticEventStopWebServer;
		/// The permission for the web server to stop (automatic reset): set when the web server is
		/// created, reset while a configuration save that asked for termination runs.

	static std::mutex loraWanSessionMutex;
		/// Guards the opening and closing of the LoRaWAN server's session, the request count and the
		/// two save flags.

	static int requestsToOpenLoRaWANDatabase;
		/// The number of readers' requests for the LoRaWAN server's session that are not released.

	static bool isSavingLoRaWANServerEntities;
		/// A save of LoRaWAN server rows is in progress: the session must stay open.

	static bool wasLoRaWANServerRunning;
		/// The LoRaWAN network server ran when the save began and was stopped for it.

private:
	static bool openLoRaWANDatabaseLocked();
	static void closeLoRaWANDatabaseLocked();
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BaseHandlerHelper_INCLUDED
