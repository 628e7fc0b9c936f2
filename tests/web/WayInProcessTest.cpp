// Whatever the listener and issuer settings hold at a start, a token can be had over TLS and the settings mended
// over REST: the secure listener that cannot start from what is stored runs on a pair that the daemon makes for
// itself, a settings row that is missing is put back, and damaged issuer columns serve their seed values. The
// clients are curl and openssl (s_client, x509); the other pairs are made by openssl; every daemon runs in the
// test's own network namespace, where the seed's ports are free.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::run;

namespace {

const int SEED_HTTPS_PORT = 8443;
const char* const OWN_PAIR_LOGGED = "SELECT group_concat(value, '|') FROM (SELECT p.value FROM lg_log l JOIN lg_log_param p"
	" USING (id_lg_log) WHERE l.id_lg_log_def = 3060 ORDER BY l.id_lg_log, p.param_nr)";

/// A request to the daemon's secure listener on the port (which may be another than the one the harness chose).
Reply secure(WebDaemon& web, int port, const std::string& path, const std::vector<std::string>& args = {},
	const std::string& body = "")
{
	return ZT::Test::curlRequest("https://127.0.0.1:" + std::to_string(port) + path, args, body, web.home.home());
}

/// The token endpoint's answer to the harness's user over the secure listener on the port.
Reply tokenReply(WebDaemon& web, int port)
{
	WebDaemon::waitForTokenSlot();
	return secure(web, port, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret");
}

std::string tokenOf(const Reply& reply)
{
	const std::string prefix = "{\"access_token\":\"";
	if (reply.body.compare(0, prefix.size(), prefix) != 0)
		return std::string();
	return reply.body.substr(prefix.size(), reply.body.find('"', prefix.size()) - prefix.size());
}

/// openssl's SHA-256 fingerprint ("AB:CD:...") of a PEM certificate text.
std::string fingerprintOf(const std::string& pem)
{
	const Result printed = run({"openssl", "x509", "-noout", "-fingerprint", "-sha256"}, pem);
	const std::size_t at = printed.out.find('=');
	return at == std::string::npos ? "openssl: " + printed.err : ZT::Test::withoutLastLineEnds(printed.out.substr(at + 1));
}

/// The fingerprint of the certificate that the secure listener on the port presents.
std::string servedFingerprint(int port)
{
	const Result handshake = run({"timeout", "20", "openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
		"-servername", "localhost"}, "");
	return fingerprintOf(handshake.out);
}

/// A key and a self-signed certificate of it, made by openssl in the directory under the names given.
void makePair(const std::string& key, const std::string& certificate)
{
	const Result made = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
		certificate, "-subj", "/CN=127.0.0.1", "-days", "2"});
	EXPECT_EQ(made.exitCode, 0) << made.err;
}

std::vector<std::string> split(const std::string& text, char at)
{
	std::vector<std::string> pieces;
	std::size_t from = 0;
	for (std::size_t to; (to = text.find(at, from)) != std::string::npos; from = to + 1)
		pieces.push_back(text.substr(from, to - from));
	pieces.push_back(text.substr(from));
	return pieces;
}

bool startAgain(WebDaemon& web, bool safeMode)
{
	web.stop();
	web.sql("DELETE FROM lg_log");
	web.daemon = web.home.start(safeMode ? std::vector<std::string>{"--safeMode"} : std::vector<std::string>{});
	return web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
}

/// How the settings are damaged before the start.
enum class Damage
{
	KEY_OF_ANOTHER_PAIR,
	KEY_GARBAGE,
	KEY_DELETED,
	SQL,
};

/// Where the secure listener that hands out the token runs.
enum class Port
{
	STORED, ///< tk_http.https_port
	SEED,   ///< 8443, the port of a new database
};

struct Case
{
	const char* name;
	bool ranBefore;        ///< The home ran once on the good settings (tk_http_working holds them); else a first start.
	Damage damage;
	const char* sql;       ///< For Damage::SQL.
	Port port;
	bool ownPair;          ///< The secure listener runs on the daemon's own pair (3060), in a normal start.
	bool ownPairSafeMode;  ///< The same in safe mode, whose plain listener always runs.
	const char* issuer;    ///< "" for the listener settings; else the issuer's damage: "duration" or "row".
};

