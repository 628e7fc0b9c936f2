//
// BACnetConfigsGetHandlerHelper.cpp
//

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsGetHandlerHelper.h"

#include "WS/BACnetWS/Core/BufferedDocument.h"
#include "WS/BACnetWS/Core/KeyedRows.h"

#include "Entities/BnDevice.h"
#include "Entities/BnDeviceMaxActiveRequests.h"
#include "Entities/BnDeviceObject.h"
#include "Entities/BnDeviceObjectProperty.h"
#include "Entities/BnGw.h"
#include "Entities/BnGwTable.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigs.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsDefs.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsObjectType.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsPropertyInObjectType.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/NumberParser.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace {

// Answers reads of the area by fetching rows from the database first and only then handing a
// writing callback to sendDocument. A failed read goes to sendReadFailure instead, and a path that
// names nothing returns false before any document is begun. Some bodies leave the choice between
// list and single row to keyedRows or listOrOne, while others read a single row by its key. The
// callbacks capture local rows by reference, so they have to run before the body that made them
// returns.
bool markupTableList(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	std::vector<std::string> tables;
	if (!Database::getSQLiteTables(tables))
		return sendReadFailure(options, response, "");
	return sendDocument(options, response, [&](MarkupFactory& writer)
	{
		const std::string none;
		openRootCollection(writer, BACnetConfigsDefs::SQL_TABLES);
		// Members of the collection, not roots: a root flag on each would make the JSON document unreadable.
		for (const std::string& table : tables)
			writer.markup(MarkupFactory::BASE_COMPOSITION, table, "", true, false, BACNET_DT_NULL, false, none, 0, none,
				none, none, true);
		writer.closeOpenMarkup();
	});
}

// The table itself is the root, with one composition per column inside it. The tuple positions are
// fixed by Database::ColumnInfo: 0 cid, 1 name, 2 type, 3 notnull, 4 default value, 5 pk. A change
// of that order has to be followed here, as std::get would still compile where the types agree.
bool markupTableColumns(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& table)
{
	std::vector<Database::ColumnInfo> columns;
	if (!Database::getSQLiteTableInfo(columns, table))
		return sendReadFailure(options, response, "");
	// Every table has a column: none is a name that the browser does not list.
	if (columns.empty())
		return false;
	return sendDocument(options, response, [&](MarkupFactory& writer)
	{
		writer.markup(MarkupFactory::BASE_COMPOSITION, table, "", false, false, BACNET_DT_NULL, true);
		for (const Database::ColumnInfo& column : columns)
		{
			const Poco::Nullable<std::string>& defaultValue = std::get<4>(column);
			// The column's name is used twice, as the name of its composition and as the value of
			// the "name" member below.
			writer.markup(MarkupFactory::BASE_COMPOSITION, std::get<1>(column), "", false, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_UNSIGNED, "cid", std::to_string(std::get<0>(column)), true, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_STRING, "name", std::get<1>(column), true, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_STRING, "type", std::get<2>(column), true, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_UNSIGNED, "notnull", std::to_string(std::get<3>(column)), true, false,
				BACNET_DT_NULL);
			// A column without a default is written as Null, which keeps it apart from a column
			// whose default is an empty text.
			if (defaultValue.isNull())
				writer.markup(MarkupFactory::BASE_NULL, "default-value", "", true, false, BACNET_DT_NULL);
			else
				writer.markup(MarkupFactory::BASE_STRING, "default-value", defaultValue.value(), true, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_UNSIGNED, "pk", std::to_string(std::get<5>(column)), true, false, BACNET_DT_NULL);
			writer.closeOpenMarkup();
		}
		writer.closeOpenMarkup();
	});
}

}

BACnetConfigsGetHandlerHelper::BACnetConfigsGetHandlerHelper()
{
}

BACnetConfigsGetHandlerHelper::~BACnetConfigsGetHandlerHelper()
{
}

