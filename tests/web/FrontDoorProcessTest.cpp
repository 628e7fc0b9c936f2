// The daemon's web front door on a hostile network: slow and idle connections from one address, many keep-alive
// connections, requests framed as other servers refuse them, the token endpoint under a stranger's load and a
// foreign page's requests, credentials over the plain listener, the TLS suites, the log under a flood, and the
// files that hold secrets. Every client here is a real one: curl, wrk, openssl s_client and python3 sockets.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/String.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::ChildProcess;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::enterOwnNetworkNamespace;
using ZT::Test::jq;
using ZT::Test::run;
using ZT::Test::withoutLastLineEnds;

namespace {

std::string frontDoorScript()
{
	return ZT::Test::sourceDir() + "/tests/web/support/front-door.py";
}

/// What the daemon sends back on one connection for the raw request.
std::string rawExchange(int port, const std::string& request, bool tls = false, const char* wait = "2")
{
	std::vector<std::string> args = {"python3", frontDoorScript(), "raw", std::to_string(port), "--wait", wait};
	if (tls)
		args.push_back("--tls");
	return run(args, request).out;
}

/// The lines of the text that hold any of the pieces, for a failure message that shows what matters of a long output.
std::string linesWith(const std::string& text, const std::vector<std::string>& pieces)
{
	std::istringstream lines(text);
	std::string line;
	std::string found;
	while (std::getline(lines, line))
		for (const std::string& piece : pieces)
			if (line.find(piece) != std::string::npos)
			{
				found += line + "\n";
				break;
			}
	return found;
}

int countOf(const std::string& text, const std::string& what)
{
	int count = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++count;
	return count;
}

/// The curl arguments followed by more.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
	args.insert(args.end(), more.begin(), more.end());
	return args;
}

/// Connections that front-door.py opens and keeps open, opened again once they end.
struct CrowdAttack
{
	const char* kind;   ///< front-door.py attack KIND
	bool secure;        ///< at the HTTPS port, else at the HTTP port
	const char* source; ///< the address they come from, or A.B.C.D+N for a range
	int count;          ///< the connections
};

struct CrowdCase
{
	const char* name;
	std::vector<CrowdAttack> attacks;
};

/// The attacks started for up to the seconds, once every one has opened its connections and they have had the time
/// to reach the daemon and take what they can.
std::vector<std::unique_ptr<ChildProcess>> startCrowd(const WebDaemon& web, const std::vector<CrowdAttack>& attacks, int seconds)
{
	std::vector<std::unique_ptr<ChildProcess>> strangers;
	for (const CrowdAttack& attack : attacks)
		strangers.emplace_back(new ChildProcess({"/usr/bin/python3", frontDoorScript(), "attack", attack.kind,
			std::to_string(attack.secure ? web.httpsPort : web.httpPort), attack.source, std::to_string(attack.count),
			std::to_string(seconds)}, {{"PATH", "/usr/bin:/bin"}}));
	for (const auto& stranger : strangers)
		EXPECT_TRUE(stranger->waitForOutput("opened", WAIT_MS)) << stranger->output();
	std::this_thread::sleep_for(std::chrono::seconds(3));
	return strangers;
}

mode_t modeOf(const std::string& path)
{
	struct stat status;
	return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 07777;
}

} // namespace

TEST(FrontDoorProcess, SlowAndSilentConnectionsFromOneAddressLeaveEveryOtherClientServed)
{
	WebDaemon web(false);
	// 120 connections to each port from 127.0.0.2: the plain ones send a head one octet every two seconds, the
	// secure ones never start their handshake. Before, they held every request thread for as long as they lasted.
	ChildProcess slow({"/usr/bin/python3", frontDoorScript(), "slow", std::to_string(web.httpPort), std::to_string(web.httpsPort),
		"127.0.0.2", "120", "40"}, {{"PATH", "/usr/bin:/bin"}});
	ASSERT_TRUE(slow.waitForOutput("opened 240", WAIT_MS)) << slow.output();
	std::this_thread::sleep_for(std::chrono::seconds(3));
	for (int round = 0; round < 3; ++round)
	{
		for (const bool secure : {false, true})
		{
			SCOPED_TRACE(std::string(secure ? "https" : "http") + " round " + std::to_string(round));
			const Reply reply = web.curl(secure, "/index.html", {"--max-time", "5"});
			EXPECT_EQ(reply.status, 200) << reply.headers;
		}
	}
	// The daemon ends them itself: the heads take too long, the silent ones stay idle too long.
	EXPECT_TRUE(slow.waitForOutput("closed 240", 40000)) << slow.output();
}

TEST(FrontDoorProcess, TwoHundredFiftySixKeepAliveConnectionsAreServedWithoutResets)
{
	WebDaemon web(false);
	const Result load = run({"wrk", "-t", "2", "-c", "256", "-d", "3s", web.url(false, "/index.html")});
	ASSERT_EQ(load.exitCode, 0) << load.err;
	EXPECT_EQ(load.out.find("Socket errors"), std::string::npos) << load.out;
	EXPECT_EQ(load.out.find("Non-2xx"), std::string::npos) << load.out;
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
}

