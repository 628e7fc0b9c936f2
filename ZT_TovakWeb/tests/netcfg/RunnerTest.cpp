//
// RunnerTest.cpp
//
// The command runner: what a command prints, its status, the log with secrets masked, the time limit and
// the descriptors that a command must not inherit.
//

#include "LogCapture.h"

#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <unistd.h>

using ZT::TovakWeb::TulLinuxCommandsNetwork;

namespace {

// One row of the table that the first test runs through a single runner.
struct OutputCase
{
	const char* line;
	std::string output;
	// The raw wait status, not the exit code: the code sits in the high byte, so exit 1 is 256 and
	// exit 3 is 3 << 8, or 768.
	int status;
};

class RequestThread: public Poco::Runnable
	/// Runs a job on a Poco thread that blocks the signals a request thread of the web server blocks,
	/// in a process that ignores SIGPIPE as the daemon does.
{
public:
	explicit RequestThread(std::function<void()> job): _job(std::move(job))
	{
	}

	void run() override
	{
		// The mask belongs to the calling thread, so it is set here, on the new thread, and ends
		// with it; the test's own thread keeps its mask.
		sigset_t blocked;
		sigemptyset(&blocked);
		sigaddset(&blocked, SIGTERM);
		sigaddset(&blocked, SIGQUIT);
		sigaddset(&blocked, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
		_job();
	}

	void runAndWait()
	{
		// The disposition of SIGPIPE is shared by the whole process, so the old one is saved here
		// and put back only after the join, when the job can no longer run. The join also lets a
		// job capture the caller's locals by reference.
		struct sigaction ignore = {}, before = {};
		ignore.sa_handler = SIG_IGN;
		sigaction(SIGPIPE, &ignore, &before);
		Poco::Thread thread;
		thread.start(*this);
		thread.join();
		sigaction(SIGPIPE, &before, nullptr);
	}

private:
	std::function<void()> _job;
};

TEST(RunnerTest, ReturnsWhatTheCommandPrintsAndItsWaitStatus)
{
	const std::string longLine(300, 'x');
	// In the fourth case printf pads 0 to 300 digits and tr turns each into an x, so both printed
	// lines equal longLine.
	const OutputCase cases[] = {
		{"true", "", 0},
		{"exit 1", "", 256},
		{"printf 'no line end'", "no line end", 0},
		{"printf '%0300d\\n' 0 | tr 0 x; printf '%0300d\\n' 0 | tr 0 x", longLine + "\n" + longLine + "\n", 0},
		{"echo $((6*7)) && exit 3", "42\n", 3 << 8},
	};
	TulLinuxCommandsNetwork runner;
	for (const OutputCase& c: cases)
	{
		// Text from before the call must be replaced, not appended to: the case "true" expects an
		// empty string.
		std::string output = "left over";
		EXPECT_EQ(c.status, runner.runCommand(c.line, output)) << c.line;
		EXPECT_EQ(c.output, output) << c.line;
	}
}

TEST(RunnerTest, StartsAProgramWithItsArgumentsAsTheyAre)
{
	TulLinuxCommandsNetwork runner;
	std::string output;
	// No shell reads the arguments: the substitutions, the blank and the line break reach printf
	// as plain text.
	EXPECT_EQ(0, runner.runProgram({"printf", "%s|%s", "$(id); `reboot`", "a b\nc"}, output));
	EXPECT_EQ("$(id); `reboot`|a b\nc", output);
}

TEST(RunnerTest, LogsEveryCommandWithSecretsMasked)
{
	ZT::Test::LogCapture log;
	TulLinuxCommandsNetwork runner;
	std::string output;
	// Masking touches the log alone; the caller still gets the real output. The mask is eight
	// asterisks for the 6-character secret here and for the 19-character one below.
	runner.runCommand("echo s3cret-pin", output, {"s3cret"});
	EXPECT_EQ("s3cret-pin\n", output);
	runner.runProgram({"echo", "key", "longer-secret-value"}, output, TulLinuxCommandsNetwork::DEFAULT_LIMIT,
		{"longer-secret-value"});
	EXPECT_EQ("key longer-secret-value\n", output);
	// A program that the board lacks is reported once, not at every run.
	for (int run = 0; run < 3; ++run)
		EXPECT_EQ(-1, runner.runProgram({"/nonexistent/program"}, output));
	// Reading the entries stops the log system, so this has to follow the last run.
	const std::vector<ZT::Test::LogCapture::Entry> entries = log.entries();
	// Two echo runs, three runs of the absent program and its one notice make six. The test ends
	// here on another count, since the lines below index up to entries[5].
	ASSERT_EQ(6u, entries.size());
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"echo ********-pin"}}), entries[0]);
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"echo key ********"}}), entries[1]);
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"/nonexistent/program"}}), entries[2]);
	EXPECT_EQ(3038, entries[3].definition);
	EXPECT_EQ("/nonexistent/program (not available on this board)", entries[3].params.at(0));
	EXPECT_EQ("WS/TulLinuxCommandsNetwork", entries[3].params.at(1));
	EXPECT_EQ(3032, entries[4].definition);
	EXPECT_EQ(3032, entries[5].definition);
}

