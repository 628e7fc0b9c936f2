// Browsing the daemon's .bacnet tree as a REST client does, with curl: the root, the scope with the devices that
// answer a Who-Is, devices with their objects, objects with their properties, and the display names. Beside the
// fixture's remote device, two more devices of @bacnet-js/client (tests/peers/bacnet-js-browse-device.js) join
// the network: one that supports ReadPropertyMultiple and names itself with markup characters, and one that reads
// property by property, refuses its whole object-list and sends a malformed object-name. jq and xmllint read the
// answers; tshark judges the BACnet traffic behind them.

#include "BACnetTreeFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::BACnetTreeWorld;
using ZT::Test::HttpReply;
using ZT::Test::runCommand;

namespace {

const unsigned int RPM_DEVICE = 2001;
const unsigned int PLAIN_DEVICE = 2002;
const unsigned int GARBLED_DEVICE = 2003;

class BACnetWebTree: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite()
	{
		BACnetTreeTest::SetUpTestSuite();
		startDevice(RPM_DEVICE, "rpm", "127.0.0.3");
		startDevice(PLAIN_DEVICE, "plain", "127.0.0.4");
		startDevice(GARBLED_DEVICE, "garbled", "127.0.0.5");
	}

	static void TearDownTestSuite()
	{
		devices().clear();
		BACnetTreeTest::TearDownTestSuite();
	}

	void SetUp() override
	{
		BACnetTreeTest::SetUp();
		if (!IsSkipped() && !HasFatalFailure())
		{
			ASSERT_EQ(devices().size(), 3u) << "the browsing devices do not listen";
		}
	}

	void TearDown() override
	{
		if (IsSkipped())
			return;
		// What a device sent must never have made the daemon misbehave on the way.
		const std::string output = world().daemonOutput();
		EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
		EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
	}

	static std::vector<std::unique_ptr<NodePeer>>& devices()
	{
		static std::vector<std::unique_ptr<NodePeer>> started;
		return started;
	}

	/// Starts a browsing device on the address with the fixture's BACnet port, hearing its broadcasts. Runs in
	/// the fixture's network namespace, which the test process entered with the fixture.
	static void startDevice(unsigned int instance, const std::string& profile, const std::string& address)
	{
		std::unique_ptr<NodePeer> device = joinNetwork(instance, profile, address);
		if (device)
			devices().push_back(std::move(device));
	}

	/// A browsing device started on the address with the fixture's BACnet port, hearing its broadcasts, once it
	/// listens; null when it does not.
	static std::unique_ptr<NodePeer> joinNetwork(unsigned int instance, const std::string& profile, const std::string& address)
	{
		std::unique_ptr<NodePeer> device(new NodePeer("bacnet-js-browse-device.js", {std::to_string(instance), profile,
			address, std::to_string(BACnetTreeWorld::BACNET_PORT), "127.255.255.255"}));
		std::string line;
		if (!device->readLine(line, ZT::Test::WEB_WAIT_MS) || line != "listening " + std::to_string(BACnetTreeWorld::BACNET_PORT))
			return nullptr;
		return device;
	}

	/// jq's raw output of the filter over the JSON text; the filter's error when the text is no JSON.
	static std::string jq(const std::string& json, const std::string& filter)
	{
		const ZT::Test::CommandResult result = runCommand({"jq", "-r", "-c", filter}, json);
		return result.exitCode == 0 ? result.out.substr(0, result.out.find_last_not_of('\n') + 1) : "jq: " + result.err;
	}

	/// xmllint's output of the XPath over the XML text (the CSML namespace left out of the names by
	/// local-name()); "xmllint: ..." when the text is not well-formed.
	static std::string xpath(const std::string& xml, const std::string& path)
	{
		const ZT::Test::CommandResult result = runCommand({"xmllint", "--xpath", path, "-"}, xml);
		return result.exitCode == 0 ? result.out.substr(0, result.out.find_last_not_of('\n') + 1) : "xmllint: " + result.err;
	}

	static HttpReply get(const std::string& pathAndQuery)
	{
		return world().get(pathAndQuery);
	}
};

} // namespace

