// The daemon Tovak serving its web front door on loopback: static files and the traversal rules, CORS
// pre-flight, .well-known/ashrae, the dispatch of the method frame, token issue and checks (with tokens
// made by openssl, not by the daemon), the TLS floor seen by openssl s_client, and safe mode.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

using ZT::Test::Case;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::jq;
using ZT::Test::readFile;
using ZT::Test::run;
using ZT::Test::runCases;

TEST(WebProcess, StaticFilesAreServedOnlyFromInsideTheWebRoot)
{
	WebDaemon web(true);
	const std::vector<Case> cases = {
		{"a page", false, {}, "/index.html", 200, "<body>demo</body>", "Content-Type: text/html", nullptr},
		{"the extension compared case-sensitively", false, {}, "/app/main.JS", 200, "var x", "Content-Type: */*", nullptr},
		{"only the last extension counts", true, {}, "/logo.png.html", 200, "logo", "Content-Type: text/html", nullptr},
		{"a doubled slash is removed", false, {"--path-as-is"}, "/css//site.css", 200, "body", "", nullptr},
		{"a missing file", false, {}, "/missing.css", 404, "", "404 Not Found", nullptr},
		{"the root", false, {}, "/", 404, "", "", nullptr},
		{"a directory", false, {}, "/dir", 404, "", "", nullptr},
		{"a directory with a slash", false, {}, "/dir/", 404, "", "", nullptr},
		{"dots that climb out", false, {"--path-as-is"}, "/../secret.txt", 404, "", "", nullptr},
		{"dots left after cleaning", false, {"--path-as-is"}, "/....//secret.txt", 404, "", "", nullptr},
		{"dots left after cleaning, deeper", false, {"--path-as-is"}, "/....//....//etc/passwd", 404, "", "", nullptr},
		{"encoded dots and slashes", false, {"--path-as-is"}, "/%2e%2e%2fsecret.txt", 404, "", "", nullptr},
		{"encoded dots and slashes, mixed", false, {"--path-as-is"}, "/app/%2E%2E/%2e%2e%2F..%2Fsecret.txt", 404, "", "", nullptr},
		{"a symbolic link out of the web root", false, {}, "/link.txt", 404, "", "", nullptr},
		{"a symbolic link to a file of the web root", false, {}, "/alias.html", 200, "<body>demo</body>", "", nullptr},
		{"the time of the file", false, {}, "/index.html", 200, "", "Last-Modified: ", nullptr},
		{"HEAD gets the headers alone", false, {"-I"}, "/index.html", 200, "", "Content-Length: 31", nullptr},
		{"the API name in upper case is a file name", false, {}, "/BACNETWS", 404, "", "", nullptr},
	};
	::symlink((web.webRoot + "/index.html").c_str(), (web.webRoot + "/alias.html").c_str());
	runCases(web, cases);
	EXPECT_EQ(web.curl(false, "/index.html").status, 200) << "still serving";
}

TEST(WebProcess, AWebRootReplacedWhileRunningIsServedFromItsNewPlace)
{
	// The daemon keeps the real web root between requests: a root that now leads elsewhere (a new
	// release of the pages linked in place of the old one) must be served from there.
	WebDaemon web(false);
	EXPECT_EQ(web.curl(false, "/index.html").body, "<html><body>demo</body></html>\n");
	const std::string next = web.home.home() + "/www-next";
	ASSERT_EQ(::mkdir(next.c_str(), 0755), 0);
	WebDaemon::write(next + "/index.html", "<html><body>next</body></html>\n");
	ASSERT_EQ(::rename(web.webRoot.c_str(), (web.home.home() + "/www-old").c_str()), 0);
	ASSERT_EQ(::symlink(next.c_str(), web.webRoot.c_str()), 0);
	const Reply moved = web.curl(false, "/index.html");
	EXPECT_EQ(moved.status, 200) << moved.headers;
	EXPECT_EQ(moved.body, "<html><body>next</body></html>\n");
	EXPECT_EQ(web.curl(false, "/csssite.css").status, 404) << "a file of the old root only";
}

