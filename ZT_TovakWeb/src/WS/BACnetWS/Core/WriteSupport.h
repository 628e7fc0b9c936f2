//
// WriteSupport.h
//
// What the writes of the configuration areas share: a request's body or property value through a wrapper,
// the outcome of a write and its error reply.
//

#ifndef ZT_TovakWeb_WriteSupport_INCLUDED
#define ZT_TovakWeb_WriteSupport_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ParseHelper.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace WriteSupport {

inline const char* notParsedText(const Options& options)
{
	if (options.alt == "xml")
		return ConstErrorTexts::CAN_NOT_PARSE_XML;
	if (options.alt == "json")
		return ConstErrorTexts::CAN_NOT_PARSE_JSON;
	return ConstErrorTexts::CAN_NOT_PARSE_PLAIN;
}

bool propertyValue(const Options& options, const std::string& body, std::string& value);
	/// The value of a property path from the body, read by the request's representation; false when it does
	/// not parse. An empty plain body and a JSON null ({"$value": null}) are the empty value: what a column
	/// that may be empty was read as, so that it can be written back; a column that may not be empty
	/// refuses it with its reason.

bool isEmptyValue(const Options& options, const std::string& body);
	/// The body is one that propertyValue() reads as the empty value without the representation's own empty
	/// text: an empty plain body or a JSON null.

/// Answers not found for a write whose path goes on below the deepest node that its area writes (a row's
/// member, say): no segment below it names a node. True when it has answered.
inline bool answeredBelow(const std::vector<std::string>& segments, std::size_t deepest, const Options& options,
	Poco::Net::HTTPServerResponse& response)
{
	if (segments.size() <= deepest)
		return false;
	Errors::sendDataNotFound(options, response);
	return true;
}

/// What a write came to; each is answered with its own error.
enum class Outcome
{
	DONE,
	NOT_PARSED,
	MISSING_MEMBER, ///< a new row's body lacks a member it needs (RowWrapper::lastMissingMember)
	REFUSED,      ///< a check failed: its text is the detail
	NO_STORED_ROW, ///< the row that types the value is not there ("Can not parse this JSON" in every representation)
	WRITE_FAILED,
	NOT_CREATED,
	NOT_FOUND     ///< the path names no row, node or member
};

/// What a write request brings: its options, its body, and for a property path the property and the value
/// taken from the body.
struct Request
{
	const Options& options;
	const std::string& body;
	std::string property;
	std::string value;
	ZT::TovakWeb::Entity::RowWrapper::Keys relations;
};

/// A row path's body through the wrapper's parser of the request's representation, or a property path's
/// value through its mapper.
template <class Wrapper, class Row>
Outcome fill(Row& row, Request& request)
{
	if (!request.property.empty())
	{
		// A member that the row does not have names no node.
		if (!ZT::TovakWeb::Entity::RowWrapper::hasPath(Wrapper::descriptor(), request.property))
			return Outcome::NOT_FOUND;
		if (Wrapper::propertyMapper(row, request.property, request.value))
			return Outcome::DONE;
		return ZT::TovakWeb::Entity::RowWrapper::lastRefusal().empty() ? Outcome::WRITE_FAILED : Outcome::REFUSED;
	}
	const bool parsed = request.options.alt == "json" ? Wrapper::parseJSON(request.body, row, request.relations)
		: Wrapper::parseXML(request.body, row, request.relations);
	if (parsed)
		return Outcome::DONE;
	if (!ZT::TovakWeb::Entity::RowWrapper::lastMissingMember().empty())
		return Outcome::MISSING_MEMBER;
	return ZT::TovakWeb::Entity::RowWrapper::lastRefusal().empty() ? Outcome::NOT_PARSED : Outcome::REFUSED;
}

void pairNewRow(const ZT::Utility::Data::Entity& row, ZT::TovakWeb::Entity::RowWrapper::Keys& relations);
	/// A body that gives its new row no key of its own names it by the key 0, as an empty key does: the
	/// reply's key pairs then carry the key the database gives the row.

Outcome stored(bool written, Outcome failure);
	/// DONE for a write that was made; NOT_FOUND for one whose key names no row; failure otherwise.

void answerDelete(bool deleted, const Options& options, Poco::Net::HTTPServerResponse& response);
	/// The reply of a delete: 204 when it was made, "not found" when its key names no row, otherwise
	/// "cannot delete" with the rows that still name the row.

/// The error reply of a write that did not come to DONE.
inline void answer(Outcome outcome, const std::string& refusal, const Options& options,
	Poco::Net::HTTPServerResponse& response)
{
	switch (outcome)
	{
	case Outcome::NOT_PARSED:
		Errors::sendErrorBadValueFormat(options, response, notParsedText(options));
		break;
	case Outcome::MISSING_MEMBER:
		Errors::sendErrorMissingParameter(options, response, ZT::TovakWeb::Entity::RowWrapper::lastMissingMember());
		break;
	case Outcome::REFUSED:
		// A check of the write's own leaves its text; a value check of the wrapper names the member and why.
		Errors::sendErrorBadValueFormat(options, response,
			refusal.empty() ? ZT::TovakWeb::Entity::RowWrapper::lastRefusal() : refusal);
		break;
	case Outcome::NO_STORED_ROW:
		Errors::sendErrorBadValueFormat(options, response, ConstErrorTexts::CAN_NOT_PARSE_JSON);
		break;
	case Outcome::WRITE_FAILED:
		Errors::sendErrorWriteFailed(options, response);
		break;
	case Outcome::NOT_CREATED:
		Errors::sendErrorCannotCreate(options, response);
		break;
	case Outcome::NOT_FOUND:
		Errors::sendDataNotFound(options, response);
		break;
	default:
		break;
	}
}

} } } } // namespace ZT::TovakWeb::BACnetWS::WriteSupport

#endif // ZT_TovakWeb_WriteSupport_INCLUDED
