//
// ReportsWrites.cpp
//
// The writes below /bacnetws/reports: PUT, POST and DELETE of report definitions, their rows, columns and
// lookups.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"

#include "WS/BACnetWS/Core/BufferedDocument.h"
#include "WS/BACnetWS/Core/WriteSupport.h"

#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace Web = ZT::TovakWeb::Entity;
using namespace WriteSupport;

namespace
{
	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	/// The table of one node of the area: its row class and its database members.
	template <class RowClass>
	struct Table
	{
		using Row = RowClass;
		bool (*insert)(Row& row, std::string& keyText, Database::Keys* keys);
		bool (*update)(Row& row, int key);
		bool (*remove)(int key);
	};

	/// Calls each with the table of the node; false for a node the area does not have.
	template <class Each>
	bool forNode(const std::string& node, Each&& each)
	{
		if (node == "config-reports")
			each(Table<Web::RpReport>{&Database::setReport, &Database::updateReport, &Database::deleteReport});
		else if (node == "config-rows")
			each(Table<Web::RpReportRow>{&Database::setReportRow, &Database::updateReportRow, &Database::deleteReportRow});
		else if (node == "config-columns")
			each(Table<Web::RpReportColumn>{&Database::setReportColumn, &Database::updateReportColumn,
				&Database::deleteReportColumn});
		else if (node == "config-lookups")
			each(Table<Web::RpReportLookup>{&Database::setReportLookup, &Database::updateReportLookup,
				&Database::deleteReportLookup});
		else
			return false;
		return true;
	}

	/// Why a row may not be written as filled; empty when it may. Reports are reached by their key
	/// identifiers: one that another report has already would leave both unreachable by it.
	template <class Row>
	std::string refusalOf(const Row&, int)
	{
		return std::string();
	}

	std::string refusalOf(const Web::RpReport& row, int key)
	{
		const Poco::Nullable<std::string> name = row.getNullableVar<std::string>(Web::RpReport::_COL_KEY_IDENTIFIER);
		const bool written = Web::RpReport::getStatusBit(row.status,
			Web::RpReport::_BIT_NR_COL_START + static_cast<unsigned int>(Web::RpReport::_COL_KEY_IDENTIFIER));
		if (!written || name.isNull())
			return std::string();
		const int other = Database::getReportOfKeyIdentifier(name.value(), key);
		if (other == 0)
			return std::string();
		return other < 0 ? std::string("The reports could not be read to check the key identifier")
			: "Report " + std::to_string(other) + " has this key identifier already";
	}

	/// The key of a path; 0, which no row has, for a text that is no decimal number.
	int keyOf(const std::string& text)
	{
		int key = 0;
		return parseKey(text, key) ? key : 0;
	}
}

void PutHandler::updateReports(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	// A collection, its row and the row's member: a segment beyond names no node.
	if (answeredBelow(segments, 5, options, response))
		return;
	Request request{options, requestBody, segment(segments, 4), std::string(), {}};
	if (!request.property.empty() && !propertyValue(options, requestBody, request.value))
	{
		answer(Outcome::NOT_PARSED, std::string(), options, response);
		return;
	}
	if (request.property.empty() && options.alt == "plain")
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const int key = keyOf(segments[3]);
	Outcome outcome = Outcome::DONE;
	std::string refusal;
	const bool known = forNode(segments[2], [&](auto table)
	{
		typename decltype(table)::Row row(false);
		outcome = fill<decltype(row)>(row, request);
		refusal = outcome == Outcome::DONE ? refusalOf(row, key) : std::string();
		if (!refusal.empty())
			outcome = Outcome::REFUSED;
		if (outcome == Outcome::DONE)
			outcome = stored(table.update(row, key), Outcome::WRITE_FAILED);
	});
	if (!known)
		Errors::sendBadPathSyntax(options, response);
	else if (outcome != Outcome::DONE)
		answer(outcome, refusal, options, response);
	else
		replyWritten(response, [&](GetHandler& reader) { reader.reports(path, query, response); });
}

void PostHandler::insertReports(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	Request request{options, requestBody, std::string(), std::string(), {}};
	Database::Keys assigned;
	std::string newKey;
	Outcome outcome = Outcome::DONE;
	std::string refusal;
	const bool known = segments.size() >= 3 && forNode(segments[2], [&](auto table)
	{
		typename decltype(table)::Row row(true);
		outcome = fill<decltype(row)>(row, request);
		refusal = outcome == Outcome::DONE ? refusalOf(row, 0) : std::string();
		if (!refusal.empty())
			outcome = Outcome::REFUSED;
		if (outcome == Outcome::DONE)
		{
			pairNewRow(row, request.relations);
			outcome = stored(table.insert(row, newKey, &assigned), Outcome::NOT_CREATED);
		}
	});
	if (!known)
		Errors::sendBadPathSyntax(options, response);
	else if (outcome != Outcome::DONE)
		answer(outcome, refusal, options, response);
	else
		replyCreated(requestHost, path, newKey, request.relations, assigned, response);
}

void DeleteHandler::deleteReports(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	// A row is deleted at its own path: one below it names no node.
	if (segments.size() >= 4 && answeredBelow(segments, 4, options, response))
		return;
	bool deleted = false;
	const bool known = segments.size() >= 4
		&& forNode(segments[2], [&](auto table) { deleted = table.remove(keyOf(segments[3])); });
	if (!known)
		Errors::sendBadPathSyntax(options, response);
	else
		answerDelete(deleted, options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
