// Tests of the watchdog's escalation steps and heartbeat services: the systemd service through a
// socket in place of systemd's, the GPIO hardware watchdog on a fake sysfs tree, the steps with
// their results and the termination request, and the parameters that hold the steps.

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Watchdog/Parameters.h"
#include "ZT_Utility/Watchdog/ShutdownMethod.h"
#include "ZT_Utility/Watchdog/WatchdogSrvGPIO.h"
#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include "WatchdogTestSupport.h"

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Poco::Data::Keywords;
using ZT::Test::CoutCapture;
using ZT::Test::FakeGpioTree;
using ZT::Test::NotifySocket;
using ZT::Test::ScopedEnv;
using ZT::Test::TerminationCatcher;
using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Watchdog::Parameters;
using ZT::Utility::Watchdog::ShutdownMethod;
using ZT::Utility::Watchdog::WatchdogSrv;
using ZT::Utility::Watchdog::WatchdogSrvGPIO;
using ZT::Utility::Watchdog::WatchdogSrvSoftware;

namespace {

// Keeps the terminating zero as part of the string: "out" becomes four bytes. The GPIO code leaves
// that zero in the fake files, whereas an untouched file still ends in a line feed. So "0" written
// by the code and the initial "0\n" can be told apart, which several checks rely on.
std::string zeroEnded(const char* text) { return std::string(text, std::strlen(text) + 1); }

// ---------------------------------------------------------------------------------------------
// systemd service watchdog

TEST(WatchdogSrvSoftwareTest, HeartbeatPeriodFollowsTheUnit)
{
	// Has to outlive the table below, which keeps only the pointer from c_str().
	const std::string ownPid = std::to_string(::getpid());
	struct Case
	{
		const char* usec;
		const char* pid;
		int expectedMs;
	};
	// A null pointer stands for a variable that is not set. The unit gives microseconds, the
	// service answers in milliseconds, and a period addressed to another process is ignored in
	// favour of the default of 30000.
	const std::vector<Case> cases = {
		{nullptr, nullptr, 30000},           // outside systemd
		{"20000000", nullptr, 20000},        // a unit with WatchdogSec=20
		{"20000000", ownPid.c_str(), 20000}, // ... addressed to this process
		{"20000000", "1", 30000},            // ... addressed to another process
		{"400000", nullptr, 400},
	};
	for (const Case& c : cases)
	{
		ScopedEnv usec("WATCHDOG_USEC", c.usec);
		ScopedEnv pid("WATCHDOG_PID", c.pid);
		WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
		EXPECT_EQ(service->getHeartbeatMs(), c.expectedMs) << (c.usec ? c.usec : "unset");

		// Heartbeats every half period: the default of a step's time-out is three of them.
		service->init();
		// A time-out of 0 asks for the default. The half is taken first: 20000 gives 3 * 10000 =
		// 30000, and 400 gives 3 * 200 = 600.
		EXPECT_EQ(service->shutdown(0), 3 * (c.expectedMs / 2)) << (c.usec ? c.usec : "unset");
	}
}

// The period falls back to the default in both halves of the test; the difference is whether a log
// system exists to take the message.
TEST(WatchdogSrvSoftwareTest, UnreadablePeriodIsReportedAndDefaults)
{
	ZT::Test::TestDatabase db;
	// Global to the process, so it is deleted and set back to null below. The second half of the
	// test depends on that null.
	KemLogSystem::pLogger = new KemLogSystem("BACnet Server", 3);
	int result = 0;
	{
		ScopedEnv usec("WATCHDOG_USEC", "soon");
		CoutCapture console;
		WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
		result = service->getHeartbeatMs();
		EXPECT_EQ(console.linesWith("COULD NOT GET HEARTBEAT!!").size(), 1u) << console.text();
	}
	EXPECT_EQ(result, 30000);
	delete KemLogSystem::pLogger;
	KemLogSystem::pLogger = nullptr;

	std::vector<int> defs;
	std::vector<std::string> params;
	Poco::Data::Statement(db.session()) << "SELECT l.id_lg_log_def, p.value FROM lg_log l "
		"JOIN lg_log_param p ON p.id_lg_log = l.id_lg_log AND p.param_nr = 0", into(defs), into(params), now;
	// Must stop the test when it fails, because params[0] is read next and the list could be
	// empty.
	ASSERT_EQ(defs, std::vector<int>{103});
	EXPECT_LT(std::stoi(params[0]), 0) << "the negative result of the query: " << params[0];

	// Without a log system (a test or a tool) the console line is all there is.
	ScopedEnv usec("WATCHDOG_USEC", "soon");
	CoutCapture console;
	WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
	EXPECT_EQ(service->getHeartbeatMs(), 30000);
}

// Five calls give four messages: init() alone sends nothing. Reading the pending messages also
// takes them out, so later checks in these tests see only what came since.
TEST(WatchdogSrvSoftwareTest, SendsTheNotificationsOfEachPhase)
{
	NotifySocket systemd;
	ScopedEnv usec("WATCHDOG_USEC", "2000");
	WatchdogSrv::Ptr service = new WatchdogSrvSoftware;

	service->init();
	service->loading();
	service->makeReady();
	service->heartbeat();
	service->disable();
	EXPECT_EQ(systemd.pending(), (std::vector<std::string>{"RELOADING=1", "READY=1", "WATCHDOG=1", "STOPPING=1"}));
}

TEST(WatchdogSrvSoftwareTest, TickFeedsUntilShutdown)
{
	NotifySocket systemd;
	ScopedEnv usec("WATCHDOG_USEC", "200000"); // 200 ms period, a heartbeat due every 100 ms
	WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
	service->init();

	// No sleep is needed before this tick: without makeReady() a heartbeat is not sent, due or
	// not.
	service->tick();
	EXPECT_TRUE(systemd.pending().empty()) << "no heartbeat before makeReady()";

	service->makeReady();
	EXPECT_EQ(systemd.pending(), std::vector<std::string>{"READY=1"});
	// Slightly longer than the interval of 100 ms, so the first tick below is due and the one
	// straight after it is not.
	Poco::Thread::sleep(110);
	service->tick();
	service->tick();
	EXPECT_EQ(systemd.pending(), std::vector<std::string>{"WATCHDOG=1"}) << "the second tick comes too early";

	EXPECT_EQ(service->shutdown(0), 300) << "three intervals of 100 ms";
	// Lets a full interval pass first, so that a heartbeat would be due and its absence shows that
	// shutdown() stopped the feeding.
	Poco::Thread::sleep(110);
	service->tick();
	EXPECT_TRUE(systemd.pending().empty()) << "no heartbeat after shutdown()";

	// A second shutdown() still answers: the given 250 replaces the computed 300, even though it
	// is shorter.
	EXPECT_EQ(service->shutdown(250), 250) << "a configured time-out wins";
}

// The setters exist on the common base type, so a caller may use them without knowing which
// service it holds. Here they must have no effect, and the getters keep reporting "not set".
TEST(WatchdogSrvSoftwareTest, IgnoresTheGpioSettings)
{
	WatchdogSrv::Ptr service = new WatchdogSrvSoftware;
	service->setHeartbeatMs(1000);
	service->setGpioHeartbeat(17);
	service->setGpioEnable(18);
	service->setGpioActiveState(TulGPIO::HIGH);
	EXPECT_EQ(service->getGpioHeartbeat(), -1);
	EXPECT_EQ(service->getGpioEnable(), -1);
	EXPECT_EQ(service->getGpioActiveState(), TulGPIO::VALUE_NONE);
	ScopedEnv usec("WATCHDOG_USEC", nullptr);
	EXPECT_EQ(service->getHeartbeatMs(), 30000) << "the period is the unit's, not the configured one";
}

// ---------------------------------------------------------------------------------------------
// GPIO hardware watchdog

const int HEARTBEAT_PIN = 17;
// Must differ from the heartbeat pin: tests tell the lines apart by number, for instance to see
// which one was exported last.
const int ENABLE_PIN = 18;

// Gives every test a fake sysfs tree with both pins in place. The services are local to the tests
// and therefore go before the tree, which matters because the last release of a service still
// writes to its enable line.
class WatchdogSrvGpioTest: public ::testing::Test
{
protected:
	WatchdogSrvGpioTest()
	{
		tree.addPin(HEARTBEAT_PIN);
		tree.addPin(ENABLE_PIN);
	}