TEST(FrontDoorProcess, RequestsAreFramedAsOtherServersFrameThem)
{
	WebDaemon web(true);
	struct Case
	{
		const char* name;
		bool secure;
		std::string request;
		std::vector<std::string> present;
		std::vector<std::string> absent;
	};
	const std::string host = "Host: 127.0.0.1\r\n";
	const auto withBody = [](const std::string& head, const std::string& body)
	{
		return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
	};
	const std::string smuggled = "GET /index.html HTTP/1.1\r\nX-Smuggled: 1\r\n\r\n";
	const std::vector<Case> cases = {
		{"an unread body of a refusal is not the next request", false,
			withBody("POST /bacnetws/.bacnet HTTP/1.1\r\n" + host, smuggled)
			+ "GET /bacnetws HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 401", "HTTP/1.1 200"}, {"<body>demo</body>"}},
		{"an unread body of a static file is not the next request", false,
			withBody("POST /index.html HTTP/1.1\r\n" + host, smuggled),
			{"HTTP/1.1 405", "Allow: GET, HEAD"}, {"<body>demo</body>"}},
		{"two lengths that disagree", false,
			"POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host + "Content-Length: 5\r\nContent-Length: 40\r\n\r\nhello",
			{"HTTP/1.1 400"}, {"HTTP/1.1 401", "HTTP/1.1 200"}},
		{"a length and chunks", false,
			"POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
			"0\r\n\r\n",
			{"HTTP/1.1 400"}, {}},
		{"an unknown transfer coding", false,
			"POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
			{"HTTP/1.1 501"}, {}},
		{"HTTP/1.0 with chunks: a framing that version does not have", false,
			"GET /index.html HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
			"GET /index.html?second HTTP/1.0\r\n\r\n", {"HTTP/1.1 400"}, {" 200 ", "<body>demo</body>"}},
		{"a version nobody speaks", false, "GET /index.html HTTP/9.9\r\n" + host + "\r\n", {" 505 "}, {"<body>"}},
		{"malformed percent-encoding", false, "GET /bacnetws/%zz HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 400", "Bad Request"}, {"500"}},
		{"malformed percent-encoding in the query", false,
			"GET /bacnetws/.bacnet/4242/analog-value,1/present-value?%zz HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 400", "Bad Request"}, {"500"}},
		{"malformed percent-encoding in the query, with a token, over TLS", true,
			"GET /bacnetws/.bacnet?alt=json&x=%G1 HTTP/1.1\r\n" + host + "Authorization: Bearer x.y.z\r\n"
			"Connection: close\r\n\r\n", {"HTTP/1.1 400", "Bad Request"}, {"500", "HTTP/1.1 401"}},
		{"a NUL in the path", false, "GET /index.html%00.png HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 400"}, {"<body>demo</body>"}},
		{"TRACE of a static file", false, "TRACE /index.html HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 405", "Allow: GET, HEAD"}, {"<body>demo</body>"}},
		{"an invented method on a static file", false, "BREW /index.html HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 405"}, {"<body>demo</body>"}},
		{"a directory", false, "GET /dir HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", {"HTTP/1.1 404"}, {}},
		{"no 100 Continue before a refusal of the length", false,
			"PUT /bacnetws/.auth/int/user?alt=plain HTTP/1.1\r\n" + host + "Authorization: Basic YWRtaW46czNjcmV0\r\n"
			"Content-Length: 5000000\r\nExpect: 100-continue\r\n\r\n",
			{"HTTP/1.1 401"}, {"100 Continue"}},
		{"HEAD of .info as GET of .info, without a token", true, "HEAD /bacnetws/.info HTTP/1.1\r\n" + host
			+ "Connection: close\r\n\r\n", {"HTTP/1.1 200", "Strict-Transport-Security: max-age="}, {"vendor-name"}},
		{"a static file names its type for good", false, "GET /index.html HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
			{"HTTP/1.1 200", "X-Content-Type-Options: nosniff"}, {"Strict-Transport-Security"}},
		{"a CORS pre-flight needs no credentials and tells methods and headers only", true,
			"OPTIONS /bacnetws/.bacnet HTTP/1.1\r\n" + host + "Origin: https://dashboard.example\r\n"
			"Access-Control-Request-Method: PUT\r\nAccess-Control-Request-Headers: authorization\r\nConnection: close\r\n\r\n",
			{"HTTP/1.1 200", "Access-Control-Allow-Methods: GET, PUT, POST, DELETE, OPTIONS", "Access-Control-Allow-Headers: "},
			{"<?xml"}},
		{"an OPTIONS that is no pre-flight still needs them", true,
			"OPTIONS /bacnetws/.bacnet HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", {"HTTP/1.1 401"}, {}},
		{"a blank before a header's colon hides no length", false,
			"POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host + "Content-Length : 5\r\n\r\nhello", {"HTTP/1.1 400"},
			{"HTTP/1.1 401", "HTTP/1.1 415"}},
		{"a NUL before a header's colon", false,
			"GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding" + std::string(1, '\0') + ": chunked\r\n\r\n",
			{"HTTP/1.1 400"}, {"<body>demo</body>"}},
		{"a header line without a colon", false,
			"GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding chunked\r\n\r\n", {"HTTP/1.1 400"}, {"<body>demo</body>"}},
		{"a folded header line", false,
			"GET /index.html HTTP/1.1\r\n" + host + "X-A: 1\r\n Content-Length: 40\r\n\r\n", {"HTTP/1.1 400"},
			{"<body>demo</body>"}},
		{"a length that is no number is answered", false,
			"POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host + "Content-Length: 5x\r\n\r\nhello", {"HTTP/1.1 400"}, {}},
		{"trailing junk after the version", false, "GET /index.html HTTP/1.1 GET /x HTTP/1.1\r\n" + host + "\r\n",
			{"HTTP/1.1 400"}, {"<body>demo</body>"}},
		{"over TLS too", true, "GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding chunked\r\n\r\n",
			{"HTTP/1.1 400"}, {"<body>demo</body>"}},
		{"100 Continue before a body that is taken", true,
			"PUT /bacnetws/.auth/int/config/token-duration?alt=plain&readback=false HTTP/1.1\r\n" + host
			+ "Authorization: Basic YWRtaW46czNjcmV0\r\nExpect: 100-continue\r\nContent-Length: 3\r\n"
			"Connection: close\r\n\r\n600", {"HTTP/1.1 100 Continue", "HTTP/1.1 204"}, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string reply = rawExchange(c.secure ? web.httpsPort : web.httpPort, c.request, c.secure);
		for (const std::string& text : c.present)
			EXPECT_NE(reply.find(text), std::string::npos) << text << " in\n" << reply;
		for (const std::string& text : c.absent)
			EXPECT_EQ(reply.find(text), std::string::npos) << text << " in\n" << reply;
	}
	EXPECT_EQ(web.curl(false, "/index.html").status, 200) << "still serving";
}

TEST(FrontDoorProcess, TheTokenEndpointTakesItsFormAloneAndLimitsEachAddressOnItsOwn)
{
	WebDaemon web(true);
	// A foreign page's text/plain POSTs (which need no pre-flight) neither count as failed logins nor get a
	// header that lets the page read the answer.
	for (int i = 0; i < 8; ++i)
	{
		WebDaemon::waitForTokenSlot();
		const Reply foreign = web.curl(true, "/bacnetws/.auth/int/token", {"-H", "Content-Type: text/plain",
			"-H", "Origin: https://elsewhere.example"}, "grant_type=password&username=admin&password=wrong");
		EXPECT_EQ(foreign.status, 415) << foreign.body;
		EXPECT_EQ(foreign.headers.find("Access-Control-Allow-Origin"), std::string::npos) << foreign.headers;
	}
	// A foreign page's form posts (which a browser sends without asking) are refused whatever they hold, and
	// count no failed login either: not even the right password gets a token for another site's page.
	const std::string self = "https://127.0.0.1:" + std::to_string(web.httpsPort);
	const std::vector<std::vector<std::string>> crossSite = {
		{"-H", "Origin: https://elsewhere.example"},
		{"-H", "Origin: null"},
		{"-H", "Origin: http://127.0.0.1:" + std::to_string(web.httpsPort)},
		{"-H", "Sec-Fetch-Site: cross-site"},
		{"-H", "Sec-Fetch-Site: same-site", "-H", "Origin: " + self},
	};
	for (int round = 0; round < 2; ++round)
	{
		for (const std::vector<std::string>& headers : crossSite)
		{
			SCOPED_TRACE(headers.back());
			WebDaemon::waitForTokenSlot();
			const Reply foreign = web.curl(true, "/bacnetws/.auth/int/token", headers,
				"grant_type=password&username=admin&password=" + std::string(round == 0 ? "wrong" : "s3cret"));
			EXPECT_EQ(foreign.status, 401) << foreign.body;
			EXPECT_EQ(foreign.body.find("access_token"), std::string::npos) << foreign.body;
			EXPECT_EQ(foreign.headers.find("Access-Control-Allow-Origin"), std::string::npos) << foreign.headers;
		}
	}
	// The daemon's own page, and a client that is no browser, still get theirs.
	for (const std::vector<std::string>& headers : std::vector<std::vector<std::string>>{
		{"-H", "Origin: " + self, "-H", "Sec-Fetch-Site: same-origin"}, {}})
	{
		WebDaemon::waitForTokenSlot();
		const Reply own = web.curl(true, "/bacnetws/.auth/int/token", headers, "grant_type=password&username=admin&password=s3cret");
		EXPECT_EQ(own.status, 200) << "the user is not locked out: " << own.body;
		EXPECT_EQ(own.headers.find("Access-Control-Allow-Origin"), std::string::npos) << own.headers;
	}

	// Two requests at once from one address: the second is told to come back, not that the server failed.
	const std::string form = "POST /bacnetws/.auth/int/token HTTP/1.1\r\nHost: 127.0.0.1\r\n"
		"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 50\r\n\r\n"
		"grant_type=password&username=admin&password=s3cret";
	WebDaemon::waitForTokenSlot();
	const std::string twice = rawExchange(web.httpsPort, form + form, true);
	EXPECT_EQ(twice.compare(0, 15, "HTTP/1.1 200 OK"), 0) << twice;
	EXPECT_NE(twice.find("HTTP/1.1 429"), std::string::npos) << twice;
	EXPECT_NE(twice.find("Retry-After: 1\r\n"), std::string::npos) << twice;
	EXPECT_EQ(twice.find("HTTP/1.1 500"), std::string::npos) << twice;

	// A stranger at 127.0.0.2 asking for tokens without pause leaves the slot of 127.0.0.1 alone.
	const std::string url = web.url(true, "/bacnetws/.auth/int/token");
	std::unique_ptr<ChildProcess> stranger(new ChildProcess({"/bin/sh", "-c",
		"while :; do curl -sk --interface 127.0.0.2 -o /dev/null -d 'grant_type=password&username=x&password=y' '"
			+ url + "'; done"}, {{"PATH", "/usr/bin:/bin"}}));
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	for (int i = 0; i < 3; ++i)
	{
		WebDaemon::waitForTokenSlot();
		const Reply reply = web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret");
		EXPECT_EQ(reply.status, 200) << reply.body;
	}
	stranger.reset();
}

