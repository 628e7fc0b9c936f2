// COV subscriptions of the daemon's web service end to end: curl creates, renews, lists and deletes them under
// /bacnetws/.subs, the remote device (bacnet-js-tree-device.js, @bacnet-js/client) takes the SubscribeCOV requests
// and sends its notifications, and the documents reach real receivers: Python HTTP and HTTPS servers and a
// WebSocket client (python3-websockets), all in the test's own network namespace.

#include "BACnetTreeFixture.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::ChildProcess;
using ZT::Test::HttpReply;
using ZT::Test::runCommand;

namespace {

const char* const PYTHON = "/usr/bin/python3";
const std::string PEERS = std::string(ZT_SOURCE_DIR) + "/tests/web/support/cov-peers.py";
const std::string SUBS = "/bacnetws/.subs";
const long DELIVERY_WAIT_MS = 10000;
// The suite's cap on one client's running subscriptions (tk_cov_setting's max_subscriptions, 64 as seeded): low, so
// that the test of the cap makes a few dozen subscriptions, not hundreds.
const unsigned int SUBSCRIPTION_CAP = 16;

/// A certificate for 127.0.0.1 made for one run: the trusted one goes into the bundle the daemon trusts.
struct Certificate
{
	std::string cert;
	std::string key;
};

std::string scratch()
{
	static const std::string dir = [] {
		char pattern[] = "/tmp/zt-cov-XXXXXX";
		return std::string(mkdtemp(pattern));
	}();
	return dir;
}

Certificate makeCertificate(const std::string& name)
{
	const Certificate made{scratch() + "/" + name + ".pem", scratch() + "/" + name + ".key"};
	const auto result = runCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
		"-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", made.key, "-out", made.cert});
	if (result.exitCode != 0)
		throw std::runtime_error("openssl: " + result.err);
	return made;
}

const Certificate& trusted()
{
	static const Certificate certificate = makeCertificate("trusted");
	return certificate;
}

const Certificate& untrusted()
{
	static const Certificate certificate = makeCertificate("untrusted");
	return certificate;
}

/// The JSON value of a text printed by cov-peers.py, decoded by Python's own parser.
std::string decodeJSONString(const std::string& encoded)
{
	return runCommand({PYTHON, "-c", "import json, sys; sys.stdout.write(json.loads(sys.stdin.read()))"}, encoded).out;
}

/// Whether a document is valid JSON for Python's parser, and the "$value" of its member "1" with the "$via" of it.
struct Document
{
	bool valid = false;
	std::string subscription;
	std::string value;
	std::string via;
};

Document parseDocument(const std::string& text)
{
	const auto result = runCommand({PYTHON, "-c",
		"import json, sys\n"
		"d = json.loads(sys.stdin.read())\n"
		"sys.stdout.write(json.dumps([d['$subscription'], d['1']['$value'], d['1']['$via']]))"}, text);
	Document document;
	if (result.exitCode != 0)
		return document;
	const auto fields = runCommand({PYTHON, "-c",
		"import json, sys\nfor f in json.loads(sys.stdin.read()): sys.stdout.write(f.replace('\\n', '\\\\n') + '\\n')"},
		result.out);
	std::vector<std::string> lines;
	std::string line;
	for (char c : fields.out + "\n")
	{
		if (c == '\n')
		{
			lines.push_back(line);
			line.clear();
		}
		else
			line += c;
	}
	if (lines.size() < 3)
		return document;
	document.valid = true;
	document.subscription = lines[0];
	document.value = lines[1];
	document.via = lines[2];
	return document;
}

/// One receiver process and what it got.
class Receiver
{
public:
	Receiver(int port, const std::vector<std::string>& options)
	{
		std::vector<std::string> argv = {PYTHON, PEERS, "receiver", std::to_string(port)};
		argv.insert(argv.end(), options.begin(), options.end());
		_process.reset(new ChildProcess(argv, ZT::Test::currentEnvironment()));
		if (!_process->waitForOutput("ready " + std::to_string(port), ZT::Test::WEB_WAIT_MS))
			throw std::runtime_error("receiver on " + std::to_string(port) + " does not start: " + _process->output());
	}

	/// The documents posted so far, in order ("post <path> <body> <time>").
	std::vector<std::string> bodies(std::vector<std::string>* paths = nullptr) const
	{
		std::vector<std::string> found;
		for (const ChildProcess::Line& line : _process->stdoutLines())
		{
			if (line.text.compare(0, 5, "post ") != 0)
				continue;
			const std::size_t pathEnd = line.text.find(' ', 5);
			const std::size_t bodyEnd = line.text.rfind(' ');
			if (paths)
				paths->push_back(line.text.substr(5, pathEnd - 5));
			found.push_back(decodeJSONString(line.text.substr(pathEnd + 1, bodyEnd - pathEnd - 1)));
		}
		return found;
	}

	/// Waits until a document whose value contains text has come; bounded.
	bool waitFor(const std::string& text, long ms) const
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
		do
		{
			for (const std::string& body : bodies())
			{
				if (parseDocument(body).value.find(text) != std::string::npos)
					return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
		} while (std::chrono::steady_clock::now() < end);
		return false;
	}

	/// The written values (whole numbers from min on) of the documents posted so far, and how many came.
	std::set<int> values(int min, std::size_t* posts = nullptr) const
	{
		return valuesOf(*_process, "post ", min, posts);
	}

	/// The connections it has accepted so far.
	std::size_t connections() const
	{
		std::size_t count = 0;
		for (const ChildProcess::Line& line : _process->stdoutLines())
			count += line.text.compare(0, 11, "connection ") == 0;
		return count;
	}

	/// The raw lines it printed for its posts.
	std::vector<std::string> postLines() const
	{
		std::vector<std::string> lines;
		for (const ChildProcess::Line& line : _process->stdoutLines())
		{
			if (line.text.compare(0, 5, "post ") == 0)
				lines.push_back(line.text);
		}
		return lines;
	}

	/// The whole-number values from min on that a receiver's lines of a kind ("post ", "frame ") carry: each line
	/// holds its document as a JSON string, where a value shows as $value\":\"<number>.
	static std::set<int> valuesOf(const ChildProcess& process, const std::string& kind, int min, std::size_t* count)
	{
		static const std::regex value(R"re(\$value\\":\\"(\d+))re");
		std::set<int> found;
		for (const ChildProcess::Line& line : process.stdoutLines())
		{
			if (line.text.compare(0, kind.size(), kind) != 0)
				continue;
			if (count)
				++*count;
			for (std::sregex_iterator it(line.text.begin(), line.text.end(), value), end; it != end; ++it)
			{
				const int number = std::stoi((*it)[1]);
				if (number >= min)
					found.insert(number);
			}
		}
		return found;
	}

private:
	std::unique_ptr<ChildProcess> _process;
};

