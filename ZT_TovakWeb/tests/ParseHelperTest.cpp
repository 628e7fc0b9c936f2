// The parse helper: values of PUT bodies, text splitting, the line files of the Linux side, and the REST form
// of BACnet names.

#include "WS/BACnetWS/Core/DataTypeConverter.h"
#include "WS/ParseHelper.h"

#include "support/LogCapture.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Test::LogCapture;
using ZT::Test::TempDir;
using ZT::TovakWeb::BACnetWS::DataTypeConverter;
using ZT::TovakWeb::ParseHelper;

// The expected results are written as Tokens{...}. With two or more elements they stand in
// parentheses inside EXPECT_EQ, because the preprocessor would otherwise take the commas between
// braces as separators of macro arguments.
typedef std::vector<std::string> Tokens;

namespace {

// Reads in binary mode, so that line ends are compared byte for byte as saveToFile wrote them. A
// missing file ends in an exception from the stream's constructor and so fails the calling test.
std::string readFile(const std::string& path)
{
	Poco::FileInputStream in(path, std::ios::binary);
	std::string text;
	Poco::StreamCopier::copyToString(in, text);
	return text;
}

/// An XML document that declares entities which expand to about 3 GB: a parser that expands them
/// runs out of time or memory long before it is done.
std::string billionLaughs()
{
	// Each level refers ten times to the level below it, so lol1 is 10 copies of "lol", lol2 is
	// 100, and lol9 is 10^9 copies of 3 bytes. The document itself stays below 1 KB, so a limit on
	// the body's size would not stop it.
	std::string text = "<?xml version=\"1.0\"?><!DOCTYPE PUT [<!ENTITY lol0 \"lol\">";
	for (int level = 1; level <= 9; ++level)
	{
		text += "<!ENTITY lol" + std::to_string(level) + " \"";
		for (int i = 0; i < 10; ++i)
			text += "&lol" + std::to_string(level - 1) + ";";
		text += "\">";
	}
	// The reference stands both in the attribute and in the element's text, so a parser that
	// expands either of them runs into the full size.
	text += "]><Real value=\"&lol9;\">&lol9;</Real>";
	return text;
}

} // namespace

