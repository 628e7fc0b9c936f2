//
// TulTCPServerConnection.cpp
//

#include "Bus/Conectric/TulTCPServerConnection.h"

#include "Bus/Conectric/NotificationSensor.h"
#include "Bus/Conectric/SensorMessageFramer.h"

#include <Poco/Clock.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

namespace
{
	const int RECEIVE_SIZE = 4095;

	// The queue is read by every connection thread and changed by the bus thread: the lock makes
	// clearing it final, so that a stopped bus never receives into a queue it is about to delete.
	Poco::FastMutex queueMutex;
	Poco::NotificationQueue* queuePlugin = nullptr;

	class LiveConnection
	{
	public:
		explicit LiveConnection(SensorConnections& connections): _connections(connections) { ++_connections.live; }
		~LiveConnection() { --_connections.live; }

	private:
		SensorConnections& _connections;
	};
}

TulTCPServerConnection::TulTCPServerConnection(const Poco::Net::StreamSocket& socket, const std::shared_ptr<SensorConnections>& connections):
	Poco::Net::TCPServerConnection(socket),
	_connections(connections)
{
}

void TulTCPServerConnection::run()
{
	const LiveConnection live(*_connections);
	SensorMessageFramer framer;
	char buffer[RECEIVE_SIZE + 1];
	try
	{
		socket().setReceiveTimeout(Poco::Timespan(1, 0));
		while (!_connections->stopping)
		{
			int received = 0;
			try
			{
				received = socket().receiveBytes(buffer, RECEIVE_SIZE);
			}
			catch (const Poco::TimeoutException&)
			{
				continue;
			}
			if (received <= 0)
				break;
			switch (framer.feed(buffer, static_cast<std::size_t>(received), &TulTCPServerConnection::ParseAndDeliverMessage))
			{
			case SensorMessageFramer::OK:
				break;
			case SensorMessageFramer::BRACE_MISMATCH:
				throw Poco::SyntaxException("ZT:Peripherals::Conectric::TulTCPServerConnection::run() '{' / '}' mismatch");
			case SensorMessageFramer::TOO_LONG:
				throw Poco::DataFormatException("ZT:Peripherals::Conectric::TulTCPServerConnection::run() message longer than",
					std::to_string(SensorMessageFramer::DEFAULT_MAX_MESSAGE) + " bytes");
			}
		}
	}
	catch (const Poco::Exception& e)
	{
		std::cerr << "Error: " << e.displayText() << std::endl;
	}
}

void TulTCPServerConnection::ParseAndDeliverMessage(const std::string& message)
{
	DataSensor sensor;
	std::string error;
	if (!sensor.parse(message, error))
	{
		std::cout << "Parse error! " << error << '\n' << message << std::endl;
		return;
	}
	Poco::FastMutex::ScopedLock lock(queueMutex);
	if (queuePlugin)
		queuePlugin->enqueueNotification(new NotificationSensor(sensor));
}

void TulTCPServerConnection::setQueuePlugin(Poco::NotificationQueue* queue)
{
	Poco::FastMutex::ScopedLock lock(queueMutex);
	queuePlugin = queue;
}

void TulTCPServerConnection::clearQueuePlugin(Poco::NotificationQueue* queue)
{
	Poco::FastMutex::ScopedLock lock(queueMutex);
	if (queuePlugin == queue)
		queuePlugin = nullptr;
}

bool TulTCPServerConnection::waitForConnectionsToEnd(SensorConnections& connections, long timeoutMs)
{
	connections.stopping = true;
	const Poco::Clock started;
	while (connections.live > 0)
	{
		if (started.elapsed() / 1000 >= timeoutMs)
			return false;
		Poco::Thread::sleep(20);
	}
	return true;
}

TulTCPServerConnectionFactory::TulTCPServerConnectionFactory(const std::shared_ptr<SensorConnections>& connections):
	_connections(connections)
{
}

Poco::Net::TCPServerConnection* TulTCPServerConnectionFactory::createConnection(const Poco::Net::StreamSocket& socket)
{
	return new TulTCPServerConnection(socket, _connections);
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
