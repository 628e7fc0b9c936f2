//
// ErrorHandler.cpp
//

#include "ZT_Utility/ErrorHandler.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/String.h>
#include <Poco/Thread.h>
#include <Poco/Util/ServerApplication.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace ZT {
namespace Utility {

namespace {

const unsigned int DEF_UNKNOWN_EXCEPTION = 0;
const unsigned int DEF_STD_EXCEPTION = 1;
const unsigned int DEF_POCO_EXCEPTION = 2;
const unsigned int DEF_NETWORK_EXCEPTION = 3043;
const long SHUTDOWN_DELAY_MS = 10000;

struct ShutdownState
	/// Which shut-down has been asked for. Never destroyed: a thread that waits in shutDown() may still
	/// read it while the process exits.
{
	std::mutex mutex;
	std::condition_variable begun;
	bool requested = false;
	bool running = false;
};

ShutdownState& shutdownState()
{
	static ShutdownState* const state = new ShutdownState;
	return *state;
}

std::vector<std::string> splitAtBars(const std::string& text)
{
	// Every token is kept, an empty one included; "a|" gives "a" and "".
	std::vector<std::string> tokens;
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type bar = text.find('|', start);
		tokens.push_back(Poco::trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
		if (bar == std::string::npos)
			return tokens;
		start = bar + 1;
	}
}

} // namespace

ErrorHandler::ErrorHandler()
{
}

ErrorHandler::~ErrorHandler()
{
}

void ErrorHandler::exception(const Poco::Exception& e)
{
	// The log system is reached only through logIfExists(): the shut-down deletes it while threads
	// that would not end may still throw.
	const std::vector<std::string> tokens = splitAtBars(e.message());
	if (tokens.front() == "@")
	{
		Message2 msg(static_cast<unsigned int>(e.code()));
		for (std::size_t i = 1; i < tokens.size(); ++i)
			msg.addParameter(tokens[i]);
		if (KemLogSystem::logIfExists(msg))
		{
			shutDown();
			return;
		}
	}
	else if (isWebRelated(e))
	{
		// The daemon goes on after these, so a peer can repeat them at will: a few a second per kind
		// are logged, the rest counted.
		if (!LogRateLimiter::requestLines().admitAndReport(std::string("ErrorHandler:") + e.className(), "ErrorHandler", 0)
			&& KemLogSystem::exists())
			return;
		if (KemLogSystem::logIfExists(Message2(DEF_NETWORK_EXCEPTION, e.displayText())))
			return;
	}
	else if (KemLogSystem::logIfExists(Message2(DEF_POCO_EXCEPTION, e.displayText())))
	{
		shutDown();
		return;
	}

	std::cout << LogHelper::timeStamp(false) << " POCO EXCEPTION CATCHED BY ErrorHandler: " << e.displayText() << std::endl;
	shutDown();
}

void ErrorHandler::exception(const std::exception& e)
{
	if (!KemLogSystem::logIfExists(Message2(DEF_STD_EXCEPTION, std::string(e.what()))))
		std::cout << LogHelper::timeStamp(false) << " EXCEPTION CATCHED BY ErrorHandler: " << e.what() << std::endl;
	shutDown();
}

void ErrorHandler::exception()
{
	KemLogSystem::logIfExists(Message2(DEF_UNKNOWN_EXCEPTION));
	shutDown();
}

bool ErrorHandler::isWebRelated(const Poco::Exception& e)
{
	static const std::type_index webRelated[] = {
		typeid(Poco::Net::SSLException),
		typeid(Poco::Net::SSLContextException),
		typeid(Poco::Net::InvalidCertificateException),
		typeid(Poco::Net::CertificateValidationException),
		typeid(Poco::Net::SSLConnectionUnexpectedlyClosedException),
		typeid(Poco::Net::NetException),
		typeid(Poco::Net::InvalidAddressException),
		typeid(Poco::Net::InvalidSocketException),
		typeid(Poco::Net::ServiceNotFoundException),
		typeid(Poco::Net::ConnectionAbortedException),
		typeid(Poco::Net::ConnectionRefusedException),
		typeid(Poco::Net::DNSException),
		typeid(Poco::Net::HostNotFoundException),
		typeid(Poco::Net::NoAddressFoundException),
		typeid(Poco::Net::InterfaceNotFoundException),
		typeid(Poco::Net::NoMessageException),
		typeid(Poco::Net::MessageException),
		typeid(Poco::Net::MultipartException),
		typeid(Poco::Net::HTTPException),
		typeid(Poco::Net::NotAuthenticatedException),
		typeid(Poco::Net::UnsupportedRedirectException),
		typeid(Poco::Net::FTPException),
		typeid(Poco::Net::SMTPException),
		typeid(Poco::Net::POP3Exception),
		typeid(Poco::Net::ICMPException),
		typeid(Poco::Net::NTPException),
		typeid(Poco::Net::HTMLFormException),
		typeid(Poco::Net::WebSocketException),
		typeid(Poco::Net::UnsupportedFamilyException),
		typeid(Poco::Net::AddressFamilyMismatchException),
		typeid(Poco::Net::ConnectionResetException),
	};
	const std::type_index type(typeid(e));
	for (const std::type_index& candidate : webRelated)
	{
		if (candidate == type)
			return true;
	}
	return false;
}

void ErrorHandler::shutDown()
{
	ShutdownState& state = shutdownState();
	std::unique_lock<std::mutex> lock(state.mutex);
	if (state.requested || state.running)
	{
		// One shut-down at a time: the first request stands for every later one.
		std::cout << "SHUTDOWN from ZT::Utility::ErrorHandler::shutDown() already requested" << std::endl;
		return;
	}
	state.requested = true;
	std::cout << "SLEEP BEFORE SHUTDOWN from ZT::Utility::ErrorHandler::shutDown()" << std::endl;
	// A shut-down that begins meanwhile (a signal, the watchdog) is the one asked for: the thread goes
	// at once, so that the shut-down does not wait for it nor the process end under it.
	if (state.begun.wait_for(lock, std::chrono::milliseconds(SHUTDOWN_DELAY_MS), [&] { return state.running; }))
		return;
	std::cout << "SHUTDOWN from ZT::Utility::ErrorHandler::shutDown()" << std::endl;
	Poco::Util::ServerApplication::terminate();
	std::cout << "TERMINATE REQUEST SENT" << std::endl;
}

void ErrorHandler::shutdownBegins()
{
	ShutdownState& state = shutdownState();
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		state.running = true;
	}
	state.begun.notify_all();
}

} } // namespace ZT::Utility
