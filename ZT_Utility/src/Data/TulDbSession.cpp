//
// TulDbSession.cpp
//

#include "ZT_Utility/Data/TulDbSession.h"

#include "ZT_Utility/FutexWord.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/SQLite/SQLiteException.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Thread.h>

// The held writes of a configuration save are recorded by SQLite's session extension, which the system's
// library is built with; its interface is declared only when asked for.
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <iostream>
#include <mutex>

namespace ZT {
namespace Utility {
namespace Data {

TulDbSession* pDB = nullptr;

/// A changeset of SQLite's session extension, freed with it.
struct TulDbSession::Changeset
{
	int size = 0;
	void* data = nullptr;

	Changeset() = default;
	Changeset(const Changeset&) = delete;
	Changeset& operator=(const Changeset&) = delete;
	~Changeset()
	{
		sqlite3_free(data);
	}
};

namespace {

const std::size_t LOGIN_TIMEOUT_SECONDS = 60;
const unsigned int LOG_STORAGE_FAULT = 120;
const unsigned int LOG_STORAGE_RECOVERED = 121;

Poco::Int64 nowMicros()
{
	return Poco::Clock().raw();
}

Poco::UInt64 nextSerial()
{
	static std::atomic<Poco::UInt64> serials(0);
	return ++serials;
}

/// Undoing the held writes: a row that another writer changed since keeps its latest values (it stays with
/// the held writes), and a reference that the undo would break stops the undo as a whole.
int keepLatestOrStop(void*, int conflict, sqlite3_changeset_iter*)
{
	return conflict == SQLITE_CHANGESET_FOREIGN_KEY ? SQLITE_CHANGESET_ABORT : SQLITE_CHANGESET_OMIT;
}

/// Doing the held writes again on what was committed: a row that does not take a change as recorded keeps
/// what it holds.
int keepWhatIsThere(void*, int, sqlite3_changeset_iter*)
{
	return SQLITE_CHANGESET_OMIT;
}

} // namespace

TulDbSession::TulDbSession(const std::string& connector, const std::string& connectionString):
	Poco::Data::Session(connector, connectionString, LOGIN_TIMEOUT_SECONDS),
	_serial(nextSerial()),
	_commitTimer(0, 0),
	_referenceClock(0),
	_directory(Poco::Path(connectionString).makeParent().toString()),
	_path(connectionString)
{
	struct stat file = {};
	if (::stat(_path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
	{
		_fileKnown = true;
		_fileDevice = file.st_dev;
		_fileInode = file.st_ino;
	}
	sqlite3_set_authorizer(Poco::Data::SQLite::Utility::dbHandle(*this), &TulDbSession::authorize, this);
}

bool TulDbSession::storageFault() const
{
	return _storageFault;
}

std::string TulDbSession::storageFaultReason() const
{
	std::lock_guard<std::mutex> lock(_faultMutex);
	return _storageFault ? _faultReason : std::string();
}

bool TulDbSession::isStorageError(const Poco::Exception& e)
{
	return dynamic_cast<const Poco::Data::SQLite::DatabaseFullException*>(&e) != nullptr
		|| dynamic_cast<const Poco::Data::SQLite::IOErrorException*>(&e) != nullptr;
}

bool TulDbSession::isStorageRefusal(const Poco::Exception& e)
{
	// The session's authorizer is the only one on its connection, and it denies only during a fault.
	return isStorageError(e) || dynamic_cast<const Poco::Data::SQLite::AuthorizationDeniedException*>(&e) != nullptr;
}

bool TulDbSession::failedForStorage(const Poco::Exception& e)
{
	if (isStorageError(e))
	{
		if (dynamic_cast<const Poco::Data::SQLite::IOErrorException*>(&e))
			_ioFault = true;
		enterStorageFault(e.displayText());
		return true;
	}
	if (dynamic_cast<const Poco::Data::SQLite::SQLiteException*>(&e) == nullptr)
		return false;
	return storageFailing();
}

bool TulDbSession::storageFailing()
{
	if (_storageFault)
		return true;
	const std::string problem = storageProblem();
	if (!problem.empty())
	{
		enterStorageFault(problem);
		return true;
	}
	if (storageWritable())
		return false;
	_ioFault = true;
	enterStorageFault("the file system of " + _directory + " cannot be written (I/O error)");
	return true;
}

std::string TulDbSession::noSpaceReason() const
{
	return "no space left on the file system of " + _directory;
}

std::string TulDbSession::storageProblem() const
{
	if (_fileKnown)
	{
		struct stat file = {};
		if (::stat(_path.c_str(), &file) != 0)
			return "the database file " + _path + " was removed";
		if (file.st_dev != _fileDevice || file.st_ino != _fileInode)
			return "the database file " + _path + " was replaced by another file";
	}
	if (freeBytes(_directory) < STORAGE_RESERVE_BYTES)
		return noSpaceReason();
	return std::string();
}

bool TulDbSession::storageWritable() const
{
	const std::string probe = (_directory.empty() ? std::string("./") : _directory) + ".tovak-write-probe";
	const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	const char byte = 0;
	const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
	::close(fd);
	::unlink(probe.c_str());
	return written;
}

void TulDbSession::resynchronizeTransaction()
{
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
	if (isTransaction() && sqlite3_get_autocommit(db))
	{
		// SQLite ended the transaction itself (an I/O error, a full disk): what it held is gone.
		endTransaction(TransactionEnd::ROLLED_BACK);
		sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
	}
}

void TulDbSession::endTransaction(TransactionEnd end)
{
	_publishedEnds[_transactionSerial % PUBLISHED_ENDS].store(
		_transactionSerial * 8 + static_cast<Poco::UInt64>(end), std::memory_order_release);
	++_transactionSerial;
	// The clients' writes answered by this end: stored, gone, or refused and taken out (undoGroupWrites()).
	_groupChanges.clear();
	_groupComplete = true;
	tellWaiting();
	if (_gathering)
		wake(_arrivals);
}

void TulDbSession::tellWaiting()
{
	wake(_looks);
}

void TulDbSession::wake(std::atomic<int>& word)
{
	word.fetch_add(1);
	FutexWord::wake(word, INT_MAX);
}

TulDbSession::TransactionEnd TulDbSession::publishedEnd(Poco::UInt64 transaction) const
{
	const Poco::UInt64 published = _publishedEnds[transaction % PUBLISHED_ENDS].load(std::memory_order_acquire);
	if (published / 8 != transaction)
		return TransactionEnd::OPEN;
	return static_cast<TransactionEnd>(published % 8);
}

bool TulDbSession::waitToLookAgain(std::unique_lock<Poco::Mutex>& lock, Poco::UInt64 transaction,
	std::chrono::steady_clock::time_point until)
{
	// Read under the lock: a look told after the lock is let go changes the word, and the sleep returns at once.
	const int looks = _looks.load();
	lock.unlock();
	FutexWord::wait(_looks, looks, until - std::chrono::steady_clock::now());
	if (publishedEnd(transaction) == TransactionEnd::COMMITTED)
		return true;
	lock.lock();
	return false;
}

TulDbSession::IncomingWrite::IncomingWrite(TulDbSession& session):
	_session(session)
{
	std::lock_guard<std::mutex> incoming(session._incomingMutex);
	_ticket = ++session._lastTicket;
	session._incoming.insert(_ticket);
}

TulDbSession::IncomingWrite::~IncomingWrite()
{
	arrived();
}

void TulDbSession::IncomingWrite::arrived()
{
	if (_arrived)
		return;
	_arrived = true;
	bool earliest = false;
	{
		std::lock_guard<std::mutex> incoming(_session._incomingMutex);
		earliest = !_session._incoming.empty() && *_session._incoming.begin() == _ticket;
		_session._incoming.erase(_ticket);
	}
	// Only a commit that waits for the earliest write on its way can have been waiting for this one. A gathering
	// caller says that it gathers before it looks at the set and sleeps on the word as it was before that look: if
	// its look missed this write's leaving, this sees it gathering, and the word it sleeps on changes.
	if (earliest && _session._gathering)
		wake(_session._arrivals);
}

bool TulDbSession::incomingUpTo(Poco::UInt64 ticket)
{
	std::lock_guard<std::mutex> incoming(_incomingMutex);
	return !_incoming.empty() && *_incoming.begin() <= ticket;
}

bool TulDbSession::joinTransaction()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	// Inside a savepoint of an outer write of the caller's, SQLite's transaction is that write's to end.
	if (isTransaction() || !sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(*this)))
		return false;
	Poco::Data::Session::begin();
	return true;
}

void TulDbSession::endEmptyTransaction()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (!isTransaction() || _holds > 0 || _beginCount > 0)
		return;
	endTransaction(TransactionEnd::ROLLED_BACK);
	try
	{
		Poco::Data::Session::rollback();
	}
	catch (const Poco::Exception&)
	{
		resynchronizeTransaction();
	}
}

TulDbSession::TransactionEnd TulDbSession::endOf(Poco::UInt64 transaction) const
{
	if (transaction >= _transactionSerial)
		return TransactionEnd::OPEN;
	// Enough are kept for every caller that can wait at one time; one whose slot a later transaction took counts
	// as not stored.
	const TransactionEnd end = publishedEnd(transaction);
	return end == TransactionEnd::OPEN ? TransactionEnd::NOT_STORED : end;
}

Poco::UInt64 TulDbSession::writesTransaction() const
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(*this)))
		return 0;
	return _transactionSerial;
}

