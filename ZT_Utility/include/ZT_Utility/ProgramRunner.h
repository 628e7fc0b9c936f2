//
// ProgramRunner.h
//
// Starts the programs that the daemon runs.
//

#ifndef ZT_Utility_ProgramRunner_INCLUDED
#define ZT_Utility_ProgramRunner_INCLUDED

#include <Poco/Timespan.h>

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ZT {
namespace Utility {

class ProgramRunner
	/// The one way the daemon starts a program. The child gets none of the daemon's descriptors
	/// but standard input, output and error, starts with no signal blocked and every signal at its
	/// default action (whatever the calling thread blocks or the daemon ignores), and runs in a
	/// process group of its own, so that a program that outlives its time limit goes together with
	/// whatever it started. Of its output at most a bounded share is kept; the rest is read and
	/// dropped, so that a program is never stopped by a full pipe.
	///
	/// The runner has no state; any thread may use it at any time.
{
public:
	struct Result
		/// How a run ended.
	{
		int status = -1;
			/// The wait status (the exit code in bits 8 to 15); -1 when the program could not
			/// be started or had to be killed.
		bool started = false;
			/// The program was started (fork succeeded).
		bool killed = false;
			/// The program outlived its time limit, or the daemon stopped while it ran, and it was
			/// killed with its process group.
		bool outputCut = false;
			/// The program printed more than the output limit; the rest was dropped.

		bool succeeded() const;
			/// The program ran to its end with exit code 0.
	};

	static const Poco::Timespan DEFAULT_LIMIT;
		/// 60 seconds: the longest a program may take by default.

	static const Poco::Timespan STOP_LIMIT;
		/// 5 seconds: the longest a program started after endAll() may take.

	static const std::size_t OUTPUT_LIMIT;
		/// 1 MiB: the most of a program's output that is kept by default.

	static Result run(const std::vector<std::string>& arguments, std::string& output,
		const Poco::Timespan& limit = DEFAULT_LIMIT, std::size_t outputLimit = OUTPUT_LIMIT);
		/// Starts arguments[0] (found on PATH when it holds no "/") with the arguments, without a
		/// shell, its standard input from /dev/null and its standard error the daemon's, and
		/// replaces output with what it writes to its standard output (at most outputLimit
		/// octets). The program is judged by its own exit: output that a child it leaves behind
		/// still holds open is not waited for. A program still running after limit is killed with
		/// its process group; a program that closes its output and goes on running is bounded the
		/// same way.

	static Result run(const std::vector<std::string>& arguments, const Poco::Timespan& limit = DEFAULT_LIMIT);
		/// The same with the output read and dropped.

	static std::size_t endAll();
		/// At the daemon's stop: kills every program that run() waits for, with its process group,
		/// so that each run returns at once as killed; every later run() is bounded by STOP_LIMIT.
		/// Returns the number of programs it ended.

	static bool stopping();
		/// Whether endAll() was called: the daemon is stopping.

	static pid_t spawn(const std::vector<std::string>& arguments, int input, int output);
		/// Starts arguments[0] as run does (clean signal state, no descriptor beyond 0-2, a process
		/// group of its own) with input as its standard input and output as its standard output
		/// (-1 keeps the daemon's). Returns the process id, or -1 when it cannot start; the
		/// caller waits for it. An exec that fails ends the child with exit code 127.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_ProgramRunner_INCLUDED
