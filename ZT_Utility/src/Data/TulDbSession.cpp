//
// TulDbSession.cpp
//

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>

namespace ZT {
namespace Utility {
namespace Data {

TulDbSession* pDB = nullptr;

namespace {

const std::size_t LOGIN_TIMEOUT_SECONDS = 60;

Poco::UInt64 nextSerial()
{
	static std::atomic<Poco::UInt64> serials(0);
	return ++serials;
}

} // namespace

TulDbSession::TulDbSession(const std::string& connector, const std::string& connectionString):
	Poco::Data::Session(connector, connectionString, LOGIN_TIMEOUT_SECONDS),
	_serial(nextSerial()),
	_commitTimer(0, 0),
	_referenceClock(0)
{
}

Poco::UInt64 TulDbSession::serial() const
{
	return _serial;
}

TulDbSession::~TulDbSession()
{
	{
		Poco::Mutex::ScopedLock lock(_mutex);
		dropScheduledCommit();
	}
	// Without the lock: a callback in progress needs it to see that the commit was dropped.
	_commitTimer.stop();
	finalizeKeptStatements();

	try
	{
		Poco::Mutex::ScopedLock lock(_mutex);
		if (isTransaction())
		{
			std::cout << "UPS, open transaction ad TulDbSession destrict time: " << std::endl;
			flushAndSyncFiles();
			Poco::Data::Session::commit();
		}
	}
	catch (Poco::Exception& exc)
	{
		std::cerr << exc.displayText() << std::endl;
	}
	catch (std::exception& exc)
	{
		std::cerr << exc.what() << std::endl;
	}
}

void TulDbSession::begin(FILE* file, int /*tag*/)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (!isTransaction())
		Poco::Data::Session::begin();
	if (file)
		addFile(file);
	++_beginCount;
}

void TulDbSession::commit(unsigned int delayMs, int /*tag*/, bool force)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (!force)
	{
		if (_beginCount <= 0)
			throw Poco::InvalidAccessException(
				"TulDbSession::commit() called without a TulDbSession::open() counterpart");
		// A non-forced commit closes the level its begin() opened. Forced commits (watchdog, shut-down)
		// come without a begin() and leave the count alone, so they never make a later pair fail.
		--_beginCount;
		// A commit that came due while other writers were inside their pairs waits for the last.
		if (_beginCount == 0 && _scheduled)
			_scheduleChanged.notify_all();
	}

	if (!isTransaction())
		return;

	// A commit that came due while other writers were inside their pairs is made by the commit that
	// closes the last of them, before it returns: left to the timer, a begin() of another thread could
	// come first and hold it back once more, joining writes that were reported as done to the next pair.
	if (force || (_beginCount == 0 && _scheduled && _pendingDelay - _referenceClock.elapsed() <= 0))
	{
		commitNow();
		return;
	}

	const Poco::Int64 delay = static_cast<Poco::Int64>(delayMs) * 1000;
	if (!_scheduled)
	{
		_pendingDelay = delay;
		_referenceClock.update();
		_scheduled = true;
		try
		{
			startCommitTimer();
		}
		catch (...)
		{
			_scheduled = false;
			_pendingDelay = 0;
			++_beginCount;
			throw;
		}
		return;
	}

	_pendingDelay -= _referenceClock.elapsed();
	_referenceClock.update();
	if (delay < _pendingDelay)
	{
		_pendingDelay = delay;
		_scheduleChanged.notify_all();
	}
}

void TulDbSession::commitAtOnce(int tag)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (_beginCount == 1 && isTransaction())
	{
		--_beginCount;
		commitNow();
		return;
	}
	// Another writer is inside its pair: the commit is due at once and goes out when that pair closes.
	commit(0, tag, false);
}

void TulDbSession::rollback(int /*tag*/)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (isTransaction())
		Poco::Data::Session::rollback();
	dropScheduledCommit();
	if (_beginCount > 0)
		--_beginCount;
}

void TulDbSession::callbackCommitTimer(Poco::Timer& /*timer*/)
{
	std::unique_lock<Poco::Mutex> lock(_mutex);
	try
	{
		// The callback waits for the deadline itself, on the condition, so that a request for an
		// earlier commit, a forced commit, a rollback or the destructor can reach it through the
		// lock it releases while waiting. The timer is never stopped while the callback may need
		// the lock.
		while (_scheduled)
		{
			const Poco::Int64 remaining = _pendingDelay - _referenceClock.elapsed();
			if (remaining <= 0 && _beginCount > 0)
			{
				// A writer is between its begin() and commit(): committing now would make half of
				// its statements durable without the rest. Its commit() wakes this wait.
				_scheduleChanged.wait(lock);
				continue;
			}
			if (remaining <= 0)
			{
				_scheduled = false;
				_pendingDelay = 0;
				flushAndSyncFiles();
				if (isTransaction())
					Poco::Data::Session::commit();
				break;
			}
			_scheduleChanged.wait_for(lock, std::chrono::microseconds(remaining));
		}
	}
	catch (...)
	{
		_timerActive = false;
		throw;
	}
	_timerActive = false;
}