Poco::UInt64 TulDbSession::freeBytes(const std::string& directory)
{
	struct statvfs fs = {};
	if (::statvfs(directory.empty() ? "." : directory.c_str(), &fs) != 0)
		return 0;
	return static_cast<Poco::UInt64>(fs.f_bavail) * fs.f_frsize;
}

void TulDbSession::enterStorageFault(const std::string& reason)
{
	{
		std::lock_guard<std::mutex> lock(_faultMutex);
		_faultReason = reason;
	}
	_lastSpaceCheck = nowMicros();
	if (_storageFault.exchange(true))
		return;
	std::cout << LogHelper::timeStamp(false) << " The database cannot be written: " << reason
		<< ". Writes are refused, the pending changes are kept and committed when there is space again" << std::endl;
	// The log system only queues the entry; its channel stores it with the pending changes.
	KemLogSystem::logIfExists(Message2(LOG_STORAGE_FAULT, reason));
}

void TulDbSession::leaveStorageFault()
{
	_ioFault = false;
	if (!_storageFault.exchange(false))
		return;
	std::cout << LogHelper::timeStamp(false) << " The database can be written again; writes are taken" << std::endl;
	KemLogSystem::logIfExists(Message2(LOG_STORAGE_RECOVERED));
}

bool TulDbSession::spaceBack()
{
	const Poco::Int64 now = nowMicros();
	if (now - _lastSpaceCheck < STORAGE_RETRY_MS * 1000)
		return false;
	_lastSpaceCheck = now;
	return storageProblem().empty() && (!_ioFault || storageWritable());
}

int TulDbSession::authorize(void* session, int action, const char* first, const char*, const char*, const char*)
{
	TulDbSession& self = *static_cast<TulDbSession*>(session);
	// The held writes were taken before; undone and done again around a commit, they are no new writes.
	if (!self._storageFault || self._movingHeldWrites)
		return SQLITE_OK;
	switch (action)
	{
	case SQLITE_INSERT:
	case SQLITE_UPDATE:
	case SQLITE_DELETE:
		// The log's own tables take their entries: they wait with the pending changes, and the log's
		// rotation bounds them.
		if (first && std::string(first).rfind("lg_", 0) == 0)
			return SQLITE_OK;
		break;
	case SQLITE_CREATE_INDEX:
	case SQLITE_CREATE_TABLE:
	case SQLITE_CREATE_TRIGGER:
	case SQLITE_CREATE_VIEW:
	case SQLITE_DROP_INDEX:
	case SQLITE_DROP_TABLE:
	case SQLITE_DROP_TRIGGER:
	case SQLITE_DROP_VIEW:
	case SQLITE_ALTER_TABLE:
		break;
	default:
		return SQLITE_OK;
	}
	// A write is taken again as soon as the space is back; the next commit ends the fault.
	return self.spaceBack() ? SQLITE_OK : SQLITE_DENY;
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
	// A save left open is committed with the rest below, as the shut-down's forced commit does.
	_heldChanges.clear();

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

void TulDbSession::checkSpaceForWrites()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	// A write that begins without the space for its commit is refused from its first statement on
	// (authorize()): one that reached the transaction and failed only at its commit would stay in it,
	// refused to its caller and yet stored with the pending changes once the space is back.
	if (_storageFault)
		return;
	const std::string problem = storageProblem();
	if (!problem.empty())
		enterStorageFault(problem);
}

void TulDbSession::begin(FILE* file, int /*tag*/)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	checkSpaceForWrites();
	if (!isTransaction())
		Poco::Data::Session::begin();
	if (file)
		addFile(file);
	++_beginCount;
	if (pairsOfThisThread()++ == 0)
		pairBeganInOfThisThread() = _transactionSerial;
}

Poco::UInt64& TulDbSession::pairBeganInOfThisThread()
{
	thread_local std::unordered_map<Poco::UInt64, Poco::UInt64> began;
	return began[_serial];
}

int& TulDbSession::pairsOfThisThread()
{
	// By serial, not address: a session made later at the address of one destroyed starts at none.
	thread_local std::unordered_map<Poco::UInt64, int> pairs;
	return pairs[_serial];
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
		int& own = pairsOfThisThread();
		if (own > 0)
			--own;
		// A commit that came due while other writers were inside their pairs waits for the last.
		if (_beginCount == 0 && _scheduled && _timerWaitsForPairs)
			_scheduleChanged.notify_all();
	}

	if (!isTransaction())
		return;

	// A commit that came due while other writers were inside their pairs is made by the commit that
	// closes the last of them, before it returns: left to the timer, a begin() of another thread could
	// come first and hold it back once more, joining writes that were reported as done to the next pair.
	if (force)
	{
		// The watchdog and the shut-down commit at once or are told that it could not be done; a retry
		// by the timer would hold a pool thread that the shut-down waits for.
		// Held writes go with it, as every write did before the hold.
		dropScheduledCommit();
		if (!commitStored(true))
			throwNotStored();
		return;
	}
	if (_beginCount == 0 && _scheduled && _pendingDelay - _referenceClock.elapsed() <= 0)
	{
		commitNow();
		return;
	}

	try
	{
		scheduleCommit(static_cast<Poco::Int64>(delayMs) * 1000);
	}
	catch (...)
	{
		++_beginCount;
		throw;
	}
}

