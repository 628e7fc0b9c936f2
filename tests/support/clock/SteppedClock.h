#pragma once

// A wall clock that a test steps while the program under test runs: Debian's libfaketime preloaded into the
// program, reading its offset from a file at every reading of the wall clock, the monotonic clock left alone. So
// a test sets the clock back or ahead as NTP, the hardware clock, a user or a peer's time synchronisation does.

#include <map>
#include <string>

namespace ZT {
namespace Test {

/// The environment (over the caller's own) of a program whose wall clock the test steps with stepClock(offsetFile).
/// Writes offsetFile with an offset of 0. The sanitizer runtime's check that it comes first is waived and its
/// allocator keeps its memory (see the source), so that a sanitized program starts with the library preloaded.
/// std::runtime_error when libfaketime is not installed.
std::map<std::string, std::string> steppedClockEnvironment(const std::string& offsetFile);

/// Steps the wall clock of a program started with steppedClockEnvironment(offsetFile): from its next reading on it
/// reads the real time plus seconds (negative: behind). std::runtime_error when the file cannot be written.
void stepClock(const std::string& offsetFile, long long seconds);

/// The file that steps this process's clock when it was started by runUnderSteppedClock(), else "".
std::string steppedClockOffsetFile();

struct SteppedRun
{
    int exitCode = -1; ///< The child's exit code; -1 when it did not end in time (it is killed then), 128 + signal.
    std::string output; ///< Its standard output and error.
    bool passed = false; ///< It ended with 0 after at least one test passed (a filter that names none passes none).
};

/// Runs the tests of this test binary that the GoogleTest filter names again, in a child process under a stepped
/// clock whose offset file lies in directory (steppedClockOffsetFile() names it there), without the sharding of
/// this run, and waits at most limitMs for it. For a unit test whose class reads the wall clock itself: the test
/// calls this when steppedClockOffsetFile() is empty, and does its work in the child.
SteppedRun runUnderSteppedClock(const std::string& filter, const std::string& directory, long limitMs);

/// What a unit test whose class reads the wall clock itself calls first. In the test's own run: runs the current test
/// again under a stepped clock (runUnderSteppedClock(), at most limitMs), fails the test with the child's output when
/// the child does not pass, and returns "": the test returns then. In the child: returns the offset file to step.
std::string steppedClockOfCurrentTest(long limitMs = 30000);

} // namespace Test
} // namespace ZT
