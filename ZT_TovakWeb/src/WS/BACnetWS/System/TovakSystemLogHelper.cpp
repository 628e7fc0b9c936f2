//
// TovakSystemLogHelper.cpp
//

#include "WS/BACnetWS/System/TovakSystemLogHelper.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"

#include "ZT_TovakWeb/Entities/LgLog.h"
#include "Entities/LgLogDef.h"
#include "Entities/LgLogParam.h"
#include "Entities/LgLogSystem.h"
#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/System/TovakSystemNodes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
namespace Web = ZT::TovakWeb::Entity;

const unsigned int TovakSystemLogHelper::MAX_PAGE = 1000;

namespace
{
	using P = Web::PropertyDescriptor;

	void addCondition(Database::LogQuery& query, const std::string& column, const char* sign, const Poco::Dynamic::Var& value)
	{
		if (!query.where.empty())
			query.where += " AND ";
		query.where += column + sign + "?";
		query.values.push_back(value);
	}

	void readRows(std::vector<Web::LgLog>& rows, const Database::LogQuery& query)
	{
		Database::getLogs(rows, query);
	}

	void readRows(std::vector<Web::LgLogParam>& rows, const Database::LogQuery& query)
	{
		Database::getLogParams(rows, query);
	}

	bool shownAlone(const P& property)
	{
		return !property.nested && property.shown != P::SHOWN_NOT;
	}

	template <class Row>
	bool hasProperty(const std::string& name)
	{
		const std::vector<P>& properties = Row::descriptor().properties;
		return std::any_of(properties.begin(), properties.end(),
			[&](const P& property) { return shownAlone(property) && name == property.name; });
	}

	/// The rows in plain text, which carries values only: one "name=value" line per property, rows apart by
	/// an empty line, so that neither the values of a row nor the rows run together.
	template <class Row>
	void writePlainRows(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows)
	{
		Options uncompressed(options);
		uncompressed.compress = "none";
		std::string text;
		for (const Row& row : rows)
		{
			if (!text.empty())
				text += "\n";
			for (const P& property : Row::descriptor().properties)
			{
				if (!shownAlone(property))
					continue;
				std::ostringstream value;
				std::unique_ptr<MarkupFactory> writer(BaseHandlerHelper::getMarkupFactoryPointer(uncompressed, value, false));
				row.markup(*writer, false, true, property.name);
				BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer.release());
				text += std::string(property.name) + "=" + value.str() + "\n";
			}
		}
		DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
			{ writer.markup(MarkupFactory::BASE_STRING, std::string(), text, true, false, BACNET_DT_NULL, true); });
	}

	/// The row of the id (its property when one is named) from rows read for it; false when there is none.
	template <class Row>
	bool writeOne(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows,
		const std::string& property)
	{
		if (rows.size() != 1 || (!property.empty() && !hasProperty<Row>(property)))
			return false;
		if (options.alt == "plain" && property.empty())
		{
			writePlainRows(options, response, rows);
			return true;
		}
		DocumentReply::write(options, response, false,
			[&](MarkupFactory& writer) { rows.front().markup(writer, false, true, property); });
		return true;
	}

	/// Whether the log holds the entry of the number that a path names.
	bool entryExists(const std::string& id)
	{
		Database::LogQuery query;
		if (!TovakSystemLogHelper::buildCondition(Options(), id, false, query, nullptr))
			return false;
		query.limit = 1;
		std::vector<Web::LgLog> rows;
		Database::getLogs(rows, query);
		return !rows.empty();
	}

	template <class Row>
	bool writeList(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property, bool byId, bool withPublished, const char* comment)
	{
		Database::LogQuery query;
		std::string refused;
		if (!TovakSystemLogHelper::buildCondition(options, id, withPublished, query, &refused))
		{
			// Error 3 with the option that did not read, never a list that looks empty.
			const int errorBadParameterSyntax = 3;
			response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(
				Errors::getStatusCodeForErrorNumber(errorBadParameterSyntax)));
			Errors::send(options.errorString.empty()
				? options.errorPrefix + Errors::getTextForErrorNumber(errorBadParameterSyntax) + ". " + refused
				: options.errorString, response);
			return true;
		}
		// One property needs one row: an entry by its number; parameters of an entry are several rows.
		if (!property.empty() && (!byId || id.empty()))
			return false;
		std::vector<Row> rows;
		// A page is cut when more entries follow it than it holds: one entry beyond the page tells.
		bool cut = false;
		if (!query.where.empty())
		{
			const unsigned int page = options.maxResults > 0
				? std::min(static_cast<unsigned int>(options.maxResults), TovakSystemLogHelper::MAX_PAGE)
				: TovakSystemLogHelper::MAX_PAGE;
			query.limit = page + 1;
			readRows(rows, query);
			cut = rows.size() > page;
			if (cut)
				rows.resize(page);
		}
		// An entry, or the parameters of an entry, that the log does not hold is no node.
		if (!id.empty() && rows.empty() && !entryExists(id))
			return false;
		if (!property.empty())
			return writeOne(options, response, rows, property);
		if (options.alt == "plain")
		{
			if (rows.empty())
				return false;
			writePlainRows(options, response, rows);
			return true;
		}
		DocumentReply::write(options, response, false, [&](MarkupFactory& writer)
		{
			const std::string none;
			if (query.where.empty())
				writer.markup(MarkupFactory::BASE_LIST, none, none, false, false, BACNET_DT_NULL, true, comment, 0, none,
					none, none, true);
			else
				writer.markup(MarkupFactory::BASE_LIST, none, none, false, false, BACNET_DT_NULL, true, none, 0, none, none,
					none, cut);
			for (const Row& row : rows)
				row.markup(writer, false, false, none);
			// JSON keys the entries by number and has no attribute for it: a page that was cut says so in a
			// member of its own, after them, and only then.
			if (cut && options.alt == "json" && writer._metadataCategories.empty())
				writer.markup(MarkupFactory::BASE_STRING, "$truncated", "True", true, false, BACNET_DT_NULL);
			writer.closeOpenMarkup();
		});
		return true;
	}

	/// Every row of a collection, or the row of the id, or its property.
	template <class Row>
	bool writeKeyed(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Row>& rows,
		const std::string& id, const std::string& property)
	{
		if (id.empty() || (property.empty() && options.alt != "plain"))
			return TovakSystemSupport::writeRows(options, response, rows, id, property);
		int wanted = 0;
		if (!TovakSystemSupport::parseRowKey(id, wanted))
			return false;
		std::vector<Row> found;
		std::copy_if(rows.begin(), rows.end(), std::back_inserter(found),
			[&](const Row& row) { return Web::requiredColumn<int>(row, 0) == wanted; });
		return writeOne(options, response, found, property);
	}
}