class BACnetWebCOV: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite()
	{
		// The daemon trusts the system's authorities plus the trusted receiver's certificate, nothing else.
		const std::string bundle = scratch() + "/authorities.pem";
		std::ofstream out(bundle);
		std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
		out << system.rdbuf();
		std::ifstream own(trusted().cert);
		out << "\n" << own.rdbuf();
		out.close();
		setenv("SSL_CERT_FILE", bundle.c_str(), 1);
		untrusted();
		setUpWorld([](ZT::Test::DaemonHome& home)
		{
			home.exec("UPDATE tk_cov_setting SET max_subscriptions=" + std::to_string(SUBSCRIPTION_CAP));
		});
	}

	/// Creates a subscription and returns its id (0 on failure, with the reply in *reply).
	static unsigned int subscribe(const std::string& body, HttpReply* reply = nullptr)
	{
		const HttpReply created = world().request("POST", SUBS + "?alt=json", body);
		if (reply)
			*reply = created;
		const std::string marker = "/bacnetws/.subs/";
		const std::size_t at = created.body.rfind(marker);
		if (created.status != 200 || at == std::string::npos)
			return 0;
		return static_cast<unsigned int>(std::stoul(created.body.substr(at + marker.size())));
	}

	static std::string body(const std::string& callback, const std::string& paths, int lifetime = 300)
	{
		return "{\"label\":\"lab \\\"one\\\"\",\"callback\":\"" + callback + "\",\"lifetime\":" + std::to_string(lifetime)
			+ ",\"covs\":[" + paths + "]}";
	}
};

const std::string PEER_SETPOINT = "{\"path\":\"/.bacnet/.local/1234/analog-value,1/present-value\",\"increment\":0.5}";
const std::string PEER_TEXT = "{\"path\":\"/.bacnet/.local/1234/analog-value,3/present-value\"}";

std::string tail(const std::string& text)
{
	return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

std::string joined(const std::vector<std::string>& lines)
{
	std::string out;
	for (const std::string& line : lines)
		out += line + "\n";
	return out;
}

bool parsesAsJSON(const std::string& text)
{
	return runCommand({PYTHON, "-c", "import json, sys; json.load(sys.stdin)"}, text).exitCode == 0;
}

} // namespace

TEST_F(BACnetWebCOV, SubscriptionsAreCreatedRenewedListedAndDeleted)
{
	BACnetTreeWorld& w = world();
	struct Refusal
	{
		const char* name;
		std::string query;
		std::string body;
		int status;
	};
	const Refusal refusals[] = {
		{"alt xml", "", body("http://127.0.0.1:9000/x", PEER_SETPOINT), 400},
		{"not JSON", "?alt=json", "{label", 400},
		{"no callback", "?alt=json", "{\"label\":\"a\",\"lifetime\":5,\"covs\":[]}", 400},
		{"object type unknown", "?alt=json", body("http://127.0.0.1:9000/x", "{\"path\":\"/.blt/no-such-type,1\"}"), 400},
		{".blt without object", "?alt=json", body("http://127.0.0.1:9000/x", "{\"path\":\"/.blt\"}"), 400},
		{"device neither a number nor the own device's name", "?alt=json", body("http://127.0.0.1:9000/x",
			"{\"path\":\"/.bacnet/.local/.that/analog-value,1/present-value\"}"), 400},
		{"scheme ftp", "?alt=json", body("ftp://127.0.0.1/x", PEER_SETPOINT), 400},
		{"scheme file", "?alt=json", body("file:///etc/passwd", PEER_SETPOINT), 400},
		{"host of the building network", "?alt=json", body("http://10.20.30.40:8080/x", PEER_SETPOINT), 400},
		{"lifetime without end", "?alt=json", body("http://127.0.0.1:9000/x", PEER_SETPOINT, 0), 400},
		{"lifetime beyond the limit", "?alt=json", body("http://127.0.0.1:9000/x", PEER_SETPOINT, 86401), 400},
	};
	for (const Refusal& r : refusals)
	{
		SCOPED_TRACE(r.name);
		const HttpReply reply = w.request("POST", SUBS + r.query, r.body);
		EXPECT_EQ(reply.status, r.status) << reply.body;
		EXPECT_EQ(reply.headers.find("Location:"), std::string::npos);
	}

	HttpReply created;
	const unsigned int id = subscribe(body("http://127.0.0.1:9000/cov?x=1", PEER_SETPOINT + ",{\"path\":\"/.bltd/object-name\","
		"\"threshold\":\"1,000.5\"}"), &created);
	ASSERT_NE(id, 0u) << created.status << created.body;
	const std::string location = "https://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT) + SUBS + "/"
		+ std::to_string(id);
	EXPECT_EQ(created.body, "Location: " + location);
	EXPECT_NE(created.headers.find("Location: " + location), std::string::npos) << created.headers;

	// A second one gets another id; over HTTPS its Location says https.
	HttpReply secure = ZT::Test::curlRequest("https://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT) + SUBS
		+ "?alt=json", {"-k", "-X", "POST", "-H", "Authorization: Bearer " + w.token},
		body("http://127.0.0.1:9000/two", "{\"path\":\".blt/analog-value,1/present-value\"}"), w.home.home());
	EXPECT_EQ(secure.status, 200) << secure.body;
	EXPECT_EQ(secure.body.rfind("Location: https://127.0.0.1:", 0), 0u) << secure.body;
	const unsigned int second = static_cast<unsigned int>(std::stoul(secure.body.substr(secure.body.rfind('/') + 1)));
	EXPECT_NE(second, id);

	const HttpReply single = w.get(SUBS + "/" + std::to_string(id) + "?alt=json");
	EXPECT_EQ(single.status, 200);
	EXPECT_TRUE(parsesAsJSON(single.body)) << single.body;
	EXPECT_NE(single.body.find("\"label\":{\"$base\":\"String\",\"$value\":\"lab \\\"one\\\"\"}"), std::string::npos)
		<< single.body;
	EXPECT_NE(single.body.find("\"increment\":{\"$base\":\"Real\",\"$value\":\"1000.5\"}"), std::string::npos) << single.body;
	EXPECT_NE(single.body.find("\"2\":{\"$base\":\"Composition\",\"path\""), std::string::npos) << single.body;
	// What is left of the lifetime may have run down by a second between two reads.
	const auto withoutLifetimeLeft = [](const std::string& document)
	{
		return std::regex_replace(document, std::regex(R"re("lifetime":\{"\$base":"Unsigned","\$value":"\d+"\})re"),
			"\"lifetime\":left");
	};
	EXPECT_EQ(withoutLifetimeLeft(w.get(SUBS + "/" + std::to_string(id) + "/anything?alt=json").body),
		withoutLifetimeLeft(single.body));
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(id) + "/a/b?alt=json").status, 404);
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(id) + "?alt=json&depth=1").body.find("\"path\""), std::string::npos);
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(id) + "?alt=plain").status, 403);

	const HttpReply all = w.get(SUBS + "?alt=json");
	EXPECT_TRUE(parsesAsJSON(all.body)) << all.body;
	EXPECT_NE(all.body.find("\"" + std::to_string(id) + "\":{\"$base\":\"Composition\""), std::string::npos) << all.body;
	const HttpReply xml = w.get(SUBS + "?alt=xml");
	EXPECT_EQ(runCommand({PYTHON, "-c", "import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())"},
		xml.body).exitCode, 0) << xml.body;

	// The own device by its name, as the tree's reads and writes take it; a label with control characters,
	// which XML can carry only as references (or not at all) and JSON as escapes.
	const unsigned int own = subscribe("{\"label\":\"bell\\u0007 tab\\tline\\nend\",\"callback\":\"http://127.0.0.1:9000/own\","
		"\"lifetime\":300,\"covs\":[{\"path\":\"/.bacnet/.local/.this/analog-value,1/present-value\"},"
		"{\"path\":\"/.bacnet/.local/.self/analog-value,2\"}]}");
	ASSERT_NE(own, 0u);
	const HttpReply ownXml = w.get(SUBS + "/" + std::to_string(own) + "?alt=xml");
	const ZT::Test::CommandResult label = runCommand({"xmllint", "--xpath", "string(//*[@name='label']/@value)", "-"},
		ownXml.body);
	EXPECT_EQ(label.exitCode, 0) << ownXml.body;
	EXPECT_EQ(label.out.substr(0, label.out.find_last_not_of('\n') + 1), "bell\xef\xbf\xbd tab\tline\nend") << ownXml.body;
	EXPECT_EQ(runCommand({"xmllint", "--noout", "-"}, w.get(SUBS + "?alt=xml").body).exitCode, 0);
	const HttpReply ownJson = w.get(SUBS + "/" + std::to_string(own) + "?alt=json");
	EXPECT_TRUE(parsesAsJSON(ownJson.body)) << ownJson.body;
	EXPECT_NE(ownJson.body.find("/.bacnet/.local/.this/analog-value,1/present-value"), std::string::npos) << ownJson.body;
	EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(own)).status, 204);

	// Renewal: plain only, the owner's subscriptions only.
	EXPECT_EQ(w.request("PUT", SUBS + "/" + std::to_string(id) + "?alt=plain", "600").status, 204);
	const HttpReply renewed = w.get(SUBS + "/" + std::to_string(id) + "?alt=json");
	// The lifetime shown is what is left of it; a loaded machine may take a few seconds between the two requests.
	std::smatch left;
	ASSERT_TRUE(std::regex_search(renewed.body, left, std::regex(R"re("lifetime":\{"\$base":"Unsigned","\$value":"(\d+)"\})re")))
		<< renewed.body;
	EXPECT_GE(std::stoi(left[1]), 570) << renewed.body;
	EXPECT_LE(std::stoi(left[1]), 600) << renewed.body;
	EXPECT_EQ(w.request("PUT", SUBS + "/" + std::to_string(id) + "?alt=json", "600").status, 400);
	EXPECT_NE(w.request("PUT", SUBS + "/999999?alt=plain", "600").body.find("Could not find subscribtion"), std::string::npos);
	EXPECT_NE(w.request("PUT", SUBS + "/" + std::to_string(id) + "?alt=plain", "soon").status, 204);

	// Without the token (no owner) nothing of it is seen or changed, and no socket is opened for it.
	const std::string url = "http://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTP_PORT);
	EXPECT_NE(ZT::Test::curlRequest(url + SUBS + "/" + std::to_string(id) + "?alt=json", {}, "", w.home.home()).status, 200);
	ChildProcess foreignSocket({PYTHON, PEERS, "websocket", "ws://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTP_PORT)
		+ "/bacnetws/cov-http-to-ws-proxy/" + std::to_string(id) + "?alt=json", "not-a-token", "1"},
		ZT::Test::currentEnvironment());
	EXPECT_EQ(foreignSocket.waitForExit(ZT::Test::WEB_WAIT_MS), 0);
	EXPECT_NE(foreignSocket.output().find("refused 401"), std::string::npos) << foreignSocket.output();

	// Cancellation: 204, one SubscribeCOV cancellation per path of the remote device, gone from the list.
	EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(id) + "?alt=json").status, 404);
	EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
	EXPECT_EQ(w.get(SUBS + "?alt=json").body.find("\"" + std::to_string(id) + "\":{\"$base\":\"Composition\",\"callback\""),
		std::string::npos);
	// A request that a loaded machine left unanswered past the client's time-out is sent again with its invoke id:
	// the peer sees it twice, as one request.
	const auto requests = [&](const std::string& prefix)
	{
		const std::vector<std::string> lines = w.peerLines(prefix + " invoke ");
		return std::set<std::string>(lines.begin(), lines.end()).size();
	};
	const std::string subscription = "cov-subscribe " + std::to_string(id) + " 2,1 ";
	for (int i = 0; i < 25 && requests(subscription + "true 0") == 0; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	EXPECT_EQ(requests(subscription + "true 0"), 1u);
	// The device is asked to keep a subscription for 120 s at most (the daemon renews it before), at the creation
	// (300 s over REST) as at the renewal (600 s).
	EXPECT_EQ(requests(subscription + "false 120"), 2u);
	EXPECT_EQ(requests(subscription + "false 300"), 0u);
	w.request("DELETE", SUBS + "/" + std::to_string(second));
	EXPECT_EQ(w.request("DELETE", SUBS + "/x").status, 400);
}

