/*
 * Runs command-line tools to their end and builds HTTP requests on top of that with curl.
 * curlRequest() passes the request body through runCommand() as standard input, takes the status
 * from curl's output and reads headers and body from scratch files that it then deletes. Waiting
 * is bounded, so a tool that hangs cannot block a test forever.
 */
#include "WebClient.h"

#include "ChildProcess.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ZT {
namespace Test {

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CommandResult runCommand(const std::vector<std::string>& args, const std::string& input)
{
    std::vector<std::string> argv(args);
    // The list must not be empty: its first entry is the program to look up.
    argv[0] = which(argv[0]);
    std::string inputFile;
    if (!input.empty())
    {
        char name[] = "/tmp/web-input-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("cannot make a temporary file");
        const bool written = ::write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        ::close(fd);
        inputFile = name;
        if (!written)
        {
            ::unlink(name);
            throw std::runtime_error(std::string("cannot write ") + name);
        }
        // The shell only redirects the input. The first word after the script becomes $0 and the
        // rest $@, so argv[3] is the program, replaced below by its full path. exec puts the
        // program in the shell's place, so the exit code is the program's own.
        argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < " + inputFile};
        argv.insert(argv.end(), args.begin(), args.end());
        argv[3] = which(args[0]);
    }
    ChildProcess child(argv, currentEnvironment());
    CommandResult result;
    result.exitCode = child.waitForExit(WEB_WAIT_MS);
    // Each line gets a newline, including the last, even if the program printed none there.
    for (const auto& line : child.stdoutLines())
        result.out += line.text + "\n";
    for (const auto& line : child.stderrLines())
        result.err += line.text + "\n";
    // The input file has to stay until the program has ended, since the shell opens it by name.
    if (!inputFile.empty())
        ::unlink(inputFile.c_str());
    return result;
}

HttpReply curlRequest(const std::string& url, const std::vector<std::string>& args, const std::string& body,
    const std::string& scratchDir)
{
    // Tests send requests from several threads at once; each request needs files of its own.
    static std::atomic<int> counter(0);
    const std::string stem = scratchDir + "/reply-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const std::string headerFile = stem + "-headers";
    const std::string bodyFile = stem + "-body";
    // Headers and body go to files, which leaves only the -w status on standard output. The 30 s
    // limit is below WEB_WAIT_MS, so curl gives up by itself and can report why.
    std::vector<std::string> argv = {"curl", "-sS", "-k", "--max-time", "30", "-D", headerFile, "-o", bodyFile,
        "-w", "%{http_code}\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    // --data-binary sends the bytes unchanged, newlines included. Without a body no data option is
    // added, and curl defaults to GET.
    if (!body.empty())
        argv.insert(argv.end(), {"--data-binary", "@-"});
    argv.push_back(url);
    const CommandResult result = runCommand(argv, body);
    HttpReply reply;
    // "200\n" gives 200; curl's "000" for no answer, or empty output, gives 0 and leads to the
    // error text below.
    reply.status = std::atoi(result.out.c_str());
    reply.headers = readWholeFile(headerFile);
    reply.body = readWholeFile(bodyFile);
    if (reply.status == 0)
        reply.error = "curl exit " + std::to_string(result.exitCode) + ": " + result.err;
    ::unlink(headerFile.c_str());
    ::unlink(bodyFile.c_str());
    return reply;
}

} // namespace Test
} // namespace ZT
