//
// AuthInvalidHandler.cpp
//

#include "WS/AuthInvalidHandler.h"

#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/HandlerGuard.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/URI.h>

namespace ZT {
namespace TovakWeb {

using BACnetWS::Errors;

AuthInvalidHandler::AuthInvalidHandler(int errorNumber, std::string& errorText):
	errorNumber(errorNumber),
	errorText(errorText)
{
}

AuthInvalidHandler::~AuthInvalidHandler()
{
}

void AuthInvalidHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("AuthInvalidHandler", response, [&]
	{
		BACnetWS::Options options;
		options.parseOptionsFromQuery(Poco::URI(request.getURI()).getQuery());
		response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(
			Errors::getStatusCodeForErrorNumber(errorNumber)));
		const std::string body = !options.errorString.empty() ? options.errorString
			: options.errorPrefix + Errors::getTextForErrorNumber(errorNumber) + ". " + errorText;
		Errors::send(body, response);
	});
}

} } // namespace ZT::TovakWeb
