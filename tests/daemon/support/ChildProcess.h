#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace Test {

/// A program started with exactly the given environment, whose standard output and error are read
/// line by line as they arrive. Every wait is bounded; a process still running when the object goes
/// is killed.
class ChildProcess
{
public:
    struct Line
    {
        std::string text;
        std::chrono::steady_clock::time_point at; ///< When the line was read.
    };

    /// Starts argv[0], which must be a path, with the arguments and the environment.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment);

    /// Kills the process if it still runs and stops reading.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return _pid; }

    /// Sends the signal to the process unless it has ended and been reaped.
    void signal(int sig) const;

    /// Waits until a line of standard output or error contains text; false after the time-out.
    bool waitForOutput(const std::string& text, long timeoutMs);

    /// Waits until the process has ended and its output is read. Returns its exit code, 128 plus the
    /// signal number when a signal ended it, or -1 when it was still running after the time-out (it is
    /// killed then).
    int waitForExit(long timeoutMs);

    /// Waits until the process's main thread waits in sigwait() (a daemon waiting for its termination
    /// request, which from then on ends it in order); false after the time-out or when it ended.
    bool waitUntilWaitingForSignal(long timeoutMs) const;

    /// The lines of standard output so far.
    std::vector<Line> stdoutLines() const;

    /// The lines of standard error so far.
    std::vector<Line> stderrLines() const;

    /// Standard output and error so far, as text, for failure messages.
    std::string output() const;

private:
    void read(int fd, std::vector<Line>& lines);
    bool exited();

    pid_t _pid = -1;
    int _status = 0;
    bool _reaped = false;
    std::atomic<bool> _stopReading{false};
    int _readersRunning = 0;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Line> _stdout;
    std::vector<Line> _stderr;
    std::vector<std::thread> _readers;
};

/// Waits until the main thread of process pid waits in sigwait(); false after the time-out or when
/// the process is gone.
bool waitUntilWaitingForSignal(pid_t pid, long timeoutMs);

/// Waits until process pid has ended (it may remain as a zombie of a parent that is not this
/// process); false after the time-out.
bool waitUntilEnded(pid_t pid, long timeoutMs);

/// The path of a program found on the PATH of this process (a name with a slash is taken as the path); empty when
/// there is none.
std::string which(const std::string& program);

/// This process's environment as a map.
std::map<std::string, std::string> currentEnvironment();

} // namespace Test
} // namespace ZT
