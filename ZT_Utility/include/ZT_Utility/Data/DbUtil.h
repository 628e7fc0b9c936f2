//
// DbUtil.h
//
// Backup, largest column value and last AUTOINCREMENT key of a database session.
//

#ifndef ZT_Utility_Data_DbUtil_INCLUDED
#define ZT_Utility_Data_DbUtil_INCLUDED

#include <string>

namespace ZT {
namespace Utility {
namespace Data {

class TulDbSession;

class DbUtil
	/// Operations on a database session: backup, largest value of a column, last AUTOINCREMENT key.
	///
	/// Table and column names are written into the SQL text: pass only program constants.
{
public:
	DbUtil() = default;
	~DbUtil() = default;

	static bool backupToFile(TulDbSession* session, const std::string& fileName);
		/// Copies the whole database of the session into the named file with SQLite's online backup.
		/// Returns true on success.

	static unsigned int getLastSerial32(const std::string& table, const std::string& column);
		/// The largest value of the column in the table on pDB; 0 when the table is empty.

	static int getLastAutoIncrement(const std::string& table);
		/// The last key SQLite's AUTOINCREMENT handed out for the table on pDB; 0 when there is none.

	static int getLastAutoIncrement(TulDbSession* session, const std::string& table);
		/// The last key SQLite's AUTOINCREMENT handed out for the table on the session; 0 when there
		/// is none.
};

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_DbUtil_INCLUDED
