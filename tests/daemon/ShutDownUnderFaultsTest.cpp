// The demo daemon of scripts/demo.sh shut down by its error handler while everything else asks for a shut-down too:
// a burst of threads that end by an exception (a library preloaded into the daemon starts them, each reaching the
// error handler, which waits 10 s and then asks for the shut-down, as after a failed commit), and a stream of
// termination signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) from the moment the shut-down begins until the process has
// gone; in the last round of each daemon the signals come first, while the requests wait. A BACnet peer
// (@bacnet-js/client) wrote a property just before, answered with a SimpleACK while the write waits in the grouped
// commit: only the shut-down's commit can store it. Rounds run in several daemons at once, so that the moment the
// requests and signals meet the process's end differs from round to round.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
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
const int ROUNDS_PER_LANE = 5;
const int SIGNAL_FIRST_ROUNDS = 1;
	///< The last rounds of each lane, whose signals come before the error handler's request.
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

/// When the signals begin, and how many requests of the error handler the shut-down then meets.
struct Start
{
	const char* name;
	const char* signalsFrom;  ///< The console line from which on the signals come.
	std::size_t requests;     ///< Requests for the shut-down that the error handler makes.
};

const Start STARTS[] = {
	// The shut-down that the error handler asked for, 10 s after the first exception, with the requests of the later
	// ones still waiting and due while it runs and while the process ends.
	{"signals during the error handler's shut-down", " Termination request", 1},
	// A signal overtakes the requests, which are all still waiting.
	{"signals while the error handler's requests wait", "ESCAPING EXCEPTIONS START", 0},
};

struct Round
{
	int lane = 0;
	int round = 0;
	const Start* start = nullptr;
	std::string written;       ///< The value the peer wrote.
	std::string writeAnswer;   ///< What the peer got for its write ("ok": a SimpleACK).
	bool signalled = false;    ///< The signals were sent.
	int exitCode = -1;
	std::size_t requests = 0;  ///< Requests for the shut-down that the error handler made.
	std::size_t ends = 0;      ///< Shut-downs that reached their end.
	std::size_t sanitizerLines = 0;
	std::string stored;        ///< The value stored after the daemon ended.
	int lastEntries = 0;       ///< Log entries of the shut-down's end (106) that the round stored.
	std::string output;
};

/// One daemon of the demo taken through its rounds, one after the other, on the same database.
void runLane(int lane, std::vector<Round>& rounds)
{
	DaemonHome home;
	home.prepareDemo();
	home.environment["LD_PRELOAD"] = TOVAK_ESCAPING_EXCEPTIONS;
	// The preloaded library comes before the sanitizer runtime.
	home.environment["ASAN_OPTIONS"] = home.environment["ASAN_OPTIONS"] + ":verify_asan_link_order=0";
	home.environment["TOVAK_TEST_THROW_COUNT"] = FAULTS[lane];
	home.environment["TOVAK_TEST_THROW_PERIOD_MS"] = FAULT_PERIOD_MS;
	const auto lastEntries = [&] { return std::stoi(home.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def=106")); };
	for (int r = 0; r < ROUNDS_PER_LANE; ++r)
	{
		Round result;
		result.lane = lane;
		result.round = r;
		result.start = &STARTS[r < ROUNDS_PER_LANE - SIGNAL_FIRST_ROUNDS ? 0 : 1];
		result.written = std::to_string(30 + lane * 10 + r);
		const std::string trigger = home.home() + "/faults-" + std::to_string(r);
		home.environment["TOVAK_TEST_THROW_WHEN"] = trigger;

		const int lastEntriesBefore = lastEntries();
		auto daemon = home.start();
		if (daemon->waitForOutput(" Threads Used: ", WAIT_MS) && daemon->waitUntilWaitingForSignal(WAIT_MS))
		{
			const auto talk = NodePeer::converse("bacnet-js-write-client.js", {std::to_string(home.bacnetPort()), "2", "1",
				"104", "real", result.written, "ok", "20"});
			result.writeAnswer = talk.step("write");
			std::ofstream(trigger).put('\n');
			result.signalled = daemon->waitForOutput(result.start->signalsFrom, WAIT_MS);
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
		result.lastEntries = lastEntries() - lastEntriesBefore;
		rounds.push_back(result);
	}
}

} // namespace

TEST(ShutDownUnderFaults, TheErrorHandlersShutDownEndsInOrderWithFurtherRequestsAndSignalsDuringIt)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;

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
				+ round.start->name);
			ASSERT_EQ(round.writeAnswer, "ok") << round.output;
			ASSERT_TRUE(round.signalled) << round.output;
			// An orderly stop ends with 0 (128 + n: signal n ended it).
			EXPECT_EQ(round.exitCode, 0) << round.output;
			EXPECT_EQ(round.sanitizerLines, 0u) << round.output;
			// One shut-down, asked for at most once: the requests that were waiting are dropped once it has begun.
			EXPECT_EQ(round.requests, round.start->requests) << round.output;
			EXPECT_EQ(round.ends, 1u) << round.output;
			// The acknowledged write, still waiting in the grouped commit, was stored by the shut-down.
			EXPECT_EQ(round.stored, round.written);
			EXPECT_EQ(round.lastEntries, 1);
			clean += round.exitCode == 0 && round.sanitizerLines == 0 && round.requests == round.start->requests && round.stored == round.written;
		}
	}
	std::cout << clean << " of " << LANES * ROUNDS_PER_LANE << " rounds ended in order" << std::endl;
}
