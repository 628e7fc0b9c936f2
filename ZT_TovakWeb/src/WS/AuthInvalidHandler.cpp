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

namespace
{
	/// "OAuth token is expired, malformed, or invalid".
	const int ERROR_TOKEN_INVALID = 1036;
}

AuthInvalidHandler::AuthInvalidHandler(int errorNumber, std::string& errorText, long long retryAfterSeconds):
	errorNumber(errorNumber),
	errorText(errorText),
	retryAfterSeconds(retryAfterSeconds)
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
		if (retryAfterSeconds > 0)
		{
			Errors::sendTooManyRequests(options, response, retryAfterSeconds, errorText);
			return;
		}
		response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(
			Errors::getStatusCodeForErrorNumber(errorNumber)));
		// The service is a bearer-protected resource: a refusal for want of credentials names the scheme
		// that would be taken, and says when the token given was the fault. No Basic challenge: browsers
		// would answer it with a password dialog of their own.
		if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED)
			response.set("WWW-Authenticate", errorNumber == ERROR_TOKEN_INVALID
				? "Bearer realm=\"bacnetws\", error=\"invalid_token\"" : "Bearer realm=\"bacnetws\"");
		const std::string body = !options.errorString.empty() ? options.errorString
			: options.errorPrefix + Errors::getTextForErrorNumber(errorNumber) + ". " + errorText;
		Errors::send(body, response);
	});
}

} } // namespace ZT::TovakWeb
