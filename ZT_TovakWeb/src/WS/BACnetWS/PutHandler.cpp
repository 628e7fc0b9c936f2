//
// PutHandler.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/PutHandler.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

PutHandler::PutHandler():
	MethodHandler(METHOD_PUT)
{
}

PutHandler::~PutHandler()
{
}

void PutHandler::dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest&,
	Poco::Net::HTTPServerResponse& response)
{
	// The split pieces choose the route; path itself is handed on unchanged.
	const std::vector<std::string> pieces = segments(path);
	// The size test must come first: a path of one segment has no pieces[1].
	if (pieces.size() > 1 && pieces[1] == ConstMarkupHelper::PROPERTY_DOT_AUTH)
	{
		response.add("Access-Control-Allow-Origin", "*");
		updateAuth(path, query, response);
		// Without this return the same request would reach dispatchWrite too.
		return;
	}
	dispatchWrite(path, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
