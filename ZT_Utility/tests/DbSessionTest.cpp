#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbAtomicWrite.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Utility::Data::DbUtil;
using ZT::Utility::Data::TulDbSession;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

const int TAG = 4711;

/// Polls the condition every 10 ms until it holds or the bound has passed; a scheduled commit
/// that never comes fails the test instead of hanging it.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(10))
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	while (!condition())
	{
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

/// Runs the work on a thread of its own and waits at most the bound for it. A deadlock cannot be
/// recovered from inside the process, so it ends the test binary with a message instead of a hang.
void runBounded(const std::function<void()>& work, std::chrono::seconds bound, const char* what)
{
	std::mutex mutex;
	std::condition_variable done;
	bool finished = false;
	std::thread worker([&] {
		work();
		std::lock_guard<std::mutex> lock(mutex);
		finished = true;
		done.notify_all();
	});
	std::unique_lock<std::mutex> lock(mutex);
	if (!done.wait_for(lock, bound, [&] { return finished; }))
	{
		std::cerr << what << " did not finish within " << bound.count() << " s: deadlock" << std::endl;
		std::abort();
	}
	lock.unlock();
	worker.join();
}

class DbSessionTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZT::Test::exec(db.session(), "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
	}

	void insert(const std::string& name)
	{
		std::string value(name);
		db.session() << "INSERT INTO item (name) VALUES (?)", use(value), now;
	}

	/// Whether another connection sees the row: it does only once it is committed.
	bool visibleOutside(const std::string& name) const
	{
		return db.queryFromOutside("SELECT count(*) FROM item WHERE name='" + name + "'") == "1";
	}

	ZT::Test::TestDatabase db;
	TulDbSession& session = db.session();
};

} // namespace

TEST_F(DbSessionTest, NonForcedCommitWithoutBeginIsRefused)
{
	// The fixture's database was just revised: the revisor's blocks left no begin behind.
	try
	{
		session.commit(100, TAG, false);
		FAIL() << "no exception";
	}
	catch (Poco::InvalidAccessException& exc)
	{
		EXPECT_EQ("TulDbSession::commit() called without a TulDbSession::open() counterpart", exc.message());
	}
	EXPECT_NO_THROW(session.commit(0, TAG, true)) << "a forced commit with nothing open does nothing";
	EXPECT_FALSE(session.isTransaction());

	// Each commit closes the begin it pairs with, so a second commit of the same begin is refused too.
	session.begin(nullptr, TAG);
	session.commit(0, TAG, true);
	session.commit(0, TAG, false);
	EXPECT_THROW(session.commit(0, TAG, false), Poco::InvalidAccessException);
}

TEST_F(DbSessionTest, CommitWithNothingOpenDoesNothing)
{
	session.begin(nullptr, TAG);
	insert("a");
	session.commit(0, 0, true); // the watchdog's forced commit, without a begin of its own
	EXPECT_TRUE(visibleOutside("a"));

	EXPECT_NO_THROW(session.commit(60000, TAG, false)) << "the caller's own commit finds nothing open";
	EXPECT_FALSE(session.isTransaction());
}

TEST_F(DbSessionTest, GroupedCommitLandsAtItsDeadline)
{
	session.begin(nullptr, TAG);
	insert("first");
	session.commit(300, TAG, false);
	EXPECT_TRUE(session.isTransaction()) << "a non-forced commit returns before anything is committed";

	session.begin(nullptr, TAG + 1);
	insert("second");
	session.commit(60000, TAG + 1, false);

	// The second writer joined the transaction of the first and is committed with it, at the
	// first deadline: the longer delay does not postpone the scheduled commit.
	EXPECT_TRUE(eventually([&] { return visibleOutside("first") && visibleOutside("second"); }));
	EXPECT_TRUE(eventually([&] { return !session.isTransaction(); }));
}

TEST_F(DbSessionTest, ShorterDelayMovesTheCommitEarlier)
{
	session.begin(nullptr, TAG);
	insert("late");
	session.commit(60000, TAG, false);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_FALSE(visibleOutside("late"));

	session.begin(nullptr, TAG);
	insert("early");
	session.commit(50, TAG, false);
	EXPECT_TRUE(eventually([&] { return visibleOutside("late") && visibleOutside("early"); }));
}