void TulDbSession::scheduleCommit(Poco::Int64 delay)
{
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

void TulDbSession::commitAtOnce(int /*tag*/)
{
	std::unique_lock<Poco::Mutex> lock(_mutex);
	if (_beginCount <= 0)
		throw Poco::InvalidAccessException("TulDbSession::commitAtOnce() called without a TulDbSession::begin() counterpart");
	--_beginCount;
	int& own = pairsOfThisThread();
	if (own > 0)
		--own;
	if (own == 0)
	{
		// The pair's writes are in every transaction since the one it began in: each that ended meanwhile
		// must have been committed, or some of them are gone.
		for (Poco::UInt64 transaction = pairBeganInOfThisThread(); transaction < _transactionSerial; ++transaction)
			throwUnlessCommitted(endOf(transaction));
	}
	commitBeforeReturning(lock, isTransaction() ? _transactionSerial : 0);
}

void TulDbSession::commitWrites()
{
	std::unique_lock<Poco::Mutex> lock(_mutex);
	commitBeforeReturning(lock, isTransaction() ? _transactionSerial : 0, true);
}

void TulDbSession::commitWrites(Poco::UInt64 transaction)
{
	std::unique_lock<Poco::Mutex> lock(_mutex);
	commitBeforeReturning(lock, transaction, true);
}

void TulDbSession::commitBeforeReturning(std::unique_lock<Poco::Mutex>& lock, Poco::UInt64 transaction, bool forGroup)
{
	if (transaction == 0 || (endOf(transaction) == TransactionEnd::OPEN && !isTransaction()))
	{
		// What the caller wrote was committed already, by SQLite itself as it was made.
		return;
	}
	if (pairsOfThisThread() > 0)
	{
		// The calling thread's outer pair goes on writing: its commit() makes the commit that is due.
		scheduleCommit(0);
		return;
	}
	// What counts is how the very transaction that holds the caller's writes ends: a rollback takes them with
	// it, whatever a later transaction commits.
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(COMMIT_WAIT_MS);
	const auto groupUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(GROUP_WAIT_MS);
	Poco::UInt64 groupTicket = 0;
	if (forGroup)
	{
		std::lock_guard<std::mutex> incoming(_incomingMutex);
		groupTicket = _lastTicket;
	}
	// One caller gathers the group. It gives that up when it goes on to commit, and the others go on waiting for the
	// end of the transaction; when it leaves otherwise, they look again.
	struct Gathering
	{
		TulDbSession& session;
		bool mine = false;
		void end(bool tell)
		{
			if (!mine)
				return;
			mine = false;
			session._gathering = false;
			if (tell)
				session.tellWaiting();
		}
		~Gathering()
		{
			end(true);
		}
	} gathering{*this};
	for (;;)
	{
		const TransactionEnd end = endOf(transaction);
		if (end != TransactionEnd::OPEN)
		{
			throwUnlessCommitted(end);
			return;
		}
		if (forGroup && (gathering.mine || !_gathering) && std::chrono::steady_clock::now() < groupUntil)
		{
			// Writes that came in before this caller (during the last commit, say) are on their way into this
			// transaction: one commit for them all; those that come later do not hold it back. The server thread's
			// commitAtOnce() does not wait, as the writes may wait for it.
			gathering.mine = true;
			_gathering = true;
			const int arrivals = _arrivals.load();
			if (incomingUpTo(groupTicket))
			{
				lock.unlock();
				FutexWord::wait(_arrivals, arrivals, groupUntil - std::chrono::steady_clock::now());
				lock.lock();
				continue;
			}
		}
		if (forGroup && _gathering && !gathering.mine)
		{
			// Another caller gathers this transaction's group and commits it, this caller's write with it (it is in
			// the transaction already): woken once, by the end of the transaction or of the gathering.
			if (waitToLookAgain(lock, transaction, until))
				return;
			if (std::chrono::steady_clock::now() >= until && endOf(transaction) == TransactionEnd::OPEN)
				throw Poco::IOException("Write failed: the database's transaction that held it was not committed within "
					+ std::to_string(COMMIT_WAIT_MS / 1000) + " s");
			continue;
		}
		gathering.end(false);
		if (_beginCount == 0)
		{
			if (commitNow() && endOf(transaction) == TransactionEnd::OPEN)
			{
				// The writes of an open configuration save could not be set apart: everything waits for the
				// next commit.
				throw Poco::IOException("Write failed: it waits with the writes of the open configuration save");
			}
			continue;
		}
		// Other writers are inside their pairs: the commit is due at once, and the commit() that closes the
		// last of them makes it before it returns. Their statements run meanwhile, so the lock is let go.
		scheduleCommit(0);
		if (waitToLookAgain(lock, transaction, until))
			return;
		if (std::chrono::steady_clock::now() >= until && endOf(transaction) == TransactionEnd::OPEN)
			throw Poco::IOException("Write failed: another writer kept the database's transaction open for more than "
				+ std::to_string(COMMIT_WAIT_MS / 1000) + " s");
	}
}

void TulDbSession::rollback(int /*tag*/)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	const ConnectionHold connection(*this);
	if (isTransaction())
	{
		endTransaction(TransactionEnd::ROLLED_BACK);
		try
		{
			Poco::Data::Session::rollback();
		}
		catch (const Poco::Exception& e)
		{
			// SQLite ends the transaction all the same; what stays open is undone by the next one's failure or
			// committed once the store is back.
			std::cout << LogHelper::timeStamp(false) << " The database's transaction could not be rolled back: "
				<< e.displayText() << std::endl;
			resynchronizeTransaction();
		}
	}
	dropScheduledCommit();
	if (_beginCount > 0)
		--_beginCount;
	int& own = pairsOfThisThread();
	if (own > 0)
		--own;
	// The held writes went with the rest; the hold goes on for those still to come.
	_heldChanges.clear();
	if (_holds > 0 && !isTransaction())
		Poco::Data::Session::begin();
}

