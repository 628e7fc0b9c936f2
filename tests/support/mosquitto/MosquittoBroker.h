#pragma once

#include "TestSupport.h"
#include "ToolProcess.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// A mosquitto broker on a free loopback port that speaks only TLS, with a certificate signed by a test
/// authority made with openssl (for localhost and 127.0.0.1), and a password file of the given users;
/// anonymous clients are refused. The broker runs while the object lives. With acceptAnyLogin the password
/// file is left out and every client is let in, whatever user name and password it gives (for clients whose
/// password is a signature the broker cannot check).
class MosquittoBroker
{
public:
    explicit MosquittoBroker(const std::map<std::string, std::string>& users, bool acceptAnyLogin = false);
    ~MosquittoBroker();

    int port() const { return _port; }
    std::string caFile() const { return _dir.file("ca.pem"); }

    /// The options of mosquitto_sub and mosquitto_pub for this broker as user.
    std::vector<std::string> clientOptions(const std::string& user, const std::string& password) const;

    /// Stops the broker's process (SIGSTOP) and lets it go on (SIGCONT): its connections stay open but
    /// nothing is answered meanwhile.
    void pause();
    void resume();
    /// Stops the broker; start() starts it again on the same port with the same certificates: every
    /// connection and, without persistence, every session and subscription is gone. The log starts anew.
    void stop();
    void start();
    void restart();

    /// The broker's own log so far.
    std::string log() const;

    /// Waits (at most limitMs) until the log holds text count times.
    bool waitForLog(const std::string& text, long limitMs, std::size_t count = 1) const;

private:
    TempDir _dir;
    int _port = 0;
    std::unique_ptr<ToolProcess> _process;
};

} // namespace Test
} // namespace ZT
