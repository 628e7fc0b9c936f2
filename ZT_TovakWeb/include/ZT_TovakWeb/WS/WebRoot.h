//
// WebRoot.h
//
// The folder of the browser client's static files and the look-up of a request path in it.
//

#ifndef ZT_TovakWeb_WebRoot_INCLUDED
#define ZT_TovakWeb_WebRoot_INCLUDED

#include <string>

namespace ZT {
namespace TovakWeb {

class WebRoot
	/// The web root is "/var/www/TovakWSClient"; the environment variable TOVAK_WEB_ROOT moves it
	/// (tests and the demo). A request path names a file by being appended to the web root after
	/// every "../" and then every "//" is removed.
	///
	/// Only a regular file whose real location (symbolic links and "." and ".." resolved) lies
	/// inside the real web root is served: a directory, a device, a link out of the web root or
	/// a path that climbs out of it is not found.
{
public:
	static const char* const DEFAULT_PATH;
		/// "/var/www/TovakWSClient".

	static std::string path();
		/// The web root in force.

	static std::string cleanPath(const std::string& requestPath);
		/// The request path without "../" and then without "//", each removed in one pass.

	static bool resolve(const std::string& cleanedPath, std::string& file);
		/// True when the cleaned path names a servable file; file is then its real path.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebRoot_INCLUDED
