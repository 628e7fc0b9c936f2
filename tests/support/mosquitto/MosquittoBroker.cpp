/*
 * Runs a real mosquitto broker with TLS on a local port for tests. The constructor makes a
 * throwaway authority, a server certificate signed by it, the password file and the configuration
 * in a temporary directory, then calls start(). Stopping and restarting replace only the process,
 * so port, certificates and users stay the same for the object's life. The log methods read the
 * output of the current process, which is why the configuration logs to stdout.
 */
#include "MosquittoBroker.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <csignal>
#include <unistd.h>

namespace ZT {
namespace Test {

namespace {

// Any exit code but 0 becomes an exception carrying the tool's output, so a failed step ends the
// constructor before later steps use its files.
void run(const std::string& program, const std::vector<std::string>& args, const std::string& workDir)
{
    ToolProcess process(program, args, workDir);
    const int exitCode = process.wait(60000);
    if (exitCode != 0) throw std::runtime_error(program + " failed (" + std::to_string(exitCode) + "): " + process.output());
}

} // namespace

MosquittoBroker::MosquittoBroker(const std::map<std::string, std::string>& users, bool acceptAnyLogin)
{
    const std::string dir = _dir.path();
    const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    std::vector<std::string> ca = {"req", "-x509", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Gateway Test Authority"};
    // The key options go in behind "req -x509" here, and behind "req" alone for the server's
    // request below, hence the offsets 2 and 1.
    ca.insert(ca.begin() + 2, ecKey.begin(), ecKey.end());
    run("openssl", ca, dir);
    std::vector<std::string> request = {"req", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"};
    request.insert(request.begin() + 1, ecKey.begin(), ecKey.end());
    run("openssl", request, dir);
    _dir.write("server.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    run("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                    "-extfile", "server.ext"},
        dir);

    // mosquitto_passwd without -c updates an existing file, so an empty one has to be there first.
    _dir.write("passwords", "");
    for (const auto& [user, password]: users) run("mosquitto_passwd", {"-b", "passwords", user, password}, dir);

    {
        // Port 0 lets the system pick a free port; the block closes the probe again so that the
        // broker can bind it.
        Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        _port = probe.address().port();
    }
    std::ofstream config(_dir.file("mosquitto.conf"));
    config << "listener " << _port << " 127.0.0.1\n"
           << "cafile " << _dir.file("ca.pem") << "\n"
           << "certfile " << _dir.file("server.pem") << "\n"
           << "keyfile " << _dir.file("server.key") << "\n"
           << "allow_anonymous " << (acceptAnyLogin ? "true" : "false") << "\n";
    if (!acceptAnyLogin) config << "password_file " << _dir.file("passwords") << "\n";
    config
           << "persistence false\n"
           << "log_dest stdout\n"
           << "log_type all\n";
    // Started as root, mosquitto would change to its own user, which may not read our temporary files.
    if (::geteuid() == 0) config << "user root\n";
    // Flushes the text to disk before the broker reads it.
    config.close();

    start();
}

void MosquittoBroker::start()
{
    // Line-buffered, so that the log shows each connection as it happens.
    // Debian installs the broker in /usr/sbin, which a user's PATH may leave out.
    const std::string broker = ::access("/usr/sbin/mosquitto", X_OK) == 0 ? "/usr/sbin/mosquitto" : "mosquitto";
    _process = std::make_unique<ToolProcess>("stdbuf", std::vector<std::string>{"-oL", broker, "-c", _dir.file("mosquitto.conf")}, _dir.path());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end)
    {
        try
        {
            Poco::Net::StreamSocket probe(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(_port)));
            return;
        }
        catch (const Poco::Net::NetException&)
        {
            // A refused connection is normal while the broker is still coming up; -1000 counts as
            // still running, and any other result ends the wait early.
            if (_process->wait(0) != -1000) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    throw std::runtime_error("mosquitto did not start: " + _process->output());
}

void MosquittoBroker::stop()
{
    if (!_process) return;
    _process->terminate();
    _process->wait(10000);
    // The output goes with the process, so log() is empty after this.
    _process.reset();
}

// With persistence off, sessions and retained messages do not survive this.
void MosquittoBroker::restart()
{
    stop();
    start();
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

std::vector<std::string> MosquittoBroker::clientOptions(const std::string& user, const std::string& password) const
{
    return {"-h", "127.0.0.1", "-p", std::to_string(_port), "--cafile", caFile(), "-u", user, "-P", password};
}

// Freezes the broker without closing its connections, so clients see silence rather than a
// disconnect. stdbuf replaces itself with the broker, so the signal reaches the broker itself.
// Requires a started process.
void MosquittoBroker::pause()
{
    ::kill(_process->id(), SIGSTOP);
}

void MosquittoBroker::resume()
{
    ::kill(_process->id(), SIGCONT);
}

std::string MosquittoBroker::log() const
{
    return _process ? _process->output() : std::string();
}

bool MosquittoBroker::waitForLog(const std::string& text, long limitMs, std::size_t count) const
{
    return _process && _process->waitForOutput(text, limitMs, count);
}

} // namespace Test
} // namespace ZT
