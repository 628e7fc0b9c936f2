//
// KemTimeSyncPeerTest.cpp
//
// What the time master puts on the wire, dissected by tshark: the TimeSynchronization and
// UTCTimeSynchronization a recipient receives and the Who-Is for a device whose address is not known.
//

#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "DeviceTestSupport.h"
#include "TsharkChecks.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <gtest/gtest.h>

using namespace DeviceTest;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Server::Object::Device::KemTimeSync;

// Collects three frames in a fixed order, the Who-Is sent at construction and then the local and
// the UTC request, and compares each with the entry of the same position in the expected table.
TEST(KemTimeSyncPeer, TsharkReadsTheRequestsAsSent)
{
	ScopedTimeZone zone("<+02>-2");
	StackOnLoopback stack;
	FakeNtpCommand command("adjust time server 127.0.0.1 offset 0.000123 sec\n");
	// The quarter second has to reach the wire as hundredths: an hour later the clock shows
	// 11:59:59.25 UTC, which is 13:59:59.25 two hours east.
	TestClock clock(Poco::DateTime(2026, 12, 16, 10, 59, 59, 250));
	UdpPeer recipient;
	const BACnetRecipient address{BACnetAddress(recipient.address())};
	const BACnetRecipient unknown{ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 4711))};
	KemTimeSync timeSync({address, unknown}, {address}, 60, false, 0, clock);

	std::vector<BACnetTshark::Octets> frames;
	const std::optional<Bytes> whoIs = stack.receiveRaw(10000);
	ASSERT_TRUE(whoIs);
	frames.push_back(*whoIs);

	clock.advance(Poco::Timespan(0, 1, 0, 0, 0)); // due at 11:59:00
	const Poco::Timestamp due = timeSync.nextTimeSync();
	// The NTP run ends on its own time, so ticks are repeated until the due time moves. The test
	// clock stands still meanwhile, which keeps the sent times exact.
	ASSERT_TRUE(waitFor(
	    [&]
	    {
		    timeSync.tickSeconds(1);
		    return timeSync.nextTimeSync() > due;
	    },
	    10000));
	// The recipient is in both lists and receives the local request first.
	for (int request = 0; request < 2; ++request)
	{
		const std::optional<Bytes> datagram = recipient.receive(10000);
		ASSERT_TRUE(datagram);
		frames.push_back(*datagram);
	}

	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(frames);
	// Also keeps the index into expected within its three entries.
	ASSERT_EQ(frames.size(), packets.size()) << "tshark and text2pcap must be installed";
	// The Who-Is travels as a broadcast (0x0b), both time requests as unicasts (0x0a).
	const std::vector<std::vector<BACnetTshark::ExpectedField>> expected = {
	    {{"bvlc.function", "0x0b"},
	     {"bacapp.unconfirmed_service", "8"},
	     {"bacapp.who_is.low_limit", "4711"},
	     {"bacapp.who_is.high_limit", "4711"}},
	    {{"bvlc.function", "0x0a"},
	     {"bacapp.unconfirmed_service", "6"},
	     {"", "Date: December 16, 2026, (Day of Week = Wednesday)"},
	     {"", "Time: 1:59:59.25 P.M. = 13:59:59.25"}},
	    {{"bvlc.function", "0x0a"},
	     {"bacapp.unconfirmed_service", "9"},
	     {"", "Date: December 16, 2026, (Day of Week = Wednesday)"},
	     {"", "Time: 11:59:59.25 A.M. = 11:59:59.25"}},
	};
	for (std::size_t index = 0; index < packets.size(); ++index)
	{
		SCOPED_TRACE(index);
		BACnetTshark::expectNoFault(packets[index]);
		BACnetTshark::expectFields(packets[index], expected[index]);
	}
}
