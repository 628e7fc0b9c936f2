//
// TulLinuxCommandsNetwork.cpp
//

#include "ZT_TovakWeb/WS/TulLinuxCommandsNetwork.h"

#include "WebLog.h"

#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {

namespace
{
	const char* const SOURCE = "WS/TulLinuxCommandsNetwork";
	const unsigned int DEF_COMMAND_RUN = 3032;
	const unsigned int DEF_COMMAND_FAILED = 3038;
	const char* const MASK = "********";

	Poco::FastMutex pipesMutex;
	std::map<FILE*, pid_t> pipes;

	void resetSignals()
		/// In the child between fork and exec. A request thread blocks SIGTERM, SIGQUIT and SIGPIPE
		/// and the daemon ignores SIGPIPE; a program would keep both (the mask and ignored signals
		/// survive exec), and a daemon it starts in turn (ifup, wpa_action) would then ignore a stop.
	{
		sigset_t none;
		::sigemptyset(&none);
		::sigprocmask(SIG_SETMASK, &none, nullptr);
		struct sigaction standard;
		std::memset(&standard, 0, sizeof(standard));
		standard.sa_handler = SIG_DFL;
		::sigemptyset(&standard.sa_mask);
		for (int signal = 1; signal < NSIG; ++signal)
		{
			if (signal != SIGKILL && signal != SIGSTOP)
				::sigaction(signal, &standard, nullptr);
		}
	}

	void closeInheritedDescriptors()
		/// In the child between fork and exec: only system calls from here on.
	{
#ifdef SYS_close_range
		if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
			return;
#endif
		long maximum = ::sysconf(_SC_OPEN_MAX);
		if (maximum < 0 || maximum > 65536)
			maximum = 65536;
		for (int fd = 3; fd < maximum; ++fd)
			::close(fd);
	}

	void logFailed(const std::string& line, int position)
	{
		writeLog(Message2(DEF_COMMAND_FAILED, line, SOURCE, position));
	}

	class BoundedOutput
		/// Collects a program's output up to OUTPUT_LIMIT octets and drops the rest, so that a
		/// program that prints without end cannot fill the daemon's memory.
	{
	public:
		explicit BoundedOutput(std::string& output): _output(output), _cut(false)
		{
		}

		void append(const char* data, std::size_t size)
		{
			const std::size_t room = TulLinuxCommandsNetwork::OUTPUT_LIMIT - std::min(_output.size(),
				TulLinuxCommandsNetwork::OUTPUT_LIMIT);
			if (size > room)
				_cut = true;
			_output.append(data, std::min(size, room));
		}

		void logCut(const std::string& line, int position) const
		{
			if (_cut)
				logFailed(line + " (output longer than " + std::to_string(TulLinuxCommandsNetwork::OUTPUT_LIMIT) +
					" octets: the rest was dropped)", position);
		}

	private:
		std::string& _output;
		bool _cut;
	};

	std::vector<char*> argumentPointers(std::vector<std::string>& arguments)
	{
		std::vector<char*> pointers;
		for (std::string& argument: arguments)
			pointers.push_back(&argument[0]);
		pointers.push_back(nullptr);
		return pointers;
	}
}


const Poco::Timespan TulLinuxCommandsNetwork::DEFAULT_LIMIT(60, 0);
const std::size_t TulLinuxCommandsNetwork::OUTPUT_LIMIT = 1024 * 1024;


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
		if (secret.empty())
			continue;
		for (std::string::size_type at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at))
		{
			masked.replace(at, secret.size(), MASK);
			at += std::strlen(MASK);
		}
	}
	return masked;
}


