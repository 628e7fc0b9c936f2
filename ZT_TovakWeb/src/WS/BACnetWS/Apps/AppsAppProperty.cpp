//
// AppsAppProperty.cpp
//

#include "WS/BACnetWS/Apps/AppsAppProperty.h"

#include "WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using C = ConstMarkupHelper;

// Turns one row of the parameter catalogue into REST markup, either as a whole object or as a
// single member that stands as the document's root. One list of members serves both cases: each
// entry passes through the same lambda, which writes it or skips it by comparing its name with the
// path. A new member therefore needs just one more line in that list to be reachable both ways.
const char* const AppsAppProperty::SECRET = "secret";

void AppsAppProperty::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	const Properties& p = properties;
	// The enclosing object is opened for the whole node alone; with a path the chosen member is
	// itself the root, so no head may come before it.
	if (path.empty())
		factory.markup(MarkupFactory::BASE_OBJECT, std::to_string(p.objectIdentifier), false, false, BACNET_DT_NULL, root,
			std::string(), 0, std::string(), p.name, C::OBJECT_4242_APPS_APP_PROPERTY);
	const bool top = !path.empty();
	// Starts true for the whole node, where there is no name to find. With a path it stays false
	// until a member of that name turns up.
	bool named = path.empty();
	const auto member = [&](MarkupFactory::BaseType type, const char* name, const std::string& value,
		const std::string& displayName = std::string())
	{
		if (path == name)
			named = true;
		if (path.empty() || path == name)
			factory.markup(type, name, value, true, false, BACNET_DT_NULL, top, std::string(), 0, std::string(), displayName);
	};
	const auto number = [&](const char* name, int value)
	{
		member(MarkupFactory::BASE_UNSIGNED, name, std::to_string(value));
	};
	const auto text = [&](const char* name, const std::string& value)
	{
		member(MarkupFactory::BASE_STRING, name, value);
	};
	// The target is the prefix with the row's key appended, so key 7 gives the prefix followed by
	// 7. A key of 0 is not left out: it gives a link ending in 0.
	const auto link = [&](const char* name, const char* prefix, int key, const std::string& displayName)
	{
		member(MarkupFactory::BASE_LINK, name, prefix + std::to_string(key), displayName);
	};
	number(C::PROPERTY_OBJECT_IDENTIFIER, p.objectIdentifier);
	number(C::PROPERTY_PARENT_IDENTIFIER, p.parentIdentifier);
	text(C::PROPERTY_PARENT_NAME, p.parentName);
	link(C::PROPERTY_PARENT_LINK, C::URL_APPS_PROPERTIES, p.parentIdentifier, p.parentName);
	number(C::PROPERTY_APP_IDENTIFIER, p.appIdentifier);
	text(C::PROPERTY_APP_NAME, p.appName);
	link(C::PROPERTY_APP_LINK, C::URL_APPS_APPS, p.appIdentifier, p.appName);
	number(C::PROPERTY_IDENTIFIER, p.identifier);
	number(C::PROPERTY_DATATYPE_IDENTIFIER, p.datatypeIdentifier);
	text(C::PROPERTY_DATATYPE_NAME, p.datatypeName);
	link(C::PROPERTY_DATATYPE_LINK, C::URL_PERIPHERALS_DATATYPES, p.datatypeIdentifier, p.datatypeName);
	// The application tag links into the same data type area as the member above; only the key
	// differs.
	number(C::PROPERTY_APP_TAG_IDENTIFIER, p.appTagIdentifier);
	text(C::PROPERTY_APP_TAG_NAME, p.appTagName);
	link(C::PROPERTY_APP_TAG_LINK, C::URL_PERIPHERALS_DATATYPES, p.appTagIdentifier, p.appTagName);
	number(C::PROPERTY_STRUCTURE, p.structure);
	text(C::PROPERTY_NAME, p.name);
	text(C::PROPERTY_DESCRIPTION, p.description);
	text(C::PROPERTY_DEFAULT_VALUE, p.defaultValue);
	number(C::PROPERTY_ENG_UNIT_IDENTIFIER, p.engUnitIdentifier);
	text(C::PROPERTY_ENG_UNIT_NAME, p.engUnitName);
	link(C::PROPERTY_ENG_UNIT_LINK, C::URL_PERIPHERALS_ENG_UNITS, p.engUnitIdentifier, p.engUnitName);
	number(C::PROPERTY_INTERNAL_USE_ONLY, p.internalUseOnly);
	// Written as the number 1 or 0, as the other members of this node are numbers, texts or links.
	number(SECRET, p.secret ? 1 : 0);
	// A path that names no member has had nothing written.
	if (!named)
		throw Entity::NoMemberException(path);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
