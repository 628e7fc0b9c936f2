// A written setting of a served object is in force from the write on, whoever writes its row: a raw BACnet station's
// WriteProperty, the .bacnet tree and the configuration area of the running daemon Tovak. Each write is followed by
// what it changes (the COV notifications a subscriber of the same station gets, the writability of Present_Value
// and what it reads, whether a trend log records), and the same again after a restart.

#include "WebDaemon.h"

#include "RawStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::RawStation;
using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::realHex;
using ZT::Test::request;

namespace {

const std::string CONFIGS = "/bacnetws/bacnet-configs/";
/// How long a change that must not be notified is waited for; a notification comes within a few milliseconds.
const long QUIET_MS = 1500;
const long NOTIFIED_MS = 5000;

enum class Writer
{
	BACNET,  ///< WriteProperty from the raw station.
	TREE,    ///< PUT of the plain value below /bacnetws/.blt (the server's own WriteProperty).
	CONFIGS  ///< PUT of the stored text of the property's row in the configuration area.
};

const char* writerName(Writer writer)
{
	switch (writer)
	{
	case Writer::BACNET:
		return "BACnet";
	case Writer::TREE:
		return ".blt";
	default:
		return "configuration area";
	}
}

/// A property of a demo object, as each writer names it.
struct Target
{
	int type;
	unsigned int instance;
	int property;
	const char* object; ///< In the .bacnet tree.
	const char* name;   ///< In the .bacnet tree.
};

const Target SETPOINT_COV_INCREMENT{2, 1, 22, "analog-value,1", "cov-increment"};
const Target LOG_ENABLE{20, 1, 133, "trend-log,1", "enable"};
const Target LOG_RECORD_COUNT{20, 1, 141, "trend-log,1", "record-count"};
const Target INPUT_OUT_OF_SERVICE{0, 1, 81, "analog-input,1", "out-of-service"};

/// The key of the target's row in the configuration area, from the stopped daemon's database.
std::string rowKey(WebDaemon& web, const Target& target)
{
	return ZT::Test::propertyRowKey(web, target.type, target.instance, target.property);
}

std::string objectIdentifierHex(int type, unsigned int instance)
{
	char hex[16];
	std::snprintf(hex, sizeof hex, "%08x", (static_cast<unsigned int>(type) << 22) | instance);
	return hex;
}

/// The station of the test: raw requests to the daemon and the COV notifications it sends.
class Station
{
public:
	explicit Station(int port):
		raw(port)
	{
	}

	/// The answer's APDU (hex) to the request's APDU without its invoke id.
	std::string ask(const std::string& head, const std::string& rest)
	{
		char id[3];
		std::snprintf(id, sizeof id, "%02x", ++_invokeId);
		return raw.ask(request(head + id + rest));
	}

	std::string lastInvokeId() const
	{
		char id[3];
		std::snprintf(id, sizeof id, "%02x", _invokeId);
		return id;
	}

	/// WriteProperty of the application-tagged value; true when acknowledged, otherwise the answer in refusal.
	bool write(const Target& target, const std::string& value, int priority = 0, std::string* refusal = nullptr)
	{
		const std::string apdu = ZT::Test::propertyRequest(target.type, target.instance, target.property, 0, value,
			priority);
		const std::string answer = ask("0005", apdu.substr(6));
		if (refusal)
			*refusal = answer;
		return answer == "20" + lastInvokeId() + "0f";
	}

	/// The application-tagged value of a ReadProperty-ACK of the property (hex); any other answer whole.
	std::string read(int type, unsigned int instance, int property)
	{
		const std::string apdu = ZT::Test::propertyRequest(type, instance, property, 0, "");
		const std::string answer = ask("0005", apdu.substr(6));
		// The ACK ("30", the invoke id, the service) repeats the object and property the request names (behind
		// "0005", its invoke id and the service), then the value in its opening and closing tags.
		const std::size_t open = apdu.size() - 2;
		if (answer.compare(0, 2, "30") != 0 || answer.size() < open + 4 || answer.compare(open, 2, "3e") != 0)
			return answer;
		return answer.substr(open + 2, answer.size() - open - 4);
	}

