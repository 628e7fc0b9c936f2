/*
 * Runs DbRevisor over small SQL scripts on throwaway SQLite databases and checks the result code,
 * the revision date left behind and what was really committed. The fixture writes each script to a
 * file, revises one session with it and keeps the console text and the applied block dates of that
 * latest run. Results are then read back in two ways: the stored date through the revisor's own
 * session, other contents through the database file. A result above zero counts the statements
 * executed, zero means nothing had to run, and a negative value names the way the run failed. The
 * last test applies the repository's real script instead of a made-up one.
 */
#include "TestSupport.h"

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ZT::Utility::Data::DbRevisor;
using ZT::Utility::Data::TulDbSession;

namespace {

// The database of every case starts at D1; scripts carry the header date D3 unless a case says otherwise.
const char* const D1 = "2020-01-01 00:00:00";
// Lies between D1 and D3, so a block with this date is newer than a fresh database and older than
// the default header. A stored D2 therefore shows that the date came from the block and not from
// the header.
const char* const D2 = "2020-02-01 00:00:00";
const char* const D3 = "2020-03-01 00:00:00";

// The answer is "1" or "0" even when the table is absent, where a SELECT on the table itself would
// fail. That lets a case check that something was not created or was rolled back.
std::string tableCount(const std::string& table)
{
	return "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + table + "'";
}

// Holds one database at a time; console and applied describe only the latest revise() call, so a
// test that revises twice must check the first run before it starts the second.
class RevisorTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		openFreshDatabase();
	}

	/// A new database file at revision D1.
	void openFreshDatabase()
	{
		// Drops the previous session before dbPath moves on, since the table-driven tests call
		// this again for each case within one test.
		session.reset();
		// Counts up to test1.db, test2.db and so on, so no table of an earlier case can show up in
		// a later one.
		dbPath = dir.file("test" + std::to_string(++databases) + ".db");
		session = ZT::Test::openSession(dbPath);
		ZT::Test::exec(*session,
			"CREATE TABLE db_revision (id_db_revision INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
			" ts_revision DATETIME NOT NULL);"
			"INSERT INTO db_revision VALUES (1, '" + std::string(D1) + "')");
	}

	/// Writes the script and revises the database with it; the console output lands in console, the dates of the
	/// blocks applied in applied.
	int revise(const std::string& script)
	{
		// The revisor works on the fixture's session and lives only for this call; the applied
		// dates must be copied out before it goes.
		DbRevisor revisor(session.get(), Poco::Path(dir.write("script.sql", script)));
		::testing::internal::CaptureStdout();
		// Nothing may return between the start of the capture and its end below: GoogleTest allows
		// one stdout capture at a time, and the next call starts another.
		const int result = revisor.revise();
		console = ::testing::internal::GetCapturedStdout();
		applied = revisor.appliedBlocks();
		return result;
	}

	const std::vector<std::string>& revisorApplied() const
	{
		return applied;
	}

	// Goes by the file path and not through the session, so the answer does not depend on what the
	// revisor's own connection has pending. Only committed work counts.
	std::string query(const std::string& sql) const
	{
		return ZT::Test::queryFromOutside(dbPath, sql);
	}

	/// The date stored in row 1, in the sortable form.
	std::string storedRevision()
	{
		Poco::Timestamp revision;
		// One is the result for a row that was found; a missing table, for example, gives 0 and is
		// reported as "none".
		if (DbRevisor::dbGetRevision(session.get(), revision) != 1)
			return "none";
		// The sortable format has the same shape as D1 to D3, so the tests compare dates as plain
		// text.
		return Poco::DateTimeFormatter::format(revision, Poco::DateTimeFormat::SORTABLE_FORMAT);
	}

	// Declared before the session and therefore destroyed after it: the database is closed before
	// its directory object goes.
	ZT::Test::TempDir dir;
	int databases = 0;
	std::string dbPath;
	std::unique_ptr<TulDbSession> session;
	std::string console;
	std::vector<std::string> applied;
};

// One script with everything expected of it. The result and the stored date are separate because a
// failing run can leave committed statements behind without moving the date.
struct ScriptCase
{
	const char* name;
	std::string script;
	int result;
	const char* revision;     ///< Stored in row 1 afterwards.
	std::string check;        ///< Query run from outside afterwards ...
	const char* expected;     ///< ... and its answer.
};

// The first line is the date of the script as a whole, which getRevision() reads; it belongs to no
// block. With D3 the script counts as newer than a fresh database.
std::string header()
{
	return std::string(D3) + "\n-- test script\n";
}

