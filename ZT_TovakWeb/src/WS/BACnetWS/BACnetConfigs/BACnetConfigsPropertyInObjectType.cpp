//
// BACnetConfigsPropertyInObjectType.cpp
//

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsPropertyInObjectType.h"

#include "WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <Poco/Types.h>

#include <algorithm>
#include <iterator>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace {

// Writes one property of an object type as a REST node, whole or one member at a time, and turns
// numeric codes into the words that describe them. The markup method lists all members in one
// table, checks the path against it and then writes the entries that match. It takes the texts
// from properties as they stand and does not call the word methods itself, so a stored code and
// its word have to be set together.
std::string unsignedText(int value)
{
	return std::to_string(static_cast<Poco::UInt32>(value));
}

// N is deduced from the array, so a word can be added without keeping a count. Codes below 0 or
// from N upwards give other: with three words, 2 is the last valid code and 3 falls back.
template <std::size_t N>
std::string wordOf(const char* const (&words)[N], int code, const char* other)
{
	return code >= 0 && static_cast<std::size_t>(code) < N ? words[code] : other;
}

const Poco::UInt32 FIRST_CONSTRUCTED_DATA_TYPE = 1000;

}

// The words form three groups of four: required, optional, proprietary. Within a group the order
// is no access, read, write, both, so code 6 = 1 * 4 + 2 gives "optional-write". The position is
// the code, so words must not be reordered.
std::string BACnetConfigsPropertyInObjectType::accessWord(int optional)
{
	static const char* const words[] = {"required-no-access", "required-read", "required-write",
		"required-read-and-write", "optional-no-access", "optional-read", "optional-write", "optional-read-and-write",
		"proprietary-no-access", "proprietary-read", "proprietary-write", "proprietary-read-and-write"};
	return wordOf(words, optional, "not-supported");
}

// Codes 0 to 2 have a word; any other gives an empty text.
std::string BACnetConfigsPropertyInObjectType::structureWord(int tagStructure)
{
	static const char* const words[] = {"Single value", "Array", "List"};
	return wordOf(words, tagStructure, "");
}

// Code 2 gives "on-write", while 5 is past the end and gives "not-supported".
std::string BACnetConfigsPropertyInObjectType::managedWord(int managedInternally)
{
	static const char* const words[] = {"no", "on-read", "on-write", "on-read-and-write", "not-implemented"};
	return wordOf(words, managedInternally, "not-supported");
}

void BACnetConfigsPropertyInObjectType::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	const bool whole = path.empty();
	// Display name, node type and link comments are filled in only when the writer holds at least
	// one metadata category.
	const bool metadata = !factory._metadataCategories.empty();
	const std::string none;
	if (whole)
	{
		factory.markup(MarkupFactory::BASE_OBJECT, unsignedText(p.objectIdentifier), "", false, false, BACNET_DT_NULL,
			root, none, 0, none, metadata ? p.objectName : none,
			metadata ? std::string(C::OBJECT_4242_BACNET_PROPERTY_IN_OBJECT_TYPE) : none);
	}
	struct Member
	{
		const char* name;
		MarkupFactory::BaseType base;
		std::string value;
		// Start of the address that the value completes, or null for a member that refers to
		// nothing.
		const char* link;
	};
	// Decides the form of the definition link: type 1000 gets a Link ending in the type's name,
	// type 999 a Null with no value.
	const bool constructed = static_cast<Poco::UInt32>(p.dataTypeIdentifier) >= FIRST_CONSTRUCTED_DATA_TYPE;
	// Members are written in this order. The table is rebuilt on each call because its values come
	// from this node.
	const Member members[] = {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, unsignedText(p.objectIdentifier), nullptr},
		{C::PROPERTY_PROPERTY_TYPE_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, unsignedText(p.propertyTypeIdentifier), nullptr},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, p.objectName, nullptr},
		{C::PROPERTY_OBJECT_TYPE_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, unsignedText(p.objectTypeIdentifier),
			C::URL_BACNET_CONFIGS_OBJECT_TYPES},
		{C::PROPERTY_OBJECT_TYPE_NAME, MarkupFactory::BASE_STRING, p.objectTypeName, nullptr},
		{C::PROPERTY_PROPERTY_ACCESS, MarkupFactory::BASE_ENUMERATED, p.propertyAccess, nullptr},
		{C::PROPERTY_EMPTY_ALLOWED, MarkupFactory::BASE_UNSIGNED, unsignedText(p.emptyAllowed), nullptr},
		{C::PROPERTY_DEFAULT_VALUE, MarkupFactory::BASE_STRING, p.defaultValue, nullptr},
		{C::PROPERTY_DATA_TYPE_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, unsignedText(p.dataTypeIdentifier),
			C::URL_PERIPHERALS_DATATYPES},
		{C::PROPERTY_DATA_TYPE_NAME, MarkupFactory::BASE_STRING, p.dataTypeName, nullptr},
		{C::PROPERTY_DATA_TYPE_DEFINITION_LINK, constructed ? MarkupFactory::BASE_LINK : MarkupFactory::BASE_NULL,
			constructed ? C::URL_DEFINITIONS_0 + p.dataTypeName : none, nullptr},
		{C::PROPERTY_TAG, MarkupFactory::BASE_UNSIGNED, unsignedText(p.tag), C::URL_PERIPHERALS_DATATYPES},
		{C::PROPERTY_TAG_DATA_TYPE_NAME, MarkupFactory::BASE_STRING, p.tagDataTypeName, nullptr},
		{C::PROPERTY_TAG_STRUCTURE, MarkupFactory::BASE_UNSIGNED, unsignedText(p.tagStructure), nullptr},
		{C::PROPERTY_TAG_STRUCTURE_NAME, MarkupFactory::BASE_STRING, p.tagStructureName, nullptr},
		{C::PROPERTY_LIST_REQUEST_TYPES, MarkupFactory::BASE_UNSIGNED, unsignedText(p.listRequestTypes), nullptr},
		{C::PROPERTY_DESCRIPTION, MarkupFactory::BASE_STRING, p.description, nullptr},
		{C::PROPERTY_MANAGED_INTERNALLY, MarkupFactory::BASE_ENUMERATED, p.managedInternallyName, nullptr},
		{C::PROPERTY_PORT_CONNECT, MarkupFactory::BASE_UNSIGNED, unsignedText(p.portConnect), nullptr},
	};
	// The object opened above cannot be left half written by this throw, since that happens only
	// for an empty path, which skips this check.
	if (!whole && std::none_of(std::begin(members), std::end(members), [&](const Member& member) { return path == member.name; }))
		throw Entity::NoMemberException(path);
	for (const Member& member : members)
	{
		if (!whole && path != member.name)
			continue;
		// For data type 4 the comment is "Link: ", the member's link and then "4".
		const std::string comment = metadata && member.link ? "Link: " + std::string(member.link) + member.value : none;
		// Only the Link form of the definition link carries the data type's name for display.
		const bool namedLink = metadata && member.base == MarkupFactory::BASE_LINK;
		factory.markup(member.base, member.name, member.value, true, false, BACNET_DT_NULL, !whole, comment, 0, none,
			namedLink ? p.dataTypeName : none);
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