	/// SubscribeCOV of the object, unconfirmed, for ten minutes; true when acknowledged. The notification the
	/// subscription starts with is waited for and left in initial.
	bool subscribe(int type, unsigned int instance, std::string* initial = nullptr)
	{
		const bool acknowledged = ask("0005", "05" "0901" "1c" + objectIdentifierHex(type, instance) + "2900" "3a0258")
			== "20" + lastInvokeId() + "05";
		const std::vector<std::string> first = raw.notifications(NOTIFIED_MS, 1);
		if (initial && !first.empty())
			*initial = first.front();
		return acknowledged;
	}

	RawStation raw;

private:
	std::uint8_t _invokeId = 0;
};

/// The Present_Value a COV notification (APDU hex) carries, as a REAL; NaN without one.
float notifiedReal(const std::string& apdu)
{
	const std::size_t at = apdu.find("09552e44");
	if (at == std::string::npos || apdu.size() < at + 16)
		return std::nanf("");
	const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(apdu.substr(at + 8, 8), nullptr, 16));
	float value = 0;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

/// Whether the Status_Flags (their encoding's last octet, hex) say out of service.
bool outOfServiceFlag(const std::string& octet)
{
	return octet.size() == 2 && (std::stoul(octet, nullptr, 16) & 0x10) != 0;
}

/// Waits for a COV notification whose Status_Flags say out of service or not; true when one came in time.
bool notifiedOutOfService(RawStation& station, bool outOfService)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(NOTIFIED_MS);
	do
	{
		for (const std::string& apdu : station.notifications(200))
		{
			const std::size_t at = apdu.find("096f2e8204");
			if (at != std::string::npos && apdu.size() >= at + 12 && outOfServiceFlag(apdu.substr(at + 10, 2)) == outOfService)
				return true;
		}
	} while (std::chrono::steady_clock::now() < end);
	return false;
}

/// Writes the target over the writer: the BACnet value (application-tagged hex) or the plain text of the .blt tree
/// or of the stored row (key). True when the writer took it.
bool writeBy(Writer writer, WebDaemon& web, Station& station, const Target& target, const std::string& bacnet,
	const std::string& tree, const std::string& stored, const std::string& key)
{
	switch (writer)
	{
	case Writer::BACNET:
		return station.write(target, bacnet);
	case Writer::TREE:
	{
		const Reply reply = web.curl(false, "/bacnetws/.blt/" + std::string(target.object) + "/" + target.name
			+ "?alt=plain", {"-X", "PUT"}, tree);
		EXPECT_EQ(reply.status, 204) << reply.body;
		return reply.status == 204;
	}
	default:
	{
		const Reply reply = web.curl(false, CONFIGS + "object-properties/" + key + "/value?alt=plain", {"-X", "PUT"},
			stored);
		EXPECT_EQ(reply.status, 204) << reply.body;
		return reply.status == 204;
	}
	}
}

/// Commands the setpoint at priority 8: a change below the increment is not notified, one at the increment's
/// 1.25-fold is, with that value. Returns the notified value (the one later changes are measured from).
float expectIncrementInForce(Station& station, float last, float increment, const std::string& what)
{
	const Target present{2, 1, 85, "analog-value,1", "present-value"};
	const float below = last + increment * 0.5f;
	const float above = last + increment * 1.25f;
	EXPECT_TRUE(station.write(present, realHex(below), 8)) << what;
	const std::vector<std::string> quiet = station.raw.notifications(QUIET_MS);
	EXPECT_TRUE(quiet.empty()) << what << ": a change of " << increment * 0.5f << " was notified ("
		<< (quiet.empty() ? 0.0f : notifiedReal(quiet.front())) << ")";
	EXPECT_TRUE(station.write(present, realHex(above), 8)) << what;
	const std::vector<std::string> notified = station.raw.notifications(NOTIFIED_MS, 1);
	EXPECT_EQ(notified.size(), 1u) << what << ": a change of " << increment * 1.25f << " was not notified once";
	if (!notified.empty())
		EXPECT_EQ(notifiedReal(notified.back()), above) << what;
	return above;
}

} // namespace

TEST(InForceProcess, ACovIncrementIsInForceFromItsWriteOnWhoeverWritesIt)
{
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	web.stop();
	const std::string key = rowKey(web, SETPOINT_COV_INCREMENT);
	ASSERT_FALSE(key.empty());
	web.restart();

	Station station(web.home.bacnetPort());
	ASSERT_TRUE(station.subscribe(2, 1));
	// The setpoint starts at its relinquish default, 21, with the demo's increment of 0.5; each writer sets another,
	// larger and smaller.
	const struct
	{
		Writer writer;
		float increment;
		const char* text; ///< As the tree and the stored row give it.
	} CASES[] = {
		{Writer::BACNET, 2, "2"},
		{Writer::TREE, 3, "3"},
		{Writer::CONFIGS, 4, "4"},
		{Writer::BACNET, 1, "1"},
		{Writer::CONFIGS, 2, "2"},
	};
	float last = 21;
	float increment = 0.5f;
	for (const auto& c : CASES)
	{
		const std::string what = std::string(writerName(c.writer)) + " writes " + c.text;
		ASSERT_TRUE(writeBy(c.writer, web, station, SETPOINT_COV_INCREMENT, realHex(c.increment), c.text, c.text, key))
			<< what;
		increment = c.increment;
		EXPECT_EQ(station.read(2, 1, 22), realHex(increment)) << what;
		last = expectIncrementInForce(station, last, increment, what);
	}

	// After a restart the last increment written is the one in force, as it was before.
	web.restart();
	Station again(web.home.bacnetPort());
	EXPECT_EQ(again.read(2, 1, 22), realHex(increment));
	std::string initial;
	ASSERT_TRUE(again.subscribe(2, 1, &initial));
	ASSERT_FALSE(std::isnan(notifiedReal(initial))) << initial;
	expectIncrementInForce(again, notifiedReal(initial), increment, "after the restart");
}

TEST(InForceProcess, AnInputOutOfServiceTakesItsPresentValueFromItsWritersNotFromItsSensor)
{
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	web.stop();
	const std::string key = rowKey(web, INPUT_OUT_OF_SERVICE);
	ASSERT_FALSE(key.empty());
	web.restart();

	// Analog Input 1 follows a 1-Wire sensor that never answers here: in service it has no value to read and takes
	// none from a writer.
	Station station(web.home.bacnetPort());
	ASSERT_TRUE(station.subscribe(0, 1));
	const Target present{0, 1, 85, "analog-input,1", "present-value"};
	const struct
	{
		Writer writer;
		bool outOfService;
		float written; ///< Present_Value written after it.
	} CASES[] = {
		{Writer::BACNET, true, 33.5f},
		{Writer::BACNET, false, 34.5f},
		{Writer::TREE, true, 35.5f},
		{Writer::CONFIGS, false, 36.5f},
		{Writer::CONFIGS, true, 37.5f},
		{Writer::TREE, false, 38.5f},
		{Writer::BACNET, true, 39.5f},
	};
	float kept = 0;
	for (const auto& c : CASES)
	{
		const std::string what = std::string(writerName(c.writer)) + " writes " + (c.outOfService ? "TRUE" : "FALSE");
		ASSERT_TRUE(writeBy(c.writer, web, station, INPUT_OUT_OF_SERVICE, c.outOfService ? "11" : "10",
			c.outOfService ? "true" : "false", c.outOfService ? "1" : "0", key)) << what;
		// The subscriber hears of the change of the status flags, and a read shows it.
		EXPECT_TRUE(notifiedOutOfService(station.raw, c.outOfService)) << what << ": the change was not notified";
		const std::string flags = station.read(0, 1, 111);
		EXPECT_EQ(flags.substr(0, 4), "8204") << what;
		EXPECT_EQ(outOfServiceFlag(flags.substr(4)), c.outOfService) << what << " " << flags;
		EXPECT_EQ(station.read(0, 1, 81), c.outOfService ? "11" : "10") << what;
		station.raw.notifications(200);

		// Out of service its Present_Value is the writer's; in service a write is refused and the value is the
		// sensor's again (which has none).
		std::string refusal;
		EXPECT_EQ(station.write(present, realHex(c.written), 0, &refusal), c.outOfService) << what << " " << refusal;
		if (c.outOfService)
		{
			kept = c.written;
			const std::vector<std::string> value = station.raw.notifications(NOTIFIED_MS, 1);
			ASSERT_EQ(value.size(), 1u) << what << ": the written value was not notified";
			EXPECT_EQ(notifiedReal(value.back()), c.written) << what;
			EXPECT_EQ(station.read(0, 1, 85), realHex(c.written)) << what;
		}
		else
			EXPECT_EQ(refusal, "50" + station.lastInvokeId() + "0f91029128") << what;
	}

	// After a restart it is still out of service with the value written last.
	web.restart();
	Station again(web.home.bacnetPort());
	EXPECT_EQ(again.read(0, 1, 81), "11");
	const std::string flags = again.read(0, 1, 111);
	EXPECT_TRUE(outOfServiceFlag(flags.substr(4))) << flags;
	EXPECT_EQ(again.read(0, 1, 85), realHex(kept));
}

