// The trend-log pusher's device, trend-log and channel records as they write themselves into the upload
// document, on a real database revised from db/dbRevisions.sql (the property catalogue types each element).

#include "Vendor4242/TrendLogPusher/TrendLogRecords.h"

#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnetServer/Client/DataObjectKey.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;
using ZT::BACnet::Client::DataObjectKey;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::WS::MarkupFactoryJSON;

namespace {

ObjectIdentifier object(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

// Tests build records with log(), render them with written() and then check either the parsed
// object or the raw lastText. GoogleTest makes a new fixture for each test, so neither the
// database object nor the text carries over.
class TrendLogRecords: public ::testing::Test
{
protected:
	// The device written as the JSON document's root object: {"<instance>": {...}}.
	Poco::JSON::Object::Ptr written(DataDevice& device, bool ownDevice)
	{
		std::ostringstream text;
		{
			// The inner block destroys the writer before text.str() is read, so output it makes as
			// late as its destructor is still included.
			MarkupFactoryJSON writer(text, false, false);
			// The base list has to be open before the device writes itself into it. Its name does
			// not become a level of the result: callers find the instance, such as "1200",
			// directly under the root.
			writer.markup(ZT::BACnet::WS::MarkupFactory::BASE_LIST, "devices", false, false, BACNET_DT_NULL, true);
			device.markup(writer, false, ownDevice);
			writer.closeAllOpenMarkups();
		}
		// Each call overwrites this, so a test that compares two renderings must copy the first.
		lastText = text.str();
		Poco::JSON::Parser parser;
		// Malformed JSON, or a root that is not an object, throws here and fails the test.
		auto root = parser.parse(lastText).extract<Poco::JSON::Object::Ptr>();
		return root;
	}

	static DataTrendLog log(unsigned int device, BACNET_OBJECT_TYPE type, unsigned int instance, bool found)
	{
		DataTrendLog record(DataObjectKey(device, type, instance), Poco::Timestamp(0));
		// Set by hand in place of a network read; this flag decides whether the log is counted and
		// written.
		record.found = found;
		record.properties.objectName = "TL " + std::to_string(instance);
		return record;
	}

	ZT::Test::TestDatabase db;
	std::string lastText;
};

TEST_F(TrendLogRecords, ADeviceWithoutFoundLogsIsLeftOutButTheOwnDeviceIsWrittenWithoutLoggers)
{
	DataDevice device(1200);
	device.trendLogs.push_back(log(1200, OBJECT_TRENDLOG, 1, false));
	// The root is still a valid object, but an empty one: a device whose only log is not found
	// adds no key.
	EXPECT_EQ(0u, written(device, false)->size()) << lastText;

	auto own = written(device, true)->getObject("1200");
	// getObject() yields a null pointer for a missing key, so this must stop the test before own
	// is dereferenced.
	ASSERT_TRUE(own) << lastText;
	EXPECT_FALSE(own->has("loggers"));
	EXPECT_TRUE(own->has("daylight-savings-status"));
	// Neither empty description and location nor a local date never read are written.
	for (const char* absent: {"description", "location", "local-date", "local-time", "utc-offset"}) EXPECT_FALSE(own->has(absent)) << absent;
}

// With logs 1 and 3 found and 2 missing, the count is 2 but the keys stay "1" and "3"; the gap is
// not closed by renumbering 3 to 2.
TEST_F(TrendLogRecords, LogsKeepTheirNumberWhenAnEarlierOneIsNotFound)
{
	DataDevice device(77);
	device.trendLogs.push_back(log(77, OBJECT_TRENDLOG, 1, true));
	device.trendLogs.push_back(log(77, OBJECT_TRENDLOG, 2, false));
	device.trendLogs.push_back(log(77, OBJECT_TREND_LOG_MULTIPLE, 3, true));
	EXPECT_EQ(2u, device.getFoundLoggerCnt());
	auto record = written(device, false)->getObject("77");
	ASSERT_TRUE(record) << lastText;
	// Cutting at "loggers" keeps the device's own fields, which come earlier, out of the searches.
	// The quotes in the patterns make "1" match a whole string and not part of "TL 1".
	const std::string loggers = lastText.substr(lastText.find("\"loggers\""));
	EXPECT_NE(std::string::npos, loggers.find("\"1\"")) << lastText;
	EXPECT_EQ(std::string::npos, loggers.find("\"2\"")) << lastText;
	EXPECT_NE(std::string::npos, loggers.find("\"3\"")) << lastText;
	EXPECT_NE(std::string::npos, loggers.find("TL 3")) << lastText;

	// Clears the flag on all the logs at once, taking the count from 2 to 0.
	device.setLoggersFound(false);
	EXPECT_EQ(0u, device.getFoundLoggerCnt());
}

TEST_F(TrendLogRecords, AReadLocalDateIsReplacedByTheControllersClockAndKept)
{
	// POSIX zone strings count west as positive, so -2 means two hours east of UTC. BACnet's
	// offset has the same sign, in minutes, hence -120 below.
	ZT::Test::ScopedTimeZone zone("<+02>-2");
	DataDevice device(5);
	device.trendLogs.push_back(log(5, OBJECT_TRENDLOG, 1, true));
	// Any date set here marks the property as read, which is what makes the date, time and offset
	// appear; 1999 is easy to tell from the present.
	device.properties.localDate.year = 1999;
	device.properties.localDate.month = 1;
	device.properties.localDate.day = 1;
	auto record = written(device, false)->getObject("5");
	ASSERT_TRUE(record) << lastText;
	EXPECT_TRUE(record->has("local-date")) << lastText;
	EXPECT_TRUE(record->has("local-time")) << lastText;
	EXPECT_EQ("-120", record->getValue<std::string>("utc-offset")) << lastText;
	// Writing also changes the record: the offset and date are stored back into the device passed
	// by reference.
	EXPECT_EQ(-120, device.properties.utcOffset);
	EXPECT_GE(device.properties.localDate.year, 2024);
	EXPECT_EQ(std::string::npos, lastText.find("1999"));
}

TEST_F(TrendLogRecords, OptionalTrendLogAndChannelPropertiesAppearOnlyOnceRead)
{
	DataDevice device(9);
	DataTrendLog record = log(9, OBJECT_TRENDLOG, 4, true);
	// 4294967295 is -1 as an unsigned 32-bit number, the index that means the whole property.
	record.channels.emplace_back(object(OBJECT_DEVICE, 9), BACnetDeviceObjectPropertyReference(object(OBJECT_ANALOG_INPUT, 3), PROP_PRESENT_VALUE, 4294967295u, object(OBJECT_DEVICE, 9)));
	record.channels.back().properties.objectName = "Room temperature";
	// push_back() copies the record, so later changes must go through device.trendLogs[0] and not
	// through record.
	device.trendLogs.push_back(record);
	written(device, false);
	const std::string bare = lastText;
	for (const char* absent: {"align-intervals", "log-interval", "interval-offset", "reliability", "units", "max-pres-value"})
		EXPECT_EQ(std::string::npos, bare.find(std::string("\"") + absent + "\"")) << absent << " in " << bare;
	// Keys are matched letter for letter, so this text must stay identical to what the record
	// writes.
	EXPECT_NE(std::string::npos, bare.find("\"unique-idetnifier\"")) << bare;
	EXPECT_NE(std::string::npos, bare.find("\"device-name\"")) << bare;
	EXPECT_NE(std::string::npos, bare.find("Room temperature")) << bare;

	// Four fields are assigned but five keys are expected afterwards: log-interval and
	// interval-offset appear without being set here.
	device.trendLogs[0].properties.alignIntervals = 1;
	device.trendLogs[0].properties.proprietaryType = 2;
	device.trendLogs[0].channels[0].properties.units = 62;
	// Zero is a real value and must count as read, so an unread reliability cannot be represented
	// by 0.
	device.trendLogs[0].channels[0].properties.reliability = 0;
	written(device, false);
	for (const char* present: {"align-intervals", "log-interval", "interval-offset", "reliability", "units"})
		EXPECT_NE(std::string::npos, lastText.find(std::string("\"") + present + "\"")) << present << " in " << lastText;
}

TEST(TrendLogRecordTables, RequiredPropertiesAndTheChannelsClosedTable)
{
	EXPECT_TRUE(DataDevice::Properties::isRequired(PROP_SYSTEM_STATUS));
	EXPECT_FALSE(DataDevice::Properties::isRequired(PROP_LOCATION));
	EXPECT_TRUE(DataTrendLog::Properties::isRequired(PROP_TOTAL_RECORD_COUNT));
	EXPECT_FALSE(DataTrendLog::Properties::isRequired(PROP_LOG_INTERVAL));
	EXPECT_TRUE(DataChannel::Properties::isRequired(PROP_VENDOR_NAME));
	EXPECT_FALSE(DataChannel::Properties::isRequired(PROP_UNITS));
	// An optional property such as units returns false, while one outside the channel's table
	// throws, so callers cannot mistake unknown for optional.
	EXPECT_THROW(DataChannel::Properties::isRequired(PROP_PRESENT_VALUE), Poco::InvalidArgumentException);
}

TEST(TrendLogRecordTables, ATrendLogAndATrendLogMultipleOfOneInstanceAreDifferentLogs)
{
	const DataTrendLog plain(DataObjectKey(3, OBJECT_TRENDLOG, 5), Poco::Timestamp(0));
	// The three checks change one part at a time: all equal matches, then another type, then
	// another device, each of which is enough to refuse.
	EXPECT_TRUE(plain.isLog(object(OBJECT_DEVICE, 3), object(OBJECT_TRENDLOG, 5)));
	EXPECT_FALSE(plain.isLog(object(OBJECT_DEVICE, 3), object(OBJECT_TREND_LOG_MULTIPLE, 5)));
	EXPECT_FALSE(plain.isLog(object(OBJECT_DEVICE, 4), object(OBJECT_TRENDLOG, 5)));
}

} // namespace
