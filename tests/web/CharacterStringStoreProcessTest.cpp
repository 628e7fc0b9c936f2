// CharacterString properties of the running daemon's own device that hold the list separator "|" and the escape
// "\": written by a BACnet peer (a raw station of the test's own) and over REST, each is stored as the one text it
// is, read back as one CharacterString by BACnet and as the same text over REST, before and after a restart; and
// the device takes a new name afterwards. A text with a NUL is refused by every writer.

#include "WebDaemon.h"

#include "RawStation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

const int OBJECT_NAME = 77;
const int DESCRIPTION = 28;

enum Writer
{
	PEER,   ///< A WriteProperty of the raw station.
	TREE,   ///< A PUT of the .blt tree, which the web service makes a WriteProperty of the own device.
	CONFIG, ///< A PUT of the stored value in the configuration area, served from the next start.
};

struct Text
{
	const char* what;
	int type;
	unsigned int instance;
	int property;
	const char* tree;     ///< The property in the .blt tree.
	const char* text;
	Writer writer;
};

const Text TEXTS[] = {
	{"the device's name", 8, 4242, OBJECT_NAME, "device,4242/object-name", "Plant a|b", PEER},
	{"the device's description", 8, 4242, DESCRIPTION, "device,4242/description", "c|d \\| e\\\\f", TREE},
	{"an object's description", 2, 1, DESCRIPTION, "analog-value,1/description", "p||q", PEER},
	{"an object's name", 2, 1, OBJECT_NAME, "analog-value,1/object-name", "Room|1", CONFIG},
};

/// The ReadProperty answer's value (between the opening and closing tag 3), as hex; empty without one.
std::string readValue(ZT::Test::RawStation& station, const Text& t, std::uint8_t invokeId)
{
	const std::string answer = station.ask(ZT::Test::request(ZT::Test::propertyRequest(t.type, t.instance, t.property,
		invokeId, "")));
	const std::size_t open = answer.find("3e");
	if (answer.compare(0, 2, "30") != 0 || open == std::string::npos || answer.size() < open + 4)
		return "no value: " + answer;
	return answer.substr(open + 2, answer.size() - open - 4);
}

void expectEveryTextServed(WebDaemon& web, const char* when, bool stored)
{
	ZT::Test::RawStation station(web.home.bacnetPort());
	std::uint8_t invokeId = 0x60;
	for (const Text& t : TEXTS)
	{
		if (t.writer == CONFIG && !stored)
			continue;
		SCOPED_TRACE(std::string(t.what) + " " + when);
		EXPECT_EQ(readValue(station, t, ++invokeId), ZT::Test::characterStringHex(t.text));
		const Reply tree = web.curl(false, std::string("/bacnetws/.blt/") + t.tree + "?alt=plain");
		EXPECT_EQ(tree.status, 200) << tree.body;
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(tree.body), t.text);
	}
}

void restart(WebDaemon& web)
{
	web.stop();
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();
}

} // namespace