namespace {

/// The demo with trend log 1 of the own device: enabled, polled every second, nothing to poll yet, no records.
std::string withTrendLog()
{
	return ZT::Test::demoWithObject()
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		  " SELECT 900, id_bn_device, 20, 1, 1 FROM bn_device_object WHERE id_bn_object_type = 8 LIMIT 1;"
		  "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
		  " SELECT 900, c.id_bn_properties_in_object, -1, d.value FROM (SELECT 'object-name' AS property, 'Log' AS value"
		  " UNION ALL VALUES ('status-flags', NULL), ('event-state', '0'), ('buffer-size', '1000'), ('log-buffer', NULL),"
		  " ('record-count', '0'), ('total-record-count', '0'), ('stop-when-full', '0'), ('enable', '1'),"
		  " ('logging-type', '0'), ('log-interval', '100'), ('log-device-object-property', NULL)) d"
		  " JOIN bn_property_type p ON p.name = d.property"
		  " JOIN bn_properties_in_object c ON c.id_bn_object_type = 20 AND c.id_bn_property_type = p.id_bn_property_type;";
}

/// Record_Count of trend log 1 as an Unsigned's value; -1 when it does not read as one.
long recordCount(Station& station)
{
	const std::string value = station.read(20, 1, 141);
	if (value.size() < 4 || value[0] != '2' || value.size() != 2 + 2 * static_cast<std::size_t>(value[1] - '0'))
		return -1;
	return std::stol(value.substr(2), nullptr, 16);
}

/// Whether the log records: its count grows within a few polls (true), or stays over as long (false).
bool logs(Station& station)
{
	const long before = recordCount(station);
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4000);
	while (std::chrono::steady_clock::now() < end)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(250));
		if (recordCount(station) != before)
			return true;
	}
	return false;
}

} // namespace

TEST(InForceProcess, ATrendLogTakesItsSettingsFromEveryWriterAtOnceOrRefusesThem)
{
	WebDaemon web(false, {}, withTrendLog());
	web.stop();
	const std::string enableKey = rowKey(web, LOG_ENABLE);
	const std::string countKey = rowKey(web, LOG_RECORD_COUNT);
	ASSERT_FALSE(enableKey.empty());
	ASSERT_FALSE(countKey.empty());
	const std::string trendLogs = web.home.home() + "/tl";
	ASSERT_EQ(::mkdir(trendLogs.c_str(), 0755), 0);
	web.home.environment["TOVAK_TL"] = trendLogs;
	web.restart();

	// The log polls the setpoint's Present_Value every second from here on.
	Station station(web.home.bacnetPort());
	std::string refusal;
	ASSERT_TRUE(station.write({20, 1, 132, "trend-log,1", "log-device-object-property"}, "0c008000011955", 0, &refusal))
		<< refusal;
	const struct
	{
		Writer writer;
		Target target;
		const char* bacnet; ///< The peer's value, application-tagged.
		const char* text;   ///< As the tree and the stored row give it.
		int status;         ///< The configuration area's answer.
		bool logging;       ///< Whether the log records afterwards.
		long count;         ///< The Record_Count it reads at once; -1: not looked at.
	} CASES[] = {
		{Writer::BACNET, LOG_ENABLE, "10", "false", 204, false, -1},
		// A cleared log holds the one record that says so.
		{Writer::CONFIGS, LOG_RECORD_COUNT, "2100", "0", 204, false, 1},
		{Writer::CONFIGS, LOG_ENABLE, "11", "1", 204, true, -1},
		{Writer::CONFIGS, LOG_RECORD_COUNT, "2105", "5", 403, true, -1},
		{Writer::CONFIGS, LOG_ENABLE, "10", "0", 204, false, -1},
		{Writer::TREE, LOG_ENABLE, "11", "true", 204, true, -1},
		{Writer::CONFIGS, LOG_ENABLE, "10", "0", 204, false, -1},
	};
	for (const auto& c : CASES)
	{
		const std::string what = std::string(writerName(c.writer)) + " writes " + c.target.name + " " + c.text;
		if (c.writer == Writer::CONFIGS)
		{
			const Reply reply = web.curl(false, CONFIGS + "object-properties/" + (c.target.property == 133 ? enableKey
				: countKey) + "/value?alt=plain", {"-X", "PUT"}, c.text);
			ASSERT_EQ(reply.status, c.status) << what << " " << reply.body;
			if (c.status != 204)
				EXPECT_NE(reply.body.find("value-out-of-range"), std::string::npos) << what << " " << reply.body;
		}
		else
			ASSERT_TRUE(writeBy(c.writer, web, station, c.target, c.bacnet, c.text, c.text, "")) << what;
		if (c.count >= 0)
			EXPECT_EQ(recordCount(station), c.count) << what;
		// A change of Enable is itself recorded (a status record): the log is judged from the next poll on.
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		EXPECT_EQ(logs(station), c.logging) << what;
	}

	// After a restart the log is disabled, as written last, and records nothing.
	web.restart();
	Station again(web.home.bacnetPort());
	EXPECT_EQ(again.read(20, 1, 133), "10");
	EXPECT_FALSE(logs(again));
}