bool BACnetConfigsGetHandlerHelper::markupBACnetConfigs(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	BACnetConfigs node;
	BACnetConfigs::Properties& p = node.properties;
	// The || stops at the first read that fails, so the node is written only when all three lists
	// were read.
	if (!Database::getAllBACnetConfigDevices(p.devices, "") || !Database::getAllBACnetConfigGateways(p.gateways, "")
		|| !Database::getAllBACnetConfigGatewayTables(p.gatewayTables))
		return sendReadFailure(options, response, "");
	return sendDocument(options, response, [&](MarkupFactory& writer) { node.markup(writer); });
}

// The template argument chooses the REST wrapper and the function pointer chooses the reader; id
// and property pass through unchanged. The gateway and object bodies differ from this one only in
// that pair.
bool BACnetConfigsGetHandlerHelper::markupDeviceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Entity::BnDevice>(options, response, id, property, &Database::getAllBACnetConfigDevices);
}

bool BACnetConfigsGetHandlerHelper::markupGatewayBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Entity::BnGw>(options, response, id, property, &Database::getAllBACnetConfigGateways);
}

bool BACnetConfigsGetHandlerHelper::markupObjectBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return keyedRows<Entity::BnDeviceObject>(options, response, id, property, &Database::getAllBACnetConfigObjects);
}

// Only the list goes through keyedRows. A single row is fetched by its key, so asking for one
// property does not load every stored property.
bool BACnetConfigsGetHandlerHelper::markupObjectPropertyBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	if (id.empty() && property.empty())
		return keyedRows<Entity::BnDeviceObjectProperty>(options, response, id, property,
			&Database::getAllBACnetConfigObjectPropties);
	int key = 0;
	// An empty id gets here only together with a property, and a property without a row names
	// nothing. The test also keeps an empty text away from parseKey.
	if (id.empty() || !parseKey(id, key))
		return false;
	// The row keeps its temporary, negative key unless the read found one.
	Row row(false);
	if (!Database::getBACnetConfigObjectProperty(key, row))
		return sendReadFailure(options, response, "");
	// A key of 0 or below means that no stored row was found, which is a missing path and not a
	// read failure.
	if (row.getPK() <= 0)
		return false;
	return sendDocument(options, response, [&](MarkupFactory& writer)
		{ writeRow<Entity::BnDeviceObjectProperty>(writer, row, true, property); });
}

bool BACnetConfigsGetHandlerHelper::markupDefsBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	if (id == BACnetConfigsDefs::SQL_TABLES)
		return property.empty() ? markupTableList(options, response) : markupTableColumns(options, response, property);
	// A member of the definitions is one value or list: nothing lies below it.
	if (!property.empty())
		return false;
	const BACnetConfigsDefs defs;
	return sendDocument(options, response, [&](MarkupFactory& writer) { defs.markup(writer, false, true, id); });
}

bool BACnetConfigsGetHandlerHelper::markupGatewayTableBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Row = ZT::Peripherals::Entity::BnGwTable;
	std::vector<Row> rows;
	if (!Database::getAllBACnetConfigGatewayTables(rows))
		return sendReadFailure(options, response, "");
	// Filled by the match function below on each call. It may be compared only after parseKey
	// succeeded; otherwise its initial 0 could match a row for an id that is no number.
	int key = 0;
	return listOrOne<Row>(options, response, rows, id, property,
		[&](const Row& row) { return parseKey(id, key) && row.getIdBnGwTable() == key; },
		writeRow<Entity::BnGwTable, Row>);
}

// Works like the gateway-table body, but the rows are already REST nodes, so writeNode takes the
// place of writeRow. The id is matched against the object type number.
bool BACnetConfigsGetHandlerHelper::markupObjectTypeBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	std::vector<BACnetConfigsObjectType> nodes;
	if (!Database::getAllBACnetConfigObjectTypes(nodes))
		return sendReadFailure(options, response, "");
	int key = 0;
	return listOrOne<BACnetConfigsObjectType>(options, response, nodes, id, property,
		[&](const BACnetConfigsObjectType& node) { return parseKey(id, key) && node.properties.objectIdentifier == key; },
		writeNode<BACnetConfigsObjectType>);
}

