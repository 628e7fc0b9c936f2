//
// OptionsHandler.h
//
// Answers CORS pre-flight requests.
//

#ifndef ZT_TovakWeb_OptionsHandler_INCLUDED
#define ZT_TovakWeb_OptionsHandler_INCLUDED

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class OptionsHandler: public Poco::Net::HTTPRequestHandler
	/// Answers 200 with the CORS headers that allow the REST methods from any origin.
{
public:
	OptionsHandler();
	~OptionsHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_OptionsHandler_INCLUDED
