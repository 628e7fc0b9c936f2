//
// WebServerConnections.cpp
//

#include "ZT_TovakWeb/WS/WebServerConnections.h"

#include "WS/ChunkedBody.h"
#include "WS/WebLog.h"

#include "ZT_Utility/SteadyTime.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/ErrorHandler.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <openssl/err.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace TovakWeb {

namespace
{
	const std::uint64_t KIND_CONNECTION = 2;
	const std::uint64_t KIND_WAKE = 3;
	const std::uint64_t KIND_READY = 4;
	/// Connections accepted from one listener before the other gets its turn.
	const int ACCEPTS_PER_TURN = 256;
	/// How long the accepting thread waits at most before it looks at the listeners again.
	const int ACCEPT_POLL_MS = 200;
	/// After an accept failed for want of memory: the pause before the next.
	const int ACCEPT_BACK_OFF_MS = 10;
	/// Entries of each kind of closed or refused connection: the first at once, then at most one a minute
	/// with the number since the last.
	const long long CROWD_LOGGED_EVERY_MS = 60 * 1000;
	const unsigned int DEF_CONNECTIONS_CLOSED_FOR_NEWCOMERS = 3063;
	const unsigned int DEF_CONNECTIONS_REFUSED = 3064;
	/// Connections closed but not yet let go of that may stand beside the limit of open ones.
	const int CLOSING_BESIDE_THE_LIMIT = 64;
	/// The largest piece of an answer handed to the socket at once: the time a piece waits on its
	/// peer is measured against the octets that the peer took before it.
	const std::streamsize WRITE_PIECE = 16 * 1024;
	/// Below the least send buffer that Linux gives a TCP socket (SOCK_MIN_SNDBUF: twice 2048 octets and
	/// the overhead of a buffer; SO_SNDBUF reports the doubled value, never less).
	const std::streamsize LEAST_SEND_BUFFER = 4096;
	/// The longest request head read: a longer one is refused.
	const std::size_t MAX_HEAD = 64 * 1024;

	/// A token character of a method or header name.
	bool isTokenChar(unsigned char c)
	{
		static const std::string others = "!#$%&'*+-.^_`|~";
		return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
			|| (c != 0 && others.find(static_cast<char>(c)) != std::string::npos);
	}

	bool isToken(const std::string& text)
	{
		if (text.empty())
			return false;
		for (const char c : text)
		{
			if (!isTokenChar(static_cast<unsigned char>(c)))
				return false;
		}
		return true;
	}

	/// Octets that a field value or a request target may hold: no control but a tab in a value.
	bool isFieldText(const std::string& text, bool tab)
	{
		for (const char c : text)
		{
			const unsigned char octet = static_cast<unsigned char>(c);
			if ((octet < 0x20 && !(tab && octet == '\t')) || octet == 0x7F)
				return false;
		}
		return true;
	}

	/// Refuses (MessageException) a header or trailer line that is no token, a colon and a value.
	void checkFieldLine(const std::string& line)
	{
		const std::size_t colon = line.find(':');
		if (colon == std::string::npos || !isToken(line.substr(0, colon)) || !isFieldText(line.substr(colon + 1), true))
			throw Poco::Net::MessageException("malformed header line");
	}

