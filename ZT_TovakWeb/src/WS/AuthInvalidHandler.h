//
// AuthInvalidHandler.h
//
// Refuses a request whose credentials failed.
//

#ifndef ZT_TovakWeb_AuthInvalidHandler_INCLUDED
#define ZT_TovakWeb_AuthInvalidHandler_INCLUDED

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class AuthInvalidHandler: public Poco::Net::HTTPRequestHandler
	/// Answers the BACnet/WS error of the failed credential check with its HTTP status; a 401 carries
	/// the bearer challenge (WWW-Authenticate: Bearer realm="bacnetws", with error="invalid_token"
	/// when the token was refused).
{
public:
	AuthInvalidHandler(int errorNumber, std::string& errorText, long long retryAfterSeconds = 0);
		/// Stores the error number and a copy of the detail text. With a time to retry after (the
		/// credentials were held back, not checked), the answer is 429 with Retry-After instead.
	~AuthInvalidHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

private:
	int errorNumber;
	std::string errorText;
	long long retryAfterSeconds;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_AuthInvalidHandler_INCLUDED
