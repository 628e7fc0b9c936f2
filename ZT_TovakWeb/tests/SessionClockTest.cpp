// Login sessions live for their idle time on the monotonic clock, whatever is done to the wall clock.

#include "WS/SessionManager.h"

#include "SteppedClock.h"

#include <Poco/Net/IPAddress.h>

#include <gtest/gtest.h>

using ZT::TovakWeb::SessionManager;

TEST(SessionManagerClock, ASessionOutlivesTheWallClockSetAheadADayAndBackAnHour)
{
	// The store reads the clock itself: the test runs again in a process whose wall clock it steps.
	const std::string offset = ZT::Test::steppedClockOfCurrentTest();
	if (offset.empty())
		return;
	const Poco::Net::IPAddress client("192.0.2.1");
	SessionManager* sessions = SessionManager::getInstance();
	std::string key;
	sessions->create("admin", client, key);
	ZT::Test::stepClock(offset, 86400);
	EXPECT_TRUE(sessions->authenticate(key, client)) << "a day on the wall clock is no idle time";
	ZT::Test::stepClock(offset, -3600);
	std::string later;
	sessions->create("admin", later);
	EXPECT_TRUE(sessions->authenticate(key, client));
	EXPECT_TRUE(sessions->authenticate(later));
	delete sessions;
}
