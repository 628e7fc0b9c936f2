//
// COVWebSocketHandlerHelper.h
//
// COV push over WebSockets: the registry of open connections and the push of callback documents.
//
#ifndef ZT_TovakWeb_COVWebSocketHandlerHelper_INCLUDED
#define ZT_TovakWeb_COVWebSocketHandlerHelper_INCLUDED

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/WebSocket.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class COVWebSocketHandlerHelper
	/// Serves WebSockets on /bacnetws/cov-http-to-ws-proxy/<id>?alt=json: the owner of subscription
	/// <id> opens one, and every callback document of that subscription is pushed to it whole, as
	/// one text frame. The connection occupies its HTTP worker thread until the client sends
	/// anything but a ping or a pong, the connection drops or the web server stops; and it is
	/// bounded like every connection that holds a thread: a socket whose client has sent nothing
	/// for a while is pinged and, still silent, ended; at most MAX_OPEN_SOCKETS are open at once
	/// (a newer one ends the oldest), and a newer socket of the same subscription ends the older.
	///
	/// A registration has a lock of its own, held for every frame sent and while its owner closes
	/// it: a slow client delays only its own frames, frames never interleave, and no frame is
	/// written after the owner has let go of its socket.
{
public:
	struct WebSocketSubscribtion
		/// The registration of one connection.
	{
		std::uint32_t id = 0;
		std::string owner;
			/// Who opened it (COVHandlerHelper::ownerOf): the cap of open sockets is shared by owners.
		Poco::Net::WebSocket* socket = nullptr;
			/// Not owned; null once closing has begun.
		std::mutex sendMutex;
			/// Guards socket and every frame sent through it.
		std::atomic<bool> ended{false};
			/// Set when a newer socket takes this one's place; its owner then closes it.
	};
	using Registration = std::shared_ptr<WebSocketSubscribtion>;

	COVWebSocketHandlerHelper();
	virtual ~COVWebSocketHandlerHelper();

	static bool isRequestForSubscription(const Poco::Net::HTTPServerRequest& request);
		/// alt "json" and at least three segments beginning "bacnetws/cov-http-to-ws-proxy".
	void createSubscriptionForWebSockets(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
		/// Checks that the client owns the subscription (403 with an empty body when not, before any
		/// upgrade), accepts the handshake, registers the socket and waits until the connection is
		/// over.
	void closeConnection(Poco::Net::WebSocket& socket, Poco::Net::HTTPServerResponse& response);
		/// Removes this socket's registration unless a newer connection took the identifier over.
	static std::uint32_t parseIdFromJSON(const std::string& document);
		/// The identifier of the document's "$subscription" ("/.subs/<id>"); 0 when none can be read.
	static void sendCOV(const std::string& document);
		/// Pushes the document to the WebSocket of its identifier, if one is registered.
	static std::size_t registrations();
		/// The number of registered connections.

	static std::unordered_map<std::uint32_t, Registration> webSockets;
	static std::mutex _mutexWebSockets;
		/// Guards the map; never held together with a registration's sendMutex taken after it, nor
		/// with the subscription table's mutex.

	static const int POLL_INTERVAL_MS;
		/// How often a waiting connection looks for a message from its client and for the stop.
	static const int SEND_TIMEOUT_MS;
	static const std::size_t MAX_OPEN_SOCKETS;
		/// WebSockets open at once, each on a request thread of its own.
	static const int PING_AFTER_SILENCE_MS;
		/// A client silent for so long is pinged.
	static const int SILENCE_LIMIT_MS;
		/// A client silent for so long (no pong either) is ended.
		/// Limit of one frame's send; a client that does not read is given up.

private:
	Registration _registration;
	void unregister();
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_COVWebSocketHandlerHelper_INCLUDED
