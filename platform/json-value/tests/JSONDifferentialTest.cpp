// Our parser against Poco::JSON on the same documents: the hand-written corpus of edge cases in corpus/
// (y_ must parse, n_ must be refused), generated documents, and what Poco::JSON's own writer produces.

#include "PocoJsonComparison.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <Poco/Path.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;
using ZT::Test::differenceFromPoco;

namespace {

// One corpus file: its bytes as read, with the expected verdict taken from the first letter of its
// name.
struct Document
{
	std::string name;
	std::string text;
	bool valid;
};

std::vector<Document> corpus()
{
	std::vector<Document> documents;
	// A default-constructed DirectoryIterator marks the end of the directory.
	for (Poco::DirectoryIterator it(std::string(ZT_JSON_CORPUS_DIR)), end; it != end; ++it)
	{
		const std::string name = it.name();
		// Files without a verdict prefix are passed over, so other files can lie in the same
		// directory. A bare "y_" is too short as well.
		if (name.size() < 3 || (name.compare(0, 2, "y_") != 0 && name.compare(0, 2, "n_") != 0))
			continue;
		// Binary mode hands line ends and malformed octets to the parsers exactly as stored.
		Poco::FileInputStream in(it->path(), std::ios::binary);
		std::string text;
		Poco::StreamCopier::copyToString(in, text);
		documents.push_back({name, text, name[0] == 'y'});
	}
	// Directory order depends on the file system; sorting by name keeps the order of the reports
	// stable.
	std::sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) { return a.name < b.name; });
	return documents;
}

JSValue::Ptr parseOurs(const std::string& text)
{
	std::istringstream in(text);
	JSONParser parser(in);
	return parser.parse();
}

Poco::Dynamic::Var parsePoco(const std::string& text)
{
	Poco::JSON::Parser parser;
	// Both parsers get the same nesting limit, so a deep document cannot get two verdicts merely
	// because the limits differ.
	parser.setDepth(JSONParser::MAX_DEPTH);
	return parser.parse(text);
}

// Where Poco::JSON 1.11 departs from RFC 8259 on a corpus document, and we do not.
const std::map<std::string, std::string> POCO_DEPARTS = {
	{"y_scalar_false.json", "a root that is no object or array"},
	{"y_scalar_null.json", "a root that is no object or array"},
	{"y_scalar_number.json", "a root that is no object or array"},
	{"y_scalar_string.json", "a root that is no object or array"},
	{"y_scalar_true.json", "a root that is no object or array"},
	{"y_number_big_integer.json", "an integer beyond 64 bits (we keep its literal)"},
	{"y_number_huge_exponent.json", "a number beyond the range of a double (we keep its literal)"},
};

/// Writes random JSON text: objects and arrays with numbers in every syntactic form, strings with every escape,
/// surrogate pairs and raw UTF-8, literals, and random white space. The root is an object or an array.
class DocumentGenerator
{
public:
	// A fixed seed repeats the same documents on every run with the same standard library, so a
	// failure can be reproduced.
	explicit DocumentGenerator(unsigned seed): _random(seed)
	{
	}

	std::string document()
	{
		std::string text;
		// Scalar roots are left out because Poco::JSON refuses them, as POCO_DEPARTS lists.
		if (pick(2) == 0)
			object(text, 1);
		else
			array(text, 1);
		return text;
	}

private:
	// Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
	unsigned pick(unsigned n)
	{
		return std::uniform_int_distribution<unsigned>(0, n - 1)(_random);
	}

