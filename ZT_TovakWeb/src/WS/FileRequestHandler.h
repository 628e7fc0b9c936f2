//
// FileRequestHandler.h
//
// Serves one static file of the browser client.
//

#ifndef ZT_TovakWeb_FileRequestHandler_INCLUDED
#define ZT_TovakWeb_FileRequestHandler_INCLUDED

#include "WS/WebRoot.h"

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class FileRequestHandler: public Poco::Net::HTTPRequestHandler
	/// Sends the regular file of the web root that the request path names (WebRoot), with the
	/// content type of its last extension; a file that is gone or unreadable by then answers 404.
{
public:
	FileRequestHandler(WebRoot::File file, const std::string& requestPath);
		/// Serves the file that WebRoot::resolve() found for the request path; the request path
		/// names the entry in the access log and gives the content type.
	~FileRequestHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

private:
	WebRoot::File _file;
	std::string _requestPath;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FileRequestHandler_INCLUDED
