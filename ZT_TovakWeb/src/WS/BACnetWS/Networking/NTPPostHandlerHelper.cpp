//
// NTPPostHandlerHelper.cpp
//

#include "WS/BACnetWS/Networking/NTPPostHandlerHelper.h"

#include "WS/BACnetWS/Networking/NetworkingBodyFields.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace BodyFields;

namespace
{
	using S = NTPSetup;
	using SP = S::Properties;
	// Reads the write bodies of the time setup and the clock into their records. Each table pairs
	// a body field's name with the member that receives it, and parse() gets the same table for
	// JSON and XML, so both formats share one set of fields. The outcome comes back in the result
	// tuple of flag and record. The setup's syncInterval and objectIdentifier have no row here.
	const NodeBodyField<S> SETUP[] = {
		{{"time-zone", true}, &text<S, &SP::timeZone>},
		{{"candidate1", true}, &text<S, &SP::candidate1>},
		{{"candidate2", true}, &text<S, &SP::candidate2>},
		{{"candidate3", true}, &text<S, &SP::candidate3>},
		{{"candidate4", true}, &text<S, &SP::candidate4>},
	};

	using C = NTPCurrentDateTime;
	using CP = C::Properties;
	const NodeBodyField<C> CLOCK[] = {
		{{"current-utc-date-time", true}, &text<C, &CP::currentUtcDateTime>},
		{{"current-local-date-time", true}, &text<C, &CP::currentLocalDateTime>},
	};
}

NTPPostHandlerHelper::NTPPostHandlerHelper()
{
}

NTPPostHandlerHelper::~NTPPostHandlerHelper()
{
}

void NTPPostHandlerHelper::processNTPSetupJSON(const std::string& body, std::tuple<bool, NTPSetup>& result)
{
	// The first argument selects the format, true for JSON and false for XML; the last two
	// identify this call site.
	parse(true, body, SETUP, result, __FILE__, __LINE__);
}

void NTPPostHandlerHelper::processNTPSetupXML(const std::string& body, std::tuple<bool, NTPSetup>& result)
{
	parse(false, body, SETUP, result, __FILE__, __LINE__);
}

void NTPPostHandlerHelper::processCurrentDateTimeJSON(const std::string& body,
	std::tuple<bool, NTPCurrentDateTime>& result)
{
	parse(true, body, CLOCK, result, __FILE__, __LINE__);
}

void NTPPostHandlerHelper::processCurrentDateTimeXML(const std::string& body,
	std::tuple<bool, NTPCurrentDateTime>& result)
{
	parse(false, body, CLOCK, result, __FILE__, __LINE__);
}

} } } // namespace ZT::TovakWeb::BACnetWS
