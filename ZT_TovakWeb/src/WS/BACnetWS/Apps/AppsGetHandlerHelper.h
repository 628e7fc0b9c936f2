//
// AppsGetHandlerHelper.h
//
// The read bodies of the apps area.
//

#ifndef ZT_TovakWeb_AppsGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_AppsGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class AppsGetHandlerHelper: public BaseHandlerHelper
	/// Answers GET /bacnetws/apps and its sub-resources. A body over a table reads every row, then writes
	/// the table as a collection (no key), the row whose key the key text names (parsed with "," as
	/// thousands separator), or only one property of that row. Each document is written whole before the
	/// reply starts. A body returns false, with nothing sent, for a key that names no row or is no
	/// number, for a property without a key, and when the table could not be read; the caller answers
	/// error 9. A row that cannot be written throws, before anything is sent.
{
public:
	AppsGetHandlerHelper();
	~AppsGetHandlerHelper() override;

	static bool markupApps(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The root node: apps, their parameters and the instances, unfiltered.

	static bool markupAppBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& key,
		const std::string& property);
	static bool markupAppPropertyBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
		/// The request's filter selects (key "app-identifier").
	static bool markupAppInstanceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
		/// The request's filter selects.
	static bool markupAppPropertyInstanceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
		/// The request's filter selects; secret values are hidden.
	static bool markupWatchdogBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
	static bool markupWatchdogShutdownMethodBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
		/// A software-watchdog row shows the heartbeat in force for the daemon's unit.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_AppsGetHandlerHelper_INCLUDED
