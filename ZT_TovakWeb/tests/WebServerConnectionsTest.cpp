// The connections of the web listeners with small limits, over real loopback sockets: what one client address may
// hold (connections, threads) while another is served, the end of idle connections and of heads that take too
// long, what several addresses together may hold, peers that send a body or take an answer too slowly, the
// turns of a connection with many requests at hand, the threads that many busy connections of one address share,
// and the ends and Date that each request of a kept-alive connection is given.

#include "ZT_TovakWeb/WS/WebServerConnections.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Answers "/hold" only once released, everything else at once.
class Gate
{
public:
	void wait()
	{
		std::unique_lock<std::mutex> lock(_mutex);
		++_held;
		_changed.notify_all();
		_changed.wait(lock, [this] { return _open; });
	}

	bool waitForHeld(int count)
	{
		std::unique_lock<std::mutex> lock(_mutex);
		return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _held >= count; });
	}

	void open()
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_open = true;
		_changed.notify_all();
	}

private:
	std::mutex _mutex;
	std::condition_variable _changed;
	int _held = 0;
	bool _open = false;
};

/// The order in which the handlers of one server answered.
std::atomic<int> answered{0};

/// Handlers of "/busy" that run now, and the most that ran at once.
std::atomic<int> busyNow{0};
std::atomic<int> busiest{0};

/// Answers "/hold" once the gate opens, "/big" with 4 KiB, a POST once its body is read, "/busy" after a
/// millisecond, counting the handlers that run at once, everything else at once; each answer carries its place
/// in the order of answers.
class Handler: public Poco::Net::HTTPRequestHandler
{
public:
	explicit Handler(Gate& gate): _gate(gate) {}

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
	{
		if (request.getURI() == "/hold")
			_gate.wait();
		if (request.getURI() == "/busy")
		{
			const int now = ++busyNow;
			for (int most = busiest.load(); now > most && !busiest.compare_exchange_weak(most, now);)
			{
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			--busyNow;
		}
		if (request.getMethod() == "POST")
		{
			std::string body;
			char buffer[256];
			while (request.stream().read(buffer, sizeof(buffer)) || request.stream().gcount() > 0)
				body.append(buffer, static_cast<std::size_t>(request.stream().gcount()));
		}
		response.set("X-Order", std::to_string(++answered));
		if (request.getURI() == "/ends")
		{
			response.set("X-Client", request.clientAddress().toString());
			response.set("X-Server", request.serverAddress().toString());
		}
		const std::string body = request.getURI() == "/big" ? std::string(4096, 'b') : std::string("ok");
		response.setContentLength(static_cast<std::streamsize>(body.size()));
		response.send() << body;
	}

private:
	Gate& _gate;
};

class Factory: public Poco::Net::HTTPRequestHandlerFactory
{
public:
	explicit Factory(Gate& gate): _gate(gate) {}

	Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
	{
		return new Handler(_gate);
	}

private:
	Gate& _gate;
};

/// A client socket from the source address to the server's port (-1 when it cannot connect).
int connectFrom(const char* source, int port)
{
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in local{};
	local.sin_family = AF_INET;
	::inet_pton(AF_INET, source, &local.sin_addr);
	sockaddr_in remote{};
	remote.sin_family = AF_INET;
	remote.sin_port = htons(static_cast<uint16_t>(port));
	::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
	if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0
		|| ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0)
	{
		::close(fd);
		return -1;
	}
	return fd;
}

