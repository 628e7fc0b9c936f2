//
// TulLinuxCommandsNetwork.cpp
//

#include "WS/TulLinuxCommandsNetwork.h"

#include "WS/WebLog.h"

#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Mutex.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using ZT::Utility::Message2;
using ZT::Utility::ProgramRunner;

namespace ZT {
namespace TovakWeb {

namespace
{
	// Runs shell command lines and programs through ProgramRunner and logs each run with its
	// secrets masked. runCommand() and runProgram() return the raw wait status, or -1 when nothing
	// could be run, and succeeded(), ranToEnd() and failureText() interpret it. runPOpen() and
	// runPClose() belong together: they share a table of open pipes and write nothing to the log.
	// Missing programs are remembered for the whole process, so that repeated calls do not fill
	// the log.
	const char* const SOURCE = "WS/TulLinuxCommandsNetwork";
	const unsigned int DEF_COMMAND_RUN = 3032;
	const unsigned int DEF_COMMAND_FAILED = 3038;
	const char* const MASK = "********";

	// Guards pipes, which maps each stream of runPOpen() to the shell behind it until runPClose()
	// removes the entry.
	Poco::FastMutex pipesMutex;
	std::map<FILE*, pid_t> pipes;

	void logFailed(const std::string& line, int position)
	{
		writeLog(Message2(DEF_COMMAND_FAILED, line, SOURCE, position));
	}

	/// The programs found missing, each logged once until it is there again: a status read that runs a
	/// program the board lacks must not add an entry to the log at every request.
	class MissingPrograms
	{
	public:
		/// Whether the program is missing and was not reported before.
		bool firstMiss(const std::string& program)
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			// The second member is true only when the name was not yet in the set.
			return _missing.insert(program).second;
		}

		void found(const std::string& program)
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			_missing.erase(program);
		}

	private:
		Poco::FastMutex _mutex;
		std::set<std::string> _missing;
	};

	MissingPrograms& missingPrograms()
	{
		// Never deleted, so that a thread still running a command while the process exits does not
		// use a destroyed object.
		static MissingPrograms* programs = new MissingPrograms;
		return *programs;
	}

	const char* const NOT_AVAILABLE = " (not available on this board)";

	// An ordinary non-zero exit is not logged here; it is left to the caller to judge from the
	// status. For a shell command, program is the whole command line, so misses are remembered per
	// line.
	void logResult(const std::string& program, const std::string& line, const ProgramRunner::Result& result, int position)
	{
		if (result.outputCut)
			logFailed(line + " (output longer than " + std::to_string(TulLinuxCommandsNetwork::OUTPUT_LIMIT) +
				" octets: the rest was dropped)", position);
		if (result.started && !result.killed && WIFEXITED(result.status) && WEXITSTATUS(result.status) == 127)
		{
			// The program (or the shell's command) was not found.
			if (missingPrograms().firstMiss(program))
				logFailed(line + NOT_AVAILABLE, position);
			return;
		}
		if (!program.empty())
			missingPrograms().found(program);
		if (!result.started || result.killed)
			logFailed(line, position);
	}
}


const Poco::Timespan TulLinuxCommandsNetwork::DEFAULT_LIMIT(ProgramRunner::DEFAULT_LIMIT);
const std::size_t TulLinuxCommandsNetwork::OUTPUT_LIMIT = ProgramRunner::OUTPUT_LIMIT;


TulLinuxCommandsNetwork::TulLinuxCommandsNetwork()
{
}


TulLinuxCommandsNetwork::~TulLinuxCommandsNetwork()
{
}


std::string TulLinuxCommandsNetwork::maskSecrets(const std::string& text, const Secrets& secrets)
{
	std::string masked(text);
	for (const std::string& secret: secrets)
	{
		// An empty secret would be found at every position, and the loop would insert masks
		// without end.
		if (secret.empty())
			continue;
		for (std::string::size_type at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at))
		{
			masked.replace(at, secret.size(), MASK);
			// The search goes on behind the mask. With the secret "*", "a*b" becomes "a********b"
			// and continues at 9; otherwise it would find the mask's own asterisks forever.
			at += std::strlen(MASK);
		}
	}
	return masked;
}


int TulLinuxCommandsNetwork::runCommand(const char* commandLine, std::string& output, const Secrets& secrets)
{
	const std::string logged = maskSecrets(commandLine ? commandLine : "", secrets);
	output.clear();
	// Whatever is thrown while logging or running becomes -1, so callers have only the status to
	// check.
	try
	{
		writeLog(Message2(DEF_COMMAND_RUN, logged));
		if (!commandLine)
		{
			logFailed(logged, __LINE__);
			return -1;
		}
		const ProgramRunner::Result result = ProgramRunner::run({"/bin/sh", "-c", commandLine}, output);
		logResult(commandLine, logged, result, __LINE__);
		// The status is encoded as by waitpid(): exit code 1 is 256, so it must not be compared
		// with exit codes directly.
		return result.status;
	}
	catch (...)
	{
		logFailed(logged, __LINE__);
		return -1;
	}
}


