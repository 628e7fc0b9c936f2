//
// InternalErrorHandler.h
//
// Answers a request whose routing failed.
//

#ifndef ZT_TovakWeb_InternalErrorHandler_INCLUDED
#define ZT_TovakWeb_InternalErrorHandler_INCLUDED

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class InternalErrorHandler: public Poco::Net::HTTPRequestHandler
	/// Answers 500 "Internal Server Error" and closes the connection: the request factory hands it\n\t/// out when routing a request threw, so that the failure stays on the request thread.
{
public:
	InternalErrorHandler();
	~InternalErrorHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_InternalErrorHandler_INCLUDED
