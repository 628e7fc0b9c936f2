//
// Sysinfo.cpp
//

#include "WS/BACnetWS/System/Sysinfo.h"

#include "WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/WS/WebServer.h"

#include <algorithm>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace
{
	// Holds the fixed facts about this BACnet/WS server and writes them as the .info node or as a
	// single value. The constructor fills the properties, and items turns them into one ordered
	// table of type, name and text. Both names and markup go through that table, so a value added
	// there is accepted in a path and written without further changes.
	const char* const MODEL_NAME = "TOVAK";
	const Poco::UInt32 PROTOCOL_VERSION = 1;
	const Poco::UInt32 PROTOCOL_REVISION = 15;
	const Poco::UInt32 MAX_URI = 255;

	struct Item
	{
		MarkupFactory::BaseType base;
		// Only a pointer is kept, so the text has to outlive the table.
		const char* name;
		std::string value;
	};

	/// The node's values in their order.
	std::vector<Item> items(const Sysinfo::Properties& properties)
	{
		return {
			{MarkupFactory::BASE_UNSIGNED, ConstMarkupHelper::PROPERTY_VENDOR_IDENTIFIER, std::to_string(properties.vendorIdentifier)},
			{MarkupFactory::BASE_STRING, ConstMarkupHelper::PROPERTY_VENDOR_NAME, properties.vendorName},
			{MarkupFactory::BASE_STRING, ConstMarkupHelper::PROPERTY_MODEL_NAME, properties.modelName},
			{MarkupFactory::BASE_STRING, ConstMarkupHelper::PROPERTY_SOFTWARE_VERSION, properties.softwareVersion},
			{MarkupFactory::BASE_UNSIGNED, ConstMarkupHelper::PROPERTY_PROTOCOL_VERSION, std::to_string(properties.protocolVersion)},
			{MarkupFactory::BASE_UNSIGNED, ConstMarkupHelper::PROPERTY_PROTOCOL_REVISION, std::to_string(properties.protocolRevision)},
			{MarkupFactory::BASE_UNSIGNED, ConstMarkupHelper::PROPERTY_MAX_URI, std::to_string(properties.maxUri)},
		};
	}
}

// The values are matched to Properties by position. Its three strings are neighbours, so swapping
// two of them would still compile and publish them under the wrong names.
Sysinfo::Sysinfo():
	properties{static_cast<Poco::UInt32>(WebServer::vendorIdentifier), WebServer::vendorName, MODEL_NAME,
		WebServer::softwareVersion, PROTOCOL_VERSION, PROTOCOL_REVISION, MAX_URI}
{
}

Sysinfo::~Sysinfo() = default;

bool Sysinfo::names(const std::string& property) const
{
	if (property.empty())
		return true;
	const std::vector<Item> all = items(properties);
	return std::any_of(all.begin(), all.end(), [&](const Item& item) { return property == item.name; });
}

void Sysinfo::markup(MarkupFactory& factory, bool, bool namespaceFlag, const std::string& property) const
{
	const bool whole = property.empty();
	if (whole)
		factory.markup(MarkupFactory::BASE_COMPOSITION, namespaceFlag ? "" : ConstMarkupHelper::PROPERTY_DOT_INFO, "",
			false, false, BACNET_DT_NULL, namespaceFlag);
	for (const Item& item : items(properties))
	{
		// A value written alone is the top element, hence the flag !whole; within the composition
		// it is an ordinary member.
		if (whole || property == item.name)
			factory.markup(item.base, item.name, item.value, true, false, BACNET_DT_NULL, !whole);
	}
	if (whole)
		factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
