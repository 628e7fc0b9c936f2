//
// SensorSocketServer.cpp
//

#include "Bus/Conectric/SensorSocketServer.h"

#include "Bus/Conectric/TulTCPServerConnection.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/TCPServer.h>
#include <Poco/Net/TCPServerParams.h>
#include <Poco/ThreadPool.h>

#include <sys/stat.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

namespace
{
	// A connection ends at its next one-second receive time-out once it is told to stop.
	const long CONNECTION_END_WAIT_MS = 5000;
}

const std::string SensorSocketServer::DEFAULT_PATH("/dev/shm/TOVAKConectricUnixSocket");

SensorSocketServer::SensorSocketServer() = default;

// An exception must not leave a destructor, so whatever stop() throws ends here.
SensorSocketServer::~SensorSocketServer()
{
	try
	{
		stop();
	}
	catch (...)
	{
	}
}

// A missing file raises an exception in Poco, which is swallowed like any other failure; callers
// need not check for existence first.
bool SensorSocketServer::removeFileIfExist(const std::string& path)
{
	try
	{
		Poco::File(path).remove(false);
	}
	catch (...)
	{
	}
	return true;
}

// Stops a running server first, so a second start() replaces it. If a later step throws, the
// members set so far stay in place and the next stop() clears them.
void SensorSocketServer::start(const std::string& path, Poco::NotificationQueue* queue)
{
	stop();
	// A socket file left by an earlier run would make bind() fail with the address in use.
	removeFileIfExist(path);
	socketFile.reset(new Poco::File(path));
	socketAddress.reset(new Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
	serverSocket.reset(new Poco::Net::ServerSocket());
	serverSocket->bind(*socketAddress);
	// Narrowed before listen: until then no peer can connect, so no one outside the owner and the
	// group gets in through the umask's mode.
	if (::chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) != 0)
		throw Poco::FileAccessDeniedException("cannot set the mode of the sensor socket", path);
	serverSocket->listen(BACKLOG);

	_queue = queue;
	TulTCPServerConnection::setQueuePlugin(queue);
	_connections = std::make_shared<SensorConnections>();
	_connections->threads = MAX_CONNECTIONS;
	// The pool's upper bound equals the server's maximum of threads, so each connection the server
	// admits can get a thread.
	threadPool.reset(new Poco::ThreadPool(2, MAX_CONNECTIONS));
	Poco::Net::TCPServerParams::Ptr pParams = new Poco::Net::TCPServerParams;
	pParams->setMaxThreads(MAX_CONNECTIONS);
	pParams->setMaxQueued(BACKLOG);
	tcpServer.reset(new Poco::Net::TCPServer(new TulTCPServerConnectionFactory(_connections), *threadPool, *serverSocket, pParams));
	tcpServer->start();
}

void SensorSocketServer::stop()
{
	if (tcpServer)
	{
		// This ends accepting but not the connections already being served, hence the bounded wait
		// that follows.
		tcpServer->stop();
		TulTCPServerConnection::waitForConnectionsToEnd(*_connections, CONNECTION_END_WAIT_MS);
	}
	if (_queue)
	{
		TulTCPServerConnection::clearQueuePlugin(_queue);
		_queue = nullptr;
	}
	if (socketFile)
		removeFileIfExist(socketFile->path());
	// The server goes before the pool because it holds a reference to it.
	tcpServer.reset();
	threadPool.reset();
	_connections.reset();
	serverSocket.reset();
	socketAddress.reset();
	socketFile.reset();
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