TEST(FrontDoorProcess, CredentialsAreRefusedOverThePlainListenerWhileTheSecureOneRuns)
{
	WebDaemon web(true);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	const Reply plain = ZT::Test::curlRequest(web.url(false, "/bacnetws/.bacnet"), {"-H", "Authorization: Bearer " + token}, "",
		web.home.home());
	EXPECT_EQ(plain.status, 401) << plain.body;
	EXPECT_NE(plain.body.find("OAuth request is not secured with TLS!"), std::string::npos) << plain.body;
	EXPECT_NE(web.curl(true, "/bacnetws/.bacnet", {"-H", "Authorization: Bearer " + token}).status, 401);
}

TEST(FrontDoorProcess, TheSecureListenerTakesForwardSecretAEADSuitesOnly)
{
	WebDaemon web(false);
	const std::string address = "127.0.0.1:" + std::to_string(web.httpsPort);
	struct Case
	{
		const char* cipher;
		bool accepted;
	};
	const std::vector<Case> cases = {
		{"AES128-SHA", false}, {"AES256-SHA256", false}, {"AES128-GCM-SHA256", false}, {"ECDHE-RSA-AES128-SHA", false},
		{"ECDHE-RSA-AES256-SHA384", false}, {"ECDHE-RSA-AES128-GCM-SHA256", true}, {"ECDHE-RSA-CHACHA20-POLY1305", true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.cipher);
		const Result handshake = run({"openssl", "s_client", "-connect", address, "-tls1_2", "-cipher", c.cipher}, "");
		EXPECT_EQ(handshake.out.find("Cipher is " + std::string(c.cipher)) != std::string::npos, c.accepted)
			<< handshake.out << handshake.err;
	}
}

TEST(FrontDoorProcess, RefusedTokenSignaturesLeaveLaterTLSConnectionsOfTheirThreadsAlone)
{
	WebDaemon web(true);
	// Signed with a key of the test's own: each refusal leaves OpenSSL's errors on the thread that checked it.
	const std::string stranger = web.home.home() + "/stranger.pem";
	ASSERT_EQ(run({"openssl", "genrsa", "-out", stranger, "2048"}).exitCode, 0);
	const std::string forged = WebDaemon::signedToken("{\"ver\":1,\"iss\":\"0\",\"aud\":\"dev-7\",\"exp\":4102444800,"
		"\"sub\":\"0 1\",\"scope\":\"auth config\"}", stranger);
	// And one whose signature is too short to be one: a refusal of another kind inside OpenSSL.
	const std::string shortSigned = forged.substr(0, forged.rfind('.') + 1) + "YWJjZA==";
	for (int i = 0; i < 60; ++i)
	{
		for (const std::string& token : {forged, shortSigned})
		{
			const Reply refused = web.curl(true, "/bacnetws/.bacnet", {"-H", "Authorization: Bearer " + token});
			ASSERT_EQ(refused.status, 401) << refused.body;
		}
	}
	int failed = 0;
	for (int i = 0; i < 60; ++i)
		failed += web.curl(true, "/index.html").status == 200 ? 0 : 1;
	EXPECT_EQ(failed, 0);
}

TEST(FrontDoorProcess, TheSigningKeyAndTheDatabaseAreForTheDaemonAlone)
{
	// TOVAK_SCRIPTS without its "/" puts the key beside the scripts directory, under a name of its own: it is
	// still the signing key, and still for the daemon's user alone.
	char pattern[] = "/tmp/zt-scripts-XXXXXX";
	ASSERT_NE(::mkdtemp(pattern), nullptr);
	const std::string parent = pattern;
	WebDaemon web(true, {}, "", {{"TOVAK_SCRIPTS", parent + "/scripts"}});
	const std::string key = parent + "/scriptsssl/auth_int_prv_key.pem";
	EXPECT_NE(ZT::Test::readFile(key).find("PRIVATE KEY"), std::string::npos) << key;
	EXPECT_EQ(modeOf(key), 0600u);
	EXPECT_EQ(modeOf(web.home.database()), 0600u);
	run({"rm", "-rf", parent});
}

TEST(FrontDoorProcess, AFloodOfRequestsKeepsTheSecurityEntriesAndTheConsoleReadable)
{
	// The log writes at the lowest priority, and how soon it gets a core on a loaded machine is not what this
	// checks: the daemon's stop writes what is left, so each part ends with a stop and reads what it left.
	const auto stopped = [](WebDaemon& web)
	{
		web.daemon->signal(SIGTERM);
		EXPECT_EQ(web.daemon->waitForExit(ZT::Test::WAIT_MS), 0) << web.daemon->output();
		const std::string output = web.daemon->output();
		web.daemon.reset();
		return output;
	};
	WebDaemon web(true, {}, "UPDATE lg_log_system SET min_priority=7 WHERE id_lg_log_system=1");
	// A lock-out entry first: five wrong basic logins over HTTPS; then a path that would forge a console line and
	// clear the terminal.
	for (int i = 0; i < 5; ++i)
		web.curl(true, "/bacnetws/.bacnet", {"-u", "admin:wrong"});
	web.curl(false, "/bacnetws/x%0d%0aERROR%20forged%1b%5b2J%e2%80%aeexe.txt", {"--path-as-is"});
	// A web file that is not there, with a line of its own forged in its path.
	web.curl(false, "/missing%0aFrom:%20evil.css", {"--path-as-is"});
	const std::string before = stopped(web);
	// Its console line starts with the time stamp that every console line starts with; the client's line feed
	// is written out, and the client's address follows on a line of its own.
	const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}(?:[+-]\d\d:\d\d|Z))";
	EXPECT_TRUE(std::regex_search(before, std::regex("\n" + stamp + R"( NOTICE WS_FILE_NOT_FOUND\(3009\): Web file not found: )"
		R"(/missing\\nFrom: evil\.css\nFrom: 127\.0\.0\.1:\d+\n)"))) << linesWith(before, {"3009", "From: "});
	EXPECT_TRUE(std::regex_search(before, std::regex("\n" + stamp + R"( [A-Z ]+ WS_[A-Z_]+\(3005\): .*ERROR forged)")))
		<< linesWith(before, {"forged", "3005"});
	EXPECT_NE(before.find("ERROR forged"), std::string::npos) << linesWith(before, {"forged", "3005"});
	EXPECT_EQ(before.find('\x1b'), std::string::npos) << "no escape sequence reaches the terminal";
	EXPECT_EQ(before.find("\xe2\x80\xae"), std::string::npos) << "no reordering mark reaches it either";
	EXPECT_NE(before.find("\\u202eexe.txt"), std::string::npos) << linesWith(before, {"forged"});
	EXPECT_EQ(before.find("\nERROR forged"), std::string::npos);
	EXPECT_EQ(web.sql("SELECT value FROM lg_log_param p JOIN lg_log l ON l.id_lg_log=p.id_lg_log WHERE "
		"l.id_lg_log_def=3005 AND value LIKE '%forged%'"), "/bacnetws/x\\r\\nERROR forged\\x1b[2J\\u202eexe.txt");
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log_param WHERE instr(value, char(27)) OR instr(value, char(13))"), "0");

	// Then a flood of requests.
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", ZT::Test::WAIT_MS)) << web.daemon->output();
	const auto started = std::chrono::steady_clock::now();
	const Result flood = run({"wrk", "-t", "2", "-c", "16", "-d", "4s", web.url(false, "/missing.css")});
	ASSERT_EQ(flood.exitCode, 0) << flood.err;
	const std::regex count(R"re((\d+) requests in)re");
	std::smatch requests;
	ASSERT_TRUE(std::regex_search(flood.out, requests, count)) << flood.out;
	const std::string console = stopped(web);
	const long seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
	// Each of the many requests wrote its entries; the console shows at most 20 lines of a definition a second
	// and says how many it left out, the last of them when the log closes.
	ASSERT_GT(std::stoi(requests[1]), 40 * (seconds + 1)) << "too few requests to tell";
	EXPECT_LE(countOf(console, "WS_FILE_NOT_FOUND(3009)"), 20 * (seconds + 1)) << requests[1];
	EXPECT_NE(console.find("LOG_LINES_LEFT_OUT"), std::string::npos) << linesWith(console, {"LEFT_OUT", "(107)"});
	EXPECT_EQ(console.find('\x1b'), std::string::npos);
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3051"), "1") << "the lock-out stays";
}

