// The connections of the web listeners with small limits, over real loopback sockets: what one client address may
// hold (connections, threads) while another is served, and the end of idle connections and of heads that take too
// long.

#include "ZT_TovakWeb/WS/WebServerConnections.h"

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

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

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

class Handler: public Poco::Net::HTTPRequestHandler
{
public:
	explicit Handler(Gate& gate): _gate(gate) {}

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
	{
		if (request.getURI() == "/hold")
			_gate.wait();
		response.setContentLength(2);
		response.send() << "ok";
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
