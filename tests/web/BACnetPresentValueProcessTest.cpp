// The present values of the controller's own objects read through the daemon's .bacnet tree and by a BACnet peer
// (@bacnet-js/client, bacnet-js-rest-agreement-client.js) after every change the peer, the REST service and the
// configuration area make: both readers must see the same value, and the same absence of one.

#include "BACnetTreeFixture.h"
#include "NodePeer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using ZT::Test::BACnetTreeWorld;

namespace {

const std::string OWN = "/bacnetws/.bacnet/.local/.this/";
const std::string CONFIGS = "/bacnetws/bacnet-configs/";
const char* const DATA_NOT_FOUND = "? 9 Data not found";
const int PRESENT_VALUE = 85;
const int OUT_OF_SERVICE = 81;

/// The configuration row of Analog Value 1's Relinquish_Default, found before the daemon starts.
std::string relinquishDefaultRow;

class BACnetPresentValue: public ZT::Test::BACnetTreeTest
{
protected:
	static void SetUpTestSuite()
	{
		setUpWorld([](ZT::Test::DaemonHome& home)
		{
			// Every write committed at once: the reads after it find the database settled, as they do between
			// the grouped commits of a device that waits.
			home.exec("UPDATE bn_device SET max_commit_timeout_sec = 0");
			relinquishDefaultRow = home.query("SELECT b.id_bn_device_object_property FROM bn_device_object_property b"
				" JOIN bn_properties_in_object c ON c.id_bn_properties_in_object = b.id_bn_properties_in_object"
				" JOIN bn_device_object o ON o.id_bn_device_object = b.id_bn_device_object"
				" WHERE o.id_bn_object_type = 2 AND o.instance_nr = 1 AND c.id_bn_property_type = 104");
			while (!relinquishDefaultRow.empty() && (relinquishDefaultRow.back() == '\n' || relinquishDefaultRow.back() == '\r'))
				relinquishDefaultRow.pop_back();
		});
	}
};

/// One change and what both readers must show after it.
struct Step
{
	const char* name;
	std::string json; ///< The step of the peer script (see bacnet-js-rest-agreement-client.js).
	std::string change; ///< The change's result.
	std::string bacnet; ///< The value the peer reads, or its error.
	int status; ///< The REST status.
	std::string rest; ///< The REST body (alt=plain).
};

std::string write(int type, int instance, int property, const char* kind, const std::string& value, int priority)
{
	return "\"write\":[" + std::to_string(type) + "," + std::to_string(instance) + "," + std::to_string(property) + ",\""
		+ kind + "\"," + value + "," + std::to_string(priority) + "]";
}

std::string read(int type, int instance, int property, const std::string& path)
{
	return "\"read\":[" + std::to_string(type) + "," + std::to_string(instance) + "," + std::to_string(property) + ",\""
		+ path + "?alt=plain\"]";
}

std::string steps(const std::vector<Step>& table)
{
	std::string list = "[";
	for (const Step& step : table)
		list += (list.size() > 1 ? ",{" : "{") + step.json + "}";
	return list + "]";
}

std::vector<std::string> split(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	std::stringstream in(text);
	for (std::string part; std::getline(in, part, separator);)
		parts.push_back(part);
	if (!text.empty() && text.back() == separator)
		parts.emplace_back();
	return parts;
}

BACnetStackNetTest::NodePeer::Conversation converse(BACnetTreeWorld& world, const std::string& list)
{
	return BACnetStackNetTest::NodePeer::converse("bacnet-js-rest-agreement-client.js",
		{std::to_string(BACnetTreeWorld::BACNET_PORT), std::to_string(BACnetTreeWorld::HTTPS_PORT), world.token, list});
}

} // namespace

