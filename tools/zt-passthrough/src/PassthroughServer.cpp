//
// PassthroughServer.cpp
//

#include "PassthroughServer.h"

#include "SocketToSerialConnection.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/TCPServer.h>
#include <Poco/Net/TCPServerParams.h>

#include <iostream>
#include <memory>

// Reads the listening address, port and serial device from the configuration, starts a TCP server
// and blocks until the process is asked to terminate. The factory gives each accepted client a
// SocketToSerialConnection on the configured device; a single thread serves them in turn. The
// configuration has to be loaded in initialize(), before main() reads it.
const std::string PassthroughServer::DEFAULT_ADDRESS = "127.0.0.1";

PassthroughServer::PassthroughServer()
{
}

PassthroughServer::~PassthroughServer()
{
}

void PassthroughServer::initialize(Poco::Util::Application& self)
{
	loadConfiguration();
	Poco::Util::ServerApplication::initialize(self);
}

void PassthroughServer::uninitialize()
{
	Poco::Util::ServerApplication::uninitialize();
}

int PassthroughServer::main(const std::vector<std::string>&)
{
	const std::string address = config().getString("passthrough.address", DEFAULT_ADDRESS);
	const int port = config().getInt("passthrough.port", DEFAULT_PORT);
	const std::string device = config().getString("passthrough.device", SocketToSerialConnection::SERIAL_DEVICE);

	Poco::Net::TCPServerParams::Ptr pParams = new Poco::Net::TCPServerParams;
	pParams->setMaxThreads(MAX_THREADS);
	pParams->setMaxQueued(MAX_QUEUED);

	// Without SO_REUSEPORT: a second server on the same port must fail to start instead of sharing the
	// port's connections with the first.
	Poco::Net::ServerSocket serverSocket;
	serverSocket.bind(Poco::Net::SocketAddress(address, static_cast<Poco::UInt16>(port)), true, false);
	serverSocket.listen(LISTEN_BACKLOG);
	// The server owns the factory and deletes it, so it is not kept here.
	auto pServer = std::make_unique<Poco::Net::TCPServer>(new SocketToSerialConnectionFactory(device), serverSocket, pParams);
	pServer->start();

	std::cout << std::endl
		<< "TCP server started" << std::endl
		<< "\tAddress: " << serverSocket.address().toString() << std::endl
		<< "\tMax threads: " << pServer->params().getMaxThreads() << std::endl
		<< "\tMax queued: " << pServer->params().getMaxQueued() << std::endl
		<< std::endl;

	waitForTerminationRequest();

	// Comes before stop() so that a running relay leaves its loop. The flag is not cleared again:
	// a connection that starts later ends without relaying.
	SocketToSerialConnection::stopAll();
	pServer->stop();
	pServer.reset();
	return Poco::Util::Application::EXIT_OK;
}