	// Only stores the settings; the test calls init() itself, so it can look at the tree before
	// and after. A period of 0 selects the mode without a heartbeat.
	WatchdogSrv::Ptr makeService(int heartbeatMs, TulGPIO::BinaryValue activeState)
	{
		WatchdogSrv::Ptr service = new WatchdogSrvGPIO;
		service->setHeartbeatMs(heartbeatMs);
		service->setGpioHeartbeat(HEARTBEAT_PIN);
		service->setGpioEnable(ENABLE_PIN);
		service->setGpioActiveState(activeState);
		return service;
	}

	// Returns the raw content, including a line feed or a zero byte at the end, so expectations
	// have to spell out which one they mean.
	std::string value(int pin) const { return tree.pinFile(pin, "value"); }

	FakeGpioTree tree;
};

TEST_F(WatchdogSrvGpioTest, StoresItsSettings)
{
	CoutCapture console;
	WatchdogSrv::Ptr service = new WatchdogSrvGPIO;
	EXPECT_EQ(service->getHeartbeatMs(), 0);
	EXPECT_EQ(service->getGpioHeartbeat(), -1);
	EXPECT_EQ(service->getGpioEnable(), -1);
	EXPECT_EQ(service->getGpioActiveState(), TulGPIO::VALUE_NONE);
	// The constructor reports the heartbeat pin, which is still -1 because the setters can only
	// run afterwards.
	EXPECT_EQ(console.linesWith("CALLING WatchDogSrvGPIO::WatchDogSrvGPIO() -1").size(), 1u) << console.text();

	// The assignment gives up the only reference to the first service, so that one is destroyed
	// here, while console is still capturing.
	service = makeService(2000, TulGPIO::LOW);
	EXPECT_EQ(service->getHeartbeatMs(), 2000);
	EXPECT_EQ(service->getGpioHeartbeat(), HEARTBEAT_PIN);
	EXPECT_EQ(service->getGpioEnable(), ENABLE_PIN);
	EXPECT_EQ(service->getGpioActiveState(), TulGPIO::LOW);
}

TEST_F(WatchdogSrvGpioTest, HeartbeatLineTogglesUntilShutdown)
{
	CoutCapture console;
	WatchdogSrv::Ptr service = makeService(2000, TulGPIO::HIGH);

	service->init();
	// The fake file shows the latest write only, so 17 also tells the order: the enable line went
	// first.
	EXPECT_EQ(tree.read("export"), "17") << "the heartbeat line is exported after the enable line";
	EXPECT_EQ(tree.read("unexport"), "17");
	EXPECT_EQ(tree.pinFile(ENABLE_PIN, "direction"), zeroEnded("out"));
	EXPECT_EQ(value(ENABLE_PIN), "0\n") << "init() leaves the enable line's level alone";
	EXPECT_EQ(tree.pinFile(HEARTBEAT_PIN, "direction"), zeroEnded("out"));
	EXPECT_EQ(value(HEARTBEAT_PIN), zeroEnded("0")) << "the heartbeat starts low";

	service->makeReady();
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("1")) << "the enable line goes active";