void TulDbSession::holdWrites()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	checkSpaceForWrites();
	const ConnectionHold connection(*this);
	if (!isTransaction())
		Poco::Data::Session::begin();
	++_holds;
}

void TulDbSession::releaseHeldWrites()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (_holds == 0)
		throw Poco::InvalidAccessException("No writes are held");
	if (_holds == 1 && isTransaction())
	{
		// The last hold commits: without the space for it, the hold goes on, and its writes with it.
		const std::string problem = storageProblem();
		if (!problem.empty())
		{
			enterStorageFault(problem);
			throwNotStored();
		}
	}
	if (--_holds > 0)
		return;
	_heldChanges.clear();
	if (!isTransaction())
		return;
	if (_beginCount == 0)
	{
		if (!commitNow())
			throwNotStored();
		return;
	}
	// Another writer is inside its pair: the commit is due at once and goes out when that pair closes.
	scheduleCommit(0);
}

bool TulDbSession::holdsWrites() const
{
	Poco::Mutex::ScopedLock lock(_mutex);
	return _holds > 0;
}

sqlite3_session* TulDbSession::newRecorder()
{
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
	sqlite3_session* recorder = nullptr;
	int rc = sqlite3session_create(db, "main", &recorder);
	if (rc == SQLITE_OK)
		rc = sqlite3session_attach(recorder, nullptr);
	if (rc != SQLITE_OK)
	{
		sqlite3session_delete(recorder);
		Poco::Data::SQLite::Utility::throwException(db, rc, "the record of held writes");
	}
	return recorder;
}

void TulDbSession::addHeldChanges(sqlite3_session* recorder)
{
	if (!addChanges(recorder, _heldChanges))
		std::cout << LogHelper::timeStamp(false) << " A write of the open configuration save could not be recorded;"
			" it is committed with the daemon's writes" << std::endl;
}

bool TulDbSession::takeChanges(sqlite3_session* recorder, std::string& changes)
{
	Changeset taken;
	const int rc = sqlite3session_changeset(recorder, &taken.size, &taken.data);
	sqlite3session_delete(recorder);
	if (rc != SQLITE_OK)
		return false;
	changes.assign(static_cast<const char*>(taken.data), static_cast<std::size_t>(taken.size));
	return true;
}

bool TulDbSession::addChanges(sqlite3_session* recorder, std::string& changes)
{
	std::string added;
	if (!takeChanges(recorder, added))
		return false;
	if (added.empty())
		return true;
	if (changes.empty())
	{
		changes = std::move(added);
		return true;
	}
	// The net change of each row over both records: the values before the first, those after the last.
	sqlite3_changegroup* group = nullptr;
	int rc = sqlite3changegroup_new(&group);
	if (rc == SQLITE_OK)
		rc = sqlite3changegroup_add(group, static_cast<int>(changes.size()), changes.data());
	if (rc == SQLITE_OK)
		rc = sqlite3changegroup_add(group, static_cast<int>(added.size()), added.data());
	Changeset both;
	if (rc == SQLITE_OK)
		rc = sqlite3changegroup_output(group, &both.size, &both.data);
	sqlite3changegroup_delete(group);
	if (rc != SQLITE_OK)
		return false;
	changes.assign(static_cast<const char*>(both.data), static_cast<std::size_t>(both.size));
	return true;
}