TEST_F(BACnetWebCOV, SubscriptionsRunOutAreCappedAndPushesComeOnlyFromThisMachine)
{
	BACnetTreeWorld& w = world();
	// A run-out subscription is still listed, with lifetime 0 and no paths, and may be renewed.
	const unsigned int brief = subscribe(body("http://127.0.0.1:9000/x", PEER_SETPOINT, 1));
	ASSERT_NE(brief, 0u);
	std::this_thread::sleep_for(std::chrono::milliseconds(2100));
	const HttpReply runOut = w.get(SUBS + "/" + std::to_string(brief) + "?alt=json");
	EXPECT_NE(runOut.body.find("\"lifetime\":{\"$base\":\"Unsigned\",\"$value\":\"0\"}"), std::string::npos) << runOut.body;
	EXPECT_EQ(runOut.body.find("\"path\""), std::string::npos) << runOut.body;
	EXPECT_EQ(w.request("PUT", SUBS + "/" + std::to_string(brief) + "?alt=plain", "60").status, 204);
	EXPECT_NE(w.get(SUBS + "/" + std::to_string(brief) + "?alt=json").body.find("\"path\""), std::string::npos);

	// A client holds at most tk_cov_setting's max_subscriptions running subscriptions, then is refused.
	std::vector<unsigned int> made = {brief};
	for (unsigned int i = 0; i < SUBSCRIPTION_CAP + 6; ++i)
	{
		const unsigned int id = subscribe(body("http://127.0.0.1:9000/x", ""));
		if (id == 0)
			break;
		made.push_back(id);
	}
	EXPECT_EQ(made.size(), SUBSCRIPTION_CAP);
	HttpReply full;
	EXPECT_EQ(subscribe(body("http://127.0.0.1:9000/x", ""), &full), 0u);
	EXPECT_EQ(full.status, 400);

	// Another client (here the same token from another address) is not blocked by the first one's.
	ASSERT_EQ(runCommand({"ip", "addr", "replace", "10.9.9.9/32", "dev", "lo"}).exitCode, 0);
	const HttpReply other = w.request("POST", SUBS + "?alt=json", body("http://127.0.0.1:9000/other", ""),
		{"--interface", "10.9.9.9"});
	EXPECT_EQ(other.status, 200) << other.body;
	for (unsigned int id : made)
		w.request("DELETE", SUBS + "/" + std::to_string(id));
	const unsigned int again = subscribe(body("http://127.0.0.1:9000/x", ""));
	EXPECT_NE(again, 0u);

	// A run-out subscription stays listed but holds no place: with one of them among the capped number, a new one
	// is taken.
	made.clear();
	made.push_back(subscribe(body("http://127.0.0.1:9000/x", "", 1)));
	made.push_back(again);
	for (unsigned int i = 0; i < SUBSCRIPTION_CAP - 2; ++i)
		made.push_back(subscribe(body("http://127.0.0.1:9000/x", "")));
	EXPECT_EQ(std::count(made.begin(), made.end(), 0u), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(2100));
	const unsigned int afterRunOut = subscribe(body("http://127.0.0.1:9000/x", ""), &full);
	EXPECT_NE(afterRunOut, 0u) << full.status << " " << full.body;
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(made.front()) + "?alt=json").status, 200) << "still listed";
	made.push_back(afterRunOut);

	// Renewing a run-out subscription takes a place again: refused while the capped number run, a running one
	// renews at the cap, and once a place is free the run-out one renews.
	const std::string runOutPath = SUBS + "/" + std::to_string(made.front()) + "?alt=plain";
	const HttpReply overCap = w.request("PUT", runOutPath, "60");
	EXPECT_NE(overCap.status, 204);
	EXPECT_NE(overCap.body.find("Something went wrong re-subscribing."), std::string::npos) << overCap.body;
	EXPECT_EQ(w.get(SUBS + "/" + std::to_string(made.front()) + "?alt=json").body.find("\"path\""), std::string::npos)
		<< "still run out";
	EXPECT_EQ(w.request("PUT", SUBS + "/" + std::to_string(afterRunOut) + "?alt=plain", "60").status, 204);
	w.request("DELETE", SUBS + "/" + std::to_string(made.back()));
	made.pop_back();
	EXPECT_EQ(w.request("PUT", runOutPath, "60").status, 204);
	EXPECT_EQ(subscribe(body("http://127.0.0.1:9000/x", ""), &full), 0u) << "the renewed one holds the place";
	for (unsigned int id : made)
		w.request("DELETE", SUBS + "/" + std::to_string(id));

	// Requests that come at once cannot pass the cap together.
	const unsigned int lastBefore = made.empty() ? 0 : *std::max_element(made.begin(), made.end());
	std::vector<std::future<unsigned int>> racing;
	for (unsigned int i = 0; i < SUBSCRIPTION_CAP + 8; ++i)
		racing.push_back(std::async(std::launch::async, [] { return subscribe(body("http://127.0.0.1:9000/x", "")); }));
	made.clear();
	for (std::future<unsigned int>& one : racing)
	{
		const unsigned int id = one.get();
		if (id != 0)
			made.push_back(id);
	}
	// The front door may close some of the racing connections on a loaded machine (they count as unfinished while
	// they wait), also after their subscription was made: the subscriptions are counted where they are, by their
	// numbers after those made before (the other client's is not counted). None beyond the cap got through, and
	// the places left are still there to take.
	if (!made.empty())
	{
		const std::set<unsigned int> answered(made.begin(), made.end());
		for (unsigned int id = lastBefore + 1; id <= *answered.rbegin() + 100; ++id)
		{
			if (answered.count(id) == 0 && w.get(SUBS + "/" + std::to_string(id) + "?alt=json").status == 200)
				made.push_back(id);
		}
	}
	EXPECT_LE(made.size(), SUBSCRIPTION_CAP);
	while (made.size() < SUBSCRIPTION_CAP)
	{
		const unsigned int id = subscribe(body("http://127.0.0.1:9000/x", ""));
		ASSERT_NE(id, 0u) << made.size() << " made";
		made.push_back(id);
	}
	EXPECT_EQ(subscribe(body("http://127.0.0.1:9000/x", "")), 0u) << "beyond the cap";
	for (unsigned int id : made)
		w.request("DELETE", SUBS + "/" + std::to_string(id));

	// The proxy POST pushes only for a client of this machine: another address of the namespace is refused.
	const std::string forged = "{\"$subscription\":\"/.subs/1\",\"1\":{\"$value\":\"forged\"}}";
	EXPECT_EQ(w.request("POST", "//bacnetws//cov-http-to-ws-proxy?alt=json", forged, {"--interface", "10.9.9.9"}).status, 403);
	EXPECT_EQ(w.request("POST", "//bacnetws//cov-http-to-ws-proxy?alt=json", forged).status, 200);
}

