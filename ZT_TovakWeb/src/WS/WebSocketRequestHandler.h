//
// WebSocketRequestHandler.h
//
// Takes the WebSocket requests for COV push.
//

#ifndef ZT_TovakWeb_WebSocketRequestHandler_INCLUDED
#define ZT_TovakWeb_WebSocketRequestHandler_INCLUDED

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class WebSocketRequestHandler: public Poco::Net::HTTPRequestHandler
	/// A request to push a subscription's COV notifications over a WebSocket is answered 501\n\t/// until the subscription service is part of the web service; any other request 400.
{
public:
	WebSocketRequestHandler();
	~WebSocketRequestHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebSocketRequestHandler_INCLUDED
