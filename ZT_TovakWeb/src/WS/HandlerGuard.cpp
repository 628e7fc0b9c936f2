//
// HandlerGuard.cpp
//

#include "WS/HandlerGuard.h"

#include <atomic>

#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <exception>

namespace ZT {
namespace TovakWeb {

namespace
{
	// Runs a handler's work behind a catch-all and turns whatever it throws into a log entry and
	// at most one reply. run() passes the work, then the handler's failure reply, then a plain 500
	// through runCaught(), and response.sent() decides whether there is still something to answer.
	// The state shared between request threads is one atomic count of the runs in progress.
	const int DEF_HANDLER_EXCEPTION = 3054;

	void logFailure(const char* handler, const std::string& what, int line)
	{
		try
		{
			writeLog(ZT::Utility::Message2(DEF_HANDLER_EXCEPTION, std::string(handler) + ": " + what, __FILE__,
				std::to_string(line)));
		}
		catch (...)
		{
			// The log itself failing must not turn into a failure of the request thread.
		}
	}

	bool runCaught(const char* handler, const std::function<void()>& work, std::string& failure)
	{
		try
		{
			work();
			return true;
		}
		catch (const Poco::Exception& e)
		{
			// For a Poco::NotFoundException("x") this gives "Not found: Not found: x", because
			// displayText() itself begins with the exception's name.
			failure = std::string(e.what()) + ": " + e.displayText();
			logFailure(handler, e.displayText(), __LINE__);
		}
		catch (const std::exception& e)
		{
			failure = "Exception";
			logFailure(handler, e.what(), __LINE__);
		}
		catch (...)
		{
			failure = "Exception";
			logFailure(handler, "unknown exception", __LINE__);
		}
		return false;
	}
}

namespace
{
	std::atomic<int> handlersAtWork{0};
}

int HandlerGuard::atWork()
{
	return handlersAtWork.load();
}

void HandlerGuard::run(const char* handler, Poco::Net::HTTPServerResponse& response, const std::function<void()>& work,
	const Failure& onFailure)
{
	// Counts by scope, so the number goes down again on each return path below and also when an
	// exception leaves run().
	struct AtWork
	{
		AtWork() { ++handlersAtWork; }
		~AtWork() { --handlersAtWork; }
	} atWork;
	std::string failure;
	if (runCaught(handler, work, failure) || response.sent())
		return;
	std::string second;
	// An onFailure that returns normally ends the request here; one that throws falls through to
	// the 500.
	if (onFailure && runCaught(handler, [&] { onFailure(failure); }, second))
		return;
	if (!response.sent())
	{
		runCaught(handler, [&]
		{
			sendStatus(response, Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
		}, second);
	}
}

void HandlerGuard::sendStatus(Poco::Net::HTTPServerResponse& response, Poco::Net::HTTPResponse::HTTPStatus status,
	const std::string& body)
{
	response.setStatusAndReason(status);
	response.setKeepAlive(false);
	response.setContentType("text/plain");
	// The length has to be set before send(), which writes the header.
	response.setContentLength(static_cast<std::streamsize>(body.size()));
	response.send() << body;
}

} } // namespace ZT::TovakWeb
