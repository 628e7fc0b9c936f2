// One BACnet property of the controller's own device and of a remote device read and written through the daemon's
// .bacnet tree, with curl as the REST client, @bacnet-js/client as the remote device and tshark judging what
// went over BACnet/IP.

#include "BACnetTreeFixture.h"

#include <gtest/gtest.h>

using ZT::Test::BACnetTreeWorld;
using ZT::Test::HttpReply;

namespace {

class BACnetWebProperty: public ZT::Test::BACnetTreeTest
{
};

} // namespace

TEST_F(BACnetWebProperty, OwnPropertiesComeFromTheServerAndRemoteOnesOverTheNetwork)
{
	const HttpReply own = world().get("/bacnetws/.bacnet/.local/.this/.device/object-name?alt=plain");
	EXPECT_EQ(own.status, 200) << own.headers << own.body;
	EXPECT_EQ(own.body, "Demo controller 4242");
	const HttpReply remote = world().get("/bacnetws/.bacnet/.local/1234/analog-value,1/present-value?alt=plain");
	EXPECT_EQ(remote.status, 200) << remote.headers << remote.body;
	EXPECT_EQ(remote.body, "42.5");

	EXPECT_TRUE(world().bacnetPackets("bacapp.instance_number == 4242 && bacapp.confirmed_service == 12").empty())
		<< "a read of the own device went over the network";
	EXPECT_FALSE(world().bacnetPackets("bacapp.instance_number == 1 && bacapp.confirmed_service == 12").empty());
}
