// The query options of a REST request: defaults, what each key stores, and the log entry of every piece.

#include "WS/BACnetWS/Core/Options.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ZT::Test::LogCapture;
using ZT::TovakWeb::BACnetWS::Options;

namespace {

// Compares field by field, so a difference in a field missing from this list goes unnoticed. A
// field added to Options has to be added here too, or the tests below won't see a query change it
// by mistake.
bool sameOptions(const Options& a, const Options& b)
{
	return a.deflateType == b.deflateType && a.alt == b.alt && a.compress == b.compress
		&& a.contentType == b.contentType && a.skip == b.skip && a.maxResults == b.maxResults && a.select == b.select
		&& a.filter == b.filter && a.depth == b.depth && a.descendantDepth == b.descendantDepth
		&& a.metadata == b.metadata && a.publishedGt == b.publishedGt && a.publishedGe == b.publishedGe
		&& a.publishedLt == b.publishedLt && a.publishedLe == b.publishedLe && a.sequenceGt == b.sequenceGt
		&& a.sequenceGe == b.sequenceGe && a.sequenceLt == b.sequenceLt && a.sequenceLe == b.sequenceLe
		&& a.locale == b.locale && a.readback == b.readback && a.errorPrefix == b.errorPrefix
		&& a.errorString == b.errorString && a.priority == b.priority && a.reverse == b.reverse && a.debug == b.debug
		&& a.htmlReport == b.htmlReport;
}

} // namespace

// Pins the defaults one by one, then shows that queries without a usable key and value leave them
// alone. The later tests build their expected records on these defaults.
TEST(Options, DefaultsAreThoseOfAnEmptyQuery)
{
	Options options;
	EXPECT_EQ(options.alt, "xml");
	EXPECT_EQ(options.contentType, "application/xml; charset=utf-8");
	EXPECT_EQ(options.compress, "none");
	EXPECT_EQ(options.skip, -1);
	EXPECT_EQ(options.maxResults, 0);
	// Here -1 is the resting value. The key depth can't store 0, as "depth=0" also ends at -1,
	// while "descendant-depth=0" is kept as 0.
	EXPECT_EQ(options.depth, -1);
	EXPECT_EQ(options.descendantDepth, -1);
	EXPECT_EQ(options.priority, 16);
	EXPECT_TRUE(options.readback);
	EXPECT_FALSE(options.reverse);
	EXPECT_FALSE(options.debug);
	EXPECT_FALSE(options.htmlReport);
	EXPECT_EQ(options.errorPrefix, "?");
	EXPECT_EQ(options.errorString, "");
	EXPECT_EQ(options.sequenceGe, 0u);

	// These pieces change nothing for different reasons: no piece at all, a key without a value, a
	// value without a key, an unknown key, or a known key in other letter case. An empty value
	// does not clear a default either, so "error-prefix=" keeps "?".
	for (const char* query: {"", "&&", " & ", "alt", "alt=", "=json", "error-prefix=", "unknown=1", "ALT=json",
		"Depth=3", "alt =", "= "})
	{
		SCOPED_TRACE(query);
		Options parsed;
		parsed.parseOptionsFromQuery(query);
		EXPECT_TRUE(sameOptions(parsed, Options()));
	}
}

