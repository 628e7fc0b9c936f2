//
// DeleteHandler.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/DeleteHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

DeleteHandler::DeleteHandler():
	MethodHandler(METHOD_DELETE)
{
}

DeleteHandler::~DeleteHandler()
{
}

void DeleteHandler::dispatch(std::string& path, std::string&, Poco::Net::HTTPServerRequest&,
	Poco::Net::HTTPServerResponse& response)
{
	dispatchWrite(path, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
