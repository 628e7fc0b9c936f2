// The user of the controller against strangers who guess its password: from the address it always used, at a new
// one, behind the stranger's own address, after a restart, after its own typos and with the wall clock stepped,
// with one, sixteen and two hundred strangers guessing by the token form, Basic credentials and WebSocket upgrades.
// For each situation the user tries as a real client does and the test measures the longest it waits; the bound
// is what the security notes promise it. Every client is a python3 process of its own, bound to an address of
// the test's own network namespace.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::ChildProcess;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::enterOwnNetworkNamespace;

namespace {

const char* const USERS_ADDRESS = "127.0.0.10";
const char* const NEW_ADDRESS = "127.0.3.1";
const char* const STRANGERS = "127.0.2.1";

std::string wayInScript()
{
	return ZT::Test::sourceDir() + "/tests/web/support/way-in.py";
}

/// Strangers who guess, each from an address of its own.
struct Strangers
{
	int count;
	const char* way;       ///< "token", "basic" or "websocket"
	double interval;       ///< seconds between the guesses of one stranger
	double seconds;        ///< how long they go on
	bool atUsersAddress;   ///< behind the user's own address (one stranger), else from addresses of their own
};

enum class Where
{
	known,   ///< the address the user logged in from before
	fresh,   ///< an address the user never logged in from
};

struct Situation
{
	const char* name;
	bool loggedInBefore;     ///< the user got a token from its address before anything else happened
	bool keepsCredential;    ///< and presents the device credential it got with it
	bool restart;            ///< the daemon restarts after that
	Where where;             ///< the address the user then tries from
	long long clockStep;     ///< seconds the daemon's wall clock is set to after that (0: left as it is)
	int typos;               ///< wrong passwords the user sends first
	std::vector<Strangers> strangers;
	bool strangersFirst;     ///< the strangers are done before the user tries, else they guess while it does
	const char* way;         ///< how the user tries
	double interval;         ///< seconds between its tries
	int tries;
	int longestWait;         ///< 0: served at (at least 95 % of) its tries; else its first served try comes within
	                         ///< the seconds
};

/// What one run of the user client printed: its served tries and the seconds until the first.
struct Served
{
	int served = 0;
	int tries = 0;
	double first = -1;
	std::string output;
};

Served tryAsUser(const WebDaemon& web, const std::string& address, const char* way, double interval, int tries,
	const std::string& credential, int typos = 0)
{
	ChildProcess user({"/usr/bin/python3", wayInScript(), "user", std::to_string(web.httpsPort), address, way,
		std::to_string(interval), std::to_string(tries), "admin", "s3cret", credential, std::to_string(typos)},
		{{"PATH", "/usr/bin:/bin"}});
	Served result;
	const long bound = static_cast<long>((interval * tries + 30 + typos) * 1000) + WAIT_MS;
	EXPECT_EQ(user.waitForExit(bound), 0) << user.output();
	result.output = user.output();
	std::smatch found;
	if (std::regex_search(result.output, found, std::regex(R"(served (\d+) of (\d+) first (-?[0-9.]+))")))
	{
		result.served = std::stoi(found[1]);
		result.tries = std::stoi(found[2]);
		result.first = std::stod(found[3]);
	}
	return result;
}

void restart(WebDaemon& web)
{
	web.stop();
	web.daemon = web.home.start({});
	ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();
}

void PrintTo(const Situation& situation, std::ostream* out)
{
	*out << situation.name;
}

class LoginHolds: public ::testing::TestWithParam<Situation>
{
};

} // namespace

