//
// COVWebSocketHandlerHelper.cpp
//

#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/ParseHelper.h"
#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"
#include "ZT_Utility/SteadyTime.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/NumberParser.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <map>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// Pushes COV callback documents to WebSocket clients, each connection held by the thread that
	// runs createSubscriptionForWebSockets(). That thread enters one shared registration in
	// webSockets, where sendCOV() looks it up by subscription id, and in openSockets(), which
	// serves the cap. sendCOV() runs on other threads: it finds the registration under
	// _mutexWebSockets, releases that lock and writes under the registration's sendMutex. A new
	// connection displaces another by setting its ended flag; the displaced thread notices, sends
	// the close and unregisters itself.
	const unsigned int DEF_REQUEST_FAILED = 3041;
	const char* const SOURCE = "src/WS/BACnetWS/COVWebSocketHandlerHelper";

	void logFailure(const std::string& text, int line)
	{
		writeLog(ZT::Utility::Message2(DEF_REQUEST_FAILED, text, std::string(SOURCE), std::to_string(line)));
	}

	std::vector<std::string> pathSegments(const std::string& path)
	{
		return ParseHelper().splitString(path, "/", true);
	}
}

std::unordered_map<std::uint32_t, COVWebSocketHandlerHelper::Registration> COVWebSocketHandlerHelper::webSockets;
std::mutex COVWebSocketHandlerHelper::_mutexWebSockets;
const int COVWebSocketHandlerHelper::POLL_INTERVAL_MS = 1000;
const int COVWebSocketHandlerHelper::SEND_TIMEOUT_MS = 2000;
const std::size_t COVWebSocketHandlerHelper::MAX_OPEN_SOCKETS = 8;
const int COVWebSocketHandlerHelper::PING_AFTER_SILENCE_MS = 30000;
const int COVWebSocketHandlerHelper::SILENCE_LIMIT_MS = 90000;

namespace
{
	/// The open sockets, oldest first; with _mutexWebSockets.
	std::deque<COVWebSocketHandlerHelper::Registration>& openSockets()
	{
		static std::deque<COVWebSocketHandlerHelper::Registration> open;
		return open;
	}

	const int PING = static_cast<int>(Poco::Net::WebSocket::FRAME_FLAG_FIN) | static_cast<int>(Poco::Net::WebSocket::FRAME_OP_PING);
	const int PONG = static_cast<int>(Poco::Net::WebSocket::FRAME_FLAG_FIN) | static_cast<int>(Poco::Net::WebSocket::FRAME_OP_PONG);

	/// The close status of a socket ended to make room: try again later.
	const Poco::UInt16 TRY_AGAIN_LATER = 1013;

	/// The socket that makes room for a new one of the owner: the owner's own oldest, so that one
	/// owner cannot end the sockets of the others; for an owner without one, the oldest of the
	/// owner that holds the most, so that the cap is shared.
	std::deque<COVWebSocketHandlerHelper::Registration>::iterator oldestToEnd(
		std::deque<COVWebSocketHandlerHelper::Registration>& open, const std::string& owner)
	{
		const auto own = std::find_if(open.begin(), open.end(),
			[&owner](const COVWebSocketHandlerHelper::Registration& r) { return r->owner == owner; });
		if (own != open.end())
			return own;
		// With sockets of owners A, B, B, C open and a new owner D, the counts are A 1, B 2, C 1,
		// and the loop below settles on the first B.
		std::map<std::string, std::size_t> held;
		for (const COVWebSocketHandlerHelper::Registration& r : open)
			++held[r->owner];
		auto most = open.begin();
		for (auto it = open.begin(); it != open.end(); ++it)
		{
			// The strict comparison keeps the earlier socket on a tie. most starts at begin(), so
			// open must not be empty; the caller comes here only when the cap is reached.
			if (held[(*it)->owner] > held[(*most)->owner])
				most = it;
		}
		return most;
	}
}

COVWebSocketHandlerHelper::COVWebSocketHandlerHelper()
{
}

COVWebSocketHandlerHelper::~COVWebSocketHandlerHelper()
{
}

bool COVWebSocketHandlerHelper::isRequestForSubscription(const Poco::Net::HTTPServerRequest& request)
{
	const Poco::URI uri(request.getURI());
	Options options;
	options.parseOptionsFromQuery(uri.getQuery());
	const std::vector<std::string> segments = pathSegments(uri.getPath());
	return options.alt == "json" && segments.size() >= 3 && segments[0] == "bacnetws" && segments[1] == "cov-http-to-ws-proxy";
}

