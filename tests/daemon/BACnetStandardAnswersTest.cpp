// The daemon Tovak serving the demo of scripts/demo.sh (with a trend log added) to requests whose answers a peer
// relies on: raw datagrams from a UDP socket of the test's own on the loopback, and @bacnet-js/client (an npm
// peer no one here wrote). A write and a relinquishing without a priority, a COV subscription without a lifetime
// that lasts until it is cancelled, and requests that are refused, each with the reason the standard gives it.
// tshark reads every datagram of the conversation.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "NodePeer.h"
#include "RawStation.h"
#include "TestSupport.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using BACnetTshark::Octets;
using ZT::Test::DaemonHome;
using ZT::Test::RawStation;
using ZT::Test::fromHex;
using ZT::Test::request;
using ZT::Test::toHex;

namespace {

const long WAIT_MS = 60000;
/// The device-management password ReinitializeDevice asks for.
const char* const REINIT_PASSWORD = "Tovak-reinit";

/// A ReinitializeDevice APDU (hex, without its head) of the state with the password.
std::string reinitialize(int state)
{
	char head[16];
	std::snprintf(head, sizeof head, "14%02x%02x1d%02x00", 0x09, state, static_cast<unsigned>(std::strlen(REINIT_PASSWORD) + 1));
	return head + toHex(Octets(REINIT_PASSWORD, REINIT_PASSWORD + std::strlen(REINIT_PASSWORD)));
}

/// The demo with three trend logs of the own device, without records and without a property to log yet: 1 with
/// logging off, 2 that logs by COV once it is given a property (its subscription is then the first request of
/// the device's client, which takes the COV notifications that come to the device), 3 enabled without rows of
/// its counts (its start's log-interrupted record makes both 1).
void addTrendLogs(DaemonHome& home)
{
	home.exec(
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) "
		"VALUES (900, 1, 20, 1, 1), (901, 1, 20, 2, 1);"
		"CREATE TEMP TABLE log_property (row INTEGER, property TEXT, value TEXT);"
		"INSERT INTO log_property SELECT row.id, p.property, p.value FROM (SELECT 900 AS id UNION SELECT 901) row,"
		" (SELECT 'object-name' AS property, 'Log' AS value UNION ALL VALUES ('status-flags', NULL),"
		" ('event-state', '0'), ('buffer-size', '100'), ('log-buffer', NULL), ('record-count', '0'),"
		" ('total-record-count', '0'), ('stop-when-full', '0'), ('trigger', NULL),"
		" ('log-device-object-property', NULL), ('records-since-notification', '0')) p;"
		"INSERT INTO log_property VALUES (900, 'enable', '0'), (900, 'logging-type', '0'), (900, 'log-interval', '6000'),"
		" (901, 'enable', '1'), (901, 'logging-type', '1'), (901, 'log-interval', '0'),"
		" (901, 'cov-resubscription-interval', '60');"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
		"SELECT d.row, c.id_bn_properties_in_object, -1, d.value FROM log_property d "
		"JOIN bn_property_type p ON p.name = d.property "
		"JOIN bn_properties_in_object c ON c.id_bn_object_type = 20 AND c.id_bn_property_type = p.id_bn_property_type;"
		"DROP TABLE log_property;"
		// 3 logs (polled, nothing to poll yet) but has no rows of its counts, as a configuration tool may leave it.
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) "
		"VALUES (902, 1, 20, 3, 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
		"SELECT 902, c.id_bn_properties_in_object, -1, d.value FROM (SELECT 'object-name' AS property, 'Log' AS value"
		" UNION ALL VALUES ('status-flags', NULL), ('event-state', '0'), ('buffer-size', '100'), ('stop-when-full', '0'),"
		" ('enable', '1'), ('logging-type', '0'), ('log-interval', '6000')) d "
		"JOIN bn_property_type p ON p.name = d.property "
		"JOIN bn_properties_in_object c ON c.id_bn_object_type = 20 AND c.id_bn_property_type = p.id_bn_property_type;");
	Poco::File(Poco::Path(home.environment.at("TOVAK_TL")).parent()).createDirectories();
}

