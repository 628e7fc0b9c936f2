// Tests of the database log: log definitions, the database channel (storing, rotation, level,
// parameters, console echo, failures) and the log system in front of it, on a real SQLite file
// revised from db/dbRevisions.sql.

#include "ZT_Utility/ConsoleEchoChannel.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogDef.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/SimpleDatabaseChannel.h"

#include "TestSupport.h"

#include <Poco/Channel.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>

#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace Poco::Data::Keywords;
using ZT::Utility::ConsoleEchoChannel;
using ZT::Utility::KemLogDef;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Message2;
using ZT::Utility::SimpleDatabaseChannel;

namespace {

// Both the channel's dev_id and the rows made by fill() carry this id, so prefilled rows count
// toward the channel's rotation. Rows with 8 or 99 stand for other controllers.
const int CONTROLLER = 7;

// One lg_log row joined in memory with its lg_log_param values; a value's index in params equals
// its param_nr.
struct Entry
{
	int key;
	int def;
	int controller;
	std::vector<std::string> params;
};

class CaptureChannel: public Poco::Channel
	// Keeps the lines echoed to the secondary logger.
{
public:
	using Ptr = Poco::AutoPtr<CaptureChannel>;

	void log(const Poco::Message& msg) override
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_lines.push_back(msg.getText());
	}
	// Hands out a copy made under the lock, so a test can compare it without holding the mutex
	// while another thread may be logging.
	std::vector<std::string> lines() const
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		return _lines;
	}

private:
	mutable Poco::FastMutex _mutex;
	std::vector<std::string> _lines;
};

class LogTest: public ::testing::Test
	// The revised database plus a second log system and test definitions:
	//   9001 prio 4 "{0} failed", 9002 prio 5, 9003 prio 4 with {0} twice and {1},
	//   9004 prio 0 (disabled), 9010 of the other log system, 9020 of a child of log system 1 that keeps
	//   at most 3 entries, 512 for the exception form.
{
protected:
	LogTest()
	{
		// SQLite leaves foreign keys unenforced by default, connection by connection.
		// RotationKeepsTheMaximum deletes from lg_log alone and then expects no parameter rows
		// without an entry, so the references have to be active on this session.
		db.exec("PRAGMA foreign_keys=ON");
		db.exec("INSERT INTO lg_log_system (id_lg_log_system,id_parent_log_system,min_priority,max_logs,name) "
			"VALUES (9,0,4,3,'Other'),(10,1,4,3,'Child of 1');"
			"INSERT INTO lg_log_def (id_lg_log_def,id_lg_log_system,priority,shortcut,text) VALUES "
			"(9001,1,4,'S','{0} failed'),(9002,1,5,'N','notice {0}'),(9003,1,4,'T','{0} and {1} then {0}'),"
			"(9004,1,0,'Z','disabled'),(9010,9,4,'O','other {0}'),(9020,10,4,'C','child {0}'),(512,1,2,'X','exception {0} {1}')");
	}

	/// A channel that stores every entry, however many of a kind come within a minute (the bound has its own test).
	SimpleDatabaseChannel::Ptr makeChannel(const std::string& rotation, const std::string& level = "8")
	{
		// The default level 8 is Poco's PRIO_TRACE, the least urgent priority, so the level holds
		// nothing back unless a test passes a smaller number. Rotation "0" means no limit.
		SimpleDatabaseChannel::Ptr channel = new SimpleDatabaseChannel;
		channel->setProperty("entries_per_kind_per_minute", "0");
		channel->setProperty("rotation", rotation);
		channel->setProperty("log_system", "1");
		channel->setProperty("dev_id", std::to_string(CONTROLLER));
		channel->setProperty("level", level);
		return channel;
	}

	// Reads through the shared session, so rows that still wait for the grouped commit are
	// included. The order is by key, which the tests take as the order of insertion.
	std::vector<Entry> entries()
	{
		std::vector<int> keys, defs, controllers;
		Poco::Data::Statement(db.session()) << "SELECT id_lg_log,id_lg_log_def,id_dv_controller FROM lg_log ORDER BY id_lg_log",
			into(keys), into(defs), into(controllers), now;
		std::vector<Entry> result;
		for (std::size_t i = 0; i < keys.size(); ++i)
			result.push_back(Entry{keys[i], defs[i], controllers[i], {}});
		// The parameters come from a second query and are matched by entry key, because an entry
		// without parameters has no row there.
		std::vector<int> owners, numbers;
		std::vector<std::string> values;
		Poco::Data::Statement(db.session()) << "SELECT id_lg_log,param_nr,value FROM lg_log_param ORDER BY id_lg_log,param_nr",
			into(owners), into(numbers), into(values), now;
		for (std::size_t i = 0; i < owners.size(); ++i)
		{
			// Stays false when no entry has the parameter's key, which turns a parameter row left
			// behind by a deleted entry into a test failure.
			bool attached = false;
			for (Entry& e : result)
			{
				if (e.key == owners[i])
				{
					// Rows arrive sorted by param_nr, so the next number must equal the count
					// collected so far. Numbers 0 and 2 would fail at the second row, where 2 is
					// compared with 1.
					EXPECT_EQ(numbers[i], static_cast<int>(e.params.size())) << "parameters are numbered densely";
					e.params.push_back(values[i]);
					attached = true;
				}
			}
			EXPECT_TRUE(attached) << "parameter row without its entry: " << owners[i];
		}
		return result;
	}

	std::vector<int> defsStored()
	{
		std::vector<int> defs;
		for (const Entry& e : entries())
			defs.push_back(e.def);
		return defs;
	}

	// Inserts bare rows past the channel, without parameters and without rotation, to set up a log
	// that is already filled.
	void fill(int count, int def = 9001)
	{
		// The recursive query yields its first row before it tests the bound, so a count of 0
		// would still insert one entry without this check.
		if (count > 0)
			db.exec("INSERT INTO lg_log (id_dv_controller,id_lg_log_def) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
				"SELECT i+1 FROM n WHERE i<" + std::to_string(count) + ") SELECT " + std::to_string(CONTROLLER) + ","
				+ std::to_string(def) + " FROM n");
	}

	// GoogleTest builds a new fixture object for each test, so this member is constructed anew and
	// the definitions are inserted again each time.
	ZT::Test::TestDatabase db;
};

} // namespace

