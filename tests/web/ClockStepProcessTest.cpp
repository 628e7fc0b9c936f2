// The daemon's wall clock stepped while it runs, as NTP, the hardware clock, a user or a peer's time synchronisation
// set it: libfaketime preloaded into the daemon moves the wall clock back an hour, then ahead a day, and leaves the
// monotonic clock alone. What lasts for a time keeps its length: a COV subscription's lifetime, the window of the
// lines that requests print on the console, the idle close of a web connection, the time a program that the daemon
// runs may take. A token's expiry is a time of day
// that its holders read too: it follows the wall clock, and a cached token is kept no longer than it.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

const long long HOUR_S = 3600;
const long long DAY_S = 86400;
const int LIFETIME_S = 600;
const std::string BAD_REQUEST_LINE = "Bad request from: ";

std::string bearer(const std::string& token)
{
	return "Authorization: Bearer " + token;
}

/// The seconds a subscription has left as its JSON rendering shows them; -1 when it is not listed.
long long lifetimeLeft(WebDaemon& web, const std::string& token, const std::string& id, std::string& shown)
{
	const Reply reply = web.curl(true, "/bacnetws/.subs/" + id + "?alt=json", {"-H", bearer(token)});
	shown = std::to_string(reply.status) + " " + reply.body;
	if (reply.status != 200)
		return -1;
	const std::string value = ZT::Test::jq(reply.body, ".lifetime.\"$value\"");
	return value.find_first_not_of("0123456789") == std::string::npos && !value.empty() ? std::stoll(value) : -1;
}

/// Requests that the web service answers as unknown ones (400), each printing a line on the console that the limiter
/// of request lines lets through a few times a second.
void sendUnknownRequests(WebDaemon& web, const std::string& token, int count)
{
	std::vector<std::string> args = {"curl", "-s", "-k", "-o", "/dev/null", "-X", "PATCH", "-H", bearer(token)};
	for (int i = 0; i < count; ++i)
		args.push_back(web.url(true, "/bacnetws/.blt"));
	EXPECT_EQ(ZT::Test::run(args).exitCode, 0);
}

/// How far the daemon's wall clock (the Date header of its answer) lies ahead of this process's, in seconds.
long long daemonClockAhead(WebDaemon& web)
{
	const Reply reply = web.curl(false, "/index.html");
	const std::string name = "\nDate: ";
	const std::size_t at = reply.headers.find(name);
	if (at == std::string::npos)
		return 0;
	const std::size_t start = at + name.size();
	const std::string text = reply.headers.substr(start, reply.headers.find_first_of("\r\n", start) - start);
	int zone = 0;
	const Poco::Timestamp shown = Poco::DateTimeParser::parse(Poco::DateTimeFormat::HTTP_FORMAT, text, zone).timestamp();
	return (shown - Poco::Timestamp()) / Poco::Timestamp::resolution();
}

std::size_t linesWith(const ZT::Test::ChildProcess& daemon, const std::string& text)
{
	std::size_t count = 0;
	for (const ZT::Test::ChildProcess::Line& line : daemon.stdoutLines())
		count += line.text.find(text) != std::string::npos ? 1 : 0;
	return count;
}

} // namespace

