// The web service's shared helpers: the response writer that a request's options choose, the metadata option,
// the escaping of texts for JSON (judged by python3's JSON parser) and XML, and the LoRaWAN server's session with
// its count of readers' requests.

#include "TestSupport.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Session.h>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/InflatingStream.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::TovakWeb::BACnetWS::Options;
using ZT::TovakWeb::BACnetWS::pDBLoRaWANServer;

namespace {

// Parses a query text the way a URL would carry it, so each case names its options as text, such
// as alt=json&compress=gzip.
Options optionsOf(const std::string& query)
{
	Options options;
	options.parseOptionsFromQuery(query);
	return options;
}

/// What the writer of the options makes of one closed Real element at the top.
std::string written(const Options& options)
{
	// The stream has to outlive the writer, which writes into it until it is flushed and deleted.
	std::ostringstream out;
	MarkupFactory* writer = BaseHandlerHelper::getMarkupFactoryPointer(options, out, false);
	writer->markup(MarkupFactory::BASE_REAL, "present-value", "21.5", true, false, BACNET_DT_NULL, true);
	// Flushing comes before the text is taken, since a compressing stream holds back data until
	// its end. The call also ends the life of the writer, so the pointer must not be used after
	// it.
	BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer);
	return out.str();
}

// Undoes the compression. The type must match the one the writer used, because gzip and zlib put
// different headers and checksums around the same deflate data.
std::string inflated(const std::string& compressed, Poco::InflatingStreamBuf::StreamType type)
{
	std::istringstream in(compressed);
	Poco::InflatingInputStream inflater(in, type);
	std::string text;
	Poco::StreamCopier::copyToString(inflater, text);
	return text;
}

/// What python3's JSON parser reads from the text as the content of a JSON string; "(invalid)" when it refuses it.
std::string readByPython(const std::string& content)
{
	ZT::Test::TempDir dir;
	// The content goes between the quotes untouched, so a bare quote, a lone backslash or a raw
	// control character in it makes the document invalid.
	const std::string input = dir.write("string.json", "\"" + content + "\"");
	const std::string command = "python3 -c 'import json, sys; sys.stdout.write(json.load(open(sys.argv[1])))' " + input
		+ " 2>/dev/null";
	FILE* pipe = ::popen(command.c_str(), "r");
	std::string out;
	char buffer[256];
	// Reading by byte count and not by line keeps NUL characters, which one of the escaping cases
	// expects back.
	for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
		out.append(buffer, n);
	// python3 ends with a non-zero status when the parser throws, and its error text goes to
	// /dev/null; the status alone tells a refused text from an empty one.
	return ::pclose(pipe) == 0 ? out : "(invalid)";
}

} // namespace

TEST(ResponseWriter, TheOptionsChooseRepresentationAndCompression)
{
	const std::string xml = "<?xml version=\"1.0\"?><Real name=\"present-value\" value=\"21.5\" xmlns=\"http://bacnet.org/CSML/1.2\"/>";
	EXPECT_EQ(written(optionsOf("alt=xml")), xml);
	EXPECT_EQ(written(optionsOf("alt=other")), xml) << "any other text is XML";
	EXPECT_EQ(written(optionsOf("alt=json")), "{\"$value\":\"21.5\"}");
	EXPECT_EQ(written(optionsOf("alt=json&metadata=cat-types")), "{\"$base\":\"Real\",\"$value\":\"21.5\"}");
	EXPECT_EQ(written(optionsOf("alt=plain")), "21.5");
	EXPECT_EQ(written(optionsOf("alt=json&compress=none")), "{\"$value\":\"21.5\"}");
	// An unknown compression name gives the same uncompressed text as none.
	EXPECT_EQ(written(optionsOf("alt=json&compress=brotli")), "{\"$value\":\"21.5\"}");
	// The compressed octets are not compared directly; only the text that comes out of them
	// counts.
	EXPECT_EQ(inflated(written(optionsOf("alt=json&compress=gzip")), Poco::InflatingStreamBuf::STREAM_GZIP),
		"{\"$value\":\"21.5\"}");
	EXPECT_EQ(inflated(written(optionsOf("alt=xml&compress=zlib")), Poco::InflatingStreamBuf::STREAM_ZLIB), xml);
}

TEST(ResponseWriter, TheMetadataOptionNamesCategoriesInItsOrder)
{
	using Categories = std::vector<MarkupFactory::MetadataCategory>;
	// Blanks around a name are trimmed, and empty or unknown entries are skipped without ending
	// the list. A repeated name is kept twice, so the result is a sequence in the order of the
	// text and not a set.
	EXPECT_EQ(BaseHandlerHelper::getMetadata(" cat-types ,cat-ui,, cat-nothing,cat-types"),
		(Categories{MarkupFactory::CAT_TYPES, MarkupFactory::CAT_UI, MarkupFactory::CAT_TYPES}));
	// The category for all does not absorb the ones named after it.
	EXPECT_EQ(BaseHandlerHelper::getMetadata("cat-all,cat-value"), (Categories{MarkupFactory::CAT_ALL, MarkupFactory::CAT_VALUE}));
	EXPECT_TRUE(BaseHandlerHelper::getMetadata("").empty());
}