	// The line starts low after init(), so the first heartbeat drives it high and the level
	// alternates from there.
	for (const char* expected : {"1", "0", "1"})
	{
		service->heartbeat();
		EXPECT_EQ(value(HEARTBEAT_PIN), zeroEnded(expected));
	}

	// Half of the 2000 ms period, three times. For a service with a heartbeat the step consists of
	// no longer toggling, so the caller has to wait until the hardware gives up.
	EXPECT_EQ(service->shutdown(0), 3000) << "three intervals of 1000 ms";
	service->tick();
	EXPECT_EQ(value(HEARTBEAT_PIN), zeroEnded("1")) << "no more toggling";
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("1")) << "the hardware watchdog stays armed and runs out";

	// Unlike shutdown(), this takes the enable line to its inactive level, after which the
	// watchdog no longer counts.
	service->disable();
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("0"));
	EXPECT_EQ(tree.read("unexport"), "17") << "both lines unexported, the heartbeat line last";

	// The console shows the enum value and not the level: 1 is high and 2 is low. That is why "to
	// 2" goes with a "0" in the value file, here and in the toggle and disable lines.
	EXPECT_EQ(console.linesWith(" INIT HB-GPIO 17 to 2").size(), 1u) << console.text();
	EXPECT_EQ(console.linesWith(" READY Enable-GPIO 18 set to 1").size(), 1u) << console.text();
	const std::vector<std::string> toggles = console.linesWith(" TOGGLE HB-GPIO 17 to ");
	ASSERT_EQ(toggles.size(), 3u) << console.text();
	EXPECT_NE(toggles[0].find(" TOGGLE HB-GPIO 17 to 1"), std::string::npos);
	EXPECT_NE(toggles[1].find(" TOGGLE HB-GPIO 17 to 2"), std::string::npos);
	// The stamp takes 19 characters, 10 for the date, 1 space and 8 for the time, so the text
	// after it starts at index 19.
	EXPECT_EQ(toggles[0].find(" TOGGLE"), 19u) << "a sortable UTC time stamp leads: " << toggles[0];
	EXPECT_EQ(console.linesWith(" DISABLE Enable-GPIO 18 set to 2").size(), 1u) << console.text();
}

