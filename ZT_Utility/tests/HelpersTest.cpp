// Tests of the console time stamp, environment paths, the single-instance test, the clock-jump
// detector and the integer power.

#include "ZT_Utility/ClockChange.h"
#include "ZT_Utility/EnvFilePath.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Math.h"
#include "ZT_Utility/Process.h"

#include "TestSupport.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Thread.h>
#include <Poco/Timespan.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

using namespace ZT::Utility;

namespace {

// Checks small helpers against results known in advance: tables of cases for paths, time units,
// powers and escaping, and faked surroundings for the rest. ScopedEnv swaps environment variables,
// the time zone among them, for the length of a scope; ProcessTest builds a process list in a
// temporary directory; the clock test moves the stored reading instead of the system clock. One
// process test forks a real child, so the scan also meets the kernel's own format.
class ScopedEnv
	// Sets an environment variable for one test and puts the old state back.
{
public:
	// A null value removes the variable. The time zone is read again after each change, because TZ
	// may be the variable that changed.
	ScopedEnv(const char* name, const char* value): _name(name)
	{
		if (const char* old = std::getenv(name))
		{
			_had = true;
			// Copied before the change, as setenv may invalidate the text that getenv returned.
			_old = old;
		}
		if (value)
			::setenv(name, value, 1);
		else
			::unsetenv(name);
		::tzset();
	}
	~ScopedEnv()
	{
		// The flag tells a variable that was set but empty from one that was not set at all.
		if (_had)
			::setenv(_name.c_str(), _old.c_str(), 1);
		else
			::unsetenv(_name.c_str());
		::tzset();
	}

private:
	std::string _name;
	std::string _old;
	bool _had = false;
};

} // namespace

