//
// PresentValueRead.h
//
// Present_Value of Analog Input 1 of the daemon's own device, read by the pinned npm client: the bus tests wait with
// it for what the bus they drive should show.
//

#ifndef ZT_Test_PresentValueRead_INCLUDED
#define ZT_Test_PresentValueRead_INCLUDED

#include "WebDaemon.h"

#include "NodePeer.h"

#include <gtest/gtest.h>

#include <string>

namespace ZT {
namespace Test {

/// Present_Value of the Analog Input of that instance once it is the awaited text or the seconds have passed: the
/// last value read, or the error of the last read.
inline std::string presentValueOfAnalogInput(WebDaemon& web, int instance, const std::string& awaited, int seconds)
{
	const BACnetStackNetTest::NodePeer::Conversation talk = BACnetStackNetTest::NodePeer::converse(
		"bacnet-js-present-value-client.js", {std::to_string(web.home.bacnetPort()), "0", std::to_string(instance), awaited,
		std::to_string(seconds)});
	EXPECT_EQ(talk.step("done"), "ok") << talk.log;
	return talk.step("present-value");
}

/// Present_Value of Analog Input 1, as presentValueOfAnalogInput.
inline std::string presentValueOfAnalogInput1(WebDaemon& web, const std::string& awaited, int seconds)
{
	return presentValueOfAnalogInput(web, 1, awaited, seconds);
}

} } // namespace ZT::Test

#endif // ZT_Test_PresentValueRead_INCLUDED