class BACnetStandardAnswers: public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string installLog;
		if (!NodePeer::install(installLog))
			GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
		home.prepareDemo();
		addTrendLogs(home);
		home.exec("UPDATE bn_server_setting SET reinit_password = '" + std::string(REINIT_PASSWORD) + "';");
		daemon = home.start();
		ASSERT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();
		station = std::make_unique<RawStation>(home.bacnetPort());
	}

	void TearDown() override
	{
		if (!daemon)
			return;
		daemon->signal(SIGTERM);
		EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output().substr(0, 4000);
	}

	NodePeer::Conversation converse(const std::string& group)
	{
		return NodePeer::converse("bacnet-js-standard-answers-client.js",
			{std::to_string(home.bacnetPort()), group, std::to_string(station->port())},
			[this](const std::string&) { notified += station->notifications(0).size(); });
	}

	/// tshark reads every datagram without fault; the packets are returned for closer looks.
	static std::vector<BACnetTshark::Packet> dissected(const std::vector<Octets>& frames)
	{
		const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(frames);
		EXPECT_EQ(packets.size(), frames.size());
		for (const BACnetTshark::Packet& packet: packets)
			BACnetTshark::expectNoFault(packet);
		return packets;
	}

	DaemonHome home;
	std::unique_ptr<ZT::Test::ChildProcess> daemon;
	std::unique_ptr<RawStation> station;
	std::size_t notified = 0;
};

// ReadProperty of Analog Value 1 (Room setpoint): Present_Value (invoke id 0x0c), Priority_Array's slot 16 (0x0d).
const char* const READ_SETPOINT = "0c0c0c008000011955";
const char* const READ_SLOT_16 = "0d0c0c0080000119572910";
// Its Present_Value as a ReadProperty-ACK (invoke id 0x0c) gives it: 21 (the relinquish default) and 40.
const char* const SETPOINT_21 = "300c0c0c0080000119553e4441a800003f";
const char* const SETPOINT_40 = "300c0c0c0080000119553e44422000003f";
const char* const SLOT_16_EMPTY = "300d0c0c00800001195729103e003f";

} // namespace

TEST_F(BACnetStandardAnswers, WritesAndSubscriptionsWithoutTheirOptionalParametersTakeTheirDefaults)
{
	// Confirmed notifications of Present_Value of Analog Value 1, without a lifetime: until cancelled.
	EXPECT_EQ(station->ask("810a001301040005010509011c008000012901"), "200105");
	const std::vector<std::string> first = station->notifications(5000, 1);
	EXPECT_EQ(first.size(), 1u);
	// Process 1, device 4242, Analog Value 1, time remaining 0: it never runs out.
	if (!first.empty())
		EXPECT_EQ(first[0].substr(8, 28), "09011c02001092" "2c0080000139" "00") << first[0];

	// A REAL without a priority commands at 16; a NULL without one relinquishes 16 again.
	const std::string write40 = "0f0c0080000119553e44422000003f";
	EXPECT_EQ(station->ask(request("0005" "02" + write40)), "20020f");
	EXPECT_EQ(station->ask(request("0005" + std::string(READ_SETPOINT))), SETPOINT_40);
	EXPECT_EQ(station->ask("810a001401040005010f0c0080000119553e003f"), "20010f");
	EXPECT_EQ(station->ask(request("0005" + std::string(READ_SETPOINT))), SETPOINT_21);
	EXPECT_EQ(station->ask(request("0005" + std::string(READ_SLOT_16))), SLOT_16_EMPTY);
	// Both changes were notified (the initial 21, then 40 and 21 again).
	EXPECT_EQ(station->notifications(5000, 2).size(), 2u);

	// The npm peer finds the subscription among the device's, with no time limit, and commands and relinquishes
	// without a priority as well.
	const NodePeer::Conversation talk = converse("commands");
	ASSERT_EQ(talk.step("done"), "ok") << talk.log << daemon->output();
	EXPECT_EQ(talk.step("active-cov-subscriptions"), "process 1 2:1 property 85 confirmed true remaining 0") << talk.log;
	EXPECT_EQ(talk.step("write-without-priority"), "30 slot 16 30");
	EXPECT_EQ(talk.step("relinquish-without-priority"), "21 slot 16 null");
	notified += station->notifications(5000, notified >= 2 ? 0 : 2 - notified).size();
	EXPECT_EQ(notified, 2u) << "the npm peer's write and relinquishing, notified to the subscriber";

	// A cancellation (neither kind nor lifetime) ends it: the next change is not notified.
	EXPECT_EQ(station->ask(request("0005" "03" "0509011c00800001")), "200305");
	EXPECT_EQ(station->ask(request("0005" "04" + write40)), "20040f");
	EXPECT_TRUE(station->notifications(1500).empty());

	std::vector<Octets> frames = station->frames;
	frames.insert(frames.end(), talk.frames.begin(), talk.frames.end());
	const std::vector<BACnetTshark::Packet> packets = dissected(frames);
	ASSERT_EQ(packets.size(), frames.size());
	// tshark sees the SimpleACK of the subscription, and the present values the notifications carried: the
	// initial one, then every change until the cancellation.
	EXPECT_EQ(packets[1].values("bacapp.type"), "2");
	std::string notifiedValues;
	for (const BACnetTshark::Packet& packet: packets)
	{
		if (packet.values("bacapp.type") == "0" && packet.values("bacapp.confirmed_service") == "1")
			notifiedValues += packet.values("bacapp.present_value.real") + " ";
	}
	EXPECT_EQ(notifiedValues, "21 40 21 30 21 ");
}

