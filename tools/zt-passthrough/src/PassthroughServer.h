//
// PassthroughServer.h
//
// The TCP-to-serial pass-through server application.
//

#ifndef ZT_Tools_PassthroughServer_INCLUDED
#define ZT_Tools_PassthroughServer_INCLUDED

#include <Poco/Util/ServerApplication.h>

#include <string>
#include <vector>

class PassthroughServer: public Poco::Util::ServerApplication
	/// Listens for TCP clients and relays one at a time to the plug-in board's serial line
	/// (SocketToSerialConnection); a second client waits, any further one is turned away.
	///
	/// Settings, read from the application's configuration file (zt-passthrough.properties
	/// beside the program, the server-application frame's own search):
	///   passthrough.address  the address to listen on; "127.0.0.1" unless set, so that the
	///                        field line is reachable from elsewhere only when configured so
	///   passthrough.port     the TCP port, 50000
	///   passthrough.device   the serial device, "/dev/tty_bbRS232_Kesta"
{
public:
	static constexpr int DEFAULT_PORT = 50000;
	static const std::string DEFAULT_ADDRESS;
	static constexpr int MAX_THREADS = 1;
	static constexpr int MAX_QUEUED = 1;
	static constexpr int LISTEN_BACKLOG = 64;

	PassthroughServer();
	~PassthroughServer() override;

protected:
	void initialize(Poco::Util::Application& self) override;
		/// Loads the configuration file, if there is one, then the frame's own initialisation.

	void uninitialize() override;

	int main(const std::vector<std::string>& args) override;
		/// Runs the server until the termination request.
};

#endif // ZT_Tools_PassthroughServer_INCLUDED
