// The trend-log pusher's upload schedule, file names and the shown part of a hub connection string.

#include "ZT_BACnetApps/Vendor4242/TrendLogPusher/TrendLogDelivery.h"

#include <Poco/DateTime.h>

#include <gtest/gtest.h>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;

namespace {

Poco::Timestamp utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
	return Poco::DateTime(year, month, day, hour, minute, second, millisecond).timestamp();
}

TEST(UploadSchedule, NormalisingKeepsOffsetAndRetriesInsideThePeriod)
{
	struct Case
	{
		Poco::UInt32 interval, offset, retries, retryMinutes;
		Poco::UInt32 wantInterval, wantOffset, wantRetries;
	};
	// The offset is capped at one second below the period: 15 * 60 - 1 = 899. An interval of 0
	// becomes 1. Retries must fall before the next period: 5 at 4 minutes leaves 3 (4, 8, 12; 16
	// is too late), and one at 15 minutes is already too late.
	const Case cases[] = {
		{15, 3600, 0, 0, 15, 899, 0}, {0, 0, 0, 0, 1, 0, 0}, {15, 0, 3, 15, 15, 0, 0}, {15, 0, 5, 4, 15, 0, 3}, {15, 0, 2, 5, 15, 0, 2},
	};
	for (const Case& c: cases)
	{
		// Aggregate initialisation, so the values depend on the order in which UploadSchedule
		// declares its members.
		UploadSchedule schedule{c.interval, c.offset, c.retries, c.retryMinutes};
		schedule.normalise();
		EXPECT_EQ(c.wantInterval, schedule.intervalMinutes) << c.interval;
		EXPECT_EQ(c.wantOffset, schedule.offsetSeconds) << c.interval << "/" << c.offset;
		EXPECT_EQ(c.wantRetries, schedule.retries) << c.retries << " x " << c.retryMinutes;
	}
}

TEST(UploadSchedule, WaitsForTheOffsetAfterTheNextPeriodBoundaryOrTheRetryInterval)
{
	const UploadSchedule quarter{15, 0, 2, 5};
	// From 10:07:30 to 10:15 is 450 s. With a retry count of 1 the clock time no longer matters
	// and the 5 retry minutes apply.
	EXPECT_EQ(450000, quarter.timeoutMilliseconds(utc(2026, 3, 5, 10, 7, 30), 0));
	EXPECT_EQ(300000, quarter.timeoutMilliseconds(utc(2026, 3, 5, 10, 7, 30), 1));
	// The 10:30 slot of an hourly upload at offset 30 minutes is passed over at 10:10.
	const UploadSchedule hourly{60, 1800, 0, 0};
	// The next boundary is 11:00, plus 30 minutes gives 11:30, 80 minutes away. The case below
	// shows that milliseconds past the slot are deducted.
	EXPECT_EQ(80LL * 60000, hourly.timeoutMilliseconds(utc(2026, 3, 5, 10, 10, 0), 0));
	EXPECT_EQ(60LL * 60000 - 250, hourly.timeoutMilliseconds(utc(2026, 3, 5, 11, 30, 0, 250), 0));
}

TEST(UploadNames, FileNamesFollowFormatAndCompression)
{
	const Poco::Timestamp when = utc(2017, 3, 5, 14, 7, 9, 123);
	struct Case
	{
		int format, compression;
		const char* name;
	};
	// Uncompressed names take their extension from the format, and format 2 has none. Compression
	// 1 or 2 replaces it with .gz or .zlib, and 7 leaves no extension even for format 1.
	const Case cases[] = {{1, 0, "tl_A1_170305_140709123.json"}, {1, 1, "tl_A1_170305_140709123.gz"}, {2, 0, "tl_A1_170305_140709123"},
		{0, 0, "tl_A1_170305_140709123.xml"}, {3, 0, "tl_A1_170305_140709123.jsonp"}, {0, 2, "tl_A1_170305_140709123.zlib"},
		{1, 7, "tl_A1_170305_140709123"}};
	for (const Case& c: cases) EXPECT_EQ(c.name, uploadFileName("A1", when, c.format, c.compression)) << c.format << "/" << c.compression;
}

TEST(UploadNames, OnlyTheHostOfAConnectionStringIsShown)
{
	EXPECT_EQ("hub.example.net", hubHostName("HostName=hub.example.net;DeviceId=d;SharedAccessKey=c2VjcmV0"));
	EXPECT_EQ("hub.example.net", hubHostName("DeviceId=d;HostName=hub.example.net"));
	// Without a HostName part the result is empty and does not fall back to the input, which would
	// expose the key.
	EXPECT_EQ("", hubHostName("DeviceId=d;SharedAccessKey=c2VjcmV0"));
}

} // namespace
