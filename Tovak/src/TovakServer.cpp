//
// TovakServer.cpp
//

#include "TovakServer.h"

#include "ZT_BACnetApps/AppManager.h"
#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "ZT_BACnetServer/KemBACnetServer.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_TovakWeb/WS/WebServer.h"
#include "ZT_Utility/ConsoleEchoChannel.h"
#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/EnvFilePath.h"
#include "ZT_Utility/ErrorHandler.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Statement.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Process.h>
#include <Poco/Stopwatch.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionCallback.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

using ZT::Platform::BusyThreadPool;
using ZT::Utility::KemLogSystem;
using ZT::Utility::LogHelper;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;
using ZT::Utility::Data::pDB;
using ZT::Utility::Data::TulDbSession;
using namespace Poco::Data::Keywords;

namespace
{
	const std::string LOG_SYSTEM_NAME("BACnet Server");
	const std::string WATCHDOG_THREAD("Watchdog");

	const int EXTRA_POOL_THREADS = 12;

	struct EnvironmentVariable
	{
		const char* name;
		const char* meaning;
	};

	/// Every environment variable that the daemon and its libraries read, as the help lists them.
	const EnvironmentVariable ENVIRONMENT_VARIABLES[] = {
		{"TOVAK_HOME", "home: dbRevisions.sql; tovak.log with --daemon"},
		{"TOVAK_DB", "directory of the database Tovak.db and its lock"},
		{"TOVAK_TL", "directory of the trend logs' files"},
		{"TOVAK_SCRIPTS", "the board's scripts and keys, ending with \"/\""},
		{"TOVAK_RUN", "marks that outlive a run (default: TOVAK_HOME)"},
		{"TOVAK_WEB_ROOT", "static files (default: /var/www/TovakWSClient)"},
		{"TOVAK_WEB_ADDRESS", "IP address the web listeners bind (default: all)"},
		{"TOVAK_SYSTEM_ROOT", "root of the board's files (unset on a board: /)"},
		{"TOVAK_CLOCK_SETTER", "program that sets the clock on a time sync"},
		{"LORAWAN_SERVER_DB", "directory of the LoRaWAN server's database"},
		{"LORAWAN_SERVER_HOME", "LoRaWAN server's home (server.json, decoders/)"},
		{"LORAWAN_SERVER_SERVICE", "the LoRaWAN server's systemd unit"},
		{"BACNET_IFACE", "network interface of BACnet/IP"},
		{"BACNET_IP_PORT", "UDP port of BACnet/IP (default: 47808)"},
		{"BACNET_APDU_TIMEOUT", "ms a BACnet request waits for its answer"},
		{"BACNET_APDU_RETRIES", "times a BACnet request is sent again"},
		{"ZT_IOTHUB_CA_FILE", "CA certificates of the cloud links (default: system)"},
		{"ZT_IOTHUB_HOST_SUFFIX", "host name suffix of the cloud hub"},
		{"MALLOC_ARENA_MAX", "heaps of the C library (default: 2)"},
	};

	/// The help's last part: the environment variables, one a line, their meanings in one column.
	std::string environmentHelp()
	{
		std::size_t width = 0;
		for (const EnvironmentVariable& variable: ENVIRONMENT_VARIABLES)
			width = std::max(width, std::strlen(variable.name));
		std::string text = "Environment variables:\n";
		for (const EnvironmentVariable& variable: ENVIRONMENT_VARIABLES)
		{
			text += "  ";
			text += variable.name;
			text.append(width + 2 - std::strlen(variable.name), ' ');
			text += variable.meaning;
			text += '\n';
		}
		return text;
	}

	/// Takes the write lock of the controller's lock file, kept open (and so held) until the process
	/// ends. Returns the holder's process id when another process holds it (0 when the holder runs
	/// in another process namespace), else -1: also when the file cannot be opened, since the
	/// database beside it cannot be opened either and its start-up reports that.
	int lockInstance(const std::string& path)
	{
		const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
		if (fd < 0)
			return -1;
		struct flock lock = {};
		lock.l_type = F_WRLCK;
		lock.l_whence = SEEK_SET;
		if (::fcntl(fd, F_SETLK, &lock) == 0)
			return -1; // the descriptor stays open for the life of the process
		struct flock holder = {};
		holder.l_type = F_WRLCK;
		holder.l_whence = SEEK_SET;
		const int other = ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK ? holder.l_pid : 0;
		::close(fd);
		return other;
	}

	const unsigned int DEFAULT_WATCHDOG_INTERVAL_S = 30;
	const unsigned int DEFAULT_WATCHDOG_TIMEOUT_S = 10;
		/// The sanity cycle of the watchdog that runs for systemd alone, as a new ap_watchdog row has it.

	/// True when systemd watches this process (WATCHDOG_USEC above 0, and WATCHDOG_PID, when set, this process).
	bool systemdWatchdogAsked()
	{
		const std::string usec = Poco::Environment::get("WATCHDOG_USEC", "");
		char* end = nullptr;
		const unsigned long long value = usec.empty() ? 0 : std::strtoull(usec.c_str(), &end, 10);
		if (value == 0 || *end != '\0')
			return false;
		const std::string pid = Poco::Environment::get("WATCHDOG_PID", "");
		return pid.empty() || pid == std::to_string(Poco::Process::id());
	}

	const long PERIPHERALS_POLL_MS = 500;
	const long BACNET_SERVER_POLL_MS = 300;
	const long WORKERS_START_LIMIT_MS = 120000;
		/// How long a group of workers may take to report that it runs. Workers report when their
		/// loop begins, within seconds even on the board; a group that has not reported after two
		/// minutes will not.

	const long POOL_WAIT_BUDGET_MS = 30000;
	const long POOL_POLL_MS = 100;
	const long FORCED_COMMIT_PAUSE_MS = 1000;
	const long WATCHDOG_JOIN_MS = 3000;
	const long WEB_STOP_LIMIT_MS = 15000;
		/// How long the BACnet server waits at shut-down for the web service to end: its requests ask
		/// the BACnet client, which answers only while the BACnet server runs.
	const long SPACE_POLL_MS = 1000;
	const long SPACE_REPORT_MS = 60000;
	// systemd gives a unit 90 s to stop by default: systemctl is ended only after that and some.
	const long SYSTEMCTL_LIMIT_S = 120;

	const long SHUTDOWN_LIMIT_MS = 50000;
		/// The shut-down has ended this long after it began, so that the database is committed and
		/// closed and the process has ended before systemd's stop time-out (TimeoutStopSec=60 in
		/// tovak.service) kills it. The stops of the apps and of the peripheral workers bound their
		/// own waits and come first; the wait for the pool threads gets what they leave of the
		/// limit, up to its own budget, after the reserve below.
	const long CLOSING_RESERVE_MS = 5000;
		/// Kept from the limit after the wait for the watchdog: the last log entries, the final
		/// commit and the closing of the database.

	const long SHUTDOWN_DEADLINE_MS = SHUTDOWN_LIMIT_MS + CLOSING_RESERVE_MS;
		/// A shut-down that has still not ended this long after it began is stuck in a wait that no
		/// bound covers (a thread holding the database connection forever, a stop that never
		/// returns): the process ends there, before systemd kills it without a word.

	const int SHUTDOWN_TAG = 4242;
		/// Names the shut-down's calls of the database session.

	const unsigned int LOG_THREAD_BUSY = 102;
	const unsigned int LOG_STARTED = 104;
	const unsigned int LOG_TERMINATION_REQUEST = 105;
	const unsigned int LOG_SHUT_DOWN = 106;
	const unsigned int LOG_DATABASE_NEW = 109;
	const unsigned int LOG_NO_CONTROLLER = 110;
	const unsigned int LOG_LEFT_OUT = 111;
	const unsigned int LOG_WEB_SAFE_MODE = 112;
	const unsigned int LOG_CONTROLLER_TAKEN = 113;
	const unsigned int LOG_LOG_SYSTEM_RESTORED = 114;
	const unsigned int LOG_DATABASE_REVISED = 115;

	void console(const std::string& text)
		/// Writes one console line: the time stamp, then the text.
	{
		std::cout << LogHelper::timeStamp(false) << text << std::endl;
	}

	/// A fault of the start that an operator must mend (the environment, the main database): on standard
	/// error, since the log system lives in that database. Once: the journal takes standard output and
	/// error alike, so a line on both would stand in it twice.
	void sayStartFault(const std::string& text)
	{
		std::cout.flush();
		std::cerr << LogHelper::timeStamp(false) << text << std::endl;
	}

	class ShutdownDeadline
		/// Ends the process with exit code 70 when it is not cancelled (destroyed) within the
		/// limit: one console line, the pid file removed, then _Exit without static destructors,
		/// which would wait for the very threads that hang.
	{
	public:
		ShutdownDeadline(long limitMs, const std::string& pidFile):
			_thread([this, limitMs, pidFile]
			{
				std::unique_lock<std::mutex> lock(_mutex);
				if (_cancelled.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return _done; }))
					return;
				console(" Shut-down has not ended within " + std::to_string(limitMs) + " mS. Ending Tovak now");
				if (!pidFile.empty())
					std::remove(pidFile.c_str());
				std::cout.flush();
				std::cerr.flush();
				std::_Exit(Poco::Util::Application::EXIT_SOFTWARE);
			})
		{
		}

		~ShutdownDeadline()
		{
			{
				std::lock_guard<std::mutex> lock(_mutex);
				_done = true;
			}
			_cancelled.notify_one();
			_thread.join();
		}

		ShutdownDeadline(const ShutdownDeadline&) = delete;
		ShutdownDeadline& operator=(const ShutdownDeadline&) = delete;

	private:
		std::mutex _mutex;
		std::condition_variable _cancelled;
		bool _done = false;
		std::thread _thread;
	};

	std::string utcNow(const Poco::DateTime& now)
	{
		return Poco::DateTimeFormatter::format(now, Poco::DateTimeFormat::ISO8601_FORMAT);
	}

	// The main thread takes the termination signals with sigwait. The kernel may still hand a signal
	// sent to the process to another thread, one that does not block it, and there its default action
	// would end the daemon at once, with nothing committed. Those threads pass it on to the main thread.
	pthread_t terminationWaiter;

	extern "C" void passTerminationToWaiter(int sig)
	{
		if (!pthread_equal(pthread_self(), terminationWaiter))
			pthread_kill(terminationWaiter, sig);
	}

	// SIGHUP stops the daemon in order as the others do: a terminal that closes under an interactive
	// daemon, or a service manager that sends it, would otherwise end it by the default action.
	const int TERMINATION_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

	sigset_t terminationSet()
	{
		sigset_t termination;
		sigemptyset(&termination);
		for (int sig: TERMINATION_SIGNALS)
			sigaddset(&termination, sig);
		return termination;
	}

	void routeTerminationToThisThread()
	{
		const sigset_t termination = terminationSet();
		pthread_sigmask(SIG_BLOCK, &termination, nullptr);

		terminationWaiter = pthread_self();
		struct sigaction action = {};
		action.sa_handler = passTerminationToWaiter;
		sigemptyset(&action.sa_mask);
		action.sa_flags = SA_RESTART;
		for (int sig: TERMINATION_SIGNALS)
			sigaction(sig, &action, nullptr);
	}

	int waitForTerminationSignal(long timeoutMs)
		/// The termination signal that arrived within the time (routed to this thread), 0 without one;
		/// a negative time waits for ever.
	{
		const sigset_t termination = terminationSet();
		if (timeoutMs < 0)
		{
			int sig = 0;
			while (sigwait(&termination, &sig) != 0)
				;
			return sig;
		}
		struct timespec wait = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000};
		const int sig = sigtimedwait(&termination, nullptr, &wait);
		return sig > 0 ? sig : 0;
	}
}

//
// DataStartup
//

TovakServer::DataStartup::DataStartup():
	controllerId(-1),
	controllerRows(0),
	bnDeviceId(-1),
	bnDeviceInstance(-1)
{
}

int TovakServer::DataStartup::dbGetStartup()
{
	Poco::Data::Statement controller(*pDB);
	controller << "SELECT id_dv_controller FROM dv_controller WHERE id_dv_controller=id_parent AND active>0 ORDER BY 1 LIMIT 1",
		into(controllerId), now;
	if (controllerId < 0)
	{
		// An active controller whose parent names no controller at all (a key that was deleted or mistyped)
		// is the top of its tree as far as anything can tell: it runs, and the start says so. One below an
		// existing controller is a controller of another system and never runs here.
		Poco::Data::Statement orphan(*pDB);
		orphan << "SELECT c.id_dv_controller, ifnull(c.id_parent, 'NULL') FROM dv_controller c WHERE c.active>0 AND NOT EXISTS"
			" (SELECT 1 FROM dv_controller p WHERE p.id_dv_controller=c.id_parent) ORDER BY 1 LIMIT 1",
			into(controllerId), into(orphanParent), now;
	}

	Poco::Data::Statement rows(*pDB);
	rows << "SELECT count(*) FROM dv_controller", into(controllerRows), now;

	if (controllerId >= 0)
	{
		int appId = 0;
		int boundController = controllerId;
		Poco::Data::Statement modules(*pDB);
		modules << "SELECT a.app_id FROM ap_app a, ap_app_instance b WHERE b.id_ap_app = a.id_ap_app AND a.type=1 AND b.start_at_startup>0 AND b.id_dv_controller=? AND b.instance_nr=1 ORDER BY 1",
			into(appId), use(boundController), range(0, 1);
		while (!modules.done())
		{
			if (modules.execute() > 0)
				moduleIds.push_back(static_cast<TovakModuleType>(appId));
		}
	}
	return controllerId;
}