TEST_F(LogTest, DefinitionLookup)
{
	// The result tells three cases apart: 1 for a usable definition, 0 for none, -1 for a failed
	// query. Without a definition the data keeps its neutral values, id -1 and priority 0.
	KemLogDef::Data none;
	EXPECT_EQ(KemLogDef::get(4711, none), 0);
	EXPECT_EQ(none.id, -1);
	EXPECT_EQ(none.logSystemId, -1);
	EXPECT_EQ(none.priority, 0u);
	EXPECT_EQ(none.shortcut, "");
	EXPECT_EQ(none.text, "");

	KemLogDef::Data notice;
	EXPECT_EQ(KemLogDef::get(9002, notice), 1);
	EXPECT_EQ(notice.id, 9002);
	EXPECT_EQ(notice.logSystemId, 1);
	EXPECT_EQ(notice.priority, 5u);
	EXPECT_EQ(notice.shortcut, "N");
	EXPECT_EQ(notice.text, "notice {0}");

	KemLogDef::Data disabled;
	EXPECT_EQ(KemLogDef::get(9004, disabled), 0) << "priority 0 counts as no definition";
	EXPECT_EQ(disabled.id, -1);

	KemLogDef::Data seeded;
	EXPECT_EQ(KemLogDef::get(13, seeded), 1) << "the revision script seeds the definitions the code uses";
	EXPECT_EQ(seeded.text.find("{2}") != std::string::npos, true) << seeded.text;

	// This comes last because the lookups above need the table under its own name.
	db.exec("ALTER TABLE lg_log_def RENAME TO lg_log_def_gone");
	KemLogDef::Data failed;
	EXPECT_EQ(KemLogDef::get(9002, failed), -1) << "an unavailable table reads as a failed lookup, without throwing";
}

