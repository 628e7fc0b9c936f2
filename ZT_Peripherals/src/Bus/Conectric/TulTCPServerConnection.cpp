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
	// A client whose messages wait is not read from until the bus has taken them: this many waiting
	// messages stop every connection's reading (a connection may add the messages of one receive).
	const int QUEUE_BOUND = 1000;
	const long QUEUE_WAIT_MS = 20;
	// A connection that sends nothing ends after this long; when the server's threads are all but
	// used up, after the short limit, so that a sensor that connects still finds one free.
	const long SILENT_LIMIT_S = 60;
	const long SILENT_LIMIT_BUSY_S = 2;
	// A message may take this long from its first octet to its last (a gateway writes it at once): a
	// connection that trickles its octets holds its thread only so long, and only the short limit while
	// the threads are all but used up.
	const long MESSAGE_LIMIT_S = 10;
	const long MESSAGE_LIMIT_BUSY_S = 2;
	// Messages that do not parse are written to the console at most this often; the rest are counted.
	const Poco::Clock::ClockDiff PARSE_ERROR_INTERVAL_US = 10 * 1000 * 1000;
	Poco::FastMutex parseErrorMutex;
	Poco::Clock lastParseError(0);
	unsigned long parseErrorsUnshown = 0;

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
		Poco::Clock lastReceived;
		Poco::Clock messageStarted;
		const auto busy = [this] { return _connections->live >= _connections->threads - 1; };
		while (!_connections->stopping)
		{
			if (framer.pendingSize() > 0
				&& messageStarted.elapsed() >= static_cast<Poco::Clock::ClockDiff>(busy() ? MESSAGE_LIMIT_BUSY_S : MESSAGE_LIMIT_S) * 1000 * 1000)
			{
				throw Poco::TimeoutException("ZT:Peripherals::Conectric::TulTCPServerConnection::run() a message took longer than",
					std::to_string(busy() ? MESSAGE_LIMIT_BUSY_S : MESSAGE_LIMIT_S) + " s");
			}
			if (queueFull())
			{
				Poco::Thread::sleep(QUEUE_WAIT_MS);
				// The connection waits for the bus, not the other way round: neither clock runs meanwhile.
				lastReceived.update();
				messageStarted.update();
				continue;
			}
			int received = 0;
			try
			{
				received = socket().receiveBytes(buffer, RECEIVE_SIZE);
			}
			catch (const Poco::TimeoutException&)
			{
				const long limit = busy() ? SILENT_LIMIT_BUSY_S : SILENT_LIMIT_S;
				if (lastReceived.elapsed() >= static_cast<Poco::Clock::ClockDiff>(limit) * 1000 * 1000)
					break;
				continue;
			}
			if (received <= 0)
				break;
			lastReceived.update();
			const bool messageOpen = framer.pendingSize() > 0;
			int delivered = 0;
			const SensorMessageFramer::Result result = framer.feed(buffer, static_cast<std::size_t>(received),
				[&delivered](const std::string& message)
				{
					++delivered;
					ParseAndDeliverMessage(message);
				});
			// A message still open after this receive started in it unless it was open before and none ended.
			if (framer.pendingSize() > 0 && (!messageOpen || delivered > 0))
				messageStarted.update();
			switch (result)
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
		Poco::FastMutex::ScopedLock lock(parseErrorMutex);
		if (lastParseError.isElapsed(PARSE_ERROR_INTERVAL_US))
		{
			std::cout << "Parse error! " << error << " (" << parseErrorsUnshown << " more since the last one shown)\n"
				<< message.substr(0, 200) << std::endl;
			parseErrorsUnshown = 0;
			lastParseError.update();
		}
		else
			++parseErrorsUnshown;
		return;
	}
	Poco::FastMutex::ScopedLock lock(queueMutex);
	if (queuePlugin)
		queuePlugin->enqueueNotification(new NotificationSensor(sensor));
}

bool TulTCPServerConnection::queueFull()
{
	Poco::FastMutex::ScopedLock lock(queueMutex);
	return queuePlugin != nullptr && queuePlugin->size() >= QUEUE_BOUND;
}

int TulTCPServerConnection::queueBound()
{
	return QUEUE_BOUND;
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
