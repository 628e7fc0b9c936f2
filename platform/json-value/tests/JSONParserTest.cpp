// The value tree as request readers use it: text forms, member look-ups, and what a document must not do.

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace {

// Callers read the tree after the stream and the parser are gone, so the tree must not depend on
// either.
JSValue::Ptr parse(const std::string& text)
{
	std::istringstream in(text);
	JSONParser parser(in);
	return parser.parse();
}

// Returns the parser's message, or "parsed" for an accepted document. That word contains none of
// the expected messages, so a wrongly accepted document fails its check. Exceptions of other types
// pass through and fail the test.
std::string refusal(const std::string& text)
{
	try
	{
		parse(text);
	}
	catch (const Poco::SyntaxException& e)
	{
		return e.message();
	}
	return "parsed";
}

// depth counts repetitions of open, not brackets: nested("[", "1", "]", 2) gives [[1]], while an
// open text with two brackets nests twice as deep.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth)
{
	std::string text;
	for (int i = 0; i < depth; ++i)
		text += open;
	text += inner;
	for (int i = 0; i < depth; ++i)
		text += close;
	return text;
}

} // namespace

TEST(JSONParser, ScalarsGiveTheirTextForm)
{
	// Numbers are expected back as written, with no rounding or normalizing: 0.10 keeps its last
	// zero and 1e400 need not fit a double. The expected text is a std::string with an explicit
	// length where it holds a NUL.
	const struct
	{
		const char* document;
		JSValue::Type type;
		std::string text;
	} cases[] = {
		{"21.5", JSValue::JS_NUMBER, "21.5"},
		{"-0", JSValue::JS_NUMBER, "-0"},
		{"1E+3", JSValue::JS_NUMBER, "1E+3"},
		{"0.10", JSValue::JS_NUMBER, "0.10"},
		{"123456789012345678901234567890", JSValue::JS_NUMBER, "123456789012345678901234567890"},
		{"1e400", JSValue::JS_NUMBER, "1e400"},
		{"\"3,000\"", JSValue::JS_STRING, "3,000"},
		{"\"\"", JSValue::JS_STRING, ""},
		{"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", JSValue::JS_STRING, "\"\\/\b\f\n\r\t"},
		{"\"\\u00e9\\u20AC\"", JSValue::JS_STRING, "\xc3\xa9\xe2\x82\xac"},
		{"\"\\uD834\\uDD1E\"", JSValue::JS_STRING, "\xf0\x9d\x84\x9e"},
		{"\"\\ud83d\\ude00\"", JSValue::JS_STRING, "\xf0\x9f\x98\x80"},
		{"\"a\\u0000b\"", JSValue::JS_STRING, std::string("a\0b", 3)},
		{"\"\xc3\xa9\xf4\x8f\xbf\xbf\x7f\"", JSValue::JS_STRING, "\xc3\xa9\xf4\x8f\xbf\xbf\x7f"},
		{"true", JSValue::JS_BOOLEAN, "true"},
		{"false", JSValue::JS_BOOLEAN, "false"},
		{"null", JSValue::JS_NULL, ""},
		{" \t\r\n 7 \n", JSValue::JS_NUMBER, "7"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.document);
		JSValue::Ptr pValue = parse(c.document);
		// Stops before a null pointer would be dereferenced below.
		ASSERT_FALSE(pValue.isNull());
		EXPECT_EQ(pValue->type(), c.type);
		EXPECT_EQ(pValue->getText(), c.text);
		EXPECT_TRUE(pValue->isScalar());
		// The arrow asks the JSON value, the dot above asks the pointer. A JSON null is a value
		// that exists, so its pointer is not null.
		EXPECT_EQ(pValue->isNull(), c.type == JSValue::JS_NULL);
		// Scalars answer container questions with "nothing there" instead of throwing.
		EXPECT_EQ(pValue->size(), 0u);
		EXPECT_FALSE(pValue->has(""));
	}
}