// The statements bring their own line ends, so a case can end a script in the middle of a line or
// statement.
std::string block(const char* date, const std::string& statements)
{
	return std::string(date) + "\n" + statements;
}

} // namespace

TEST_F(RevisorTest, ResultCodesAndWhatIsCommitted)
{
	// Results count statements, not blocks: the first case skips the D1 block and runs two
	// statements of the D3 block, which gives 2. For the failures, compare the revision with the
	// check: in -11 the block is rolled back and the table is gone, while in -7 and -10 the
	// foreign key switch has already committed the table although the date stays at D1. In the
	// first -4 case the finished D2 block keeps both its table and its date.
	const ScriptCase cases[] = {
		{"runs only blocks newer than the database",
			header() + block(D1, "CREATE TABLE old (x);\n") + block(D3, "CREATE TABLE a (x);\nINSERT INTO a VALUES (1);\n"),
			2, D3, "SELECT count(*) FROM a", "1"},
		{"statements before the first block never run",
			header() + "CREATE TABLE early (x);\n" + block(D2, "CREATE TABLE a (x);\n"),
			1, D2, tableCount("early"), "0"},
		{"a header not newer than the database still runs a block the database lacks",
			std::string(D1) + "\n" + block(D2, "CREATE TABLE a (x);\n"),
			1, D2, tableCount("a"), "1"},
		{"a newer header with no newer block runs nothing",
			header() + block(D1, "CREATE TABLE a (x);\n"),
			0, D1, tableCount("a"), "0"},
		{"-2 the file ends after a single dash",
			header() + block(D2, "CREATE TABLE a (x);\n-"),
			-2, D1, tableCount("a"), "0"},
		{"-3 the first date line is no date",
			"2x\n" + block(D2, "CREATE TABLE a (x);\n"),
			-3, D1, tableCount("a"), "0"},
		{"-3 the first date line is incomplete",
			"2020-03-01\n" + block(D2, "CREATE TABLE a (x);\n"),
			-3, D1, tableCount("a"), "0"},
		{"-3 the first date line has an impossible month",
			"2020-13-01 00:00:00\n" + block(D2, "CREATE TABLE a (x);\n"),
			-3, D1, tableCount("a"), "0"},
		{"-4 a later date line is no date, the finished block stays",
			header() + block(D2, "CREATE TABLE a (x);\n") + "2abc\nCREATE TABLE b (x);\n",
			-4, D2, tableCount("a"), "1"},
		{"-4 a date line while foreign keys are off commits",
			header() + block(D2, "PRAGMA foreign_keys=OFF;\nCREATE TABLE a (x);\n") + block(D3, "CREATE TABLE b (x);\n"),
			-4, D1, tableCount("a"), "1"},
		{"-5 the last statement has no semicolon",
			header() + block(D2, "CREATE TABLE a (x);\nCREATE TABLE b (x)\n"),
			-5, D1, tableCount("a"), "0"},
		{"-5 the file ends inside quotes",
			header() + block(D2, "CREATE TABLE a (x);\nINSERT INTO a VALUES ('open;\n"),
			-5, D1, tableCount("a"), "0"},
		{"-5 the date of a finished block cannot be stored",
			header() + block(D2, "DROP TABLE db_revision;\n") + block(D3, "CREATE TABLE a (x);\n"),
			-5, D1, tableCount("db_revision"), "1"},
		{"-6 foreign keys switched off twice",
			header() + block(D2, "PRAGMA foreign_keys=OFF;\nPRAGMA foreign_keys=OFF;\n"),
			-6, D1, tableCount("a"), "0"},
		{"-7 the switch to off fails; what came before it is committed",
			header() + block(D2, "CREATE TABLE a (x);\nPRAGMA foreign_keys OFF;\n"),
			-7, D1, tableCount("a"), "1"},
		{"-8 foreign keys switched on while on",
			header() + block(D2, "CREATE TABLE a (x);\nPRAGMA foreign_keys=ON;\n"),
			-8, D1, tableCount("a"), "0"},
		{"-9 foreign keys switched on right after off",
			header() + block(D2, "PRAGMA foreign_keys=OFF;\nPRAGMA foreign_keys=ON;\n"),
			-9, D1, tableCount("a"), "0"},
		{"-10 the switch to on fails; the statements before it are committed",
			header() + block(D2, "PRAGMA foreign_keys=OFF;\nCREATE TABLE a (x);\nPRAGMA foreign_keys ON;\n"),
			-10, D1, tableCount("a"), "1"},
		{"-11 a statement fails and the block is rolled back",
			header() + block(D2, "CREATE TABLE a (x);\nINSERT INTO missing VALUES (1);\n"),
			-11, D1, tableCount("a"), "0"},
		{"-12 a line starts with a digit other than 2",
			header() + block(D2, "CREATE TABLE a (x);\n1 CREATE TABLE b (x);\n"),
			-12, D1, tableCount("a"), "0"},
		{"-13 the newest date cannot be stored at the end",
			header() + block(D2, "CREATE TABLE a (x);\nDROP TABLE db_revision;\n"),
			-13, D1, tableCount("a"), "0"},
		{"-14 foreign keys switched to something else",
			header() + block(D2, "CREATE TABLE a (x);\nPRAGMA foreign_keys=maybe;\n"),
			-14, D1, tableCount("a"), "0"},
		{"a statement over several lines with a comment and a quoted semicolon",
			header() + block(D2, "CREATE TABLE a (x);\nINSERT INTO a\n-- a comment line; with a semicolon\n"
				"VALUES ('x;y'); -- trailing comment\n"),
			2, D2, "SELECT x FROM a", "x;y"},
		{"doubled quotes close and reopen a quoted text",
			header() + block(D2, "CREATE TABLE a (x);\nINSERT INTO a VALUES ('it''s;\"fine\"');\n"),
			2, D2, "SELECT x FROM a", "it's;\"fine\""},
		{"a comment after a date line starts a statement",
			header() + std::string(D2) + " -- CREATE TABLE a (x);\n",
			1, D2, tableCount("a"), "1"},
		{"CR LF line ends",
			std::string(D3) + "\r\n-- comment\r\n" + D2 + "\r\nCREATE TABLE a (x);\r\nINSERT INTO a VALUES (2);\r\n",
			2, D2, "SELECT x FROM a", "2"},
	};

	for (const ScriptCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each case needs the database back at D1, because the one before may have moved the date
		// or even dropped db_revision.
		openFreshDatabase();
		// The message is streamed only after the comparison has run, so console already holds the
		// output of this very run.
		EXPECT_EQ(c.result, revise(c.script)) << console;
		// Holds for the failing cases too: whatever the result code, the revisor must not leave a
		// transaction open on a session that others go on using.
		EXPECT_FALSE(session->isTransaction());
		// Every begin of the revisor is paired: the next caller's commit without a begin is refused.
		EXPECT_THROW(session->commit(0, 0, false), Poco::InvalidAccessException);
		EXPECT_EQ(c.revision, storedRevision());
		EXPECT_EQ(c.expected, query(c.check));
	}
}

