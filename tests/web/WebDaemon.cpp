// The harness of the web process tests: a daemon with its web front door, curl and the other tools.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/Net/ServerSocket.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace ZT {
namespace Test {

const long WAIT_MS = 60000;

int freePort()
{
	Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
	return probe.address().port();
}

std::string readFile(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

Result run(const std::vector<std::string>& args, const std::string& input)
{
	std::vector<std::string> argv(args);
	argv[0] = ZT::Test::which(argv[0]);
	std::string inputFile;
	if (!input.empty())
	{
		char name[] = "/tmp/web-input-XXXXXX";
		const int fd = ::mkstemp(name);
		if (fd >= 0)
		{
			if (::write(fd, input.data(), input.size()) < 0)
				ADD_FAILURE() << "cannot write " << name;
			::close(fd);
		}
		inputFile = name;
		argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < " + inputFile};
		argv.insert(argv.end(), args.begin(), args.end());
		argv[3] = ZT::Test::which(args[0]);
	}
	ChildProcess child(argv, ZT::Test::currentEnvironment());
	Result result;
	result.exitCode = child.waitForExit(WAIT_MS);
	for (const auto& line : child.stdoutLines())
		result.out += line.text + "\n";
	for (const auto& line : child.stderrLines())
		result.err += line.text + "\n";
	if (!inputFile.empty())
		::unlink(inputFile.c_str());
	return result;
}

WebDaemon::WebDaemon(bool withIssuer, const std::vector<std::string>& args, const std::string& sql):
	httpPort(freePort()),
	httpsPort(freePort())
{
	const std::string root = home.home();
	webRoot = root + "/www";
	scripts = root + "/scripts/";
	run({"mkdir", "-p", webRoot + "/app", webRoot + "/dir", scripts});
	write(webRoot + "/index.html", "<html><body>demo</body></html>\n");
	write(webRoot + "/app/main.JS", "var x = 1;\n");
	write(webRoot + "/logo.png.html", "<p>logo</p>\n");
	write(webRoot + "/csssite.css", "body {}\n");
	write(root + "/secret.txt", "outside the web root\n");
	::symlink((root + "/secret.txt").c_str(), (webRoot + "/link.txt").c_str());
	key = root + "/tls-key.pem";
	certificate = root + "/tls-cert.pem";
	const Result made = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
		certificate, "-days", "2", "-subj", "/CN=localhost"});
	EXPECT_EQ(made.exitCode, 0) << made.err;

	home.configureController({104}, false);
	home.exec("UPDATE tk_http SET use_http=1, http_port=" + std::to_string(httpPort) + ", use_https=1, https_port="
		+ std::to_string(httpsPort) + ", ssl_private_key_file='" + key + "', ssl_certificate_file='" + certificate + "';"
		"UPDATE tk_auth_general SET dev_uuid='dev-7';"
		"INSERT INTO tk_auth_group_uuid (group_uuid) VALUES ('group-3');");
	if (withIssuer)
		home.exec("UPDATE tk_auth_int SET active=1, user='admin', pass='s3cret', id='robot', secret='robot-secret', duration=600");
	if (!sql.empty())
		home.exec(sql);
	home.environment["TOVAK_WEB_ROOT"] = webRoot;
	home.environment["TOVAK_SCRIPTS"] = scripts;
	daemon = home.start(args);
	EXPECT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();
}

WebDaemon::~WebDaemon()
{
	stop();
}

void WebDaemon::stop()
{
	if (daemon)
	{
		daemon->signal(SIGTERM);
		EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
		daemon.reset();
	}
}

Reply WebDaemon::curl(bool secure, const std::string& path, std::vector<std::string> args, const std::string& body)
{
	const std::string headerFile = home.home() + "/reply-headers";
	const std::string bodyFile = home.home() + "/reply-body";
	::unlink(headerFile.c_str());
	::unlink(bodyFile.c_str());
	std::vector<std::string> argv = {"curl", "-s", "-k", "--max-time", "30", "-D", headerFile, "-o", bodyFile,
		"-w", "%{http_code}\n"};
	argv.insert(argv.end(), args.begin(), args.end());
	if (!body.empty())
		argv.insert(argv.end(), {"--data-binary", "@-"});
	argv.push_back(url(secure, path));
	const Result result = run(argv, body);
	Reply reply;
	reply.status = std::atoi(result.out.c_str());
	reply.headers = readFile(headerFile);
	reply.body = readFile(bodyFile);
	return reply;
}

std::string WebDaemon::url(bool secure, const std::string& path) const
{
	return (secure ? "https://127.0.0.1:" + std::to_string(httpsPort) : "http://127.0.0.1:" + std::to_string(httpPort)) + path;
}

std::string WebDaemon::token()
{
	waitForTokenSlot();
	const Reply reply = curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret");
	EXPECT_EQ(reply.status, 200) << reply.body;
	const std::string prefix = "{\"access_token\":\"";
	if (reply.body.compare(0, prefix.size(), prefix) != 0)
		return std::string();
	return reply.body.substr(prefix.size(), reply.body.find('"', prefix.size()) - prefix.size());
}

std::string WebDaemon::signedToken(const std::string& claims, const std::string& keyFile)
{
	const auto base64 = [](const std::string& data)
	{
		std::string text = run({"openssl", "base64", "-A"}, data).out;
		while (!text.empty() && text.back() == '\n')
			text.pop_back();
		return text;
	};
	const std::string data = base64("{\"typ\":\"JWT\",\"alg\":\"RS256\"}") + "." + base64(claims);
	const std::string digest = run({"openssl", "dgst", "-sha256", "-hex", "-sign", keyFile}, data).out;
	std::string hex = digest.substr(digest.find("= ") + 2);
	while (!hex.empty() && hex.back() == '\n')
		hex.pop_back();
	return data + "." + base64(hex);
}

void WebDaemon::waitForTokenSlot()
{
	std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

void WebDaemon::write(const std::string& path, const std::string& text)
{
	std::ofstream(path) << text;
}

void runCases(WebDaemon& web, const std::vector<Case>& cases, const std::string& token)
{
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::string> args;
		for (const std::string& arg : c.args)
			args.push_back(arg == "$TOKEN" ? "Authorization: Bearer " + token : arg);
		const Reply reply = web.curl(c.secure, c.path, args, c.requestBody ? c.requestBody : "");
		EXPECT_EQ(reply.status, c.status) << reply.headers << reply.body;
		EXPECT_NE(reply.body.find(c.body), std::string::npos) << reply.body;
		EXPECT_NE(reply.headers.find(c.header), std::string::npos) << reply.headers;
	}
}

} // namespace Test
} // namespace ZT