TEST_F(WatchdogSrvGpioTest, TickTogglesAtHalfThePeriod)
{
	CoutCapture console;
	WatchdogSrv::Ptr service = makeService(4, TulGPIO::HIGH); // a toggle due every 2 ms
	service->init();
	service->makeReady();
	// Longer than the interval of 2 ms, so each of the two ticks finds exactly one toggle due,
	// however late it comes.
	Poco::Thread::sleep(5);
	service->tick();
	EXPECT_EQ(value(HEARTBEAT_PIN), zeroEnded("1"));
	Poco::Thread::sleep(5);
	service->tick();
	EXPECT_EQ(value(HEARTBEAT_PIN), zeroEnded("0"));
}

// With a period of 0 there is nothing to toggle, and the enable line itself triggers the reset. It
// must therefore stay untouched through makeReady(), heartbeat() and tick(), and go active only in
// shutdown().
TEST_F(WatchdogSrvGpioTest, WithoutHeartbeatTheEnableLineIsAResetLine)
{
	CoutCapture console;
	WatchdogSrv::Ptr service = makeService(0, TulGPIO::HIGH);

	service->init();
	EXPECT_EQ(tree.read("export"), "18") << "only the enable line is exported";
	// Still the initial content with its line feed: init() has not written to the heartbeat pin at
	// all.
	EXPECT_EQ(tree.pinFile(HEARTBEAT_PIN, "direction"), "in\n");
	service->makeReady();
	service->heartbeat();
	service->tick();
	EXPECT_EQ(value(ENABLE_PIN), "0\n") << "nothing is driven before the step";
	EXPECT_EQ(value(HEARTBEAT_PIN), "0\n");

	EXPECT_EQ(service->shutdown(500), 500);
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("1")) << "the reset line is driven at once";
	// Three intervals of nothing are 0, so without a configured time-out this service gives no
	// time to wait.
	EXPECT_EQ(service->shutdown(0), 0) << "no heartbeat, no default time-out";

	service->disable();
	EXPECT_EQ(tree.read("unexport"), "18") << "the heartbeat line was never exported";
	EXPECT_TRUE(console.linesWith("HB-GPIO").empty()) << console.text();
}

