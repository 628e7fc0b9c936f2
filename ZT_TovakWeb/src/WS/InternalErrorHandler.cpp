//
// InternalErrorHandler.cpp
//

#include "WS/InternalErrorHandler.h"

#include "WS/HandlerGuard.h"

#include <Poco/Net/HTTPServerResponse.h>

namespace ZT {
namespace TovakWeb {

// Answers with a plain 500 without looking at the request. The reply itself runs under
// HandlerGuard::run(), so a send that throws is caught and logged there.
InternalErrorHandler::InternalErrorHandler()
{
}

InternalErrorHandler::~InternalErrorHandler()
{
}

void InternalErrorHandler::handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("InternalErrorHandler", response, [&]
	{
		HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
	});
}

} } // namespace ZT::TovakWeb
