//
// TulDbSession.h
//
// The shared database session with grouped commits, and the global session of the main database.
//

#ifndef ZT_Utility_Data_TulDbSession_INCLUDED
#define ZT_Utility_Data_TulDbSession_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/Mutex.h>
#include <Poco/Timer.h>
#include <Poco/Types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_mutex;
struct sqlite3_session;
struct sqlite3_stmt;

namespace ZT {
namespace Utility {
namespace Data {

class ConnectionHold
	/// Holds SQLite's own lock of a session's connection, which every call on that connection takes,
	/// until it is destroyed: no other thread's statement runs on the connection in between. The lock
	/// is recursive, so the statements run while it is held take it again without waiting; a read that
	/// holds it once costs one hand-over between threads instead of one for every prepare, step and
	/// column call, which is where reads from many request threads spent their time. The holder must
	/// not wait for another thread that uses the connection.
{
public:
	explicit ConnectionHold(const Poco::Data::Session& session);
		/// Takes the lock of the session's SQLite connection (the session must be a SQLite one).
	~ConnectionHold();

	ConnectionHold(const ConnectionHold&) = delete;
	ConnectionHold& operator=(const ConnectionHold&) = delete;

private:
	sqlite3_mutex* _mutex;
};

class TulDbSession: public Poco::Data::Session
	/// The one connection to a SQLite database that every thread shares, with grouped commits.
	///
	/// A caller brackets its writes with begin() and commit(). A non-forced commit does not commit at
	/// once: the real SQLite COMMIT is scheduled on a one-shot timer running on the default thread pool
	/// at low priority, and every write that arrives before it fires joins the same transaction, so a
	/// burst of writes from several threads costs one commit. The earliest requested deadline wins.
	/// The timer never commits between a caller's begin() and its commit(): a commit that comes due
	/// while a pair is open waits until the last open pair is closed, so no writer's statements are
	/// made durable half-way; the commit() that closes that pair then commits before it returns.
	/// Before each real commit the plain files registered through begin() are flushed and synchronised
	/// to disk. A forced commit commits before it returns.
	///
	/// A file system without space, or one that fails, does not end the session's users: a real commit
	/// is made only while the database's file system has STORAGE_RESERVE_BYTES free, since SQLite rolls
	/// back a transaction whose COMMIT fails for space, and while the file at the database's path is still
	/// the one the session opened (a file removed or replaced under it would take every commit with it).
	/// Without that, or when a commit fails for space or I/O all the same (SQLITE_FULL, SQLITE_IOERR*),
	/// the session has a storage fault (storageFault()): the pending
	/// transaction stays open, the timer tries again every STORAGE_RETRY_MS, and every new write
	/// statement but those of the log (lg_*) is refused (AuthorizationDeniedException) until the space
	/// is back (the space, the file at its path again, a directory that takes a synchronised write after
	/// an I/O error); then the pending writes are committed and writes are taken again. Entering and leaving
	/// the fault is said once each on the console and in the log.
	///
	/// Statements themselves may run on the session from any thread at any time; the session's lock
	/// covers only its own bookkeeping and the BEGIN, COMMIT and ROLLBACK it issues. Use executeInsert()
	/// where the key of an inserted row is needed, and ExclusiveUse where several statements must
	/// succeed or fail together.
{
public:
	TulDbSession(const std::string& connector, const std::string& connectionString);
		/// Opens the database with the given connector key (the SQLite connector) and connection
		/// string (the file path), with a login timeout of 60 seconds. Throws Poco's exception when
		/// the database cannot be opened.

	~TulDbSession();
		/// Drops a scheduled commit (waiting for a commit in progress). A transaction that is still
		/// open is reported on standard output and committed after the registered files were synced.

	TulDbSession(const TulDbSession&) = delete;
	TulDbSession& operator=(const TulDbSession&) = delete;

	Poco::UInt64 serial() const;
		/// A number that no other session of the process has had: what is kept from the rows of one
		/// database is told by it from what was read from another, even at the same address.

	void begin(FILE* file, int tag);
		/// Opens a transaction unless one is open already, and registers the file (if not null) to be
		/// flushed and synchronised before the next real commit. The tag names the calling site.

	void commit(unsigned int delayMs, int tag, bool force);
		/// Ends the caller's part of the transaction. Not forced, the real commit happens at most
		/// delayMs later on the timer's thread and this returns at once; forced, the transaction is
		/// committed before this returns. Does nothing when no transaction is open.
		/// A non-forced commit closes the level of the begin count that its begin() opened; a
		/// forced commit (the watchdog's, the shut-down's) leaves the count as it is, so a caller
		/// that forces the commit of its own begin() closes that level with a non-forced commit.
		/// Throws Poco::InvalidAccessException for a non-forced commit without a matching begin(), and
		/// Poco::IOException for a forced one that a storage fault keeps from being made.

	bool commitTimerRunning() const;
		/// Whether the commit timer's callback holds a thread of the default pool: it waits there for the
		/// deadline, and for the writers inside their pairs. Takes no lock, so that a shut-down can ask while a
		/// hung thread holds the session.

	void commitAtOnce(int tag);
		/// Ends the caller's part of the transaction like a non-forced commit, and has its writes committed
		/// before it returns, for a caller that reports them as stored: at once when no other caller is
		/// inside its pair; while one is, the commit is due at once, the commit() that closes the last open
		/// pair makes it, and this waits for that (at most COMMIT_WAIT_MS). Inside another pair of the
		/// calling thread, the commit is due at once and is made when that pair closes. Throws
		/// Poco::InvalidAccessException without a matching begin(), and Poco::IOException when the commit
		/// could not be made (a storage fault, or the wait ran out): the writes stay pending.

	Poco::UInt64 writesTransaction() const;
		/// For a caller that holds the session (ExclusiveUse) right after its writes: the serial of the
		/// transaction that holds them, 0 when none does (SQLite committed them as they were made).

	void commitWrites(Poco::UInt64 transaction);
		/// As commitWrites(), for the writes held by the transaction of the serial (writesTransaction()):
		/// they are stored only if that very transaction is committed, never by a later one.

	void commitWrites();
		/// For a caller outside any pair that reports its writes as stored while they may be pending in
		/// the open transaction (its savepoint was released inside the grouped commit of others, or a
		/// request of its own was served by another thread): commits that transaction before it returns,
		/// waiting for the callers inside their pairs as commitAtOnce() does. Held writes stay held. Does
		/// nothing when no transaction is open. Throws Poco::IOException when the commit could not be made.

	static constexpr long COMMIT_WAIT_MS = 10000;
		/// How long a commit that must be made before its caller returns waits for the other callers
		/// inside their pairs.

	class IncomingWrite
		/// A client's write on its way into the open transaction, from before it waits for the session until
		/// its statements are in (arrived()): the writes that come in while a commit is being made are then
		/// committed together by the next one. A caller of commitWrites() that is to make the commit first waits
		/// for every write that was on its way when it came (at most GROUP_WAIT_MS), not for those that come
		/// after it, and so one synchronisation to disk answers them all. What is stored, and what each writer is
		/// told, stays as without it: each write is answered by the end of its own transaction. Only for a write
		/// that the calling thread makes or has made without waiting on anything but the session and the local
		/// BACnet server.
	{
	public:
		explicit IncomingWrite(TulDbSession& session);
		~IncomingWrite();
			/// Arrives, if it has not.

		IncomingWrite(const IncomingWrite&) = delete;
		IncomingWrite& operator=(const IncomingWrite&) = delete;

		void arrived();
			/// The write is in the transaction, or failed: the commit no longer waits for it.

	private:
		TulDbSession& _session;
		Poco::UInt64 _ticket;
		bool _arrived = false;
	};

	static constexpr long GROUP_WAIT_MS = 20;
		/// How long a commit waits at most for the writes of its group to arrive.

	bool joinTransaction();
		/// Opens the transaction that the next commit makes, unless one is open; for a caller under ExclusiveUse
		/// whose savepoint is then released into it rather than committed with the connection held. True when it
		/// opened one.

	void endEmptyTransaction();
		/// Rolls back the transaction that the caller opened with joinTransaction() and in which nothing was
		/// written since (the caller held the session throughout), so that no transaction is left open behind a
		/// refused write; under ExclusiveUse.

	void rollback(int tag);
		/// Rolls the open transaction back (every caller's writes in it) and drops the scheduled commit.

	void holdWrites();
		/// Opens a hold of the writes made under a HeldWrite (a client's configuration save): they stay in the
		/// open transaction, uncommitted, until the last hold is released, while every other write on the
		/// session is committed as usual. Each held write is recorded as it leaves its HeldWrite, with the values
		/// it wrote (SQLite's session extension, the net change of each row). At each real commit during a hold,
		/// the held writes are undone in the transaction, the rest is committed, and the held writes are done
		/// again in the next transaction. A row that another writer changed after a held write no longer holds
		/// what the save wrote: the undo leaves it, so it is committed at its latest values (the writer that
		/// changed it was answered as for any write, and its value is stored), and the row leaves the save. A
		/// held write whose undo would break a reference of another writer's row keeps every write in the
		/// transaction until the next commit. Holds count: each holdWrites() is ended by one releaseHeldWrites().
		/// Opens a transaction when none is open.

	void releaseHeldWrites();
		/// Ends one hold. The last one commits every write at once, held or not, when no caller is inside its
		/// begin()/commit() pair; while one is, the commit is due at once and is made by the commit() that
		/// closes the last pair. Throws Poco::InvalidAccessException without a hold, and Poco::IOException
		/// when a storage fault keeps the commit from being made: without the space for it, the hold goes
		/// on, so that its writes can be completed again later; a commit that fails all the same leaves
		/// them pending with the others.

	bool holdsWrites() const;
		/// True while a hold is open.

	class HeldWrite
		/// While it lives, the writes on the session are recorded as held writes when a hold is open; at its end
		/// they join the session's record of held writes with the values they left. Only under ExclusiveUse, so
		/// that no other thread's statement is taken for one of them. One inside another records nothing of its
		/// own: the outer one takes its writes.
		///
		/// Without a hold, the write of a caller that is answered by the commit it waits for (answeredByItsCommit,
		/// outside any pair of its thread) is recorded for the group of the open transaction when it is kept
		/// (keep()): a commit that a storage fault keeps from being made takes the group's writes out of the
		/// pending transaction again, as their callers are told that they were not stored.
	{
	public:
		explicit HeldWrite(TulDbSession& session, bool answeredByItsCommit = false);
		~HeldWrite();

		HeldWrite(const HeldWrite&) = delete;
		HeldWrite& operator=(const HeldWrite&) = delete;

		void keep();
			/// The write's savepoint was released into the transaction: it is of the group.

	private:
		TulDbSession& _session;
		sqlite3_session* _recorder = nullptr;
		bool _forGroup = false;
		bool _kept = false;
	};

	void checkSpaceForWrites();
		/// Enters the storage fault when the database's file system lacks STORAGE_RESERVE_BYTES, so that a
		/// write about to start is refused from its first statement on: taken into the open transaction, it
		/// could not be committed, and its writer could not be told so. begin() and TulDbAtomicWrite ask it.

	bool storageFault() const;
		/// True while the database's file system lacks space or fails (see the class): writes are refused.

	std::string storageFaultReason() const;
		/// Why writes are refused; empty without a storage fault.

	static bool isStorageError(const Poco::Exception& e);
		/// True for Poco's SQLite exceptions of a full or failing file system (SQLITE_FULL, SQLITE_IOERR).

	static bool isStorageRefusal(const Poco::Exception& e);
		/// True when a statement failed for a storage fault: a storage error, or a write that the fault
		/// refused (Poco's AuthorizationDeniedException).

	bool failedForStorage(const Poco::Exception& e);
		/// Whether e, met by a statement or a commit of this session, comes of the storage rather than of the
		/// statement: a storage error, or any other SQLite failure while the file system fails under it (once
		/// the medium fails, a page that cannot be read comes back as a malformed image). Enters the storage
		/// fault when it does.

	bool storageFailing();
		/// Whether the database cannot be written now: the storage fault already holds, the file at the path
		/// is not the session's, the space is short, or a file cannot be written and synchronised in the
		/// database's directory. Enters the storage fault when it finds one. For a failure that came without
		/// its cause: it writes a probe file, so it is no check for every request.

	static Poco::UInt64 freeBytes(const std::string& directory);
		/// The bytes an unprivileged process may still write on the file system of the directory; 0
		/// when it cannot be asked.

	static const Poco::UInt64 STORAGE_RESERVE_BYTES = 512 * 1024;
	static constexpr long STORAGE_RETRY_MS = 1000;

	void addFile(FILE* file);
		/// Registers a file for the next real commit unless it is registered already.

	bool flushAndSyncFile(FILE* file);
		/// fflush() and fsync() of the file; true only if the pointer is not null and both succeed.

	void flushAndSyncFiles();
		/// Flushes and synchronises every registered file in order of registration, ignoring failures,
		/// and empties the list.

	Poco::Int64 executeInsert(Poco::Data::Statement& insert);
		/// Executes an INSERT statement made on this session and returns the key (rowid) SQLite gave
		/// the new row. No statement of any other thread runs on the connection between the INSERT
		/// and the read-back, so the key belongs to this row even while other threads insert into
		/// the same table. Returns 0 when the statement inserted nothing.

	class ExclusiveUse
		/// Reserves the connection for the thread that creates it, until it is destroyed: no other
		/// thread's statement, BEGIN, COMMIT or ROLLBACK runs on the session in between. A writer
		/// that needs several statements to succeed or fail together brackets them with a
		/// SAVEPOINT under it, and its ROLLBACK TO then undoes only its own statements. The holder
		/// may run statements, executeInsert() and the session's own operations; it must not wait
		/// for another thread that uses the session.
	{
	public:
		explicit ExclusiveUse(TulDbSession& session);
		~ExclusiveUse();

		ExclusiveUse(const ExclusiveUse&) = delete;
		ExclusiveUse& operator=(const ExclusiveUse&) = delete;

	private:
		Poco::Mutex::ScopedLock _bookkeeping;
		ConnectionHold _connection;
	};

private:
	struct KeptStatement;

public:
	class CachedStatement
		/// A prepared statement of the session, kept prepared between uses: reads that run the same
		/// SQL text again and again (every list and lookup of the web service) parse it once. Holds
		/// the session's connection (ConnectionHold) for as long as it lives, which is also what
		/// keeps a kept statement to one user at a time. On destruction the statement is reset and
		/// its bindings cleared, and it goes back to the session's cache; a statement that the cache
		/// does not keep (the same text in use already, further up the same thread's calls) is
		/// finalized. The cache keeps at most STATEMENT_CACHE_SIZE texts and drops the one used
		/// longest ago. A statement reads the schema of when it runs: SQLite prepares it anew
		/// after a schema change.
	{
	public:
		CachedStatement(TulDbSession& session, const std::string& sql);
			/// Takes the connection, then the kept statement of the text or a newly prepared one.
			/// Throws Poco's SQLite exceptions when the text does not prepare.
		~CachedStatement();

		CachedStatement(const CachedStatement&) = delete;
		CachedStatement& operator=(const CachedStatement&) = delete;

		sqlite3_stmt* get() const;

		bool step();
			/// The next row: true while there is one, false when done. Throws Poco's SQLite
			/// exceptions when the statement fails.

	private:
		ConnectionHold _connection;
		sqlite3_stmt* _statement = nullptr;
		KeptStatement* _kept = nullptr;
			/// The session's entry that keeps the statement; null for one finalized after use.
	};

	static const std::size_t STATEMENT_CACHE_SIZE = 64;

private:
	struct KeptStatement
	{
		sqlite3_stmt* statement = nullptr;
		bool inUse = false;
		Poco::UInt64 lastUse = 0;
	};

	void finalizeKeptStatements();
		/// Finalizes every kept statement; under the connection.

	void callbackCommitTimer(Poco::Timer& timer);
		/// The commit timer's callback: waits on the timer's thread, on _scheduleChanged, until the
		/// scheduled deadline and then commits. An earlier deadline, a dropped schedule or the
		/// destructor reach it through the condition, so the timer is never stopped or restarted
		/// while its callback might be waiting for the lock (Poco::Timer::stop() waits for the
		/// callback, which would deadlock). Only the commit timer calls it.

	void startCommitTimer();
	void commitBeforeReturning(std::unique_lock<Poco::Mutex>& lock, Poco::UInt64 transaction, bool forGroup = false);
		/// The commit of commitAtOnce() and commitWrites(), with the caller's pair (if any) closed already:
		/// returns once the transaction of the serial (0: none) is committed, throws Poco::IOException when
		/// it ended otherwise or could not be committed. forGroup (commitWrites()): the commit first waits for
		/// the incoming writes of its group.
	bool incomingUpTo(Poco::UInt64 ticket);
		/// Whether a write whose ticket is not past the given one is still on its way (IncomingWrite).
	int& pairsOfThisThread();
		/// How many begin()/commit() pairs of the calling thread are open on this session.
	bool commitNow();
		/// Drops the scheduled commit, syncs the registered files and commits; under the lock. False when
		/// a storage fault keeps the transaction open: the timer then tries again.
	[[noreturn]] void throwNotStored() const;
		/// Poco::IOException "Write failed: " with the reason of the storage fault.
	struct Changeset;
	bool commitStored(bool withHeldWrites = false);
		/// Syncs the registered files and commits the open transaction when the file system has the
		/// space, ends a storage fault once it has; false (with the fault entered) when it could not
		/// commit for space or I/O. Under the lock. Held writes are set aside for the commit and taken
		/// back after it, unless withHeldWrites commits them too; the hold goes on either way.
	bool setHeldWritesAside(std::string& held);
		/// Undoes the held writes in the transaction, their changeset kept in held; false when they stay.
	void takeHeldWritesBack(const std::string& held);
		/// While a hold is open: opens the next transaction and does the held writes again; what it did is the
		/// new record of held writes (a row that took another writer's change since is no longer among them).
	std::string noSpaceReason() const;
	std::string storageProblem() const;
		/// Why a commit cannot be made now: the database file is no longer the one at its path (removed, or
		/// replaced by another file: what is written would be lost with the file the session has open), or the
		/// file system lacks STORAGE_RESERVE_BYTES; empty when neither.
	bool storageWritable() const;
		/// After an I/O error: whether a file can be written and synchronised in the database's directory.
	void resynchronizeTransaction();
		/// After a COMMIT or ROLLBACK that failed: SQLite may have ended the transaction itself (it rolls back on
		/// an I/O error), while Poco still counts it as open; a transaction is opened again so that both agree.
	void enterStorageFault(const std::string& reason);
	void leaveStorageFault();
	bool spaceBack();
		/// During a storage fault, whether the file system has the space again; asked at most once per
		/// STORAGE_RETRY_MS.
	static int authorize(void* session, int action, const char* first, const char* second, const char* database,
		const char* trigger);
	void dropScheduledCommit();
	sqlite3_session* newRecorder();
		/// A recorder of every table's changes, enabled; under the connection. Throws Poco's SQLite exceptions.
	void addHeldChanges(sqlite3_session* recorder);
		/// Adds what the recorder recorded to the held writes and deletes it; under the connection.
	bool takeChanges(sqlite3_session* recorder, std::string& changes);
		/// Replaces changes with what the recorder recorded and deletes it; false when it could not be read.
	bool addChanges(sqlite3_session* recorder, std::string& changes);
		/// Adds what the recorder recorded to the changeset and deletes it; false when it could not be added.
	void undoGroupWrites();
		/// Takes the recorded writes of the group out of the open transaction (a row that another writer changed
		/// since keeps its latest values); under the lock and the connection.
	void scheduleCommit(Poco::Int64 delay);
		/// Schedules the real commit at most delay microseconds from now; under the lock.

	const Poco::UInt64 _serial;
	int _beginCount = 0;
	Poco::Timer _commitTimer;
	Poco::Clock _referenceClock;
	Poco::Int64 _pendingDelay = 0;
		/// Microseconds from _referenceClock until the scheduled commit.
	bool _scheduled = false;
		/// A commit is scheduled (a delay of 0 is a commit due now, not "none").
	std::atomic<bool> _timerActive{false};
		/// The timer's callback is running or about to run and will see a changed schedule. Set under the lock;
		/// read without it by commitTimerRunning().
	mutable Poco::Mutex _mutex;
	std::condition_variable_any _scheduleChanged;
	std::atomic<int> _looks{0};
		/// Counted on, its sleepers woken, after every attempt of a real commit, every end of a transaction and
		/// every end of a gathering (tellWaiting()): the callers that wait for their transaction's end sleep on
		/// this word without the session's lock, so that the end of a group's transaction wakes each of its
		/// writers once, not once more for the lock that all of them would take again.
	static constexpr std::size_t PUBLISHED_ENDS = 1024;
	std::array<std::atomic<Poco::UInt64>, PUBLISHED_ENDS> _publishedEnds{};
		/// How the last transactions ended, by serial (_transactionSerial counts them), also for a caller without
		/// the lock: serial * 8 + end, in the slot of the serial modulo PUBLISHED_ENDS; written under the lock.
	bool _timerWaitsForPairs = false;
		/// The commit timer's callback waits for the last open pair to close (its commit is due); under the lock.
	std::atomic<int> _arrivals{0};
		/// Counted on when the earliest incoming write arrives and when a transaction ends: the word that the
		/// caller that gathers a group (_gathering) sleeps on, woken only while one gathers. The callers that wait
		/// for their transaction's end are not woken by each arrival, and an arrival takes no lock.
	std::atomic<bool> _gathering{false};
		/// A caller of commitWrites() waits for the incoming writes of the open transaction's group, to commit it
		/// once they are in; the others of the group wait for that commit. Set under the lock.
	enum class TransactionEnd
	{
		OPEN,        ///< The transaction has not ended yet.
		COMMITTED,   ///< Its COMMIT was made.
		NOT_STORED,  ///< A storage fault kept its COMMIT from being made.
		ROLLED_BACK  ///< It was rolled back, by a rollback() or by SQLite itself: its writes are gone.
	};
	Poco::UInt64 _transactionSerial = 1;
		/// The serial of the open transaction (of the next one while none is open); every end counts it on.
		/// Under the lock.

	void endTransaction(TransactionEnd end);
		/// Records how the open transaction ended and tells the callers that wait for it.
	void tellWaiting();
		/// Wakes the callers that wait for their transaction's end (or for the gathering of its group), so that
		/// they look again.
	TransactionEnd publishedEnd(Poco::UInt64 transaction) const;
		/// How the transaction of the serial ended, as far as _publishedEnds knows it without the lock; OPEN
		/// when it does not know.
	static void wake(std::atomic<int>& word);
		/// Counts the word on and wakes every caller that sleeps on it (FutexWord).
	bool waitToLookAgain(std::unique_lock<Poco::Mutex>& lock, Poco::UInt64 transaction,
		std::chrono::steady_clock::time_point until);
		/// Lets the lock go and sleeps until the next tellWaiting() or the time. True when the transaction was
		/// committed meanwhile: the lock is then not taken again. Otherwise takes the lock again and returns false.
	TransactionEnd endOf(Poco::UInt64 transaction) const;
		/// How the transaction of the serial ended; one too old to be known counts as not stored.
	void throwUnlessCommitted(TransactionEnd end) const;
		/// Poco::IOException "Write failed: " with why, unless the end is a commit (a rollback during a storage
		/// fault is told as the fault).
	Poco::UInt64& pairBeganInOfThisThread();
		/// The serial of the transaction in which the calling thread's outermost open pair began.
	std::mutex _incomingMutex;
		/// Guards the tickets of the incoming writes: taken by an IncomingWrite without the session's lock, which a
		/// commit holds, so that a write coming in during the commit is counted for the next one.
	Poco::UInt64 _lastTicket = 0;
		/// The ticket of the latest IncomingWrite.
	std::set<Poco::UInt64> _incoming;
		/// The tickets of the writes on their way.
	std::vector<FILE*> _files;
	std::unordered_map<std::string, KeptStatement> _keptStatements;
		/// Used only while the connection is held.
	Poco::UInt64 _statementUses = 0;
	std::string _directory;
		/// The database file's directory, whose file system the space checks ask.
	std::string _path;
	bool _fileKnown = false;
	Poco::UInt64 _fileDevice = 0;
	Poco::UInt64 _fileInode = 0;
		/// The database file the session opened, as it was at the path then (none for an in-memory database).
	std::atomic<bool> _ioFault{false};
		/// The storage fault came from an I/O error: it ends only once the directory can be written again.
	std::atomic<bool> _storageFault{false};
	std::atomic<Poco::Int64> _lastSpaceCheck{0};
		/// Microseconds of Poco::Clock when spaceBack() last asked the file system.
	mutable std::mutex _faultMutex;
	std::string _faultReason;
	unsigned int _holds = 0;
	std::string _heldChanges;
		/// The changeset of the held writes with the values they wrote, while a hold is open; empty otherwise.
	std::vector<std::string> _groupChanges;
		/// The changesets of the writes of the open transaction's group (HeldWrite), in their order; under the lock.
	bool _groupComplete = true;
		/// Every write of the group is in _groupChanges.
	bool _recordingHeldWrite = false;
		/// A HeldWrite records; under the connection.
	bool _movingHeldWrites = false;
		/// The held writes are undone or done again: a storage fault does not refuse their statements.
};

/// The session of the main configuration database; null until the daemon opens the database and
/// again after its shut-down.
extern TulDbSession* pDB;

} // namespace Data
} // namespace Utility
} // namespace ZT

#include "ZT_Utility/Data/DbUtil.h"

#endif // ZT_Utility_Data_TulDbSession_INCLUDED
