// The log of a bus's failed transfers: a port that keeps failing is logged once per repeat interval, measured on
// the monotonic clock.

#include "Bus/PortFailureLog.h"

#include "ZT_Utility/Message2.h"

#include "SteppedClock.h"

#include <Poco/Thread.h>

#include <gtest/gtest.h>

using ZT::Peripherals::Bus::PortFailureLog;
using ZT::Utility::Message2;

namespace {

const unsigned int BUS = 7;
const unsigned int PORT = 3;
const unsigned int FAILURE = 603;

/// One failed transfer of the port; true when its failure was logged.
bool failedTransfer(PortFailureLog& log)
{
	log.beginTransfer(PORT);
	const bool logged = log.log(Message2(FAILURE, "gone"));
	log.endTransfer(false);
	return logged;
}

} // namespace

TEST(PortFailureLog, AFailingPortIsLoggedAgainAfterItsIntervalWhenTheWallClockIsSetBack)
{
	// The log reads the clock itself: the test runs again in a process whose wall clock it steps.
	const std::string offset = ZT::Test::steppedClockOfCurrentTest();
	if (offset.empty())
		return;
	PortFailureLog log(BUS, Poco::Timespan(1, 0));
	EXPECT_TRUE(failedTransfer(log)) << "the first failure is news";
	EXPECT_FALSE(failedTransfer(log)) << "a repeat within the interval is counted, not logged";
	ZT::Test::stepClock(offset, -3600);
	Poco::Thread::sleep(1200);
	EXPECT_TRUE(failedTransfer(log)) << "the interval has passed, whatever the wall clock says";
	EXPECT_FALSE(failedTransfer(log));
}