TEST(WebProcess, AServedFileThatChangesIsServedAsItIsNow)
{
	// Files are kept in memory between requests: each change of a kept file, in place or by a
	// replacement, must reach the next request, and a replacement by a link out of the web root
	// must be refused as on the first look-up.
	WebDaemon web(false);
	const std::string page = web.webRoot + "/index.html";
	const std::string next = web.webRoot + "/index.next";
	struct Step
	{
		const char* name;
		std::function<void()> change;
		int status;
		const char* body;
	};
	const std::vector<Step> steps = {
		{"as it was", [] {}, 200, "<html><body>demo</body></html>\n"},
		{"rewritten in place, same size", [&] { WebDaemon::write(page, "<html><body>DEMO</body></html>\n"); }, 200,
			"<html><body>DEMO</body></html>\n"},
		{"rewritten in place, longer", [&] { WebDaemon::write(page, "<html><body>longer</body></html>\n"); }, 200,
			"<html><body>longer</body></html>\n"},
		{"replaced by a new file", [&] {
			WebDaemon::write(next, "new\n");
			ASSERT_EQ(::rename(next.c_str(), page.c_str()), 0);
		}, 200, "new\n"},
		{"replaced by a link out of the web root", [&] {
			ASSERT_EQ(::symlink((web.home.home() + "/secret.txt").c_str(), next.c_str()), 0);
			ASSERT_EQ(::rename(next.c_str(), page.c_str()), 0);
		}, 404, ""},
		{"removed", [&] { ASSERT_EQ(::unlink(page.c_str()), 0); }, 404, ""},
		{"back again", [&] { WebDaemon::write(page, "back\n"); }, 200, "back\n"},
	};
	for (std::size_t index = 0; index < steps.size(); ++index)
	{
		const Step& step = steps[index];
		SCOPED_TRACE(step.name);
		step.change();
		// Each version of the file gets a time of its own, which its replies must carry.
		const std::time_t modified = 1600000000 + static_cast<std::time_t>(index) * 86400;
		if (step.status == 200)
		{
			const struct timeval times[2] = {{modified, 0}, {modified, 0}};
			ASSERT_EQ(::utimes(page.c_str(), times), 0);
		}
		const std::string lastModified = "Last-Modified: "
			+ Poco::DateTimeFormatter::format(Poco::Timestamp::fromEpochTime(modified), Poco::DateTimeFormat::HTTP_FORMAT);
		// Twice: the first request may look the file up anew, the second is served as kept.
		for (int i = 0; i < 2; ++i)
		{
			const Reply reply = web.curl(false, "/index.html");
			EXPECT_EQ(reply.status, step.status) << reply.headers;
			if (step.status == 200)
			{
				EXPECT_EQ(reply.body, step.body);
				EXPECT_NE(reply.headers.find(lastModified), std::string::npos) << reply.headers;
			}
			else
			{
				EXPECT_EQ(reply.body.find("outside"), std::string::npos) << reply.body;
			}
		}
	}
}