const std::vector<Case> CASES = {
	{"the key replaced by another key", true, Damage::KEY_OF_ANOTHER_PAIR, "", Port::STORED, true, true, ""},
	{"the key replaced by another key, first start", false, Damage::KEY_OF_ANOTHER_PAIR, "", Port::STORED, true, true, ""},
	{"the key replaced by garbage", true, Damage::KEY_GARBAGE, "", Port::STORED, true, true, ""},
	{"the key replaced by garbage, first start", false, Damage::KEY_GARBAGE, "", Port::STORED, true, true, ""},
	{"the key deleted", true, Damage::KEY_DELETED, "", Port::STORED, true, true, ""},
	{"the key deleted, first start", false, Damage::KEY_DELETED, "", Port::STORED, true, true, ""},
	{"use_https a text", true, Damage::SQL, "UPDATE tk_http SET use_https = 'zz'", Port::STORED, true, true, ""},
	{"use_https 0", true, Damage::SQL, "UPDATE tk_http SET use_https = 0", Port::STORED, true, true, ""},
	// The last settings that worked run where the plain listener is off as well; safe mode opens the plain one.
	{"both listeners off", true, Damage::SQL, "UPDATE tk_http SET use_http = 0, use_https = 0", Port::STORED, false, true, ""},
	{"both listeners off, first start", false, Damage::SQL, "UPDATE tk_http SET use_http = 0, use_https = 0",
		Port::STORED, true, true, ""},
	{"both ports 0", true, Damage::SQL, "UPDATE tk_http SET http_port = 0, https_port = 0", Port::STORED, false, false, ""},
	{"both ports 0, first start", false, Damage::SQL, "UPDATE tk_http SET http_port = 0, https_port = 0", Port::SEED,
		true, true, ""},
	// A missing row is put back from the last settings that worked, else as a new database holds it.
	{"the tk_http row deleted", true, Damage::SQL, "DELETE FROM tk_http", Port::STORED, false, false, ""},
	{"the tk_http row deleted, first start", false, Damage::SQL, "DELETE FROM tk_http", Port::SEED, true, true, ""},
	{"tk_auth_int.duration negative", true, Damage::SQL, "UPDATE tk_auth_int SET duration = -1", Port::STORED, false, false,
		"duration"},
	{"the tk_auth_int row deleted", true, Damage::SQL, "DELETE FROM tk_auth_int", Port::STORED, false, false, "row"},
};

void PrintTo(const Case& c, std::ostream* out)
{
	*out << c.name;
}

/// Damages the stopped daemon's settings as the case says.
void damage(WebDaemon& web, const Case& c)
{
	if (!c.ranBefore)
		web.sql("DELETE FROM tk_http_working");
	switch (c.damage)
	{
	case Damage::KEY_OF_ANOTHER_PAIR:
	{
		const std::string other = web.home.home() + "/other";
		makePair(other + "-key.pem", other + "-cert.pem");
		ASSERT_EQ(::rename((other + "-key.pem").c_str(), web.key.c_str()), 0);
		break;
	}
	case Damage::KEY_GARBAGE:
		WebDaemon::write(web.key, "garbage\n");
		break;
	case Damage::KEY_DELETED:
		ASSERT_EQ(::unlink(web.key.c_str()), 0);
		break;
	case Damage::SQL:
		web.sql(c.sql);
		break;
	}
}

} // namespace

/// One case of the table, in a normal start or in safe mode.
class EveryDamagedSetting: public ::testing::TestWithParam<std::tuple<Case, bool>>
{
};

