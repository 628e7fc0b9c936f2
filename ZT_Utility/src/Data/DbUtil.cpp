//
// DbUtil.cpp
//

#include "ZT_Utility/Data/DbUtil.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/SQLite/Utility.h>

namespace ZT {
namespace Utility {
namespace Data {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::useRef;

// Copies a session's SQLite database to a file and looks up the highest key of a table, either
// with max() or from SQLite's own AUTOINCREMENT bookkeeping. The lookups without a session
// argument run on pDB, which must be set first.
bool DbUtil::backupToFile(TulDbSession* session, const std::string& fileName)
{
	poco_check_ptr(session);
	return Poco::Data::SQLite::Utility::memoryToFile(fileName, Poco::Data::SQLite::Utility::dbHandle(*session));
}

unsigned int DbUtil::getLastSerial32(const std::string& table, const std::string& column)
{
	poco_check_ptr(pDB);
	// max() over an empty table yields NULL, which the extraction default turns into 0.
	Poco::Int64 value = 0;
	*pDB << "SELECT max(" + column + ") FROM " + table, into(value, Poco::Data::Position(0), Poco::Int64(0)), now;
	return static_cast<unsigned int>(value);
}

int DbUtil::getLastAutoIncrement(const std::string& table)
{
	return getLastAutoIncrement(pDB, table);
}

int DbUtil::getLastAutoIncrement(TulDbSession* session, const std::string& table)
{
	poco_check_ptr(session);
	// Stays 0 while sqlite_sequence has no row for the table.
	int value = 0;
	*session << "SELECT seq FROM sqlite_sequence WHERE name=?", useRef(table), into(value), now;
	return value;
}

} // namespace Data
} // namespace Utility
} // namespace ZT
