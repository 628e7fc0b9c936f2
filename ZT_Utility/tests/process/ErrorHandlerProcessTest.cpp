// Runs the probe daemon: an exception escaping a Poco thread is logged and ends the daemon 10 s
// later, while a network exception is logged and the daemon goes on.

#include "ZT_Utility/Data/TulDbSession.h"

#include "TestSupport.h"

#include <Poco/Data/Statement.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <memory>
#include <regex>
#include <sstream>
#include <vector>

using namespace Poco::Data::Keywords;

namespace {

// One launch of the probe and what it must leave behind: mode and waitSeconds become its
// arguments, def and params are the log entry expected in db.
struct ProbeRun
{
	const char* mode;
	const char* waitSeconds;
	int def;
	std::vector<std::string> params;
	bool terminates;

	std::unique_ptr<ZT::Test::TestDatabase> db;
	std::unique_ptr<Poco::Pipe> out;
	std::unique_ptr<Poco::ProcessHandle> process;
};

} // namespace

TEST(ErrorHandlerProcessTest, EscapedExceptionsAreLoggedAndEndTheDaemonAfterTenSeconds)
{
	std::vector<ProbeRun> runs;
	// The daemon ends after 10 s, so 30 s leaves ample room for the request, while 13 s is just
	// long enough to show that none comes.
	runs.push_back(ProbeRun{"poco", "30", 2, {"I/O error: disk gone"}, true, {}, {}, {}});
	// The probe throws "@||Main.cpp|12" with code 13: the code becomes def, and the bars split the
	// text into an empty parameter, "Main.cpp" and "12".
	runs.push_back(ProbeRun{"atform", "30", 13, {"", "Main.cpp", "12"}, true, {}, {}, {}});
	runs.push_back(ProbeRun{"net", "13", 3043, {"Connection reset by peer: peer gone"}, false, {}, {}, {}});

	const std::string probe = std::string(ZT_BINARY_DIR) + "/bin/zt_error_handler_probe";
	// All probes start before the first is awaited, so their waits overlap instead of adding up.
	for (ProbeRun& run : runs)
	{
		run.db = std::make_unique<ZT::Test::TestDatabase>(false);
		run.out = std::make_unique<Poco::Pipe>();
		run.process = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch(probe,
			{run.mode, run.db->path(), run.waitSeconds}, nullptr, run.out.get(), nullptr));
	}

	for (ProbeRun& run : runs)
	{
		// The probe bounds its own wait; this bound only guards against a probe that hangs.
		const Poco::Timestamp started;
		int status = 0;
		pid_t reaped = 0;
		while ((reaped = ::waitpid(run.process->id(), &status, WNOHANG)) == 0
			&& started.elapsed() < 60 * Poco::Timestamp::resolution())
			Poco::Thread::sleep(100);
		// A killed probe must still be reaped; it has no normal exit, so exitCode becomes -1 and
		// the check below fails.
		if (reaped == 0)
		{
			Poco::Process::kill(*run.process);
			::waitpid(run.process->id(), &status, 0);
		}
		const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		// The read below ends only when no write end is open, this process's own included. As
		// reading starts after the exit, the output must fit into the pipe's buffer.
		run.out->close(Poco::Pipe::CLOSE_WRITE);
		Poco::PipeInputStream output(*run.out);
		std::stringstream text;
		text << output.rdbuf();
		const std::string console = text.str();

		EXPECT_EQ(exitCode, 0) << run.mode << "\n" << console;
		std::smatch match;
		if (run.terminates)
		{
			ASSERT_TRUE(std::regex_search(console, match, std::regex("TERMINATION REQUEST AFTER (\\d+) ms")))
				<< run.mode << "\n" << console;
			// The probe counts from just before its thread starts; 9900 allows 100 ms of slack.
			EXPECT_GE(std::stol(match[1]), 9900) << "the daemon runs on for 10 s";
			EXPECT_NE(console.find("SLEEP BEFORE SHUTDOWN from ZT::Utility::ErrorHandler::shutDown()"), std::string::npos);
			EXPECT_NE(console.find("TERMINATE REQUEST SENT"), std::string::npos) << console;
		}
		else
		{
			EXPECT_NE(console.find("NO TERMINATION REQUEST"), std::string::npos) << run.mode << "\n" << console;
			EXPECT_EQ(console.find("SLEEP BEFORE SHUTDOWN"), std::string::npos) << console;
		}

		// Without a log row def stays -1, which matches no run.
		int key = 0, def = -1;
		Poco::Data::Statement(run.db->session()) << "SELECT id_lg_log,id_lg_log_def FROM lg_log", into(key), into(def), now;
		std::vector<std::string> params;
		Poco::Data::Statement(run.db->session()) << "SELECT value FROM lg_log_param WHERE id_lg_log=? ORDER BY param_nr",
			into(params), use(key), now;
		EXPECT_EQ(def, run.def) << run.mode;
		EXPECT_EQ(params, run.params) << run.mode;
	}
}
