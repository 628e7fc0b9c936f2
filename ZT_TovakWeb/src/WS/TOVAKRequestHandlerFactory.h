//
// TOVAKRequestHandlerFactory.h
//
// Routes every request of the web server's listeners to its handler.
//

#ifndef ZT_TovakWeb_TOVAKRequestHandlerFactory_INCLUDED
#define ZT_TovakWeb_TOVAKRequestHandlerFactory_INCLUDED

#include <Poco/Net/HTTPRequestHandlerFactory.h>

namespace ZT {
namespace TovakWeb {

class TOVAKRequestHandlerFactory: public Poco::Net::HTTPRequestHandlerFactory
	/// Writes the access log of every request (definitions 3001, 3006, 3005, 3007, 3008) and picks
	/// its handler. An API request is one whose path starts with the segment "bacnetws" or is
	/// exactly /.well-known/ashrae; every other path is a static file of the web root (WebRoot).
	///
	/// Credentials are checked before anything else is decided for an API request and for a
	/// WebSocket upgrade: while a token issuer is enabled through AuthorizationServer, and while
	/// none is, a write (any method but GET and OPTIONS, the token endpoint aside) is accepted
	/// only from this machine's own addresses.
	///
	/// Stateless; never throws: a failure while routing gives a handler that answers 500.
{
public:
	TOVAKRequestHandlerFactory();
	~TOVAKRequestHandlerFactory() override;

	Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest& request) override;
		/// A new handler for the request, owned by the HTTP layer. Never null.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_TOVAKRequestHandlerFactory_INCLUDED
