//
// NTPGetHandlerHelper.h
//
// The GET side of the time area.
//

#ifndef ZT_TovakWeb_NTPGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_NTPGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingTree.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class NTPGetHandlerHelper: public BaseHandlerHelper
	/// Reads the time zone, the NTP servers, the clock and the zone list afresh through a time manager made
	/// for each call and writes them as the document's root. The setup and the clock report a failed read
	/// as false (the caller answers data-not-found); inside the whole area such a child is written with its
	/// defaults.
{
public:
	~NTPGetHandlerHelper() override;

	static bool getNtpSetup(NTPSetup& record);
	static bool getCurrentDateTime(NTPCurrentDateTime& record);
	static std::vector<NTPTimeZone> getAllTimeZones();
		/// "UTC" first (code, country and comments "-"), then every zone of the zone table by name.
	static bool getTimeZone(NTPTimeZone& record, const std::string& name);
		/// The zone of that exact name; false when the list has none.
	static bool getNTP(NTP& record);

	static bool markupNtpSetup(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupCurrentDateTime(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupTimeZone(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& name, const std::string& property);
	static void markupAllTimezones(const Options& options, Poco::Net::HTTPServerResponse& response, bool root);
	static bool markupNTP(const Options& options, Poco::Net::HTTPServerResponse& response);

	static void markupPath(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::vector<std::string>& segments);
		/// Answers a GET of the area by its path segments ("bacnetws", "ntp", ...): the area (not in plain
		/// text), the setup, the clock, the zone list, a zone named by its two parts ("Europe", "Berlin")
		/// or "UTC", or a property of one of them; data-not-found for what names nothing.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_NTPGetHandlerHelper_INCLUDED
