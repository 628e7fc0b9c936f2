// The octets a COV callback may hold: it becomes the target of the request line of every notification, which carries
// visible ASCII alone, so a callback with any other octet is refused and its percent-encoded form taken.

#include "WS/BACnetWS/Cov/COVHandlerHelper.h"

#include <gtest/gtest.h>

using ZT::TovakWeb::BACnetWS::COVHandlerHelper;

TEST(COVCallbackText, OnlyVisibleASCIIReachesTheRequestLine)
{
	const struct
	{
		const char* what;
		const char* callback;
		bool allowed;
	} CASES[] = {
		{"a C1 control (NEL)", "http://127.0.0.1:9000/cov\xC2\x85x", false},
		{"the last C1 control", "http://127.0.0.1:9000/cov\xC2\x9Fx", false},
		{"a line separator", "http://127.0.0.1:9000/cov\xE2\x80\xA8x", false},
		{"a paragraph separator", "http://127.0.0.1:9000/c\xE2\x80\xA9ov", false},
		{"a letter of UTF-8", "http://127.0.0.1:9000/caf\xC3\xA9", false},
		{"a single high octet", "http://127.0.0.1:9000/cov\x85", false},
		{"DEL", "http://127.0.0.1:9000/cov\x7F", false},
		{"the letter percent-encoded", "http://127.0.0.1:9000/caf%C3%A9", true},
		{"the separator percent-encoded", "http://127.0.0.1:9000/cov%E2%80%A8x", true},
		{"a query of visible ASCII", "http://127.0.0.1:9000/cov?x=1&y=~!*'()", true},
	};
	for (const auto& c : CASES)
		EXPECT_EQ(COVHandlerHelper::isCallbackAllowed(c.callback, "127.0.0.1", ""), c.allowed) << c.what;
}