TEST(Options, EachKeyStoresItsValue)
{
	// A number that can't be read puts its field back to the default and drops an earlier good
	// value: "skip=3&skip=x" ends at -1. Commas between thousands are accepted, so "1,000" gives
	// 1000. 4294967295 is the largest 32-bit unsigned value and is kept; one more gives 0. Text
	// keys differ: "alt=media" leaves the content type of the earlier "alt=json", and
	// "compress=br" the earlier gzip stream type.
	const struct
	{
		const char* query;
		// Changes a default record into the expected one, so a row names just the fields that
		// differ and still checks that the others stayed as they were.
		std::function<void(Options&)> expected;
	} cases[] = {
		{"alt=json", [](Options& o) { o.alt = "json"; o.contentType = "application/json"; }},
		{"alt=plain", [](Options& o) { o.alt = "plain"; o.contentType = "text/plain"; }},
		{"alt=json&alt=xml", [](Options& o) { o.contentType = "application/xml; charset=utf-8"; }},
		{"alt=json&alt=media", [](Options& o) { o.alt = "media"; o.contentType = "application/json"; }},
		{"compress=gzip", [](Options& o) { o.compress = "gzip"; o.deflateType = Poco::DeflatingStreamBuf::STREAM_GZIP; }},
		{"compress=gzip&compress=zlib", [](Options& o) { o.compress = "zlib"; }},
		{"compress=gzip&compress=br", [](Options& o) { o.compress = "br"; o.deflateType = Poco::DeflatingStreamBuf::STREAM_GZIP; }},
		{"skip=10", [](Options& o) { o.skip = 10; }},
		{"skip=3&skip=x", [](Options& o) { o.skip = -1; }},
		{"max-results=1,000", [](Options& o) { o.maxResults = 1000; }},
		{"max-results=7&max-results=x", [](Options& o) { o.maxResults = 0; }},
		{"max-results=99999999999", [](Options& o) { o.maxResults = 0; }},
		{"depth=3", [](Options& o) { o.depth = 3; }},
		{"depth=0", [](Options& o) { o.depth = -1; }},
		{"depth=abc", [](Options& o) { o.depth = -1; }},
		{"descendant-depth=0", [](Options& o) { o.descendantDepth = 0; }},
		{"descendant-depth=3&descendant-depth=deep", [](Options& o) { o.descendantDepth = -1; }},
		{"priority=8", [](Options& o) { o.priority = 8; }},
		{"priority=high", [](Options& o) { o.priority = 16; }},
		{"priority=-3", [](Options& o) { o.priority = -3; }},
		{"sequence-gt=5&sequence-ge=1,024&sequence-lt=4294967295&sequence-le=9",
			[](Options& o) { o.sequenceGt = 5; o.sequenceGe = 1024; o.sequenceLt = 4294967295u; o.sequenceLe = 9; }},
		{"sequence-ge=7&sequence-ge=-1", [](Options& o) { o.sequenceGe = 0; }},
		{"sequence-le=4294967296", [](Options& o) { o.sequenceLe = 0; }},
		{"select=name&filter=name gt 5&metadata=cat-all&locale=de-CH",
			[](Options& o) { o.select = "name"; o.filter = "name gt 5"; o.metadata = "cat-all"; o.locale = "de-CH"; }},
		{"published-gt=a&published-ge=b&published-lt=c&published-le=2020-01-01T00:00:00",
			[](Options& o) { o.publishedGt = "a"; o.publishedGe = "b"; o.publishedLt = "c"; o.publishedLe = "2020-01-01T00:00:00"; }},
		{"filter=a=b", [](Options& o) { o.filter = "a"; }},
		{"filter=a&b=c", [](Options& o) { o.filter = "a"; }},
		{" alt = json & skip = 2 ", [](Options& o) { o.alt = "json"; o.contentType = "application/json"; o.skip = 2; }},
		{"error-prefix=E&error-string=gone", [](Options& o) { o.errorPrefix = "E"; o.errorString = "gone"; }},
		{"readback=yes", [](Options&) {}},
		{"readback=0", [](Options& o) { o.readback = false; }},
		{"readback=false&readback=TRUE", [](Options& o) { o.readback = false; }},
		{"reverse=true&debug=1&html-report=1", [](Options& o) { o.reverse = true; o.debug = true; o.htmlReport = true; }},
		{"debug=1&debug=false", [](Options&) {}},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.query);
		Options parsed;
		parsed.parseOptionsFromQuery(c.query);
		Options expected;
		c.expected(expected);
		EXPECT_TRUE(sameOptions(parsed, expected));
	}
}

// A second query adds to the first: only the keys it names change, and parsing does not reset the
// record beforehand.
TEST(Options, ApplyOnTopOfEarlierValuesAndCopy)
{
	Options options;
	options.parseOptionsFromQuery("alt=json&skip=4");
	options.parseOptionsFromQuery("max-results=2");
	EXPECT_EQ(options.alt, "json");
	EXPECT_EQ(options.skip, 4);
	EXPECT_EQ(options.maxResults, 2);

	// The copy takes over the parsed values and is then independent, so the later "alt=xml" must
	// not reach the original.
	Options copy(options);
	copy.parseOptionsFromQuery("alt=xml");
	EXPECT_EQ(copy.maxResults, 2);
	EXPECT_EQ(copy.alt, "xml");
	EXPECT_EQ(options.alt, "json");
}

TEST(Options, EveryPieceIsLoggedWithItsNumber)
{
	// Set up before the parsing, so that the entries written by both calls are in it.
	LogCapture log;
	Options options;
	// Empty pieces get no number: after "alt=json" as 0, the gap in "&&" is skipped and "skip=10"
	// is 1. Blanks around a piece are trimmed, and an unknown key is logged as well. The last
	// piece is logged in full as "filter=a=b", although just "a" is stored from it.
	options.parseOptionsFromQuery("alt=json&&skip=10& unknown &filter=a=b");
	// An empty query has no pieces, so it must add nothing to the four entries expected below.
	options.parseOptionsFromQuery("");
	EXPECT_EQ(log.entries(), (std::vector<LogCapture::Entry>{
		{3031, {"0", "alt=json"}},
		{3031, {"1", "skip=10"}},
		{3031, {"2", "unknown"}},
		{3031, {"3", "filter=a=b"}}}));
	// Checks the finished text of the first entry as well, with the number and the piece filled
	// into the message in that order.
	EXPECT_EQ(log.lines().front(), "DEBUG MSG WS_QUERY_OPTION(3031): Web query option 0: alt=json");
}
