//
// Sysdata.cpp
//

#include "WS/BACnetWS/System/Sysdata.h"

#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstMarkupHelper.h"

#include <algorithm>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace
{
	// Decides which paths below .data name something and writes the node, or a selected part of
	// it, as markup. Both methods only read the public properties, which have to be filled
	// beforehand. A caller asks names first, because markup reports nothing back: a child it does
	// not know simply produces no element. In markup an empty child selects the whole tree, and
	// each block then either joins the enclosing composition or becomes the document itself.
	const int ERROR_DATA_NOT_FOUND = 9;

	void element(MarkupFactory& writer, MarkupFactory::BaseType type, const std::string& name, const std::string& value,
		bool close, bool root, int error = 0, const std::string& errorText = std::string(),
		const std::string& displayName = std::string())
	{
		// With close false the element stays open and takes the following ones as its children
		// until closeOpenMarkup is called.
		writer.markup(type, name, value, close, false, BACNET_DT_NULL, root, std::string(), error, errorText, displayName);
	}

	void links(MarkupFactory& writer, const std::string& name, const std::vector<Sysdata::Link>& entries, bool root)
	{
		element(writer, MarkupFactory::BASE_LIST, name, std::string(), false, root);
		// The target is the element's value and the second tuple member its displayName: ("1",
		// "BACnet protocol", "/.bacnet") becomes a link named 1 with the value /.bacnet.
		for (const Sysdata::Link& link: entries)
			element(writer, MarkupFactory::BASE_LINK, std::get<0>(link), std::get<2>(link), true, false, 0, std::string(),
				std::get<1>(link));
		// Ends the list opened above; without it the next element would be nested in this list.
		writer.closeOpenMarkup();
	}
}

Sysdata::Sysdata() = default;

Sysdata::~Sysdata() = default;

bool Sysdata::names(const std::string& child, const std::string& subNode) const
{
	// Generic because links and nodes are different tuple types; both keep their name in the first
	// position.
	const auto named = [&](const auto& entries)
	{
		return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return std::get<0>(entry) == subNode; });
	};
	if (child.empty() || child == ConstMarkupHelper::PROPERTY_DATABASE_REVISION
			|| child == ConstMarkupHelper::PROPERTY_EVENTS)
		return subNode.empty();
	if (child == ConstMarkupHelper::PROPERTY_HISTORIES)
		return subNode.empty() || named(properties.histories);
	if (child == ConstMarkupHelper::PROPERTY_NODES)
		return subNode.empty() || named(properties.nodes);
	return false;
}

void Sysdata::markup(MarkupFactory& writer, bool, bool namespaceFlag, const std::string& child,
	const std::string& subNode) const
{
	const bool whole = child.empty();
	// A selected child is the whole document and so carries the namespace.
	const bool childRoot = !whole && namespaceFlag;
	if (whole)
		element(writer, MarkupFactory::BASE_COMPOSITION, std::string(), std::string(), false, namespaceFlag);
	if (whole || child == ConstMarkupHelper::PROPERTY_DATABASE_REVISION)
		element(writer, MarkupFactory::BASE_UNSIGNED, ConstMarkupHelper::PROPERTY_DATABASE_REVISION,
			std::to_string(properties.databaseRevision), true, childRoot);
	// Names are compared exactly, and a name without a match writes no link here, whereas "nodes"
	// below answers with an error element.
	if (child == ConstMarkupHelper::PROPERTY_HISTORIES && !subNode.empty())
	{
		// One history: its link alone is the document.
		for (const Link& link: properties.histories)
		{
			if (std::get<0>(link) == subNode)
				element(writer, MarkupFactory::BASE_LINK, std::get<0>(link), std::get<2>(link), true, namespaceFlag, 0,
					std::string(), std::get<1>(link));
		}
	}
	else if (whole || child == ConstMarkupHelper::PROPERTY_HISTORIES)
		links(writer, ConstMarkupHelper::PROPERTY_HISTORIES, properties.histories, childRoot);
	if (whole || child == ConstMarkupHelper::PROPERTY_EVENTS)
		element(writer, MarkupFactory::BASE_LIST, ConstMarkupHelper::PROPERTY_EVENTS, std::string(), true, childRoot);
	if (whole || child == ConstMarkupHelper::PROPERTY_NODES)
	{
		if (!subNode.empty())
		{
			bool matched = false;
			for (const Node& node: properties.nodes)
			{
				if (std::get<0>(node) != subNode)
					continue;
				// The selected list is the top element here, so it takes the namespace flag;
				// inside the collection below the lists get false.
				links(writer, std::get<0>(node), std::get<1>(node), namespaceFlag);
				matched = true;
			}
			if (matched)
			{
				writer.closeOpenMarkup();
				return;
			}
			// A subNode that names accepts has a matching list, so only a caller that did not ask
			// it first gets here.
			element(writer, MarkupFactory::BASE_LIST, ConstMarkupHelper::PROPERTY_NOT_FOUND, std::string(), true,
				namespaceFlag, ERROR_DATA_NOT_FOUND, Errors::getTextForErrorNumber(ERROR_DATA_NOT_FOUND));
		}
		else
		{
			element(writer, MarkupFactory::BASE_COLLECTION, ConstMarkupHelper::PROPERTY_NODES, std::string(), false,
				childRoot);
			for (const Node& node: properties.nodes)
				links(writer, std::get<0>(node), std::get<1>(node), false);
			writer.closeOpenMarkup();
		}
	}
	// For the whole node this ends the composition opened at the start.
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