TovakSystemLogHelper::~TovakSystemLogHelper()
{
}

bool TovakSystemLogHelper::buildCondition(const Options& options, const std::string& id, bool withPublished,
	Database::LogQuery& query, std::string* refused)
{
	const auto refuse = [&](const std::string& what)
	{
		if (refused)
			*refused = what;
		return false;
	};
	const std::string& column = Web::Names::ID_LG_LOG;
	if (!id.empty())
	{
		unsigned int number = 0;
		if (!Poco::NumberParser::tryParseUnsigned(id, number, ','))
			return refuse("No entry number: " + id);
		addCondition(query, column, "=", number);
	}
	// A bound that does not read would widen the selection silently.
	for (const std::string& key : options.unreadableNumbers)
	{
		if (key.compare(0, 9, "sequence-") == 0)
			return refuse("No unsigned number: " + key);
	}
	struct Sequence
	{
		const char* key;
		unsigned int bound;
		const char* sign;
	};
	const Sequence sequences[] = {{"sequence-ge", options.sequenceGe, ">="}, {"sequence-gt", options.sequenceGt, ">"},
		{"sequence-le", options.sequenceLe, "<="}, {"sequence-lt", options.sequenceLt, "<"}};
	for (const Sequence& sequence : sequences)
	{
		// A bound given as 0 is a bound (sequence-gt=0 asks for every entry from the first).
		const bool given = std::find(options.givenSequenceBounds.begin(), options.givenSequenceBounds.end(),
			sequence.key) != options.givenSequenceBounds.end();
		if (given || sequence.bound != 0)
			addCondition(query, column, sequence.sign, sequence.bound);
	}
	if (!withPublished)
		return true;
	const bool bySequence = !query.where.empty();
	struct Published
	{
		const char* key;
		const std::string* text;
		const char* sign;
	};
	const Published published[] = {{"published-ge", &options.publishedGe, ">="}, {"published-gt", &options.publishedGt, ">"},
		{"published-le", &options.publishedLe, "<="}, {"published-lt", &options.publishedLt, "<"}};
	for (const Published& bound : published)
	{
		if (bound.text->empty())
			continue;
		bool failed = false;
		const std::string when = tryParseStringToDateTime(*bound.text, failed);
		if (failed)
			return refuse(std::string("No date and time: ") + bound.key);
		addCondition(query, Web::Names::TS, bound.sign, when);
		query.byTime = !bySequence;
	}
	return true;
}

std::string TovakSystemLogHelper::tryParseStringToDateTime(const std::string& text, bool& failed)
{
	// Date, "T", time to the second, then optionally "Z" or the zone's offset from UTC.
	static const std::regex FORM("([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})T([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})"
		"(Z|([+-])([0-9]{2}):?([0-9]{2}))?");
	failed = true;
	std::smatch match;
	if (!std::regex_match(text, match, FORM))
		return std::string();
	int numbers[6] = {};
	for (int i = 0; i < 6; ++i)
		numbers[i] = std::stoi(match[static_cast<std::size_t>(i) + 1].str());
	if (!Poco::DateTime::isValid(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]))
		return std::string();
	Poco::DateTime when(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
	if (match[8].matched)
	{
		const int hours = std::stoi(match[9].str());
		const int minutes = std::stoi(match[10].str());
		if (hours > 23 || minutes > 59)
			return std::string();
		const Poco::Timespan offset(0, hours, minutes, 0, 0);
		// The local time less its offset is UTC.
		if (match[8].str() == "+")
			when -= offset;
		else
			when += offset;
	}
	failed = false;
	return Poco::DateTimeFormatter::format(when, "%Y-%m-%d %H:%M:%S");
}

bool TovakSystemLogHelper::markupRoot(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	const TovakSystemLogs node;
	DocumentReply::write(options, response, false,
		[&](MarkupFactory& writer) { node.markup(writer, false, true, std::string()); });
	return true;
}

bool TovakSystemLogHelper::markupLogs(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return writeList<Web::LgLog>(options, response, id, property, true, true, ConstMarkupHelper::COMMENT_LOGS);
}

bool TovakSystemLogHelper::markupParams(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	return writeList<Web::LgLogParam>(options, response, id, property, false, false, ConstMarkupHelper::COMMENT_LOG_PARAMS);
}

bool TovakSystemLogHelper::markupDefs(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Web::LgLogDef> rows;
	Database::getAllLogDefs(rows, std::string());
	return writeKeyed(options, response, rows, id, property);
}

bool TovakSystemLogHelper::markupSystems(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& id, const std::string& property)
{
	std::vector<Web::LgLogSystem> rows;
	Database::getAllLogSystems(rows, std::string());
	return writeKeyed(options, response, rows, id, property);
}

} } } // namespace ZT::TovakWeb::BACnetWS