TEST(ParseHelper, TakesTheValueOfAPutBody)
{
	// In plain form any text but the empty one is a value, blanks and line ends included. JSON
	// takes the top-level "$value" as it is spelled (1E+3 stays 1E+3), the last one if it is
	// doubled, and an empty string counts as a value. Null, objects, arrays and text with a NUL
	// character are refused. XML takes the first "value" attribute in document order, with exact
	// case, and not an element's text.
	const struct
	{
		const char* form;
		std::string body;
		bool ok;
		std::string value;
	} cases[] = {
		{"plain", "21.5", true, "21.5"},
		{"plain", " ", true, " "},
		{"plain", "line 1\r\nline 2\n", true, "line 1\r\nline 2\n"},
		{"plain", "", false, ""},
		{"json", "{\"$value\": 21.5}", true, "21.5"},
		{"json", "{\"$base\": \"Real\", \"$value\": \"21.50\"}", true, "21.50"},
		{"json", "{\"$value\": 1E+3}", true, "1E+3"},
		{"json", "{\"$value\": \"\\u00e9t\\u00e9\"}", true, "\xc3\xa9t\xc3\xa9"},
		{"json", "{\"$value\": \"\"}", true, ""},
		{"json", "{\"$value\": 1, \"$value\": 2}", true, "2"},
		{"json", "{\"$value\": true}", true, "true"},
		{"json", "{\"$value\": null}", false, ""},
		{"json", "{\"$value\": {\"$value\": 21.5}}", false, ""},
		{"json", "{\"$value\": {}}", false, ""},
		{"json", "{\"$value\": [21.5]}", false, ""},
		{"json", "{\"$value\": \"21.5\\u0000; DROP\"}", false, ""},
		{"json", "{\"$value\": \"\\u0000\"}", false, ""},
		{"json", "{\"$base\": \"Real\"}", false, ""},
		{"json", "{\"value\": 21.5}", false, ""},
		{"json", "[{\"$value\": 21.5}]", false, ""},
		{"json", "\"21.5\"", false, ""},
		{"json", "null", false, ""},
		{"json", "{\"$value\": 21.5", false, ""},
		{"json", "{\"$value\": 21.5,}", false, ""},
		{"json", "", false, ""},
		{"xml", "<Real value=\"21.5\"/>", true, "21.5"},
		{"xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Real xmlns=\"http://example.invalid/csml\" name=\"x\" value=\"21.5\"/>",
			true, "21.5"},
		{"xml", "<Object name=\"x\"><Real name=\"present-value\" value=\"-4\"/><Real value=\"5\"/></Object>", true, "-4"},
		{"xml", "<Object><Enumerated value=\"active\"><Real value=\"1\"/></Enumerated></Object>", true, "active"},
		{"xml", "<Real value=\"a &amp; b &#x20AC;\"/>", true, "a & b \xe2\x82\xac"},
		{"xml", "<Real>21.5</Real>", false, ""},
		{"xml", "<Real Value=\"21.5\"/>", false, ""},
		{"xml", "<Real value=\"21.5\">", false, ""},
		{"xml", "{\"$value\": 21.5}", false, ""},
		{"xml", "", false, ""},
	};
	LogCapture log;
	// One helper serves the whole table, so anything it kept from one body would show up in the
	// results of the next.
	ParseHelper helper;
	int refused = 0;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(std::string(c.form) + ": " + c.body);
		// The preset text tells a value that was set to empty from one that was left alone:
		// {"$value": ""} must return true and clear it, while a refused body must leave
		// "untouched" standing.
		std::string value = "untouched";
		// A form other than "plain" and "json" goes to processXML, so a misspelled form in the
		// table would be tested as XML.
		bool ok = std::string(c.form) == "plain" ? helper.processPlain(c.body, value)
			: std::string(c.form) == "json" ? helper.processJSON(c.body, value)
			: helper.processXML(c.body, value);
		EXPECT_EQ(ok, c.ok);
		EXPECT_EQ(value, c.ok ? c.value : "untouched");
		refused += c.ok ? 0 : 1;
	}
	std::vector<LogCapture::Entry> entries = log.entries();
	// One log entry is due for each refused body, and none for an accepted one. The table as it
	// stands has 20 refused bodies: 1 plain, 14 JSON and 5 XML.
	ASSERT_EQ(entries.size(), static_cast<std::size_t>(refused));
	for (const LogCapture::Entry& entry: entries)
	{
		EXPECT_EQ(entry.definition, 3042);
		// An ASSERT, because the next two checks index the parameters and would read past the end
		// of a shorter list.
		ASSERT_EQ(entry.params.size(), 2u);
		EXPECT_EQ(entry.params[0], "WS/ParseHelper");
		// The second parameter has to read as a number above 0. Text that does not start with a
		// number makes std::stoi throw, which fails the test as well.
		EXPECT_GT(std::stoi(entry.params[1]), 0);
	}
}

TEST(ParseHelper, RefusesXmlWithADocumentTypeBeforeExpandingAnEntity)
{
	ParseHelper helper;
	// The bodies cover nested entities, a parameter entity that declares another one, an external
	// entity naming a local file, and one small harmless entity. The last would expand to a valid
	// 21.5, so its refusal shows that the declaration itself counts, not the size or the source of
	// the expansion.
	const std::string bodies[] = {
		billionLaughs(),
		"<!DOCTYPE r [<!ENTITY % pe \"<!ENTITY v '21.5'>\"> %pe;]><Real value=\"&v;\"/>",
		"<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><Real value=\"&ext;\"/>",
		"<!DOCTYPE r [<!ENTITY v \"21.5\">]><Real value=\"&v;\"/>",
	};
	for (const std::string& body: bodies)
	{
		std::string value = "untouched";
		EXPECT_FALSE(helper.processXML(body, value));
		EXPECT_EQ(value, "untouched");
	}
	// Any document type is refused: behind an external one an undefined entity would read as nothing.
	for (const char* body: {"<!DOCTYPE Real><Real value=\"21.5\"/>",
		"<!DOCTYPE Real SYSTEM \"file:///nonexistent/csml.dtd\"><Real value=\"21.5\"/>",
		"<!DOCTYPE Real SYSTEM \"csml.dtd\"><Real value=\"&undefined;\"/>"})
	{
		std::string value = "untouched";
		EXPECT_FALSE(helper.processXML(body, value)) << body;
		EXPECT_EQ(value, "untouched");
	}
	std::string value;
	// Without a document type the body is still refused, since a reference to an undeclared entity
	// is not well-formed XML.
	EXPECT_FALSE(helper.processXML("<Real value=\"&undefined;\"/>", value));
}

