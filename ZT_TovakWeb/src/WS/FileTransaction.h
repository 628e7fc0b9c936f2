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
	/// Collects the new contents of files, the files to remove and the symbolic links to set, and
	/// applies them in commit() so that the set changes as a whole or not at all, also when the
	/// process is killed or the power fails on the way:
	///
	///   1. A journal naming every step is written (state "prepare").
	///   2. Every new content goes to a temporary file beside its target (the target's owner and
	///      mode, or 0600 for a secret file) and is flushed to disk; every target that exists gets
	///      a second name (a hard link) that keeps its old content.
	///   3. The journal moves to state "commit"; the temporaries are renamed over their targets,
	///      removed files lose their name, links are replaced.
	///   4. The journal is removed, then the old contents.
	///
	/// A step that fails before the journal says "commit" leaves every target as it was. A rename
	/// that fails afterwards (state "undo") puts the old contents back. recover(), called once at
	/// start-up, finishes an interrupted commit or undoes an interrupted prepare or undo, and
	/// removes every temporary file that a commit left.
	///
	/// A target that is a symbolic link is written through: its target file gets the content and
	/// the link stays. The journal lies in the scripts directory; without TOVAK_SCRIPTS a commit
	/// keeps its rollback but has no journal. Commits hold SystemFiles::lock(); a caller holds it
	/// from the read of its files to the commit. Commits and recovery of all processes that share
	/// the scripts directory are ordered by a lock on that directory, and a commit first finishes a journal
	/// that a writer which died left behind. A target that is not a regular file (a FIFO, a device,
	/// a directory) is refused. Whether a file is secret is decided by the name asked for as well
	/// as by the file a link leads to.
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

	void remove(const std::string& path);
		/// Removes the file (a link itself, not what it points at) with the commit; a file that
		/// does not exist is left so.

	void link(const std::string& path, const std::string& target);
		/// Makes path a symbolic link to target with the commit, replacing what path is.

	void commit();
		/// Applies all steps. Throws Poco::FileException (or a subclass) when any of them fails;
		/// no target has changed then.

	std::size_t size() const;
		/// The number of steps added.

	static void writeFile(const std::string& path, const std::string& content, bool secret = false);
		/// Writes one file, created when missing with the directories above it, as a commit does.
		/// Throws Poco::FileException (or a subclass) when it cannot be written.

	static void recover();
		/// Finishes or undoes the commit that the journal names, if any, and removes the
		/// temporaries it left. Logs what it did not manage (definition 3037) and never throws.

	static std::string journalPath();
		/// The journal: ".zt_files.journal" in the scripts directory; empty without TOVAK_SCRIPTS.

	static void setFaultAfterRenames(int count);
		/// For tests: the commit fails as a refused rename would after count renames (-1: never).

private:
	enum Kind { WRITE, REMOVE, LINK };

	struct Entry
	{
		Kind kind;
		std::string path;       ///< The name that changes (a link resolved for WRITE).
		std::string content;    ///< WRITE: the content; LINK: the link's target.
		bool create;
		bool secret;            ///< WRITE: the new file is for the daemon alone (mode 0600).
		std::string temporary;  ///< The new content or link, renamed over path.
		std::string old;        ///< A second name of the old path, or empty when path did not exist.
	};

	void prepare(Entry& entry);
	void undo();
	void discard();
	static void writeJournal(const std::string& state, const std::vector<Entry>& entries);

	std::vector<Entry> _entries;
	bool _journal;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FileTransaction_INCLUDED
