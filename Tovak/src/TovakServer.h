//
// TovakServer.h
//
// The daemon Tovak: start-up, supervision and orderly shut-down.
//

#ifndef Tovak_TovakServer_INCLUDED
#define Tovak_TovakServer_INCLUDED

#include "ZT_Utility/ErrorHandler.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/Watchdog/Parameters.h"
#include "ZT_Utility/Watchdog/Watchdog.h"

#include <Poco/AutoPtr.h>
#include <Poco/ErrorHandler.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>
#include <Poco/Util/OptionSet.h>
#include <Poco/Util/ServerApplication.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App { class AppManager; }
namespace Server { class KemBACnetServer; }
}
namespace TovakWeb { class WebServer; }
}

class TovakServer: public Poco::Util::ServerApplication
	/// The daemon Tovak, one process per board. It checks that no other daemon runs its database, waits for a set clock,
	/// opens and revises the main database (and the LoRaWAN server's), reads which controller it runs
	/// and which start-up modules are configured, starts the log system, the watchdog and the workers
	/// the modules ask for, waits for a termination request and then stops everything in order.
	///
	/// Exit codes: 0 after a termination request or the help option, 65 when the main database or its
	/// directory cannot be used or the database could not be revised, 70 when an exception ended the
	/// start-up, 73 when another daemon runs this controller (it holds the lock of the file "Tovak.lock"
	/// beside the database), 78 when an environment variable the start needs is not set.
{
public:
	struct DataStartup
		/// What start-up reads from the database: the controller, its BACnet device and its
		/// start-up modules.
	{
		enum TovakModuleType
			/// The app_id of the system-module apps; each one asks start-up for a worker.
		{
			MODULE_BACNET_SERVER = 101,          /// The BACnet server, when the peripherals run and the controller has a BACnet device.
			MODULE_BACNET_CLIENT = 102,          /// The BACnet client inside that server.
			MODULE_WEB_SERVER_WITH_CLIENT = 103, /// The web server, only together with a BACnet server that has its client.
			MODULE_WEB_SERVER = 104,             /// The web server in any case, also in safe mode.
			MODULE_APP_MANAGER = 105             /// The app manager, outside safe mode.
		};

		DataStartup();
			/// Nothing read yet: every id -1, no modules.

		int dbGetStartup();
			/// Reads the first active controller that is its own parent (else the first active one whose
			/// parent names no controller) and, when there is one, its start-up modules in ascending
			/// order. Returns controllerId.

		int dbGetBnDevice();
			/// Reads the controller's own BACnet device (its Device object, not behind a gateway) into
			/// bnDeviceId and bnDeviceInstance. Returns bnDeviceId.

		bool hasModule(TovakModuleType module) const;
			/// Returns true when the module is among the start-up modules.

		int controllerId;
			/// The controller this daemon runs; -1 until read.

		int controllerRows;
			/// The rows of dv_controller, whether any can run or not.

		std::string orphanParent;
			/// When no active controller is its own parent and an active one whose parent names no
			/// controller runs instead: that parent's key ("NULL" without one); else empty.

		int bnDeviceId;
			/// The bn_device row of the controller's own BACnet device; -1 until read.

		int bnDeviceInstance;
			/// That device's instance number; -1 until read.

		std::vector<TovakModuleType> moduleIds;
			/// The start-up modules, in ascending order.
	};

	TovakServer();
		/// Stores the names of the environment variables the daemon reads; nothing is created yet.

	~TovakServer() override;

	static bool isSystemdUnitName(const std::string& name);
		/// Returns true when name can be handed to systemctl as a unit name: 1 to 256 characters
		/// from systemd's unit-name set (letters, digits, ":", "-", "_", ".", "\", "@"), not
		/// starting with "-" (which systemctl would read as an option).

	static void waitForStartingWorkers(int notedCount, long pollMs, long limitMs, const std::string& group);
		/// Polls the count of starting workers every pollMs until it is back at notedCount. When
		/// that takes longer than limitMs, writes a console line and throws Poco::TimeoutException:
		/// a worker that never reports would otherwise leave a daemon that looks healthy to systemd
		/// (the watchdog already feeds it) but serves nothing; the exception ends the daemon with
		/// exit code 70, and systemd restarts it.

	bool threadsLeftRunning() const;
		/// True after a shut-down that left threads running which would not end (pool threads, the
		/// watchdog): the log system and the database session were kept for them, and the
		/// process must end without its static destructors (Poco's default pool would wait 10 s
		/// for each busy thread).

	const std::string& pidFilePath() const;
		/// The file given with the frame's "pidfile" option; empty without one. The frame removes
		/// it when the process ends through its static destructors.

protected:
	void initialize(Poco::Util::Application& self) override;
		/// Sends standard output and error to "tovak.log" beside $TOVAK_HOME when started as a daemon,
		/// loads the configuration and initialises the frame; after the help option only the last.

	void uninitialize() override;
		/// Runs the shut-down (once), uninitialises the frame and puts the console back; after the help
		/// option, which started nothing, only uninitialises the frame.

	void defineOptions(Poco::Util::OptionSet& options) override;
		/// The frame's options, then "help" ("h") and "safeMode" ("s").

	void handleOption(const std::string& name, const std::string& value) override;
		/// Notes the path of the "pidfile" option, then handles the option as the frame does.

	int main(const std::vector<std::string>& args) override;
		/// Returns at once after the help option; otherwise the single-instance check, the start-up,
		/// the wait for a termination request and the shut-down.

private:
	TovakServer(const TovakServer&) = delete;
	TovakServer& operator=(const TovakServer&) = delete;

	void handleHelp(const std::string& name, const std::string& value);
		/// Writes the help text (the options, then the environment variables the daemon reads) and stops
		/// option processing.

	void safeMode(const std::string& name, const std::string& value);
		/// Selects safe mode: configuration only, no peripherals, no BACnet server, no apps.

	void waitForCorrectClock();
		/// Waits until the system clock's year is later than 2016, printing every 5 s.

	bool waitForDatabaseSpace();
		/// Waits while the database's file system has no space for it, taking the termination signals;
		/// false when one of them ended the wait.

	bool startDatabase();
		/// Opens and revises the main database; false when the revision failed or the file is
		/// damaged or no database file (checkDatabaseFile).

	enum class DatabaseFile
		/// What start-up finds at the path of the main database before it opens it.
	{
		PRESENT,	///< a regular file with content: checked and revised
		NEW,		///< no file, or one of zero length: a first installation, made from the revision script
		REFUSED		///< anything else (a directory, a device, unreadable): the daemon does not start
	};

	DatabaseFile inspectDatabaseFile(const std::string& path);
		/// Looks at the path without opening it as a database; says on the console and on standard
		/// error what it found when that is not a database with content.

	bool databaseIsSound();
		/// Runs SQLite's quick check on the freshly opened main database, before anything writes it;
		/// false (said on the console and on standard error) when the file is damaged or no database.

	bool reviseTOVAKLoRaWANServerDatabase();
		/// Revises the LoRaWAN server's database with its own script, stopping and starting the
		/// server's systemd unit around it; true when the database was found and handled. A
		/// running server that systemctl does not confirm as stopped leaves the database as it is.

	int runSystemctl(const std::string& verb, std::string& output);
		/// Runs systemctl with the verb and the unit named by $LORAWAN_SERVER_SERVICE as its
		/// arguments (no shell) and reads its standard output; returns its exit code, or -1 when
		/// it cannot be started.
		/// Throws Poco::NotFoundException when the variable is not set and
		/// Poco::InvalidArgumentException when its value is no unit name.

	void reportMissingConfiguration();
		/// Says on the console and in the log when the database was made at this start or names no
		/// active controller: the daemon then runs without any worker.

	void startLogSystem(int controllerId);
		/// Creates the process-wide log system "BACnet Server" for the controller, echoing to the
		/// console when running interactively.

	int dbGetWatchdogParameters(int controllerId, ZT::Utility::Watchdog::Parameters& parameters);
		/// Reads the controller's active watchdog row into parameters; returns the row count (0 or
		/// less: no watchdog).

	void startWorkers(std::vector<Poco::NotificationQueue*>* pWatched);
		/// Starts the workers the start-up modules ask for and appends their queues to pWatched.

	void cleanup();
		/// The orderly shut-down; only its first call acts.

	void commitForShutdown();
		/// Commits the main database's transaction at once; a failure is reported, not thrown.

	void log(unsigned int definition);
	void log(unsigned int definition, const std::string& parameter);
	void log(unsigned int definition, const std::string& first, const std::string& second);
		/// Logs a definition through the log system while it exists.

	void leaveOut(const std::string& what, const std::string& why, const std::string& detail);
		/// Says on the console and in the log that a worker the configuration asks for is not started, why (a
		/// short text that the log keeps whole) and what more is known of it.

	void info(const std::string& text);
		/// Writes the time stamp and text through the frame's logger at information level.

	int fdLogOut;
	int fdLogErr;
		/// The log file's descriptors that replace standard output and error in daemon mode; -1 when not open.

	int fdSavedOut;
	int fdSavedErr;
		/// Standard output and error as they were before the redirection; -1 when not saved.

	std::string envHome;
	std::string envDb;
	std::string envLoRaWANDb;
	std::string envLoRaWANService;
		/// The names of the environment variables the daemon reads.

	bool helpRequested;
	bool inSafeMode;
	bool newDatabase = false;
		///< The main database was made at this start (first installation): logged once the log runs.

	std::vector<std::string> appliedRevisions;
		///< The dates of the revision script's blocks applied at this start: logged once the log runs.

	DataStartup startup;

	std::unique_ptr<ZT::Utility::Watchdog::Watchdog> pWatchdog;
	std::unique_ptr<Poco::NotificationQueue> pQueueWatchdog;
	std::unique_ptr<Poco::Thread> pThreadWatchdog;

	std::unique_ptr<Poco::NotificationQueue> pQueueApps;
	std::unique_ptr<ZT::BACnet::App::AppManager> pAppManager;

	std::unique_ptr<Poco::NotificationQueue> pQueueWeb;
	std::unique_ptr<ZT::TovakWeb::WebServer> pWebServer;

	std::unique_ptr<Poco::NotificationQueue> pQueueBACnet;
	std::unique_ptr<ZT::BACnet::Server::KemBACnetServer> pBACnetServer;

	std::unique_ptr<ZT::Utility::ErrorHandler> pErrorHandler;
		/// The daemon's error handler; it lives until the shut-down has put the previous one back.

	Poco::ErrorHandler* pPreviousErrorHandler;
		/// The handler in force before the daemon's own; null until start-up installs one.

	bool cleanedUp;
		/// Set by the first shut-down.

	bool leftThreadsRunning;
		/// Set by a shut-down that left threads running.

	std::string pidFile;
		/// The path of the "pidfile" option; empty without one.
};

#endif // Tovak_TovakServer_INCLUDED
