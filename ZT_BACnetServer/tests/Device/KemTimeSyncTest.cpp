//
// KemTimeSyncTest.cpp
//
// The time master of the controller's Device object against the process's stack on a loopback port: when
// periods fall due, the NTP run (a stand-in ntpdate-debian first on the PATH), the requests that recipients on
// plain UDP sockets receive, and the Who-Is for devices whose address is not known yet.
//

#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "DeviceTestSupport.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/timesync.h>

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Environment.h>

#include <gtest/gtest.h>

using namespace DeviceTest;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Server::Object::Device::KemTimeSync;

namespace {

constexpr unsigned WAIT_MS = 10000;
constexpr unsigned QUIET_MS = 200;
// The offset is given in seconds; 0.000123 is reported by the run as 123 microseconds.
const char* const NTP_SUCCESS = "16 Dec 10:08:23 ntpdate[4711]: adjust time server 127.0.0.1 offset 0.000123 sec\n";
const char* const NTP_FAILURE = "16 Dec 10:08:23 ntpdate[4711]: no server suitable for synchronization found\n";

std::string sortable(const Poco::Timestamp& time)
{
	return Poco::DateTimeFormatter::format(time, Poco::DateTimeFormat::SORTABLE_FORMAT);
}

BACnetRecipient deviceRecipient(std::uint32_t instance)
{
	return BACnetRecipient(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance)));
}

BACnetRecipient addressRecipient(const UdpPeer& peer)
{
	return BACnetRecipient(BACnetAddress(peer.address()));
}

struct WhoIs
{
	std::int32_t low;
	std::int32_t high;
};

// The Who-Is requests among the APDUs.
std::vector<WhoIs> whoIsOf(const std::vector<Apdu>& apdus)
{
	std::vector<WhoIs> found;
	for (const Apdu& apdu : apdus)
	{
		if (apdu.apdu.size() < 2 || apdu.apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST ||
		    apdu.apdu[1] != SERVICE_UNCONFIRMED_WHO_IS)
			continue;
		// Both limits start at -1, and a Who-Is without limits leaves them there. It is collected
		// all the same, so that a test expecting a certain instance fails on it instead of missing
		// it.
		WhoIs whoIs{-1, -1};
		EXPECT_GE(whois_decode_service_request(apdu.apdu.data() + 2, static_cast<std::uint32_t>(apdu.apdu.size() - 2),
		                                       &whoIs.low, &whoIs.high),
		          0);
		found.push_back(whoIs);
	}
	return found;
}

// One structure serves local and UTC requests, which have the same layout and differ in the
// service number.
struct TimeSyncRequest
{
	std::uint8_t service = 0;
	BACnet_DateTime dateTime{};
};

// The time synchronisation a datagram carries; the service stays 0 when it carries none.
TimeSyncRequest timeSyncOf(const Bytes& datagram)
{
	TimeSyncRequest request;
	const std::optional<Apdu> apdu = apduOf(datagram);
	if (!apdu || apdu->apdu.size() < 2 || apdu->apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST)
		return request;
	const int length = timesync_decode_service_request(apdu->apdu.data() + 2,
	                                                   static_cast<std::uint32_t>(apdu->apdu.size() - 2),
	                                                   &request.dateTime.date, &request.dateTime.time);
	// The service is taken over when the decoder used up all octets behind the header. Truncated
	// or surplus data leaves it at 0, which neither time synchronisation service has. The service
	// itself is not judged here; callers compare it.
	if (length == static_cast<int>(apdu->apdu.size() - 2))
		request.service = apdu->apdu[1];
	return request;
}

// Hundredths of a second are not compared.
void expectDateTime(const BACnet_DateTime& dateTime, int year, int month, int day, int weekday, int hour, int minute,
                    int second)
{
	EXPECT_EQ(year, dateTime.date.year);
	EXPECT_EQ(month, dateTime.date.month);
	EXPECT_EQ(day, dateTime.date.day);
	EXPECT_EQ(weekday, dateTime.date.weekday);
	EXPECT_EQ(hour, dateTime.time.hour);
	EXPECT_EQ(minute, dateTime.time.minute);
	EXPECT_EQ(second, dateTime.time.second);
}

