//
// TableChangeWatch.h
//
// Counts the changes of chosen tables on one SQLite connection.
//

#ifndef ZT_Utility_Data_TableChangeWatch_INCLUDED
#define ZT_Utility_Data_TableChangeWatch_INCLUDED

#include <Poco/Data/Session.h>
#include <Poco/Types.h>

#include <atomic>
#include <string>
#include <vector>

struct sqlite3;

namespace ZT {
namespace Utility {
namespace Data {

class TableChangeWatch
	/// Counts every row that a statement on the session's SQLite connection inserts, updates or deletes in
	/// one of the watched tables, whichever thread runs it, and every transaction rolled back whole (its rows
	/// go back to what they were). What a reader derived from those tables stays valid while the count is
	/// the one it read before its query: a change made after that moves the count, even one that the query
	/// still saw, so the reader queries again. Changes made through another connection are not seen.
	///
	/// The watch holds the connection's update and rollback hooks while it lives; one watch per connection.
	/// A rolled back savepoint is not counted: its writer holds the connection from its write to the
	/// rollback (TulDbSession::ExclusiveUse), so no other thread reads the rows in between.
{
public:
	TableChangeWatch(Poco::Data::Session& session, const std::vector<std::string>& tables);
		/// Watches the tables (names as the schema writes them) on the session's connection, which must
		/// be a SQLite one.

	~TableChangeWatch();
		/// Gives the connection's hooks back.

	TableChangeWatch(const TableChangeWatch&) = delete;
	TableChangeWatch& operator=(const TableChangeWatch&) = delete;

	Poco::UInt64 count() const;
		/// The changes counted so far.

private:
	static void rowChanged(void* pWatch, int operation, const char* database, const char* table, long long rowId);
		/// SQLite's update hook: counts a row of a watched table.
	static void rolledBack(void* pWatch);
		/// SQLite's rollback hook: counts the transaction.

	sqlite3* _connection;
	const std::vector<std::string> _tables;
	std::atomic<Poco::UInt64> _count;
};

} } } // namespace ZT::Utility::Data

#endif // ZT_Utility_Data_TableChangeWatch_INCLUDED
