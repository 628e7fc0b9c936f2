/*
 * Builds a temporary directory tree in which one daemon runs apart from others, fills its database
 * and starts it. The constructor makes the directories, the link to the daemon and the environment
 * map; start() hands that map to the ChildProcess, so later changes to it do not reach a daemon
 * already running. Configuration goes through exec(), which creates the database on first need, so
 * rows can be added without calling reviseDatabase() before.
 */
#include "DaemonHome.h"

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ZT {
namespace Test {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}


} // namespace

std::map<std::string, std::string> environmentWithoutDaemonVariables()
{
    std::map<std::string, std::string> environment = currentEnvironment();
    for (auto it = environment.begin(); it != environment.end();)
    {
        const std::string& name = it->first;
        // rfind() with position 0 tests for a prefix only: TOVAK_HOME matches, MY_TOVAK_HOME does
        // not.
        const bool daemons = name.rfind("TOVAK_", 0) == 0 || name.rfind("LORAWAN_", 0) == 0
            || name == "NOTIFY_SOCKET" || name.rfind("WATCHDOG_", 0) == 0 || name.rfind("BACNET_", 0) == 0;
        // erase() invalidates the iterator and returns the next one, so the loop itself must not
        // advance.
        it = daemons ? environment.erase(it) : std::next(it);
    }
    return environment;
}

DaemonHome::DaemonHome()
{
    // At most 15 characters: the kernel keeps no more of a process name.
    static std::atomic<int> counter{0};
    // Process 1234567 gives "tvk234567_1". Prefix, six digits and underscore take 10 characters at
    // most, which leaves five for the counter that tells apart the homes of one test process.
    _processName = "tvk" + std::to_string(::getpid() % 1000000) + "_" + std::to_string(++counter);

    for (const std::string& directory: {home(), db(), lorawan(), bin()})
        Poco::File(directory).createDirectories();
    _dir.write("home/dbRevisions.sql", readFile(sourceDir() + "/db/dbRevisions.sql"));
    // The kernel takes the process name from the last part of the executed path, so starting
    // through this link gives the daemon the name of this home.
    if (::symlink(TOVAK_BINARY, (bin() + "/" + _processName).c_str()) != 0)
        throw std::runtime_error("cannot link the daemon");

    // The inherited variables are removed first; the ones set below would otherwise be lost with
    // them.
    environment = environmentWithoutDaemonVariables();
    environment["TOVAK_HOME"] = home();
    environment["TOVAK_DB"] = db();
    environment["LORAWAN_SERVER_DB"] = lorawan();
    environment["LORAWAN_SERVER_SERVICE"] = "tovak-lorawan-server.service";
    environment["PATH"] = bin() + ":" + environment["PATH"];
    // Every daemon serves BACnet/IP on the loopback with a port of its own, so that tests run side by side.
    _bacnetPort = reservedPort();
    environment["BACNET_IFACE"] = "lo";
    environment["BACNET_IP_PORT"] = std::to_string(_bacnetPort);
}

void DaemonHome::reviseDatabase() const
{
    // A new database is the shared revised one; one that exists is revised where it lies.
    if (!Poco::File(database()).exists())
    {
        copyRevisedDatabase(home() + "/dbRevisions.sql", database());
        return;
    }
    auto session = openSession(database());
    ZT::Utility::Data::DbRevisor revisor(session.get(), Poco::Path(home() + "/dbRevisions.sql"));
    // A negative result means that the revision failed.
    if (revisor.revise() < 0)
        throw std::runtime_error("cannot revise " + database());
}

