//
// BadRequestHandler.h
//
// Refuses a request that no handler serves.
//

#ifndef ZT_TovakWeb_BadRequestHandler_INCLUDED
#define ZT_TovakWeb_BadRequestHandler_INCLUDED

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class BadRequestHandler: public Poco::Net::HTTPRequestHandler
	/// Answers 400 "Unknown request" and closes the connection.
{
public:
	BadRequestHandler();
	~BadRequestHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_BadRequestHandler_INCLUDED
