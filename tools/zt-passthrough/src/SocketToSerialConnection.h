//
// SocketToSerialConnection.h
//
// One TCP client relayed to the serial line.
//

#ifndef ZT_Tools_SocketToSerialConnection_INCLUDED
#define ZT_Tools_SocketToSerialConnection_INCLUDED

#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/TCPServerConnection.h>
#include <Poco/Net/TCPServerConnectionFactory.h>

#include <atomic>
#include <string>

class SocketToSerialConnection: public Poco::Net::TCPServerConnection
	/// Relays bytes unchanged between the accepted client and the serial device, in both
	/// directions, until the client goes away. The serial port is opened for the connection, read
	/// empty first (what the board sent meanwhile was meant for no one), and closed (and so
	/// unlocked) when it ends, whatever ends it. A client that takes nothing of what the board
	/// sends for CLIENT_SEND_TIMEOUT_US is dropped. Standard output shows each connection, how it
	/// ended and the bytes relayed each way.
{
public:
	static const std::string SERIAL_DEVICE;
		/// "/dev/tty_bbRS232_Kesta", the plug-in board's serial line.

	static constexpr int BAUD_RATE = 19200;
	static const char* const SERIAL_MODE;
		/// "8N1".

	static constexpr int CHUNK_SIZE = 256;
		/// The most bytes moved in one step, in either direction.

	static constexpr long CLIENT_WAIT_US = 10000;
		/// How long one relay cycle waits for the client before it looks at the serial line.
	static constexpr long CLIENT_SEND_TIMEOUT_US = 5000000;
		/// How long a client may leave the board's bytes untaken before it is dropped.
	static constexpr int CLIENT_SEND_BUFFER = 65536;
		/// The most bytes queued for the client in the socket.

	SocketToSerialConnection(const Poco::Net::StreamSocket& socket, const std::string& device = SERIAL_DEVICE);
		/// Takes the accepted client; the device is opened only when the connection runs.

	~SocketToSerialConnection() override;

	void run() override;
		/// Relays until the client closes, a serial write fails, the network fails or the server
		/// stops.

	static void stopAll();
		/// Ends every relay at its next cycle: the server is stopping, and a connection thread that
		/// went on relaying would keep the program from exiting.

private:
	void relay(int fd, unsigned char* buffer);
	bool drainSerial(int fd, unsigned char* buffer);
	void sendToClient(const unsigned char* data, int length);

	const std::string _device;
	unsigned long long _toSerial;
	unsigned long long _toClient;
	static std::atomic<bool> _stopping;
};

class SocketToSerialConnectionFactory: public Poco::Net::TCPServerConnectionFactory
	/// Makes a SocketToSerialConnection on the configured device for each accepted client.
{
public:
	explicit SocketToSerialConnectionFactory(const std::string& device);

	Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override;

private:
	const std::string _device;
};

#endif // ZT_Tools_SocketToSerialConnection_INCLUDED