// Gives each test the zone UTC, a clock at 10:17:30 on a Wednesday and a stack on a loopback port.
// Tests that need another zone put a second ScopedTimeZone on top.
class KemTimeSyncTest: public testing::Test
{
protected:
	KemTimeSyncTest():
		_zone("UTC0"),
		_clock(Poco::DateTime(2026, 12, 16, 10, 17, 30))
	{
	}

	// Ticks once a second of the test clock until the NTP run has ended and its outcome was taken (the
	// reference point moved), at most WAIT_MS of real time.
	bool runPeriod(KemTimeSync& timeSync)
	{
		// The clock is moved exactly onto the due time and then stands still while the loop waits,
		// so the requests sent carry that time to the second. The result is false when the
		// reference point has not moved within the limit.
		const Poco::Timestamp due = timeSync.nextTimeSync();
		_clock.advance(due - _clock.now());
		return waitFor(
		    [&]
		    {
			    timeSync.tickSeconds(1);
			    return timeSync.nextTimeSync() > due;
		    },
		    WAIT_MS);
	}

	ScopedTimeZone _zone;
	TestClock _clock;
	StackOnLoopback _stack;
};

} // namespace

// Constructs a synchronisation per case, without recipients, and looks at the first due time. No
// tick is given, so no NTP run takes place.
TEST(KemTimeSyncAlignment, FirstSynchronisationFallsDueAsIntervalOffsetAndZoneSay)
{
	struct Case
	{
		const char* name;
		const char* zone;
		Poco::DateTime start; // UTC
		unsigned interval;
		bool align;
		unsigned offset;
		Poco::DateTime due; // UTC
	};
	// An aligned period starts from the current hour, or the local day for a daily one, plus the
	// offset; if that is over, one interval is added. An offset of 125 with an interval of 120
	// counts as 5: 10:05 is over at 10:17, so 12:05. Daily with offset 120 means 02:00 local,
	// which is 00:00 UTC two hours east. The summer time case falls due 24 elapsed hours after the
	// local midnight of its day. 45 minutes do not fit the hour, so 10:17:30 gives 11:02 with the
	// seconds dropped.
	const Case cases[] = {
	    {"hourly, aligned, offset 5", "UTC0", {2026, 12, 16, 10, 17, 0}, 60, true, 5, {2026, 12, 16, 11, 5, 0}},
	    {"hourly, aligned, offset still ahead in this hour", "UTC0", {2026, 12, 16, 10, 3, 0}, 60, true, 5,
	     {2026, 12, 16, 10, 5, 0}},
	    {"two-hourly, aligned, offset beyond the interval", "UTC0", {2026, 12, 16, 10, 17, 0}, 120, true, 125,
	     {2026, 12, 16, 12, 5, 0}},
	    {"daily, aligned, offset 120, two hours east", "<+02>-2", {2026, 12, 16, 13, 0, 0}, 1440, true, 120,
	     {2026, 12, 17, 0, 0, 0}},
	    {"daily, aligned, started before the offset, two hours east", "<+02>-2", {2026, 12, 15, 22, 30, 0}, 1440, true,
	     120, {2026, 12, 16, 0, 0, 0}},
	    {"daily, aligned, on the day summer time begins", "CET-1CEST,M3.5.0,M10.5.0/3", {2026, 3, 29, 12, 0, 0}, 1440,
	     true, 0, {2026, 3, 29, 23, 0, 0}},
	    {"45 minutes, aligned: no alignment", "UTC0", {2026, 12, 16, 10, 17, 30}, 45, true, 5,
	     {2026, 12, 16, 11, 2, 0}},
	    {"hourly, not aligned", "UTC0", {2026, 12, 16, 10, 17, 30}, 60, false, 5, {2026, 12, 16, 11, 17, 0}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ScopedTimeZone zone(c.zone);
		TestClock clock(c.start);
		KemTimeSync timeSync({}, {}, c.interval, c.align, c.offset, clock);
		EXPECT_EQ(sortable(c.due.timestamp()), sortable(timeSync.nextTimeSync()));
	}
}

// Each setter realigns at once. The offset 5 has no effect until alignment is on; an offset of 20
// then brings the period forward to 10:20, and the longer interval does not change a time that
// still lies ahead.
TEST(KemTimeSyncAlignment, SettingsAndClockJumpsRealignTheReferencePoint)
{
	ScopedTimeZone zone("UTC0");
	TestClock clock(Poco::DateTime(2026, 12, 16, 10, 17, 0));
	KemTimeSync timeSync({}, {}, 60, false, 5, clock);
	EXPECT_EQ("2026-12-16 11:17:00", sortable(timeSync.nextTimeSync()));

	EXPECT_TRUE(timeSync.setAlignIntervals(true));
	EXPECT_EQ("2026-12-16 11:05:00", sortable(timeSync.nextTimeSync()));
	EXPECT_TRUE(timeSync.setIntervalOffset(20));
	EXPECT_EQ("2026-12-16 10:20:00", sortable(timeSync.nextTimeSync()));
	EXPECT_TRUE(timeSync.setTimeSyncInterval(120));
	EXPECT_EQ("2026-12-16 10:20:00", sortable(timeSync.nextTimeSync()));

	// The wall clock is set 3.5 hours on while no NTP run is in progress: realigned at once.
	clock.setWallClock(Poco::DateTime(2026, 12, 16, 13, 47, 0));
	// Before the jump is reported the remaining three minutes are kept, so 10:20 appears 3.5 hours
	// later as 13:50.
	EXPECT_EQ("2026-12-16 13:50:00", sortable(timeSync.nextTimeSync()));
	timeSync.systemClockChanged(3 * 3600 + 1800);
	// Realigned from the current hour: 13:20 is over at 13:47, and one interval of 120 minutes
	// later is 15:20.
	EXPECT_EQ("2026-12-16 15:20:00", sortable(timeSync.nextTimeSync()));
}

TEST(KemTimeSyncNtp, TheOutputLineMustEndInOffsetSecondsAndUnit)
{
	struct Case
	{
		const char* line;
		bool ok;
		std::int64_t offset;
	};
	// The last three words decide: "offset", a number and "sec", with any blanks or tabs between
	// and behind them. A comma is taken as decimal separator as well, and "nan" is no number here.
	// Offsets are in microseconds, so -2.5 gives -2500000; after a refused line the offset is 0.
	const Case cases[] = {
	    {"16 Dec 10:08:23 ntpdate[4711]: adjust time server 127.0.0.1 offset 0.000123 sec", true, 123},
	    {"step time server 127.0.0.1 offset -2.5 sec", true, -2500000},
	    {"  offset\t 1.25   sec  ", true, 1250000},
	    {"offset 0,5 sec", true, 500000},
	    {"16 Dec 10:08:23 ntpdate[4711]: no server suitable for synchronization found", false, 0},
	    {"adjust time server 127.0.0.1 offset 0.000123 sec extra", false, 0},
	    {"offset 0.000123 sec and offset", false, 0},
	    {"adjust time server 127.0.0.1 offset none sec", false, 0},
	    {"offset nan sec", false, 0},
	    {"0.1 sec", false, 0},
	    {"", false, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.line);
		std::int64_t offset = 0;
		EXPECT_EQ(c.ok, KemTimeSync::SyncSelfNTP::parseOutputLine(c.line, offset));
		EXPECT_EQ(c.offset, offset);
	}
}

TEST(KemTimeSyncNtp, ARunReadsTheFirstLineOfTheCommandThatIsFirstOnThePath)
{
	struct Case
	{
		const char* name;
		std::string output;
		int exitCode;
		int result;
		std::int64_t offset;
	};
	// The long line would be valid if read whole, but the cut after 254 characters removes its
	// offset. In the second case a good line follows a bad one and must not rescue the run.
	const Case cases[] = {
	    {"success", NTP_SUCCESS, 0, KemTimeSync::SyncSelfNTP::RESULT_SUCCESS, 123},
	    {"only the first line counts", std::string(NTP_FAILURE) + NTP_SUCCESS, 0,
	     KemTimeSync::SyncSelfNTP::RESULT_FAILURE, 0},
	    {"failure line", NTP_FAILURE, 1, KemTimeSync::SyncSelfNTP::RESULT_FAILURE, 0},
	    {"no output", "", 1, KemTimeSync::SyncSelfNTP::RESULT_FAILURE, 0},
	    {"a first line longer than 254 characters is cut", std::string(300, 'x') + " offset 1 sec\n", 0,
	     KemTimeSync::SyncSelfNTP::RESULT_FAILURE, 0},
	    {"a last line without line end", "offset -0.5 sec", 0, KemTimeSync::SyncSelfNTP::RESULT_SUCCESS, -500000},
	};
	FakeNtpCommand command("");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		command.setOutput(c.output, c.exitCode);
		KemTimeSync::SyncSelfNTP run(false);
		run.start();
		// The run is a thread of its own; result and offset are settled once it has ended.
		run.join();
		EXPECT_EQ(c.result, run.result());
		EXPECT_EQ(c.offset, run.offset());
	}
}