TEST_P(EveryDamagedSetting, LeavesATokenOverTLSAndIsMendedOverREST)
{
	const Case& c = std::get<0>(GetParam());
	const bool safeMode = std::get<1>(GetParam());
	ZT::Test::enterOwnNetworkNamespace();
	WebDaemon web(true);
	web.stop();
	damage(web, c);
	// Where the daemon's own pair goes: beside the configured key, else in the scripts' ssl directory.
	const std::string configuredKey = web.sql("SELECT ssl_private_key_file FROM tk_http");
	const std::string ownDirectory = configuredKey.empty() ? web.scripts + "ssl/" : web.home.home() + "/";
	if (!startAgain(web, safeMode))
	{
		ADD_FAILURE() << web.daemon->output();
		return;
	}
	const int port = c.port == Port::SEED ? SEED_HTTPS_PORT : web.httpsPort;

	// A deleted issuer row comes back as a new database holds it: no issuer, so that the controller itself
	// (this loopback) writes a user in.
	if (std::string(c.issuer) == "row")
	{
		EXPECT_EQ(tokenReply(web, port).status, 401);
		for (const auto& [member, value] : std::vector<std::pair<std::string, std::string>>{
				{"user", "admin"}, {"pass", "s3cret"}, {"enable", "1"}})
		{
			const Reply written = secure(web, port, "/bacnetws/.auth/int/" + member + "?alt=plain", {"-X", "PUT"}, value);
			EXPECT_EQ(written.status, 204) << member << " " << written.body;
		}
	}
	// Every case is tried: one without a token tells its own failure.
	const Reply issued = tokenReply(web, port);
	if (issued.status != 200)
	{
		ADD_FAILURE() << "no token: " << issued.status << " " << issued.error << issued.body;
		return;
	}
	const std::string token = tokenOf(issued);
	const std::vector<std::string> bearer = {"-X", "PUT", "-H", "Authorization: Bearer " + token};
	const std::string ownPairServed = servedFingerprint(port);

	if (*c.issuer)
	{
		// The lifetime of a new database's issuer.
		EXPECT_NE(issued.body.find("\"expires_in\": 3600"), std::string::npos) << issued.body;
		const Reply written = secure(web, port, "/bacnetws/.auth/int/config/token-duration?alt=plain", bearer, "600");
		EXPECT_EQ(written.status, 204) << written.body;
		web.stop();
		EXPECT_EQ(web.sql("SELECT duration FROM tk_auth_int"), "600");
		EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = "
			+ std::string(c.issuer == std::string("row") ? "3062" : "3061")), "1");
		return;
	}

	// A new pair and settings that run, written with the token.
	const std::string newKey = web.home.home() + "/new-key.pem";
	const std::string newCertificate = web.home.home() + "/new-cert.pem";
	makePair(newKey, newCertificate);
	const Reply written = secure(web, port, "/bacnetws/tovak-system/http-setup?alt=json", bearer,
		"{\"use-http\": 1, \"http-port\": " + std::to_string(web.httpPort) + ", \"use-https\": 1, \"https-port\": "
		+ std::to_string(web.httpsPort) + ", \"ssl-private-key-file\": \"" + newKey + "\", \"ssl-certificate-file\": \""
		+ newCertificate + "\"}");
	EXPECT_EQ(written.status, 204) << written.body;
	web.stop();

	const std::vector<std::string> logged = split(web.sql(OWN_PAIR_LOGGED), '|');
	const bool ownPair = safeMode ? c.ownPairSafeMode : c.ownPair;
	if (ownPair)
	{
		// Logged with the port, the certificate file and its fingerprint, which is what the listener served;
		// the key beside it is the owner's alone.
		ASSERT_EQ(logged.size(), 5u) << web.sql(OWN_PAIR_LOGGED);
		EXPECT_EQ(logged[0], std::to_string(port));
		EXPECT_EQ(logged[2] + ":" + logged[3], ownPairServed);
		// The log keeps the end of a long path.
		const std::string ownCertificate = ownDirectory + "fallback-cert.pem";
		const std::string shown = logged[1].compare(0, 3, "...") == 0 ? logged[1].substr(3) : logged[1];
		EXPECT_EQ(ownCertificate.substr(ownCertificate.size() - std::min(ownCertificate.size(), shown.size())), shown);
		EXPECT_EQ(fingerprintOf(ZT::Test::readFile(ownCertificate)), ownPairServed);
		const std::string ownKey = ownDirectory + "fallback-key.pem";
		struct stat status;
		ASSERT_EQ(::stat(ownKey.c_str(), &status), 0) << ownKey;
		EXPECT_EQ(status.st_mode & 0777, 0600u);
	}
	else
		EXPECT_EQ(logged, std::vector<std::string>{""});

	// The next start runs the pair written, on the ports written, and nothing of its own.
	ASSERT_TRUE(startAgain(web, safeMode)) << web.daemon->output();
	EXPECT_EQ(servedFingerprint(web.httpsPort), fingerprintOf(ZT::Test::readFile(newCertificate)));
	EXPECT_FALSE(tokenOf(tokenReply(web, web.httpsPort)).empty());
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
	web.stop();
	EXPECT_EQ(web.sql(OWN_PAIR_LOGGED), "");
}

INSTANTIATE_TEST_SUITE_P(WayInProcess, EveryDamagedSetting, ::testing::Combine(::testing::ValuesIn(CASES), ::testing::Bool()),
	[](const ::testing::TestParamInfo<std::tuple<Case, bool>>& info)
	{
		// The case's name in camel case, letters and digits alone.
		std::string name;
		bool upper = true;
		for (const char* p = std::get<0>(info.param).name; *p; ++p)
		{
			if (!std::isalnum(static_cast<unsigned char>(*p)))
				upper = true;
			else
			{
				name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
				upper = false;
			}
		}
		return name + (std::get<1>(info.param) ? "InSafeMode" : "");
	});