TEST(WebProcess, TheFrameRoutesEveryAreaToItsReaderOrItsError)
{
	WebDaemon web(true);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	const std::vector<std::string> t = {"-H", "$TOKEN"};
	const auto with = [&](std::vector<std::string> more)
	{
		more.insert(more.begin(), t.begin(), t.end());
		return more;
	};
	const std::vector<Case> cases = {
		{"well-known link", false, {}, "/.well-known/ashrae", 200, "Link: </bacnetws>; rel=", "Connection: Close", nullptr},
		{"well-known with a suffix is a file", false, {}, "/.well-known/ashrae/x", 404, "", "", nullptr},
		{"CORS pre-flight needs credentials while an issuer is on", false, {"-X", "OPTIONS"}, "/bacnetws/.bacnet", 401,
			"? 2 Not authorized. Authorization required", "", nullptr},
		{"CORS pre-flight", false, with({"-X", "OPTIONS"}), "/bacnetws/.bacnet", 200, "",
			"Access-Control-Allow-Methods: GET, PUT, POST, DELETE, OPTIONS", nullptr},
		{"root without credentials", false, {}, "/bacnetws?alt=json", 200, "\"model-name\":\"TOVAK\"", "Content-Type: application/json", nullptr},
		{"root in plain", false, {}, "/bacnetws?alt=plain", 403, "? 27 ", "", nullptr},
		{"root as media", false, {}, "/bacnetws?alt=media", 403, "? 27 ", "", nullptr},
		{"an unknown representation", false, {}, "/bacnetws?alt=csv", 403, "? 6 Parameter out of range. Unsupported 'alt'", "", nullptr},
		{"encoded path", false, {}, "/%62acnetws/.info", 200, "name=\"vendor-name\"", "", nullptr},
		{".info in plain", false, {}, "/bacnetws/.info?alt=plain", 403, "? 27 ", "", nullptr},
		{"one .info property in plain", false, {}, "/bacnetws/.info/model-name?alt=plain", 200, "TOVAK", "", nullptr},
		{".auth nodes refuse plain", false, {}, "/bacnetws/.auth/int/x?alt=plain", 403, "? 27 ", "", nullptr},
		{".auth ca-certs, an empty list", false, {}, "/bacnetws/.auth/ca-certs?alt=json", 200, "{", "", nullptr},
		{".bacnet without credentials", false, {}, "/bacnetws/.bacnet", 401, "Authorization required", "", nullptr},
		{".bacnet with a token", false, t, "/bacnetws/.bacnet", 200, "<Collection name=\".local\"", "Access-Control-Allow-Origin: *", nullptr},
		{"a remote scope", false, t, "/bacnetws/.bacnet/.remote", 404, "? 9 ", "", nullptr},
		{"a type without instance", false, t, "/bacnetws/.bacnet/.local/.this/analog-input", 404, "? 9 ", "", nullptr},
		{"an object in plain", false, t, "/bacnetws/.bacnet/.local/.this/analog-input,1?alt=plain", 403, "? 27 ", "", nullptr},
		{"the short device path, read without a BACnet server", false, t, "/bacnetws/.bltd/object-name", 404, "? 9 ", "", nullptr},
		{"a token in the wrong scheme", false, {"-H", "Authorization: Token abc"}, "/bacnetws/.bacnet", 401,
			"OAuth token is expired, malformed, or invalid", "", nullptr},
		{".multi", false, t, "/bacnetws/.multi", 404, "? 9 ", "", nullptr},
		{".defs too deep", false, t, "/bacnetws/.defs/a/b/c", 404, "? 9 ", "", nullptr},
		{"subscriptions in plain", false, t, "/bacnetws/.subs?alt=plain", 403, "? 27 ", "", nullptr},
		{"a doubled slash in the API", false, t, "/bacnetws//peripherals/", 200, "<Collection name=\"datatypes\">", "", nullptr},
		{"a collection in plain", false, t, "/bacnetws/peripherals/devices?alt=plain", 403, "? 27 ", "", nullptr},
		{"one property in plain", false, t, "/bacnetws/peripherals/datatypes/3/object-name?alt=plain", 200, "Integer", "", nullptr},
		{"an unknown collection", false, t, "/bacnetws/peripherals/unknown", 404, "? 9 ", "", nullptr},
		{"networking status in plain", false, t, "/bacnetws/networking/status?alt=plain", 403, "? 27 ", "", nullptr},
		{"the LoRaWAN decoders only in plain", false, t, "/bacnetws/tovak-system/service-lorawan-decoders?alt=json", 404, "? 9 ", "", nullptr},
		{"the list of reports in plain", false, t, "/bacnetws/reports/reports?alt=plain", 403, "? 27 ", "", nullptr},
		{"an unknown area", false, t, "/bacnetws/nothing", 404, "? 9 ", "", nullptr},
		{"an error after compression is set up is plain", false, with({"--compressed"}), "/bacnetws/nothing?compress=gzip", 404,
			"? 9 ", "", nullptr},
		{"PUT of the root", false, with({"-X", "PUT"}), "/bacnetws", 400, "? 8 Bad path syntax", "", "x"},
		{"POST of the root", false, with({"-X", "POST"}), "/bacnetws", 400, "? 8 ", "", "x"},
		{"DELETE of the root", false, with({"-X", "DELETE"}), "/bacnetws", 403, "? 32 ", "", nullptr},
		{"PUT as media", false, with({"-X", "PUT"}), "/bacnetws/apps?alt=media", 400,
			"? 28 Method not allowed for this data. Unknown representation format", "", "x"},
		{"POST in plain", false, with({"-X", "POST"}), "/bacnetws/apps?alt=plain", 400, "? 28 ", "", "x"},
		{"DELETE in json", false, with({"-X", "DELETE"}), "/bacnetws/apps/apps/1?alt=json", 400, "? 28 Method not allowed for this data", "", nullptr},
		{"a short BACnet write", false, with({"-X", "PUT"}), "/bacnetws/.bacnet/.local/5", 400, "? 8 ", "", "x"},
		{"a BACnet property write of a body that is no XML", false, with({"-X", "PUT"}), "/bacnetws/.bltd/present-value", 403,
			"? 12 Bad value format. Can not parse this XML", "", "x"},
		{"a write that announces no body is read as empty at once", false, with({"-X", "PUT", "--max-time", "5"}),
			"/bacnetws/.bltd/present-value", 403, "? 12 Bad value format. Can not parse this XML", "", nullptr},
		{"a POST on a BACnet property gets an answer", false, with({"-X", "POST"}), "/bacnetws/.bacnet/.local/.this/av,1/pv", 501,
			"POST of a BACnet property", "", "x"},
		{"a write area", false, with({"-X", "POST"}), "/bacnetws/mqtt/brokers", 501, "insertMQTT", "", "{}"},
		{"a write without credentials", false, {"-X", "PUT"}, "/bacnetws/apps/apps/1", 401, "Authorization required", "", "x"},
		{"HEAD is answered as GET, without the body", false, with({"-I"}), "/bacnetws", 200, "", "", nullptr},
		{"a lower-case method", false, with({"-X", "get"}), "/bacnetws", 400, "", "", nullptr},
		{"a WebSocket upgrade needs credentials first", false, {"-H", "Upgrade: websocket"}, "/bacnetws/cov-http-to-ws-proxy/7?alt=json",
			401, "Authorization required", "", nullptr},
		{"the COV proxy without alt=json", false, t, "/bacnetws/cov-http-to-ws-proxy/5", 400, "", "", nullptr},
		{"a WebSocket for a subscription the client does not own", false, with({"-H", "Upgrade: WebSocket"}),
			"/bacnetws/cov-http-to-ws-proxy/7?alt=json", 403, "", "", nullptr},
	};
	runCases(web, cases, token);

	const std::string big(1024 * 1024 + 1, 'x');
	const Reply tooLarge = web.curl(true, "/bacnetws/apps", {"-H", "Authorization: Bearer " + token, "-X", "PUT"}, big);
	EXPECT_EQ(tooLarge.status, 413) << tooLarge.body;
	const Reply chunked = web.curl(true, "/bacnetws/apps", {"-H", "Authorization: Bearer " + token, "-H",
		"Transfer-Encoding: chunked", "-X", "PUT"}, big);
	EXPECT_EQ(chunked.status, 413) << chunked.body;
	EXPECT_EQ(web.curl(false, "/index.html").status, 200) << "still serving";
}