TEST_F(BACnetWebTree, TheRootAndTheScopeListTheDevicesThatAnswerTheirWhoIs)
{
	// The remote devices and the controller's own, which answers the Who-Is as well.
	const std::string every = "[\"1234\",\"2001\",\"2002\",\"2003\",\"4242\"]";
	const std::string whoIs = "bacapp.unconfirmed_service == 8";

	// Without options: the one scope with every remote device, each without its objects.
	HttpReply reply = get("/bacnetws/.bacnet?alt=json");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\".local\"] | keys"), every) << reply.body;
	reply = get("/bacnetws/.bacnet?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(reply.body, "[.[\".local\"][] | objects | .[\"$truncated\"]] | unique"), "[\"True\"]") << reply.body;
	EXPECT_EQ(jq(reply.body, "[.[\".local\"][] | objects | keys[] | select(startswith(\"$\") | not)]"), "[]")
		<< reply.body;

	// Two requests discovering at once both see every device.
	auto first = std::async(std::launch::async, []() { return get("/bacnetws/.bacnet/.local?alt=json"); });
	auto second = std::async(std::launch::async, []() { return get("/bacnetws/.bacnet/.local?alt=json"); });
	EXPECT_EQ(jq(first.get().body, "keys"), every);
	EXPECT_EQ(jq(second.get().body, "keys"), every);

	// Depth 1 stops at the scope: no Who-Is goes out.
	const std::size_t whoIsBefore = world().bacnetPackets(whoIs).size();
	reply = get("/bacnetws/.bacnet?depth=1");
	EXPECT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*/*[local-name()='Collection']/@truncated)"), "True") << reply.body;
	EXPECT_EQ(xpath(reply.body, "count(//*[local-name()='Collection'])"), "2") << reply.body;
	EXPECT_EQ(world().bacnetPackets(whoIs).size(), whoIsBefore);

	// Depth 3 lists the objects of every device, each without its properties; depth 2 at the scope the same.
	for (const char* path: {"/bacnetws/.bacnet?alt=json&depth=3&metadata=cat-all",
		"/bacnetws/.bacnet/.local?alt=json&depth=2&metadata=cat-all"})
	{
		reply = get(path);
		const std::string devices = std::string(path).find("/.local") == std::string::npos ? ".[\".local\"]" : ".";
		EXPECT_EQ(jq(reply.body, devices + "[\"2001\"] | [keys[] | select(startswith(\"$\") | not)]"),
			"[\"analog-input,2\",\"analog-value,1\",\"device,2001\"]") << path << ": " << reply.body;
		EXPECT_EQ(jq(reply.body, "[.. | objects | select(.[\"$base\"] == \"Object\") | .[\"$truncated\"]] | unique"),
			"[\"True\"]")
			<< path << ": " << reply.body;
	}

	// The scope filter becomes the range of the Who-Is; clauses it does not know leave every device.
	struct Filter
	{
		const char* query;
		const char* devices;
		const char* low;
	};
	const Filter filters[] = {
		{"name%20ge%202000%20and%20name%20le%202001", "[\"2001\"]", "2000"},
		{"name%20eq%202002", "[\"2002\"]", "2002"},
		{"name%20gt%202001", "[\"2002\",\"2003\",\"4242\"]", "2002"},
		{"name%20lt%202000", "[\"1234\"]", "0"},
		{"id%20eq%202001", "[\"1234\",\"2001\",\"2002\",\"2003\",\"4242\"]", nullptr},
	};
	for (const Filter& filter: filters)
	{
		reply = get(std::string("/bacnetws/.bacnet/.local?alt=json&filter=") + filter.query);
		EXPECT_EQ(jq(reply.body, "keys"), filter.devices) << filter.query << ": " << reply.body;
	}
	std::vector<std::string> ranges;
	for (const auto& packet: world().bacnetPackets(whoIs))
		ranges.push_back(packet.values("bacapp.who_is.low_limit") + ".." + packet.values("bacapp.who_is.high_limit"));
	for (const char* range: {"2000..2001", "2002..2002", "2002..4194303", "0..1999"})
		EXPECT_NE(std::find(ranges.begin(), ranges.end(), range), ranges.end()) << range;

	// The scope's own Collection has no name; the devices' display names are their object-names, escaped once
	// for the format.
	reply = get("/bacnetws/.bacnet/.local?metadata=cat-all");
	EXPECT_EQ(xpath(reply.body, "count(/*[@name])"), "0") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='2001']/@displayName)"), "Tree <Peer> & \"Co\"") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='1234']/@displayName)"), "Tree peer") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='2002']/@displayName)"), "plain peer") << reply.body;
	reply = get("/bacnetws/.bacnet/.local?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(reply.body, ".[\"2001\"][\"$displayName\"]"), "Tree <Peer> & \"Co\"") << reply.body;
	// Without the metadata option no name is read.
	reply = get("/bacnetws/.bacnet/.local");
	EXPECT_EQ(xpath(reply.body, "count(//@displayName)"), "0") << reply.body;

	// Plain cannot carry a collection.
	EXPECT_EQ(get("/bacnetws/.bacnet?alt=plain").status, 403);
	EXPECT_EQ(get("/bacnetws/.bacnet/.local?alt=plain").status, 403);
	EXPECT_EQ(get("/bacnetws/.bacnet/.remote").status, 404);
}

TEST_F(BACnetWebTree, ADeviceListsItsObjectsByWhatItSupports)
{
	// The tests of a suite share the network and its capture: traffic is counted from the start of each step.
	const std::string rpm = "ip.dst == 127.0.0.3 && bacapp.confirmed_service == 14";
	const std::string nameReads = "ip.dst == 127.0.0.3 && bacapp.confirmed_service == 12 && bacapp.property_identifier == 77";
	const std::string objectListReads = "ip.dst == 127.0.0.4 && bacapp.confirmed_service == 12 "
		"&& bacapp.property_identifier == 76";
	const std::string plainRpm = "ip.dst == 127.0.0.4 && bacapp.confirmed_service == 14";
	const std::size_t rpmBefore = world().bacnetPackets(rpm).size();
	const std::size_t nameReadsBefore = world().bacnetPackets(nameReads).size();

	// A device with ReadPropertyMultiple: every property of every object in one request, the names with them.
	HttpReply reply = get("/bacnetws/.bacnet/.local/2001?alt=json&depth=2&metadata=cat-all");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\"$displayName\"]"), "Tree <Peer> & \"Co\"");
	EXPECT_EQ(jq(reply.body, "[.[\"analog-value,1\"] | .[\"$displayName\"], .[\"present-value\"][\"$value\"]]"),
		"[\"Setpoint\",\"42.5\"]") << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\"analog-input,2\"][\"$truncated\"]"), "null") << reply.body;
	const auto requests = world().bacnetPackets(rpm);
	ASSERT_EQ(requests.size(), rpmBefore + 1) << "one ReadPropertyMultiple for all objects";
	EXPECT_EQ(requests.back().values("bacapp.property_identifier"), "8,8,8");
	EXPECT_EQ(world().bacnetPackets(nameReads).size(), nameReadsBefore) << "names come with the ReadPropertyMultiple";

	const std::size_t objectListReadsBefore = world().bacnetPackets(objectListReads).size();
	const std::size_t plainRpmBefore = world().bacnetPackets(plainRpm).size();

	// A device without it: its object-list element by element (it refuses the whole array), objects truncated
	// at the default depth, no ReadPropertyMultiple.
	reply = get("/bacnetws/.bacnet/.local/2002?alt=json&metadata=cat-all");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(jq(reply.body, "[keys[] | select(startswith(\"$\") | not)]"),
		"[\"analog-input,2\",\"analog-value,1\",\"device,2002\"]") << reply.body;
	EXPECT_EQ(jq(reply.body, "[.. | objects | select(.[\"$base\"] == \"Object\") | .[\"$truncated\"]] | unique"),
		"[\"True\"]") << reply.body;
	EXPECT_EQ(world().bacnetPackets(objectListReads).size(), objectListReadsBefore + 5) << "whole, length and three elements";
	EXPECT_EQ(world().bacnetPackets(plainRpm).size(), plainRpmBefore);

	// Property by property: a malformed object-name shows no display name, an object without property-list
	// carries error 21 and the properties of its type, the device keeps its name.
	reply = get("/bacnetws/.bacnet/.local/2002?depth=2&metadata=cat-all");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*/@displayName)"), "plain peer") << reply.body;
	EXPECT_EQ(xpath(reply.body, "count(//*[@name='analog-value,1']/@displayName)"), "0") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='analog-value,1']/*[@name='present-value']/@value)"), "42.5");
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='analog-input,2']/@error)"), "21") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='analog-input,2']/@errorText)"),
		" 21 No data available. Can not read property-list");
	EXPECT_EQ(xpath(reply.body, "string(//*[@name='analog-input,2']/*[@name='present-value']/@value)"), "7.25");

	// A device whose object-list holds something else than objects is shown with error 21, in its own answer
	// and in a listing of every device with their objects.
	reply = get("/bacnetws/.bacnet/.local/2003");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "concat(/*/@error, '|', /*/@errorText, '|', count(/*/*))"),
		"21| 21 No data available. Can not read object-list|0") << reply.body;
	reply = get("/bacnetws/.bacnet?alt=json&depth=3&metadata=cat-all");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\".local\"][\"2003\"] | [.[\"$error\"], .[\"$displayName\"]]"),
		"[\"21\",\"garbled peer\"]") << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\".local\"][\"2001\"][\"analog-value,1\"][\"$displayName\"]"), "Setpoint") << reply.body;

	// The controller's own device lists its objects from its own server.
	reply = get("/bacnetws/.bacnet/.local/.this?alt=json");
	EXPECT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(jq(reply.body, "keys | length"), "6") << reply.body;
	EXPECT_EQ(jq(reply.body, "has(\"device,4242\")"), "true") << reply.body;
	reply = get("/bacnetws/.bacnet/.local/.this?alt=json&depth=2&metadata=cat-all");
	EXPECT_EQ(jq(reply.body, "[.[\"$displayName\"], .[\"device,4242\"][\"object-name\"][\"$value\"]]"),
		"[\"Demo controller 4242\",\"Demo controller 4242\"]") << reply.body;
	reply = get("/bacnetws/.bacnet/.local/.self?depth=1");
	EXPECT_EQ(xpath(reply.body, "string(/*/@name)"), ".self") << reply.body;

	// A device that does not answer, or a segment that names none, is not found.
	for (const char* path: {"/bacnetws/.bacnet/.local/3999", "/bacnetws/.bacnet/.local/12a",
		"/bacnetws/.bacnet/.local/2001?alt=plain"})
	{
		reply = get(path);
		EXPECT_EQ(reply.status, std::string(path).find("plain") == std::string::npos ? 404 : 403) << path;
	}

	// The object-list read alone names its elements when asked for metadata.
	reply = get("/bacnetws/.bacnet/.local/2001/device,2001/object-list?metadata=cat-all");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*/*[@value='analog-value,1']/@displayName)"), "Setpoint") << reply.body;
	reply = get("/bacnetws/.bacnet/.local/2001/device,2001/object-list");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "count(//@displayName)"), "0") << reply.body;
}

TEST_F(BACnetWebTree, AnObjectListsItsProperties)
{
	HttpReply reply = get("/bacnetws/.bacnet/.local/2001/analog-value,1");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*/@name)"), "analog-value,1") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*[local-name()='Object']/*[@name='present-value']/@value)"), "42.5");
	reply = get("/bacnetws/.bacnet/.local/2001/2,1?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(reply.body, "[.[\"$displayName\"], .[\"object-name\"][\"$value\"]]"), "[\"Setpoint\",\"Setpoint\"]")
		<< reply.body;

	// The device object, under the number and under .self.
	reply = get("/bacnetws/.bacnet/.local/2001/.device");
	EXPECT_EQ(xpath(reply.body, "string(/*/@name)"), "device,2001") << reply.body;
	EXPECT_EQ(xpath(reply.body, "string(/*/*[@name='object-name']/@value)"), "Tree <Peer> & \"Co\"") << reply.body;
	reply = get("/bacnetws/.bacnet/.local/.self/.device?alt=json");
	EXPECT_EQ(jq(reply.body, ".[\"object-name\"]"), "Demo controller 4242") << reply.body;

	// Read property by property from a device without ReadPropertyMultiple.
	reply = get("/bacnetws/.bacnet/.local/2002/analog-input,2?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(reply.body, "[.[\"$displayName\"], .[\"$error\"], .[\"present-value\"][\"$value\"]]"),
		"[\"Outside\",\"21\",\"7.25\"]") << reply.body;

	// Objects that are not there, and paths that name none, are not found; plain carries no object.
	for (const char* path: {"/bacnetws/.bacnet/.local/2001/analog-value,9", "/bacnetws/.bacnet/.local/2001/analog-value,x",
		"/bacnetws/.bacnet/.local/2001/no-such-type,1", "/bacnetws/.bacnet/.local/2001/analog-value"})
	{
		reply = get(path);
		EXPECT_EQ(reply.status, 404) << path << ": " << reply.body;
	}
	EXPECT_EQ(get("/bacnetws/.bacnet/.local/2001/analog-value,1?alt=plain").status, 403);
	EXPECT_EQ(get("/bacnetws/.bacnet/.local/2001/.device?alt=plain").status, 403);
}

TEST_F(BACnetWebTree, AnObjectListReadElementByElementStaysWithinWhatADeviceHolds)
{
	// The device joins the network for this test only, so that the listings of the other tests keep theirs.
	// It refuses its whole object-list and announces the largest length there is for it.
	std::unique_ptr<NodePeer> endless = joinNetwork(2004, "endless", "127.0.0.6");
	ASSERT_TRUE(endless) << "the device does not listen";
	const std::string objectListReads = "ip.dst == 127.0.0.6 && bacapp.confirmed_service == 12 "
		"&& bacapp.property_identifier == 76";

	// Answered at once with error 21: no element read beyond the length.
	const HttpReply reply = get("/bacnetws/.bacnet/.local/2004");
	ASSERT_EQ(reply.status, 200) << reply.body;
	EXPECT_EQ(xpath(reply.body, "concat(/*/@error, '|', /*/@errorText, '|', count(/*/*))"),
		"21| 21 No data available. Can not read object-list|0") << reply.body;
	EXPECT_EQ(world().bacnetPackets(objectListReads).size(), 2u) << "the whole list and its length";
	endless->terminate();
}

TEST_F(BACnetWebTree, AWeeklyScheduleReadByReadPropertyMultipleShowsItsSevenDays)
{
	// The device joins the network for this test only. It answers ReadPropertyMultiple, so the object's view is
	// read in one request, whose answer holds the week.
	std::unique_ptr<NodePeer> device = joinNetwork(2005, "schedule", "127.0.0.7");
	ASSERT_TRUE(device) << "the device does not listen";
	const std::string rpm = "ip.dst == 127.0.0.7 && bacapp.confirmed_service == 14";
	const std::string weekReads = "ip.dst == 127.0.0.7 && bacapp.confirmed_service == 12 && bacapp.property_identifier == 123";

	const HttpReply reply = get("/bacnetws/.bacnet/.local/2005/schedule,1?alt=json");
	ASSERT_EQ(reply.status, 200) << reply.body;
	// Each day as its "time=value" pairs, the days joined by "|": Monday 06:30 21.5 and 22:00 Null, Wednesday 07:15 19.
	const char* const days = ".[\"weekly-schedule\"] | [to_entries[] | .value[\"day-schedule\"] // {} | [to_entries[]"
		" | .value | (.time | objects[\"$value\"] // .) + \"=\" + (.value | objects[\"$value\"] // .)] | join(\",\")]"
		" | join(\"|\")";
	EXPECT_EQ(jq(reply.body, days), "06:30:00.00=21.5,22:00:00.00=NULL||07:15:00.00=19||||") << reply.body;
	EXPECT_EQ(jq(reply.body, ".[\"weekly-schedule\"][\"$error\"] // \"none\""), "none") << reply.body;
	EXPECT_GE(world().bacnetPackets(rpm).size(), 1u);
	EXPECT_EQ(world().bacnetPackets(weekReads).size(), 0u) << "the week came with the ReadPropertyMultiple";
	device->terminate();
}

TEST_F(BACnetWebTree, TheDemoWritesTheBoardFilesItIsToldToIntoItsOwnTree)
{
	BACnetTreeWorld& w = world();
	// Checked before anything is written: a demo without a tree of its own would write the machine's systemd files.
	const auto root = w.home.environment.find("TOVAK_SYSTEM_ROOT");
	ASSERT_NE(root, w.home.environment.end()) << "the demo sets no board tree of its own";
	const std::string tree = root->second;
	const std::string demo = w.home.db().substr(0, w.home.db().rfind('/'));
	ASSERT_EQ(tree.rfind(demo + "/", 0), 0u) << tree << " is not inside the demo " << demo;

	// A systemd step of the demo's watchdog (type 1) sets the software watchdog.
	const HttpReply posted = w.request("POST", "/bacnetws/apps/watchdog-shutdown-methods?alt=json",
		R"({"id-ap-watchdog":1,"order":2,"type":1,"heartbeat-ms":20000})");
	EXPECT_EQ(posted.status, 200) << posted.body;
	const auto read = [](const std::string& path)
	{
		std::ifstream in(path);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	};
	const std::string dropIn = read(tree + "/etc/systemd/system/tovak.service.d/watchdog.conf");
	EXPECT_NE(dropIn.find("WatchdogSec=20000ms\n"), std::string::npos) << dropIn;
	EXPECT_EQ(read(tree + "/calls.log"), "systemctl daemon-reload\n") << "the demo's stand-in took the reload";
	EXPECT_EQ(read(tree + "/lib/systemd/system/tovak.service"), read(ZT::Test::sourceDir() + "/Tovak/systemd/tovak.service"));
}