void sendText(int fd, const std::string& text)
{
	ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

/// What arrives within the time: the text, or "closed" when the server ends the connection first, or "" when
/// nothing comes.
std::string receive(int fd, int milliseconds)
{
	pollfd ready{fd, POLLIN, 0};
	if (::poll(&ready, 1, milliseconds) <= 0)
		return std::string();
	char buffer[4096];
	const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
	return got <= 0 ? std::string("closed") : std::string(buffer, static_cast<std::size_t>(got));
}

/// Every octet that arrives within the time, until the server closes (then "closed" is appended) or stays silent.
std::string receiveAll(int fd, int milliseconds)
{
	std::string got;
	for (;;)
	{
		const std::string part = receive(fd, milliseconds);
		if (part.empty())
			return got;
		got += part;
		if (part == "closed")
			return got;
	}
}

/// A server of its own with the limits that a test needs.
struct Server
{
	explicit Server(const ZT::TovakWeb::WebServerConnections::Limits& limits):
		pool("WebServerLimits", 1, limits.threads)
	{
		socket.bind(Poco::Net::SocketAddress("127.0.0.1", 0), true);
		socket.listen(64);
		port = socket.address().port();
		connections.reset(new ZT::TovakWeb::WebServerConnections(new Factory(gate), pool, limits));
		connections->addListener(socket, false);
		connections->start();
	}

	~Server()
	{
		gate.open();
		connections->stop();
		pool.stopAll();
	}

	/// Waits until the server holds no more than the connections; false when it still holds more after 20 s.
	bool waitForConnections(int most)
	{
		for (int i = 0; i < 200 && connections->openConnections() > most; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		return connections->openConnections() <= most;
	}

	Gate gate;
	Poco::ThreadPool pool;
	Poco::Net::ServerSocket socket;
	int port = 0;
	std::unique_ptr<ZT::TovakWeb::WebServerConnections> connections;
};

/// Limits under which only the bounds of several addresses together end a connection in a test's time: every
/// time-out is long.
ZT::TovakWeb::WebServerConnections::Limits patientLimits()
{
	ZT::TovakWeb::WebServerConnections::Limits limits;
	limits.threads = 4;
	limits.threadsPerAddress = 2;
	limits.unfinishedThreads = 2;
	limits.unfinishedGrace = Poco::Timespan(0, 0);
	limits.connections = 8;
	limits.connectionsPerAddress = 4;
	limits.headTimeout = Poco::Timespan(120, 0);
	limits.idleTimeout = Poco::Timespan(120, 0);
	limits.receiveTimeout = Poco::Timespan(120, 0);
	limits.transferAllowance = Poco::Timespan(120, 0);
	return limits;
}

class WebServerConnectionsTest: public ::testing::Test
{
protected:
	WebServerConnectionsTest():
		pool("WebServerTest", 4, 4)
	{
		socket.bind(Poco::Net::SocketAddress("127.0.0.1", 0), true);
		socket.listen(64);
		port = socket.address().port();
		ZT::TovakWeb::WebServerConnections::Limits limits;
		limits.threads = 4;
		limits.threadsPerAddress = 2;
		limits.connections = 16;
		limits.connectionsPerAddress = 3;
		limits.headTimeout = Poco::Timespan(1, 0);
		limits.idleTimeout = Poco::Timespan(1, 0);
		connections.reset(new ZT::TovakWeb::WebServerConnections(new Factory(gate), pool, limits));
		connections->addListener(socket, false);
		connections->start();
	}

	~WebServerConnectionsTest() override
	{
		gate.open();
		connections->stop();
		pool.stopAll();
	}

	Gate gate;
	Poco::ThreadPool pool;
	Poco::Net::ServerSocket socket;
	int port = 0;
	std::unique_ptr<ZT::TovakWeb::WebServerConnections> connections;
};

const std::string GET = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string HOLD = "GET /hold HTTP/1.1\r\nHost: x\r\n\r\n";

} // namespace

TEST_F(WebServerConnectionsTest, OneAddressHoldsItsShareOfConnectionsAndThreadsWhileAnotherIsServed)
{
	// Two requests of 127.0.0.2 hold its two threads; its third connection waits for one of them.
	const int first = connectFrom("127.0.0.2", port);
	const int second = connectFrom("127.0.0.2", port);
	const int third = connectFrom("127.0.0.2", port);
	ASSERT_GE(first, 0);
	ASSERT_GE(second, 0);
	ASSERT_GE(third, 0);
	sendText(first, HOLD);
	sendText(second, HOLD);
	ASSERT_TRUE(gate.waitForHeld(2));
	sendText(third, GET);

	// A fourth connection of that address is ended before it is read.
	const int fourth = connectFrom("127.0.0.2", port);
	ASSERT_GE(fourth, 0);
	EXPECT_EQ(receive(fourth, 5000), "closed");

	// Another address is served at once, by the threads the first one may not take.
	const int other = connectFrom("127.0.0.1", port);
	ASSERT_GE(other, 0);
	sendText(other, GET);
	EXPECT_NE(receive(other, 5000).find("200 OK"), std::string::npos);
	EXPECT_EQ(receive(third, 300), "") << "the third waits for a thread of its address";

	gate.open();
	EXPECT_NE(receive(third, 5000).find("200 OK"), std::string::npos);
	EXPECT_NE(receive(first, 5000).find("200 OK"), std::string::npos);
	for (const int fd : {first, second, third, fourth, other})
		::close(fd);
}

/// The value of a header field of an answer, or "".
std::string field(const std::string& answer, const std::string& name)
{
	std::smatch match;
	if (!std::regex_search(answer, match, std::regex("\r\n" + name + ": ([^\r]*)\r\n")))
		return std::string();
	return match[1];
}

/// The local end of a client socket, as the server sees it at its side: "127.0.0.N:port".
std::string localEnd(int fd)
{
	sockaddr_in local{};
	socklen_t length = sizeof(local);
	::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
	char text[INET_ADDRSTRLEN] = {};
	::inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text));
	return std::string(text) + ":" + std::to_string(ntohs(local.sin_port));
}