void TulDbSession::addFile(FILE* file)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (std::find(_files.begin(), _files.end(), file) == _files.end())
		_files.push_back(file);
}

bool TulDbSession::flushAndSyncFile(FILE* file)
{
	if (!file)
		return false;
	const bool flushed = std::fflush(file) == 0;
	const bool synced = ::fsync(::fileno(file)) == 0;
	return flushed && synced;
}

void TulDbSession::flushAndSyncFiles()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	for (FILE* file : _files)
		flushAndSyncFile(file);
	_files.clear();
}

Poco::Int64 TulDbSession::executeInsert(Poco::Data::Statement& insert)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	const ConnectionHold connection(*this);
	if (insert.execute() == 0)
		return 0;
	return sqlite3_last_insert_rowid(Poco::Data::SQLite::Utility::dbHandle(*this));
}

// The session's lock comes first and the connection's second, in the same order as in executeInsert()
// and the commit timer, so that the two cannot deadlock each other.
TulDbSession::ExclusiveUse::ExclusiveUse(TulDbSession& session):
	_bookkeeping(session._mutex),
	_connection(session)
{
}

TulDbSession::ExclusiveUse::~ExclusiveUse() = default;

void TulDbSession::finalizeKeptStatements()
{
	const ConnectionHold connection(*this);
	for (auto& entry : _keptStatements)
		sqlite3_finalize(entry.second.statement);
	_keptStatements.clear();
}

TulDbSession::CachedStatement::CachedStatement(TulDbSession& session, const std::string& sql):
	_connection(session)
{
	auto found = session._keptStatements.find(sql);
	if (found != session._keptStatements.end() && !found->second.inUse)
	{
		found->second.inUse = true;
		found->second.lastUse = ++session._statementUses;
		_statement = found->second.statement;
		_kept = &found->second;
		return;
	}
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(session);
	const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &_statement, nullptr);
	if (rc != SQLITE_OK)
	{
		sqlite3_finalize(_statement);
		Poco::Data::SQLite::Utility::throwException(db, rc, sql);
	}
	// A text in use further up this thread's calls gets a statement of its own, finalized after use; a text
	// of only blanks or comments prepares to no statement, which reads no row.
	if (!_statement || found != session._keptStatements.end())
		return;
	if (session._keptStatements.size() >= STATEMENT_CACHE_SIZE)
	{
		auto oldest = session._keptStatements.end();
		for (auto it = session._keptStatements.begin(); it != session._keptStatements.end(); ++it)
			if (!it->second.inUse && (oldest == session._keptStatements.end() || it->second.lastUse < oldest->second.lastUse))
				oldest = it;
		if (oldest == session._keptStatements.end())
			return;
		sqlite3_finalize(oldest->second.statement);
		session._keptStatements.erase(oldest);
	}
	// Elements of the map stay where they are while others are added or erased, and one in use is
	// never erased: the pointer holds until the destructor gives the statement back.
	_kept = &session._keptStatements.emplace(sql, KeptStatement{_statement, true, ++session._statementUses}).first->second;
}

TulDbSession::CachedStatement::~CachedStatement()
{
	if (!_kept)
	{
		sqlite3_finalize(_statement);
		return;
	}
	sqlite3_reset(_statement);
	sqlite3_clear_bindings(_statement);
	_kept->inUse = false;
}

sqlite3_stmt* TulDbSession::CachedStatement::get() const
{
	return _statement;
}

bool TulDbSession::CachedStatement::step()
{
	if (!_statement)
		return false;
	const int rc = sqlite3_step(_statement);
	if (rc == SQLITE_ROW)
		return true;
	if (rc == SQLITE_DONE)
		return false;
	Poco::Data::SQLite::Utility::throwException(sqlite3_db_handle(_statement), rc, sqlite3_sql(_statement));
	return false;
}

ConnectionHold::ConnectionHold(const Poco::Data::Session& session):
	_mutex(sqlite3_db_mutex(Poco::Data::SQLite::Utility::dbHandle(session)))
{
	sqlite3_mutex_enter(_mutex);
}

ConnectionHold::~ConnectionHold()
{
	sqlite3_mutex_leave(_mutex);
}

void TulDbSession::startCommitTimer()
{
	if (_timerActive)
	{
		_scheduleChanged.notify_all();
		return;
	}
	// The previous callback, if any, has left its loop and no longer takes the lock, so stopping the
	// timer here waits at most for it to return.
	_commitTimer.stop();
	_commitTimer.start(Poco::TimerCallback<TulDbSession>(*this, &TulDbSession::callbackCommitTimer),
		Poco::Thread::PRIO_LOW);
	_timerActive = true;
}

void TulDbSession::commitNow()
{
	dropScheduledCommit();
	flushAndSyncFiles();
	Poco::Data::Session::commit();
}

void TulDbSession::dropScheduledCommit()
{
	_scheduled = false;
	_pendingDelay = 0;
	_scheduleChanged.notify_all();
}

} // namespace Data
} // namespace Utility
} // namespace ZT