TEST_F(LogTest, StoresEntriesWithTheirParameters)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	channel->log(Message2(9001, "pump", 42));
	// The second value has 44 + 7 = 51 characters, one over the limit. Its last 47 are 40 times b
	// and the 7 digits, which together with the three dots make 50 again.
	channel->log(Message2(13, std::string(50, 'a'), std::string(44, 'b') + "0123456"));
	channel->log(Message2(9003, "a", "", "c"));
	// The capture spans just the call without parameters, so output from the three calls before it
	// cannot be mixed into the comparison.
	testing::internal::CaptureStderr();
	channel->log(Message2(105));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not found i=0\n")
		<< "Poco's read of parameter 0 fails on a message without parameters, and says so";

	const std::vector<Entry> stored = entries();
	// Must be an ASSERT: the lines below index up to stored[3] and would read past the end if an
	// entry were absent.
	ASSERT_EQ(stored.size(), 4u);
	EXPECT_EQ(stored[0].def, 9001);
	EXPECT_EQ(stored[0].controller, CONTROLLER);
	EXPECT_EQ(stored[0].params, (std::vector<std::string>{"pump", "42"}));
	EXPECT_EQ(stored[1].params, (std::vector<std::string>{std::string(50, 'a'), "..." + std::string(40, 'b') + "0123456"}))
		<< "50 characters stay, 51 keep the last 47 behind \"...\"";
	EXPECT_EQ(stored[2].params, (std::vector<std::string>{"a", "", "c"})) << "an empty parameter does not end the list";
	EXPECT_TRUE(stored[3].params.empty());
	// The entries wait in the shared transaction for the grouped commit, so the time stamp is read on the session.
	std::vector<std::string> stamps;
	Poco::Data::Statement(db.session()) << "SELECT ts FROM lg_log WHERE ts IS NOT NULL AND ts <> ''", into(stamps), now;
	EXPECT_EQ(stamps.size(), 4u) << "every entry gets its time stamp";
}

TEST_F(LogTest, IgnoresWhatItCannotOrMustNotStore)
{
	// Has a log system but no dev_id, and must drop the message before the echo as well as before
	// the row.
	SimpleDatabaseChannel::Ptr unconfigured = new SimpleDatabaseChannel;
	unconfigured->setProperty("log_system", "1");
	CaptureChannel::Ptr echo = new CaptureChannel;
	unconfigured->setSecondaryChannel(echo);
	unconfigured->log(Message2(9001, "x"));
	EXPECT_TRUE(echo->lines().empty()) << "without a device id nothing is echoed";

	// Level 4 is Poco's PRIO_WARNING, and larger numbers are less urgent. Definition 9002 with
	// priority 5 is therefore held back, while 9001 with priority 4 passes.
	SimpleDatabaseChannel::Ptr channel = makeChannel("0", "4");
	channel->setSecondaryChannel(echo);
	// Text that is no number names no definition. Even at fatal priority the message leaves
	// neither a row nor an echo line.
	Poco::Message notANumber("src", "abc", Poco::Message::PRIO_FATAL);
	channel->log(notANumber);
	channel->log(Message2(9002, "quiet"));
	channel->log(Message2(9004));
	channel->log(Message2(4711, "a", "b"));
	channel->log(Message2(9001, "loud"));

	EXPECT_EQ(defsStored(), std::vector<int>{9001}) << "below the level, disabled and unknown definitions are not stored";
	// Three of the five messages show up here. The disabled 9004 appears with its text, 4711 has
	// no text and shows its parameters instead, and "abc" and the quiet 9002 are absent.
	EXPECT_EQ(echo->lines(), (std::vector<std::string>{"UNKOWN PRIO -1: disabled", "UNKOWN PRIO -1:  a b",
		"WARNING S(9001): loud failed"})) << "what is not stored for want of a definition is still echoed";
}

TEST_F(LogTest, EchoFillsPlaceholders)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	CaptureChannel::Ptr echo = new CaptureChannel;
	channel->setSecondaryChannel(echo);

	channel->log(Message2(9003, "x"));
	channel->log(Message2(9001, "", "ignored"));
	// A source file and line set on the message are appended to the echo as a second line.
	Message2 located(512, "e", "f");
	located.setSourceFile("Worker.cpp");
	located.setSourceLine(88);
	channel->log(located);
	// Without a definition text the echo ends at the first empty parameter, so c is not shown. The
	// stored row differs here: it keeps parameters behind an empty one.
	channel->log(Message2(4711, "a", "", "c"));
	channel->log(Message2(0));
	// A parameter is shown as it came (a request path, say), never taken for a placeholder itself.
	channel->log(Message2(9003, "{1}", "y"));

	EXPECT_EQ(echo->lines(), (std::vector<std::string>{
		"WARNING T(9003): x and ?? then {0}",
		"WARNING S(9001): ?? failed",
		"CRITICAL ERROR X(512): exception e f\nFILE: Worker.cpp LINE: 88",
		"UNKOWN PRIO -1:  a",
		"CRITICAL ERROR : An exception of unknown type ended a thread; Tovak terminates in 10 s",
		"WARNING T(9003): {1} and y then {0}"}));
}

