// The trend-log pusher as the daemon's app manager runs it: pusher instances of apps 500 (FTP) and 504 (hub)
// collect the trend logs of remote devices (tests/peers/bacnet-js-trendlog-device.js, @bacnet-js/client) over
// BACnet/IP, page by page with ReadRange, and upload them at the offset after each one-minute period boundary:
// to pyftpdlib as JSON, XML and gzip-compressed JSON, and as events to mosquitto behind TLS, read back with
// mosquitto_sub. One FTP server is killed in the middle of an upload and started again, the broker is stopped
// before it acknowledges an event; across these failures every record the devices hold must arrive in exactly one
// complete document or event. Everything runs in the test process's own network namespace (BACnetTreeFixture),
// so the receivers listen on fixed ports that the pusher rows name.

#include "BACnetTreeFixture.h"

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/InflatingStream.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const std::string SOURCE = ZT_SOURCE_DIR;
const int FTP_PORT = 2121;          ///< The FTP server of the JSON, XML and gzip pushers.
const int FTP_FAILING_PORT = 2122;  ///< The FTP server that is killed during an upload.
const int BROKER_PORT = 8883;
const char* const FTP_USER = "tl";
const char* const FTP_PASSWORD = "pw-tl";
const char* const HUB_KEY = "dGVzdC1kZXZpY2Uta2V5LW9mLXRoZS1wdXNoZXI=";
const unsigned OFFSET_SECONDS = 7;
/// Bound of the waits for an upload: a period, the offset and the start of a sanitised daemon.
const long UPLOAD_WAIT_MS = 150000;

/// The remote devices: instance, records, records per ReadRange answer, delay of each answer in milliseconds.
struct Device
{
	unsigned instance;
	unsigned records;
	unsigned perAnswer;
	unsigned delayMs;
};
const Device SMALL{77, 30, 30, 0};
/// The hub's second device answers late, so that the broker can be stopped between the two events.
const Device SLOW{78, 12, 12, 800};
/// Large enough that its upload takes a while: 400 answers.
const Device LARGE{79, 20000, 50, 0};

/// The stored list of last-uploaded times (parameter 86): per device its Trend Log 1, uploaded before the
/// first record (2024-06-01 00:00, local time, which is UTC here). Each entry is the BACnetDeviceObjectReference
/// ([0] device, [1] object) followed by the application-tagged date and time.
std::string loggers(const std::vector<Device>& devices)
{
	std::string text;
	for (const Device& device: devices)
	{
		char entry[64];
		std::snprintf(entry, sizeof entry, "0C%08X1C%08XA47C060106B400000000", (8u << 22) | device.instance, (20u << 22) | 1u);
		text += entry;
	}
	return text;
}

/// One FTP server of ftp_receiver.py on a fixed port, for one user whose root holds the directories given.
class FtpServer
{
public:
	FtpServer(int port, const std::vector<std::string>& directories): _port(port)
	{
		for (const std::string& directory: directories) Poco::File(root.path() + "/" + directory).createDirectories();
		start();
	}

	void start()
	{
		_process.reset(new ChildProcess({"/usr/bin/python3", SOURCE + "/ZT_BACnetApps/tests/ftp_receiver.py", "--port",
			std::to_string(_port), root.path(), FTP_USER, FTP_PASSWORD}, ZT::Test::currentEnvironment()));
		if (!_process->waitForOutput("listening ", 20000)) throw std::runtime_error("pyftpdlib does not listen: " + _process->output());
	}

	void kill()
	{
		_process->signal(SIGKILL);
		_process->waitForExit(10000);
	}

