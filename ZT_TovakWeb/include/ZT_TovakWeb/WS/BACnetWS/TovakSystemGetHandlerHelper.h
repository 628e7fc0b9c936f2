//
// TovakSystemGetHandlerHelper.h
//
// The readers of the BACnet/WS service nodes: the root, ".info", ".defs" and ".auth".
//

#ifndef ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Options.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {
class ApWatchdogShutdownMethod;
} } // namespace Apps::Entity
namespace TovakWeb {
namespace BACnetWS {

class TovakSystemGetHandlerHelper: public BaseHandlerHelper
	/// Builds a service node for one GET, fills it from the build and the database, and writes it
	/// into the response through the writer that the request's options ask for (no name
	/// resolution). The GET dispatch has set the status and the content type before, and answers
	/// a false result with error 9.
{
public:
	TovakSystemGetHandlerHelper();
	~TovakSystemGetHandlerHelper() override;

	bool markupWSRoot(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The root document of /bacnetws. Always true.

	bool markupSysinfo(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& name);
		/// The ".info" node, or its one property name ("" for the whole node). Always true.

	bool markupDefinitions(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Every type definition of bn_adm_definition. Always true.

	bool markupDefinition(const std::vector<std::string>& pieces, const Options& options,
		Poco::Net::HTTPServerResponse& response);
		/// The top-level definition named by the third path segment, or with a fourth segment its
		/// direct member of that name, as the document. False, with nothing written, when there
		/// is none.

	bool markupAuth(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& item);
		/// The ".auth" node, or its one item ("" for the whole node; only the whole node reads
		/// the issuer rows and group uuids). A NULL device uuid throws before anything is written.

	bool markupAuthInt(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& name);
		/// The internal issuer's row, or its one property name; credentials are never shown.

	bool markupAuthExt(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& name);
		/// The external issuers' row, or its one property name.

	bool markupAuthGroupIds(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& uuid);
		/// The list of accepted group uuids (uuid empty), or the one of that uuid; false, with
		/// nothing written, when there is no such uuid.

	static void getLinuxSoftwareWatchdog(ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// For a software-watchdog row (type 1): replaces the heartbeat by the WatchdogSec in force for the
		/// daemon's unit, in milliseconds (0 when none is set), marked changed and not saved. A setting that
		/// is no time span leaves the row as it was; rows of other types are left alone. Throws
		/// Poco::InvalidAccessException "Can not convert empty value." for a row without type.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED
