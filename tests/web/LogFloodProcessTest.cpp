// The demo daemon flooded with requests that each cause the same log entry: reads of an input whose bus is disabled
// (no route to its port) and writes of a value its property refuses, hundreds of each over one connection of curl.
// The log, kept to a small rotation, still holds the start entry afterwards, stores each repeated entry once and
// counts the rest.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

TEST(LogFlood, RepeatedEntriesAreStoredOnceWithTheirCountAndTheStartEntryStays)
{
	// The 1-Wire bus of the demo's Analog Input 1 is disabled; the log keeps 150 entries.
	WebDaemon web(false, {}, ZT::Test::demoWithObject() + "UPDATE dv_bus SET enabled=0 WHERE id_dv_bus=2;"
		"UPDATE lg_log_system SET max_logs=150, rotation='150' WHERE id_lg_log_system=1;");
	web.stop();
	const std::string presentValue = web.sql("SELECT p.id_bn_device_object_property FROM bn_device_object_property p"
		" JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
		" WHERE p.id_bn_device_object=2 AND c.id_bn_property_type=85");
	ASSERT_FALSE(presentValue.empty());
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web.daemon->output();
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();

	struct Flood
	{
		const char* name;
		const char* method;
		std::string path;
		const char* body;
		int definition;
	};
	const int REQUESTS = 400;
	const std::vector<Flood> floods = {
		{"reads of an input whose bus is disabled", "GET", "/bacnetws/.blt/analog-input,1/present-value?alt=plain", "", 603},
		{"writes of a value that a Real refuses", "PUT", "/bacnetws/bacnet-configs/object-properties/" + presentValue
			+ "/value?alt=plain", "abc", 3034},
	};
	for (const Flood& flood : floods)
	{
		std::vector<std::string> args = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}\\n", "-X", flood.method};
		if (*flood.body)
			args.insert(args.end(), {"--data-binary", flood.body});
		for (int i = 0; i < REQUESTS; ++i)
			args.push_back(web.url(false, flood.path));
		const ZT::Test::Result sent = ZT::Test::run(args);
		EXPECT_EQ(sent.exitCode, 0) << flood.name << ": " << sent.err;
	}
	web.stop();

	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=104"), "2") << "the entries of both starts stay";
	for (const Flood& flood : floods)
	{
		SCOPED_TRACE(flood.name);
		const std::string definition = std::to_string(flood.definition);
		const int stored = std::stoi(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=" + definition));
		EXPECT_GE(stored, 1);
		EXPECT_LE(stored, 10);
		// Stored and counted, every entry of the flood is in the log.
		const int counted = std::stoi(web.sql("SELECT ifnull(sum(CAST(n.value AS INTEGER)), 0) FROM lg_log l"
			" JOIN lg_log_param n ON n.id_lg_log=l.id_lg_log AND n.param_nr=0"
			" JOIN lg_log_param d ON d.id_lg_log=l.id_lg_log AND d.param_nr=1 AND d.value='" + definition + "'"
			" WHERE l.id_lg_log_def=116"));
		EXPECT_GE(stored + counted, REQUESTS);
	}
}

TEST(LogFlood, TheRotationDeletesTheSecurityEntriesLast)
{
	// Older than everything the daemon logs: two entries that the rotation deletes first, and the security entries
	// of a failed login and of an account held back between them, which it keeps while others are left. The log
	// keeps 5 entries, as many as it spares after one start.
	WebDaemon web(false, {}, "UPDATE lg_log_system SET max_logs=5, rotation='5' WHERE id_lg_log_system=1;"
		"INSERT INTO lg_log (id_dv_controller, id_lg_log_def, ts) VALUES (1, 3040, '2026-01-01 00:00:00'),"
		" (1, 3057, '2026-01-01 00:00:00'), (1, 3059, '2026-01-01 00:00:00'), (1, 3041, '2026-01-01 00:00:00');");
	web.stop();
	EXPECT_EQ(web.sql("SELECT group_concat(id_lg_log_def) FROM (SELECT id_lg_log_def FROM lg_log"
		" WHERE ts='2026-01-01 00:00:00' ORDER BY id_lg_log_def)"), "3057,3059")
		<< web.sql("SELECT group_concat(id_dv_controller || ':' || id_lg_log_def) FROM lg_log");
}
