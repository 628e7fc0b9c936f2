//
// DatabaseDefinitions.cpp
//
// The definition tree of the web service's SQL layer: the forest of bn_adm_definition, its cache, the
// subtree of one definition and the look-ups into enumerations and bit strings.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/Nullable.h>

#include <iostream>
#include <map>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
using Poco::Data::Keywords::into;
using ZT::BACnet::WS::MarkupFactory;

namespace {

// Result of the look-ups when there is no match; callers must test for it before using the number
// as an id, a value or a bit.
const int NOT_FOUND = -1;

// readDefinitionRows binds its variables in exactly this order. A column added or moved here needs
// the same change in its into() list.
const char* const COLUMNS = "id_bn_adm_definition,id_bn_adm_element_type,name,value,member_type_name,minimum,maximum,"
	"context_tag,property_identifier,minimum_size,maximum_size,writable,description,parent";

const std::string SELECT_ALL = std::string("SELECT ") + COLUMNS + " FROM bn_adm_definition";

// The recursion starts with the bound id and adds the rows whose parent is already in sub_tree. A
// root is stored as its own parent; without the NOT condition it would join itself again and
// again, and UNION ALL, which keeps duplicates, would never come to an end.
const std::string SELECT_SUBTREE = std::string("WITH RECURSIVE sub_tree(id) AS ( VALUES(?) UNION ALL "
	"SELECT id_bn_adm_definition FROM bn_adm_definition d JOIN sub_tree ON d.parent=sub_tree.id "
	"AND NOT d.id_bn_adm_definition=d.parent ORDER BY 1 ) SELECT ") + COLUMNS
	+ " FROM bn_adm_definition WHERE id_bn_adm_definition IN (SELECT id FROM sub_tree)";

// Works down three levels: the innermost SELECT finds the root of the bound data type, the middle
// one its children, the outer one the members below those children with the bound name. The
// condition id_bn_adm_definition!=parent keeps the root, which is its own parent, out of the
// middle level. The data type is bound first, the name second.
const char* const SELECT_MEMBER_VALUE_BY_NAME = "SELECT value FROM bn_adm_definition WHERE parent IN "
	"(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE parent=(SELECT id_bn_adm_definition FROM "
	"bn_adm_definition WHERE parent=id_bn_adm_definition AND id_bn_datatype=?) AND id_bn_adm_definition!=parent) "
	"AND name=?";

// The same descent, matched by value: it returns the value it was given, provided that a member of
// the data type has it.
const char* const SELECT_MEMBER_VALUE_BY_VALUE = "SELECT value FROM bn_adm_definition WHERE parent IN "
	"(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE parent=(SELECT id_bn_adm_definition FROM "
	"bn_adm_definition WHERE parent=id_bn_adm_definition AND id_bn_datatype=?) AND id_bn_adm_definition!=parent) "
	"AND value=?";

// Translates the stored element types 1000 to 1016, which lie outside the numbering of BaseType.
// Smaller numbers are handled by baseTypeOf.
const std::map<int, MarkupFactory::BaseType> ELEMENT_TYPES{
	{1000, MarkupFactory::BASE_ANY},
	{1001, MarkupFactory::BASE_NAMED_VALUES},
	{1002, MarkupFactory::BASE_SEQUENCE},
	{1003, MarkupFactory::BASE_DATE_TIME},
	{1004, MarkupFactory::BASE_SEQUENCE_OF},
	{1005, MarkupFactory::BASE_MEMBER_TYPE_DEFINITION},
	{1006, MarkupFactory::BASE_CHOICE},
	{1007, MarkupFactory::BASE_CHOICES},
	{1008, MarkupFactory::BASE_WEEK_N_DAY},
	{1009, MarkupFactory::BASE_NAMED_BITS},
	{1010, MarkupFactory::BASE_BIT},
	{1011, MarkupFactory::BASE_ARRAY},
	{1012, MarkupFactory::BASE_OBJECT},
	{1013, MarkupFactory::BASE_LIST},
	{1014, MarkupFactory::BASE_DATE_PATTERN},
	{1015, MarkupFactory::BASE_LINK},
	{1016, MarkupFactory::BASE_INTEGER}};

// Positions within DefinitionRow, not within COLUMNS: the 14 columns become 12 fields, because the
// size limits are merged into the plain limits, and the maximum comes before the minimum. The
// order must match both the tuple type and the emplace_back in readDefinitionRows.
enum RowField
{
	ROW_ID = 0,
	ROW_ELEMENT_TYPE,
	ROW_NAME,
	ROW_VALUE,
	ROW_MEMBER_TYPE_NAME,
	ROW_MAXIMUM,
	ROW_MINIMUM,
	ROW_CONTEXT_TAG,
	ROW_PROPERTY_IDENTIFIER,
	ROW_WRITABLE,
	ROW_DESCRIPTION,
	ROW_PARENT
};

using Text = Poco::Nullable<std::string>;

std::string textOf(const Text& text)
{
	return text.isNull() ? std::string() : text.value();
}

// NULL alone lets the other text through; a preferred text that is present but empty still wins.
std::string firstOf(const Text& preferred, const Text& other)
{
	return preferred.isNull() ? textOf(other) : preferred.value();
}

// Three outcomes: NULL stays empty, meaning nothing is stated, "1" becomes "true", and another
// value such as "0" becomes "false".
std::string writableText(const Text& writable)
{
	if (writable.isNull())
		return std::string();
	return writable.value() == "1" ? "true" : "false";
}

MarkupFactory::BaseType baseTypeOf(int elementType)
	/// The base type of an element type: translated from 1000 on, a base type itself below; anything
	/// else has none (BASE_NONE writes nothing).
{
	const auto translated = ELEMENT_TYPES.find(elementType);
	if (translated != ELEMENT_TYPES.end())
		return translated->second;
	// The range is checked before the cast so that an unknown stored number does not become a
	// BaseType without a name. For example 1004 was already translated to BASE_SEQUENCE_OF above,
	// while 1017 falls through to BASE_NONE.
	if (elementType >= MarkupFactory::BASE_NULL && elementType <= MarkupFactory::BASE_NONE)
		return static_cast<MarkupFactory::BaseType>(elementType);
	return MarkupFactory::BASE_NONE;
}

int idOf(const Database::DefinitionRow& row)
{
	return std::get<ROW_ID>(row);
}

// A root is recognised by parentOf being equal to idOf.
int parentOf(const Database::DefinitionRow& row)
{
	return std::get<ROW_PARENT>(row);
}

void readDefinitionRows(Poco::Data::Statement& select, std::vector<Database::DefinitionRow>& rows)
	/// Appends the rows of the statement, which selects COLUMNS, as row tuples.
{
	int id = 0;
	int elementType = 0;
	// Limits and tags are read as text, and nullable, so that a missing limit remains distinct
	// from a limit of 0.
	Text name, value, memberTypeName, minimum, maximum, contextTag, propertyIdentifier, minimumSize, maximumSize,
		writable, description;
	int parent = 0;
	// The order is that of COLUMNS, minimum before maximum; the swap to the tuple's order happens
	// in the callback below.
	select, into(id), into(elementType), into(name), into(value), into(memberTypeName), into(minimum), into(maximum),
		into(contextTag), into(propertyIdentifier), into(minimumSize), into(maximumSize), into(writable),
		into(description), into(parent);
	forEachRow(select, [&]
	{
		// The variables are overwritten by the next row, so the values are copied into the tuple
		// here. A size limit takes precedence over the plain one: with a maximum size of 20 and a
		// maximum of 255 the field holds "20".
		rows.emplace_back(id, elementType, textOf(name), textOf(value), textOf(memberTypeName),
			firstOf(maximumSize, maximum), firstOf(minimumSize, minimum), textOf(contextTag),
			textOf(propertyIdentifier), writableText(writable), textOf(description), parent);
	});
}

// Runs one of the two member queries, whose placeholders are the data type and then the text. What
// guarded returns is not consulted: value alone decides the result.
int memberLookup(const char* sql, unsigned int dataType, const std::string& text, const char* file, int line)
{
	// Starts as NULL and stays so when no row matches, which keeps a missing member apart from one
	// whose value is 0.
	Poco::Nullable<unsigned int> value;
	guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << sql, into(value);
		bindAll(select, dataType, text);
		select.execute();
	});
	return value.isNull() ? NOT_FOUND : static_cast<int>(value.value());
}

} // namespace

