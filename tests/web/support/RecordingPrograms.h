#pragma once

// Recording fakes of the board's programs for the process tests: a temporary directory whose bin/ comes first on
// PATH while it lives, and the calls the fakes recorded.

#include "TestSupport.h"
#include "WebDaemon.h"

#include <Poco/File.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ZT {
namespace Test {

class RecordingPrograms
	/// The fakes are shell scripts in dir's bin/; the line of recordLine() in a fake appends the program's name and
	/// arguments to calls.log. PATH is restored when this ends.
{
public:
	RecordingPrograms()
	{
		run({"mkdir", "-p", dir.file("bin")});
		_path = std::getenv("PATH") ? std::getenv("PATH") : "";
		::setenv("PATH", (dir.file("bin") + ":" + _path).c_str(), 1);
	}

	~RecordingPrograms()
	{
		::setenv("PATH", _path.c_str(), 1);
	}

	RecordingPrograms(const RecordingPrograms&) = delete;
	RecordingPrograms& operator=(const RecordingPrograms&) = delete;

	/// A shell line that appends "<program> <arguments>" to calls.log.
	std::string recordLine() const
	{
		return "echo \"$(basename \"$0\") $*\" >> " + dir.file("calls.log");
	}

	/// Writes an executable shell script below dir.
	void script(const std::string& name, const std::string& body) const
	{
		dir.write(name, "#!/bin/sh\n" + body + "\n");
		Poco::File(dir.file(name)).setExecutable(true);
	}

	/// The calls recorded since the last look.
	std::string calls()
	{
		const std::string all = Poco::File(dir.file("calls.log")).exists() ? readFile(dir.file("calls.log")) : "";
		const std::string fresh = all.substr(std::min(_seen, all.size()));
		_seen = all.size();
		return fresh;
	}

	TempDir dir;

private:
	std::string _path;
	std::size_t _seen = 0;
};

} // namespace Test
} // namespace ZT
