//
// DbRevisor.h
//
// Revision of a database by script.
//

#ifndef ZT_Utility_Data_DbRevisor_INCLUDED
#define ZT_Utility_Data_DbRevisor_INCLUDED

#include <Poco/Path.h>
#include <Poco/Timestamp.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

class TulDbSession;

class DbRevisor
	/// Brings a database up to date by applying a revision script.
	///
	/// The script is a text of SQL statements in blocks, each opened by a line with its date
	/// ("2019-05-07 13:45:00"); its first date line is the script's revision. Comments start with
	/// "--". The table db_revision_block holds the date of every block applied, and every block
	/// without its entry runs, whatever its date; a database from before that record holds the blocks
	/// dated up to its revision. Row 1 of db_revision holds the date of the newest block applied.
	/// Each block is committed together with its entry and that date (forced commits), so a failing
	/// block leaves the database at the previous block. "PRAGMA foreign_keys=OFF" and "=ON" run
	/// outside any transaction, where SQLite honours them.
{
public:
	DbRevisor(TulDbSession* session, const Poco::Path& scriptPath);
		/// Creates a revisor for the session (not owned) and the script.

	~DbRevisor();

	DbRevisor(const DbRevisor&) = delete;
	DbRevisor& operator=(const DbRevisor&) = delete;

	int revise();
		/// Applies the script: the number of statements run (0 when the database holds every block)
		/// or a negative code:
		///   -1 the script cannot be opened; -2 the file ends in a comment after a single "-";
		///   -3 the first date line is not a date; -4 a later date line is not a date, or arrives while
		///   foreign keys are off; -5 a statement does not end properly, or a block's date could not be
		///   stored; -6 foreign keys switched off twice; -7 switching them off failed; -8 switched on
		///   while not off; -9 switched on with nothing to commit; -10 switching them on failed;
		///   -11 a statement failed; -12 a line starts with an unexpected character; -13 storing the
		///   newest date failed; -14 "PRAGMA foreign_keys" with a value other than ON or OFF.

	const std::vector<std::string>& appliedBlocks() const;
		/// The dates ("2019-05-07 13:45:00") of the blocks the last revise() applied, in the script's
		/// order; also those committed before a later block failed.

	static Poco::Timestamp getRevision(const Poco::Path& scriptPath);
		/// The script's revision, read from its first line; -1 when the file cannot be opened, 0 when
		/// the first line is no date.

	int dbGetRevision(Poco::Timestamp& revision);
		/// Reads row 1 of db_revision on the revisor's session: 1 when found, otherwise 0 with the
		/// revision set to 0 (also on any error).

	static int dbGetRevision(TulDbSession* session, Poco::Timestamp& revision);
		/// As above, on the given session.

	int dbSetRevision(const Poco::Timestamp& revision);
		/// Stores the revision in row 1 of db_revision, creating the row when it is missing.
		/// 1 on success, -1 on failure.

private:
	enum Item
	{
		ITEM_OTHER = 0,
		ITEM_END = 1,
		ITEM_COMMENT = 2,
		ITEM_DATE = 3,
		ITEM_STATEMENT = 4
	};

	enum ForeignKeysSwitch
	{
		PRAGMA_NONE = 0,
		PRAGMA_OTHER = 1,
		PRAGMA_OFF = 2,
		PRAGMA_ON = 3
	};

	int goToNextLineStart();
		/// Skips blanks and tells what the next item is (Item); puts its first byte back.

	Poco::Timestamp getRevision();
		/// The date line at the current position; 0 when it is no date.

	std::string getSqlStatement();
		/// The statement at the current position without its ";" and comments; empty when the
		/// file ends before the ";" or inside quotes.

	int getToEndOfLineComment(std::string& text, bool putBackLineEnd, int dashesRead = 0);
		/// Skips to the second "-" and collects the rest of the line into text. The length of the
		/// text, or -3 when the file ends after a single "-".

	static int isPRAGMAforeign_keys(const std::string& statement);
		/// ForeignKeysSwitch of the statement.

	int executeSql(const std::string& statement);
		/// Prints and runs the statement; the statement's row count, or -1 (after printing the
		/// database's message) when the database refuses it.

	int close(bool rollback, int result);
		/// Closes the script and rolls back or (forced) commits an open transaction; returns result.

	void beginIfNone();
		/// Opens a transaction on the session unless one is open.

	void commitNow();
		/// Commits the open transaction before the revisor reads on, and closes the level of the
		/// session's begin count that beginIfNone() opened.

	void rollback();
		/// Rolls the open transaction back; the rollback closes the revisor's level of the count.

	static Poco::Timestamp readDateLine(FILE* file);

	static std::string dateText(const Poco::Timestamp& date);

	std::vector<std::string> scanBlockDates();
		/// The dates of the script's blocks in their order, read from the current position to the end or to
		/// the first item that does not read.

	bool dbGetRecordedBlocks(std::set<std::string>& dates);
		/// The dates of the blocks recorded as applied; false when the database has no record yet.

	int dbRecordBlock(const std::string& date);
		/// Records the block of the date as applied, creating the record when it is missing; 1 on
		/// success, -1 on failure.

	std::vector<std::string> _applied;

	TulDbSession* _session;
	Poco::Path _scriptPath;
	FILE* _file;
	bool _begun;
		/// The revisor holds a level of the session's begin count.
};

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_DbRevisor_INCLUDED