TEST(WebProcess, TheTokenEndpointIssuesOnlyOverHTTPSAndForGoodCredentials)
{
	WebDaemon web(true);
	const std::string endpoint = "/bacnetws/.auth/int/token";
	struct TokenCase
	{
		const char* name;
		bool secure;
		std::vector<std::string> args;
		const char* body;
		int status;
		const char* reply;
	};
	const TokenCase cases[] = {
		{"over plain HTTP", false, {}, "grant_type=password&username=admin&password=s3cret", 401,
			"? 34 Invalid Authorization Information. OAuth request is not secured with TLS!"},
		{"no grant type", true, {}, "username=admin&password=s3cret", 403, "? 12 Bad value format. Can not parse this JSON"},
		{"an unsupported grant", true, {}, "grant_type=refresh_token", 403, "Specified 'grant_type' not supported"},
		{"no password", true, {}, "grant_type=password&username=admin", 403, "Can not parse this JSON"},
		{"a wrong password", true, {}, "grant_type=password&username=admin&password=wrong", 401, "Incorrect username and/or password"},
		{"a percent-encoded password is decoded before it is compared", true, {},
			"grant_type=password&username=admin&password=s3%63ret", 200, "{\"access_token\":\""},
		{"a client without basic credentials", true, {}, "grant_type=client_credentials", 403, "'Authorization' header not provided"},
		{"a secret is all after the first colon", true, {"-H", "Authorization: Basic cm9ib3Q6cm9ib3Qtc2VjcmV0OmV4dHJh"},
			"grant_type=client_credentials", 401, "Incorrect client id and/or secret"},
		{"a client with a wrong secret", true, {"-u", "robot:wrong"}, "grant_type=client_credentials", 401,
			"Incorrect client id and/or secret"},
		{"a client", true, {"-u", "robot:robot-secret"}, "grant_type=client_credentials", 200, "\"token_type\":\"Bearer\",\"expires_in\": 600}"},
		{"a user", true, {}, "grant_type=password&username=admin&password=s3cret", 200, "{\"access_token\":\""},
	};
	for (const TokenCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		WebDaemon::waitForTokenSlot();
		const Reply reply = web.curl(c.secure, endpoint, c.args, c.body);
		EXPECT_EQ(reply.status, c.status) << reply.body;
		EXPECT_NE(reply.body.find(c.reply), std::string::npos) << reply.body;
		if (c.status == 200)
		{
			EXPECT_NE(reply.headers.find("Cache-Control: no-store"), std::string::npos) << reply.headers;
			EXPECT_NE(reply.headers.find("Pragma: no-cache"), std::string::npos) << reply.headers;
		}
	}

	// Two requests sent at once: one is admitted, the other refused. On a loaded machine the two may
	// arrive more than two tenths of a second apart, so a few pairs are tried.
	bool refused = false;
	for (int attempt = 0; attempt < 10 && !refused; ++attempt)
	{
		WebDaemon::waitForTokenSlot();
		const std::string url = web.url(true, endpoint);
		const Result pair = run({"curl", "-s", "-k", "--max-time", "30", "-Z", "--parallel-immediate", "-o", "/dev/null",
			"-o", "/dev/null", "-w", "%{http_code}\n", "-d", "grant_type=password&username=admin&password=s3cret", url, url});
		refused = pair.out.find("200") != std::string::npos && pair.out.find("429") != std::string::npos;
	}
	EXPECT_TRUE(refused) << "a second request at once is refused";

	// The password was written in clear; the daemon keeps only its salted hash.
	web.stop();
	const std::string stored = web.home.query("SELECT pass FROM tk_auth_int");
	EXPECT_EQ(stored.compare(0, 14, "pbkdf2-sha256$"), 0) << stored;
	EXPECT_NE(web.home.query("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3050"), "0");
}

