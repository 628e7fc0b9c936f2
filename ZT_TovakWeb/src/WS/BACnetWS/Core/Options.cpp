//
// Options.cpp
//

#include "WS/BACnetWS/Core/Options.h"

#include "WS/ParseHelper.h"

#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/WebLog.h"

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <vector>


namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// Fills an Options object from the query of a request. The constructor sets the defaults, then
	// parseOptionsFromQuery cuts the query into pieces and passes each key and value to
	// applyOption. That handles "alt" and "compress" itself, as they also set a second field, and
	// looks up other keys in four tables that pair a key with a member pointer. A key found
	// nowhere changes nothing. Two lists of keys record what the number fields alone cannot show.
	const unsigned int DEF_QUERY_OPTION = 3031;
	const char THOUSANDS_SEPARATOR = ',';

	const char* const CONTENT_TYPE_JSON = "application/json";
	const char* const CONTENT_TYPE_XML = "application/xml; charset=utf-8";

	// The member pointer lets one loop write whichever string the row names, so a further text
	// option needs only a row in the table.
	struct TextOption
	{
		const char* key;
		std::string Options::* field;
	};

	const TextOption TEXT_OPTIONS[] = {
		{"select", &Options::select},
		{"filter", &Options::filter},
		{"metadata", &Options::metadata},
		{"published-gt", &Options::publishedGt},
		{"published-ge", &Options::publishedGe},
		{"published-lt", &Options::publishedLt},
		{"published-le", &Options::publishedLe},
		{"locale", &Options::locale},
		{"error-prefix", &Options::errorPrefix},
		{"error-string", &Options::errorString},
	};

	struct NumberOption
	{
		const char* key;
		int Options::* field;
		// Repeats the constructor's default for the field; the two must be changed together, or an
		// unreadable value would no longer act like an absent option.
		int whenUnreadable;
	};

	const NumberOption NUMBER_OPTIONS[] = {
		{"skip", &Options::skip, -1},
		{"max-results", &Options::maxResults, 0},
		{"depth", &Options::depth, -1},
		{"descendant-depth", &Options::descendantDepth, -1},
		{"priority", &Options::priority, 16},
	};

	struct UnsignedOption
	{
		const char* key;
		unsigned int Options::* field;
	};

	const UnsignedOption UNSIGNED_OPTIONS[] = {
		{"sequence-gt", &Options::sequenceGt},
		{"sequence-ge", &Options::sequenceGe},
		{"sequence-lt", &Options::sequenceLt},
		{"sequence-le", &Options::sequenceLe},
	};

	struct FlagOption
	{
		const char* key;
		bool Options::* field;
	};

	const FlagOption FLAG_OPTIONS[] = {
		{"readback", &Options::readback},
		{"reverse", &Options::reverse},
		{"debug", &Options::debug},
		{"html-report", &Options::htmlReport},
	};

	void applyOption(Options& options, const std::string& key, const std::string& value)
	{
		// Any value is stored, but contentType follows only the three known ones: after
		// "alt=json&alt=foo" alt is "foo" and contentType still "application/json".
		if (key == "alt")
		{
			options.alt = value;
			if (value == ConstBACnetBaseTypes::ALT_PLAIN)
				options.contentType = ConstMarkupHelper::CONTENT_TYPE_TEXT_PLAIN;
			else if (value == ConstBACnetBaseTypes::ALT_JSON)
				options.contentType = CONTENT_TYPE_JSON;
			else if (value == ConstBACnetBaseTypes::ALT_XML)
				options.contentType = CONTENT_TYPE_XML;
			return;
		}
		// Another value, "none" included, leaves deflateType as it was, so compress has to be
		// checked before deflateType is used.
		if (key == "compress")
		{
			options.compress = value;
			if (value == "gzip")
				options.deflateType = Poco::DeflatingStreamBuf::STREAM_GZIP;
			else if (value == "zlib")
				options.deflateType = Poco::DeflatingStreamBuf::STREAM_ZLIB;
			return;
		}
		for (const TextOption& option: TEXT_OPTIONS)
		{
			if (key == option.key)
			{
				options.*option.field = value;
				return;
			}
		}
		for (const NumberOption& option: NUMBER_OPTIONS)
		{
			if (key == option.key)
			{
				int number = 0;
				// "max-results=1,000" gives 1000. "skip=abc" gives -1 and puts "skip" in
				// unreadableNumbers, since -1 alone looks like the default.
				if (!Poco::NumberParser::tryParse(value, number, THOUSANDS_SEPARATOR))
				{
					number = option.whenUnreadable;
					options.unreadableNumbers.push_back(key);
				}
				// A depth of 0 asks for no limit, like the default.
				if (option.field == &Options::depth && number == 0)
					number = -1;
				options.*option.field = number;
				return;
			}
		}
		for (const UnsignedOption& option: UNSIGNED_OPTIONS)
		{
			if (key == option.key)
			{
				unsigned int number = 0;
				// 0 is both the default and a valid bound, so the key is noted either way:
				// "sequence-gt=0" goes to givenSequenceBounds, "sequence-gt=x" to
				// unreadableNumbers, and the field is 0 in both cases.
				if (!Poco::NumberParser::tryParseUnsigned(value, number, THOUSANDS_SEPARATOR))
				{
					number = 0;
					options.unreadableNumbers.push_back(key);
				}
				else
					options.givenSequenceBounds.push_back(key);
				options.*option.field = number;
				return;
			}
		}
		for (const FlagOption& option: FLAG_OPTIONS)
		{
			if (key == option.key)
			{
				// The comparison is exact, so "TRUE" or "yes" keeps the current flag; readback,
				// true from the start, is turned off only by "false" or "0".
				if (value == "true" || value == "1")
					options.*option.field = true;
				else if (value == "false" || value == "0")
					options.*option.field = false;
				return;
			}
		}
	}
}