int TovakServer::DataStartup::dbGetBnDevice()
{
	int boundController = controllerId;
	Poco::Data::Statement device(*pDB);
	device << "SELECT a.id_bn_device, b.instance_nr FROM bn_device a,bn_device_object b WHERE b.id_bn_device=a.id_bn_device AND a.id_bn_gw IS NULL AND b.id_bn_object_type=8 AND id_dv_controller=? ORDER BY 1 LIMIT 1",
		into(bnDeviceId), into(bnDeviceInstance), use(boundController), now;
	return bnDeviceId;
}

bool TovakServer::DataStartup::hasModule(TovakModuleType module) const
{
	return std::find(moduleIds.begin(), moduleIds.end(), module) != moduleIds.end();
}

//
// The application frame
//

TovakServer::TovakServer():
	fdLogOut(-1),
	fdLogErr(-1),
	fdSavedOut(-1),
	fdSavedErr(-1),
	envHome("TOVAK_HOME"),
	envDb("TOVAK_DB"),
	envLoRaWANDb("LORAWAN_SERVER_DB"),
	envLoRaWANService("LORAWAN_SERVER_SERVICE"),
	helpRequested(false),
	inSafeMode(false),
	pPreviousErrorHandler(nullptr),
	cleanedUp(false),
	leftThreadsRunning(false)
{
}

TovakServer::~TovakServer()
{
}

bool TovakServer::threadsLeftRunning() const
{
	return leftThreadsRunning;
}

const std::string& TovakServer::pidFilePath() const
{
	return pidFile;
}

void TovakServer::handleOption(const std::string& name, const std::string& value)
{
	if (name == "pidfile")
		pidFile = value;
	ServerApplication::handleOption(name, value);
}

