#include "TestSupport.h"

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

#include <sqlite3.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace ZT {
namespace Test {

namespace {

/// The first port that the kernel hands out for bind(0) and connect() (/proc/sys/net/ipv4/ip_local_port_range).
int firstEphemeralPort()
{
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0;
    return in >> first && first > 1024 ? first : 32768;
}

/// Whether a socket of the type can be bound to the port on every address without SO_REUSEADDR: the strictest
/// test, which a port with a listener, a bound socket or a connection in TIME_WAIT fails.
bool bindable(int type, int port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

int reservedPort()
{
    // A port found free by binding to port 0 and closing again is soon handed to another process (an outgoing
    // connection's local port, or the same probe of a test running beside): the daemon that was meant to listen
    // on it then could not. Ports below the kernel's ephemeral range are never handed out that way, and a lock
    // file per port, held until this process ends, keeps every other test process off the ports it took.
    static std::mutex mutex;
    static int next = -1;
    const std::lock_guard<std::mutex> lock(mutex);
    const int lowest = 20000;
    const int span = firstEphemeralPort() - lowest;
    if (span <= 0)
        throw std::runtime_error("no port range below the ephemeral ports");
    if (next < 0)
        next = static_cast<int>((static_cast<unsigned>(::getpid()) * 7919u) % static_cast<unsigned>(span));
    const std::string directory = Poco::Path::temp() + "zt-test-ports";
    ::mkdir(directory.c_str(), 01777);
    for (int tried = 0; tried < span; ++tried)
    {
        const int port = lowest + next;
        next = (next + 1) % span;
        const std::string name = directory + "/" + std::to_string(port);
        const int fd = ::open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !bindable(SOCK_STREAM, port) || !bindable(SOCK_DGRAM, port))
        {
            ::close(fd);
            continue;
        }
        // The descriptor stays open, and with it the lock, until the process ends.
        return port;
    }
    throw std::runtime_error("cannot find a free port");
}

TempDir::TempDir()
{
    // mkdtemp makes a directory nobody had: a name built from the process id alone can meet the
    // directory that an earlier test process with the same (reused) id left behind when it was killed.
    std::string pattern = Poco::Path::temp() + "zt-test-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr)
        throw std::runtime_error("cannot create a temporary directory: " + std::string(std::strerror(errno)));
    _path = pattern;
}

TempDir::~TempDir()
{
    try
    {
        Poco::File(_path).remove(true);
    }
    catch (...)
    {
    }
}

std::string TempDir::file(const std::string& name) const
{
    return _path + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + p);
    out << text;
    return p;
}

std::string sourceDir()
{
    return ZT_SOURCE_DIR;
}

std::unique_ptr<ZT::Utility::Data::TulDbSession> openSession(const std::string& path)
{
    Poco::Data::SQLite::Connector::registerConnector();
    return std::make_unique<ZT::Utility::Data::TulDbSession>(Poco::Data::SQLite::Connector::KEY, path);
}

namespace {

/// FNV-1a over the text, in hexadecimal.
std::string fingerprint(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c: text)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

/// What tells one build of the revisor from another: the path, size and time of the file that holds it, the
/// utility library or, where that is linked in, this program.
std::string revisorBuild()
{
    std::string file;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (file.empty() && std::getline(maps, line))
    {
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("libZT_Utility", at) != std::string::npos)
            file = line.substr(at);
    }
    if (file.empty())
    {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        file = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
    }
    struct stat status{};
    if (!file.empty() && ::stat(file.c_str(), &status) == 0)
        file += " " + std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "."
            + std::to_string(status.st_mtim.tv_nsec);
    return file;
}

} // namespace

void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !(out << in.rdbuf()) || !out.flush())
        throw std::runtime_error("cannot copy " + from + " to " + to);
}

