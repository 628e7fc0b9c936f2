//
// NetworkingBodyFields.h
//
// How the members of a networking or time node are stored from the texts of a write body.
//

#ifndef ZT_TovakWeb_NetworkingBodyFields_INCLUDED
#define ZT_TovakWeb_NetworkingBodyFields_INCLUDED

#include "WS/BACnetWS/Core/NodeBodyParser.h"

#include <Poco/Exception.h>
#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace BodyFields {

template <class Node, std::string Node::Properties::*Member>
void text(Node& node, const std::string& value)
{
	node.properties.*Member = value;
}

template <class Node, int Node::Properties::*Member>
void integer(Node& node, const std::string& value)
{
	node.properties.*Member = NodeBodyParser::integer(value);
}

/// The flag of an on/off member's text: 1 is on and 0 off; any other text is refused as a text that is no
/// integer is, since it would be stored as 0 (and an off network is removed).
inline bool flagOf(const std::string& value)
{
	const int number = NodeBodyParser::integer(value);
	if (number != 0 && number != 1)
		throw Poco::RangeException("no on/off flag", value.substr(0, 40));
	return number == 1;
}

/// An on/off member.
template <class Node, bool Node::Properties::*Member>
void onOff(Node& node, const std::string& value)
{
	node.properties.*Member = flagOf(value);
}

/// A member that the node does not keep but that must still be an integer when the body has it.
template <class Node>
void ignoredInteger(Node&, const std::string& value)
{
	NodeBodyParser::integer(value);
}

/// Reads the body by the table. The JSON null names no setting: taken as the node as constructed it would
/// clear the setting (empty servers, an empty modem set-up), so it is refused like a body that does not parse.
template <class Node, std::size_t N>
void parse(bool json, const std::string& body, const NodeBodyField<Node> (&fields)[N], std::tuple<bool, Node>& result,
	const char* file, int line)
{
	if (json && Poco::trim(body) == "null")
	{
		NodeBodyParser::logRefused(file, line);
		std::get<0>(result) = false;
		return;
	}
	parseNodeBody(json, body, fields, result, file, line);
}

} } } } // namespace ZT::TovakWeb::BACnetWS::BodyFields

#endif // ZT_TovakWeb_NetworkingBodyFields_INCLUDED