void TovakServer::initialize(Poco::Util::Application& self)
{
	// The help has been printed while the options were read: nothing is opened or started for it.
	if (helpRequested)
	{
		ServerApplication::initialize(self);
		return;
	}
	// Without TOVAK_HOME the console stays where it is: the start says there what is missing.
	if (!isInteractive() && Poco::Environment::has(envHome))
	{
		const std::string logFile = ZT::Utility::EnvFilePath::makePath(envHome, "tovak", "log").toString();
		fdLogOut = ::open(logFile.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
		fdLogErr = ::open(logFile.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
		if (fdLogOut >= 0 && fdLogErr >= 0)
		{
			std::cout.flush();
			std::cerr.flush();
			fdSavedOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
			fdSavedErr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
			::dup2(fdLogOut, STDOUT_FILENO);
			::dup2(fdLogErr, STDERR_FILENO);
		}
		else
		{
			// Without both descriptors the console stays where it was.
			if (fdLogOut >= 0)
				::close(fdLogOut);
			if (fdLogErr >= 0)
				::close(fdLogErr);
			fdLogOut = fdLogErr = -1;
		}
	}
	loadConfiguration();
	ServerApplication::initialize(self);
	info(" Starting up TOVAK Software Stack");
}

void TovakServer::uninitialize()
{
	if (helpRequested)
	{
		ServerApplication::uninitialize();
		return;
	}
	cleanup();
	info(" TOVAK Software Stack uninitializing");
	ServerApplication::uninitialize();
	info(" TOVAK Software Stack uninitialized successfully");

	if (fdSavedOut >= 0)
	{
		std::cout.flush();
		::close(fdLogOut);
		::dup2(fdSavedOut, STDOUT_FILENO);
		::close(fdSavedOut);
		std::cerr.flush();
		::close(fdLogErr);
		::dup2(fdSavedErr, STDERR_FILENO);
		::close(fdSavedErr);
		fdLogOut = fdLogErr = fdSavedOut = fdSavedErr = -1;
	}
}

void TovakServer::defineOptions(Poco::Util::OptionSet& options)
{
	ServerApplication::defineOptions(options);

	options.addOption(
		Poco::Util::Option("help", "h", "display help information on command line arguments")
			.required(false)
			.repeatable(false)
			.callback(Poco::Util::OptionCallback<TovakServer>(this, &TovakServer::handleHelp)));

	options.addOption(
		Poco::Util::Option("safeMode", "s", "Start in safe-mode, configuration only")
			.required(false)
			.repeatable(false)
			.callback(Poco::Util::OptionCallback<TovakServer>(this, &TovakServer::safeMode)));
}

void TovakServer::handleHelp(const std::string& /*name*/, const std::string& /*value*/)
{
	helpRequested = true;
	Poco::Util::HelpFormatter helpFormatter(options());
	helpFormatter.setCommand(commandName());
	helpFormatter.setUsage("OPTIONS");
	// The frame's own options list --daemon with the others.
	helpFormatter.setHeader("TovakServer.\n Start options:\n");
	helpFormatter.setFooter(environmentHelp());
	helpFormatter.format(std::cout);
	stopOptionsProcessing();
}

void TovakServer::safeMode(const std::string& /*name*/, const std::string& /*value*/)
{
	inSafeMode = true;
}

void TovakServer::info(const std::string& text)
{
	logger().information(LogHelper::timeStamp(false) + text);
}

void TovakServer::log(unsigned int definition)
{
	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(ZT::Utility::Message2(definition));
}

void TovakServer::log(unsigned int definition, const std::string& parameter)
{
	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(ZT::Utility::Message2(definition, parameter));
}

void TovakServer::log(unsigned int definition, const std::string& first, const std::string& second)
{
	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(ZT::Utility::Message2(definition, first, second));
}

void TovakServer::leaveOut(const std::string& what, const std::string& why, const std::string& detail)
{
	console(" " + what + " is not started: " + why + " (" + detail + ")");
	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(ZT::Utility::Message2(LOG_LEFT_OUT, what, why, detail));
}

//
// Start-up
//

int TovakServer::main(const std::vector<std::string>& /*args*/)
{
	// The help text is printed while the options are read; nothing starts for it, so an operator gets it
	// also while another instance serves.
	if (helpRequested)
		return EXIT_OK;

	// A variable the start needs and does not find is a fault of the unit's configuration: no new start
	// mends it, so the daemon names it and ends with a status the unit does not answer with a restart.
	for (const std::string* required : {&envHome, &envDb})
	{
		if (!Poco::Environment::has(*required) || Poco::Environment::get(*required).empty())
		{
			sayStartFault(" The environment variable " + *required + " is not set: Tovak does not start (exit code "
				+ std::to_string(EXIT_CONFIG) + "). Set it in the unit's environment file (/etc/default/tovak).");
			return EXIT_CONFIG;
		}
	}
	// A directory of the database that does not exist (a typo, a data partition not mounted) is no lack of
	// space: waiting would never end.
	std::string databaseDirectory = ZT::Utility::EnvFilePath::makePath(envDb, "Tovak", "db").makeParent().toString();
	while (databaseDirectory.size() > 1 && databaseDirectory.back() == '/')
		databaseDirectory.pop_back();
	struct stat directoryStatus;
	const bool directoryFound = ::stat(databaseDirectory.c_str(), &directoryStatus) == 0;
	const int directoryError = errno;
	if (!directoryFound || !S_ISDIR(directoryStatus.st_mode))
	{
		const std::string reason = directoryFound ? "is no directory"
			: directoryError == ENOENT || directoryError == ENOTDIR ? "does not exist" : std::strerror(directoryError);
		sayStartFault(" DATABASE directory " + databaseDirectory + " (" + envDb + ") " + reason
			+ ": Tovak does not start (exit code 65). Mount or create it, or mend " + envDb + ".");
		return EXIT_DATAERR;
	}

	// One controller is one database: a second daemon on the same database would revise and write it
	// under the first. Daemons of other controllers (other homes, other containers) run side by side.
	const int ownPid = static_cast<int>(Poco::Process::id());
	const int otherPid = lockInstance(ZT::Utility::EnvFilePath::makePath(envDb, "Tovak", "lock").toString());
	if (otherPid >= 0)
	{
		console(" TOVAK is already running!");
		std::cout << "  This PID: " << ownPid << std::endl;
		std::cout << "  Other PID: " << otherPid << std::endl;
		return EXIT_CANTCREAT;
	}

	pErrorHandler.reset(new ZT::Utility::ErrorHandler);
	pPreviousErrorHandler = Poco::ErrorHandler::set(pErrorHandler.get());

	waitForCorrectClock();
	if (!waitForDatabaseSpace())
		return EXIT_OK;
	if (!startDatabase())
		return EXIT_DATAERR;

	startup.dbGetStartup();
	startLogSystem(startup.controllerId);
	reportMissingConfiguration();
	// A database made at this start holds every block, as entry 109 says.
	if (!appliedRevisions.empty() && !newDatabase)
	{
		std::string dates;
		for (const std::string& date : appliedRevisions)
			dates += (dates.empty() ? "" : ", ") + date;
		log(LOG_DATABASE_REVISED, std::to_string(appliedRevisions.size()), dates);
	}
	if (!startup.orphanParent.empty())
	{
		console(" No active controller is its own parent: controller " + std::to_string(startup.controllerId)
			+ ", whose parent " + startup.orphanParent + " names no controller, runs");
		log(LOG_CONTROLLER_TAKEN, std::to_string(startup.controllerId), startup.orphanParent);
	}

	std::unique_ptr<std::vector<Poco::NotificationQueue*>> pWatched;
	ZT::Utility::Watchdog::Parameters parameters;
	int watchdogRows = dbGetWatchdogParameters(startup.controllerId, parameters);
	if (systemdWatchdogAsked())
	{
		// systemd kills a unit whose watchdog it is not fed: whenever it asks (WatchdogSec, in the drop-in the
		// web service writes), the daemon's watchdog runs with a systemd step, the controller's own or one of
		// its own after the controller's steps.
		const auto& methods = parameters.getShutdownMethods();
		const bool fed = watchdogRows > 0 && std::any_of(methods.begin(), methods.end(), [](const auto& method)
			{ return method.type == ZT::Utility::Watchdog::ShutdownMethod::SYSTEMD_WATCHDOG; });
		if (!fed)
		{
			if (watchdogRows <= 0)
				parameters = ZT::Utility::Watchdog::Parameters(DEFAULT_WATCHDOG_INTERVAL_S, DEFAULT_WATCHDOG_TIMEOUT_S, pDB);
			parameters.addShutdownMethod(ZT::Utility::Watchdog::ShutdownMethod(ZT::Utility::Watchdog::ShutdownMethod::SYSTEMD_WATCHDOG));
			console(std::string(" systemd asks for its watchdog (WATCHDOG_USEC) and the controller's watchdog has no systemd step: ")
				+ (watchdogRows > 0 ? "one is added after its steps" : "a watchdog with a systemd step runs"));
			watchdogRows = 1;
		}
	}
	if (watchdogRows > 0)
	{
		pWatched.reset(new std::vector<Poco::NotificationQueue*>);
		pQueueWatchdog.reset(new Poco::NotificationQueue);
		pWatchdog.reset(new ZT::Utility::Watchdog::Watchdog(parameters, pQueueWatchdog.get()));
		pThreadWatchdog.reset(new Poco::Thread(WATCHDOG_THREAD));
		pThreadWatchdog->start(*pWatchdog);
		pThreadWatchdog->setPriority(Poco::Thread::PRIO_LOW);
	}

	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	pool.addCapacity(EXTRA_POOL_THREADS);
	console(" Max nr. of threads is: " + std::to_string(pool.capacity()));

	startWorkers(pWatched.get());

	if (pWatchdog)
	{
		pWatchdog->watchThreads(*pWatched);
		pWatched.reset();
	}

	const int used = pool.used();
	console(" Threads Used: " + std::to_string(used));
	log(LOG_STARTED, std::to_string(used));

	routeTerminationToThisThread();
	const int sig = waitForTerminationSignal(-1);
	console(std::string(" Signal ") + strsignal(sig) + " received");
	cleanup();
	return EXIT_OK;
}

void TovakServer::reportMissingConfiguration()
{
	if (newDatabase)
		log(LOG_DATABASE_NEW);
	if (startup.controllerId <= 0)
	{
		console(startup.controllerRows > 0
			? " NO ACTIVE CONTROLLER in the database: no bus, BACnet or app starts until one is configured and Tovak is "
				"started again; the web service runs in safe mode to configure one."
			: " NO ACTIVE CONTROLLER in the database: no bus, BACnet, web service or app starts until one is "
				"configured and Tovak is started again.");
		log(LOG_NO_CONTROLLER);
	}
}

namespace
{
	std::string reasonOf(const std::exception& e)
	{
		const auto* pPoco = dynamic_cast<const Poco::Exception*>(&e);
		return LogHelper::escapeControls(pPoco ? pPoco->displayText() : std::string(e.what()));
	}
}

void TovakServer::startWorkers(std::vector<Poco::NotificationQueue*>* pWatched)
{
	using ZT::Peripherals::TulPeripheralManager;
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	bool serverWithClient = false;
	// Why the BACnet side that the modules ask for does not run; the web service then runs in safe mode,
	// so that the configuration can be mended over it.
	std::string bacnetLeftOut;
	std::string bacnetDetail;
	const bool bacnetWanted = startup.hasModule(DataStartup::MODULE_BACNET_SERVER)
		|| startup.hasModule(DataStartup::MODULE_BACNET_CLIENT) || startup.hasModule(DataStartup::MODULE_WEB_SERVER_WITH_CLIENT);

	if (startup.controllerId > 0 && !inSafeMode)
	{
		int noted = NotificationQueueWorker::startingWorkers();
		Poco::Stopwatch stopwatch;
		stopwatch.start();
		console(" ------- Peripherals starting -------");
		TulPeripheralManager::start(startup.controllerId);
		waitForStartingWorkers(noted, PERIPHERALS_POLL_MS, WORKERS_START_LIMIT_MS, "Peripherals");
		console(" ------- Peripherals started after " + std::to_string(stopwatch.elapsed() / 1000) + " mS -------");
		if (pWatched)
			TulPeripheralManager::getAllQueues(*pWatched, true);

		if (startup.hasModule(DataStartup::MODULE_BACNET_SERVER))
		{
			if (startup.bnDeviceId < 0)
				startup.dbGetBnDevice();
			if (startup.bnDeviceId < 1)
			{
				bacnetLeftOut = "controller " + std::to_string(startup.controllerId) + " has no BACnet device";
				bacnetDetail = "no bn_device row of it, not behind a gateway, with a Device object";
			}
			else
			{
				noted = NotificationQueueWorker::startingWorkers();
				stopwatch.restart();
				console(" ------- BACnet Server/Client starting -------");
				const bool withClient = startup.hasModule(DataStartup::MODULE_BACNET_CLIENT);
				pQueueBACnet.reset(new Poco::NotificationQueue);
				try
				{
					pBACnetServer.reset(new ZT::BACnet::Server::KemBACnetServer(startup.bnDeviceId, pQueueBACnet.get(), withClient, nullptr));
				}
				catch (const std::exception& e)
				{
					pQueueBACnet.reset();
					bacnetLeftOut = "bn_device " + std::to_string(startup.bnDeviceId) + " does not load";
					bacnetDetail = reasonOf(e);
				}
				if (pBACnetServer)
				{
					pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *pBACnetServer, "BACnet Server");

					for (Notification::ACTION filter: {Notification::PULSE, Notification::COV_EVENT, Notification::DEBOUNCED_VALUE, Notification::DEVICE_CREATED})
					{
						TulPeripheralManager::enqueueNotification(
							new Notification(Notification::SUBSCRIBE, filter, pQueueBACnet.get(), nullptr), false, true);
					}

					waitForStartingWorkers(noted, BACNET_SERVER_POLL_MS, WORKERS_START_LIMIT_MS, "BACnet Server/Client");
					console(" ------- BACnet Server/Client is started " + std::to_string(stopwatch.elapsed() / 1000) + " mS -------");
					TulPeripheralManager::activatePublishing();
					if (pWatched)
						pWatched->push_back(pQueueBACnet.get());
					serverWithClient = withClient;
				}
			}
			if (!bacnetLeftOut.empty())
				leaveOut("The BACnet server", bacnetLeftOut, bacnetDetail);
		}
	}

	if (startup.hasModule(DataStartup::MODULE_BACNET_CLIENT) && !serverWithClient && !inSafeMode)
	{
		// The client runs inside the BACnet server: without it there is no client, and the rest starts.
		if (bacnetLeftOut.empty())
			bacnetLeftOut = "no start-up module starts the BACnet server";
		leaveOut("The BACnet client", "the BACnet server does not run", bacnetLeftOut);
	}

	const bool webConfigured = startup.hasModule(DataStartup::MODULE_WEB_SERVER)
		|| (startup.hasModule(DataStartup::MODULE_WEB_SERVER_WITH_CLIENT) && serverWithClient);
	// The web service is the way to mend a configuration: a controller's start runs it whatever the modules
	// say, in safe mode when it was not configured or the BACnet side it was to serve does not run, and so does
	// a start on controller rows of which none can run. Without any controller row (a first installation, which
	// the installer configures) the daemon waits without it.
	std::string webSafeModeReason;
	if (!inSafeMode && startup.controllerId <= 0 && startup.controllerRows > 0)
		webSafeModeReason = "no controller row is active and its own parent";
	else if (!inSafeMode && startup.controllerId > 0)
	{
		if (!webConfigured)
			webSafeModeReason = startup.hasModule(DataStartup::MODULE_WEB_SERVER_WITH_CLIENT)
				? "no BACnet server with client for its module 103" : "no start-up module starts the web server";
		else if (bacnetWanted && !bacnetLeftOut.empty())
			webSafeModeReason = "the BACnet side does not run";
	}
	if (webConfigured || !webSafeModeReason.empty())
	{
		const bool webSafeMode = inSafeMode || !webSafeModeReason.empty();
		if (!webSafeModeReason.empty())
		{
			console(" The web service runs in safe mode: " + webSafeModeReason);
			log(LOG_WEB_SAFE_MODE, webSafeModeReason);
		}
		pQueueWeb.reset(new Poco::NotificationQueue);
		if (startup.bnDeviceInstance == -1)
			startup.dbGetBnDevice();
		pWebServer.reset(new ZT::TovakWeb::WebServer(static_cast<unsigned int>(startup.bnDeviceInstance), pQueueWeb.get(), nullptr,
			pQueueBACnet.get(), webSafeMode));
		pool.startWithPriority(Poco::Thread::PRIO_LOW, *pWebServer, "Web Server");
		if (pWatched)
			pWatched->push_back(pQueueWeb.get());
	}

	if (startup.hasModule(DataStartup::MODULE_APP_MANAGER) && !inSafeMode)
	{
		pQueueApps.reset(new Poco::NotificationQueue);
		if (startup.bnDeviceInstance == -1)
			startup.dbGetBnDevice();
		pAppManager.reset(new ZT::BACnet::App::AppManager(startup.controllerId, static_cast<unsigned int>(startup.bnDeviceInstance),
			pQueueApps.get(), pQueueBACnet.get()));
		pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *pAppManager, "App Manager");
		if (pWatched)
			pWatched->push_back(pQueueApps.get());
	}
}