void Database::getAllDefinitions(Definitions& out)
{
	{
		// Held for the test and the copy, so that no caller copies the cache while another thread
		// is storing it. An empty cache means that nothing has been stored yet.
		std::lock_guard<std::mutex> lock(_definitionsMutex);
		if (!_definitions.properties.items.empty())
		{
			out = _definitions;
			return;
		}
	}

	// The query and the building of the tree run without the lock, so readers are not blocked by
	// the database. Two threads may therefore read at the same time.
	std::vector<DefinitionRow> rows;
	const bool complete = guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << SELECT_ALL;
		readDefinitionRows(select, rows);
	});
	buildDefinitions(out, rows);

	// A read that failed part-way gives its caller what it read, but is not kept: the next call reads again.
	if (complete && !out.properties.items.empty())
	{
		std::lock_guard<std::mutex> lock(_definitionsMutex);
		// Tested again because another thread may have stored its result since the first test; the
		// earlier one is then kept.
		if (_definitions.properties.items.empty())
			_definitions = out;
	}
}

// Reads the definition and its descendants with one recursive query. When that query fails, out
// receives the whole forest from getAllDefinitions, so a caller cannot rely on finding just the
// requested tree in it.
void Database::getDefinitions(unsigned int id, Definitions& out)
{
	std::vector<DefinitionRow> rows;
	const bool read = guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << SELECT_SUBTREE;
		bindAll(select, id);
		readDefinitionRows(select, rows);
	});
	if (read)
	{
		buildDefinitions(out, rows);
		return;
	}

	// WITH RECURSIVE needs the SQLite version named in the message, but this path is taken for
	// whatever reason the read failed.
	const std::string version = getSQLiteVersion();
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " WARNING" << std::endl
		<< ZT::Utility::LogHelper::timeStamp(false) << " Needs SQLite version 3.8.3 or newer for this operation." << std::endl
		<< ZT::Utility::LogHelper::timeStamp(false) << " Current SQLite version: " << version << std::endl
		<< ZT::Utility::LogHelper::timeStamp(false) << " Using fallback operation instead." << std::endl;
	getAllDefinitions(out);
}

