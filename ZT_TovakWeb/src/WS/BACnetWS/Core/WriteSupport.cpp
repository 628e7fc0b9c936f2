//
// WriteSupport.cpp
//

#include "WS/BACnetWS/Core/WriteSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <algorithm>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace WriteSupport {

void pairNewRow(const ZT::Utility::Data::Entity& row, ZT::TovakWeb::Entity::RowWrapper::Keys& relations)
{
	const int temporaryKey = row.getPK();
	if (std::none_of(relations.begin(), relations.end(),
			[&](const BaseHandlerHelper::ClientServerKeyRelation& relation) { return relation.serverKey == temporaryKey; }))
		relations.push_back({0, temporaryKey});
}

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