// Builds the revisor directly because revise() of the fixture would write the script first;
// dir.file() is used here only for the path.
TEST_F(RevisorTest, MissingScriptIsMinusOne)
{
	DbRevisor revisor(session.get(), Poco::Path(dir.file("missing.sql")));
	EXPECT_EQ(-1, revisor.revise());
	EXPECT_EQ(D1, storedRevision());
}

// The second run must not repeat the INSERT: a count of 1 at the end shows that it ran once over
// both runs.
TEST_F(RevisorTest, UpToDateLineAndSecondRunIsNoOp)
{
	const std::string script = header() + block(D2, "CREATE TABLE a (x);\n") + block(D3, "INSERT INTO a VALUES (3);\n");
	EXPECT_EQ(2, revise(script));
	EXPECT_NE(std::string::npos, console.find(" REVISING DATABASE. Please wait...")) << console;
	EXPECT_NE(std::string::npos, console.find("Revise:\n\"2020-02-01 00:00:00\"")) << console;
	// The statement is printed without its closing semicolon.
	EXPECT_NE(std::string::npos, console.find("Execute SQL: CREATE TABLE a (x)\n\n")) << console;

	EXPECT_EQ(0, revise(script));
	EXPECT_NE(std::string::npos, console.find(" DATABASE IS UP TO DATE")) << console;
	EXPECT_EQ("1", query("SELECT count(*) FROM a"));
}

