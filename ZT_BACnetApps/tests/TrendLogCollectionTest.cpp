// The trend-log pusher's stored list of last-uploaded times: merging it into the records, building it from
// them, and putting it back after a failed upload.

#include "Vendor4242/TrendLogPusher/TrendLogCollection.h"

#include "ZT_BACnetApps/AppBase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::ValueContainer;
typedef TrendLogCollection::LastUploaded LastUploaded;

namespace {

// Type and instance together form the identifier, so two objects with the same instance but
// different types stay distinct.
ObjectIdentifier object(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

// Takes the device first, while LastUploaded wants the logged object first. Poco::Timestamp counts
// microseconds, so 100 seconds become 100000000.
LastUploaded entry(unsigned int device, BACNET_OBJECT_TYPE type, unsigned int instance, Poco::Timestamp::TimeVal seconds)
{
	return LastUploaded(object(type, instance), object(OBJECT_DEVICE, device), Poco::Timestamp(seconds * 1000000));
}

class StoredLoggers: public ::testing::Test
{
protected:
	// The callbacks replace the database: one keeps the value in stored and counts the call, the
	// other hands that value back.
	StoredLoggers():
		collection([this](const ValueContainer& value) { stored = value; ++stores; }, [this](ValueContainer& value) { value = stored; })
	{
		// The capture lasts for the whole test and ends in the destructor, so a test of this
		// fixture must not start one of its own.
		testing::internal::CaptureStdout();
	}

	~StoredLoggers() override { testing::internal::GetCapturedStdout(); }

	Poco::Timestamp::TimeVal seconds(std::size_t device, std::size_t log) const
	{
		// at() throws on a missing device or log, which fails the test instead of reading past the
		// end. The division drops fractions of a second.
		return collection.devices.at(device).trendLogs.at(log).lastUploaded.getUploaded().epochMicroseconds() / 1000000;
	}

	ValueContainer stored;
	int stores = 0;
	// Declared last because its callbacks use stored and stores, which therefore exist before it
	// and outlive it.
	TrendLogCollection collection;
};

TEST_F(StoredLoggers, ATrendLogAndATrendLogMultipleOfOneInstanceKeepTheirOwnTimes)
{
	// The records follow the order of the entries: device 3 comes first with its two logs, then
	// device 4 with one. All three logs have instance 5, so only type and device tell them apart.
	collection.initLoggers({entry(3, OBJECT_TRENDLOG, 5, 100), entry(3, OBJECT_TREND_LOG_MULTIPLE, 5, 200), entry(4, OBJECT_TRENDLOG, 5, 300)}, false);
	ASSERT_EQ(2u, collection.devices.size());
	ASSERT_EQ(2u, collection.devices[0].trendLogs.size());
	EXPECT_EQ(100, seconds(0, 0));
	EXPECT_EQ(200, seconds(0, 1));
	EXPECT_EQ(300, seconds(1, 0));

	// Merging a shorter list updates the matching record and leaves the others: the plain trend
	// log keeps its 100.
	collection.initLoggers({entry(3, OBJECT_TREND_LOG_MULTIPLE, 5, 250)}, false);
	EXPECT_EQ(100, seconds(0, 0));
	EXPECT_EQ(250, seconds(0, 1));
}

TEST_F(StoredLoggers, MergingTakesLaterTimesUnlessOverwritingAndNeverGoesBeforeStartFrom)
{
	// The lower limit for every merge below: the entry of 100 is raised to 150, while 400 stays as
	// it is.
	collection.startFrom = Poco::Timestamp(150 * 1000000);
	collection.initLoggers({entry(3, OBJECT_TRENDLOG, 1, 100), entry(3, OBJECT_TRENDLOG, 2, 400)}, false);
	EXPECT_EQ(150, seconds(0, 0));
	EXPECT_EQ(400, seconds(0, 1));
	// Without overwriting, the earlier 300 loses against the 400 already held.
	collection.initLoggers({entry(3, OBJECT_TRENDLOG, 2, 300)}, false);
	EXPECT_EQ(400, seconds(0, 1));
	// Overwriting lets 300 replace 400, but the limit still holds, so 120 becomes 150.
	collection.initLoggers({entry(3, OBJECT_TRENDLOG, 2, 300), entry(3, OBJECT_TRENDLOG, 1, 120)}, true);
	EXPECT_EQ(300, seconds(0, 1));
	EXPECT_EQ(150, seconds(0, 0));
}

TEST_F(StoredLoggers, TheStoredListComesBackAsItWasAndAFailedUploadPutsItBack)
{
	collection.initLoggers({entry(3, OBJECT_TRENDLOG, 1, 100), entry(3, OBJECT_TREND_LOG_MULTIPLE, 1, 200)}, false);
	collection.store();
	EXPECT_EQ(1, stores);
	const std::vector<LastUploaded> list = TrendLogCollection::loggersOf(stored);
	ASSERT_EQ(2u, list.size());
	EXPECT_EQ(OBJECT_TREND_LOG_MULTIPLE, list[1].getObjectIdentifier().getObjectType());

	// The document writer advances the times while it writes; the upload then fails.
	for (DataTrendLog& log: collection.devices[0].trendLogs) log.lastUploaded.setUploaded(Poco::Timestamp(900 * 1000000));
	// A result of 0 stands for the failed upload: the stored times replace the advanced ones, 0 is
	// passed on, and nothing is stored, so the count stays at 1.
	EXPECT_EQ(0, settleUpload(0, collection));
	EXPECT_EQ(100, seconds(0, 0));
	EXPECT_EQ(200, seconds(0, 1));
	EXPECT_EQ(1, stores);

	for (DataTrendLog& log: collection.devices[0].trendLogs) log.lastUploaded.setUploaded(Poco::Timestamp(900 * 1000000));
	// A successful upload keeps the advanced times and stores them, which raises the count to 2.
	EXPECT_EQ(1, settleUpload(1, collection));
	EXPECT_EQ(2, stores);
	// Reads the list through the callback again, so the 900 has to have reached the stored value
	// and not just the records.
	collection.reload();
	EXPECT_EQ(900, seconds(0, 1));
}

TEST_F(StoredLoggers, OneStoredLoggerIsAListOfOneAndOtherValuesAreNone)
{
	collection.initLoggers({entry(8, OBJECT_TRENDLOG, 2, 100)}, false);
	ValueContainer single;
	collection.getDevicesAsValueContainer(single);
	EXPECT_EQ(1u, TrendLogCollection::loggersOf(single).size());
	// A default-constructed value gives an empty list and no exception.
	EXPECT_TRUE(TrendLogCollection::loggersOf(ValueContainer()).empty());
}

TEST_F(StoredLoggers, BlackListedReferencesAreRecognised)
{
	collection.blackList.emplace_back(object(OBJECT_TRENDLOG, 5), object(OBJECT_DEVICE, 3));
	EXPECT_TRUE(collection.isBlackList(BACnetDeviceObjectReference(object(OBJECT_TRENDLOG, 5), object(OBJECT_DEVICE, 3))));
	// Same device and same instance, but another object type, so the entry does not match.
	EXPECT_FALSE(collection.isBlackList(BACnetDeviceObjectReference(object(OBJECT_TREND_LOG_MULTIPLE, 5), object(OBJECT_DEVICE, 3))));
}

// The list kept in the pusher's app parameter 86 of a real database, written and read through the app base.
TEST(StoredLoggersInTheDatabase, TheListSurvivesTheParameterRowWithTypesAndTimes)
{
	using ZT::BACnet::App::AppBase;
	ZT::Test::TestDatabase db;
	// Instance 7 and property 86 are the ids both lambdas below use, so the three places have to
	// change together.
	db.exec("INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (500, 4242, 500, 2, 'pusher');"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, structure, name) "
		"VALUES (1, 500, 1, 1, NULL, 0, 'root'), (86, 500, 1, 86, 3513, 2, 'loggers');"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, name) VALUES (7, 500, 'pusher')");
	auto store = [](const ValueContainer& value) { AppBase::dbUpdatePropertyInstance(7, 86, value, 4294967295u); };
	auto read = [](ValueContainer& value) { AppBase::dbGetPropertyInstance(7, 86, value); };
	testing::internal::CaptureStdout();
	TrendLogCollection written(store, read);
	written.initLoggers({entry(3, OBJECT_TRENDLOG, 5, 1700000000), entry(3, OBJECT_TREND_LOG_MULTIPLE, 5, 1700000100)}, false);
	written.store();

	// A second collection that shares nothing with the first but the database row, so whatever it
	// holds after reload() was read from there.
	TrendLogCollection readBack(store, read);
	readBack.reload();
	testing::internal::GetCapturedStdout();
	// On failure the message shows the stored text, which tells a bad write from a bad read.
	ASSERT_EQ(1u, readBack.devices.size()) << db.queryFromOutside("SELECT value FROM ap_app_property_instance");
	ASSERT_EQ(2u, readBack.devices[0].trendLogs.size());
	for (std::size_t i = 0; i < 2; ++i)
	{
		const LastUploaded& want = written.devices[0].trendLogs[i].lastUploaded;
		const LastUploaded& got = readBack.devices[0].trendLogs[i].lastUploaded;
		EXPECT_EQ(static_cast<uint32_t>(want.getObjectIdentifier()), static_cast<uint32_t>(got.getObjectIdentifier()));
		// Compares in steps of 10000 microseconds, the hundredths of a second that a BACnet time
		// can hold; anything finer need not survive. 1700000000 seconds give 170000000000 on both
		// sides.
		EXPECT_EQ(want.getUploaded().epochMicroseconds() / 10000, got.getUploaded().epochMicroseconds() / 10000);
	}
}

} // namespace
