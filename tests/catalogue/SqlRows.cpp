/*
 * Gives the tests two ways to a database file: sqlRows() reads through a read-only SQLite
 * connection opened for the one query, while reviseWith() changes the file through a session.
 */
#include "SqlRows.h"

#include "TestSupport.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace ZT {
namespace Test {

std::vector<std::vector<std::string>> sqlRows(const std::string& path, const std::string& sql)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it gets its owner before the
    // result is checked.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db.get())) + " in " + sql);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(statement, sqlite3_finalize);
    std::vector<std::vector<std::string>> rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
    {
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
        {
            const unsigned char* text = sqlite3_column_text(statement, column);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error; without this check a partial result would pass as complete.
    if (step != SQLITE_DONE)
        throw std::runtime_error(std::string(sqlite3_errmsg(db.get())) + " in " + sql);
    return rows;
}

void reviseWith(const std::string& databasePath, const std::string& scriptPath)
{
    const auto session = openSession(databasePath);
    exec(*session, "PRAGMA foreign_keys=ON");
    revise(*session, scriptPath);
}

} // namespace Test
} // namespace ZT
