//
// KeyedRows.h
//
// The GET bodies of the configuration collections: every row a reader gives, or the row of a key with one
// property of it, written whole before the reply starts.
//

#ifndef ZT_TovakWeb_KeyedRows_INCLUDED
#define ZT_TovakWeb_KeyedRows_INCLUDED

#include "WS/BACnetWS/Core/BufferedDocument.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace {

using ZT::BACnet::WS::MarkupFactory;

using Write = std::function<void(MarkupFactory&)>;

inline bool sendDocument(const Options& options, Poco::Net::HTTPServerResponse& response, const Write& write)
{
	sendBufferedDocument(options, response, write);
	return true;
}

inline bool sendReadFailure(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& refusal)
	/// The answer to rows that could not be read: a filter the read refused is the client's error, any
	/// other failure (already logged by the read) the server's.
{
	if (refusal.empty())
		return BACnetWS::sendReadFailure(options, response);
	Errors::sendErrorParamOutOfRange(options, response, refusal);
	return true;
}

inline void openRootCollection(MarkupFactory& writer, const std::string& name)
{
	writer.markup(MarkupFactory::BASE_COLLECTION, name, "", false, false, BACNET_DT_NULL, true);
}

template <class Row>
bool listOrOne(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows,
	const std::string& id, const std::string& property, const std::function<bool(const Row&)>& isChosen,
	const std::function<void(MarkupFactory&, const Row&, bool, const std::string&)>& writeRow)
	/// The collection of rows (id and property empty) or the first row that isChosen, with property as
	/// its path; false when no row is chosen or the choice throws.
{
	if (id.empty() && property.empty())
	{
		return sendDocument(options, response, [&](MarkupFactory& writer)
		{
			openRootCollection(writer, "");
			for (const Row& row : rows)
				writeRow(writer, row, false, "");
			writer.closeOpenMarkup();
		});
	}
	if (id.empty())
		return false;
	const Row* chosen = nullptr;
	try
	{
		for (const Row& row : rows)
		{
			if (isChosen(row))
			{
				chosen = &row;
				break;
			}
		}
	}
	catch (...)
	{
		return false;
	}
	if (!chosen)
		return false;
	return sendDocument(options, response, [&](MarkupFactory& writer) { writeRow(writer, *chosen, true, property); });
}

template <class Node>
void writeNode(MarkupFactory& writer, const Node& node, bool root, const std::string& path)
{
	node.markup(writer, false, root, path);
}

template <class Wrapper, class Row>
void writeRow(MarkupFactory& writer, const Row& row, bool root, const std::string& path)
	/// The row as its REST wrapper writes it; a path that names none of its members is not found.
{
	ZT::TovakWeb::Entity::RowWrapper::markupNode(Wrapper::descriptor(), row, writer, root, path);
}

template <class Wrapper, class Row>
bool keyedRows(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
	const std::string& property, bool (*read)(std::vector<Row>&, const std::string&))
	/// The rows that read gives through the filter option, as a collection or the one whose key the id is.
{
	std::vector<Row> rows;
	if (!read(rows, options.filter))
		return sendReadFailure(options, response, Database::getFilterRefusal(Row(false), options.filter));
	int key = 0;
	return listOrOne<Row>(options, response, rows, id, property,
		[&](const Row& row) { return parseKey(id, key) && row.getPK() == key; }, writeRow<Wrapper, Row>);
}

} // namespace

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_KeyedRows_INCLUDED