void COVWebSocketHandlerHelper::createSubscriptionForWebSockets(Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	// Declared outside the try so that it is still alive in the catch: unregister() must clear the
	// registration's raw pointer before the WebSocket is destroyed.
	std::unique_ptr<Poco::Net::WebSocket> socket;
	try
	{
		// The id is the third segment, so isRequestForSubscription() must have accepted the
		// request before this is called.
		const std::vector<std::string> segments = pathSegments(Poco::URI(request.getURI()).getPath());
		unsigned int id = 0;
		// Only the subscription's owner gets a socket for it, and the refusal comes before the upgrade.
		if (!Poco::NumberParser::tryParseUnsigned(segments[2], id, ',')
			|| !COVHandlerHelper::isOwnedBy(id, COVHandlerHelper::ownerOf(request)))
		{
			response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_FORBIDDEN);
			response.setContentLength(0);
			response.send();
			return;
		}
		socket.reset(new Poco::Net::WebSocket(request, response));
		std::cout << "WebSocket connection established." << std::endl;
		socket->setSendTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(SEND_TIMEOUT_MS) * 1000));

		// Without a receive limit, a client that sends half a frame and stops would hold this
		// thread inside receiveFrame(); the timeout throws and ends the connection in the catch
		// below.
		socket->setReceiveTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(SEND_TIMEOUT_MS) * 1000));

		_registration = std::make_shared<WebSocketSubscribtion>();
		_registration->id = id;
		_registration->owner = COVHandlerHelper::ownerOf(request);
		_registration->socket = socket.get();
		{
			std::lock_guard<std::mutex> lock(_mutexWebSockets);
			// The older socket of this id loses its map entry below, but stays in openSockets()
			// and counts towards the cap until its own thread unregisters it.
			const auto same = webSockets.find(id);
			if (same != webSockets.end())
				same->second->ended = true;
			std::deque<Registration>& open = openSockets();
			while (open.size() >= MAX_OPEN_SOCKETS)
			{
				// The displaced registration leaves the queue at once, so the loop can end without
				// waiting for its thread; its map entry is left to that thread's unregister().
				const auto ended = oldestToEnd(open, _registration->owner);
				(*ended)->ended = true;
				open.erase(ended);
			}
			open.push_back(_registration);
			webSockets[id] = _registration;
		}
		const Poco::Timespan interval(static_cast<Poco::Timespan::TimeDiff>(POLL_INTERVAL_MS) * 1000);
		long long heard = ZT::Utility::SteadyTime::milliseconds();
		long long pinged = 0;
		// The flags are read once per round, so a quiet socket reacts to them within about
		// POLL_INTERVAL_MS.
		while (BaseHandlerHelper::staticWebServerRunning && !_registration->ended)
		{
			if (socket->poll(interval, Poco::Net::Socket::SELECT_READ | Poco::Net::Socket::SELECT_ERROR))
			{
				// A ping or a pong says the client is there; anything else (a close, data, an error)
				// ends the socket as it always has.
				char frame[125];
				int flags = 0;
				// Control frames carry at most 125 bytes, so a ping or pong fits the buffer; a
				// larger frame makes receiveFrame() throw and ends the connection through the
				// catch.
				const int received = socket->receiveFrame(frame, sizeof(frame), flags);
				const int operation = flags & Poco::Net::WebSocket::FRAME_OP_BITMASK;
				if (operation != Poco::Net::WebSocket::FRAME_OP_PONG && operation != Poco::Net::WebSocket::FRAME_OP_PING)
					break;
				heard = ZT::Utility::SteadyTime::milliseconds();
				if (operation == Poco::Net::WebSocket::FRAME_OP_PING)
				{
					// sendCOV() may be writing from another thread; the lock keeps the pong, which
					// echoes the ping's payload, out of the middle of that frame.
					std::lock_guard<std::mutex> sending(_registration->sendMutex);
					socket->sendFrame(frame, std::max(0, received), PONG);
				}
				continue;
			}
			const long long now = ZT::Utility::SteadyTime::milliseconds();
			// A client silent from 0 s is pinged soon after 30 s and again soon after 60 s, and is
			// dropped soon after 90 s.
			if (now - heard > SILENCE_LIMIT_MS)
				break;
			if (now - heard > PING_AFTER_SILENCE_MS && now - pinged > PING_AFTER_SILENCE_MS)
			{
				std::lock_guard<std::mutex> sending(_registration->sendMutex);
				socket->sendFrame("", 0, PING);
				pinged = now;
			}
		}
		// Ended for another socket (a newer one of the subscription, or the cap): the client is
		// told so, and may try again later.
		if (_registration->ended)
		{
			std::lock_guard<std::mutex> sending(_registration->sendMutex);
			socket->shutdown(TRY_AGAIN_LATER, "too many open sockets");
		}
		closeConnection(*socket, response);
	}
	catch (const Poco::Exception&)
	{
		unregister();
		std::cout << "WebSocket connection closed." << std::endl;
		// An HTTP answer is possible only while there has been no upgrade and no response has gone
		// out.
		if (!socket && !response.sent())
		{
			response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
			response.setContentLength(0);
			response.send();
		}
	}
}