void TovakServer::waitForStartingWorkers(int notedCount, long pollMs, long limitMs, const std::string& group)
{
	Poco::Stopwatch stopwatch;
	stopwatch.start();
	do
	{
		Poco::Thread::sleep(pollMs);
		if (NotificationQueueWorker::startingWorkers() <= notedCount)
			return;
	}
	while (stopwatch.elapsed() / 1000 < limitMs);

	console(" " + group + ": " + std::to_string(NotificationQueueWorker::startingWorkers() - notedCount)
		+ " worker(s) did not report that they run within " + std::to_string(limitMs)
		+ " mS. Ending Tovak so that it is started anew.");
	throw Poco::TimeoutException(group + " did not start");
}

void TovakServer::waitForCorrectClock()
{
	Poco::DateTime now;
	bool waited = false;
	for (int pass = 0; now.year() <= 2016; ++pass)
	{
		if (pass % 5 == 0)
			console(" Waiting for system clock to be set. It is now: " + utcNow(now));
		Poco::Thread::sleep(1000);
		now = Poco::DateTime();
		waited = true;
	}
	if (waited)
		console(" System clock is set. It is now: " + utcNow(now));
}

void TovakServer::startLogSystem(int controllerId)
{
	std::string restoredFrom;
	for (int attempt = 0; attempt < 2 && !KemLogSystem::pLogger; ++attempt)
	{
		try
		{
			KemLogSystem::replaceLogger(new KemLogSystem(LOG_SYSTEM_NAME, static_cast<unsigned int>(controllerId)));
		}
		catch (const Poco::Exception& e)
		{
			if (attempt > 0)
			{
				sayStartFault(" The log system does not start (" + LogHelper::escapeControls(e.displayText())
					+ "): Tovak runs without its log in the database");
				return;
			}
			// The log system's row is no setting anyone chooses over the web service: a damaged one is put
			// back as the revision script makes it, so that the start and every later entry can be logged.
			restoredFrom = LogHelper::escapeControls(e.displayText());
			sayStartFault(" The log system's row cannot be read (" + restoredFrom + "): it is restored as made at"
				" installation");
			try
			{
				*pDB << "INSERT OR REPLACE INTO lg_log_system (id_lg_log_system, id_parent_log_system, min_priority, max_logs,"
					" rotation, name, description) VALUES (1, 0, 6, 1000, '1000', 'BACnet Server',"
					" 'Entries of the controller daemon and its libraries')", now;
				if (pDB->isTransaction())
					pDB->commit(0, SHUTDOWN_TAG, true);
			}
			catch (const Poco::Exception& restore)
			{
				sayStartFault(" The log system's row cannot be restored: " + LogHelper::escapeControls(restore.displayText()));
			}
		}
	}
	if (isInteractive())
		KemLogSystem::pLogger->setSecondaryChannel(new ZT::Utility::ConsoleEchoChannel);
	if (!restoredFrom.empty())
		log(LOG_LOG_SYSTEM_RESTORED, restoredFrom);
}