TEST(WebServerConnectionsKeptAlive, EveryRequestOfAConnectionSeesItsOwnEndsAndTheDateOfItsAnswer)
{
	// Idle connections are kept longer than the pause between the requests.
	Server served(patientLimits());
	const int port = served.port;
	const std::string ENDS = "GET /ends HTTP/1.1\r\nHost: x\r\n\r\n";
	const char* const sources[] = {"127.0.0.2", "127.0.0.3"};
	int fds[2];
	for (int i = 0; i < 2; ++i)
	{
		fds[i] = connectFrom(sources[i], port);
		ASSERT_GE(fds[i], 0);
	}
	const std::string server = "127.0.0.1:" + std::to_string(port);
	std::string dates[2];
	// The connections' requests in turn, the second ones in a later second than the first.
	for (int round = 0; round < 2; ++round)
	{
		if (round == 1)
			std::this_thread::sleep_for(std::chrono::milliseconds(1100));
		for (int i = 0; i < 2; ++i)
		{
			SCOPED_TRACE(std::string(sources[i]) + ", request " + std::to_string(round + 1));
			sendText(fds[i], ENDS);
			const std::string answer = receive(fds[i], 5000);
			ASSERT_NE(answer.find("200 OK"), std::string::npos) << answer;
			EXPECT_EQ(field(answer, "X-Client"), localEnd(fds[i]));
			EXPECT_EQ(field(answer, "X-Server"), server);
			const std::string date = field(answer, "Date");
			int tz = 0;
			const Poco::DateTime parsed = Poco::DateTimeParser::parse(Poco::DateTimeFormat::HTTP_FORMAT, date, tz);
			const Poco::Timespan off = Poco::DateTime() - parsed;
			EXPECT_LE(std::abs(off.totalSeconds()), 2) << date;
			if (i == 0)
				dates[round] = date;
		}
	}
	EXPECT_NE(dates[0], dates[1]) << "an answer a second later carries the later time";
	for (const int fd : fds)
		::close(fd);
}