TEST_F(LogTest, ControlCharactersOfAValueAreWrittenOutInTheRowAndOnTheConsole)
{
	// A request path carrying CR, LF and ESC must neither forge a line nor drive a terminal.
	struct Case
	{
		const char* value;
		const char* shown;
	};
	// CR, LF and tab become their short escapes, other control bytes become \x with two hex
	// digits, and printable UTF-8 passes unchanged. When adding a case, do not put a hex digit
	// directly after a \x escape in the literal, as C++ would take it into the same escape. Keep
	// the number of cases within the echo limit per second too, since they share definition 9001.
	const std::vector<Case> cases = {
		{"/a\r\nWARNING S(9001): forged", "/a\\r\\nWARNING S(9001): forged"},
		{"/\x1b[2J\x07\x7f", "/\\x1b[2J\\x07\\x7f"},
		{"tab\there", "tab\\there"},
		{"C1 \xc2\x9b as UTF-8, \x9b alone", "C1 \\xc2\\x9b as UTF-8, \\x9b alone"},
		{"K\xc3\xa4se \xe2\x82\xac", "K\xc3\xa4se \xe2\x82\xac"},
	};
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	CaptureChannel::Ptr echo = new CaptureChannel;
	channel->setSecondaryChannel(echo);
	for (const Case& c : cases)
		channel->log(Message2(9001, std::string(c.value)));
	const std::vector<Entry> stored = entries();
	ASSERT_EQ(stored.size(), cases.size());
	ASSERT_EQ(echo->lines().size(), cases.size());
	for (std::size_t i = 0; i < cases.size(); ++i)
	{
		EXPECT_EQ(stored[i].params, std::vector<std::string>{cases[i].shown});
		EXPECT_EQ(echo->lines()[i], "WARNING S(9001): " + std::string(cases[i].shown) + " failed");
	}
}

TEST_F(LogTest, TheEchoOfOneDefinitionIsLimitedPerSecondAndCountsWhatItLeftOut)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	CaptureChannel::Ptr echo = new CaptureChannel;
	channel->setSecondaryChannel(echo);
	// Of the 50 lines of 9001 the echo shows 20 and leaves out 30. The entry of 9003 comes last to
	// show that another definition has its own allowance, which gives 20 + 1 lines.
	std::vector<Poco::Message> flood;
	for (int i = 0; i < 50; ++i)
		flood.push_back(Message2(9001, "request " + std::to_string(i)));
	flood.push_back(Message2(9003, "another kind"));
	channel->logBatch(flood);
	EXPECT_EQ(entries().size(), 51u) << "every entry is stored";
	std::vector<std::string> lines = echo->lines();
	ASSERT_EQ(lines.size(), SimpleDatabaseChannel::ECHO_LINES_PER_SECOND + 1);
	EXPECT_EQ(lines.back(), "WARNING T(9003): another kind and ?? then {0}");

	// Sleeps past the one second window. The notice about the omitted lines is then written ahead
	// of the next line of that definition, hence the look at the last but one line below.
	Poco::Thread::sleep(1100);
	channel->log(Message2(9001, "later"));
	lines = echo->lines();
	ASSERT_GE(lines.size(), 2u);
	EXPECT_EQ(lines[lines.size() - 2], "NOTICE LOG_LINES_LEFT_OUT: 30 console lines of definition 9001 left out within a "
		"second; the log keeps every entry");
	EXPECT_EQ(lines.back(), "WARNING S(9001): later failed");

	// Lines left out within the last second are counted when the log closes.
	flood.pop_back();
	// The line "later" already used one of the 20 places in the running second, so 19 of these 50
	// are shown and 31 are left out.
	channel->logBatch(flood);
	channel->close();
	lines = echo->lines();
	ASSERT_GE(lines.size(), 1u);
	EXPECT_EQ(lines.back(), "NOTICE LOG_LINES_LEFT_OUT: 31 console lines of definition 9001 left out within a "
		"second; the log keeps every entry");
}

