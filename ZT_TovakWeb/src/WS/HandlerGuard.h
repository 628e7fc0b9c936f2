//
// HandlerGuard.h
//
// Keeps every failure of a request on its request thread.
//

#ifndef ZT_TovakWeb_HandlerGuard_INCLUDED
#define ZT_TovakWeb_HandlerGuard_INCLUDED

#include <Poco/Net/HTTPServerResponse.h>

#include <functional>
#include <string>

namespace ZT {
namespace TovakWeb {

class HandlerGuard
	/// An exception that leaves a request handler reaches the process error handler, which ends
	/// the daemon: a request must never be able to do that. The guard runs a handler's work,
	/// catches whatever it throws, logs it (definition 3054) and answers the request once: with
	/// the handler's own failure reply when it gives one, else with 500. A reply that was already
	/// sent is never sent again (the HTTP layer would throw).
{
public:
	using Failure = std::function<void(const std::string& failure)>;
		/// A handler's own failure reply; failure is the exception's what() and display text
		/// joined by ": " for a library exception, else "Exception".

	static void run(const char* handler, Poco::Net::HTTPServerResponse& response, const std::function<void()>& work,
		const Failure& onFailure = Failure());
		/// Runs work; on an exception logs it with the handler's name and, when nothing was sent
		/// yet, calls onFailure (guarded in turn) or answers 500 "Internal Server Error".

	static int atWork();
		/// The number of handlers that run at this moment (nested ones counted each).

	static void sendStatus(Poco::Net::HTTPServerResponse& response, Poco::Net::HTTPResponse::HTTPStatus status,
		const std::string& body = std::string());
		/// A plain-text reply of the status with the body, connection closed after it.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_HandlerGuard_INCLUDED
