//
// TovakSystemLogHelper.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/TovakSystemLogHelper.h"

#include "TovakSystemSupport.h"

#include "ZT_TovakWeb/Entities/LgLog.h"
#include "ZT_TovakWeb/Entities/LgLogDef.h"
#include "ZT_TovakWeb/Entities/LgLogParam.h"
#include "ZT_TovakWeb/Entities/LgLogSystem.h"
#include "ZT_TovakWeb/Entities/Names.h"
#include "ZT_TovakWeb/WS/BACnetWS/DocumentReply.h"
#include "ZT_TovakWeb/WS/BACnetWS/Errors.h"
#include "ZT_TovakWeb/WS/BACnetWS/TovakSystemNodes.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>

#include <algorithm>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Web = ZT::TovakWeb::Entity;

// Serves two purposes in writeList: the page size when the request sets none, and the ceiling for
// a larger request.
const unsigned int TovakSystemLogHelper::MAX_PAGE = 1000;

namespace
{
	// Appends one comparison, joined to earlier ones by AND. The column and sign become part of
	// the SQL text, so they must come from constants in the code; the value is bound through "?".
	// Placeholders and query.values grow together and must stay in the same order: an id of 42 and
	// a lower bound of 10 give "column=? AND column>?" with the values 42 and 10.
	void addCondition(Database::LogQuery& query, const std::string& column, const char* sign, const Poco::Dynamic::Var& value)
	{
		if (!query.where.empty())
			query.where += " AND ";
		query.where += column + sign + "?";
		query.values.push_back(value);
	}

	// The two overloads let writeList pick the table by its row type.
	void readRows(std::vector<Web::LgLog>& rows, const Database::LogQuery& query)
	{
		Database::getLogs(rows, query);
	}

	void readRows(std::vector<Web::LgLogParam>& rows, const Database::LogQuery& query)
	{
		Database::getLogParams(rows, query);
	}

	// Shared path of the log and parameter lists: buildCondition turns the options into a query,
	// readRows fetches one page, and the reply gets one of three list heads, for a malformed
	// filter, for no filter and for a result.
	template <class Row>
	void writeList(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		bool withPublished, const char* comment)
	{
		Database::LogQuery query;
		const bool valid = TovakSystemLogHelper::buildCondition(options, id, withPublished, query);
		std::vector<Row> rows;
		// Without a condition the table is not read at all; the reply then carries the comment in
		// place of rows.
		if (valid && !query.where.empty())
		{
			// A request for 20 rows gets a limit of 20, one for 5000 gets 1000, and zero or less
			// gets 1000. The test for more than zero comes before the cast to unsigned.
			query.limit = options.maxResults > 0
				? std::min(static_cast<unsigned int>(options.maxResults), TovakSystemLogHelper::MAX_PAGE)
				: TovakSystemLogHelper::MAX_PAGE;
			readRows(rows, query);
		}
		DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
		{
			const std::string none;
			// Tested first because a malformed id also leaves the condition empty and would
			// otherwise be answered as if no filter had been given. In the result case the last
			// argument is true when the page came back full.
			if (!valid)
				writer.markup(MarkupFactory::BASE_LIST, none, none, false, false, BACNET_DT_NULL, true, none, 3,
					Errors::getTextForErrorNumber(3), none, none, true);
			else if (query.where.empty())
				writer.markup(MarkupFactory::BASE_LIST, none, none, false, false, BACNET_DT_NULL, true, comment, 0, none,
					none, none, true);
			else
				writer.markup(MarkupFactory::BASE_LIST, none, none, false, false, BACNET_DT_NULL, true, none, 0, none, none,
					none, rows.size() >= query.limit);
			for (const Row& row : rows)
				row.markup(writer, false, false, none);
			writer.closeOpenMarkup();
		});
	}
}

TovakSystemLogHelper::~TovakSystemLogHelper()
{
}

