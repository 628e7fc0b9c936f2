//
// LoopbackHttpServer.h
//
// Poco's HTTP server on a free loopback port, for tests of request handlers.
//

#ifndef ZT_Test_LoopbackHttpServer_INCLUDED
#define ZT_Test_LoopbackHttpServer_INCLUDED

#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>

#include <memory>

namespace ZT {
namespace Test {

/// Serves the handlers of the factory from construction until destruction.
class LoopbackHttpServer
{
public:
	explicit LoopbackHttpServer(Poco::Net::HTTPRequestHandlerFactory::Ptr factory)
	{
		_socket.bind(Poco::Net::SocketAddress("127.0.0.1", 0), true, false);
		_socket.listen(16);
		_server.reset(new Poco::Net::HTTPServer(factory, _socket, new Poco::Net::HTTPServerParams));
		_server->start();
	}

	~LoopbackHttpServer()
	{
		_server->stop();
	}

	LoopbackHttpServer(const LoopbackHttpServer&) = delete;
	LoopbackHttpServer& operator = (const LoopbackHttpServer&) = delete;

	Poco::UInt16 port() const
	{
		return _socket.address().port();
	}

private:
	Poco::Net::ServerSocket _socket;
	std::unique_ptr<Poco::Net::HTTPServer> _server;
};

} } // namespace ZT::Test

#endif // ZT_Test_LoopbackHttpServer_INCLUDED
