// The Pulse Converter on real configuration rows: pulses counted and scaled, Adjust_Value and Scale_Factor
// written as a client's WriteProperty carries them, and Count and Update_Time kept in the database no more often
// than the store interval allows, but never lost.

#include "ObjectFixture.h"

#include "Objects/KemObjectPulseConverter.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <Poco/LocalDateTime.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZT::BACnet::Server;
using ZT::Test::ObjectFixture;
using ZT::Test::PropertyRow;
using ZT::Test::ReadAnswer;
using ZT::Test::WriteAnswer;
using ZT::Test::eventually;
using ZT::Test::realValue;

namespace {

const std::uint32_t MAX_COUNT = std::numeric_limits<std::uint32_t>::max();

/// A pulse converter's rows: the required properties, Adjust_Value and the counting properties, with the given
/// ones replacing or added to them.
std::vector<PropertyRow> converterRows(std::vector<PropertyRow> more = {})
{
	std::vector<PropertyRow> rows = {
		{75, std::nullopt}, {77, std::string("Water meter")}, {79, std::nullopt}, {85, std::nullopt},
		{111, std::nullopt}, {36, std::string("0")}, {81, std::string("0")}, {117, std::string("95")},
		{188, std::string("1")}, {176, std::string("0")}, {177, std::string("0")}, {189, std::nullopt},
		{179, std::nullopt}, {178, std::string("0")}, {371, std::nullopt}};
	for (const PropertyRow& row : more)
	{
		bool replaced = false;
		for (PropertyRow& existing : rows)
		{
			if (existing.property == row.property)
			{
				existing = row;
				replaced = true;
			}
		}
		if (!replaced)
			rows.push_back(row);
	}
	return rows;
}

/// The stored text of a BACnetDateTime.
std::string dateTimeText(const Poco::Timestamp& time)
{
	ZT::BACnet::DataType::BACnetDateTime value;
	value.setTimestamp(time);
	ZT::BACnet::ValueContainer container;
	container.setValue(value, nullptr);
	std::string text;
	return container.getText(text);
}

} // namespace

class PulseConverter: public ObjectFixture
{
protected:
	/// What another connection sees as the stored value of the object's property.
	std::string stored(const KemObject& object, int property) const
	{
		return db.queryFromOutside("SELECT ifnull(b.value,'NULL') FROM bn_device_object_property b, bn_properties_in_object c "
			"WHERE b.id_bn_device_object=" + std::to_string(object.getIdBnDeviceObject())
			+ " AND c.id_bn_properties_in_object=b.id_bn_properties_in_object AND c.id_bn_property_type=" + std::to_string(property));
	}

	/// A second object over the rows of the first, as the next start of the server builds it.
	Poco::AutoPtr<KemObjectPulseConverter> reopen(const KemObject& object)
	{
		Poco::AutoPtr<KemObjectPulseConverter> again(new KemObjectPulseConverter(object.getIdBnDeviceObject(), object.getInstance()));
		again->setParentDeviceObject(device.get());
		again->afterConstructMustCall();
		return again;
	}

	static float readReal(KemObject& object, BACNET_PROPERTY_ID property)
	{
		const ReadAnswer answer = read(object, property);
		EXPECT_GT(answer.result, 0) << property;
		EXPECT_EQ(answer.values.size(), 1u);
		if (answer.values.size() != 1 || answer.values[0].tag != BACNET_APPLICATION_TAG_REAL)
			return std::nanf("");
		return answer.values[0].value.real;
	}

	static std::uint32_t readUnsigned(KemObject& object, BACNET_PROPERTY_ID property)
	{
		const ReadAnswer answer = read(object, property);
		EXPECT_GT(answer.result, 0) << property;
		EXPECT_EQ(answer.values.size(), 1u);
		if (answer.values.size() != 1 || answer.values[0].tag != BACNET_APPLICATION_TAG_UNSIGNED_INT)
			return 12345678;
		return answer.values[0].value.unsigned_int;
	}
};