int TovakServer::dbGetWatchdogParameters(int controllerId, ZT::Utility::Watchdog::Parameters& parameters)
{
	ZT::Apps::Entity::ApWatchdog watchdog;
	ZT::Utility::Data::EntityServer engine(pDB);
	const int rows = watchdog.retrieve(controllerId, engine, true, true);
	if (rows > 0)
	{
		parameters = watchdog;
		parameters.setSession(pDB);
	}
	return rows;
}

//
// Databases
//

bool TovakServer::waitForDatabaseSpace()
{
	// Without space the database cannot even be opened for writing (its journal files), and a start
	// that failed here would be repeated by the service manager every few seconds: the daemon waits
	// for the space instead, and a termination signal ends the wait in order.
	const std::string directory = ZT::Utility::EnvFilePath::makePath(envDb, "Tovak", "db").makeParent().toString();
	if (TulDbSession::freeBytes(directory) >= TulDbSession::STORAGE_RESERVE_BYTES)
		return true;
	// No thread but this one runs yet: blocked here, the signals wait for sigtimedwait.
	const sigset_t termination = terminationSet();
	sigset_t previous;
	pthread_sigmask(SIG_BLOCK, &termination, &previous);
	Poco::Stopwatch waited;
	waited.start();
	long reportedAtMs = -SPACE_REPORT_MS;
	while (TulDbSession::freeBytes(directory) < TulDbSession::STORAGE_RESERVE_BYTES)
	{
		const long elapsedMs = static_cast<long>(waited.elapsed() / 1000);
		if (elapsedMs - reportedAtMs >= SPACE_REPORT_MS)
		{
			console(" No space left on the file system of " + directory + " (" + std::to_string(TulDbSession::freeBytes(directory))
				+ " bytes free, " + std::to_string(TulDbSession::STORAGE_RESERVE_BYTES) + " needed): waiting for space");
			reportedAtMs = elapsedMs;
		}
		const int sig = waitForTerminationSignal(SPACE_POLL_MS);
		if (sig != 0)
		{
			console(std::string(" Signal ") + strsignal(sig) + " received while waiting for space: Tovak ends");
			return false;
		}
	}
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	console(" There is space on the file system of " + directory + " again: starting");
	return true;
}

bool TovakServer::startDatabase()
{
	Poco::Data::SQLite::Connector::registerConnector();
	const std::string databasePath = ZT::Utility::EnvFilePath::makePath(envDb, "Tovak", "db").toString();
	const DatabaseFile found = inspectDatabaseFile(databasePath);
	if (found == DatabaseFile::REFUSED)
		return false;
	// Without its revision script a database can be neither made nor revised: nothing is created then.
	const std::string script = ZT::Utility::EnvFilePath::makePath(envHome, "dbRevisions", "sql").toString();
	if (::access(script.c_str(), R_OK) != 0)
	{
		sayStartFault(" REVISION SCRIPT " + script + " cannot be read (" + std::strerror(errno) + "): the database "
			+ databasePath + " is neither made nor revised. Tovak does not start (exit code 65).");
		return false;
	}
	newDatabase = found == DatabaseFile::NEW;
	// The database holds the credentials' hashes and every setting: for the daemon's user alone. The
	// journal files that SQLite makes beside it take its mode.
	for (const char* suffix : {"", "-wal", "-shm", "-journal"})
	{
		const std::string path = databasePath + suffix;
		const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (*suffix ? 0 : O_CREAT), S_IRUSR | S_IWUSR);
		if (fd >= 0)
		{
			::fchmod(fd, S_IRUSR | S_IWUSR);
			::close(fd);
		}
	}
	pDB = new TulDbSession(Poco::Data::SQLite::Connector::KEY, databasePath);
	if (!newDatabase && !databaseIsSound())
		return false;

	*pDB << "PRAGMA foreign_keys=ON", now;
	*pDB << "PRAGMA journal_mode=WAL", now;
	std::string journalMode;
	*pDB << "PRAGMA main.journal_mode", into(journalMode), now;
	console(" PRAGMA journal_mode is " + journalMode);
	std::string lockingMode;
	*pDB << "PRAGMA locking_mode=EXCLUSIVE", into(lockingMode), now;
	console(" PRAGMA locking_mode is " + lockingMode);
	int synchronous = 0;
	*pDB << "PRAGMA main.synchronous", into(synchronous), now;
	console(" PRAGMA synchronous is " + std::to_string(synchronous));

	console(" REVISING TOVAK-STACK DATABASE...");
	ZT::Utility::Data::DbRevisor revisor(pDB, Poco::Path(script));
	const int result = revisor.revise();
	appliedRevisions = revisor.appliedBlocks();
	if (result < 0)
	{
		sayStartFault(" Revising the database " + databasePath + " with " + script + " failed (code "
			+ std::to_string(result) + "). Tovak does not start (exit code 65).");
		if (newDatabase)
		{
			// A database made at this start and not finished would be taken by the next start as one that
			// exists, without the first installation's message: it goes, so that the next start makes it anew.
			delete pDB;
			pDB = nullptr;
			for (const char* suffix : {"", "-wal", "-shm", "-journal"})
				std::remove((databasePath + suffix).c_str());
			sayStartFault(" The database made at this start was removed: the next start makes it anew.");
		}
		return false;
	}
	reviseTOVAKLoRaWANServerDatabase();
	return true;
}

namespace
{
	off_t fileSize(const std::string& path)
	{
		struct stat status;
		return ::stat(path.c_str(), &status) == 0 ? status.st_size : 0;
	}
}

