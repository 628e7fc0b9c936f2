//
// BACnetObjectProperty.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"

#include "WS/ParseHelper.h"

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <algorithm>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Turns a property node into markup, recursing through its children. The stored text is first
// rewritten in place into the writer's form, then one of several output shapes is chosen. Because
// enumerated and bit-string values with a data type do not survive a second conversion, a node
// should be written only once.
BACnetObjectProperty::Properties::Properties():
	baseType(MarkupFactory::BASE_NONE),
	dataType(BACNET_DT_NULL),
	error("0"),
	truncated(false)
{
}

BACnetObjectProperty::BACnetObjectProperty()
{
}

void BACnetObjectProperty::formatValue(MarkupFactory& writer)
{
	std::string& value = properties.value;
	switch (properties.baseType)
	{
	case MarkupFactory::BASE_BOOLEAN:
		if (value == "1")
			value = "true";
		else if (value == "0")
			value = "false";
		break;
	case MarkupFactory::BASE_ENUMERATED:
	{
		if (properties.dataType == 0)
			break;
		// Boolean words become digits first, so that they pass the number parse below instead of
		// ending as "NULL".
		if (value == "true" || value == "True" || value == "TRUE")
			value = "1";
		else if (value == "false" || value == "False" || value == "FALSE")
			value = "0";
		int number = 0;
		if (Poco::NumberParser::tryParse(value, number, ','))
			writer.markupEnumOrBitStringValue(properties.dataType, number, value);
		else
			value = "NULL";
		break;
	}
	case MarkupFactory::BASE_BIT_STRING:
	{
		if (properties.dataType == 0)
			break;
		std::string flags(value);
		flags.erase(std::remove(flags.begin(), flags.end(), ' '), flags.end());
		std::string bits;
		int position = 0;
		for (const std::string& piece : ParseHelper().splitString(flags, ",", true))
		{
			// Position counts every piece, set or not, because it is the bit number: "false, true,
			// true" yields bits 1 and 2, written "1;2" when the writer supplies no names.
			if (piece == "true")
			{
				std::string name;
				writer.markupEnumOrBitStringValue(properties.dataType, position, name);
				if (!bits.empty())
					bits += ";";
				bits += name.empty() ? std::to_string(position) : name;
			}
			++position;
		}
		value = bits;
		break;
	}
	default:
		break;
	}
}

void BACnetObjectProperty::markup(MarkupFactory& writer, bool, bool namespaceFlag)
{
	// A constructed writer takes over completely: value, log records and children are then
	// ignored.
	if (properties.constructed)
	{
		properties.constructed(writer, properties.name, false);
		return;
	}
	formatValue(writer);
	if (!properties.logRecords.empty())
	{
		for (const auto& record : properties.logRecords)
			record.markup(writer, properties.name, false);
		return;
	}
	// Guards the cast below; a base type outside the enumeration's range writes nothing.
	if (properties.baseType < 0 || properties.baseType > MarkupFactory::BASE_BIT)
		return;
	const auto baseType = static_cast<MarkupFactory::BaseType>(properties.baseType);
	int error = 0;
	Poco::NumberParser::tryParse(properties.error, error);
	const bool hasChildren = !properties.children.empty();
	// An empty list is written open and closed at once, so that it shows as an empty list
	// rather than as a single element; with metadata the writer's full form carries that anyway.
	const bool emptyList = baseType == MarkupFactory::BASE_LIST && !hasChildren && writer._metadataCategories.empty();
	// The element is left open for children and for an empty list, so both paths below must close
	// it exactly once.
	writer.markup(baseType, properties.name, properties.value, !hasChildren && !emptyList, false, BACNET_DT_NULL, namespaceFlag,
		properties.comment, error, properties.errorText, properties.displayName, std::string(), properties.truncated);
	if (emptyList)
	{
		writer.closeOpenMarkup();
		return;
	}
	if (!hasChildren)
		return;
	for (BACnetObjectProperty& child : properties.children)
		child.markup(writer, false, false);
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
