// The daemon Tovak started for real with a temporary home: command line, single instance, database
// revision, start-up and orderly shut-down, the clock wait, the systemd notifications and the LoRaWAN
// server's database.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <glob.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
	// Bound of every wait for the daemon; a sanitised start takes a few seconds.

bool lineEndsWith(const std::string& line, const std::string& end)
{
	return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
}

/// Counts the lines of standard output that contain text.
std::size_t countLines(const ChildProcess& daemon, const std::string& text)
{
	const auto lines = daemon.stdoutLines();
	return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
		[&](const ChildProcess::Line& line) { return line.text.find(text) != std::string::npos; }));
}

/// The lines of standard output and error together that hold the text.
std::size_t countLinesOfBothStreams(const ChildProcess& daemon, const std::string& text)
{
	const auto errors = daemon.stderrLines();
	return countLines(daemon, text) + static_cast<std::size_t>(std::count_if(errors.begin(), errors.end(),
		[&](const ChildProcess::Line& line) { return line.text.find(text) != std::string::npos; }));
}

/// Every file and directory below the directory, recursively, sorted.
std::vector<std::string> filesBelow(const std::string& directory)
{
	std::vector<std::string> found;
	std::vector<std::string> children;
	Poco::File(directory).list(children);
	for (const std::string& child: children)
	{
		const std::string path = directory + "/" + child;
		found.push_back(path);
		if (Poco::File(path).isDirectory() && !Poco::File(path).isLink())
		{
			const std::vector<std::string> below = filesBelow(path);
			found.insert(found.end(), below.begin(), below.end());
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}

/// The whole content of a file.
std::string readWhole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The C++ sources and headers below the repository's directories that the patterns (relative, globbed) name.
std::vector<std::string> sourceFiles(const std::vector<std::string>& patterns)
{
	std::vector<std::string> files;
	for (const std::string& pattern: patterns)
	{
		glob_t found = {};
		if (::glob((ZT::Test::sourceDir() + "/" + pattern).c_str(), GLOB_ONLYDIR, nullptr, &found) == 0)
		{
			for (std::size_t i = 0; i < found.gl_pathc; ++i)
				for (const std::string& file: filesBelow(found.gl_pathv[i]))
					if (lineEndsWith(file, ".cpp") || lineEndsWith(file, ".h"))
						files.push_back(file);
		}
		::globfree(&found);
	}
	return files;
}

class Daemon: public ::testing::Test
{
protected:
	/// Starts the daemon and waits until it has started its workers and waits for its termination request.
	std::unique_ptr<ChildProcess> startRunning(const std::vector<std::string>& args = {},
		const std::vector<std::string>& wrapper = {})
	{
		auto daemon = home.start(args, wrapper);
		EXPECT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();
		EXPECT_TRUE(daemon->waitUntilWaitingForSignal(WAIT_MS)) << daemon->output();
		return daemon;
	}

	/// Sends SIGTERM and returns the exit code.
	static int terminate(ChildProcess& daemon)
	{
		daemon.signal(SIGTERM);
		return daemon.waitForExit(WAIT_MS);
	}

	DaemonHome home;
};

} // namespace

TEST_F(Daemon, HelpListsTheOptionsAndVariablesAndStartsNothing)
{
	// Every environment variable that the daemon's code names, as its help must list it.
	// A string constant of the families the daemon's variables belong to, or any name passed to getenv.
	std::set<std::string> variables;
	for (const std::string& file: sourceFiles({"Tovak/src", "ZT_*/src", "ZT_*/include", "platform/*/src"}))
	{
		const std::string text = readWhole(file);
		for (const std::string start: {"\"TOVAK_", "\"LORAWAN_", "\"BACNET_", "\"ZT_", "getenv(\""})
		{
			for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
			{
				const std::size_t name = text.find('"', at) + 1;
				const std::size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", name);
				if (end != std::string::npos && end > name && text[end] == '"')
					variables.insert(text.substr(name, end - name));
			}
		}
	}
	ASSERT_TRUE(variables.count("TOVAK_HOME") && variables.count("BACNET_IP_PORT")) << "the sources were not read";

	const std::string tree = Poco::Path(home.home()).parent().toString();
	const std::vector<std::string> before = filesBelow(tree);
	for (const char* option: {"--help", "-h"})
	{
		SCOPED_TRACE(option);
		auto daemon = home.start({option});
		ASSERT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
		const std::string output = daemon->output();
		for (const char* expected: {"usage: ", " OPTIONS", "TovakServer.", " Start options:",
				"-h, --help", "display help information on command line arguments",
				"-s, --safeMode", "Start in safe-mode, configuration only", "--daemon", "--pidfile", "--umask",
				"Environment variables:"})
			EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
		for (const std::string& variable: variables)
			EXPECT_TRUE(std::regex_search(output, std::regex("\n  " + variable + " +\\S"))) << variable << "\n" << output;
		EXPECT_EQ(output.find("deamon"), std::string::npos) << output;
		// Nothing starts, so nothing starts up or shuts down.
		for (const char* started: {"Starting up", "main(", "Termination request", "uninitializ", "Waiting for system clock"})
			EXPECT_EQ(output.find(started), std::string::npos) << started << "\n" << output;
	}
	EXPECT_FALSE(Poco::File(home.database()).exists());
	EXPECT_EQ(filesBelow(tree), before) << "the help created or removed files";
}

TEST_F(Daemon, ASecondInstanceOfAControllerEndsWith73WhileOtherControllersRunBeside)
{
	auto first = startRunning();
	auto second = home.start();
	ASSERT_EQ(second->waitForExit(WAIT_MS), 73) << second->output();
	EXPECT_TRUE(second->waitForOutput(" TOVAK is already running!", 0));
	EXPECT_TRUE(second->waitForOutput("  This PID: " + std::to_string(second->pid()), 0)) << second->output();
	EXPECT_TRUE(second->waitForOutput("  Other PID: " + std::to_string(first->pid()), 0)) << second->output();

	// Asking for help is no second instance: the options come, whatever runs.
	auto help = home.start({"--help"});
	ASSERT_EQ(help->waitForExit(WAIT_MS), 0) << help->output();
	EXPECT_TRUE(help->waitForOutput("-h, --help", 0)) << help->output();
	EXPECT_EQ(countLines(*help, "already running"), 0u) << help->output();

	// A daemon of another controller (its own home and database) is no second instance: it starts
	// beside the first although it runs under the same name.
	DaemonHome otherHome;
	auto other = otherHome.start();
	EXPECT_TRUE(other->waitForOutput(" Threads Used: ", WAIT_MS)) << other->output();
	EXPECT_EQ(countLines(*other, "already running"), 0u) << other->output();
	EXPECT_TRUE(other->waitUntilWaitingForSignal(WAIT_MS));
	EXPECT_EQ(terminate(*other), 0) << other->output();

	EXPECT_TRUE(first->waitUntilWaitingForSignal(WAIT_MS));
	EXPECT_EQ(terminate(*first), 0) << first->output();

	// The lock ends with the process that held it: the next start of the same home runs.
	auto again = startRunning();
	EXPECT_EQ(countLines(*again, "already running"), 0u) << again->output();
	EXPECT_EQ(terminate(*again), 0) << again->output();
}

TEST_F(Daemon, ABrokenRevisionScriptEndsWith65BeforeAnyConfigurationIsRead)
{
	struct Case
	{
		const char* name;
		const char* appended; ///< Appended to dbRevisions.sql; null removes the script.
		const char* said;
	};
	const Case cases[] = {
		{"a statement the database refuses", "\n2030-01-01 00:00:00\nCREATE TABLE broken (;\n", "/dbRevisions.sql failed (code -11)"},
		{"an item that starts with another digit", "\n2030-01-01 00:00:00\n1 = 1;\n", "/dbRevisions.sql failed (code -12)"},
		{"a statement without its end", "\n2030-01-01 00:00:00\nCREATE TABLE unfinished (id INTEGER)\n",
			"/dbRevisions.sql failed (code -5)"},
		{"no script", nullptr, "/dbRevisions.sql cannot be read"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		DaemonHome broken;
		const std::string script = broken.home() + "/dbRevisions.sql";
		if (c.appended)
		{
			std::ofstream out(script, std::ios::app);
			out << c.appended;
		}
		else
			Poco::File(script).remove();

		auto daemon = broken.start();
		ASSERT_EQ(daemon->waitForExit(WAIT_MS), 65) << daemon->output();
		EXPECT_EQ(countLinesOfBothStreams(*daemon, c.said), 1u) << daemon->output();
		EXPECT_EQ(countLines(*daemon, " Max nr. of threads is: "), 0u);
		// A database made at this start and not finished is gone: the next start is a first installation again.
		EXPECT_FALSE(Poco::File(broken.database()).exists());
	}
}

TEST_F(Daemon, AMissingTovakDbEndsWith78AndNamesIt)
{
	home.environment.erase("TOVAK_DB");
	auto daemon = home.start();
	ASSERT_EQ(daemon->waitForExit(WAIT_MS), 78) << daemon->output();
	EXPECT_TRUE(daemon->waitForOutput(" The environment variable TOVAK_DB is not set", 0)) << daemon->output();
	EXPECT_TRUE(daemon->waitForOutput(" main(Q - DONE AND DEAD!)", 0)) << daemon->output();
}

namespace {

std::string fileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Whether a line of standard error holds the text: the operator's journal has it, whatever the log system.
bool saidOnStandardError(const ChildProcess& daemon, const std::string& text)
{
	const auto lines = daemon.stderrLines();
	return std::any_of(lines.begin(), lines.end(),
		[&](const ChildProcess::Line& line) { return line.text.find(text) != std::string::npos; });
}

} // namespace

TEST_F(Daemon, ADamagedDatabaseIsLeftAsItIsAndEndsWith65)
{
	home.reviseDatabase();
	home.execFile("db/demo.sql");
	const std::string database = home.database();
	const long pageSize = std::stol(home.query("PRAGMA page_size"));
	const long page = std::stol(home.query("SELECT rootpage FROM sqlite_master WHERE name='bn_object_type'"));
	// 16 bytes over the head of one table's page, as a torn write or a failing card leaves them.
	const std::string damage = "head -c 16 /dev/zero | tr '\\000' '\\377' | dd of='" + database + "' bs=1 seek="
		+ std::to_string((page - 1) * pageSize) + " conv=notrunc status=none";
	ASSERT_EQ(std::system(damage.c_str()), 0);
	const std::string damaged = fileBytes(database);

	auto daemon = home.start();
	ASSERT_EQ(daemon->waitForExit(WAIT_MS), 65) << daemon->output();
	EXPECT_TRUE(saidOnStandardError(*daemon, " DATABASE DAMAGED: " + database)) << daemon->output();
	EXPECT_EQ(countLinesOfBothStreams(*daemon, " DATABASE DAMAGED: "), 1u) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " REVISING TOVAK-STACK DATABASE..."), 0u) << daemon->output();
	EXPECT_TRUE(fileBytes(database) == damaged) << "the daemon wrote to the damaged file";
}

TEST_F(Daemon, AnEmptyOrMissingDatabaseStartsAsAFirstInstallationAndSaysSo)
{
	struct Case
	{
		const char* name;
		bool empty;     ///< a file of zero length, else none
		const char* said;
	};
	const Case cases[] = {
		{"a file of zero length", true, " is empty: a new database is made from the revision script"},
		{"no file", false, " is missing: a new database is made from the revision script"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		DaemonHome fresh;
		if (c.empty)
			std::ofstream(fresh.database()).close();
		auto daemon = fresh.start();
		EXPECT_TRUE(daemon->waitForOutput(" NO ACTIVE CONTROLLER in the database", WAIT_MS)) << daemon->output();
		ASSERT_TRUE(daemon->waitUntilWaitingForSignal(WAIT_MS)) << daemon->output();
		EXPECT_TRUE(saidOnStandardError(*daemon, " DATABASE " + fresh.database() + c.said)) << daemon->output();
		EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
		EXPECT_EQ(fresh.query("SELECT group_concat(id_lg_log_def) FROM (SELECT id_lg_log_def FROM lg_log"
			" WHERE id_lg_log_def IN (109, 110) ORDER BY id_lg_log)"), "109,110");
	}
}

TEST_F(Daemon, ADirectoryInPlaceOfTheDatabaseEndsWith65WithoutWaiting)
{
	Poco::File(home.database()).createDirectories();
	auto daemon = home.start();
	// Nothing that waiting could mend: it ends at once, without opening anything there.
	ASSERT_EQ(daemon->waitForExit(WAIT_MS), 65) << daemon->output();
	EXPECT_TRUE(saidOnStandardError(*daemon, " DATABASE " + home.database() + " is no file")) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " PRAGMA journal_mode is "), 0u) << daemon->output();
	EXPECT_TRUE(Poco::File(home.database()).isDirectory());
}

TEST_F(Daemon, AsADaemonItWritesItsConsoleToTovakLogInItsHome)
{
	const std::string pidFile = home.home() + "/tovak.pid";
	auto launcher = home.start({"--daemon", "--pidfile=" + pidFile});
	ASSERT_EQ(launcher->waitForExit(WAIT_MS), 0) << launcher->output();
	pid_t pid = 0;
	// The daemon writes its pid and a line end; a file read before the line end may hold part of the number.
	for (int i = 0; i < 6000 && pid <= 0; ++i)
	{
		std::ifstream in(pidFile);
		const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		if (!text.empty() && text.back() == '\n')
			pid = static_cast<pid_t>(std::stol(text));
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_GT(pid, 0);
	ASSERT_TRUE(ZT::Test::waitUntilWaitingForSignal(pid, WAIT_MS));
	::kill(pid, SIGTERM);
	ASSERT_TRUE(ZT::Test::waitUntilEnded(pid, WAIT_MS));

	const std::string logFile = home.home() + "/tovak.log";
	std::ifstream in(logFile);
	const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// Lines of the frame's logger (standard error) and console lines (standard output) alike.
	for (const char* expected: {" Starting up TOVAK Software Stack", " REVISING TOVAK-STACK DATABASE...", " Threads Used: ",
			" main(Q - DONE AND DEAD!)", " TOVAK Software Stack uninitialized successfully"})
		EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
	struct stat status;
	ASSERT_EQ(::stat(logFile.c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0600u);
	EXPECT_EQ(launcher->output().find(" Threads Used: "), std::string::npos);
}

TEST_F(Daemon, ACleanStartAndSigtermShutDownInOrderWithNothingLostFromTheLog)
{
	home.execFile("db/demo.sql");
	auto daemon = startRunning();
	for (const char* started: {" ------- Peripherals started after ", " ------- BACnet Server/Client is started ", " Max nr. of threads is: 28"})
		EXPECT_EQ(countLines(*daemon, started), 1u) << started << "\n" << daemon->output();

	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();

	const std::vector<std::string> markers = {" main(A)", " main(B)", " main(C)", " main(D)", " main(E)", " main(F)",
		" main(G)", " main(H)", " main(H1)", " main(H3)", " main(H5)", " main(I)", " main(I2)", " main(I3)",
		" main(J)", " main(K)", " main(L)", " main(M)", " main(P)", " main(Q - DONE AND DEAD!)"};
	auto next = markers.begin();
	for (const ChildProcess::Line& line: daemon->stdoutLines())
	{
		if (next != markers.end() && lineEndsWith(line.text, *next))
			++next;
	}
	EXPECT_EQ(next, markers.end()) << "missing or out of order: " << (next == markers.end() ? "" : *next) << "\n" << daemon->output();

	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 1u);
	for (const char* unexpected: {" main(E2)", "seems frozen", "stays allocated", "UPS, open transaction"})
		EXPECT_EQ(countLines(*daemon, unexpected), 0u) << unexpected << "\n" << daemon->output();

	// Started (104), termination requested (105) and the last entry before the log closes (106).
	for (const char* definition: {"104", "105", "106"})
		EXPECT_EQ(home.query(std::string("SELECT count(*) FROM lg_log WHERE id_lg_log_def=") + definition), "1") << definition;
}

TEST_F(Daemon, ASecondTerminationRequestDoesNotCutTheShutDownShort)
{
	auto daemon = startRunning();
	daemon->signal(SIGTERM);
	ASSERT_TRUE(daemon->waitForOutput(" main(A)", WAIT_MS)) << daemon->output();
	daemon->signal(SIGTERM);
	daemon->signal(SIGINT);
	daemon->signal(SIGHUP);
	ASSERT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 1u) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " main(Q - DONE AND DEAD!)"), 1u);
}

TEST_F(Daemon, EveryTerminationSignalStopsItInOrderWithTheLogCommitted)
{
	home.execFile("db/demo.sql");
	for (int sig: {SIGTERM, SIGINT, SIGQUIT, SIGHUP})
	{
		SCOPED_TRACE(strsignal(sig));
		auto daemon = startRunning();
		daemon->signal(sig);
		ASSERT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
		EXPECT_EQ(countLines(*daemon, " main(Q - DONE AND DEAD!)"), 1u) << daemon->output();
		EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 1u) << daemon->output();
	}
	// Each stop logged its termination request (105) and its last entry (106).
	EXPECT_EQ(home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=106"), "4");
}

TEST_F(Daemon, SafeModeStartsOnlyTheWebServer)
{
	home.configureController({101, 102, 104, 105}, false);
	auto daemon = startRunning({"--safeMode"});
	EXPECT_EQ(countLines(*daemon, " ------- Peripherals starting -------"), 0u);
	EXPECT_EQ(countLines(*daemon, " ------- BACnet Server/Client starting -------"), 0u);
	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " main(H3)"), 1u);
	EXPECT_EQ(countLines(*daemon, " main(H1)") + countLines(*daemon, " main(H5)"), 0u);
}

TEST_F(Daemon, ABACnetClientWithoutItsServerIsLeftOutAndTheWebServiceRunsInSafeModeToMendIt)
{
	home.configureController({102}, false);
	home.exec("UPDATE tk_http SET http_port=" + std::to_string(ZT::Test::reservedPort()) + ", use_https=0");
	auto daemon = startRunning();
	EXPECT_EQ(countLines(*daemon, " ------- Peripherals started after "), 1u) << daemon->output();
	EXPECT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();
	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();
	EXPECT_EQ(countLines(*daemon, "Pure BACnet Client not implemented!"), 0u) << daemon->output();
	EXPECT_EQ(home.query("SELECT group_concat(e, char(10)) FROM (SELECT l.id_lg_log_def || ':' || group_concat(p.value, '|')"
		" AS e FROM lg_log l JOIN lg_log_param p USING (id_lg_log) WHERE l.id_lg_log_def IN (111, 112) GROUP BY l.id_lg_log"
		" ORDER BY l.id_lg_log)"),
		"111:The BACnet client|the BACnet server does not run|no start-up module starts the BACnet server\n"
		"112:no start-up module starts the web server");
}

TEST_F(Daemon, AStartWithoutWhatItNeedsOnTheBoardSaysWhatIsMissingAndEndsWithAStatusTheUnitDoesNotRestart)
{
	struct Case
	{
		const char* name;
		std::vector<const char*> unset;
		std::string dbDirectory; ///< TOVAK_DB; empty leaves the home's
		bool withoutScript;
		int exitCode;
		const char* said;
	};
	const Case cases[] = {
		{"no environment at all", {"TOVAK_HOME", "TOVAK_DB", "TOVAK_TL", "TOVAK_SCRIPTS", "LORAWAN_SERVER_DB",
			"LORAWAN_SERVER_SERVICE", "BACNET_IFACE", "BACNET_IP_PORT"}, "", false, 78,
			" The environment variable TOVAK_HOME is not set: Tovak does not start (exit code 78)"},
		{"no database directory named", {"TOVAK_DB"}, "", false, 78,
			" The environment variable TOVAK_DB is not set: Tovak does not start (exit code 78)"},
		{"a database directory that does not exist", {}, "/missing", false, 65,
			"/missing (TOVAK_DB) does not exist: Tovak does not start (exit code 65)"},
		{"a database directory that is a file", {}, "/home/dbRevisions.sql", false, 65,
			"/home/dbRevisions.sql (TOVAK_DB) is no directory: Tovak does not start (exit code 65)"},
		{"no revision script", {}, "", true, 65, "/dbRevisions.sql cannot be read (No such file or directory): the database "},
	};
	std::ifstream unit(ZT::Test::sourceDir() + "/Tovak/systemd/tovak.service");
	std::string prevented;
	for (std::string line; std::getline(unit, line);)
	{
		if (line.rfind("RestartPreventExitStatus=", 0) == 0)
			prevented = " " + line.substr(line.find('=') + 1) + " ";
	}
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		DaemonHome board;
		for (const char* variable: c.unset)
			board.environment.erase(variable);
		if (!c.dbDirectory.empty())
			board.environment["TOVAK_DB"] = Poco::Path(board.home()).parent().toString() + c.dbDirectory.substr(1);
		if (c.withoutScript)
			Poco::File(board.home() + "/dbRevisions.sql").remove();
		auto daemon = board.start();
		ASSERT_EQ(daemon->waitForExit(WAIT_MS), c.exitCode) << daemon->output();
		EXPECT_TRUE(saidOnStandardError(*daemon, c.said)) << daemon->output();
		EXPECT_EQ(countLinesOfBothStreams(*daemon, c.said), 1u) << "said once\n" << daemon->output();
		EXPECT_NE(prevented.find(" " + std::to_string(c.exitCode) + " "), std::string::npos) << prevented;
		// Nothing that a later start would take for a database: no file, not even an empty one.
		EXPECT_FALSE(Poco::File(board.database()).exists());
		EXPECT_EQ(countLines(*daemon, "waiting for space"), 0u) << daemon->output();
	}
}

TEST_F(Daemon, AClockBefore2017IsWaitedForAndReportedWhenSet)
{
	// The daemon itself runs with libfaketime preloaded (the faketime command would stand between the
	// test and the daemon as a process of its own); the clock starts seven seconds before 2017 and runs.
	glob_t found;
	const bool haveLibrary = ::glob("/usr/lib/*/faketime/libfaketimeMT.so.1", 0, nullptr, &found) == 0;
	const std::string library = haveLibrary ? found.gl_pathv[0] : "";
	::globfree(&found);
	ASSERT_TRUE(haveLibrary) << "faketime is installed by scripts/install-deps.sh";
	home.environment["LD_PRELOAD"] = library;
	home.environment["FAKETIME"] = "@2016-12-31 23:59:53";
	home.environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
	home.environment["TZ"] = "UTC";
	// libfaketime is preloaded ahead of the sanitizer runtime.
	home.environment["ASAN_OPTIONS"] = home.environment["ASAN_OPTIONS"] + ":verify_asan_link_order=0";

	auto daemon = startRunning();
	const auto lines = daemon->stdoutLines();
	std::size_t waiting = 0;
	std::size_t set = lines.size();
	for (std::size_t i = 0; i < lines.size(); ++i)
	{
		if (lines[i].text.find(" Waiting for system clock to be set. It is now: 2016-12-31T23:59:5") != std::string::npos)
			++waiting;
		else if (lines[i].text.find(" System clock is set. It is now: 2017-01-01T00:00:0") != std::string::npos && set == lines.size())
			set = i;
	}
	// Printed on the first pass and every fifth after it: at most passes 0 and 5 fall before midnight.
	EXPECT_GE(waiting, 1u) << daemon->output();
	EXPECT_LE(waiting, 2u) << daemon->output();
	ASSERT_LT(set, lines.size()) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " REVISING TOVAK-STACK DATABASE..."), 1u);
	EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
}

namespace {

void sendDatagram(const std::string& path, const std::string& text)
{
	const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	path.copy(address.sun_path, sizeof address.sun_path - 1);
	::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
	::close(fd);
}

/// A datagram that socat received, with the time its trace reached the test.
struct Datagram
{
	std::string text;
	std::chrono::steady_clock::time_point at;
};

/// The datagrams of socat's -v trace on its standard error: a header line ("> date time  length=n from=a
/// to=b") is written when a datagram arrives, and the datagram's text follows it without a line end, so it
/// starts the next line (or is the last, unfinished one).
std::vector<Datagram> datagrams(const ChildProcess& socat)
{
	static const std::regex header("> \\d{4}/\\d\\d/\\d\\d \\S+ +length=\\d+ from=\\d+ to=\\d+$");
	std::vector<Datagram> result;
	for (const ChildProcess::Line& line: socat.stderrLines())
	{
		std::smatch match;
		const bool isHeader = std::regex_search(line.text, match, header);
		const std::string before = isHeader ? line.text.substr(0, static_cast<std::size_t>(match.position(0))) : line.text;
		if (!result.empty())
			result.back().text += before;
		if (isHeader)
			result.push_back({std::string(), line.at});
	}
	return result;
}

} // namespace

TEST_F(Daemon, TheSystemdWatchdogIsToldReadyFedAtItsPeriodAndToldStopping)
{
	// With the controller's watchdog and its systemd step, and without any watchdog row: systemd, which asks for
	// heartbeats with WATCHDOG_USEC, would otherwise kill every start of a unit whose WatchdogSec was written.
	for (const bool withWatchdogRow: {true, false})
	{
		SCOPED_TRACE(withWatchdogRow ? "a watchdog row with a systemd step" : "no watchdog row");
		DaemonHome board;
		const std::string socatPath = ZT::Test::which("socat");
		ASSERT_FALSE(socatPath.empty()) << "socat is installed by scripts/install-deps.sh";
		const std::string socket = board.lorawan() + "/notify";
		ChildProcess socat({socatPath, "-u", "-v", "UNIX-RECV:" + socket, "STDOUT"}, ZT::Test::currentEnvironment());
		for (int i = 0; i < 500 && !Poco::File(socket).exists(); ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_TRUE(Poco::File(socket).exists());

		board.configureController({}, withWatchdogRow);
		board.environment["NOTIFY_SOCKET"] = socket;
		board.environment["WATCHDOG_USEC"] = "2000000"; // a 2 s period: a heartbeat every second
		auto daemon = board.start();
		ASSERT_TRUE(daemon->waitUntilWaitingForSignal(WAIT_MS)) << daemon->output();
		ASSERT_TRUE(socat.waitForOutput("length=", WAIT_MS));
		std::this_thread::sleep_for(std::chrono::milliseconds(4500));
		ASSERT_EQ(terminate(*daemon), 0) << daemon->output();
		// A datagram of the test's own completes the trace line that holds the daemon's last one.
		sendDatagram(socket, "TEST-END");
		ASSERT_TRUE(socat.waitForOutput("STOPPING=1> ", WAIT_MS)) << socat.output();
		socat.signal(SIGTERM);
		socat.waitForExit(WAIT_MS);

		const std::vector<Datagram> received = datagrams(socat);
		std::vector<std::string> texts;
		for (const Datagram& datagram: received)
			texts.push_back(datagram.text);
		const auto ready = std::find(texts.begin(), texts.end(), "READY=1");
		ASSERT_NE(ready, texts.end()) << socat.output();
		const auto stopping = std::find(texts.begin(), texts.end(), "STOPPING=1");
		ASSERT_NE(stopping, texts.end()) << socat.output();
		EXPECT_EQ(std::find(stopping, texts.end(), "WATCHDOG=1"), texts.end()) << "a heartbeat after STOPPING=1";

		std::vector<std::chrono::steady_clock::time_point> heartbeats;
		for (const Datagram& datagram: received)
		{
			if (datagram.text == "WATCHDOG=1")
				heartbeats.push_back(datagram.at);
		}
		ASSERT_GE(heartbeats.size(), 3u) << socat.output();
		EXPECT_LT(ready - texts.begin(), std::find(texts.begin(), texts.end(), "WATCHDOG=1") - texts.begin());
		// Half the 2 s period apart: never earlier; later only by the loop's wake-up and the machine's load.
		for (std::size_t i = 1; i < heartbeats.size(); ++i)
		{
			const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(heartbeats[i] - heartbeats[i - 1]).count();
			EXPECT_GE(gap, 900) << "heartbeat " << i;
			EXPECT_LE(gap, 5000) << "heartbeat " << i;
		}
	}
}

namespace {

/// A LoRaWAN server database without revision table and its revision script; the fake systemctl
/// first on the daemon's PATH records its arguments and whether the script's table exists yet.
class LoRaWAN: public Daemon
{
protected:
	void SetUp() override
	{
		auto session = ZT::Test::openSession(home.lorawan() + "/tovak-lorawan-server.db");
		ZT::Test::exec(*session, "CREATE TABLE gateway (id INTEGER PRIMARY KEY, name TEXT)");
		session.reset();
		std::ofstream(home.lorawan() + "/DbUpgrade.sql")
			<< "2030-01-01 00:00:00\n-- settable values of the profiles\n2030-01-01 00:00:00\n"
			<< "CREATE TABLE settable (id INTEGER PRIMARY KEY, name TEXT);\n";

		record = home.lorawan() + "/systemctl.record";
		home.environment["SYSTEMCTL_RECORD"] = record;
		home.writeScript("systemctl",
			"table=$(sqlite3 \"$LORAWAN_SERVER_DB/tovak-lorawan-server.db\" \"SELECT count(*) FROM sqlite_master WHERE name='settable'\")\n"
			"echo \"$* settable=$table\" >> \"$SYSTEMCTL_RECORD\"\n"
			"[ \"$1\" = status ] && echo \"$SYSTEMCTL_STATUS\"\n"
			"[ \"$1\" = stop ] && exit \"${SYSTEMCTL_STOP_EXIT:-0}\"\n"
			"exit 0\n");
	}

	std::vector<std::string> recorded() const
	{
		std::vector<std::string> lines;
		std::ifstream in(record);
		std::string line;
		while (std::getline(in, line))
			lines.push_back(line);
		return lines;
	}

	std::string settableExists() const
	{
		return ZT::Test::queryFromOutside(home.lorawan() + "/tovak-lorawan-server.db",
			"SELECT count(*) FROM sqlite_master WHERE name='settable'");
	}

	std::string record;
};

} // namespace

TEST_F(LoRaWAN, ARunningServerIsStoppedAroundTheRevisionAndStartedAgain)
{
	home.environment["SYSTEMCTL_STATUS"] = "   Active: active (running) since Mon 2026-12-14 08:00:00 UTC";
	auto daemon = startRunning();
	EXPECT_EQ(recorded(), (std::vector<std::string>{
		"status tovak-lorawan-server.service settable=0",
		"stop tovak-lorawan-server.service settable=0",
		"start tovak-lorawan-server.service settable=1"}));
	EXPECT_EQ(countLines(*daemon, " REVISING TOVAK-LORAWAN-SERVER DATABASE..."), 1u);
	EXPECT_EQ(ZT::Test::queryFromOutside(home.lorawan() + "/tovak-lorawan-server.db",
		"SELECT substr(ts_revision, 1, 10) FROM db_revision WHERE id_db_revision=1"), "2030-01-01");
	EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
}

TEST_F(LoRaWAN, AServerWhoseStopFailsIsNeitherRevisedNorStarted)
{
	home.environment["SYSTEMCTL_STATUS"] = "   Active: active (running) since Mon 2026-12-14 08:00:00 UTC";
	home.environment["SYSTEMCTL_STOP_EXIT"] = "1";
	auto daemon = startRunning();
	EXPECT_EQ(recorded(), (std::vector<std::string>{
		"status tovak-lorawan-server.service settable=0",
		"stop tovak-lorawan-server.service settable=0"}));
	EXPECT_EQ(countLines(*daemon, " TOVAK LoRaWAN Server did not stop (systemctl exit code 1); its database is not revised"), 1u)
		<< daemon->output();
	EXPECT_EQ(settableExists(), "0");
	EXPECT_EQ(ZT::Test::queryFromOutside(home.lorawan() + "/tovak-lorawan-server.db",
		"SELECT count(*) FROM sqlite_master WHERE name='db_revision'"), "0");
	EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
}

TEST_F(LoRaWAN, AServerThatDoesNotRunIsNeitherStoppedNorStarted)
{
	home.environment["SYSTEMCTL_STATUS"] = "   Active: inactive (dead)";
	auto daemon = startRunning();
	EXPECT_EQ(recorded(), std::vector<std::string>{"status tovak-lorawan-server.service settable=0"});
	EXPECT_EQ(settableExists(), "1");
	EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
}

TEST_F(LoRaWAN, ADatabaseAtTheScriptsRevisionRunsNothing)
{
	auto session = ZT::Test::openSession(home.lorawan() + "/tovak-lorawan-server.db");
	ZT::Test::exec(*session, "CREATE TABLE db_revision (id_db_revision INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, ts_revision DATETIME NOT NULL);"
		"INSERT INTO db_revision VALUES (1, '2030-01-01 00:00:00')");
	session.reset();
	auto daemon = startRunning();
	EXPECT_TRUE(recorded().empty());
	EXPECT_EQ(countLines(*daemon, "LORAWAN"), 0u) << daemon->output();
	EXPECT_EQ(settableExists(), "0");
	EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
}

TEST_F(LoRaWAN, AHostileUnitNameRunsNothing)
{
	home.environment["SYSTEMCTL_STATUS"] = "   Active: active (running)";
	const std::string pwned = home.lorawan() + "/pwned";
	for (const std::string& unit: {"lorawan.service; touch " + pwned, "$(touch " + pwned + ")", "`touch " + pwned + "`",
			std::string("--host=evil.example"), std::string("lorawan server"), std::string()})
	{
		SCOPED_TRACE(unit);
		home.environment["LORAWAN_SERVER_SERVICE"] = unit;
		auto daemon = startRunning();
		EXPECT_FALSE(Poco::File(record).exists()) << "systemctl ran";
		EXPECT_FALSE(Poco::File(pwned).exists()) << "a shell ran the unit name";
		EXPECT_EQ(countLines(*daemon, " LORAWAN_SERVER_SERVICE does not name a systemd unit; systemctl is not run"), 1u) << daemon->output();
		EXPECT_EQ(settableExists(), "0");
		EXPECT_EQ(terminate(*daemon), 0) << daemon->output();
	}
}

namespace {

/// TimeoutStopSec of the daemon's systemd unit in milliseconds: how long systemd lets a stop take before it kills
/// the daemon; 0 when the unit has no such line.
long unitStopTimeoutMs()
{
	std::ifstream unit(ZT::Test::sourceDir() + "/Tovak/systemd/tovak.service");
	const std::string key = "TimeoutStopSec=";
	std::string line;
	while (std::getline(unit, line))
	{
		if (line.rfind(key, 0) == 0)
			return std::stol(line.substr(key.size())) * 1000;
	}
	return 0;
}

/// Whether the lines of standard output contain the markers in this order (other lines between them).
::testing::AssertionResult inOrder(const ChildProcess& daemon, const std::vector<std::string>& markers)
{
	auto next = markers.begin();
	for (const ChildProcess::Line& line: daemon.stdoutLines())
	{
		if (next != markers.end() && lineEndsWith(line.text, *next))
			++next;
	}
	if (next == markers.end())
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "missing or out of order: " << *next << "\n" << daemon.output();
}

/// The daemon with pool threads that never end, started by a library preloaded into it.
class HungThreads: public Daemon
{
protected:
	void SetUp() override
	{
		home.environment["LD_PRELOAD"] = TOVAK_HUNG_POOL_THREADS;
		// The preloaded library comes before the sanitizer runtime it links.
		home.environment["ASAN_OPTIONS"] = home.environment["ASAN_OPTIONS"] + ":verify_asan_link_order=0";
	}

	/// Parameter 0 of the stored entries of definition 102 (a thread that did not end), in order, joined by ",".
	std::string threadsLoggedAsBusy() const
	{
		return home.query("SELECT group_concat(value, ',') FROM (SELECT p.value FROM lg_log l JOIN lg_log_param p "
			"ON p.id_lg_log=l.id_lg_log AND p.param_nr=0 WHERE l.id_lg_log_def=102 ORDER BY l.id_lg_log)");
	}
};

} // namespace

TEST_F(HungThreads, SeveralAreNamedAndLeftRunningAndTheShutDownEndsWithinSystemdsStopTimeOut)
{
	home.environment["TOVAK_TEST_HUNG_THREADS"] = "4";
	auto daemon = startRunning();
	const long stopTimeoutMs = unitStopTimeoutMs();
	ASSERT_GT(stopTimeoutMs, 0);

	// As systemd does: SIGTERM, then up to TimeoutStopSec for the daemon to end before it is killed.
	daemon->signal(SIGTERM);
	ASSERT_EQ(daemon->waitForExit(stopTimeoutMs), 0) << daemon->output();

	EXPECT_TRUE(inOrder(*daemon, {" main(D)", " main(E)", " main(E2)", " main(E3)", " main(E4)", " main(F)", " main(J)",
		" main(K)", " main(L)", " main(Q - DONE AND DEAD!)"}));
	EXPECT_EQ(threadsLoggedAsBusy(), "Hung 1,Hung 2,Hung 3,Hung 4");
	// The threads may still use the database and the log system: both stay, after what they hold is stored.
	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 0u) << daemon->output();
	EXPECT_EQ(home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=106"), "1");
}

TEST_F(HungThreads, TheOnlyOneLeftInsideATransactionHasItCommittedBeforeThePoolIsStopped)
{
	home.environment["TOVAK_TEST_HUNG_THREADS"] = "1";
	home.environment["TOVAK_TEST_HUNG_WRITING"] = "1";
	auto daemon = startRunning();
	ASSERT_TRUE(daemon->waitForOutput("HUNG PROBE WRITES", WAIT_MS)) << daemon->output();
	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();

	EXPECT_TRUE(inOrder(*daemon, {" main(D)", " Force COMMIT for shutdown", " main(E)", " main(E2)", " main(E4)"}));
	EXPECT_NE(home.query("SELECT count(*) FROM hung_probe"), "0");
	EXPECT_EQ(threadsLoggedAsBusy(), "Hung 1");
	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 0u);
}

TEST_F(HungThreads, AnAppThatNeverEndsIsNamedAndLeftRunningAndTheShutDownEndsWithinSystemdsStopTimeOut)
{
	home.configureController({105}, false);
	home.environment["TOVAK_TEST_HUNG_APPS"] = "1";
	auto daemon = startRunning();
	ASSERT_TRUE(daemon->waitForOutput("HUNG APPS RUN", WAIT_MS)) << daemon->output();

	daemon->signal(SIGTERM);
	ASSERT_EQ(daemon->waitForExit(unitStopTimeoutMs()), 0) << daemon->output();
	EXPECT_TRUE(inOrder(*daemon, {" Wait for APPs to stop...", " APP Thread \"Hung app(1)\" did not stop gracefully",
		" AppManager::stopApps(), all apps stopped. APP manager will exit", " APPs that did not stop are left running",
		" main(A)", " main(H5)", " A worker has not ended; it stays allocated", " main(Q - DONE AND DEAD!)"}));
	EXPECT_EQ(threadsLoggedAsBusy(), "Hung app(1)");
	// The app thread may still use the database and the log system: both stay.
	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 0u) << daemon->output();
}

TEST_F(HungThreads, AThreadHoldingTheDatabaseForGoodCannotHoldTheShutDownPastSystemdsStopTimeOut)
{
	const std::string trigger = home.home() + "/hold";
	home.environment["TOVAK_TEST_HUNG_THREADS"] = "1";
	home.environment["TOVAK_TEST_HUNG_HOLDING"] = trigger;
	auto daemon = startRunning();
	std::ofstream(trigger).put('\n');
	ASSERT_TRUE(daemon->waitForOutput("HUNG PROBE HOLDS", WAIT_MS)) << daemon->output();

	// The shut-down's commit waits for the connection for good: the process ends at its deadline, before
	// systemd would kill it, and says why.
	daemon->signal(SIGTERM);
	ASSERT_EQ(daemon->waitForExit(unitStopTimeoutMs()), 70) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " Shut-down has not ended within 55000 mS. Ending Tovak now"), 1u) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " main(Q - DONE AND DEAD!)"), 0u) << daemon->output();
}