TEST_F(LogTest, TheConsoleGetsTheLinesTheSecondaryLoggerWouldShow)
{
	// The console of an interactive daemon takes a batch's lines in one go; what it shows must be
	// what the secondary logger shows line by line, its level included.
	int pipeEnds[2];
	// With O_NONBLOCK, reading an empty pipe returns -1 at once, so the test fails instead of
	// hanging when nothing was written.
	ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
	std::vector<Poco::Message> batch;
	batch.push_back(Message2(9003, "x"));
	batch.push_back(Message2(9001, "", "ignored"));
	batch.push_back(Message2(4711, "a", "", "c"));
	// The definition has priority 4, but the message itself is set to debug. Both channels must
	// drop it from the echo, which leaves three lines of the batch plus "alone".
	Message2 quiet(9001, "quiet");
	quiet.setPriority(Poco::Message::PRIO_DEBUG);
	batch.push_back(quiet);

	// The same messages go through two channels that differ in their secondary channel alone. The
	// captured lines serve as the expected console output.
	SimpleDatabaseChannel::Ptr captured = makeChannel("0");
	CaptureChannel::Ptr capture = new CaptureChannel;
	captured->setSecondaryChannel(capture);
	captured->logBatch(batch);
	captured->log(Message2(9001, "alone"));

	SimpleDatabaseChannel::Ptr console = makeChannel("0");
	console->setSecondaryChannel(new ConsoleEchoChannel(pipeEnds[1]));
	console->logBatch(batch);
	console->log(Message2(9001, "alone"));
	// An empty batch must add nothing to the console; a stray line would break the comparison at
	// the end.
	console->logBatch(std::vector<Poco::Message>());

	std::string shown(4096, '\0');
	const ssize_t got = ::read(pipeEnds[0], &shown[0], shown.size());
	// A failed read gives -1 and is treated as empty output, which the comparison with the
	// captured lines then reports.
	shown.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
	::close(pipeEnds[0]);
	::close(pipeEnds[1]);
	EXPECT_EQ(capture->lines().size(), 4u) << "the debug line is below the secondary logger's level";
	// Each console line starts with its entry's time stamp, as the daemon's other console lines do
	// (local time, six digits of the second, the zone's offset), then the line the logger shows.
	const std::regex stamp("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}([+-]\\d\\d:\\d\\d|Z) ");
	// The prefix is measured on a stamp made now, plus one for the space behind it, so the cut
	// below relies on stamps having one fixed length.
	const std::size_t stampLength = ZT::Utility::LogHelper::timeStamp(false).size() + 1;
	std::vector<std::string> shownLines;
	std::istringstream in(shown);
	for (std::string line; std::getline(in, line);)
	{
		EXPECT_TRUE(std::regex_search(line, stamp, std::regex_constants::match_continuous)) << line;
		// The min keeps substr from throwing on a line shorter than the stamp; such a line becomes
		// an empty string and fails the comparison.
		shownLines.push_back(line.substr(std::min(stampLength, line.size())));
	}
	EXPECT_EQ(shownLines, capture->lines());
}

TEST_F(LogTest, RotationKeepsTheMaximum)
{
	struct Case
	{
		const char* rotation;
		int before;
		int after;
	};
	// Each case gives the setting, the rows before and the rows after one new entry. At the limit
	// the count stays, as with "3" from 3 to 3; below it the count grows, as with "1K" from 1023
	// to 1024. K stands for 1024, blanks around a number are accepted, and "never", the empty
	// setting and "0" mean no limit.
	const Case cases[] = {
		{"3", 3, 3}, {"3", 1, 2}, {" 3 ", 5, 5}, {"1 K", 1024, 1024}, {"1K", 1023, 1024}, {"never", 4, 5}, {"", 4, 5},
		{"0", 4, 5}, {"2 K 5", 1500, 1501},
	};
	for (const Case& c : cases)
	{
		db.exec("DELETE FROM lg_log");
		fill(c.before);
		const std::vector<Entry> old = entries();
		SimpleDatabaseChannel::Ptr channel = makeChannel(c.rotation);
		EXPECT_EQ(channel->getProperty("rotation"), c.rotation);
		channel->log(Message2(9001, "new"));

		// This local name hides Poco's keyword now for the rest of the loop body, so a statement
		// that needs the keyword has to stand before it.
		const std::vector<Entry> now = entries();
		ASSERT_EQ(static_cast<int>(now.size()), c.after) << "rotation \"" << c.rotation << "\"";
		EXPECT_EQ(now.back().params, std::vector<std::string>{"new"});
		// An unchanged count means one old entry made room for the new one. Such a case needs at
		// least two rows beforehand, because old[1] is read.
		if (c.after == c.before)
		{
			EXPECT_EQ(now.front().key, old[1].key) << "the entry with the smallest key went";
		}
	}
}

