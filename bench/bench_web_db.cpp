// Calls per second of members of the web service's SQL layer on a real database file revised from
// db/dbRevisions.sql: a row read by key (a service row) and a catalogue query (the object names of the
// configured BACnet objects, narrowed by the filter of a request), from one request thread and from several; and
// one page of 100 log entries out of a log of 100,000, selected by entry number and by time stamp as the log
// resource selects them.

#include "TestSupport.h"

#include "ZT_TovakWeb/Entities/LgLog.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <benchmark/benchmark.h>

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Timespan.h>

#include <memory>
#include <string>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;

namespace {

const int SERVICES = 100;
const int DEVICES = 10;
const int OBJECTS_PER_DEVICE = 20;

std::unique_ptr<ZT::Test::TestDatabase> database;

/// A hundred services, and ten BACnet devices with twenty named analog inputs each.
void setUp()
{
	database = std::make_unique<ZT::Test::TestDatabase>();
	std::string sql = "BEGIN;";
	for (int service = 1; service <= SERVICES; ++service)
	{
		sql += "INSERT OR REPLACE INTO tk_service (id_tk_service, name, type, service_name) VALUES (" + std::to_string(service)
			+ ", 'service " + std::to_string(service) + "', 1, 'unit" + std::to_string(service) + ".service');";
	}
	for (int device = 1; device <= DEVICES; ++device)
	{
		sql += "INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (" + std::to_string(device) + ", 1);";
		for (int instance = 1; instance <= OBJECTS_PER_DEVICE; ++instance)
		{
			const std::string object = std::to_string(device * 1000 + instance);
			sql += "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES ("
				+ object + ", " + std::to_string(device) + ", 0, " + std::to_string(instance) + ");"
				"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value) "
				"SELECT " + object + ", id_bn_properties_in_object, 'Sensor " + object + "' FROM bn_properties_in_object "
				"WHERE id_bn_object_type=0 AND id_bn_property_type=77;";
		}
	}
	database->exec(sql + "COMMIT;");
}

void BM_ServiceReadByKey(benchmark::State& state)
{
	if (state.thread_index() == 0)
		setUp();
	int key = state.thread_index();
	for (auto _ : state)
	{
		ZT::TovakWeb::Entity::TkService row(false);
		Database::getService(key % SERVICES + 1, row);
		benchmark::DoNotOptimize(row.vars);
		++key;
	}
	state.SetItemsProcessed(state.iterations());
	if (state.thread_index() == 0)
		database.reset();
}

void BM_ObjectNamesOfOneDevice(benchmark::State& state)
{
	if (state.thread_index() == 0)
		setUp();
	int device = state.thread_index();
	std::vector<Database::ObjectName> names;
	for (auto _ : state)
	{
		names.clear();
		Database::getAllBACnetObjectNames(names, "device-identifier eq " + std::to_string(device % DEVICES + 1));
		benchmark::DoNotOptimize(names.data());
		++device;
	}
	state.counters["rows"] = benchmark::Counter(static_cast<double>(names.size()), benchmark::Counter::kAvgThreads);
	state.SetItemsProcessed(state.iterations());
	if (state.thread_index() == 0)
		database.reset();
}

} // namespace

const int LOG_ENTRIES = 100000;
const unsigned int PAGE = 100;

/// 100,000 log entries, one a minute from 2021-01-01 on.
void setUpLog()
{
	database = std::make_unique<ZT::Test::TestDatabase>();
	database->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(LOG_ENTRIES)
		+ ") INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def, ts) "
		"SELECT i, 1, 3040, datetime('2021-01-01', '+' || i || ' minutes') FROM n;");
}

/// One page after an entry number (sequence-gt with max-results 100), the page moving through the whole log.
void BM_LogPageBySequence(benchmark::State& state)
{
	setUpLog();
	int after = 0;
	std::vector<ZT::TovakWeb::Entity::LgLog> rows;
	for (auto _ : state)
	{
		Database::getLogs(rows, Database::LogQuery{"id_lg_log>?", {after}, PAGE});
		benchmark::DoNotOptimize(rows.data());
		after = (after + 7919) % (LOG_ENTRIES - static_cast<int>(PAGE));
	}
	state.SetItemsProcessed(state.iterations());
	database.reset();
}

/// One page from a time on (published-ge with max-results 100), the time moving through the whole log.
void BM_LogPageByTime(benchmark::State& state)
{
	setUpLog();
	int minute = 0;
	std::vector<ZT::TovakWeb::Entity::LgLog> rows;
	for (auto _ : state)
	{
		const Poco::DateTime from = Poco::DateTime(2021, 1, 1) + Poco::Timespan(0, 0, minute, 0, 0);
		Database::getLogs(rows, Database::LogQuery{"ts>=?", {Poco::DateTimeFormatter::format(from, "%Y-%m-%d %H:%M:%S")}, PAGE, true});
		benchmark::DoNotOptimize(rows.data());
		minute = (minute + 7919) % (LOG_ENTRIES - static_cast<int>(PAGE));
	}
	state.SetItemsProcessed(state.iterations());
	database.reset();
}

BENCHMARK(BM_ServiceReadByKey)->UseRealTime();
BENCHMARK(BM_ServiceReadByKey)->UseRealTime()->Threads(4);
BENCHMARK(BM_ObjectNamesOfOneDevice)->UseRealTime();
BENCHMARK(BM_ObjectNamesOfOneDevice)->UseRealTime()->Threads(4);

BENCHMARK(BM_LogPageBySequence)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogPageByTime)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
