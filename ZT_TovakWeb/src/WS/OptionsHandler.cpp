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
		response.add("Access-Control-Allow-Origin", "*");
		response.add("Access-Control-Allow-Methods", "GET, PUT, POST, DELETE, OPTIONS");
		response.add("Access-Control-Allow-Headers", "Content-Type, Access-Control-Allow-Headers, Authorization, X-Requested-With");
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentLength(0);
		response.send().flush();
	});
}

} } // namespace ZT::TovakWeb
