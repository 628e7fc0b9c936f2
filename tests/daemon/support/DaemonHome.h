#pragma once

#include "ChildProcess.h"
#include "TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// This process's environment without any of the daemon's variables (TOVAK_*, LORAWAN_*, BACNET_*) and without
/// systemd's notification and watchdog variables.
std::map<std::string, std::string> environmentWithoutDaemonVariables();

/// A temporary home for one daemon: home/ with a copy of db/dbRevisions.sql (TOVAK_HOME), db/ (TOVAK_DB),
/// lorawan/ (LORAWAN_SERVER_DB) and bin/, which holds the daemon under a name of its own and is first on
/// the daemon's PATH. The daemon's environment is this process's without any of the daemon's variables,
/// plus the directories above and BACnet/IP on the loopback with a free UDP port; tests change environment
/// before they start it.
class DaemonHome
{
public:
    DaemonHome();

    std::string home() const { return _dir.path() + "/home"; }
    std::string db() const { return _dir.path() + "/db"; }
    std::string lorawan() const { return _dir.path() + "/lorawan"; }
    std::string bin() const { return _dir.path() + "/bin"; }
    std::string database() const { return db() + "/Tovak.db"; }

    /// The UDP port on which the daemon serves BACnet/IP (BACNET_IP_PORT, on the loopback: BACNET_IFACE lo).
    int bacnetPort() const { return _bacnetPort; }

    /// The daemon's name: the kernel's name of its process.
    const std::string& processName() const { return _processName; }

    /// Creates db/Tovak.db revised from home/dbRevisions.sql, so that rows can be added before start.
    void reviseDatabase() const;

    /// Lays the demo out in this home as `scripts/demo.sh --prepare-only` does for the user (its own database
    /// revised by this daemon, then the rows of db/demo.sql) and takes the variables the script exports for
    /// a run on it into the environment. The demo's TLS key and certificate are the build's test pair (the
    /// script keeps a pair it finds). Returns what the script printed; throws with it when the script fails.
    std::string prepareDemo();

    /// Runs statements on db/Tovak.db (revising it first when it does not exist).
    void exec(const std::string& sql) const;

    /// Runs the SQL file of the repository (relative to its root) on db/Tovak.db.
    void execFile(const std::string& relativePath) const;

    /// The first column of the first row of the statement on db/Tovak.db, seen from outside.
    std::string query(const std::string& sql) const;

    /// Configures controller 1 as the active controller with its BACnet device (instance 4711) and
    /// the start-up modules; with watchdog set, its watchdog with one systemd step.
    void configureController(const std::vector<int>& modules, bool watchdog) const;

    /// Copies a key or certificate made for the tests (ZT_TEST_KEYS_DIR: signing-key.pem, tls-key.pem,
    /// tls-cert.pem) to path, creating its directory, with the mode given.
    static void copyTestKey(const std::string& name, const std::string& path, unsigned mode);

    /// Writes an executable shell script into bin/.
    std::string writeScript(const std::string& name, const std::string& body) const;

    /// Starts the daemon with the arguments, optionally behind a wrapper command (such as faketime). A daemon
    /// whose scripts directory (TOVAK_SCRIPTS) lies in this home and holds no signing key yet finds the build's
    /// test key there (readable by all, as a copied file may be), instead of making an RSA key of its own.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args = {},
        const std::vector<std::string>& wrapper = {}) const;

    /// Starts Debian's owserver with a simulated temperature sensor (family 28) on the address ("host:port")
    /// and waits until owdir lists it (at most 10 s); sensor is its 1-Wire id then, empty when it did not show.
    static std::unique_ptr<ChildProcess> startOwServer(const std::string& address, std::string& sensor);

    /// Points the demo's 1-Wire bus at the OWFS server's address and its room sensor at the 1-Wire id.
    void pointDemoOneWireBus(const std::string& address, const std::string& sensor) const;

    std::map<std::string, std::string> environment;

private:
    TempDir _dir;
    std::string _processName;
    int _bacnetPort = 0;
};

} // namespace Test
} // namespace ZT
