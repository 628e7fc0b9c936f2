// What a COV subscription body, a callback and a pushed document may be: the rules that keep callbacks to the hosts
// a client may name and that read subscription paths and identifiers.

#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVWebSocketHandlerHelper.h"

#include <gtest/gtest.h>

using ZT::TovakWeb::BACnetWS::COVHandlerHelper;
using ZT::TovakWeb::BACnetWS::COVWebSocketHandlerHelper;

// Each callback is judged for a client at 192.168.1.20. Without a rule only that address and the
// loopback names pass.
TEST(COVCallbackRule, AdmitsHttpAndHttpsToTheClientLoopbackAndListedHostsOnly)
{
	struct Case
	{
		const char* callback;
		// The list of further hosts. A lone star admits any host, also after a leading blank,
		// while *.example.org covers bms.example.org but not example.org itself.
		const char* rule;
		bool allowed;
	};
	// The star widens only the hosts: other schemes, an empty host, user information before the
	// host and text that is no URL are still refused. The scheme is compared without regard to
	// case.
	const Case cases[] = {
		{"http://192.168.1.20:8080/cov", "", true},           // the subscribing client itself
		{"HTTPS://192.168.1.20/cov", "", true},
		{"http://127.0.0.1:9000/cov", "", true},
		{"http://localhost/cov", "", true},
		{"http://[::1]:80/cov", "", true},
		{"http://192.168.1.21/cov", "", false},               // another host of the building network
		{"http://192.168.1.21/cov", "192.168.1.21", true},
		{"http://bms.example.org/cov", "*.example.org", true},
		{"http://example.org/cov", "*.example.org", false},
		{"http://anything.test/cov", " *", true},
		{"ftp://127.0.0.1/cov", "*", false},
		{"file:///etc/passwd", "*", false},
		{"gopher://127.0.0.1:25/", "*", false},
		{"http:///cov", "*", false},
		{"http://user:pw@127.0.0.1/cov", "*", false},
		{"not a url at all", "*", false},
		{"http://10.0.0.9/bacnetws/cov-http-to-ws-proxy", "", true}, // pushed locally, never called
	};
	for (const Case& c : cases)
		EXPECT_EQ(COVHandlerHelper::isCallbackAllowed(c.callback, "192.168.1.20", c.rule), c.allowed) << c.callback << " / " << c.rule;
}