void TulDbSession::undoGroupWrites()
{
	if (_groupChanges.empty() && _groupComplete)
		return;
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
	// Each write undone after those that came after it: a row that two of them changed gets back what it held
	// before the first.
	int rc = _groupComplete ? SQLITE_OK : SQLITE_ERROR;
	for (auto write = _groupChanges.rbegin(); rc == SQLITE_OK && write != _groupChanges.rend(); ++write)
	{
		Changeset undo;
		rc = sqlite3changeset_invert(static_cast<int>(write->size()), write->data(), &undo.size, &undo.data);
		if (rc == SQLITE_OK && undo.size > 0)
		{
			_movingHeldWrites = true;
			rc = sqlite3changeset_apply(db, undo.size, undo.data, nullptr, &keepLatestOrStop, nullptr);
			_movingHeldWrites = false;
		}
	}
	if (rc != SQLITE_OK)
		std::cout << LogHelper::timeStamp(false) << " The refused writes of clients could not be taken out of the pending"
			" transaction; they are committed with it once the store takes writes again" << std::endl;
	_groupChanges.clear();
	_groupComplete = true;
}

TulDbSession::HeldWrite::HeldWrite(TulDbSession& session, bool answeredByItsCommit):
	_session(session)
{
	if (session._recordingHeldWrite)
		return;
	// A write that a caller inside its own pair makes is answered by that pair, not by a commit it waits for.
	_forGroup = session._holds == 0 && answeredByItsCommit && session.pairsOfThisThread() == 0;
	if (session._holds == 0 && !_forGroup)
		return;
	const ConnectionHold connection(session);
	_recorder = session.newRecorder();
	session._recordingHeldWrite = true;
}

TulDbSession::HeldWrite::~HeldWrite()
{
	if (!_recorder)
		return;
	const ConnectionHold connection(_session);
	_session._recordingHeldWrite = false;
	if (!_forGroup)
	{
		// Recorded here, while no other thread's statement has run on the rows since: the values are the write's own.
		_session.addHeldChanges(_recorder);
		return;
	}
	if (!_kept)
	{
		// Undone: nothing of it is left to take out.
		sqlite3session_delete(_recorder);
		return;
	}
	// Kept as a changeset of its own: merging it into the group's at every write would cost each write the
	// whole group's changes again, and the group is undone only when its commit fails.
	std::string changes;
	if (!_session.takeChanges(_recorder, changes))
		_session._groupComplete = false;
	else if (!changes.empty())
		_session._groupChanges.push_back(std::move(changes));
}

