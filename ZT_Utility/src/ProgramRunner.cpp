//
// ProgramRunner.cpp
//

#include "ZT_Utility/ProgramRunner.h"

#include <Poco/Clock.h>

#include <algorithm>
#include <mutex>
#include <set>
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

	/// The programs that run() waits for, so that a stop of the daemon can end them with their groups
	/// and the requests that wait for them are answered.
	class RunningPrograms
	{
	public:
		/// Whether the stop has begun.
		bool add(pid_t pid)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			_running.insert(pid);
			return _stopping;
		}

		/// Forgets the program once it has been waited for; true when a stop ended it.
		bool remove(pid_t pid)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			_running.erase(pid);
			return _ended.erase(pid) > 0;
		}

		bool stopping()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			return _stopping;
		}

		std::size_t endAll()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			_stopping = true;
			for (pid_t pid: _running)
			{
				// Not yet waited for, so the id still names this program (or its zombie).
				killGroup(pid);
				_ended.insert(pid);
			}
			return _running.size();
		}

	private:
		std::mutex _mutex;
		std::set<pid_t> _running;
		std::set<pid_t> _ended;
		bool _stopping = false;
	};

	RunningPrograms& running()
	{
		static RunningPrograms* programs = new RunningPrograms;
		return *programs;
	}
}


const Poco::Timespan ProgramRunner::DEFAULT_LIMIT(60, 0);
const std::size_t ProgramRunner::OUTPUT_LIMIT = 1024 * 1024;
const Poco::Timespan ProgramRunner::STOP_LIMIT(5, 0);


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
	// What the stop itself still runs (a server started again after a save) has a short limit: a hung
	// program must not hold the stop.
	const Poco::Timespan bound = running().add(pid) ? std::min(limit, STOP_LIMIT) : limit;

	// The program is judged by its own end: a child that it leaves behind (a daemon that an init script
	// starts) may hold the output open for as long as it runs. A descriptor of the process tells when it
	// has ended; where the kernel has none, the wait is looked at between short polls.
	const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
	const int pollCap = exited >= 0 ? 1000000 : 20;
	const Poco::Clock started;
	char buffer[4096];
	int status = 0;
	bool ended = false; // not yet waited for
	bool open = true;
	const auto keep = [&](const char* data, std::size_t n)
	{
		const std::size_t room = outputLimit - std::min(output.size(), outputLimit);
		if (n > room)
			result.outputCut = true;
		output.append(data, std::min(n, room));
	};
	while (!ended)
	{
		const Poco::Timespan left = bound - Poco::Timespan(started.elapsed());
		if (left <= 0)
		{
			killGroup(pid);
			result.killed = true;
			break;
		}
		struct pollfd pfds[2] = {{open ? fds[0] : -1, POLLIN, 0}, {exited, POLLIN, 0}};
		const int ready = ::poll(pfds, 2,
			static_cast<int>(std::min<Poco::Timespan::TimeDiff>(left.totalMilliseconds() + 1, pollCap)));
		if (ready < 0 && errno != EINTR)
			break;
		if (open && ready > 0 && (pfds[0].revents & (POLLIN | POLLHUP | POLLERR)))
		{
			const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
			if (n > 0)
				keep(buffer, static_cast<std::size_t>(n));
			else if (n == 0 || errno != EINTR)
				open = false;
		}
		// A program may also close its output and go on running: its end is awaited within the same limit.
		// It is not reaped here: until the registry has forgotten it, its id must not be handed out again.
		siginfo_t info;
		std::memset(&info, 0, sizeof(info));
		const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
		if (waited < 0 && errno != EINTR)
			break;
		ended = waited == 0 && info.si_pid == pid;
	}
	if (ended && open)
	{
		// What the program wrote before it ended is in the pipe; whatever its children write later is not
		// its output.
		::fcntl(fds[0], F_SETFL, O_NONBLOCK);
		for (std::size_t drained = 0; drained < OUTPUT_LIMIT + sizeof(buffer);)
		{
			const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				break;
			keep(buffer, static_cast<std::size_t>(n));
			drained += static_cast<std::size_t>(n);
		}
	}
	::close(fds[0]);
	if (exited >= 0)
		::close(exited);
	if (running().remove(pid))
		result.killed = true;
	while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
	{
	}
	result.status = result.killed ? -1 : status;
	return result;
}


std::size_t ProgramRunner::endAll()
{
	return running().endAll();
}


bool ProgramRunner::stopping()
{
	return running().stopping();
}


ProgramRunner::Result ProgramRunner::run(const std::vector<std::string>& arguments, const Poco::Timespan& limit)
{
	std::string discarded;
	return run(arguments, discarded, limit, 0);
}


} } // namespace ZT::Utility
