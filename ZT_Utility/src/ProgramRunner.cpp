//
// ProgramRunner.cpp
//

#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Timestamp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZT {
namespace Utility {

namespace
{
	void resetSignals()
		/// In the child between fork and exec. A Poco thread blocks SIGTERM, SIGQUIT and SIGPIPE and
		/// the daemon ignores SIGPIPE; a program would keep both (the mask and ignored signals
		/// survive exec), and a daemon that it starts in turn would then ignore a stop.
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

	void killGroup(pid_t pid)
	{
		::kill(-pid, SIGKILL);
		::kill(pid, SIGKILL);
	}
}


const Poco::Timespan ProgramRunner::DEFAULT_LIMIT(60, 0);
const std::size_t ProgramRunner::OUTPUT_LIMIT = 1024 * 1024;


bool ProgramRunner::Result::succeeded() const
{
	return started && !killed && status == 0;
}


pid_t ProgramRunner::spawn(const std::vector<std::string>& arguments, int input, int output)
{
	if (arguments.empty())
		return -1;
	// Everything the child needs is made before fork: between fork and exec only system calls.
	std::vector<std::string> copies(arguments);
	std::vector<char*> argv;
	for (std::string& argument: copies)
		argv.push_back(&argument[0]);
	argv.push_back(nullptr);
	const bool searchPath = arguments[0].find('/') == std::string::npos;
	const pid_t pid = ::fork();
	if (pid == 0)
	{
		resetSignals();
		::setpgid(0, 0);
		if (input >= 0)
			::dup2(input, 0);
		if (output >= 0)
			::dup2(output, 1);
		closeInheritedDescriptors();
		if (searchPath)
			::execvp(argv[0], argv.data());
		else
			::execv(argv[0], argv.data());
		::_exit(127);
	}
	return pid < 0 ? -1 : pid;
}


ProgramRunner::Result ProgramRunner::run(const std::vector<std::string>& arguments, std::string& output,
	const Poco::Timespan& limit, std::size_t outputLimit)
{
	Result result;
	output.clear();
	int fds[2];
	if (arguments.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
		return result;
	const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
	const pid_t pid = spawn(arguments, devNull, fds[1]);
	if (devNull >= 0)
		::close(devNull);
	::close(fds[1]);
	if (pid < 0)
	{
		::close(fds[0]);
		return result;
	}
	result.started = true;

	const Poco::Timestamp started;
	char buffer[4096];
	for (;;)
	{
		const Poco::Timespan left = limit - Poco::Timespan(started.elapsed());
		if (left <= 0)
		{
			killGroup(pid);
			result.killed = true;
			break;
		}
		struct pollfd pfd = {fds[0], POLLIN, 0};
		const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<Poco::Timespan::TimeDiff>(left.totalMilliseconds() + 1, 1000000)));
		if (ready <= 0)
			continue;
		const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		const std::size_t room = outputLimit - std::min(output.size(), outputLimit);
		if (static_cast<std::size_t>(n) > room)
			result.outputCut = true;
		output.append(buffer, std::min(static_cast<std::size_t>(n), room));
	}
	::close(fds[0]);
	// A program may close its output and go on running: the wait for its end is bounded as well.
	int status = 0;
	for (;;)
	{
		const pid_t done = ::waitpid(pid, &status, result.killed ? 0 : WNOHANG);
		if (done == pid || (done < 0 && errno != EINTR))
			break;
		if (done == 0)
		{
			if (Poco::Timespan(started.elapsed()) >= limit)
			{
				killGroup(pid);
				result.killed = true;
			}
			else
				::usleep(5000);
		}
	}
	result.status = result.killed ? -1 : status;
	return result;
}


ProgramRunner::Result ProgramRunner::run(const std::vector<std::string>& arguments, const Poco::Timespan& limit)
{
	std::string discarded;
	return run(arguments, discarded, limit, 0);
}


} } // namespace ZT::Utility