TEST_F(LogTest, RotationCountsOnlyItsLogSystemAndController)
{
	// The keys run 9010, 9010, 9001 of controller 8, then 9001 twice for the channel's controller.
	// With a limit of 2 the entry "own" may remove just the fourth row, so old[4] moves up to
	// index 3.
	fill(2, 9010);
	db.exec("INSERT INTO lg_log (id_dv_controller,id_lg_log_def) VALUES (8,9001)");
	fill(2, 9001);
	const std::vector<Entry> old = entries();
	SimpleDatabaseChannel::Ptr channel = makeChannel("2");

	channel->log(Message2(9010, "foreign"));
	channel->log(Message2(9001, "own"));

	const std::vector<int> expected{9010, 9010, 9001, 9001, 9010, 9001};
	EXPECT_EQ(defsStored(), expected) << "entries of another log system are stored but never rotated";
	const std::vector<Entry> now = entries();
	EXPECT_EQ(now[2].controller, 8) << "another controller's entry stays";
	EXPECT_EQ(now[3].key, old[4].key);
}

TEST_F(LogTest, AChildLogSystemRotatesUnderItsOwnLimitAndNeverPushesOutItsParents)
{
	// The parent keeps 2 entries, the child 3: a flood of the child's entries leaves the parent's.
	fill(2, 9001);
	const std::vector<Entry> own = entries();
	SimpleDatabaseChannel::Ptr channel = makeChannel("2");
	std::vector<Poco::Message> flood;
	// Seven entries go in as one batch and two more singly, so both ways of logging have to apply
	// the child's limit of 3. Requests 6, 7 and 8 remain.
	for (int i = 0; i < 7; ++i)
		flood.push_back(Message2(9020, "request " + std::to_string(i)));
	channel->logBatch(flood);
	for (int i = 7; i < 9; ++i)
		channel->log(Message2(9020, "request " + std::to_string(i)));

	const std::vector<Entry> now = entries();
	ASSERT_EQ(now.size(), 5u);
	EXPECT_EQ(now[0].key, own[0].key);
	EXPECT_EQ(now[1].key, own[1].key);
	EXPECT_EQ(now[2].params, std::vector<std::string>{"request 6"}) << "the child keeps its newest 3";
	EXPECT_EQ(now[4].params, std::vector<std::string>{"request 8"});

	// The parent is at its limit of 2, so its oldest row goes and the new one lands behind the
	// child's three.
	channel->log(Message2(9001, "own"));
	EXPECT_EQ(defsStored(), (std::vector<int>{9001, 9020, 9020, 9020, 9001})) << "the parent rotates its own alone";
}

TEST_F(LogTest, LoweredLimitDeletesOnePerEntry)
{
	// With 6 rows and a limit of 2, each new entry removes one old row. The surplus is neither
	// cleared at once nor allowed to grow, so 6 rows remain after both calls.
	fill(6);
	SimpleDatabaseChannel::Ptr channel = makeChannel("2");
	channel->log(Message2(9001, "a"));
	channel->log(Message2(9001, "b"));
	EXPECT_EQ(entries().size(), 6u);
}

TEST_F(LogTest, RotatedEntriesTakeTheirParameters)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("1");
	// Writes two parameter rows. The next entry pushes this one out at a limit of 1, and just the
	// single parameter of the new entry may be left.
	channel->log(Message2(9003, "a", "b"));
	channel->log(Message2(9001, "c"));
	int params = -1;
	Poco::Data::Statement(db.session()) << "SELECT COUNT(*) FROM lg_log_param", into(params), now;
	EXPECT_EQ(params, 1);
}

TEST_F(LogTest, PropertiesAreChecked)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("3");
	// The unit is a capital K and nothing else may follow it as a unit. Each refused value must
	// leave the earlier "3" in place, both as the property and as the limit in force.
	for (const char* bad: {"1k", "5 Mb", "x", "2 KB"})
	{
		EXPECT_THROW(channel->setProperty("rotation", bad), Poco::InvalidArgumentException) << bad;
		EXPECT_EQ(channel->getProperty("rotation"), "3");
	}
	fill(3);
	channel->log(Message2(9001, "x"));
	EXPECT_EQ(entries().size(), 3u) << "a refused rotation keeps the old maximum";

	for (const char* name: {"log_system", "dev_id", "level"})
		EXPECT_THROW(channel->setProperty(name, "abc"), Poco::InvalidArgumentException) << name;
	EXPECT_THROW(channel->setProperty("path", "x"), Poco::PropertyNotSupportedException);
	EXPECT_THROW(channel->getProperty("level"), Poco::PropertyNotSupportedException);
}

