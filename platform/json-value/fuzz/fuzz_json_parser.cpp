// libFuzzer target for the JSON parser. Besides the sanitizers' findings (the depth limit keeps deep documents
// from exhausting the stack) it checks that a refusal is always Poco::SyntaxException, and compares the tree
// with Poco::JSON's on every document that both accept.

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include "../tests/support/PocoJsonComparison.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace {

bool hasEscapedNul(const std::string& text)
{
	for (std::size_t at = text.find("\\u0000"); at != std::string::npos; at = text.find("\\u0000", at + 1))
	{
		std::size_t backslashes = 0;
		while (at > backslashes && text[at - 1 - backslashes] == '\\')
			++backslashes;
		if (backslashes % 2 == 0)
			return true;
	}
	return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	JSValue::Ptr pOurs;
	try
	{
		std::istringstream in(text);
		JSONParser parser(in);
		pOurs = parser.parse();
	}
	catch (const Poco::SyntaxException&)
	{
		return 0;
	}
	if (pOurs.isNull())
	{
		std::fprintf(stderr, "broken promise: a parse gives a tree or throws\n");
		std::abort();
	}

	// Poco::JSON cuts a member name at an escaped NUL (\u0000) and keeps what follows nowhere, while we keep the
	// whole name: such documents are checked only for refusals and for what the sanitizers find.
	if (hasEscapedNul(text))
		return 0;

	Poco::Dynamic::Var theirs;
	try
	{
		Poco::JSON::Parser parser;
		parser.setDepth(JSONParser::MAX_DEPTH);
		theirs = parser.parse(text);
	}
	catch (const Poco::Exception&)
	{
		return 0; // Poco::JSON refuses some valid documents: scalar roots, numbers beyond its machine numbers
	}
	const std::string difference = ZT::Test::differenceFromPoco(pOurs, theirs);
	if (!difference.empty())
	{
		std::fprintf(stderr, "trees differ from Poco::JSON's: %s\n", difference.c_str());
		std::abort();
	}
	return 0;
}