TEST(JSONParser, AnObjectAnswersByMemberName)
{
	JSValue::Ptr pRoot = parse(
		"{\"object-identifier\": -1, \"name\": \"Boiler\", \"enabled\": true, \"comment\": null,"
		" \"objects\": {\"1\": {\"instance-nr\": \"3,000\"}, \"2\": {\"value\": {\"$value\": 21.5}}}}");
	ASSERT_TRUE(pRoot->isObject());
	EXPECT_FALSE(pRoot->isScalar());
	// The null member counts, and the nested "objects" counts as one.
	EXPECT_EQ(pRoot->size(), 5u);
	// A container has an empty text, just as null and "" have, so only the type tells them apart.
	EXPECT_EQ(pRoot->getText(), "");
	EXPECT_EQ(pRoot->get("object-identifier")->getText(), "-1");
	EXPECT_EQ((*pRoot)["name"]->getText(), "Boiler");
	EXPECT_EQ(pRoot->get("enabled")->getText(), "true");
	// A member written as null yields a value and is reported by has(), unlike a missing member,
	// which yields a null pointer.
	EXPECT_TRUE(pRoot->get("comment")->isNull());
	EXPECT_TRUE(pRoot->has("comment"));

	const JSValue::Ptr& pObjects = pRoot->get("objects");
	EXPECT_EQ(pObjects->size(), 2u);
	EXPECT_EQ(pObjects->get("1")->get("instance-nr")->getText(), "3,000");
	EXPECT_EQ(pObjects->get("2")->get("value")->get("$value")->getText(), "21.5");

	// A missing member is a null pointer; a reader that takes it untested meets Poco's null-pointer error.
	EXPECT_FALSE(pRoot->has("Name"));
	// Member names are case-sensitive: "name" exists, "Name" does not.
	EXPECT_TRUE(pRoot->get("Name").isNull());
	EXPECT_TRUE((*pRoot)["missing"].isNull());
	EXPECT_THROW(pRoot->get("missing")->getText(), Poco::NullPointerException);
	// An object does not answer by index, even though it has members.
	EXPECT_TRUE(pRoot->element(0).isNull());
}

TEST(JSONParser, ARepeatedMemberNameKeepsTheLastValue)
{
	JSValue::Ptr pRoot = parse("{\"a\": 1, \"b\": 2, \"a\": 3, \"c\": {}, \"a\": \"last\"}");
	// Five members are written but three remain, as "a" occurs three times. Its last value is a
	// string, so the type is replaced along with the text.
	EXPECT_EQ(pRoot->size(), 3u);
	EXPECT_EQ(pRoot->get("a")->getText(), "last");
	EXPECT_EQ(pRoot->get("b")->getText(), "2");
	EXPECT_TRUE(pRoot->get("c")->isObject());
}

TEST(JSONParser, MemberNamesAreMatchedExactlyAfterTheirEscapes)
{
	JSValue::Ptr pRoot = parse("{\"\": 0, \"a\\\"b\": 1, \"\\u0024value\": 2, \"\xd0\xba\": 3}");
	EXPECT_EQ(pRoot->get("")->getText(), "0");
	EXPECT_EQ(pRoot->get("a\"b")->getText(), "1");
	EXPECT_EQ(pRoot->get("$value")->getText(), "2");
	EXPECT_EQ(pRoot->get("\xd0\xba")->getText(), "3");
}

TEST(JSONParser, AnEscapedNulStaysInsideAMemberName)
{
	// Names that differ only after a NUL are two members, each found by its whole name.
	JSValue::Ptr pRoot = parse("{\"a\\u0000b\": 1, \"a\\u0000c\": 2, \"a\": 3}");
	EXPECT_EQ(pRoot->size(), 3u);
	// The length 3 matters: built from the literal alone, the string would end at the NUL and find
	// member "a", whose value is 3.
	EXPECT_EQ(pRoot->get(std::string("a\0b", 3))->getText(), "1");
	EXPECT_EQ(pRoot->get(std::string("a\0c", 3))->getText(), "2");
	EXPECT_EQ(pRoot->get("a")->getText(), "3");
}

TEST(JSONParser, AnArrayAnswersByIndex)
{
	JSValue::Ptr pRoot = parse("[null, true, 0, \"x\", {}, []]");
	ASSERT_TRUE(pRoot->isArray());
	EXPECT_EQ(pRoot->size(), 6u);
	// Element 0 is a JSON null behind a valid pointer; element 6, one past the last index, is a
	// null pointer.
	EXPECT_TRUE(pRoot->element(0)->isNull());
	EXPECT_EQ(pRoot->element(1)->getText(), "true");
	EXPECT_EQ(pRoot->element(3)->getText(), "x");
	EXPECT_TRUE(pRoot->element(4)->isObject());
	EXPECT_EQ(pRoot->element(4)->size(), 0u);
	EXPECT_TRUE(pRoot->element(5)->isArray());
	EXPECT_TRUE(pRoot->element(6).isNull());
	// An array has no member names, so "0" is not taken as an index.
	EXPECT_FALSE(pRoot->has("0"));
	EXPECT_TRUE(pRoot->get("0").isNull());
}

