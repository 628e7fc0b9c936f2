#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// A stand-in for a program that the daemon starts: an executable script that appends one line to a
/// record file with the signals it starts with blocked and ignored and the descriptors it inherited,
/// then prints a given text and exits with 0. A program started cleanly records CLEAN.
class ChildStateRecorder
{
public:
    /// The line of a program started with no signal blocked or ignored and descriptors 0-2 only.
    static const std::string CLEAN;

    /// Writes the script as the executable file at path (its directory must exist); each run appends its
    /// line to record and prints printed.
    static void write(const std::string& path, const std::string& record, const std::string& printed = "");

    /// The lines recorded so far, in order.
    static std::vector<std::string> lines(const std::string& record);
};

/// Runs the job on a Poco thread the way the daemon's threads start programs: the thread blocks SIGTERM,
/// SIGQUIT and SIGPIPE, the process ignores SIGPIPE, and a descriptor without close-on-exec is open.
/// Restores the process's state afterwards.
void runLikeTheDaemon(const std::function<void()>& job);

} // namespace Test
} // namespace ZT
