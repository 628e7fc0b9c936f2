//
// SocketToSerialConnection.cpp
//

#include "SocketToSerialConnection.h"

#include "ZT_Peripherals/Bus/RS232.h"
#include "zt-tools/SerialWriter.h"

#include <Poco/Exception.h>
#include <Poco/Timespan.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <sys/socket.h>
#include <termios.h>

const std::string SocketToSerialConnection::SERIAL_DEVICE = "/dev/tty_bbRS232_Kesta";
const char* const SocketToSerialConnection::SERIAL_MODE = "8N1";
std::atomic<bool> SocketToSerialConnection::_stopping(false);

namespace
{
	void trace(const std::string& line)
	{
		std::cout << line << std::endl;
	}
}

SocketToSerialConnection::SocketToSerialConnection(const Poco::Net::StreamSocket& socket, const std::string& device)
	: Poco::Net::TCPServerConnection(socket)
	, _device(device)
	, _toSerial(0)
	, _toClient(0)
{
}

SocketToSerialConnection::~SocketToSerialConnection()
{
}

void SocketToSerialConnection::run()
{
	std::unique_ptr<unsigned char[]> buffer(new unsigned char[CHUNK_SIZE]);
	try
	{
		trace("New connection from: " + socket().peerAddress().host().toString());
	}
	catch (const Poco::Exception& exc)
	{
		// The client left before it could be named: nothing to relay.
		trace("Network error: " + exc.displayText());
		return;
	}

	const int fd = RS232_OpenComport(_device.c_str(), BAUD_RATE, SERIAL_MODE, nullptr);
	if (fd < 0)
	{
		trace("Could not open serial port");
		return;
	}
	// The board reads asserted modem lines as a request of its own: keep them cleared while relaying.
	RS232_disableRTS(fd);
	RS232_disableDTR(fd);
	// What the board sent while no client was connected answers nobody's request: this client starts on an
	// empty line.
	::tcflush(fd, TCIOFLUSH);

	try
	{
		// A client that stops reading must not hold the line (and the client waiting behind it) for ever, nor
		// have megabytes of the board's bytes queued for it first.
		socket().setSendBufferSize(CLIENT_SEND_BUFFER);
		socket().setSendTimeout(Poco::Timespan(CLIENT_SEND_TIMEOUT_US));
		relay(fd, buffer.get());
	}
	catch (const Poco::Exception& exc)
	{
		trace("Network error: " + exc.displayText());
	}
	trace("Relayed " + std::to_string(_toSerial) + " bytes to the serial port and " + std::to_string(_toClient)
		+ " bytes to the client");
	try
	{
		socket().close();
	}
	catch (const Poco::Exception&)
	{
	}
	RS232_CloseComport(fd, nullptr);
}

void SocketToSerialConnection::relay(int fd, unsigned char* buffer)
{
	Poco::Net::StreamSocket& client = socket();
	const Poco::Timespan clientWait(CLIENT_WAIT_US);
	while (!_stopping)
	{
		if (client.poll(clientWait, Poco::Net::Socket::SELECT_READ))
		{
			const int n = client.receiveBytes(buffer, CHUNK_SIZE);
			if (n <= 0)
			{
				trace("Client has closed connection!");
				return;
			}
			// The port is non-blocking: the whole chunk goes out, waiting while the line is busy.
			if (ZT::Tools::SerialWriter::sendAll(fd, buffer, n) < 0)
			{
				trace("Failed to send data to serial port");
				return;
			}
			_toSerial += static_cast<unsigned long long>(n);
		}
		drainSerial(fd, buffer);
	}
}

bool SocketToSerialConnection::drainSerial(int fd, unsigned char* buffer)
{
	for (;;)
	{
		const int n = RS232_PollComport(fd, buffer, CHUNK_SIZE);
		if (n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
			return true;
		if (n < 0)
		{
			trace("Failed to receive data from serial port");
			return false;
		}
		sendToClient(buffer, n);
		_toClient += static_cast<unsigned long long>(n);
	}
}

void SocketToSerialConnection::sendToClient(const unsigned char* data, int length)
{
	// MSG_NOSIGNAL: a client that went away is a network error of this connection, not a SIGPIPE
	// that ends the whole server.
	int done = 0;
	while (done < length)
		done += socket().sendBytes(data + done, length - done, MSG_NOSIGNAL);
}

void SocketToSerialConnection::stopAll()
{
	_stopping = true;
}

SocketToSerialConnectionFactory::SocketToSerialConnectionFactory(const std::string& device)
	: _device(device)
{
}

Poco::Net::TCPServerConnection* SocketToSerialConnectionFactory::createConnection(const Poco::Net::StreamSocket& socket)
{
	return new SocketToSerialConnection(socket, _device);
}
