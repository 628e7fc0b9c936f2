//
// MarkupText.h
//
// What a row's markup writes, as text, for the tests of the entity wrappers.
//

#ifndef ZT_Test_MarkupText_INCLUDED
#define ZT_Test_MarkupText_INCLUDED

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZT {
namespace Test {

/// The document that write() puts through a JSON or an XML writer, with metadata of every category or none.
inline std::string markupText(bool json, bool metadata, const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& write)
{
	std::ostringstream out;
	std::unique_ptr<ZT::BACnet::WS::MarkupFactory> factory;
	if (json)
		factory.reset(new ZT::BACnet::WS::MarkupFactoryJSON(out, false, false));
	else
		factory.reset(new ZT::BACnet::WS::MarkupFactoryXML(out, false, false));
	if (metadata)
		factory->_metadataCategories.push_back(ZT::BACnet::WS::MarkupFactory::CAT_ALL);
	write(*factory);
	factory->flush();
	return out.str();
}

/// What a wrapper row writes as the top of a fresh document: the whole row, or the property that path names.
template <class Wrapper>
std::string write(const Wrapper& row, bool json, const std::string& path, bool metadata = false)
{
	return markupText(json, metadata, [&](ZT::BACnet::WS::MarkupFactory& factory) { row.markup(factory, false, true, path); });
}

/// A flat JSON body of a row, as a client sends it: each property that taken(property) admits, under its name,
/// with the value that its own one-property document ({"$value":...}), written by one(name), carries.
template <class Properties, class Taken, class One>
std::string flatJSONBody(const Properties& properties, Taken&& taken, One&& one)
{
	std::string body = "{";
	for (const auto& property : properties)
	{
		if (!taken(property))
			continue;
		const std::string document = one(property.name);
		const std::size_t colon = document.find(':');
		body += (body.size() > 1 ? ",\"" : "\"") + std::string(property.name) + "\":"
			+ document.substr(colon + 1, document.size() - colon - 2);
	}
	return body + "}";
}

/// The key pairs that readers collected, as (body's key, row's key).
template <class Keys>
std::vector<std::pair<int, int>> pairs(const Keys& keys)
{
	std::vector<std::pair<int, int>> result;
	for (const auto& key : keys)
		result.emplace_back(key.clientKey, key.serverKey);
	return result;
}

} } // namespace ZT::Test

#endif // ZT_Test_MarkupText_INCLUDED