TEST_F(BACnetPresentValue, RestAndAPeerReadTheSameValueAfterEveryCommandRelinquishAndConfigurationChange)
{
	ASSERT_FALSE(relinquishDefaultRow.empty());
	const std::string av1 = OWN + "analog-value,1/present-value";
	const std::string av2 = OWN + "analog-value,2/present-value";
	const std::string bv1 = OWN + "binary-value,1/present-value";
	const std::string relinquish = CONFIGS + "object-properties/" + relinquishDefaultRow + "/value?alt=plain";
	const std::vector<Step> table = {
		{"the relinquish default", read(2, 1, PRESENT_VALUE, av1), "none", "21", 200, "21"},
		// The same read again: an answer kept from the first must still be the server's.
		{"read again", read(2, 1, PRESENT_VALUE, av1), "none", "21", 200, "21"},
		{"commanded at 8", write(2, 1, PRESENT_VALUE, "real", "25.5", 8) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "25.5", 200, "25.5"},
		{"commanded at 5 above it", write(2, 1, PRESENT_VALUE, "real", "30", 5) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "30", 200, "30"},
		// A slot below the one in command changes the array and not the value.
		{"commanded at 10 below it", write(2, 1, PRESENT_VALUE, "real", "27", 10) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "30", 200, "30"},
		{"5 relinquished", write(2, 1, PRESENT_VALUE, "null", "0", 5) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "25.5", 200, "25.5"},
		{"8 relinquished", write(2, 1, PRESENT_VALUE, "null", "0", 8) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "27", 200, "27"},
		{"10 relinquished", write(2, 1, PRESENT_VALUE, "null", "0", 10) + "," + read(2, 1, PRESENT_VALUE, av1),
			"ok", "21", 200, "21"},
		// The configuration area writes the database without the BACnet server's thread.
		{"a new relinquish default stored by the configuration area",
			"\"rest\":[\"PUT\",\"" + relinquish + "\",\"19.5\"]," + read(2, 1, PRESENT_VALUE, av1), "204", "19.5", 200, "19.5"},
		{"the old one stored again", "\"rest\":[\"PUT\",\"" + relinquish + "\",\"21\"]," + read(2, 1, PRESENT_VALUE, av1),
			"204", "21", 200, "21"},
		{"commanded over REST", "\"rest\":[\"PUT\",\"" + av1 + "?alt=plain&priority=12\",\"23.5\"]," + read(2, 1, PRESENT_VALUE, av1),
			"204", "23.5", 200, "23.5"},
		{"relinquished over REST", "\"rest\":[\"PUT\",\"" + av1 + "?alt=xml&priority=12\",\"<Null/>\"]," + read(2, 1, PRESENT_VALUE, av1),
			"204", "21", 200, "21"},
		{"a binary value commanded", write(5, 1, PRESENT_VALUE, "enumerated", "1", 8) + "," + read(5, 1, PRESENT_VALUE, bv1),
			"ok", "1", 200, "active"},
		{"and relinquished", write(5, 1, PRESENT_VALUE, "null", "0", 8) + "," + read(5, 1, PRESENT_VALUE, bv1),
			"ok", "0", 200, "inactive"},
		// Analog Value 2 has no priority array: its value is written only while it is out of service.
		{"in service, a write is refused", write(2, 2, PRESENT_VALUE, "real", "12.5", 0) + "," + read(2, 2, PRESENT_VALUE, av2),
			"BacnetError - Class:2 - Code:40", "8.5", 200, "8.5"},
		{"out of service", write(2, 2, OUT_OF_SERVICE, "boolean", "true", 0) + "," + read(2, 2, PRESENT_VALUE, av2),
			"ok", "8.5", 200, "8.5"},
		{"written out of service", write(2, 2, PRESENT_VALUE, "real", "12.5", 0) + "," + read(2, 2, PRESENT_VALUE, av2),
			"ok", "12.5", 200, "12.5"},
		{"back in service, the value stays", write(2, 2, OUT_OF_SERVICE, "boolean", "false", 0) + ","
			+ read(2, 2, PRESENT_VALUE, av2), "ok", "12.5", 200, "12.5"},
		{"an unknown object", read(2, 99, PRESENT_VALUE, OWN + "analog-value,99/present-value"), "none",
			"BacnetError - Class:1 - Code:31", 404, DATA_NOT_FOUND},
		{"the unknown object again", read(2, 99, PRESENT_VALUE, OWN + "analog-value,99/present-value"), "none",
			"BacnetError - Class:1 - Code:31", 404, DATA_NOT_FOUND},
		{"an object without a present value", read(8, BACnetTreeWorld::OWN_DEVICE, PRESENT_VALUE,
			OWN + "device," + std::to_string(BACnetTreeWorld::OWN_DEVICE) + "/present-value"), "none",
			"BacnetError - Class:2 - Code:32", 404, DATA_NOT_FOUND},
	};
	const BACnetStackNetTest::NodePeer::Conversation talk = converse(world(), steps(table));
	ASSERT_EQ(talk.step("done"), "ok") << talk.log;
	for (std::size_t i = 0; i < table.size(); ++i)
	{
		const Step& step = table[i];
		SCOPED_TRACE(step.name);
		const std::vector<std::string> seen = split(talk.step("step-" + std::to_string(i + 1)), '|');
		ASSERT_EQ(seen.size(), 4u) << talk.log;
		EXPECT_EQ(seen[0], step.change);
		EXPECT_EQ(seen[1], step.bacnet);
		EXPECT_EQ(seen[2], std::to_string(step.status));
		EXPECT_EQ(seen[3], step.rest);
	}
}

TEST_F(BACnetPresentValue, ARestReadAfterAPeersAcknowledgedCommandNeverShowsTheValueBeforeIt)
{
	// Three REST readers keep the value in demand while the peer commands a new one round after round; the read
	// that follows each acknowledgement must show it.
	const std::string path = OWN + "analog-value,1/present-value?alt=plain";
	const BACnetStackNetTest::NodePeer::Conversation talk = converse(world(), "[{\"race\":[2,1,60,40],\"path\":\"" + path + "\"},{"
		+ read(2, 1, PRESENT_VALUE, OWN + "analog-value,1/present-value") + "}]");
	ASSERT_EQ(talk.step("done"), "ok") << talk.log;
	const std::vector<std::string> race = split(talk.step("step-1"), '|');
	ASSERT_EQ(race.size(), 5u) << talk.log;
	EXPECT_EQ(race[1], "60");
	EXPECT_EQ(race[2], "0") << "answers that showed an older value";
	EXPECT_NE(race[3], "0") << "REST reads beside the commands";
	EXPECT_EQ(race[4], "0") << "REST reads that failed";
	EXPECT_EQ(talk.step("step-2"), "none|21|200|21") << "after the relinquish";
}
