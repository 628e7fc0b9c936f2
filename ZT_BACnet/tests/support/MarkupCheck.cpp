/*
 * Runs jq and xmllint on a document and turns exit status and output into test results or text.
 * All four public functions go through runOnDocument(), which puts the document into a file and
 * runs the tool in a shell. The checks keep the error output for their failure message; the
 * queries drop it, so that it cannot mix with the result.
 */
#include "MarkupCheck.h"

#include "TestSupport.h"

#include <cstdio>
#include <sys/wait.h>

namespace ZT {
namespace Test {

namespace {

struct ToolResult
{
	// Stays -1 when the pipe cannot be opened, so that this never passes for a tool's success.
	int status = -1;
	std::string output;
};

// A single quote closes the quoted text, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shellQuote(const std::string& text)
{
	std::string quoted = "'";
	for (char c: text)
	{
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

/// Runs the command with the document's file as its last argument, bounded by `timeout`.
ToolResult runOnDocument(const std::string& command, const std::string& document, bool keepStderr)
{
	TempDir dir;
	const std::string path = dir.write("document", document);
	const std::string line = "timeout 30 " + command + " " + shellQuote(path) + (keepStderr ? " 2>&1" : " 2>/dev/null");
	ToolResult result;
	FILE* pipe = ::popen(line.c_str(), "r");
	if (!pipe)
		return result;
	char buffer[4096];
	std::size_t n;
	while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		result.output.append(buffer, n);
	const int status = ::pclose(pipe);
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

::testing::AssertionResult check(const std::string& command, const std::string& document)
{
	const ToolResult result = runOnDocument(command, document, true);
	if (result.status == 0)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << command << " refused (status " << result.status << "): " << result.output
		<< "\ndocument: " << document;
}

} // namespace

::testing::AssertionResult isWellFormedJson(const std::string& text)
{
	return check("jq -e .", text);
}

::testing::AssertionResult isWellFormedXml(const std::string& text)
{
	return check("xmllint --noout", text);
}

std::string jqText(const std::string& json, const std::string& filter)
{
	const ToolResult result = runOnDocument("jq -j " + shellQuote(filter), json, false);
	return result.status == 0 ? result.output : "<jq failed>";
}

std::string xpathText(const std::string& xml, const std::string& expression)
{
	const ToolResult result = runOnDocument("xmllint --xpath " + shellQuote(expression), xml, false);
	if (result.status != 0)
		return "<xmllint failed>";
	// xmllint ends what it prints with a line feed of its own.
	const std::string& text = result.output;
	// Takes off one line feed only, so "a\n\n" gives "a\n"; the empty test comes first because
	// back() needs a character.
	return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
}

} // namespace Test
} // namespace ZT