TEST_P(LoginHolds, TheUserWaitsNoLongerThanTheNotesPromise)
{
	const Situation& situation = GetParam();
	enterOwnNetworkNamespace();
	const ZT::Test::TempDir clockDirectory;
	const std::string offset = clockDirectory.path() + "/clock-offset";
	WebDaemon web(true, {}, "", situation.clockStep != 0 ? ZT::Test::steppedClockEnvironment(offset)
		: std::map<std::string, std::string>());
	const std::string credential = situation.keepsCredential ? web.home.home() + "/device-credential" : "-";
	if (situation.loggedInBefore)
	{
		const Served first = tryAsUser(web, USERS_ADDRESS, "token", 1, 1, credential);
		ASSERT_EQ(first.served, 1) << first.output;
	}
	if (situation.restart)
		restart(web);
	if (situation.clockStep != 0)
	{
		ZT::Test::stepClock(offset, situation.clockStep);
		// The token endpoint's slot of the last request passes by the monotonic clock.
		WebDaemon::waitForTokenSlot();
	}

	std::vector<std::unique_ptr<ChildProcess>> strangers;
	for (const Strangers& group : situation.strangers)
	{
		const std::string source = group.atUsersAddress ? std::string(USERS_ADDRESS)
			: std::string(STRANGERS) + "+" + std::to_string(group.count);
		// Each group of strangers from addresses of its own.
		const std::string from = group.atUsersAddress || &group == &situation.strangers.front() ? source
			: "127.0.4." + std::to_string(&group - &situation.strangers.front()) + "+" + std::to_string(group.count);
		strangers.emplace_back(new ChildProcess({"/usr/bin/python3", wayInScript(), "strangers", std::to_string(web.httpsPort),
			from, std::to_string(group.interval), std::to_string(group.seconds), "admin", group.way},
			{{"PATH", "/usr/bin:/bin"}}));
		ASSERT_TRUE(strangers.back()->waitForOutput("guessing", WAIT_MS)) << strangers.back()->output();
	}
	if (situation.strangersFirst)
		for (const auto& group : strangers)
			ASSERT_TRUE(group->waitForOutput("statuses", WAIT_MS * 4)) << group->output();
	else if (!strangers.empty())
		std::this_thread::sleep_for(std::chrono::seconds(3));

	const Served user = tryAsUser(web, situation.where == Where::known ? USERS_ADDRESS : NEW_ADDRESS, situation.way,
		situation.interval, situation.tries, credential, situation.typos);
	std::string guessed;
	for (const auto& group : strangers)
	{
		EXPECT_TRUE(group->waitForOutput("statuses", WAIT_MS * 4)) << group->output();
		guessed += " [" + group->output() + "]";
	}
	std::cout << situation.name << ": served " << user.served << " of " << user.tries << ", the first after " << user.first
		<< " s; the strangers:" << guessed << "\n" << user.output << std::endl;
	ASSERT_EQ(user.tries, situation.tries) << user.output;
	if (situation.longestWait == 0)
		EXPECT_GE(user.served * 100, user.tries * 95) << user.output;
	else
	{
		EXPECT_GE(user.first, 0) << user.output;
		EXPECT_LE(user.first, situation.longestWait) << user.output;
	}
	web.stop();
	// Nothing the strangers did stopped the web service.
	EXPECT_EQ(web.sql("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3040"), "0");
}

TEST(LoginHoldsProcess, TokensIssuedAfterAChangeOfThePasswordAreTakenWithTheClockSetBackAndTheOldOnesStayEnded)
{
	enterOwnNetworkNamespace();
	const ZT::Test::TempDir clockDirectory;
	const std::string offset = clockDirectory.path() + "/clock-offset";
	WebDaemon web(true, {}, "", ZT::Test::steppedClockEnvironment(offset));
	const std::string before = web.token();
	ASSERT_FALSE(before.empty());
	const std::string bearer = "Authorization: Bearer ";
	ASSERT_EQ(web.curl(true, "/bacnetws/.auth/int/pass?alt=plain", {"-X", "PUT", "-H", bearer + before, "-H",
		"Content-Type: text/plain"}, "n3w-secret").status, 204);
	// The clock ran an hour ahead and is set right: every token issued from now on bears a time before the change.
	ZT::Test::stepClock(offset, -3600);
	WebDaemon::waitForTokenSlot();
	const Served after = tryAsUser(web, USERS_ADDRESS, "token", 1, 3, "-");
	EXPECT_EQ(after.served, 0) << "the old password is ended: " << after.output;
	WebDaemon::waitForTokenSlot();
	ChildProcess user({"/usr/bin/python3", wayInScript(), "user", std::to_string(web.httpsPort), USERS_ADDRESS, "token",
		"1", "3", "admin", "n3w-secret", "-"}, {{"PATH", "/usr/bin:/bin"}});
	ASSERT_EQ(user.waitForExit(WAIT_MS), 0) << user.output();
	EXPECT_NE(user.output().find("served 3 of 3"), std::string::npos) << user.output();
	// The token issued before the change stays ended, whatever the clock says now.
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-H", bearer + before}).status, 401);
}

