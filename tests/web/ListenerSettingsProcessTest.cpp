// The settings of the web server's listeners as the next start meets them: writes over REST that would leave a
// listener without its port or its key are refused, and a start on stored settings that cannot run falls back to
// the last settings from which every listener started. The clients are curl and openssl s_client; a port is held
// by a socket of the test, and the certificate of another key is made by openssl.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::run;

namespace {

/// A listening socket on a free port of loopback, held until the end of the test: another program's port.
struct HeldPort
{
	HeldPort():
		port(ZT::Test::reservedPort()),
		socket(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)))
	{
	}

	int port;
	Poco::Net::ServerSocket socket;
};

/// A key and a self-signed certificate of it, made by openssl beside the daemon's own pair.
struct OtherPair
{
	explicit OtherPair(const std::string& directory):
		key(directory + "/other-key.pem"),
		certificate(directory + "/other-cert.pem")
	{
		const Result made = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
			certificate, "-subj", "/CN=127.0.0.1", "-days", "2"});
		EXPECT_EQ(made.exitCode, 0) << made.err;
	}

	std::string key;
	std::string certificate;
};

Reply put(WebDaemon& web, const std::string& path, const std::string& body)
{
	return web.curl(false, "/bacnetws/tovak-system/http-setup" + path, {"-X", "PUT"}, body);
}

void restart(WebDaemon& web)
{
	web.stop();
	web.daemon = web.home.start();
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();
}

/// Whether a TLS handshake with the daemon's secure listener completes (openssl s_client, bounded by timeout).
bool handshakes(const WebDaemon& web)
{
	const Result handshake = run({"timeout", "20", "openssl", "s_client", "-connect",
		"127.0.0.1:" + std::to_string(web.httpsPort), "-servername", "localhost"}, "");
	return handshake.out.find("Cipher is ") != std::string::npos
		&& handshake.out.find("Cipher is (NONE)") == std::string::npos;
}

std::string xmlSetting(const std::string& name, const std::string& value)
{
	return "<Object name=\"http-setup\"><String name=\"" + name + "\" value=\"" + value + "\"/></Object>";
}

} // namespace

TEST(ListenerSettingsProcess, WritesThatTheNextStartCouldNotRunAreRefusedOnEveryPath)
{
	WebDaemon web(false);
	const HeldPort held;
	const OtherPair other(web.home.home());
	const std::string heldPort = std::to_string(held.port);
	const auto stored = [&web] { return web.curl(false, "/bacnetws/tovak-system/http-setup?alt=json").body; };
	const std::string before = stored();
	ASSERT_NE(before.find("https-port"), std::string::npos) << before;
	struct Case
	{
		std::string path;
		std::string body;
		const char* reason; ///< Contained in the reply; empty for no check.
	};
	const std::vector<Case> refused = {
		{"/http-port?alt=plain", heldPort, "cannot be bound"},
		{"/https-port?alt=plain", heldPort, "cannot be bound"},
		{"?alt=json", "{\"https-port\": " + heldPort + "}", "cannot be bound"},
		{"?alt=xml", xmlSetting("http-port", heldPort), "cannot be bound"},
		{"/ssl-certificate-file?alt=plain", other.certificate, "not the key of the certificate"},
		{"?alt=json", "{\"ssl-private-key-file\": \"" + other.key + "\"}", "not the key of the certificate"},
		{"?alt=xml", xmlSetting("ssl-certificate-file", other.certificate), "not the key of the certificate"},
		{"?alt=json", "{\"use-http\": 0, \"http-port\": " + std::to_string(web.httpPort) + ", \"use-https\": 1, "
			"\"https-port\": " + std::to_string(web.httpsPort) + ", \"ssl-private-key-file\": \"" + web.key + "\", "
			"\"ssl-certificate-file\": \"" + other.certificate + "\", \"certificate-case\": 0}", "not the key"},
		// A value that the row cannot hold is answered with the member and why, on every path.
		{"/http-port?alt=plain", "08080", "http-port: no integer"},
		{"/https-port?alt=plain", "65536", "https-port: out of range"},
		{"?alt=json", "{\"https-port\": \"08443\"}", "Can not parse this JSON: https-port: no integer"},
		{"/use-http?alt=plain", "true", "use-http: no integer"},
		{"/use-http?alt=plain", "2", "use-http: out of range"},
		{"?alt=json", "{\"use-https\": true}", "use-https: no number"},
		{"?alt=xml", xmlSetting("use-http", "true"), "Can not parse this XML: use-http: no integer"},
		{"/certificate-case?alt=plain", "3", "certificate-case: out of range"},
		{"/certificate-case?alt=plain", "99", "certificate-case: out of range"},
		{"?alt=json", "{\"certificate-case\": 3}", "certificate-case: out of range"},
		{"?alt=json", "{\"use-https\": 0, \"ssl-private-key-file\": \"/nowhere\"}", "holds no key"},
	};
	for (const Case& c : refused)
	{
		const Reply reply = put(web, c.path, c.body);
		EXPECT_EQ(reply.status, 403) << c.path << " " << c.body << "\n" << reply.body;
		EXPECT_NE(reply.body.find(c.reason), std::string::npos) << c.path << " " << c.body << "\n" << reply.body;
	}
	EXPECT_EQ(stored(), before) << "nothing refused was stored";

	// With HTTPS off (which a write does not take while tokens are issued over it alone), a key path still names a
	// key that loads with its certificate.
	const Reply off = put(web, "?alt=json", "{\"use-https\": 0, \"ssl-private-key-file\": \"\", \"ssl-certificate-file\": \"\"}");
	EXPECT_EQ(off.status, 403) << off.body;
	EXPECT_NE(off.body.find("tokens are issued over HTTPS only"), std::string::npos) << off.body;
	web.stop();
	web.sql("UPDATE tk_http SET use_https = 0, ssl_private_key_file = '', ssl_certificate_file = ''");
	restart(web);
	for (const Case& c : std::vector<Case>{{"/ssl-private-key-file?alt=plain", web.key, "holds no certificate"},
			{"/ssl-private-key-file?alt=plain", "/nowhere", "holds no key"},
			{"?alt=json", "{\"ssl-private-key-file\": \"" + other.key + "\", \"ssl-certificate-file\": \""
				+ web.certificate + "\"}", "not the key"}})
	{
		const Reply reply = put(web, c.path, c.body);
		EXPECT_EQ(reply.status, 403) << c.path << " " << c.body << "\n" << reply.body;
		EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
	}
	// The daemon's own ports are its to give, even swapped; a pair that belongs together is taken.
	const Reply swapped = put(web, "?alt=json", "{\"use-https\": 1, \"http-port\": " + std::to_string(web.httpsPort)
		+ ", \"https-port\": " + std::to_string(web.httpPort) + ", \"ssl-private-key-file\": \"" + other.key
		+ "\", \"ssl-certificate-file\": \"" + other.certificate + "\", \"certificate-case\": 2}");
	ASSERT_EQ(swapped.status, 204) << swapped.body;

	restart(web);
	std::swap(web.httpPort, web.httpsPort);
	EXPECT_EQ(web.curl(false, "/index.html").status, 200);
	EXPECT_EQ(web.curl(true, "/index.html").status, 200);
	EXPECT_TRUE(handshakes(web));
	web.stop();
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def IN (3039, 3047)"), "0");
}