	void space(std::string& text)
	{
		static const char* const SPACES[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
		text += SPACES[pick(7)];
	}

	void value(std::string& text, unsigned depth)
	{
		// Kinds 6 and 7 open a container and are drawn only below depth 6. A value at depth 5 can
		// still open a container at depth 6, whose own values are then scalars, so the recursion
		// ends.
		unsigned kind = pick(depth < 6 ? 8 : 6);
		switch (kind)
		{
		case 0: text += "null"; break;
		case 1: text += pick(2) ? "true" : "false"; break;
		case 2: case 3: number(text); break;
		case 4: case 5: string(text); break;
		case 6: object(text, depth + 1); break;
		default: array(text, depth + 1); break;
		}
	}

	void digits(std::string& text, unsigned count)
	{
		for (unsigned i = 0; i < count; ++i)
			text += static_cast<char>('0' + pick(10));
	}

	void number(std::string& text)
	{
		if (pick(3) == 0)
			text += '-';
		// JSON allows no digit after a leading zero, so zero stands alone. Other integer parts
		// have 1 to 15 digits and so stay below 2^53, where differenceFromPoco still compares
		// integers exactly.
		if (pick(4) == 0)
		{
			text += '0';
		}
		else
		{
			text += static_cast<char>('1' + pick(9));
			digits(text, pick(15));
		}
		if (pick(2))
		{
			// A decimal point needs at least one digit after it, hence 1 + pick(12).
			text += '.';
			digits(text, 1 + pick(12));
		}
		if (pick(3) == 0)
		{
			text += pick(2) ? 'e' : 'E';
			static const char* const SIGNS[] = {"", "+", "-"};
			text += SIGNS[pick(3)];
			// At most two exponent digits keep every number within the range of a double, beyond
			// which Poco::JSON departs from us.
			digits(text, 1 + pick(2));
		}
	}

	void string(std::string& text)
	{
		// Each piece is complete in itself, surrogate pairs included, so pieces joined in any
		// order still form a valid string.
		static const char* const PIECES[] = {
			"a", "Z", " ", "/", "\\/", "\\\"", "\\\\", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u0041", "\\u00e9",
			"\\u20AC", "\\u0001", "\\uFFFD", "\\uD834\\uDD1E", "\\ud83d\\ude00", "\xc3\xa9", "\xe2\x82\xac",
			"\xf0\x9d\x84\x9e", "\x7f", "$value", "-", ","};
		text += '"';
		for (unsigned i = pick(10); i > 0; --i)
			text += PIECES[pick(sizeof(PIECES) / sizeof(PIECES[0]))];
		text += '"';
	}

	void object(std::string& text, unsigned depth)
	{
		text += '{';
		space(text);
		// The member count is drawn once, in the initializer; drawn in the condition, it would
		// change at every step.
		for (unsigned i = 0, members = pick(6); i < members; ++i)
		{
			if (i > 0)
			{
				text += ',';
				space(text);
			}
			// With up to five members and only four numbers, names often repeat, which tests that
			// both parsers settle a repeated name alike.
			if (pick(3) == 0)
				text += "\"" + std::to_string(1 + pick(4)) + "\""; // numbered members, repeats included
			else
				string(text);
			space(text);
			text += ':';
			space(text);
			value(text, depth);
			space(text);
		}
		text += '}';
	}

	void array(std::string& text, unsigned depth)
	{
		text += '[';
		space(text);
		for (unsigned i = 0, elements = pick(6); i < elements; ++i)
		{
			if (i > 0)
			{
				text += ',';
				space(text);
			}
			value(text, depth);
			space(text);
		}
		text += ']';
	}

	// Every pick advances this state, so adding or reordering a pick changes all the text
	// generated after it.
	std::mt19937 _random;
};

} // namespace

TEST(JSONDifferential, OurParserFollowsTheCorpusVerdicts)
{
	std::vector<Document> documents = corpus();
	// Without this stop an empty corpus would pass, as the loop would check nothing.
	ASSERT_GT(documents.size(), 0u) << "no documents in " << ZT_JSON_CORPUS_DIR;
	for (const Document& document: documents)
	{
		SCOPED_TRACE(document.name);
		if (document.valid)
		{
			EXPECT_NO_THROW(parseOurs(document.text));
		}
		else
		{
			// Only a SyntaxException counts as a refusal; any other exception fails the test.
			EXPECT_THROW(parseOurs(document.text), Poco::SyntaxException);
		}
	}
}

TEST(JSONDifferential, PocoJsonReadsTheCorpusAlikeWhereItFollowsTheRfc)
{
	for (const Document& document: corpus())
	{
		SCOPED_TRACE(document.name);
		bool pocoAccepts = true;
		Poco::Dynamic::Var theirs;
		try
		{
			theirs = parsePoco(document.text);
		}
		catch (const Poco::Exception&)
		{
			pocoAccepts = false;
		}
		// A listed document turns the expected verdict around: y_scalar_true.json is valid, so
		// Poco::JSON is expected to refuse it.
		bool departs = POCO_DEPARTS.count(document.name) > 0;
		// The list of departures stays honest: a listed document really is read otherwise by Poco::JSON.
		EXPECT_EQ(pocoAccepts, departs ? !document.valid : document.valid);
		// Trees are compared only where both parsers should have one; parseOurs would throw on an
		// n_ document.
		if (pocoAccepts && document.valid)
		{
			EXPECT_EQ(differenceFromPoco(parseOurs(document.text), theirs), "");
		}
	}
}

TEST(JSONDifferential, GeneratedDocumentsGiveTheSameTrees)
{
	DocumentGenerator generator(20261217);
	for (int i = 0; i < 2000; ++i)
	{
		const std::string text = generator.document();
		// The trace prints the generated text with a failure, which is the only record of the
		// document.
		SCOPED_TRACE(text);
		JSValue::Ptr pOurs;
		Poco::Dynamic::Var theirs;
		ASSERT_NO_THROW(pOurs = parseOurs(text));
		ASSERT_NO_THROW(theirs = parsePoco(text));
		ASSERT_EQ(differenceFromPoco(pOurs, theirs), "");
	}
}

TEST(JSONDifferential, ReadsWhatPocoJsonWrites)
{
	DocumentGenerator generator(4242);
	for (int i = 0; i < 500; ++i)
	{
		// Poco's tree is the reference here. Its text differs from the generated one, as repeated
		// names are already merged and numbers are written anew from machine values.
		Poco::Dynamic::Var theirs = parsePoco(generator.document());
		// Indent 0 gives compact text, 2 gives text spread over indented lines.
		for (unsigned indent: {0u, 2u})
		{
			std::ostringstream written;
			Poco::JSON::Stringifier::stringify(theirs, written, indent);
			SCOPED_TRACE(written.str());
			JSValue::Ptr pOurs;
			ASSERT_NO_THROW(pOurs = parseOurs(written.str()));
			ASSERT_EQ(differenceFromPoco(pOurs, theirs), "");
		}
	}
}
