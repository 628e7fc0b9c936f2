//
// BaseHandlerHelper.h
//
// The base of the REST helpers and the keeper of the web service's process-wide state.
//

#ifndef ZT_TovakWeb_BaseHandlerHelper_INCLUDED
#define ZT_TovakWeb_BaseHandlerHelper_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/NotificationQueue.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Poco {
namespace RemotingNG {
namespace JSONRPC {
class JSValue;
} } } // namespace Poco::RemotingNG::JSONRPC

namespace ZT {
namespace BACnet {
class ValueContainer;
} // namespace BACnet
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
		/// ","), in their order, duplicates kept; blanks around a piece are ignored and so are segments
		/// that name no category.

	static std::string encodeEscapingJSON(std::string& text);
		/// Returns text as the content of a JSON string: backslashes doubled, a backslash before
		/// each double quote, and the control characters as \b \t \n \f \r or \u00XX so that the
		/// JSON stays valid. text itself is left with only its backslashes doubled.

	static std::string decodeEscapingJSON(std::string& text);
		/// Returns the JSON string content text unescaped (\" \\ \/ \b \t \n \f \r \uXXXX); other
		/// backslashes stay as they are. text itself is left with only \" turned into ".

	static std::string encodeEscapingXML(std::string& text);
		/// Makes text the content of a double-quoted XML attribute value as the markup writer does
		/// (TextEscaping::writeXml: & < > " as entity references, tab, line feed and carriage return as
		/// character references, the controls XML cannot carry as U+FFFD) and returns it; the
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

	static const unsigned int BACNET_WAITERS_PER_DEVICE = 4;
		///< Request threads that may wait on one remote BACnet device at once (ServiceHelper::setWaitersPerDevice):
		///< a device that does not answer holds no more of them, and the others stay free.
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

	// The codec of the typed values that configuration rows keep as text (app property instances,
	// BACnet device object properties, extended-property values). The entity wrappers of those rows
	// call it: isDataTypeImplemented() or a structure above 0 sends a request value through
	// encodeComplexValue(), any other through encodePrimitiveValue(); the container's getText() is
	// stored, and decodeValue() writes the stored text as the property "value".

	static bool isDataTypeImplemented(int dataType);
		/// True for the constructed data types with a codec: 1026, 1028, 1029, 1060, 1070 and 3513.

	static ZT::BACnet::ValueContainer encodePrimitiveValue(const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member = nullptr);
		/// A container holding the text as one CharacterString: primitive values are stored as given.
		/// Throws Poco::DataFormatException for a text that no CharacterString holds (one too long for it,
		/// one with a NUL) and for a JSON body's member that is null, an object or a list (whose text is
		/// empty: the empty text clears a value).

	static ZT::BACnet::ValueContainer encodeComplexValue(const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member, int dataType, int structure, const std::string& storedText);
		/// encodeComplexValue() of a request value as a row's writer gets it: the JSON member of a JSON body
		/// as it is, else the JSON document that the text holds (Poco::SyntaxException when it holds none).

	static ZT::BACnet::ValueContainer encodeComplexValue(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value,
		int dataType, int structure, const std::string& storedText);
		/// The container of a request value of a constructed data type (structure 0 or less: one record
		/// of the value node; above 0: a list of the node's members keyed "0", "1", ...), or of a list of
		/// primitive values (one CharacterString per element). storedText is the row's current value;
		/// only a list of 3513 uses it, whose stored records the written ones replace in stored order.
		/// A list with no element gives the empty value, as do 1011 and 1054.
		///
		/// A malformed value (a required member missing, a number or identifier that does not read,
		/// an impossible date or time, a recipient with neither device nor address, a MAC that does not
		/// read) prints "Error encoding: <type>." with the reason on the console and throws
		/// Poco::DataFormatException; 1022, 1080 and 1089 throw Poco::NotImplementedException. The
		/// caller answers error 12 and keeps the stored value.

	static void decodeValue(ZT::BACnet::WS::MarkupFactory& writer, std::string& text, int dataType, int structure,
		bool root);
		/// Writes the stored text as the one element "value" at the writer's position: a list (structure
		/// above 0) as an Array of items named "1", "2", ..., a record by its own markup or as a
		/// Sequence, a primitive value as a String; root marks the Array and String forms as the
		/// document's top element. Texts are given to the writer as they are: each writer escapes for
		/// its format. A list of primitives whose text does not read throws; nothing else is thrown of
		/// the codec's own.

	template <class T>
	static void decodeSingleOfComplex(T& record, int dataType, std::string& text);
		/// Sets the record from its hexadecimal stored text; an empty text or one that does not decode
		/// leaves its defaults (or what decoding filled in).

	template <class T>
	static void decodeVectorOfComplex(std::vector<T>& records, int dataType, std::string& text);
		/// The records of a stored list text (or of a single record); none for "NULL", "" or a text that
		/// does not decode, which prints a notice.

private:
	static bool openLoRaWANDatabaseLocked();
	static void closeLoRaWANDatabaseLocked();
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BaseHandlerHelper_INCLUDED
