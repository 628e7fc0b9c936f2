//
// TOVAKRequestHandlerFactory.cpp
//

#include "WS/TOVAKRequestHandlerFactory.h"

#include "WS/AuthInvalidHandler.h"
#include "WS/AuthorizationServer.h"
#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"
#include "WS/BadRequestHandler.h"
#include "WS/ConstErrorTexts.h"
#include "WS/FileRequestHandler.h"
#include "WS/HandlerGuard.h"
#include "WS/HostHeader.h"
#include "WS/InternalErrorHandler.h"
#include "WS/OptionsHandler.h"
#include "WS/ParseHelper.h"
#include "WS/WebRoot.h"
#include "WS/WebSocketRequestHandler.h"
#include "WS/WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <sys/stat.h>

#include <memory>
#include <utility>

namespace ZT {
namespace TovakWeb {

using ZT::Utility::Message2;

namespace
{
	const int DEF_REQUEST_CLIENT = 3001;
	const int DEF_REQUEST_PATH = 3005;
	const int DEF_REQUEST_URI = 3006;
	const int DEF_REQUEST_QUERY = 3007;
	const int DEF_REQUEST_METHOD = 3008;
	const int DEF_FILE_NOT_FOUND = 3009;
	const int DEF_HANDLER_EXCEPTION = 3054;
	const int DEF_WRITE_WITHOUT_CREDENTIALS = 3055;
	const int ERROR_NOT_AUTHORIZED = 2;
	const int ERROR_AUTH_INVALID = 34;

	bool isApiRequest(const std::vector<std::string>& segments)
	{
		return (!segments.empty() && segments[0] == "bacnetws")
			|| (segments.size() == 2 && segments[0] == ".well-known" && segments[1] == "ashrae");
	}

	bool isUpgrade(const Poco::Net::HTTPServerRequest& request)
	{
		return Poco::icompare(request.get("Upgrade", ""), "websocket") == 0;
	}

	/// A browser's CORS pre-flight: it never carries credentials, and its answer reveals only the
	/// methods and headers that the service takes.
	bool isPreflight(const Poco::Net::HTTPServerRequest& request)
	{
		return request.getMethod() == Poco::Net::HTTPRequest::HTTP_OPTIONS && request.has("Origin")
			&& request.has("Access-Control-Request-Method");
	}

	/// A fixed answer of the front door: the status, its reason as a plain-text body, and the
	/// connection closed after it.
	class StatusReply: public Poco::Net::HTTPRequestHandler
	{
	public:
		explicit StatusReply(Poco::Net::HTTPResponse::HTTPStatus status, const char* allow = nullptr):
			_status(status),
			_allow(allow)
		{
		}

		void handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) override
		{
			HandlerGuard::run("TOVAKRequestHandlerFactory", response, [&]
			{
				if (_allow)
					response.set("Allow", _allow);
				HandlerGuard::sendStatus(response, _status, Poco::Net::HTTPResponse::getReasonForStatus(_status));
			});
		}

	private:
		Poco::Net::HTTPResponse::HTTPStatus _status;
		const char* _allow;
	};

