#pragma once

#include <Poco/Pipe.h>
#include <Poco/Process.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace Test {

/// A tool started as a child process, its standard output and standard error gathered by a thread
/// of its own. Every wait is bounded; the destructor kills a child that still runs.
class ToolProcess
{
public:
    ToolProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = "");
    ~ToolProcess();

    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    /// Everything the child wrote so far.
    std::string output() const;

    /// Waits until the output holds text (at least count times), at most limitMs.
    bool waitForOutput(const std::string& text, long limitMs, std::size_t count = 1) const;

    /// The number that follows text on its line, once the whole line is in the output (a child that writes
    /// unbuffered may write the text and the number apart); 0 when no such line came within limitMs.
    int waitForNumberAfter(const std::string& text, long limitMs) const;

    /// How often text appears in the output so far.
    std::size_t countInOutput(const std::string& text) const;

    /// Sends SIGTERM.
    void terminate();

    /// The child's process id.
    int id() const;

    /// Waits at most limitMs for the child to end: its exit code, or -1000 when it still runs. Once it
    /// has ended, output() holds everything it wrote.
    int wait(long limitMs);

    /// The path of a program built beside the test binaries (bin/ of the build tree).
    static std::string builtProgram(const std::string& name);

private:
    void gather();

    Poco::Pipe _output;
    std::unique_ptr<Poco::ProcessHandle> _process;
    bool _ended = false;
    int _exitCode = -1000;
    mutable std::mutex _mutex;
    std::string _text;
    bool _drained = false;
    std::condition_variable _drainedChanged;
    std::thread _reader;
};

} // namespace Test
} // namespace ZT
