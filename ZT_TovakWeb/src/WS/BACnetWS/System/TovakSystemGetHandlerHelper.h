//
// TovakSystemGetHandlerHelper.h
//
// The readers of the BACnet/WS service nodes (the root, ".info", ".defs" and ".auth") and of the system area
// below /bacnetws/tovak-system.
//

#ifndef ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"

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

struct TovakSystemReboot;
struct TovakSystemTovakDaemonRestart;
struct TovakSystemOWDaemonRestart;
struct TovakSystemBACnetRestart;
struct TovakSystemMemoryUsage;
struct TovakSystemDiskUsage;
struct TovakSystemCpuUsage;
struct TovakSystemHTTPCertificate;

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

	bool markupDefinition(const std::vector<std::string>& segments, const Options& options,
		Poco::Net::HTTPServerResponse& response);
		/// The top-level definition named by the third path segment, or with further segments the
		/// member that they name, one level per segment, as the document. False, with nothing
		/// written, when there is none.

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

	// The system area. Every reader fills its node before anything is written; a false result has written
	// nothing and is answered with error 9. Board files are read below the system root (SystemFiles), the
	// maker's status scripts below TOVAK_SCRIPTS, and every program runs from an argument vector, without a shell.

	static void dispatch(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::vector<std::string>& segments);
		/// Answers a GET below /bacnetws/tovak-system (segments: the path's segments, split at "/"): the reader of
		/// the node that segment 2 names, error 9 for a node that is not served or a reader that wrote nothing,
		/// error 27 for a document that the plain representation cannot carry.

	static bool markupTovakSystem(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The root node of the system area. A child whose source fails is written with what it holds.

	static bool markupUID(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// "uid": the SD card's CID, else the DMI system UUID, as 32 lower-case hexadecimal digits; false when
		/// neither gives 32 digits.
	static bool markupHostname(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// "hostname": /etc/hostname without line feeds, trimmed (empty when it cannot be read).
	static bool markupIsInSafeMode(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// "is-in-safe-mode": "1" in safe mode, else "0".
	static bool markupHttpSetup(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& property);
		/// The tk_http row, or one of its properties.
	static bool getHTTPCertificate(TovakSystemHTTPCertificate& node);
		/// The subject line ("CN=") of the scripts' certificate request and the text of the certificate
		/// extension file; either is empty when its file is missing. Nothing is created.
	static bool markupHTTPCertificate(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);

	static bool getTovakReboot(TovakSystemReboot& node);
	static bool markupTovakReboot(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& property);
	static bool markupBackupDatabase(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);
		/// The backup node as the system root lists it, or its one property: only a PUT makes a copy.

	static bool getTovakDaemonRestart(TovakSystemTovakDaemonRestart& node);
		/// Whether the daemon runs, as the scripts' isTovakDaemonRunning prints it ("true").
	static bool getOWDaemonRestart(TovakSystemOWDaemonRestart& node);
		/// Whether the 1-Wire server runs, from the "running" lines of its init script's status.
	static bool getBACnetRestart(TovakSystemBACnetRestart& node);
	static bool markupTovakDaemonRestart(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);
	static bool markupOWDaemonRestart(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);
	static bool markupBACnetRestart(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);

	static bool getMemoryUsage(TovakSystemMemoryUsage& node);
		/// Parses the "mem" and "swap" lines (";"-separated: name, total, used, free) of the memory script;
		/// false for a line of fewer than four fields or a number that does not parse.
	static bool getDiskUsage(TovakSystemDiskUsage& node);
		/// Parses the line of the disk script whose sixth field is "/" (fields 2 to 4: total, used, free);
		/// false for a line of fewer than six fields or a number that does not parse.
	static bool getCpuUsage(TovakSystemCpuUsage& node);
		/// Parses the record of the CPU script (uptime; unused; three load averages); false for fewer than
		/// five fields.
	static bool markupMemoryUsage(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& property);
	static bool markupDiskUsage(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& property);
	static bool markupCpuUsage(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& property);

	static bool markupServices(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// Every service row (filtered by the filter option) in a collection, or the row of the id, or one of
		/// its properties; false for an id that no row has, or a property without an id.
	static bool markupModules(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
	static bool markupStartupModules(const Options& options, Poco::Net::HTTPServerResponse& response, std::string& id);
	static bool markupModulesRoot(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The module lists; no path reaches them.

	static bool markupWatchdogSetup(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::string& property);
		/// The three watchdog settings as they stand in their files (Null when absent), or one of them; false
		/// for any other property name.

	// The LoRaWAN network server: the rows of its database and the files of its home directory.

	static void dispatchLoRaWAN(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& node, const std::string& id, const std::string& property);
		/// Answers a GET of one of the LoRaWAN nodes ("service-lorawan-..."): a database list after
		/// checkLoRaWANServerDatabase (error 28 "Cannot open LoRaWAN Server database." without it), the two
		/// files in plain only (error 9 otherwise).

	static bool checkLoRaWANServerDatabase();
		/// The LoRaWAN network server's session is open, or could be opened now.

	static bool markupServiceLoRaWANGateways(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupServiceLoRaWANDevices(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupServiceLoRaWANProfiles(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupServiceLoRaWANSettables(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// Every row (the filter option applies), or the row whose key the decimal id names, or its property;
		/// false for an id that names no row.

	static bool markupServiceLoRaWANDatarates(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupServiceLoRaWANDatarateOffsets(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
	static bool markupServiceLoRaWANRegions(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// Every row, or the row whose key text is id byte for byte ("3,1" for a data-rate offset), or its
		/// property; false for an id that names no row.

	static bool markupServiceLoRaWANServerJson(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// server.json of $LORAWAN_SERVER_HOME, the values of members that hold secrets blanked; an empty
		/// text when there is no such file (which is never created). False for a file that is no JSON.

	static bool markupServiceLoRaWANDecoders(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The names in $LORAWAN_SERVER_HOME/decoders/, one a line as ls prints them.

	static void getLinuxSoftwareWatchdog(ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// For a software-watchdog row (type 1): replaces the heartbeat by the WatchdogSec in force for the
		/// daemon's unit, in milliseconds (0 when none is set), marked changed and not saved. A setting that
		/// is no time span leaves the row as it was; rows of other types are left alone. Throws
		/// Poco::InvalidAccessException "Can not convert empty value." for a row without type.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemGetHandlerHelper_INCLUDED
