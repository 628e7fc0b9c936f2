// libFuzzer target for the parse helper: the body readers (plain, JSON, XML) and the text splitters. The first
// byte picks what is fuzzed, the rest is the input. Besides the sanitizers' findings it checks that no reader
// throws and the splitters keep their promises.

#include "WS/ParseHelper.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::check;
using ZT::TovakWeb::ParseHelper;

namespace {

bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void fuzzJSON(const ParseHelper& helper, const std::string& body)
{
	std::string value;
	if (!helper.processJSON(body, value))
		return;
	std::istringstream in(body);
	Poco::RemotingNG::JSONRPC::JSONParser parser(in);
	const Poco::RemotingNG::JSONRPC::JSValue::Ptr pValue = parser.parse()->get("$value");
	check(pValue->getText() == value, "the value is the text of \"$value\"");
	check(pValue->isScalar() && !pValue->isNull() && value.find('\0') == std::string::npos,
		"only a scalar other than null and without NUL is a value");
}

void fuzzSplitting(const ParseHelper& helper, const std::string& input)
{
	// The first byte is a length, the next two a delimiter set, the rest the text.
	if (input.size() < 3)
		return;
	const int length = static_cast<unsigned char>(input[0]) % 70;
	const std::string delimiters = input.substr(1, 2);
	const std::string text = input.substr(3);

	std::string joined;
	for (const std::string& piece: helper.splitString(text, length))
	{
		check(length < 1 || piece.size() <= static_cast<std::size_t>(length), "pieces are at most length long");
		joined += piece;
	}
	check(joined == text, "the pieces make up the text");

	for (const std::string& token: helper.splitString(text, delimiters, true))
	{
		check(!token.empty(), "no empty token");
		check(!isSpace(token.front()) && !isSpace(token.back()), "tokens are trimmed");
		check(token.find_first_of(delimiters) == std::string::npos, "no delimiter inside a token");
	}
	std::size_t kept = 0;
	for (const std::string& token: helper.splitString(text, delimiters, false))
		kept += token.size();
	check(kept <= text.size(), "untrimmed tokens take from the text only");

	for (const std::string& piece: helper.splitStringWithDelimitor(text, delimiters))
	{
		check(!piece.empty(), "no empty piece");
		check(piece.find(delimiters) == std::string::npos, "no delimiter inside a piece");
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
	const ParseHelper helper;
	std::string value;
	switch (data[0] % 4)
	{
	case 0:
	{
		const bool taken = helper.processPlain(input, value);
		check(taken == (!input.empty() && ParseHelper::isText(input)), "a plain body of text is its value, any other is refused");
		check(!taken || value == input, "a plain body is taken as it stands");
		break;
	}
	case 1:
		fuzzJSON(helper, input);
		break;
	case 2:
		helper.processXML(input, value);
		break;
	default:
		fuzzSplitting(helper, input);
		break;
	}
	return 0;
}