std::string revisedTemplate(const std::string& scriptPath)
{
    // Revising a database under the sanitizers costs about half a second of processor time, and hundreds of tests
    // each made their own: every test process of a build shares one revised file per revision script instead.
    std::ifstream in(scriptPath, std::ios::binary);
    std::ostringstream script;
    if (!in || !(script << in.rdbuf()))
        throw std::runtime_error("cannot read " + scriptPath);
    const std::string directory = Poco::Path::temp() + "zt-test-databases";
    ::mkdir(directory.c_str(), 01777);
    const std::string path = directory + "/revised-" + fingerprint(script.str() + '\0' + revisorBuild()) + ".db";
    if (::access(path.c_str(), R_OK) == 0)
        return path;
    const int lock = ::open((directory + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + directory);
    try
    {
        if (::access(path.c_str(), R_OK) != 0)
        {
            const std::string made = path + "." + std::to_string(::getpid());
            {
                auto session = openSession(made);
                // As the daemon opens its database, except for exclusive locking: tests look in from outside.
                Test::exec(*session, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL");
                revise(*session, scriptPath);
            }
            if (::rename(made.c_str(), path.c_str()) != 0)
                throw std::runtime_error("cannot store " + path);
        }
    }
    catch (...)
    {
        ::close(lock);
        throw;
    }
    ::close(lock);
    return path;
}

void copyRevisedDatabase(const std::string& scriptPath, const std::string& path)
{
    copyFile(revisedTemplate(scriptPath), path);
}

TestDatabase::TestDatabase(bool installAsPDB)
    : _path(_dir.file("Tovak.db"))
    , _session((copyRevisedDatabase(sourceDir() + "/db/dbRevisions.sql", _path), openSession(_path)))
    , _installed(installAsPDB)
{
    Test::exec(*_session, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL");
    if (_installed)
        ZT::Utility::Data::pDB = _session.get();
}

TestDatabase::~TestDatabase()
{
    if (_installed && ZT::Utility::Data::pDB == _session.get())
        ZT::Utility::Data::pDB = nullptr;
    try
    {
        if (_session->isTransaction())
            _session->commit(0, 0, true);
    }
    catch (...)
    {
    }
}

void revise(ZT::Utility::Data::TulDbSession& session, const std::string& scriptPath)
{
    // The revisor reports every statement on the console; keep it for the failure message only.
    std::ostringstream console;
    std::streambuf* const previous = std::cout.rdbuf(console.rdbuf());
    int result = -1;
    try
    {
        ZT::Utility::Data::DbRevisor revisor(&session, Poco::Path(scriptPath));
        result = revisor.revise();
    }
    catch (...)
    {
        std::cout.rdbuf(previous);
        throw;
    }
    std::cout.rdbuf(previous);
    if (result < 0)
    {
        throw std::runtime_error("revising the database with " + scriptPath + " failed with " + std::to_string(result)
                                 + ":\n" + console.str());
    }
}

void exec(ZT::Utility::Data::TulDbSession& session, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(Poco::Data::SQLite::Utility::dbHandle(session), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::string TestDatabase::queryInSession(const std::string& sql) const
{
    Poco::Nullable<std::string> value;
    Poco::Data::Statement select(*_session);
    select << sql, Poco::Data::Keywords::into(value), Poco::Data::Keywords::limit(1);
    select.execute();
    return value.isNull() ? std::string() : value.value();
}

std::vector<std::string> TestDatabase::loggedParams(unsigned int definition) const
{
    std::vector<std::string> rows;
    Poco::Data::Statement(*_session) << "SELECT coalesce(group_concat(value, '/'), '') FROM (SELECT l.id_lg_log AS entry, p.value AS value "
                                        "FROM lg_log l LEFT JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log WHERE l.id_lg_log_def=? "
                                        "ORDER BY l.id_lg_log, p.param_nr) GROUP BY entry ORDER BY entry",
        Poco::Data::Keywords::use(definition), Poco::Data::Keywords::into(rows), Poco::Data::Keywords::now;
    return rows;
}

std::string queryFromOutside(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message + " in: " + sql);
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0))
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(message + " in: " + sql);
    return result;
}

} // namespace Test
} // namespace ZT