TEST_F(PulseConverter, CountsPulsesOfPresentValueAndScalesThem)
{
	for (bool covEnabled : {false, true})
	{
		SCOPED_TRACE(covEnabled);
		KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{188, std::string("0.5")}}), covEnabled);
		takeCov();
		for (int i = 0; i < 10; ++i)
			converter.pulse(PROP_PRESENT_VALUE);
		// A pulse of a port bound to another property counts nothing.
		converter.pulse(PROP_COUNT);

		EXPECT_FLOAT_EQ(readReal(converter, PROP_PRESENT_VALUE), 5.0f);
		EXPECT_EQ(readUnsigned(converter, PROP_COUNT), 10u);
		// Only an object that takes part in COV reports its changes.
		EXPECT_EQ(takeCov().size(), covEnabled ? 10u : 0u);
	}
}

TEST_F(PulseConverter, UpdateTimeIsTheTimeOfTheLastPulse)
{
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows());
	const Poco::Timestamp before;
	converter.pulse(PROP_PRESENT_VALUE);
	const Poco::Timestamp after;

	const ReadAnswer answer = read(converter, PROP_UPDATE_TIME);
	ASSERT_GT(answer.result, 0);
	ASSERT_EQ(answer.values.size(), 2u);
	ASSERT_EQ(answer.values[0].tag, BACNET_APPLICATION_TAG_DATE);
	ASSERT_EQ(answer.values[1].tag, BACNET_APPLICATION_TAG_TIME);
	BACnet_DateTime decoded{answer.values[0].value.date, answer.values[1].value.time};
	const Poco::Timestamp read = ZT::BACnet::DataType::BACnetDateTime::getTimestamp(decoded);
	// Hundredths of a second are what the encoding keeps.
	EXPECT_GE(read, before - 10000);
	EXPECT_LE(read, after);
}

TEST_F(PulseConverter, AdjustValueSetsTheCountThatGivesThatPresentValue)
{
	const struct
	{
		const char* scale;
		float adjust;
		std::uint32_t count;
	} cases[] = {
		{"0.5", 100.0f, 200},
		{"0", 3.0f, MAX_COUNT},          // no factor gives any value: the largest count
		{"0", 0.0f, 0},
		{"1", 0.0f, 0},
		{"1", -5.0f, 0},                 // no count is negative
		{"2", 7.0f, 3},                  // truncated toward zero
		{"0.001", 1.0e10f, MAX_COUNT},   // beyond every count: the largest, not an undefined conversion
		{"1", std::nanf(""), 0},
		{"1", std::numeric_limits<float>::infinity(), MAX_COUNT},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.scale) + " " + std::to_string(c.adjust));
		KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{188, std::string(c.scale)}}));
		for (int i = 0; i < 7; ++i)
			converter.pulse(PROP_PRESENT_VALUE);
		const Poco::LocalDateTime before;

		const WriteAnswer answer = write(converter, PROP_ADJUST_VALUE, realValue(c.adjust));
		ASSERT_TRUE(answer.written) << answer.errorClass << "/" << answer.errorCode;
		EXPECT_EQ(readUnsigned(converter, PROP_COUNT), c.count);
		EXPECT_EQ(readUnsigned(converter, PROP_COUNT_BEFORE_CHANGE), 7u);
		EXPECT_TRUE(eventually([&] { return stored(converter, PROP_COUNT) == std::to_string(c.count); })) << stored(converter, PROP_COUNT);

		const ReadAnswer changeTime = read(converter, PROP_COUNT_CHANGE_TIME);
		ASSERT_EQ(changeTime.values.size(), 2u);
		ASSERT_EQ(changeTime.values[0].tag, BACNET_APPLICATION_TAG_DATE);
		EXPECT_EQ(changeTime.values[0].value.date.day, before.day());
		const float adjustStored = readReal(converter, PROP_ADJUST_VALUE);
		EXPECT_TRUE(std::isnan(c.adjust) ? std::isnan(adjustStored) : adjustStored == c.adjust) << adjustStored;
	}
}

TEST_F(PulseConverter, AdjustValueReplacesThePresentValueItDoesNotAddToIt)
{
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{188, std::string("0.5")}}), true);
	for (int i = 0; i < 40; ++i)
		converter.pulse(PROP_PRESENT_VALUE);
	ASSERT_TRUE(write(converter, PROP_ADJUST_VALUE, realValue(100.0f)).written);
	EXPECT_FLOAT_EQ(readReal(converter, PROP_PRESENT_VALUE), 100.0f);
	converter.pulse(PROP_PRESENT_VALUE);
	EXPECT_FLOAT_EQ(readReal(converter, PROP_PRESENT_VALUE), 100.5f);
	EXPECT_EQ(readUnsigned(converter, PROP_COUNT), 201u);
}

TEST_F(PulseConverter, ScaleFactorChangesThePresentValueNotTheCount)
{
	for (bool covEnabled : {false, true})
	{
		SCOPED_TRACE(covEnabled);
		KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows(), covEnabled);
		for (int i = 0; i < 4; ++i)
			converter.pulse(PROP_PRESENT_VALUE);
		ASSERT_TRUE(write(converter, PROP_SCALE_FACTOR, realValue(2.5f)).written);
		EXPECT_FLOAT_EQ(readReal(converter, PROP_PRESENT_VALUE), 10.0f);
		EXPECT_EQ(readUnsigned(converter, PROP_COUNT), 4u);
		EXPECT_TRUE(eventually([&] { return stored(converter, PROP_SCALE_FACTOR) == "2.5"; })) << stored(converter, PROP_SCALE_FACTOR);
		EXPECT_FLOAT_EQ(reopen(converter)->properties().scaleFactor, 2.5f);
	}
}

TEST_F(PulseConverter, CountAndPresentValueAreReadOnly)
{
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows());
	for (BACNET_PROPERTY_ID property : {PROP_COUNT, PROP_PRESENT_VALUE})
	{
		SCOPED_TRACE(property);
		const WriteAnswer answer = write(converter, property,
			property == PROP_COUNT ? ZT::Test::taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 5) : realValue(5.0f));
		EXPECT_FALSE(answer.written);
		EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY);
		EXPECT_EQ(answer.errorCode, ERROR_CODE_WRITE_ACCESS_DENIED);
	}
	EXPECT_EQ(readUnsigned(converter, PROP_COUNT), 0u);
}

TEST_F(PulseConverter, PulsesWithinTheStoreIntervalWaitForAReadOfAComputedProperty)
{
	// Without Cov_Period the interval is 120 s, which no pulse here waits for.
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows());
	converter.pulse(PROP_PRESENT_VALUE);
	converter.pulse(PROP_PRESENT_VALUE);
	converter.tickSeconds(1, Poco::Timestamp());
	EXPECT_TRUE(converter.isDirty());
	EXPECT_EQ(stored(converter, PROP_COUNT), "0");
	EXPECT_EQ(stored(converter, PROP_UPDATE_TIME), "NULL");

	// A read of a property that the class answers writes the pending count first.
	read(converter, PROP_STATUS_FLAGS);
	EXPECT_FALSE(converter.isDirty());
	EXPECT_EQ(stored(converter, PROP_COUNT), "2");
	EXPECT_EQ(reopen(converter)->properties().updateTime.epochMicroseconds() / 10000,
		converter.properties().updateTime.epochMicroseconds() / 10000);
}

TEST_F(PulseConverter, APendingCountIsStoredOnTheFirstTickOrPulseAfterTheInterval)
{
	// Cov_Period 10 s: a store interval of 1 s, long enough that a loaded machine does not pass it
	// between the object's start and its first pulse.
	for (bool byTick : {true, false})
	{
		SCOPED_TRACE(byTick);
		KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{180, std::string("10")}}));
		converter.pulse(PROP_PRESENT_VALUE);
		ASSERT_TRUE(converter.isDirty());
		EXPECT_EQ(stored(converter, PROP_COUNT), "0");
		Poco::Thread::sleep(1100);
		if (byTick)
			converter.tickSeconds(1, Poco::Timestamp());
		else
			converter.pulse(PROP_PRESENT_VALUE);
		EXPECT_FALSE(converter.isDirty());
		EXPECT_EQ(stored(converter, PROP_COUNT), byTick ? "1" : "2");
		// The store restarted the interval.
		converter.pulse(PROP_PRESENT_VALUE);
		EXPECT_TRUE(converter.isDirty());
	}
}

TEST_F(PulseConverter, AWrittenCovPeriodSetsTheStoreIntervalFromItsWriteOn)
{
	// Cov_Period 3600 s starts with a store interval of six minutes; written 10 s, the interval is 1 s at once, as
	// it is after a start with it.
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{180, std::string("3600")}}));
	ASSERT_TRUE(write(converter, PROP_COV_PERIOD, ZT::Test::taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 10)).written);
	converter.pulse(PROP_PRESENT_VALUE);
	ASSERT_TRUE(converter.isDirty());
	Poco::Thread::sleep(1100);
	converter.tickSeconds(1, Poco::Timestamp());
	EXPECT_FALSE(converter.isDirty());
	EXPECT_EQ(stored(converter, PROP_COUNT), "1");
}

TEST_F(PulseConverter, APendingCountReachesTheDatabaseWhenTheObjectEnds)
{
	Poco::AutoPtr<KemObjectPulseConverter> converter(&make<KemObjectPulseConverter>(1, converterRows()), true);
	const int row = converter->getIdBnDeviceObject();
	for (int i = 0; i < 3; ++i)
		converter->pulse(PROP_PRESENT_VALUE);
	ASSERT_TRUE(converter->isDirty());
	objects.clear();
	converter = nullptr;
	EXPECT_EQ(db.queryFromOutside("SELECT b.value FROM bn_device_object_property b, bn_properties_in_object c WHERE "
		"b.id_bn_device_object=" + std::to_string(row) + " AND c.id_bn_properties_in_object=b.id_bn_properties_in_object "
		"AND c.id_bn_property_type=177"), "3");
}

TEST_F(PulseConverter, StartsFromTheStoredCountAndWrapsAfterTheLargest)
{
	const Poco::Timestamp lastPulse = Poco::Timestamp() - 3600LL * 1000000;
	KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1,
		converterRows({{177, std::to_string(MAX_COUNT)}, {189, dateTimeText(lastPulse)}, {188, std::string("2")}}));
	EXPECT_EQ(converter.properties().count, MAX_COUNT);
	EXPECT_EQ(converter.properties().updateTime.epochMicroseconds() / 10000, lastPulse.epochMicroseconds() / 10000);
	converter.pulse(PROP_PRESENT_VALUE);
	EXPECT_EQ(readUnsigned(converter, PROP_COUNT), 0u);
	EXPECT_FLOAT_EQ(readReal(converter, PROP_PRESENT_VALUE), 0.0f);
}

TEST_F(PulseConverter, ACountOfZeroAtStartHasNoUpdateTimeAndStoresNothingBeforeThePulse)
{
	// An Update_Time beside a count of 0 is not taken; a stored text that is no date is ignored too.
	for (const std::string& updateTime : {dateTimeText(Poco::Timestamp()), std::string("not a date")})
	{
		KemObjectPulseConverter& converter = make<KemObjectPulseConverter>(1, converterRows({{189, updateTime}}));
		EXPECT_EQ(converter.properties().updateTime.epochMicroseconds(), 0);
		converter.updateCountAndUpdateTime();
		read(converter, PROP_COUNT);
		EXPECT_EQ(stored(converter, PROP_UPDATE_TIME), updateTime);
	}
	KemObjectPulseConverter& garbled = make<KemObjectPulseConverter>(1, converterRows({{177, std::string("4")}, {189, std::string("zz")}}));
	EXPECT_EQ(garbled.properties().count, 4u);
	EXPECT_EQ(garbled.properties().updateTime.epochMicroseconds(), 0);
}