// Timespan(0, 300000) is 0 seconds and 300000 microseconds, so a limit of 0.3 s stands against
// sleeps of 60 s.
TEST(RunnerTest, KillsAProgramThatOutlivesItsLimit)
{
	TulLinuxCommandsNetwork runner;
	std::string output;
	// The child keeps the pipe open through its own child as well: the whole group goes.
	EXPECT_EQ(-1, runner.runProgram({"bash", "-c", "echo started; sleep 60 & sleep 60"}, output, Poco::Timespan(0, 300000)));
	// What the program printed before it was killed is still handed over.
	EXPECT_EQ("started\n", output);
	// Nor does closing its output end the wait.
	EXPECT_EQ(-1, runner.runProgram({"bash", "-c", "exec >/dev/null; sleep 60"}, output, Poco::Timespan(0, 300000)));
}

TEST(RunnerTest, CommandsInheritNoDescriptorOfTheDaemon)
{
	int fd = ::open("/dev/null", O_RDONLY);
	ASSERT_GE(fd, 0);
	// A descriptor made by dup2 has no close-on-exec flag, so 117 would show up in the listings
	// below if the runner let it through.
	ASSERT_EQ(117, ::dup2(fd, 117));
	TulLinuxCommandsNetwork runner;
	std::string viaShell, viaProgram;
	runner.runCommand("ls /proc/$$/fd", viaShell);
	// The trailing true keeps bash from replacing itself with ls, so $$ names a waiting shell and
	// the listing lacks the descriptor that ls opens for the directory.
	runner.runProgram({"bash", "-c", "ls /proc/$$/fd; true"}, viaProgram);
	std::string viaThread;
	RequestThread([&] { runner.runCommand("ls /proc/$$/fd", viaThread); }).runAndWait();
	EXPECT_EQ("0\n1\n2\n", viaThread);
	::close(117);
	::close(fd);
	EXPECT_EQ("0\n1\n2\n", viaProgram);
	EXPECT_EQ("0\n1\n2\n", viaShell);
}

TEST(RunnerTest, ProgramsStartedFromARequestThreadBlockAndIgnoreNoSignal)
{
	// Bit n-1 stands for signal n. Both masks survive an exec, so an inherited state would show
	// here: SIGQUIT (3), SIGPIPE (13) and SIGTERM (15) blocked give 5004, SIGPIPE ignored gives
	// 1000.
	const std::string clean = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";
	std::string viaShell, viaProgram, viaPipe;
	int stopped = 0;
	RequestThread([&]
	{
		TulLinuxCommandsNetwork runner;
		runner.runCommand("grep -E '^Sig(Blk|Ign)' /proc/self/status", viaShell);
		runner.runProgram({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}, viaProgram);
		FILE* pipe = runner.runPOpen("grep -E '^Sig(Blk|Ign)' /proc/self/status", "r");
		// A failed assertion leaves only this lambda; the comparisons after the join still run.
		ASSERT_NE(nullptr, pipe);
		char line[128];
		while (std::fgets(line, sizeof(line), pipe))
			viaPipe += line;
		runner.runPClose(pipe);
		// What a board's stop does to a daemon that a script started: it ends.
		std::string output;
		// 143 is 128 + 15, the shell's report of a child ended by SIGTERM. With the signal
		// blocked, sleep would run its 30 s and the output would be 0. The runner's status is that
		// of the final echo.
		stopped = runner.runProgram({"bash", "-c", "sleep 30 & kill -TERM $!; wait $!; echo $?"}, output);
		EXPECT_EQ("143\n", output);
	}).runAndWait();
	EXPECT_EQ(clean, viaShell);
	EXPECT_EQ(clean, viaProgram);
	EXPECT_EQ(clean, viaPipe);
	EXPECT_EQ(0, stopped);
}

TEST(RunnerTest, KeepsABoundedShareOfAnEndlessOutputAndLogsTheCut)
{
	ZT::Test::LogCapture log;
	TulLinuxCommandsNetwork runner;
	std::string viaShell, viaProgram;
	const std::string line = "head -c 5000000 /dev/zero; echo done >&2";
	EXPECT_EQ(0, runner.runCommand(line.c_str(), viaShell));
	// Here the status is that of head itself, so 0 shows that it could write all 5000000 bytes
	// although only a part is kept.
	EXPECT_EQ(0, runner.runProgram({"head", "-c", "5000000", "/dev/zero"}, viaProgram));
	EXPECT_EQ(TulLinuxCommandsNetwork::OUTPUT_LIMIT, viaShell.size());
	EXPECT_EQ(TulLinuxCommandsNetwork::OUTPUT_LIMIT, viaProgram.size());
	std::size_t cuts = 0;
	for (const ZT::Test::LogCapture::Entry& entry: log.entries())
	{
		// Definition 3038 also carries the notice about an absent program, so the text has to
		// match too.
		if (entry.definition == 3038 && entry.params.at(0).find("the rest was dropped") != std::string::npos)
			++cuts;
	}
	EXPECT_EQ(2u, cuts);
}

TEST(RunnerTest, ThePipeOfAStartedCommandIsClosedWithItsStatus)
{
	TulLinuxCommandsNetwork runner;
	// cat reads until the end of its input, which comes when the pipe is closed; only then does
	// the shell reach exit 5.
	FILE* pipe = runner.runPOpen("cat >/dev/null; exit 5", "w");
	ASSERT_NE(nullptr, pipe);
	std::fputs("data\n", pipe);
	EXPECT_EQ(5 << 8, runner.runPClose(pipe));
	// A mode that asks for both directions yields a null pointer, so there is no pipe to close.
	EXPECT_EQ(nullptr, runner.runPOpen("true", "rw"));
}

} // namespace
