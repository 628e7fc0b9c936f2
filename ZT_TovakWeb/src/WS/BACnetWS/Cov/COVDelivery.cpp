//
// COVDelivery.cpp
//

#include "WS/BACnetWS/Cov/COVDelivery.h"

#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"
#include "WS/IntervalCount.h"
#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/String.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <iterator>
#include <iostream>
#include <limits>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	const unsigned int DEF_DELIVERY_FAILED = 3058;
	const char* const WEBSOCKET_LANE = "ws:";
	const char* const SUBSCRIPTION_MEMBER = "{\"$subscription\":\"";
	/// What is read of an answer's body before the connection is given up instead of kept.
	const std::streamsize ANSWER_LIMIT = 64 * 1024;

	const long long FAILURES_LOGGED_EVERY_SECONDS = 60;
	const std::size_t MAX_CALLBACKS_LOGGED = 1024;

	/// The callback as logged: scheme, host, port and path, without credentials or query.
	std::string shownCallback(const std::string& callback)
	{
		try
		{
			const Poco::URI uri(callback);
			return uri.getScheme() + "://" + uri.getHost() + ":" + std::to_string(uri.getPort()) + uri.getPath();
		}
		catch (const Poco::Exception&)
		{
			return "a callback that does not parse";
		}
	}

	/// A callback that nobody answers fails at every delivery: one entry per callback and minute,
	/// with the number of failures, so that it cannot fill the log that also holds the lock-outs.
	void logFailure(const std::string& callback, const std::string& text)
	{
		static IntervalCount failures(FAILURES_LOGGED_EVERY_SECONDS, MAX_CALLBACKS_LOGGED);
		const long long count = failures.counted(callback);
		if (count == 0)
			return;
		std::cout << "Something went wrong sending COV to endpoint: " << text << std::endl;
		writeLog(ZT::Utility::Message2(DEF_DELIVERY_FAILED, shownCallback(callback), text, count));
	}

	Poco::Timespan milliseconds(int ms)
	{
		return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms) * 1000);
	}
}

const int COVDelivery::CONNECT_TIMEOUT_MS = 1000;
const int COVDelivery::SEND_TIMEOUT_MS = 1000;
const int COVDelivery::RECEIVE_TIMEOUT_MS = 2000;
const int COVDelivery::SLOW_MS = 500;
const int COVDelivery::BACKOFF_FIRST_MS = 1000;
const int COVDelivery::BACKOFF_MAX_MS = 30000;
const int COVDelivery::IDLE_CLOSE_MS = 30000;
const std::size_t COVDelivery::LANE_LIMIT = 256;
const std::size_t COVDelivery::CALLBACK_THREADS = 4;
const std::size_t COVDelivery::WEBSOCKET_THREADS = 2;
const std::size_t COVDelivery::SLOW_THREADS = 2;
const std::size_t COVDelivery::PROBATION_THREADS = 8;

COVDelivery::Pool::Pool(bool webSocketPool, std::size_t threadCount):
	webSockets(webSocketPool),
	size(threadCount)
{
}

COVDelivery::COVDelivery():
	_callbacks(false, CALLBACK_THREADS),
	_webSockets(true, WEBSOCKET_THREADS)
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

void COVDelivery::postToCallback(const std::string& callback, std::uint32_t subscription, const std::string& document)
{
	enqueue(_callbacks, callback, subscription, document);
}

void COVDelivery::pushToWebSocket(std::uint32_t id, const std::string& document)
{
	enqueue(_webSockets, WEBSOCKET_LANE + std::to_string(id), id, document);
}

void COVDelivery::forget(std::uint32_t subscription)
{
	std::lock_guard<std::mutex> lock(_mutex);
	for (auto& entry : _callbacks.lanes)
	{
		Lane& lane = entry.second;
		lane.documents.erase(std::remove_if(lane.documents.begin(), lane.documents.end(),
			[subscription](const Queued& queued) { return queued.subscription == subscription; }), lane.documents.end());
		lane.dropped.erase(subscription);
	}
	const auto socket = _webSockets.lanes.find(WEBSOCKET_LANE + std::to_string(subscription));
	if (socket != _webSockets.lanes.end())
	{
		socket->second.documents.clear();
		socket->second.dropped.clear();
	}
}

bool COVDelivery::suspect(const Lane& lane)
{
	return lane.slow || !lane.answered;
}

bool COVDelivery::admits(const Pool& pool, const Lane& lane)
{
	if (!suspect(lane))
		return true;
	// The threads kept for lanes known to be fast; the pool grows for new lanes (startThread).
	const std::size_t reserved = pool.size > SLOW_THREADS ? pool.size - SLOW_THREADS : 0;
	if (pool.suspectBusy + reserved >= pool.threads.size())
		return false;
	return !lane.slow || pool.slowBusy < SLOW_THREADS;
}

void COVDelivery::startThread(Pool& pool)
{
	pool.threads.emplace_back([this, &pool] { work(pool); });
}

