#pragma once

// A Pelican site gateway on loopback (site_gateway.py beside this file, on Debian's python3 and its own
// HTTP server): it answers the site API from a table of thermostats and records every request it got.

#include "TestSupport.h"

#include <Poco/JSON/Object.h>
#include <Poco/Process.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZT {
namespace Test {

class SiteGateway
{
public:
    using Query = std::vector<std::pair<std::string, std::string>>;

    /// Starts the gateway over the table (JSON, see site_gateway.py); with https it serves a self-signed
    /// certificate for 127.0.0.1 and localhost made now with the openssl tool. Throws std::runtime_error
    /// when it does not come up.
    explicit SiteGateway(const std::string& table, bool https = false);
    ~SiteGateway();
    SiteGateway(const SiteGateway&) = delete;
    SiteGateway& operator=(const SiteGateway&) = delete;

    /// The API's base address, ready for parameters beginning with "&".
    std::string apiUrl() const;

    /// The certificate (PEM) the HTTPS gateway presents; empty for HTTP.
    const std::string& certificateFile() const { return _certificate; }

    /// Replaces the table; the next request reads it.
    void setTable(const std::string& table);

    /// The table as the gateway last wrote it (a set request writes it back).
    std::string table() const;

    /// The request lines received so far, in order.
    std::vector<std::string> requestLines() const;

    /// The decoded query parameters of the requests received so far, in order.
    std::vector<Query> queries() const;

    /// The value of the parameter in the query; empty when it is not there.
    static std::string parameter(const Query& query, const std::string& name);

    /// Writes a self-signed certificate and its key into dir; returns their paths.
    static std::pair<std::string, std::string> makeSelfSignedCertificate(const TempDir& dir, const std::string& name);

private:
    /// The gateway's log, one entry a request.
    std::vector<Poco::JSON::Object::Ptr> logEntries() const;

    TempDir _dir;
    std::string _certificate;
    std::unique_ptr<Poco::ProcessHandle> _pHandle;
    int _port = 0;
    bool _https;
};

} // namespace Test
} // namespace ZT