TEST_F(BACnetWebCOV, ChangesReachHttpHttpsAndWebSocketReceiversWithoutWaitingForSlowOnes)
{
	BACnetTreeWorld& w = world();
	const Receiver plain(9101, {});
	const Receiver secure(9102, {"--tls", trusted().cert, trusted().key});
	const Receiver impostor(9103, {"--tls", untrusted().cert, untrusted().key});
	const Receiver slow(9104, {"--delay", "30"});

	const unsigned int plainId = subscribe(body("http://127.0.0.1:9101/cov/in?secret=1", PEER_SETPOINT + "," + PEER_TEXT + ",{\"path\":\".blt/analog-value,1/present-value\"}"));
	const unsigned int secureId = subscribe(body("HTTPS://127.0.0.1:9102/cov", PEER_SETPOINT));
	const unsigned int impostorId = subscribe(body("https://127.0.0.1:9103/cov", PEER_SETPOINT));
	const unsigned int slowId = subscribe(body("http://127.0.0.1:9104/cov", PEER_SETPOINT));
	const unsigned int refusedId = subscribe(body("http://127.0.0.1:9105/nobody", PEER_SETPOINT));
	const unsigned int socketId = subscribe(body("http://anywhere.example/bacnetws/cov-http-to-ws-proxy",
		PEER_SETPOINT + "," + PEER_TEXT));
	for (unsigned int id : {plainId, secureId, impostorId, slowId, refusedId, socketId})
		ASSERT_NE(id, 0u);

	// The socket stays open for longer than the whole test takes on a loaded machine.
	ChildProcess socket({PYTHON, PEERS, "websocket", "wss://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT)
		+ "/bacnetws/cov-http-to-ws-proxy/" + std::to_string(socketId) + "?alt=json", w.token, "120"},
		ZT::Test::currentEnvironment());
	ASSERT_TRUE(socket.waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << socket.output();

	// The slow receiver takes the first notifications and holds them; the others go on regardless.
	ASSERT_TRUE(slow.waitFor("42.5", DELIVERY_WAIT_MS)) << tail(w.daemonOutput()) << "\npeer:\n" << joined(w.peerLines("cov"));
	ASSERT_EQ(w.request("PUT", "/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain", "55.5").status, 204);
	ASSERT_EQ(w.request("PUT", "/bacnetws/.bacnet/.local/1234/analog-value,3/present-value?alt=plain", "7").status, 204);

	EXPECT_EQ(w.request("PUT", "/bacnetws/.blt/analog-value,1/present-value?alt=plain", "21.75").status, 204);
	EXPECT_TRUE(plain.waitFor("21.75", DELIVERY_WAIT_MS)) << tail(w.daemonOutput());
	const std::string text = "7 \"quoted\" \\ back\\nslash"; // as the parsed value shows a line feed here
	EXPECT_TRUE(plain.waitFor("55.5", DELIVERY_WAIT_MS));
	EXPECT_TRUE(plain.waitFor("quoted", DELIVERY_WAIT_MS));
	EXPECT_TRUE(secure.waitFor("55.5", DELIVERY_WAIT_MS));
	EXPECT_TRUE(socket.waitForOutput("55.5", DELIVERY_WAIT_MS)) << socket.output();
	EXPECT_TRUE(socket.waitForOutput("quoted", DELIVERY_WAIT_MS)) << socket.output();

	std::vector<std::string> paths;
	for (const std::string& document : plain.bodies(&paths))
	{
		const Document parsed = parseDocument(document);
		EXPECT_TRUE(parsed.valid) << document;
		EXPECT_EQ(parsed.subscription, "/.subs/" + std::to_string(plainId));
		if (parsed.via.find("analog-value,3") != std::string::npos && parsed.value.find("quoted") != std::string::npos)
		{
			EXPECT_EQ(parsed.value, text);
			EXPECT_EQ(parsed.via, "/.bacnet/.local/1234/analog-value,3/present-value");
		}
	}
	for (const std::string& path : paths)
		EXPECT_EQ(path, "/cov/in?secret=1");
	for (const ChildProcess::Line& line : socket.stdoutLines())
	{
		if (line.text.compare(0, 6, "frame ") != 0)
			continue;
		const std::string frame = decodeJSONString(line.text.substr(6, line.text.rfind(' ') - 6));
		EXPECT_EQ(frame.find('\0'), std::string::npos);
		const Document parsed = parseDocument(frame);
		EXPECT_TRUE(parsed.valid) << frame;
		EXPECT_EQ(parsed.subscription, "/.subs/" + std::to_string(socketId));
		if (parsed.value.find("quoted") != std::string::npos)
		{
			EXPECT_EQ(parsed.value, text);
		}
	}

	EXPECT_TRUE(impostor.bodies().empty());
	const std::string output = w.daemonOutput();
	EXPECT_NE(output.find("Something went wrong sending COV to endpoint: "), std::string::npos);
	// The slow receiver is given up on after the receive limit, so it holds nobody up, itself included.
	for (const std::string& document : slow.bodies())
		EXPECT_TRUE(parseDocument(document).valid) << document;

	// A proxy POST from this machine reaches the socket; a deleted subscription gets nothing more.
	const std::string forged = "{\"$subscription\":\"/.subs/" + std::to_string(socketId) + "\",\"1\":{\"$value\":\"pushed\"}}";
	EXPECT_EQ(w.request("POST", "//bacnetws//cov-http-to-ws-proxy?alt=json", forged).status, 200);
	EXPECT_TRUE(socket.waitForOutput("pushed", DELIVERY_WAIT_MS)) << socket.output();

	for (unsigned int id : {plainId, secureId, impostorId, slowId, refusedId, socketId})
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
	const std::size_t before = plain.bodies().size();
	ASSERT_EQ(w.request("PUT", "/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain", "60").status, 204);
	std::this_thread::sleep_for(std::chrono::seconds(2));
	EXPECT_EQ(plain.bodies().size(), before);
}

TEST_F(BACnetWebCOV, ACallbackIsPostedAsOneRequestToItsPathAndQueryAsWritten)
{
	// A receiver that parses nothing shows every line the daemon sends: a callback must not be able to end the
	// request line, add a header or start a second request.
	BACnetTreeWorld& w = world();
	ChildProcess raw({PYTHON, PEERS, "raw", "9301"}, ZT::Test::currentEnvironment());
	ASSERT_TRUE(raw.waitForOutput("ready 9301", ZT::Test::WEB_WAIT_MS)) << raw.output();
	struct Callback
	{
		const char* name;
		std::string callback;  ///< as the subscription's JSON text writes it
		const char* target;    ///< the request target it is posted to; nullptr when the subscription is refused
	};
	const std::string at = "http://127.0.0.1:9301";
	const Callback callbacks[] = {
		{"a request line and a request of its own", at + "/a HTTP/1.1\\r\\nHost: x\\r\\n\\r\\nDELETE /smuggled?",
			nullptr},
		{"a line feed alone", at + "/a\\nX-Injected: 1", nullptr},
		{"a NUL", at + "/a\\u0000b", nullptr},
		{"a blank", at + "/a b", nullptr},
		{"a tab", at + "/a\\tb", nullptr},
		{"a DEL", at + "/a\\u007fb", nullptr},
		{"escaped CR LF stays escaped", at + "/esc%0d%0aX-Injected:%20y", "/esc%0d%0aX-Injected:%20y"},
		{"the query goes along", at + "/hook?key=abc&n=%2F", "/hook?key=abc&n=%2F"},
		{"no path", at + "?only=query", "/?only=query"},
		{"a fragment stays behind", at + "/frag?x=1#part", "/frag?x=1"},
	};
	std::vector<unsigned int> made;
	std::set<std::string> expected;
	for (const Callback& c : callbacks)
	{
		SCOPED_TRACE(c.name);
		HttpReply reply;
		const unsigned int id = subscribe(body(c.callback, PEER_SETPOINT), &reply);
		if (!c.target)
		{
			EXPECT_EQ(id, 0u) << reply.body;
			EXPECT_EQ(reply.status, 400) << reply.body;
			continue;
		}
		ASSERT_NE(id, 0u) << reply.status << reply.body;
		made.push_back(id);
		expected.insert(std::string("POST ") + c.target + " HTTP/1.1");
	}

	// Each subscription's first notification arrives on a connection of its own whose first line is the request
	// line; no other line of any connection is one.
	const std::regex requestLine(R"(^[A-Z]+ \S* HTTP/1\.[01]$)");
	std::set<std::string> seen;
	std::vector<std::string> strays;
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DELIVERY_WAIT_MS);
	do
	{
		seen.clear();
		strays.clear();
		bool first = false;
		for (const ChildProcess::Line& line : raw.stdoutLines())
		{
			if (line.text == "connection")
			{
				first = true;
				continue;
			}
			std::string text = decodeJSONString(line.text.substr(5));
			if (!text.empty() && text.back() == '\n')
				text.pop_back();
			if (first)
				seen.insert(text);
			else if (std::regex_match(text, requestLine) || text.find("X-Injected") != std::string::npos)
				strays.push_back(text);
			first = false;
		}
		if (seen == expected)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	} while (std::chrono::steady_clock::now() < end);
	EXPECT_EQ(seen, expected) << raw.output();
	EXPECT_TRUE(strays.empty()) << joined(strays);
	for (unsigned int id : made)
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
}

