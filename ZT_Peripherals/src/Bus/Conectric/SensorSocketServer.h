//
// SensorSocketServer.h
//
// The Unix-domain socket on which the sensor gateway delivers its messages.
//

#ifndef ZT_Peripherals_Bus_Conectric_SensorSocketServer_INCLUDED
#define ZT_Peripherals_Bus_Conectric_SensorSocketServer_INCLUDED

#include <Poco/NotificationQueue.h>

#include <memory>
#include <string>

namespace Poco {
class File;
class ThreadPool;
namespace Net {
class ServerSocket;
class SocketAddress;
class TCPServer;
}
}

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class SensorConnections;

class SensorSocketServer
	/// Listens on the sensor socket and runs each connection on a thread pool of its own, of at most
	/// MAX_CONNECTIONS threads (further connections wait in a queue of BACKLOG). The socket
	/// file is readable and writable by its owner and group only: the gateway process must run as the
	/// controller's user or as a member of the controller's group.
{
public:
	static const std::string DEFAULT_PATH; ///< "/dev/shm/TOVAKConectricUnixSocket"
	static const int BACKLOG = 64;
	static const int MAX_CONNECTIONS = 16;

	SensorSocketServer();
	~SensorSocketServer();
		/// Stops the server.

	void start(const std::string& path, Poco::NotificationQueue* queue);
		/// Replaces any file at the path by the socket and starts accepting; parsed messages go to
		/// the queue. Errors of bind, listen and start propagate.

	void stop();
		/// Stops accepting, ends the open connections and detaches them from the queue, then removes
		/// the socket file. After it returns, no connection enqueues into the queue.

	static bool removeFileIfExist(const std::string& path);
		/// Removes the file at the path; always true.

private:
	SensorSocketServer(const SensorSocketServer&) = delete;
	SensorSocketServer& operator=(const SensorSocketServer&) = delete;

	Poco::NotificationQueue* _queue = nullptr;
	std::shared_ptr<SensorConnections> _connections;
	std::unique_ptr<Poco::File> socketFile;
	std::unique_ptr<Poco::Net::SocketAddress> socketAddress;
	std::unique_ptr<Poco::Net::ServerSocket> serverSocket;
	std::unique_ptr<Poco::ThreadPool> threadPool;
	std::unique_ptr<Poco::Net::TCPServer> tcpServer;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