	/// The files of a directory by name with their content.
	std::map<std::string, std::string> files(const std::string& directory) const
	{
		std::map<std::string, std::string> contents;
		for (Poco::DirectoryIterator it(root.path() + "/" + directory), end; it != end; ++it)
		{
			std::ifstream in(it->path(), std::ios::binary);
			contents[it.name()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		return contents;
	}

	/// The size of the largest file in the directory.
	std::size_t largestFile(const std::string& directory) const
	{
		std::size_t largest = 0;
		for (Poco::DirectoryIterator it(root.path() + "/" + directory), end; it != end; ++it)
			largest = std::max<std::size_t>(largest, it->getSize());
		return largest;
	}

	ZT::Test::TempDir root;

private:
	int _port;
	std::unique_ptr<ChildProcess> _process;
};

/// mosquitto with a TLS listener on a fixed port, certificate by a test authority, every login let in (the
/// password is a signature it cannot check); and mosquitto_sub printing each event on a line of its own.
class Broker
{
public:
	Broker()
	{
		const std::string dir = files.path();
		const std::string script = "cd '" + dir + "' && "
			"openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj /CN=pusher-test-ca -days 2 && "
			"openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost && "
			"printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > san.ext && "
			"openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile san.ext";
		const ZT::Test::CommandResult made = ZT::Test::runCommand({"sh", "-c", script});
		if (made.exitCode != 0) throw std::runtime_error("no test certificate: " + made.err);
		std::ofstream(dir + "/mosquitto.conf") << "listener " << BROKER_PORT << " 127.0.0.1\n"
			<< "cafile " << dir << "/ca.pem\ncertfile " << dir << "/server.pem\nkeyfile " << dir << "/server.key\n"
			<< "allow_anonymous true\npersistence false\nlog_dest stdout\nlog_type all\n"
			// Started as root, mosquitto would change to its own user, which may not read these files.
			<< (::geteuid() == 0 ? "user root\n" : "");
		start();
	}

	std::string caFile() const { return files.file("ca.pem"); }

	void start()
	{
		// Line-buffered, so that the log and the events show as they happen; Debian installs the broker in /usr/sbin.
		const std::string mosquitto = ::access("/usr/sbin/mosquitto", X_OK) == 0 ? "/usr/sbin/mosquitto" : ZT::Test::which("mosquitto");
		_broker.reset(new ChildProcess({ZT::Test::which("stdbuf"), "-oL", mosquitto, "-c", files.file("mosquitto.conf")},
			ZT::Test::currentEnvironment()));
		if (!_broker->waitForOutput("Opening ipv4 listen socket on port " + std::to_string(BROKER_PORT), 20000))
			throw std::runtime_error("mosquitto does not listen: " + _broker->output());
		_subscribers.emplace_back(new ChildProcess({ZT::Test::which("stdbuf"), "-oL", ZT::Test::which("mosquitto_sub"), "-h", "127.0.0.1", "-p", std::to_string(BROKER_PORT),
			"--cafile", caFile(), "-t", "devices/#", "-q", "1", "-v"}, ZT::Test::currentEnvironment()));
		if (!_broker->waitForOutput("Received SUBSCRIBE", 20000)) throw std::runtime_error("mosquitto_sub does not subscribe: " + _broker->output());
	}

	/// SIGSTOP: connections stay open, nothing is answered.
	void pause() { _broker->signal(SIGSTOP); }

	/// Kills the broker and ends its subscriber, which would otherwise come back to the next broker and count
	/// its events twice; what the subscriber printed stays.
	void kill()
	{
		_broker->signal(SIGKILL);
		_broker->waitForExit(10000);
		for (const auto& subscriber: _subscribers)
		{
			subscriber->signal(SIGTERM);
			subscriber->waitForExit(10000);
		}
	}

	/// Every event that reached a subscriber so far: the payloads, in order.
	std::vector<std::string> events() const
	{
		std::vector<std::string> payloads;
		for (const auto& subscriber: _subscribers)
			for (const ChildProcess::Line& line: subscriber->stdoutLines())
			{
				const std::size_t space = line.text.find(' ');
				if (line.text.compare(0, 8, "devices/") == 0 && space != std::string::npos) payloads.push_back(line.text.substr(space + 1));
			}
		return payloads;
	}

	ZT::Test::TempDir files;

private:
	std::unique_ptr<ChildProcess> _broker;
	std::vector<std::unique_ptr<ChildProcess>> _subscribers;
};

/// What the suite's world runs beside the daemon, started inside its network namespace before the daemon.
struct Receivers
{
	Receivers(): ftp(FTP_PORT, {"json", "xml", "gz", "hostile"}), failingFtp(FTP_FAILING_PORT, {"large"})
	{
		ftp.root.write("hostile/victim.txt", "kept");
	}

	FtpServer ftp;
	FtpServer failingFtp;
	Broker broker;
	std::vector<std::unique_ptr<ChildProcess>> devices;
};

std::unique_ptr<Receivers> receivers;

void startDevice(const Device& device)
{
	std::map<std::string, std::string> environment = ZT::Test::currentEnvironment();
	environment["TZ"] = "UTC";
	receivers->devices.emplace_back(new ChildProcess({ZT::Test::which("node"), SOURCE + "/tests/peers/bacnet-js-trendlog-device.js",
		std::to_string(device.instance), std::to_string(BACnetTreeWorld::BACNET_PORT), std::to_string(device.perAnswer),
		std::to_string(device.records), std::to_string(device.delayMs)}, environment));
	if (!receivers->devices.back()->waitForOutput("listening ", 30000))
		throw std::runtime_error("the trend-log device does not listen: " + receivers->devices.back()->output());
}

struct Parameter
{
	int number;   ///< ap_app_property.id
	int datatype; ///< also the application tag
	std::string value;
};

/// The FTP layout of app 500: parent, site, name, file tag, user, format, markup flags (names resolved, not
/// formatted), devices always, interval 1 min, offset, retries 0, retry interval, -, compression, server,
/// login, directory, collect mode 0 (the stored list), no rescan, the list, no black list, no start time.
std::vector<Parameter> ftpParameters(const std::string& tag, int format, int compression, int port, const std::string& directory,
	const std::vector<Device>& devices)
{
	return {{1, 2, "7"}, {2, 7, "site-7"}, {3, 7, "Site seven"}, {4, 7, tag}, {5, 7, "hub-user"}, {6, 9, std::to_string(format)},
		{7, 8, "true,false"}, {8, 2, "1"}, {9, 2, "1"}, {10, 2, std::to_string(OFFSET_SECONDS)}, {11, 2, "0"}, {12, 2, "1"}, {13, 9, "0"},
		{14, 9, std::to_string(compression)}, {15, 7, "127.0.0.1:" + std::to_string(port)}, {16, 7, FTP_USER}, {17, 7, FTP_PASSWORD},
		{18, 7, directory}, {19, 9, "0"}, {20, 2, "0"}, {86, 3513, loggers(devices)}, {88, 0, "NULL"}, {89, 0, "NULL"}};
}

/// The hub layout of app 504: interval, offset, retries, retry interval, connection string, site, collect
/// mode, rescan, the list, black list, start time.
std::vector<Parameter> hubParameters(const std::vector<Device>& devices)
{
	return {{1, 2, "1"}, {2, 2, std::to_string(OFFSET_SECONDS)}, {3, 2, "0"}, {4, 2, "1"},
		{5, 7, "HostName=localhost:" + std::to_string(BROKER_PORT) + ";DeviceId=pusher;SharedAccessKey=" + HUB_KEY}, {6, 7, "site-hub"},
		{7, 9, "0"}, {8, 2, "0"}, {86, 3513, loggers(devices)}, {88, 0, "NULL"}, {89, 0, "NULL"}};
}

/// App rows: one app of catalogue id appId with the parameters of the first instance as defaults, and one
/// instance per parameter set, each with its values stored per instance.
void addApp(DaemonHome& home, int idApp, int appId, int firstInstance, const std::vector<std::vector<Parameter>>& instances)
{
	std::ostringstream sql;
	const int root = idApp * 100;
	sql << "INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (" << idApp << ", 4242, " << appId << ", 2, 'Pusher"
		<< appId << "');"
		<< "INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag, structure,"
		<< " default_value, id_bn_eng_unit) VALUES (" << root << ", " << idApp << ", " << root << ", 0, 0, 0, 0, NULL, 95);";
	for (const Parameter& p: instances.front())
	{
		sql << "INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
			<< " structure, default_value, id_bn_eng_unit) VALUES (" << root + p.number << ", " << idApp << ", " << root << ", " << p.number
			<< ", " << p.datatype << ", " << (p.datatype == 3513 ? 0 : p.datatype) << ", " << (p.number == 86 ? 2 : 0) << ", '" << p.value
			<< "', 95);";
	}
	int instance = firstInstance;
	for (const std::vector<Parameter>& parameters: instances)
	{
		sql << "INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES ("
			<< instance << ", " << idApp << ", 1, " << instance - firstInstance + 1 << ", 1);";
		for (const Parameter& p: parameters)
		{
			sql << "INSERT INTO ap_app_property_instance (id_ap_app_instance, id_ap_app_property, value) VALUES (" << instance << ", "
				<< root + p.number << ", '" << p.value << "');";
		}
		++instance;
	}
	home.exec(sql.str());
}

/// Pusher instances whose stored FTP texts carry further FTP commands after CR LF, as a database written before
/// the web service checked them may hold: a user that logs in and deletes a file of the receiver, a directory
/// and a file tag that would delete it too. Their ids follow the four pushers above.
struct HostileText
{
	int instance;
	int parameter;
	std::string value;
	const char* what; ///< as the failure names the text
};
const HostileText HOSTILE_TEXTS[] = {
	{604, 16, std::string(FTP_USER) + "\r\nPASS " + FTP_PASSWORD + "\r\nDELE hostile/victim.txt\r\nUSER " + FTP_USER, "user"},
	{605, 18, "hostile\r\nDELE victim.txt", "directory"},
	{606, 4, "H\r\nDELE victim.txt\r\nNOOP", "file name"},
};

std::vector<Parameter> hostileParameters(const HostileText& hostile)
{
	std::vector<Parameter> parameters = ftpParameters("H", 1, 0, FTP_PORT, "hostile", {SMALL});
	for (Parameter& p: parameters)
	{
		if (p.number == hostile.parameter) p.value = hostile.value;
	}
	return parameters;
}

void addPushers(DaemonHome& home)
{
	home.environment["TZ"] = "UTC";
	receivers.reset(new Receivers);
	home.environment["ZT_IOTHUB_CA_FILE"] = receivers->broker.caFile();
	for (const Device& device: {SMALL, SLOW, LARGE}) startDevice(device);
	addApp(home, 50, 500, 600,
		{ftpParameters("J", 1, 0, FTP_PORT, "json", {SMALL}), ftpParameters("X", 0, 0, FTP_PORT, "xml", {SMALL}),
			ftpParameters("G", 1, 1, FTP_PORT, "gz", {SMALL}), ftpParameters("L", 1, 0, FTP_FAILING_PORT, "large", {LARGE}),
			hostileParameters(HOSTILE_TEXTS[0]), hostileParameters(HOSTILE_TEXTS[1]), hostileParameters(HOSTILE_TEXTS[2])});
	addApp(home, 54, 504, 610, {hubParameters({SMALL, SLOW})});
}

class TrendLogPusher: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite() { setUpWorld(addPushers); }
	static void TearDownTestSuite()
	{
		BACnetTreeTest::TearDownTestSuite();
		receivers.reset();
	}

	/// Waits until condition holds, at most limitMs; whether it does.
	template <typename Condition>
	static bool waitFor(Condition condition, long limitMs, long stepMs = 100)
	{
		for (long waited = 0; !condition(); waited += stepMs)
		{
			if (waited >= limitMs) return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
		}
		return true;
	}
};

std::string inflate(const std::string& compressed)
{
	std::istringstream in(compressed);
	Poco::InflatingInputStream inflater(in, Poco::InflatingStreamBuf::STREAM_GZIP);
	return std::string(std::istreambuf_iterator<char>(inflater), std::istreambuf_iterator<char>());
}

/// One record as a document carries it: its time stamp and its value, as text.
struct Record
{
	std::string timestamp;
	std::string value;
};

/// The records of a JSON document or event, in document order: every object with a "timestamp" and a
/// "log-datum" (whose "real-value" is the value).
void jsonRecords(const Poco::Dynamic::Var& node, std::vector<Record>& records)
{
	if (node.type() == typeid(Poco::JSON::Object::Ptr))
	{
		Poco::JSON::Object::Ptr object = node.extract<Poco::JSON::Object::Ptr>();
		if (object->has("timestamp") && object->has("log-datum"))
		{
			Poco::JSON::Object::Ptr datum = object->getObject("log-datum");
			records.push_back({object->getValue<std::string>("timestamp"), datum && datum->has("real-value") ? datum->get("real-value").toString() : "?"});
			return;
		}
		std::vector<std::string> names;
		object->getNames(names);
		for (const std::string& name: names) jsonRecords(object->get(name), records);
	}
	else if (node.type() == typeid(Poco::JSON::Array::Ptr))
	{
		Poco::JSON::Array::Ptr array = node.extract<Poco::JSON::Array::Ptr>();
		for (std::size_t i = 0; i < array->size(); ++i) jsonRecords(array->get(i), records);
	}
}

/// The first member of that name anywhere in the tree, as text; empty when there is none.
std::string jsonMember(const Poco::Dynamic::Var& node, const std::string& name)
{
	if (node.type() == typeid(Poco::JSON::Object::Ptr))
	{
		Poco::JSON::Object::Ptr object = node.extract<Poco::JSON::Object::Ptr>();
		if (object->has(name)) return object->get(name).toString();
		std::vector<std::string> names;
		object->getNames(names);
		for (const std::string& member: names)
		{
			const std::string found = jsonMember(object->get(member), name);
			if (!found.empty()) return found;
		}
	}
	return "";
}

/// The JSON text as a tree; the FTP document is one member without enclosing braces. Throws when it does not parse
/// (a document cut short).
Poco::Dynamic::Var parseJson(const std::string& text)
{
	Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
	const std::size_t first = text.find_first_not_of(" \t\r\n");
	return parser.parse(first != std::string::npos && text[first] == '{' ? text : "{" + text + "}");
}

/// The records of an XML document: every element named "timestamp" (its value) with the "real-value" beside it.
std::vector<Record> xmlRecords(const std::string& text)
{
	Poco::XML::DOMParser parser;
	Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
	std::vector<Record> records;
	Poco::AutoPtr<Poco::XML::NodeList> all = document->getElementsByTagName("*");
	for (unsigned long i = 0; i < all->length(); ++i)
	{
		auto* element = static_cast<Poco::XML::Element*>(all->item(i));
		if (element->getAttribute("name") != "timestamp") continue;
		Record record{element->getAttribute("value"), "?"};
		Poco::AutoPtr<Poco::XML::NodeList> siblings = static_cast<Poco::XML::Element*>(element->parentNode())->getElementsByTagName("*");
		for (unsigned long j = 0; j < siblings->length(); ++j)
		{
			auto* candidate = static_cast<Poco::XML::Element*>(siblings->item(j));
			if (candidate->getAttribute("name") == "real-value") record.value = candidate->getAttribute("value");
		}
		records.push_back(record);
	}
	return records;
}

/// What a receiver got of one device's log: how often each record arrived (by its number n, whose value is
/// n + 0.5), and the records that are none of the device's.
struct Tally
{
	std::map<unsigned, int> arrivals;
	std::vector<std::string> strangers;