TEST(KemTimeSyncNtp, ACommandThatCannotBeStartedFails)
{
	const std::string path = Poco::Environment::get("PATH", "");
	ZT::Test::TempDir empty;
	// An empty directory as the whole search path makes sure that no command of that name is
	// found, even on a machine that has one installed.
	Poco::Environment::set("PATH", empty.path());
	KemTimeSync::SyncSelfNTP run(false);
	run.start();
	run.join();
	// PATH belongs to the whole process, so it is put back for the tests that follow, but not
	// before join(), as the run may still be looking for the command.
	Poco::Environment::set("PATH", path);
	EXPECT_EQ(KemTimeSync::SyncSelfNTP::RESULT_FAILURE, run.result());
}

TEST_F(KemTimeSyncTest, ASuccessfulNtpRunSendsLocalAndUtcTimeToEveryRecipient)
{
	ScopedTimeZone zone("<+02>-2");
	FakeNtpCommand command(NTP_SUCCESS);
	UdpPeer local, utc, both;
	KemTimeSync timeSync({addressRecipient(local), addressRecipient(both)}, {addressRecipient(utc), addressRecipient(both)},
	                     60, true, 5, _clock);
	EXPECT_TRUE(_stack.takeBroadcasts(QUIET_MS).empty()) << "address recipients need no Who-Is";

	// Not due yet: nothing starts.
	_clock.advance(Poco::Timespan(0, 0, 47, 0, 0)); // 11:04:30
	timeSync.tickSeconds(1);
	EXPECT_FALSE(local.receive(QUIET_MS));

	ASSERT_TRUE(runPeriod(timeSync));
	const std::vector<Bytes> toLocal = local.receiveAll(QUIET_MS);
	const std::vector<Bytes> toUtc = utc.receiveAll(QUIET_MS);
	const std::vector<Bytes> toBoth = both.receiveAll(QUIET_MS);
	ASSERT_EQ(1u, toLocal.size());
	ASSERT_EQ(1u, toUtc.size());
	// Listed for local and for UTC time, this peer gets one request of each kind.
	ASSERT_EQ(2u, toBoth.size());

	// 11:05:00 UTC is 13:05:00 two hours east; 16 December 2026 is a Wednesday.
	for (const Bytes& datagram : {toLocal[0], toBoth[0]})
	{
		const TimeSyncRequest request = timeSyncOf(datagram);
		EXPECT_EQ(SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, request.service);
		expectDateTime(request.dateTime, 2026, 12, 16, 3, 13, 5, 0);
	}
	// The second datagram of the shared peer is the UTC one, because the local list is served
	// first.
	for (const Bytes& datagram : {toUtc[0], toBoth[1]})
	{
		const TimeSyncRequest request = timeSyncOf(datagram);
		EXPECT_EQ(SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, request.service);
		expectDateTime(request.dateTime, 2026, 12, 16, 3, 11, 5, 0);
	}
	// Realigned after the success: the next period is an interval later.
	EXPECT_EQ("2026-12-16 12:05:00", sortable(timeSync.nextTimeSync()));
}