TEST_F(BACnetStandardAnswers, ListsCountsAndRefusalsAreAnsweredAsTheStandardSays)
{
	// Analog Value 2 takes values while out of service: a NULL is then refused for its type alone.
	ASSERT_EQ(station->ask(request("000501" "0f0c0080000219513e11" "3f")), "20010f");
	// Trend log 2 logs Analog Value 2's Present_Value (on this device) by COV: the device's client subscribes.
	ASSERT_EQ(station->ask(request("000502" "0f0c0500000219843e0c0080000219553f")), "20020f");

	const struct
	{
		const char* what;
		std::string datagram;
		const char* answer;
		std::vector<BACnetTshark::ExpectedField> tshark;
	} cases[] = {
		{"ReadRange of Log_Buffer with an array index", "810a001301040005011a0c0500000119832901", "50011a91029132",
			{{"bacapp.error_class", "2"}, {"bacapp.error_code", "50"}}},
		{"ReadRange of Log_Buffer without one", request("000502" "1a0c050000011983"), nullptr, {{"bacapp.type", "3"}}},
		// 4294967295 is the number that stands for "no index" inside the stack: sent, it is an index all the same.
		{"ReadRange of Log_Buffer with the array index 4294967295", request("000508" "1a0c0500000119832cffffffff"),
			"50081a91029132", {{"bacapp.error_class", "2"}, {"bacapp.error_code", "50"}}},
		// The list ReadProperty serves, with the device's own subscription of trend log 2 in it.
		{"ReadRange of Active_COV_Subscriptions", request("000509" "1a0c020010921998"), nullptr,
			{{"bacapp.type", "3"}, {"bacapp.confirmed_service", "26"}}},
		{"ReadRange of Active_COV_Subscriptions with an array index", request("00050a" "1a0c0200109219982901"),
			"500a1a91029132", {{"bacapp.error_class", "2"}, {"bacapp.error_code", "50"}}},
		{"Record_Count of a log without its row", request("00050b" "0c0c05000003198d"), "300b0c0c05000003198d3e21013f",
			{{"bacapp.type", "3"}}},
		{"Total_Record_Count of a log without its row", request("00050c" "0c0c050000031991"),
			"300c0c0c0500000319913e21013f", {{"bacapp.type", "3"}}},
		{"Property_List of a trend log", request("00050d" "0c0c050000011a0173"), nullptr, {{"bacapp.type", "3"}}},
		{"NULL to a Present_Value that is not commandable", request("000503" "0f0c0080000219553e003f"), "50030f91029109",
			{{"bacapp.error_class", "2"}, {"bacapp.error_code", "9"}}},
		{"REAL to Log_DeviceObjectProperty", "810a001801040005010f0c0500000119843e443f8000003f", "50010f91029109",
			{{"bacapp.error_class", "2"}, {"bacapp.error_code", "9"}}},
		// Parameters that do not decode: the initiating device under the wrong context tag.
		{"an undecodable ConfirmedCOVNotification", request("000504" "0109012c020010922c0080000139004e09552e4441a800002f4f"),
			"600404", {{"bacapp.reject_reason", "4"}}},
		{"an undecodable ReadProperty", request("000505" "0c09012c02001092"), "600504", {{"bacapp.reject_reason", "4"}}},
		{"an undecodable SubscribeCOV", request("000506" "0509012c02001092"), "600604", {{"bacapp.reject_reason", "4"}}},
		{"an empty ConfirmedCOVNotification", request("000507" "01"), "600705", {{"bacapp.reject_reason", "5"}}},
		// A CharacterString in UTF-8 holds UTF-8 only: a lone continuation octet, a form longer than needed, a
		// surrogate and a sequence cut short are no text the Description could serve back.
		{"a CharacterString with a lone continuation octet", request("00050f" "0f0c00800001191c3e" "73" "00c328" "3f"),
			"500f0f91029125", {{"bacapp.error_class", "2"}, {"bacapp.error_code", "37"}}},
		{"a CharacterString with an overlong form", request("000510" "0f0c00800001191c3e" "73" "00c0af" "3f"),
			"50100f91029125", {{"bacapp.error_code", "37"}}},
		{"a CharacterString with a surrogate", request("000511" "0f0c00800001191c3e" "74" "00eda080" "3f"),
			"50110f91029125", {{"bacapp.error_code", "37"}}},
		{"a CharacterString cut inside a character", request("000512" "0f0c00800001191c3e" "74" "0041e282" "3f"),
			"50120f91029125", {{"bacapp.error_code", "37"}}},
		{"a CharacterString of UTF-8", request("000513" "0f0c00800001191c3e" "75" "07" "0041c3bce282ac" "3f"), "20130f",
			{{"bacapp.type", "2"}}},
		// The device makes no backup and takes none back.
		{"ReinitializeDevice to start a backup", request("000515" + reinitialize(2)), "5015149105912d",
			{{"bacapp.error_class", "5"}, {"bacapp.error_code", "45"}}},
		{"ReinitializeDevice to end a backup", request("000516" + reinitialize(3)), "5016149105912d",
			{{"bacapp.error_code", "45"}}},
		{"ReinitializeDevice to start a restore", request("000517" + reinitialize(4)), "5017149105912d",
			{{"bacapp.error_code", "45"}}},
		{"ReinitializeDevice to end a restore", request("000518" + reinitialize(5)), "5018149105912d",
			{{"bacapp.error_code", "45"}}},
		{"ReinitializeDevice to abort a restore", request("000519" + reinitialize(6)), "5019149105912d",
			{{"bacapp.error_code", "45"}}},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		station->frames.clear();
		const std::string answer = station->ask(c.datagram);
		if (c.answer)
			EXPECT_EQ(answer, c.answer);
		const std::vector<BACnetTshark::Packet> packets = dissected(station->frames);
		ASSERT_EQ(packets.size(), 2u);
		BACnetTshark::expectFields(packets[1], c.tshark);
	}

	// A CharacterString tag without the character set that starts every string's encoding is no encoding: the
	// write is rejected (tshark notes the request's string too, and finds the Reject sound).
	{
		station->frames.clear();
		EXPECT_EQ(station->ask(request("000514" "0f0c00800001191c3e" "70" "3f")), "601404");
		const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(station->frames);
		ASSERT_EQ(packets.size(), 2u);
		BACnetTshark::expectNoFault(packets[1]);
		BACnetTshark::expectFields(packets[1], {{"bacapp.reject_reason", "4"}});
	}

	// The Description is the one text of UTF-8 written.
	EXPECT_EQ(station->ask(request("00051a" "0c0c00800001191c")), "301a0c0c00800001191c3e" "75" "07" "0041c3bce282ac" "3f");

	// Property_List names what the catalogue requires of a trend log, its buffer and counts among them
	// (enumerated 131, 141 and 145).
	const std::string list = station->ask(request("00050e" "0c0c050000011a0173"));
	for (const char* property: {"9183", "918d", "9191"})
		EXPECT_NE(list.find(property), std::string::npos) << property << " in " << list;

	// The npm peer is refused the same way.
	const NodePeer::Conversation talk = converse("refusals");
	ASSERT_EQ(talk.step("done"), "ok") << talk.log << daemon->output();
	EXPECT_EQ(talk.step("null-not-commandable"), "BacnetError - Class:2 - Code:9");
	EXPECT_EQ(talk.step("outdoor-after"), "8.5");
	EXPECT_EQ(talk.step("real-log-device-object-property"), "BacnetError - Class:2 - Code:9");
	dissected(talk.frames);
}