TEST(FrontDoorProcess, TheDemoSetsItsVariablesAsABoardDoesAndItsKeyIsForTheDaemonAlone)
{
	ZT::Test::DaemonHome home;
	home.environment["ZT_DEMO_HTTP_PORT"] = std::to_string(ZT::Test::reservedPort());
	home.environment["ZT_DEMO_HTTPS_PORT"] = std::to_string(ZT::Test::reservedPort());
	home.environment["BACNET_IP_PORT"] = std::to_string(ZT::Test::reservedPort());
	home.prepareDemo();
	const std::string scripts = home.environment["TOVAK_SCRIPTS"];
	ASSERT_FALSE(scripts.empty());
	EXPECT_EQ(scripts.back(), '/') << scripts;
	std::unique_ptr<ChildProcess> daemon = home.start();
	ASSERT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();
	EXPECT_EQ(modeOf(scripts + "ssl/auth_int_prv_key.pem"), 0600u) << daemon->output();
	EXPECT_EQ(modeOf(home.database()), 0600u);
	daemon->signal(SIGTERM);
	EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0);
}

TEST(FrontDoorProcess, StrangersAtTwoAddressesLeaveAThirdServedOnBothPorts)
{
	struct Attack
	{
		const char* name;
		const char* kind;   ///< front-door.py attack KIND
		bool secure;        ///< at the HTTPS port, else at the HTTP port
		int count;          ///< connections from each of the two addresses
	};
	struct Case
	{
		const char* name;
		std::vector<Attack> attacks; ///< the first from 127.0.0.2, the second from 127.0.0.3
	};
	const std::vector<Case> cases = {
		{"heads sent one octet at a time and handshakes that stop after their first flight",
			{{"head", "head", false, 100}, {"handshake", "handshake", true, 100}}},
		{"connections that never send", {{"silent", "silent", false, 600}, {"silent", "silent", true, 600}}},
		{"bodies sent one octet every five seconds", {{"body", "body", false, 25}, {"body", "body", false, 25}}},
		{"2000 pipelined requests whose answers are read 1 KB every four seconds",
			{{"read", "read", false, 20}, {"read", "read", false, 20}}},
	};
	WebDaemon web(true);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::unique_ptr<ChildProcess>> strangers;
		const char* sources[] = {"127.0.0.2", "127.0.0.3"};
		for (std::size_t i = 0; i < c.attacks.size(); ++i)
		{
			const Attack& attack = c.attacks[i];
			strangers.emplace_back(new ChildProcess({"/usr/bin/python3", frontDoorScript(), "attack", attack.kind,
				std::to_string(attack.secure ? web.httpsPort : web.httpPort), sources[i], std::to_string(attack.count), "60"},
				{{"PATH", "/usr/bin:/bin"}}));
		}
		for (const auto& stranger : strangers)
			ASSERT_TRUE(stranger->waitForOutput("opened", WAIT_MS)) << stranger->output();
		// Long enough for every stranger's connection to reach the daemon and take what it can.
		std::this_thread::sleep_for(std::chrono::seconds(3));
		int answered = 0;
		int asked = 0;
		for (int round = 0; round < 5; ++round)
		{
			for (const bool secure : {false, true})
			{
				++asked;
				const Reply reply = web.curl(secure, "/index.html", {"--max-time", "5"});
				answered += reply.status == 200 ? 1 : 0;
			}
		}
		EXPECT_EQ(answered, asked);
		strangers.clear();
	}
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
}

TEST(FrontDoorProcess, CrowdsThatFillTheConnectionsLeaveAThirdAddressServedOnBothPorts)
{
	const std::vector<CrowdCase> cases = {
		// 1,024 connections, each a request every 8 s: none is ever unfinished for long.
		{"keep-alive connections that ask every eight seconds from two addresses",
			{{"keepalive", false, "127.0.0.2", 512}, {"keepalive", false, "127.0.0.3", 512}}},
		// 1,800 connections, each under its address's cap and opened again once ended: every one stays young.
		{"silent connections from four addresses, opened again the moment they end",
			{{"silent", false, "127.0.0.2", 450}, {"silent", false, "127.0.0.3", 450}, {"silent", true, "127.0.0.4", 450},
				{"silent", true, "127.0.0.5", 450}}},
		{"every slow attack at once from four addresses",
			{{"head", false, "127.0.0.2", 100}, {"silent", true, "127.0.0.3", 100}, {"handshake", true, "127.0.0.4", 100},
				{"body", false, "127.0.0.5", 25}, {"body", false, "127.0.0.2", 25}, {"read", false, "127.0.0.3", 20},
				{"read", false, "127.0.0.4", 20}}},
	};
	WebDaemon web(true);
	// A hundred probes, every other one on the HTTPS port: how many are answered within 3 s on each port, and
	// the probes' times, printed beside those of the quiet daemon as a figure (nothing passes or fails on them).
	const auto probe = [&web](const std::string& name)
	{
		std::array<int, 2> answered = {0, 0};
		std::vector<double> ms;
		for (int i = 0; i < 100; ++i)
		{
			const bool secure = i % 2 == 1;
			const auto started = std::chrono::steady_clock::now();
			answered[secure] += web.curl(secure, "/index.html", {"--max-time", "3"}).status == 200 ? 1 : 0;
			ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
		}
		std::sort(ms.begin(), ms.end());
		std::cout << "probes, " << name << ": http " << answered[0] << " of 50, https " << answered[1]
			<< " of 50 answered within 3 s; p50 " << ms[50] << " ms, p95 " << ms[95] << " ms, max " << ms.back()
			<< " ms" << std::endl;
		return answered;
	};
	probe("quiet");
	for (const CrowdCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::unique_ptr<ChildProcess>> strangers = startCrowd(web, c.attacks, 90);
		const std::array<int, 2> answered = probe(c.name);
		// A probe may meet a moment where every thread is busy with strangers; nearly all are answered.
		EXPECT_GE(answered[0] + answered[1], 95) << "http " << answered[0] << " of 50, https " << answered[1] << " of 50";
		EXPECT_GE(std::min(answered[0], answered[1]), 45) << "http " << answered[0] << ", https " << answered[1];
		strangers.clear();
	}
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
}

TEST(FrontDoorProcess, CrowdsFromManyAddressesLeaveAFourthServedOnBothPorts)
{
	enterOwnNetworkNamespace();
	const std::vector<CrowdCase> cases = {
		{"silent reopeners, half handshakes and silent connections from three addresses, each under its cap",
			{{"silent", false, "127.0.0.2", 500}, {"halfhello", true, "127.0.0.3", 500}, {"silent", true, "127.0.0.4", 300}}},
		// Every address holds one connection: none holds more than a newcomer's would after it.
		{"one connection from each of 1,100 addresses on each port, opened again the moment it ends",
			{{"silent", false, "127.3.0.1+1100", 1100}, {"silent", true, "127.4.0.1+1100", 1100}}},
	};
	WebDaemon web(false);
	for (const CrowdCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::unique_ptr<ChildProcess>> strangers = startCrowd(web, c.attacks, 60);
		// Twenty probes on each port from 127.0.0.1, which holds nothing; on a machine of two cores the crowd's own
		// processes share them with the daemon, so a probe is given 6 s.
		std::array<int, 2> answered = {0, 0};
		const int probes = 20;
		for (int i = 0; i < 2 * probes; ++i)
		{
			const bool secure = i % 2 == 1;
			answered[secure] += web.curl(secure, "/index.html", {"--max-time", "6"}).status == 200 ? 1 : 0;
		}
		std::cout << "probes, " << c.name << ": http " << answered[0] << " of " << probes << ", https " << answered[1]
			<< " of " << probes << std::endl;
		EXPECT_GE(answered[0] * 100, probes * 95) << "http " << answered[0] << " of " << probes;
		EXPECT_GE(answered[1] * 100, probes * 95) << "https " << answered[1] << " of " << probes;
		strangers.clear();
	}
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
}