	void add(const Record& record, const Device& device)
	{
		const double value = std::atof(record.value.c_str());
		const long n = static_cast<long>(value - 0.5);
		// Record n was logged at 2024-06-01 12:00 UTC plus n minutes.
		const Poco::DateTime logged = Poco::DateTime(2024, 6, 1, 12, 0, 0) + Poco::Timespan(0, 0, static_cast<int>(n), 0, 0);
		if (n < 1 || n > static_cast<long>(device.records) || value != n + 0.5
			|| record.timestamp.compare(0, 19, Poco::DateTimeFormatter::format(logged, "%Y-%m-%dT%H:%M:%S")) != 0)
		{
			strangers.push_back(record.timestamp + " " + record.value);
			return;
		}
		++arrivals[static_cast<unsigned>(n)];
	}

	/// Every record of the device arrived exactly once.
	void expectEachOnce(const Device& device, const std::string& where) const
	{
		EXPECT_TRUE(strangers.empty()) << where << ": " << strangers.size() << " records the device does not hold, first " << strangers.front();
		EXPECT_EQ(device.records, arrivals.size()) << where;
		for (const auto& [n, count]: arrivals) EXPECT_EQ(1, count) << where << ": record " << n;
	}
};

/// The records of each device in the hub's events so far, by device instance ("tl-device-id" of the event).
std::map<unsigned, Tally> hubTallies(std::vector<std::string>& problems)
{
	std::map<unsigned, Tally> tallies;
	for (const std::string& event: receivers->broker.events())
	{
		try
		{
			const Poco::Dynamic::Var tree = parseJson(event);
			if (jsonMember(tree, "site-identifier") != "site-hub") problems.push_back("no site: " + event);
			std::vector<Record> records;
			jsonRecords(tree, records);
			if (records.empty()) continue;
			const unsigned instance = static_cast<unsigned>(std::atoi(jsonMember(tree, "tl-device-id").c_str()));
			const Device& device = instance == SMALL.instance ? SMALL : SLOW;
			if (instance != SMALL.instance && instance != SLOW.instance) problems.push_back("no device of the list: " + event.substr(0, 200));
			for (const Record& record: records) tallies[device.instance].add(record, device);
		}
		catch (const Poco::Exception& e)
		{
			problems.push_back(e.displayText() + ": " + event.substr(0, 200));
		}
	}
	return tallies;
}

/// The records of the complete documents in a directory of the FTP server; documents cut short are counted.
Tally ftpTally(const FtpServer& server, const std::string& directory, const Device& device,
	const std::function<std::vector<Record>(const std::string&)>& recordsOf, int* incomplete = nullptr)
{
	Tally tally;
	for (const auto& [name, content]: server.files(directory))
	{
		try
		{
			for (const Record& record: recordsOf(content)) tally.add(record, device);
		}
		catch (const Poco::Exception&)
		{
			if (incomplete) ++*incomplete;
			else tally.strangers.push_back("a document that does not parse: " + name);
		}
	}
	return tally;
}

std::vector<Record> recordsOfJson(const std::string& text)
{
	std::vector<Record> records;
	jsonRecords(parseJson(text), records);
	return records;
}

} // namespace

