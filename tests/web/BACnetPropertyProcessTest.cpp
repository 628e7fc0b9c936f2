// One BACnet property of the controller's own device and of a remote device read and written through the daemon's
// .bacnet tree, with curl as the REST client, @bacnet-js/client as the remote device (bacnet-js-tree-device.js) and
// tshark judging what went over BACnet/IP.

#include "BACnetTreeFixture.h"
#include "TestSupport.h"
#include "TsharkChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <iostream>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::HttpReply;
using ZT::Test::runCommand;

namespace {

// The ".this" segment stands for the controller's own device, which the checks below know as
// instance 4242; PEER names its device by number and is answered by the remote peer.
const std::string OWN = "/bacnetws/.bacnet/.local/.this/";
const std::string PEER = "/bacnetws/.bacnet/.local/1234/";

// Adds no set-up of its own. The tests share one world, so a value written to the peer or the own
// device by one test is still there for the tests after it.
class BACnetWebProperty: public ZT::Test::BACnetTreeTest
{
};

// One row of a read table. The three text checks are independent of each other: a row gives the
// whole body where it is short and fixed, and a part of it where the rest may vary.
struct ReadCase
{
	const char* name;
	std::string path;
	std::vector<std::string> curlArgs;
	int status;
	// A bare pointer that the row does not own, so the text must outlive the call to runReads.
	const char* body; ///< The whole body; nullptr for no check.
	const char* contained; ///< A part of the body; "" for no check.
	const char* header; ///< A part of the headers; "" for no check.
};

// The checker is a Python program that gets the text on standard input. A parse error raises an
// exception, which ends Python with a non-zero exit code, and that is the whole verdict.
bool parsesAs(const char* checker, const std::string& text)
{
	return runCommand({"/usr/bin/python3", "-c", checker}, text).exitCode == 0;
}

// Both checkers only parse and compare nothing, so they add well-formedness to the text checks.
// The XML one reads raw bytes, which leaves the decoding to the XML parser.
const char* const JSON_CHECK = "import json, sys; json.load(sys.stdin)";
const char* const XML_CHECK = "import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())";

// Requests the rows in order and checks each reply with EXPECT, so one failed row does not hide
// the results of those after it.
void runReads(BACnetTreeWorld& world, const std::vector<ReadCase>& cases)
{
	for (const ReadCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The duration is printed and not checked. It shows in the log which reads had to wait for
		// a device that does not answer.
		const auto started = std::chrono::steady_clock::now();
		const HttpReply reply = world.request("GET", c.path, "", c.curlArgs);
		const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
		std::cout << c.name << ": " << reply.status << " in " << tookMs.count() << " ms" << std::endl;
		EXPECT_EQ(reply.status, c.status) << reply.headers << reply.body;
		if (c.body)
		{
			EXPECT_EQ(reply.body, c.body);
		}
		// An empty string is found at position 0 of any text, even an empty one, so a "" in the
		// row passes here without a special case.
		EXPECT_NE(reply.body.find(c.contained), std::string::npos) << reply.body;
		EXPECT_NE(reply.headers.find(c.header), std::string::npos) << reply.headers;
		// Only a 200 is parsed: an error is answered as plain text such as "? 9 Data not found"
		// even where the path asks for JSON, and would fail the parser.
		if (reply.status == 200 && c.path.find("alt=json") != std::string::npos)
		{
			EXPECT_TRUE(parsesAs(JSON_CHECK, reply.body)) << reply.body;
		}
		if (reply.status == 200 && c.path.find("alt=xml") != std::string::npos)
		{
			EXPECT_TRUE(parsesAs(XML_CHECK, reply.body)) << reply.body;
		}
	}
}

// The sixteen priorities with no command in them. It is compared as a whole string, so the order
// of the keys and the missing blanks are part of the expectation.
const char* const ALL_SLOTS_EMPTY = "{\"1\":\"NULL\",\"2\":\"NULL\",\"3\":\"NULL\",\"4\":\"NULL\",\"5\":\"NULL\","
	"\"6\":\"NULL\",\"7\":\"NULL\",\"8\":\"NULL\",\"9\":\"NULL\",\"10\":\"NULL\",\"11\":\"NULL\",\"12\":\"NULL\","
	"\"13\":\"NULL\",\"14\":\"NULL\",\"15\":\"NULL\",\"16\":\"NULL\"}";

/// The items but those that repeat the one before them (same as it).
template <class Item, class Same>
std::vector<Item> withoutRetries(const std::vector<Item>& items, Same&& same)
{
	// Each item is compared with the last one kept, so a run of any length shrinks to its first
	// item while a later return stays: A, A, B, A gives A, B, A. Two intended requests that are
	// equal and adjacent would also become one, so a test using this must not send such a pair.
	std::vector<Item> kept;
	for (const Item& item : items)
		if (kept.empty() || !same(kept.back(), item))
			kept.push_back(item);
	return kept;
}

/// The text that tshark shows for the priority of a WriteProperty.
std::string priorityText(int priority)
{
	// This must match tshark's own wording to the letter, "(Unsigned)" included; priority 8 gives
	// "Priority: (Unsigned) 8".
	return "Priority: (Unsigned) " + std::to_string(priority);
}

/// A command of the documentation with the answer it documents: "# → STATUS TEXT" after it, the body beginning
/// with TEXT (no body where TEXT is missing).
struct DocumentedCommand
{
	// May span several lines, each kept with its newline, so that it can be handed to a shell as
	// it stands.
	std::string command;
	int status;
	std::string answer;
};

/// The commands of the shell examples in the section of a document (from its heading to the next one).
std::vector<DocumentedCommand> documentedCommands(const std::string& document, const std::string& heading)
{
	// A file that cannot be opened reads as empty text. The heading is then not found and the
	// result is an empty list, which the caller has to treat as a failure.
	std::ifstream in(ZT::Test::sourceDir() + "/" + document);
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The newlines on both sides make the heading match as a whole line only, not as a part of a
	// longer heading or of running text.
	const std::size_t begin = text.find("\n" + heading + "\n");
	if (begin == std::string::npos)
		return {};
	// The search starts behind the heading's own line, since that line begins with "## " too and
	// would otherwise end the section at once. A "### " heading does not match, so subsections
	// stay in.
	const std::size_t end = text.find("\n## ", begin + heading.size() + 2);
	// Without a following heading the section runs to the end of the document.
	std::istringstream section(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
	// Sizes here are counted in bytes: the arrow takes three in UTF-8, so the prefix is 6 long,
	// and both the comparison and the cut below rely on that.
	const std::string ARROW = "# \u2192 ";
	std::vector<DocumentedCommand> commands;
	// Collects the command lines until an arrow line completes them.
	std::string pending;
	bool inShell = false;
	for (std::string line; std::getline(section, line);)
	{
		// Only a fence marked "sh" opens an example. A block in another language leaves inShell
		// false, so its lines are skipped.
		if (line == "```sh" || line == "```")
		{
			inShell = line == "```sh";
			// Lines left without an arrow line are dropped at the fence, so they cannot run into
			// the first command of the next block.
			pending.clear();
		}
		else if (inShell && line.compare(0, ARROW.size(), ARROW) == 0)
		{
			const std::string expected = line.substr(ARROW.size());
			const std::size_t blank = expected.find(' ');
			// "# → 403 ? 12 Bad value format" becomes status 403 with the answer "? 12 Bad value
			// format", and "# → 204" becomes 204 with an empty answer. The status must be a
			// number, because std::stoi throws on anything else and ends the test.
			commands.push_back({pending, std::stoi(expected.substr(0, blank)),
				blank == std::string::npos ? std::string() : expected.substr(blank + 1)});
			// One block can hold several commands, so the next one has to start from nothing.
			pending.clear();
		}
		else if (inShell)
			pending += line + "\n";
	}
	return commands;
}

} // namespace

// Expects the values the devices start with, such as 42.5 on the peer and empty priority arrays.
// It has to run before the tests that write, which is the case as GoogleTest runs the tests of a
// suite in the order they are written unless told to shuffle.
TEST_F(BACnetWebProperty, OwnAndRemotePropertiesAreReadInEveryRepresentation)
{
	const char* xmlHead = "<?xml version=\"1.0\"?>";
	// Closes an element that has no children; the rows put it behind the value attribute of a
	// Real.
	const std::string csml = " xmlns=\"http://bacnet.org/CSML/1.2\"/>";
	// Some rows take c_str() of a temporary string. Those temporaries live until the end of this
	// whole call expression, so the table must stay an argument of the call: stored in a variable
	// first, its body pointers would dangle.
	runReads(world(), {
		{"own device object, plain", OWN + ".device/object-name?alt=plain", {}, 200, "Demo controller 4242", "", "text/plain"},
		{"own value, xml", OWN + "analog-value,1/present-value?alt=xml", {}, 200,
			(std::string(xmlHead) + "<Real name=\"present-value\" value=\"21\"" + csml).c_str(), "", "application/xml"},
		{"own value, json", OWN + "analog-value,1/present-value?alt=json", {}, 200, "{\"$value\":\"21\"}", "",
			"application/json"},
		{"own value, json with metadata", OWN + "analog-value,1/present-value?alt=json&metadata=cat-all", {}, 200,
			"{\"$base\":\"Real\",\"$value\":\"21\"}", "", ""},
		{"own value, gzip", OWN + "analog-value,1/present-value?alt=json&compress=gzip", {"--compressed"}, 200,
			"{\"$value\":\"21\"}", "", "Content-Encoding: gzip"},
		{"own value, zlib", OWN + "analog-value,1/present-value?alt=plain&compress=zlib", {"--compressed"}, 200, "21", "",
			"Content-Encoding: deflate"},
		{"own enumeration by name", OWN + "binary-value,1/present-value?alt=json", {}, 200, "{\"$value\":\"inactive\"}", "", ""},
		{"the device through its number", "/bacnetws/.bacnet/.local/4%2C242/.device/model-name?alt=plain", {}, 200, "Tovak",
			"", ""},
		{"the short path of the own device", "/bacnetws/.bltd/vendor-name?alt=plain", {}, 200, "Tovak demo", "", ""},
		{"an object type by number", OWN + "2,1/present-value?alt=plain", {}, 200, "21", "", ""},
		{"remote value, plain", PEER + "analog-value,1/present-value?alt=plain", {}, 200, "42.5", "", ""},
		{"remote value, json", PEER + "analog-value,1/present-value?alt=json", {}, 200, "{\"$value\":\"42.5\"}", "", ""},
		{"remote value, gzip xml", PEER + "analog-value,1/present-value?alt=xml&compress=gzip", {"--compressed"}, 200,
			(std::string(xmlHead) + "<Real name=\"present-value\" value=\"42.5\"" + csml).c_str(), "", "Content-Encoding: gzip"},
		{"remote device object through .device", PEER + ".device/object-name?alt=plain", {}, 200, "Tree peer", "", ""},
		{"control characters stay valid JSON", PEER + ".device/description?alt=json", {}, 200,
			"{\"$value\":\"Line one\\nline \\\"two\\\"\\twith a tab, a bell \\u0007 and <b>&amp;</b>\"}", "", ""},
		{"markup characters escaped once in XML", PEER + ".device/vendor-name?alt=xml", {}, 200, nullptr,
			"value=\"Peer &amp; Co &lt;&quot;lab&quot;&gt; 'quoted'\"", ""},
		{"an array with its elements named by position", PEER + ".device/object-list?alt=xml", {}, 200, nullptr,
			"<Array name=\"object-list\" xmlns=\"http://bacnet.org/CSML/1.2\"><ObjectIdentifier name=\"1\" value=\"device,1234\"/>"
			"<ObjectIdentifier name=\"2\" value=\"analog-value,1\"/>", ""},
		{"an array in json", PEER + ".device/object-list?alt=json", {}, 200,
			"{\"1\":\"device,1234\",\"2\":\"analog-value,1\",\"3\":\"analog-value,2\",\"4\":\"analog-value,3\","
			"\"5\":\"schedule,1\"}", "", ""},
		{"a bit string by its bit names", PEER + "analog-value,1/event-enable?alt=json", {}, 200, "{\"$value\":\"to-fault\"}", "", ""},
		// Empty slots of a priority array are NULL, from the own server as from a remote device.
		{"the empty slots of a remote priority array", PEER + "analog-value,1/priority-array?alt=json", {}, 200,
			ALL_SLOTS_EMPTY, "", ""},
		{"the empty slots of an own priority array", OWN + "analog-value,1/priority-array?alt=json", {}, 200,
			ALL_SLOTS_EMPTY, "", ""},
		{"the empty slots of an own enumerated priority array", OWN + "binary-value,1/priority-array?alt=json", {}, 200,
			ALL_SLOTS_EMPTY, "", ""},
		{"an empty list is no NULL element", OWN + ".device?alt=json&depth=1", {}, 200, nullptr,
			"\"active-cov-subscriptions\":{}", ""},
		{"a value of the wrong type is answered with error 37", PEER + "analog-value,3/present-value?alt=xml", {}, 200,
			nullptr, "errorText=\" 37 Unsupported data type\"", ""},
	});

	// Service 12 is ReadProperty. The own device was read many times above, so an empty result
	// shows that those reads were answered without a request on the wire.
	EXPECT_TRUE(world().bacnetPackets("bacapp.confirmed_service == 12 && bacapp.instance_number == 4242").empty())
		<< "a read of the own device went over the network";
	// PDU type 0 leaves only the requests and object type 2 is the analog value. The list must not
	// be empty, or the loop below would check nothing.
	const auto remoteReads = world().bacnetPackets("bacapp.confirmed_service == 12 && bacapp.type == 0 && bacapp.objectType == 2");
	EXPECT_FALSE(remoteReads.empty());
	// A text equals its own first character only when it is no longer than that. An instance such
	// as 1 passes, while a request whose field shows several numbers fails, so each of these reads
	// names one object.
	for (const auto& packet : remoteReads)
		EXPECT_EQ(packet.values("bacapp.instance_number"), packet.values("bacapp.instance_number").substr(0, 1));
}

// Both representations are reduced to the same seven lines of text and compared with one expected
// string, so JSON and XML must agree on order, times and values.
TEST_F(BACnetWebProperty, AWeeklyScheduleReadsAsItsSevenDays)
{
	// The peer's week: Monday 06:30 21.5 and 22:00 Null, Wednesday 07:15 19, the other days empty. The days are
	// summed up as "time=value" pairs joined by ",", one day a line, from the JSON and, through xmllint, the XML.
	const std::string week = "06:30:00.00=21.5,22:00:00.00=NULL\n\n07:15:00.00=19\n\n\n\n\n";
	// The second line of the script accepts the property itself as well as an object's view that
	// contains it, so the same script serves both requests below. list(d) keeps the order of the
	// document, so the assertion checks the order of the days and not only their number.
	const char* const fromJson = "import json, sys\n"
		"d = json.load(sys.stdin)\n"
		"d = d.get('weekly-schedule', d)\n"
		"assert list(d) == [str(i) for i in range(1, 8)], list(d)\n"
		"def text(v): return v['$value'] if isinstance(v, dict) and '$value' in v else v\n"
		"for day in (d[str(i)] for i in range(1, 8)):\n"
		"    pairs = day['day-schedule']\n"
		"    print(','.join(text(p['time']) + '=' + text(p['value']) for p in pairs.values()))\n";
	// "(pairs,) =" fails unless a day has exactly one child element. A field without a value
	// attribute is shown by its tag name in capitals, so a Null element gives "NULL", the text
	// that the JSON carries.
	const char* const fromXml = "import sys, xml.dom.minidom\n"
		"root = xml.dom.minidom.parseString(sys.stdin.buffer.read()).documentElement\n"
		"assert root.tagName == 'Array' and root.getAttribute('name') == 'weekly-schedule', root.toxml()\n"
		"kids = lambda n: [c for c in n.childNodes if c.nodeType == c.ELEMENT_NODE]\n"
		"days = kids(root)\n"
		"assert [d.getAttribute('name') for d in days] == [str(i) for i in range(1, 8)]\n"
		"for day in days:\n"
		"    (pairs,) = kids(day)\n"
		"    assert pairs.getAttribute('name') == 'day-schedule'\n"
		"    print(','.join('='.join(f.getAttribute('value') or f.tagName.upper() for f in kids(p)) for p in kids(pairs)))\n";

	const HttpReply json = world().get(PEER + "schedule,1/weekly-schedule?alt=json");
	// Stops here on an error, since the script would otherwise be fed an error text and report a
	// misleading parse failure.
	ASSERT_EQ(json.status, 200) << json.body;
	const ZT::Test::CommandResult days = runCommand({"/usr/bin/python3", "-c", fromJson}, json.body);
	// The exit code is not looked at: a failed assertion in the script cuts its output short, so
	// the comparison fails and the message shows Python's traceback.
	EXPECT_EQ(days.out, week) << days.err << json.body;

	const HttpReply xml = world().get(PEER + "schedule,1/weekly-schedule?alt=xml");
	ASSERT_EQ(xml.status, 200) << xml.body;
	EXPECT_NE(xml.body.find("xmlns=\"http://bacnet.org/CSML/1.2\""), std::string::npos) << xml.body;
	const ZT::Test::CommandResult xmlDays = runCommand({"/usr/bin/python3", "-c", fromXml}, xml.body);
	EXPECT_EQ(xmlDays.out, week) << xmlDays.err << xml.body;

	// Plain carries no constructed value.
	const HttpReply plain = world().get(PEER + "schedule,1/weekly-schedule?alt=plain");
	EXPECT_EQ(plain.status, 403);
	EXPECT_EQ(plain.body, "? 27 Data not representable in requested format");

	// The object's view shows the same week among its properties.
	const HttpReply object = world().get(PEER + "schedule,1?alt=json");
	ASSERT_EQ(object.status, 200) << object.body;
	const ZT::Test::CommandResult objectDays = runCommand({"/usr/bin/python3", "-c", fromJson}, object.body);
	EXPECT_EQ(objectDays.out, week) << objectDays.err << object.body;
}

// Whatever the cause, a read that finds no value is answered with the same 404 and text, be it a
// timeout, an unknown name or a malformed path. Only a value that exists but does not fit the
// format gets a 403.
TEST_F(BACnetWebProperty, AReadThatFailsIsAnsweredWithItsError)
{
	runReads(world(), {
		{"a device that does not answer", "/bacnetws/.bacnet/.local/777/analog-value,1/present-value?alt=plain",
			{}, 404, "? 9 Data not found", "", ""},
		{"an object that does not answer", PEER + "analog-value,2/present-value?alt=plain", {}, 404, "? 9 Data not found", "", ""},
		{"an unknown object", PEER + "analog-value,9/present-value?alt=json", {}, 404, "? 9 Data not found", "", ""},
		{"an unknown property name", PEER + "analog-value,1/no-such-property?alt=json", {}, 404, "? 9 Data not found", "", ""},
		{"an unknown object type", PEER + "no-such-type,1/present-value?alt=json", {}, 404, "? 9 Data not found", "", ""},
		{"an object without instance", PEER + "analog-value/present-value?alt=json", {}, 404, "? 9 Data not found", "", ""},
		{"a device that is no number", "/bacnetws/.bacnet/.local/abc/analog-value,1/present-value?alt=json", {}, 404,
			"? 9 Data not found", "", ""},
		{"another scope", "/bacnetws/.bacnet/.remote/1234/analog-value,1/present-value?alt=json", {}, 404,
			"? 9 Data not found", "", ""},
		{"an array in plain", PEER + ".device/object-list?alt=plain", {}, 403,
			"? 27 Data not representable in requested format", "", ""},
		{"an array of the own device in plain", OWN + "analog-value,1/priority-array?alt=plain", {}, 403,
			"? 27 Data not representable in requested format", "", ""},
	});
	// Printed beside the durations from runReads, so that the rows without an answer can be
	// compared with the limit; nothing is asserted about it.
	std::cout << "the client's time limit: " << BACnetTreeWorld::clientTimeLimitMs() << " ms" << std::endl;
}

// The same writes are judged three times: by the REST replies, by what the peer decoded and by the
// packets on the wire. The last commands are not released, so the peer's value stays at 1234.5 and
// the own binary value at active for the tests that follow.
TEST_F(BACnetWebProperty, WritesCarryPriorityNullBitsAndReadBack)
{
	struct WriteCase
	{
		const char* name;
		std::string path;
		std::string body;
		int status;
		const char* reply; ///< The whole reply body.
	};
	// The rows build on each other and must keep their order. 21.5 at priority 8 commands the
	// value, the Null at 8 releases it and 42.5 shows again. For the bits, the property starts as
	// to-fault, "+0; -1" leaves to-offnormal, and the next bit write turns that into to-fault and
	// to-normal.
	const std::vector<WriteCase> writes = {
		{"a real at priority 8", PEER + "analog-value,1/present-value?alt=plain&priority=8", "21.5", 204, ""},
		{"it commands the value", PEER + "analog-value,1/present-value?alt=plain&readback=true", "", 0, "21.5"},
		{"relinquished by an XML Null", PEER + "analog-value,1/present-value?alt=xml&priority=8", "<Null/>", 204, ""},
		{"the default is back", PEER + "analog-value,1/present-value?alt=plain&readback=true", "", 0, "42.5"},
		{"json at priority 10, read back", PEER + "analog-value,1/present-value?alt=json&priority=10&readback=true",
			"{\"$value\":\"19.25\"}", 200, "{\"$value\":\"19.25\"}"},
		{"relinquished by a json Null", PEER + "analog-value,1/present-value?alt=json&priority=10",
			"{\"$base\":\"Null\"}", 204, ""},
		{"an XML element with its value", PEER + "analog-value,1/present-value?alt=xml&priority=12&readback=true",
			"<Real value=\"1234.5\"/>", 200, "<?xml version=\"1.0\"?><Real name=\"present-value\" value=\"1234.5\" "
			"xmlns=\"http://bacnet.org/CSML/1.2\"/>"},
		{"bits set and cleared by number", PEER + "analog-value,1/event-enable?alt=plain", "+0; -1", 204, ""},
		{"bit names read back", PEER + "analog-value,1/event-enable?alt=plain&readback=true", "", 0, "to-offnormal"},
		{"bits set and cleared by name", PEER + "analog-value,1/event-enable?alt=plain&readback=true",
			"+to-normal;-to-offnormal;+to-fault", 200, "to-fault;to-normal"},
		{"a boolean in capitals", PEER + "analog-value,1/out-of-service?alt=plain&readback=true", "TRUE", 200, "true"},
		{"an enumeration of the own device by name", OWN + "binary-value,1/present-value?alt=plain&priority=8&readback=true",
			"active", 200, "active"},
	};
	for (const WriteCase& w : writes)
	{
		SCOPED_TRACE(w.name);
		// A status of 0 reads the path instead of writing it.
		const HttpReply reply = w.status == 0 ? world().get(w.path) : world().request("PUT", w.path, w.body);
		// The replies are compared whole, so a 204 must come with an empty body.
		EXPECT_EQ(reply.status, w.status == 0 ? 200 : w.status) << reply.headers << reply.body;
		EXPECT_EQ(reply.body, w.reply);
	}

	// A request that the client sent again after its APDU time-out (BACnet's retry, on a loaded machine) is taken
	// twice: a repetition that follows its request is left out.
	const std::vector<std::string> taken = withoutRetries(world().peerLines("write "),
		[](const std::string& a, const std::string& b) { return a == b; });
	// Bit 0 is the lowest bit of the byte: to-offnormal alone gives 1, and to-fault with to-normal
	// gives 2 + 4 = 6, with three bits used in both. Writes whose path names no priority arrive as
	// 16. No two neighbours are equal, so leaving out repetitions loses no write from this list.
	const std::vector<std::string> expected = {
		"write 2,1 85 8 [{\"type\":4,\"value\":21.5}]",
		"write 2,1 85 8 [{\"type\":0,\"value\":null}]",
		"write 2,1 85 10 [{\"type\":4,\"value\":19.25}]",
		"write 2,1 85 10 [{\"type\":0,\"value\":null}]",
		"write 2,1 85 12 [{\"type\":4,\"value\":1234.5}]",
		"write 2,1 35 16 [{\"type\":8,\"value\":{\"value\":[1],\"bitsUsed\":3}}]",
		"write 2,1 35 16 [{\"type\":8,\"value\":{\"value\":[6],\"bitsUsed\":3}}]",
		"write 2,1 81 16 [{\"type\":1,\"value\":true}]",
	};
	// The write to the own binary value is missing from the list on purpose: it must not reach the
	// peer.
	EXPECT_EQ(taken, expected);

	// What went over the wire to the remote device, as tshark reads it: the priorities, the reals and the NULLs
	// of the commands.
	const auto commands = world().bacnetPackets("bacapp.confirmed_service == 15 && bacapp.type == 0 "
		"&& bacapp.property_identifier == 85 && ip.dst == 127.0.0.2");
	// The loop uses the packet's index in onTheWire, which has five entries, so a longer list must
	// stop the test here.
	ASSERT_EQ(commands.size(), 5u);
	// An empty text stands for a command that carries no real, as the two releases do.
	const struct { int priority; const char* real; } onTheWire[] = {{8, "21.5"}, {8, ""}, {10, "19.25"}, {10, ""},
		{12, "1234.5"}};
	for (std::size_t i = 0; i < commands.size(); ++i)
	{
		SCOPED_TRACE(i);
		BACnetTshark::expectNoFault(commands[i]);
		EXPECT_TRUE(commands[i].hasText(priorityText(onTheWire[i].priority)));
		EXPECT_EQ(commands[i].values("bacapp.present_value.real"), onTheWire[i].real);
	}
	// Application tag 0 is BACnet's Null. The check is needed beside the empty real above, which a
	// value of another type would show as well.
	EXPECT_EQ(commands[1].values("bacapp.application_tag_number"), "0") << "a NULL relinquishes";
	EXPECT_EQ(commands[3].values("bacapp.application_tag_number"), "0") << "a NULL relinquishes";
}

// Checks the answers and also how far each write got: one that fails in conversion must send
// nothing, while one the device refuses must have reached that device and no other.
TEST_F(BACnetWebProperty, AWriteThatCannotBeMadeIsAnsweredWithItsError)
{
	struct Refusal
	{
		const char* name;
		std::string path;
		std::string body;
		int status;
		const char* reply;
		// Extra arguments for curl; the row with the empty body needs them to send a body of no
		// bytes.
		std::vector<std::string> curlArgs;
	};
	// The number in the reply tells the stage: 9 for a name or scope that leads nowhere, 12 for a
	// value that could not be converted, 16 for a write that was tried and refused. The leading
	// "?" is only the default prefix, which error-prefix replaces. Single precision ends near
	// 3.4e38, so 1e39 and -3.5e38 are both refused before sending.
	const std::vector<Refusal> refusals = {
		{"a device that is no number", "/bacnetws/.bacnet/.local/abc/analog-value,1/present-value?alt=plain", "1", 403,
			"? 12 Bad value format", {}},
		{"an object type the stack does not name", PEER + "no-such-type,1/present-value?alt=plain", "1", 404,
			"? 9 Data not found", {}},
		{"a property the stack does not name", PEER + "analog-value,1/no-such-property?alt=plain", "1", 404,
			"? 9 Data not found", {}},
		{"a decimal comma", PEER + "analog-value,1/present-value?alt=plain", "2,1", 403, "? 12 Bad value format", {}},
		{"a real that is no number", PEER + "analog-value,1/present-value?alt=plain", "warm", 403, "? 12 Bad value format", {}},
		{"a boolean that is no boolean", PEER + "analog-value,1/out-of-service?alt=plain", "yes", 403, "? 12 Bad value format", {}},
		{"a number the enumeration does not define", OWN + "binary-value,1/present-value?alt=plain", "7", 403,
			"? 12 Bad value format", {}},
		{"a bit piece without a sign", PEER + "analog-value,1/event-enable?alt=plain", "+1;2", 403, "? 12 Bad value format", {}},
		{"two XML elements", PEER + "analog-value,1/present-value?alt=xml", "<a><Real value=\"1\"/></a>", 403,
			"? 12 Bad value format. Can not parse this XML", {}},
		{"a JSON body that does not parse", PEER + "analog-value,1/present-value?alt=json", "{\"$value\":", 403,
			"? 12 Bad value format. Can not parse this JSON", {}},
		{"an empty plain body", PEER + "analog-value,1/present-value?alt=plain", "", 403,
			"? 12 Bad value format. Can not parse this Plain", {"--data-binary", ""}},
		{"another representation", PEER + "analog-value,1/present-value?alt=csv", "1", 400,
			"? 28 Method not allowed for this data. Unknown representation format", {}},
		{"another scope", "/bacnetws/.bacnet/.remote/1234/analog-value,1/present-value?alt=plain", "1", 404,
			"? 9 Data not found", {}},
		// A refusal says which BACnet error, abort or reject the device answered, and a request that got no
		// answer the client's own.
		{"a property the device refuses", PEER + ".device/object-name?alt=plain", "Renamed", 403,
			"? 16 Write failed. property: write-access-denied", {}},
		{"an object that does not answer", PEER + "analog-value,2/present-value?alt=plain", "1", 403,
			"? 16 Write failed. communication: abort-tsm-timeout", {}},
		{"a priority beyond 16", OWN + "analog-value,1/present-value?alt=plain&priority=17", "20", 403,
			"? 16 Write failed. reject: parameter-out-of-range", {}},
		{"the present value of an input", OWN + "analog-input,1/present-value?alt=plain", "20", 403,
			"? 16 Write failed. property: write-access-denied", {}},
		{"a state beyond the number of states", OWN + "multi-state-value,1/present-value?alt=plain&priority=8", "99", 403,
			"? 16 Write failed. property: value-out-of-range", {}},
		{"the same through another prefix", OWN + "multi-state-value,1/present-value?alt=json&error-prefix=E", "{\"$value\":\"0\"}",
			403, "E 16 Write failed. property: value-out-of-range", {}},
		{"a real beyond single precision", OWN + "analog-value,1/present-value?alt=plain", "1e39", 403,
			"? 12 Bad value format", {}},
		{"a negative real beyond single precision, remote", PEER + "analog-value,1/present-value?alt=plain", "-3.5e38",
			403, "? 12 Bad value format", {}},
		{"a text longer than one request carries", OWN + ".device/description?alt=plain", std::string(1480, 'd'), 403,
			"? 12 Bad value format", {}},
		{"a text that fits the stack but not the request", OWN + ".device/description?alt=plain", std::string(1460, 'd'),
			403, "? 12 Bad value format", {}},
		{"a text longer than one request carries, remote", PEER + ".device/description?alt=plain", std::string(1480, 'd'),
			403, "? 12 Bad value format", {}},
	};
	// Taken before the loop, as three rows aim an overlong text at this property and the last
	// check compares with it.
	const std::string description = world().get(OWN + ".device/description?alt=plain").body;
	// The peer's lines are kept for the whole suite: writes of the tests before this one are counted first.
	const std::size_t writesBefore = world().peerLines("write 2,1 85").size();
	for (const Refusal& r : refusals)
	{
		SCOPED_TRACE(r.name);
		const HttpReply reply = world().request("PUT", r.path, r.body, r.curlArgs);
		EXPECT_EQ(reply.status, r.status) << reply.headers << reply.body;
		// Blanks and newlines at the end are ignored. For a reply of nothing else the search gives
		// npos, and npos + 1 wraps to 0, which leaves an empty string instead of an error.
		EXPECT_EQ(reply.body.substr(0, reply.body.find_last_not_of(" \n") + 1), r.reply);
	}

	// The device object of a remote device is that device's, not the controller's own.
	const auto renames = world().bacnetPackets("bacapp.confirmed_service == 15 && bacapp.type == 0 "
		"&& bacapp.property_identifier == 77");
	// Exactly one write of an object name may be on the wire, the refused one; the assertion also
	// guards the access to its first element.
	ASSERT_EQ(renames.size(), 1u);
	EXPECT_EQ(renames[0].values("bacapp.instance_number"), "1234");
	// Counts only analog value 1 of the peer, the target of the conversion errors. The row that
	// times out writes to analog value 2 and does not appear here.
	EXPECT_EQ(world().peerLines("write 2,1 85").size(), writesBefore) << "nothing was written that did not convert";
	// Looks at both devices, as the filter names no instance.
	EXPECT_TRUE(world().bacnetPackets("bacapp.confirmed_service == 15 && bacapp.property_identifier == 28").empty())
		<< "a text too long for its request was sent";
	EXPECT_EQ(world().get(OWN + ".device/description?alt=plain").body, description) << "the refused texts left it as it was";
}

TEST_F(BACnetWebProperty, TheDocumentedWritesAnswerAsDocumented)
{
	// The examples of the REST document run as a reader runs them (the demo's ports and objects, a token in
	// TOKEN), each answered with the status and the beginning of the body the document shows.
	const std::vector<DocumentedCommand> commands = documentedCommands("docs/rest-service.md", "## Writing");
	// An empty list would let the loop pass without running a single example, for instance after
	// the heading was renamed.
	ASSERT_GE(commands.size(), 10u) << "the examples were not found";
	// Everything of the answer up to the number of the subscription, which is the only part that
	// may differ from the document.
	const std::string LOCATION = "Location: https://localhost:" + std::to_string(BACnetTreeWorld::HTTPS_PORT)
		+ "/bacnetws/.subs/";
	// The number the later examples have to use; it starts as the document's own and is replaced
	// once an example has created a subscription.
	std::string subscription = "1";
	for (const DocumentedCommand& documented : commands)
	{
		// "/.subs/" is 7 characters long, so the replacement below touches only the digit behind
		// it: with subscription 12, "/.subs/1" becomes "/.subs/12".
		std::string command = documented.command;
		// The document names the first subscription; a daemon that has made others before names another.
		for (std::size_t at = command.find("/.subs/1"); at != std::string::npos; at = command.find("/.subs/1", at + 1))
			command.replace(at + 7, 1, subscription);
		SCOPED_TRACE(command);
		// The shell function replaces curl in the example, so the command runs unchanged but also
		// prints the status on a line of its own. "command" inside it calls the real program;
		// without it the function would call itself endlessly.
		const ZT::Test::CommandResult ran = runCommand({"/bin/bash", "-c", "TOKEN='" + world().token + "'\n"
			"curl() { command curl -w '\\n%{http_code}' \"$@\"; }\n" + command});
		ASSERT_EQ(ran.exitCode, 0) << ran.err;
		// Newlines at the end are cut first, so that the last newline left is the one in front of
		// the status.
		const std::string out = ran.out.substr(0, ran.out.find_last_not_of('\n') + 1);
		// For an empty body the output is "\n204": the newline is at position 0, the body is empty
		// and the status still reads 204.
		const std::size_t lastLine = out.rfind('\n');
		ASSERT_NE(lastLine, std::string::npos) << out;
		const std::string body = out.substr(0, lastLine);
		EXPECT_EQ(out.substr(lastLine + 1), std::to_string(documented.status)) << body;
		if (documented.answer.empty())
		{
			// An example documented without text promises an empty body, so extra output is an
			// error here, unlike below.
			EXPECT_EQ(body, "");
		}
		else if (documented.answer.compare(0, LOCATION.size(), LOCATION) == 0)
		{
			// Must hold before the cut below, which takes whatever follows the prefix as the
			// number for the later examples.
			ASSERT_EQ(body.compare(0, LOCATION.size(), LOCATION), 0) << body;
			subscription = body.substr(LOCATION.size());
		}
		else
		{
			// The document shows only the beginning of longer replies, so what follows it is not
			// compared.
			EXPECT_EQ(body.substr(0, documented.answer.size()), documented.answer);
		}
	}
	// What the examples commanded they released again.
	EXPECT_EQ(world().get(OWN + "multi-state-value,1/priority-array?alt=json").body, ALL_SLOTS_EMPTY);
}