TEST(ParseHelper, SplitsAtAnyOfTheDelimiters)
{
	// With the flag set, pieces are trimmed first and then dropped if empty: " a , " is cut into "
	// a " and " ", which leaves just "a". Without it, blanks and empty pieces stay, so "," gives
	// two empty tokens. Empty text gives no token in either mode, and an empty delimiter set
	// leaves the text in one piece.
	const struct
	{
		const char* text;
		// A set of single characters, not one string: "=;" cuts " a = b ;c" at the equals sign and
		// again at the semicolon. splitStringWithDelimitor is the counterpart that takes the
		// string as a whole.
		const char* delimiters;
		bool ignoreEmptyAndTrim;
		Tokens tokens;
	} cases[] = {
		{"a,,b", ",", true, {"a", "b"}},
		{"a,,b", ",", false, {"a", "", "b"}},
		{"a,", ",", false, {"a", ""}},
		{",", ",", false, {"", ""}},
		{" , ", ",", false, {" ", " "}},
		{" a , ", ",", true, {"a"}},
		{" a = b ;c", "=;", true, {"a", "b", "c"}},
		{" a = b ;c", "=;", false, {" a ", " b ", "c"}},
		{"iface eth0\tinet  static", " \t", true, {"iface", "eth0", "inet", "static"}},
		{" \t\r\n\v\f x \t\r\n\v\f", ",", true, {"x"}},
		{"", ",", true, {}},
		{"", ",", false, {}},
		{",", ",", true, {}},
		{"abc", "", true, {"abc"}},
		{"alt=json&skip=10", "&", true, {"alt=json", "skip=10"}},
	};
	ParseHelper helper;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(std::string(c.text) + " at " + c.delimiters);
		EXPECT_EQ(helper.splitString(c.text, c.delimiters, c.ignoreEmptyAndTrim), c.tokens);
	}
}

TEST(ParseHelper, CutsIntoPiecesOfALength)
{
	ParseHelper helper;
	const std::string key(130, 'k');
	// An integer as second argument picks the overload that cuts by length: 130 characters give 64
	// + 64 + 2, the rest forming a shorter last piece.
	EXPECT_EQ(helper.splitString(key, 64), (Tokens{std::string(64, 'k'), std::string(64, 'k'), "kk"}));
	// An exact multiple must not leave an empty piece at the end: 128 is 64 + 64 and nothing more.
	EXPECT_EQ(helper.splitString(std::string(128, 'k'), 64), (Tokens{std::string(64, 'k'), std::string(64, 'k')}));
	EXPECT_EQ(helper.splitString("abc", 5), Tokens{"abc"});
	EXPECT_EQ(helper.splitString("", 64), Tokens{});
	EXPECT_EQ(helper.splitString("abc", 1), (Tokens{"a", "b", "c"}));
	// A length of 0 or less gives no step by which to move through the text, so the text comes
	// back whole instead of being cut.
	EXPECT_EQ(helper.splitString("abc", 0), Tokens{"abc"});
	EXPECT_EQ(helper.splitString("abc", -64), Tokens{"abc"});
}