// A failed run uses up its period: the due time moves on from 11:05 to 12:05 and there is no early
// retry. The run after it succeeds and serves both lists, which makes two datagrams for the one
// recipient.
TEST_F(KemTimeSyncTest, AFailedNtpRunSendsNothingAndWaitsOneInterval)
{
	FakeNtpCommand command(NTP_FAILURE, 1);
	UdpPeer recipient;
	KemTimeSync timeSync({addressRecipient(recipient)}, {addressRecipient(recipient)}, 60, true, 5, _clock);
	ASSERT_TRUE(runPeriod(timeSync));
	EXPECT_TRUE(recipient.receiveAll(QUIET_MS).empty());
	EXPECT_EQ("2026-12-16 12:05:00", sortable(timeSync.nextTimeSync()));

	command.setOutput(NTP_SUCCESS);
	ASSERT_TRUE(runPeriod(timeSync));
	EXPECT_EQ(2u, recipient.receiveAll(QUIET_MS).size());
}

TEST_F(KemTimeSyncTest, AnIntervalOfZeroNeverSynchronises)
{
	FakeNtpCommand command(NTP_SUCCESS);
	UdpPeer recipient;
	KemTimeSync timeSync({addressRecipient(recipient)}, {}, 60, false, 0, _clock);
	// Set after construction, so a period that was already scheduled has to be cancelled. Five
	// steps of a whole day would pass any due time that was left.
	EXPECT_TRUE(timeSync.setTimeSyncInterval(0));
	for (int second = 0; second < 5; ++second)
	{
		_clock.advance(Poco::Timespan(1, 0, 0, 0, 0));
		timeSync.tickSeconds(1);
	}
	EXPECT_FALSE(recipient.receive(QUIET_MS));
}