TEST_F(WebServerConnectionsTest, IdleConnectionsAndSlowHeadsAreEndedWhileOthersAreServed)
{
	struct Case
	{
		const char* name;
		std::string sent; ///< sent at once; a slow head goes on one octet every 300 ms
		bool slow;
	};
	const Case cases[] = {
		{"silent from the start", "", false},
		{"silent after a request", GET, false},
		{"a head that never ends", "GET / HTTP/1.1\r\nHost: x\r\n", true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const int fd = connectFrom("127.0.0.2", port);
		ASSERT_GE(fd, 0);
		if (!c.sent.empty())
			sendText(fd, c.sent);
		std::string got;
		for (int i = 0; i < 30; ++i)
		{
			const std::string part = receive(fd, 300);
			if (part == "closed")
			{
				got += part;
				break;
			}
			got += part;
			if (c.slow)
				::send(fd, "X", 1, MSG_NOSIGNAL);
		}
		EXPECT_NE(got.find("closed"), std::string::npos) << got;
		::close(fd);
	}
	const int fd = connectFrom("127.0.0.1", port);
	sendText(fd, GET);
	EXPECT_NE(receive(fd, 5000).find("200 OK"), std::string::npos);
	::close(fd);
}

TEST(WebServerConnectionsLimits, ConnectionsOfSeveralAddressesThatNeverFinishARequestGiveWayToANewcomer)
{
	struct Case
	{
		const char* name;
		std::string sent; ///< by every connection of the strangers
		std::vector<const char*> sources;
		int grace; ///< seconds within which a connection is young
	};
	const Case cases[] = {
		// Each holds a thread in its head: four of them would take all four threads.
		{"heads that never end", "GET / HTTP/1.1\r\nHost: x\r\n", {"127.0.0.2", "127.0.0.3"}, 0},
		// They hold no thread, but all eight connections that the server keeps.
		{"connections that never send", "", {"127.0.0.2", "127.0.0.3"}, 0},
		// None has waited past the grace, and no address holds more than the newcomer's will.
		{"one young connection from each of eight addresses", "",
			{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9"}, 120},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ZT::TovakWeb::WebServerConnections::Limits limits = patientLimits();
		limits.unfinishedGrace = Poco::Timespan(c.grace, 0);
		Server server(limits);
		std::vector<int> strangers;
		for (const char* source : c.sources)
		{
			for (std::size_t i = 0; i < 8 / c.sources.size(); ++i)
			{
				const int fd = connectFrom(source, server.port);
				ASSERT_GE(fd, 0);
				if (!c.sent.empty())
					sendText(fd, c.sent);
				strangers.push_back(fd);
				// In order: the first is the one that has waited longest.
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
			}
		}
		const int newcomer = connectFrom("127.0.0.1", server.port);
		ASSERT_GE(newcomer, 0);
		sendText(newcomer, GET);
		EXPECT_NE(receive(newcomer, 10000).find("200 OK"), std::string::npos);
		EXPECT_EQ(receive(strangers.front(), 10000), "closed") << "the oldest of them made room";
		for (const int fd : strangers)
			::close(fd);
		::close(newcomer);
	}
}

TEST(WebServerConnectionsLimits, APeerThatSendsItsBodyOrTakesItsAnswerTooSlowlyIsEnded)
{
	ZT::TovakWeb::WebServerConnections::Limits limits = patientLimits();
	limits.unfinishedThreads = 4;
	limits.transferAllowance = Poco::Timespan(1, 0);
	// What the sockets of a slow reader hold (a few KiB) is credited at this rate: a few seconds.
	limits.minimumRate = 5000;
	Server server(limits);

	// A body of 100000 octets, one octet every 200 ms: each read comes well within any per-read time-out.
	const int body = connectFrom("127.0.0.2", server.port);
	ASSERT_GE(body, 0);
	sendText(body, "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n");
	std::string got;
	for (int i = 0; i < 100 && got.find("closed") == std::string::npos; ++i)
	{
		::send(body, "a", 1, MSG_NOSIGNAL);
		got += receive(body, 200);
	}
	EXPECT_NE(got.find("closed"), std::string::npos) << got;
	::close(body);

	// 2000 requests at once from a peer that reads nothing: its answers fill what the sockets hold and the
	// rest waits on the peer.
	const int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	const int small = 4096;
	::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
	sockaddr_in remote{};
	remote.sin_family = AF_INET;
	remote.sin_port = htons(static_cast<uint16_t>(server.port));
	::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
	ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)), 0);
	std::string pipelined;
	for (int i = 0; i < 2000; ++i)
		pipelined += "GET /big HTTP/1.1\r\nHost: x\r\n\r\n";
	std::thread sender([&] { ::send(reader, pipelined.data(), pipelined.size(), MSG_NOSIGNAL); });
	EXPECT_TRUE(server.waitForConnections(0)) << "the slow reader is still served";
	::shutdown(reader, SHUT_RDWR);
	sender.join();
	::close(reader);

	const int other = connectFrom("127.0.0.3", server.port);
	sendText(other, GET);
	EXPECT_NE(receive(other, 5000).find("200 OK"), std::string::npos);
	::close(other);
}

TEST(WebServerConnectionsLimits, AConnectionWithManyRequestsAtHandLetsOthersGoFirstAfterItsTurn)
{
	ZT::TovakWeb::WebServerConnections::Limits limits = patientLimits();
	limits.threads = 1;
	limits.threadsPerAddress = 1;
	limits.requestsPerTurn = 10;
	Server server(limits);
	const int before = answered.load();
	// The first request of the busy connection holds the only thread until the other one has sent.
	const int busy = connectFrom("127.0.0.2", server.port);
	ASSERT_GE(busy, 0);
	std::string pipelined = HOLD;
	for (int i = 0; i < 300; ++i)
		pipelined += GET;
	sendText(busy, pipelined);
	ASSERT_TRUE(server.gate.waitForHeld(1));
	const int other = connectFrom("127.0.0.3", server.port);
	ASSERT_GE(other, 0);
	sendText(other, GET);
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	server.gate.open();

	const std::string answer = receive(other, 10000);
	std::smatch order;
	ASSERT_TRUE(std::regex_search(answer, order, std::regex("X-Order: (\\d+)"))) << answer;
	EXPECT_LT(std::stoi(order[1]) - before, 100) << "the other connection waited for the busy one's 301 requests";
	std::string all;
	for (std::string part; (part = receive(busy, 2000)) != "" && part != "closed";)
		all += part;
	int answers = 0;
	for (std::size_t at = all.find("HTTP/1.1 200"); at != std::string::npos; at = all.find("HTTP/1.1 200", at + 1))
		++answers;
	EXPECT_EQ(answers, 301) << "every request of the busy connection is answered in the end";
	::close(busy);
	::close(other);
}

