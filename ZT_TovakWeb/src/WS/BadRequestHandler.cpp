//
// BadRequestHandler.cpp
//

#include "WS/BadRequestHandler.h"

#include "WS/HandlerGuard.h"
#include "WS/WebLog.h"

#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <iostream>

namespace ZT {
namespace TovakWeb {

BadRequestHandler::BadRequestHandler()
{
}

BadRequestHandler::~BadRequestHandler()
{
}

void BadRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("BadRequestHandler", response, [&]
	{
		// Written for each request; the limiter below holds back just the console line.
		writeLog(ZT::Utility::Message2(3002, std::string()));
		// A flood of unknown requests must not flood the console (the journal on a board).
		unsigned long leftOut = 0;
		// admit() sets leftOut to the number of lines suppressed before this one, so with 12 the
		// line ends in "(12 more left out)".
		if (ZT::Utility::LogRateLimiter::requestLines().admit("BadRequestHandler", leftOut))
		{
			std::cout << "Bad request from: " << request.clientAddress().toString();
			if (leftOut != 0)
				std::cout << " (" << leftOut << " more left out)";
			std::cout << std::endl;
		}
		// Status, connection and length must be set before send(), which writes the response head.
		// The length of 0 tells the client to expect no body.
		response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST, "Unknown request");
		response.setKeepAlive(false);
		response.setContentLength(0);
		response.send();
	});
}

} } // namespace ZT::TovakWeb
