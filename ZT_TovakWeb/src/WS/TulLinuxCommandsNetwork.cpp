//
// TulLinuxCommandsNetwork.cpp
//

#include "ZT_TovakWeb/WS/TulLinuxCommandsNetwork.h"

#include "WebLog.h"

#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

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
		char buffer[128];
		while (std::fgets(buffer, sizeof(buffer), pipe))
			output += buffer;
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
	const std::string logged = maskSecrets(commandLine ? commandLine : "", secrets);
	try
	{
		writeLog(Message2(DEF_COMMAND_RUN, logged));
		FILE* pipe = runPOpen(commandLine, "r");
		if (pipe)
			runPClose(pipe);
	}
	catch (...)
	{
		logFailed(logged, __LINE__);
	}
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
		output.append(buffer, static_cast<std::size_t>(n));
	}
	::close(fds[0]);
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