TEST_F(LogTest, FailedEntryLeavesTheChannelWorking)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	// RAISE(ABORT) undoes the failing insert but leaves the surrounding transaction open, so the
	// channel has to finish its own part of it after the error.
	db.exec("CREATE TRIGGER refuse BEFORE INSERT ON lg_log WHEN NEW.id_lg_log_def=9002 BEGIN SELECT RAISE(ABORT,'refused'); END");

	testing::internal::CaptureStderr();
	EXPECT_NO_THROW(channel->log(Message2(9002, "lost")));
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("refused"), std::string::npos) << report;

	channel->log(Message2(9001, "kept"));
	EXPECT_EQ(defsStored(), std::vector<int>{9001});

	// The channel's part of the shared transaction was closed both times: the commit timer makes
	// the entry visible to another connection.
	for (int i = 0; i < 100 && db.queryFromOutside("SELECT COUNT(*) FROM lg_log") != "1"; ++i)
		Poco::Thread::sleep(50);
	EXPECT_EQ(db.queryFromOutside("SELECT COUNT(*) FROM lg_log"), "1");
}

TEST_F(LogTest, ParametersAttachToTheirOwnEntryWhileOthersInsert)
{
	SimpleDatabaseChannel::Ptr channel = makeChannel("0");
	std::atomic<bool> done{false};
	// This thread inserts through the same session, so the last inserted row of the connection may
	// be its own. A channel that fetched its key without guarding against this would attach
	// parameters to a row of controller 99.
	std::thread other([&] {
		while (!done)
			Poco::Data::Statement(db.session()) << "INSERT INTO lg_log (id_dv_controller,id_lg_log_def) VALUES (99,9001)", now;
	});
	for (int i = 0; i < 200; ++i)
		channel->log(Message2(9001, i));
	// The flag has to be set before the join, as the thread loops until it sees it. The rows are
	// read after the join, when nothing inserts any more.
	done = true;
	other.join();

	// Serves as counter and as expected value: the channel logged 0 to 199 in order, so its n-th
	// row must hold n, counted from 0.
	int stored = 0;
	for (const Entry& e : entries())
	{
		if (e.controller == CONTROLLER)
		{
			ASSERT_EQ(e.params.size(), 1u) << "entry " << e.key;
			EXPECT_EQ(e.params[0], std::to_string(stored)) << "entry " << e.key;
			++stored;
		}
		else
		{
			EXPECT_TRUE(e.params.empty()) << "a parameter went to another thread's row " << e.key;
		}
	}
	EXPECT_EQ(stored, 200);
}

class LogSystemTest: public LogTest
{
protected:
	// Runs before the base class destroys the database. It clears the static pointer, which does
	// not own its log system and would otherwise reach into the next test.
	~LogSystemTest() override
	{
		KemLogSystem::pLogger = nullptr;
	}
};

TEST_F(LogSystemTest, MessagesBecomeRowsThroughTheAsynchronousChannel)
{
	// The limit has to be in the row before the log system is constructed, since that is where the
	// rotation comes from.
	db.exec("UPDATE lg_log_system SET max_logs=3 WHERE id_lg_log_system=1");
	auto system = std::make_unique<KemLogSystem>("BACnet Server", CONTROLLER);
	KemLogSystem::pLogger = system.get();
	CaptureChannel::Ptr echo = new CaptureChannel;
	system->setSecondaryChannel(echo);

	for (int i = 0; i < 5; ++i)
		KemLogSystem::pLogger->log(Message2(9001, i));
	KemLogSystem::pLogger->log(Message2(13, KemLogSystem::EXCEPTION_UNKNOWN, "Main.cpp", 12));
	// Six messages were logged and three may stay: the values 3 and 4 and the exception. Rotation
	// does not touch the echo, which has all six lines.
	system.reset(); // waits until the queue is written

	const std::vector<Entry> stored = entries();
	ASSERT_EQ(stored.size(), 3u) << "max_logs of the row is the rotation";
	EXPECT_EQ(stored[0].params, std::vector<std::string>{"3"});
	EXPECT_EQ(stored[1].params, std::vector<std::string>{"4"});
	EXPECT_EQ(stored[2].params, (std::vector<std::string>{"Unknown Exception", "Main.cpp", "12"}));
	ASSERT_EQ(echo->lines().size(), 6u);
	EXPECT_EQ(echo->lines()[5], "ERROR EXCEPTION_CAUGHT(13): Exception caught: Unknown Exception (source Main.cpp, line 12)");
}