TEST(WebProcess, TokensMadeWithOpensslProveTheFormatAndTheSignatureCheck)
{
	WebDaemon web(true);
	ASSERT_FALSE(web.token().empty());
	const std::string keyFile = web.scripts + "ssl/auth_int_prv_key.pem";
	struct stat status;
	ASSERT_EQ(::stat(keyFile.c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0600u);
	const Result check = run({"openssl", "rsa", "-check", "-noout", "-text", "-in", keyFile});
	EXPECT_EQ(check.exitCode, 0) << check.err;
	EXPECT_NE(check.out.find("RSA key ok"), std::string::npos) << check.out;
	EXPECT_NE(check.out.find("publicExponent: 65537"), std::string::npos) << check.out;
	EXPECT_NE(readFile(keyFile).find("-----BEGIN RSA PRIVATE KEY-----"), std::string::npos);

	const std::string otherKey = web.home.home() + "/other-key.pem";
	ASSERT_EQ(run({"openssl", "genrsa", "-traditional", "-out", otherKey, "2048"}).exitCode, 0);

	const auto forge = [](const std::string& claims, const std::string& key) { return WebDaemon::signedToken(claims, key); };
	const long long now = static_cast<long long>(::time(nullptr));
	const auto claims = [](const std::string& aud, long long exp)
	{
		return "{\"ver\":\"1\",\"iss\":\"0\",\"aud\":\"" + aud + "\",\"exp\":" + std::to_string(exp)
			+ ",\"sub\":\"0 0\",\"scope\":\"config auth\",\"extra\":true}";
	};
	struct ForgedCase
	{
		const char* name;
		std::string token;
		int status;
		const char* reply;
	};
	const ForgedCase cases[] = {
		{"signed with the daemon's key", forge(claims("dev-7", now + 120), keyFile), 200, "<Collection name=\".local\""},
		{"for a group of the device", forge(claims("group-3", now + 120), keyFile), 200, "<Collection name=\".local\""},
		{"signed with another key", forge(claims("dev-7", now + 120), otherKey), 401, "Token signature validation failed (internal)"},
		{"expired", forge(claims("dev-7", now - 5), keyFile), 401, "Token has expired"},
		{"for another device", forge(claims("dev-8", now + 120), keyFile), 401, "does not match this device"},
	};
	for (const ForgedCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Reply bearer = web.curl(true, "/bacnetws/.bacnet", {"-H", "Authorization: Bearer " + c.token});
		EXPECT_EQ(bearer.status, c.status) << bearer.body;
		EXPECT_NE(bearer.body.find(c.reply), std::string::npos) << bearer.body;
		// The same token inside basic credentials, on the secure listener.
		const Reply basic = web.curl(true, "/bacnetws/.bacnet", {"-u", "Bearer:" + c.token});
		EXPECT_EQ(basic.status, c.status) << basic.body;
	}
}

TEST(WebProcess, AnAcceptedTokenIsRefusedFromTheRequestAfterAWriteOfWhatItsCheckRead)
{
	// The daemon does not check a token again that it has accepted: a write over REST of a setting that the check
	// reads counts from the next request on.
	WebDaemon web(true);
	const std::string issued = web.token();
	ASSERT_FALSE(issued.empty());
	const std::string keyFile = web.scripts + "ssl/auth_int_prv_key.pem";
	const long long now = static_cast<long long>(::time(nullptr));
	const std::string ofGroup = WebDaemon::signedToken("{\"ver\":\"1\",\"iss\":\"0\",\"aud\":\"group-3\",\"exp\":"
		+ std::to_string(now + 600) + ",\"sub\":\"0 1\",\"scope\":\"config\"}", keyFile);
	struct WriteCase
	{
		const char* name;
		std::string token;
		std::vector<std::string> write;
		const char* path;
		const char* body;
	};
	const WriteCase cases[] = {
		{"its group uuid removed", ofGroup, {"-X", "DELETE"}, "/bacnetws/.auth/group-uuids/group-3", ""},
		{"the device uuid changed", issued, {"-X", "PUT"}, "/bacnetws/.auth/dev-uuid?alt=plain", "dev-8"},
	};
	for (const WriteCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::vector<std::string> bearer = {"-H", "Authorization: Bearer " + c.token};
		for (int round = 0; round < 2; ++round)
			ASSERT_EQ(web.curl(false, "/bacnetws/.bacnet", bearer).status, 200);
		std::vector<std::string> write = c.write;
		write.insert(write.end(), {"-H", "Authorization: Bearer " + issued});
		const Reply written = web.curl(false, c.path, write, c.body);
		ASSERT_EQ(written.status, 204) << written.body;
		const Reply refused = web.curl(false, "/bacnetws/.bacnet", bearer);
		EXPECT_EQ(refused.status, 401) << refused.body;
		EXPECT_NE(refused.body.find("does not match this device"), std::string::npos) << refused.body;
	}
}

TEST(WebProcess, TheSecureListenerSpeaksTLS12AndUpWithStrongSuitesOnly)
{
	WebDaemon web(true);
	const std::string address = "127.0.0.1:" + std::to_string(web.httpsPort);
	struct TlsCase
	{
		const char* name;
		std::vector<std::string> args;
		bool connects;
	};
	// The client is opened up (security level 0) so that every refusal comes from the daemon.
	const TlsCase cases[] = {
		{"the default", {}, true},
		{"TLS 1.2", {"-tls1_2"}, true},
		{"TLS 1.3", {"-tls1_3"}, true},
		{"TLS 1.1", {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, false},
		{"TLS 1.0", {"-tls1", "-cipher", "DEFAULT:@SECLEVEL=0"}, false},
		{"anonymous suites", {"-tls1_2", "-cipher", "aNULL:@SECLEVEL=0"}, false},
		{"3DES", {"-tls1_2", "-cipher", "3DES:@SECLEVEL=0"}, false},
		{"RC4 and export", {"-tls1_2", "-cipher", "RC4:EXP:@SECLEVEL=0"}, false},
	};
	for (const TlsCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::string> argv = {"openssl", "s_client", "-connect", address, "-servername", "localhost"};
		argv.insert(argv.end(), c.args.begin(), c.args.end());
		const Result result = run(argv, "Q\n");
		const bool connected = result.out.find("-----BEGIN CERTIFICATE-----") != std::string::npos;
		EXPECT_EQ(connected, c.connects) << result.out << result.err;
		if (c.connects)
		{
			EXPECT_NE(result.out.find("CN = localhost"), std::string::npos) << result.out;
			EXPECT_EQ(result.out.find("Cipher is (NONE)"), std::string::npos) << result.out;
		}
	}
}

TEST(WebProcess, BasicCredentialsStayOffThePlainListenerAndWrongOnesHoldTheClientBack)
{
	WebDaemon web(true);
	const Reply plain = web.curl(false, "/bacnetws/.bacnet", {"-u", "admin:s3cret"});
	EXPECT_EQ(plain.status, 401) << plain.body;
	EXPECT_NE(plain.body.find("OAuth request is not secured with TLS!"), std::string::npos) << plain.body;
	EXPECT_EQ(web.curl(true, "/bacnetws/.bacnet", {"-u", "admin:s3cret"}).status, 200);
	EXPECT_EQ(web.curl(true, "/bacnetws/.bacnet", {"-u", ".:."}).status, 401);
	// With the failure just before, five from this address.
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(web.curl(true, "/bacnetws/.bacnet", {"-u", "admin:guess" + std::to_string(i)}).status, 401);
	const Reply held = web.curl(true, "/bacnetws/.bacnet", {"-u", "admin:s3cret"});
	EXPECT_EQ(held.status, 429) << "the right password is not even compared while the client is held back";
	EXPECT_NE(held.headers.find("Retry-After: "), std::string::npos) << held.headers;
	web.stop();
	EXPECT_NE(web.home.query("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3051"), "0");
}

TEST(WebProcess, ARefusalForWantOfCredentialsChallengesForABearerToken)
{
	WebDaemon web(true);
	const std::string token = web.token();
	const std::string realm = "WWW-Authenticate: Bearer realm=\"bacnetws\"\r\n";
	const std::string invalid = "WWW-Authenticate: Bearer realm=\"bacnetws\", error=\"invalid_token\"\r\n";
	struct Challenge
	{
		const char* name;
		std::vector<std::string> args;
		int status;
		std::string challenge; ///< The header line in full; empty: no challenge at all.
	};
	const std::vector<Challenge> cases = {
		{"no credentials", {}, 401, realm},
		{"a token that is none", {"-H", "Authorization: Bearer not-a-token"}, 401, invalid},
		{"a wrong password", {"-u", "admin:wrong"}, 401, realm},
		{"a valid token", {"-H", "Authorization: Bearer " + token}, 200, ""},
	};
	for (const Challenge& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Reply reply = web.curl(true, "/bacnetws/.bacnet?alt=json", c.args);
		EXPECT_EQ(reply.status, c.status) << reply.body;
		if (c.challenge.empty())
			EXPECT_EQ(Poco::toLower(reply.headers).find("www-authenticate"), std::string::npos) << reply.headers;
		else
			EXPECT_NE(reply.headers.find(c.challenge), std::string::npos) << reply.headers;
	}
}

TEST(WebProcess, SafeModeRefusesTheBACnetAreasAndServesTheConfiguration)
{
	WebDaemon web(false, {"--safeMode"});
	// What safe mode does not serve says so, whatever the method and however deep the path.
	const char* const safeMode = "? Service unavailable. The controller runs in safe mode (configuration only)";
	const std::vector<Case> cases = {
		{"GET .bacnet", false, {}, "/bacnetws/.bacnet", 503, safeMode, "", nullptr},
		{"GET .bacnet deep", false, {}, "/bacnetws/.bacnet/.local/.this/analog-value,1/present-value?alt=plain", 503,
			safeMode, "", nullptr},
		{"GET .blt", false, {}, "/bacnetws/.blt/analog-value,1", 503, safeMode, "", nullptr},
		{"GET .bltd", false, {}, "/bacnetws/.bltd/object-name", 503, safeMode, "", nullptr},
		{"GET .data", false, {}, "/bacnetws/.data", 503, safeMode, "", nullptr},
		{"GET .subs", false, {}, "/bacnetws/.subs", 503, safeMode, "", nullptr},
		{"GET .subscriptions", false, {}, "/bacnetws/.subscriptions?alt=json", 503, safeMode, "", nullptr},
		{"GET .multi", false, {}, "/bacnetws/.multi", 503, safeMode, "", nullptr},
		{"PUT .blt", false, {"-X", "PUT"}, "/bacnetws/.blt/x/y", 503, safeMode, "", "x"},
		{"POST .subs", false, {"-X", "POST", "-H", "Content-Type: application/json"}, "/bacnetws/.subs?alt=json", 503,
			safeMode, "", "{\"label\":\"a\",\"callback\":\"http://127.0.0.1:9/\",\"lifetime\":60,\"covs\":[]}"},
		{"DELETE .subs", false, {"-X", "DELETE"}, "/bacnetws/.subs/1", 503, safeMode, "", nullptr},
		{"GET .info", false, {}, "/bacnetws/.info", 200, "name=\"vendor-name\"", "", nullptr},
		{"PUT .auth from this machine without an issuer", false, {"-X", "PUT"}, "/bacnetws/.auth/int/user?alt=plain", 204, "", "", "x"},
		{"GET .definitions", false, {}, "/bacnetws/.definitions", 200, "<Collection", "", nullptr},
		{"an area outside the tree is still not found", false, {}, "/bacnetws/.nothing", 404, "? 9 Data not found", "",
			nullptr},
	};
	runCases(web, cases);

	// The root lists what safe mode serves, and only that.
	const Reply root = web.curl(false, "/bacnetws?alt=json");
	EXPECT_EQ(root.status, 200) << root.body;
	EXPECT_EQ(jq(root.body, "keys_unsorted"), "[\".info\",\".auth\",\".defs\",\"peripherals\",\"networking\",\"ntp\","
		"\"bacnet-configs\",\"tovak-system\",\"owfs\",\"apps\",\"reports\"]");
}

TEST(WebProcess, TheDemoPageGetsATokenAndReadsABACnetPathWithIt)
{
	WebDaemon web(true);
	const Result copied = run({"cp", ZT::Test::sourceDir() + "/scripts/demo-web/index.html", web.webRoot + "/index.html"});
	ASSERT_EQ(copied.exitCode, 0) << copied.err;
	// The page is filled in as a user does: a page of the same origin drives its form in a frame and shows
	// what it ends with.
	const auto dump = [&](const std::string& page)
	{
		const std::string profile = web.home.home() + "/chromium-profile";
		return run({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
			"--disable-background-networking", "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
			"--ignore-certificate-errors", "--virtual-time-budget=20000", "--dump-dom", web.url(true, page)});
	};
	struct Case
	{
		const char* name;
		std::string path;
		const char* shown;
	};
	const std::vector<Case> cases = {
		{"a path of the service", "/bacnetws/.bacnet?alt=json", "token ok; read answered HTTP 200"},
		{"the plain listener of the same host", "//127.0.0.1:" + std::to_string(web.httpPort) + "/bacnetws/.bacnet",
			"path refused"},
		{"another host", "https://elsewhere.example/bacnetws/.bacnet", "path refused"},
		{"a path outside the service", "/index.html", "path refused"},
	};
	for (std::size_t i = 0; i < cases.size(); ++i)
	{
		SCOPED_TRACE(cases[i].name);
		const std::string driver = "/drive" + std::to_string(i) + ".html";
		WebDaemon::write(web.webRoot + driver, "<!DOCTYPE html><html><body><pre id=\"out\">waiting</pre>"
			"<iframe id=\"page\" src=\"/index.html\"></iframe><script>"
			"const frame = document.getElementById('page');"
			"frame.addEventListener('load', () => {"
			"  const d = frame.contentDocument;"
			"  d.getElementById('user').value = 'admin';"
			"  d.getElementById('password').value = 's3cret';"
			"  d.getElementById('path').value = " + std::string("'") + cases[i].path + "';"
			"  d.getElementById('login').requestSubmit();"
			"  const poll = setInterval(() => {"
			"    const state = d.getElementById('state').textContent;"
			"    if (/^(token ok; read answered|path refused|token refused|failed)/.test(state)) {"
			"      document.getElementById('out').textContent = 'ended: ' + state + ' ' + d.getElementById('result').textContent;"
			"      clearInterval(poll);"
			"    }"
			"  }, 50);"
			"});</script></body></html>\n");
		const Result page = dump(driver);
		EXPECT_EQ(page.exitCode, 0) << page.err;
		EXPECT_NE(page.out.find("ended: " + std::string(cases[i].shown)), std::string::npos) << page.out << page.err;
		if (i == 0)
		{
			EXPECT_NE(page.out.find("{\".local\":{}}"), std::string::npos) << page.out;
		}
	}
	// Credentials in the page's address are not taken: nothing is asked for.
	const Result byAddress = dump("/index.html?user=admin&password=s3cret&path=%2Fbacnetws%2F.bacnet%3Falt%3Djson");
	EXPECT_NE(byAddress.out.find("<p id=\"state\">idle</p>"), std::string::npos) << byAddress.out;
}

TEST(WebProcess, WritesAndDeletesThatNameNoRowAnswerNotFound)
{
	WebDaemon web(false);
	const std::vector<std::string> del = {"-X", "DELETE"};
	const std::vector<std::string> put = {"-X", "PUT"};
	const std::vector<Case> cases = {
		{"a report key that is no number", false, del, "/bacnetws/reports/config-reports/abc", 404, "", "", ""},
		{"a report key that climbs", false, del, "/bacnetws/reports/config-reports/%2E%2E%2Fx", 404, "", "", ""},
		{"a report key with a fraction", false, del, "/bacnetws/reports/config-reports/1.5", 404, "", "", ""},
		{"a report key beyond int", false, del, "/bacnetws/reports/config-reports/9223372036854775808", 404, "", "", ""},
		{"a report that is not there", false, del, "/bacnetws/reports/config-reports/99999", 404, "", "", ""},
		{"vendor -1", false, del, "/bacnetws/peripherals/vendors/-1", 404, "", "", ""},
		{"vendor 0", false, del, "/bacnetws/peripherals/vendors/0", 404, "", "", ""},
		{"a vendor key that is no number", false, del, "/bacnetws/peripherals/vendors/abc", 404, "", "", ""},
		{"vendor 0 written", false, put, "/bacnetws/peripherals/vendors/0/object-name?alt=plain", 404, "", "", "x"},
		{"app instance -1", false, del, "/bacnetws/apps/instances/-1", 404, "", "", ""},
		{"app instance -1 written", false, put, "/bacnetws/apps/instances/-1/name?alt=plain", 404, "", "", "x"},
		{"an app instance key beyond int", false, put, "/bacnetws/apps/instances/9223372036854775808/name?alt=plain", 404,
			"", "", "x"},
		{"an app watchdog that is not there", false, put, "/bacnetws/apps/watchdogs/99999/active?alt=plain", 404, "", "", "1"},
	};
	runCases(web, cases);
}
