// Heartbeat periods shorter than the watchdog's ticks can honour: every period above zero gets heartbeats, the
// systemd service's read from the unit (WATCHDOG_USEC, a few microseconds in a unit edited by hand) and the GPIO
// watchdog's configured one, whose enable line is set once supervision begins.

#include "ZT_Utility/Watchdog/WatchdogSrvGPIO.h"
#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include "WatchdogTestSupport.h"

#include <Poco/Thread.h>

#include <gtest/gtest.h>

using ZT::Test::CoutCapture;
using ZT::Test::FakeGpioTree;
using ZT::Test::NotifySocket;
using ZT::Test::ScopedEnv;
using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::Watchdog::WatchdogSrv;
using ZT::Utility::Watchdog::WatchdogSrvGPIO;
using ZT::Utility::Watchdog::WatchdogSrvSoftware;

TEST(WatchdogPeriod, ASystemdPeriodOfMicrosecondsIsFedAtEveryTickAndSaidToBeShort)
{
	const struct
	{
		const char* usec;
		int periodMs; ///< As the service reads it: rounded up.
	} PERIODS[] = {{"1", 1}, {"999", 1}, {"1000", 1}, {"1001", 2}, {"3000", 3}};
	for (const auto& period : PERIODS)
	{
		SCOPED_TRACE(period.usec);
		NotifySocket systemd;
		ScopedEnv usec("WATCHDOG_USEC", period.usec);
		WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
		EXPECT_EQ(service->getHeartbeatMs(), period.periodMs);
		CoutCapture console;
		service->init();
		EXPECT_EQ(console.linesWith("The systemd watchdog period of " + std::to_string(period.periodMs)
			+ " ms is below the 10000 ms the daemon is fed within").size(), 1u) << console.text();
		service->makeReady();
		for (int tick = 0; tick < 3; ++tick)
		{
			Poco::Thread::sleep(3);
			service->tick();
		}
		EXPECT_EQ(systemd.pending(), (std::vector<std::string>{"READY=1", "WATCHDOG=1", "WATCHDOG=1", "WATCHDOG=1"}));
		EXPECT_GE(service->shutdown(0), 1) << "a step waits for the heartbeats it stopped";
	}

	// The shortest period written over REST is not said to be short.
	ScopedEnv usec("WATCHDOG_USEC", "10000000");
	WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
	CoutCapture console;
	service->init();
	EXPECT_TRUE(console.linesWith("is below").empty()) << console.text();
}

TEST(WatchdogPeriod, AGpioHeartbeatOfOneMillisecondTogglesAtEveryTick)
{
	FakeGpioTree tree;
	tree.addPin(17);
	tree.addPin(18);
	CoutCapture console;
	WatchdogSrv::Ptr service = new WatchdogSrvGPIO;
	service->setHeartbeatMs(1);
	service->setGpioHeartbeat(17);
	service->setGpioEnable(18);
	service->setGpioActiveState(TulGPIO::HIGH);
	service->init();
	service->makeReady();
	const auto level = [&](int pin) { std::string text = tree.pinFile(pin, "value"); return text.substr(0, text.find('\0')); };
	ASSERT_EQ(level(18), "1") << "the enable line is set: the watchdog counts from here";
	std::string levels = level(17);
	for (int tick = 0; tick < 4; ++tick)
	{
		Poco::Thread::sleep(2);
		service->tick();
		levels += level(17);
	}
	EXPECT_EQ(levels, "01010");
	service->shutdown(0);
}