TEST_F(TrendLogPusher, EveryRecordArrivesOnceAtEachReceiverAcrossAKilledServerAndAStoppedBroker)
{
	// The first uploads, all at the same moment: the large document's server is killed while it arrives and comes
	// back at once on its port; the broker stops once the hub's first event is through, before the second one
	// (whose device answers late) is acknowledged.
	bool killed = false;
	bool paused = false;
	const bool interrupted = waitFor(
		[&] {
			if (!killed && receivers->failingFtp.largestFile("large") > 100000)
			{
				receivers->failingFtp.kill();
				receivers->failingFtp.start();
				killed = true;
			}
			if (!paused && !receivers->broker.events().empty())
			{
				receivers->broker.pause();
				paused = true;
			}
			return killed && paused;
		},
		UPLOAD_WAIT_MS, 20);
	ASSERT_TRUE(interrupted) << "killed " << killed << ", paused " << paused << "\n" << world().daemonOutput();
	ASSERT_TRUE(waitFor([] { return world().daemonOutput().find("TL-Uploader: SendEvent() to Azure Server \"localhost:") != std::string::npos; },
		30000))
		<< world().daemonOutput();
	receivers->broker.kill();
	receivers->broker.start();

	// The next period brings the large document whole, the hub's events again and a second document of each form,
	// which holds no record that the first one had.
	std::vector<std::string> problems;
	const bool delivered = waitFor(
		[&] {
			problems.clear();
			std::map<unsigned, Tally> hub = hubTallies(problems);
			int incomplete = 0;
			return hub[SLOW.instance].arrivals.size() == SLOW.records
				&& ftpTally(receivers->failingFtp, "large", LARGE, recordsOfJson, &incomplete).arrivals.size() == LARGE.records
				&& receivers->ftp.files("json").size() >= 2 && receivers->ftp.files("xml").size() >= 2 && receivers->ftp.files("gz").size() >= 2;
		},
		UPLOAD_WAIT_MS, 500);
	ASSERT_TRUE(delivered) << world().daemonOutput();

	SCOPED_TRACE(world().daemonOutput());
	// JSON, XML and gzip-compressed JSON: every document whole, named by its tag and the upload time, which lies at
	// the offset after a minute boundary; every record of the device once.
	const struct
	{
		const char* directory;
		const char* tagAndExtension[2];
		std::function<std::vector<Record>(const std::string&)> records;
	} forms[] = {
		{"json", {"J", ".json"}, recordsOfJson},
		{"xml", {"X", ".xml"}, xmlRecords},
		{"gz", {"G", ".gz"}, [](const std::string& content) { return recordsOfJson(inflate(content)); }},
	};
	const std::regex fileName(R"(tl_([A-Z])_\d{6}_\d{4}(\d{5})(\.[a-z]+)?)");
	for (const auto& form: forms)
	{
		SCOPED_TRACE(form.directory);
		for (const auto& [name, content]: receivers->ftp.files(form.directory))
		{
			std::smatch parts;
			ASSERT_TRUE(std::regex_match(name, parts, fileName)) << name;
			EXPECT_EQ(form.tagAndExtension[0], parts[1].str());
			EXPECT_EQ(form.tagAndExtension[1], parts[3].str());
			// The wait is counted in whole milliseconds: the upload may begin a moment before the offset.
			const long milliseconds = std::stol(parts[2].str());
			EXPECT_GE(milliseconds, static_cast<long>(OFFSET_SECONDS) * 1000 - 5) << name;
			EXPECT_LT(milliseconds, static_cast<long>(OFFSET_SECONDS + 2) * 1000) << name;
		}
		ftpTally(receivers->ftp, form.directory, SMALL, form.records).expectEachOnce(SMALL, form.directory);
	}

	// The server killed in the middle: the whole document with every record; the cut one that the interrupted
	// upload left under its temporary name is gone with the next period's upload.
	int incomplete = 0;
	const Tally large = ftpTally(receivers->failingFtp, "large", LARGE, recordsOfJson, &incomplete);
	EXPECT_EQ(0, incomplete);
	large.expectEachOnce(LARGE, "large");

	// The hub: the events of both devices, the second device's records in the event that was acknowledged.
	std::map<unsigned, Tally> hub = hubTallies(problems);
	EXPECT_TRUE(problems.empty()) << problems.front();
	hub[SMALL.instance].expectEachOnce(SMALL, "hub, first device");
	hub[SLOW.instance].expectEachOnce(SLOW, "hub, second device");

	// No secret on the console, no pusher that had to be started again, and every line of the pushers whole.
	const std::string console = world().daemonOutput();
	EXPECT_EQ(std::string::npos, console.find(FTP_PASSWORD));
	EXPECT_EQ(std::string::npos, console.find(HUB_KEY));
	EXPECT_EQ(std::string::npos, console.find("Restarting APP \"Pusher"));
	std::istringstream lines(console);
	for (std::string line; std::getline(lines, line);)
	{
		const std::size_t first = line.find("TL-PUSHER:");
		if (first != std::string::npos)
		{
			EXPECT_EQ(std::string::npos, line.find("TL-PUSHER:", first + 1)) << line;
		}
	}
}

