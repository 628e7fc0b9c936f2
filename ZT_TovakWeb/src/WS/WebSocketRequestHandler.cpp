//
// WebSocketRequestHandler.cpp
//

#include "ZT_TovakWeb/WS/WebSocketRequestHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/Options.h"
#include "ZT_TovakWeb/WS/HandlerGuard.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"
#include "WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/URI.h>

namespace ZT {
namespace TovakWeb {

namespace
{
	const int DEF_NOT_AVAILABLE = 3053;

	bool isRequestForSubscription(const Poco::Net::HTTPServerRequest& request)
	{
		const Poco::URI uri(request.getURI());
		BACnetWS::Options options;
		options.parseOptionsFromQuery(uri.getQuery());
		const std::vector<std::string> pieces = ParseHelper().splitString(uri.getPath(), "/", true);
		return options.alt == "json" && pieces.size() >= 3 && pieces[0] == "bacnetws" && pieces[1] == "cov-http-to-ws-proxy";
	}
}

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
		if (isRequestForSubscription(request))
		{
			// The COV push over WebSockets belongs to the subscription service, which this build
			// does not carry yet: say so instead of accepting a socket that never delivers.
			writeLog(ZT::Utility::Message2(DEF_NOT_AVAILABLE, std::string("COV WebSocket push")));
			HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_NOT_IMPLEMENTED);
			return;
		}
		response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
		response.setContentLength(0);
		response.send();
	});
}

} } // namespace ZT::TovakWeb