TEST_F(BACnetWebCOV, JawsKeepsEveryBodyInAFileOfItsOwnBelowTheDatabaseDirectoryUpToItsLimit)
{
	BACnetTreeWorld& w = world();
	const std::string directory = w.home.db() + "/jaws";
	const auto contentOf = [&](const std::string& name)
	{
		std::ifstream in(directory + "/" + name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	};
	const auto files = [&]
	{
		std::vector<std::string> names;
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
			names.push_back(it.name());
		std::sort(names.begin(), names.end());
		return names;
	};

	// Without its directory nothing is stored, and the client is told so (the home is laid out with it).
	if (Poco::File(directory).exists())
		Poco::File(directory).remove(true);
	const HttpReply missing = w.request("POST", "/bacnetws/jaws?alt=json", "lost");
	EXPECT_EQ(missing.status, 403) << missing.body;
	EXPECT_NE(missing.body.find(" 16 "), std::string::npos) << missing.body;

	Poco::File(directory).createDirectories();
	const HttpReply stored = w.request("POST", "/bacnetws/jaws?alt=json", "one\r\ntwo\rthree\n");
	EXPECT_EQ(stored.status, 200) << stored.body;
	EXPECT_EQ(stored.body, "");
	// Bodies that come within one second each get a file of their own: the first is named by the second, the
	// ones after it by a number after it.
	for (const char* body : {"second", "third"})
	{
		const HttpReply again = w.request("POST", "/bacnetws/jaws?alt=xml", body);
		EXPECT_EQ(again.status, 200) << again.body;
	}
	const std::vector<std::string> names = files();
	ASSERT_EQ(names.size(), 3u);
	std::vector<std::string> bodies;
	for (const std::string& name : names)
	{
		EXPECT_TRUE(std::regex_match(name, std::regex(R"(jaws\d{8}T\d{6}Z(_[1-9][0-9]*)?\.txt)"))) << name;
		bodies.push_back(contentOf(name));
	}
	std::sort(bodies.begin(), bodies.end());
	EXPECT_EQ(bodies, (std::vector<std::string>{"one\ntwo\nthree\n", "second", "third"}));

	// The directory holds at most 16 MiB: beyond, a body is refused and nothing is written.
	{
		std::ofstream filler(directory + "/filler");
		filler.seekp(16 * 1024 * 1024 - 4);
		filler << "full";
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a second of its own for the refused body
	const std::vector<std::string> before = files();
	const HttpReply refused = w.request("POST", "/bacnetws/jaws?alt=json", "too much");
	EXPECT_EQ(refused.status, 413) << refused.body;
	EXPECT_EQ(files(), before);
	Poco::File(directory).remove(true);
}

TEST_F(BACnetWebCOV, WebSocketsHoldABoundedShareOfTheRequestThreads)
{
	BACnetTreeWorld& w = world();
	// Ten sockets of ten subscriptions, each kept open by its client: every one holds a request thread for as long
	// as it is open, so no more than eight stay; a newer one ends the oldest.
	std::vector<unsigned int> ids;
	for (int i = 0; i < 10; ++i)
	{
		ids.push_back(subscribe(body("http://anywhere.example/bacnetws/cov-http-to-ws-proxy", PEER_SETPOINT)));
		ASSERT_NE(ids.back(), 0u);
	}
	const auto open = [&](unsigned int id)
	{
		return std::unique_ptr<ChildProcess>(new ChildProcess({PYTHON, PEERS, "websocket", "wss://127.0.0.1:"
			+ std::to_string(BACnetTreeWorld::HTTPS_PORT) + "/bacnetws/cov-http-to-ws-proxy/" + std::to_string(id)
			+ "?alt=json", w.token, "120"}, ZT::Test::currentEnvironment()));
	};
	std::vector<std::unique_ptr<ChildProcess>> sockets;
	for (const unsigned int id : ids)
	{
		sockets.push_back(open(id));
		ASSERT_TRUE(sockets.back()->waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << sockets.back()->output();
	}
	EXPECT_TRUE(sockets[0]->waitForOutput("closed", ZT::Test::WEB_WAIT_MS)) << sockets[0]->output();
	EXPECT_TRUE(sockets[1]->waitForOutput("closed", ZT::Test::WEB_WAIT_MS)) << sockets[1]->output();
	EXPECT_EQ(sockets[2]->output().find("closed"), std::string::npos) << sockets[2]->output();

	// A second socket of one subscription ends the first.
	std::unique_ptr<ChildProcess> again = open(ids.back());
	ASSERT_TRUE(again->waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << again->output();
	EXPECT_TRUE(sockets.back()->waitForOutput("closed", ZT::Test::WEB_WAIT_MS)) << sockets.back()->output();
	EXPECT_EQ(w.get("/bacnetws/.info?alt=json").status, 200) << "other requests are served meanwhile";
	again.reset();
	sockets.clear();
	for (const unsigned int id : ids)
		w.request("DELETE", SUBS + "/" + std::to_string(id));
}

TEST_F(BACnetWebCOV, OneOwnersSocketsEndOnlyItsOwnAndTheEndedClientIsToldWhy)
{
	BACnetTreeWorld& w = world();
	const std::string https = "https://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT);
	const std::string proxy = "wss://127.0.0.1:" + std::to_string(BACnetTreeWorld::HTTPS_PORT) + "/bacnetws/cov-http-to-ws-proxy/";
	const std::string user = std::string(BACnetTreeWorld::WEB_USER) + ":" + BACnetTreeWorld::WEB_PASSWORD;
	const auto open = [&](unsigned int id, const std::string& credentials)
	{
		return std::unique_ptr<ChildProcess>(new ChildProcess({PYTHON, PEERS, "websocket", proxy + std::to_string(id) + "?alt=json",
			credentials, "120"}, ZT::Test::currentEnvironment()));
	};
	// Another owner: basic credentials own their subscription by their address, not by the token's subject.
	const HttpReply created = ZT::Test::curlRequest(https + SUBS + "?alt=json", {"-u", user},
		body("http://anywhere.example/bacnetws/cov-http-to-ws-proxy", PEER_SETPOINT), w.home.home());
	const std::string marker = "/bacnetws/.subs/";
	ASSERT_EQ(created.status, 200) << created.body;
	const unsigned int otherId = static_cast<unsigned int>(std::stoul(created.body.substr(created.body.rfind(marker) + marker.size())));
	std::unique_ptr<ChildProcess> other = open(otherId, "basic:" + user);
	ASSERT_TRUE(other->waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << other->output();

	// The token's holder opens as many sockets as all owners together may hold: its newest ends its own oldest,
	// with a close frame that tells it to try again later, and the other owner's socket stays.
	std::vector<unsigned int> ids;
	std::vector<std::unique_ptr<ChildProcess>> sockets;
	for (int i = 0; i < 8; ++i)
	{
		ids.push_back(subscribe(body("http://anywhere.example/bacnetws/cov-http-to-ws-proxy", PEER_SETPOINT)));
		ASSERT_NE(ids.back(), 0u);
		sockets.push_back(open(ids.back(), w.token));
		ASSERT_TRUE(sockets.back()->waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << sockets.back()->output();
	}
	EXPECT_TRUE(sockets[0]->waitForOutput("closed 1013", ZT::Test::WEB_WAIT_MS)) << sockets[0]->output();
	EXPECT_EQ(other->output().find("closed"), std::string::npos) << other->output();
	EXPECT_EQ(sockets[1]->output().find("closed"), std::string::npos) << sockets[1]->output();

	sockets.clear();
	other.reset();
	for (const unsigned int id : ids)
		w.request("DELETE", SUBS + "/" + std::to_string(id));
	ZT::Test::curlRequest(https + SUBS + "/" + std::to_string(otherId), {"-u", user, "-X", "DELETE"}, "", w.home.home());
}

TEST_F(BACnetWebCOV, ACallbackThatNobodyAnswersIsLoggedOnceWithTheNumberOfItsFailedDeliveries)
{
	BACnetTreeWorld& w = world();
	std::string before;
	w.whileStopped([&] { before = w.home.query("SELECT COALESCE(MAX(id_lg_log), 0) FROM lg_log"); });
	// A receiver that answers beside one that nobody listens on: when it has the last value, so has the other been
	// offered every one.
	const Receiver witness(9106, {});
	const unsigned int refusedId = subscribe(body("http://127.0.0.1:9107/nobody", PEER_SETPOINT));
	const unsigned int witnessId = subscribe(body("http://127.0.0.1:9106/cov", PEER_SETPOINT));
	ASSERT_NE(refusedId, 0u);
	ASSERT_NE(witnessId, 0u);
	for (const char* value : {"61", "62", "63", "64", "65"})
	{
		ASSERT_EQ(w.request("PUT", "/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain", value).status, 204);
		ASSERT_TRUE(witness.waitFor(value, DELIVERY_WAIT_MS)) << tail(w.daemonOutput());
	}
	std::this_thread::sleep_for(std::chrono::seconds(1));
	for (const unsigned int id : {refusedId, witnessId})
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
	std::string entries;
	std::string failed;
	w.whileStopped([&]
	{
		const std::string since = " AND l.id_lg_log > " + before;
		entries = w.home.query("SELECT COUNT(*) FROM lg_log l WHERE id_lg_log_def IN (3041, 3058)" + since);
		failed = w.home.query("SELECT group_concat(p.param_nr || '=' || p.value, ' | ') FROM lg_log l JOIN lg_log_param p "
			"ON l.id_lg_log=p.id_lg_log WHERE l.id_lg_log_def=3058" + since);
	});
	// Six deliveries (the first value and five changes) failed: the first is logged at once, the others counted.
	EXPECT_EQ(entries, "1") << failed;
	EXPECT_NE(failed.find("0=http://127.0.0.1:9107/nobody"), std::string::npos) << failed;
	EXPECT_NE(failed.find("2=1"), std::string::npos) << failed;
}

namespace {

const std::string PEER_SETPOINT_EVERY_CHANGE = "{\"path\":\"/.bacnet/.local/1234/analog-value,1/present-value\"}";

/// Writes count whole numbers from first on to the remote device's setpoint, with a pause between them.
void writeValues(BACnetTreeWorld& w, int first, int count, int pauseMs)
{
	for (int i = 0; i < count; ++i)
	{
		ASSERT_EQ(w.request("PUT", "/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain",
			std::to_string(first + i)).status, 204);
		if (pauseMs > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
	}
}

} // namespace

TEST_F(BACnetWebCOV, SlowAndSilentCallbacksTakeNothingFromFastOnesOrWebSocketsAndConnectionsAreKept)
{
	BACnetTreeWorld& w = world();
	// Callbacks that answer after 5 s and callbacks that never answer, subscribed first so that they are met
	// first; then fast ones, one of which closes each connection after its answer.
	struct Peer
	{
		int port;
		std::vector<std::string> options;
		bool fast;
	};
	const Peer peers[] = {
		{9201, {"--delay", "5"}, false}, {9202, {"--delay", "5"}, false}, {9203, {"--delay", "5"}, false},
		{9204, {"--delay", "600"}, false}, {9205, {"--delay", "600"}, false}, {9206, {"--delay", "600"}, false},
		{9211, {}, true}, {9212, {}, true}, {9213, {}, true}, {9214, {}, true}, {9215, {}, true}, {9216, {}, true},
		{9217, {}, true}, {9218, {"--close"}, true},
	};
	std::vector<std::unique_ptr<Receiver>> receivers;
	std::vector<unsigned int> ids;
	for (const Peer& peer : peers)
	{
		receivers.emplace_back(new Receiver(peer.port, peer.options));
		ids.push_back(subscribe(body("http://127.0.0.1:" + std::to_string(peer.port) + "/cov", PEER_SETPOINT_EVERY_CHANGE,
			600)));
		ASSERT_NE(ids.back(), 0u) << peer.port;
	}
	std::vector<std::unique_ptr<ChildProcess>> sockets;
	for (int i = 0; i < 2; ++i)
	{
		ids.push_back(subscribe(body("http://127.0.0.1/bacnetws/cov-http-to-ws-proxy", PEER_SETPOINT_EVERY_CHANGE, 600)));
		ASSERT_NE(ids.back(), 0u);
		sockets.emplace_back(new ChildProcess({PYTHON, PEERS, "websocket", "wss://127.0.0.1:"
			+ std::to_string(BACnetTreeWorld::HTTPS_PORT) + "/bacnetws/cov-http-to-ws-proxy/" + std::to_string(ids.back())
			+ "?alt=json", w.token, "120"}, ZT::Test::currentEnvironment()));
		ASSERT_TRUE(sockets.back()->waitForOutput("open", ZT::Test::WEB_WAIT_MS)) << sockets.back()->output();
	}

	// 60 changes at about 10 a second; each fast receiver and each socket gets (nearly) all of them.
	const int first = 3000;
	const int changes = 60;
	writeValues(w, first, changes, 100);
	const std::size_t wanted = static_cast<std::size_t>(changes) * 95 / 100;
	const auto fastOnesHaveAll = [&]
	{
		for (std::size_t i = 0; i < receivers.size(); ++i)
		{
			if (peers[i].fast && receivers[i]->values(first).size() < static_cast<std::size_t>(changes))
				return false;
		}
		for (const auto& socket : sockets)
		{
			if (Receiver::valuesOf(*socket, "frame ", first, nullptr).size() < static_cast<std::size_t>(changes))
				return false;
		}
		return true;
	};
	for (int round = 0; round < 100 && !fastOnesHaveAll(); ++round)
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	for (std::size_t i = 0; i < receivers.size(); ++i)
	{
		if (!peers[i].fast)
			continue;
		SCOPED_TRACE(peers[i].port);
		std::size_t posts = 0;
		EXPECT_GE(receivers[i]->values(first, &posts).size(), wanted);
		// Kept connections: a few at most for all the documents (a kept one is renewed after some seconds
		// without a document), one per document for the receiver that closes them.
		if (peers[i].options.empty())
			EXPECT_LE(receivers[i]->connections(), 4u) << posts << " posts";
		else
			EXPECT_GE(receivers[i]->connections(), wanted);
	}
	for (const auto& socket : sockets)
		EXPECT_GE(Receiver::valuesOf(*socket, "frame ", first, nullptr).size(), wanted) << tail(socket->output());

	for (unsigned int id : ids)
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
}

TEST_F(BACnetWebCOV, DocumentsDroppedWhileACallbackFallsBehindAreMarkedInTheNextOne)
{
	BACnetTreeWorld& w = world();
	// Twelve subscriptions share one callback that answers nothing before every change is written, each post
	// after the daemon's time-out: its lane fills while the daemon waits and then rests, and the oldest documents
	// are dropped, however long the writes take.
	const std::string answering = ::testing::TempDir() + "cov-gap-answers-" + std::to_string(::getpid());
	std::remove(answering.c_str());
	const Receiver receiver(9221, {"--hold-until", answering});
	const std::string callback = "http://127.0.0.1:9221/gap";
	std::vector<unsigned int> ids;
	for (int i = 0; i < 12; ++i)
	{
		ids.push_back(subscribe(body(callback, PEER_SETPOINT_EVERY_CHANGE, 600)));
		ASSERT_NE(ids.back(), 0u);
	}
	const int first = 5000;
	const int changes = 40;
	writeValues(w, first, changes, 0);
	std::ofstream(answering).put('\n');

	const std::regex dropped(R"re(\$dropped\\":\\"(\d+)\\")re");
	std::size_t droppedSum = 0;
	std::size_t posts = 0;
	std::string marked;
	const std::size_t sent = static_cast<std::size_t>(changes) * ids.size();
	// Up to a minute and a half: the lane rests longer after each post the callback left unanswered.
	for (int round = 0; round < 450; ++round)
	{
		droppedSum = 0;
		marked.clear();
		// A post the callback held past the daemon's time-out is sent again after the lane's rest: the same
		// document (the same line but for its arrival time) counts once.
		std::map<std::string, std::string> documents;
		for (const std::string& line : receiver.postLines())
			documents.emplace(line.substr(0, line.rfind(' ')), line);
		posts = documents.size();
		for (const auto& document : documents)
		{
			const std::string& line = document.second;
			std::smatch match;
			if (std::regex_search(line, match, dropped))
			{
				droppedSum += std::stoul(match[1]);
				marked = line;
			}
		}
		if (droppedSum > 0 && posts + droppedSum >= sent && receiver.values(first).count(first + changes - 1) == 1)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
	ASSERT_FALSE(marked.empty()) << posts << " posts\n" << tail(w.daemonOutput());
	EXPECT_GT(droppedSum, 0u);
	// What came and what was dropped make up all that was sent (and the documents from before the writes).
	EXPECT_GE(posts + droppedSum, sent);
	EXPECT_LE(posts + droppedSum, sent + ids.size());
	// The marked document is a valid one whose mark is a count as text, after its subscription.
	const std::string document = decodeJSONString(marked.substr(marked.find(' ', 5) + 1,
		marked.rfind(' ') - marked.find(' ', 5) - 1));
	EXPECT_TRUE(parseDocument(document).valid) << document;
	EXPECT_TRUE(std::regex_search(document, std::regex(R"re(^\{"\$subscription":"/\.subs/\d+","\$dropped":"[1-9]\d*","1":)re")))
		<< document;
	for (unsigned int id : ids)
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
	std::remove(answering.c_str());
}

TEST_F(BACnetWebCOV, NewCallbacksThatHoldTheirAnswerStallNoOtherNewCallback)
{
	BACnetTreeWorld& w = world();
	// Four new callbacks that take every post and answer it one octet a second (over half a minute each, never
	// long enough to be given up on), subscribed first; then four new ones that answer at once. None of them has
	// answered before, so nobody knows yet which are slow.
	std::vector<std::unique_ptr<Receiver>> holders;
	std::vector<unsigned int> ids;
	for (int port = 9241; port <= 9244; ++port)
	{
		holders.emplace_back(new Receiver(port, {"--trickle"}));
		ids.push_back(subscribe(body("http://127.0.0.1:" + std::to_string(port) + "/held", PEER_SETPOINT_EVERY_CHANGE, 600)));
		ASSERT_NE(ids.back(), 0u) << port;
	}
	for (const auto& holder : holders)
		ASSERT_TRUE(holder->waitFor("", DELIVERY_WAIT_MS)) << "each holds its first post";
	std::vector<std::unique_ptr<Receiver>> fast;
	for (int port = 9245; port <= 9248; ++port)
	{
		fast.emplace_back(new Receiver(port, {}));
		ids.push_back(subscribe(body("http://127.0.0.1:" + std::to_string(port) + "/fast", PEER_SETPOINT_EVERY_CHANGE, 600)));
		ASSERT_NE(ids.back(), 0u) << port;
	}
	// While the first four still hold theirs, the new fast ones get their first document and the next change.
	const int value = 7100;
	writeValues(w, value, 1, 0);
	for (std::size_t i = 0; i < fast.size(); ++i)
	{
		SCOPED_TRACE(9245 + static_cast<int>(i));
		EXPECT_TRUE(fast[i]->waitFor(std::to_string(value), DELIVERY_WAIT_MS)) << tail(w.daemonOutput());
	}
	for (unsigned int id : ids)
		EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(id)).status, 204);
}

TEST_F(BACnetWebCOV, ADeletedSubscriptionTakesItsWaitingDocumentsAlongAndLeavesNoneToTheNextOnItsCallback)
{
	BACnetTreeWorld& w = world();
	// A callback that holds every post until a file appears, trickling its answer meanwhile so that the daemon
	// never gives up on it: the documents of its subscription wait in its lane behind the first.
	const std::string answering = ::testing::TempDir() + "cov-delete-answers-" + std::to_string(::getpid());
	std::remove(answering.c_str());
	const Receiver receiver(9251, {"--hold-until", answering, "--trickle"});
	const std::string callback = "http://127.0.0.1:9251/same";
	const unsigned int deleted = subscribe(body(callback, PEER_SETPOINT_EVERY_CHANGE, 600));
	ASSERT_NE(deleted, 0u);
	ASSERT_TRUE(receiver.waitFor("", DELIVERY_WAIT_MS)) << "its first post is held";
	const int first = 7200;
	writeValues(w, first, 20, 0);
	EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(deleted)).status, 204);
	const std::size_t before = receiver.bodies().size();
	std::ofstream(answering).put('\n');

	// A new subscription on the same callback: its first document is the next that goes out there.
	const unsigned int next = subscribe(body(callback, PEER_SETPOINT_EVERY_CHANGE, 600));
	ASSERT_NE(next, 0u);
	const std::string mark = "/.subs/" + std::to_string(next);
	bool arrived = false;
	for (int round = 0; round < 100 && !arrived; ++round)
	{
		for (const std::string& document : receiver.bodies())
			arrived = arrived || parseDocument(document).subscription == mark;
		if (!arrived)
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
	ASSERT_TRUE(arrived) << tail(w.daemonOutput());
	const std::vector<std::string> documents = receiver.bodies();
	std::size_t stale = 0;
	for (std::size_t i = before; i < documents.size(); ++i)
		stale += parseDocument(documents[i]).subscription == "/.subs/" + std::to_string(deleted);
	// The post under way at the deletion had arrived before it; nothing of the subscription came after.
	EXPECT_EQ(stale, 0u) << joined(documents);
	EXPECT_EQ(w.request("DELETE", SUBS + "/" + std::to_string(next)).status, 204);
	std::remove(answering.c_str());
}
