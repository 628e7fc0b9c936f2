//
// RunnerTest.cpp
//
// The command runner: what a command prints, its status, the log with secrets masked, the time limit and
// the descriptors that a command must not inherit.
//

#include "LogCapture.h"

#include "ZT_TovakWeb/WS/TulLinuxCommandsNetwork.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using ZT::TovakWeb::TulLinuxCommandsNetwork;

namespace {

struct OutputCase
{
	const char* line;
	std::string output;
	int status;
};

TEST(RunnerTest, ReturnsWhatTheCommandPrintsAndItsWaitStatus)
{
	const std::string longLine(300, 'x');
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
		std::string output = "left over";
		EXPECT_EQ(c.status, runner.runCommand(c.line, output)) << c.line;
		EXPECT_EQ(c.output, output) << c.line;
	}
}

TEST(RunnerTest, StartsAProgramWithItsArgumentsAsTheyAre)
{
	TulLinuxCommandsNetwork runner;
	std::string output;
	EXPECT_EQ(0, runner.runProgram({"printf", "%s|%s", "$(id); `reboot`", "a b\nc"}, output));
	EXPECT_EQ("$(id); `reboot`|a b\nc", output);
}

TEST(RunnerTest, LogsEveryCommandWithSecretsMasked)
{
	ZT::Test::LogCapture log;
	TulLinuxCommandsNetwork runner;
	std::string output;
	runner.runCommand("echo s3cret-pin", output, {"s3cret"});
	EXPECT_EQ("s3cret-pin\n", output);
	runner.runProgram({"echo", "key", "longer-secret-value"}, output, TulLinuxCommandsNetwork::DEFAULT_LIMIT,
		{"longer-secret-value"});
	EXPECT_EQ("key longer-secret-value\n", output);
	runner.runProgram({"/nonexistent/program"}, output);
	const std::vector<ZT::Test::LogCapture::Entry> entries = log.entries();
	ASSERT_EQ(4u, entries.size());
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"echo ********-pin"}}), entries[0]);
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"echo key ********"}}), entries[1]);
	EXPECT_EQ((ZT::Test::LogCapture::Entry{3032, {"/nonexistent/program"}}), entries[2]);
	EXPECT_EQ(3038, entries[3].definition);
	EXPECT_EQ("/nonexistent/program", entries[3].params.at(0));
	EXPECT_EQ("WS/TulLinuxCommandsNetwork", entries[3].params.at(1));
}

TEST(RunnerTest, KillsAProgramThatOutlivesItsLimit)
{
	TulLinuxCommandsNetwork runner;
	std::string output;
	// The child keeps the pipe open through its own child as well: the whole group goes.
	EXPECT_EQ(-1, runner.runProgram({"bash", "-c", "echo started; sleep 60 & sleep 60"}, output, Poco::Timespan(0, 300000)));
	EXPECT_EQ("started\n", output);
	// Nor does closing its output end the wait.
	EXPECT_EQ(-1, runner.runProgram({"bash", "-c", "exec >/dev/null; sleep 60"}, output, Poco::Timespan(0, 300000)));
}

TEST(RunnerTest, CommandsInheritNoDescriptorOfTheDaemon)
{
	int fd = ::open("/dev/null", O_RDONLY);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(117, ::dup2(fd, 117));
	TulLinuxCommandsNetwork runner;
	std::string viaShell, viaProgram;
	runner.runCommand("ls /proc/$$/fd", viaShell);
	runner.runProgram({"bash", "-c", "ls /proc/$$/fd; true"}, viaProgram);
	::close(117);
	::close(fd);
	EXPECT_EQ("0\n1\n2\n", viaProgram);
	EXPECT_EQ("0\n1\n2\n", viaShell);
}

TEST(RunnerTest, ThePipeOfAStartedCommandIsClosedWithItsStatus)
{
	TulLinuxCommandsNetwork runner;
	FILE* pipe = runner.runPOpen("cat >/dev/null; exit 5", "w");
	ASSERT_NE(nullptr, pipe);
	std::fputs("data\n", pipe);
	EXPECT_EQ(5 << 8, runner.runPClose(pipe));
	EXPECT_EQ(nullptr, runner.runPOpen("true", "rw"));
}

} // namespace
