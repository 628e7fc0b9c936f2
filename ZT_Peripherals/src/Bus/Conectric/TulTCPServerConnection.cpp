//
// TulTCPServerConnection.cpp
//

#include "ZT_Peripherals/Bus/Conectric/TulTCPServerConnection.h"

#include "ZT_Peripherals/Bus/Conectric/NotificationSensor.h"
#include "ZT_Peripherals/Bus/Conectric/SensorMessageFramer.h"

#include <Poco/Clock.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <atomic>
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
	std::atomic<bool> stopping(false);
	std::atomic<int> liveConnections(0);

	class LiveConnection
	{
	public:
		LiveConnection() { ++liveConnections; }
		~LiveConnection() { --liveConnections; }
	};
}

TulTCPServerConnection::TulTCPServerConnection(const Poco::Net::StreamSocket& socket):
	Poco::Net::TCPServerConnection(socket)
{
}

void TulTCPServerConnection::run()
{
	const LiveConnection live;
	SensorMessageFramer framer;
	char buffer[RECEIVE_SIZE + 1];
	try
	{
		socket().setReceiveTimeout(Poco::Timespan(1, 0));
		while (!stopThreadsActive())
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

void TulTCPServerConnection::startThreads()
{
	stopping = false;
}

void TulTCPServerConnection::stopThreads()
{
	stopping = true;
}

bool TulTCPServerConnection::stopThreadsActive()
{
	return stopping;
}

bool TulTCPServerConnection::waitForConnectionsToEnd(long timeoutMs)
{
	const Poco::Clock started;
	while (liveConnections > 0)
	{
		if (started.elapsed() / 1000 >= timeoutMs)
			return false;
		Poco::Thread::sleep(20);
	}
	return true;
}

Poco::Net::TCPServerConnection* TulTCPServerConnectionFactory::createConnection(const Poco::Net::StreamSocket& socket)
{
	return new TulTCPServerConnection(socket);
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
