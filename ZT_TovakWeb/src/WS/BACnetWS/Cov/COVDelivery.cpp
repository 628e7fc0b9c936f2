//
// COVDelivery.cpp
//

#include "WS/BACnetWS/Cov/COVDelivery.h"

#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"
#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/String.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <openssl/crypto.h>

#include <iostream>
#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	const unsigned int DEF_REQUEST_FAILED = 3041;
	const char* const SOURCE = "src/WS/BACnetWS/COVHandlerHelper";
	const char* const WEBSOCKET_LANE = "ws:";

	void logFailure(const std::string& text, int line)
	{
		std::cout << "Something went wrong sending COV to endpoint: " << text << std::endl;
		writeLog(ZT::Utility::Message2(DEF_REQUEST_FAILED, text, std::string(SOURCE), std::to_string(line)));
	}

	Poco::Timespan milliseconds(int ms)
	{
		return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms) * 1000);
	}
}

const int COVDelivery::CONNECT_TIMEOUT_MS = 2000;
const int COVDelivery::SEND_TIMEOUT_MS = 2000;
const int COVDelivery::RECEIVE_TIMEOUT_MS = 3000;
const std::size_t COVDelivery::LANE_LIMIT = 256;
const std::size_t COVDelivery::THREADS = 4;

COVDelivery::COVDelivery()
{
}

COVDelivery::~COVDelivery()
{
	stop();
}

COVDelivery& COVDelivery::instance()
{
	static COVDelivery delivery;
	return delivery;
}

void COVDelivery::postToCallback(const std::string& callback, const std::string& document)
{
	enqueue(callback, document);
}

void COVDelivery::pushToWebSocket(std::uint32_t id, const std::string& document)
{
	enqueue(WEBSOCKET_LANE + std::to_string(id), document);
}

void COVDelivery::enqueue(const std::string& key, const std::string& document)
{
	std::lock_guard<std::mutex> lock(_mutex);
	if (_threads.empty())
	{
		_stopping = false;
		for (std::size_t i = 0; i < THREADS; ++i)
			_threads.emplace_back([this] { work(); });
	}
	Lane& lane = _lanes[key];
	if (lane.documents.size() >= LANE_LIMIT)
	{
		lane.documents.pop_front();
		std::cout << "COV delivery to " << key << " falls behind: the oldest document was dropped" << std::endl;
	}
	lane.documents.push_back(document);
	if (!lane.busy && !lane.ready)
	{
		lane.ready = true;
		_ready.push_back(key);
		_wake.notify_one();
	}
}

void COVDelivery::work()
{
	std::unique_lock<std::mutex> lock(_mutex);
	for (;;)
	{
		_wake.wait(lock, [this] { return _stopping || !_ready.empty(); });
		if (_stopping)
		{
			// The thread's OpenSSL state (error queue, random generators) of its HTTPS posts.
			lock.unlock();
			OPENSSL_thread_stop();
			return;
		}
		const std::string key = _ready.front();
		_ready.pop_front();
		Lane& lane = _lanes[key];
		lane.ready = false;
		if (lane.documents.empty())
		{
			_lanes.erase(key);
			continue;
		}
		lane.busy = true;
		const std::string document = std::move(lane.documents.front());
		lane.documents.pop_front();
		lock.unlock();
		deliver(key, document);
		lock.lock();
		Lane& after = _lanes[key];
		after.busy = false;
		if (after.documents.empty())
			_lanes.erase(key);
		else if (!after.ready)
		{
			after.ready = true;
			_ready.push_back(key);
			_wake.notify_one();
		}
	}
}

void COVDelivery::stop()
{
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_stopping = true;
		threads.swap(_threads);
		_wake.notify_all();
	}
	for (std::thread& thread: threads)
		thread.join();
	std::lock_guard<std::mutex> lock(_mutex);
	_lanes.clear();
	_ready.clear();
}

void COVDelivery::deliver(const std::string& key, const std::string& document)
{
	if (key.compare(0, 3, WEBSOCKET_LANE) == 0)
		COVWebSocketHandlerHelper::sendCOV(document);
	else
		postNow(key, document);
}

namespace
{
	/// The request target of a callback: its path and query as the callback writes them, escapes left escaped
	/// (decoded, "%0d%0a" would end the request line), without the fragment; a blank or a control character,
	/// which a subscription never holds, goes out percent-encoded all the same.
	std::string requestTarget(const std::string& callback)
	{
		const std::size_t authority = callback.find("//");
		std::size_t start = authority == std::string::npos ? std::string::npos : callback.find_first_of("/?#", authority + 2);
		const std::size_t end = callback.find('#', start == std::string::npos ? callback.size() : start);
		std::string target = start == std::string::npos ? std::string() : callback.substr(start, end - start);
		if (target.empty() || target[0] != '/')
			target.insert(0, "/");
		std::string encoded;
		for (const char c : target)
		{
			const unsigned char byte = static_cast<unsigned char>(c);
			if (byte <= 0x20 || byte == 0x7F)
			{
				static const char HEX[] = "0123456789ABCDEF";
				encoded += '%';
				encoded += HEX[byte >> 4];
				encoded += HEX[byte & 0x0F];
			}
			else
				encoded += c;
		}
		return encoded;
	}
}

void COVDelivery::postNow(const std::string& callback, const std::string& document)
{
	// A document that could not be built carries nothing a receiver could use.
	if (document.empty())
	{
		logFailure("no document could be built for " + callback, __LINE__);
		return;
	}
	try
	{
		const Poco::URI uri(callback);
		std::unique_ptr<Poco::Net::HTTPClientSession> session;
		if (Poco::toLower(uri.getScheme()) == "https")
			session.reset(new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort()));
		else
			session.reset(new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort()));
		session->setTimeout(milliseconds(CONNECT_TIMEOUT_MS), milliseconds(SEND_TIMEOUT_MS),
			milliseconds(RECEIVE_TIMEOUT_MS));
		const std::string target = requestTarget(callback);
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, target, Poco::Net::HTTPMessage::HTTP_1_1);
		request.setKeepAlive(false);
		request.setContentType("application/json");
		request.setContentLength(static_cast<std::streamsize>(document.size()));
		session->sendRequest(request) << document;
		Poco::Net::HTTPResponse response;
		session->receiveResponse(response);
	}
	catch (const Poco::Exception& e)
	{
		logFailure(e.displayText(), __LINE__);
	}
	catch (const std::exception& e)
	{
		logFailure(e.what(), __LINE__);
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS
