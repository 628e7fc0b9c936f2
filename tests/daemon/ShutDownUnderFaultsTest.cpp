// The demo daemon of scripts/demo.sh shut down by its error handler while everything else asks for a shut-down too:
// a burst of threads that end by an exception (a library preloaded into the daemon starts them, each reaching the
// error handler, which waits 10 s and then asks for the shut-down, as after a failed commit), and a stream of
// termination signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) from the moment the shut-down begins until the process has
// gone. In some rounds the database's own small file system (a tmpfs in this test's mount namespace) is full while
// the requests wait, so that commits fail for want of space, and has space again before the shut-down; in the last
// round of each daemon the signals come first, while the requests wait. A BACnet peer (@bacnet-js/client) wrote a
// property just before, answered with a SimpleACK while the write waits in the grouped commit: only the shut-down's
// commit can store it. Rounds run in several daemons at once, so that the moment the requests and signals meet the
// process's end differs from round to round.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
const int LANES = 5;
	///< Daemons running side by side, each through its rounds.
const char* const FAULTS[LANES] = {"2", "3", "10", "30", "100"};
	///< Threads that end by an exception in each round of a lane. Poco hands exceptions to the error handler one at a
	///< time: each later one waits for the one before it to leave the handler.
const char* const FAULT_PERIOD_MS = "50";
	///< The exceptions come within 5 s, all before the first request (10 s after the first of them).
const int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
const long SIGNAL_PERIOD_MS = 5;

/// The error handler's own request for the shut-down, as the console says it (a request it drops says more).
const std::string REQUEST = "SHUTDOWN from ZT::Utility::ErrorHandler::shutDown()";

/// Relinquish_Default of Analog Value 1 of the demo device, as stored.
const char* const STORED_VALUE = "SELECT p.value FROM bn_device_object_property p"
	" JOIN bn_device_object o ON o.id_bn_device_object=p.id_bn_device_object"
	" JOIN bn_properties_in_object c ON c.id_bn_properties_in_object=p.id_bn_properties_in_object"
	" WHERE o.id_bn_object_type=2 AND o.instance_nr=1 AND c.id_bn_property_type=104";

bool endsWith(const std::string& text, const std::string& end)
{
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::size_t countLines(const std::vector<ChildProcess::Line>& lines, bool (*matches)(const std::string&))
{
	return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
		[&](const ChildProcess::Line& line) { return matches(line.text); }));
}

/// What a round meets: when the signals begin, whether the disk is full while the requests wait, and how many requests
/// of the error handler the shut-down then meets.
struct Case
{
	const char* name;
	const char* signalsFrom;  ///< The console line from which on the signals come.
	bool fullDisk;            ///< The database's file system fills after the write and has space again before the
	                          ///< shut-down.
	std::size_t requests;     ///< Requests for the shut-down that the error handler makes.
};

/// The cases of a lane's rounds, in order.
const Case CASES[] = {
	// The shut-down that the error handler asked for, 10 s after the first exception, with the requests of the later
	// ones still waiting and due while it runs and while the process ends.
	{"signals during the error handler's shut-down", " Termination request", false, 1},
	{"signals during the error handler's shut-down", " Termination request", false, 1},
	// The commit fails for want of space meanwhile, and the space comes back before the shut-down.
	{"signals during the error handler's shut-down after a full disk", " Termination request", true, 1},
	{"signals during the error handler's shut-down after a full disk", " Termination request", true, 1},
	// A signal overtakes the requests, which are all still waiting.
	{"signals while the error handler's requests wait", "ESCAPING EXCEPTIONS START", false, 0},
};
const int ROUNDS_PER_LANE = sizeof(CASES) / sizeof(CASES[0]);

/// How long the disk of a round with a full disk stays full after the first exception has reached the error handler.
const auto FULL_DISK_TIME = std::chrono::seconds(3);

/// Runs a program to its end; its exit code.
int runProgram(const std::vector<std::string>& argv)
{
	ChildProcess program(argv, {{"PATH", "/usr/bin:/bin"}});
	return program.waitForExit(WAIT_MS);
}

/// A tmpfs of its own on a directory, in this process's mount namespace, for the time of the object.
class SmallFileSystem
{
public:
	SmallFileSystem(const std::string& directory, const std::string& size):
		_directory(directory)
	{
		_mounted = ::mount("tmpfs", directory.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
	}

	~SmallFileSystem()
	{
		if (_mounted)
			::umount2(_directory.c_str(), MNT_DETACH);
	}

	bool mounted() const { return _mounted; }

	void fill() const { runProgram({"/bin/dd", "if=/dev/zero", "of=" + _directory + "/fill", "bs=64k"}); }
	void free() const { std::remove((_directory + "/fill").c_str()); }

private:
	std::string _directory;
	bool _mounted = false;
};

struct Round
{
	int lane = 0;
	int round = 0;
	const Case* c = nullptr;
	bool mounted = false;      ///< The database lies on a file system of its own.
	std::string written;       ///< The value the peer wrote.
	std::string writeAnswer;   ///< What the peer got for its write ("ok": a SimpleACK).
	bool signalled = false;    ///< The signals were sent.
	int exitCode = -1;
	std::size_t requests = 0;  ///< Requests for the shut-down that the error handler made.
	std::size_t ends = 0;      ///< Shut-downs that reached their end.
	std::size_t sanitizerLines = 0;
	std::string stored;        ///< The value stored after the daemon ended.
	int lastEntries = 0;       ///< Log entries of the shut-down's end (106) that the round stored.
	int storageFaults = 0;     ///< Log entries of a database that cannot be written (120) that the round stored.
	int storageFaultEnds = 0;  ///< Log entries of the end of such a fault (121) that the round stored.
	std::string output;
};

/// One daemon of the demo taken through its rounds, one after the other, on the same database.
void runLane(int lane, std::vector<Round>& rounds)
{
	DaemonHome home;
	// Room for the demo's database and its journal, filled by a round with a full disk.
	const SmallFileSystem db(home.db(), "24m");
	home.prepareDemo();
	home.environment["LD_PRELOAD"] = TOVAK_ESCAPING_EXCEPTIONS;
	// The preloaded library comes before the sanitizer runtime.
	home.environment["ASAN_OPTIONS"] = home.environment["ASAN_OPTIONS"] + ":verify_asan_link_order=0";
	home.environment["TOVAK_TEST_THROW_COUNT"] = FAULTS[lane];
	home.environment["TOVAK_TEST_THROW_PERIOD_MS"] = FAULT_PERIOD_MS;
	const auto entries = [&](int definition)
		{ return std::stoi(home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=" + std::to_string(definition))); };
	for (int r = 0; r < ROUNDS_PER_LANE; ++r)
	{
		Round result;
		result.lane = lane;
		result.round = r;
		result.c = &CASES[r];
		result.mounted = db.mounted();
		result.written = std::to_string(30 + lane * 10 + r);
		const std::string trigger = home.home() + "/faults-" + std::to_string(r);
		home.environment["TOVAK_TEST_THROW_WHEN"] = trigger;

		const int lastEntriesBefore = entries(106);
		const int storageFaultsBefore = entries(120);
		const int storageFaultEndsBefore = entries(121);
		auto daemon = home.start();
		if (daemon->waitForOutput(" Threads Used: ", WAIT_MS) && daemon->waitUntilWaitingForSignal(WAIT_MS))
		{
			const auto talk = NodePeer::converse("bacnet-js-write-client.js", {std::to_string(home.bacnetPort()), "2", "1",
				"104", "real", result.written, "ok", "20"});
			result.writeAnswer = talk.step("write");
			if (result.c->fullDisk)
				db.fill();
			std::ofstream(trigger).put('\n');
			if (result.c->fullDisk)
			{
				daemon->waitForOutput("SLEEP BEFORE SHUTDOWN", WAIT_MS);
				std::this_thread::sleep_for(FULL_DISK_TIME);
				db.free();
			}
			result.signalled = daemon->waitForOutput(result.c->signalsFrom, WAIT_MS);
			// Signals of every kind the daemon takes, one after the other, until it has gone: through the shut-down,
			// the closing of the log and the database, and the process's end.
			for (std::size_t i = 0; result.signalled && !ZT::Test::waitUntilEnded(daemon->pid(), SIGNAL_PERIOD_MS); ++i)
				::kill(daemon->pid(), SIGNALS[i % (sizeof(SIGNALS) / sizeof(SIGNALS[0]))]);
		}
		result.exitCode = daemon->waitForExit(WAIT_MS);
		const std::vector<ChildProcess::Line> out = daemon->stdoutLines();
		const std::vector<ChildProcess::Line> err = daemon->stderrLines();
		result.requests = countLines(out, [](const std::string& line) { return line == REQUEST; });
		result.ends = countLines(out, [](const std::string& line) { return endsWith(line, " main(Q - DONE AND DEAD!)"); });
		for (const auto* lines: {&out, &err})
			result.sanitizerLines += countLines(*lines, [](const std::string& line)
				{ return line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos; });
		result.output = daemon->output();
		daemon.reset();
		result.stored = home.query(STORED_VALUE);
		result.lastEntries = entries(106) - lastEntriesBefore;
		result.storageFaults = entries(120) - storageFaultsBefore;
		result.storageFaultEnds = entries(121) - storageFaultEndsBefore;
		rounds.push_back(result);
	}
}

} // namespace

TEST(ShutDownUnderFaults, TheErrorHandlersShutDownEndsInOrderWithFurtherRequestsAndSignalsDuringIt)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

	// A mount namespace of this process alone: the daemons' small file systems go with it, whatever the test's end.
	if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		GTEST_SKIP() << "no private mount namespace here (needs root or a user namespace)";

	std::vector<std::vector<Round>> lanes(LANES);
	std::vector<std::thread> threads;
	for (int lane = 0; lane < LANES; ++lane)
		threads.emplace_back(runLane, lane, std::ref(lanes[lane]));
	for (std::thread& thread: threads)
		thread.join();

	int clean = 0;
	for (const std::vector<Round>& rounds: lanes)
	{
		ASSERT_EQ(rounds.size(), static_cast<std::size_t>(ROUNDS_PER_LANE));
		for (const Round& round: rounds)
		{
			SCOPED_TRACE("lane " + std::to_string(round.lane) + ", round " + std::to_string(round.round) + ": "
				+ round.c->name);
			ASSERT_TRUE(round.mounted);
			ASSERT_EQ(round.writeAnswer, "ok") << round.output;
			ASSERT_TRUE(round.signalled) << round.output;
			// An orderly stop ends with 0 (128 + n: signal n ended it).
			EXPECT_EQ(round.exitCode, 0) << round.output;
			EXPECT_EQ(round.sanitizerLines, 0u) << round.output;
			// One shut-down, asked for at most once: the requests that were waiting are dropped once it has begun.
			EXPECT_EQ(round.requests, round.c->requests) << round.output;
			EXPECT_EQ(round.ends, 1u) << round.output;
			// The acknowledged write, still waiting in the grouped commit, was stored by the shut-down.
			EXPECT_EQ(round.stored, round.written);
			EXPECT_EQ(round.lastEntries, 1);
			// The full disk was met, and said once, and its end too.
			EXPECT_EQ(round.storageFaults, round.c->fullDisk ? 1 : 0) << round.output;
			EXPECT_EQ(round.storageFaultEnds, round.c->fullDisk ? 1 : 0);
			clean += round.exitCode == 0 && round.sanitizerLines == 0 && round.requests == round.c->requests && round.stored == round.written;
		}
	}
	std::cout << clean << " of " << LANES * ROUNDS_PER_LANE << " rounds ended in order" << std::endl;
}