std::string COVDelivery::withDropped(const std::string& document, std::size_t dropped)
{
	const std::size_t start = std::char_traits<char>::length(SUBSCRIPTION_MEMBER);
	if (dropped == 0 || document.compare(0, start, SUBSCRIPTION_MEMBER) != 0)
		return document;
	const std::size_t end = document.find('"', start);
	if (end == std::string::npos)
		return document;
	std::string marked(document);
	marked.insert(end + 1, ",\"$dropped\":\"" + std::to_string(dropped) + "\"");
	return marked;
}

void COVDelivery::enqueue(Pool& pool, const std::string& key, std::uint32_t subscription, const std::string& document)
{
	// Declared before the lock: connections of idle lanes are closed after it is released.
	std::vector<std::unique_ptr<Poco::Net::HTTPClientSession>> closed;
	std::lock_guard<std::mutex> lock(_mutex);
	if (pool.threads.empty())
	{
		_stopping = false;
		for (std::size_t i = 0; i < pool.size; ++i)
			startThread(pool);
	}
	sweepIdle(pool, closed);
	const Clock::time_point now = Clock::now();
	const auto found = pool.lanes.find(key);
	Lane& lane = found != pool.lanes.end() ? found->second : pool.lanes[key];
	if (found == pool.lanes.end())
	{
		lane.lastUsed = now;
		// A WebSocket push never waits for a peer's answer.
		lane.answered = pool.webSockets;
	}
	if (lane.documents.size() >= LANE_LIMIT)
	{
		if (lane.dropped.empty())
			std::cout << "COV delivery to " << key << " falls behind: the oldest documents are dropped" << std::endl;
		++lane.dropped[lane.documents.front().subscription];
		lane.documents.pop_front();
	}
	lane.documents.push_back(Queued{subscription, document});
	if (!lane.busy && !lane.ready && lane.restUntil <= now)
	{
		lane.ready = true;
		pool.ready.push_back(key);
		pool.wake.notify_one();
	}
	if (!lane.answered)
	{
		// Lanes not yet known hold their threads as slow ones do: the pool grows so that they and the
		// threads kept for the fast lanes all have one.
		std::size_t waiting = pool.suspectBusy;
		for (const std::string& ready : pool.ready)
			waiting += suspect(pool.lanes[ready]) ? 1 : 0;
		const std::size_t reserved = pool.size > SLOW_THREADS ? pool.size - SLOW_THREADS : 0;
		while (waiting + reserved > pool.threads.size() && pool.threads.size() < pool.size + PROBATION_THREADS)
			startThread(pool);
	}
}

void COVDelivery::sweepIdle(Pool& pool, std::vector<std::unique_ptr<Poco::Net::HTTPClientSession>>& closed)
{
	const Clock::time_point now = Clock::now();
	if (now - pool.lastSweep < std::chrono::seconds(1))
		return;
	pool.lastSweep = now;
	for (auto it = pool.lanes.begin(); it != pool.lanes.end();)
	{
		const Lane& lane = it->second;
		if (!lane.busy && !lane.ready && lane.documents.empty() && lane.restUntil <= now
			&& now - lane.lastUsed > std::chrono::milliseconds(IDLE_CLOSE_MS))
		{
			if (it->second.session)
				closed.push_back(std::move(it->second.session));
			it = pool.lanes.erase(it);
		}
		else
			++it;
	}
}

bool COVDelivery::takeReady(Pool& pool, std::string& key, Clock::time_point& wakeAt)
{
	const Clock::time_point now = Clock::now();
	wakeAt = Clock::time_point::max();
	for (auto& entry : pool.lanes)
	{
		Lane& lane = entry.second;
		if (lane.busy || lane.ready || lane.documents.empty())
			continue;
		if (lane.restUntil <= now)
		{
			lane.ready = true;
			pool.ready.push_back(entry.first);
		}
		else
			wakeAt = std::min(wakeAt, lane.restUntil);
	}
	for (auto it = pool.ready.begin(); it != pool.ready.end(); ++it)
	{
		Lane& lane = pool.lanes[*it];
		if (!admits(pool, lane))
			continue;
		key = *it;
		pool.ready.erase(it);
		lane.ready = false;
		return true;
	}
	return false;
}

