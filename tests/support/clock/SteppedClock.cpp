// A wall clock that a test steps while the program under test runs (libfaketime).

#include "SteppedClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace ZT {
namespace Test {

namespace {

/// Names the offset file of a child of runUnderSteppedClock().
const char* const OFFSET_VARIABLE = "ZT_TEST_CLOCK_OFFSET_FILE";

std::string faketimeLibrary()
{
    glob_t found;
    const bool have = ::glob("/usr/lib/*/faketime/libfaketimeMT.so.1", 0, nullptr, &found) == 0;
    const std::string library = have ? found.gl_pathv[0] : "";
    ::globfree(&found);
    if (!have)
        throw std::runtime_error("libfaketime is missing: scripts/install-deps.sh installs it");
    return library;
}

} // namespace

std::map<std::string, std::string> steppedClockEnvironment(const std::string& offsetFile)
{
    const std::string library = faketimeLibrary();
    stepClock(offsetFile, 0);
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    return {
        {"LD_PRELOAD", library},
        {"FAKETIME_TIMESTAMP_FILE", offsetFile},
        // The file is read at every reading of the clock, not once every few seconds.
        {"FAKETIME_NO_CACHE", "1"},
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        // The preloaded library comes before the sanitizer runtime, whose check of that is waived. The runtime's
        // allocator reads the monotonic clock (to time its returns of memory to the system) while it holds a lock,
        // and the first such reading makes libfaketime look its functions up, which allocates: with the returns
        // off, the allocator never reads a clock and the start cannot deadlock.
        {"ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "")
            + ":verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1"},
    };
}

void stepClock(const std::string& offsetFile, long long seconds)
{
    // Renamed into place, so that the program never reads a file half written.
    const std::string written = offsetFile + ".new";
    {
        std::ofstream out(written);
        out << (seconds < 0 ? "" : "+") << seconds << "\n";
        if (!out.flush())
            throw std::runtime_error("cannot write " + written);
    }
    if (std::rename(written.c_str(), offsetFile.c_str()) != 0)
        throw std::runtime_error("cannot rename " + written + " to " + offsetFile);
}

std::string steppedClockOffsetFile()
{
    const char* const file = std::getenv(OFFSET_VARIABLE);
    return file ? file : "";
}

SteppedRun runUnderSteppedClock(const std::string& filter, const std::string& directory, long limitMs)
{
    const std::string offsetFile = directory + "/clock-offset";
    std::map<std::string, std::string> variables = steppedClockEnvironment(offsetFile);
    variables[OFFSET_VARIABLE] = offsetFile;
    // The child runs the filter's tests whatever shard of them this run is.
    const std::set<std::string> dropped = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
        "GTEST_OUTPUT"};
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!dropped.count(name) && !variables.count(name))
            entries.push_back(text);
    }
    for (const auto& variable : variables)
        entries.push_back(variable.first + "=" + variable.second);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string program(1024, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &program[0], program.size() - 1);
    if (length <= 0)
        throw std::runtime_error("cannot read /proc/self/exe");
    program.resize(static_cast<std::size_t>(length));
    std::string filterArgument = "--gtest_filter=" + filter;
    char* const argv[] = {&program[0], &filterArgument[0], nullptr};

    const std::string outputFile = directory + "/stepped-run.out";
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0)
        throw std::runtime_error("cannot open " + outputFile);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(output, 1);
        ::dup2(output, 2);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(output);
    if (pid < 0)
        throw std::runtime_error("cannot fork");
    SteppedRun run;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    else if (ended == pid)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    run.passed = run.exitCode == 0 && run.output.find("[       OK ] ") != std::string::npos;
    return run;
}

std::string steppedClockOfCurrentTest(long limitMs)
{
    const std::string offset = steppedClockOffsetFile();
    if (!offset.empty())
        return offset;
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    const TempDir directory;
    const SteppedRun run = runUnderSteppedClock(std::string(test->test_suite_name()) + "." + test->name(),
        directory.path(), limitMs);
    EXPECT_TRUE(run.passed) << "the test under a stepped clock:\n" << run.output;
    return "";
}

} // namespace Test
} // namespace ZT
