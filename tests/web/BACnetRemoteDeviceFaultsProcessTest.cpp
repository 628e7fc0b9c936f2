// Remote devices that answer wrongly, move, vanish, flood the network or never answer, met through the daemon's
// .bacnet tree: scripted devices (tests/web/support/scripted-devices.py, datagrams built by the script) on loopback
// addresses of the test's own network namespace, curl as the REST client, cov-peers.py as the COV subscriber.

#include "BACnetTreeFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::ChildProcess;
using ZT::Test::HttpReply;

namespace {

const char* const PYTHON = "/usr/bin/python3";
const std::string SCRIPT = std::string(ZT_SOURCE_DIR) + "/tests/web/support/scripted-devices.py";
const std::string COV_PEERS = std::string(ZT_SOURCE_DIR) + "/tests/web/support/cov-peers.py";
const std::string LOCAL = "/bacnetws/.bacnet/.local/";
const long EVENT_WAIT_MS = 20000;

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start)
{
	return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

/// The present value of Analog Value 1 of a device.
std::string presentValue(unsigned int device, const std::string& query = "?alt=plain")
{
	return LOCAL + std::to_string(device) + "/analog-value,1/present-value" + query;
}

/// Lines of a process's standard output that start with prefix, counted.
std::size_t countLines(const ChildProcess& process, const std::string& prefix)
{
	std::size_t count = 0;
	for (const ChildProcess::Line& line : process.stdoutLines())
		count += line.text.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
	return count;
}

/// Waits until at least count lines start with prefix; false after the time-out.
bool waitForLines(const ChildProcess& process, const std::string& prefix, std::size_t count, long timeoutMs)
{
	const Clock::time_point start = Clock::now();
	while (countLines(process, prefix) < count)
	{
		if (msSince(start) > timeoutMs)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return true;
}

/// The scripted devices, driven through their command pipe.
class ScriptedDevices
{
public:
	explicit ScriptedDevices(const std::string& directory):
		_pipe(directory + "/scripted-devices.pipe")
	{
		::unlink(_pipe.c_str());
		if (::mkfifo(_pipe.c_str(), 0600) != 0)
			throw std::runtime_error("no command pipe for the scripted devices");
		_process.reset(new ChildProcess({PYTHON, SCRIPT, _pipe}, ZT::Test::currentEnvironment()));
		if (!_process->waitForOutput("listening 47808", ZT::Test::WEB_WAIT_MS))
			throw std::runtime_error("the scripted devices do not listen: " + _process->output());
		_commands = ::open(_pipe.c_str(), O_WRONLY);
		if (_commands < 0)
			throw std::runtime_error("the command pipe does not open");
	}

	~ScriptedDevices()
	{
		::close(_commands);
		_process.reset();
		::unlink(_pipe.c_str());
	}

	/// Carries out a command and waits until the script has done it.
	void operator()(const std::string& command)
	{
		const std::size_t done = countLines(*_process, "ok " + command);
		const std::string line = command + "\n";
		ASSERT_EQ(::write(_commands, line.data(), line.size()), static_cast<ssize_t>(line.size()));
		ASSERT_TRUE(waitForLines(*_process, "ok " + command, done + 1, ZT::Test::WEB_WAIT_MS)) << _process->output();
	}

	const ChildProcess& process() const
	{
		return *_process;
	}

private:
	std::string _pipe;
	std::unique_ptr<ChildProcess> _process;
	int _commands = -1;
};

class BACnetRemoteFaults: public ZT::Test::BACnetTreeTest
{
protected:
	void SetUp() override
	{
		ZT::Test::BACnetTreeTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		devices.reset(new ScriptedDevices(world().home.home()));
	}

	void TearDown() override
	{
		devices.reset();
	}

	/// A read with its status and body, printed with the time it took.
	HttpReply timed(const std::string& method, const std::string& path, const std::string& body = "")
	{
		const Clock::time_point start = Clock::now();
		HttpReply reply = world().request(method, path, body);
		std::cout << method << " " << path << ": " << reply.status << " " << reply.body << " in " << msSince(start)
			<< " ms" << std::endl;
		return reply;
	}

	std::unique_ptr<ScriptedDevices> devices;
};

struct Expected
{
	int status;
	std::string body;
	bool whole = true; ///< The body is all of it, else a part of it.
};

void expectReply(const HttpReply& reply, const Expected& expected, const std::string& what)
{
	EXPECT_EQ(reply.status, expected.status) << what << ": " << reply.body;
	if (expected.whole)
	{
		EXPECT_EQ(reply.body, expected.body) << what;
	}
	else
	{
		EXPECT_NE(reply.body.find(expected.body), std::string::npos) << what << ": " << reply.body;
	}
}

const Expected NOT_FOUND{404, "? 9 Data not found"};

/// The "$value" members of each document a cov-peers.py receiver got, in order: each line holds its document as a
/// JSON string, where a value shows as $value\":\"<text>.
std::vector<std::vector<std::string>> documentValues(const ChildProcess& receiver)
{
	static const std::regex value(R"re(\\"\$value\\":\\"([^\\]*)\\")re");
	std::vector<std::vector<std::string>> documents;
	for (const ChildProcess::Line& line : receiver.stdoutLines())
	{
		if (line.text.compare(0, 5, "post ") != 0)
			continue;
		std::vector<std::string> values;
		for (std::sregex_iterator it(line.text.begin(), line.text.end(), value), end; it != end; ++it)
			values.push_back((*it)[1]);
		documents.push_back(values);
	}
	return documents;
}

std::string shown(const std::vector<std::vector<std::string>>& documents)
{
	std::string text;
	for (const std::vector<std::string>& values : documents)
	{
		text += "[";
		for (const std::string& value : values)
			text += "\"" + value + "\" ";
		text += "] ";
	}
	return text;
}

} // namespace

TEST_F(BACnetRemoteFaults, AValueComesOnlyFromTheDeviceObjectAndPropertyAskedAndOfItsType)
{
	ScriptedDevices& d = *devices;

	// Another device takes over a bound device's address: the old binding ends with its I-Am, and neither reads
	// nor writes of the old device reach the new one.
	d("device first 2001 127.0.0.9 normal 21.5");
	expectReply(timed("GET", presentValue(2001)), {200, "21.5"}, "the device at its address");
	d("stop first");
	d("device successor 2005 127.0.0.9 normal 77");
	d("iam successor");
	expectReply(timed("GET", presentValue(2005)), {200, "77"}, "the successor");
	expectReply(timed("GET", presentValue(2001)), NOT_FOUND, "the device that left the address");
	const HttpReply written = timed("PUT", presentValue(2001, "?alt=plain&priority=8"), "3.5");
	EXPECT_EQ(written.status, 403) << written.body;
	EXPECT_EQ(countLines(d.process(), "write successor"), 0u) << "a write of 2001 reached 2005";

	// Answers to another question, and values that are not the property's, in every representation.
	d("device wrong 2010 127.0.0.10 normal 21.5");
	const struct
	{
		const char* mode;
		std::string query;
		Expected expected;
	} answers[] = {
		{"wrong-object", "?alt=plain", NOT_FOUND},
		{"wrong-object", "?alt=json", NOT_FOUND},
		{"wrong-property", "?alt=xml", NOT_FOUND},
		{"empty", "?alt=json", NOT_FOUND},
		{"empty", "?alt=plain", NOT_FOUND},
		{"text", "?alt=json", {200, "{\"$error\":\"37\",\"$errorText\":\" 37 Unsupported data type\"}"}},
		{"text", "?alt=plain", {403, "? 37 Unsupported data type"}},
		{"text", "?alt=xml", {200, "errorText=\" 37 Unsupported data type\"", false}},
		{"two-reals", "?alt=json", {200, "{\"$error\":\"37\",\"$errorText\":\" 37 Unsupported data type\"}"}},
		{"normal", "?alt=json", {200, "{\"$value\":\"21.5\"}"}},
	};
	for (const auto& a : answers)
	{
		d(std::string("mode wrong ") + a.mode);
		expectReply(timed("GET", presentValue(2010, a.query)), a.expected, std::string(a.mode) + " " + a.query);
	}

	// A second device with a bound device's instance: the first binding stays, and the daemon says so. Once the
	// first device does not answer, its binding goes and the next read finds the one that answers.
	d("device original 2020 127.0.0.11 normal 1");
	expectReply(timed("GET", presentValue(2020)), {200, "1"}, "the first of two");
	d("device duplicate 2020 127.0.0.12 normal 2");
	d("iam duplicate");
	expectReply(timed("GET", presentValue(2020)), {200, "1"}, "the first after the second announced itself");
	const Clock::time_point asked = Clock::now();
	while (world().daemonOutput().find("device 2020 announced itself from") == std::string::npos && msSince(asked) < EVENT_WAIT_MS)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_NE(world().daemonOutput().find("device 2020 announced itself from"), std::string::npos);
	d("stop original");
	expectReply(timed("GET", presentValue(2020)), NOT_FOUND, "the first once gone");
	expectReply(timed("GET", presentValue(2020)), {200, "2"}, "the one that answers");

	// A device that moves without announcing it is found again after the first read that fails.
	d("device mover 2030 127.0.0.13 normal 30");
	expectReply(timed("GET", presentValue(2030)), {200, "30"}, "before the move");
	d("stop mover");
	d("device mover 2030 127.0.0.14 normal 31");
	expectReply(timed("GET", presentValue(2030)), NOT_FOUND, "the read that finds the old address silent");
	expectReply(timed("GET", presentValue(2030)), {200, "31"}, "after the move");

	// Priority 0 is refused as 17 is, for a remote device and the own one, and nothing is sent.
	const Expected refused{403, "? 16 Write failed. reject: parameter-out-of-range"};
	expectReply(timed("PUT", presentValue(2020, "?alt=plain&priority=0"), "5"), refused, "priority 0, remote");
	expectReply(timed("PUT", presentValue(2020, "?alt=plain&priority=17"), "5"), refused, "priority 17, remote");
	expectReply(timed("PUT", "/bacnetws/.blt/analog-value,1/present-value?alt=plain&priority=0", "5"), refused,
		"priority 0, own device");
	EXPECT_EQ(countLines(d.process(), "write duplicate"), 0u);
	expectReply(timed("PUT", presentValue(2020, "?alt=plain&priority=16"), "5"), {204, ""}, "priority 16");
	EXPECT_TRUE(waitForLines(d.process(), "write duplicate 16 5.0", 1, EVENT_WAIT_MS));

	// The second device was logged once, with both addresses.
	std::string logged;
	world().whileStopped([&]
	{
		logged = world().home.query("SELECT group_concat(p.param_nr || '=' || p.value, ' ') FROM lg_log l JOIN lg_log_param p "
			"ON l.id_lg_log = p.id_lg_log WHERE l.id_lg_log_def = 2004 GROUP BY l.id_lg_log");
	});
	EXPECT_NE(logged.find("0=2020"), std::string::npos) << logged;
	EXPECT_NE(logged.find("127.0.0.12"), std::string::npos) << logged;
	EXPECT_NE(logged.find("127.0.0.11"), std::string::npos) << logged;
	EXPECT_EQ(logged.find('\n'), std::string::npos) << "logged more than once: " << logged;
}

TEST_F(BACnetRemoteFaults, ASilentDeviceAndAFloodOfStrangersLeaveTheServiceAndTheDevicesInUseServed)
{
	ScriptedDevices& d = *devices;

	// Fifty reads of a device that never answers, and half a second later (while the first of them still wait for
	// the client's time-out, whoever else was turned away meanwhile) a read of the own device: every read gets
	// an answer, and the own one does not wait for the silent device's time-outs.
	d("device silent 2050 127.0.0.21 silent");
	const int READS = 50;
	std::vector<HttpReply> replies(READS);
	std::vector<long> tookMs(READS);
	std::vector<std::thread> readers;
	const Clock::time_point start = Clock::now();
	for (int i = 0; i < READS; ++i)
	{
		readers.emplace_back([&, i] {
			replies[i] = world().get(presentValue(2050));
			tookMs[i] = msSince(start);
		});
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	const Clock::time_point ownStart = Clock::now();
	const HttpReply own = world().get("/bacnetws/.blt/analog-value,1/present-value?alt=plain");
	const long ownMs = msSince(ownStart);
	const long ownDoneMs = msSince(start);
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_EQ(own.status, 200) << own.body;
	long lastMs = 0;
	int unanswered = 0;
	for (int i = 0; i < READS; ++i)
	{
		EXPECT_NE(replies[i].status, 200) << i;
		unanswered += replies[i].status == 0 ? 1 : 0;
		lastMs = std::max(lastMs, tookMs[i]);
	}
	EXPECT_EQ(unanswered, 0) << "connections closed without an answer";
	EXPECT_LT(ownDoneMs, lastMs) << "the own read waited for the reads of the silent device";
	// Each request the device got (its retries too) held a request thread until the client's time-out: a few
	// threads waited on it, the other reads were turned away at once.
	const std::size_t sent = countLines(d.process(), "read silent ");
	EXPECT_LT(sent, static_cast<std::size_t>(READS)) << "every read of the silent device waited on it";
	std::cout << "own read " << ownMs << " ms after the silent ones began 0.5 s before; the silent device got " << sent
		<< " requests for " << READS << " reads, the last of which ended after " << lastMs << " ms" << std::endl;

	// Thousands of unknown devices answer every Who-Is: the device in use keeps its binding, and a device asked
	// for during the flood is bound.
	d("device used 2040 127.0.0.20 normal 5");
	d("device later 2041 127.0.0.22 normal 6");
	expectReply(timed("GET", presentValue(2040)), {200, "5"}, "before the flood");
	d("flood 127.0.0.30 100000 3000");
	expectReply(timed("GET", presentValue(9999)), NOT_FOUND, "a device nobody answers for, asked for with a Who-Is");
	expectReply(timed("GET", presentValue(2040)), {200, "5"}, "the device in use after the flood");
	expectReply(timed("GET", presentValue(2041)), {200, "6"}, "a device bound in the flood");
}

TEST_F(BACnetRemoteFaults, ARemoteSubscriptionIsRenewedAfterTheDeviceRestartsAndItsSubscriberLearnsWhenItIsGone)
{
	ScriptedDevices& d = *devices;
	const int PORT = 9311;
	ChildProcess receiver({PYTHON, COV_PEERS, "receiver", std::to_string(PORT)}, ZT::Test::currentEnvironment());
	ASSERT_TRUE(receiver.waitForOutput("ready " + std::to_string(PORT), ZT::Test::WEB_WAIT_MS)) << receiver.output();

	d("device cov 2060 127.0.0.25 normal 20");
	const HttpReply created = world().request("POST", "/bacnetws/.subs?alt=json",
		"{\"label\":\"renewed\",\"callback\":\"http://127.0.0.1:" + std::to_string(PORT) + "/cb\",\"lifetime\":24,"
		"\"covs\":[{\"path\":\"/.bacnet/.local/2060/analog-value,1/present-value\"}]}");
	ASSERT_EQ(created.status, 200) << created.body;
	const Clock::time_point subscribed = Clock::now();
	ASSERT_TRUE(waitForLines(d.process(), "subscribe cov ", 1, EVENT_WAIT_MS)) << d.process().output();

	// The device restarts and forgets its subscribers; the renewal brings the subscription back.
	d("device cov 2060 127.0.0.25 normal 20");
	ASSERT_TRUE(waitForLines(d.process(), "subscribe cov ", 2, EVENT_WAIT_MS)) << d.process().output();
	std::cout << "renewed " << msSince(subscribed) << " ms after the subscription" << std::endl;
	d("value cov 77");
	d("notify cov");
	EXPECT_TRUE(waitForLines(receiver, "post /cb", 1, EVENT_WAIT_MS)) << receiver.output();
	EXPECT_NE(receiver.output().find("\\\"$value\\\":\\\"77\\\""), std::string::npos) << receiver.output();

	// The device goes silent: the next renewal fails and the subscriber gets the fault, once.
	d("mode cov mute");
	const Clock::time_point muted = Clock::now();
	ASSERT_TRUE(waitForLines(receiver, "post /cb", 2, EVENT_WAIT_MS)) << receiver.output();
	std::cout << "fault delivered " << msSince(muted) << " ms after the device went silent" << std::endl;
	const std::string output = receiver.output();
	EXPECT_NE(output.find("\\\"$error\\\":\\\"24\\\""), std::string::npos) << output;
	EXPECT_NE(output.find("/.bacnet/.local/2060/analog-value,1/present-value"), std::string::npos) << output;
}

TEST_F(BACnetRemoteFaults, ASubscriberGetsTheChangesItsIncrementAsksForNoRepeatsAndTheFlagsAsAReadShowsThem)
{
	ScriptedDevices& d = *devices;
	const int PORT = 9312;
	ChildProcess receiver({PYTHON, COV_PEERS, "receiver", std::to_string(PORT)}, ZT::Test::currentEnvironment());
	ASSERT_TRUE(receiver.waitForOutput("ready " + std::to_string(PORT), ZT::Test::WEB_WAIT_MS)) << receiver.output();

	d("device steps 2070 127.0.0.26 normal 100");
	d("device steady 2071 127.0.0.28 normal 20");
	d("device refusing 2072 127.0.0.29 normal 50");
	d("refuse-property refusing");
	const HttpReply created = world().request("POST", "/bacnetws/.subs?alt=json",
		"{\"label\":\"steps\",\"callback\":\"http://127.0.0.1:" + std::to_string(PORT) + "/cb\",\"lifetime\":300,\"covs\":["
		"{\"path\":\"/.bacnet/.local/2070/analog-value,1/present-value\",\"increment\":5},"
		"{\"path\":\"/.bacnet/.local/2071/analog-value,1/present-value\"},"
		"{\"path\":\"/.bacnet/.local/2072/analog-value,1/present-value\",\"increment\":2}]}");
	ASSERT_EQ(created.status, 200) << created.body;
	const std::string subscription = created.body.substr(created.body.rfind('/') + 1);
	// A path with an increment is subscribed as its property with the increment, and as its object where the
	// device does not offer that.
	ASSERT_TRUE(waitForLines(d.process(), "subscribe-property steps " + subscription + " 120 85 5.0", 1, EVENT_WAIT_MS))
		<< d.process().output();
	ASSERT_TRUE(waitForLines(d.process(), "subscribe steady " + subscription + " 120", 1, EVENT_WAIT_MS))
		<< d.process().output();
	ASSERT_TRUE(waitForLines(d.process(), "subscribe refusing " + subscription + " 120", 1, EVENT_WAIT_MS))
		<< d.process().output();

	// Each device notifies its value and status flags once they are set.
	const struct
	{
		const char* device;
		const char* value;
		const char* flags;
	} steps[] = {
		{"steps", "100", "0"},     // the first value: sent
		{"steps", "101", "0"},     // less than 5 from the last one sent
		{"steps", "104.5", "0"},
		{"steps", "96", "0"},
		{"steps", "105", "0"},     // 5 from 100: sent
		{"steps", "107", "0"},
		{"steps", "107", "0x40"},  // the fault flag: sent
		{"steps", "111", "0x40"},  // less than 5 from 107
		{"steady", "20", "0"},     // sent
		{"steady", "20", "0"},     // nothing changed
		{"steady", "20.25", "0"},  // no increment: every change is sent
		{"refusing", "50", "0"},   // sent
		{"refusing", "51", "0"},   // the increment holds at the daemon
		{"refusing", "52.5", "0"}, // sent
	};
	for (const auto& step : steps)
	{
		d(std::string("value ") + step.device + " " + step.value);
		d(std::string("flags ") + step.device + " " + step.flags);
		d(std::string("notify ") + step.device);
	}
	// The status flags a read shows are those of the documents.
	const HttpReply flags = world().get(LOCAL + "2070/analog-value,1/status-flags?alt=plain");
	ASSERT_EQ(flags.status, 200) << flags.body;
	EXPECT_EQ(flags.body, "fault");

	// A renewal is answered by the devices with their values, unchanged: no news for the subscriber.
	ASSERT_EQ(world().request("PUT", "/bacnetws/.subs/" + subscription + "?alt=plain", "600").status, 204);
	ASSERT_TRUE(waitForLines(d.process(), "subscribe-property steps ", 2, EVENT_WAIT_MS)) << d.process().output();
	ASSERT_TRUE(waitForLines(d.process(), "subscribe steady ", 2, EVENT_WAIT_MS)) << d.process().output();
	ASSERT_TRUE(waitForLines(d.process(), "subscribe refusing ", 2, EVENT_WAIT_MS)) << d.process().output();
	d("notify steps");
	d("notify steady");
	d("notify refusing");
	d("value steady 30");
	d("notify steady");

	const std::vector<std::vector<std::string>> expected = {
		{"100", ""}, {"105", ""}, {"107", "fault"}, {"20", ""}, {"20.25", ""}, {"50", ""}, {"52.5", ""}, {"30", ""}};
	const Clock::time_point start = Clock::now();
	while (documentValues(receiver).size() < expected.size() && msSince(start) < EVENT_WAIT_MS)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	// A document that should not have come would have come before the last one, on the same callback.
	EXPECT_EQ(shown(documentValues(receiver)), shown(expected)) << receiver.output();
	EXPECT_EQ(countLines(d.process(), "subscribe-property refusing "), 0u);
	EXPECT_EQ(receiver.output().find("$error"), std::string::npos) << "a refused subscription to a property is no fault";
	EXPECT_EQ(world().request("DELETE", "/bacnetws/.subs/" + subscription).status, 204);
}

TEST_F(BACnetRemoteFaults, ReadsOfADeviceThatAnswersSlowlyAreWaitedForOrToldWhenToComeBackNeverNotFound)
{
	ScriptedDevices& d = *devices;
	d("device slow 2080 127.0.0.27 slow 12.5");
	expectReply(timed("GET", presentValue(2080)), {200, "12.5"}, "the first read, which finds the device");

	const auto atOnce = [&](int count)
	{
		std::vector<HttpReply> replies(static_cast<std::size_t>(count));
		std::vector<std::thread> readers;
		for (int i = 0; i < count; ++i)
			readers.emplace_back([&, i] { replies[static_cast<std::size_t>(i)] = world().get(presentValue(2080)); });
		for (std::thread& reader : readers)
			reader.join();
		return replies;
	};
	// Twenty reads at once: four are sent at a time, each answered within a second, and the others wait their turn.
	for (const HttpReply& reply : atOnce(20))
		expectReply(reply, {200, "12.5"}, "one of twenty");

	// More than may wait on the device: those beyond are told to come back, and none hears that there is no such data.
	int values = 0;
	for (const HttpReply& reply : atOnce(60))
	{
		if (reply.status == 200)
		{
			EXPECT_EQ(reply.body, "12.5");
			++values;
			continue;
		}
		EXPECT_EQ(reply.status, 503) << reply.body;
		EXPECT_NE(reply.headers.find("Retry-After: "), std::string::npos) << reply.headers;
	}
	EXPECT_GE(values, 20) << "the reads that may wait on the device were not all served";
	expectReply(timed("GET", presentValue(2080)), {200, "12.5"}, "a read after them");
}

TEST_F(BACnetRemoteFaults, ADeviceInstanceNoDeviceCanHaveIsNotFoundWithoutASearch)
{
	// A device nobody answers for is searched for until the client's time-out; an instance beyond the range, or the
	// one that stands for none, is not searched for at all: its read, begun after the search, ends before it.
	const std::string impossible[] = {presentValue(4194303), presentValue(4194304), presentValue(4294967295u),
		LOCAL + "4194304?alt=json", LOCAL + "4194304/device,4194304/object-name?alt=plain"};
	unsigned int absent = 4194302;
	for (const std::string& path : impossible)
	{
		SCOPED_TRACE(path);
		// On a machine whose cores other tests keep busy one read may stall by itself for as long as a search:
		// a read that is searched for stalls every time, so the best of three tells them apart.
		long impossibleMs = 0;
		long searchedMs = 0;
		for (int attempt = 0; attempt < 3; ++attempt)
		{
			const Clock::time_point start = Clock::now();
			HttpReply searched;
			// Another device each time: none of them is known not to answer from an earlier search.
			std::thread search([&, device = absent--] {
				searched = world().get(presentValue(device));
				searchedMs = msSince(start);
			});
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			EXPECT_EQ(timed("GET", path).status, 404);
			impossibleMs = msSince(start);
			search.join();
			expectReply(searched, NOT_FOUND, "the device nobody answers for");
			if (impossibleMs < searchedMs)
				break;
		}
		EXPECT_LT(impossibleMs, searchedMs) << "the read of an impossible instance waited as long as a search";
	}
}