int TulLinuxCommandsNetwork::runCommand(const char* commandLine, std::string& output, const Secrets& secrets)
{
	const std::string logged = maskSecrets(commandLine ? commandLine : "", secrets);
	output.clear();
	try
	{
		writeLog(Message2(DEF_COMMAND_RUN, logged));
		FILE* pipe = runPOpen(commandLine, "r");
		if (!pipe)
		{
			logFailed(logged, __LINE__);
			return -1;
		}
		// Read to the end also past the limit, so that the command is not stopped by a full pipe.
		BoundedOutput bounded(output);
		char buffer[4096];
		for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
			bounded.append(buffer, n);
		bounded.logCut(logged, __LINE__);
		if (std::feof(pipe))
			return runPClose(pipe);
		logFailed(logged, __LINE__);
		runPClose(pipe);
		return -1;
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
	std::string line;
	for (const std::string& argument: arguments)
		line += (line.empty() ? "" : " ") + argument;
	const std::string logged = maskSecrets(line, secrets);
	output.clear();
	writeLog(Message2(DEF_COMMAND_RUN, logged));
	if (arguments.empty())
	{
		logFailed(logged, __LINE__);
		return -1;
	}

	std::vector<std::string> copies(arguments);
	std::vector<char*> argv = argumentPointers(copies);
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
	{
		logFailed(logged, __LINE__);
		return -1;
	}
	pid_t pid = ::fork();
	if (pid < 0)
	{
		::close(fds[0]);
		::close(fds[1]);
		logFailed(logged, __LINE__);
		return -1;
	}
	if (pid == 0)
	{
		resetSignals();
		::setpgid(0, 0);
		int devNull = ::open("/dev/null", O_RDONLY);
		if (devNull >= 0)
			::dup2(devNull, 0);
		::dup2(fds[1], 1);
		closeInheritedDescriptors();
		::execvp(argv[0], argv.data());
		::_exit(127);
	}
	::close(fds[1]);

	const Poco::Timestamp started;
	BoundedOutput bounded(output);
	bool killed = false;
	char buffer[4096];
	for (;;)
	{
		Poco::Timespan left = limit - Poco::Timespan(started.elapsed());
		if (left <= 0)
		{
			::kill(-pid, SIGKILL);
			::kill(pid, SIGKILL);
			killed = true;
			break;
		}
		struct pollfd pfd = {fds[0], POLLIN, 0};
		int ready = ::poll(&pfd, 1, static_cast<int>(left.totalMilliseconds()) + 1);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready == 0)
			continue;
		ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		bounded.append(buffer, static_cast<std::size_t>(n));
	}
	::close(fds[0]);
	bounded.logCut(logged, __LINE__);
	// A program may close its output and go on running: the wait for its end is bounded as well.
	int status = 0;
	for (;;)
	{
		pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
		if (done == pid || (done < 0 && errno != EINTR))
			break;
		if (done == 0)
		{
			if (Poco::Timespan(started.elapsed()) >= limit)
			{
				::kill(-pid, SIGKILL);
				::kill(pid, SIGKILL);
				killed = true;
			}
			else
				::usleep(5000);
		}
	}
	if (killed)
	{
		logFailed(logged, __LINE__);
		return -1;
	}
	if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
		logFailed(logged, __LINE__);
	return status;
}


FILE* TulLinuxCommandsNetwork::runPOpen(const char* commandLine, const char* mode)
{
	if (!commandLine || !mode || (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "w") != 0))
		return nullptr;
	const bool reading = mode[0] == 'r';
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
		return nullptr;
	std::string shell("/bin/sh"), option("-c"), line(commandLine);
	char* argv[] = {&shell[0], &option[0], &line[0], nullptr};
	pid_t pid = ::fork();
	if (pid < 0)
	{
		::close(fds[0]);
		::close(fds[1]);
		return nullptr;
	}
	if (pid == 0)
	{
		resetSignals();
		::dup2(reading ? fds[1] : fds[0], reading ? 1 : 0);
		closeInheritedDescriptors();
		::execv(argv[0], argv);
		::_exit(127);
	}
	::close(reading ? fds[1] : fds[0]);
	FILE* pipe = ::fdopen(reading ? fds[0] : fds[1], mode);
	if (!pipe)
	{
		::close(reading ? fds[0] : fds[1]);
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
		if (it == pipes.end())
			return -1;
		pid = it->second;
		pipes.erase(it);
	}
	std::fclose(pipe);
	int status = 0;
	while (::waitpid(pid, &status, 0) < 0)
	{
		if (errno != EINTR)
			return -1;
	}
	return status;
}


} } // namespace ZT::TovakWeb
