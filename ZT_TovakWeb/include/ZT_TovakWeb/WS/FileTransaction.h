//
// FileTransaction.h
//
// Writes a set of configuration files all together or not at all.
//

#ifndef ZT_TovakWeb_FileTransaction_INCLUDED
#define ZT_TovakWeb_FileTransaction_INCLUDED

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

class FileTransaction
	/// Collects the new contents of one or more files and writes them in commit(): every content
	/// goes to a temporary file beside its target (same owner, the target's mode, or 0600 for a
	/// secret file), is flushed to disk, and only when all temporaries are complete are they renamed
	/// over their targets. A failure before the renames removes the temporaries and leaves every
	/// target as it was, so a reader never sees a half-written file or a half-changed set.
	///
	/// The caller holds SystemFiles::lock() from the read of the files to the commit.
{
public:
	FileTransaction();
	~FileTransaction();
		/// Removes temporaries of a commit that did not finish.

	void add(const std::string& path, const std::string& content, bool create = false, bool secret = false);
		/// Adds the file's new content. Without create a file that does not exist is not made: the
		/// commit throws Poco::FileNotFoundException before anything is written. A secret file (a
		/// private key, say, as the caller knows, whatever its name) is written with mode 0600,
		/// as the board's known secret files are.

	void commit();
		/// Writes all added files. Throws Poco::FileException (or a subclass) when any of them
		/// cannot be written; no target has changed then.

	std::size_t size() const;
		/// The number of added files.

	static void writeFile(const std::string& path, const std::string& content, bool secret = false);
		/// Writes one file, created when missing with the directories above it, as a commit does.
		/// Throws Poco::FileException (or a subclass) when it cannot be written.

private:
	struct Entry
	{
		std::string path;
		std::string content;
		bool create;
		bool secret;
		std::string temporary;
	};

	void removeTemporaries();

	std::vector<Entry> _entries;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FileTransaction_INCLUDED
