//
// TulTCPServerConnection.h
//
// Serves one connection of the sensor gateway on the sensor socket.
//

#ifndef ZT_Peripherals_Bus_Conectric_TulTCPServerConnection_INCLUDED
#define ZT_Peripherals_Bus_Conectric_TulTCPServerConnection_INCLUDED

#include <Poco/Net/TCPServerConnection.h>
#include <Poco/Net/TCPServerConnectionFactory.h>
#include <Poco/NotificationQueue.h>

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class TulTCPServerConnection: public Poco::Net::TCPServerConnection
	/// Reads JSON sensor messages from one connection and puts every message that parses into the
	/// queue of the sensor-gateway bus, as a NotificationSensor. Messages that do not parse are
	/// reported on standard output and dropped.
{
public:
	explicit TulTCPServerConnection(const Poco::Net::StreamSocket& socket);

	void run() override;
		/// Serves the connection until the peer closes it, the server is stopped, or the stream breaks
		/// (a brace mismatch, a message beyond the size limit, a socket error).

	static void ParseAndDeliverMessage(const std::string& message);
		/// Parses one message and, when it parses and a queue is set, enqueues it.

	static void setQueuePlugin(Poco::NotificationQueue* queue);
		/// Sets the queue that receives every parsed message (null: messages are dropped).

	static void clearQueuePlugin(Poco::NotificationQueue* queue);
		/// Clears the queue when it is still the given one. Once it returns, no connection
		/// touches that queue again.

	static void startThreads();
		/// Lets connections run (again) after a stop.

	static void stopThreads();
		/// Tells open connections to end, at the latest at their next one-second receive time-out.

	static bool stopThreadsActive();

	static bool waitForConnectionsToEnd(long timeoutMs);
		/// Waits until no connection runs any more; false when some still ran after timeoutMs.
};

class TulTCPServerConnectionFactory: public Poco::Net::TCPServerConnectionFactory
	/// Makes a TulTCPServerConnection for every accepted connection of the sensor socket.
{
public:
	Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