std::string DaemonHome::prepareDemo()
{
    // The script revises the database with the daemon under this home's own process name, so that it never
    // meets a daemon of another test as one already running.
    std::map<std::string, std::string> scriptEnvironment(environment);
    // Set in a copy, so these two reach the script but not the daemon started later.
    scriptEnvironment["ZT_DEMO_DIR"] = _dir.path();
    scriptEnvironment["ZT_DEMO_TOVAK"] = bin() + "/" + _processName;
    // The pair must lie there before the script runs, as it keeps a pair it finds.
    copyTestKey("tls-key.pem", _dir.path() + "/tls/key.pem", 0600);
    copyTestKey("tls-cert.pem", _dir.path() + "/tls/cert.pem", 0644);
    ChildProcess script({sourceDir() + "/scripts/demo.sh", "--prepare-only"}, scriptEnvironment);
    // A script still running after two minutes is killed and gives -1, so it ends here as well.
    if (script.waitForExit(120000) != 0)
        throw std::runtime_error("scripts/demo.sh --prepare-only failed:\n" + script.output());
    // The daemon's variables as the script exports them for a run on the prepared home: export NAME='value'.
    std::istringstream exports(readFile(_dir.path() + "/env.sh"));
    std::string line;
    while (std::getline(exports, line))
    {
        // For export TOVAK_DB='/tmp/x' the equals sign is at 15: the name is the 8 characters from
        // position 7, and the value loses its quotes. Other lines are skipped, and a value read
        // here replaces the one the constructor set.
        const std::size_t equals = line.find('=');
        if (line.rfind("export ", 0) != 0 || equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        environment[line.substr(7, equals - 7)] = value;
    }
    return script.output();
}

void DaemonHome::exec(const std::string& sql) const
{
    if (!Poco::File(database()).exists())
        reviseDatabase();
    auto session = openSession(database());
    Test::exec(*session, sql);
}

void DaemonHome::execFile(const std::string& relativePath) const
{
    exec(readFile(sourceDir() + "/" + relativePath));
}

std::string DaemonHome::query(const std::string& sql) const
{
    return queryFromOutside(database(), sql);
}

void DaemonHome::configureController(const std::vector<int>& modules, bool watchdog) const
{
    // The rows refer to each other by the fixed id 1 of the controller, so it is inserted first.
    std::ostringstream sql;
    sql << "INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Process test', 1, 1);"
        << "INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
        << "INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES (1, 8, 4711, 1);";
    for (int module: modules)
    {
        // The row is selected from ap_app, so a module number without an entry of type 1 there
        // adds nothing and raises no error.
        sql << "INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
            << "SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=" << module << ";";
    }
    if (watchdog)
    {
        // The column name order is an SQL keyword and has to be quoted.
        sql << "INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, name, frequency_sec, subscribers_timeout_sec) "
            << "VALUES (1, 1, 1, 'Process test', 30, 10);"
            << "INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog, \"order\", type) VALUES (1, 1, 1);";
    }
    // Without modules and watchdog, this still inserts the controller and its BACnet device.
    exec(sql.str());
}

// As bin/ comes first on the daemon's PATH, a script named like a system program is found in its
// place. The body is given without an interpreter line.
std::string DaemonHome::writeScript(const std::string& name, const std::string& body) const
{
    const std::string path = _dir.write("bin/" + name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

void DaemonHome::copyTestKey(const std::string& name, const std::string& path, unsigned mode)
{
    Poco::File(Poco::Path(path).parent()).createDirectories();
    copyFile(std::string(ZT_TEST_KEYS_DIR) + "/" + name, path);
    // Set explicitly, so that the mode depends neither on the umask nor on the source file.
    if (::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot copy the test key to " + path);
}

std::unique_ptr<ChildProcess> DaemonHome::start(const std::vector<std::string>& args, const std::vector<std::string>& wrapper) const
{
    // The path as the daemon makes it: the variable as it is, then the key's name.
    const auto scripts = environment.find("TOVAK_SCRIPTS");
    // The slash at the end keeps out a sibling directory whose name merely begins like this
    // home's, such as /tmp/ab for /tmp/a.
    if (scripts != environment.end() && scripts->second.rfind(_dir.path() + "/", 0) == 0)
    {
        // No separator is added: "/tmp/a/scripts/" gives
        // "/tmp/a/scripts/ssl/auth_int_prv_key.pem", so the variable needs its slash at the end.
        const std::string key = scripts->second + "ssl/auth_int_prv_key.pem";
        if (!Poco::File(key).exists())
            copyTestKey("signing-key.pem", key, 0644);
    }
    // The wrapper's words come first, then the daemon and its arguments. With a wrapper, its
    // program is argv[0] and must be given as a path, and the pid and exit code of the
    // ChildProcess are those of the process it started as.
    std::vector<std::string> argv(wrapper);
    argv.push_back(bin() + "/" + _processName);
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, environment);
}

std::unique_ptr<ChildProcess> DaemonHome::startOwServer(const std::string& address, std::string& sensor)
{
    std::unique_ptr<ChildProcess> owserver(new ChildProcess({"/usr/bin/owserver", "--fake=28", "-p", address, "--foreground",
        "--error_level=0"}, {{"PATH", "/usr/bin:/bin"}}));
    sensor.clear();
    // A hundred rounds with pauses of 100 ms make about 10 s, plus the time owdir itself takes.
    // Until the server answers, no line matches and the next round asks again.
    for (int i = 0; i < 100 && sensor.empty(); ++i)
    {
        ChildProcess owdir({"/usr/bin/owdir", "-s", address}, {{"PATH", "/usr/bin:/bin"}});
        owdir.waitForExit(10000);
        for (const auto& line: owdir.stdoutLines())
        {
            // The line "/28.0123" gives the id "28.0123", without the slash.
            if (line.text.rfind("/28.", 0) == 0)
                sensor = line.text.substr(1);
        }
        if (sensor.empty())
            ::usleep(100000);
    }
    // Returned even when no sensor appeared, so the caller has to check that sensor is not empty.
    // The server runs as long as the returned object lives.
    return owserver;
}

void DaemonHome::pointDemoOneWireBus(const std::string& address, const std::string& sensor) const
{
    // These are updates only: the demo's rows must already be there, or nothing changes and no
    // error is raised.
    exec("UPDATE dv_x_property_value SET value = '" + address + "' WHERE id_dv_x_property = 4 AND id_dv_bus = 2;"
        "UPDATE dv_x_property_value SET value = '" + sensor + "' WHERE id_dv_x_property = 52 AND id_dv_device = 1");
}

} // namespace Test
} // namespace ZT
