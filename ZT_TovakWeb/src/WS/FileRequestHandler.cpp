//
// FileRequestHandler.cpp
//

#include "ZT_TovakWeb/WS/FileRequestHandler.h"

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
	const int DEF_FILE_SENT = 3003;

	std::string contentTypeOf(const std::string& path)
	{
		const std::vector<std::string> pieces = ParseHelper().splitString(path, ".", true);
		const std::string last = pieces.size() > 1 ? pieces.back() : std::string();
		if (last == "htm" || last == "html")
			return "text/html";
		if (last == "xml")
			return "application/xml; charset=utf-8";
		if (last == "css")
			return "text/css";
		if (last == "js")
			return "text/javascript";
		if (last == "png")
			return "image/png";
		if (last == "gif")
			return "image/gif";
		if (last == "jpeg")
			return "image/jpeg";
		return "*/*";
	}
}

FileRequestHandler::FileRequestHandler(const std::string& file):
	_file(file)
{
}

FileRequestHandler::~FileRequestHandler()
{
}

void FileRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	HandlerGuard::run("FileRequestHandler", response, [&]
	{
		const std::string path = Poco::URI(request.getURI()).getPath();
		writeLog(ZT::Utility::Message2(DEF_FILE_SENT, path));
		// The real path has no link left in it: it is the regular file inside the web root that
		// routing found. A file removed since answers 404 through the failure reply.
		response.sendFile(_file, contentTypeOf(path));
	},
	[&](const std::string&)
	{
		HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
	});
}

} } // namespace ZT::TovakWeb
