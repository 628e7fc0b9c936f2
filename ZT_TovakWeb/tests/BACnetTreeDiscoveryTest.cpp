// Who-Is discovery of the .bacnet tree, with this test in the place of the BACnet client: it takes the Who-Is
// requests off the BACnet queue and hands in I-Am answers as the web server's queue thread does. And the scope
// filter that becomes the range of the Who-Is.

#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnetServer/Client/NotificationRequest.h"

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using ZT::BACnet::Client::DataResponseWhoIs;
using ZT::BACnet::Client::NotificationRequestWhoIs;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::TovakWeb::BACnetWS::BACnetGetHandlerHelper;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;

namespace {

/// The BACnet queue of the helpers is a queue of this test; the web server's queue stays empty.
class Discovery: public ::testing::Test
{
protected:
	void SetUp() override
	{
		BaseHandlerHelper::pQueueBACnetClient = &bacnetQueue;
		BaseHandlerHelper::pQueueResponse = &responseQueue;
	}

	void TearDown() override
	{
		BaseHandlerHelper::pQueueBACnetClient = nullptr;
		BaseHandlerHelper::pQueueResponse = nullptr;
	}

	/// The next Who-Is posted by a helper; null when none comes within 10 s.
	Poco::AutoPtr<NotificationRequestWhoIs> nextWhoIs()
	{
		Poco::AutoPtr<Poco::Notification> posted(bacnetQueue.waitDequeueNotification(10000));
		return Poco::AutoPtr<NotificationRequestWhoIs>(dynamic_cast<NotificationRequestWhoIs*>(posted.get()), true);
	}

	static DataResponseWhoIs iAm(unsigned int instance)
	{
		return DataResponseWhoIs(BACnetAddress(), instance, 1476, SEGMENTATION_NONE, 999);
	}

	static std::vector<unsigned int> instances(const std::vector<DataResponseWhoIs>& replies)
	{
		std::vector<unsigned int> found;
		for (const DataResponseWhoIs& reply: replies)
			found.push_back(reply.deviceInstance);
		return found;
	}

	Poco::NotificationQueue bacnetQueue;
	Poco::NotificationQueue responseQueue;
};

TEST_F(Discovery, DiscoveriesAtOnceEachCollectTheAnswersToTheirOwnWhoIs)
{
	// The first discovery waits long; the second is posted while the first still collects, so neither waits
	// for the other, and an answer to one never turns up in the other.
	auto first = std::async(std::launch::async, []()
	{
		std::vector<DataResponseWhoIs> replies;
		BACnetGetHandlerHelper().whoIs(BACnetAddress(), -1, -1, replies, 3000);
		return replies;
	});
	Poco::AutoPtr<NotificationRequestWhoIs> firstRequest = nextWhoIs();
	ASSERT_FALSE(firstRequest.isNull());
	auto second = std::async(std::launch::async, []()
	{
		std::vector<DataResponseWhoIs> replies;
		BACnetGetHandlerHelper().whoIs(BACnetAddress(), 100, 200, replies, 1000);
		return replies;
	});
	Poco::AutoPtr<NotificationRequestWhoIs> secondRequest = nextWhoIs();
	ASSERT_FALSE(secondRequest.isNull());
	EXPECT_EQ(secondRequest->lowLimit, 100);
	EXPECT_EQ(secondRequest->highLimit, 200);

	BACnetGetHandlerHelper::gotIam(iAm(150), secondRequest->id);
	BACnetGetHandlerHelper::gotIam(iAm(7), firstRequest->id);
	BACnetGetHandlerHelper::gotIam(iAm(8), firstRequest->id);
	EXPECT_EQ(instances(second.get()), std::vector<unsigned int>{150});
	// The first is still collecting after the second has ended.
	BACnetGetHandlerHelper::gotIam(iAm(9), firstRequest->id);
	EXPECT_EQ(instances(first.get()), (std::vector<unsigned int>{7, 8, 9}));

	// Answers after the end of a discovery are dropped and do not reach the next one.
	BACnetGetHandlerHelper::gotIam(iAm(10), firstRequest->id);
	auto third = std::async(std::launch::async, []()
	{
		std::vector<DataResponseWhoIs> replies;
		BACnetGetHandlerHelper().whoIs(BACnetAddress(), -1, -1, replies, 200);
		return replies;
	});
	ASSERT_FALSE(nextWhoIs().isNull());
	EXPECT_TRUE(third.get().empty());
}

TEST_F(Discovery, APingAsksForTheOneDeviceAndCountsOnlyItsOwnAnswer)
{
	auto answered = std::async(std::launch::async, []() { return BACnetGetHandlerHelper().pingBACnetDevice(4711); });
	Poco::AutoPtr<NotificationRequestWhoIs> request = nextWhoIs();
	ASSERT_FALSE(request.isNull());
	EXPECT_EQ(request->lowLimit, 4711);
	EXPECT_EQ(request->highLimit, 4711);
	BACnetGetHandlerHelper::gotIam(iAm(4711), request->id);
	EXPECT_TRUE(answered.get());

	auto silent = std::async(std::launch::async, []() { return BACnetGetHandlerHelper().pingBACnetDevice(4712); });
	request = nextWhoIs();
	ASSERT_FALSE(request.isNull());
	BACnetGetHandlerHelper::gotIam(iAm(4712), request->id + 1);
	EXPECT_FALSE(silent.get());
}

TEST_F(Discovery, WithoutABACnetClientNothingIsSentAndNoDeviceIsFound)
{
	BaseHandlerHelper::pQueueBACnetClient = nullptr;
	std::vector<int> ids;
	BACnetGetHandlerHelper().getBACnetDeviceIDs(ids, -1, -1);
	EXPECT_TRUE(ids.empty());
	EXPECT_FALSE(BACnetGetHandlerHelper().pingBACnetDevice(1));
}

TEST(ScopeFilter, NameClausesBecomeTheRangeOfTheWhoIs)
{
	struct Case
	{
		const char* filter;
		int low;
		int high;
	};
	const Case cases[] = {
		{"", -1, -1},
		{"name ge 100 and name le 200", 100, 200},
		{"name eq 5", 5, 5},
		{"name gt 10", 11, 4194303},
		{"name lt 10", 0, 9},
		{"name gt 10 and name gt 20", 21, 4194303},
		{"name ge 1,000", 1000, 4194303},
		{"  name   le   7  ", 0, 7},
		{"name gt x", -1, -1},
		{"gt 5", -1, -1},
		{"name between 5", -1, -1},
		{"id eq 5", -1, -1},
		{"name eq 5 extra and id eq 6", 5, 5},
	};
	for (const Case& c: cases)
	{
		int low = 0;
		int high = 0;
		BACnetGetHandlerHelper::scopeLimits(c.filter, low, high);
		EXPECT_EQ(low, c.low) << c.filter;
		EXPECT_EQ(high, c.high) << c.filter;
	}
}

} // namespace
