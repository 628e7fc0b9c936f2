//
// COVDelivery.h
//
// Delivery of COV callback documents on threads of their own, one lane per destination.
//
#ifndef ZT_TovakWeb_COVDelivery_INCLUDED
#define ZT_TovakWeb_COVDelivery_INCLUDED

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class COVDelivery
	/// Takes the callback documents that the web server's thread builds and delivers them on a few
	/// threads of its own: an HTTP(S) POST to a callback URL, or the push to a WebSocket. Documents
	/// of one destination (a lane) go out one after the other in their order; different lanes go
	/// out side by side, so a slow or unreachable receiver delays only its own documents. Every
	/// connection is bounded by CONNECT_TIMEOUT_MS, SEND_TIMEOUT_MS and RECEIVE_TIMEOUT_MS, and a
	/// lane holds at most LANE_LIMIT documents: when it is full the oldest is dropped.
{
public:
	static const int CONNECT_TIMEOUT_MS;
	static const int SEND_TIMEOUT_MS;
	static const int RECEIVE_TIMEOUT_MS;
	static const std::size_t LANE_LIMIT;
	static const std::size_t THREADS;

	static COVDelivery& instance();

	void postToCallback(const std::string& callback, const std::string& document);
		/// Queues a POST of document to the callback URL; never waits.
	void pushToWebSocket(std::uint32_t id, const std::string& document);
		/// Queues a push of document to the WebSocket of subscription id; never waits.
	void stop();
		/// Ends the threads after the deliveries under way; queued documents are dropped. Posting
		/// starts them again.

	static void postNow(const std::string& callback, const std::string& document);
		/// One POST on the calling thread, failures logged (definition 3041).

	~COVDelivery();

private:
	COVDelivery();
	struct Lane
	{
		std::deque<std::string> documents;
		bool busy = false;
		bool ready = false;
	};
	void enqueue(const std::string& key, const std::string& document);
	void work();
	void deliver(const std::string& key, const std::string& document);

	std::mutex _mutex;
	std::condition_variable _wake;
	std::map<std::string, Lane> _lanes;
	std::deque<std::string> _ready;
	std::vector<std::thread> _threads;
	bool _stopping = false;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_COVDelivery_INCLUDED
