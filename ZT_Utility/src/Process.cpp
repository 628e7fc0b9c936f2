//
// Process.cpp
//

#include "ZT_Utility/Process.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>

namespace ZT {
namespace Utility {

// Finds a process by its command name: scans a proc tree, reads the stat file of each pid and
// returns the first match, or -1 both when nothing matches and when the scan fails.
const std::string Process::PROC_ROOT("/proc");

int Process::isRunning(const std::string& name, int skipPid)
{
	return isRunning(name, skipPid, PROC_ROOT);
}

int Process::isRunning(const std::string& name, int skipPid, const std::string& procRoot)
{
	DIR* dir = opendir(procRoot.c_str());
	if (!dir)
	{
		perror(("can't open " + procRoot).c_str());
		return -1;
	}

	while (struct dirent* entry = readdir(dir))
	{
		// A name without leading digits, such as "self", gives 0; /proc has no 0/stat, so the open
		// below fails and the entry is skipped.
		const long pid = std::strtol(entry->d_name, nullptr, 10);
		if (pid < 0)
			continue;

		const std::string statPath = procRoot + "/" + std::to_string(pid) + "/stat";
		FILE* stat = std::fopen(statPath.c_str(), "re");
		// A process may also have ended since readdir listed it.
		if (!stat)
			continue;

		long statPid = 0;
		char command[100] = {0};
		char state = 0;
		// The width keeps a malformed stat file from writing past the command buffer.
		if (std::fscanf(stat, "%ld (%99[^)]) %c", &statPid, command, &state) < 3)
		{
			std::puts("fscanf failed ");
			std::fclose(stat);
			closedir(dir);
			return -1;
		}
		std::fclose(stat);

		if (name == command && pid != skipPid)
		{
			closedir(dir);
			return static_cast<int>(pid);
		}
	}
	closedir(dir);
	return -1;
}

} } // namespace ZT::Utility
