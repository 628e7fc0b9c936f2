//
// PostHandler.cpp
//

#include "WS/BACnetWS/Core/PostHandler.h"

#include "WS/AuthorizationServer.h"
#include "WS/DeviceCredential.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/IntervalCount.h"
#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/String.h>

#include <map>


namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	const int DEF_TOKEN_RATE_LIMIT = 3050;
	const char* const FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";

	bool isTokenEndpoint(const std::vector<std::string>& segments)
	{
		return segments.size() == 4 && segments[2] == ConstMarkupHelper::PROPERTY_INT && segments[3] == ConstMarkupHelper::PROPERTY_TOKEN;
	}

	const long long REFUSALS_LOGGED_EVERY_SECONDS = 60;
	const std::size_t MAX_REFUSING_CLIENTS = 4096;

	/// Refused token requests of each client: one entry per client and minute, with their number.
	IntervalCount& tokenRefusals()
	{
		static IntervalCount count(REFUSALS_LOGGED_EVERY_SECONDS, MAX_REFUSING_CLIENTS);
		return count;
	}

	bool isFormContent(const Poco::Net::HTTPServerRequest& request)
	{
		const std::string type = request.getContentType();
		const std::string mediaType = Poco::trim(type.substr(0, type.find(';')));
		return Poco::icompare(mediaType, FORM_CONTENT_TYPE) == 0;
	}

	/// Credentials refused: held back by the failed-login limits (429, when to ask again), or wrong.
	void refuseCredentials(const Options& options, Poco::Net::HTTPServerResponse& response, long long retryAfterSeconds,
		const char* wrong)
	{
		if (retryAfterSeconds > 0)
			Errors::sendTooManyRequests(options, response, retryAfterSeconds, ConstErrorTexts::OAUTH_TOO_MANY_FAILED_LOGINS);
		else
			Errors::sendErrorNotAuthenticated(options, response, wrong);
	}
}

PostHandler::PostHandler():
	MethodHandler(METHOD_POST)
{
}

PostHandler::~PostHandler()
{
}

void PostHandler::dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() > 1 && segments[1] == ".auth")
	{
		// The token endpoint is no resource for other origins: a page elsewhere must not read what
		// it answers, nor spend a user's failed logins.
		if (!isTokenEndpoint(segments))
			response.add("Access-Control-Allow-Origin", "*");
		insertAuth(path, query, request, response);
		return;
	}
	if (dispatchSubscriptions(path, query, request, response))
		return;
	dispatchWrite(path, query, response);
}

void PostHandler::insertAuth(std::string& path, std::string&, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string item = segments.size() > 2 ? segments[2] : std::string();
	if (item == ConstMarkupHelper::PROPERTY_INT && segments.size() > 3 && segments[3] == ConstMarkupHelper::PROPERTY_TOKEN)
		issueToken(request, response);
	else if (item == ConstMarkupHelper::PROPERTY_GROUP_UUIDS)
		insertAuthGroupUuid(response);
	else
		Errors::sendBadPathSyntax(options, response);
}