TEST(ParseHelper, CutsAtAWholeDelimiter)
{
	// The delimiter matches as a whole, blanks included, so "a gtb" is not cut at " gt ". Empty
	// pieces at the start, at the end and between two adjoining delimiters are dropped, which
	// leaves nothing at all of "aaa" cut at "a". An empty delimiter returns the text whole.
	const struct
	{
		const char* text;
		const char* delimiter;
		Tokens pieces;
	} cases[] = {
		{"name gt 5", " gt ", {"name", "5"}},
		{" gt name gt 5 gt ", " gt ", {"name", "5"}},
		{"a gt  gt b", " gt ", {"a", "b"}},
		{"a gtb", " gt ", {"a gtb"}},
		{"aaa", "a", {}},
		{"a--b--", "--", {"a", "b"}},
		{"", " gt ", {}},
		{"abc", "", {"abc"}},
	};
	ParseHelper helper;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(std::string(c.text) + " at '" + c.delimiter + "'");
		EXPECT_EQ(helper.splitStringWithDelimitor(c.text, c.delimiter), c.pieces);
	}
}

TEST(ParseHelper, ReadsALineFileLineByLine)
{
	// The result has one entry per line, and a line without tokens keeps its place as an empty
	// entry. Text after the last newline counts as a line even if it is empty: "\n" gives two
	// entries and "" gives one. The "\r" of a Windows line end is trimmed away with the blanks,
	// and "b = 2 = 3" gives three tokens, as the line is cut at each "=".
	const struct
	{
		const char* content;
		const char* delimiters;
		ParseHelper::Lines lines;
	} cases[] = {
		{"auto lo\niface lo inet loopback\n", " ", {{"auto", "lo"}, {"iface", "lo", "inet", "loopback"}, {}}},
		{"auto lo\niface lo inet loopback", " ", {{"auto", "lo"}, {"iface", "lo", "inet", "loopback"}}},
		{"", " ", {{}}},
		{"\n", " ", {{}, {}}},
		{"a=1\n\n  \n==\nb = 2 = 3\n", "=", {{"a", "1"}, {}, {}, {}, {"b", "2", "3"}, {}}},
		{"NTPSERVERS=\"0.pool 1.pool\"\r\n", "=", {{"NTPSERVERS", "\"0.pool 1.pool\""}, {}}},
	};
	TempDir dir;
	ParseHelper helper;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.content);
		// Each case overwrites the same file, and write() hands back the path that parseFile then
		// reads.
		EXPECT_EQ(helper.parseFile(dir.write("file.conf", c.content), c.delimiters), c.lines);
	}
}

TEST(ParseHelper, WritesALineFileBack)
{
	TempDir dir;
	ParseHelper helper;
	// The file has to be there first, even if empty: saveToFile throws for a path that does not
	// exist.
	const std::string path = dir.write("udhcpd.conf", "");
	helper.saveToFile({{"a", "b"}, {}}, path, "=");
	// Each entry becomes one line that ends in a newline, so the empty second entry adds a bare
	// "\n".
	EXPECT_EQ(readFile(path), "a=b\n\n");

	// Read and written back unchanged: runs of delimiters collapse, the trailing empty entry adds a line.
	dir.write("interfaces", "auto  lo\n\niface lo\tinet loopback\n");
	const std::string interfaces = dir.file("interfaces");
	// The inner parseFile has returned its lines before saveToFile begins, so reading from and
	// writing to the same path loses nothing.
	helper.saveToFile(helper.parseFile(interfaces, " \t"), interfaces, " ");
	EXPECT_EQ(readFile(interfaces), "auto lo\n\niface lo inet loopback\n\n");

	// The file is truncated, not appended to.
	helper.saveToFile({{"x"}}, path, "=");
	EXPECT_EQ(readFile(path), "x\n");
}

TEST(ParseHelper, AFileWithoutWritePermissionGetsItsOwnersBack)
{
	TempDir dir;
	ParseHelper helper;
	const std::string path = dir.write("ntpdate", "old\n");
	Poco::File(path).setWriteable(false);
	// Without its write permission the file could not be opened for writing by an ordinary user,
	// so saveToFile has to restore the owner's permission before it writes.
	helper.saveToFile({{"NTPSERVERS", "\"pool\""}}, path, "=");
	EXPECT_EQ(readFile(path), "NTPSERVERS=\"pool\"\n");
}

