// The daemon Tovak under a systemd watchdog period too short to feed with margin, as a drop-in written by hand
// gives it (WATCHDOG_USEC): it still sends heartbeats, as often as its watchdog's loop wakes, and logs that the
// period is below what its start is fed within. The notifications go to a datagram socket of the test's own in
// place of systemd's.

#include "ChildProcess.h"
#include "DaemonHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;

namespace {

const long WAIT_MS = 60000;
	// Bound of every wait for the daemon; a sanitised start takes a few seconds.

/// A datagram socket at a path, as systemd's notification socket is.
class NotificationSocket
{
public:
	explicit NotificationSocket(const std::string& path)
	{
		_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
		_bound = ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
		timeval timeout{0, 200000};
		::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
	}

	~NotificationSocket() { ::close(_fd); }

	bool bound() const { return _bound; }

	/// Counts the datagrams "WATCHDOG=1" until count have come or the time is up.
	int heartbeats(int count, long timeoutMs)
	{
		int received = 0;
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (received < count && std::chrono::steady_clock::now() < end)
		{
			char buffer[256];
			const ssize_t length = ::recv(_fd, buffer, sizeof buffer, 0);
			if (length > 0 && std::string(buffer, static_cast<std::size_t>(length)) == "WATCHDOG=1")
				++received;
		}
		return received;
	}

private:
	int _fd;
	bool _bound;
};

} // namespace

TEST(WatchdogPeriodDaemon, APeriodTooShortToFeedWithMarginIsStillFedAndLogged)
{
	// Periods in microseconds: the shortest there is, one of a millisecond, one shorter than the watchdog's loop
	// wakes, one just below the floor (fed at half of it, as every period is; two heartbeats are enough there).
	const struct
	{
		const char* usec;
		const char* loggedMs;
	} PERIODS[] = {{"1", "1"}, {"1000", "1"}, {"100000", "100"}, {"9999000", "9999"}};
	for (const auto& period : PERIODS)
	{
		SCOPED_TRACE(std::string("WATCHDOG_USEC=") + period.usec);
		DaemonHome board;
		board.configureController({}, true);
		const std::string path = board.lorawan() + "/notify";
		NotificationSocket systemd(path);
		ASSERT_TRUE(systemd.bound()) << path;
		board.environment["NOTIFY_SOCKET"] = path;
		board.environment["WATCHDOG_USEC"] = period.usec;
		auto daemon = board.start();
		ASSERT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();
		const int expected = std::string(period.usec).size() > 6 ? 2 : 3;
		EXPECT_EQ(systemd.heartbeats(expected, WAIT_MS), expected) << daemon->output();
		EXPECT_TRUE(daemon->waitForOutput("is below the 10000 ms the daemon is fed within", WAIT_MS)) << daemon->output();
		daemon->signal(SIGTERM);
		ASSERT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
		EXPECT_EQ(board.query("SELECT group_concat(value, ' ') FROM (SELECT p.value FROM lg_log l JOIN lg_log_param p"
			" USING (id_lg_log) WHERE l.id_lg_log_def = 117 ORDER BY p.param_nr)"), std::string(period.loggedMs) + " 10000");
	}

	// A period the floor lets through is fed and not logged.
	DaemonHome board;
	board.configureController({}, true);
	const std::string path = board.lorawan() + "/notify";
	NotificationSocket systemd(path);
	board.environment["NOTIFY_SOCKET"] = path;
	board.environment["WATCHDOG_USEC"] = "10000000";
	auto daemon = board.start();
	ASSERT_TRUE(daemon->waitForOutput(" Threads Used: ", WAIT_MS)) << daemon->output();
	EXPECT_EQ(systemd.heartbeats(1, WAIT_MS), 1) << daemon->output();
	daemon->signal(SIGTERM);
	ASSERT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
	EXPECT_EQ(board.query("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 117"), "0");
}
