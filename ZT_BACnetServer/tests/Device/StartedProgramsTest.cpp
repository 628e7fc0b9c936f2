//
// StartedProgramsTest.cpp
//
// The programs that the time synchronisation and the system clock start (the NTP command, the hardware
// clock's writer, the clock setter) get no descriptor of the daemon and start with no signal blocked or
// ignored, whichever thread starts them.
//

#include "ZT_BACnetServer/KemSystemClock.h"
#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "ChildState.h"
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

using ZT::BACnet::Server::KemSystemClock;
using ZT::BACnet::Server::Object::Device::KemTimeSync;
using ZT::Test::ChildStateRecorder;

namespace {

TEST(StartedProgramsTest, TheNtpCommandAndTheHardwareClockWriterStartClean)
{
	// The NTP run has a Poco thread of its own, which blocks SIGTERM, SIGQUIT and SIGPIPE.
	DeviceTest::FakeNtpCommand command("");
	const std::string record = command.directory() + "/record";
	ChildStateRecorder::write(command.directory() + "/" + KemTimeSync::SyncSelfNTP::NTP_COMMAND, record,
		"16 Dec 10:08:23 ntpdate[4711]: adjust time server 127.0.0.1 offset 0.000123 sec\n");
	ChildStateRecorder::write(command.directory() + "/hwclock", record);
	ZT::Test::runLikeTheDaemon([]
	{
		KemTimeSync::SyncSelfNTP run(true);
		run.start();
		run.join();
		EXPECT_EQ(KemTimeSync::SyncSelfNTP::RESULT_SUCCESS, run.result());
	});
	EXPECT_EQ((std::vector<std::string>{ChildStateRecorder::CLEAN, ChildStateRecorder::CLEAN}),
		ChildStateRecorder::lines(record));
}

TEST(StartedProgramsTest, TheClockSetterStartsClean)
{
	ZT::Test::TempDir dir;
	const std::string record = dir.file("record");
	ChildStateRecorder::write(dir.file("set-clock"), record);
	KemSystemClock::configure(true, dir.file("set-clock"), "", "");
	ZT::Test::runLikeTheDaemon([] { EXPECT_TRUE(KemSystemClock::setClock(Poco::Timestamp(), "test")); });
	KemSystemClock::configure(true, "", "", "");
	EXPECT_EQ(std::vector<std::string>{ChildStateRecorder::CLEAN}, ChildStateRecorder::lines(record));
}

} // namespace
