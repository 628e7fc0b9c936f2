//
// DeleteHandler.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/DeleteHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Answers DELETE requests, offering each first to the subscriptions and then to the general write
// path.
DeleteHandler::DeleteHandler():
	MethodHandler(METHOD_DELETE)
{
}

DeleteHandler::~DeleteHandler()
{
}

void DeleteHandler::dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	// True means the subscriptions took the request, so it must not reach the write path too.
	if (dispatchSubscriptions(path, query, request, response))
		return;
	dispatchWrite(path, query, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