TovakServer::DatabaseFile TovakServer::inspectDatabaseFile(const std::string& path)
{
	struct stat status;
	const bool missing = ::stat(path.c_str(), &status) != 0;
	if (missing)
	{
		if (errno != ENOENT)
		{
			sayStartFault(" DATABASE " + path + " cannot be examined (" + std::strerror(errno)
				+ "). Tovak does not start (exit code 65).");
			return DatabaseFile::REFUSED;
		}
	}
	else if (!S_ISREG(status.st_mode))
	{
		sayStartFault(" DATABASE " + path + " is no file (a directory or a device) and cannot hold the "
			"database. Tovak does not start (exit code 65); move it aside and restore the database.");
		return DatabaseFile::REFUSED;
	}
	else if (::access(path.c_str(), R_OK | W_OK) != 0)
	{
		sayStartFault(" DATABASE " + path + " cannot be read and written by this process ("
			+ std::strerror(errno) + "). Tovak does not start (exit code 65).");
		return DatabaseFile::REFUSED;
	}
	else if (status.st_size > 0 || fileSize(path + "-wal") > 0)
		return DatabaseFile::PRESENT;

	sayStartFault(std::string(" DATABASE ") + path + (missing ? " is missing" : " is empty")
		+ ": a new database is made from the revision script, as at a first installation. It holds no "
		"configuration: unless one is written, no bus, BACnet or web service starts.");
	return DatabaseFile::NEW;
}

bool TovakServer::databaseIsSound()
{
	std::vector<std::string> findings;
	try
	{
		*pDB << "PRAGMA quick_check", into(findings), now;
	}
	catch (const Poco::Exception& e)
	{
		findings.assign(1, e.displayText());
	}
	if (findings.size() == 1 && findings.front() == "ok")
		return true;

	const std::string path = ZT::Utility::EnvFilePath::makePath(envDb, "Tovak", "db").toString();
	sayStartFault(" DATABASE DAMAGED: " + path + " failed its check; nothing was written to it. Tovak does "
		"not start (exit code 65): restore the database from a backup.");
	const std::size_t shown = std::min<std::size_t>(findings.size(), 10);
	for (std::size_t i = 0; i < shown; ++i)
		sayStartFault("  " + LogHelper::escapeControls(findings[i]));
	if (findings.size() > shown)
		sayStartFault("  ... and " + std::to_string(findings.size() - shown) + " more findings");
	return false;
}

bool TovakServer::reviseTOVAKLoRaWANServerDatabase()
{
	std::unique_ptr<TulDbSession> pSession;
	bool stoppedHere = false;
	try
	{
		const Poco::Path database = ZT::Utility::EnvFilePath::makePath(envLoRaWANDb, "tovak-lorawan-server", "db");
		if (!Poco::File(database).exists())
			return false;
		const Poco::Path script = ZT::Utility::EnvFilePath::makePath(envLoRaWANDb, "DbUpgrade", "sql");
		if (!Poco::File(script).exists())
			return true;

		const Poco::Timestamp scriptRevision = ZT::Utility::Data::DbRevisor::getRevision(script);
		Poco::Timestamp databaseRevision;
		{
			TulDbSession session(Poco::Data::SQLite::Connector::KEY, database.toString());
			ZT::Utility::Data::DbRevisor::dbGetRevision(&session, databaseRevision);
		}
		if (scriptRevision == databaseRevision)
			return true;

		console(" REVISING TOVAK-LORAWAN-SERVER DATABASE...");
		std::string status;
		if (runSystemctl("status", status) < 0)
			return false;
		if (status.find("(running)") != std::string::npos)
		{
			// The server writes its database while it runs: without a confirmed stop the database
			// is left as it is, and a server that may still run is not started a second time.
			std::string ignored;
			const int stopped = runSystemctl("stop", ignored);
			if (stopped < 0)
				return false;
			if (stopped != 0)
			{
				console(" TOVAK LoRaWAN Server did not stop (systemctl exit code " + std::to_string(stopped)
					+ "); its database is not revised");
				return false;
			}
			stoppedHere = true;
		}

		pSession.reset(new TulDbSession(Poco::Data::SQLite::Connector::KEY, database.toString()));
		try
		{
			std::string epoch("1970-01-01 00:00:00");
			*pSession << "CREATE TABLE IF NOT EXISTS 'db_revision' ('id_db_revision' INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,'ts_revision' DATETIME NOT NULL)", now;
			*pSession << "INSERT OR REPLACE INTO db_revision (id_db_revision,ts_revision) SELECT 1,? WHERE NOT EXISTS (SELECT * FROM db_revision WHERE id_db_revision=1)",
				use(epoch), now;
		}
		catch (const std::exception& e)
		{
			console(std::string(" Cannot create db_revision in TOVAK LoRaWAN Server database. Exception: ") + e.what());
		}

		ZT::Utility::Data::DbRevisor revisor(pSession.get(), script);
		const int result = revisor.revise();
		if (result < 0)
			console(" Revising TOVAK LoRaWAN Server database failed at startup with exit code: " + std::to_string(result));
		pSession.reset();

		if (stoppedHere)
		{
			std::string ignored;
			if (runSystemctl("start", ignored) < 0)
				return false;
		}
		return true;
	}
	catch (const std::exception& e)
	{
		console(std::string(" Revising TOVAK LoRaWAN Server database failed at startup with exception: ") + e.what());
		pSession.reset();
		if (stoppedHere)
		{
			try
			{
				std::string ignored;
				runSystemctl("start", ignored);
			}
			catch (const std::exception&)
			{
				// Nothing about the LoRaWAN server stops the daemon.
			}
		}
		return false;
	}
}

bool TovakServer::isSystemdUnitName(const std::string& name)
{
	if (name.empty() || name.size() > 256 || name[0] == '-')
		return false;
	return std::all_of(name.begin(), name.end(), [](char c)
	{
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
			|| c == ':' || c == '-' || c == '_' || c == '.' || c == '\\' || c == '@';
	});
}