// Header, block and stored date all end up at D2. Without a row 1 there is nothing an update could
// change, so the date has to be inserted; otherwise the second run would find no date again.
TEST_F(RevisorTest, MissingRowOneIsCreatedSoTheSecondRunIsNoOp)
{
	ZT::Test::exec(*session, "DELETE FROM db_revision");
	const std::string script = std::string(D2) + "\n" + block(D2, "CREATE TABLE a (x);\n");

	EXPECT_EQ(1, revise(script)) << console;
	EXPECT_EQ(D2, storedRevision());
	EXPECT_EQ(0, revise(script)) << console;
	EXPECT_NE(std::string::npos, console.find(" DATABASE IS UP TO DATE")) << console;
}

TEST_F(RevisorTest, ForeignKeySwitchesRunOutsideTransactions)
{
	// Inside a transaction SQLite ignores the switch, and the orphan row below would be refused.
	ZT::Test::exec(*session, "PRAGMA foreign_keys=ON; CREATE TABLE p (id INTEGER PRIMARY KEY);"
		"CREATE TABLE c (pid INTEGER REFERENCES p (id))");
	const std::string script = header()
		+ block(D2, "PRAGMA foreign_keys=OFF;\nINSERT INTO c VALUES (42);\nINSERT INTO c VALUES (43);\n"
					"PRAGMA foreign_keys=ON;\n");

	// The two switches count like other statements: 1 off, 2 inserts and 1 on make 4.
	EXPECT_EQ(4, revise(script)) << console;
	EXPECT_EQ("2", query("SELECT count(*) FROM c"));
	EXPECT_EQ(D2, storedRevision());
	// Asked through the revisor's session on purpose: in SQLite this setting belongs to the
	// connection, so query() would report that of another one.
	Poco::Data::Statement pragma(*session);
	int enforced = 0;
	pragma << "PRAGMA foreign_keys", Poco::Data::Keywords::into(enforced), Poco::Data::Keywords::now;
	EXPECT_EQ(1, enforced);
}

TEST_F(RevisorTest, DatabaseWithoutRevisionTableRunsEveryBlock)
{
	ZT::Test::exec(*session, "DROP TABLE db_revision");
	Poco::Timestamp revision;
	EXPECT_EQ(0, DbRevisor::dbGetRevision(session.get(), revision));
	// A new Poco::Timestamp holds the current time, so zero shows that dbGetRevision() set it
	// although it found no table.
	EXPECT_EQ(0, revision.epochMicroseconds());

	// The D1 block creates the revision table itself, so the revisor has to cope with the table
	// appearing during the run. The row it inserts is dated 2000 and must be overwritten by the
	// date of the last block.
	const std::string script = header()
		+ block(D1, "CREATE TABLE db_revision (id_db_revision INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
					" ts_revision DATETIME NOT NULL);\nINSERT INTO db_revision VALUES (1, '2000-01-01 00:00:00');\n")
		+ block(D2, "CREATE TABLE a (x);\n");
	// Two statements from the D1 block and one from the D2 block.
	EXPECT_EQ(3, revise(script)) << console;
	EXPECT_EQ(D2, storedRevision());
}

