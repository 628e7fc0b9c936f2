#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {
class TulDbSession;
} // namespace Data
} // namespace Utility
} // namespace ZT

namespace ZT {
namespace Test {

/// A directory under the system's temporary directory that exists for the lifetime of the object
/// and is removed with everything in it afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory, ending without a separator.
    const std::string& path() const { return _path; }

    /// A path to the named file inside the directory.
    std::string file(const std::string& name) const;

    /// Writes the text into the named file inside the directory and returns its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string _path;
};

/// The repository's root directory (where db/ and scripts/ lie).
std::string sourceDir();

/// A port that no TCP or UDP socket holds now, below the kernel's ephemeral ports, and reserved for this process
/// until it ends: no other test process gets it, nor does this one again. std::runtime_error when none is left.
int reservedPort();

/// Opens a session of its own on a database file (registering the SQLite connector first).
std::unique_ptr<ZT::Utility::Data::TulDbSession> openSession(const std::string& path);

/// Revises the session's database with a revision script (the revisor's console output kept for the failure
/// message); a negative revisor result throws std::runtime_error.
void revise(ZT::Utility::Data::TulDbSession& session, const std::string& scriptPath);

/// A database file revised from the revision script as the daemon opens its database (foreign keys on, WAL),
/// made once per content of the script and build of the revisor, and shared by every test process: read only.
std::string revisedTemplate(const std::string& scriptPath);

/// Copies a file byte for byte, replacing what is at to; std::runtime_error when it cannot.
void copyFile(const std::string& from, const std::string& to);

/// Copies the shared revised database of the script (revisedTemplate) to path.
void copyRevisedDatabase(const std::string& scriptPath, const std::string& path);

/// Runs one or more SQL statements (separated by ";") on the session's connection, outside the
/// session's bookkeeping; throws std::runtime_error with SQLite's message when one fails.
void exec(ZT::Utility::Data::TulDbSession& session, const std::string& sql);

/// Runs the statement on a read-only connection of its own to the database file and returns the
/// first column of the first row as text ("" when there is no row or it is NULL): what another
/// process sees, committed data only.
std::string queryFromOutside(const std::string& path, const std::string& sql);

/// A real SQLite database file in a temporary directory, revised from the repository's
/// db/dbRevisions.sql, with the session installed as the process's pDB while the object lives.
/// Tests add the rows they need with exec(); other connections may open path() to look from outside.
class TestDatabase
{
public:
    /// Creates and revises the database; a negative revisor result throws std::runtime_error.
    /// With installAsPDB false the session is not made pDB (for a second database beside it).
    explicit TestDatabase(bool installAsPDB = true);

    /// Commits what is still open, closes the session and clears pDB if it was this session.
    ~TestDatabase();

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    /// The session on the database.
    ZT::Utility::Data::TulDbSession& session() const { return *_session; }

    /// The database file.
    const std::string& path() const { return _path; }

    /// Runs one or more SQL statements (separated by ";") on the session's connection.
    void exec(const std::string& sql) const { Test::exec(*_session, sql); }

    /// The first column of the first row of the statement, read by a connection of its own.
    std::string queryFromOutside(const std::string& sql) const { return Test::queryFromOutside(_path, sql); }

    /// The first column of the first row of the statement ("" when there is none or it is NULL), read on
    /// the session itself: what the daemon's threads wrote, also before the session's commit timer ran.
    std::string queryInSession(const std::string& sql) const;

    /// The parameters of every log entry of the definition, "/"-joined, one text per entry in the order
    /// logged ("" for an entry without parameters). Read on the session.
    std::vector<std::string> loggedParams(unsigned int definition) const;

    /// The directory that holds the database file.
    const TempDir& dir() const { return _dir; }

private:
    TempDir _dir;
    std::string _path;
    std::unique_ptr<ZT::Utility::Data::TulDbSession> _session;
    bool _installed;
};

} // namespace Test
} // namespace ZT