TEST_F(TrendLogPusher, StoredFtpTextsWithLineEndsSendNoCommandOfTheirOwn)
{
	// Each upload fails before the command that would carry the text: nothing of it reaches the server, whose
	// file stays, and the failure names the text without showing it.
	for (const HostileText& hostile: HOSTILE_TEXTS)
	{
		SCOPED_TRACE(hostile.what);
		const std::string failed = "Upload of app instance " + std::to_string(hostile.instance) + " to ftp://127.0.0.1:"
			+ std::to_string(FTP_PORT) + " failed";
		ASSERT_TRUE(waitFor([&] { return world().daemonOutput().find(failed) != std::string::npos; }, UPLOAD_WAIT_MS))
			<< world().daemonOutput();
		const std::string console = world().daemonOutput();
		const std::size_t start = console.find(failed);
		const std::string line = console.substr(start, console.find('\n', start) - start);
		EXPECT_NE(std::string::npos, line.find(std::string("the FTP ") + hostile.what + " holds a control character")) << line;
	}
	const std::map<std::string, std::string> files = receivers->ftp.files("hostile");
	EXPECT_EQ(1u, files.size());
	EXPECT_EQ("kept", files.count("victim.txt") ? files.at("victim.txt") : "(deleted)");
	EXPECT_EQ(std::string::npos, world().daemonOutput().find("DELE")) << world().daemonOutput();
}
