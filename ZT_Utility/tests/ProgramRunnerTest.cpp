//
// ProgramRunnerTest.cpp
//
// The one way the daemon starts programs: what a started program inherits (no descriptor, no blocked or
// ignored signal, whichever thread starts it), its time limit and its output cap; and that no source of
// the daemon starts a program any other way.
//

#include "ChildState.h"
#include "TestSupport.h"

#include "ZT_Utility/ProgramRunner.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using ZT::Test::ChildStateRecorder;
using ZT::Utility::ProgramRunner;

namespace {

TEST(ProgramRunnerTest, EveryWayOfStartingAProgramStartsItClean)
{
	ZT::Test::TempDir dir;
	const std::string program = dir.file("program");
	const std::string record = dir.file("record");
	ChildStateRecorder::write(program, record, "printed");
	const struct
	{
		const char* way;
		std::function<void()> start;
	} ways[] = {
		{"run with output", [&]
			{
				std::string output;
				EXPECT_TRUE(ProgramRunner::run({program, "argument"}, output).succeeded());
				EXPECT_EQ("printed", output);
			}},
		{"run with the output dropped", [&] { EXPECT_TRUE(ProgramRunner::run({program}).succeeded()); }},
		{"spawn", [&]
			{
				const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
				const pid_t pid = ProgramRunner::spawn({program}, -1, devNull);
				::close(devNull);
				ASSERT_GT(pid, 0);
				int status = -1;
				ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
				EXPECT_EQ(0, status);
			}},
	};
	for (const auto& way: ways)
	{
		SCOPED_TRACE(way.way);
		if (Poco::File(record).exists())
			Poco::File(record).remove();
		ZT::Test::runLikeTheDaemon(way.start);
		EXPECT_EQ(std::vector<std::string>{ChildStateRecorder::CLEAN}, ChildStateRecorder::lines(record));
	}
}

TEST(ProgramRunnerTest, ReportsHowAProgramEnded)
{
	const struct
	{
		std::vector<std::string> arguments;
		int status;
		bool started;
		bool killed;
		const char* output;
	} cases[] = {
		{{"sh", "-c", "printf 'a b'"}, 0, true, false, "a b"},
		{{"sh", "-c", "exit 3"}, 3 << 8, true, false, ""},
		{{"/nonexistent/program"}, 127 << 8, true, false, ""},
		// The child keeps the pipe open through its own child as well: the whole group goes.
		{{"sh", "-c", "echo started; sleep 60 & sleep 60"}, -1, true, true, "started\n"},
		// Nor does closing its output end the wait.
		{{"sh", "-c", "exec >/dev/null; sleep 60"}, -1, true, true, ""},
		// A program that has ended is judged by its exit, whatever a child it left behind holds open (an
		// init script's daemon keeps the inherited output); what it printed before is its output.
		{{"sh", "-c", "echo ended; sleep 5 & exit 0"}, 0, true, false, "ended\n"},
		{{"sh", "-c", "setsid sleep 5 & exit 4"}, 4 << 8, true, false, ""},
		{{}, -1, false, false, ""},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.arguments.empty() ? std::string("no arguments") : c.arguments.back());
		std::string output = "left over";
		const ProgramRunner::Result result = ProgramRunner::run(c.arguments, output, Poco::Timespan(0, 300000));
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ(c.started, result.started);
		EXPECT_EQ(c.killed, result.killed);
		EXPECT_EQ(c.output, output);
		EXPECT_EQ(c.status == 0, result.succeeded());
	}
}

TEST(ProgramRunnerTest, KeepsABoundedShareOfAnEndlessOutput)
{
	std::string output;
	const ProgramRunner::Result result = ProgramRunner::run({"head", "-c", "5000000", "/dev/zero"}, output,
		ProgramRunner::DEFAULT_LIMIT, 1000);
	EXPECT_TRUE(result.succeeded());
	EXPECT_TRUE(result.outputCut);
	EXPECT_EQ(1000u, output.size());
}