TEST(LogHelperTest, LocalStampCarriesSixFractionDigitsAndTheZoneOffset)
{
	// POSIX counts zone offsets westwards, so "-05:30" means 5:30 ahead of UTC and is printed as
	// "+05:30".
	ScopedEnv tz("TZ", "XYZ-05:30");
	const std::string local = LogHelper::timeStamp(false);
	const std::string utc = LogHelper::timeStamp(true);

	EXPECT_TRUE(std::regex_match(local, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+05:30)"))) << local;
	EXPECT_TRUE(std::regex_match(utc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)"))) << utc;

	// Both name the same moment: the local text is 5:30 ahead of the UTC text.
	int tzd = 0;
	// The parser returns the clock fields as written and puts the offset into tzd, so subtracting
	// the two times leaves the offset itself: 19800 seconds. The tolerance covers the moment
	// between the two stamps.
	const Poco::DateTime localTime = Poco::DateTimeParser::parse(local, tzd);
	const Poco::DateTime utcTime = Poco::DateTimeParser::parse(utc, tzd);
	const Poco::Timespan ahead = localTime - utcTime;
	EXPECT_NEAR(static_cast<double>(ahead.totalSeconds()), 5.5 * 3600, 2.0);
}

TEST(LogHelperTest, LocalStampInUtcZoneIsAnOffsetNotZ)
{
	ScopedEnv tz("TZ", "UTC0");
	const std::string local = LogHelper::timeStamp(false);
	EXPECT_EQ(local.substr(local.size() - 6), "+00:00") << local;
}

TEST(EnvFilePathTest, BuildsPathsInTheNamedDirectory)
{
	struct Case
	{
		const char* value;
		const char* file;
		const char* extension;
		const char* expected;
	};
	// The extension replaces one already in the file name: "ts_123.old" with "tl" becomes
	// "ts_123.tl", and an empty one strips it. The variable is taken as a directory even when it
	// looks like a file, as "Tovak.db" does.
	const Case cases[] = {
		{"/opt/app", "tovak", "log", "/opt/app/tovak.log"},
		{"/opt/app/", "tovak", "log", "/opt/app/tovak.log"},
		{"/opt/app", "tovak.log", "", "/opt/app/tovak"},
		{"/opt/app", "Tovak.db", "db", "/opt/app/Tovak.db"},
		{"/opt/app", "ts_123.old", "tl", "/opt/app/ts_123.tl"},
		{"/var/lib/tovak/Tovak.db", "Tovak", "db", "/var/lib/tovak/Tovak.db/Tovak.db"},
		{"var/demo", "dbRevisions", "sql", "var/demo/dbRevisions.sql"},
	};
	for (const Case& c : cases)
	{
		ScopedEnv env("ZT_TEST_DIR", c.value);
		EXPECT_EQ(EnvFilePath::makePath("ZT_TEST_DIR", c.file, c.extension).toString(), c.expected)
			<< c.value << " + " << c.file << " + " << c.extension;
	}
}

TEST(EnvFilePathTest, UnsetVariableHasNoDefault)
{
	// Removes the variable even if the surrounding environment happens to define it.
	ScopedEnv env("ZT_TEST_DIR", nullptr);
	EXPECT_THROW(EnvFilePath::makePath("ZT_TEST_DIR", "tovak", "log"), Poco::NotFoundException);
}

class ProcessTest: public ::testing::Test
	// A fake process list: one directory per process with its stat file.
{
protected:
	void addProcess(const std::string& entry, const std::string& stat)
	{
		Poco::File(root.file(entry)).createDirectories();
		root.write(entry + "/stat", stat);
	}

	ZT::Test::TempDir root;
};

TEST_F(ProcessTest, FindsAnotherProcessOfTheSameName)
{
	addProcess("1", "1 (init) S 0 1 1\n");
	addProcess("200", "200 (Tovak) S 1 200 200\n");
	addProcess("300", "300 (Tovak) R 1 300 300\n");
	// Like the kernel's list, this one has entries that are not process numbers: "self" repeats
	// process 200 and "uptime" is a plain file. Neither may disturb the answers.
	addProcess("self", "200 (Tovak) S 1 200 200\n");
	Poco::File(root.file("uptime")).createFile();

	EXPECT_EQ(Process::isRunning("Tovak", 200, root.path()), 300);
	EXPECT_EQ(Process::isRunning("Tovak", 300, root.path()), 200);
	// No process is skipped here, and the order of directory entries is not defined, so either
	// match is right.
	const int either = Process::isRunning("Tovak", 4242, root.path());
	EXPECT_TRUE(either == 200 || either == 300) << either;
	EXPECT_EQ(Process::isRunning("init", 200, root.path()), 1);
}

TEST_F(ProcessTest, ReportsNotRunning)
{
	addProcess("200", "200 (Tovak) S 1 200 200\n");
	// Together with the search for "Tova" below, this shows that neither a longer nor a shorter
	// name matches.
	addProcess("201", "201 (Tovak-helper) S 1 201 201\n");

	EXPECT_EQ(Process::isRunning("Tovak", 200, root.path()), -1) << "only the process to skip has the name";
	EXPECT_EQ(Process::isRunning("Tova", 1, root.path()), -1) << "names match exactly";
	EXPECT_EQ(Process::isRunning("Tovak", 1, root.file("missing")), -1);
}

TEST_F(ProcessTest, UnreadableStatEndsTheScan)
{
	addProcess("7", "garbage\n");
	EXPECT_EQ(Process::isRunning("Tovak", 1, root.path()), -1);

	// A command name longer than the kernel ever writes must not overrun the reader.
	ZT::Test::TempDir other;
	Poco::File(other.file("8")).createDirectories();
	other.write("8/stat", "8 (" + std::string(300, 'x') + ") S 1\n");
	// The name asked for is the one in the file, so -1 shows that the entry was given up, not
	// compared.
	EXPECT_EQ(Process::isRunning(std::string(300, 'x'), 1, other.path()), -1);
}

TEST(ProcessRealTest, FindsAChildByItsKernelName)
{
	// Linux keeps 15 characters of a thread name. Seven letters and at most five digits stay
	// within that, so the name is not cut.
	const std::string name = "ztProbe" + std::to_string(::getpid() % 100000);
	int ready[2];
	ASSERT_EQ(::pipe(ready), 0);
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
		const char ok = 'k';
		// Sent only after the renaming; the parent's read blocks until then and cannot scan too
		// early. The child leaves through _exit, so it never runs the test program's own exit
		// handlers.
		if (::write(ready[1], &ok, 1) != 1)
			::_exit(1);
		::pause();
		::_exit(0);
	}
	char c = 0;
	ASSERT_EQ(::read(ready[0], &c, 1), 1);
	::close(ready[0]);
	::close(ready[1]);

	EXPECT_EQ(Process::isRunning(name, ::getpid()), child);
	EXPECT_EQ(Process::isRunning(name, child), -1);

	::kill(child, SIGKILL);
	::waitpid(child, nullptr, 0);
	// The child has to be reaped first: a killed process that nobody waited for stays listed under
	// its name.
	EXPECT_EQ(Process::isRunning(name, ::getpid()), -1);
}

TEST(ClockChangeTest, TimeDiffTruncatesTowardsZero)
{
	struct Case
	{
		std::int64_t microseconds;
		int unit;
		std::int64_t expected;
	};
	// Unit 1 divides by 1000 and unit 2 by 1000000, dropping the fraction: -1500 gives -1, not -2.
	// Unit 0 and the undefined 9 return the microseconds unchanged.
	const Case cases[] = {
		{-1500, 1, -1}, {1999999, 2, 1}, {-1999999, 2, -1}, {7, 0, 7}, {7, 9, 7}, {2500, 1, 2}, {999999, 2, 0},
	};
	ClockChange cc;
	for (const Case& c : cases)
		EXPECT_EQ(cc.timeDiff(c.microseconds, static_cast<ClockChange::UOM>(c.unit)), c.expected)
			<< c.microseconds << " unit " << c.unit;
}

TEST(ClockChangeTest, ReportsJumpsOfTheWallClock)
{
	// The two clocks are read microseconds apart, so the readings are moved by half seconds to keep
	// the truncated results clear of a unit boundary.
	ClockChange cc;
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, true), 0);

	// The reading as if the wall clock had been set back by 90.5 s since it was taken.
	cc.timestamp += Poco::Timespan(90, 500000).totalMicroseconds();
	// The stored reading is now 90.5 s ahead of the clock, so the change is negative and truncates
	// to -90. Passing true takes a new base, which is why the next call returns 0.
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, true), -90);
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, true), 0) << "re-based";

	cc.timestamp -= Poco::Timespan(3, 500000).totalMicroseconds();
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, false), 3);
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, false), 3) << "not re-based";
	const std::int64_t ms = cc.clockChange(ClockChange::MILLISECONDS, false);
	EXPECT_GE(ms, 3490);
	EXPECT_LE(ms, 3510);

	// The calls above left the base 3.5 s off, so it is renewed before the next shift.
	cc.update();
	cc.timestamp -= Poco::Timespan(0, 400000).totalMicroseconds();
	EXPECT_EQ(cc.clockChange(ClockChange::SECONDS, false), 0) << "below a second is no jump";
	EXPECT_GE(cc.clockChange(ClockChange::MILLISECONDS, false), 390);
}

