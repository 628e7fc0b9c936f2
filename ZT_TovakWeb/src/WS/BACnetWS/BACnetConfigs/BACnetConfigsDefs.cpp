//
// BACnetConfigsDefs.cpp
//

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsDefs.h"

#include "WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <iterator>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Writes the fixed limits and the "sql-tables" entry, either together inside one composition or
// one member alone. The path decides which: it is checked first, then the same table of limits
// serves both the check and the writing, so a limit added to the table can also be asked for by
// name.
const char* const BACnetConfigsDefs::SQL_TABLES = "sql-tables";

namespace {

struct Limit
{
	const char* name;
	const char* value;
};

}

// Values are kept as text, ready for the writer: 4194303 is 2^22 - 1, 1023 is 2^10 - 1 and
// 4294967295 is 2^32 - 1.
void BACnetConfigsDefs::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	// An object identifier holds 10 bits of object type and 22 bits of instance; the priority array
	// has 16 levels.
	static const Limit limits[] = {
		{C::PROPERTY_BACNET_MAX_INSTANCE, "4194303"},
		{C::PROPERTY_BACNET_INSTANCE_BITS, "22"},
		{C::PROPERTY_BACNET_MAX_OBJECT, "1023"},
		{C::PROPERTY_BACNET_ARRAY_ALL, "4294967295"},
		{C::PROPERTY_BACNET_NO_DEV_ID, "4294967295"},
		{C::PROPERTY_BACNET_NO_DEV_TYPE, "65535"},
		{C::PROPERTY_BACNET_NO_PRIORITY, "0"},
		{C::PROPERTY_BACNET_MIN_PRIORITY, "1"},
		{C::PROPERTY_BACNET_MAX_PRIORITY, "16"},
	};
	const bool whole = path.empty();
	// Must come before the first write, so that an unknown name throws with no output begun.
	// SQL_TABLES is tested separately because it is not in the table of limits.
	if (!whole && path != SQL_TABLES
		&& std::none_of(std::begin(limits), std::end(limits), [&](const Limit& limit) { return path == limit.name; }))
		throw Entity::NoMemberException(path);
	if (whole)
		factory.markup(MarkupFactory::BASE_COMPOSITION, C::PROPERTY_DEFS, "", false, false, BACNET_DT_NULL, root);
	try
	{
		for (const Limit& limit : limits)
		{
			// A limit chosen by name has no composition around it, so it carries the root flag
			// itself.
			if (whole || path == limit.name)
				factory.markup(MarkupFactory::BASE_UNSIGNED, limit.name, limit.value, true, false, BACNET_DT_NULL, !whole);
		}
	}
	catch (const std::exception&)
	{
		std::cout << "Error reading macros." << __FILE__ << ": line: " << __LINE__ << std::endl;
	}
	if (whole || path == SQL_TABLES)
	{
		const std::string none;
		factory.markup(MarkupFactory::BASE_COLLECTION, SQL_TABLES, "", true, false, BACNET_DT_NULL, false, none, 0, none,
			none, none, true);
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
