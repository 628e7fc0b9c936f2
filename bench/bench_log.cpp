// Stored log entries per second: Message2 entries logged through pLogger and written by the log
// queue's thread into a real SQLite file revised from db/dbRevisions.sql and set up like the
// daemon's (WAL journal, exclusive locking), with and without rotation. The target is 25,000
// stored entries a second.
//
// And the queue under a producer faster than that: one thread logs without pause; the figures are
// what it logged per second, the most entries the queue held at once (never above its bound) and
// how many it dropped and counted.

#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogQueueChannel.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace Poco::Data::Keywords;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Message2;

namespace {

class LogDatabase
	// The test database with the daemon's log system on it.
{
public:
	explicit LogDatabase(unsigned int maxLogs)
	{
		// The daemon locks its database for itself.
		_db.exec("PRAGMA locking_mode=EXCLUSIVE");
		Poco::Data::Statement(_db.session()) << "UPDATE lg_log_system SET max_logs=? WHERE name='BACnet Server'",
			use(maxLogs), now;
		// A full log, as after the first days of running: every new entry rotates an old one out.
		if (maxLogs > 0)
			_db.exec("INSERT INTO lg_log (id_dv_controller,id_lg_log_def) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
				"SELECT i+1 FROM n WHERE i<" + std::to_string(maxLogs) + ") SELECT 1,13 FROM n");
		_system = std::make_unique<KemLogSystem>("BACnet Server", 1);
		KemLogSystem::pLogger = _system.get();
	}

	~LogDatabase()
	{
		KemLogSystem::pLogger = nullptr;
		_system.reset();
	}

	int count() const
	{
		int rows = 0;
		Poco::Data::Statement(_db.session()) << "SELECT COUNT(*) FROM lg_log", into(rows), now;
		return rows;
	}

	int lastKey() const
	{
		int key = 0;
		Poco::Data::Statement(_db.session()) << "SELECT COALESCE(MAX(id_lg_log),0) FROM lg_log", into(key), now;
		return key;
	}

private:
	const ZT::Test::TestDatabase _db;
	std::unique_ptr<KemLogSystem> _system;
};

void BM_StoredLogEntries(benchmark::State& state)
{
	// Half the queue's bound at a time: the writer always finds a backlog, as under a sustained load,
	// and nothing is dropped (the "dropped" counter shows it).
	const int batch = 5000;
	LogDatabase db(static_cast<unsigned int>(state.range(0)));
	int expected = db.lastKey();
	for (auto _ : state)
	{
		for (int i = 0; i < batch; ++i)
			KemLogSystem::pLogger->log(Message2(13, "Timeout", "KemBACnetServer.cpp", i));
		expected += batch;
		while (db.lastKey() < expected)
			Poco::Thread::sleep(1);
	}
	state.counters["stored_entries"] = static_cast<double>(db.count());
	state.SetItemsProcessed(state.iterations() * batch);
	ZT::Utility::LogQueueChannel::Ptr queue =
		Poco::Logger::get("BACnet Server").getChannel().cast<ZT::Utility::LogQueueChannel>();
	if (queue)
		state.counters["dropped"] = static_cast<double>(queue->dropped());
	state.SetLabel(state.range(0) ? "stored per second, rotation at max_logs" : "stored per second, no limit");
}

void BM_FloodedQueue(benchmark::State& state)
{
	LogDatabase db(1000);
	ZT::Utility::LogQueueChannel::Ptr queue =
		Poco::Logger::get("BACnet Server").getChannel().cast<ZT::Utility::LogQueueChannel>();
	if (!queue)
	{
		state.SkipWithError("the log system has no LogQueueChannel");
		return;
	}
	const unsigned long long droppedBefore = queue->dropped();
	const int burst = 20000;
	std::size_t mostQueued = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < burst; ++i)
		{
			KemLogSystem::pLogger->log(Message2(13, "Flood", "KemBACnetServer.cpp", i));
			if (i % 256 == 0)
				mostQueued = std::max(mostQueued, queue->queued());
		}
	}
	state.SetItemsProcessed(state.iterations() * burst);
	state.counters["queue_bound"] = static_cast<double>(queue->capacity());
	state.counters["most_queued"] = static_cast<double>(mostQueued);
	state.counters["dropped"] = static_cast<double>(queue->dropped() - droppedBefore);
	state.SetLabel("logged per second; the queue holds at most queue_bound");
}

} // namespace

BENCHMARK(BM_StoredLogEntries)->Arg(10000)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodedQueue)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
