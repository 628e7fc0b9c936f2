/*
 * Runs a program with its standard output and error on two pipes, each read by a thread of its
 * own. The readers add lines under _mutex and notify _changed, on which waitForOutput() and
 * waitForExit() sleep. The end of the process is noticed apart from that, by waitpid() in
 * exited(), which keeps the result in _status and _reaped. The mutex does not cover these two, so
 * waiting, signalling and destroying belong to one thread. The free functions watch processes
 * through /proc and look up programs and variables.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace ZT {
namespace Test {

namespace {

// The pause between two looks at a process's state, for which no condition variable is notified; a
// wait can overrun its time-out by about one step.
const auto POLL_STEP = std::chrono::milliseconds(10);

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment)
{
    int out[2];
    int err[2];
    // Close-on-exec keeps these descriptors out of other programs started meanwhile: a write end
    // inherited there would hold the pipe open, and its reader would not see the end. dup2()
    // clears the flag on the child's copies.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create pipes");

    // All allocation is done before fork(), as the child of a process with threads may only make
    // async-signal-safe calls until it executes. The pointers are taken once each string vector is
    // complete, since growth would move the strings.
    std::vector<std::string> envStrings;
    for (const auto& entry: environment)
        envStrings.push_back(entry.first + "=" + entry.second);
    std::vector<char*> envp;
    for (std::string& s: envStrings)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char*> argp;
    for (std::string& s: args)
        argp.push_back(&s[0]);
    argp.push_back(nullptr);

    _pid = ::fork();
    if (_pid < 0)
        throw std::runtime_error("cannot fork");
    // When execve() fails, the child leaves with 127, the shell's code for a command not found.
    // _exit() keeps it from running the test runner's exit handlers or flushing its buffers a
    // second time.
    if (_pid == 0)
    {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        // The test runner may block signals; the child starts like a service would.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Set before the threads start, because each counts itself down at its end.
    _readersRunning = 2;
    _readers.emplace_back([this, fd = out[0]] { read(fd, _stdout); });
    _readers.emplace_back([this, fd = err[0]] { read(fd, _stderr); });
}

ChildProcess::~ChildProcess()
{
    if (!exited())
    {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &_status, 0);
        _reaped = true;
    }
    // Needed when a descendant of the process still holds a write end, so that the pipe does not
    // end. The threads use members and must be joined before those go.
    _stopReading = true;
    for (std::thread& reader: _readers)
        reader.join();
}

void ChildProcess::read(int fd, std::vector<Line>& lines)
{
    std::string partial;
    char buffer[4096];
    for (;;)
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0)
        {
            // The flag is looked at only when the pipe was idle for 100 ms, so output already
            // waiting is still read.
            if (_stopReading)
                break;
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(_mutex);
        partial.append(buffer, static_cast<std::size_t>(n));
        // A chunk may end inside a line: "ab\ncd" adds "ab" and keeps "cd" until its newline or
        // the end of the pipe.
        std::size_t end;
        while ((end = partial.find('\n')) != std::string::npos)
        {
            lines.push_back({partial.substr(0, end), std::chrono::steady_clock::now()});
            partial.erase(0, end + 1);
        }
        _changed.notify_all();
    }
    ::close(fd);
    std::lock_guard<std::mutex> lock(_mutex);
    if (!partial.empty())
        lines.push_back({partial, std::chrono::steady_clock::now()});
    // Counted down under the lock after the last line is added, so whoever sees zero has the
    // complete output.
    --_readersRunning;
    _changed.notify_all();
}

bool ChildProcess::exited()
{
    // waitpid() yields the status of an ended child only once, so the result is remembered and the
    // pid not asked for again.
    if (_reaped)
        return true;
    if (::waitpid(_pid, &_status, WNOHANG) == _pid)
        _reaped = true;
    return _reaped;
}

void ChildProcess::signal(int sig) const
{
    // Once reaped, the pid may already name another process.
    if (_pid > 0 && !_reaped)
        ::kill(_pid, sig);
}

// Looks through all lines since the start, so text printed before the call counts at once. A line
// is seen only when complete, and text is not found across two lines.
bool ChildProcess::waitForOutput(const std::string& text, long timeoutMs)
{
    auto contains = [&](const std::vector<Line>& lines)
    {
        for (const Line& line: lines)
        {
            if (line.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    std::unique_lock<std::mutex> lock(_mutex);
    // The wait also ends when both readers are done, so a program that ended early does not cost
    // the whole time-out; hence the second look at the lines.
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return contains(_stdout) || contains(_stderr) || _readersRunning == 0; })
        && (contains(_stdout) || contains(_stderr));
}

int ChildProcess::waitForExit(long timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &_status, 0);
            _reaped = true;
            return -1;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    // The output is complete once both pipes are at their end (children of the process may hold
    // them a little longer).
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // Up to 5 s beyond the caller's time-out; if the pipes are still open then, the exit code
        // is returned all the same.
        _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _readersRunning == 0; });
    }
    if (WIFEXITED(_status))
        return WEXITSTATUS(_status);
    // A process ended by SIGTERM (15) gives 143, as in a shell.
    if (WIFSIGNALED(_status))
        return 128 + WTERMSIG(_status);
    return -1;
}

bool ChildProcess::waitUntilWaitingForSignal(long timeoutMs) const
{
    return Test::waitUntilWaitingForSignal(_pid, timeoutMs);
}

bool waitUntilWaitingForSignal(pid_t pid, long timeoutMs)
{
    // This file names the kernel function in which the main thread sleeps.
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream in(wchan);
        std::string where;
        if (!in)
            return false;
        std::getline(in, where);
        if (where.find("sigtimedwait") != std::string::npos)
            return true;
        std::this_thread::sleep_for(POLL_STEP);
    }
    return false;
}

bool waitUntilEnded(pid_t pid, long timeoutMs)
{
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::ifstream in(stat);
        std::string text;
        if (!in || !std::getline(in, text))
            return true;
        // The process name stands in parentheses and may itself contain one, so the last is
        // sought. In "42 (a) b) Z 1" the state follows it after a space; Z is a zombie, which has
        // ended but is not reaped.
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(POLL_STEP);
    }
    return false;
}

std::vector<ChildProcess::Line> ChildProcess::stdoutLines() const
{
    // A copy is returned, because a reader may grow the vector as soon as the lock is released.
    std::lock_guard<std::mutex> lock(_mutex);
    return _stdout;
}

std::vector<ChildProcess::Line> ChildProcess::stderrLines() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _stderr;
}

std::string ChildProcess::output() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::ostringstream text;
    text << "--- stdout\n";
    for (const Line& line: _stdout)
        text << line.text << '\n';
    text << "--- stderr\n";
    for (const Line& line: _stderr)
        text << line.text << '\n';
    return text.str();
}

std::string which(const std::string& program)
{
    // A name with a slash is a path already, as the shell takes it.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':'))
    {
        const std::string candidate = directory + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

std::map<std::string, std::string> currentEnvironment()
{
    std::map<std::string, std::string> result;
    for (char** entry = environ; *entry; ++entry)
    {
        // Split at the first equals sign: "A=b=c" gives A the value "b=c".
        const char* equals = std::strchr(*entry, '=');
        if (equals)
            result[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
    }
    return result;
}

} // namespace Test
} // namespace ZT