void COVDelivery::work(Pool& pool)
{
	std::unique_lock<std::mutex> lock(_mutex);
	while (!_stopping)
	{
		std::string key;
		Clock::time_point wakeAt;
		if (!takeReady(pool, key, wakeAt))
		{
			if (wakeAt == Clock::time_point::max())
				pool.wake.wait(lock);
			else
				pool.wake.wait_until(lock, wakeAt);
			continue;
		}
		Lane& lane = pool.lanes[key];
		if (lane.documents.empty())
			continue;
		lane.busy = true;
		const bool slow = lane.slow;
		const bool doubtful = suspect(lane);
		if (slow)
			++pool.slowBusy;
		if (doubtful)
			++pool.suspectBusy;
		const Queued queued = std::move(lane.documents.front());
		lane.documents.pop_front();
		std::size_t dropped = 0;
		const auto counted = lane.dropped.find(queued.subscription);
		if (counted != lane.dropped.end())
		{
			dropped = counted->second;
			lane.dropped.erase(counted);
		}
		const std::string document = withDropped(queued.document, dropped);
		std::unique_ptr<Poco::Net::HTTPClientSession> session = std::move(lane.session);
		lock.unlock();
		const Clock::time_point started = Clock::now();
		bool delivered = true;
		if (pool.webSockets)
			COVWebSocketHandlerHelper::sendCOV(document);
		else
			delivered = post(key, document, session);
		const Clock::duration took = Clock::now() - started;
		lock.lock();
		if (slow)
			--pool.slowBusy;
		if (doubtful)
			--pool.suspectBusy;
		finish(pool, key, delivered, took, std::move(session));
	}
	// The thread's OpenSSL state (error queue, random generators) of its HTTPS posts.
	lock.unlock();
	OPENSSL_thread_stop();
}

void COVDelivery::finish(Pool& pool, const std::string& key, bool delivered, Clock::duration took,
	std::unique_ptr<Poco::Net::HTTPClientSession> session)
{
	Lane& lane = pool.lanes[key];
	const Clock::time_point now = Clock::now();
	lane.busy = false;
	lane.answered = true;
	lane.lastUsed = now;
	lane.session = std::move(session);
	if (delivered)
	{
		lane.failures = 0;
		lane.slow = took > std::chrono::milliseconds(SLOW_MS);
	}
	else
	{
		const unsigned doublings = std::min(lane.failures, 5u);
		++lane.failures;
		lane.slow = true;
		lane.restUntil = now + std::min(std::chrono::milliseconds(BACKOFF_MAX_MS),
			std::chrono::milliseconds(BACKOFF_FIRST_MS) * (1 << doublings));
	}
	// Every waiting thread looks again: a slow place is free, or a lane rests until a time that it must wake for.
	pool.wake.notify_all();
}

void COVDelivery::stop()
{
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_stopping = true;
		for (Pool* pool : {&_callbacks, &_webSockets})
		{
			std::move(pool->threads.begin(), pool->threads.end(), std::back_inserter(threads));
			pool->threads.clear();
			pool->wake.notify_all();
		}
	}
	for (std::thread& thread: threads)
		thread.join();
	// The lanes' kept connections are closed after the lock is released.
	std::map<std::string, Lane> callbackLanes;
	std::map<std::string, Lane> webSocketLanes;
	std::lock_guard<std::mutex> lock(_mutex);
	_callbacks.lanes.swap(callbackLanes);
	_webSockets.lanes.swap(webSocketLanes);
	for (Pool* pool : {&_callbacks, &_webSockets})
	{
		pool->ready.clear();
		pool->slowBusy = 0;
		pool->suspectBusy = 0;
	}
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

bool COVDelivery::post(const std::string& callback, const std::string& document,
	std::unique_ptr<Poco::Net::HTTPClientSession>& session)
{
	// A document that could not be built carries nothing a receiver could use.
	if (document.empty())
	{
		logFailure(callback, "no document could be built");
		return true;
	}
	try
	{
		const Poco::URI uri(callback);
		if (!session)
		{
			if (Poco::toLower(uri.getScheme()) == "https")
				session.reset(new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort()));
			else
				session.reset(new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort()));
			session->setTimeout(milliseconds(CONNECT_TIMEOUT_MS), milliseconds(SEND_TIMEOUT_MS),
				milliseconds(RECEIVE_TIMEOUT_MS));
			session->setKeepAlive(true);
		}
		const std::string target = requestTarget(callback);
		// A kept connection that the peer has closed in the meantime fails before any answer: the document
		// goes once more, on a new connection.
		for (bool kept = session->connected();; kept = false)
		{
			try
			{
				Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, target, Poco::Net::HTTPMessage::HTTP_1_1);
				request.setKeepAlive(true);
				request.setContentType("application/json");
				request.setContentLength(static_cast<std::streamsize>(document.size()));
				session->sendRequest(request) << document;
				Poco::Net::HTTPResponse response;
				std::istream& answer = session->receiveResponse(response);
				answer.ignore(ANSWER_LIMIT);
				if (!answer.eof())
					session->reset();
				return true;
			}
			catch (const Poco::Net::NetException&)
			{
				// A closed connection (no answer, reset, TLS closed); a time-out is no NetException and is
				// not tried again.
				if (!kept)
					throw;
			}
			session->reset();
		}
	}
	catch (const Poco::Exception& e)
	{
		logFailure(callback, e.displayText());
	}
	catch (const std::exception& e)
	{
		logFailure(callback, e.what());
	}
	session.reset();
	return false;
}

} } } // namespace ZT::TovakWeb::BACnetWS