TEST(FrontDoorProcess, HalfHandshakesAndSilentConnectionsFromTwoThousandTwoHundredAddressesLeaveANewcomerServed)
{
	enterOwnNetworkNamespace();
	WebDaemon web(false);
	// One connection from each of 1,100 addresses on each port, twice what the daemon holds, each opened again the
	// moment it ends: half a ClientHello on the HTTPS port, nothing at all on the HTTP port. Before, the half
	// handshakes held every request thread, nobody accepted and both listen queues overflowed.
	std::vector<std::unique_ptr<ChildProcess>> strangers = startCrowd(web,
		{{"halfhello", true, "127.3.0.1+1100", 1100}, {"silent", false, "127.4.0.1+1100", 1100}}, 75);
	// Newcomers from 127.0.0.1, which holds nothing, for 45 s; on a machine of two cores the crowd's own processes
	// share them with the daemon, so a probe is given 5 s.
	std::array<int, 2> answered = {0, 0};
	std::array<int, 2> asked = {0, 0};
	std::vector<double> ms;
	std::string failures;
	const auto started = std::chrono::steady_clock::now();
	while (std::chrono::steady_clock::now() - started < std::chrono::seconds(45))
	{
		for (const bool secure : {false, true})
		{
			const auto asking = std::chrono::steady_clock::now();
			++asked[secure];
			const Reply reply = web.curl(secure, "/index.html", {"--max-time", "5"});
			answered[secure] += reply.status == 200 ? 1 : 0;
			if (reply.status != 200)
				failures += std::string(secure ? "https: " : "http: ") + (reply.status != 0 ? std::to_string(reply.status) : reply.error) + "\n";
			ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asking).count());
		}
	}
	std::sort(ms.begin(), ms.end());
	std::cout << "newcomers served: http " << answered[0] << " of " << asked[0] << ", https " << answered[1] << " of "
		<< asked[1] << "; p50 " << ms[ms.size() / 2] << " ms, max " << ms.back() << " ms" << std::endl << failures;
	EXPECT_GE(answered[0] * 100, asked[0] * 95) << "http " << answered[0] << " of " << asked[0];
	EXPECT_GE(answered[1] * 100, asked[1] * 95) << "https " << answered[1] << " of " << asked[1];
	strangers.clear();
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
	web.stop();
	// The connections closed to make room are counted in the log, a few entries for the many closed.
	const int entries = std::stoi(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3063"));
	EXPECT_GE(entries, 1);
	EXPECT_LE(entries, 5);
	const std::string counted = web.sql("SELECT MAX(CAST(p.value AS INTEGER)) FROM lg_log_param p JOIN lg_log l "
		"ON l.id_lg_log=p.id_lg_log WHERE l.id_lg_log_def=3063 AND p.param_nr=0");
	EXPECT_GT(std::stoi(counted.empty() ? "0" : counted), 100) << counted;
}

TEST(FrontDoorProcess, ConnectionsPastTheShareOfTheirAddressAreRefusedAndCountedInTheLog)
{
	enterOwnNetworkNamespace();
	WebDaemon web(false);
	// 600 silent connections from one address, which may hold 512, each opened again the moment it ends.
	std::vector<std::unique_ptr<ChildProcess>> strangers = startCrowd(web, {{"silent", false, "127.0.0.2", 600}}, 20);
	EXPECT_EQ(web.curl(false, "/index.html", {"--max-time", "5"}).status, 200);
	strangers.clear();
	web.stop();
	// The first refusals at once, the many after them in an entry with their number, written at the stop.
	const std::string entries = web.sql("SELECT group_concat(p0.value || ' ' || p1.value, '|') FROM lg_log l "
		"JOIN lg_log_param p0 ON p0.id_lg_log=l.id_lg_log AND p0.param_nr=0 "
		"JOIN lg_log_param p1 ON p1.id_lg_log=l.id_lg_log AND p1.param_nr=1 WHERE l.id_lg_log_def=3064");
	std::cout << "refusals logged: " << entries << std::endl;
	EXPECT_TRUE(std::regex_match(entries, std::regex(R"(\d+ its address holds its 512\|\d{3,} its address holds its 512)")))
		<< entries;
}

TEST(FrontDoorProcess, TLSConnectionsWhoseFirstRequestComesSecondsAfterTheirHandshakeAreAllAnswered)
{
	enterOwnNetworkNamespace();
	struct Case
	{
		int connections;
		int tricklers; ///< strangers trickling request heads meanwhile, one an address
	};
	// Before, a connection's wait counted from its accept and its thread waited out the silence after the handshake:
	// past the twentieth such thread the oldest were closed unanswered, and with strangers trickling every one was.
	const std::vector<Case> cases = {{25, 0}, {40, 0}, {25, 30}};
	WebDaemon web(false);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.connections) + " connections, " + std::to_string(c.tricklers) + " tricklers");
		std::vector<std::unique_ptr<ChildProcess>> strangers;
		if (c.tricklers > 0)
			strangers = startCrowd(web, {{"head", false, "127.5.0.1+30", c.tricklers}}, 40);
		const Result late = run({"python3", frontDoorScript(), "late", std::to_string(web.httpsPort),
			std::to_string(c.connections), "3"});
		EXPECT_NE(late.out.find("handshaken " + std::to_string(c.connections)), std::string::npos) << late.out << late.err;
		EXPECT_NE(late.out.find("answered " + std::to_string(c.connections) + " of"), std::string::npos) << late.out << late.err;
		strangers.clear();
	}
	EXPECT_EQ(web.curl(true, "/index.html").status, 200);
}

TEST(FrontDoorProcess, ANewcomerIsServedWhileTwoThousandConnectionsAreBeingOpened)
{
	enterOwnNetworkNamespace();
	WebDaemon web(false);
	// 1,000 silent connections to the HTTP port and 1,000 half handshakes to the HTTPS port, opened as fast as the
	// clients can; a newcomer asks on each port while they are opened. Before, the listen queues overflowed and the
	// kernel dropped the newcomer's connection, which waited past 10 s.
	std::vector<std::unique_ptr<ChildProcess>> strangers;
	for (const CrowdAttack& attack : std::vector<CrowdAttack>{{"silent", false, "127.6.0.1+1000", 1000},
		{"halfhello", true, "127.7.0.1+1000", 1000}})
		strangers.emplace_back(new ChildProcess({"/usr/bin/python3", frontDoorScript(), "attack", attack.kind,
			std::to_string(attack.secure ? web.httpsPort : web.httpPort), attack.source, std::to_string(attack.count), "30"},
			{{"PATH", "/usr/bin:/bin"}}));
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	std::array<int, 2> answered = {0, 0};
	for (int round = 0; round < 3; ++round)
	{
		for (const bool secure : {false, true})
			answered[secure] += web.curl(secure, "/index.html", {"--max-time", "5"}).status == 200 ? 1 : 0;
	}
	for (const auto& stranger : strangers)
		EXPECT_TRUE(stranger->waitForOutput("opened", WAIT_MS)) << stranger->output();
	std::cout << "newcomers served while the crowd opened: http " << answered[0] << " of 3, https " << answered[1]
		<< " of 3" << std::endl;
	EXPECT_EQ(answered[0], 3);
	EXPECT_EQ(answered[1], 3);
	strangers.clear();
}

