//
// TovakSystemNodes.h
//
// The nodes of the system area below /bacnetws/tovak-system: plain records that one request fills and writes.
//

#ifndef ZT_TovakWeb_TovakSystemNodes_INCLUDED
#define ZT_TovakWeb_TovakSystemNodes_INCLUDED

#include "Entities/TkHttp.h"

#include <Poco/Types.h>

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace BACnetWS {

// Every node's markup writes, with an empty property, its Object element (left open, root as given, with its
// display name and type), then its properties, then closes it; with a property only that property, as the
// document's root; a name the node does not have writes nothing. The first flag is not used. Action flags are
// always shown as "0": they trigger an action, they hold no state.

struct TovakSystemReboot
	/// The reboot action node "tovak-reboot".
{
	struct Properties
	{
		std::string name = "tovak-reboot";
		bool reboot = false;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemBackupDatabase
	/// The backup action node "backup-database": the file name of the copy and the action flag.
{
	struct Properties
	{
		std::string name = "backup-database";
		std::string pathAndFile;
		bool backup = false;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemDaemonState
	/// A restart node of a program that runs or not: "tovak-daemon-restart" or "ow-daemon-restart".
{
	struct Properties
	{
		std::string name;
		bool restart = false;
		bool running = false;
		std::string runningMessage;
	};
	Properties properties;

	explicit TovakSystemDaemonState(const char* name, const char* displayName, const char* type);

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;

private:
	const char* _displayName;
	const char* _type;
};

struct TovakSystemTovakDaemonRestart: TovakSystemDaemonState
	/// The daemon's own restart node.
{
	TovakSystemTovakDaemonRestart();
};

struct TovakSystemOWDaemonRestart: TovakSystemDaemonState
	/// The restart node of the 1-Wire server.
{
	TovakSystemOWDaemonRestart();
};

struct TovakSystemBACnetRestart
	/// The control node of a configuration save, "bacnet-setup-restart".
{
	struct Properties
	{
		std::string name = "bacnet-setup-restart";
		int prepareSave = 0;
			///< 1 opens the save, 2 also asks the daemon to terminate once the save is completed with 2.
		int saveCompleted = 0;
			///< 1 commits the save, 2 also lets the asked termination go on.
		int prepareLoRaWANServer = 0;
			///< 1 prepares a save of the LoRaWAN network server's database.
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemMemoryUsage
	/// Memory and swap in kilobytes, "memory-usage".
{
	struct Properties
	{
		std::string name = "memory-usage";
		Poco::UInt64 memoryTotal = 0;
		Poco::UInt64 memoryUsed = 0;
		Poco::UInt64 memoryFree = 0;
		Poco::UInt64 swapTotal = 0;
		Poco::UInt64 swapUsed = 0;
		Poco::UInt64 swapFree = 0;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemDiskUsage
	/// The root file system in kilobytes, "disk-usage".
{
	struct Properties
	{
		std::string name = "disk-usage";
		Poco::UInt64 rootfsTotal = 0;
		Poco::UInt64 rootfsUsed = 0;
		Poco::UInt64 rootfsFree = 0;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemCpuUsage
	/// Uptime and load averages as the status script prints them, "cpu-usage".
{
	struct Properties
	{
		std::string name = "cpu-usage";
		std::string uptime;
		std::string loadLastMinute;
		std::string loadLastFiveMinutes;
		std::string loadLast15Minutes;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemHTTPCertificate
	/// The HTTP certificate node: the subject of the server's certificate request, the argument of a new
	/// self-signed certificate (PUT only) and the certificate extension text.
{
	struct Properties
	{
		std::string csrInfo;
		std::string createSelfSigned;
		std::string extension;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemLogs
	/// The log area node: links to its four collections and the "logs-clear" action.
{
	struct Properties
	{
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystemModules
	/// The modules node: links to the module and start-up module collections.
{
	struct Properties
	{
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct TovakSystem
	/// The root node of the system area: the state of its action nodes, the resource usage, the HTTP settings
	/// and certificate, the log area, the safe-mode flag and links to what is read at its own path.
{
	struct Properties
	{
		TovakSystemReboot reboot;
		TovakSystemBackupDatabase backupDatabase;
		TovakSystemTovakDaemonRestart tovakDaemonRestart;
		TovakSystemOWDaemonRestart owDaemonRestart;
		TovakSystemBACnetRestart bacnetRestart;
		TovakSystemMemoryUsage memoryUsage;
		TovakSystemDiskUsage diskUsage;
		TovakSystemCpuUsage cpuUsage;
		ZT::TovakWeb::Entity::TkHttp httpSetup{false};
		TovakSystemHTTPCertificate httpCertificate;
		TovakSystemLogs logs;
		bool isInSafeMode = false;
	};
	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root) const;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemNodes_INCLUDED