TEST(ParseHelper, ReportsFilesItCannotUse)
{
	TempDir dir;
	const std::string missing = dir.file("missing.conf");
	const std::string directory = dir.path();
	// A file whose write permission cannot be given, also not by root: the kernel keeps the modes of a
	// process's own entries in the proc file system.
	const std::string unchangeable = "/proc/self/status";

	LogCapture log;
	ParseHelper helper;
	// An empty result means that the file could not be read. A readable file with no content gives
	// one empty line instead, so the two can be told apart.
	EXPECT_TRUE(helper.parseFile(missing, " ").empty());
	EXPECT_TRUE(helper.parseFile(directory, " ").empty());
	// A missing file to write to is reported by exception and not created, while one whose
	// permission cannot be changed is logged and the call returns normally.
	EXPECT_THROW(helper.saveToFile({{"a"}}, missing, " "), Poco::FileNotFoundException);
	EXPECT_FALSE(Poco::File(missing).exists());
	helper.saveToFile({{"a"}}, unchangeable, " ");
	EXPECT_FALSE(Poco::File(unchangeable).canWrite());

	std::vector<LogCapture::Entry> entries = log.entries();
	// Four calls give three entries: the two failed reads and the unchangeable file. The call that
	// throws logs nothing.
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].definition, 3036);
	EXPECT_EQ(entries[1].definition, 3035);
	EXPECT_EQ(entries[2].definition, 3037);
	// In the order of the calls that logged. The last path has 17 characters, so substr(0, 20)
	// compares it whole.
	const std::string paths[] = {missing, directory, unchangeable};
	for (int i = 0; i < 3; ++i)
	{
		ASSERT_EQ(entries[i].params.size(), 3u);
		// The log system keeps the first 50 characters of a parameter.
		EXPECT_EQ(entries[i].params[0].substr(0, 20), paths[i].substr(0, 20));
		EXPECT_EQ(entries[i].params[1], "WS/ParseHelper");
	}
}

TEST(ParseHelper, FindsFilesThroughAnEnvironmentVariable)
{
	TempDir dir;
	ParseHelper helper;
	dir.write("zt_ntp.conf", "server pool\n");
	// The variable is set for the whole process and stays set after the test, so its name should
	// be one that other tests do not rely on.
	Poco::Environment::set("ZT_TEST_SCRIPTS", dir.path() + "/");
	helper.saveToFile({{"server", "other"}}, "ZT_TEST_SCRIPTS", "zt_ntp.conf", " ");
	EXPECT_EQ(helper.parseFile("ZT_TEST_SCRIPTS", "zt_ntp.conf", " "), (ParseHelper::Lines{{"server", "other"}, {}}));

	// An unset variable throws from the reading side too, unlike a missing file, for which
	// parseFile returns an empty list.
	EXPECT_THROW(helper.parseFile("ZT_TEST_UNSET_VARIABLE", "zt_ntp.conf", " "), Poco::NotFoundException);
	EXPECT_THROW(helper.saveToFile({}, "ZT_TEST_UNSET_VARIABLE", "zt_ntp.conf", " "), Poco::NotFoundException);
}

// Names are put in lower case and their blanks become hyphens. A name already in that form comes
// back unchanged, so converting twice does no harm.
TEST(DataTypeConverter, GivesTheRestFormOfBACnetNames)
{
	EXPECT_EQ(DataTypeConverter::getConvertedObjectName("Analog Input"), "analog-input");
	EXPECT_EQ(DataTypeConverter::getConvertedObjectName("analog-value"), "analog-value");
	EXPECT_EQ(DataTypeConverter::getConvertedPropertyName("Present Value"), "present-value");
	EXPECT_EQ(DataTypeConverter::getConvertedPropertyName("Log Device Object Property"), "log-device-object-property");
}
