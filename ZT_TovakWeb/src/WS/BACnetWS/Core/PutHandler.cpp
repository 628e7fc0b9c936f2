//
// PutHandler.cpp
//

#include "WS/BACnetWS/Core/PutHandler.h"

#include "WS/ConstMarkupHelper.h"
#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/ParseHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Answers PUT requests in a fixed order: paths below the auth segment are served at once, then the
// subscription handling may claim the request, and the rest goes to dispatchWrite. The write
// method maps an operation name to one update method. updateBACnet shows a whole write: it takes
// the path apart, parses the body as alt says, hands the value on and turns the result code into a
// reply. The options and requestBody of the handler must be filled before.
PutHandler::PutHandler():
	MethodHandler(METHOD_PUT)
{
}

PutHandler::~PutHandler()
{
}

void PutHandler::dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() > 1 && segments[1] == ConstMarkupHelper::PROPERTY_DOT_AUTH)
	{
		// Set before the update, because the update sends the reply. When heldBySave returns true,
		// nothing is updated.
		response.add("Access-Control-Allow-Origin", "*");
		if (!heldBySave(response))
			updateAuth(path, query, response);
		return;
	}
	if (dispatchSubscriptions(path, query, request, response))
		return;
	dispatchWrite(path, query, response);
}

bool PutHandler::write(const std::string& operation, std::string& path, std::string& query,
	Poco::Net::HTTPServerResponse& response)
{
	// True says that a method took the request, not that the write succeeded: a failure is
	// answered through the response. False means that the name belongs to no method here.
	if (operation == "updateBACnet")
		updateBACnet(path, query, response);
	else if (operation == "updateBACnetConfigs")
		updateBACnetConfigs(path, query, response);
	else if (operation == "updatePeripherials")
		updatePeripherials(path, query, response);
	else if (operation == "updateAppConfigs")
		updateAppConfigs(path, query, response);
	else if (operation == "updateNetworking")
		updateNetworking(path, query, response);
	else if (operation == "updateNTP")
		updateNTP(path, query, response);
	else if (operation == "updateReports")
		updateReports(path, query, response);
	else if (operation == "updateTovakSystem")
		updateTovakSystem(path, query, response);
	else
		return false;
	return true;
}

void PutHandler::updateBACnet(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 6 || segments[2] != ".local")
	{
		Errors::sendDataNotFound(options, response);
		return;
	}
	// Type and instance share one segment, as in "analog-value,3"; without a comma the instance
	// stays empty and goes to setValue that way.
	const std::vector<std::string> object = ParseHelper().splitString(segments[4], ",", true);
	const std::string type = object.empty() ? std::string() : object[0];
	const std::string instance = object.size() > 1 ? object[1] : std::string();

	unsigned int priority = static_cast<unsigned int>(options.priority);
	if (options.priorityText && !BACnetPutHandlerHelper::readPriority(*options.priorityText, priority))
	{
		Errors::sendErrorParamOutOfRange(options, response, "priority: a number from 1 to 16 in decimal digits alone");
		return;
	}

	BACnetPutHandlerHelper helper;
	BACnetPutHandlerHelper::ParsedBody body;
	const char* notParsed = nullptr;
	if (options.alt == "xml")
	{
		helper.processXML(requestBody, body);
		notParsed = "Can not parse this XML";
	}
	else if (options.alt == "json")
	{
		helper.processJSON(requestBody, body);
		notParsed = "Can not parse this JSON";
	}
	else
	{
		helper.processPlain(requestBody, body);
		notParsed = "Can not parse this Plain";
	}
	if (!std::get<0>(body))
	{
		Errors::sendErrorBadValueFormat(options, response, notParsed);
		return;
	}
	// Element 0 of the body says whether it parsed, 1 names the type and 2 holds the value. "Null"
	// travels as a flag of its own, apart from the value's text.
	const int result = helper.setValue(segments[2], segments[3], type, instance, segments[5], std::get<2>(body), segments,
		priority, std::get<1>(body) == "Null");
	if (result == BACnetPutHandlerHelper::NO_SUCH_NODE)
		Errors::sendDataNotFound(options, response);
	else if (result == BACnetPutHandlerHelper::BAD_VALUE_FORMAT)
		Errors::sendErrorBadValueFormat(options, response, "");
	else if (result != BACnetPutHandlerHelper::WRITTEN)
		Errors::sendErrorWriteFailed(options, response, helper.refusal());
	else
		replyWritten(response, [&](GetHandler& reader) { reader.bacnet(path, query, response, ""); });
}

void PutHandler::replyWritten(Poco::Net::HTTPServerResponse& response, const std::function<void(GetHandler& reader)>& readBack)
{
	if (!options.readback)
	{
		Errors::sendNoContentMessage(options, response);
		return;
	}
	// The callback runs before this method returns, so a caller may capture its path, query and
	// response by reference.
	GetHandler reader;
	reader.options = options;
	prepareGetReply(options, response);
	readBack(reader);
}

} } } // namespace ZT::TovakWeb::BACnetWS