TEST_F(DbSessionTest, ScheduleWorksAgainAfterForcedCommitAndRollback)
{
	session.begin(nullptr, TAG);
	insert("forced");
	session.commit(60000, TAG, false);
	session.commit(0, 0, true);
	EXPECT_TRUE(visibleOutside("forced"));

	session.begin(nullptr, TAG);
	insert("dropped");
	session.commit(20, TAG, false);
	session.begin(nullptr, TAG);
	session.rollback(TAG);
	EXPECT_FALSE(session.isTransaction());

	session.begin(nullptr, TAG);
	insert("after");
	session.commit(20, TAG, false);
	EXPECT_TRUE(eventually([&] { return visibleOutside("after"); }));
	EXPECT_FALSE(visibleOutside("dropped"));

	// Zero delay: the timer fires at once on its own thread, and the next request starts it again.
	for (int i = 0; i < 3; ++i)
	{
		const std::string name = "zero" + std::to_string(i);
		session.begin(nullptr, TAG);
		insert(name);
		session.commit(0, TAG, false);
		EXPECT_TRUE(eventually([&] { return visibleOutside(name); })) << name;
	}
}

TEST_F(DbSessionTest, TimerCommitNeverSplitsAnOpenWriter)
{
	// A writer with two statements that belong together is inside its pair when another writer
	// asks for a commit at once: the timer must leave the first writer's half alone.
	session.begin(nullptr, TAG);
	insert("first half");

	session.begin(nullptr, TAG + 1);
	insert("other writer");
	session.commit(0, TAG + 1, false);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_FALSE(visibleOutside("first half")) << "the timer committed inside an open begin/commit pair";
	EXPECT_FALSE(visibleOutside("other writer"));

	insert("second half");
	session.commit(60000, TAG, false);
	// The due commit goes out as soon as the last pair is closed, not at the later deadline.
	EXPECT_TRUE(eventually([&] { return visibleOutside("first half") && visibleOutside("second half"); },
		std::chrono::seconds(30)));
	EXPECT_TRUE(visibleOutside("other writer"));

	// A rollback of the open writer undoes the whole shared transaction and drops the due commit.
	session.begin(nullptr, TAG);
	insert("rolled back");
	session.begin(nullptr, TAG + 1);
	insert("joined");
	session.commit(0, TAG + 1, false);
	session.rollback(TAG);
	EXPECT_FALSE(session.isTransaction());
	session.begin(nullptr, TAG);
	insert("afterwards");
	session.commit(0, TAG, false);
	EXPECT_TRUE(eventually([&] { return visibleOutside("afterwards"); }));
	EXPECT_FALSE(visibleOutside("rolled back"));
}

TEST_F(DbSessionTest, ACommitReportedAsStoredIsNotJoinedByTheNextPair)
{
	// The pair closed with commitAtOnce() is on disk when the call returns, so a pair opened right after
	// it cannot take it into its own transaction; a rollback of that pair leaves it alone.
	session.begin(nullptr, TAG);
	insert("stored");
	session.commitAtOnce(TAG);
	EXPECT_TRUE(visibleOutside("stored"));
	session.begin(nullptr, TAG);
	insert("dropped");
	session.rollback(TAG);
	EXPECT_TRUE(visibleOutside("stored"));
	EXPECT_FALSE(visibleOutside("dropped"));
	EXPECT_THROW(session.commitAtOnce(TAG), Poco::InvalidAccessException) << "no pair is open";

	// While another writer is inside its pair the commit waits for it, and the commit that closes that
	// pair makes it before returning, ahead of any later begin().
	session.begin(nullptr, TAG);
	insert("held");
	session.begin(nullptr, TAG + 1);
	insert("reported");
	session.commitAtOnce(TAG + 1);
	EXPECT_FALSE(visibleOutside("reported")) << "committed inside an open begin/commit pair";
	session.commit(60000, TAG, false);
	EXPECT_TRUE(visibleOutside("held"));
	EXPECT_TRUE(visibleOutside("reported"));
	EXPECT_FALSE(session.isTransaction());
}

