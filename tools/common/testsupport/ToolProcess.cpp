/*
 * Starts a child program and lets the caller follow its output and its end. The constructor
 * launches the child with both output streams on one pipe and starts a thread that appends what it
 * reads to _text until end of file. The waiting methods poll copies of that text, taken under
 * _mutex, against a steady-clock deadline. wait() reaps the child once and keeps the result in
 * _ended and _exitCode, which no lock guards, so wait() and terminate() belong on one thread.
 */
#include "ToolProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace ZT {
namespace Test {

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir)
{
    _process = std::make_unique<Poco::ProcessHandle>(Poco::Process::launch(program, args, workDir, nullptr, &_output, &_output));
    // While this process held a write end, the reader would not see end of file after the child
    // had gone.
    _output.close(Poco::Pipe::CLOSE_WRITE);
    _reader = std::thread([this] { gather(); });
}

ToolProcess::~ToolProcess()
{
    if (wait(0) == -1000)
    {
        ::kill(_process->id(), SIGKILL);
        wait(10000);
    }
    _reader.join();
}

void ToolProcess::gather()
{
    char chunk[512];
    for (;;)
    {
        const int n = _output.readBytes(chunk, sizeof chunk);
        // Locked only after the blocking read has returned, so output() is not held up while the
        // child is silent.
        std::lock_guard<std::mutex> lock(_mutex);
        if (n <= 0)
        {
            _drained = true;
            _drainedChanged.notify_all();
            return;
        }
        _text.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ToolProcess::output() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _text;
}

std::size_t ToolProcess::countInOutput(const std::string& text) const
{
    const std::string all = output();
    std::size_t count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

bool ToolProcess::waitForOutput(const std::string& text, long limitMs, std::size_t count) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    do
    {
        if (countInOutput(text) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    // One last look, for text that came during the final sleep.
    return countInOutput(text) >= count;
}

int ToolProcess::waitForNumberAfter(const std::string& text, long limitMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;)
    {
        const std::string all = output();
        const std::size_t at = all.find(text);
        const std::size_t lineEnd = at == std::string::npos ? std::string::npos : all.find('\n', at);
        // For "port=" in "port=5021\n", at is 0 and lineEnd 9, so the four characters from
        // position 5 are converted. Only the first occurrence of text counts.
        if (lineEnd != std::string::npos)
            return std::atoi(all.substr(at + text.size(), lineEnd - at - text.size()).c_str());
        if (std::chrono::steady_clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ToolProcess::id() const
{
    return _process->id();
}

void ToolProcess::terminate()
{
    // Once reaped, the process id may belong to another process.
    if (!_ended)
        ::kill(_process->id(), SIGTERM);
}

int ToolProcess::wait(long limitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!_ended)
    {
        int status = 0;
        const pid_t pid = ::waitpid(_process->id(), &status, WNOHANG);
        if (pid == _process->id())
        {
            _ended = true;
            // A normal end gives 0 to 255, a signal its negated number (SIGKILL gives -9), so
            // neither can be mistaken for -1000.
            _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            // The child's last lines may still sit in the pipe: let the reader take them before the
            // caller looks at the output. Bounded, since a grandchild can keep the pipe open.
            std::unique_lock<std::mutex> lock(_mutex);
            _drainedChanged.wait_for(lock, std::chrono::seconds(2), [this] { return _drained; });
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return _ended ? _exitCode : -1000;
}

std::string ToolProcess::builtProgram(const std::string& name)
{
    return std::string(ZT_BINARY_DIR) + "/bin/" + name;
}

} // namespace Test
} // namespace ZT