TEST(ListenerSettingsProcess, AStartOnSettingsThatCannotRunFallsBackToTheLastThatWorked)
{
	// Settings stored past the checks (by an earlier version, by hand or by a file replaced on the board): the
	// start meets them as they are.
	struct Case
	{
		const char* name;
		bool plain;      ///< The plain listener is on before the break.
		std::string sql; ///< The break, with "$HELD" for a port held by another program, "$OTHER" for the
		                 ///< certificate of another key.
	};
	const std::vector<Case> cases = {
		{"the certificate of another key, HTTPS alone", false, "UPDATE tk_http SET ssl_certificate_file='$OTHER'"},
		{"the HTTPS port held by another program", true, "UPDATE tk_http SET https_port=$HELD"},
		{"the HTTP port held by another program", true, "UPDATE tk_http SET http_port=$HELD"},
		{"ports that read as no port", true, "UPDATE tk_http SET http_port='abc', https_port=70000"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		WebDaemon web(true, {}, c.plain ? "" : "UPDATE tk_http SET use_http=0");
		const HeldPort held;
		const OtherPair other(web.home.home());
		web.stop();
		const std::string stored = web.sql("SELECT * FROM tk_http");
		std::string sql = c.sql;
		for (const auto& [name, value] : {std::pair<std::string, std::string>{"$HELD", std::to_string(held.port)},
				{"$OTHER", other.certificate}})
		{
			const std::size_t at = sql.find(name);
			if (at != std::string::npos)
				sql.replace(at, name.size(), value);
		}
		web.home.exec(sql);
		const std::string broken = web.sql("SELECT * FROM tk_http");

		restart(web);
		// Reachable as before the break, credentials and all.
		EXPECT_TRUE(handshakes(web));
		EXPECT_FALSE(web.token().empty());
		if (c.plain)
			EXPECT_EQ(web.curl(false, "/index.html").status, 200);
		web.stop();
		EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3047"), "1");
		EXPECT_EQ(web.sql("SELECT * FROM tk_http"), broken) << "the stored settings stay as they were written";
		EXPECT_EQ(web.sql("SELECT use_http, http_port, use_https, https_port FROM tk_http_working"),
			std::string(c.plain ? "1|" : "0|") + std::to_string(web.httpPort) + "|1|" + std::to_string(web.httpsPort))
			<< stored;
	}
}

TEST(ListenerSettingsProcess, TheListenersBindTheAddressThatTheirVariableNamesAndNoneForATextThatIsNoAddress)
{
	struct Case
	{
		const char* name;
		const char* address;  ///< TOVAK_WEB_ADDRESS; nullptr leaves it unset.
		const char* served;   ///< What curl gets at 127.0.0.1 and at 127.0.0.2, over HTTP and HTTPS.
		const char* printed;  ///< In the daemon's output; empty for no check.
	};
	const std::vector<Case> cases = {
		{"unset: every address", nullptr, "200 200 200 200", ""},
		{"the loopback address alone", "127.0.0.1", "200 000 200 000", ""},
		{"a host name, which would be looked up", "localhost", "000 000 000 000", "TOVAK_WEB_ADDRESS holds no IP address"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::map<std::string, std::string> environment;
		if (c.address)
			environment["TOVAK_WEB_ADDRESS"] = c.address;
		WebDaemon web(true, {}, "", environment);
		std::string served;
		for (const bool secure : {false, true})
		{
			for (const char* host : {"127.0.0.1", "127.0.0.2"})
			{
				const int port = secure ? web.httpsPort : web.httpPort;
				const Result reply = run({"curl", "-sk", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}",
					std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + "/index.html"});
				served += (served.empty() ? "" : " ") + ZT::Test::withoutLastLineEnds(reply.out);
			}
		}
		EXPECT_EQ(served, c.served);
		if (*c.printed)
			EXPECT_NE(web.daemon->output().find(c.printed), std::string::npos) << web.daemon->output();
	}
}
