//
// TreeNodeMarkup.cpp
//

#include "WS/BACnetWS/BACnetTree/TreeNodeMarkup.h"

#include <Poco/NumberParser.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Turns a node's textual error into a number and passes it with the texts and flags to the writer,
// as an element left open for its children.
void openTreeNode(ZT::BACnet::WS::MarkupFactory& writer, ZT::BACnet::WS::MarkupFactory::BaseType baseType,
	const std::string& name, bool namespaceFlag, const std::string& error, const std::string& errorText,
	const std::string& displayName, bool truncated)
{
	int errorNumber = 0;
	// "12" gives 12, while "12x" or an empty text fails to parse and is set to 0.
	if (!Poco::NumberParser::tryParse(error, errorNumber))
		errorNumber = 0;
	writer.markup(baseType, name, false, false, BACNET_DT_NULL, namespaceFlag, std::string(), errorNumber, errorText,
		displayName, std::string(), truncated);
}

} } } // namespace ZT::TovakWeb::BACnetWS
