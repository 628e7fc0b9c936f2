//
// WebSocketRequestHandler.cpp
//

#include "WS/WebSocketRequestHandler.h"

#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"
#include "WS/HandlerGuard.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

namespace ZT {
namespace TovakWeb {

WebSocketRequestHandler::WebSocketRequestHandler()
{
}

WebSocketRequestHandler::~WebSocketRequestHandler()
{
}

void WebSocketRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("WebSocketRequestHandler", response, [&]
	{
		if (BACnetWS::COVWebSocketHandlerHelper::isRequestForSubscription(request))
		{
			BACnetWS::COVWebSocketHandlerHelper().createSubscriptionForWebSockets(request, response);
			// This leaves only the lambda, so control goes back to HandlerGuard::run; without it,
			// a subscription request would fall through to the 400 below on a response already
			// passed to the helper.
			return;
		}
		response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
		// Status and length must be set before send(), which writes the header; zero tells the
		// client no body follows.
		response.setContentLength(0);
		response.send();
	});
}

} } // namespace ZT::TovakWeb
