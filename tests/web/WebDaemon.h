#pragma once

// The daemon with its web front door on loopback, and the tools that talk to it: the harness of the
// process tests of the REST service.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "SteppedClock.h"
#include "WebClient.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

extern const long WAIT_MS;
	///< Bound of every wait for the daemon and for a tool; a sanitised start takes a few seconds.

std::string readFile(const std::string& path);

using Result = CommandResult;

/// Runs a program (looked up on PATH) to its end and returns its output.
Result run(const std::vector<std::string>& args, const std::string& input = std::string());

/// This process in a network namespace of its own with its loopback up: its ports are free, and every address of
/// 127.0.0.0/8 is its own to send from. Once per process.
void enterOwnNetworkNamespace();

/// The text without the line ends at its end.
std::string withoutLastLineEnds(std::string text);

/// jq's output of the filter over a JSON document, strings raw (-r), objects compact, without the last line
/// end; "jq failed: " with the error and the document when jq refuses it.
std::string jq(const std::string& document, const std::string& filter);

/// xmllint's output of the XPath expression over an XML document, without the last line end; "xmllint
/// failed: " with the error and the document when xmllint refuses it.
std::string xpath(const std::string& document, const std::string& expression);

using Reply = HttpReply;

/// The catalogue row (bn_properties_in_object) of a BACnet property in an object type, from a database revised
/// like the daemon's (which a running daemon holds exclusively).
std::string catalogueProperty(int objectType, int property);

/// A daemon with its web server on two free ports: HTTP, and HTTPS with a self-signed certificate made by
/// openssl; the internal token issuer on with a user and a client; a web root with a few files.
class WebDaemon
{
public:
	explicit WebDaemon(bool withIssuer, const std::vector<std::string>& args = {}, const std::string& sql = "",
		const std::map<std::string, std::string>& environment = {});
		///< sql runs on the database after the settings above, before the daemon starts; environment is set
		///< for the daemon over that of its home (steppedClockEnvironment() for a wall clock stepped by the test).
	~WebDaemon();

	/// Ends the daemon in order; its database (locked exclusively while it runs) can be read then.
	void stop();

	/// stop(), then starts the daemon again on its home and waits for its web server.
	void restart();

	/// What sqlite3 prints for the statement on the daemon's database, without the last line ends; call stop()
	/// first.
	std::string sql(const std::string& statement);

	/// A curl request; args come before the URL. The URL is http or https on the daemon's ports; a request that
	/// carries a bearer token goes over https.
	Reply curl(bool secure, const std::string& path, std::vector<std::string> args = {}, const std::string& body = "");

	std::string url(bool secure, const std::string& path) const;

	/// A token from the daemon's token endpoint (password grant over HTTPS).
	std::string token();

	/// A token in the daemon's format over the claims, signed by openssl with the key file.
	static std::string signedToken(const std::string& claims, const std::string& keyFile);

	/// The token endpoint admits one request per two tenths of a second.
	static void waitForTokenSlot();

	static void write(const std::string& path, const std::string& text);

	DaemonHome home;
	int httpPort;
	int httpsPort;
	std::string webRoot;
	std::string scripts;
	std::string key;
	std::string certificate;
	std::unique_ptr<ChildProcess> daemon;
};

struct Case
{
	const char* name;
	bool secure;
	std::vector<std::string> args; ///< curl arguments before the URL; "$TOKEN" becomes the bearer header.
	const char* path;
	int status;
	const char* body; ///< Contained in the body; empty for no check.
	const char* header; ///< Contained in the headers; empty for no check.
	const char* requestBody;
};

void runCases(WebDaemon& web, const std::vector<Case>& cases, const std::string& token = std::string());

/// A write request with the status it must get and a text its reply must hold.
struct WriteCase
{
	const char* name;
	const char* method;
	std::string path;
	std::string body;
	int status;
	const char* reply; ///< Contained in the reply's body; empty for no check.
};

/// Sends each request over HTTP and checks its reply.
void runWriteCases(WebDaemon& web, const std::vector<WriteCase>& cases);

/// A GET below an area and what its reply must hold: the status, and a value taken out of the body by jq, by
/// xmllint's XPath or the body itself, which must equal sqlite3's answer to a query over the daemon's database once
/// it has stopped, or the text given after "=".
struct ReadCase
{
	const char* path;     ///< Below the area, with the query.
	int status;
	const char* tool;     ///< "jq", "xpath" or "body" (the body itself); "" checks the status only.
	const char* extract;
	const char* expected; ///< A query for sqlite3, or after "=" the text itself.
};

/// Sends every case below every area over HTTP, stops the daemon and checks each reply against its database.
void runReadCases(WebDaemon& web, const std::vector<std::string>& areas, const std::vector<ReadCase>& cases);

/// The key of the object-property row of the property of an object of the daemon's own device (type and instance),
/// from the stopped daemon's database; empty when it has none.
std::string propertyRowKey(WebDaemon& web, int type, unsigned int instance, int property);

/// SQL that puts the demo's rows (db/demo.sql) in place of the harness's controller, device and watchdog.
std::string demoInPlace();

/// demoInPlace() with a stored object 9000 (an Analog Output of the demo device) whose Description is row 9500 of
/// the object properties, "kept".
std::string demoWithObject();

/// The key pairs of a POST reply ({"keys":[{"old":...,"new":...}]}): the body's key to the database's key.
std::map<int, int> replyKeys(const std::string& body);

} // namespace Test
} // namespace ZT