bool BACnetConfigsGetHandlerHelper::markupPropertyInObjectTypeBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Node = BACnetConfigsPropertyInObjectType;
	// The filter is used for the list only; a single entry is looked up by its key alone.
	if (id.empty() && property.empty())
	{
		std::vector<Node> nodes;
		if (!Database::getAllBACnetConfigPropertiesInObjectTypes(nodes, options.filter))
			return sendReadFailure(options, response, "");
		// The id is empty in this branch, so there is no entry to pick and no match function is
		// given.
		return listOrOne<Node>(options, response, nodes, id, property, nullptr, writeNode<Node>);
	}
	int key = 0;
	if (id.empty() || !parseKey(id, key))
		return false;
	// A key without a catalogue entry leaves the node's identifier as it was: it names no node.
	Node node;
	// The value -1 marks "not found", because no key that passes the next check can equal it. For
	// key 7 without an entry the identifier stays -1, differs from 7, and the answer is false.
	node.properties.objectIdentifier = -1;
	// Without this check a request for key -1 would equal the mark set above and pass as found.
	if (key < 0)
		return false;
	if (!Database::getBACnetConfigPropertyInObjectType(key, node))
		return sendReadFailure(options, response, "");
	if (node.properties.objectIdentifier != key)
		return false;
	return sendDocument(options, response, [&](MarkupFactory& writer) { node.markup(writer, false, true, property); });
}

// The list hands out const records; markup is called on a temporary copy, so it need not be a
// const method.
bool BACnetConfigsGetHandlerHelper::markupDeviceMaxActiveRequestsBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Record = Entity::BnDeviceMaxActiveRequests;
	std::vector<Record> records;
	if (!Database::getAllBACnetConfigDeviceMaxActiveRequests(records))
		return sendReadFailure(options, response, "");
	// The instance's text is compared as it is written: "012" and "+12" name no device.
	return listOrOne<Record>(options, response, records, id, property,
		[&](const Record& record) { return std::to_string(record.props.device_instance) == id; },
		[](MarkupFactory& writer, const Record& record, bool root, const std::string& path)
			{ Record(record).markup(writer, false, root, path); });
}

// Each name is a pair of the object's key and its text. There is no wrapper type for it, so the
// last callback writes the members itself and follows the path rules of the other nodes.
bool BACnetConfigsGetHandlerHelper::markupObjectNamesBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& id, const std::string& property)
{
	using Name = Database::ObjectName;
	std::vector<Name> names;
	if (!Database::getAllBACnetObjectNames(names, options.filter))
		return sendReadFailure(options, response, "");
	int key = 0;
	return listOrOne<Name>(options, response, names, id, property,
		[&](const Name& name) { return parseKey(id, key) && name.first == key; },
		[](MarkupFactory& writer, const Name& name, bool root, const std::string& path)
		{
			static const char* const MEMBERS[] = {"id", "name"};
			// Checked before anything is written; an empty path means the whole entry and skips
			// the search.
			if (!path.empty() && std::find(std::begin(MEMBERS), std::end(MEMBERS), path) == std::end(MEMBERS))
				throw Entity::NoMemberException(path);
			// Text form of the object's key, separate from the int of the same name that the match
			// function fills.
			const std::string key = std::to_string(name.first);
			// The surrounding composition exists only for the whole entry. For the pair (12,
			// "Pump") and path "name", just the String "Pump" is written, flagged as root.
			if (path.empty())
				writer.markup(MarkupFactory::BASE_COMPOSITION, key, "", false, false, BACNET_DT_NULL, root);
			if (path.empty() || path == MEMBERS[0])
				writer.markup(MarkupFactory::BASE_UNSIGNED, MEMBERS[0], key, true, false, BACNET_DT_NULL, !path.empty());
			if (path.empty() || path == MEMBERS[1])
				writer.markup(MarkupFactory::BASE_STRING, MEMBERS[1], name.second, true, false, BACNET_DT_NULL, !path.empty());
			// Matches the opening above: a single member opened no composition to close.
			if (path.empty())
				writer.closeOpenMarkup();
		});
}

} } } // namespace ZT::TovakWeb::BACnetWS