TEST(FrontDoorProcess, HttpSettingsThatCannotRunTheListenersAreRefusedWhenWritten)
{
	WebDaemon web(false);
	const auto stored = [&web] { return web.curl(false, "/bacnetws/tovak-system/http-setup?alt=json").body; };
	const std::string before = stored();
	ASSERT_NE(before.find("https-port"), std::string::npos) << before;
	const std::string other = std::to_string(ZT::Test::reservedPort());
	struct Case
	{
		std::string path;
		std::string body;
	};
	const std::vector<Case> refused = {
		{"/http-port?alt=plain", "0"}, {"/http-port?alt=plain", "65536"}, {"/http-port?alt=plain", "99999"},
		{"/https-port?alt=plain", "-1"}, {"/https-port?alt=plain", std::to_string(web.httpPort)},
		{"/use-http?alt=plain", "2"}, {"/use-https?alt=plain", "-1"},
		{"?alt=json", "{\"use-http\": 0, \"use-https\": 0}"},
		{"?alt=json", "{\"use-https\": 0}"},
		{"?alt=json", "{\"http-port\": " + other + ", \"https-port\": " + other + "}"},
		{"/ssl-private-key-file?alt=plain", web.home.home() + "/missing.pem"},
		{"/ssl-private-key-file?alt=plain", web.webRoot + "/index.html"},
		{"/ssl-certificate-file?alt=plain", web.key},
		{"/ssl-certificate-file?alt=plain", web.home.home()},
	};
	for (const Case& c : refused)
	{
		const Reply reply = web.curl(false, "/bacnetws/tovak-system/http-setup" + c.path, {"-X", "PUT"}, c.body);
		EXPECT_EQ(reply.status, 403) << c.path << " " << c.body << "\n" << reply.body;
	}
	EXPECT_EQ(stored(), before) << "nothing refused was stored";
	const std::vector<Case> taken = {
		{"/http-port?alt=plain", other}, {"/use-http?alt=plain", "0"}, {"/use-http?alt=plain", "1"},
	};
	for (const Case& c : taken)
	{
		const Reply reply = web.curl(false, "/bacnetws/tovak-system/http-setup" + c.path, {"-X", "PUT"}, c.body);
		EXPECT_LT(reply.status, 300) << c.path << " " << c.body << "\n" << reply.body;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT use_http, http_port, use_https FROM tk_http"), "1|" + other + "|1");
}

TEST(FrontDoorProcess, TheListenerThatAcceptedARequestSaysWhetherItCameOverTLS)
{
	// The stored HTTPS port is the plain listener's: the secure listener cannot bind it, and what arrives on the
	// plain listener is still plain.
	WebDaemon web(true, {}, "UPDATE tk_http SET https_port = http_port");
	const Reply token = web.curl(false, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret");
	EXPECT_EQ(token.status, 401) << token.body;
	EXPECT_NE(token.body.find("OAuth request is not secured with TLS!"), std::string::npos) << token.body;
	EXPECT_EQ(token.body.find("access_token"), std::string::npos) << token.body;
}

TEST(FrontDoorProcess, AFloodOfTokenRequestsWritesOneRefusalEntryPerClient)
{
	WebDaemon web(true);
	// A lock-out entry first, then a stranger asking for tokens without pause for two seconds.
	for (int i = 0; i < 5; ++i)
		web.curl(true, "/bacnetws/.bacnet", {"-u", "admin:wrong"});
	const Result flood = run({"wrk", "-t", "2", "-c", "8", "-d", "2s", "-s", ZT::Test::sourceDir() + "/tests/web/support/token-flood.lua",
		web.url(true, "/bacnetws/.auth/int/token")});
	ASSERT_EQ(flood.exitCode, 0) << flood.err;
	const std::regex count(R"re((\d+) requests in)re");
	std::smatch requests;
	ASSERT_TRUE(std::regex_search(flood.out, requests, count)) << flood.out;
	ASSERT_GT(std::stoi(requests[1]), 50) << "too few requests to tell";
	web.stop();
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3050"), "1") << requests[1] << " refused requests";
	EXPECT_EQ(web.sql("SELECT value FROM lg_log_param p JOIN lg_log l ON l.id_lg_log=p.id_lg_log WHERE "
		"l.id_lg_log_def=3050 AND value='127.0.0.1'"), "127.0.0.1");
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3051"), "1") << "the lock-out stays";
}

TEST(FrontDoorProcess, CredentialsFromPagesOfAnotherOriginAreRefusedUncheckedAndSpendNoFailedLogin)
{
	WebDaemon web(true);
	const std::string self = "https://127.0.0.1:" + std::to_string(web.httpsPort);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	struct Case
	{
		const char* name;
		std::vector<std::string> headers;
	};
	const std::vector<Case> foreign = {
		{"Sec-Fetch-Site says cross-site", {"-H", "Sec-Fetch-Site: cross-site"}},
		{"another origin", {"-H", "Origin: https://evil.example"}},
		{"an opaque origin", {"-H", "Origin: null"}},
		{"the plain scheme of the same host", {"-H", "Origin: http://127.0.0.1:" + std::to_string(web.httpsPort)}},
	};
	for (const Case& c : foreign)
	{
		SCOPED_TRACE(c.name);
		// More wrong passwords than lock an address out, the right one, and a valid token: none is even checked.
		for (int i = 0; i < 6; ++i)
		{
			const Reply guess = web.curl(true, "/bacnetws/.defs?alt=json", with(c.headers, {"-u", "admin:wrong" + std::to_string(i)}));
			EXPECT_EQ(guess.status, 401) << guess.body;
			EXPECT_NE(guess.body.find("Credentials from pages of another site are refused"), std::string::npos) << guess.body;
		}
		EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", with(c.headers, {"-u", "admin:s3cret"})).status, 401);
		EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", with(c.headers, {"-H", "Authorization: Bearer " + token})).status, 401);
	}
	// A text/plain POST needs no pre-flight: a foreign page's write with the credentials its browser holds.
	const Reply write = web.curl(true, "/bacnetws/.subs?alt=json", {"-H", "Content-Type: text/plain", "-H",
		"Origin: https://evil.example", "-u", "admin:s3cret"}, "{\"label\":\"x\",\"callback\":\"http://127.0.0.1:9/x\",\"lifetime\":60,\"covs\":[]}");
	EXPECT_EQ(write.status, 401) << write.body;
	EXPECT_EQ(write.headers.find("Location"), std::string::npos) << write.headers;
	// The pre-flight lets no page of another origin set credentials.
	const Reply preflight = web.curl(true, "/bacnetws/.defs", {"-X", "OPTIONS", "-H", "Origin: https://evil.example", "-H",
		"Access-Control-Request-Method: GET", "-H", "Access-Control-Request-Headers: authorization"});
	EXPECT_EQ(preflight.status, 200) << preflight.headers;
	EXPECT_EQ(Poco::toLower(preflight.headers).find("authorization"), std::string::npos) << preflight.headers;
	// The user is not locked out: the service's own page and a client that is no browser are served.
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-H", "Origin: " + self, "-H", "Sec-Fetch-Site: same-origin", "-u",
		"admin:s3cret"}).status, 200);
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-u", "admin:s3cret"}).status, 200);
	web.stop();
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def IN (3051, 3057)"), "0");
}

TEST(FrontDoorProcess, AForeignPageInABrowserCannotTryThePasswords)
{
	WebDaemon web(true);
	// The page comes from the plain listener, another origin than the secure one that it asks.
	const std::string target = web.url(true, "/bacnetws/.defs?alt=json");
	WebDaemon::write(web.webRoot + "/foreign.html", "<!DOCTYPE html><html><body><pre id=\"out\">waiting</pre><script>"
		"(async () => {"
		"  const seen = [];"
		"  for (let i = 0; i < 6; ++i) {"
		"    try {"
		"      const reply = await fetch('" + target + "', {headers: {Authorization: 'Basic ' + btoa('admin:wrong' + i)}});"
		"      seen.push(reply.status);"
		"    } catch (e) { seen.push('blocked'); }"
		"  }"
		"  document.getElementById('out').textContent = 'ended: ' + seen.join(' ');"
		"})();</script></body></html>\n");
	const Result page = run({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
		"--disable-background-networking", "--disable-component-update", "--disable-sync",
		"--user-data-dir=" + web.home.home() + "/chromium-profile", "--ignore-certificate-errors", "--virtual-time-budget=20000",
		"--dump-dom", web.url(false, "/foreign.html")});
	ASSERT_NE(page.out.find("ended: "), std::string::npos) << page.out << page.err;
	EXPECT_NE(page.out.find("ended: blocked blocked blocked blocked blocked blocked"), std::string::npos) << page.out;
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-u", "admin:s3cret"}).status, 200) << "the user is not locked out";
	web.stop();
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def IN (3051, 3057)"), "0");
}