TEST(COVSubscriptionBody, ReadsThePathFormsAndRefusesBrokenOnes)
{
	// Paths that name no device, and those with .this or .self, resolve to this number, so it must
	// be set before the first parse.
	COVHandlerHelper::staticBacnetDeviceIdentiferSelf = 4242;
	struct Case
	{
		const char* covs;
		bool parsed;
		std::uint32_t device, type, instance, property;
		float increment;
	};
	// A comma inside a number groups its digits, so 1,234 is device 1234, while in analog-input,1
	// it parts type and instance. A path without a property yields 4194303. The threshold serves
	// as increment only when no increment is given: 2 wins over 9. The list may be an array or an
	// object with numbered members.
	const Case cases[] = {
		{"[{\"path\":\"/.bacnet/.local/1,234/analog-input,1/present-value\",\"increment\":0.5}]", true, 1234, 0, 1, 85, 0.5f},
		{"[{\"path\":\".bltd/object-name\",\"threshold\":\"1,000.25\"}]", true, 4242, 8, 4242, 77, 1000.25f},
		{"[{\"path\":\".bltd\"}]", true, 4242, 8, 4242, 4194303, 0},
		{"{\"1\":{\"path\":\".blt/analog-value,3\",\"increment\":2,\"threshold\":9}}", true, 4242, 2, 3, 4194303, 2},
		{"[{\"path\":\".blt\"}]", false, 0, 0, 0, 0, 0},
		{"[{\"path\":\".bacnet/.local/.this/analog-value,1/present-value\"}]", true, 4242, 2, 1, 85, 0},
		{"[{\"path\":\".bacnet/.local/.self/analog-value,1\"}]", true, 4242, 2, 1, 4194303, 0},
		{"[{\"path\":\".bacnet/.local/.that/analog-value,1/present-value\"}]", false, 0, 0, 0, 0, 0},
		{"[{\"path\":\".bacnet/.local/5/no-such-type,1\"}]", false, 0, 0, 0, 0, 0},
		{"[{\"path\":\".bacnet/.local/5/analog-value,1/no-such-property\"}]", false, 0, 0, 0, 0, 0},
		{"[{\"path\":\".bacnet/.local/5\"}]", false, 0, 0, 0, 0, 0},
		{"[{\"increment\":1}]", false, 0, 0, 0, 0, 0},
	};
	for (const Case& c : cases)
	{
		COVHandlerHelper helper;
		COVHandlerHelper::Subscribtion subscription;
		const std::string body = std::string("{\"label\":\"l\",\"callback\":\"http://127.0.0.1/\",\"lifetime\":\"1,200\",\"covs\":")
			+ c.covs + "}";
		ASSERT_EQ(helper.parseFromJSON(body, subscription), c.parsed) << c.covs;
		// After a refusal the fields of the subscription carry no promise, so nothing more is
		// compared.
		if (!c.parsed)
			continue;
		EXPECT_EQ(subscription.lifetime, 1200u);
		// Must stop the test on failure, because the next line reads the first element.
		ASSERT_EQ(subscription.covs.size(), 1u) << c.covs;
		const COVHandlerHelper::SubscribtionPath& path = subscription.covs[0];
		// Holds for the .blt and .bltd paths too, which do not name a scope themselves.
		EXPECT_EQ(path.scope, ".local");
		EXPECT_EQ(path.deviceInstance, c.device) << c.covs;
		EXPECT_EQ(path.objectType, c.type) << c.covs;
		EXPECT_EQ(path.objectInstance, c.instance) << c.covs;
		EXPECT_EQ(path.propertyId, c.property) << c.covs;
		EXPECT_FLOAT_EQ(path.increment, c.increment) << c.covs;
	}
	COVHandlerHelper helper;
	COVHandlerHelper::Subscribtion subscription;
	// A missing callback or a lifetime that is no number throws, whereas a bad path makes the
	// parser return false; callers have to handle both. An empty list of paths is accepted.
	EXPECT_THROW(helper.parseFromJSON("{\"label\":\"l\",\"lifetime\":5,\"covs\":[]}", subscription), Poco::Exception);
	EXPECT_THROW(helper.parseFromJSON("{\"label\":\"l\",\"callback\":\"c\",\"lifetime\":\"x\",\"covs\":[]}", subscription),
		Poco::Exception);
	EXPECT_TRUE(helper.parseFromJSON("{\"label\":\"l\",\"callback\":\"c\",\"lifetime\":5,\"covs\":[]}", subscription));
	EXPECT_TRUE(subscription.covs.empty());
}

// The result 0 means that no identifier was found. It covers a missing or malformed member as well
// as text that is no complete JSON, like the last case without its closing brace, so 0 cannot
// serve as a real identifier. Grouped digits are read here too: 1,017 gives 1017.
TEST(COVWebSocketPush, ReadsTheIdentifierOfADocument)
{
	const std::pair<const char*, std::uint32_t> cases[] = {
		{"{\"$subscription\":\"/.subs/17\",\"1\":{\"$value\":\"1\"}}", 17},
		{"{\"$subscription\":\"/.subs/1,017\"}", 1017},
		{"{\"$subscription\":\"/.subs/x\"}", 0},
		{"{\"$subscription\":\"/.subs\"}", 0},
		{"{\"1\":{}}", 0},
		{"null", 0},
		{"", 0},
		{"{\"$subscription\":\"/.subs/17\"", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(COVWebSocketHandlerHelper::parseIdFromJSON(c.first), c.second) << c.first;
}
