//
// BACnetConfigsObjectType.cpp
//

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsObjectType.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"
#include "WS/ConstMarkupHelper.h"

#include <Poco/Types.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Hands one object type to markupCatalogueNode as a list of name, base type and text, with path
// and root flag passed on unchanged; the number serves as both node name and first member.
void BACnetConfigsObjectType::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	// The cast keeps the text free of a minus sign: -1 gives "4294967295".
	const std::string number = std::to_string(static_cast<Poco::UInt32>(properties.objectIdentifier));
	markupCatalogueNode(factory, root, path, number, properties.objectName, C::OBJECT_4242_BACNET_OBJECT_TYPE, {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, number},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, properties.objectName},
		{C::PROPERTY_DESCRIPTION, MarkupFactory::BASE_STRING, properties.description},
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
