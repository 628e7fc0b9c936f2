//
// KemObjectDevicePeerTest.cpp
//
// The Device object's restart notification as a recipient on a plain UDP socket receives it, dissected by
// tshark.
//

#include "DeviceObjectFixture.h"
#include "TsharkChecks.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"

#include <gtest/gtest.h>

using namespace DeviceTest;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetRecipient;

// Follows one notification from the stored recipient list through the stack's socket to a peer,
// and has tshark decode it, so the encoding is not judged by the stack's own decoder.
TEST_F(DeviceObjectTest, TsharkReadsTheRestartNotification)
{
	// With UTC as local time the fixture's clock of 10:17:30 appears unchanged in the packet.
	ScopedTimeZone zone("UTC0");
	UdpPeer recipient;
	// The stored reason is 0 but the packet must carry 2, so the procedure cannot simply repeat
	// the row.
	setDeviceProperty(PROP_LAST_RESTART_REASON, "0");
	setDeviceProperty(PROP_TIME_OF_DEVICE_RESTART, nullptr);
	// The list names the peer's own port, so the peer must be open before this row is written, and
	// the row must be there before load().
	setDeviceProperty(PROP_RESTART_NOTIFICATION_RECIPIENTS,
	                  recipientsText(PROP_RESTART_NOTIFICATION_RECIPIENTS, {BACnetRecipient(BACnetAddress(recipient.address()))})
	                      .c_str());
	load().deviceRestartProcedure();

	const std::optional<Bytes> datagram = recipient.receive(10000);
	ASSERT_TRUE(datagram);
	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect({*datagram});
	ASSERT_EQ(1u, packets.size()) << "tshark and text2pcap must be installed";
	BACnetTshark::expectNoFault(packets[0]);
	// Both object types are 8 and both instances 4242, because the device reports on itself.
	// Properties 196 and 203 are the restart reason and the restart time, in that order.
	BACnetTshark::expectFields(packets[0], {{"bvlc.function", "0x0a"},
	                                        {"bacapp.unconfirmed_service", "2"},
	                                        {"bacapp.processId", "0"},
	                                        {"bacapp.objectType", "8,8"},
	                                        {"bacapp.instance_number", "4242,4242"},
	                                        {"bacapp.property_identifier", "196,203"},
	                                        {"", "Date: December 16, 2026, (Day of Week = Wednesday)"},
	                                        {"bacapp.restart_reason", "2"},
	                                        {"", "time-of-device-restart: "},
	                                        {"", "Time: 10:17:30.0 A.M. = 10:17:30.0"}});
}