	/// Refuses (MessageException) a request head that servers and proxies could read in two ways:
	/// a request line with more or less than method, target and version, a header name with a
	/// blank or any other octet than a token's before its colon, a line without a colon, a line
	/// folded onto the one before, a carriage return that ends no line, a control in a value.
	void checkHead(const std::string& head)
	{
		std::size_t at = 0;
		bool first = true;
		while (at < head.size())
		{
			const std::size_t end = head.find('\n', at);
			std::string line = head.substr(at, end - at);
			at = end + 1;
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			if (line.find('\r') != std::string::npos)
				throw Poco::Net::MessageException("a carriage return within a line of the request head");
			if (line.empty())
				break;
			if (first)
			{
				first = false;
				const std::size_t space = line.find(' ');
				const std::size_t second = space == std::string::npos ? space : line.find(' ', space + 1);
				if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos
					|| !isToken(line.substr(0, space)))
					throw Poco::Net::MessageException("malformed request line");
				const std::string target = line.substr(space + 1, second - space - 1);
				const std::string version = line.substr(second + 1);
				if (target.empty() || !isFieldText(target, false) || version.size() != 8 || version.compare(0, 5, "HTTP/") != 0
					|| version[5] < '0' || version[5] > '9' || version[6] != '.' || version[7] < '0' || version[7] > '9')
					throw Poco::Net::MessageException("malformed request line");
				continue;
			}
			if (line[0] == ' ' || line[0] == '\t')
				throw Poco::Net::MessageException("a folded header line");
			checkFieldLine(line);
		}
	}

	/// The address as the rules of one address take it: an IPv4 client that a listener on the IPv6 wildcard
	/// accepted (an IPv4-mapped address) is the IPv4 address it is, its loopback the machine's own.
	Poco::Net::SocketAddress unmapped(const Poco::Net::SocketAddress& address)
	{
		const Poco::Net::IPAddress host = address.host();
		if (host.family() != Poco::Net::IPAddress::IPv6 || !host.isIPv4Mapped())
			return address;
		const unsigned char* octets = static_cast<const unsigned char*>(host.addr());
		return Poco::Net::SocketAddress(Poco::Net::IPAddress(octets + 12, 4), address.port());
	}

	/// A socket that gives a request head read and checked already to the session that parses it,
	/// then what followed it, and tells the connection's addresses.
	class ReplayedHead: public Poco::Net::StreamSocketImpl
	{
	public:
		ReplayedHead(const Poco::Net::StreamSocket& connection, const Poco::Net::SocketAddress& local,
			const Poco::Net::SocketAddress& peer, std::string octets):
			_connection(connection),
			_local(local),
			_peer(peer),
			_octets(std::move(octets))
		{
		}

		using Poco::Net::StreamSocketImpl::receiveBytes;

		int receiveBytes(void* buffer, int length, int) override
		{
			// The remainder first and then whole pieces: the session reads each piece before it asks for
			// the next, and the head ends in the last one, with what followed it (less than one piece).
			const std::size_t left = _octets.size() - _at;
			if (left == 0 || length <= 0)
				return 0;
			const std::size_t size = static_cast<std::size_t>(length);
			const std::size_t piece = left % size == 0 ? size : left % size;
			std::memcpy(buffer, _octets.data() + _at, piece);
			_at += piece;
			return static_cast<int>(piece);
		}

		bool left() const
		{
			return _at < _octets.size();
		}

		Poco::Net::SocketAddress address() override
		{
			return _local;
		}

		Poco::Net::SocketAddress peerAddress() override
		{
			return _peer;
		}

		bool secure() const override
		{
			return _connection.secure();
		}

	private:
		Poco::Net::StreamSocket _connection;
		Poco::Net::SocketAddress _local;
		Poco::Net::SocketAddress _peer;
		std::string _octets;
		std::size_t _at = 0;
	};
	const int REAPER_PERIOD_MS = 200;

	std::uint64_t tagOf(std::uint64_t kind, std::uint32_t value)
	{
		return (kind << 32) | value;
	}

	/// Sets the answer's Date header as HTTPResponse::setDate does, formatting the time once a second on
	/// each request thread rather than at every answer.
	void setDate(Poco::Net::HTTPResponse& response)
	{
		thread_local std::time_t formattedSecond = -1;
		thread_local std::string formatted;
		const Poco::Timestamp now;
		const std::time_t second = now.epochTime();
		if (second != formattedSecond)
		{
			formatted = Poco::DateTimeFormatter::format(now, Poco::DateTimeFormat::HTTP_FORMAT);
			formattedSecond = second;
		}
		response.set(Poco::Net::HTTPResponse::DATE, formatted);
	}

	long long millisecondsOf(const Poco::Timespan& span)
	{
		return span.totalMilliseconds();
	}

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
		int hosts = 0;
		for (auto it = request.begin(); it != request.end(); ++it)
		{
			if (Poco::icompare(it->first, Poco::Net::HTTPRequest::HOST) == 0)
				++hosts;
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
		// Which host is meant must be plain: HTTP/1.1 names one, and no request names two.
		if (hosts > 1 || (hosts == 0 && version == Poco::Net::HTTPMessage::HTTP_1_1))
			return Poco::Net::HTTPResponse::HTTP_BAD_REQUEST;
		if (codings > 0)
		{
			// HTTP/1.0 has no transfer codings: a peer that sends one frames the body as a proxy
			// before this server may not, and the connection cannot be trusted past it.
			if (version == Poco::Net::HTTPMessage::HTTP_1_0)
				return Poco::Net::HTTPResponse::HTTP_BAD_REQUEST;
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

struct Connection;

/// The server side of TLS over a connection accepted plainly: what a secure listener's accept gives,
/// built only once the connection is admitted. The handshake runs with the first read.
class AcceptedTLS: public Poco::Net::SecureStreamSocketImpl
{
public:
	/// Takes a reference of the plain socket's implementation; the plain socket may then go.
	AcceptedTLS(const Poco::Net::StreamSocket& plain, Poco::Net::Context::Ptr pContext):
		SecureStreamSocketImpl(static_cast<Poco::Net::StreamSocketImpl*>(plain.impl()), pContext),
		_plain(plain)
	{
		acceptSSL();
	}

	/// Takes the handshake as far as the octets at hand go, without waiting for more: 1 once it is
	/// complete, ERR_SSL_WANT_READ or ERR_SSL_WANT_WRITE while it waits on the peer, 0 or less when
	/// the peer ended it. A failed handshake throws.
	int handshakeStep()
	{
		// The TLS layer waits for the socket under it when that one blocks.
		_plain.setBlocking(false);
		struct Blocking
		{
			Poco::Net::StreamSocket& plain;
			~Blocking()
			{
				try
				{
					plain.setBlocking(true);
				}
				catch (...)
				{
				}
			}
		} blocking{_plain};
		return completeHandshake();
	}

private:
	Poco::Net::StreamSocket _plain;
};

/// The server side of one connection: it says whether it holds bytes of a next request, and it
/// measures each read of a body and each write of an answer against the connection's turn.
class ConnectionSession: public Poco::Net::HTTPServerSession
{
public:
	ConnectionSession(const Poco::Net::StreamSocket& socket, Poco::Net::HTTPServerParams::Ptr pParams, Connection& connection):
		HTTPServerSession(socket, pParams),
		_connection(connection)
	{
	}

	bool holdsMore(bool secure)
	{
		// Read ahead by the session, or decrypted and kept by TLS: the epoll set cannot see either.
		// What waits in the kernel it sees.
		return buffered() > 0 || (secure && socket().available() > 0);
	}

	int read(char* buffer, std::streamsize length) override;
	int write(const char* buffer, std::streamsize length) override;
	using Poco::Net::HTTPServerSession::get;

	/// Reads the next request head whole and checks it (checkHead); it is then read again, by the
	/// request that parses it, until endReplay(). NoMessageException when the connection ends
	/// before a request.
	void readHead()
	{
		static const int eof = std::char_traits<char>::eof();
		int ch = get();
		// Line ends before a request are skipped, as after a body that its client ended with one.
		while (ch == '\r' || ch == '\n')
			ch = get();
		if (ch == eof)
			throw Poco::Net::NoMessageException();
		std::string head;
		for (;;)
		{
			if (ch == eof)
				throw Poco::Net::MessageException("the connection ended within a request head");
			head += static_cast<char>(ch);
			if (head.size() > MAX_HEAD)
				throw Poco::Net::MessageException("request head too long");
			const std::size_t size = head.size();
			if (ch == '\n' && ((size >= 2 && head[size - 2] == '\n') || (size >= 3 && head.compare(size - 3, 3, "\n\r\n") == 0)))
				break;
			ch = get();
		}
		checkHead(head);
		std::string rest(static_cast<std::size_t>(buffered()), '\0');
		if (!rest.empty())
			rest.resize(static_cast<std::size_t>(HTTPServerSession::read(&rest[0], static_cast<std::streamsize>(rest.size()))));
		_socket = socket();
		// The two ends of an accepted connection stay what they were at its accept: asked once, not
		// at every request that reads them.
		if (!_addressesKnown)
		{
			_local = unmapped(_socket.address());
			_peer = unmapped(_socket.peerAddress());
			_addressesKnown = true;
		}
		_pReplay = new ReplayedHead(_socket, _local, _peer, head + rest);
		attachSocket(Poco::Net::StreamSocket(_pReplay));
	}

	/// The connection's socket again; a replayed head that the request did not read whole is refused.
	void endReplay()
	{
		if (!_pReplay)
			return;
		const bool left = _pReplay->left();
		_pReplay = nullptr;
		attachSocket(_socket);
		_socket = Poco::Net::StreamSocket();
		if (left)
			throw Poco::Net::MessageException("request head not read whole");
	}

private:
	Connection& _connection;
	Poco::Net::StreamSocket _socket; ///< while a head is replayed
	ReplayedHead* _pReplay = nullptr;
	bool _addressesKnown = false;
	Poco::Net::SocketAddress _local;
	Poco::Net::SocketAddress _peer;
};

/// A request whose chunked body is read to the end of its trailer section (ChunkedBody), so that
/// what follows it is served as the next request only where the framing says so.
class FramedRequest: public Poco::Net::HTTPServerRequestImpl
{
public:
	FramedRequest(Poco::Net::HTTPServerResponseImpl& response, ConnectionSession& session, Poco::Net::HTTPServerParams* pParams):
		HTTPServerRequestImpl(response, session, pParams)
	{
		if (getChunkedTransferEncoding())
			_pChunked.reset(new ChunkedBody([&session] { return session.get(); },
				[&session](char* buffer, std::streamsize length) { return session.read(buffer, length); }, checkFieldLine, MAX_HEAD));
	}

	std::istream& stream() override
	{
		return _pChunked ? *_pChunked : HTTPServerRequestImpl::stream();
	}

private:
	std::unique_ptr<ChunkedBody> _pChunked;
};

struct Connection
{
	enum State
	{
		WAITING, ///< in the epoll set, for its next request
		PENDING, ///< ready, waiting for a thread that its address may take
		SERVING  ///< on a request thread
	};

	int fd = -1;
	/// Names the connection in the epoll set and the server's table: a descriptor is used again as
	/// soon as it is closed, and an event that a thread took for the old one must not find the new.
	std::uint32_t id = 0;
	bool secure = false;
	std::string address;
	/// The connections that its address holds; with the server's lock, while the connection is one of the server's.
	const int* pAddressConnections = nullptr;
	std::size_t slot = 0; ///< in the server's row of connections; with the server's lock
	std::unique_ptr<ConnectionSession> pSession;
	State state = WAITING;
	long long idleSince = 0;          ///< steady ms; with the server's lock
	bool shut = false;                ///< shut down by the reaper or the stop; with the server's lock
	std::atomic<long long> headDeadline{0}; ///< steady ms while a request head is read, else 0
	/// Of a secure connection until its handshake is complete, else null.
	AcceptedTLS* pHandshake = nullptr;
	/// Steady ms by which the handshake must be complete while it is not, else 0.
	std::atomic<long long> handshakeDeadline{0};
	/// What the epoll set waits for: a handshake may wait until its answer can be written.
	std::uint32_t watchedEvents = EPOLLIN;

	/// Steady ms since the connection waits on its peer: from its accept until its TLS handshake is
	/// complete (a plain one until its first request, which its first octet starts), from the start of
	/// each request until its answer begins, and while its answer cannot be written on. 0 otherwise:
	/// a secure connection that has completed its handshake and has not sent a request waits idle.
	std::atomic<long long> unfinishedSince{0};
	std::atomic<bool> holdsUnfinishedThread{false};
	std::atomic<int>* pUnfinishedThreads = nullptr;
	std::function<void()> overBound; ///< closes the oldest waiting connection when too many threads wait

	/// Steady ms by which the read or write under way must return, else 0; the reaper shuts the
	/// connection after it.
	std::atomic<long long> transferDeadline{0};
	long long allowanceMs = 10000;
	long long minimumRate = 500;
	long long waitedMs = 0;      ///< this turn, on the peer; on the serving thread
	long long octetsRead = 0;    ///< this turn; on the serving thread
	long long octetsWritten = 0; ///< this turn; on the serving thread

	/// A thread starts a turn on the connection: its first octets are a request that is not whole yet.
	/// It waits on its peer from now: the time that it was ready and waited for a thread was the
	/// server's, not the peer's.
	void beginTurn()
	{
		waitedMs = 0;
		octetsRead = 0;
		octetsWritten = 0;
		// A handshake waits from the accept, however many turns its peer splits it into: a peer that
		// trickles it must not look young.
		if (!pHandshake)
			unfinishedSince = ZT::Utility::SteadyTime::milliseconds();
		beginRequest();
	}

	void beginRequest()
	{
		long long none = 0;
		unfinishedSince.compare_exchange_strong(none, ZT::Utility::SteadyTime::milliseconds());
		if (!holdsUnfinishedThread.exchange(true))
			++*pUnfinishedThreads;
	}

	/// The request is whole (its answer begins) or the turn ends.
	void leaveUnfinished()
	{
		if (holdsUnfinishedThread.exchange(false))
			--*pUnfinishedThreads;
	}

	void answerGoesOn()
	{
		unfinishedSince = 0;
		leaveUnfinished();
	}

	/// The answer cannot be written on until the peer takes what was sent: the thread waits on the
	/// peer as one that reads a head does.
	void answerStalls()
	{
		unfinishedSince = ZT::Utility::SteadyTime::milliseconds();
		if (!holdsUnfinishedThread.exchange(true))
			++*pUnfinishedThreads;
		overBound();
	}

	/// Runs a read or write of the turn, with a deadline from what the peer has moved so far:
	/// the allowance, and one second for every minimumRate octets that it sent or took.
	template <class Call>
	int onPeer(Call call)
	{
		const long long start = ZT::Utility::SteadyTime::milliseconds();
		const long long left = allowanceMs + octetsMoved() * 1000 / minimumRate - waitedMs;
		if (left <= 0)
			throw Poco::TimeoutException("the peer moves too few octets");
		transferDeadline = start + left;
		struct Measured
		{
			Connection& connection;
			long long start;
			~Measured()
			{
				connection.transferDeadline = 0;
				connection.waitedMs += ZT::Utility::SteadyTime::milliseconds() - start;
			}
		} measured{*this, start};
		return call();
	}

	/// Whether a write of the octets returns without waiting on the peer: the socket's send queue
	/// has room for all of them. Writable alone is not enough: the socket is writable while a third
	/// of its buffer is free, and a larger piece then waits for a slow reader as long as a write to
	/// a full queue does. The kernel counts each octet about twice against the buffer's size.
	bool roomFor(std::streamsize octets) const
	{
		int queued = 0;
		int size = 0;
		socklen_t length = sizeof(size);
		const bool counted = ::ioctl(fd, SIOCOUTQ, &queued) == 0;
		// No send buffer is smaller than the kernel's least: a piece that fits in half of that beside
		// what is queued fits whatever the buffer's size now is (the usual small answer), without asking it.
		if (counted && queued >= 0 && queued + octets <= LEAST_SEND_BUFFER / 2)
			return true;
		if (!counted || ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0)
		{
			pollfd writable{fd, POLLOUT, 0};
			return ::poll(&writable, 1, 0) > 0;
		}
		return queued + octets <= size / 2;
	}

	/// Octets read this turn, and octets written that the peer has taken (those still in the
	/// socket's send queue do not count).
	long long octetsMoved() const
	{
		int queued = 0;
		if (octetsWritten == 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0)
			queued = 0;
		return octetsRead + std::max(0LL, octetsWritten - queued);
	}
};

int ConnectionSession::read(char* buffer, std::streamsize length)
{
	const int got = _connection.onPeer([&] { return HTTPServerSession::read(buffer, length); });
	if (got > 0)
		_connection.octetsRead += got;
	return got;
}

int ConnectionSession::write(const char* buffer, std::streamsize length)
{
	_connection.answerGoesOn();
	std::streamsize done = 0;
	while (done < length)
	{
		const std::streamsize piece = std::min(length - done, WRITE_PIECE);
		struct Stall
		{
			Connection& connection;
			bool stalled;
			~Stall()
			{
				if (stalled)
					connection.answerGoesOn();
			}
		} stall{_connection, !_connection.roomFor(piece)};
		if (stall.stalled)
			_connection.answerStalls();
		const int sent = _connection.onPeer([&] { return HTTPServerSession::write(buffer + done, piece); });
		if (sent <= 0)
			return done > 0 ? static_cast<int>(done) : sent;
		_connection.octetsWritten += sent;
		done += sent;
	}
	return static_cast<int>(done);
}

class WebServerConnections::Impl: public Poco::Runnable
{
public:
	Impl(Poco::Net::HTTPRequestHandlerFactory::Ptr pFactory, Poco::ThreadPool& pool, const Limits& limits):
		_pFactory(pFactory),
		_pool(pool),
		_limits(limits),
		_pParams(new Poco::Net::HTTPServerParams),
		_epoll(::epoll_create1(EPOLL_CLOEXEC)),
		_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
		_readyEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)),
		_acceptWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
		_spare(::open("/dev/null", O_RDONLY | O_CLOEXEC))
	{
		if (_epoll < 0 || _wake < 0 || _readyEvent < 0 || _acceptWake < 0)
			throw Poco::SystemException("the web server's connection set cannot be made");
		_pParams->setKeepAlive(true);
		_pParams->setTimeout(limits.receiveTimeout);
		_pParams->setKeepAliveTimeout(limits.idleTimeout);
		epoll_event event{};
		event.events = EPOLLIN;
		event.data.u64 = tagOf(KIND_WAKE, 0);
		::epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
		event.data.u64 = tagOf(KIND_READY, 0);
		::epoll_ctl(_epoll, EPOLL_CTL_ADD, _readyEvent, &event);
	}

	~Impl()
	{
		stop();
		::close(_wake);
		::close(_readyEvent);
		::close(_acceptWake);
		if (_spare >= 0)
			::close(_spare);
		::close(_epoll);
	}

	void addListener(const Poco::Net::ServerSocket& socket, bool secure)
	{
		Listener& listener = _listeners[secure ? 1 : 0];
		std::lock_guard<std::mutex> lock(listener.mutex);
		listener.socket = socket;
		listener.socket.setBlocking(false);
		listener.secure = secure;
		if (secure)
			listener.context = Poco::Net::SecureServerSocket(socket).context();
		listener.open = true;
		wakeAcceptor();
	}

	void removeListener(bool secure)
	{
		Listener& listener = _listeners[secure ? 1 : 0];
		std::lock_guard<std::mutex> lock(listener.mutex);
		if (!listener.open)
			return;
		listener.open = false;
		listener.socket.close();
		wakeAcceptor();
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
		_acceptor = std::thread([this] { acceptConnections(); });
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
		if (_acceptor.joinable())
			_acceptor.join();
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
		logCrowd(true);
		std::unordered_map<std::uint32_t, std::shared_ptr<Connection>> left;
		{
			std::lock_guard<std::mutex> lock(_mutex);
			left.swap(_connections);
			_slots.clear();
			_addresses.clear();
			_ready.clear();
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
			int ready = 0;
			{
				// One thread at a time waits in the epoll set; the others wait for it here. Every thread
				// in epoll_wait, and every re-arm of a connection, takes the set's kernel lock: with all
				// request threads in it under load they spun on that lock for a quarter of the server's
				// processor time. A thread that ends a turn while the lock here is free goes in at once.
				std::lock_guard<std::mutex> lead(_waitMutex);
				ready = ::epoll_wait(_epoll, &event, 1, -1);
			}
			if (ready < 0 && errno == EINTR)
				continue;
			if (ready <= 0)
				break;
			const std::uint64_t kind = event.data.u64 >> 32;
			const std::uint32_t value = static_cast<std::uint32_t>(event.data.u64 & 0xFFFFFFFFu);
			if (kind == KIND_WAKE)
				break;
			std::shared_ptr<Connection> pConnection;
			if (kind == KIND_READY)
			{
				// One queued connection for each count of the event; another thread may have taken it.
				std::uint64_t count = 0;
				if (::read(_readyEvent, &count, sizeof(count)) != sizeof(count))
					continue;
				std::lock_guard<std::mutex> lock(_mutex);
				if (!_ready.empty())
				{
					std::shared_ptr<Connection> pQueued = _ready.front();
					_ready.pop_front();
					if (takeTurn(pQueued))
						pConnection = pQueued;
				}
			}
			else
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
		Poco::Net::Context::Ptr context; ///< of a secure listener: the TLS of its connections
		bool open = false;
	};

	struct Address
	{
		int connections = 0;
		int serving = 0;
		std::deque<std::shared_ptr<Connection>> pending;
	};

	void wakeAcceptor()
	{
		const std::uint64_t one = 1;
		if (::write(_acceptWake, &one, sizeof(one)) < 0)
		{
			// The event is readable already: the thread wakes anyway.
		}
	}

	/// The accepting thread: it waits on the listeners alone and never serves, so that a crowd that
	/// holds every request thread cannot stop the accepts, and the listen queues are emptied as fast as
	/// a crowd fills them. A newcomer then finds its place (admit) whatever the others do.
	void acceptConnections()
	{
		while (!_stopping)
		{
			pollfd watched[3];
			int listenerOf[3] = {-1, -1, -1};
			nfds_t watching = 0;
			watched[watching++] = pollfd{_acceptWake, POLLIN, 0};
			for (int index = 0; index < 2; ++index)
			{
				Listener& listener = _listeners[index];
				std::lock_guard<std::mutex> lock(listener.mutex);
				if (!listener.open)
					continue;
				listenerOf[watching] = index;
				watched[watching++] = pollfd{listener.socket.impl()->sockfd(), POLLIN, 0};
			}
			if (::poll(watched, watching, ACCEPT_POLL_MS) < 0)
				continue;
			if (watched[0].revents != 0)
			{
				std::uint64_t wakes = 0;
				if (::read(_acceptWake, &wakes, sizeof(wakes)) < 0)
				{
					// Read by nobody else: only an empty event fails.
				}
			}
			bool backOff = false;
			for (nfds_t i = 1; i < watching; ++i)
			{
				if (watched[i].revents != 0 && !acceptFrom(listenerOf[i]))
					backOff = true;
			}
			if (backOff)
				std::this_thread::sleep_for(std::chrono::milliseconds(ACCEPT_BACK_OFF_MS));
		}
	}

	/// Accepts what the listener's queue holds, up to a turn's worth; false when an accept failed for
	/// want of memory, which a pause may mend.
	bool acceptFrom(int index)
	{
		Listener& listener = _listeners[index];
		std::lock_guard<std::mutex> lock(listener.mutex);
		if (!listener.open)
			return true;
		const int listening = listener.socket.impl()->sockfd();
		for (int i = 0; i < ACCEPTS_PER_TURN && !_stopping; ++i)
		{
			sockaddr_storage peer{};
			socklen_t peerLength = sizeof(peer);
			// The listening socket does not block: an empty queue ends the turn. The connection is
			// accepted plainly, so that one its address may not hold is closed before any state is
			// built for it: for TLS an OpenSSL connection with its buffers and verification state.
			const int fd = ::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
			if (fd < 0)
			{
				if (errno == EINTR || errno == ECONNABORTED)
					continue;
				if (errno == EMFILE || errno == ENFILE)
				{
					// No descriptor left: the one kept for this takes the newcomer to close it, rather than
					// leave it in the queue, where it and those behind it would wait for nothing.
					if (!refuseWithoutDescriptor(listening))
						return false;
					continue;
				}
				return errno == EAGAIN || errno == EWOULDBLOCK;
			}
			Poco::Net::StreamSocket socket;
			Poco::Net::SocketAddress client;
			std::string address;
			try
			{
				Poco::Net::StreamSocket plain(new Poco::Net::StreamSocketImpl(fd));
				client = unmapped(Poco::Net::SocketAddress(reinterpret_cast<const sockaddr*>(&peer), peerLength));
				address = client.host().toString();
				if (atAddressLimit(address))
				{
					count(_refusedAtAddressLimit, address);
					continue;
				}
				socket = listener.secure ? Poco::Net::StreamSocket(new AcceptedTLS(plain, listener.context)) : plain;
			}
			catch (const Poco::Exception&)
			{
				continue;
			}
			std::shared_ptr<Connection> pConnection = admit(socket, client, listener.secure);
			// Each waits in the epoll set: one that has sent already is ready at once.
			if (pConnection)
				watch(*pConnection, EPOLL_CTL_ADD);
		}
		return true;
	}

	/// Accepts one connection on the descriptor kept for a moment without any other, and closes it;
	/// false when even that fails.
	bool refuseWithoutDescriptor(int listening)
	{
		if (_spare < 0)
			return false;
		::close(_spare);
		sockaddr_storage peer{};
		socklen_t peerLength = sizeof(peer);
		const int fd = ::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
		std::string address = "?";
		if (fd >= 0)
		{
			try
			{
				address = unmapped(Poco::Net::SocketAddress(reinterpret_cast<const sockaddr*>(&peer), peerLength)).host().toString();
			}
			catch (const Poco::Exception&)
			{
			}
			::close(fd);
			count(_refusedWithoutDescriptor, address);
		}
		_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
		return fd >= 0;
	}

	/// A kind of closed or refused connection: how many since its last entry, and the address of the last.
	struct Counted
	{
		std::atomic<long long> count{0};
		std::mutex mutex;
		std::string last;          ///< with the mutex
		long long loggedAt = -1;   ///< steady ms of the last entry; on the reaper (or the stop)
	};

	void count(Counted& counted, const std::string& address)
	{
		{
			std::lock_guard<std::mutex> lock(counted.mutex);
			counted.last = address;
		}
		++counted.count;
	}

	/// Writes the entries of the connections closed to make room and of those refused: for each kind the
	/// first at once, then one a minute at most, with the number since the last; all that is left at the
	/// stop.
	void logCrowd(bool all)
	{
		const long long now = ZT::Utility::SteadyTime::milliseconds();
		const auto logged = [&](Counted& counted, const std::function<void(const std::string&, const std::string&)>& write)
		{
			if (counted.count.load() == 0 || (!all && counted.loggedAt >= 0 && now - counted.loggedAt < CROWD_LOGGED_EVERY_MS))
				return;
			const long long number = counted.count.exchange(0);
			std::string last;
			{
				std::lock_guard<std::mutex> lock(counted.mutex);
				last = counted.last;
			}
			counted.loggedAt = now;
			write(std::to_string(number), last);
		};
		const std::string limit = std::to_string(_limits.connections);
		logged(_closedForNewcomers, [&](const std::string& number, const std::string& last)
			{ writeLog(DEF_CONNECTIONS_CLOSED_FOR_NEWCOMERS, number, limit, last); });
		logged(_refusedAtAddressLimit, [&](const std::string& number, const std::string& last)
			{ writeLog(DEF_CONNECTIONS_REFUSED, number, "its address holds its " + std::to_string(_limits.connectionsPerAddress), last); });
		logged(_refusedWithoutRoom, [&](const std::string& number, const std::string& last)
			{ writeLog(DEF_CONNECTIONS_REFUSED, number, "all " + limit + " are open, none may make room", last); });
		logged(_refusedWithoutDescriptor, [&](const std::string& number, const std::string& last)
			{ writeLog(DEF_CONNECTIONS_REFUSED, number, "no descriptor left", last); });
	}

	/// Takes the server's lock: whether the address holds as many connections as one address may.
	bool atAddressLimit(const std::string& address)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		const auto found = _addresses.find(address);
		return found != _addresses.end() && found->second.connections >= _limits.connectionsPerAddress;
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
			pConnection->pUnfinishedThreads = &_unfinishedThreads;
			pConnection->allowanceMs = millisecondsOf(_limits.transferAllowance);
			pConnection->minimumRate = std::max(1, _limits.minimumRate);
			pConnection->unfinishedSince = ZT::Utility::SteadyTime::milliseconds();
			if (secure)
			{
				pConnection->pHandshake = static_cast<AcceptedTLS*>(socket.impl());
				pConnection->handshakeDeadline = pConnection->unfinishedSince.load() + millisecondsOf(_limits.headTimeout);
			}
			Connection* pOwn = pConnection.get();
			pConnection->overBound = [this, pOwn]
			{
				std::lock_guard<std::mutex> lock(_mutex);
				if (liveUnfinishedThreads() > _limits.unfinishedThreads)
					closeUnfinishedThread(pOwn);
			};
			pConnection->pSession.reset(new ConnectionSession(socket, _pParams, *pConnection));
		}
		catch (const Poco::Exception&)
		{
			return nullptr;
		}
		std::vector<std::shared_ptr<Connection>> dropped;
		bool admitted = false;
		bool madeRoom = false;
		{
			std::lock_guard<std::mutex> lock(_mutex);
			const auto found = _addresses.find(pConnection->address);
			const int held = found == _addresses.end() ? 0 : found->second.connections;
			// Over its address's limit the connection is closed at once, before a byte of it is read:
			// one address cannot take every descriptor of the process. Over the limit of all, another
			// connection makes room for it (makeRoom), so that several addresses together cannot keep
			// a newcomer out with connections that never finish a request or that only wait idle.
			const int open = static_cast<int>(_connections.size());
			const bool room = open - _closing < _limits.connections;
			admitted = held < _limits.connectionsPerAddress && open < _limits.connections + CLOSING_BESIDE_THE_LIMIT
				&& (room || makeRoom(held, dropped));
			madeRoom = admitted && !room;
			if (admitted)
			{
				int& holding = _addresses[pConnection->address].connections;
				++holding;
				pConnection->pAddressConnections = &holding;
				// The oldest kept for the next newcomers stand for every address holding one at most.
				if (holding > 1)
					_oldest.clear();
				pConnection->id = ++_lastId;
				pConnection->state = Connection::WAITING;
				pConnection->idleSince = ZT::Utility::SteadyTime::milliseconds();
				_connections[pConnection->id] = pConnection;
				pConnection->slot = _slots.size();
				_slots.push_back(pConnection.get());
			}
		}
		for (const std::shared_ptr<Connection>& pDropped : dropped)
			close(*pDropped);
		if (madeRoom)
			count(_closedForNewcomers, pConnection->address);
		else if (!admitted)
			count(_refusedWithoutRoom, pConnection->address);
		return admitted ? pConnection : nullptr;
	}

	void watch(Connection& connection, int operation)
	{
		epoll_event event{};
		event.events = connection.watchedEvents | EPOLLONESHOT;
		event.data.u64 = tagOf(KIND_CONNECTION, connection.id);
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
		startTurn(*pConnection, address);
		return true;
	}

	/// With the server's lock: the connection takes a thread. A turn starts with a request that
	/// is not whole yet; when unfinished connections hold their share of threads already, the
	/// oldest of them is closed, so that the threads they may hold stay bounded and a newcomer is
	/// served rather than queued behind them.
	void startTurn(Connection& connection, Address& address)
	{
		// A shut connection's turn only closes it.
		if (!connection.shut && liveUnfinishedThreads() >= _limits.unfinishedThreads)
			closeUnfinishedThread(&connection);
		++address.serving;
		connection.state = Connection::SERVING;
		connection.beginTurn();
	}

	/// With the server's lock: the threads that wait on their peers, less those of connections shut
	/// already, whose threads are on their way back: closing another connection for them would end
	/// one more than the bound asks, on a busy machine even the newcomer they were shut for.
	int liveUnfinishedThreads() const
	{
		const int all = _unfinishedThreads.load();
		if (all < _limits.unfinishedThreads)
			return all;
		int live = 0;
		for (const auto& entry : _connections)
		{
			const Connection& connection = *entry.second;
			if (!connection.shut && connection.holdsUnfinishedThread.load())
				++live;
		}
		return live;
	}

	/// With the server's lock: the steady ms since which the connection may be closed to make room
	/// at the limit of all connections, or 0 when it may not: since it waits on its peer, or since
	/// its last answer while it waits idle in the epoll set for its next request. One shut already,
	/// one whose answer is under way and one whose requests wait for a thread are not closed, nor
	/// one whose thread works on what it has read (between its reads from the peer and its writes
	/// to it): it waits on the server, which under a crowd may take the time of many accepts.
	static long long evictableSince(const Connection& connection)
	{
		if (connection.shut)
			return 0;
		const long long since = connection.unfinishedSince.load();
		if (since != 0)
			return connection.state == Connection::SERVING && connection.transferDeadline.load() == 0 ? 0 : since;
		return connection.state == Connection::WAITING ? connection.idleSince : 0;
	}

	/// With the server's lock: ends a connection to make room for a newcomer whose address holds
	/// the connections given, at the limit of all connections; false when none may go. The address
	/// that holds most connections gives its oldest, within the grace too when it holds more than
	/// the newcomer's address would: connections that are opened again the moment they are closed
	/// are all young, and would otherwise keep every newcomer out. Else the connection that has
	/// waited longest, beyond the grace that a request of a burst may take to arrive, goes,
	/// whichever address it has. A newcomer whose address holds nothing takes the place of the
	/// oldest that waits, whatever its age, when neither rule finds one: many addresses with one
	/// connection each must not keep out another. A connection that waits in the epoll set leaves
	/// at once (drop), one on a thread is shut for its thread to close.
	///
	/// The connections that wait on their peers (a handshake or a first request not begun, a request
	/// not whole) go first, by these rules, before those that wait idle, which have finished what they
	/// began: between two requests, or after their handshake and before their first request, which a
	/// client that connects ahead of its need sends later.
	bool makeRoom(int newcomer, std::vector<std::shared_ptr<Connection>>& dropped)
	{
		Connection* pVictim = newcomer == 0
			? _oldest.take(_connections, ZT::Utility::SteadyTime::milliseconds(), latestBeyondGrace()) : nullptr;
		if (!pVictim)
			pVictim = searchRoom(newcomer);
		if (!pVictim)
			return false;
		if (pVictim->state != Connection::SERVING)
			drop(*pVictim, dropped);
		else
			shut(*pVictim);
		return true;
	}

	long long latestBeyondGrace() const
	{
		return ZT::Utility::SteadyTime::milliseconds() - millisecondsOf(_limits.unfinishedGrace);
	}

	/// With the server's lock: whether the connection waits on its peer rather than idle, for makeRoom().
	static bool waitsOnPeer(const Connection& connection)
	{
		return connection.unfinishedSince.load() != 0;
	}

	/// With the server's lock: whether the peer of a connection in the epoll set has sent what no thread
	/// has read yet. It waits on the server, not on its peer, and is no victim for makeRoom(): under a
	/// crowd whose every accept closes another, a newcomer's request would otherwise wait in the set
	/// until the newcomer is the oldest.
	static bool readyToRead(const Connection& connection)
	{
		int octets = 0;
		return connection.state == Connection::WAITING && ::ioctl(connection.fd, FIONREAD, &octets) == 0 && octets > 0;
	}

	/// The oldest connections of each kind that makeRoom() looked at last, while no address holds more
	/// than one: a crowd from many addresses, each of whose connections is taken for a newcomer, would
	/// otherwise have every connection looked at for each accept. A connection keeps its place only
	/// while its time is the one it was taken with. The times of connections only grow, and one that
	/// is new, or new to its kind, is younger than all that were looked at: the first kept that keeps
	/// its time is the oldest of its kind there is; one ready to read is passed over, as a thread
	/// serves it soon, which gives it a later time. What was kept serves for less than the grace, so
	/// that no connection that it misses can be beyond the grace.
	class Oldest
	{
	public:
		/// At most this many of each kind.
		static constexpr std::size_t KEPT = 64;
		/// For this long after the look.
		static constexpr long long KEPT_MS = 500;

		void clear()
		{
			_kept = false;
		}

		void keep(std::vector<std::pair<long long, std::uint32_t>> (&kinds)[2], long long now)
		{
			for (int i = 0; i < 2; ++i)
			{
				const std::size_t kept = std::min(kinds[i].size(), KEPT);
				std::partial_sort(kinds[i].begin(), kinds[i].begin() + static_cast<std::ptrdiff_t>(kept), kinds[i].end());
				kinds[i].resize(kept);
				_kinds[i].entries.swap(kinds[i]);
				_kinds[i].next = 0;
			}
			_keptAt = now;
			_kept = true;
		}

		/// For a newcomer whose address holds none, with every address holding one at most: the one that
		/// waits on its peer beyond the grace, else the idle one beyond it, else the one that waits on its
		/// peer, each the oldest of its kind; null when it takes another look at every connection.
		Connection* take(const std::unordered_map<std::uint32_t, std::shared_ptr<Connection>>& connections, long long now,
			long long latest)
		{
			if (!_kept || now - _keptAt >= KEPT_MS)
				return nullptr;
			Connection* pFirst[2] = {nullptr, nullptr};
			long long since[2] = {0, 0};
			for (int i = 0; i < 2; ++i)
			{
				Kind& kind = _kinds[i];
				for (; kind.next < kind.entries.size() && !pFirst[i]; ++kind.next)
				{
					const auto found = connections.find(kind.entries[kind.next].second);
					if (found != connections.end() && evictableSince(*found->second) == kind.entries[kind.next].first
						&& waitsOnPeer(*found->second) == (i == 0) && !readyToRead(*found->second))
					{
						pFirst[i] = found->second.get();
						since[i] = kind.entries[kind.next].first;
					}
				}
			}
			int chosen = -1;
			if (pFirst[0] && since[0] <= latest)
				chosen = 0;
			else if (pFirst[1] && since[1] <= latest)
				chosen = 1;
			else if (pFirst[0])
				chosen = 0;
			// The one not chosen is looked at again next time.
			for (int i = 0; i < 2; ++i)
			{
				if (pFirst[i] && i != chosen)
					--_kinds[i].next;
			}
			// Past the end of those kept of the kind that waits on its peers, the kind may hold younger ones.
			if (chosen < 0)
				clear();
			return chosen < 0 ? nullptr : pFirst[chosen];
		}

	private:
		struct Kind
		{
			std::vector<std::pair<long long, std::uint32_t>> entries; ///< time and id, the oldest first
			std::size_t next = 0;
		};
		Kind _kinds[2];
		long long _keptAt = 0;
		bool _kept = false;
	};

	/// With the server's lock: the connection that makes room by the rules of makeRoom(), looked for in
	/// every connection; null when none may go.
	Connection* searchRoom(int newcomer)
	{
		int most = 0;
		for (const Connection* pConnection : _slots)
			most = std::max(most, *pConnection->pAddressConnections);
		const long long latest = latestBeyondGrace();
		// One look at every connection, at each accept of a crowd: of those that wait on their peers and of
		// those idle, the oldest beyond the grace, the oldest of the addresses that hold most, and the oldest.
		struct Candidate
		{
			Connection* pConnection = nullptr;
			long long since = 0;

			void offer(Connection& connection, long long at)
			{
				if ((!pConnection || at < since) && !readyToRead(connection))
				{
					pConnection = &connection;
					since = at;
				}
			}
		};
		struct Candidates
		{
			Candidate pastGrace;
			Candidate heaviest;
			Candidate oldest;
		} kinds[2];
		std::vector<std::pair<long long, std::uint32_t>> everyOne[2];
		for (Connection* pConnection : _slots)
		{
			Connection& connection = *pConnection;
			const long long since = evictableSince(connection);
			if (since == 0)
				continue;
			const int index = waitsOnPeer(connection) ? 0 : 1;
			Candidates& kind = kinds[index];
			if (most <= 1)
				everyOne[index].emplace_back(since, connection.id);
			kind.oldest.offer(connection, since);
			if (*connection.pAddressConnections == most)
				kind.heaviest.offer(connection, since);
			if (since <= latest)
				kind.pastGrace.offer(connection, since);
		}
		Connection* pVictim = nullptr;
		for (const Candidates& kind : kinds)
		{
			if (!pVictim)
				pVictim = kind.heaviest.pConnection && (kind.heaviest.since <= latest || most > newcomer + 1)
					? kind.heaviest.pConnection : kind.pastGrace.pConnection;
		}
		for (const Candidates& kind : kinds)
		{
			if (!pVictim && newcomer == 0)
				pVictim = kind.oldest.pConnection;
		}
		// While every address holds one at most, the oldest are kept for the next newcomers.
		if (most <= 1 && newcomer == 0)
			_oldest.keep(everyOne, ZT::Utility::SteadyTime::milliseconds());
		return pVictim;
	}

	/// With the server's lock: the connection is no longer one of the server's slots.
	void unlist(Connection& connection)
	{
		Connection* pLast = _slots.back();
		_slots[connection.slot] = pLast;
		pLast->slot = connection.slot;
		_slots.pop_back();
	}

	/// With the server's lock: a connection that no thread holds (waiting in the epoll set, or
	/// ready and queued for a thread) leaves the server now rather than when a thread comes round
	/// to it, which under load may take long enough for the places of many such to keep newcomers
	/// out. A thread that the set woke for it already finds it gone. The caller closes it once the
	/// lock is let go.
	void drop(Connection& connection, std::vector<std::shared_ptr<Connection>>& dropped)
	{
		const auto it = _connections.find(connection.id);
		if (it == _connections.end())
			return;
		const std::shared_ptr<Connection> pConnection = it->second;
		_connections.erase(it);
		unlist(connection);
		dropped.push_back(pConnection);
		// Shut first: the close of a TLS connection writes its alert, which must not wait on a peer
		// that takes nothing.
		::shutdown(connection.fd, SHUT_RDWR);
		const auto unqueue = [&pConnection](std::deque<std::shared_ptr<Connection>>& queue)
		{
			const auto queued = std::find(queue.begin(), queue.end(), pConnection);
			if (queued != queue.end())
				queue.erase(queued);
		};
		if (connection.state == Connection::PENDING)
			unqueue(_ready);
		else
			::epoll_ctl(_epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
		const auto found = _addresses.find(connection.address);
		if (found == _addresses.end())
			return;
		if (connection.state == Connection::PENDING)
			unqueue(found->second.pending);
		if (--found->second.connections == 0 && found->second.serving == 0 && found->second.pending.empty())
			_addresses.erase(found);
	}

	/// With the server's lock: shuts a connection whose thread waits on its peer, to keep the
	/// threads that such connections hold within their bound; false when none may go. One that has
	/// waited for longer than the grace goes, taken from the address that holds most of these
	/// threads, the oldest of that address's: a newcomer's own connection, whose handshake or head
	/// has just begun on a thread, is not what a crowd of waiting connections from other addresses
	/// costs. When none has waited that long, the oldest of the address that holds most goes if it
	/// holds more than the address of the connection that takes a thread or waits now (pStarter)
	/// would, else the oldest other one of pStarter's own address: connections opened again and
	/// again would otherwise keep every thread young and taken.
	bool closeUnfinishedThread(const Connection* pStarter)
	{
		const long long latest = ZT::Utility::SteadyTime::milliseconds() - millisecondsOf(_limits.unfinishedGrace);
		std::vector<Connection*> holders;
		for (auto& entry : _connections)
		{
			Connection& connection = *entry.second;
			if (!connection.shut && connection.state == Connection::SERVING && connection.holdsUnfinishedThread.load())
				holders.push_back(&connection);
		}
		const auto shareOf = [&holders](const std::string& address)
		{
			return static_cast<std::size_t>(std::count_if(holders.begin(), holders.end(),
				[&address](const Connection* pOther) { return pOther->address == address; }));
		};
		// The oldest of the address holding most, of those past the grace and of all.
		Connection* pVictim = nullptr;
		std::size_t victimShare = 0;
		long long victimSince = 0;
		Connection* pYoung = nullptr;
		std::size_t youngShare = 0;
		long long youngSince = 0;
		for (Connection* pHolder : holders)
		{
			const long long since = pHolder->unfinishedSince.load();
			if (since == 0)
				continue;
			const std::size_t share = shareOf(pHolder->address);
			if (since <= latest && (!pVictim || share > victimShare || (share == victimShare && since < victimSince)))
			{
				pVictim = pHolder;
				victimShare = share;
				victimSince = since;
			}
			if (!pYoung || share > youngShare || (share == youngShare && since < youngSince))
			{
				pYoung = pHolder;
				youngShare = share;
				youngSince = since;
			}
		}
		if (!pVictim && pYoung && pStarter)
		{
			if (youngShare > shareOf(pStarter->address) + 1)
				pVictim = pYoung;
			else
			{
				for (Connection* pHolder : holders)
				{
					if (pHolder != pStarter && pHolder->address == pStarter->address && pHolder->unfinishedSince.load() != 0
						&& (!pVictim || pHolder->unfinishedSince.load() < pVictim->unfinishedSince.load()))
						pVictim = pHolder;
				}
			}
		}
		if (!pVictim)
			return false;
		shut(*pVictim);
		return true;
	}

	/// Serves the connection whose turn this thread has taken, then, while its address has ready
	/// connections waiting for a thread it may take, those.
	void serve(std::shared_ptr<Connection> pConnection)
	{
		while (pConnection)
		{
			Outcome outcome = serveRequests(*pConnection);
			pConnection->leaveUnfinished();
			std::shared_ptr<Connection> pNext;
			{
				std::lock_guard<std::mutex> lock(_mutex);
				const auto found = _addresses.find(pConnection->address);
				Address& address = found->second;
				--address.serving;
				if (outcome != Outcome::CLOSE && !_stopping && !pConnection->shut)
				{
					pConnection->state = outcome == Outcome::QUEUE ? Connection::PENDING : Connection::WAITING;
					pConnection->idleSince = ZT::Utility::SteadyTime::milliseconds();
					if (outcome == Outcome::QUEUE)
						_ready.push_back(pConnection);
				}
				else
				{
					outcome = Outcome::CLOSE;
					if (_connections.erase(pConnection->id) > 0)
						unlist(*pConnection);
					--address.connections;
					if (pConnection->shut)
						--_closing;
				}
				if (!address.pending.empty())
				{
					pNext = address.pending.front();
					address.pending.pop_front();
					startTurn(*pNext, address);
				}
				else if (address.connections == 0 && address.serving == 0)
					_addresses.erase(found);
			}
			if (outcome == Outcome::WAIT)
				watch(*pConnection, EPOLL_CTL_MOD);
			else if (outcome == Outcome::QUEUE)
			{
				const std::uint64_t one = 1;
				if (::write(_readyEvent, &one, sizeof(one)) < 0)
				{
					// Only an overflow of the count fails, which a queue this short never reaches.
				}
			}
			else
				close(*pConnection);
			// Between two turns the thread holds no connection: it gives its core to the threads
			// that wait for one before it takes the next. Under a load that keeps every thread
			// busy a thread would otherwise never block, use up its time slice turn after turn
			// and be preempted within a request, whose connection then waits for as long as the
			// scheduler serves the others: tens of milliseconds with a few threads to a core,
			// hundreds when other processes share it. A turn ended here lets a preempted thread
			// finish the request it holds first.
			::sched_yield();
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
		++_closing;
		::shutdown(connection.fd, SHUT_RDWR);
	}

	enum class Outcome
	{
		CLOSE, ///< the connection ends
		WAIT,  ///< back to the epoll set for its next request
		QUEUE  ///< holds more requests at hand, queued behind the other ready connections
	};

	/// Answers the requests of a ready connection while its bytes are at hand, at most
	/// requestsPerTurn of them.
	Outcome serveRequests(Connection& connection)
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
		if (connection.pHandshake)
		{
			Outcome outcome = Outcome::CLOSE;
			if (!shakeHands(connection, outcome))
				return outcome;
		}
		for (int served = 0;; ++served)
		{
			if (served == _limits.requestsPerTurn)
				return Outcome::QUEUE;
			if (served > 0)
			{
				connection.beginRequest();
				connection.overBound();
			}
			connection.headDeadline = ZT::Utility::SteadyTime::milliseconds() + millisecondsOf(_limits.headTimeout);
			bool handling = false;
			try
			{
				session.readHead();
				struct Replayed
				{
					ConnectionSession& session;
					~Replayed()
					{
						try
						{
							session.endReplay();
						}
						catch (...)
						{
						}
					}
				} replayed{session};
				Poco::Net::HTTPServerResponseImpl response(session);
				FramedRequest request(response, session, _pParams.get());
				session.endReplay();
				connection.headDeadline = 0;
				setDate(response);
				if (const int refusal = framingRefusal(request))
				{
					response.setVersion(Poco::Net::HTTPMessage::HTTP_1_1);
					sendRefusal(response, static_cast<Poco::Net::HTTPResponse::HTTPStatus>(refusal));
					return Outcome::CLOSE;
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
					return Outcome::CLOSE;
				}
				// A WebSocket has taken the connection over and ended it.
				if (Poco::icompare(request.get("Upgrade", ""), "websocket") == 0)
					return Outcome::CLOSE;
				if (!response.getKeepAlive() || !drain(request))
					return Outcome::CLOSE;
				if (!session.holdsMore(connection.secure))
					return Outcome::WAIT;
			}
			catch (const Poco::Net::NoMessageException&)
			{
				return Outcome::CLOSE;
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
				return Outcome::CLOSE;
			}
			catch (const Poco::Exception& e)
			{
				// The peer's end of the connection (a reset, a time-out, a TLS failure) ends the
				// connection quietly; anything else that a handler let out goes to the process's
				// error handler, as it would from any thread. A length that is no number is the
				// request's fault and answered so.
				if (handling && !session.networkException() && !isConnectionFailure(e))
					Poco::ErrorHandler::handle(e);
				else if (!handling && dynamic_cast<const Poco::SyntaxException*>(&e))
				{
					try
					{
						sendRefusal(session, Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
					}
					catch (...)
					{
					}
				}
				return Outcome::CLOSE;
			}
			catch (const std::exception& e)
			{
				if (handling)
					Poco::ErrorHandler::handle(e);
				return Outcome::CLOSE;
			}
			catch (...)
			{
				if (handling)
					Poco::ErrorHandler::handle();
				return Outcome::CLOSE;
			}
		}
	}

	/// Takes a secure connection's handshake on with what its peer has sent, without waiting for
	/// more: the thread is free again at once, and a handshake that its peer leaves half done holds
	/// none (the reaper ends it headTimeout after the accept). Once complete, a connection without a
	/// request at hand waits idle in the epoll set, as one between requests does: its request's wait
	/// begins with its first octet, not with its accept. True when a request is at hand to be served
	/// now; else the outcome of the turn.
	bool shakeHands(Connection& connection, Outcome& outcome)
	{
		int step = 0;
		try
		{
			step = connection.pHandshake->handshakeStep();
		}
		catch (...)
		{
			outcome = Outcome::CLOSE;
			return false;
		}
		if (step == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_READ || step == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE)
		{
			connection.watchedEvents = step == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE ? EPOLLOUT : EPOLLIN;
			outcome = Outcome::WAIT;
			return false;
		}
		connection.watchedEvents = EPOLLIN;
		if (step <= 0)
		{
			outcome = Outcome::CLOSE;
			return false;
		}
		connection.pHandshake = nullptr;
		connection.handshakeDeadline = 0;
		char octet = 0;
		if (connection.pSession->holdsMore(true) || ::recv(connection.fd, &octet, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
		{
			connection.unfinishedSince = ZT::Utility::SteadyTime::milliseconds();
			return true;
		}
		connection.unfinishedSince = 0;
		connection.leaveUnfinished();
		outcome = Outcome::WAIT;
		return false;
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
			const long long now = ZT::Utility::SteadyTime::milliseconds();
			const long long idle = millisecondsOf(_limits.idleTimeout);
			std::unique_lock<std::mutex> lock(_mutex);
			// Threads that wait on their peers past the bound, and no free thread to start a turn
			// that would close one: the oldest of them go now.
			for (int over = liveUnfinishedThreads() - _limits.unfinishedThreads; over > 0; --over)
			{
				if (!closeUnfinishedThread(nullptr))
					break;
			}
			std::vector<Connection*> idleOnes;
			for (auto& entry : _connections)
			{
				Connection& connection = *entry.second;
				if (connection.shut)
					continue;
				const long long head = connection.headDeadline.load();
				const long long transfer = connection.transferDeadline.load();
				const long long handshake = connection.handshakeDeadline.load();
				const bool expired = (handshake != 0 && now > handshake) || (connection.state == Connection::SERVING
					? (head != 0 && now > head) || (transfer != 0 && now > transfer)
					: now - connection.idleSince > idle);
				if (expired && connection.state != Connection::SERVING)
					idleOnes.push_back(&connection);
				else if (expired)
					shut(connection);
			}
			std::vector<std::shared_ptr<Connection>> dropped;
			for (Connection* pConnection : idleOnes)
				drop(*pConnection, dropped);
			lock.unlock();
			for (const std::shared_ptr<Connection>& pDropped : dropped)
				close(*pDropped);
			logCrowd(false);
		}
	}

	Poco::Net::HTTPRequestHandlerFactory::Ptr _pFactory;
	Poco::ThreadPool& _pool;
	const Limits _limits;
	Poco::Net::HTTPServerParams::Ptr _pParams;
	int _epoll;
	int _wake;
	int _readyEvent;
	int _acceptWake; ///< wakes the accepting thread when a listener comes or goes, or at the stop
	int _spare;      ///< kept open to accept and close a newcomer while no other descriptor is left
	Listener _listeners[2];

	mutable std::mutex _mutex;
	std::unordered_map<std::uint32_t, std::shared_ptr<Connection>> _connections;
	/// The same connections in a row that a newcomer's search for room runs through at each accept.
	std::vector<Connection*> _slots;
	Oldest _oldest; ///< with the server's lock
	std::uint32_t _lastId = 0; ///< of the last connection admitted
	std::unordered_map<std::string, Address> _addresses;
	std::deque<std::shared_ptr<Connection>> _ready; ///< connections with requests at hand after a full turn
	int _closing = 0;                               ///< connections shut and not yet let go of
	std::atomic<int> _unfinishedThreads{0};
	Counted _closedForNewcomers;
	Counted _refusedAtAddressLimit;
	Counted _refusedWithoutRoom;
	Counted _refusedWithoutDescriptor;

	std::atomic<bool> _stopping{false};
	std::mutex _runMutex;
	std::mutex _waitMutex; ///< held by the one thread that waits in the epoll set
	std::condition_variable _runChanged;
	int _running = 0;
	bool _started = false;

	std::mutex _reaperMutex;
	std::condition_variable _reaperWake;
	std::thread _reaper;
	std::thread _acceptor;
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

int WebServerConnections::descriptorsBesideTheLimit()
{
	return CLOSING_BESIDE_THE_LIMIT + 1;
}

} } // namespace ZT::TovakWeb