TEST_F(LogSystemTest, MinimumPriorityIsTheLevel)
{
	struct Case
	{
		int minPriority;
		std::vector<int> stored;
	};
	// The priorities are 4 for 9001, 5 for 9002 and 2 for 512. A level stores definitions whose
	// number is not above it, so 4 leaves out 9002, 5 takes all three and 0 takes none.
	const Case cases[] = {
		{4, {9001, 512}},
		{5, {9001, 9002, 512}},
		{0, {}},
	};
	for (const Case& c : cases)
	{
		db.exec("DELETE FROM lg_log; UPDATE lg_log_system SET min_priority=" + std::to_string(c.minPriority)
			+ " WHERE id_lg_log_system=1");
		auto system = std::make_unique<KemLogSystem>("BACnet Server", CONTROLLER);
		system->log(Message2(9001, "w"));
		system->log(Message2(9002, "n"));
		system->log(Message2(512, "c", "d"));
		// Destroying the system writes out its queue; without this the rows could be read too
		// early or land in the next round.
		system.reset();
		EXPECT_EQ(defsStored(), c.stored) << "min_priority " << c.minPriority;
	}
}

TEST_F(LogSystemTest, UnknownNameIsRefused)
{
	try
	{
		KemLogSystem missing("No Such System", CONTROLLER);
		FAIL() << "a log system without row must be refused";
	}
	catch (const Poco::InvalidArgumentException& e)
	{
		EXPECT_NE(e.displayText().find("Log System name"), std::string::npos) << e.displayText();
		EXPECT_NE(e.displayText().find("No Such System"), std::string::npos) << e.displayText();
	}
	// The constructor with a parent name creates an absent log system, but an unknown parent must
	// stop it before a row is made.
	EXPECT_THROW(KemLogSystem("Child", "No Such Parent", Poco::Message::PRIO_WARNING, 10, CONTROLLER),
		Poco::InvalidArgumentException);
	EXPECT_EQ(db.queryFromOutside("SELECT COUNT(*) FROM lg_log_system WHERE name='Child'"), "0");
}

TEST_F(LogSystemTest, CreatesAMissingLogSystemBelowItsParent)
{
	// Quotes and a semicolon in the name show that it is passed to the database as a value and not
	// pasted into the statement.
	const std::string name = "Tenant's \"log\"; DROP TABLE lg_log";
	auto system = std::make_unique<KemLogSystem>(name, "BACnet Server", Poco::Message::PRIO_WARNING, 1, CONTROLLER);
	EXPECT_GT(system->getId(), 2u);
	system->log(Message2(9001, "x"));
	system->log(Message2(9002, "not stored: priority 5 is below the level"));
	system->log(Message2(9001, "y"));
	system.reset();

	// The -1 start values cannot be mistaken for a result if the query finds no row.
	int parent = -1, minPriority = -1, maxLogs = -1;
	Poco::Data::Statement(db.session()) << "SELECT id_parent_log_system,min_priority,max_logs FROM lg_log_system WHERE name=?",
		into(parent), into(minPriority), into(maxLogs), bind(name), now;
	EXPECT_EQ(parent, 1);
	EXPECT_EQ(minPriority, 4);
	EXPECT_EQ(maxLogs, 1);
	// The new system keeps at most 1 entry, yet both remain, because 9001 belongs to log system 1.
	EXPECT_EQ(defsStored(), (std::vector<int>{9001, 9001})) << "definitions of another log system are not rotated";

	// The name exists by now, so the unknown parent is no error, and the other priority and limit
	// do not matter.
	auto again = std::make_unique<KemLogSystem>(name, "No Such Parent", Poco::Message::PRIO_TRACE, 0, CONTROLLER);
	// Another connection sees the rows once the session's delayed commit has run.
	ZT::Utility::Data::pDB->commit(0, 0, true);
	// The five rows are the two from the revision script, the fixture's 9 and 10, and the one
	// created here.
	EXPECT_EQ(db.queryFromOutside("SELECT COUNT(*) FROM lg_log_system"), "5") << "an existing row is used as it is";
}

TEST_F(LogSystemTest, FailedEntryDoesNotStopTheLogThread)
{
	db.exec("CREATE TRIGGER refuse BEFORE INSERT ON lg_log WHEN NEW.id_lg_log_def=9002 BEGIN SELECT RAISE(ABORT,'refused'); END");
	auto system = std::make_unique<KemLogSystem>("BACnet Server", CONTROLLER);
	testing::internal::CaptureStderr();
	system->log(Message2(9002, "lost"));
	system->log(Message2(9001, "after"));
	// Waits for the log thread before the capture ends, so the report of the refused insert is
	// swallowed along with the rest of the error output.
	system.reset();
	testing::internal::GetCapturedStderr();
	ASSERT_EQ(entries().size(), 1u);
	EXPECT_EQ(entries()[0].params, std::vector<std::string>{"after"});
}
