// Write sequences per second on a real database file: each sequence is begin, one INSERT and commit,
// either forced (one SQLite COMMIT and disk sync per sequence) or grouped by the session's delayed
// commit (one COMMIT per delay window). "commits" counts the real SQLite commits.

#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/SQLite/Utility.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>

using ZT::Utility::Data::TulDbSession;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

std::atomic<long> realCommits{0};

int countCommit(void*)
{
	++realCommits;
	return 0;
}

/// A database file in WAL mode as the daemon opens it, with one table to write into.
class BenchDatabase
{
public:
	BenchDatabase():
		_session(ZT::Test::openSession(_dir.file("bench.db")))
	{
		*_session << "PRAGMA journal_mode=WAL", now;
		*_session << "CREATE TABLE sample (id INTEGER PRIMARY KEY AUTOINCREMENT, value INTEGER)", now;
		sqlite3_commit_hook(Poco::Data::SQLite::Utility::dbHandle(*_session), countCommit, nullptr);
	}

	~BenchDatabase()
	{
		if (_session->isTransaction())
			_session->commit(0, 0, true);
	}

	void writeSequence(unsigned int delayMs, bool force)
	{
		int value = 1;
		_session->begin(nullptr, 1);
		*_session << "INSERT INTO sample (value) VALUES (?)", use(value), now;
		_session->commit(delayMs, 1, force);
	}

private:
	const ZT::Test::TempDir _dir;
	std::unique_ptr<TulDbSession> _session;
};

std::unique_ptr<BenchDatabase> database;

void run(benchmark::State& state, unsigned int delayMs, bool force)
{
	if (state.thread_index() == 0)
	{
		database = std::make_unique<BenchDatabase>();
		realCommits = 0;
	}
	for (auto _ : state)
		database->writeSequence(delayMs, force);
	if (state.thread_index() == 0)
	{
		state.counters["commits"] = benchmark::Counter(static_cast<double>(realCommits), benchmark::Counter::kIsRate);
		state.SetItemsProcessed(state.iterations() * state.threads());
		database.reset();
	}
}

void BM_ForcedCommit(benchmark::State& state)
{
	run(state, 0, true);
}

void BM_GroupedCommit(benchmark::State& state)
{
	run(state, static_cast<unsigned int>(state.range(0)), false);
}

} // namespace

BENCHMARK(BM_ForcedCommit)->UseRealTime();
BENCHMARK(BM_ForcedCommit)->UseRealTime()->Threads(4);
BENCHMARK(BM_GroupedCommit)->Arg(10)->Arg(100)->UseRealTime();
BENCHMARK(BM_GroupedCommit)->Arg(100)->UseRealTime()->Threads(4);

BENCHMARK_MAIN();