TEST_F(KemTimeSyncTest, AnUnknownDeviceIsAskedForWithWhoIsAndReachedOnceItAnswered)
{
	FakeNtpCommand command(NTP_SUCCESS);
	constexpr std::uint32_t PEER_DEVICE = 4711;
	UdpPeer peer;
	KemTimeSync timeSync({deviceRecipient(PEER_DEVICE)}, {}, 60, false, 0, _clock);

	// At start: a Who-Is for exactly that instance; the list keeps the device entry.
	std::vector<WhoIs> whoIs = whoIsOf(_stack.takeBroadcasts(QUIET_MS));
	ASSERT_EQ(1u, whoIs.size());
	EXPECT_EQ(std::int32_t(PEER_DEVICE), whoIs[0].low);
	EXPECT_EQ(std::int32_t(PEER_DEVICE), whoIs[0].high);
	EXPECT_EQ(BACnetRecipient::CHOICE_DEVICE, timeSync.tsRecipients()[0].getChoice());

	// Due while the device is still unknown: skipped, asked for again.
	ASSERT_TRUE(runPeriod(timeSync));
	EXPECT_FALSE(peer.receive(QUIET_MS));
	whoIs = whoIsOf(_stack.takeBroadcasts(QUIET_MS));
	ASSERT_EQ(1u, whoIs.size());
	EXPECT_EQ(std::int32_t(PEER_DEVICE), whoIs[0].low);

	// The device answers with an I-Am, which the stack serves into its address cache.
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
	Bytes iAm(MAX_APDU);
	// The buffer is cut to the encoded length, so the datagram carries no padding behind the I-Am.
	iAm.resize(static_cast<std::size_t>(iam_encode_apdu(iAm.data(), PEER_DEVICE, 480, SEGMENTATION_NONE, 999)));
	peer.sendApdu(_stack.port(), iAm);
	ASSERT_TRUE(_stack.serveOnce(WAIT_MS));
	// A precondition for the next period: without the binding it would be skipped like the one
	// before.
	ASSERT_TRUE(address_get_by_device(PEER_DEVICE, nullptr, nullptr));

	ASSERT_TRUE(runPeriod(timeSync));
	const std::optional<Bytes> datagram = peer.receive(WAIT_MS);
	ASSERT_TRUE(datagram);
	EXPECT_EQ(SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, timeSyncOf(*datagram).service);
	EXPECT_TRUE(whoIsOf(_stack.takeBroadcasts(QUIET_MS)).empty());
	// The list keeps the device: each synchronisation goes where the device is bound then.
	EXPECT_EQ(BACnetRecipient::CHOICE_DEVICE, timeSync.tsRecipients()[0].getChoice());

	// The device moves: once its old binding is forgotten and its I-Am binds the new address, the next
	// synchronisation reaches it there and the old address gets nothing.
	UdpPeer moved;
	const BACnet_Device_Address oldAddress = peer.address();
	// The old binding is removed by device and address together, so that the I-Am from the new
	// socket can bind the device anew.
	ASSERT_TRUE(address_forget_binding(PEER_DEVICE, &oldAddress));
	moved.sendApdu(_stack.port(), iAm);
	ASSERT_TRUE(_stack.serveOnce(WAIT_MS));
	ASSERT_TRUE(runPeriod(timeSync));
	const std::optional<Bytes> atNewAddress = moved.receive(WAIT_MS);
	ASSERT_TRUE(atNewAddress);
	EXPECT_EQ(SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, timeSyncOf(*atNewAddress).service);
	EXPECT_FALSE(peer.receive(QUIET_MS));
}

