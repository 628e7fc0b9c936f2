//
// WriteSupport.cpp
//

#include "WS/BACnetWS/Core/WriteSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/ConstBACnetBaseTypes.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <algorithm>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace WriteSupport {

namespace
{
	/// A JSON body whose value member is null.
	bool isNullValue(const std::string& body)
	{
		using Poco::RemotingNG::JSONRPC::JSONParser;
		using Poco::RemotingNG::JSONRPC::JSValue;
		try
		{
			std::istringstream in(body);
			JSONParser parser(in);
			const JSValue::Ptr root = parser.parse();
			return !root.isNull() && root->type() == JSValue::JS_OBJECT && root->has(ConstBACnetBaseTypes::PARSE_JSON_VALUE)
				&& root->get(ConstBACnetBaseTypes::PARSE_JSON_VALUE)->isNull();
		}
		catch (...)
		{
			// A body that does not parse counts as not null here; propertyValue() then hands the
			// same body to processJSON(), whose result decides.
			return false;
		}
	}
}

void pairNewRow(const ZT::Utility::Data::Entity& row, ZT::TovakWeb::Entity::RowWrapper::Keys& relations)
{
	const int temporaryKey = row.getPK();
	// The parser may already have paired this row; the test keeps a second pair with the same
	// server key out of the list.
	if (std::none_of(relations.begin(), relations.end(),
			[&](const BaseHandlerHelper::ClientServerKeyRelation& relation) { return relation.serverKey == temporaryKey; }))
		relations.push_back({0, temporaryKey});
}

bool propertyValue(const Options& options, const std::string& body, std::string& value)
{
	const ParseHelper parse;
	if (options.alt == "xml")
		return parse.processXML(body, value);
	if (options.alt == "json")
	{
		// The null test comes first, so processJSON() gets only bodies whose value is not null; a
		// JSON null and an empty plain body both end as an empty string and true.
		if (isNullValue(body))
		{
			value.clear();
			return true;
		}
		return parse.processJSON(body, value);
	}
	if (body.empty())
	{
		value.clear();
		return true;
	}
	return parse.processPlain(body, value);
}

bool isEmptyValue(const Options& options, const std::string& body)
{
	if (options.alt == "json")
		return isNullValue(body);
	// An empty XML body is not the empty value: with alt "xml" the result is false whatever the
	// body holds.
	return options.alt != "xml" && body.empty();
}

Outcome stored(bool written, Outcome failure)
{
	if (written)
		return Outcome::DONE;
	// takeNoSuchRow() is asked only after a write that was not made; a key without a row then
	// takes precedence over the caller's failure.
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