TEST(MathTest, PowUIntWrapsAt32Bits)
{
	struct Case
	{
		std::uint32_t base;
		std::uint32_t exponent;
		std::uint32_t expected;
	};
	// Results are taken modulo 2^32: 10^10 less twice 4294967296 leaves 1410065408, and 0xFFFFFFFF
	// squared leaves 1. An exponent of 0 gives 1, even for base 0.
	const Case cases[] = {
		{2, 0, 1}, {0, 0, 1}, {2, 32, 0}, {2, 31, 0x80000000u}, {10, 9, 1000000000u}, {10, 10, 1410065408u},
		{3, 5, 243}, {0, 7, 0}, {1, 0xFFFFFFFFu, 1}, {0xFFFFFFFFu, 2, 1}, {7, 1, 7},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Math::powUInt(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
}

TEST(LogHelperTest, ControlsAndBidirectionalMarksAreEscapedAndOtherTextKept)
{
	struct Case
	{
		const char* text;
		const char* escaped;
	};
	// Direction marks become code points, other controls short escapes or hex bytes. The euro sign
	// and the dash start with the same byte as most of the marks but must pass unchanged, so the
	// whole sequence decides. The literal before "2J" is split because the compiler would read the
	// 2 as another hex digit.
	const Case cases[] = {
		{"plain", "plain"},
		{"a\r\nb\t\x1b[2J", "a\\r\\nb\\t\\x1b[2J"},
		{"user\xe2\x80\xae" "txt.exe", "user\\u202etxt.exe"},
		{"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
		{"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
		{"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
		{"caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x94", "caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x94"},
		{"\xc2\x9b" "2J", "\\xc2\\x9b2J"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(LogHelper::escapeControls(c.text), c.escaped) << c.text;
}