TEST(ProgramRunnerTest, AStopEndsTheProgramsThatRunWithTheirGroups)
{
	// The stop is for good: a process of its own.
	EXPECT_EXIT(
		{
			ZT::Test::TempDir dir;
			const std::string grandchild = dir.file("grandchild");
			ProgramRunner::Result hung;
			std::thread waiter([&] { hung = ProgramRunner::run({"sh", "-c", "sleep 60 & echo $! > " + grandchild + "; wait"}); });
			for (int i = 0; i < 500 && !Poco::File(grandchild).exists(); ++i)
				::usleep(10000);
			::usleep(50000);
			ProgramRunner::endAll();
			waiter.join();
			std::ifstream in(grandchild);
			pid_t left = 0;
			in >> left;
			// Killed, it is at most a zombie until whoever adopted it has waited for it.
			bool grandchildGone = false;
			for (int i = 0; i < 100 && left > 0 && !grandchildGone; ++i, ::usleep(10000))
			{
				std::ifstream stat("/proc/" + std::to_string(left) + "/stat");
				std::string line;
				std::getline(stat, line);
				grandchildGone = !stat || line.find(") Z ") != std::string::npos;
			}
			// What the stop itself runs afterwards still runs.
			const ProgramRunner::Result later = ProgramRunner::run({"true"});
			::_exit(hung.killed && hung.status == -1 && grandchildGone && later.succeeded() ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

std::vector<std::string> sourcesOfTheDaemon()
	/// Every C and C++ source of the libraries, the daemon, the platform layers and the tools, without
	/// tests, fuzz targets, benchmarks and test support.
{
	std::vector<std::string> sources;
	std::vector<Poco::Path> pending{Poco::Path(ZT::Test::sourceDir())};
	while (!pending.empty())
	{
		const Poco::Path directory = pending.back();
		pending.pop_back();
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
		{
			const std::string name = it.name();
			if (it->isLink())
				continue;
			if (it->isDirectory())
			{
				const bool skipped = name[0] == '.' || name == "build" || name == "tests" || name == "bench"
					|| name == "fuzz" || name == "testsupport" || name == "node_modules" || name == "var"
					|| name == "Testing";
				if (!skipped)
					pending.push_back(it.path());
			}
			else if (Poco::Path(name).getExtension() == "cpp" || Poco::Path(name).getExtension() == "c")
				sources.push_back(it.path().toString());
		}
	}
	return sources;
}

TEST(ProgramRunnerTest, NoSourceStartsAProgramButThroughTheRunner)
{
	// A call of the C library's or POCO's process starters, whatever its qualification; a member that is
	// merely named system() (a clock source) is not one.
	const std::regex starter(
		R"((?:^|[^\w:.>])(?:::|std::)?(popen|system|fork|vfork|execl|execlp|execle|execv|execvp|execvpe|posix_spawnp?)\s*\()"
		R"(|Process::launch)");
	const std::vector<std::string> sources = sourcesOfTheDaemon();
	ASSERT_GT(sources.size(), 100u);
	std::vector<std::string> found;
	for (const std::string& source: sources)
	{
		if (Poco::Path(source).getFileName() == "ProgramRunner.cpp")
			continue;
		std::ifstream in(source);
		int number = 0;
		for (std::string line; std::getline(in, line);)
		{
			++number;
			const bool candidate = line.find("popen") != std::string::npos || line.find("system") != std::string::npos
				|| line.find("fork") != std::string::npos || line.find("exec") != std::string::npos
				|| line.find("spawn") != std::string::npos || line.find("launch") != std::string::npos;
			if (candidate && std::regex_search(line, starter))
				found.push_back(source + ":" + std::to_string(number) + ": " + line);
		}
	}
	std::ostringstream list;
	for (const std::string& line: found)
		list << line << "\n";
	EXPECT_TRUE(found.empty()) << list.str();
}

} // namespace