void COVWebSocketHandlerHelper::unregister()
{
	if (!_registration)
		return;
	{
		std::lock_guard<std::mutex> lock(_mutexWebSockets);
		auto found = webSockets.find(_registration->id);
		// Compared by pointer: if socket B has replaced A for id 42, A's unregister() finds B here
		// and must leave it in place.
		if (found != webSockets.end() && found->second == _registration)
			webSockets.erase(found);
		std::deque<Registration>& open = openSockets();
		for (auto it = open.begin(); it != open.end(); ++it)
		{
			if (*it == _registration)
			{
				open.erase(it);
				break;
			}
		}
	}
	// Waits for a frame under way: the socket is not written once this returns.
	std::lock_guard<std::mutex> sending(_registration->sendMutex);
	// A sendCOV() that copied the registration before it left the map checks this pointer under
	// the same mutex and gives up.
	_registration->socket = nullptr;
}

void COVWebSocketHandlerHelper::closeConnection(Poco::Net::WebSocket&, Poco::Net::HTTPServerResponse&)
{
	try
	{
		unregister();
		_registration.reset();
		std::cout << "WebSocket connection closed." << std::endl;
	}
	catch (const std::exception& e)
	{
		logFailure(e.what(), __LINE__);
	}
}

std::uint32_t COVWebSocketHandlerHelper::parseIdFromJSON(const std::string& document)
{
	using Poco::RemotingNG::JSONRPC::JSONParser;
	using Poco::RemotingNG::JSONRPC::JSValue;
	try
	{
		std::istringstream in(document);
		JSONParser parser(in);
		const JSValue::Ptr root = parser.parse();
		if (root.isNull() || root->isNull() || !root->has("$subscription"))
			return 0;
		const std::vector<std::string> segments = pathSegments(root->get("$subscription")->getText());
		unsigned int id = 0;
		if (segments.size() < 2 || !Poco::NumberParser::tryParseUnsigned(segments[1], id, ','))
			return 0;
		return id;
	}
	catch (...)
	{
		// Malformed JSON ends here too, so the caller sees 0 and no exception; sendCOV() therefore
		// treats 0 as no subscription.
		return 0;
	}
}

void COVWebSocketHandlerHelper::sendCOV(const std::string& document)
{
	const std::uint32_t id = parseIdFromJSON(document);
	if (id == 0)
		return;
	Registration registration;
	{
		std::lock_guard<std::mutex> lock(_mutexWebSockets);
		auto found = webSockets.find(id);
		if (found == webSockets.end())
			return;
		// The copied shared_ptr keeps the registration alive once the map lock is gone, so a slow
		// send does not block the other connections.
		registration = found->second;
	}
	std::lock_guard<std::mutex> sending(registration->sendMutex);
	if (!registration->socket)
		return;
	try
	{
		registration->socket->sendFrame(document.data(), static_cast<int>(document.size()),
			Poco::Net::WebSocket::FRAME_TEXT);
	}
	catch (const Poco::Exception& e)
	{
		// A failed push is logged and the registration stays; the connection's own thread decides
		// when it ends.
		logFailure(e.displayText(), __LINE__);
	}
}

std::size_t COVWebSocketHandlerHelper::registrations()
{
	// Counts map entries, one per id: a socket replaced by a newer one of its id is not included,
	// even while its thread is still closing.
	std::lock_guard<std::mutex> lock(_mutexWebSockets);
	return webSockets.size();
}

} } } // namespace ZT::TovakWeb::BACnetWS
