//
// PutHandler.h
//
// The PUT requests of the REST tree.
//

#ifndef ZT_TovakWeb_PutHandler_INCLUDED
#define ZT_TovakWeb_PutHandler_INCLUDED

#include "WS/BACnetWS/Core/MethodHandler.h"

#include <functional>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class GetHandler;

class PutHandler: public MethodHandler
	/// Answers the PUTs below ".auth" itself and every other PUT below /bacnetws through the write
	/// table of MethodHandler.
{
public:
	PutHandler();
	~PutHandler() override;

	void updateAuth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// The PUTs below ".auth": the device uuid, the pending device certificate and key (stored
		/// as files below TOVAK_SCRIPTS once they parse), the internal issuer's row, one of its
		/// properties, its token duration or a new signing key, and the external issuers' row or
		/// one of its properties (keys must parse). Success answers 204, or with readback the GET
		/// rendering of the same path; every failed write is answered error 16.

	void updateBACnetConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT below /bacnetws/bacnet-configs: one row from a JSON or XML body, or one property from the
		/// value in the body, of a device, gateway, gateway-table row, object, object property or device
		/// request limit, named by its key. A key that no row has is a failed write; a port of an object
		/// property must be allowed for it and lie under its device's controller.

	void updatePeripherials(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT below /bacnetws/peripherals: one row from a JSON or XML body, or one property from the value in
		/// the body, of a collection of the catalogue or topology, named by its key (a number; the key text of a
		/// sensor name; "port,bit" of a binary input). A key that no row has is a failed write. The node
		/// "peripheral-command" takes a command for the running buses as JSON.

	void updateAppConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT of a row or one property below /bacnetws/apps (apps, instances, property-instances,
		/// watchdogs, watchdog-shutdown-methods): 204, or with readback the GET rendering of the path. A
		/// software-watchdog step that is stored also sets the daemon's unit.
	void updateNetworking(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT below /bacnetws/networking: a whole setting or list entry from a JSON body, or one property
		/// from the value in the body; checked by the Validator, applied to the board's files.
	void updateNTP(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT below /bacnetws/ntp: the time zone and NTP servers, or the clock.

	void updateReports(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT of a report definition, row, column or lookup, or one property of it, named by its key: 204,
		/// or with readback the GET rendering of the path. A key that no row has is a failed write.

	void updateTovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// PUT below /bacnetws/tovak-system: the HTTP settings, a log system or the clearing of the log, and the
		/// system's actions (reboot, restarts, the save bracket, backups, certificate, watchdog settings, the
		/// LoRaWAN session for readers, the commands of the service rows, which are themselves not writable).

private:
	void sendPeripheralCommand(const std::vector<std::string>& segments, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response);
		/// Hands the command of the body to the peripheral manager: 204 (or the readback) when a running bus
		/// took it; 503 without a running peripheral manager, 404 when no bus took it.
	void readBackAuth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void replyWritten(Poco::Net::HTTPServerResponse& response, const std::function<void(GetHandler&)>& readBack);
		/// The reply to a write that succeeded: 204, or with the readback option the GET reply that readBack
		/// writes through a GET handler with the request's options.

protected:
	void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;
	bool write(const std::string& operation, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response) override;

	void updateBACnet(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// Writes one property of a .bacnet path from the request body in the representation of alt
		/// at the priority option, and answers 204, the property read back (readback option) or the
		/// error of the write.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PutHandler_INCLUDED