int Database::getDefinitionIdFromName(std::string& name)
{
	int id = NOT_FOUND;
	const bool read = guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		select << "SELECT id_bn_adm_definition FROM bn_adm_definition WHERE name=?", into(id);
		bindAll(select, name);
		select.execute();
	});
	// Two definitions of the name name none of them.
	return read ? id : NOT_FOUND;
}

int Database::getDataTypeEnumeratedValue(unsigned int dataType, std::string name)
{
	return memberLookup(SELECT_MEMBER_VALUE_BY_NAME, dataType, name, __FILE__, __LINE__);
}

// Bits are stored as members like enumerated values, so the same look-up applies; the result is
// the value of the named bit's member.
int Database::getDataTypeBitStringBit(unsigned int dataType, std::string name)
{
	return memberLookup(SELECT_MEMBER_VALUE_BY_NAME, dataType, name, __FILE__, __LINE__);
}

// Serves as a test whether the data type has a member with this value: the result is the value
// itself or NOT_FOUND.
int Database::getDataTypeEnumeratedValueID(unsigned int dataType, std::string value)
{
	return memberLookup(SELECT_MEMBER_VALUE_BY_VALUE, dataType, value, __FILE__, __LINE__);
}

void Database::populateDefinition(const DefinitionRow& row, Definition& node)
{
	node.properties.base = baseTypeOf(std::get<ROW_ELEMENT_TYPE>(row));
	node.properties.name = std::get<ROW_NAME>(row);
	node.properties.value = std::get<ROW_VALUE>(row);
	node.properties.type = std::get<ROW_MEMBER_TYPE_NAME>(row);
	node.properties.maximum = std::get<ROW_MAXIMUM>(row);
	node.properties.minimum = std::get<ROW_MINIMUM>(row);
	node.properties.contextTag = std::get<ROW_CONTEXT_TAG>(row);
	node.properties.propertyIdentifier = std::get<ROW_PROPERTY_IDENTIFIER>(row);
	node.properties.writable = std::get<ROW_WRITABLE>(row);
	node.properties.description = std::get<ROW_DESCRIPTION>(row);
	// The children are added after this call by buildDefinitionChildren, which appends and
	// therefore needs an empty list.
	node.properties.members.clear();
}

// Consumes the run of rows from start whose parent is the given one, descending whenever a row is
// followed by its own child, and returns the index of the first row not used. The rows must be in
// depth-first order. Written as id and parent, (1,1) (2,1) (3,2) (4,1) (5,5) called for parent 1
// from index 1 gives 2 with child 3, then 4, and returns 4.
int Database::buildDefinitionChildren(int parent, int start, const std::vector<DefinitionRow>& rows,
	std::vector<Definition>& children)
{
	const int count = static_cast<int>(rows.size());
	int next = start;
	while (next < count && parentOf(rows[static_cast<std::size_t>(next)]) == parent)
	{
		const DefinitionRow& row = rows[static_cast<std::size_t>(next)];
		Definition node;
		populateDefinition(row, node);
		++next;
		// The recursion hands back the index behind the whole subtree, so the loop continues with
		// the next sibling.
		if (next < count && parentOf(rows[static_cast<std::size_t>(next)]) == idOf(row))
			next = buildDefinitionChildren(idOf(row), next, rows, node.properties.members);
		// Moved in after its members are complete, which avoids copying the subtree; node is not
		// used afterwards.
		children.push_back(std::move(node));
	}
	return next;
}

// Builds one tree for a row that is its own parent and lets buildDefinitionChildren consume the
// rows below it. The former items of out are replaced, also by an empty forest when there are no
// rows.
void Database::buildDefinitions(Definitions& out, const std::vector<DefinitionRow>& rows)
{
	std::vector<Definition> forest;
	const int count = static_cast<int>(rows.size());
	int next = 0;
	while (next < count)
	{
		const DefinitionRow& row = rows[static_cast<std::size_t>(next)];
		++next;
		// Rows that belong to no tree read so far are left out.
		if (idOf(row) != parentOf(row))
			continue;
		Definition node;
		populateDefinition(row, node);
		// A root followed directly by another root has no children. If the next row is not a child
		// of this root, the call returns next unchanged and the main loop passes over that row.
		if (next < count && idOf(rows[static_cast<std::size_t>(next)]) != parentOf(rows[static_cast<std::size_t>(next)]))
			next = buildDefinitionChildren(idOf(row), next, rows, node.properties.members);
		forest.push_back(std::move(node));
	}
	out.properties.items = std::move(forest);
}

} } } // namespace ZT::TovakWeb::BACnetWS
