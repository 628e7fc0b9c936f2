// libFuzzer target for the text parsers: the number and truth-value readers of ConvertIt and the
// hexadecimal reader of OctetBuffer. Besides the sanitizers' findings it checks the promises those
// readers make: no exception from ConvertIt, 0 on failure, a parsed number that writes back to
// the same value, and a hexadecimal text that is either refused whole or read back unchanged.

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using ZT::Utility::ConvertIt;
using ZT::Utility::OctetBuffer;

namespace {

void check(bool condition, const char* what)
{
	if (!condition)
	{
		std::fprintf(stderr, "broken promise: %s\n", what);
		std::abort();
	}
}

void fuzzNumbers(const std::string& text)
{
	std::string written;

	bool ok = false;
	const int i = ConvertIt::getInt(text, &ok);
	check(ok || i == 0, "getInt gives 0 on failure");
	if (ok) check(ConvertIt::getInt(ConvertIt::setInt(i, written)) == i, "getInt reads setInt back");

	const unsigned int u = ConvertIt::getUInt(text, &ok);
	check(ok || u == 0, "getUInt gives 0 on failure");
	if (ok) check(ConvertIt::getUInt(ConvertIt::setUInt(u, written)) == u, "getUInt reads setUInt back");

	const double d = ConvertIt::getReal(text, &ok);
	check(ok || d == 0.0, "getReal gives 0 on failure");
	if (ok && std::isnormal(d))
	{
		// 17 significant digits name every double exactly; the comma form reads back too.
		bool again = false;
		const double back = ConvertIt::getReal(ConvertIt::setReal(d, 17, true, written), &again);
		check(again && back == d, "getReal reads setReal back");
	}

	ConvertIt::getBool(text, &ok);
}

void fuzzHex(const std::string& text)
{
	bool wellFormed = text.size() % 2 == 0;
	for (char c: text) wellFormed = wellFormed && std::isxdigit(static_cast<unsigned char>(c));

	OctetBuffer buffer(std::string("a5"));
	try
	{
		buffer.setHexString(text);
		check(wellFormed, "setHexString accepts only hexadecimal digit pairs");
		check(buffer.size() == text.size() / 2, "one octet per digit pair");
		std::string lower(text), written;
		for (char& c: lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		check(buffer.getHexString(written, false) == lower, "getHexString writes the text back");
	}
	catch (const Poco::SyntaxException&)
	{
		check(!wellFormed, "setHexString refuses only malformed text");
		check(buffer.size() == 1 && buffer[0] == 0xA5, "a refused text leaves the buffer unchanged");
	}

	OctetBuffer octets;
	octets.setString(text);
	check(octets.getString() == text, "setString keeps every character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	fuzzNumbers(text);
	fuzzHex(text);
	return 0;
}