TEST(WebServerConnectionsLimits, ConnectionsOfOneAddressThatAllSendAtOnceAreEachAnsweredWithinItsThreads)
{
	// Twelve keep-alive connections of one address send request after request while it may hold two threads:
	// each turn that ends hands its thread to a waiting connection or gives it back while others queue.
	ZT::TovakWeb::WebServerConnections::Limits limits = patientLimits();
	limits.threads = 6;
	limits.threadsPerAddress = 2;
	limits.unfinishedThreads = 6;
	limits.connections = 16;
	limits.connectionsPerAddress = 12;
	Server server(limits);
	busiest = 0;
	const int clients = 12;
	const int requests = 100;
	std::atomic<int> answers{0};
	std::vector<std::thread> threads;
	for (int client = 0; client < clients; ++client)
	{
		threads.emplace_back([&]
		{
			const int fd = connectFrom("127.0.0.2", server.port);
			if (fd < 0)
				return;
			const std::string busy = "GET /busy HTTP/1.1\r\nHost: x\r\n\r\n";
			for (int i = 0; i < requests; ++i)
			{
				if (::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(busy.size()))
					break;
				std::string answer;
				while (answer.find("\r\n\r\nok") == std::string::npos)
				{
					const std::string part = receive(fd, 10000);
					if (part.empty() || part == "closed")
						break;
					answer += part;
				}
				if (answer.find("\r\n\r\nok") == std::string::npos)
					break;
				++answers;
			}
			::close(fd);
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(answers.load(), clients * requests) << "a connection was left waiting for a thread";
	EXPECT_LE(busiest.load(), 2) << "the address held more threads than its share";
	EXPECT_EQ(busiest.load(), 2) << "the address's two threads were never both taken";
}

TEST(WebServerConnectionsLimits, HeadsFramedSoThatServersCouldReadThemInTwoWaysAreRefused)
{
	Server server(patientLimits());
	struct Case
	{
		const char* name;
		std::string head;
		const char* expected; ///< the start of the answer
	};
	const Case cases[] = {
		{"a blank before the colon", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length : 5\r\n\r\n", "HTTP/1.1 400"},
		{"a NUL before the colon", std::string("GET / HTTP/1.1\r\nHost: x\r\nContent-Length") + '\0' + ": 5\r\n\r\n", "HTTP/1.1 400"},
		{"a line without a colon", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding chunked\r\n\r\n", "HTTP/1.1 400"},
		{"a folded line", "GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n Transfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400"},
		{"a length that is no number", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 400"},
		{"a length too large for any number", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
			"HTTP/1.1 400"},
		{"trailing words after the version", "GET / HTTP/1.1 junk\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
		{"two blanks in the request line", "GET  / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
		{"a lone carriage return", "GET / HTTP/1.1\r\nHost: x\rX-B: 2\r\n\r\n", "HTTP/1.1 400"},
		{"a control in a value", "GET / HTTP/1.1\r\nHost: x\r\nX-C: a\x01" "b\r\n\r\n", "HTTP/1.1 400"},
		{"a well-framed head", "GET / HTTP/1.1\r\nHost: x\r\nX-Tab: a\tb\r\n\r\n", "HTTP/1.1 200"},
		{"line ends without carriage returns", "GET / HTTP/1.1\nHost: x\n\n", "HTTP/1.1 200"},
		{"empty lines before the request", "\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const int fd = connectFrom("127.0.0.1", server.port);
		ASSERT_GE(fd, 0);
		sendText(fd, c.head);
		const std::string answer = receive(fd, 5000);
		EXPECT_EQ(answer.compare(0, std::strlen(c.expected), c.expected), 0) << answer;
		::close(fd);
	}
	// A head longer than one read of the session (with a value within the parser's limit) and a body behind it
	// reach the handler as sent.
	const int fd = connectFrom("127.0.0.1", server.port);
	ASSERT_GE(fd, 0);
	sendText(fd, "POST / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(6000, 'l') + "\r\nX-Longer: " + std::string(6000, 'm') + "\r\nContent-Length: 5\r\n\r\nhello" + GET);
	const std::string both = receiveAll(fd, 2000);
	EXPECT_NE(both.find("HTTP/1.1 200"), std::string::npos) << both;
	EXPECT_NE(both.find("HTTP/1.1 200", both.find("HTTP/1.1 200") + 1), std::string::npos) << both;
	::close(fd);
}
