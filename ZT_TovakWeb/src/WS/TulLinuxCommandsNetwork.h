//
// TulLinuxCommandsNetwork.h
//
// Runs the board's commands and collects what they print.
//

#ifndef ZT_TovakWeb_TulLinuxCommandsNetwork_INCLUDED
#define ZT_TovakWeb_TulLinuxCommandsNetwork_INCLUDED

#include <Poco/Timespan.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

class TulLinuxCommandsNetwork
	/// Runs commands on the board: a fixed shell command line (runCommand), or a program from an
	/// argument vector without a shell (runProgram), which is the form for every command that
	/// carries a value. Every command is logged (definition 3032) before it runs, with the texts
	/// that the caller marks as secret replaced by asterisks; a command that fails to start or to
	/// be read is logged with definition 3038. Nothing is thrown to the caller.
	///
	/// The child gets none of the daemon's descriptors but standard input, output and error: a
	/// command never holds the daemon's sockets, database or log files open. It starts with no
	/// signal blocked and every signal at its default action, whatever the calling thread blocks
	/// or the daemon ignores. Of its output at most OUTPUT_LIMIT octets are kept; the rest is read
	/// and dropped, and the cut is logged with definition 3038.
	///
	/// The runner has no state; any thread may use its own runner at any time.
{
public:
	typedef std::vector<std::string> Secrets;

	static const Poco::Timespan DEFAULT_LIMIT;
		/// 60 seconds: the longest a program run through runProgram may take by default.

	static const std::size_t OUTPUT_LIMIT;
		/// 1 MiB: the most of a command's output that is kept.

	TulLinuxCommandsNetwork();
	~TulLinuxCommandsNetwork();

	int runCommand(const char* commandLine, std::string& output, const Secrets& secrets = Secrets());
		/// Runs the shell command line, replaces output with everything it wrote to its standard
		/// output and returns its wait status (the exit code in bits 8 to 15). output is empty
		/// when the command printed nothing or could not be started.

	void runCommand(const char* commandLine, const Secrets& secrets = Secrets());
		/// Runs the shell command line, discards its output and returns when it has ended.

	int runProgram(const std::vector<std::string>& arguments, std::string& output,
		const Poco::Timespan& limit = DEFAULT_LIMIT, const Secrets& secrets = Secrets());
		/// Starts arguments[0] (found on PATH when it holds no "/") with the arguments, without a
		/// shell, its standard input from /dev/null, and collects its standard output. A program
		/// that is still running after limit is killed with its process group. Returns the wait
		/// status, or -1 when the program could not be started or had to be killed (both logged
		/// with definition 3038).

	static bool available(const std::string& program);
		/// Whether the program can be started: a path names an executable file (a name alone is
		/// looked for on PATH, and is taken as available). A program that is missing is logged
		/// with definition 3038 once, not at every run, until it is there again.

	static void logFailure(const std::string& what);
		/// Logs with definition 3038 what a program that ran did not do (a stop that did not stop).

	static bool succeeded(int status);
		/// Whether the wait status of runCommand or runProgram is that of a program that ran to its
		/// end with exit code 0.

	static std::string failureText(const std::string& program, int status);
		/// What the wait status of runProgram for the program, when it is not succeeded(), says of it, to
		/// follow its name in an answer: "is not available on this board", "did not end within its time
		/// limit or could not be started", "ended with exit code N" or "was ended by signal N".

	static bool ranToEnd(int status);
		/// Whether the wait status is that of a program that was started and ended by itself with an
		/// exit code, whichever: not one that could not be started, was killed at its limit or ended
		/// by a signal.

	FILE* runPOpen(const char* commandLine, const char* mode);
		/// Starts the shell command line with a pipe to its standard output (mode "r") or from its
		/// standard input (mode "w"), as popen does, but with the daemon's other descriptors
		/// closed in the child. Returns null when it cannot start.

	int runPClose(FILE* pipe);
		/// Closes a pipe of runPOpen, waits for its command and returns the wait status; -1 for a
		/// pipe that runPOpen did not give.

	static std::string maskSecrets(const std::string& text, const Secrets& secrets);
		/// The text with every occurrence of each non-empty secret replaced by "********".
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_TulLinuxCommandsNetwork_INCLUDED