// Returns false for a malformed id or date. The query may then already hold conditions and must
// not be run. A true result with an empty condition means that no filter was given.
bool TovakSystemLogHelper::buildCondition(const Options& options, const std::string& id, bool withPublished,
	Database::LogQuery& query)
{
	const std::string& column = Web::Names::ID_LG_LOG;
	if (!id.empty())
	{
		unsigned int number = 0;
		if (!Poco::NumberParser::tryParseUnsigned(id, number, ','))
			return false;
		addCondition(query, column, "=", number);
	}
	// Zero stands for a bound that was not given. Bounds combine: at least 10 and less than 20
	// selects 10 to 19.
	const std::pair<unsigned int, const char*> sequences[] = {
		{options.sequenceGe, ">="}, {options.sequenceGt, ">"}, {options.sequenceLe, "<="}, {options.sequenceLt, "<"}};
	for (const auto& bound : sequences)
	{
		if (bound.first != 0)
			addCondition(query, column, bound.second, bound.first);
	}
	if (!withPublished)
		return true;
	// Taken before the time conditions are added, since afterwards the condition would no longer
	// be empty. byTime is thus set just when a published bound is present without an id or
	// sequence bound.
	const bool bySequence = !query.where.empty();
	const std::pair<const std::string*, const char*> published[] = {
		{&options.publishedGe, ">="}, {&options.publishedGt, ">"}, {&options.publishedLe, "<="}, {&options.publishedLt, "<"}};
	for (const auto& bound : published)
	{
		if (bound.first->empty())
			continue;
		bool failed = false;
		const std::string when = tryParseStringToDateTime(*bound.first, failed);
		if (failed)
			return false;
		addCondition(query, Web::Names::TS, bound.second, when);
		query.byTime = !bySequence;
	}
	return true;
}

// Reads "2024-03-05T06:07:08Z" as six numbers and returns "2024-03-05 06:07:08". On failure the
// text is empty, so callers must look at the flag.
std::string TovakSystemLogHelper::tryParseStringToDateTime(const std::string& text, bool& failed)
{
	failed = false;
	const std::vector<std::string> pieces = ParseHelper().splitString(text, "-T:Z+", true);
	int numbers[6] = {};
	// The count is checked before the loop, which indexes the first six pieces.
	bool valid = pieces.size() >= 6;
	for (int i = 0; valid && i < 6; ++i)
		valid = Poco::NumberParser::tryParse(pieces[static_cast<std::size_t>(i)], numbers[i], ',');
	// isValid also refuses a day its month lacks, such as 30 February; the DateTime below must be
	// built from valid parts.
	valid = valid && numbers[0] >= 0 && numbers[0] <= 9999
		&& Poco::DateTime::isValid(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
	if (!valid)
	{
		failed = true;
		return std::string();
	}
	const Poco::DateTime when(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
	// Fields are padded with zeros, so the order of such texts is the order of their times.
	return Poco::DateTimeFormatter::format(when, "%Y-%m-%d %H:%M:%S");
}

bool TovakSystemLogHelper::markupRoot(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	const TovakSystemLogs node;
	DocumentReply::write(options, response, false,
		[&](MarkupFactory& writer) { node.markup(writer, false, true, std::string()); });
	return true;
}

bool TovakSystemLogHelper::markupLogs(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id)
{
	writeList<Web::LgLog>(options, response, id, true, ConstMarkupHelper::COMMENT_LOGS);
	return true;
}

// Published bounds are ignored here, as false is passed for them.
bool TovakSystemLogHelper::markupParams(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id)
{
	writeList<Web::LgLogParam>(options, response, id, false, ConstMarkupHelper::COMMENT_LOG_PARAMS);
	return true;
}

// Neither buildCondition nor MAX_PAGE applies to definitions: the id goes to writeRows, whose
// result is returned.
bool TovakSystemLogHelper::markupDefs(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id)
{
	std::vector<Web::LgLogDef> rows;
	Database::getAllLogDefs(rows, std::string());
	return TovakSystemSupport::writeRows(options, response, rows, id, std::string());
}

bool TovakSystemLogHelper::markupSystems(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id)
{
	std::vector<Web::LgLogSystem> rows;
	Database::getAllLogSystems(rows, std::string());
	return TovakSystemSupport::writeRows(options, response, rows, id, std::string());
}

} } } // namespace ZT::TovakWeb::BACnetWS