TEST(CharacterStringStoreProcess, ATextWithTheListSeparatorIsStoredAsOneTextByEveryWriterAndServedAfterARestart)
{
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	ZT::Test::RawStation station(web.home.bacnetPort());
	std::uint8_t invokeId = 0x20;
	for (const Text& t : TEXTS)
	{
		SCOPED_TRACE(t.what);
		if (t.writer == TREE)
		{
			const Reply written = web.curl(false, std::string("/bacnetws/.blt/") + t.tree + "?alt=plain", {"-X", "PUT"},
				t.text);
			EXPECT_EQ(written.status, 204) << written.body;
		}
		else if (t.writer == PEER)
		{
			char ack[8];
			std::snprintf(ack, sizeof ack, "20%02x0f", ++invokeId);
			EXPECT_EQ(station.ask(ZT::Test::request(ZT::Test::propertyRequest(t.type, t.instance, t.property, invokeId,
				ZT::Test::characterStringHex(t.text)))), ack);
		}
	}
	expectEveryTextServed(web, "as written", false);

	// The configuration area stores the text for the next start.
	web.stop();
	for (const Text& t : TEXTS)
	{
		if (t.writer != CONFIG)
			continue;
		const std::string key = web.sql("SELECT p.id_bn_device_object_property FROM bn_device_object_property p"
			" JOIN bn_device_object o USING (id_bn_device_object) JOIN bn_properties_in_object c"
			" USING (id_bn_properties_in_object) WHERE o.id_bn_object_type = " + std::to_string(t.type)
			+ " AND o.instance_nr = " + std::to_string(t.instance) + " AND c.id_bn_property_type = "
			+ std::to_string(t.property));
		restart(web);
		const Reply written = web.curl(false, "/bacnetws/bacnet-configs/object-properties/" + key + "/value?alt=plain",
			{"-X", "PUT"}, t.text);
		EXPECT_EQ(written.status, 204) << t.what << written.body;
	}
	restart(web);
	expectEveryTextServed(web, "after a restart", true);

	// The device is known by its name, and takes a new one.
	ZT::Test::RawStation again(web.home.bacnetPort());
	EXPECT_EQ(again.ask(ZT::Test::request(ZT::Test::propertyRequest(8, 4242, OBJECT_NAME, 0x30,
		ZT::Test::characterStringHex("Plant 2")))), "20300f");
	EXPECT_EQ(readValue(again, TEXTS[0], 0x31), ZT::Test::characterStringHex("Plant 2"));
	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 1531"), "0")
		<< web.sql("SELECT group_concat(v.value, ' ') FROM lg_log l JOIN lg_log_param v USING (id_lg_log)"
			" WHERE l.id_lg_log_def = 1531");
}

TEST(CharacterStringStoreProcess, ATextWithANulIsRefusedByEveryWriterAndTheStoredTextIsKept)
{
	// A CharacterString may carry a NUL on the wire; stored, it was served up to the NUL by some readers and in
	// full by others, and the web service could not write it back.
	const std::string withNul("a\0b", 3);
	const std::string jsonWithNul = R"({"$value":"a\u0000b"})";
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	const Text written[] = {
		{"an object's description", 2, 1, DESCRIPTION, "analog-value,1/description", "", PEER},
		{"the device's name", 8, 4242, OBJECT_NAME, "device,4242/object-name", "", PEER},
		{"an object's description through the tree", 2, 1, DESCRIPTION, "analog-value,1/description", "", TREE},
		{"an object's name in the configuration area", 2, 1, OBJECT_NAME, "analog-value,1/object-name", "", CONFIG},
	};
	std::vector<std::string> before;
	for (const Text& t : written)
		before.push_back(web.curl(false, std::string("/bacnetws/.blt/") + t.tree + "?alt=json").body);

	ZT::Test::RawStation station(web.home.bacnetPort());
	std::uint8_t invokeId = 0x40;
	for (const Text& t : written)
	{
		SCOPED_TRACE(t.what);
		if (t.writer == PEER)
		{
			char refusal[24];
			std::snprintf(refusal, sizeof refusal, "50%02x0f91029109", ++invokeId);
			EXPECT_EQ(station.ask(ZT::Test::request(ZT::Test::propertyRequest(t.type, t.instance, t.property, invokeId,
				ZT::Test::characterStringHex(withNul)))), refusal) << "invalid-data-type";
			continue;
		}
		std::string path = std::string("/bacnetws/.blt/") + t.tree;
		if (t.writer == CONFIG)
		{
			web.stop();
			path = "/bacnetws/bacnet-configs/object-properties/" + ZT::Test::propertyRowKey(web, t.type, t.instance,
				t.property) + "/value";
			web.restart();
		}
		const Reply reply = web.curl(false, path + "?alt=json", {"-X", "PUT"}, jsonWithNul);
		EXPECT_EQ(reply.status, 403) << reply.body;
	}
	for (std::size_t i = 0; i < before.size(); ++i)
	{
		EXPECT_EQ(web.curl(false, std::string("/bacnetws/.blt/") + written[i].tree + "?alt=json").body, before[i])
			<< written[i].what;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property WHERE instr(CAST(value AS BLOB), x'00') > 0"), "0");
}
