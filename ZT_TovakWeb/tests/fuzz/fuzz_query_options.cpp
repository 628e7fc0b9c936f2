// libFuzzer target for the query-option parser: it must take any decoded query without throwing and keep the
// promises of its fields (the content type follows alt, a depth is never 0, the error prefix never empty).

#include "WS/BACnetWS/Core/Options.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

using ZT::Test::check;
using ZT::TovakWeb::BACnetWS::Options;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string query(reinterpret_cast<const char*>(data), size);
	Options options;
	options.parseOptionsFromQuery(query);

	check(options.contentType == "application/xml; charset=utf-8" || options.contentType == "application/json"
		|| options.contentType == "text/plain", "the content type is one of alt's");
	if (options.alt == "json")
		check(options.contentType == "application/json", "alt json gives application/json");
	if (options.alt == "plain")
		check(options.contentType == "text/plain", "alt plain gives text/plain");
	if (options.alt == "xml")
		check(options.contentType == "application/xml; charset=utf-8", "alt xml gives its content type");
	check(options.depth != 0, "a depth of 0 is stored as -1");
	check(!options.errorPrefix.empty(), "an empty error prefix cannot be asked for");
	check(options.compress != "gzip" || options.deflateType == Poco::DeflatingStreamBuf::STREAM_GZIP, "gzip");
	check(options.compress != "zlib" || options.deflateType == Poco::DeflatingStreamBuf::STREAM_ZLIB, "zlib");

	// Applying the same query again changes nothing: the last value of every key wins.
	Options again(options);
	again.parseOptionsFromQuery(query);
	check(again.alt == options.alt && again.contentType == options.contentType && again.skip == options.skip
		&& again.depth == options.depth && again.filter == options.filter && again.readback == options.readback
		&& again.sequenceGe == options.sequenceGe && again.errorString == options.errorString, "idempotent");
	return 0;
}
