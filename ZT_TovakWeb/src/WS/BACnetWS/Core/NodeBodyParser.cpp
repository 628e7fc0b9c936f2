//
// NodeBodyParser.cpp
//

#include "WS/BACnetWS/Core/NodeBodyParser.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ParseHelper.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"
#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <Poco/DOM/Document.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Exception.h>
#include <limits>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

// Turns a request body into pairs of table index and text, from JSON or XML, for parseNodeBody to
// store in a node. Both readers append to the caller's list and refuse a body by throwing;
// parseNodeBody catches that and has logRefused write the log entry. Storing begins only after a
// reader has returned, so a body refused half way has stored nothing.
void NodeBodyParser::jsonTexts(const std::string& body, const Field* fields, std::size_t count, Texts& texts)
{
	std::istringstream in(body);
	JSONParser parser(in);
	const JSValue::Ptr root = parser.parse();
	if (root.isNull())
		throw Poco::NullPointerException("no JSON document");
	// The check above is for a missing value object, this one for the JSON literal null, which
	// leaves the list empty and so the node as constructed.
	if (root->isNull())
		return;
	if (!root->isObject())
		throw Poco::InvalidArgumentException("a JSON body that is no object");
	for (std::size_t i = 0; i < count; ++i)
	{
		// Only an optional member may be skipped; a required one goes on to the lookup even when
		// absent, so that the body is refused.
		if (!fields[i].required && !root->has(fields[i].name))
			continue;
		const JSValue::Ptr& member = root->get(fields[i].name);
		if (member.isNull())
			throw Poco::NotFoundException("JSON member", fields[i].name);
		// A "\u0000" or an escaped lone surrogate is no text a setting's file or reader could hold.
		if (!ParseHelper::isText(member->getText()))
			throw Poco::DataFormatException("JSON member is no text", fields[i].name);
		texts.emplace_back(i, member->getText());
	}
}

void NodeBodyParser::xmlTexts(const std::string& body, const Field* fields, std::size_t count, Texts& texts)
{
	Poco::AutoPtr<Poco::XML::Document> document = ZT::TovakWeb::Entity::RowWrapper::parseDocument(body);
	Poco::XML::NodeIterator it(document.get(), Poco::XML::NodeFilter::SHOW_ALL);
	for (Poco::XML::Node* node = it.nextNode(); node; node = it.nextNode())
	{
		// SHOW_ALL also yields text and comment nodes, which have no attributes and drop out here.
		if (node->nodeName() == ConstBACnetBaseTypes::PARSE_XML_DOCUMENT || !node->hasAttributes())
			continue;
		const Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = node->attributes();
		// Fresh for each element, so the two attributes may come in either order and nothing
		// carries over. An element without "value" gives an empty text.
		std::string name;
		std::string value;
		for (unsigned long i = 0; i < attributes->length(); ++i)
		{
			Poco::XML::Node* attribute = attributes->item(i);
			if (attribute->nodeName() == "value")
				value = attribute->nodeValue();
			else if (attribute->nodeName() == "name")
				name = attribute->nodeValue();
		}
		// The required flag is not consulted for XML. A repeated name adds a second pair, which is
		// stored after the first and wins.
		for (std::size_t i = 0; i < count; ++i)
		{
			if (name == fields[i].name)
				texts.emplace_back(i, value);
		}
	}
}

int NodeBodyParser::integer(const std::string& text)
{
	// The limits passed are those of int, so the cast cannot change the number: with a 32-bit int,
	// 2147483648 is refused and does not wrap to a negative value.
	return static_cast<int>(ZT::TovakWeb::Entity::RowWrapper::integerOf(text, std::numeric_limits<int>::min(),
		std::numeric_limits<int>::max()));
}

void NodeBodyParser::logRefused(const char* file, int line)
{
	ZT::TovakWeb::Entity::RowWrapper::logNotParsed(file, line);
}

} } } // namespace ZT::TovakWeb::BACnetWS
