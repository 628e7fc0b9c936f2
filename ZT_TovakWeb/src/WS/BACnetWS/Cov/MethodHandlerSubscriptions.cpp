//
// MethodHandlerSubscriptions.cpp
//
// The COV subscription branches of the write handlers and the WebSocket proxy's POST.
//

#include "WS/BACnetWS/Core/MethodHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"
#include "WS/BACnetWS/Core/Errors.h"

#include <Poco/NumberParser.h>

#include <iostream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Routes a request by its second path segment: a POST to the proxy pushes its body through
// sendCOV(), and POST, PUT and DELETE on .subs create, renew and delete subscriptions through
// COVHandlerHelper. True means the request was dealt with here, refusals included; false leaves it
// to the caller. The owner is worked out once, before the .subs methods are told apart.
bool MethodHandler::dispatchSubscriptions(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 2)
		return false;
	if (segments[1] == "cov-http-to-ws-proxy" && _method == METHOD_POST)
	{
		response.add("Access-Control-Allow-Origin", "*");
		// Pushes are made inside the daemon; from outside they could be forged for anyone's socket.
		if (!request.clientAddress().host().isLoopback())
		{
			response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_FORBIDDEN);
			response.setContentLength(0);
			response.send();
			return true;
		}
		// sendCOV() reports nothing back, so the answer is 200 even when the document has no
		// readable id or no socket is registered for it.
		COVWebSocketHandlerHelper::sendCOV(requestBody);
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentType("text/plain");
		response.setContentLength(0);
		response.send();
		return true;
	}
	// Safe mode turns off the .subs branches only; the proxy's POST above has already been handled
	// by then.
	if (segments[1] != ".subs" || BaseHandlerHelper::safeMode)
		return false;
	response.add("Access-Control-Allow-Origin", "*");
	requestOwner = COVHandlerHelper::ownerOf(request);
	switch (_method)
	{
	case METHOD_POST:
		if (COVHandlerHelper::isRequestForSubscription(request))
			COVHandlerHelper().createCOVSubscription(requestBody, request, response);
		else
			Errors::sendBadPathSyntax(options, response);
		return true;
	case METHOD_PUT:
		if (COVHandlerHelper::isRequestForReSubscription(path, query))
			COVHandlerHelper().resubscribeCOVSubscription(path, requestBody, requestOwner, response);
		else
			Errors::sendBadPathSyntax(options, response);
		return true;
	case METHOD_DELETE:
	{
		unsigned int id = 0;
		// A path ending in .subs/42 gives id 42; a missing segment or one such as "abc" is
		// answered as bad path syntax before anything is deleted.
		if (segments.size() < 3 || !Poco::NumberParser::tryParseUnsigned(segments[2], id, ','))
		{
			std::cout << "Something went wrong unsubscribing to COV subscribtion." << std::endl;
			Errors::sendBadPathSyntax(options, response);
			return true;
		}
		COVHandlerHelper::deleteCOVSubscription(id, requestOwner);
		Errors::sendNoContentMessage(options, response);
		return true;
	}
	default:
		// Other methods stay unanswered here, with the header and requestOwner set above left in
		// place.
		return false;
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS
