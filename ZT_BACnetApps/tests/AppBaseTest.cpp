/*
 * Checks how an app reads and stores its parameters in the database, how the end of its body is
 * reported, and how property and object headers are printed. The database tests share a fixture
 * that seeds one app and its two instances, so each test adds only the stored values it needs. For
 * the end of a body, run() is called on the test's own thread, and the notification it leaves is
 * taken from the app manager's queue by the test itself. The later tests call static functions
 * with fixed inputs: the COV display text, the command and exclude-zone waits, and the bus id
 * list.
 */
#include "ZT_BACnetApps/AppBase.h"
#include "ZT_BACnetApps/AppManager.h"

#include "ZT_Utility/KemLogSystem.h"

#include "TestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using ZT::BACnet::App::AppBase;
using ZT::BACnet::App::AppManager;
using ZT::BACnet::App::DataPropertyValue;
using ZT::BACnet::App::NotificationAppTermination;
using ZT::BACnet::ValueContainer;
using ZT::Utility::KemLogSystem;

namespace {

// The highest 32-bit unsigned value, passed as the array index to address the whole value instead
// of one position.
const unsigned int ALL = 4294967295u;

/// An app whose body the test gives.
class BodyApp: public AppBase
{
public:
	// The id given here should be one that SetUp inserts, 11 or 12.
	BodyApp(int idAppInstance, std::function<bool()> body): AppBase(idAppInstance), _body(std::move(body)) {}

	const std::string& appName() const override
	{
		// Static because the method returns a reference, which has to stay valid after the call.
		static const std::string name("BodyApp");
		return name;
	}

	// The result becomes the restart flag of the termination notification. An exception from the
	// body is not caught here and leaves through this call into run().
	bool descRun() override { return _body(); }

private:
	std::function<bool()> _body;
};

/// One app with four parameters (Unsigned, CharacterString, Unsigned, Unsigned) under a root, and two
/// instances of it: 11 and 12.
class AppBaseTest: public testing::Test
{
protected:
	void SetUp() override
	{
		// Row 500 is its own parent, which makes it the root. Each parameter's row id is 500 plus
		// its id, and the update test relies on that. No instance values are inserted, so both
		// instances start with the defaults alone.
		database.exec(
			"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (50, 4242, 1, 2, 'Probe');"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
			" structure, default_value, id_bn_eng_unit) VALUES"
			" (500, 50, 500, 0, 0, 0, 0, NULL, 95),"
			" (501, 50, 500, 1, 2, 2, 0, '7', 95),"
			" (502, 50, 500, 2, 7, 7, 0, 'text', 95),"
			" (503, 50, 500, 3, 2, 2, 0, '30', 73),"
			" (504, 50, 500, 4, 2, 2, 0, '40', 95);"
			"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr) VALUES"
			" (11, 50, 1, 1), (12, 50, 1, 2)");
	}

	// Gives each record as "id=text/unit", for example "3=30/73". With id left at -1 the
	// parameters all come back; any other id selects one.
	std::vector<std::string> texts(int idAppInstance, int id = -1)
	{
		std::vector<DataPropertyValue> records;
		std::vector<std::string> result;
		for (const DataPropertyValue& record: AppBase::dbGetPropertyInstances(idAppInstance, records, id))
		{
			std::string text;
			result.push_back(std::to_string(record.id) + "=" + record.value.getText(text) + "/" + std::to_string(record.engUnit));
		}
		return result;
	}

	// gtest builds a new fixture object for each test, so the fixed ids in SetUp do not collide
	// between tests.
	ZT::Test::TestDatabase database;
};

TEST_F(AppBaseTest, ParametersCarryTheValuesOfTheirOwnInstanceOrTheDefaults)
{
	// A value stored only for the other instance must neither drop nor shift this instance's parameters.
	database.exec("INSERT INTO ap_app_property_instance (id_ap_app_instance, id_ap_app_property, value) VALUES"
		" (12, 502, 'other'), (12, 503, '33'), (11, 504, '44')");
	// Instance 11 has only row 504 stored, so parameter 4 reads 44 and the others fall back to
	// their defaults. Instance 12 is the reverse case: 2 and 3 are stored, 4 gives the default 40.
	// The root, id 0, is in neither list.
	EXPECT_EQ(texts(11), (std::vector<std::string>{"1=7/95", "2=text/95", "3=30/73", "4=44/95"}));
	EXPECT_EQ(texts(12), (std::vector<std::string>{"1=7/95", "2=other/95", "3=33/73", "4=40/95"}));
	EXPECT_EQ(texts(11, 3), (std::vector<std::string>{"3=30/73"}));
	EXPECT_EQ(texts(11, 9), (std::vector<std::string>{}));

	// A stored text that does not parse keeps its place.
	database.exec("UPDATE ap_app_property_instance SET value='not a number' WHERE id_ap_app_property=503");
	EXPECT_EQ(texts(12).size(), 4u);
	// Had the unparsable parameter 3 been dropped, parameter 4 would have moved to position 2, and
	// at() would throw here instead of reading past the end.
	EXPECT_EQ(texts(12).at(3), "4=40/95");

	// An id the app does not have leaves the output as it was.
	DataPropertyValue kept;
	// A marker that matches no parameter id, so any write to the record would show.
	kept.id = 77;
	EXPECT_EQ(0, AppBase::dbGetPropertyInstance(11, 9, kept));
	EXPECT_EQ(77, kept.id);
	ValueContainer value;
	EXPECT_EQ(1, AppBase::dbGetPropertyInstance(11, 4, value));
	EXPECT_EQ(44u, value.getUInt());
}

TEST_F(AppBaseTest, UpdatesReplaceOrInsertAWholeValueAndStoreNothingForAMissingArrayPosition)
{
	struct Case
	{
		const char* name;
		int id;
		unsigned int index;
		// The expected return value: 0 when a stored row was replaced, 1 when a row had to be
		// inserted.
		int result;
		const char* stored;
	};
	// Only parameter 1 gets a row, so the first case replaces one while the cases for 3 and 4 must
	// insert.
	database.exec("INSERT INTO ap_app_property_instance (id_ap_app_instance, id_ap_app_property, value) VALUES (11, 501, '1')");
	ValueContainer value;
	// Datatype 2 and tag 2 are those of parameters 1, 3 and 4 in SetUp. The loop would prove
	// nothing with a value that failed to parse, hence the ASSERT.
	ASSERT_TRUE(value.setText(static_cast<BACnetDataType>(2), static_cast<BACNET_APPLICATION_TAG>(2), "99", true));
	const Case cases[] = {
		{"whole value over a stored row", 1, ALL, 0, "99"},
		{"whole value without a stored row", 3, ALL, 1, "99"},
		{"index 0 without a stored row", 4, 0, 1, "99"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.result, AppBase::dbUpdatePropertyInstance(11, c.id, value, c.index));
		// Reads the table directly, so the check does not depend on the read functions of AppBase.
		EXPECT_EQ(c.stored, database.queryInSession("SELECT value FROM ap_app_property_instance WHERE id_ap_app_instance=11"
			" AND id_ap_app_property=" + std::to_string(500 + c.id)));
	}
	// The other instance is untouched.
	EXPECT_EQ("0", database.queryInSession("SELECT COUNT(*) FROM ap_app_property_instance WHERE id_ap_app_instance=12"));
	// A parameter the app does not have is refused by the schema: logged, -1.
	EXPECT_EQ(-1, AppBase::dbInsertPropertyInstance(11, 9, value));
}

TEST_F(AppBaseTest, TheEndOfTheBodyReachesTheAppManagerWithTheRestartFlag)
{
	struct Case
	{
		const char* name;
		std::function<bool()> body;
		bool restart;
		// The start of the one expected log entry, or null when nothing may be logged.
		const char* logged;
	};
	const Case cases[] = {
		{"done", [] { return false; }, false, nullptr},
		{"again", [] { return true; }, true, nullptr},
		{"Poco exception", []() -> bool { throw Poco::IOException("disk gone"); }, true, "I/O error: disk gone"},
		{"standard exception", []() -> bool { throw std::runtime_error("broken"); }, true, "broken"},
		{"anything else", []() -> bool { throw 5; }, true, "Unknown Exception"},
	};
	Poco::NotificationQueue queueApps;
	// Constructing the manager registers it with AppBase, which is how the app finds the queue and
	// the device instance. It is never run here, so nothing else takes notifications from the
	// queue.
	AppManager appManager(1, 4242, &queueApps, nullptr);
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		KemLogSystem::replaceLogger(new KemLogSystem("BACnet Server", 1));
		BodyApp app(11, c.body);
		EXPECT_EQ(app.getQueueAppManager(), &queueApps);
		EXPECT_EQ(4242u, app.getBACnetServerDeviceInstance());
		app.run();
		// run() has already returned, so the notification must be waiting; this call does not
		// block and gives null on an empty queue. The AutoPtr takes over the reference.
		Poco::AutoPtr<Poco::Notification> pNf(queueApps.dequeueNotification());
		auto* pEnd = dynamic_cast<NotificationAppTermination*>(pNf.get());
		// Catches both an empty queue and a notification of another type, since the cast gives
		// null for either.
		ASSERT_NE(nullptr, pEnd);
		EXPECT_EQ(&app, pEnd->_pApp);
		EXPECT_EQ(c.restart, pEnd->_restart);
		KemLogSystem::replaceLogger(nullptr);
		const std::vector<std::string> logged = database.loggedParams(13);
		if (c.logged == nullptr)
			EXPECT_TRUE(logged.empty());
		else
		{
			ASSERT_EQ(1u, logged.size());
			// Position 0 means the entry begins with the message followed by a slash, as in "I/O
			// error: disk gone/".
			EXPECT_EQ(0u, logged[0].find(std::string(c.logged) + "/"));
		}
		// Without this, the second throwing case would find two entries instead of one.
		database.exec("DELETE FROM lg_log");
	}
}

TEST_F(AppBaseTest, PropertyHeadersNameTheIndexAndTheStructure)
{
	struct Case
	{
		BACNET_OBJECT_TYPE type;
		BACNET_PROPERTY_ID property;
		// For an array, -1 prints as ALL, 0 as COUNT and 2 as the number itself. A single value
		// gets no brackets.
		int index;
		const char* line;
	};
	const Case cases[] = {
		{OBJECT_DEVICE, PROP_OBJECT_LIST, -1, "\t(76)object-list[ALL] (ARRAY):\n"},
		{OBJECT_DEVICE, PROP_OBJECT_LIST, 0, "\t(76)object-list[COUNT] (ARRAY):\n"},
		{OBJECT_DEVICE, PROP_OBJECT_LIST, 2, "\t(76)object-list[2] (ARRAY):\n"},
		{OBJECT_ANALOG_VALUE, PROP_PRESENT_VALUE, -1, "\t(85)present-value (SINGLE_VALUE):\n"},
		{OBJECT_DEVICE, static_cast<BACNET_PROPERTY_ID>(4000000), -1, "\tUnknown BACnet property\n"},
	};
	for (const Case& c: cases)
	{
		std::ostringstream os;
		AppBase::printPropertyHeader(os, c.type, ZT::BACnet::Client::DataPropertyRef(c.property, c.index), "\t");
		EXPECT_EQ(c.line, os.str());
	}
	std::ostringstream os;
	AppBase::printObjectHeader(os, ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 266771), "\t");
	EXPECT_EQ("\t(8)device[266771]:\n", os.str());
}

} // namespace

#include "AppSubscribeCOV.h"

namespace {

TEST(AppSubscribeCOVTest, TheDisplayShowsWhatARemoteDeviceReportsOnlyAsANumber)
{
	struct Case
	{
		const char* reported;
		const char* shown;
	};
	// The text must be a number as a whole: "1;2" starts with a digit and is still refused.
	// Accepted text is shown as reported, so "1e3" does not become 1000.
	const Case cases[] = {
		{"21.53", "21.53"}, {"-4", "-4"}, {"1e3", "1e3"}, {"12345678", "12345678"},
		{"", "?"}, {"$(reboot)", "?"}, {"-rf", "?"}, {"1;2", "?"}, {"NULL", "?"},
	};
	for (const Case& c: cases)
		EXPECT_EQ(c.shown, ZT::BACnet::App::AppSubscribeCOV::numberOrUnknown(c.reported)) << c.reported;
}

} // namespace

#include "Vendor4242/AppPeripheralCommand.h"

#include <Poco/DateTime.h>

namespace {

using ZT::BACnet::App::Vendor4242::PeripheralCommand::AppPeripheralCommand;

// The day is fixed, so the expected waits do not depend on when the test runs.
Poco::Timestamp utc(int hour, int minute, int second)
{
	return Poco::DateTime(2026, 12, 17, hour, minute, second).timestamp();
}

TEST(AppPeripheralCommandTest, CommandsGoOutAtTheOffsetOfThePeriodAfterTheCurrentOne)
{
	struct Case
	{
		int period;
		int offset;
		Poco::Timestamp now;
		std::int64_t waitMs;
	};
	// At 10:20:30 with a period of 60 the current period ends at 11:00. Offset 5 gives 11:05:00,
	// which is 44 min 30 s away, or 2670000 ms. An offset beyond the period wraps: 75 counts as
	// 15.
	const Case cases[] = {
		{60, 5, utc(10, 20, 30), 2670000},       // 11:05:00
		{60, 75, utc(10, 20, 30), 3270000},      // as offset 15: 11:15:00
		{60, 30, utc(10, 10, 0), 4800000},       // 11:30, not 10:30
		{1, 0, utc(10, 10, 0), 60000},
	};
	for (const Case& c: cases)
		EXPECT_EQ(c.waitMs, AppPeripheralCommand::commandWaitMs(c.period, c.offset, c.now)) << c.period << "/" << c.offset;
	// No period: no command time, and no division by zero.
	EXPECT_THROW(AppPeripheralCommand::commandWaitMs(0, 0, utc(10, 0, 0)), Poco::InvalidArgumentException);
}

TEST(AppPeripheralCommandTest, APendingTerminationWaitsForTheEndOfTheExcludeZoneItFallsIn)
{
	struct Case
	{
		unsigned int start;
		unsigned int length;
		Poco::Timestamp now;
		std::int64_t waitMs;
	};
	// Inside a zone the wait lasts until its end: from 10:35:00 to 10:38:00 is 180000 ms. Outside,
	// it is 10 ms. The end is exclusive, so 10:49:59 still waits 1 s and 10:50:00 no longer does.
	const Case cases[] = {
		{10, 4, utc(10, 35, 0), 180000},   // in [34, 38)
		{10, 4, utc(10, 30, 0), 10},       // between zones
		{10, 4, utc(10, 11, 30), 150000},  // in [10, 14)
		{10, 4, utc(10, 49, 59), 1000},    // in [46, 50)
		{10, 4, utc(10, 50, 0), 10},
		{0, 0, utc(10, 0, 0), 10},         // no step: the search ends
	};
	for (const Case& c: cases)
		EXPECT_EQ(c.waitMs, AppPeripheralCommand::excludeZoneWaitMs(c.start, c.length, c.now)) << c.start << "/" << c.length;
}

TEST(AppPeripheralCommandTest, BusIdsAreTheNonZeroNumbersOfTheText)
{
	// Spaces, semicolons, bars and commas all separate. The "x", the 0 and the empty place between
	// two commas add no id, and the order of the text is kept.
	EXPECT_EQ((std::vector<int>{3, 5, 7}), AppPeripheralCommand::busIdsOf(" 3; 5|x,0,,7"));
	EXPECT_EQ((std::vector<int>{}), AppPeripheralCommand::busIdsOf(""));
}

} // namespace