TEST(ClockStep, TimersKeepTheirLengthWhenTheWallClockIsSetBackAndAhead)
{
	const ZT::Test::TempDir scratch;
	const std::string offset = scratch.file("clock-offset");
	WebDaemon web(true, {}, "", ZT::Test::steppedClockEnvironment(offset));
	ASSERT_TRUE(web.daemon);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());

	const Reply created = web.curl(true, "/bacnetws/.subs?alt=json", {"-H", bearer(token), "-X", "POST"},
		"{\"label\":\"clock\",\"callback\":\"http://127.0.0.1:9/cov\",\"lifetime\":" + std::to_string(LIFETIME_S)
			+ ",\"covs\":[]}");
	const std::string marker = "/bacnetws/.subs/";
	ASSERT_EQ(created.status, 200) << created.body;
	ASSERT_NE(created.body.rfind(marker), std::string::npos) << created.body;
	const std::string id = std::to_string(std::stoul(created.body.substr(created.body.rfind(marker) + marker.size())));

	// Five lines of a kind a second: the rest of a burst is left out, and counted with the next line let through.
	const int BURST = 20;
	sendUnknownRequests(web, token, BURST);
	ASSERT_TRUE(web.daemon->waitForOutput(BAD_REQUEST_LINE, WAIT_MS)) << web.daemon->output();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const std::size_t burstLines = linesWith(*web.daemon, BAD_REQUEST_LINE);
	ASSERT_LT(burstLines, static_cast<std::size_t>(BURST)) << web.daemon->output();
	const std::size_t countedLines = linesWith(*web.daemon, " more left out)");

	// A client that opens a connection and sends nothing: the daemon closes it after its idle time (10 s).
	ZT::Test::ChildProcess idle({"/usr/bin/python3", "-c",
		"import socket, sys, time\n"
		"s = socket.create_connection(('127.0.0.1', " + std::to_string(web.httpPort) + "))\n"
		"s.settimeout(60)\n"
		"print('open', flush=True)\n"
		"try:\n"
		"    data = s.recv(1)\n"
		"    print('closed' if not data else 'data', flush=True)\n"
		"except socket.timeout:\n"
		"    print('still open', flush=True)\n"
		"except OSError:\n"
		"    print('closed', flush=True)\n"}, {});
	ASSERT_TRUE(idle.waitForOutput("open", WAIT_MS)) << idle.output();

	ZT::Test::stepClock(offset, -HOUR_S);
	{
		SCOPED_TRACE("the wall clock set back an hour");
		EXPECT_NEAR(daemonClockAhead(web), -HOUR_S, 60);
		std::string shown;
		const long long left = lifetimeLeft(web, token, id, shown);
		EXPECT_GT(left, 0) << shown;
		EXPECT_LE(left, LIFETIME_S) << shown;

		// Past the limiter's second on the monotonic clock, lines go through again, the first with the count of
		// those left out.
		std::this_thread::sleep_for(std::chrono::milliseconds(1200));
		sendUnknownRequests(web, token, 1);
		for (int i = 0; i < 50 && linesWith(*web.daemon, BAD_REQUEST_LINE) == burstLines; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		EXPECT_EQ(linesWith(*web.daemon, BAD_REQUEST_LINE), burstLines + 1) << web.daemon->output();
		EXPECT_EQ(linesWith(*web.daemon, " more left out)"), countedLines + 1) << web.daemon->output();

		EXPECT_TRUE(idle.waitForOutput("closed", 30000)) << idle.output();
		EXPECT_EQ(idle.waitForExit(WAIT_MS), 0) << idle.output();
	}

	// The clock is set as a user sets it, by a write of the current time: the date program (a stand-in on the
	// daemon's PATH) sets it ahead a day, says so and takes a moment to end. The daemon waits for it to its end.
	web.home.writeScript("date", "echo +" + std::to_string(DAY_S) + " > " + offset + ".new && mv " + offset + ".new "
		+ offset + "\necho set\nsleep 1\n");
	const Reply set = web.curl(true, "/bacnetws/ntp/current-date-time/current-local-date-time?alt=plain",
		{"-H", bearer(token), "-X", "PUT"}, "2030-1-2 3:4:5");
	EXPECT_EQ(set.status, 204) << set.body;
	{
		SCOPED_TRACE("the wall clock set ahead a day");
		EXPECT_NEAR(daemonClockAhead(web), DAY_S, 60);
		// The token's expiry ("exp", 600 s after its issue) has passed on the wall clock that its holders read.
		const Reply expired = web.curl(true, "/bacnetws/.subs/" + id + "?alt=json", {"-H", bearer(token)});
		EXPECT_EQ(expired.status, 401) << expired.body;
		const std::string fresh = web.token();
		ASSERT_FALSE(fresh.empty());
		std::string shown;
		const long long left = lifetimeLeft(web, fresh, id, shown);
		EXPECT_GT(left, 0) << shown;
		EXPECT_LE(left, LIFETIME_S) << shown;
	}
}
