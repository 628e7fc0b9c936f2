//
// TovakSystemLogHelper.h
//
// The readers of the log area below /bacnetws/tovak-system/logs.
//

#ifndef ZT_TovakWeb_TovakSystemLogHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemLogHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "ZT_TovakWeb/WS/BACnetWS/Options.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class TovakSystemLogHelper: public BaseHandlerHelper
	/// Writes the log area node, the log entries and their parameters selected by query conditions, and the
	/// log definitions and log systems. The log can be very large: entries and parameters are read only under a
	/// condition (an entry number as the path piece after the collection, the sequence-* options, for entries
	/// also the published-* options) and never more than one page (MAX_PAGE, or max-results when smaller).
	/// A page that may have more rows after it is marked truncated; the client asks for the next with
	/// sequence-gt and the last number it got. Entries selected by time alone come in time order, all others
	/// in the order of their numbers. A condition that does not parse is answered inside a normal
	/// answer, as error 3 on the list.
{
public:
	~TovakSystemLogHelper() override;

	static const unsigned int MAX_PAGE;
		/// 1000: the most entries or parameters one answer holds.

	static bool markupRoot(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The log area node. Always true.
	static bool markupLogs(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
	static bool markupParams(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
		/// The entries (parameters) that the conditions select, in a list. Always true.
	static bool markupDefs(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
	static bool markupSystems(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
		/// Every log definition (log system) in a collection, or the one of the id; false for an id that no row
		/// has.

	static std::string tryParseStringToDateTime(const std::string& text, bool& failed);
		/// The date and time of a published-* option ("2021-03-04T05:06:07Z"; a zone offset after the seconds
		/// is dropped) as "YYYY-MM-DD HH:MM:SS", the form of the stored time stamps; "" with failed set for a
		/// text that is no valid date and time.

	static bool buildCondition(const Options& options, const std::string& id, bool withPublished,
		Database::LogQuery& query);
		/// The condition of the request into query (empty when it gives none); false when the id or a published
		/// option does not parse.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemLogHelper_INCLUDED