TEST_F(WatchdogSrvGpioTest, DisableDrivesTheOppositeOfTheActiveState)
{
	struct Case
	{
		TulGPIO::BinaryValue active;
		const char* expected;
	};
	// Only an active high line is released to "0"; a state that was never set is handled like
	// active low and gives "1". The service has not been initialised here, so disable() has to
	// work without init() before it.
	for (const Case& c : {Case{TulGPIO::HIGH, "0"}, Case{TulGPIO::LOW, "1"}, Case{TulGPIO::VALUE_NONE, "1"}})
	{
		CoutCapture console;
		WatchdogSrv::Ptr service = makeService(2000, c.active);
		service->disable();
		EXPECT_EQ(value(ENABLE_PIN), zeroEnded(c.expected)) << c.active;
	}
}

// Active low, so "0" means armed and "1" means disabled. The line may change only when the
// reference count reaches zero, not when one of several holders lets go.
TEST_F(WatchdogSrvGpioTest, TheLastReleaseDisables)
{
	CoutCapture console;
	WatchdogSrv::Ptr service = makeService(2000, TulGPIO::LOW);
	service->init();
	service->makeReady();
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("0"));
	WatchdogSrv::Ptr share = service;
	service = nullptr;
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("0")) << "another holder keeps it armed";
	share = nullptr;
	EXPECT_EQ(value(ENABLE_PIN), zeroEnded("1"));
	EXPECT_EQ(console.linesWith("CALLING WatchDogSrvGPIO::~WatchDogSrvGPIO() 17").size(), 1u) << console.text();
}

// ---------------------------------------------------------------------------------------------
// Escalation steps

TEST(ShutdownMethodTest, TheTypeChoosesTheService)
{
	// Needed although no pin is added: the services made in the loop are destroyed within it and
	// must find the fake tree and not the real one.
	FakeGpioTree tree; // the GPIO services disable their lines when they go
	CoutCapture console;
	struct Case
	{
		int type;
		const char* service;
	};
	// Types 3 and 4 share one kind of service. The others, including -1 outside the useful range,
	// must yield a method without a service that keeps its type number.
	for (const Case& c : {Case{1, "systemd"}, Case{3, "gpio"}, Case{4, "gpio"}, Case{0, ""}, Case{2, ""}, Case{5, ""},
		Case{6, ""}, Case{-1, ""}})
	{
		const ShutdownMethod method(static_cast<ShutdownMethod::Type>(c.type));
		// The null check comes first, so the casts below it are reached only with a service to
		// look at.
		const std::string kind = !method.service ? ""
			: dynamic_cast<const WatchdogSrvSoftware*>(method.service.get()) ? "systemd"
			: dynamic_cast<const WatchdogSrvGPIO*>(method.service.get()) ? "gpio" : "other";
		EXPECT_EQ(kind, c.service) << c.type;
		EXPECT_EQ(method.type, c.type);
	}
}

// A copy duplicates the plain values but only adds a reference to the service. Stopping or feeding
// through one copy therefore acts on all of them.
TEST(ShutdownMethodTest, CopiesShareTheService)
{
	ShutdownMethod method(ShutdownMethod::SYSTEMD_WATCHDOG);
	method.timeoutShutdownFailMs = 1500;
	const ShutdownMethod copy(method);
	EXPECT_EQ(copy.service.get(), method.service.get());
	EXPECT_EQ(copy.timeoutShutdownFailMs, 1500);
	// One reference each from method and copy; the assignment below adds a third and replaces the
	// type that was there before.
	EXPECT_EQ(method.service->referenceCount(), 2);

	ShutdownMethod assigned(ShutdownMethod::TERMINATE);
	assigned = method;
	EXPECT_EQ(assigned.type, ShutdownMethod::SYSTEMD_WATCHDOG);
	EXPECT_EQ(assigned.service.get(), method.service.get());
	EXPECT_EQ(method.service->referenceCount(), 3);
}