TEST_F(DbSessionTest, CommitsRacingTheTimerNeverDeadlock)
{
	// Many short delays make commit() restart the timer while a callback is waiting for the lock
	// or committing; forced commits and rollbacks drop the schedule meanwhile.
	runBounded(
		[&] {
			std::vector<std::thread> writers;
			for (int t = 0; t < 4; ++t)
			{
				writers.emplace_back([&, t] {
					for (int i = 0; i < 150; ++i)
					{
						session.begin(nullptr, t);
						insert("w" + std::to_string(t));
						if (t == 3 && i % 10 == 0)
							session.rollback(t);
						else if (t == 2 && i % 7 == 0)
						{
							// A writer that forces the commit of its own begin closes its level after it.
							session.commit(i % 3, t, true);
							session.commit(i % 3, t, false);
						}
						else
							session.commit(i % 3, t, false);
					}
				});
			}
			for (std::thread& writer : writers)
				writer.join();
		},
		std::chrono::seconds(120), "commits racing the timer");

	EXPECT_TRUE(eventually([&] { return !session.isTransaction(); }));
	EXPECT_NE("0", db.queryFromOutside("SELECT count(*) FROM item"));
}

TEST_F(DbSessionTest, RegisteredFilesReachTheDiskBeforeTheCommit)
{
	const std::string path = db.dir().file("trend.tl");
	FILE* file = std::fopen(path.c_str(), "w");
	ASSERT_NE(nullptr, file);
	std::fputs("first", file); // stays in the stream's buffer until flushed

	session.begin(file, TAG);
	session.begin(file, TAG); // the same file twice, and a begin that joins the open transaction
	insert("with file");
	session.commit(20, TAG, false);
	session.commit(20, TAG, false);
	ASSERT_TRUE(eventually([&] { return visibleOutside("with file"); }));
	{
		std::ifstream in(path);
		std::string text;
		in >> text;
		EXPECT_EQ("first", text);
	}

	// A file that cannot be synchronised is dropped like the others and does not stop the commit.
	FILE* memory = fmemopen(nullptr, 64, "w+");
	ASSERT_NE(nullptr, memory);
	EXPECT_FALSE(session.flushAndSyncFile(memory));
	EXPECT_FALSE(session.flushAndSyncFile(nullptr));
	std::fputs("second", file);
	session.begin(memory, TAG);
	session.begin(file, TAG);
	insert("forced with files");
	session.commit(0, TAG, true);
	EXPECT_TRUE(visibleOutside("forced with files"));
	std::ifstream in(path);
	std::string text;
	in >> text;
	EXPECT_EQ("firstsecond", text);
	std::fclose(memory);
	std::fclose(file);
}

TEST_F(DbSessionTest, DestructorCommitsAnOpenTransaction)
{
	const std::string path = db.dir().file("second.db");
	{
		auto second = ZT::Test::openSession(path);
		ZT::Test::exec(*second, "CREATE TABLE t (x)");
		second->begin(nullptr, TAG);
		*second << "INSERT INTO t VALUES (1)", now;
		second->commit(60000, TAG, false);
		::testing::internal::CaptureStdout();
		second.reset();
		EXPECT_NE(std::string::npos,
			::testing::internal::GetCapturedStdout().find("UPS, open transaction ad TulDbSession destrict time: "));
	}
	EXPECT_EQ("1", ZT::Test::queryFromOutside(path, "SELECT count(*) FROM t"));
}