	/// Whether the cleaned path names a directory of the web root, which is not served: it is no
	/// missing file, so it is answered as not found without the log entry of one.
	bool isWebRootDirectory(const std::string& cleaned)
	{
		if (cleaned.find("..") != std::string::npos)
			return false;
		struct stat status;
		return ::stat((WebRoot::path() + cleaned).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
	}

	/// The credentials of an API request. Without an enabled issuer nothing can be checked, so a
	/// write that does not come from this machine is refused: the network never gets writes and
	/// system actions without credentials.
	Poco::Net::HTTPRequestHandler* checkCredentials(const Poco::Net::HTTPServerRequest& request, const std::string& path)
	{
		// Exempt requests pass whatever the settings say, so the settings are not read for them.
		if (AuthorizationServer::isExempt(request.getMethod(), path))
			return nullptr;
		int errorNumber = 0;
		std::string text;
		// Credentials that a page of another origin sends are not even checked: the page would
		// spend the user's failed logins, or write with what the browser adds of its own accord.
		if (request.has("Authorization") && AuthorizationServer::isCrossSite(request))
		{
			text = AuthorizationServer::crossSiteRefusal(request, ConstErrorTexts::OAUTH_CROSS_SITE_CREDENTIALS);
			return new AuthInvalidHandler(ERROR_AUTH_INVALID, text);
		}
		if (AuthorizationServer::isInternalServerEnabled() || AuthorizationServer::isExternalServerEnabled())
		{
			long long retryAfterSeconds = 0;
			if (!AuthorizationServer::validateToken(request, path, errorNumber, text, retryAfterSeconds))
				return new AuthInvalidHandler(errorNumber, text, retryAfterSeconds);
			return nullptr;
		}
		const std::string& method = request.getMethod();
		const bool read = method == "GET" || method == "HEAD" || method == "OPTIONS"
			|| (method == "POST" && path == "/bacnetws/.auth/int/token");
		if (read || request.clientAddress().host().isLoopback())
			return nullptr;
		writeLog(Message2(DEF_WRITE_WITHOUT_CREDENTIALS, request.clientAddress().host().toString()));
		text = ConstErrorTexts::OAUTH_AUTHORIZATION_REQUIRED;
		return new AuthInvalidHandler(ERROR_NOT_AUTHORIZED, text);
	}

	/// The handler of a method, given the path and query already parsed here so that it does not parse
	/// the URI again.
	BACnetWS::MethodHandler* withTarget(BACnetWS::MethodHandler* pHandler, const std::string& query, const std::string& path)
	{
		pHandler->takeTarget(path, query);
		return pHandler;
	}

	/// The access log of a request, in this order: client, URI, path, query, method. Each text is formed
	/// only when the log keeps its definition (at the usual level it keeps none) and while the log's
	/// queue has room; the entries a full queue would refuse are counted as dropped instead.
	void writeAccessLog(const Poco::Net::HTTPServerRequest& request, const Poco::URI& uri, const std::string& path)
	{
		const bool client = logAdmits(DEF_REQUEST_CLIENT);
		const bool full = logAdmits(DEF_REQUEST_URI);
		const bool pathOnly = logAdmits(DEF_REQUEST_PATH);
		const bool query = logAdmits(DEF_REQUEST_QUERY);
		const bool method = logAdmits(DEF_REQUEST_METHOD);
		const std::size_t count = std::size_t(client) + full + pathOnly + query + method;
		if (count == 0 || !logHasRoom(count))
			return;
		std::vector<Poco::Message> entries;
		entries.reserve(count);
		if (client)
			entries.push_back(logEntry(DEF_REQUEST_CLIENT, request.clientAddress().host().toString()));
		if (full)
			entries.push_back(logEntry(DEF_REQUEST_URI, uri.toString()));
		if (pathOnly)
			entries.push_back(logEntry(DEF_REQUEST_PATH, path));
		if (query)
			entries.push_back(logEntry(DEF_REQUEST_QUERY, uri.getQuery()));
		if (method)
			entries.push_back(logEntry(DEF_REQUEST_METHOD, request.getMethod()));
		writeLog(std::move(entries));
	}
}

TOVAKRequestHandlerFactory::TOVAKRequestHandlerFactory()
{
}

TOVAKRequestHandlerFactory::~TOVAKRequestHandlerFactory()
{
}

Poco::Net::HTTPRequestHandler* TOVAKRequestHandlerFactory::createRequestHandler(const Poco::Net::HTTPServerRequest& request)
{
	try
	{
		std::unique_ptr<Poco::URI> pUri;
		std::string query;
		try
		{
			pUri.reset(new Poco::URI(request.getURI()));
			// The query is decoded when it is asked for: decoded here, a malformed escape in it is refused
			// with the path's, before any reader of the query meets it.
			query = pUri->getQuery();
		}
		catch (const Poco::SyntaxException&)
		{
			// Malformed percent-encoding, say: the client's error.
			writeAccessLog(request, Poco::URI(), std::string());
			return new StatusReply(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
		}
		const Poco::URI& uri = *pUri;
		const std::string path = uri.getPath();
		writeAccessLog(request, uri, path);
		// A NUL would end the name that the file system sees before the name that routing saw.
		if (path.find('\0') != std::string::npos)
			return new StatusReply(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
		// A Host that names no host a client could have reached is refused, as HTTP asks: it would go on into
		// the Location of a subscription and into the same-origin check.
		if (!HostHeader::isValid(request))
			return new StatusReply(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);

		const std::vector<std::string> segments = ParseHelper().splitString(path, "/", true);
		const bool upgrade = isUpgrade(request);
		const bool covProxy = path.compare(0, 30, "/bacnetws/cov-http-to-ws-proxy") == 0;
		if (!upgrade && !covProxy && !isApiRequest(segments))
		{
			const std::string cleaned = WebRoot::cleanPath(path);
			// The root names no file: no page is served for it.
			if (cleaned.empty() || cleaned == "/")
				return new StatusReply(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
			const std::string& method = request.getMethod();
			WebRoot::File file;
			if (WebRoot::resolve(cleaned, file))
			{
				if (method != Poco::Net::HTTPRequest::HTTP_GET && method != Poco::Net::HTTPRequest::HTTP_HEAD)
					return new StatusReply(Poco::Net::HTTPResponse::HTTP_METHOD_NOT_ALLOWED, "GET, HEAD");
				return new FileRequestHandler(std::move(file), path);
			}
			if (isWebRootDirectory(cleaned))
				return new StatusReply(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
			writeLog(Message2(DEF_FILE_NOT_FOUND, cleaned, request.clientAddress().toString()));
			return new StatusReply(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
		}

		if (!upgrade && !covProxy && isPreflight(request))
			return new OptionsHandler;
		// Credentials come first, also for WebSocket upgrades and the COV proxy, so that no
		// socket is handed over before the request is allowed.
		if (Poco::Net::HTTPRequestHandler* refusal = checkCredentials(request, path))
			return refusal;
		if (upgrade || covProxy)
			return new WebSocketRequestHandler;

		const std::string& method = request.getMethod();
		// HEAD is answered as GET is, with the headers alone (the HTTP layer drops the body).
		if (method == "GET" || method == "HEAD")
			return withTarget(new BACnetWS::GetHandler, query, path);
		if (method == "POST")
			return withTarget(new BACnetWS::PostHandler, query, path);
		if (method == "PUT")
			return withTarget(new BACnetWS::PutHandler, query, path);
		if (method == "DELETE")
			return withTarget(new BACnetWS::DeleteHandler, query, path);
		if (method == "OPTIONS")
			return new OptionsHandler;
		return new BadRequestHandler;
	}
	catch (const Poco::Exception& e)
	{
		writeLog(Message2(DEF_HANDLER_EXCEPTION, "TOVAKRequestHandlerFactory: " + e.displayText(), __FILE__,
			std::to_string(__LINE__)));
	}
	catch (const std::exception& e)
	{
		writeLog(Message2(DEF_HANDLER_EXCEPTION, std::string("TOVAKRequestHandlerFactory: ") + e.what(), __FILE__,
			std::to_string(__LINE__)));
	}
	catch (...)
	{
		writeLog(Message2(DEF_HANDLER_EXCEPTION, std::string("TOVAKRequestHandlerFactory: unknown exception"), __FILE__,
			std::to_string(__LINE__)));
	}
	return new InternalErrorHandler;
}

} } // namespace ZT::TovakWeb
