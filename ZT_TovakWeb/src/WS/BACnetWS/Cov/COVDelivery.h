//
// COVDelivery.h
//
// Delivery of COV callback documents on threads of their own, one lane per destination.
//
#ifndef ZT_TovakWeb_COVDelivery_INCLUDED
#define ZT_TovakWeb_COVDelivery_INCLUDED

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Poco {
namespace Net {
class HTTPClientSession;
} }

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class COVDelivery
	/// Takes the callback documents that the web server's thread builds and delivers them on threads
	/// of its own: an HTTP(S) POST to a callback URL, or the push to a WebSocket. Documents of one
	/// destination (a lane) go out one after the other in their order; different lanes go out side
	/// by side. Callbacks and WebSockets have threads of their own (two pools), so no callback holds
	/// up a WebSocket.
	///
	/// A callback lane keeps its connection open between documents (HTTP/1.1 keep-alive) and opens
	/// a new one when the peer has closed it. Every connection is bounded by CONNECT_TIMEOUT_MS,
	/// SEND_TIMEOUT_MS and RECEIVE_TIMEOUT_MS. A lane whose delivery failed rests before its next
	/// try (BACKOFF_FIRST_MS, doubled after each failure up to BACKOFF_MAX_MS); a lane that failed or
	/// took longer than SLOW_MS is slow, and slow lanes together hold at most SLOW_THREADS of a
	/// pool's threads. A callback lane that has not answered yet counts as slow from its first post
	/// on: lanes that are slow or not yet known leave CALLBACK_THREADS - SLOW_THREADS threads to the
	/// fast ones, and for new lanes the pool grows by up to PROBATION_THREADS threads, so a new
	/// callback that never answers stalls neither a fast one nor another new one.
	///
	/// A lane holds at most LANE_LIMIT documents: when it is full the oldest is dropped, and the next
	/// document of the same subscription that goes out on the lane tells how many of its documents
	/// were dropped before it in the member "$dropped" (after "$subscription"). A subscription that
	/// ends takes its documents that wait (and its count) with it.
{
public:
	static const int CONNECT_TIMEOUT_MS;
	static const int SEND_TIMEOUT_MS;
	static const int RECEIVE_TIMEOUT_MS;
	static const int SLOW_MS;
	static const int BACKOFF_FIRST_MS;
	static const int BACKOFF_MAX_MS;
	static const int IDLE_CLOSE_MS;
	static const std::size_t LANE_LIMIT;
	static const std::size_t CALLBACK_THREADS;
	static const std::size_t WEBSOCKET_THREADS;
	static const std::size_t SLOW_THREADS;
	static const std::size_t PROBATION_THREADS;

	static COVDelivery& instance();

	void postToCallback(const std::string& callback, std::uint32_t subscription, const std::string& document);
		/// Queues a POST of document of the subscription to the callback URL; never waits.
	void pushToWebSocket(std::uint32_t id, const std::string& document);
		/// Queues a push of document to the WebSocket of subscription id; never waits.
	void forget(std::uint32_t subscription);
		/// Drops the documents of the subscription that wait in any lane; a delivery under way ends.
	void stop();
		/// Ends the threads after the deliveries under way; queued documents are dropped and kept
		/// connections closed. Posting starts them again.

	static std::string withDropped(const std::string& document, std::size_t dropped);
		/// The document with the member "$dropped" (the count as text) after its "$subscription";
		/// the document as it is when dropped is 0 or it has no "$subscription".

	~COVDelivery();

private:
	using Clock = std::chrono::steady_clock;

	struct Queued
	{
		std::uint32_t subscription;
		std::string document;
	};

	struct Lane
	{
		std::deque<Queued> documents;
		std::map<std::uint32_t, std::size_t> dropped;
		bool busy = false;
		bool ready = false;
		bool slow = false;
		bool answered = false;
		unsigned failures = 0;
		Clock::time_point restUntil;
		Clock::time_point lastUsed;
		std::unique_ptr<Poco::Net::HTTPClientSession> session;
	};

	struct Pool
	{
		Pool(bool webSockets, std::size_t threads);
		const bool webSockets;
		const std::size_t size;
		std::map<std::string, Lane> lanes;
		std::deque<std::string> ready;
		std::condition_variable wake;
		std::vector<std::thread> threads;
		std::size_t slowBusy = 0;
		std::size_t suspectBusy = 0;
		Clock::time_point lastSweep;
	};

	COVDelivery();
	void enqueue(Pool& pool, const std::string& key, std::uint32_t subscription, const std::string& document);
	void startThread(Pool& pool);
	static bool suspect(const Lane& lane);
	static bool admits(const Pool& pool, const Lane& lane);
	void work(Pool& pool);
	bool takeReady(Pool& pool, std::string& key, Clock::time_point& wakeAt);
	void finish(Pool& pool, const std::string& key, bool delivered, Clock::duration took,
		std::unique_ptr<Poco::Net::HTTPClientSession> session);
	void schedule(Pool& pool, const std::string& key, Lane& lane);
	void sweepIdle(Pool& pool, std::vector<std::unique_ptr<Poco::Net::HTTPClientSession>>& closed);
	static bool post(const std::string& callback, const std::string& document,
		std::unique_ptr<Poco::Net::HTTPClientSession>& session);

	std::mutex _mutex;
	Pool _callbacks;
	Pool _webSockets;
	bool _stopping = false;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_COVDelivery_INCLUDED
