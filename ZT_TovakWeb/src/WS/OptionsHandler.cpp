//
// OptionsHandler.cpp
//

#include "WS/OptionsHandler.h"

#include "WS/HandlerGuard.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

namespace ZT {
namespace TovakWeb {

OptionsHandler::OptionsHandler()
{
}

OptionsHandler::~OptionsHandler()
{
}

void OptionsHandler::handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("OptionsHandler", response, [&]
	{
		// Any origin, but without credentials: a page of another origin that could set them would
		// spend the user's failed logins, and its credentials are refused unchecked anyway.
		response.add("Access-Control-Allow-Origin", "*");
		response.add("Access-Control-Allow-Methods", "GET, PUT, POST, DELETE, OPTIONS");
		response.add("Access-Control-Allow-Headers", "Content-Type, Access-Control-Allow-Headers, X-Requested-With");
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentLength(0);
		response.send().flush();
	});
}

} } // namespace ZT::TovakWeb