void PostHandler::issueToken(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	// A form and nothing else: a page of another origin can send text/plain without asking the
	// browser first, a form content type it cannot hide.
	if (!isFormContent(request))
	{
		Errors::sendErrorUnsupportedMediaType(options, response, "Only " + std::string(FORM_CONTENT_TYPE) + " is taken");
		return;
	}
	// A form, though, a page of another origin may post too: refused before anything is read or
	// counted, so that such a page neither gets a token nor spends the user's failed logins.
	if (AuthorizationServer::isCrossSite(request))
	{
		Errors::sendErrorAuthInvalid(options, response,
			AuthorizationServer::crossSiteRefusal(request, ConstErrorTexts::OAUTH_CROSS_SITE_REQUEST));
		return;
	}
	if (!AuthorizationServer::isUsingHTTPS(request))
	{
		Errors::sendErrorAuthInvalid(options, response, ConstErrorTexts::OAUTH_REQUEST_NOT_SECURED);
		return;
	}
	if (!AuthorizationServer::isInternalServerEnabled() && AuthorizationServer::isExternalServerEnabled())
	{
		Errors::sendErrorNotAuthenticated(options, response, ConstErrorTexts::OAUTH_INTERNAL_SERVER_NOT_ENABLED);
		return;
	}
	// A form that does not decode, or that gives a parameter twice, is the client's error whatever it asks.
	std::map<std::string, std::string> fields;
	std::string malformed;
	if (!AuthorizationServer::parseForm(requestBody, fields, malformed))
	{
		Errors::sendErrorBadParameterSyntax(options, response, malformed);
		return;
	}
	std::string grantType;
	if (!AuthorizationServer::parseForGrantType(requestBody, grantType))
	{
		Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
		return;
	}
	if (!AuthorizationServer::isGrantTypeSupported(grantType))
	{
		Errors::sendErrorParamOutOfRange(options, response, ConstErrorTexts::OAUTH_GRANT_TYPE_NOT_SUPPORTED);
		return;
	}
	// The rate limit comes once the request is a well-formed token request over TLS, and counts per
	// address: nobody else's requests use up a client's slot.
	const std::string client = request.clientAddress().host().toString();
	if (!AuthorizationServer::rateLimitAllowed(client))
	{
		if (const long long count = tokenRefusals().counted(client))
			writeLog(ZT::Utility::Message2(DEF_TOKEN_RATE_LIMIT, std::string(ConstErrorTexts::OAUTH_BRUTE_FORCE_PASSWORD_ATTACK),
				client, count));
		// The slot is two tenths of a second: the client may ask again in a second.
		Errors::sendTooManyRequests(options, response, 1, ConstErrorTexts::OAUTH_BRUTE_FORCE_PASSWORD_ATTACK);
		return;
	}
	std::string subject;
	// A client that has logged in before shows it with the credential it got then, and gets it renewed.
	const std::string device = AuthorizationServer::deviceCredentialOf(request);
	std::string renewedDevice;
	if (grantType == "password")
	{
		if (!AuthorizationServer::isInternalUsernameAndPasswordConfigured())
		{
			Errors::sendErrorNotAuthenticated(options, response, ConstErrorTexts::OAUTH_USERNAME_AND_PASSWORD_NOT_CONFIGURED);
			return;
		}
		std::string password;
		if (!AuthorizationServer::parseForUsernameAndPassword(requestBody, subject, password))
		{
			Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
			return;
		}
		long long retryAfterSeconds = 0;
		if (!AuthorizationServer::checkLimited(client, "user " + subject, device,
				[&] { return AuthorizationServer::authenticateUsernameAndPassword(subject, password); }, retryAfterSeconds,
				&renewedDevice))
		{
			refuseCredentials(options, response, retryAfterSeconds, ConstErrorTexts::OAUTH_INCORRECT_USERNAME_AND_PASSWORD);
			return;
		}
	}
	else
	{
		if (!AuthorizationServer::isInternalClientAndSecretConfigured())
		{
			Errors::sendErrorNotAuthenticated(options, response, ConstErrorTexts::OAUTH_CLIENT_AND_SECRET_NOT_CONFIGURED);
			return;
		}
		std::string secret;
		if (!AuthorizationServer::parseForClientAndSecret(request, subject, secret))
		{
			Errors::sendErrorMissingParameter(options, response, ConstErrorTexts::OAUTH_AUTHORIZATION_HEADER_MISSING);
			return;
		}
		long long retryAfterSeconds = 0;
		if (!AuthorizationServer::checkLimited(client, "client " + subject, device,
				[&] { return AuthorizationServer::authenticateClientAndSecret(subject, secret); }, retryAfterSeconds,
				&renewedDevice))
		{
			refuseCredentials(options, response, retryAfterSeconds, ConstErrorTexts::OAUTH_INCORRECT_CLIENT_AND_SECRET);
			return;
		}
	}
	const std::string body = AuthorizationServer::createJWTToken(subject);
	response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
	response.setContentType("application/json");
	response.set("Cache-Control", "no-store");
	response.set("Pragma", "no-cache");
	if (!renewedDevice.empty())
		response.set("Set-Cookie", DeviceCredential::setCookie(renewedDevice));
	response.setContentLength(static_cast<std::streamsize>(body.size()));
	response.send() << body << std::flush;
}

bool PostHandler::write(const std::string& operation, std::string& path, std::string& query,
	Poco::Net::HTTPServerResponse& response)
{
	if (operation == "insertBACnetConfigs")
		insertBACnetConfigs(path, query, response);
	else if (operation == "insertPeripherials")
		insertPeripherials(path, query, response);
	else if (operation == "insertAppConfigs")
		insertAppConfigs(path, query, response);
	else if (operation == "insertNetworking")
		insertNetworking(path, query, response);
	else if (operation == "insertReports")
		insertReports(path, query, response);
	else if (operation == "insertTovakSystem")
		insertTovakSystem(path, query, response);
	else if (operation == "jaws")
		jaws(path, query, response);
	else
		return false;
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
