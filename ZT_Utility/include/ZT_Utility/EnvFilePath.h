//
// EnvFilePath.h
//
// File paths in the directories that the daemon's environment variables name.
//

#ifndef ZT_Utility_EnvFilePath_INCLUDED
#define ZT_Utility_EnvFilePath_INCLUDED

#include <Poco/Path.h>

#include <string>

namespace ZT {
namespace Utility {

class EnvFilePath
	/// Builds the paths of the daemon's files (log file, databases, revision scripts, trend logs)
	/// from the environment variables that name their directories.
{
public:
	static Poco::Path makePath(const std::string& envName, const std::string& fileName, const std::string& extension);
		/// Returns the file fileName with the given extension inside the directory named by the
		/// value of the environment variable envName. The value is a directory as a whole; a
		/// trailing separator is optional. A non-empty extension replaces what follows the last dot
		/// of fileName (or is appended with a dot); an empty one removes it.
		/// Throws Poco::NotFoundException if the variable is not set.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_EnvFilePath_INCLUDED