TEST(Escaping, JsonTextsStayValidAndComeBackUnchanged)
{
	struct Case
	{
		const char* name;
		std::string text;
		std::string returned;
		// The argument is changed as well, but differently from the returned text: only its
		// backslashes are doubled. For a\"b the return value is a\\\"b and the argument becomes
		// a\\"b; line breaks and control characters stay raw in it. A caller must therefore use
		// the return value as JSON content.
		std::string argumentAfter;
	};
	// The text with a NUL is built with its length of 17, since a plain C string would end after
	// the 12 characters before the NUL.
	const std::vector<Case> cases = {
		{"quote and backslash", "a\\\"b", "a\\\\\\\"b", "a\\\\\"b"},
		{"plain text", "Room 1", "Room 1", "Room 1"},
		{"line breaks and a tab", "one\r\ntwo\tthree", "one\\r\\ntwo\\tthree", "one\r\ntwo\tthree"},
		{"backspace and form feed", "\b\f", "\\b\\f", "\b\f"},
		{"other control characters", std::string("bell \x07, nul \0 end", 17), "bell \\u0007, nul \\u0000 end",
			std::string("bell \x07, nul \0 end", 17)},
		{"escape character", "\x1b[0m", "\\u001b[0m", "\x1b[0m"},
		{"text beyond ASCII", "21 \xc2\xb0""C", "21 \xc2\xb0""C", "21 \xc2\xb0""C"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string argument = c.text;
		const std::string escaped = BaseHandlerHelper::encodeEscapingJSON(argument);
		EXPECT_EQ(escaped, c.returned);
		EXPECT_EQ(argument, c.argumentAfter);
		// An independent parser judges the escaped text first, so an error made alike in encoding
		// and decoding cannot cancel itself out.
		EXPECT_EQ(readByPython(escaped), c.text);
		// Decoding changes its argument too, so it works on a copy.
		std::string back = escaped;
		EXPECT_EQ(BaseHandlerHelper::decodeEscapingJSON(back), c.text);
	}
}

TEST(Escaping, JsonDecodingReadsEachEscapeOnce)
{
	std::string text = "a\\\\\\\"b";
	EXPECT_EQ(BaseHandlerHelper::decodeEscapingJSON(text), "a\\\"b");
	EXPECT_EQ(text, "a\\\\\"b") << "the argument keeps only the quotes unescaped";
	// The text is two backslashes and an n. The pair is used up as one escaped backslash, which
	// leaves the n a plain letter; replacing each kind of escape in a separate pass could join the
	// second backslash to the n.
	std::string escapedBackslashThenN = "\\\\n";
	EXPECT_EQ(BaseHandlerHelper::decodeEscapingJSON(escapedBackslashThenN), "\\n") << "a backslash and an n, no line feed";
	std::string unknown = "\\x \\u12 end\\";
	EXPECT_EQ(BaseHandlerHelper::decodeEscapingJSON(unknown), "\\x \\u12 end\\");
	// The code point 00B0 comes out as its two UTF-8 octets, C2 and B0.
	std::string unicode = "\\u00b0";
	EXPECT_EQ(BaseHandlerHelper::decodeEscapingJSON(unicode), "\xc2\xb0");
}

// The ampersand counts as escaped first and read last. So &lt; in a text becomes &amp;lt;, and
// decoding that gives &lt; again and not a bare less-than sign. Apostrophes stay as they are.
// Unlike the JSON encoder, both directions leave the argument equal to the returned text.
TEST(Escaping, XmlEntitiesAreMadeAndReadInTheirOrder)
{
	std::string text = "<a href=\"x\">&lt;</a> it's";
	EXPECT_EQ(BaseHandlerHelper::encodeEscapingXML(text), "&lt;a href=&quot;x&quot;&gt;&amp;lt;&lt;/a&gt; it's");
	EXPECT_EQ(text, "&lt;a href=&quot;x&quot;&gt;&amp;lt;&lt;/a&gt; it's");
	std::string escaped = "&amp;lt; &quot;&gt;";
	EXPECT_EQ(BaseHandlerHelper::decodeEscapingXML(escaped), "&lt; \">");
	EXPECT_EQ(escaped, "&lt; \">");
}

// The session, the request count and the saving flag are static state that outlives a test, so the
// fixture resets them on both sides of each test and points the environment at a directory of its
// own.
class LoRaWANSession: public ::testing::Test
{
protected:
	void SetUp() override
	{
		_previous = Poco::Environment::get("LORAWAN_SERVER_DB", "");
		// The variable holds a directory including its closing slash; database() names the file
		// expected there.
		Poco::Environment::set("LORAWAN_SERVER_DB", dir.path() + "/");
		BaseHandlerHelper::requestsToOpenLoRaWANDatabase = 0;
		BaseHandlerHelper::isSavingLoRaWANServerEntities = false;
		pDBLoRaWANServer.reset();
	}

	void TearDown() override
	{
		// The session is let go before the environment changes back and before the directory
		// member is destroyed.
		pDBLoRaWANServer.reset();
		BaseHandlerHelper::requestsToOpenLoRaWANDatabase = 0;
		BaseHandlerHelper::isSavingLoRaWANServerEntities = false;
		Poco::Environment::set("LORAWAN_SERVER_DB", _previous);
	}

	std::string database() const
	{
		return dir.path() + "/tovak-lorawan-server.db";
	}

	// Puts a real SQLite file with one empty table in place; tests that skip this call check the
	// missing file.
	void createDatabase() const
	{
		ZT::Test::exec(*ZT::Test::openSession(database()), "CREATE TABLE gateway (id INTEGER)");
	}

	ZT::Test::TempDir dir;

private:
	std::string _previous;
};

// SQLite by default creates a file that is not there, so opening has to be refused before it gets
// that far. A request that could not open the database is not counted either, and so owes no
// release.
TEST_F(LoRaWANSession, AMissingDatabaseIsNeitherOpenedNorCreated)
{
	EXPECT_FALSE(BaseHandlerHelper::openLoRaWANDatabase());
	EXPECT_FALSE(Poco::File(database()).exists());
	EXPECT_FALSE(BaseHandlerHelper::requestLoRaWANDatabase());
	EXPECT_EQ(BaseHandlerHelper::requestsToOpenLoRaWANDatabase, 0);
}

TEST_F(LoRaWANSession, ItOpensOnceAndStaysOpenDuringASave)
{
	createDatabase();
	ASSERT_TRUE(BaseHandlerHelper::openLoRaWANDatabase());
	const auto first = pDBLoRaWANServer.get();
	ASSERT_TRUE(BaseHandlerHelper::openLoRaWANDatabase());
	EXPECT_EQ(pDBLoRaWANServer.get(), first) << "not opened again";

	// While the flag is set, closing is refused with false and the session stays usable; once it
	// is cleared, the same call succeeds.
	BaseHandlerHelper::isSavingLoRaWANServerEntities = true;
	EXPECT_FALSE(BaseHandlerHelper::closeLoRaWANDatabase());
	EXPECT_TRUE(pDBLoRaWANServer.isOpen());
	BaseHandlerHelper::isSavingLoRaWANServerEntities = false;
	EXPECT_TRUE(BaseHandlerHelper::closeLoRaWANDatabase());
	EXPECT_FALSE(pDBLoRaWANServer.isOpen());
	EXPECT_TRUE(BaseHandlerHelper::closeLoRaWANDatabase()) << "closing a closed session";
}

TEST_F(LoRaWANSession, AStatementInFlightFinishesOnTheSessionItHolds)
{
	createDatabase();
	ASSERT_TRUE(BaseHandlerHelper::openLoRaWANDatabase());
	// This copy shares ownership of the session. Closing only drops the global reference, so the
	// SELECT below still runs on an open connection.
	const auto held = pDBLoRaWANServer.get();
	ASSERT_TRUE(BaseHandlerHelper::closeLoRaWANDatabase());
	// Starts at -1, so that the 0 of the empty table proves the query ran.
	int rows = -1;
	*held << "SELECT COUNT(*) FROM gateway", Poco::Data::Keywords::into(rows), Poco::Data::Keywords::now;
	EXPECT_EQ(rows, 0);
	EXPECT_FALSE(pDBLoRaWANServer.isOpen()) << "new users find it closed";
}

TEST_F(LoRaWANSession, TheRequestCountNeverDropsBelowZero)
{
	createDatabase();
	BaseHandlerHelper::releaseLoRaWANDatabase();
	EXPECT_EQ(BaseHandlerHelper::requestsToOpenLoRaWANDatabase, 0) << "a release without a request";
	ASSERT_TRUE(BaseHandlerHelper::requestLoRaWANDatabase());
	ASSERT_TRUE(BaseHandlerHelper::requestLoRaWANDatabase());
	EXPECT_EQ(BaseHandlerHelper::requestsToOpenLoRaWANDatabase, 2);
	// The count goes from 2 to 1 here and the session stays; the next release brings it to 0 and
	// closes the session. A further release leaves it at 0, since a negative count would swallow a
	// later request.
	BaseHandlerHelper::releaseLoRaWANDatabase();
	EXPECT_TRUE(pDBLoRaWANServer.isOpen()) << "another request holds it";
	BaseHandlerHelper::releaseLoRaWANDatabase();
	EXPECT_FALSE(pDBLoRaWANServer.isOpen());
	BaseHandlerHelper::releaseLoRaWANDatabase();
	EXPECT_EQ(BaseHandlerHelper::requestsToOpenLoRaWANDatabase, 0);
}