TEST(ShutdownMethodTest, StepResults)
{
	NotifySocket systemd;
	ScopedEnv usec("WATCHDOG_USEC", "20000000");
	struct Case
	{
		int type;
		int timeout;
		int expected;
	};
	// The result tells the caller how to go on. Without a service the configured value passes
	// through unchanged, negative ones included; with one, 0 is replaced by the default: 20000 ms
	// / 2 * 3 = 30000.
	const std::vector<Case> cases = {
		{2, 250, 250},   // no service: the configured time-out
		{2, 0, 0},       // ... 0 sends the watchdog back to waiting
		{2, -1, -1},     // ... negative ends it
		{1, 0, 30000},   // the systemd service: three heartbeat intervals of 10 s
		{1, 700, 700},
	};
	for (const Case& c : cases)
	{
		ShutdownMethod method(static_cast<ShutdownMethod::Type>(c.type));
		method.timeoutShutdownFailMs = c.timeout;
		method.initShutdownMethod();
		EXPECT_EQ(method.shutdown(), c.expected) << c.type << "/" << c.timeout;
	}
	// One message for each of the two systemd cases and none for type 2. It also shows that
	// shutdown() sends nothing itself; it just ends the heartbeats.
	EXPECT_EQ(systemd.pending(), (std::vector<std::string>{"RELOADING=1", "RELOADING=1"}))
		<< "initShutdownMethod() initialises the service and tells systemd the daemon is loading";
}

TEST(ShutdownMethodTest, TerminateAsksTheDaemonToShutDown)
{
	TerminationCatcher daemon;
	ShutdownMethod method(ShutdownMethod::TERMINATE);
	method.timeoutShutdownFailMs = 4000;
	method.initShutdownMethod();
	EXPECT_EQ(method.shutdown(), 4000);
	// Polls because the request need not have arrived when shutdown() returns; the time-out of
	// 4000 is only handed back, not waited for.
	EXPECT_TRUE(ZT::Test::waitFor([&] { return daemon.requests() == 1; })) << daemon.requests();
}

// No heartbeat period is set, so the service treats its enable line as a reset line. The pin reads
// "0\n" before the step and active low drives it to 0 as well, so only the zero byte at the end
// proves that the line was written.
TEST(ShutdownMethodTest, GpioStepDrivesItsResetLine)
{
	FakeGpioTree tree;
	tree.addPin(ENABLE_PIN);
	CoutCapture console;
	ShutdownMethod method(ShutdownMethod::GPIO_RESET);
	// The constructor of the method has already made the service, so it is configured in place;
	// this has to happen before initShutdownMethod() exports the line.
	method.service->setGpioEnable(ENABLE_PIN);
	method.service->setGpioActiveState(TulGPIO::LOW);
	method.timeoutShutdownFailMs = 100;
	method.initShutdownMethod();
	EXPECT_EQ(tree.pinFile(ENABLE_PIN, "direction"), zeroEnded("out"));
	EXPECT_EQ(method.shutdown(), 100);
	EXPECT_EQ(tree.pinFile(ENABLE_PIN, "value"), zeroEnded("0"));
}

// ---------------------------------------------------------------------------------------------
// Parameters

TEST(WatchdogParametersTest, Defaults)
{
	const Parameters defaults;
	EXPECT_EQ(defaults.getInterval(), 30u);
	EXPECT_EQ(defaults.getTimeout(), 10u);
	EXPECT_EQ(defaults.getSession(), nullptr);
	EXPECT_TRUE(defaults.getShutdownMethods().empty());

	ZT::Test::TestDatabase db(false);
	Parameters configured(5, 2, &db.session());
	EXPECT_EQ(configured.getInterval(), 5u);
	EXPECT_EQ(configured.getTimeout(), 2u);
	// Compares addresses: the parameters keep a pointer to the caller's session, which has to live
	// as long as they use it.
	EXPECT_EQ(configured.getSession(), &db.session());
	// Without steps there is neither a current nor a next one, and both questions must be answered
	// without touching the empty list.
	EXPECT_EQ(configured.getCurrentShutdownMethod(), nullptr);
	EXPECT_EQ(configured.getNextShutdownType(), ShutdownMethod::NO_METHOD);
}

