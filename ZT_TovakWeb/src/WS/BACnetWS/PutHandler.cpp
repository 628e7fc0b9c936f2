//
// PutHandler.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/PutHandler.h"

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

void PutHandler::dispatch(std::string& path, std::string&, Poco::Net::HTTPServerRequest&,
	Poco::Net::HTTPServerResponse& response)
{
	dispatchWrite(path, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
