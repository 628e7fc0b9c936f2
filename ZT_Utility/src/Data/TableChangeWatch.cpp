//
// TableChangeWatch.cpp
//

#include "ZT_Utility/Data/TableChangeWatch.h"

#include <Poco/Data/SQLite/Utility.h>

#include <sqlite3.h>

#include <cstring>

namespace ZT {
namespace Utility {
namespace Data {

TableChangeWatch::TableChangeWatch(Poco::Data::Session& session, const std::vector<std::string>& tables):
	_connection(Poco::Data::SQLite::Utility::dbHandle(session)),
	_tables(tables),
	_count(0)
{
	// SQLite keeps one hook of each kind per connection, so this replaces any set before: a second
	// watch on the same connection would silence the first.
	sqlite3_update_hook(_connection, &TableChangeWatch::rowChanged, this);
	sqlite3_rollback_hook(_connection, &TableChangeWatch::rolledBack, this);
}

TableChangeWatch::~TableChangeWatch()
{
	// The hooks hold this object's address, so they are removed before it goes, while the
	// connection is still open.
	sqlite3_update_hook(_connection, nullptr, nullptr);
	sqlite3_rollback_hook(_connection, nullptr, nullptr);
}

Poco::UInt64 TableChangeWatch::count() const
{
	return _count.load(std::memory_order_acquire);
}

void TableChangeWatch::rowChanged(void* pWatch, int, const char*, const char* table, sqlite3_int64)
{
	// Runs inside the writing statement: no call on the connection here.
	TableChangeWatch& watch = *static_cast<TableChangeWatch*>(pWatch);
	for (const std::string& watched: watch._tables)
	{
		// The match is exact, including case.
		if (std::strcmp(watched.c_str(), table) == 0)
		{
			watch._count.fetch_add(1, std::memory_order_acq_rel);
			return;
		}
	}
}

void TableChangeWatch::rolledBack(void* pWatch)
{
	// The hook names no table, so a rollback counts even if no watched row changed. Two watched
	// row changes and their rollback take the count from 0 to 3, not back to 0.
	static_cast<TableChangeWatch*>(pWatch)->_count.fetch_add(1, std::memory_order_acq_rel);
}

} } } // namespace ZT::Utility::Data
