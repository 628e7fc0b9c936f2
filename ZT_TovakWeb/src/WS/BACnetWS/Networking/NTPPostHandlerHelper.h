//
// NTPPostHandlerHelper.h
//
// The readers of the write bodies of the time area.
//

#ifndef ZT_TovakWeb_NTPPostHandlerHelper_INCLUDED
#define ZT_TovakWeb_NTPPostHandlerHelper_INCLUDED

#include "WS/BACnetWS/Networking/NetworkingTree.h"

#include <string>
#include <tuple>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class NTPPostHandlerHelper
	/// As NetworkingPostHandlerHelper, for the time setup (time zone and four servers, all required in
	/// JSON) and the clock (both texts required in JSON).
{
public:
	NTPPostHandlerHelper();
	~NTPPostHandlerHelper();

	static void processNTPSetupJSON(const std::string& body, std::tuple<bool, NTPSetup>& result);
	static void processNTPSetupXML(const std::string& body, std::tuple<bool, NTPSetup>& result);
	static void processCurrentDateTimeJSON(const std::string& body, std::tuple<bool, NTPCurrentDateTime>& result);
	static void processCurrentDateTimeXML(const std::string& body, std::tuple<bool, NTPCurrentDateTime>& result);
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_NTPPostHandlerHelper_INCLUDED
