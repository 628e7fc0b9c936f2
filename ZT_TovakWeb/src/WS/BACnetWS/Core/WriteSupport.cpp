//
// WriteSupport.cpp
//

#include "WS/BACnetWS/Core/WriteSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace WriteSupport {

Outcome stored(bool written, Outcome failure)
{
	if (written)
		return Outcome::DONE;
	return Database::takeNoSuchRow() ? Outcome::NOT_FOUND : failure;
}

void answerDelete(bool deleted, const Options& options, Poco::Net::HTTPServerResponse& response)
{
	if (deleted)
		Errors::sendNoContentMessage(options, response);
	else if (Database::takeNoSuchRow())
		Errors::sendDataNotFound(options, response);
	else
		Errors::sendErrorCannotDelete(options, response, Database::takeDeleteRefusal());
}

} } } } // namespace ZT::TovakWeb::BACnetWS::WriteSupport
