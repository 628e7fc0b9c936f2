//
// TOVAKRequestHandlerFactory.cpp
//

#include "ZT_TovakWeb/WS/TOVAKRequestHandlerFactory.h"

#include "ZT_TovakWeb/WS/AuthInvalidHandler.h"
#include "ZT_TovakWeb/WS/AuthorizationServer.h"
#include "ZT_TovakWeb/WS/BACnetWS/DeleteHandler.h"
#include "ZT_TovakWeb/WS/BACnetWS/GetHandler.h"
#include "ZT_TovakWeb/WS/BACnetWS/PostHandler.h"
#include "ZT_TovakWeb/WS/BACnetWS/PutHandler.h"
#include "ZT_TovakWeb/WS/BadRequestHandler.h"
#include "ZT_TovakWeb/WS/ConstErrorTexts.h"
#include "ZT_TovakWeb/WS/FileRequestHandler.h"
#include "ZT_TovakWeb/WS/InternalErrorHandler.h"
#include "ZT_TovakWeb/WS/OptionsHandler.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"
#include "ZT_TovakWeb/WS/WebRoot.h"
#include "ZT_TovakWeb/WS/WebSocketRequestHandler.h"
#include "WebLog.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/String.h>
#include <Poco/URI.h>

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

	bool isApiRequest(const std::vector<std::string>& pieces)
	{
		return (!pieces.empty() && pieces[0] == "bacnetws")
			|| (pieces.size() == 2 && pieces[0] == ".well-known" && pieces[1] == "ashrae");
	}

	bool isUpgrade(const Poco::Net::HTTPServerRequest& request)
	{
		return Poco::icompare(request.get("Upgrade", ""), "websocket") == 0;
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
		if (AuthorizationServer::isInternalServerEnabled() || AuthorizationServer::isExternalServerEnabled())
		{
			if (!AuthorizationServer::validateToken(request, path, errorNumber, text))
				return new AuthInvalidHandler(errorNumber, text);
			return nullptr;
		}
		const std::string& method = request.getMethod();
		const bool read = method == "GET" || method == "OPTIONS" || (method == "POST" && path == "/bacnetws/.auth/int/token");
		if (read || request.clientAddress().host().isLoopback())
			return nullptr;
		writeLog(Message2(DEF_WRITE_WITHOUT_CREDENTIALS, request.clientAddress().host().toString()));
		text = ConstErrorTexts::OAUTH_AUTHORIZATION_REQUIRED;
		return new AuthInvalidHandler(ERROR_NOT_AUTHORIZED, text);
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
		const Poco::URI uri(request.getURI());
		const std::string path = uri.getPath();
		writeAccessLog(request, uri, path);

		const std::vector<std::string> pieces = ParseHelper().splitString(path, "/", true);
		const bool upgrade = isUpgrade(request);
		const bool covProxy = path.compare(0, 30, "/bacnetws/cov-http-to-ws-proxy") == 0;
		if (!upgrade && !covProxy && !isApiRequest(pieces))
		{
			const std::string cleaned = WebRoot::cleanPath(path);
			if (cleaned.empty() || cleaned == "/")
				return new BadRequestHandler;
			WebRoot::File file;
			if (WebRoot::resolve(cleaned, file))
				return new FileRequestHandler(std::move(file), path);
			writeLog(Message2(DEF_FILE_NOT_FOUND, cleaned + "\nFrom: " + request.clientAddress().toString()));
			return new BadRequestHandler;
		}

		// Credentials come first, also for WebSocket upgrades and the COV proxy, so that no
		// socket is handed over before the request is allowed.
		if (Poco::Net::HTTPRequestHandler* refusal = checkCredentials(request, path))
			return refusal;
		if (upgrade || covProxy)
			return new WebSocketRequestHandler;

		const std::string& method = request.getMethod();
		if (method == "GET")
			return new BACnetWS::GetHandler;
		if (method == "POST")
			return new BACnetWS::PostHandler;
		if (method == "PUT")
			return new BACnetWS::PutHandler;
		if (method == "DELETE")
			return new BACnetWS::DeleteHandler;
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
