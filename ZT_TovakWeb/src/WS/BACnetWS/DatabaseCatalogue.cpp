//
// DatabaseCatalogue.cpp
//
// The reads of the BACnet configuration area that fill REST nodes rather than rows: the supported object
// types and the property catalogue, and the one object-property row read by its key.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "DatabaseSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/BACnetConfigsObjectType.h"
#include "ZT_TovakWeb/WS/BACnetWS/BACnetConfigsPropertyInObjectType.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"

#include <Poco/Data/RecordSet.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;

namespace {

// Reads supported object types, catalogue entries and single object properties from the main
// database into objects the caller passes in. Both catalogue reads share catalogue(), which
// completes the base query with a condition and an order and hands each row to a callback; the
// callback has buildBACnetConfigPropertiesInObjectType() pick the columns by position. The
// returned bool does not tell whether a row was found: for an unknown id the single reads leave
// the caller's object as it was.
const char* const FILTER_KEY_OBJECT_TYPE = "object-type-identifier";
const char* const FILTER_OPERATOR_EQUAL = "eq";

int intAt(const Poco::Data::RecordSet& rows, std::size_t column, std::size_t row)
	/// A NULL column reads as 0.
{
	const Poco::Dynamic::Var value = rows.value(column, row);
	// Converting an empty Var throws, so NULL has to be caught before convert().
	return value.isEmpty() ? 0 : value.convert<int>();
}

std::string textAt(const Poco::Data::RecordSet& rows, std::size_t column, std::size_t row)
	/// A NULL column reads as the empty text.
{
	const Poco::Dynamic::Var value = rows.value(column, row);
	return value.isEmpty() ? std::string() : value.convert<std::string>();
}

void buildBACnetConfigPropertiesInObjectType(const Poco::Data::RecordSet& rows, std::size_t row,
	BACnetConfigsPropertyInObjectType& node)
	/// The node of one row of the catalogue query, its codes also in words.
{
	using Node = BACnetConfigsPropertyInObjectType;
	// The positions 0 to 16 follow the SELECT list of
	// Database::getBACnetConfigPropertiesInObjectTypeBaseQuery(). A column added or moved there
	// shifts the ones after it, and the numbers here must change with it.
	Node::Properties& p = node.properties;
	p.objectIdentifier = intAt(rows, 0, row);
	p.objectTypeIdentifier = intAt(rows, 1, row);
	p.objectTypeName = textAt(rows, 2, row);
	p.propertyTypeIdentifier = intAt(rows, 3, row);
	// Column 4 is pt.name, the name of the property type; the object type's name is column 2.
	p.objectName = textAt(rows, 4, row);
	// The node keeps only the word for this code, unlike tagStructure and managedInternally, which
	// are kept as number and word.
	const int optional = intAt(rows, 5, row);
	p.propertyAccess = Node::accessWord(optional);
	p.emptyAllowed = intAt(rows, 6, row);
	p.dataTypeIdentifier = intAt(rows, 7, row);
	p.dataTypeName = textAt(rows, 8, row);
	p.tag = intAt(rows, 9, row);
	p.tagDataTypeName = textAt(rows, 10, row);
	p.tagStructure = intAt(rows, 11, row);
	p.tagStructureName = Node::structureWord(p.tagStructure);
	p.listRequestTypes = intAt(rows, 12, row);
	p.description = textAt(rows, 13, row);
	p.managedInternally = intAt(rows, 14, row);
	p.managedInternallyName = Node::managedWord(p.managedInternally);
	p.defaultValue = textAt(rows, 15, row);
	p.portConnect = intAt(rows, 16, row);
}

template <class Each>
bool catalogue(const std::string& condition, const std::string& value, const char* file, int line, Each each)
	/// Runs the catalogue query, narrowed by condition with value bound when condition is not empty,
	/// in the order of the catalogue keys, and calls each(rows, row) for every row.
{
	return guarded(file, line, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		// The base query ends inside its WHERE clause, so a condition has to begin with " AND ".
		// It becomes part of the SQL text, which is why the callers pass fixed strings and hand
		// the variable part over as value.
		select << Database::getBACnetConfigPropertiesInObjectTypeBaseQuery() << condition
			<< " ORDER BY po.id_bn_properties_in_object";
		// The condition must hold exactly one placeholder, as one value is bound; without a
		// condition there is nothing to bind to.
		if (!condition.empty())
			bindAll(select, value);
		select.execute();
		const Poco::Data::RecordSet rows(select);
		for (std::size_t row = 0; row < rows.rowCount(); ++row)
			each(rows, row);
	});
}

}

bool Database::getAllBACnetConfigObjectTypes(std::vector<BACnetConfigsObjectType>& rows)
{
	return guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		// The same supported=1 test stands in the catalogue's base query, so catalogue entries
		// belong to object types listed here.
		select << "SELECT id_bn_object_type,name,description FROM bn_object_type WHERE supported=1 "
			"ORDER BY id_bn_object_type";
		select.execute();
		const Poco::Data::RecordSet result(select);
		for (std::size_t row = 0; row < result.rowCount(); ++row)
		{
			BACnetConfigsObjectType node;
			node.properties.objectIdentifier = intAt(result, 0, row);
			node.properties.objectName = textAt(result, 1, row);
			node.properties.description = textAt(result, 2, row);
			// Rows are appended, so whatever the caller's vector already held stays in front.
			rows.push_back(node);
		}
	});
}

bool Database::getAllBACnetConfigPropertiesInObjectTypes(std::vector<BACnetConfigsPropertyInObjectType>& rows,
	const std::string& filter)
{
	const std::vector<std::string> words = filterWords(filter);
	// "object-type-identifier eq 8" gives three words and binds "8" to the condition. A filter of
	// another shape is not an error: it is ignored and the whole catalogue is returned.
	const bool byObjectType = words.size() == 3 && words[0] == FILTER_KEY_OBJECT_TYPE && words[1] == FILTER_OPERATOR_EQUAL;
	return catalogue(byObjectType ? " AND po.id_bn_object_type=?" : "", byObjectType ? words[2] : std::string(),
		__FILE__, __LINE__, [&](const Poco::Data::RecordSet& result, std::size_t row)
		{
			rows.emplace_back();
			buildBACnetConfigPropertiesInObjectType(result, row, rows.back());
		});
}

bool Database::getBACnetConfigPropertyInObjectType(int id, BACnetConfigsPropertyInObjectType& node)
{
	return catalogue(" AND po.id_bn_properties_in_object=?", std::to_string(id), __FILE__, __LINE__,
		[&](const Poco::Data::RecordSet& result, std::size_t row)
		{
			buildBACnetConfigPropertiesInObjectType(result, row, node);
		});
}

bool Database::getBACnetConfigObjectProperty(int id, ZT::BACnet::Entity::BnDeviceObjectProperty& row)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	const Row prototype(false);
	ListQuery query;
	// A FROM clause that differs from the plain table name means a join, where the key column
	// needs the alias: "a.<column>=?" instead of "<column>=?".
	const bool joined = prototype.sqlFrom() != prototype.getTableName();
	query.where = std::string(joined ? "a." : "") + prototype.getColName(0) + "=?";
	query.values.emplace_back(id);
	std::vector<Row> rows;
	const bool read = listRows(mainSession, rows, query, __FILE__, __LINE__);
	// Without a match row keeps its old content, while read still carries the result of
	// listRows().
	if (!rows.empty())
		row = rows.front();
	return read;
}

} } } // namespace ZT::TovakWeb::BACnetWS