TEST(WayInProcess, TheOwnPairIsKeptWhileItServesAndMadeAfreshWhenDamaged)
{
	ZT::Test::enterOwnNetworkNamespace();
	WebDaemon web(true);
	web.stop();
	WebDaemon::write(web.key, "garbage\n");
	const std::string ownCertificate = web.home.home() + "/fallback-cert.pem";
	const std::string ownKey = web.home.home() + "/fallback-key.pem";

	ASSERT_TRUE(startAgain(web, false)) << web.daemon->output();
	const std::string first = servedFingerprint(web.httpsPort);
	// The device certificate that clients read is the one the secure listener presents.
	const Reply node = web.curl(false, "/bacnetws/.auth?alt=json");
	EXPECT_EQ(run({"jq", "-j", ".[\"dev-cert\"]"}, node.body).out, run({"openssl", "x509", "-in", ownCertificate}).out)
		<< node.body;
	web.stop();
	EXPECT_EQ(fingerprintOf(ZT::Test::readFile(ownCertificate)), first);
	// For the board's addresses and names: its loopback, its host name, localhost.
	const Result text = run({"openssl", "x509", "-noout", "-ext", "subjectAltName"}, ZT::Test::readFile(ownCertificate));
	char host[256] = {};
	ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
	for (const std::string& name : {std::string("IP Address:127.0.0.1"), std::string("DNS:localhost"), "DNS:" + std::string(host)})
		EXPECT_NE(text.out.find(name), std::string::npos) << name << "\n" << text.out << text.err;

	// Kept at the next start while it is valid and its key is the certificate's.
	ASSERT_TRUE(startAgain(web, false)) << web.daemon->output();
	EXPECT_EQ(servedFingerprint(web.httpsPort), first);
	web.stop();

	// Made afresh for a key that is no longer the certificate's, and for a certificate that is no certificate.
	for (const std::string& broken : {ownKey, ownCertificate})
	{
		SCOPED_TRACE(broken);
		const std::string before = fingerprintOf(ZT::Test::readFile(ownCertificate));
		WebDaemon::write(broken, broken == ownKey ? ZT::Test::readFile(web.home.home() + "/tls-cert.pem") : "garbage\n");
		ASSERT_TRUE(startAgain(web, false)) << web.daemon->output();
		const std::string again = servedFingerprint(web.httpsPort);
		EXPECT_NE(again, before);
		EXPECT_FALSE(tokenOf(tokenReply(web, web.httpsPort)).empty());
		web.stop();
		EXPECT_EQ(fingerprintOf(ZT::Test::readFile(ownCertificate)), again);
	}
	// The configured row stays as it was written.
	EXPECT_EQ(web.sql("SELECT ssl_private_key_file FROM tk_http"), web.key);
}

TEST(WayInProcess, TheIPv6WildcardServesBothFamiliesAndTellsLoopbackClientsApart)
{
	ZT::Test::enterOwnNetworkNamespace();
	const Result addresses = run({"ip", "-6", "addr", "show", "dev", "lo"});
	if (addresses.out.find("::1") == std::string::npos)
		GTEST_SKIP() << "IPv6 is off on this machine: lo has no ::1\n" << addresses.out << addresses.err;
	// Without an issuer, writes are taken from the controller's own loopback addresses alone: an IPv4 client of the
	// listener on both families is still the address it is.
	WebDaemon web(false, {}, "", {{"TOVAK_WEB_ADDRESS", "::"}});
	std::string served;
	for (const bool secure : {false, true})
	{
		for (const char* host : {"127.0.0.1", "[::1]"})
		{
			const int port = secure ? web.httpsPort : web.httpPort;
			const std::string base = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port);
			const Result read = run({"curl", "-sk", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}",
				base + "/index.html"});
			const Result write = run({"curl", "-sk", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}", "-X", "PUT",
				"--data-binary", "dev-8", base + "/bacnetws/.auth/dev-uuid?alt=plain"});
			served += (served.empty() ? "" : " ") + ZT::Test::withoutLastLineEnds(read.out) + "/"
				+ ZT::Test::withoutLastLineEnds(write.out);
		}
	}
	EXPECT_EQ(served, "200/204 200/204 200/204 200/204") << web.daemon->output();
}
