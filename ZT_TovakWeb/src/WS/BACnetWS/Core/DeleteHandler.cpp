//
// DeleteHandler.cpp
//

#include "WS/BACnetWS/Core/DeleteHandler.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Routes a DELETE request in a fixed order: paths below the auth property first, then
// subscriptions, then the general write path. write() maps an operation name to the delete method
// that carries it out.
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
	const std::vector<std::string> segments = splitPath(path);
	// The size is tested first because a path of one segment has no segments[1].
	if (segments.size() > 1 && segments[1] == ConstMarkupHelper::PROPERTY_DOT_AUTH)
	{
		response.add("Access-Control-Allow-Origin", "*");
		if (!heldBySave(response))
			deleteAuth(path, query, response);
		return;
	}
	// A true result ends the request here, so dispatchWrite() never sees it.
	if (dispatchSubscriptions(path, query, request, response))
		return;
	dispatchWrite(path, query, response);
}

bool DeleteHandler::write(const std::string& operation, std::string& path, std::string& query,
	Poco::Net::HTTPServerResponse& response)
{
	if (operation == "deleteBACnetConfigs")
		deleteBACnetConfigs(path, query, response);
	else if (operation == "deletePeripherials")
		deletePeripherials(path, query, response);
	else if (operation == "deleteAppConfigs")
		deleteAppConfigs(path, query, response);
	else if (operation == "deleteNetworking")
		deleteNetworking(path, query, response);
	else if (operation == "deleteReports")
		deleteReports(path, query, response);
	else if (operation == "deleteTovakSystem")
		deleteTovakSystem(path, query, response);
	else
		return false;
	// True means only that the operation name was known, not that a row was deleted.
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
