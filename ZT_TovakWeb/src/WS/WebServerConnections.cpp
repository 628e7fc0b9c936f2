//
// WebServerConnections.cpp
//

#include "ZT_TovakWeb/WS/WebServerConnections.h"

#include <Poco/ErrorHandler.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <openssl/err.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace ZT {
namespace TovakWeb {

namespace
{
	const std::uint64_t KIND_LISTENER = 1;
	const std::uint64_t KIND_CONNECTION = 2;
	const std::uint64_t KIND_WAKE = 3;
	const int ACCEPTS_PER_TURN = 64;
	const int REAPER_PERIOD_MS = 200;

	std::uint64_t tagOf(std::uint64_t kind, int value)
	{
		return (kind << 32) | static_cast<std::uint32_t>(value);
	}

	long long steadyMs()
	{
		return std::chrono::duration_cast<std::chrono::milliseconds>(
			std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	long long millisecondsOf(const Poco::Timespan& span)
	{
		return span.totalMilliseconds();
	}

	/// The server side of one connection, which says whether it holds bytes of a next request.
	class ConnectionSession: public Poco::Net::HTTPServerSession
	{
	public:
		ConnectionSession(const Poco::Net::StreamSocket& socket, Poco::Net::HTTPServerParams::Ptr pParams):
			HTTPServerSession(socket, pParams)
		{
		}

		bool holdsMore(bool secure)
		{
			// Read ahead by the session, or decrypted and kept by TLS: the epoll set cannot see either.
			// What waits in the kernel it sees.
			return buffered() > 0 || (secure && socket().available() > 0);
		}
	};

	bool isDigits(const std::string& text)
	{
		if (text.empty() || text.size() > 18)
			return false;
		for (const char c : text)
		{
			if (c < '0' || c > '9')
				return false;
		}
		return true;
	}

	/// The status that refuses a request whose framing other servers refuse too, or 0.
	int framingRefusal(const Poco::Net::HTTPServerRequest& request)
	{
		const std::string& version = request.getVersion();
		if (version != Poco::Net::HTTPMessage::HTTP_1_1 && version != Poco::Net::HTTPMessage::HTTP_1_0)
			return Poco::Net::HTTPResponse::HTTP_VERSION_NOT_SUPPORTED;
		std::string length;
		int lengths = 0;
		int codings = 0;
		std::string coding;
		for (auto it = request.begin(); it != request.end(); ++it)
		{
			if (Poco::icompare(it->first, Poco::Net::HTTPMessage::CONTENT_LENGTH) == 0)
			{
				const std::string value = Poco::trim(it->second);
				// Two lengths that disagree would let this server and a proxy before it see two
				// different requests.
				if (!isDigits(value) || (lengths > 0 && value != length))
					return Poco::Net::HTTPResponse::HTTP_BAD_REQUEST;
				length = value;
				++lengths;
			}
			else if (Poco::icompare(it->first, Poco::Net::HTTPMessage::TRANSFER_ENCODING) == 0)
			{
				coding = Poco::trim(it->second);
				++codings;
			}
		}
		if (codings > 0)
		{
			if (codings > 1 || Poco::icompare(coding, Poco::Net::HTTPMessage::CHUNKED_TRANSFER_ENCODING) != 0)
				return Poco::Net::HTTPResponse::HTTP_NOT_IMPLEMENTED;
			if (lengths > 0)
				return Poco::Net::HTTPResponse::HTTP_BAD_REQUEST;
		}
		return 0;
	}

	/// The status with its reason as a plain-text body; the connection closes after it.
	void sendRefusal(Poco::Net::HTTPServerResponse& response, Poco::Net::HTTPResponse::HTTPStatus status)
	{
		response.setStatusAndReason(status);
		response.setKeepAlive(false);
		response.setContentType("text/plain");
		const std::string body = response.getReason();
		response.setContentLength(static_cast<std::streamsize>(body.size()));
		response.send() << body << std::flush;
	}

	void sendRefusal(Poco::Net::HTTPServerSession& session, Poco::Net::HTTPResponse::HTTPStatus status)
	{
		Poco::Net::HTTPServerResponseImpl response(session);
		response.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
		sendRefusal(response, status);
	}
}

struct Connection
{
	enum State
	{
		WAITING, ///< in the epoll set, for its next request
		PENDING, ///< ready, waiting for a thread that its address may take
		SERVING  ///< on a request thread
	};

	int fd = -1;
	bool secure = false;
	std::string address;
	std::unique_ptr<ConnectionSession> pSession;
	State state = WAITING;
	long long idleSince = 0;          ///< steady ms; with the server's lock
	bool shut = false;                ///< shut down by the reaper or the stop; with the server's lock
	std::atomic<long long> headDeadline{0}; ///< steady ms while a request head is read, else 0
};

class WebServerConnections::Impl: public Poco::Runnable
{
public:
	Impl(Poco::Net::HTTPRequestHandlerFactory::Ptr pFactory, Poco::ThreadPool& pool, const Limits& limits):
		_pFactory(pFactory),
		_pool(pool),
		_limits(limits),
		_pParams(new Poco::Net::HTTPServerParams),
		_epoll(::epoll_create1(EPOLL_CLOEXEC)),
		_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
	{
		if (_epoll < 0 || _wake < 0)
			throw Poco::SystemException("the web server's connection set cannot be made");
		_pParams->setKeepAlive(true);
		_pParams->setTimeout(limits.receiveTimeout);
		_pParams->setKeepAliveTimeout(limits.idleTimeout);
		epoll_event event{};
		event.events = EPOLLIN;
		event.data.u64 = tagOf(KIND_WAKE, 0);
		::epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
	}

	~Impl()
	{
		stop();
		::close(_wake);
		::close(_epoll);
	}

	void addListener(const Poco::Net::ServerSocket& socket, bool secure)
	{
		Listener& listener = _listeners[secure ? 1 : 0];
		std::lock_guard<std::mutex> lock(listener.mutex);
		listener.socket = socket;
		listener.socket.setBlocking(false);
		listener.secure = secure;
		listener.open = true;
		epoll_event event{};
		event.events = EPOLLIN | EPOLLONESHOT;
		event.data.u64 = tagOf(KIND_LISTENER, secure ? 1 : 0);
		if (::epoll_ctl(_epoll, EPOLL_CTL_ADD, listener.socket.impl()->sockfd(), &event) != 0)
			throw Poco::SystemException("a listener cannot be watched");
	}

	void removeListener(bool secure)
	{
		Listener& listener = _listeners[secure ? 1 : 0];
		std::lock_guard<std::mutex> lock(listener.mutex);
		if (!listener.open)
			return;
		listener.open = false;
		::epoll_ctl(_epoll, EPOLL_CTL_DEL, listener.socket.impl()->sockfd(), nullptr);
		listener.socket.close();
	}

	void start()
	{
		{
			std::lock_guard<std::mutex> lock(_runMutex);
			if (_started)
				return;
			_started = true;
		}
		for (int i = 0; i < _limits.threads; ++i)
		{
			// Counted before it runs: a stop right after the start waits for every thread started.
			{
				std::lock_guard<std::mutex> lock(_runMutex);
				++_running;
			}
			try
			{
				_pool.start(*this, "WebServer");
			}
			catch (const Poco::NoThreadAvailableException&)
			{
				std::lock_guard<std::mutex> lock(_runMutex);
				--_running;
				break;
			}
		}
		_reaper = std::thread([this] { reap(); });
	}

	void stop()
	{
		{
			std::lock_guard<std::mutex> lock(_runMutex);
			if (_stopping)
				return;
			_stopping = true;
		}
		removeListener(false);
		removeListener(true);
		if (!_started)
			return;
		{
			std::lock_guard<std::mutex> lock(_mutex);
			for (auto& entry : _connections)
				shut(*entry.second);
		}
		const std::uint64_t one = 1;
		if (::write(_wake, &one, sizeof(one)) < 0)
		{
			// The event stays readable once written; a failed write leaves the threads to their
			// next wake-up, which the shut connections give them.
		}
		{
			std::unique_lock<std::mutex> lock(_runMutex);
			_runChanged.wait(lock, [this] { return _running == 0; });
		}
		_reaperWake.notify_all();
		if (_reaper.joinable())
			_reaper.join();
		std::unordered_map<int, std::shared_ptr<Connection>> left;
		{
			std::lock_guard<std::mutex> lock(_mutex);
			left.swap(_connections);
			_addresses.clear();
		}
		left.clear();
	}

	int openConnections() const
	{
		std::lock_guard<std::mutex> lock(_mutex);
		return static_cast<int>(_connections.size());
	}

	void run() override
	{
		epoll_event event{};
		while (!_stopping)
		{
			const int ready = ::epoll_wait(_epoll, &event, 1, -1);
			if (ready < 0 && errno == EINTR)
				continue;
			if (ready <= 0)
				break;
			const std::uint64_t kind = event.data.u64 >> 32;
			const int value = static_cast<int>(event.data.u64 & 0xFFFFFFFFu);
			if (kind == KIND_WAKE)
				break;
			if (kind == KIND_LISTENER)
			{
				acceptFrom(value);
				continue;
			}
			std::shared_ptr<Connection> pConnection;
			{
				std::lock_guard<std::mutex> lock(_mutex);
				const auto it = _connections.find(value);
				if (it != _connections.end() && takeTurn(it->second))
					pConnection = it->second;
			}
			if (pConnection)
				serve(pConnection);
		}
		std::lock_guard<std::mutex> lock(_runMutex);
		--_running;
		_runChanged.notify_all();
	}

private:
	struct Listener
	{
		std::mutex mutex;
		Poco::Net::ServerSocket socket;
		bool secure = false;
		bool open = false;
	};

	struct Address
	{
		int connections = 0;
		int serving = 0;
		std::deque<std::shared_ptr<Connection>> pending;
	};

	void acceptFrom(int index)
	{
		Listener& listener = _listeners[index];
		std::shared_ptr<Connection> pFirst;
		{
			std::lock_guard<std::mutex> lock(listener.mutex);
			if (!listener.open)
				return;
			for (int i = 0; i < ACCEPTS_PER_TURN && !_stopping; ++i)
			{
				Poco::Net::SocketAddress client;
				Poco::Net::StreamSocket socket;
				try
				{
					// The listening socket does not block: an empty queue ends the turn.
					socket = listener.socket.acceptConnection(client);
				}
				catch (const Poco::Exception&)
				{
					break;
				}
				std::shared_ptr<Connection> pConnection = admit(socket, client, listener.secure);
				if (!pConnection)
					continue;
				// The first one stays with this thread when it has sent already (a client sends its
				// request right after connecting); the others wait in the epoll set.
				char first = 0;
				if (!pFirst && ::recv(pConnection->fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
					pFirst = pConnection;
				else
					watch(*pConnection, EPOLL_CTL_ADD);
			}
			epoll_event event{};
			event.events = EPOLLIN | EPOLLONESHOT;
			event.data.u64 = tagOf(KIND_LISTENER, index);
			::epoll_ctl(_epoll, EPOLL_CTL_MOD, listener.socket.impl()->sockfd(), &event);
		}
		if (!pFirst)
			return;
		{
			std::lock_guard<std::mutex> lock(_mutex);
			if (!takeTurn(pFirst))
				return;
		}
		serve(pFirst);
	}

	/// The accepted connection as one of the server's, or null when a limit refuses it (it is closed).
	std::shared_ptr<Connection> admit(Poco::Net::StreamSocket& socket, const Poco::Net::SocketAddress& client, bool secure)
	{
		auto pConnection = std::make_shared<Connection>();
		try
		{
			socket.setBlocking(true);
			socket.setNoDelay(true);
			pConnection->fd = socket.impl()->sockfd();
			pConnection->secure = secure;
			pConnection->address = client.host().toString();
			pConnection->pSession.reset(new ConnectionSession(socket, _pParams));
		}
		catch (const Poco::Exception&)
		{
			return nullptr;
		}
		{
			std::lock_guard<std::mutex> lock(_mutex);
			Address& address = _addresses[pConnection->address];
			// Over a limit the connection is closed at once, before a byte of it is read: one address
			// cannot take every descriptor of the process.
			if (static_cast<int>(_connections.size()) >= _limits.connections
				|| address.connections >= _limits.connectionsPerAddress)
			{
				if (address.connections == 0 && address.serving == 0)
					_addresses.erase(pConnection->address);
				return nullptr;
			}
			++address.connections;
			pConnection->state = Connection::WAITING;
			pConnection->idleSince = steadyMs();
			_connections[pConnection->fd] = pConnection;
		}
		return pConnection;
	}

	void watch(Connection& connection, int operation)
	{
		epoll_event event{};
		event.events = EPOLLIN | EPOLLONESHOT;
		event.data.u64 = tagOf(KIND_CONNECTION, connection.fd);
		// A connection served at once after its accept is not in the set yet.
		if (::epoll_ctl(_epoll, operation, connection.fd, &event) != 0
			&& (errno != ENOENT || ::epoll_ctl(_epoll, EPOLL_CTL_ADD, connection.fd, &event) != 0))
		{
			// Not watched, the connection would wait for ever: the reaper ends it after its idle time.
			std::lock_guard<std::mutex> lock(_mutex);
			shut(connection);
		}
	}

	/// With the server's lock: takes a thread's turn for the ready connection when its address may
	/// take one more thread, else queues it for the next thread that the address frees (true only
	/// in the first case). A freed thread serves that queue before it looks for other work.
	bool takeTurn(const std::shared_ptr<Connection>& pConnection)
	{
		Address& address = _addresses[pConnection->address];
		if (address.serving >= _limits.threadsPerAddress)
		{
			pConnection->state = Connection::PENDING;
			address.pending.push_back(pConnection);
			return false;
		}
		++address.serving;
		pConnection->state = Connection::SERVING;
		return true;
	}

	/// Serves the connection whose turn this thread has taken, then, while its address has ready
	/// connections waiting for a thread it may take, those.
	void serve(std::shared_ptr<Connection> pConnection)
	{
		while (pConnection)
		{
			bool keep = serveRequests(*pConnection);
			std::shared_ptr<Connection> pNext;
			{
				std::lock_guard<std::mutex> lock(_mutex);
				const auto found = _addresses.find(pConnection->address);
				Address& address = found->second;
				--address.serving;
				if (keep && !_stopping)
				{
					pConnection->state = Connection::WAITING;
					pConnection->idleSince = steadyMs();
				}
				else
				{
					keep = false;
					_connections.erase(pConnection->fd);
					--address.connections;
				}
				if (!address.pending.empty())
				{
					pNext = address.pending.front();
					address.pending.pop_front();
					++address.serving;
					pNext->state = Connection::SERVING;
				}
				else if (address.connections == 0 && address.serving == 0)
					_addresses.erase(found);
			}
			if (keep)
				watch(*pConnection, EPOLL_CTL_MOD);
			else
				close(*pConnection);
			pConnection = pNext;
		}
	}

	void close(Connection& connection)
	{
		try
		{
			connection.pSession->socket().close();
		}
		catch (...)
		{
		}
		connection.pSession.reset();
	}

	/// Shuts the connection's socket down, which wakes a thread blocked on it and makes it ready in
	/// the epoll set; the thread that serves it then closes it. With the server's lock.
	void shut(Connection& connection)
	{
		if (connection.shut)
			return;
		connection.shut = true;
		::shutdown(connection.fd, SHUT_RDWR);
	}

	/// Answers the requests of a ready connection while its bytes are at hand; true when it stays
	/// open for later requests.
	bool serveRequests(Connection& connection)
	{
		ConnectionSession& session = *connection.pSession;
		// What a handler left on this thread's OpenSSL error queue would be read as an error of the
		// next TLS connection that the thread serves.
		struct ErrorsCleared
		{
			~ErrorsCleared()
			{
				ERR_clear_error();
			}
		} cleared;
		for (;;)
		{
			connection.headDeadline = steadyMs() + millisecondsOf(_limits.headTimeout);
			bool handling = false;
			try
			{
				Poco::Net::HTTPServerResponseImpl response(session);
				Poco::Net::HTTPServerRequestImpl request(response, session, _pParams.get());
				connection.headDeadline = 0;
				response.setDate(Poco::Timestamp());
				if (const int refusal = framingRefusal(request))
				{
					response.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
					sendRefusal(response, static_cast<Poco::Net::HTTPResponse::HTTPStatus>(refusal));
					return false;
				}
				response.setVersion(request.getVersion());
				response.setKeepAlive(request.getKeepAlive());
				if (connection.secure)
					response.set("Strict-Transport-Security", "max-age=31536000");
				handling = true;
				std::unique_ptr<Poco::Net::HTTPRequestHandler> pHandler(_pFactory->createRequestHandler(request));
				if (pHandler)
					pHandler->handleRequest(request, response);
				handling = false;
				if (!response.sent())
				{
					sendRefusal(response, Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
					return false;
				}
				// A WebSocket has taken the connection over and ended it.
				if (Poco::icompare(request.get("Upgrade", ""), "websocket") == 0)
					return false;
				if (!response.getKeepAlive() || !drain(request))
					return false;
				if (!session.holdsMore(connection.secure))
					return true;
			}
			catch (const Poco::Net::NoMessageException&)
			{
				return false;
			}
			catch (const Poco::Net::MessageException&)
			{
				try
				{
					if (!handling)
						sendRefusal(session, Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
				}
				catch (...)
				{
				}
				return false;
			}
			catch (const Poco::Exception& e)
			{
				// The peer's end of the connection (a reset, a time-out, a TLS failure) ends the
				// connection quietly; anything else that a handler let out goes to the process's
				// error handler, as it would from any thread.
				if (handling && !session.networkException() && !isConnectionFailure(e))
					Poco::ErrorHandler::handle(e);
				return false;
			}
			catch (const std::exception& e)
			{
				if (handling)
					Poco::ErrorHandler::handle(e);
				return false;
			}
			catch (...)
			{
				if (handling)
					Poco::ErrorHandler::handle();
				return false;
			}
		}
	}

	static bool isConnectionFailure(const Poco::Exception& e)
	{
		return dynamic_cast<const Poco::IOException*>(&e) != nullptr || dynamic_cast<const Poco::TimeoutException*>(&e) != nullptr;
	}

	/// Reads and drops what the handler left of the request's body, so that it is not taken for
	/// the next request; false (close the connection) when the rest is longer than the limit.
	bool drain(Poco::Net::HTTPServerRequest& request)
	{
		if (!request.hasContentLength() && !request.getChunkedTransferEncoding())
			return true;
		std::istream& in = request.stream();
		char buffer[4096];
		std::streamsize total = 0;
		while (in)
		{
			in.read(buffer, sizeof(buffer));
			total += in.gcount();
			if (total > _limits.drainLimit)
				return false;
		}
		return !in.bad();
	}

	/// Ends the connections that outstay their time: idle ones, and those whose request head takes
	/// too long.
	void reap()
	{
		std::unique_lock<std::mutex> wait(_reaperMutex);
		while (!_stopping)
		{
			_reaperWake.wait_for(wait, std::chrono::milliseconds(REAPER_PERIOD_MS));
			const long long now = steadyMs();
			const long long idle = millisecondsOf(_limits.idleTimeout);
			std::lock_guard<std::mutex> lock(_mutex);
			for (auto& entry : _connections)
			{
				Connection& connection = *entry.second;
				if (connection.shut)
					continue;
				const long long head = connection.headDeadline.load();
				const bool expired = connection.state == Connection::SERVING ? head != 0 && now > head
					: now - connection.idleSince > idle;
				if (expired)
					shut(connection);
			}
		}
	}

	Poco::Net::HTTPRequestHandlerFactory::Ptr _pFactory;
	Poco::ThreadPool& _pool;
	const Limits _limits;
	Poco::Net::HTTPServerParams::Ptr _pParams;
	int _epoll;
	int _wake;
	Listener _listeners[2];

	mutable std::mutex _mutex;
	std::unordered_map<int, std::shared_ptr<Connection>> _connections;
	std::unordered_map<std::string, Address> _addresses;

	std::atomic<bool> _stopping{false};
	std::mutex _runMutex;
	std::condition_variable _runChanged;
	int _running = 0;
	bool _started = false;

	std::mutex _reaperMutex;
	std::condition_variable _reaperWake;
	std::thread _reaper;
};

WebServerConnections::WebServerConnections(Poco::Net::HTTPRequestHandlerFactory::Ptr pFactory, Poco::ThreadPool& pool,
	const Limits& limits):
	_pImpl(new Impl(pFactory, pool, limits))
{
}

WebServerConnections::~WebServerConnections()
{
}

void WebServerConnections::addListener(const Poco::Net::ServerSocket& socket, bool secure)
{
	_pImpl->addListener(socket, secure);
}

void WebServerConnections::removeListener(bool secure)
{
	_pImpl->removeListener(secure);
}

void WebServerConnections::start()
{
	_pImpl->start();
}

void WebServerConnections::stop()
{
	_pImpl->stop();
}

int WebServerConnections::openConnections() const
{
	return _pImpl->openConnections();
}

} } // namespace ZT::TovakWeb