void TulDbSession::HeldWrite::keep()
{
	_kept = true;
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
				_timerWaitsForPairs = true;
				_scheduleChanged.wait(lock);
				_timerWaitsForPairs = false;
				continue;
			}
			if (remaining <= 0)
			{
				if (!commitStored())
				{
					// The transaction stays open, with every write in it, until the space is back.
					_pendingDelay = STORAGE_RETRY_MS * 1000;
					_referenceClock.update();
					continue;
				}
				_scheduled = false;
				_pendingDelay = 0;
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

bool TulDbSession::commitTimerRunning() const
{
	return _timerActive;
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

bool TulDbSession::commitNow()
{
	dropScheduledCommit();
	if (commitStored())
		return true;
	// The timer commits when the space is back.
	_scheduled = true;
	_pendingDelay = STORAGE_RETRY_MS * 1000;
	_referenceClock.update();
	startCommitTimer();
	return false;
}

void TulDbSession::throwNotStored() const
{
	throw Poco::IOException("Write failed: " + storageFaultReason());
}

void TulDbSession::throwUnlessCommitted(TransactionEnd end) const
{
	if (end == TransactionEnd::COMMITTED)
		return;
	if (end == TransactionEnd::ROLLED_BACK && !_storageFault)
		throw Poco::IOException("Write failed: the database's transaction that held it was rolled back");
	throwNotStored();
}

bool TulDbSession::commitStored(bool withHeldWrites)
{
	// Whatever the outcome, the callers that wait for a commit look again.
	struct TellWaiting
	{
		TulDbSession& session;
		~TellWaiting() { session.tellWaiting(); }
	} tellWaiting{*this};
	if (!isTransaction())
	{
		// Nothing waits: the next write finds out whether the space is back (authorize()).
		if (_storageFault && storageProblem().empty() && (!_ioFault || storageWritable()))
			leaveStorageFault();
		return true;
	}
	// SQLite rolls back a transaction whose COMMIT fails for space: without enough of it the
	// transaction is kept open instead; so it is while the file at the path is not the session's.
	const std::string problem = storageProblem();
	if (!problem.empty() || (_ioFault && !storageWritable()))
	{
		enterStorageFault(problem.empty() ? storageFaultReason() : problem);
		// The clients that wait for this commit are refused: their writes leave the pending transaction, which
		// keeps the others' (the grouped BACnet writes, the log) until the store takes writes again.
		{
			const ConnectionHold connection(*this);
			undoGroupWrites();
		}
		endTransaction(TransactionEnd::NOT_STORED);
		return false;
	}
	// No other thread's statement sees the held writes set aside.
	const ConnectionHold connection(*this);
	// A statement's I/O error or full disk may have made SQLite roll the transaction back already: the writes
	// it held are gone, and a transaction is opened again for those to come.
	resynchronizeTransaction();
	std::string held;
	if (!withHeldWrites && !_heldChanges.empty() && !setHeldWritesAside(held))
		return true;
	if (withHeldWrites)
		_heldChanges.clear();
	flushAndSyncFiles();
	bool stored = true;
	try
	{
		Poco::Data::Session::commit();
	}
	catch (const Poco::Exception& e)
	{
		const bool ofStorage = isStorageError(e) || (dynamic_cast<const Poco::Data::SQLite::SQLiteException*>(&e)
			&& (_ioFault || !storageWritable()));
		if (!ofStorage)
		{
			takeHeldWritesBack(held);
			throw;
		}
		// An I/O error ends the transaction in SQLite: a transaction is opened again for the writes to come.
		sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
		const bool lost = sqlite3_get_autocommit(db) != 0;
		if (!lost)
			undoGroupWrites();
		endTransaction(TransactionEnd::NOT_STORED);
		if (lost)
			sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
		if (!dynamic_cast<const Poco::Data::SQLite::DatabaseFullException*>(&e))
			_ioFault = true;
		enterStorageFault(e.displayText() + (lost ? " (the pending changes were lost)" : ""));
		stored = false;
	}
	if (stored)
		endTransaction(TransactionEnd::COMMITTED);
	takeHeldWritesBack(held);
	if (stored)
		leaveStorageFault();
	return stored;
}

bool TulDbSession::setHeldWritesAside(std::string& held)
{
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
	held = _heldChanges;
	Changeset undo;
	int rc = sqlite3changeset_invert(static_cast<int>(held.size()), held.data(), &undo.size, &undo.data);
	if (rc == SQLITE_OK && undo.size > 0)
	{
		_movingHeldWrites = true;
		rc = sqlite3changeset_apply(db, undo.size, undo.data, nullptr, &keepLatestOrStop, nullptr);
		_movingHeldWrites = false;
	}
	if (rc == SQLITE_OK)
		return true;
	held.clear();
	// The undo was rolled back as a whole: everything stays pending, held or not, until the next commit.
	std::cout << LogHelper::timeStamp(false) << " The writes of the open configuration save could not be set apart for"
		" a commit (" << sqlite3_errstr(rc) << "); the other writes wait with them" << std::endl;
	return false;
}

void TulDbSession::takeHeldWritesBack(const std::string& held)
{
	if (_holds == 0)
		return;
	if (!isTransaction())
		Poco::Data::Session::begin();
	if (held.empty())
		return;
	sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(*this);
	_heldChanges.clear();
	sqlite3_session* recorder = newRecorder();
	_movingHeldWrites = true;
	std::string changes = held;
	const int rc = sqlite3changeset_apply(db, static_cast<int>(changes.size()), changes.data(), nullptr, &keepWhatIsThere,
		nullptr);
	_movingHeldWrites = false;
	addHeldChanges(recorder);
	if (rc != SQLITE_OK)
		std::cout << LogHelper::timeStamp(false) << " The writes of the open configuration save could not be taken"
			" back after a commit (" << sqlite3_errstr(rc) << "): they are lost" << std::endl;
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