TEST(FrontDoorProcess, GuessesSpreadOverAddressesHoldTheAccountBackOnlyWhereItNeverLoggedIn)
{
	WebDaemon web(true);
	const std::string login = "grant_type=password&username=admin&password=s3cret";
	// The user logs in from 127.0.0.10 before anything else.
	EXPECT_EQ(web.curl(true, "/bacnetws/.auth/int/token", {"--interface", "127.0.0.10"}, login).status, 200);
	// One wrong password for the account from each of five addresses: none reaches the limit of an address.
	for (int i = 2; i < 7; ++i)
	{
		const Reply guess = web.curl(true, "/bacnetws/.defs?alt=json", {"--interface", "127.0.0." + std::to_string(i), "-u",
			"admin:wrong" + std::to_string(i)});
		EXPECT_EQ(guess.status, 401) << guess.body;
	}
	// A name that is no account's is logged without the name: it may be a password typed in the wrong field.
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"--interface", "127.0.0.9", "-u", "hunter2:x"}).status, 401);
	// From an address it never logged in from, the account is held back, on both ways in, and told for how long.
	const Reply held = web.curl(true, "/bacnetws/.defs?alt=json", {"-u", "admin:s3cret"});
	EXPECT_EQ(held.status, 429) << held.body;
	EXPECT_NE(held.headers.find("Retry-After: "), std::string::npos) << held.headers;
	EXPECT_NE(held.body.find("Too many failed logins"), std::string::npos) << held.body;
	WebDaemon::waitForTokenSlot();
	const Reply token = web.curl(true, "/bacnetws/.auth/int/token", {}, login);
	EXPECT_EQ(token.status, 429) << token.body;
	EXPECT_EQ(token.body.find("access_token"), std::string::npos) << token.body;
	// Where the user logged in before, it is served at once, both ways.
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"--interface", "127.0.0.10", "-u", "admin:s3cret"}).status, 200);
	EXPECT_EQ(web.curl(true, "/bacnetws/.auth/int/token", {"--interface", "127.0.0.10"}, login).status, 200);
	web.stop();
	// The first failure of each account at once, the later ones within the minute counted for the next entry.
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3057"), "2");
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log_param p JOIN lg_log l ON l.id_lg_log=p.id_lg_log WHERE "
		"l.id_lg_log_def=3057 AND value IN ('user admin', 'user (unknown)')"), "2");
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log_param WHERE value LIKE '%hunter2%'"), "0");
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3051"), "0") << "no address was locked";
	// The hold is logged once, with the account, the minute it lasts (less the time the guesses took) and the
	// failures that started it.
	const std::string hold = web.sql("SELECT group_concat(value, '|') FROM (SELECT p.value FROM lg_log_param p JOIN lg_log l "
		"ON l.id_lg_log=p.id_lg_log WHERE l.id_lg_log_def=3059 ORDER BY p.param_nr)");
	EXPECT_TRUE(std::regex_match(hold, std::regex(R"(user admin\|(5\d|60)\|5)"))) << hold;
}

TEST(FrontDoorProcess, SixteenAddressesGuessingLeaveTheUserServedWhereItLoggedInBefore)
{
	enterOwnNetworkNamespace();
	WebDaemon web(true);
	const std::string login = "grant_type=password&username=admin&password=s3cret";
	// The user has logged in from here before the attack.
	ASSERT_FALSE(web.token().empty());
	// Sixteen addresses, each a wrong password every half second, for longer than the probes take.
	ChildProcess guesses({"/usr/bin/python3", frontDoorScript(), "guess", std::to_string(web.httpsPort), "127.0.2.1+16", "0.5",
		"16", "admin"}, {{"PATH", "/usr/bin:/bin"}});
	ASSERT_TRUE(guesses.waitForOutput("guessing", WAIT_MS)) << guesses.output();
	std::this_thread::sleep_for(std::chrono::seconds(2));
	const int probes = 20;
	int served = 0;
	for (int i = 0; i < probes; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		served += web.curl(true, "/bacnetws/.auth/int/token", {"--max-time", "5"}, login).status == 200 ? 1 : 0;
	}
	// An address the user never logged in from is told to come back later, not that the password is wrong.
	const Reply fresh = web.curl(true, "/bacnetws/.auth/int/token", {"--interface", "127.0.3.1"}, login);
	EXPECT_EQ(fresh.status, 429) << fresh.body;
	EXPECT_NE(fresh.headers.find("Retry-After: "), std::string::npos) << fresh.headers;
	ASSERT_TRUE(guesses.waitForOutput("statuses", 30000)) << guesses.output();
	std::cout << "the user served " << served << " of " << probes << "; the guesses: " << guesses.output() << std::endl;
	EXPECT_GE(served * 100, probes * 95) << served << " of " << probes;
	web.stop();
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3059"), "1") << "one hold, for as long as the attack";
}

TEST(FrontDoorProcess, GuessesForTheAccountAmongManyOtherNamesStillHoldItBack)
{
	enterOwnNetworkNamespace();
	WebDaemon web(true);
	// Ten rounds of four wrong passwords for the account and one for each of 64 made-up names, each from an
	// address of its own: the made-up names must not wipe out what the account has counted.
	const Result flush = run({"python3", frontDoorScript(), "flush", std::to_string(web.httpsPort), "10", "admin", "s3cret"});
	std::smatch right;
	ASSERT_TRUE(std::regex_search(flush.out, right, std::regex(R"(right (\d+) (\d+) (\S+))"))) << flush.out << flush.err;
	std::cout << flush.out << std::flush;
	// The right password as the 41st guess, from a fresh address, is held back as well, and says for how long.
	EXPECT_EQ(right[1].str(), "429") << flush.out;
	EXPECT_EQ(right[2].str(), "429") << flush.out;
	EXPECT_NE(right[3].str(), "-") << flush.out;
	// Of the forty wrong ones, only the first few were compared at all.
	std::smatch user;
	ASSERT_TRUE(std::regex_search(flush.out, user, std::regex(R"(user ([ 0-9]+))"))) << flush.out;
	EXPECT_LE(countOf(user[1].str(), "401"), 6) << user[1];
}

