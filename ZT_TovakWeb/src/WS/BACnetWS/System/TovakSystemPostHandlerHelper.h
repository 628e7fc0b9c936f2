//
// TovakSystemPostHandlerHelper.h
//
// The writers of the system area.
//

#ifndef ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Peripherals/PeripherialCommand.h"
#include "WS/BACnetWS/System/TovakSystemNodes.h"

#include <string>
#include <tuple>

namespace ZT {
namespace Apps {
namespace Entity {
class ApWatchdogShutdownMethod;
} } // namespace Apps::Entity
namespace TovakWeb {
namespace BACnetWS {

class TovakSystemPostHandlerHelper: public BaseHandlerHelper
	/// Changes system settings for the write handlers.
{
public:
	TovakSystemPostHandlerHelper();
	~TovakSystemPostHandlerHelper() override;

	static constexpr int SOFTWARE_WATCHDOG_TYPE = 1;
		/// The shut-down method type of the systemd software watchdog.

	static bool isSoftwareWatchdogStorable(const ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// True when the row can be stored as it is: it has a type, and a software-watchdog row has a
		/// heartbeat that the unit can take (SoftwareWatchdogUnit::isHeartbeat()). The writers check it before
		/// the store.

	static void processPeripheralCommandJSON(const std::string& body, std::tuple<bool, PeripherialCommand>& result);
		/// Reads a peripheral command from a JSON body: "cmd", "table-name", "row-identifier" and
		/// "bus-identifier", each optional (the node's default when absent); "null" is a command with every
		/// default. Element 0 false (logged, definition 3042) for a body that is no JSON object or a member
		/// that is no integer; element 1 is then left as it was.

	// The bodies of the system area's PUTs. JSON: a null document gives the node as constructed; members read
	// without a presence test must be there. XML: every element whose "name" attribute names a member sets it
	// from its "value" attribute, so every member is optional. An action flag is set exactly by the integer 1.
	// Element 0 false (logged, definition 3042) for a body that does not parse, lacks a required member or
	// holds no integer where one belongs.

	using RebootBody = std::tuple<bool, TovakSystemReboot>;
	using BackupBody = std::tuple<bool, TovakSystemBackupDatabase>;
	using TovakRestartBody = std::tuple<bool, TovakSystemTovakDaemonRestart>;
	using OWRestartBody = std::tuple<bool, TovakSystemOWDaemonRestart>;
	using BACnetRestartBody = std::tuple<bool, TovakSystemBACnetRestart>;
	using CertificateBody = std::tuple<bool, TovakSystemHTTPCertificate>;
	using WatchdogBody = std::tuple<bool, std::string, std::string, std::string>;

	static void processTovakRebootJSON(const std::string& body, RebootBody& result);
	static void processTovakRebootXML(const std::string& body, RebootBody& result);
		/// "reboot" (required in JSON).
	static void backupDatabaseJSON(const std::string& body, BackupBody& result);
	static void backupDatabaseXML(const std::string& body, BackupBody& result);
		/// "backup" and "path-and-file" (both required in JSON).
	static void processTovakDaemonRestartJSON(const std::string& body, TovakRestartBody& result);
	static void processTovakDaemonRestartXML(const std::string& body, TovakRestartBody& result);
	static void processOWDaemonRestartJSON(const std::string& body, OWRestartBody& result);
	static void processOWDaemonRestartXML(const std::string& body, OWRestartBody& result);
		/// "restart" (required in JSON).
	static void processBACnetRestartJSON(const std::string& body, BACnetRestartBody& result);
	static void processBACnetRestartXML(const std::string& body, BACnetRestartBody& result);
		/// "save-completed" and "prepare-save" (required in JSON), "prepare-lorawan-server" (optional), integers.
	static void processHttpCertificateJSON(const std::string& body, CertificateBody& result);
	static void processHttpCertificateXML(const std::string& body, CertificateBody& result);
		/// "create-self-signed" (required in JSON) and "extension" (optional).
	static void processWatchdogSetupJSON(const std::string& body, WatchdogBody& result);
	static void processWatchdogSetupXML(const std::string& body, WatchdogBody& result);
		/// The three watchdog settings, each optional; an absent one stays empty.

	static bool prepareLoRaWANServerSave(std::string& result);
		/// Brackets a save of the LoRaWAN network server's database: stops its unit (LORAWAN_SERVER_SERVICE)
		/// when "systemctl status" reports it "(running)", and opens the server's database session, which stays
		/// open until the save completes. result "1", or "0" when the session could not be opened or the unit is
		/// not named. A session that cannot be opened (no database) ends the bracket at once: the unit is started
		/// again. A second preparation keeps the knowledge that the server was running before the first.
		/// False, with no bracket opened, when systemctl could not stop the unit, or its status did not answer
		/// within 5 s (nor did another preparation's in that time).
	static bool saveLoRaWANServerCompleted();
		/// Ends the bracket: closes the session and starts the unit again when the preparation stopped it. Does
		/// nothing when no save was prepared. False when the unit did not start again: that is logged, and the
		/// mark of the stop is kept for the next start-up. Called too wherever a bracket ends without its completion: the
		/// save's time limit and the web service's stop.
	static void startLoRaWANServerLeftStopped();
		/// At start-up: starts the unit that a save stopped in a run of the daemon that ended before the save
		/// did (the mark of the stop is kept in TOVAK_RUN, else TOVAK_HOME).

	static bool setLinuxSoftwareWatchdog(const ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// Sets the heartbeat of a software-watchdog row as the WatchdogSec of the daemon's unit (0 switches
		/// the watchdog off) and reloads systemd; rows of other types change nothing. Throws
		/// Poco::InvalidAccessException "Can not convert empty value." for a row without type. False, logged
		/// on the console, when the heartbeat is out of range or the unit could not be changed.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED
