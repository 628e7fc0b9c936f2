//
// DeleteHandler.h
//
// The DELETE requests of the REST tree.
//

#ifndef ZT_TovakWeb_DeleteHandler_INCLUDED
#define ZT_TovakWeb_DeleteHandler_INCLUDED

#include "WS/BACnetWS/Core/MethodHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class DeleteHandler: public MethodHandler
	/// Answers the DELETEs below ".auth" itself and every other DELETE below /bacnetws through the
	/// write table of MethodHandler.
{
public:
	DeleteHandler();
	~DeleteHandler() override;

	void deleteAuth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE /bacnetws/.auth/group-uuids/<uuid> removes that accepted group uuid (204 also
		/// when there was none); every other path below ".auth" is answered error 8.

	void deleteBACnetConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE below /bacnetws/bacnet-configs of one row by its key. A required object property is
		/// never deleted; a trend-log object takes its log file with it.

	void deletePeripherials(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE of the one row below /bacnetws/peripherals that the key names (the key text of a sensor
		/// name, "port,bit" of a binary input, "port,interrupt" of a port an interrupt reads).

	void deleteAppConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void deleteReports(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE of a report definition, row, column or lookup by its key; the schema takes what belongs to it.
		/// DELETE of an instance, a property instance, a watchdog or a shut-down method below
		/// /bacnetws/apps; deleting the software-watchdog step switches the daemon's watchdog off.
	void deleteNetworking(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE of a DHCP lease, a port forward or a Wi-Fi client network by its key: 204, or 404 when no
		/// entry has the key.

	void deleteTovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// DELETE below /bacnetws/tovak-system: the service rows are not writable.

protected:
	void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;
	bool write(const std::string& operation, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response) override;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_DeleteHandler_INCLUDED