// The content type and stream kind set here match those that applyOption pairs with "xml" and
// "zlib". Texts not listed start empty, and priorityText starts without a value, which differs
// from an empty one.
Options::Options():
	level(0),
	deflateType(Poco::DeflatingStreamBuf::STREAM_ZLIB),
	alt(ConstBACnetBaseTypes::ALT_XML),
	compress("none"),
	contentType(CONTENT_TYPE_XML),
	skip(-1),
	maxResults(0),
	depth(-1),
	descendantDepth(-1),
	sequenceGt(0),
	sequenceGe(0),
	sequenceLt(0),
	sequenceLe(0),
	readback(true),
	errorPrefix("?"),
	priority(16),
	reverse(false),
	debug(false),
	htmlReport(false)
{
}


Options::~Options()
{
}


// Nothing is reset first, so a second call on the same object adds to the key lists and overwrites
// only the options it names.
void Options::parseOptionsFromQuery(const std::string& query)
{
	ParseHelper helper;
	std::vector<std::string> segments = helper.splitString(query, "&", true);
	for (std::vector<std::string>::size_type i = 0; i < segments.size(); ++i)
	{
		if (logAdmits(DEF_QUERY_OPTION))
			writeLog(DEF_QUERY_OPTION, std::to_string(i), segments[i]);
		// "filter=a=b" gives three parts and stores "a"; "select=" gives one part and is ignored.
		std::vector<std::string> parts = helper.splitString(segments[i], "=", true);
		if (parts.size() >= 2)
			applyOption(*this, parts[0], parts[1]);
		// The priority as written, an empty one too: the write it commands judges it.
		const std::string::size_type equals = segments[i].find('=');
		// Reads the segment itself because the split drops empty parts and cuts at a further "=".
		// "priority=" leaves priority alone but sets priorityText to empty; "priority=8=x" gives
		// priority 8 and the text "8=x". The key is trimmed to match as the split keys do.
		if (equals != std::string::npos && Poco::trim(segments[i].substr(0, equals)) == "priority")
			priorityText = segments[i].substr(equals + 1);
	}
}


} } } // namespace ZT::TovakWeb::BACnetWS