TEST(WatchdogParametersTest, WalksTheStepsInOrder)
{
	Parameters parameters(30, 10, nullptr);
	int count = 0;
	// Types for which a method can be made without pins or a notify socket. Each time-out is 100
	// times its type, so the checks can tell which step they were given.
	for (int type : {2, 5, 7})
	{
		ShutdownMethod method(static_cast<ShutdownMethod::Type>(type));
		method.timeoutShutdownFailMs = type * 100;
		EXPECT_EQ(parameters.addShutdownMethod(method), ++count);
	}
	ASSERT_EQ(parameters.getShutdownMethods().size(), 3u);

	ASSERT_NE(parameters.getCurrentShutdownMethod(), nullptr);
	EXPECT_EQ(parameters.getCurrentShutdownMethod()->type, 2);
	EXPECT_EQ(parameters.getCurrentShutdownMethod()->timeoutShutdownFailMs, 200);
	// Looks ahead only; the current step stays at 2 until setNextShutdownMethod() moves it and
	// returns the type it reached.
	EXPECT_EQ(parameters.getNextShutdownType(), 5);

	EXPECT_EQ(parameters.setNextShutdownMethod(), 5);
	EXPECT_EQ(parameters.getNextShutdownType(), 7);
	EXPECT_EQ(parameters.setNextShutdownMethod(), 7);
	EXPECT_EQ(parameters.getNextShutdownType(), ShutdownMethod::NO_METHOD);
	// Moving on from the last step leaves no current one, so getCurrentShutdownMethod() returns
	// null and a caller has to check for that.
	EXPECT_EQ(parameters.setNextShutdownMethod(), ShutdownMethod::NO_METHOD);
	EXPECT_EQ(parameters.getCurrentShutdownMethod(), nullptr);
	EXPECT_EQ(parameters.getNextShutdownType(), ShutdownMethod::NO_METHOD);
	EXPECT_EQ(parameters.setNextShutdownMethod(), ShutdownMethod::NO_METHOD) << "past the end it stays there";
	EXPECT_EQ(parameters.getCurrentShutdownMethod(), nullptr);
}

TEST(WatchdogParametersTest, CopiesShareTheServices)
{
	NotifySocket systemd;
	// A period of 4 ms makes a heartbeat due every 2 ms, so each sleep of 5 ms below is enough for
	// one.
	ScopedEnv usec("WATCHDOG_USEC", "4000");
	Parameters original(30, 10, nullptr);
	original.addShutdownMethod(ShutdownMethod(ShutdownMethod::SYSTEMD_WATCHDOG));
	original.addShutdownMethod(ShutdownMethod(static_cast<ShutdownMethod::Type>(2)));
	// Taken before anything is initialised, so whatever the original does later with the service
	// can only come from sharing it.
	Parameters copy = original;

	copy.initShutdownMethods();
	copy.ready();
	EXPECT_EQ(systemd.pending(), (std::vector<std::string>{"RELOADING=1", "READY=1"})) << "steps without service are skipped";
	Poco::Thread::sleep(5);
	original.tick();
	EXPECT_EQ(systemd.pending(), std::vector<std::string>{"WATCHDOG=1"}) << "the original feeds what the copy started";

	copy.getCurrentShutdownMethod()->shutdown();
	// Makes a heartbeat due again, so that the silence after the tick comes from the stop and not
	// from the tick being early.
	Poco::Thread::sleep(5);
	original.tick();
	EXPECT_TRUE(systemd.pending().empty()) << "stopped through the copy, stopped for the original";

	copy.setNextShutdownMethod();
	EXPECT_EQ(original.getCurrentShutdownMethod()->type, ShutdownMethod::SYSTEMD_WATCHDOG) << "each copy has its own index";
	// Reaches the service although the copy has already moved past that step, and sends a single
	// message for the shared service.
	original.disableShutdownMethods();
	EXPECT_EQ(systemd.pending(), std::vector<std::string>{"STOPPING=1"});
}

} // namespace
