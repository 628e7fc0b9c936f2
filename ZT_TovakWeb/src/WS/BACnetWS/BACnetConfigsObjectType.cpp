//
// BACnetConfigsObjectType.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/BACnetConfigsObjectType.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include <Poco/Types.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Writes one object type: an empty path gives the whole Object with its members nested inside, a
// member's name gives that member alone, and a path that matches no name writes no member.
void BACnetConfigsObjectType::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	// The cast keeps an identifier with its top bit set from printing with a minus sign: -1
	// becomes "4294967295".
	const std::string number = std::to_string(static_cast<Poco::UInt32>(properties.objectIdentifier));
	const bool whole = path.empty();
	if (whole)
	{
		const std::string none;
		factory.markup(MarkupFactory::BASE_OBJECT, number, "", false, false, BACNET_DT_NULL, root, none, 0, none,
			properties.objectName, C::OBJECT_4242_BACNET_OBJECT_TYPE);
	}
	const struct
	{
		const char* name;
		MarkupFactory::BaseType base;
		const std::string& value;
	} members[] = {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, number},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, properties.objectName},
		{C::PROPERTY_DESCRIPTION, MarkupFactory::BASE_STRING, properties.description},
	};
	for (const auto& member : members)
	{
		// A member carries the root flag only when requested by itself; inside the whole Object,
		// the Object has it.
		if (whole || path == member.name)
			factory.markup(member.base, member.name, member.value, true, false, BACNET_DT_NULL, !whole);
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