namespace {

/// A socket in the place of systemd's notification socket whose queue is full but for two datagrams: the daemon's
/// first two notifications (RELOADING=1 and READY=1) pass, and the next one blocks its sender, as when systemd does
/// not read.
class CloggedNotifySocket
{
public:
	explicit CloggedNotifySocket(const std::string& path):
		_path(path),
		_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
	{
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		path.copy(address.sun_path, sizeof address.sun_path - 1);
		if (_fd < 0 || ::bind(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
			return;
		// A socket of its own for every datagram: only the receiving queue's length can refuse one.
		for (int i = 0; i < 100000; ++i)
		{
			const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
			const bool sent = ::sendto(sender, "X", 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 1;
			::close(sender);
			if (!sent)
			{
				char datagram[16];
				_clogged = ::recv(_fd, datagram, sizeof datagram, 0) == 1 && ::recv(_fd, datagram, sizeof datagram, 0) == 1;
				return;
			}
		}
	}

	~CloggedNotifySocket()
	{
		if (_fd >= 0)
			::close(_fd);
		::unlink(_path.c_str());
	}

	bool clogged() const { return _clogged; }

private:
	std::string _path;
	int _fd;
	bool _clogged = false;
};

} // namespace

TEST_F(Daemon, AWatchdogThatDoesNotEndWithinThreeSecondsIsNamedAndLeftRunning)
{
	const std::string path = home.lorawan() + "/notify";
	CloggedNotifySocket notifySocket(path);
	ASSERT_TRUE(notifySocket.clogged());
	home.configureController({}, true);
	home.environment["NOTIFY_SOCKET"] = path;
	const std::string pidFile = home.home() + "/tovak.pid";
	auto daemon = startRunning({"--pidfile=" + pidFile});
	ASSERT_TRUE(Poco::File(pidFile).exists());
	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();
	EXPECT_FALSE(Poco::File(pidFile).exists()) << "the process ends without its static destructors, but with its pid file";

	EXPECT_TRUE(inOrder(*daemon, {" main(I)", " main(I2)", " main(I2-1)", " main(I2-2)", " main(I3)", " main(J)",
		" main(Q - DONE AND DEAD!)"}));
	EXPECT_EQ(home.query("SELECT group_concat(p.value) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log "
		"WHERE l.id_lg_log_def=102"), "Watchdog");
	// The watchdog's thread holds the session for its forced commits: it stays, committed.
	EXPECT_EQ(countLines(*daemon, " SQLite has closed"), 0u);
	EXPECT_EQ(home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=106"), "1");
}

TEST_F(Daemon, TheAppManagerRunsTheConfiguredAppsRestartsAFailingOneWithBackOffAndStopsThemAllInOrder)
{
	home.configureController({105}, false);
	// 17 Who-Is apps that wait for their answers until they are told to stop (more than the 16 threads the app
	// pool starts with), one whose app lacks its parameters and throws on every run, one of another vendor and
	// one app number that names no app.
	std::string sql =
		"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (100, 4242, 2, 2, 'WhoIsProbe'),"
		" (101, 4242, 2, 2, 'WhoIsBroken'), (102, 999, 2, 2, 'OtherVendor'), (103, 4242, 7, 2, 'NoSuchApp');"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
		" structure, default_value) VALUES (1000, 100, 1000, 0, 0, 0, 0, NULL), (1001, 100, 1000, 1, 2, 2, 0, '0'),"
		" (1002, 100, 1000, 2, 7, 7, 0, ''), (1003, 100, 1000, 3, 3, 3, 0, '1'), (1004, 100, 1000, 4, 3, 3, 0, '1');"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES"
		" (200, 101, 1, 1, 1), (201, 102, 1, 1, 1), (202, 103, 1, 1, 1)";
	for (int i = 1; i <= 17; ++i)
		sql += ";INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES ("
			+ std::to_string(300 + i) + ", 100, 1, " + std::to_string(i) + ", 1)";
	home.exec(sql);

	auto daemon = startRunning();
	// The failing app is started again at once after its first failure, and after a delay from its second on.
	ASSERT_TRUE(daemon->waitForOutput(" Restarting APP \"WhoIsBroken\" with app-instance-id=200", WAIT_MS)) << daemon->output();
	ASSERT_TRUE(daemon->waitForOutput(" keeps ending soon after its start", WAIT_MS)) << daemon->output();
	ASSERT_EQ(terminate(*daemon), 0) << daemon->output();

	EXPECT_EQ(countLines(*daemon, "Invalid APP type (ap_app.app_id): 7"), 1u) << daemon->output();
	EXPECT_EQ(countLines(*daemon, " keeps ending soon after its start"), 1u);
	// Back-off: within the few seconds the test takes, a handful of runs, not a spinning loop.
	const std::size_t brokenRuns = countLines(*daemon, " TERMINATING APP, id_ap_app_instance=200");
	EXPECT_GE(brokenRuns, 2u);
	EXPECT_LE(brokenRuns, 10u);
	// Every Who-Is app ran until the stop and ended then.
	for (int i = 1; i <= 17; ++i)
		EXPECT_EQ(countLines(*daemon, " TERMINATING APP, id_ap_app_instance=" + std::to_string(300 + i)), 1u) << i;
	EXPECT_EQ(countLines(*daemon, " TERMINATING APP, id_ap_app_instance=201"), 0u);
	EXPECT_EQ(countLines(*daemon, "did not stop gracefully"), 0u);
	EXPECT_TRUE(inOrder(*daemon, {" Wait for APPs to stop...", " TERMINATING APP, id_ap_app_instance=317",
		" AppManager::stopApps(), all apps stopped. APP manager will exit", " All APPs have stopped", " main(H5)",
		" main(Q - DONE AND DEAD!)"}));
	// Each failure is logged as an exception caught in an app thread: the same entry is stored once, and its repeats
	// within the minute are counted in one entry.
	EXPECT_EQ(home.query("SELECT count(*) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log AND p.param_nr=0"
		" WHERE l.id_lg_log_def=13 AND p.value LIKE '%To few App parameters%'"),
		home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=13"));
	EXPECT_EQ(home.query("SELECT (SELECT count(*) FROM lg_log WHERE id_lg_log_def=13) + ifnull(sum(CAST(n.value AS INTEGER)), 0)"
		" FROM lg_log l"
		" JOIN lg_log_param n ON n.id_lg_log=l.id_lg_log AND n.param_nr=0"
		" JOIN lg_log_param d ON d.id_lg_log=l.id_lg_log AND d.param_nr=1 AND d.value='13'"
		" WHERE l.id_lg_log_def=116"), std::to_string(brokenRuns));
}