// The notes promise: a client with the account's device credential is held back only by its own failures; one at
// an address the account logged in from (kept across restarts) only by the failures of its address; any other
// client also by the account's, at most a minute after the last guess that was compared.
INSTANTIATE_TEST_SUITE_P(Situations, LoginHolds, ::testing::Values(
	Situation{"KnownAddressAfterARestartOneStrangerByToken", true, false, true, Where::known, 0, 0,
		{{1, "token", 0.5, 30, false}}, false, "token", 1, 20, 0},
	Situation{"KnownAddressAfterARestartTwoHundredStrangersByBasic", true, false, true, Where::known, 0, 0,
		{{200, "basic", 1, 30, false}}, false, "basic", 1, 20, 0},
	Situation{"KnownAddressSixteenStrangersByWebSocket", true, false, false, Where::known, 0, 0,
		{{16, "websocket", 0.5, 25, false}}, false, "websocket", 1, 15, 0},
	Situation{"NewAddressWithItsCredentialAfterARestartTwoHundredStrangersByToken", true, true, true, Where::fresh, 0, 0,
		{{200, "token", 1, 30, false}}, false, "token", 1, 20, 0},
	Situation{"NewAddressWithItsCredentialSixteenStrangersByBasic", true, true, false, Where::fresh, 0, 0,
		{{16, "basic", 0.5, 25, false}}, false, "basic", 1, 15, 0},
	Situation{"BehindTheStrangersAddressWithItsCredential", true, true, false, Where::known, 0, 0,
		{{1, "basic", 0.5, 25, true}}, false, "websocket", 1, 15, 0},
	Situation{"NewAddressAfterAStrangerSentNineGuessesAndStopped", false, false, false, Where::fresh, 0, 0,
		{{1, "token", 0.25, 2.2, false}}, true, "token", 10, 9, 75},
	Situation{"NewAddressWhileAStrangerGuessesAtTheHoldsOwnRate", false, false, false, Where::fresh, 0, 0,
		{{1, "token", 0.25, 2.2, false}, {1, "basic", 50, 120, false}}, false, "token", 10, 12, 75},
	Situation{"NewAddressOnceSixteenStrangersStop", false, false, false, Where::fresh, 0, 0,
		{{16, "basic", 0.5, 20, false}}, false, "token", 5, 20, 90},
	Situation{"KnownAddressTheClockSetBackAnHourAfterItsToken", true, false, false, Where::known, -3600, 0, {}, false,
		"token", 1, 10, 0},
	Situation{"NewAddressTheClockSetBackAnHour", true, false, false, Where::fresh, -3600, 0, {}, false, "basic", 1, 10, 0},
	Situation{"NewAddressTheClockSetAheadADay", true, false, false, Where::fresh, 86400, 0, {}, false, "token", 1, 10, 0},
	Situation{"KnownAddressTheClockSetBackAnHourWhileSixteenStrangersGuess", true, false, false, Where::known, -3600, 0,
		{{16, "token", 0.5, 20, false}}, false, "token", 1, 15, 0},
	Situation{"KnownAddressAfterItsOwnTypos", true, false, false, Where::known, 0, 5, {}, false, "token", 10, 9, 75}),
	[](const ::testing::TestParamInfo<Situation>& info) { return std::string(info.param.name); });