TEST_F(DbSessionTest, InsertKeyIsThatOfTheInsertedRowUnderConcurrency)
{
	// Parents and children inserted by several threads at once: a key read back separately from
	// its INSERT would now and then belong to another thread's parent.
	ZT::Test::exec(session,
		"CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT);"
		"CREATE TABLE child (id INTEGER PRIMARY KEY AUTOINCREMENT, id_parent INTEGER, owner TEXT)");

	std::atomic<bool> stop{false};
	std::thread plainInserter([&] {
		// Inserts without executeInsert(): they must not come between another INSERT and its read-back.
		while (!stop)
			session << "INSERT INTO parent (owner) VALUES ('plain')", now;
	});
	std::vector<std::thread> writers;
	for (int t = 0; t < 3; ++t)
	{
		writers.emplace_back([&, t] {
			std::string owner = "thread" + std::to_string(t);
			for (int i = 0; i < 200; ++i)
			{
				Poco::Data::Statement parent(session);
				parent << "INSERT INTO parent (owner) VALUES (?)", use(owner);
				Poco::Int64 key = session.executeInsert(parent);
				Poco::Data::Statement child(session);
				child << "INSERT INTO child (id_parent, owner) VALUES (?,?)", use(key), use(owner);
				child.execute();
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();
	stop = true;
	plainInserter.join();

	EXPECT_EQ("600", db.queryFromOutside("SELECT count(*) FROM child"));
	EXPECT_EQ("0", db.queryFromOutside(
		"SELECT count(*) FROM child c LEFT JOIN parent p ON p.id=c.id_parent WHERE p.owner IS NOT c.owner"));

	Poco::Data::Statement ignored(session);
	ignored << "INSERT OR IGNORE INTO parent (id, owner) VALUES (1, 'x')";
	EXPECT_EQ(0, session.executeInsert(ignored)) << "nothing inserted, no key";
}

TEST_F(DbSessionTest, ExclusiveUseKeepsOtherThreadsOutOfARolledBackSavepoint)
{
	// Other threads insert all the time while one thread repeatedly writes under a savepoint and rolls it
	// back: every row of the others must survive, and every row of the rolled-back writes must be gone.
	std::atomic<bool> stop{false};
	std::atomic<int> others{0};
	std::vector<std::thread> inserters;
	for (int t = 0; t < 3; ++t)
	{
		inserters.emplace_back([&] {
			while (!stop)
			{
				session << "INSERT INTO item (name) VALUES ('other')", now;
				++others;
			}
		});
	}
	runBounded([&] {
		for (int round = 0; round < 100; ++round)
		{
			TulDbSession::ExclusiveUse exclusive(session);
			session << "SAVEPOINT undone", now;
			for (int i = 0; i < 5; ++i)
			{
				Poco::Data::Statement insert(session);
				insert << "INSERT INTO item (name) VALUES ('undone')";
				session.executeInsert(insert);
				std::this_thread::yield();
			}
			session << "ROLLBACK TO undone", now;
			session << "RELEASE undone", now;
		}
	}, std::chrono::seconds(60), "writing under the exclusive use");
	stop = true;
	for (std::thread& inserter : inserters)
		inserter.join();

	EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM item WHERE name='undone'"), "0");
	EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM item WHERE name='other'"), std::to_string(others.load()));
}

TEST_F(DbSessionTest, DbUtilKeysAndBackup)
{
	ZT::Test::exec(session, "CREATE TABLE plain (n INTEGER)");
	EXPECT_EQ(0, DbUtil::getLastAutoIncrement("item")) << "never inserted into";
	EXPECT_EQ(0u, DbUtil::getLastSerial32("plain", "n")) << "empty table";

	insert("a");
	insert("b");
	session << "DELETE FROM item", now;
	EXPECT_EQ(2, DbUtil::getLastAutoIncrement("item")) << "deleted keys are not handed out again";
	EXPECT_EQ(2, DbUtil::getLastAutoIncrement(&session, "item"));
	EXPECT_EQ(0, DbUtil::getLastAutoIncrement("plain")) << "no AUTOINCREMENT key";
	session << "INSERT INTO plain VALUES (7), (4000000000)", now;
	EXPECT_EQ(4000000000u, DbUtil::getLastSerial32("plain", "n"));

	const std::string backup = db.dir().file("backup.db");
	insert("in backup");
	EXPECT_TRUE(DbUtil::backupToFile(&session, backup));
	EXPECT_EQ("1", ZT::Test::queryFromOutside(backup, "SELECT count(*) FROM item WHERE name='in backup'"));
}

namespace {

/// A client's write of a held save, as the web service makes it.
void heldWrite(TulDbSession& session, const std::function<void()>& statements)
{
	ZT::Utility::Data::TulDbAtomicWrite write(session, ZT::Utility::Data::TulDbAtomicWrite::Origin::client);
	statements();
	write.commit();
}

} // namespace

TEST_F(DbSessionTest, AHoldKeepsTheClientsWritesAndLetsTheDaemonsOwnBeCommitted)
{
	insert("kept");
	insert("renamed");
	insert("removed");
	session.holdWrites();
	heldWrite(session, [&] {
		insert("held");
		ZT::Test::exec(session, "UPDATE item SET name='renamed by the save' WHERE name='renamed'");
		ZT::Test::exec(session, "DELETE FROM item WHERE name='removed'");
	});
	// The daemon writes in both ways it does: a grouped pair, and an atomic write of its own.
	session.begin(nullptr, TAG);
	insert("daemon pair");
	session.commit(20, TAG, false);
	{
		ZT::Utility::Data::TulDbAtomicWrite write(session);
		insert("daemon atomic write");
		write.commit();
	}
	ASSERT_TRUE(eventually([&] { return visibleOutside("daemon pair") && visibleOutside("daemon atomic write"); }));
	EXPECT_FALSE(visibleOutside("held"));
	EXPECT_FALSE(visibleOutside("renamed by the save"));
	EXPECT_TRUE(visibleOutside("renamed"));
	EXPECT_TRUE(visibleOutside("removed"));
	// Inside the daemon the save's writes stand as they were written.
	EXPECT_EQ("held,kept,renamed by the save", db.queryInSession(
		"SELECT group_concat(name) FROM (SELECT name FROM item WHERE name NOT LIKE 'daemon%' ORDER BY name)"));

	// A write refused inside the save leaves nothing held.
	EXPECT_THROW(heldWrite(session, [&] {
		insert("refused");
		throw Poco::DataException("refused");
	}), Poco::DataException);

	session.releaseHeldWrites();
	EXPECT_FALSE(session.isTransaction()) << "the completion commits at once";
	EXPECT_TRUE(visibleOutside("held"));
	EXPECT_TRUE(visibleOutside("renamed by the save"));
	EXPECT_FALSE(visibleOutside("removed"));
	EXPECT_FALSE(visibleOutside("refused"));
	EXPECT_THROW(session.releaseHeldWrites(), Poco::InvalidAccessException) << "nothing is held any more";
}

TEST_F(DbSessionTest, AHeldRowThatAnotherWriterChangesLaterIsCommittedAtItsLatestValuesAndLeavesTheSave)
{
	insert("shared");
	insert("other");
	insert("held only");
	session.holdWrites();
	heldWrite(session, [&] {
		ZT::Test::exec(session, "UPDATE item SET name='saved' WHERE name='shared'");
		ZT::Test::exec(session, "UPDATE item SET name='held by the save' WHERE name='held only'");
	});
	// The daemon's write answered as stored (a WriteProperty committed before its SimpleACK) is on disk, not held
	// back with the save that changed the row first.
	session.begin(nullptr, TAG);
	ZT::Test::exec(session, "UPDATE item SET name='changed by the daemon' WHERE name='saved'");
	ZT::Test::exec(session, "UPDATE item SET name='other changed' WHERE name='other'");
	session.commitAtOnce(TAG);
	EXPECT_TRUE(visibleOutside("other changed"));
	EXPECT_TRUE(visibleOutside("changed by the daemon"));
	EXPECT_FALSE(visibleOutside("shared"));
	EXPECT_FALSE(visibleOutside("held by the save")) << "the row that only the save changed stays held";
	EXPECT_TRUE(visibleOutside("held only"));

	// Commits during the hold set the save's writes aside each time, and take them back each time; the row that
	// left the save keeps the daemon's value.
	for (int round = 0; round < 3; ++round)
	{
		const std::string name = "daemon " + std::to_string(round);
		session.begin(nullptr, TAG);
		insert(name);
		session.commit(0, TAG, false);
		ASSERT_TRUE(eventually([&] { return visibleOutside(name); }));
		EXPECT_FALSE(visibleOutside("held by the save"));
		EXPECT_TRUE(visibleOutside("changed by the daemon"));
	}
	// A later write of the save to the row that left it is held again.
	heldWrite(session, [&] { ZT::Test::exec(session, "UPDATE item SET name='saved again' WHERE name='changed by the daemon'"); });
	session.begin(nullptr, TAG);
	insert("daemon after");
	session.commitAtOnce(TAG);
	EXPECT_TRUE(visibleOutside("changed by the daemon"));
	EXPECT_FALSE(visibleOutside("saved again"));
	session.releaseHeldWrites();
	EXPECT_TRUE(visibleOutside("saved again"));
	EXPECT_TRUE(visibleOutside("held by the save"));
	EXPECT_FALSE(visibleOutside("shared"));
}

TEST_F(DbSessionTest, HoldsCountAndTheLastReleaseCommitsEverything)
{
	session.holdWrites();
	session.holdWrites();
	heldWrite(session, [&] { insert("first save"); });
	session.releaseHeldWrites();
	session.begin(nullptr, TAG);
	insert("daemon");
	session.commit(0, TAG, false);
	ASSERT_TRUE(eventually([&] { return visibleOutside("daemon"); }));
	EXPECT_FALSE(visibleOutside("first save")) << "a save is still open";
	// A forced commit (the watchdog's, the shut-down's) takes the held writes along, as before the hold.
	session.commit(0, 0, true);
	EXPECT_TRUE(visibleOutside("first save"));
	heldWrite(session, [&] { insert("second save"); });
	EXPECT_FALSE(visibleOutside("second save")) << "the hold goes on after a forced commit";
	session.releaseHeldWrites();
	EXPECT_TRUE(visibleOutside("second save"));
	EXPECT_FALSE(session.holdsWrites());
}

TEST_F(DbSessionTest, AClientsWriteIsOnDiskWhenItsCommitReturnsWhateverOthersHoldOpen)
{
	using ZT::Utility::Data::TulDbAtomicWrite;
	const auto clientWrite = [this](const std::string& name)
	{
		TulDbAtomicWrite write(session, TulDbAtomicWrite::Origin::client);
		insert(name);
		write.commit();
	};

	// A grouped commit an hour away, as BACnet writes leave it: the client's write takes it along.
	session.begin(nullptr, TAG);
	insert("grouped");
	session.commit(3600 * 1000, TAG, false);
	runBounded([&] { clientWrite("beside the grouped commit"); }, std::chrono::seconds(20), "a client's write");
	EXPECT_TRUE(visibleOutside("beside the grouped commit"));
	EXPECT_TRUE(visibleOutside("grouped"));

	// Another writer inside its pair: the client's commit waits for it to close the pair, and half of that
	// writer's statements are never made durable without the rest.
	session.begin(nullptr, TAG);
	insert("first half");
	std::atomic<bool> returned{false};
	std::thread client([&] {
		clientWrite("while another writes");
		returned = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_FALSE(returned) << "answered before its write was on disk";
	EXPECT_FALSE(visibleOutside("first half"));
	insert("second half");
	session.commit(3600 * 1000, TAG, false);
	EXPECT_TRUE(eventually([&] { return returned.load(); }));
	client.join();
	for (const char* name : {"while another writes", "first half", "second half"})
		EXPECT_TRUE(visibleOutside(name)) << name;

	// With a delay of 0 there is no deferral: the pair's own commit is made before it returns.
	session.begin(nullptr, TAG);
	insert("at once");
	session.commitAtOnce(TAG);
	EXPECT_TRUE(visibleOutside("at once"));
}

namespace {

/// A client's write of one row on a thread of its own: "stored" once its commit returned and another connection
/// sees the row, "answered before stored" when it returned and the row is not there, "refused" when it threw.
std::thread clientWriteOf(TulDbSession& session, const std::string& sql, std::string& outcome,
	const std::function<bool()>& visible)
{
	return std::thread([&session, sql, &outcome, visible]
	{
		using ZT::Utility::Data::TulDbAtomicWrite;
		try
		{
			TulDbAtomicWrite write(session, TulDbAtomicWrite::Origin::client);
			session << sql, now;
			write.commit();
			outcome = visible() ? "stored" : "answered before stored";
		}
		catch (const Poco::Exception&)
		{
			outcome = "refused";
		}
	});
}

} // namespace

TEST_F(DbSessionTest, ClientWritesWaitingForACommitThatFailsAreAllRefusedAndNoneIsStored)
{
	// A writer inside its pair holds the clients' commit back until the database file is gone from its path.
	session.begin(nullptr, TAG);
	insert("inside the pair");
	const std::vector<std::string> names = {"one", "two", "three"};
	std::vector<std::string> outcomes(names.size());
	std::vector<std::thread> writers;
	for (std::size_t i = 0; i < names.size(); ++i)
	{
		const std::string name = names[i];
		writers.push_back(clientWriteOf(session, "INSERT INTO item (name) VALUES ('" + name + "')", outcomes[i],
			[this, name] { return visibleOutside(name); }));
	}
	ASSERT_TRUE(eventually([&] { return db.queryInSession("SELECT count(*) FROM item") == std::to_string(names.size() + 1); }));
	const std::string away = db.path() + ".away";
	ASSERT_EQ(std::rename(db.path().c_str(), away.c_str()), 0);
	EXPECT_THROW(session.commitAtOnce(TAG), Poco::IOException);
	runBounded([&] { for (std::thread& writer : writers) writer.join(); }, std::chrono::seconds(30), "the client writers");
	ASSERT_EQ(std::rename(away.c_str(), db.path().c_str()), 0);

	for (std::size_t i = 0; i < names.size(); ++i)
	{
		EXPECT_EQ(outcomes[i], "refused") << names[i];
		EXPECT_FALSE(visibleOutside(names[i])) << names[i];
	}
	// The file back, the pending transaction is committed: the pair's write is stored with it, and the refused
	// writes, taken out of it, stay refused.
	EXPECT_NO_THROW(session.commitWrites());
	EXPECT_TRUE(visibleOutside("inside the pair"));
	for (const std::string& name : names)
		EXPECT_FALSE(visibleOutside(name)) << name << " was stored after it was refused";
}

TEST_F(DbSessionTest, ARefusedClientWriteAloneLeavesNoTransactionOpenBehind)
{
	using ZT::Utility::Data::TulDbAtomicWrite;
	insert("taken");
	std::string outcome;
	std::thread refused = clientWriteOf(session, "INSERT INTO item (id, name) VALUES (1, 'duplicate key')", outcome,
		[this] { return visibleOutside("duplicate key"); });
	runBounded([&] { refused.join(); }, std::chrono::seconds(30), "the refused write");
	ASSERT_EQ(outcome, "refused");

	// The daemon's own write outside any transaction is committed as its savepoint is released.
	{
		TulDbAtomicWrite write(session);
		insert("daemon");
		write.commit();
	}
	EXPECT_TRUE(visibleOutside("daemon"));
}

TEST_F(DbSessionTest, AClientWriteWaitingInATransactionThatIsRolledBackIsRefusedWhateverALaterOneCommits)
{
	// The client's write is released inside the transaction of a writer still inside its pair; that transaction
	// then ends without a commit, and a later write is committed. The pair's own write went with the transaction
	// unless the pair was ended by the rollback and begun again.
	struct Ending
	{
		const char* name;
		std::function<void()> end;
		bool pairStored;
	};
	const Ending endings[] = {
		{"the pair is rolled back", [this] {
			session.rollback(TAG);
			session.begin(nullptr, TAG);
		}, true},
		{"SQLite ends the transaction itself, as on an I/O error of a statement", [this] {
			sqlite3_exec(Poco::Data::SQLite::Utility::dbHandle(session), "ROLLBACK", nullptr, nullptr, nullptr);
		}, false},
	};
	for (const Ending& ending: endings)
	{
		SCOPED_TRACE(ending.name);
		const std::string client = std::string("client before: ") + ending.name;
		const std::string later = std::string("later: ") + ending.name;
		session.begin(nullptr, TAG);
		insert("inside the pair");
		std::string outcome;
		std::thread writer = clientWriteOf(session, "INSERT INTO item (name) VALUES ('" + client + "')", outcome,
			[this, client] { return visibleOutside(client); });
		ASSERT_TRUE(eventually([&] { return db.queryInSession("SELECT count(*) FROM item WHERE name = '" + client + "'") == "1"; }));
		ending.end();
		insert(later);
		if (ending.pairStored)
			EXPECT_NO_THROW(session.commitAtOnce(TAG));
		else
			EXPECT_THROW(session.commitAtOnce(TAG), Poco::IOException);
		runBounded([&] { writer.join(); }, std::chrono::seconds(30), "the client writer");

		EXPECT_EQ(outcome, "refused");
		EXPECT_FALSE(visibleOutside(client));
		EXPECT_TRUE(visibleOutside(later));
	}
}

namespace {

/// Counts the COMMITs made on the session's connection; while told to, holds the next one inside its commit hook
/// (the session's lock and the connection held, as during a synchronisation to disk), and fails the commit of a given
/// number, which SQLite then rolls back.
struct CommitWatch
{
	std::mutex mutex;
	std::condition_variable changed;
	int commits = 0;
	bool holding = false;
	bool held = false;
	int failing = 0;

	static int hook(void* self)
	{
		CommitWatch& watch = *static_cast<CommitWatch*>(self);
		std::unique_lock<std::mutex> lock(watch.mutex);
		const int number = ++watch.commits;
		watch.held = watch.holding;
		watch.changed.notify_all();
		watch.changed.wait_for(lock, std::chrono::seconds(30), [&] { return !watch.holding; });
		watch.held = false;
		return number == watch.failing ? 1 : 0;
	}

	void release()
	{
		std::lock_guard<std::mutex> lock(mutex);
		holding = false;
		changed.notify_all();
	}

	bool waitUntilHeld()
	{
		std::unique_lock<std::mutex> lock(mutex);
		return changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; });
	}

	int count()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return commits;
	}
};

} // namespace

TEST_F(DbSessionTest, ClientWritesThatComeInDuringACommitAreCommittedTogetherByTheNext)
{
	using ZT::Utility::Data::TulDbAtomicWrite;
	// Three clients' writes come in while another one's commit is under way; one of them is refused by its statement
	// (a key taken), or the commit of their group fails.
	struct Case
	{
		const char* name;
		bool groupCommitFails;
		std::vector<std::string> expected; ///< The outcome of each of the three writes.
	};
	const Case cases[] = {
		{"the group's commit is made", false, {"stored", "refused", "stored"}},
		{"the group's commit fails", true, {"refused", "refused", "refused"}},
	};
	int round = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string prefix = "round " + std::to_string(++round) + " ";
		insert(prefix + "taken");
		const std::string taken = db.queryInSession("SELECT id FROM item WHERE name='" + prefix + "taken'");
		CommitWatch watch;
		watch.holding = true;
		// The first commit is the first writer's own, held; the group's is the second.
		watch.failing = c.groupCommitFails ? 2 : 0;
		sqlite3_commit_hook(Poco::Data::SQLite::Utility::dbHandle(session), &CommitWatch::hook, &watch);

		std::string firstOutcome;
		std::thread firstWriter = clientWriteOf(session, "INSERT INTO item (name) VALUES ('" + prefix + "first')",
			firstOutcome, [this, prefix] { return visibleOutside(prefix + "first"); });
		ASSERT_TRUE(watch.waitUntilHeld());

		const std::vector<std::string> statements = {
			"INSERT INTO item (name) VALUES ('" + prefix + "one')",
			"INSERT INTO item (id, name) VALUES (" + taken + ", '" + prefix + "two')",
			"INSERT INTO item (name) VALUES ('" + prefix + "three')",
		};
		const std::vector<std::string> names = {prefix + "one", prefix + "two", prefix + "three"};
		std::vector<std::string> outcomes(statements.size());
		std::vector<std::thread> writers;
		std::mutex announcedMutex;
		std::condition_variable announcedChanged;
		std::size_t announced = 0;
		for (std::size_t i = 0; i < statements.size(); ++i)
			writers.emplace_back([&, i]
			{
				// Counted in while the commit is under way, as a request is before it waits for the session, and in
				// until its statement has run.
				TulDbSession::IncomingWrite incoming(session);
				{
					std::lock_guard<std::mutex> lock(announcedMutex);
					++announced;
					announcedChanged.notify_all();
				}
				try
				{
					TulDbAtomicWrite write(session, TulDbAtomicWrite::Origin::client);
					try
					{
						session << statements[i], now;
					}
					catch (...)
					{
						incoming.arrived();
						throw;
					}
					incoming.arrived();
					write.commit();
					outcomes[i] = visibleOutside(names[i]) ? "stored" : "answered before stored";
				}
				catch (const Poco::Exception&)
				{
					outcomes[i] = "refused";
				}
			});
		{
			std::unique_lock<std::mutex> lock(announcedMutex);
			ASSERT_TRUE(announcedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return announced == writers.size(); }));
		}
		watch.release();
		runBounded([&] {
			firstWriter.join();
			for (std::thread& writer : writers)
				writer.join();
		}, std::chrono::seconds(30), "the client writers");
		sqlite3_commit_hook(Poco::Data::SQLite::Utility::dbHandle(session), nullptr, nullptr);

		EXPECT_EQ(firstOutcome, "stored");
		EXPECT_EQ(outcomes, c.expected);
		for (std::size_t i = 0; i < names.size(); ++i)
			EXPECT_EQ(visibleOutside(names[i]), c.expected[i] == "stored") << names[i];
		EXPECT_EQ(watch.count(), 2) << "one commit for the first writer, one for the three that came in during it";
		EXPECT_FALSE(session.isTransaction()) << "a transaction was left open behind the group";
	}
}
