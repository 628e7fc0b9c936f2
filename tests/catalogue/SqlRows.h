#pragma once

#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// The rows of a query on the database file, each column as text ("NULL" for NULL), read by a connection of
/// its own; throws std::runtime_error with SQLite's message when the query fails.
std::vector<std::vector<std::string>> sqlRows(const std::string& path, const std::string& sql);

/// Opens the database file (foreign keys on, as the daemon has them) and revises it with the revision script.
void reviseWith(const std::string& databasePath, const std::string& scriptPath);

} // namespace Test
} // namespace ZT
