// The priority of a present-value write over the .bacnet tree, of the controller's own device and of a remote one
// (bacnet-js-tree-device.js, @bacnet-js/client): a priority is taken in its one decimal form from 1 to 16 alone. Any
// other text would command a slot the client did not mean (slot 16, which any writer at 9 to 15 overrides, for a
// text that does not read as a number; slot 8 for "08"), so it is refused and nothing goes to the device.

#include "BACnetTreeFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using ZT::Test::HttpReply;

namespace {

const std::string OWN = "/bacnetws/.bacnet/.local/.this/analog-value,1/";
const std::string PEER = "/bacnetws/.bacnet/.local/1234/analog-value,1/";

class BACnetWritePriority: public ZT::Test::BACnetTreeTest
{
};

} // namespace

TEST_F(BACnetWritePriority, OnlyADecimalPriorityFromOneToSixteenCommandsAndEveryOtherIsRefusedUnsent)
{
	const std::string notAPriority = "? 6 Parameter out of range. priority: a number from 1 to 16 in decimal digits alone";
	const std::string outOfRange = "? 16 Write failed. reject: parameter-out-of-range";
	const struct
	{
		const char* priority; ///< The text after "priority=".
		const std::string& reply;
	} REFUSED[] = {
		{"abc", notAPriority}, {"0x8", notAPriority}, {"8.5", notAPriority}, {"1e1", notAPriority}, {"", notAPriority},
		{"08", notAPriority}, {"+8", notAPriority}, {"-8", notAPriority}, {"1,6", notAPriority},
		{"0", outOfRange}, {"17", outOfRange}, {"4294967296", outOfRange}, {"99999999999999999999999", outOfRange},
	};
	for (const auto& c : REFUSED)
	{
		for (const std::string& object : {OWN, PEER})
		{
			SCOPED_TRACE(object + " priority=" + c.priority);
			const HttpReply reply = world().request("PUT", object + "present-value?alt=plain&priority=" + c.priority, "33");
			EXPECT_EQ(reply.status, 403) << reply.body;
			EXPECT_EQ(reply.body, c.reply);
		}
	}
	// Nothing was commanded: every slot of the own object is empty, and the remote device got no write.
	const HttpReply slots = world().get(OWN + "priority-array?alt=json");
	ASSERT_EQ(slots.status, 200) << slots.body;
	EXPECT_EQ(slots.body.find("33"), std::string::npos) << slots.body;
	EXPECT_TRUE(world().peerLines("write 2,1 85").empty());

	// The one form commands its slot, on both devices, and relinquishes it.
	for (const std::string& object : {OWN, PEER})
	{
		SCOPED_TRACE(object);
		EXPECT_EQ(world().request("PUT", object + "present-value?alt=plain&priority=9", "33").status, 204);
		EXPECT_EQ(world().get(object + "present-value?alt=plain").body, "33");
		EXPECT_EQ(world().request("PUT", object + "present-value?alt=xml&priority=9", "<Null/>").status, 204);
	}
	const std::vector<std::string> peerWrites = world().peerLines("write 2,1 85");
	ASSERT_FALSE(peerWrites.empty());
	EXPECT_EQ(peerWrites.front(), "write 2,1 85 9 [{\"type\":4,\"value\":33}]");
}
