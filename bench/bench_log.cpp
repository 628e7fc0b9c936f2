// Stored log entries per second: Message2 entries logged through pLogger and written by the log
// channel's thread into a real SQLite file revised from db/dbRevisions.sql and set up like the
// daemon's (WAL journal, exclusive locking), with and without rotation.

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Statement.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

using namespace Poco::Data::Keywords;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Message2;
using ZT::Utility::Data::TulDbSession;

namespace {

class LogDatabase
	// A revised database in a temporary directory, installed as pDB, with the daemon's log system.
{
public:
	explicit LogDatabase(unsigned int maxLogs)
	{
		Poco::File(_dir).createDirectories();
		Poco::Data::SQLite::Connector::registerConnector();
		_session = std::make_unique<TulDbSession>(Poco::Data::SQLite::Connector::KEY, _dir + "/Tovak.db");
		ZT::Utility::Data::pDB = _session.get();
		// The daemon's settings of the main database.
		for (const char* pragma: {"PRAGMA foreign_keys=ON", "PRAGMA journal_mode=WAL", "PRAGMA locking_mode=EXCLUSIVE"})
			Poco::Data::Statement(*_session) << pragma, now;
		std::ostringstream quiet;
		std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
		ZT::Utility::Data::DbRevisor revisor(_session.get(), Poco::Path(std::string(ZT_SOURCE_DIR) + "/db/dbRevisions.sql"));
		const int revised = revisor.revise();
		std::cout.rdbuf(console);
		if (revised < 0)
			throw std::runtime_error("revision failed");
		Poco::Data::Statement(*_session) << "UPDATE lg_log_system SET max_logs=? WHERE name='BACnet Server'", use(maxLogs), now;
		_system = std::make_unique<KemLogSystem>("BACnet Server", 1);
		KemLogSystem::pLogger = _system.get();
	}

	~LogDatabase()
	{
		KemLogSystem::pLogger = nullptr;
		_system.reset();
		_session->commit(0, 0, true);
		ZT::Utility::Data::pDB = nullptr;
		_session.reset();
		Poco::File(_dir).remove(true);
	}

	int lastKey() const
	{
		int key = 0;
		Poco::Data::Statement(*_session) << "SELECT COALESCE(MAX(id_lg_log),0) FROM lg_log", into(key), now;
		return key;
	}

private:
	std::string _dir = Poco::TemporaryFile::tempName();
	std::unique_ptr<TulDbSession> _session;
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
