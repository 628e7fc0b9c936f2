//
// WebRoot.h
//
// The folder of the browser client's static files and the look-up of a request path in it.
//

#ifndef ZT_TovakWeb_WebRoot_INCLUDED
#define ZT_TovakWeb_WebRoot_INCLUDED

#include <Poco/Timestamp.h>
#include <Poco/Types.h>

#include <memory>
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
	///
	/// The files of the browser client are few and small and are asked for again and again, so
	/// their look-up and content are kept: a kept file is served as long as the path still leads
	/// to the same file (device, inode, size, modification and change times) in the same web
	/// root, which one stat() of each tells. Anything else is looked up anew.
{
public:
	struct File
		/// A servable file as resolve() found it.
	{
		std::string path;
			/// Its real path.
		Poco::UInt64 size = 0;
		Poco::Timestamp modified;
		std::string lastModified;
			/// modified as the HTTP date of a Last-Modified header, formatted when the file was
			/// looked up rather than for every reply.
		std::shared_ptr<const std::string> content;
			/// The whole file when it is kept (KEPT_FILE_SIZE), else null: the file is then read
			/// from path.
	};

	static const char* const DEFAULT_PATH;
		/// "/var/www/TovakWSClient".

	static const Poco::UInt64 KEPT_FILE_SIZE = 1024 * 1024;
		/// Files up to this size are kept in memory.

	static const Poco::UInt64 KEPT_TOTAL_SIZE = 16 * 1024 * 1024;
		/// The kept files together stay below this; when a new one would pass it, every kept file
		/// is dropped first.

	static std::string path();
		/// The web root in force.

	static std::string cleanPath(const std::string& requestPath);
		/// The request path without "../" and then without "//", each removed in one pass.

	static bool resolve(const std::string& cleanedPath, File& file);
		/// True when the cleaned path names a servable file, which file then describes.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_WebRoot_INCLUDED
