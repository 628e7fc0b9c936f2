/*
 * Runs a Python script as a child process that answers HTTP or HTTPS requests for a test, which
 * steers and observes it through files in a temporary directory. The test's table goes to the
 * script in table.json and can be replaced while it runs; the requests come back through
 * requests.log, one JSON object per line. Construction writes both files, launches the script and
 * waits for the port it prints, so the URL is usable as soon as the object exists. The request
 * accessors read the log afresh at each call, so their results grow over the object's life.
 */
#include "SiteGateway.h"

#include <Poco/FileStream.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/StreamCopier.h>

#include <fstream>
#include <stdexcept>

namespace ZT {
namespace Test {

namespace {

// Each line gets a line end, the last one too, so "{}" written without one is read back with one.
// A file that cannot be opened gives the empty text.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    std::string line;
    while (std::getline(file, line))
        text += line + "\n";
    return text;
}

} // namespace

SiteGateway::SiteGateway(const std::string& table, bool https)
    : _https(https)
{
    setTable(table);
    _dir.write("requests.log", "");
    Poco::Process::Args args{sourceDir() + "/tests/support/pelican/site_gateway.py", _dir.file("table.json"), _dir.file("requests.log")};
    if (https)
    {
        const auto files = makeSelfSignedCertificate(_dir, "gateway");
        _certificate = files.first;
        args.insert(args.end(), {"--cert", files.first, "--key", files.second});
    }
    Poco::Pipe out;
    _pHandle.reset(new Poco::ProcessHandle(Poco::Process::launch("/usr/bin/python3", args, nullptr, &out, nullptr)));
    Poco::PipeInputStream stream(out);
    std::string word;
    // Blocks until the script reports itself: "PORT 8080" sets _port to 8080. If its output ends
    // first, word stays empty and the check below fails.
    stream >> word >> _port;
    if (word != "PORT" || _port <= 0)
    {
        // The destructor does not run for an object whose constructor throws, so the process must
        // be ended and reaped here.
        Poco::Process::kill(*_pHandle);
        _pHandle->wait();
        throw std::runtime_error("the site gateway did not start");
    }
}

SiteGateway::~SiteGateway()
{
    // The process is ended before the members are destroyed, _dir among them, so it does not
    // outlive the object that holds its files.
    Poco::Process::kill(*_pHandle);
    _pHandle->wait();
}

std::string SiteGateway::apiUrl() const
{
    // Ends with the question mark, so a caller appends only the query string.
    return std::string(_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + "/api.cgi?";
}

void SiteGateway::setTable(const std::string& table)
{
    // Written beside and renamed, so that the gateway never reads half a table.
    _dir.write("table.json.new", table);
    // Both names lie in the same directory, so the rename stays within one file system and
    // replaces the old table in one step.
    if (std::rename(_dir.file("table.json.new").c_str(), _dir.file("table.json").c_str()) != 0)
        throw std::runtime_error("table not written");
}

std::string SiteGateway::table() const
{
    return readFile(_dir.file("table.json"));
}

std::vector<std::string> SiteGateway::requestLines() const
{
    std::vector<std::string> lines;
    for (const Poco::JSON::Object::Ptr& pEntry: logEntries())
        lines.push_back(pEntry->getValue<std::string>("line"));
    return lines;
}

std::vector<SiteGateway::Query> SiteGateway::queries() const
{
    std::vector<Query> result;
    for (const Poco::JSON::Object::Ptr& pEntry: logEntries())
    {
        // The query is logged as an array of [name, value] pairs, which keeps order and repeated
        // names: [["a","1"],["a","2"]] gives both pairs.
        Poco::JSON::Array::Ptr pPairs = pEntry->getArray("query");
        Query query;
        for (std::size_t i = 0; i < pPairs->size(); ++i)
        {
            Poco::JSON::Array::Ptr pPair = pPairs->getArray(static_cast<unsigned int>(i));
            query.emplace_back(pPair->getElement<std::string>(0), pPair->getElement<std::string>(1));
        }
        result.push_back(query);
    }
    return result;
}

// Entries come in the order of the log, empty lines skipped. A line that is not valid JSON makes
// the parser throw, which ends the calling accessor too.
std::vector<Poco::JSON::Object::Ptr> SiteGateway::logEntries() const
{
    std::vector<Poco::JSON::Object::Ptr> entries;
    std::ifstream log(_dir.file("requests.log"));
    std::string line;
    Poco::JSON::Parser parser;
    while (std::getline(log, line))
    {
        if (line.empty())
            continue;
        parser.reset();
        entries.push_back(parser.parse(line).extract<Poco::JSON::Object::Ptr>());
    }
    return entries;
}

// Returns the first match when a name is repeated. An absent parameter and one with an empty value
// both give the empty text.
std::string SiteGateway::parameter(const Query& query, const std::string& name)
{
    for (const auto& pair: query)
    {
        if (pair.first == name)
            return pair.second;
    }
    return std::string();
}

// The key is left unencrypted (-nodes), so it can be loaded without a passphrase. The alternative
// names cover both localhost and the loopback address that apiUrl uses. The paths are returned
// certificate first, then key.
std::pair<std::string, std::string> SiteGateway::makeSelfSignedCertificate(const TempDir& dir, const std::string& name)
{
    const std::string certificate = dir.file(name + ".crt");
    const std::string key = dir.file(name + ".key");
    Poco::Process::Args args{"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
        "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", key, "-out", certificate};
    Poco::Pipe err;
    Poco::ProcessHandle handle(Poco::Process::launch("openssl", args, nullptr, nullptr, &err));
    Poco::PipeInputStream errors(err);
    std::string text;
    // Standard error is read to its end before the wait: openssl could otherwise block on a full
    // pipe while this process waits for it to exit.
    Poco::StreamCopier::copyToString(errors, text);
    if (handle.wait() != 0)
        throw std::runtime_error("openssl did not make the certificate: " + text);
    return {certificate, key};
}

} // namespace Test
} // namespace ZT
