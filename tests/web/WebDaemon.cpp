// The harness of the web process tests: a daemon with its web front door, curl and the other tools.

#include "WebDaemon.h"

#include "TestSupport.h"


#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace ZT {
namespace Test {

// Runs a daemon on a temporary home and drives it from outside with curl, reading replies with jq
// and xmllint and the database with sqlite3. The WebDaemon constructor lays out files, settings
// and environment, then starts the daemon; stop ends it but keeps the home, so a test can inspect
// the database or start again. Requests go through WebDaemon::curl, which picks the listener and
// explains a missing answer. The case runners send tables of requests through it, and runReadCases
// stops the daemon before comparing replies with the database.
const long WAIT_MS = WEB_WAIT_MS;

std::string readFile(const std::string& path)
{
	return readWholeFile(path);
}

void enterOwnNetworkNamespace()
{
	// One flag for the whole process: a second unshare would move it to another empty namespace,
	// away from the listeners of daemons already started. It is set only after both steps succeed,
	// so a failed attempt is tried again by the next call.
	static bool entered = false;
	if (entered)
		return;
	ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << "unshare(CLONE_NEWNET) needs root";
	ASSERT_EQ(run({"ip", "link", "set", "lo", "up"}).exitCode, 0);
	entered = true;
}

Result run(const std::vector<std::string>& args, const std::string& input)
{
	return runCommand(args, input);
}

std::string withoutLastLineEnds(std::string text)
{
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	return text;
}

std::string jq(const std::string& document, const std::string& filter)
{
	// A failing jq gives its error and the document as the result, so the caller's comparison
	// fails and shows why.
	const Result result = runCommand({"jq", "-r", "-c", filter}, document);
	return result.exitCode == 0 ? withoutLastLineEnds(result.out) : "jq failed: " + result.err + document;
}

std::string xpath(const std::string& document, const std::string& expression)
{
	const Result result = runCommand({"xmllint", "--xpath", expression, "-"}, document);
	return result.exitCode == 0 ? withoutLastLineEnds(result.out) : "xmllint failed: " + result.err + document;
}

std::string catalogueProperty(int objectType, int property)
{
	// The database is made and revised once, on the first call; later calls only query it. The
	// comma expression lets a static initializer run the revision exactly once.
	static const DaemonHome seed;
	static const bool revised = (seed.reviseDatabase(), true);
	(void)revised;
	return seed.query("SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_object_type="
		+ std::to_string(objectType) + " AND id_bn_property_type=" + std::to_string(property));
}

// Everything the daemon reads at its start must be in place before home.start, so the order is
// files, settings rows, the caller's SQL, environment, start.
WebDaemon::WebDaemon(bool withIssuer, const std::vector<std::string>& args, const std::string& sql,
	const std::map<std::string, std::string>& environment):
	httpPort(reservedPort()),
	httpsPort(reservedPort())
{
	const std::string root = home.home();
	webRoot = root + "/www";
	scripts = root + "/scripts/";
	run({"mkdir", "-p", webRoot + "/app", webRoot + "/dir", scripts});
	write(webRoot + "/index.html", "<html><body>demo</body></html>\n");
	write(webRoot + "/app/main.JS", "var x = 1;\n");
	write(webRoot + "/logo.png.html", "<p>logo</p>\n");
	write(webRoot + "/csssite.css", "body {}\n");
	// Lies beside the web root, and link.txt inside the root points to it, so a test can ask for a
	// file that is reached only by leaving the root.
	write(root + "/secret.txt", "outside the web root\n");
	::symlink((root + "/secret.txt").c_str(), (webRoot + "/link.txt").c_str());
	key = root + "/tls-key.pem";
	certificate = root + "/tls-cert.pem";
	DaemonHome::copyTestKey("tls-key.pem", key, 0600);
	DaemonHome::copyTestKey("tls-cert.pem", certificate, 0644);

	home.configureController({104}, false);
	home.exec("UPDATE tk_http SET use_http=1, http_port=" + std::to_string(httpPort) + ", use_https=1, https_port="
		+ std::to_string(httpsPort) + ", ssl_private_key_file='" + key + "', ssl_certificate_file='" + certificate + "';"
		"UPDATE tk_auth_general SET dev_uuid='dev-7';"
		"INSERT INTO tk_auth_group_uuid (group_uuid) VALUES ('group-3');");
	if (withIssuer)
		home.exec("UPDATE tk_auth_int SET active=1, user='admin', pass='s3cret', id='robot', secret='robot-secret', duration=600");
	// Runs after the harness's own settings, so a test can override any of them.
	if (!sql.empty())
		home.exec(sql);
	home.environment["TOVAK_WEB_ROOT"] = webRoot;
	home.environment["TOVAK_SCRIPTS"] = scripts;
	// Added last, so a caller's variable replaces one of the same name set above.
	for (const auto& variable : environment)
		home.environment[variable.first] = variable.second;
	daemon = home.start(args);
	// A fatal assertion cannot be used in a constructor; after a failure here the object still
	// exists and its destructor stops the daemon.
	EXPECT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();
}

WebDaemon::~WebDaemon()
{
	stop();
}

// Each stop also checks that the daemon ends with exit code 0 on SIGTERM. The reset makes a second
// call do nothing, so a test may stop early and the destructor may follow.
void WebDaemon::stop()
{
	if (daemon)
	{
		daemon->signal(SIGTERM);
		EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
		daemon.reset();
	}
}

void WebDaemon::restart()
{
	stop();
	daemon = home.start({});
	ASSERT_TRUE(daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << daemon->output();
}

std::string WebDaemon::sql(const std::string& statement)
{
	const Result result = run({"sqlite3", home.database(), statement});
	EXPECT_EQ(result.exitCode, 0) << result.err;
	std::string out = result.out;
	while (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

// The number 21 is the length of "Authorization: Bearer"; the header must be an argument of its
// own, in exactly this spelling, to switch the request to the secure listener.
Reply WebDaemon::curl(bool secure, const std::string& path, std::vector<std::string> args, const std::string& body)
{
	// A token goes over the secure listener: the plain one refuses it while the secure one runs.
	for (const std::string& arg : args)
		secure = secure || arg.compare(0, 21, "Authorization: Bearer") == 0;
	Reply reply = curlRequest(url(secure, path), args, body, home.home());
	// A request that got no answer at all shows why in the failure of the test that reads its body.
	if (reply.status == 0 && daemon)
	{
		const std::string output = daemon->output();
		// Output of 10000 characters is shown from position 6000; up to 4000 it is shown whole.
		const std::size_t tail = output.size() > 4000 ? output.size() - 4000 : 0;
		reply.body += "[no HTTP answer: " + reply.error + "; the daemon's last output:\n" + output.substr(tail) + "]";
	}
	return reply;
}

std::string WebDaemon::url(bool secure, const std::string& path) const
{
	return (secure ? "https://127.0.0.1:" + std::to_string(httpsPort) : "http://127.0.0.1:" + std::to_string(httpPort)) + path;
}

// Needs a daemon built with withIssuer, which stores this user and password. A reply that does not
// begin with the expected member gives an empty string.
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

// Joins header and claims, each as one line of base64, with a dot, signs that text with the key
// file, and appends the base64 of the signature's hexadecimal digits.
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
	// openssl prints a label before the digits; cutting after "= " works whatever the label says.
	std::string hex = digest.substr(digest.find("= ") + 2);
	while (!hex.empty() && hex.back() == '\n')
		hex.pop_back();
	return data + "." + base64(hex);
}

void WebDaemon::waitForTokenSlot()
{
	std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

// The temporary stream closes at the end of the statement, so the text is written before the
// caller goes on. An existing file is replaced.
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
		// Tables are written before a token exists, so an argument that is exactly $TOKEN stands
		// for the whole header. That header also moves the request to the secure listener,
		// whatever c.secure says.
		for (const std::string& arg : c.args)
			args.push_back(arg == "$TOKEN" ? "Authorization: Bearer " + token : arg);
		const Reply reply = web.curl(c.secure, c.path, args, c.requestBody ? c.requestBody : "");
		EXPECT_EQ(reply.status, c.status) << reply.headers << reply.body;
		// An empty expected body or header is found in any reply and so checks nothing.
		EXPECT_NE(reply.body.find(c.body), std::string::npos) << reply.body;
		EXPECT_NE(reply.headers.find(c.header), std::string::npos) << reply.headers;
	}
}

void runWriteCases(WebDaemon& web, const std::vector<WriteCase>& cases)
{
	// The cases share one daemon and run in order, so a later one sees what earlier ones wrote.
	for (const WriteCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Reply reply = web.curl(false, c.path, {"-X", c.method}, c.body);
		EXPECT_EQ(reply.status, c.status) << reply.headers << reply.body;
		EXPECT_NE(reply.body.find(c.reply), std::string::npos) << reply.body;
	}
}

void runReadCases(WebDaemon& web, const std::vector<std::string>& areas, const std::vector<ReadCase>& cases)
{
	// Every request is sent first: the database is read only once the daemon has written everything and stopped.
	std::vector<Reply> replies;
	for (const std::string& area : areas)
	{
		for (const ReadCase& c : cases)
			replies.push_back(web.curl(false, area + c.path));
	}
	web.stop();

	// Replies were stored area by area and case by case; these loops must keep the same order for
	// next to match.
	std::size_t next = 0;
	for (const std::string& area : areas)
	{
		for (const ReadCase& c : cases)
		{
			const Reply& reply = replies[next++];
			const std::string where = area + c.path + "\n" + reply.body;
			EXPECT_EQ(c.status, reply.status) << where;
			// Without a tool only the status is checked.
			const std::string tool = c.tool;
			if (tool.empty())
				continue;
			const std::string got = tool == "jq" ? jq(reply.body, c.extract)
				: tool == "xpath" ? xpath(reply.body, c.extract) : withoutLastLineEnds(reply.body);
			// "=abc" expects the text abc itself; anything else is SQL whose result is expected.
			const std::string expected = c.expected[0] == '=' ? std::string(c.expected + 1) : web.sql(c.expected);
			EXPECT_EQ(expected, got) << where;
		}
	}
}

std::string demoInPlace()
{
	return "DELETE FROM ap_watchdog_shutdown_method; DELETE FROM ap_watchdog; DELETE FROM ap_app_instance;"
		"DELETE FROM bn_device_object_property; DELETE FROM bn_device_object; DELETE FROM bn_device;"
		"DELETE FROM dv_controller;"
		+ readFile(sourceDir() + "/db/demo.sql");
}

std::string demoWithObject()
{
	return demoInPlace()
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
		  " SELECT 9000, id_bn_device, 2, 900 FROM bn_device_object WHERE id_bn_object_type = 8 LIMIT 1;"
		  "INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
		  " id_bn_properties_in_object, value)"
		  " SELECT 9500, 9000, id_bn_properties_in_object, 'kept' FROM bn_properties_in_object"
		  " WHERE id_bn_object_type = 2 AND id_bn_property_type = 28;";
}

std::string propertyRowKey(WebDaemon& web, int type, unsigned int instance, int property)
{
	return web.sql("SELECT p.id_bn_device_object_property FROM bn_device_object_property p JOIN bn_device_object o"
		" USING (id_bn_device_object) JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
		" WHERE o.id_bn_object_type = " + std::to_string(type) + " AND o.instance_nr = " + std::to_string(instance)
		+ " AND c.id_bn_property_type = " + std::to_string(property));
}

std::map<int, int> replyKeys(const std::string& body)
{
	std::map<int, int> keys;
	// {"old":"-1","new":"57"} becomes keys[-1] = 57. Only this exact spacing and member order
	// match; a repeated old key keeps its last new one, and a body without pairs gives an empty
	// map.
	const std::regex pair(R"re(\{"old":"(-?\d+)","new":"(\d+)"\})re");
	for (std::sregex_iterator it(body.begin(), body.end(), pair), end; it != end; ++it)
		keys[std::stoi((*it)[1])] = std::stoi((*it)[2]);
	return keys;
}

} // namespace Test
} // namespace ZT