void TulLinuxCommandsNetwork::runCommand(const char* commandLine, const Secrets& secrets)
{
	// The output is read to its end and dropped: a command whose pipe were closed early would be
	// ended by SIGPIPE at its next line.
	std::string discarded;
	runCommand(commandLine, discarded, secrets);
}


int TulLinuxCommandsNetwork::runProgram(const std::vector<std::string>& arguments, std::string& output,
	const Poco::Timespan& limit, const Secrets& secrets)
{
	// The joined line serves only the log; run() gets the separate arguments, so a space within
	// one does not split it.
	std::string line;
	for (const std::string& argument: arguments)
		line += (line.empty() ? "" : " ") + argument;
	const std::string logged = maskSecrets(line, secrets);
	// Cleared before the early returns, so that no text of an earlier run remains.
	output.clear();
	writeLog(Message2(DEF_COMMAND_RUN, logged));
	if (arguments.empty())
	{
		logFailed(logged, __LINE__);
		return -1;
	}

	// A path that cannot be executed is caught before any child is started.
	if (!available(arguments[0]))
	{
		if (missingPrograms().firstMiss(arguments[0]))
			logFailed(logged + NOT_AVAILABLE, __LINE__);
		return -1;
	}
	const ProgramRunner::Result result = ProgramRunner::run(arguments, output, limit);
	logResult(arguments[0], logged, result, __LINE__);
	return result.status;
}


bool TulLinuxCommandsNetwork::available(const std::string& program)
{
	// A name without "/" is looked for on PATH when it starts: only its exit (127) tells.
	return program.find('/') == std::string::npos || ::access(program.c_str(), X_OK) == 0;
}


void TulLinuxCommandsNetwork::logFailure(const std::string& what)
{
	logFailed(what, __LINE__);
}


bool TulLinuxCommandsNetwork::succeeded(int status)
{
	return ranToEnd(status) && WEXITSTATUS(status) == 0;
}


std::string TulLinuxCommandsNetwork::failureText(const std::string& program, int status)
{
	// -1 is excluded before the wait macros are used, as it is not a wait status. Otherwise 256
	// gives "ended with exit code 1" and 9 "was ended by signal 9".
	if (!available(program) || (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127))
		return "is not available on this board";
	if (status == -1)
		return "did not end within its time limit or could not be started";
	if (WIFEXITED(status))
		return "ended with exit code " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return "was ended by signal " + std::to_string(WTERMSIG(status));
	return "did not end";
}


bool TulLinuxCommandsNetwork::ranToEnd(int status)
{
	// A program that could not be exec'd ends its child with 127.
	return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}


// The returned stream must be closed with runPClose(): a plain fclose() would leave the child
// unreaped and its entry in the table.
FILE* TulLinuxCommandsNetwork::runPOpen(const char* commandLine, const char* mode)
{
	if (!commandLine || !mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "w") != 0))
		return nullptr;
	const bool reading = mode[0] == 'r';
	int fds[2];
	// Close-on-exec keeps the pipe out of other programs started meanwhile; one that inherited the
	// write end would keep the reader from seeing the end.
	if (::pipe2(fds, O_CLOEXEC) != 0)
		return nullptr;
	// For "r" the child gets the write end, for "w" the read end. The parent then closes that end,
	// without which a reader would never reach the end of the output.
	const pid_t pid = ProgramRunner::spawn({"/bin/sh", "-c", commandLine}, reading ? -1 : fds[0], reading ? fds[1] : -1);
	if (pid < 0)
	{
		::close(fds[0]);
		::close(fds[1]);
		return nullptr;
	}
	::close(reading ? fds[1] : fds[0]);
	FILE* pipe = ::fdopen(reading ? fds[0] : fds[1], mode);
	if (!pipe)
	{
		::close(reading ? fds[0] : fds[1]);
		// The child already runs and is waited for, so that it does not remain as a zombie.
		int status;
		::waitpid(pid, &status, 0);
		return nullptr;
	}
	Poco::FastMutex::ScopedLock lock(pipesMutex);
	pipes[pipe] = pid;
	return pipe;
}


int TulLinuxCommandsNetwork::runPClose(FILE* pipe)
{
	pid_t pid;
	{
		Poco::FastMutex::ScopedLock lock(pipesMutex);
		std::map<FILE*, pid_t>::iterator it = pipes.find(pipe);
		// An unknown or already closed stream is not touched.
		if (it == pipes.end())
			return -1;
		pid = it->second;
		// Removed before fclose(): once the stream is freed, another runPOpen() may get the same
		// address, and its entry would be erased instead.
		pipes.erase(it);
	}
	// Closed before the wait: a child that reads its input to the end would otherwise never
	// finish.
	std::fclose(pipe);
	int status = 0;
	while (::waitpid(pid, &status, 0) < 0)
	{
		// A signal that interrupts the wait is no failure; the wait is repeated.
		if (errno != EINTR)
			return -1;
	}
	return status;
}


} } // namespace ZT::TovakWeb