TEST_F(KemTimeSyncTest, NewRecipientListsAreBoundAtOnce)
{
	KemTimeSync timeSync({}, {}, 60, false, 0, _clock);
	EXPECT_TRUE(_stack.takeBroadcasts(QUIET_MS).empty());

	UdpPeer known;
	const BACnet_Device_Address knownAddress = known.address();
	address_add(42, 1476, &knownAddress);
	// One recipient of each kind: 42 is in the address cache, 7 is unknown, and the last one is
	// given by its address. Just the unknown one leads to a Who-Is.
	EXPECT_TRUE(timeSync.setTsUtcRecipients({deviceRecipient(42), deviceRecipient(7), addressRecipient(known)}));
	std::vector<WhoIs> whoIs = whoIsOf(_stack.takeBroadcasts(QUIET_MS));
	ASSERT_EQ(1u, whoIs.size());
	EXPECT_EQ(7, whoIs[0].low);
	EXPECT_EQ(7, whoIs[0].high);
	// Bound copies: the list keeps what was written.
	EXPECT_EQ(BACnetRecipient::CHOICE_DEVICE, timeSync.tsUtcRecipients()[0].getChoice());

	EXPECT_TRUE(timeSync.setTsRecipients({deviceRecipient(8)}));
	whoIs = whoIsOf(_stack.takeBroadcasts(QUIET_MS));
	ASSERT_EQ(1u, whoIs.size());
	EXPECT_EQ(8, whoIs[0].low);
	EXPECT_EQ(0u, KemTimeSync::bindRecipients({}));
	// The result counts the devices without a known address: 8 and 9, but not 42.
	EXPECT_EQ(2u, KemTimeSync::bindRecipients({deviceRecipient(8), deviceRecipient(42), deviceRecipient(9)}));
}

// No tick follows the one that starts the run, so systemClockChanged alone has to notice its end
// and send the request. While the run is in progress the due time stays as it is, which lets the
// loop tell when the outcome was taken.
TEST_F(KemTimeSyncTest, AClockJumpDuringAnNtpRunTakesItsOutcome)
{
	FakeNtpCommand command(NTP_SUCCESS);
	UdpPeer recipient;
	KemTimeSync timeSync({addressRecipient(recipient)}, {}, 60, false, 0, _clock);
	_clock.advance(Poco::Timespan(0, 1, 0, 0, 0));
	timeSync.tickSeconds(1); // starts the NTP run
	const Poco::Timestamp due = timeSync.nextTimeSync();
	ASSERT_TRUE(waitFor(
	    [&]
	    {
		    timeSync.systemClockChanged(1);
		    return timeSync.nextTimeSync() > due;
	    },
	    WAIT_MS));
	EXPECT_TRUE(recipient.receive(WAIT_MS));
}