TEST(FrontDoorProcess, AChunkedBodyEndsWithItsTrailerSectionAndARequestNamesOneHost)
{
	WebDaemon web(true);
	struct Case
	{
		const char* name;
		std::string request;
		int answers;        ///< status lines in the reply
		const char* status; ///< the start of each
	};
	const std::string host = "Host: 127.0.0.1\r\n";
	const std::string chunked = "GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n";
	const std::string next = "GET /index.html?hidden HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
	std::string manyFields;
	for (int i = 0; i < 300; ++i)
		manyFields += "X-Field-" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
	const std::vector<Case> cases = {
		{"a trailer field without the empty line: what follows is no request", chunked + "X: y\r\n" + next, 1, "HTTP/1.1 200"},
		{"the same at the token endpoint", "POST /bacnetws/.auth/int/token HTTP/1.1\r\n" + host
			+ "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\nX: y\r\n" + next,
			1, "HTTP/1.1 "},
		{"a trailer section", chunked + "X: y\r\nZ: w\r\n\r\n" + next, 2, "HTTP/1.1 200"},
		{"300 trailer fields", chunked + manyFields + "\r\n" + next, 2, "HTTP/1.1 200"},
		{"a trailer longer than a head may be", chunked + "X: " + std::string(70000, 'a') + "\r\n\r\n" + next, 1, "HTTP/1.1 200"},
		{"no trailer", chunked + "\r\n" + next, 2, "HTTP/1.1 200"},
		{"a chunk longer than its size", "GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n"
			"2\r\nabcde\r\n0\r\n\r\n" + next, 1, "HTTP/1.1 200"},
		{"a write whose chunk is longer than its size takes nothing of it",
			"PUT /bacnetws/.auth/int/config/token-duration?alt=plain&readback=false HTTP/1.1\r\n" + host
			+ "Authorization: Basic YWRtaW46czNjcmV0\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n600\r\n0\r\n\r\n" + next, 1, "HTTP/1.1 4"},
		{"HTTP/1.1 without a host", "GET /index.html HTTP/1.1\r\nConnection: close\r\n\r\n", 1, "HTTP/1.1 400"},
		{"two hosts", "GET /index.html HTTP/1.1\r\n" + host + host + "Connection: close\r\n\r\n", 1, "HTTP/1.1 400"},
		{"HTTP/1.0 without a host", "GET /index.html HTTP/1.0\r\n\r\n", 1, "HTTP/1.0 200"},
	};
	for (const bool secure : {false, true})
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(std::string(c.name) + (secure ? " over TLS" : ""));
			const std::string reply = rawExchange(secure ? web.httpsPort : web.httpPort, c.request, secure);
			EXPECT_EQ(countOf(reply, "HTTP/1."), c.answers) << reply;
			EXPECT_EQ(countOf(reply, c.status), c.answers) << reply;
			EXPECT_EQ(reply.compare(0, std::strlen(c.status), c.status), 0) << reply;
		}
	}
	EXPECT_EQ(web.curl(false, "/index.html").status, 200) << "still serving";
	EXPECT_EQ(jq(web.curl(false, "/bacnetws/.auth?alt=json").body, ".int.config[\"token-duration\"]"), "600");
}

TEST(FrontDoorProcess, ATokenIsJudgedByItsSignatureFirstAndEndsWithTheCredentialsItWasIssuedFor)
{
	WebDaemon web(true);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	const auto bearer = [](const std::string& t) { return std::vector<std::string>{"-H", "Authorization: Bearer " + t}; };
	// The claims with a scope no token of ours carries, the signature as issued.
	const std::size_t first = token.find('.');
	const std::size_t second = token.find('.', first + 1);
	ASSERT_NE(second, std::string::npos) << token;
	const std::string claims = run({"base64", "-d"}, token.substr(first + 1, second - first - 1)).out;
	ASSERT_NE(claims.find("\"scope\":\"auth config\""), std::string::npos) << claims;
	const std::string altered = withoutLastLineEnds(run({"base64", "-w0"},
		std::regex_replace(claims, std::regex("\"auth config\""), "\"everything\"")).out);
	const Reply forged = web.curl(true, "/bacnetws/.defs?alt=json", bearer(token.substr(0, first + 1) + altered + token.substr(second)));
	EXPECT_EQ(forged.status, 401) << forged.body;
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", bearer(token)).status, 200);

	// A lifetime of nothing is no lifetime.
	const Reply none = web.curl(true, "/bacnetws/.auth/int/config/token-duration?alt=plain", with(bearer(token), {"-X", "PUT"}), "0");
	EXPECT_GE(none.status, 400) << none.body;
	WebDaemon::waitForTokenSlot();
	const Reply fresh = web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret");
	EXPECT_EQ(fresh.body.find("\"expires_in\": 0}"), std::string::npos) << fresh.body;

	// A new password ends the tokens issued before it; one issued after works.
	const Reply changed = web.curl(true, "/bacnetws/.auth/int/pass?alt=plain&readback=false", with(bearer(token), {"-X", "PUT"}), "n3w-pass");
	EXPECT_LT(changed.status, 300) << changed.body;
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", bearer(token)).status, 401);
	WebDaemon::waitForTokenSlot();
	const Reply issued = web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=n3w-pass");
	ASSERT_EQ(issued.status, 200) << issued.body;
	const std::string after = jq(issued.body, ".access_token");
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", bearer(after)).status, 200);
}

TEST(FrontDoorProcess, AHostThatNamesNoReachableHostIsRefusedAndOnlyTheDaemonsOwnNamesAreOneOrigin)
{
	WebDaemon web(true, {}, "", {{"TOVAK_WEB_NAMES", "controller.example, proxy.example:9443"}});
	const std::string port = std::to_string(web.httpPort);
	struct HostCase
	{
		const char* name;
		std::string fields; ///< the Host fields of the head
		bool refused;
	};
	const std::vector<HostCase> hosts = {
		{"a shell command", "Host: $(id);`id`|sh&\r\n", true},
		{"1,480 characters", "Host: " + std::string(1480, 'a') + "\r\n", true},
		{"a number that is no address", "Host: 4294967309\r\n", true},
		{"dotted numbers that are no address", "Host: 127.1\r\n", true},
		{"beyond ASCII", "Host: \xc3\xbc\xe2\x9c\x93\r\n", true},
		{"a blank inside", "Host: a b\r\n", true},
		{"a label beyond 63 characters", "Host: " + std::string(64, 'a') + ".example\r\n", true},
		{"an empty label", "Host: a..example\r\n", true},
		{"user information", "Host: user@127.0.0.1\r\n", true},
		{"a port beyond 65535", "Host: 127.0.0.1:65536\r\n", true},
		{"a port that is no number", "Host: 127.0.0.1:8o\r\n", true},
		{"an IPv6 address without brackets", "Host: ::1\r\n", true},
		{"an unclosed bracket", "Host: [::1\r\n", true},
		{"no IPv6 address in brackets", "Host: [example]\r\n", true},
		{"an empty one", "Host: \r\n", true},
		{"none in HTTP/1.1", "", true},
		{"two", "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", true},
		{"an address with the port", "Host: 127.0.0.1:" + port + "\r\n", false},
		{"port 0", "Host: 127.0.0.1:0\r\n", false},
		{"an empty port", "Host: localhost:\r\n", false},
		{"an IPv6 address", "Host: [::1]:" + port + "\r\n", false},
		{"a fully qualified name", "Host: Controller-1.example.org.\r\n", false},
		{"a name of another machine (its page is another origin)", "Host: elsewhere.example\r\n", false},
	};
	for (const HostCase& c : hosts)
	{
		SCOPED_TRACE(c.name);
		const std::string reply = rawExchange(web.httpPort, "GET /index.html HTTP/1.1\r\n" + c.fields
			+ "Connection: close\r\n\r\n");
		if (c.refused)
		{
			EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
			EXPECT_EQ(reply.find("<body>demo</body>"), std::string::npos) << reply;
		}
		else
		{
			EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
		}
	}

	// The Origin check: a page under a name the daemon is not reached by names itself in both Host and Origin.
	const std::string tls = std::to_string(web.httpsPort);
	struct OriginCase
	{
		const char* name;
		std::string host;
		int status;
	};
	const std::vector<OriginCase> origins = {
		{"a forged name", "evil.example:" + tls, 401},
		{"a forged address", "192.0.2.7:" + tls, 401},
		{"the own address at another port", "127.0.0.1:" + std::to_string(web.httpsPort + 1), 401},
		{"a listed name at a port not listed with it", "proxy.example:" + tls, 401},
		{"the own address", "127.0.0.1:" + tls, 200},
		{"localhost", "localhost:" + tls, 200},
		{"a listed name", "controller.example:" + tls, 200},
		{"a listed name at its listed port", "proxy.example:9443", 200},
	};
	for (const OriginCase& c : origins)
	{
		SCOPED_TRACE(c.name);
		const Reply reply = web.curl(true, "/bacnetws/.defs?alt=json", {"-H", "Host: " + c.host, "-H",
			"Origin: https://" + c.host, "-u", "admin:s3cret"});
		EXPECT_EQ(reply.status, c.status) << reply.body;
		// The user's own page under a name of the site's DNS meets this too: the answer says what to do.
		if (c.status == 401)
			EXPECT_NE(reply.body.find("list the name in TOVAK_WEB_NAMES"), std::string::npos) << reply.body;
	}
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-u", "admin:s3cret"}).status, 200) << "the user is not locked out";
}
