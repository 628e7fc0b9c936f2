// A small daemon for the error handler's process test: it installs the handler and the log system
// like the daemon does, lets a Poco thread end with an exception, and reports on standard output
// whether and when the termination request arrived.
//
//   zt_error_handler_probe <poco|atform|net> <database file> <seconds to wait for the request>

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/ErrorHandler.h"
#include "ZT_Utility/KemLogSystem.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Net/NetException.h>
#include <Poco/NumberParser.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>
#include <Poco/Util/ServerApplication.h>

#include <signal.h>

#include <iostream>
#include <memory>

namespace {

class Thrower: public Poco::Runnable
{
public:
	explicit Thrower(const std::string& mode): _mode(mode) {}

	void run() override
	{
		if (_mode == "net")
			throw Poco::Net::ConnectionResetException("peer gone");
		if (_mode == "atform")
			throw Poco::Exception("@||Main.cpp|12", 13);
		throw Poco::IOException("disk gone");
	}

private:
	std::string _mode;
};

class Probe: public Poco::Util::ServerApplication
{
protected:
	int main(const std::vector<std::string>& args) override
	{
		if (args.size() != 3)
			return EXIT_USAGE;

		// Every thread started from here on inherits the blocked signals, so the termination
		// request stays pending until the wait below takes it.
		sigset_t termination;
		sigemptyset(&termination);
		sigaddset(&termination, SIGINT);
		sigaddset(&termination, SIGTERM);
		sigaddset(&termination, SIGQUIT);
		pthread_sigmask(SIG_BLOCK, &termination, nullptr);

		Poco::Data::SQLite::Connector::registerConnector();
		auto session = std::make_unique<ZT::Utility::Data::TulDbSession>(Poco::Data::SQLite::Connector::KEY, args[1]);
		ZT::Utility::Data::pDB = session.get();
		auto logSystem = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", 1);
		ZT::Utility::KemLogSystem::pLogger = logSystem.get();
		ZT::Utility::ErrorHandler handler;
		Poco::ErrorHandler* previous = Poco::ErrorHandler::set(&handler);

		Thrower thrower(args[0]);
		Poco::Thread thread;
		const Poco::Timestamp thrown;
		thread.start(thrower);

		timespec limit{Poco::NumberParser::parse(args[2]), 0};
		const int signal = sigtimedwait(&termination, nullptr, &limit);
		if (signal > 0)
			std::cout << "TERMINATION REQUEST AFTER " << thrown.elapsed() / 1000 << " ms" << std::endl;
		else
			std::cout << "NO TERMINATION REQUEST" << std::endl;

		thread.tryJoin(15000);
		ZT::Utility::KemLogSystem::pLogger = nullptr;
		logSystem.reset();
		ZT::Utility::Data::pDB = nullptr;
		session.reset();
		Poco::ErrorHandler::set(previous);
		Poco::Data::SQLite::Connector::unregisterConnector();
		return EXIT_OK;
	}
};

} // namespace

POCO_SERVER_MAIN(Probe)
