//
// ErrorHandler.h
//
// The daemon's last resort for exceptions that escape a thread.
//

#ifndef ZT_Utility_ErrorHandler_INCLUDED
#define ZT_Utility_ErrorHandler_INCLUDED

#include <Poco/ErrorHandler.h>
#include <Poco/Exception.h>

#include <exception>

namespace ZT {
namespace Utility {

class ErrorHandler: public Poco::ErrorHandler
	/// Logs an exception that escaped a runnable, a timer callback or another Poco-driven thread
	/// body, then ends the daemon in order: after 10 s it asks the server application to terminate.
	/// Network and TLS exceptions (isWebRelated()) are logged and the daemon goes on running.
	///
	/// An exception whose message is "@" followed by "|"-separated parameters (Message2::exMsg())
	/// is logged as the log definition its code names, with those parameters.
	///
	/// Before the log system exists, and after it is gone, the exception is written to standard
	/// output instead, and every exception ends the daemon.
{
public:
	ErrorHandler();
	~ErrorHandler() override;

	void exception(const Poco::Exception& e) override;
		/// Logs e (see the class) and ends the daemon unless it is a network or TLS exception
		/// without the "@" form that was logged.

	void exception(const std::exception& e) override;
		/// Logs definition 1 with e.what() and ends the daemon.

	void exception() override;
		/// Logs definition 0 and ends the daemon.

	static void shutdownBegins();
		/// Called by the daemon when its shut-down begins, for whatever reason: a shutDown() waiting
		/// for its delay returns without a request of its own, and later ones return at once.

	static bool isWebRelated(const Poco::Exception& e);
		/// True if the dynamic type of e is exactly one of the network and TLS exception types of
		/// Poco::Net for which the daemon goes on running; a type derived from them is not.

protected:
	virtual void shutDown();
		/// Waits 10 s on the calling thread, then sends the server application its termination
		/// request; the daemon then runs its orderly shut-down. Only the first call of the process
		/// asks: later ones, and one that a shut-down begun meanwhile (shutdownBegins()) overtakes,
		/// return without a request.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_ErrorHandler_INCLUDED
