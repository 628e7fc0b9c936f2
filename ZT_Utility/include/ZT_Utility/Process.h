//
// Process.h
//
// The single-instance test over the Linux process list.
//

#ifndef ZT_Utility_Process_INCLUDED
#define ZT_Utility_Process_INCLUDED

#include <string>

namespace ZT {
namespace Utility {

class Process
	/// Finds other processes by their kernel command name.
{
public:
	static int isRunning(const std::string& name, int skipPid);
		/// Returns the id of a process other than skipPid whose command name (the kernel's name,
		/// at most 15 characters) equals name, or -1 if there is none or the process list cannot
		/// be read. Never throws.

	static int isRunning(const std::string& name, int skipPid, const std::string& procRoot);
		/// The same over a process file system mounted at procRoot instead of "/proc".

	static const std::string PROC_ROOT;
		/// "/proc", where the kernel lists the processes.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_Process_INCLUDED