int TovakServer::runSystemctl(const std::string& verb, std::string& output)
{
	const std::string unit = Poco::Environment::get(envLoRaWANService);
	if (!isSystemdUnitName(unit))
	{
		console(" " + envLoRaWANService + " does not name a systemd unit; systemctl is not run");
		throw Poco::InvalidArgumentException(envLoRaWANService, unit);
	}

	// systemctl gets the unit as an argument of its own: no shell ever reads the value.
	std::string printed;
	const ZT::Utility::ProgramRunner::Result result =
		ZT::Utility::ProgramRunner::run({"systemctl", verb, unit}, printed, Poco::Timespan(SYSTEMCTL_LIMIT_S, 0));
	output += printed;
	if (!result.started || result.killed)
		return -1;
	return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

//
// Shut-down
//

void TovakServer::commitForShutdown()
{
	// The shut-down goes on to its end whatever the commit meets: what was not stored is said.
	try
	{
		pDB->commit(0, SHUTDOWN_TAG, true);
	}
	catch (const Poco::Exception& e)
	{
		console(" The pending changes are not stored: " + e.displayText());
	}
}

void TovakServer::cleanup()
{
	if (cleanedUp)
		return;
	cleanedUp = true;

	// The shut-down runs to its end: a further termination request (a second signal, or the error
	// handler's or the watchdog's terminate()) would otherwise kill the process half-way, before the
	// database is committed and closed. Every wait below is bounded.
	for (int sig: TERMINATION_SIGNALS)
		std::signal(sig, SIG_IGN);
	ZT::Utility::ErrorHandler::shutdownBegins();

	Poco::Stopwatch sinceRequest;
	sinceRequest.start();
	const ShutdownDeadline deadline(SHUTDOWN_DEADLINE_MS, pidFile);

	log(LOG_TERMINATION_REQUEST);
	info(" Termination request");

	if (pWatchdog)
		pWatchdog->setShuttingDown();

	Poco::AutoPtr<Poco::Notification> pStop(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));

	if (pAppManager)
	{
		pQueueApps->enqueueUrgentNotification(pStop);
		console(" Wait for APPs to stop...");
		if (pAppManager->waitForAllAppsToStop())
			console(" All APPs have stopped");
		else
			console(" APPs that did not stop are left running");
	}

	console(" main(A)");
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	if (pQueueWeb)
	{
		pQueueWeb->enqueueUrgentNotification(pStop);
		// Requests in progress may wait on the BACnet client: it answers them until the web service ends.
		for (long waitedMs = 0; pWebServer && pool.isBusy(*pWebServer) && waitedMs < WEB_STOP_LIMIT_MS; waitedMs += POOL_POLL_MS)
			Poco::Thread::sleep(POOL_POLL_MS);
	}
	console(" main(B)");
	if (pQueueBACnet)
		pQueueBACnet->enqueueUrgentNotification(pStop);
	console(" main(C)");
	if (startup.controllerId > 0)
		ZT::Peripherals::TulPeripheralManager::stop();
	console(" main(D)");

	info(" Termination request, waiting for threads to finish...");
	const long elapsedMs = static_cast<long>(sinceRequest.elapsed() / 1000);
	const long poolBudget = std::min(POOL_WAIT_BUDGET_MS, SHUTDOWN_LIMIT_MS - CLOSING_RESERVE_MS - WATCHDOG_JOIN_MS - elapsedMs);
	for (long budget = poolBudget; budget > 0; budget -= POOL_POLL_MS)
	{
		// The session's commit timer runs on a pool thread too: when it, or one thread beside it, is all
		// that is left busy, commit now instead of waiting for its deadline, or for a pair that a client
		// left open (a configuration save) or that a hung thread will never close, which hold the timer
		// back and which the shut-down commits in any case.
		const int busyBesideTimer = pool.used() - (pDB && pDB->commitTimerRunning() ? 1 : 0);
		if (busyBesideTimer <= 1 && pDB && pDB->isTransaction())
		{
			console(" Force COMMIT for shutdown");
			commitForShutdown();
			Poco::Thread::sleep(FORCED_COMMIT_PAUSE_MS);
			budget -= FORCED_COMMIT_PAUSE_MS;
		}
		Poco::Thread::sleep(POOL_POLL_MS);
		if (pool.used() == 0)
			break;
	}

	console(" main(E)");
	std::vector<std::string> busy = pool.busyThreadNames();
	if (!busy.empty())
	{
		console(" main(E2)");
		for (const std::string& name: busy)
			log(LOG_THREAD_BUSY, name);
		console(" main(E3)");
		// Poco's stop waits 10 s for each thread that is still busy, one after the other: a few hung
		// threads would hold the shut-down past systemd's stop time-out, before the final commit.
		// Threads that are still busy are left running; the process ends without them.
		pool.stopAll(0);
		console(" main(E4)");
	}

	console(" main(F)");
	if (pDB && pDB->isTransaction())
	{
		console(" main(F2)");
		commitForShutdown();
		console(" main(F3)");
	}

	console(" main(G)");
	if (startup.controllerId > 0)
		ZT::Peripherals::TulPeripheralManager::destroy();
	console(" main(H)");

	info(" All threads terminated. Shut down Tovak Server");

	// A worker whose thread is still running after the pool was stopped is left allocated, with its
	// queue; so is every queue another worker could still post to.
	const bool appsLeftRunning = pAppManager && pAppManager->appsRunning();
	const bool stragglers = !pool.busyThreadNames().empty() || appsLeftRunning;
	auto release = [&](auto& pWorker, std::unique_ptr<Poco::NotificationQueue>& pQueue, const std::string& marker,
		bool inUse = false)
	{
		if (!pWorker)
			return;
		console(marker);
		if (inUse || pool.isBusy(*pWorker))
		{
			console(" A worker has not ended; it stays allocated");
			static_cast<void>(pWorker.release());
		}
		else
			pWorker.reset();
		if (stragglers)
			static_cast<void>(pQueue.release());
		else
			pQueue.reset();
	};
	release(pBACnetServer, pQueueBACnet, " main(H1)");
	release(pWebServer, pQueueWeb, " main(H3)");
	// App threads that did not end still use the app manager and its pool.
	release(pAppManager, pQueueApps, " main(H5)", appsLeftRunning);

	console(" main(I)");
	bool watchdogEnded = true;
	if (pWatchdog)
	{
		console(" main(I2)");
		pQueueWatchdog->enqueueUrgentNotification(pStop);
		pStop = nullptr;
		if (!pThreadWatchdog->tryJoin(WATCHDOG_JOIN_MS))
		{
			console(" main(I2-1)");
			log(LOG_THREAD_BUSY, pThreadWatchdog->getName());
			console(" main(I2-2)");
			// The watchdog's thread still uses the watchdog, its queue and its thread object.
			watchdogEnded = false;
			static_cast<void>(pThreadWatchdog.release());
			static_cast<void>(pWatchdog.release());
			static_cast<void>(pQueueWatchdog.release());
		}
		else
		{
			pThreadWatchdog.reset();
			pWatchdog.reset();
			pQueueWatchdog.reset();
		}
		console(" main(I3)");
	}

	// Threads that have not ended may still log and use the database: then the log system and the
	// session stay, after what was logged has been written and committed.
	const bool closeDown = watchdogEnded && !stragglers;
	leftThreadsRunning = !closeDown;

	console(" main(J)");
	log(LOG_SHUT_DOWN);
	console(" main(K)");
	if (KemLogSystem::pLogger && closeDown)
	{
		// Deleting the log system waits until its channel thread has written every queued entry,
		// and until the error handler has logged an exception another thread may still throw.
		KemLogSystem::replaceLogger(nullptr);
	}
	else if (KemLogSystem::pLogger)
		Poco::Logger::get(LOG_SYSTEM_NAME).getChannel()->close();
	if (pDB && pDB->isTransaction())
		commitForShutdown();

	console(" main(L)");
	if (pDB && closeDown)
	{
		delete pDB;
		pDB = nullptr;
		std::cout << " SQLite has closed" << std::endl;
		Poco::Data::SQLite::Connector::unregisterConnector();
	}

	console(" main(M)");
	pStop = nullptr;
	console(" main(P)");

	if (pErrorHandler)
		Poco::ErrorHandler::set(pPreviousErrorHandler);

	console(" main(Q - DONE AND DEAD!)");
}
