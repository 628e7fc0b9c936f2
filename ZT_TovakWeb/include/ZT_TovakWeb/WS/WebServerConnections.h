//
// WebServerConnections.h
//
// The connections of the web server's listeners and the request threads that serve them.
//

#ifndef ZT_TovakWeb_WebServerConnections_INCLUDED
#define ZT_TovakWeb_WebServerConnections_INCLUDED

#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>
#include <Poco/Timespan.h>

#include <memory>

namespace ZT {
namespace TovakWeb {

class WebServerConnections
	/// Accepts the connections of the plain and the secure listener and serves their requests on
	/// the threads of one pool, event-driven: a connection holds a thread only while one of its
	/// requests is read and answered. Between requests, and before its first byte, it waits in
	/// an epoll set that the pool's threads wait on in turn, so idle keep-alive connections (the
	/// tabs of a dashboard, a proxy) cost no thread, and the listeners' queues never overflow
	/// while threads are busy.
	///
	/// A hostile or broken peer is bounded: a request head must arrive whole within headTimeout
	/// from its first byte, a TLS handshake within headTimeout from the accept, a connection may
	/// wait idle for idleTimeout before its first request and between requests, one client address may hold at most
	/// connectionsPerAddress connections and at most threadsPerAddress of the threads at once
	/// (its further ready connections wait their turn), so that the rest of the pool stays free
	/// for every other address.
	///
	/// One thread accepts, and does nothing else: whatever the request threads are busy with, the
	/// listeners' queues are emptied as fast as a crowd fills them, and a newcomer finds its place.
	/// A secure connection's handshake is taken on in turns as its peer's octets arrive, each turn
	/// without waiting for more: a handshake left half done holds no thread, only its connection.
	/// A connection that has completed its handshake and has not begun a request waits idle, as one
	/// between requests does.
	///
	/// Several addresses together are bounded too. A connection waits on its peer from its accept
	/// until its TLS handshake is complete (a plain one until its first request), from the first
	/// octet of each request until its answer begins (still in its head or its body), and while its
	/// answer cannot be written on because the peer does not take it. Connections that wait on their peers may hold at most unfinishedThreads
	/// threads; when one more would, one that has waited longer than unfinishedGrace is closed,
	/// taken from the address that holds most of these threads. When a newcomer finds every
	/// connection taken, one that waits on its peer, else one that waits idle, makes room for it:
	/// the oldest of the address that holds most connections (within the grace too when that
	/// address holds more than the newcomer's), else the one that has waited longest beyond the
	/// grace, and for a newcomer whose address holds none the one that has waited longest whatever
	/// its age. One idle between requests leaves at once, without waiting for a thread to close it.
	/// Idle keep-alive connections and connections opened again the moment they are closed thus
	/// cannot keep a newcomer out, however many addresses they come from.
	/// A body is read and an answer sent at minimumRate octets a second at least: a turn may wait
	/// on its peer for transferAllowance plus one second for every minimumRate octets that the
	/// peer sent or took. A turn answers at most requestsPerTurn requests; a connection with more
	/// at hand then queues behind the others that are ready.
	///
	/// Each request head is read whole and checked before it is parsed: a request line of other
	/// than method, target and version, a header name with any octet but a token's before its
	/// colon, a line without a colon, a folded line, a lone carriage return or a control in a
	/// value is answered 400, as is a length that is no number.
	///
	/// Each request is framed as HTTP/1.1 asks: a version other than 1.0 and 1.1 is answered 505,
	/// conflicting lengths and unknown transfer codings 400 and 501, and a body that the handler
	/// left unread is read and dropped (or the connection closed when it is large) before the next
	/// request is parsed. Answers over the secure listener carry Strict-Transport-Security.
{
public:
	struct Limits
	{
		int threads = 30;
			/// Request threads taken from the pool.
		int threadsPerAddress = 20;
			/// Threads that the connections of one client address may hold at once.
		int connections = 1024;
			/// Open connections of both listeners together.
		int connectionsPerAddress = 512;
			/// Open connections of one client address.
		Poco::Timespan headTimeout = Poco::Timespan(10, 0);
			/// From the first byte of a request to the end of its head, and from the accept to the end
			/// of a TLS handshake.
		Poco::Timespan idleTimeout = Poco::Timespan(10, 0);
			/// A connection without a request in progress: before its first byte and between requests.
		Poco::Timespan receiveTimeout = Poco::Timespan(10, 0);
			/// Silence while a request body is read or an answer is sent.
		int drainLimit = 64 * 1024;
			/// Octets of an unread request body read and dropped to keep the connection; a longer
			/// rest closes it.
		int unfinishedThreads = 20;
			/// Threads that connections waiting on their peers, of every address together, may hold.
		Poco::Timespan unfinishedGrace = Poco::Timespan(2, 0);
			/// A connection that has waited on its peer for less is not closed to make room: the
			/// requests of a burst arrive within it.
		Poco::Timespan transferAllowance = Poco::Timespan(10, 0);
			/// Time a turn may wait on its peer before minimumRate counts.
		int minimumRate = 500;
			/// Octets a second that a turn moves at least while it waits on its peer, beyond the allowance.
		int requestsPerTurn = 100;
			/// Requests answered in one turn of a connection before it lets the other ready ones go first.
	};

	WebServerConnections(Poco::Net::HTTPRequestHandlerFactory::Ptr pFactory, Poco::ThreadPool& pool, const Limits& limits);
		/// Nothing runs until start().

	~WebServerConnections();
		/// Stops, if still running.

	void addListener(const Poco::Net::ServerSocket& socket, bool secure);
		/// Serves the connections of a bound and listening socket (a SecureServerSocket when secure)
		/// from now on. At most two listeners.

	void removeListener(bool secure);
		/// Stops accepting on the listener and closes it; its open connections are served on.

	void start();
		/// Starts the request threads on the pool.

	void stop();
		/// Closes the listeners and every connection, and returns once every request thread has
		/// left (a request in progress is answered first).

	int openConnections() const;
		/// Connections open now.

	static int descriptorsBesideTheLimit();
		/// Descriptors that the connections may hold beyond Limits::connections: those closed and not
		/// yet let go of, and the one kept to refuse a newcomer when no other is left.

private:
	class Impl;
	std::unique_ptr<Impl> _pImpl;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebServerConnections_INCLUDED
