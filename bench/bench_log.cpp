// Stored log entries per second: Message2 entries logged through pLogger and written by the log
// channel's thread into a real SQLite file revised from db/dbRevisions.sql and set up like the
// daemon's (WAL journal, exclusive locking), with and without rotation.

#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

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
		_system = std::make_unique<KemLogSystem>("BACnet Server", 1);
		KemLogSystem::pLogger = _system.get();
	}

	~LogDatabase()
	{
		KemLogSystem::pLogger = nullptr;
		_system.reset();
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
	const int batch = 500;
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
	state.SetItemsProcessed(state.iterations() * batch);
	state.SetLabel(state.range(0) ? "rotation at max_logs" : "no limit");
}

} // namespace

BENCHMARK(BM_StoredLogEntries)->Arg(1000)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
