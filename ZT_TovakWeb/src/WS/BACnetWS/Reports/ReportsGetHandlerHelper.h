//
// ReportsGetHandlerHelper.h
//
// The read side of the reports area: the area root, the report definitions and a report rendered from live
// ReadPropertyMultiple reads, as CSML or as a sortable HTML page.
//

#ifndef ZT_TovakWeb_BACnetWS_ReportsGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_BACnetWS_ReportsGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include <Poco/Clock.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {
class RpReport;
class RpReportColumn;
class RpReportLookup;
class RpReportRow;
} // namespace Entity

namespace BACnetWS {

class Options;

class ReportsGetHandlerHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Answers the GETs below /bacnetws/reports. One object serves one request; a rendering reads every row of
	/// the report with one ReadPropertyMultiple of its device through the BACnet client and waits for each
	/// answer, at most the client's time limit. A device whose request failed (no answer, an error) is not
	/// asked again in the same rendering, so one unreachable device holds the request thread for one time limit
	/// at most. A device the client has no address for is not waited for at all: its cells are marked "NULL"
	/// at once, as unreadable values are, and the client's Who-Is binds it for a later rendering if it exists.
	/// Renderings that run at once are capped (MAX_RENDERINGS) so that slow devices cannot take the web
	/// server's whole thread pool; a request beyond the cap is answered 503. A rendering as a whole waits
	/// for its devices at most RENDERING_WAITS time limits of a request, however many devices do not
	/// answer: the rows still unread then keep their stored values, as those of a device that did not
	/// answer, and the page is answered with what was read.
{
public:
	static const int MAX_RENDERINGS;
		/// The most renderings that run at the same time.

	static const int RENDERING_WAITS;
		/// 2: how many time limits of a request one rendering waits for its devices in all.

	struct LookupKey
		/// The BACnet property of a lookup: object type, instance and property identifier.
	{
		unsigned int objectType = 0;
		unsigned int instance = 0;
		unsigned int property = 0;

		std::string text() const;
			/// The three numbers in decimal, joined by ",".
	};

	ReportsGetHandlerHelper();
	~ReportsGetHandlerHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// BaseHandlerHelper::pQueueBACnetClient.
	Poco::NotificationQueue* getQueueResponse() const override;
		/// BaseHandlerHelper::pQueueResponse.

	static bool markupReports(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The area root: the node "reports" and the four collections of the definitions, each truncated.

	static bool markupReportList(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The node "reports": each defined report as a truncated link named by its number, to be rendered at
		/// its own path; an empty node when none is defined.

	bool markupReportBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& key);
		/// Renders the report that key names: the report of that number (a decimal, "," between digit groups)
		/// or of that key identifier; false, with nothing written, when no report or more than one is named.
		/// With the option html-report the answer is the HTML page, otherwise CSML.

	static bool markupConfigReportBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupConfigRowBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupConfigColumnBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupConfigLookupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// The definitions that the filter option selects: all of them (id and property empty), the one whose
		/// key is id, or one property of it; false when no row has the key.

	static bool parseLookupKey(const std::string& text, LookupKey& key);
		/// Reads a lookup's key identifier: exactly three decimal numbers joined by "," (blanks around them
		/// allowed), an object type below 1024 and an instance and property below 2^22. False for any other
		/// text; nothing beyond the text is read.

	static void setValueOnLookup(ZT::TovakWeb::Entity::RpReportRow& row,
		std::vector<ZT::TovakWeb::Entity::RpReportLookup>& lookups, const std::string& key, const std::string& value);
		/// Stores value as last value (in memory) of every lookup of the row whose key identifier names the
		/// same property as key ("type,instance,property"), compared as numbers. When none does and key is the
		/// row device's object name, value becomes the row's tag (its name in the page).

	static std::string encodeHtml(std::string& text);
		/// Replaces in text every "°" by "&deg;", "²" by "<sup>2</sup>" and "³" by "<sup>3</sup>"; returns a
		/// copy. Apply it to text that escapeHtml has made safe already.

	static std::string escapeHtml(const std::string& text);
		/// The text with "&", "<", ">", '"' and "'" as character references: safe as element text and as
		/// a quoted attribute value.

	static std::string styleHref(const std::string& style, const std::string& fallback);
		/// The style sheet a page links: style when it is an http or https URL or a relative one, otherwise
		/// fallback (a script URL or any other scheme is never linked).

	static std::string htmlPage(const ZT::TovakWeb::Entity::RpReport& report,
		const std::vector<ZT::TovakWeb::Entity::RpReportRow>& rows,
		const std::vector<ZT::TovakWeb::Entity::RpReportColumn>& columns,
		const std::vector<ZT::TovakWeb::Entity::RpReportLookup>& lookups, const std::string& defaultStyle);
		/// The self-contained page of a rendered report: one header cell per column after "ID" and "Name", and
		/// in every row exactly one cell per column (empty without lookup, the values joined by "; " with
		/// several); every stored or read text escaped.

private:
	bool readRow(ZT::TovakWeb::Entity::RpReportRow& row, const std::vector<ZT::TovakWeb::Entity::RpReportColumn>& columns,
		std::vector<ZT::TovakWeb::Entity::RpReportLookup>& lookups, int reportId, bool includeUnits,
		std::set<unsigned int>& failed, std::set<unsigned int>& unbound, const Poco::Clock& deadline);
		/// One ReadPropertyMultiple for the row and its answer into the row's tag and lookups, waiting until
		/// the deadline at most; false when the row was not read (no device, a device in failed, the
		/// deadline passed, a request that failed, which adds the device). The lookups of a device that the
		/// client has no address for (then in unbound) are marked unreadable.

	static void markUnreadable(const ZT::TovakWeb::Entity::RpReportRow& row,
		std::vector<ZT::TovakWeb::Entity::RpReportLookup>& lookups);
		/// Every lookup of the row that names a property shows "NULL", as a property that answered an error.

	static std::atomic<int> _renderings;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_ReportsGetHandlerHelper_INCLUDED
