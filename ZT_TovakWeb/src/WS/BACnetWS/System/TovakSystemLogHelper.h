//
// TovakSystemLogHelper.h
//
// The readers of the log area below /bacnetws/tovak-system/logs.
//

#ifndef ZT_TovakWeb_TovakSystemLogHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemLogHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Options.h"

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
	/// in the order of their numbers. A condition that does not read (an id, a sequence-* or published-*
	/// bound) is answered with error 3 naming it, never with a list that looks empty. A path piece after the
	/// id names one property of the row; in plain text that property is its value alone, and a whole row is
	/// one "name=value" line per property, rows apart by an empty line.
{
public:
	~TovakSystemLogHelper() override;

	static const unsigned int MAX_PAGE;
		/// 1000: the most entries or parameters one answer holds.

	static bool markupRoot(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The log area node. Always true.
	static bool markupLogs(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
	static bool markupParams(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// The entries (parameters) that the conditions select, in a list; the property of the entry of the id
		/// when one is named. False when the id and property name nothing (a list of parameters has no one
		/// property to show).
	static bool markupDefs(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
	static bool markupSystems(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// Every log definition (log system) in a collection, or the one of the id, or its property; false for
		/// an id or a property that no row has.

	static std::string tryParseStringToDateTime(const std::string& text, bool& failed);
		/// The date and time of a published-* option ("2021-03-04T05:06:07", with "Z" or a zone offset
		/// "+02:00" after the seconds, which is applied) as "YYYY-MM-DD HH:MM:SS" in UTC, the form of the
		/// stored time stamps; "" with failed set for a text that is no valid date and time.

	static bool buildCondition(const Options& options, const std::string& id, bool withPublished,
		Database::LogQuery& query, std::string* refused = nullptr);
		/// The condition of the request into query (empty when it gives none); false when the id, a sequence-*
		/// or a published option does not read, with what did not read in refused.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemLogHelper_INCLUDED