TEST_F(RevisorTest, EveryBlockTheDatabaseLacksRunsOnceWhateverItsDate)
{
	// After D2 and before D3: a check against the stored date alone would take this block for one
	// already run.
	const char* const between = "2020-02-15 00:00:00";
	const std::string first = header() + block(D2, "CREATE TABLE a (x);\n") + block(D3, "CREATE TABLE b (x);\n");
	// A block added later with a date before the newest block, as a merge of two branches leaves it.
	const std::string second = header() + block(D2, "CREATE TABLE a (x);\n") + block(between, "CREATE TABLE c (x);\n")
		+ block(D3, "CREATE TABLE b (x);\n");

	struct Case
	{
		const char* name;
		std::string before; ///< Run on the database first, by hand: a database from before the block record.
	};
	// The second case imitates a database at D3 that has the tables but no record of single
	// blocks. The revisor has to take D2 and D3 as held because of the stored date.
	const Case cases[] = {
		{"a database revised with the record", ""},
		{"a database from before the record, at the newest date",
			"CREATE TABLE a (x); CREATE TABLE b (x); UPDATE db_revision SET ts_revision='" + std::string(D3) + "'"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		openFreshDatabase();
		if (c.before.empty())
			EXPECT_EQ(2, revise(first)) << console;
		else
		{
			ZT::Test::exec(*session, c.before);
			// Nothing runs, yet this run matters: the list of recorded blocks checked at the end
			// includes D2 and D3 for this case as well.
			EXPECT_EQ(0, revise(first)) << console;
			EXPECT_TRUE(revisorApplied().empty());
		}
		EXPECT_EQ(1, revise(second)) << console;
		EXPECT_EQ(std::vector<std::string>{between}, revisorApplied());
		EXPECT_NE(std::string::npos, console.find("\"2020-02-15 00:00:00\" (dated before the newest block the database"
			" holds)")) << console;
		EXPECT_EQ("1", query(tableCount("c")));
		// The late block does not pull the stored date back from D3 to its own.
		EXPECT_EQ(D3, storedRevision());
		EXPECT_EQ(0, revise(second)) << console;
		EXPECT_NE(std::string::npos, console.find(" DATABASE IS UP TO DATE")) << console;
		// Both cases must end with the same record of three dates, each once, whether a block was
		// run by the revisor or was already held.
		EXPECT_EQ(std::string(D2) + "," + between + "," + D3,
			query("SELECT group_concat(ts_block) FROM (SELECT ts_block FROM db_revision_block ORDER BY 1)"));
	}
}

TEST_F(RevisorTest, ABlockThatFailsInADatabaseFromBeforeTheRecordRunsNoBlockItHeldAgain)
{
	// The database holds block D2 by its date, as revisions before the block record left it; the script has it after a
	// newer block, and a block after both that fails.
	const char* const later = "2020-04-01 00:00:00";
	// Table a exists already, so running the D2 block again would fail and show up as -11 instead
	// of the expected results.
	ZT::Test::exec(*session, "CREATE TABLE a (x); UPDATE db_revision SET ts_revision='" + std::string(D2) + "'");
	const std::string held = block(D3, "CREATE TABLE b (x);\n") + block(D2, "CREATE TABLE a (x);\n");
	// The D3 block is finished and stays applied although the run as a whole fails in the last
	// block.
	EXPECT_EQ(-11, revise(header() + held + block(later, "INSERT INTO missing VALUES (1);\n"))) << console;
	EXPECT_EQ(std::vector<std::string>{D3}, revisorApplied());
	// Only the repaired last block may run. The stored date has passed D2 by now, so the D2 block
	// must still be known as held from the failed run and not be taken for one merged in late.
	EXPECT_EQ(1, revise(header() + held + block(later, "CREATE TABLE c (x);\n"))) << console;
	EXPECT_EQ(std::vector<std::string>{later}, revisorApplied());
	EXPECT_EQ(later, storedRevision());
}

TEST_F(RevisorTest, ScriptRevisionFromTheFirstLine)
{
	// Two different answers for no date: -1 when the file is missing and 0 when its first line is
	// not a date. The valid date on the second line of a.sql is not looked at.
	EXPECT_EQ(-1, DbRevisor::getRevision(Poco::Path(dir.file("missing.sql"))).epochMicroseconds());
	EXPECT_EQ(0, DbRevisor::getRevision(Poco::Path(dir.write("a.sql", "-- comment\n2020-01-01 00:00:00\n"))).epochMicroseconds());
	EXPECT_EQ(Poco::DateTime(2021, 4, 5, 6, 7, 8).timestamp(),
		DbRevisor::getRevision(Poco::Path(dir.write("b.sql", "2021-04-05 06:07:08\nCREATE TABLE a (x);\n"))));
	EXPECT_EQ(Poco::DateTime(2021, 4, 5, 6, 7, 8).timestamp(),
		DbRevisor::getRevision(Poco::Path(dir.write("c.sql", "2021-04-05 06:07:08 -- what follows is ignored\n"))));
}

// Ties the header of db/dbRevisions.sql to its newest block: the database stores the date of the
// newest block it ran, and this must equal the date on the first line. A block added with a newer
// date needs the header changed along with it.
TEST(RevisorRepositoryScript, RevisesAnEmptyDatabaseAndThenIsUpToDate)
{
	ZT::Test::TestDatabase db;
	EXPECT_EQ("1", db.queryFromOutside("SELECT count(*) FROM db_revision WHERE id_db_revision=1"));
	EXPECT_EQ(DbRevisor::getRevision(Poco::Path(ZT::Test::sourceDir() + "/db/dbRevisions.sql")),
		[&] {
			Poco::Timestamp revision;
			DbRevisor::dbGetRevision(&db.session(), revision);
			return revision;
		}());

	// A second revisor on the session that has already been brought up to date must find nothing
	// to do.
	DbRevisor again(&db.session(), Poco::Path(ZT::Test::sourceDir() + "/db/dbRevisions.sql"));
	::testing::internal::CaptureStdout();
	EXPECT_EQ(0, again.revise());
	EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find(" DATABASE IS UP TO DATE"));
}
