#pragma once

// Programs run to their end and HTTP requests made with curl, for the process tests of the web service.

#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// Bound of every wait for the daemon and for a tool; a sanitised start takes a few seconds.
const long WEB_WAIT_MS = 60000;

struct CommandResult
{
    int exitCode = -1;
    std::string out; ///< Standard output, lines joined by "\n".
    std::string err;
};

/// Runs a program (looked up on PATH) with input on its standard input to its end and returns its output.
CommandResult runCommand(const std::vector<std::string>& args, const std::string& input = std::string());

struct HttpReply
{
    int status = 0; ///< 0 when no HTTP answer came: then error says why.
    std::string headers;
    std::string body;
    std::string error; ///< curl's exit code and message when no HTTP answer came.
};

/// One request with curl: args come before the URL, body (when not empty) is sent as it is. The reply's
/// headers and body pass through files in scratchDir.
HttpReply curlRequest(const std::string& url, const std::vector<std::string>& args, const std::string& body,
    const std::string& scratchDir);

/// The whole content of a file ("" when it cannot be read).
std::string readWholeFile(const std::string& path);

} // namespace Test
} // namespace ZT