namespace {

/// The demo with Pulse Converter 1 of the own device: each required property at the catalogue's default, a count
/// of 0 and a scale factor of 1, bound to no port.
std::string withPulseConverter()
{
	return ZT::Test::demoWithObject()
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		  " SELECT 950, id_bn_device, 24, 1, 1 FROM bn_device_object WHERE id_bn_object_type = 8 LIMIT 1;"
		  "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
		  " SELECT 950, c.id_bn_properties_in_object, -1, CASE c.id_bn_property_type WHEN 75 THEN '24,1'"
		  " WHEN 77 THEN 'Pulses' WHEN 79 THEN '24' ELSE c.default_value END"
		  " FROM bn_properties_in_object c WHERE c.id_bn_object_type = 24 AND c.optional < 4;";
}

} // namespace

TEST(InForceProcess, APulseConverterCountsByTheScaleAndAdjustmentLastWrittenByAnyWriter)
{
	WebDaemon web(false, {}, withPulseConverter());
	web.stop();
	const Target SCALE{24, 1, 188, "pulse-converter,1", "scale-factor"};
	const Target ADJUST{24, 1, 176, "pulse-converter,1", "adjust-value"};
	const std::string scaleKey = rowKey(web, SCALE);
	const std::string adjustKey = rowKey(web, ADJUST);
	ASSERT_FALSE(scaleKey.empty());
	ASSERT_FALSE(adjustKey.empty());
	web.restart();

	// Present_Value is Count times Scale_Factor; an Adjust_Value sets the count that gives it.
	Station station(web.home.bacnetPort());
	const struct
	{
		Writer writer;
		Target target;
		float value;
		const char* text; ///< As the tree and the stored row give it.
		float present;    ///< Present_Value at once.
	} CASES[] = {
		{Writer::CONFIGS, ADJUST, 10, "10", 10},
		{Writer::CONFIGS, SCALE, 2, "2", 20},
		{Writer::BACNET, SCALE, 3, "3", 30},
		{Writer::TREE, ADJUST, 12, "12", 12},
		{Writer::CONFIGS, SCALE, 0.5f, "0.5", 2},
	};
	float scale = 1;
	for (const auto& c : CASES)
	{
		const std::string what = std::string(writerName(c.writer)) + " writes " + c.target.name + " " + c.text;
		ASSERT_TRUE(writeBy(c.writer, web, station, c.target, realHex(c.value), c.text, c.text,
			c.target.property == SCALE.property ? scaleKey : adjustKey)) << what;
		if (c.target.property == SCALE.property)
			scale = c.value;
		EXPECT_EQ(station.read(24, 1, 85), realHex(c.present)) << what;
		EXPECT_EQ(station.read(24, 1, 188), realHex(scale)) << what;
	}

	// After a restart it counts on from where it was, by the scale written last.
	web.restart();
	Station again(web.home.bacnetPort());
	EXPECT_EQ(again.read(24, 1, 188), realHex(0.5f));
	EXPECT_EQ(again.read(24, 1, 85), realHex(2));
}
