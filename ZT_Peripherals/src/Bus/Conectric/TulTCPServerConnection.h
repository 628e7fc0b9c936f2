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

#include <atomic>
#include <memory>
#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class SensorConnections
	/// What the connections of one socket server share with it: the order to end and their number.
{
public:
	std::atomic<bool> stopping{false};
	std::atomic<int> live{0};
	int threads{16}; ///< The most connections the server serves at once.
};

class TulTCPServerConnection: public Poco::Net::TCPServerConnection
	/// Reads JSON sensor messages from one connection and puts every message that parses into the
	/// queue of the sensor-gateway bus, as a NotificationSensor. Messages that do not parse are
	/// dropped and reported on standard output, at most once in ten seconds with the count of the
	/// others.
{
public:
	TulTCPServerConnection(const Poco::Net::StreamSocket& socket, const std::shared_ptr<SensorConnections>& connections);

	void run() override;
		/// Serves the connection until the peer closes it, the server is stopped, the stream breaks
		/// (a brace mismatch, a message beyond the size limit, a socket error) or the peer stays
		/// silent: 60 s, or 2 s while the server's connections are all but used up, or takes longer
		/// for one message, from its first octet to its last: 10 s, or 2 s while they are all but
		/// used up (a gateway that trickles its octets holds its thread no longer). While the queue
		/// is full the connection is not read, so that a client that sends faster than the bus takes
		/// waits in its own socket.

	static void ParseAndDeliverMessage(const std::string& message);
		/// Parses one message and, when it parses and a queue is set, enqueues it.

	static bool queueFull();
		/// True while the queue holds queueBound() messages or more: then no connection reads.

	static int queueBound();
		/// The number of waiting messages at which the connections stop reading.

	static void setQueuePlugin(Poco::NotificationQueue* queue);
		/// Sets the queue that receives every parsed message (null: messages are dropped).

	static void clearQueuePlugin(Poco::NotificationQueue* queue);
		/// Clears the queue when it is still the given one. Once it returns, no connection
		/// touches that queue again.

	static bool waitForConnectionsToEnd(SensorConnections& connections, long timeoutMs);
		/// Tells the connections to end (each does at its next one-second receive time-out at the
		/// latest) and waits until none runs any more; false when some still ran after timeoutMs.

private:
	std::shared_ptr<SensorConnections> _connections;
};

class TulTCPServerConnectionFactory: public Poco::Net::TCPServerConnectionFactory
	/// Makes a TulTCPServerConnection for every accepted connection of the sensor socket.
{
public:
	explicit TulTCPServerConnectionFactory(const std::shared_ptr<SensorConnections>& connections);

	Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override;

private:
	std::shared_ptr<SensorConnections> _connections;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
