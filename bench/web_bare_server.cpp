// A bare HTTP server on Poco's HTTP layer with the web server's thread pool and parameters, answering every
// request with a fixed body: the yardstick for the daemon's web front door in bench/web-compare.sh.
//
//   web_bare_server --port N

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

const std::string BODY = "Link: </bacnetws>; rel=\"http://bacnet.org/csml/rel#server-root\"; title=\"bare server\"";

class FixedHandler: public Poco::Net::HTTPRequestHandler
{
public:
	void handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) override
	{
		// Type and length have to be set before send(), which writes the header and returns the
		// stream for the body.
		response.setContentType("text/plain");
		response.setContentLength(static_cast<std::streamsize>(BODY.size()));
		response.send() << BODY;
	}
};

class FixedFactory: public Poco::Net::HTTPRequestHandlerFactory
{
public:
	Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
	{
		// The server takes ownership and deletes the handler once the request is answered.
		return new FixedHandler;
	}
};

} // namespace

int main(int argc, char** argv)
{
	int port = 0;
	// Stops one short of the end so that a value can follow; a trailing "--port" alone leaves port
	// at 0 and leads to the usage text.
	for (int i = 1; i + 1 < argc; ++i)
	{
		if (std::strcmp(argv[i], "--port") == 0)
			port = std::stoi(argv[i + 1]);
	}
	if (port <= 0)
	{
		std::cerr << "usage: web_bare_server --port N" << std::endl;
		return 2;
	}
	// Blocked before any thread is started, because new threads inherit the mask. Otherwise a
	// SIGTERM could end the process by its default action instead of reaching sigwait().
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);

	// Between 16 and 30 threads, idle ones kept for 60 seconds. The server only refers to the
	// pool, so the pool is declared first and outlives it.
	Poco::ThreadPool pool("WebServer", 16, 30, 60);
	Poco::Net::ServerSocket socket;
	socket.bind(Poco::Net::SocketAddress(Poco::Net::IPAddress(), static_cast<Poco::UInt16>(port)), true, false);
	socket.listen(64);
	Poco::Net::HTTPServer server(new FixedFactory, pool, socket, new Poco::Net::HTTPServerParams);
	server.start();
	// Printed after start(), so whoever waits for this line can connect at once.
	std::cout << "listening on " << port << std::endl;
	int received = 0;
	sigwait(&signals, &received);
	// New connections are refused first, then the pool's threads are stopped and waited for.
	server.stop();
	pool.stopAll();
	return 0;
}