TEST(JSONParser, RefusesWhatIsNoJsonAndSaysWhere)
{
	// The malformed UTF-8 cases differ in kind: C0 AF is an overlong form, ED A0 80 encodes a
	// surrogate, F4 90 80 80 lies above U+10FFFF, and E2 82 lacks its last octet. A byte order
	// mark is refused like any other text that starts no value.
	const struct
	{
		const char* document;
		// A part of the message to look for. Lines and columns count from 1: in the second case
		// two spaces, "a", the colon and a space fill columns 1 to 7, so the bad literal starts at
		// column 8.
		const char* because;
	} cases[] = {
		{"", "unexpected end of the document, a value expected at line 1, column 1"},
		{"{\n  \"a\": tru\n}", "a value expected at line 2, column 8"},
		{"[1,\n2,]", "a value expected at line 2, column 3"},
		{"{\"a\" 1}", "':' expected after a member name at line 1, column 6"},
		{"{'a': 1}", "a member name expected at line 1, column 2"},
		{"[01]", "',' or ']' expected at line 1, column 3"},
		{"[1.]", "a digit expected after the decimal point"},
		{"[1e+]", "a digit expected in the exponent"},
		{"[-]", "a digit expected in a number"},
		{"{} {}", "unexpected text after the document at line 1, column 4"},
		{"\"a\tb\"", "control character inside a string"},
		{"\"\\x\"", "unknown escape in a string"},
		{"\"\\u12G4\"", "four hexadecimal digits expected after \\u"},
		{"\"\\uD800\"", "high surrogate escape without a low surrogate after it"},
		{"\"\\uD800\\u0041\"", "high surrogate escape without a low surrogate after it"},
		{"\"\\uDC00\"", "low surrogate escape without a high surrogate before it"},
		{"\"\xc0\xaf\"", "invalid UTF-8 in a string"},
		{"\"\xed\xa0\x80\"", "invalid UTF-8 in a string"},
		{"\"\xf4\x90\x80\x80\"", "invalid UTF-8 in a string"},
		{"\"\xe2\x82\"", "invalid UTF-8 in a string"},
		{"\"abc", "unexpected end of the document inside a string"},
		{"\xef\xbb\xbf{}", "a value expected at line 1, column 1"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.document);
		// The whole message is printed on failure, since the table holds only a part of it.
		EXPECT_NE(refusal(c.document).find(c.because), std::string::npos) << refusal(c.document);
	}
}

TEST(JSONParser, NestingIsLimitedSoThatNoDocumentExhaustsTheStack)
{
	const int limit = static_cast<int>(JSONParser::MAX_DEPTH);
	// Exactly MAX_DEPTH levels are still accepted; the limit is the last good depth.
	EXPECT_EQ(parse(nested("[", "1", "]", limit))->size(), 1u);
	EXPECT_TRUE(parse(nested("{\"a\":", "1", "}", limit))->isObject());
	// Each repetition opens an array and an object, hence half the limit. This shows that both
	// kinds count towards one depth.
	EXPECT_TRUE(parse(nested("[{\"a\":", "1", "}]", limit / 2))->isArray());

	const char* tooDeep = "arrays and objects nested too deep";
	EXPECT_NE(refusal(nested("[", "1", "]", limit + 1)).find(tooDeep), std::string::npos);
	EXPECT_NE(refusal(nested("{\"a\":", "1", "}", limit + 1)).find(tooDeep), std::string::npos);
	// One repetition more exceeds the limit whether MAX_DEPTH is even or odd.
	EXPECT_NE(refusal(nested("[{\"a\":", "1", "}]", limit / 2 + 1)).find(tooDeep), std::string::npos);
	// None of these brackets is closed, so the depth must be refused on the way in, before the end
	// of the text is noticed.
	EXPECT_NE(refusal(std::string(1000000, '[')).find(tooDeep), std::string::npos);
}

TEST(JSONParser, ReadsTheWholeStream)
{
	// Longer than one read of the stream, with the one value that matters at its very end.
	std::string text = "{\"pad\": \"" + std::string(100000, 'x') + "\", \"$value\": \"21.5\"}";
	JSValue::Ptr pRoot = parse(text);
	// The exact length shows that no octet is lost or doubled where one read of the stream meets
	// the next.
	EXPECT_EQ(pRoot->get("pad")->getText().size(), 100000u);
	EXPECT_EQ(pRoot->get("$value")->getText(), "21.5");

	// A complete value does not end the work: parse() goes on to what follows and refuses it, so
	// one stream cannot carry several documents.
	std::istringstream in("[1] x");
	JSONParser parser(in);
	EXPECT_THROW(parser.parse(), Poco::SyntaxException);
}

TEST(JSONParser, ManyMembersAreFoundByName)
{
	std::string text = "{";
	// Members are written from m999 down to m0 and looked up upwards. Neither is the sorted order
	// of the names, where "m10" comes before "m2", so a look-up cannot rely on the order of the
	// document. The last round closes the object instead of adding a comma.
	for (int i = 999; i >= 0; --i)
		text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
	JSValue::Ptr pRoot = parse(text);
	ASSERT_EQ(pRoot->size(), 1000u);
	for (int i = 0; i < 1000; ++i)
		ASSERT_EQ(pRoot->get("m" + std::to_string(i))->getText(), std::to_string(i));
}
