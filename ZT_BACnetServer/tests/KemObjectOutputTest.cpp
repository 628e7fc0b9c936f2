// Commandable objects on real configuration rows: the priority array, relinquish, the port written through the
// real peripheral manager to a scripted bus, the external priority of port values, validation per object type,
// and value objects whose present value is not commandable.

#include "ObjectFixture.h"

#include "Objects/KemObjectAnalogOutput.h"
#include "Objects/KemObjectAnalogValue.h"
#include "Objects/KemObjectBinaryInput.h"
#include "Objects/KemObjectBinaryOutput.h"
#include "Objects/KemObjectBinaryValue.h"
#include "Objects/KemObjectCharacterStringValue.h"
#include "Objects/KemObjectMultiStateOutput.h"
#include "Objects/KemObjectMultiStateValue.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

using namespace ZT::BACnet::Server;
using ZT::Peripherals::DataPortValue;
using ZT::Test::ObjectFixture;
using ZT::Test::PropertyRow;
using ZT::Test::ReadAnswer;
using ZT::Test::WriteAnswer;
using ZT::Test::eventually;
using ZT::Test::nullValue;
using ZT::Test::portValue;
using ZT::Test::realValue;
using ZT::Test::taggedValue;
using ZT::Test::textValue;

// The port in the fixture ties its helpers together: analogOutput sets it, and portWrites reads
// the history of that port. A test that builds its object another way has to set it itself before
// using portWrites.
class Commanding: public ObjectFixture
{
protected:
	/// An Analog Output with Relinquish_Default 0.0 on a port of the scripted bus, which starts at 0; with
	/// outOfService, with an Out_Of_Service of FALSE.
	KemObjectAnalogOutput& analogOutput(int instance, std::optional<std::string> externalPriority = std::nullopt,
		bool outOfService = false)
	{
		// The order matters: the port's id is needed for the bus's start values, and the bus has
		// to run before the object is made, because the object writes to its port when it starts.
		port = config.port(idDevice);
		ZT::Test::ScriptedBusManager::Options options;
		options.values[static_cast<unsigned int>(port)] = portValue(0.0f, DataPortValue::VT_REAL);
		startGated(options, {});
		// The numbers are property types: 77 Object_Name, 85 Present_Value with its port, 87
		// Priority_Array, 104 Relinquish_Default, 111 Status_Flags, 103 Reliability and 22
		// COV_Increment. The rows without a value stand for properties the object computes.
		std::vector<PropertyRow> rows = {{77, std::string("Valve")}, {85, std::string("0"), port}, {87, std::nullopt},
			{104, std::string("0.0")}, {111, std::nullopt}, {103, std::string("0")}, {22, std::string("0.1")}};
		// Property 540 holds the priority at which values reported by the port are entered.
		// Without the row the object has no such priority.
		if (externalPriority)
			rows.push_back({540, externalPriority});
		// Property 81 is Out_Of_Service. It has to exist as a row before a test can write it.
		if (outOfService)
			rows.push_back({81, std::string("0")});
		return make<KemObjectAnalogOutput>(instance, rows);
	}

	float presentValue(KemObject& object)
	{
		// Goes through ReadProperty and not through the object's getter, so the test sees what a
		// peer would receive.
		ReadAnswer answer = read(object, PROP_PRESENT_VALUE);
		EXPECT_EQ(answer.values.size(), 1u);
		// The check above does not end the test, so an empty answer gives -1, a value that no
		// caller expects, instead of reading past the end.
		return answer.values.empty() ? -1.0f : answer.values[0].value.real;
	}

	/// The values the bus was asked to write to the port, as reals.
	std::vector<float> portWrites()
	{
		std::vector<float> values;
		// Writes are listed in the order the bus received them, so the last element is what the
		// port holds now.
		for (const auto& value : writesTo(port))
			values.push_back(value.getFloat(true));
		return values;
	}

	int port = 0;
};

TEST_F(Commanding, FollowsThePriorityArrayAndWritesThePortOnChange)
{
	KemObjectAnalogOutput& output = analogOutput(1);
	// The bus takes its writes asynchronously, so the tests wait for them. This first write also
	// sets the base for the counts in the table.
	ASSERT_TRUE(eventually([&] { return portWrites().size() == 1; })); // the start value
	EXPECT_FLOAT_EQ(presentValue(output), 0.0f);

	// The steps build on each other. Slots 8, 12 and 16 are filled with 50, 20 and 30 and emptied
	// again, so the present value goes 50, 50, 20, 20, 30 and at last 0, the Relinquish_Default.
	const struct
	{
		BACnet_Application_Data_Value value;
		std::uint8_t priority;
		float presentValue;
		std::size_t portWrites;
	} steps[] = {
		{realValue(50), 8, 50, 2},
		{realValue(20), 12, 50, 2},   // a lower priority: no change, no port write
		{nullValue(), 8, 20, 3},      // relinquished: the next one wins
		{realValue(30), 0, 20, 3},    // no priority: 16
		{nullValue(), 12, 30, 4},
		{nullValue(), 0, 0, 5},       // no priority relinquishes 16; all relinquished: Relinquish_Default
	};
	for (const auto& step : steps)
	{
		const WriteAnswer answer = write(output, PROP_PRESENT_VALUE, step.value, step.priority);
		EXPECT_TRUE(answer.written) << int(step.priority);
		EXPECT_FLOAT_EQ(presentValue(output), step.presentValue) << int(step.priority);
		// First waits until at least the expected number has arrived, then demands exactly that
		// number. A write too many that has already come in fails the second check.
		ASSERT_TRUE(eventually([&] { return portWrites().size() >= step.portWrites; }));
		EXPECT_EQ(portWrites().size(), step.portWrites);
		EXPECT_FLOAT_EQ(portWrites().back(), step.presentValue);
	}
}

TEST_F(Commanding, RefusesWritesTheStandardRefuses)
{
	KemObjectAnalogOutput& output = analogOutput(2);
	// Priority 6 is reserved in BACnet for the minimum on and off times, so a value is denied
	// there while NULL is accepted. Priorities run from 1 to 16, so 17 is out of range for both.
	const struct
	{
		BACnet_Application_Data_Value value;
		std::uint8_t priority;
		bool written;
		BACNET_ERROR_CODE code;
	} cases[] = {
		{realValue(1), 6, false, ERROR_CODE_WRITE_ACCESS_DENIED},
		{nullValue(), 6, true, ERROR_CODE_OTHER},
		{nullValue(), 17, false, ERROR_CODE_VALUE_OUT_OF_RANGE},
		{realValue(1), 17, false, ERROR_CODE_VALUE_OUT_OF_RANGE},
	};
	for (const auto& c : cases)
	{
		const WriteAnswer answer = write(output, PROP_PRESENT_VALUE, c.value, c.priority);
		EXPECT_EQ(answer.written, c.written) << int(c.priority);
		if (!c.written)
		{
			EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY);
			EXPECT_EQ(answer.errorCode, c.code) << int(c.priority);
		}
	}
	// None of the four writes may have entered the priority array, so the present value is still
	// the Relinquish_Default.
	EXPECT_FLOAT_EQ(presentValue(output), 0.0f);
}

TEST_F(Commanding, ServesThePriorityArray)
{
	KemObjectAnalogOutput& output = analogOutput(3);
	write(output, PROP_PRESENT_VALUE, realValue(42), 9);

	// Index 0 of a BACnet array asks for its size, not for an element.
	ReadAnswer size = read(output, PROP_PRIORITY_ARRAY, 0);
	ASSERT_EQ(size.values.size(), 1u);
	EXPECT_EQ(size.values[0].value.unsigned_int, 16u);

	ReadAnswer all = read(output, PROP_PRIORITY_ARRAY);
	ASSERT_TRUE(all.decodedCleanly);
	ASSERT_EQ(all.values.size(), 16u);
	// The answer is counted from 0 and the priorities from 1, so the command at priority 9 is
	// found at i equal to 8. The other slots are NULL.
	for (unsigned int i = 0; i < 16; ++i)
		EXPECT_EQ(all.values[i].tag, i == 8 ? BACNET_APPLICATION_TAG_REAL : BACNET_APPLICATION_TAG_NULL) << i;

	ReadAnswer ninth = read(output, PROP_PRIORITY_ARRAY, 9);
	ASSERT_EQ(ninth.values.size(), 1u);
	EXPECT_FLOAT_EQ(ninth.values[0].value.real, 42.0f);

	// One past the last priority must be an error and not an empty answer.
	ReadAnswer beyond = read(output, PROP_PRIORITY_ARRAY, 17);
	EXPECT_EQ(beyond.result, -1);
	EXPECT_EQ(beyond.errorCode, ERROR_CODE_INVALID_ARRAY_INDEX);
}

TEST_F(Commanding, EntersPortValuesAtTheExternalPriority)
{
	KemObjectAnalogOutput& output = analogOutput(4, std::string("10"));
	EXPECT_EQ(output.getProprietaryExternalPriority(), 10u);
	// At the start the port's current value is taken at priority 10; the port keeps it.
	ASSERT_EQ(output.getPriorityArray().size(), 16u);
	// Element 9 is priority 10. It is filled although nobody has sent a command yet.
	EXPECT_FALSE(output.getPriorityArray()[9].isNull());
	// Later counts are taken relative to this one, so the test does not depend on how many writes
	// the start itself caused.
	const std::size_t atStart = portWrites().size();

	// The port reports 5 while nothing above priority 10 commands: it becomes the present value, the port is
	// not written back.
	output.setPropertyValueFromPerpheralCOV(PROP_PRESENT_VALUE, portValue(5.0f, DataPortValue::VT_REAL));
	EXPECT_FLOAT_EQ(presentValue(output), 5.0f);
	// Writing the value back would send the port what it has just reported.
	EXPECT_EQ(portWrites().size(), atStart);
	EXPECT_TRUE(takeCov().size() >= 1);

	// Priority 3 holds 70: a port value is entered below it and the port gets 70 back.
	ASSERT_TRUE(write(output, PROP_PRESENT_VALUE, realValue(70), 3).written);
	// The command of 70 causes one write of its own. Waiting for it keeps it apart from the write
	// that the next port value triggers.
	ASSERT_TRUE(eventually([&] { return portWrites().size() == atStart + 1; }));
	// The port reports 6 while priority 3 commands 70. The 6 goes into slot 10 and stays there for
	// later, but the port has to be corrected, so 70 is written once more.
	output.setPropertyValueFromPerpheralCOV(PROP_PRESENT_VALUE, portValue(6.0f, DataPortValue::VT_REAL));
	ASSERT_TRUE(eventually([&] { return portWrites().size() == atStart + 2; }));
	EXPECT_FLOAT_EQ(portWrites().back(), 70.0f);
	EXPECT_FLOAT_EQ(presentValue(output), 70.0f);
	EXPECT_FLOAT_EQ(output.getPriorityArray()[9].value.real, 6.0f);
}

TEST_F(Commanding, OutOfServiceTheCommandsStayOffThePortUntilItIsBackInService)
{
	KemObjectAnalogOutput& output = analogOutput(5, std::nullopt, true);
	ASSERT_TRUE(eventually([&] { return portWrites().size() == 1; })); // the start value
	// An ordinary command first, to show that the path to the port works before it is cut. It
	// leaves two writes in the history.
	ASSERT_TRUE(write(output, PROP_PRESENT_VALUE, realValue(50), 8).written);
	ASSERT_TRUE(eventually([&] { return portWrites().size() == 2; }));

	// Out of service a command still makes the present value, but it does not reach the port, and what the port
	// reports does not enter the priority array.
	ASSERT_TRUE(write(output, PROP_OUT_OF_SERVICE, taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 1)).written);
	// Writing the property has to show in the status flags at once, with no further read in
	// between.
	EXPECT_NE(output.getStatusFlagsBits() & KemObject::STATUS_OUT_OF_SERVICE, 0);
	ASSERT_TRUE(write(output, PROP_PRESENT_VALUE, realValue(70), 8).written);
	EXPECT_FLOAT_EQ(presentValue(output), 70.0f);
	output.setPropertyValueFromPerpheralCOV(PROP_PRESENT_VALUE, portValue(5.0f, DataPortValue::VT_REAL));
	// Element 15 is priority 16, the lowest. The port's value must not slip in there as if it were
	// a command without priority.
	EXPECT_TRUE(output.getPriorityArray()[15].isNull());
	// Proves an absence, so it has to wait out the whole time: the condition must still be false
	// at the end.
	EXPECT_FALSE(eventually([&] { return portWrites().size() > 2; }, 1000)) << portWrites().back();

	// Back in service the port takes the present value the commands give now.
	ASSERT_TRUE(write(output, PROP_OUT_OF_SERVICE, taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 0)).written);
	// Exactly one write is added, carrying 70. The 50 was replaced while the object was out of
	// service and must not be sent again.
	ASSERT_TRUE(eventually([&] { return portWrites().size() == 3; }));
	EXPECT_FLOAT_EQ(portWrites().back(), 70.0f);
	EXPECT_FLOAT_EQ(presentValue(output), 70.0f);
}

TEST_F(Commanding, AnExternalPriorityOfSixStopsTheStart)
{
	// Valid values are 1 to 16 except the reserved 6, so this takes the reserved one and the first
	// number outside at either end.
	for (const char* priority : {"6", "0", "17"})
	{
		EXPECT_THROW(analogOutput(5, std::string(priority)), Poco::RangeException) << priority;
		// analogOutput started a bus before the object threw, so it is shut down before the next
		// round starts another.
		shutDown();
	}
}

TEST_F(Commanding, ValidatesCommandsPerObjectType)
{
	// The Present_Value rows name no port here, so this test is about checking values and no bus
	// is started.
	KemObjectBinaryValue& binary = make<KemObjectBinaryValue>(10, {{77, std::string("Enable")}, {85, std::string("0")},
		{87, std::nullopt}, {104, std::string("0")}});
	// Property 74, Number_Of_States, is 3, which makes 1 to 3 the valid states. 0 and 4 are the
	// nearest numbers outside.
	KemObjectMultiStateOutput& stages = make<KemObjectMultiStateOutput>(11, {{77, std::string("Stages")},
		{85, std::string("1")}, {74, std::string("3")}, {87, std::nullopt}, {104, std::string("1")}});
	const struct
	{
		KemObject& object;
		BACnet_Application_Data_Value value;
		bool accepted;
		BACNET_ERROR_CODE code;
	} cases[] = {
		{binary, taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, 1), true, ERROR_CODE_OTHER},
		{binary, taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, 2), false, ERROR_CODE_VALUE_OUT_OF_RANGE},
		// Another type does not decode as the property's: the decoder's error.
		{binary, taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 1), false, ERROR_CODE_INVALID_DATA_TYPE},
		{stages, taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 1), true, ERROR_CODE_OTHER},
		{stages, taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 3), true, ERROR_CODE_OTHER},
		{stages, taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 0), false, ERROR_CODE_VALUE_OUT_OF_RANGE},
		{stages, taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 4), false, ERROR_CODE_VALUE_OUT_OF_RANGE},
	};
	for (const auto& c : cases)
	{
		// All commands use priority 10, so an accepted one replaces the one before it in the same
		// slot.
		const WriteAnswer answer = write(c.object, PROP_PRESENT_VALUE, c.value, 10);
		EXPECT_EQ(answer.written, c.accepted) << c.object.getObjectType() << " " << c.value.value.unsigned_int;
		if (!c.accepted)
		{
			EXPECT_EQ(answer.errorCode, c.code);
		}
	}
	// State 3 was the last accepted command. The refused 0 and 4 came after it and must not have
	// touched the slot or the stored text.
	ReadAnswer state = read(stages, PROP_PRESENT_VALUE);
	ASSERT_EQ(state.values.size(), 1u);
	EXPECT_EQ(state.values[0].value.unsigned_int, 3u);
	EXPECT_EQ(stages.getPropertyValue(PROP_PRESENT_VALUE), "3");
}

TEST_F(Commanding, AnEmptyStringRelinquishes)
{
	// Relinquish_Default is "idle", which tells a relinquished object from one that took the empty
	// text as its value.
	KemObjectCharacterStringValue& text = make<KemObjectCharacterStringValue>(12, {{77, std::string("Message")},
		{85, std::string("")}, {87, std::nullopt}, {104, std::string("idle")}});
	ASSERT_TRUE(write(text, PROP_PRESENT_VALUE, textValue("alarm"), 5).written);
	ReadAnswer alarm = read(text, PROP_PRESENT_VALUE);
	ASSERT_EQ(alarm.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&alarm.values[0].value.character_string, "alarm"));
	// The empty text is sent at the same priority as "alarm". It counts as a success, clears that
	// slot and lets the default through.
	ASSERT_TRUE(write(text, PROP_PRESENT_VALUE, textValue(""), 5).written);
	ReadAnswer idle = read(text, PROP_PRESENT_VALUE);
	ASSERT_EQ(idle.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&idle.values[0].value.character_string, "idle"));
	// Element 4 is priority 5. It has to be NULL and not hold an empty text.
	EXPECT_TRUE(static_cast<KemObjectOutput&>(text).getPriorityArray()[4].isNull());
}

TEST_F(Commanding, BinaryOutputsWriteThroughPolarity)
{
	// The port is set by hand because this object is not built by analogOutput, and the bus again
	// starts before the object.
	port = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(port)] = portValue(0u, DataPortValue::VT_UNSIGNED);
	startGated(options, {});
	// Property 84 is Polarity, and 1 means reversed: the port carries the opposite of the present
	// value.
	KemObjectBinaryOutput& output = make<KemObjectBinaryOutput>(13, {{77, std::string("Pump")},
		{85, std::string("0"), port}, {84, std::string("1")}, {87, std::nullopt}, {104, std::string("0")}});
	ASSERT_TRUE(eventually([&] { return writesTo(port).size() == 1; }));
	EXPECT_EQ(writesTo(port).back().getUInt32(true), 1u); // inactive, reversed
	ASSERT_TRUE(write(output, PROP_PRESENT_VALUE, taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, 1), 8).written);
	ASSERT_TRUE(eventually([&] { return writesTo(port).size() == 2; }));
	// Present value 1, active, becomes 0 at the port. The read below still gives 1, so the
	// reversal touches the port side and not what peers see.
	EXPECT_EQ(writesTo(port).back().getUInt32(true), 0u);
	ReadAnswer state = read(output, PROP_PRESENT_VALUE);
	ASSERT_EQ(state.values.size(), 1u);
	EXPECT_EQ(state.values[0].value.enumerated, 1u);
}

TEST_F(Commanding, BinaryInputsTakeTheLowestBitOfADebouncedValue)
{
	// Polarity is reversed in this object too, but the expected values below are not: a debounced
	// value is taken as it is delivered.
	KemObjectBinaryInput& input = make<KemObjectBinaryInput>(14, {{77, std::string("Contact")}, {85, std::string("0")},
		{84, std::string("1")}, {111, std::nullopt}}, true);
	// Just the lowest bit counts: 2 is binary 10 and gives 0, while 3 is binary 11 and gives 1.
	for (const auto& c : {std::pair<unsigned int, unsigned int>{2, 0}, {3, 1}, {0, 0}})
	{
		input.debounced(PROP_PRESENT_VALUE, portValue(c.first, DataPortValue::VT_UNSIGNED));
		EXPECT_EQ(input.getPresentValue().value.enumerated, c.second) << c.first;
	}
	// The value 1 would make the input active if it were taken. It is meant for another property,
	// so the 0 from the last round has to stay.
	input.debounced(PROP_STATUS_FLAGS, portValue(1u, DataPortValue::VT_UNSIGNED));
	EXPECT_EQ(input.getPresentValue().value.enumerated, 0u);
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ValueObjects: public ObjectFixture
{
};

TEST_F(ValueObjects, ANonCommandableValueIsWrittenOnlyOutOfService)
{
	const int idPort = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(idPort)] = portValue(1.0f, DataPortValue::VT_REAL);
	startGated(options, {});

	// Without rows for Priority_Array and Relinquish_Default the value cannot be commanded, and
	// Out_Of_Service is FALSE, so a peer has no way to write it.
	KemObjectAnalogValue& inService = make<KemObjectAnalogValue>(20, {{77, std::string("Offset")},
		{85, std::string("1"), idPort}, {81, std::string("0")}});
	const WriteAnswer refused = write(inService, PROP_PRESENT_VALUE, realValue(4));
	EXPECT_FALSE(refused.written);
	EXPECT_EQ(refused.errorCode, ERROR_CODE_WRITE_ACCESS_DENIED);
	// Neither the start nor the refused write may reach the port. The count further down also
	// starts from this zero.
	EXPECT_TRUE(writesTo(idPort).empty());

	// Bound to the same port, but Out_Of_Service is TRUE, which opens Present_Value to a direct
	// write.
	KemObjectAnalogValue& outOfService = make<KemObjectAnalogValue>(21, {{77, std::string("Offset 2")},
		{85, std::string("1"), idPort}, {81, std::string("1")}, {22, std::string("0.1")}});
	// Nothing commands it, so there is nothing to relinquish: NULL is no value of its type.
	const WriteAnswer relinquished = write(outOfService, PROP_PRESENT_VALUE, nullValue());
	EXPECT_FALSE(relinquished.written);
	EXPECT_EQ(relinquished.errorClass, ERROR_CLASS_PROPERTY);
	EXPECT_EQ(relinquished.errorCode, ERROR_CODE_INVALID_DATA_TYPE);
	ASSERT_TRUE(write(outOfService, PROP_PRESENT_VALUE, realValue(4)).written);
	EXPECT_FLOAT_EQ(outOfService.getPresentValue().value.real, 4.0f);
	// The written value does go to the port here, although the object is out of service. A
	// commandable output in the same state holds its commands back.
	ASSERT_TRUE(eventually([&] { return writesTo(idPort).size() == 1; }));
	EXPECT_FLOAT_EQ(writesTo(idPort).back().getFloat(true), 4.0f);
}

TEST_F(ValueObjects, AnOutputWithoutPriorityArrayDeniesPresentValueWrites)
{
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(22, {{77, std::string("Plain")}, {85, std::string("3")},
		{81, std::string("0")}}, false, false);
	// The record is filled in by hand because the base class method is called directly, without
	// the usual route through WriteProperty.
	BACnet_Write_Property_Data record = {};
	record.object_type = value.getObjectType();
	record.object_instance = 22;
	record.object_property = PROP_PRESENT_VALUE;
	record.array_index = BACNET_ARRAY_ALL;
	ZT::BACnet::DataWriteProperty wp(record, false);
	KemObject::DataPropertyValueInfo info;
	// The property's stored information has to be fetched first, as the method below takes it as
	// an argument. The result 1 says that one row was found.
	ASSERT_EQ(value.dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info), 1);
	ZT::BACnet::ValueContainer written;
	written.setReal(4);
	// The qualified name turns off virtual dispatch, so the check in KemObjectOutput itself is
	// tested and not an override of it.
	EXPECT_FALSE(static_cast<KemObjectOutput&>(value).KemObjectOutput::descWriteProperty(wp, info, written));
	// The error is read from the record the test owns, so the wrapper has to write through to it.
	EXPECT_EQ(record.error_class, ERROR_CLASS_PROPERTY);
	EXPECT_EQ(record.error_code, ERROR_CODE_WRITE_ACCESS_DENIED);
}

TEST_F(ValueObjects, AStoredValueCommandIsKeptInTheDatabase)
{
	// The port is -1, so no bus is involved. The stored Present_Value of 21 differs from the
	// Relinquish_Default of 19.5 to show which one the object starts with.
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(23, {{77, std::string("Setpoint")},
		{85, std::string("21"), -1}, {87, std::nullopt}, {104, std::string("19.5")}, {22, std::string("0.5")}});
	// Nothing commands the object, so the default wins over the stored 21.
	EXPECT_FLOAT_EQ(value.getPresentValue().value.real, 19.5f);
	const WriteAnswer answer = write(value, PROP_PRESENT_VALUE, realValue(22.5f), 8);
	EXPECT_TRUE(answer.written);
	// With no port to carry it, the commanded value is kept as text in the property's row.
	EXPECT_EQ(value.getPropertyValue(PROP_PRESENT_VALUE), "22.5");
}

TEST_F(ValueObjects, WrittenPropertiesReadBackWhileThePropertyListStays)
{
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(24, {{77, std::string("Setpoint")},
		{85, std::string("21"), -1}, {87, std::nullopt}, {104, std::string("19.5")}, {22, std::string("0.5")},
		{81, std::string("0")}, {111, std::nullopt}, {371, std::nullopt}});
	// Taken before the writes, as the reference for the comparison at the end.
	const ReadAnswer listBefore = read(value, PROP_PROPERTY_LIST);
	std::vector<std::uint32_t> listedBefore;
	for (const auto& entry : listBefore.values)
		listedBefore.push_back(entry.value.enumerated);
	// Two empty lists would compare equal at the end and prove nothing, so an empty one stops the
	// test here.
	ASSERT_FALSE(listedBefore.empty()) << listBefore.result << " " << listBefore.errorCode;
	EXPECT_FLOAT_EQ(read(value, PROP_PRESENT_VALUE).values.at(0).value.real, 19.5f);

	// Each write is read back through ReadProperty, after a read that would have filled any cache.
	const struct
	{
		BACNET_PROPERTY_ID written;
		BACnet_Application_Data_Value value;
		// Usually the property that was written. For Relinquish_Default it is Present_Value, since
		// nothing commands the object and a new default of 17.25 has to show there at once.
		BACNET_PROPERTY_ID readBack;
	} cases[] = {
		{PROP_RELINQUISH_DEFAULT, realValue(17.25f), PROP_PRESENT_VALUE},
		{PROP_COV_INCREMENT, realValue(2.5f), PROP_COV_INCREMENT},
		{PROP_OUT_OF_SERVICE, taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 1), PROP_OUT_OF_SERVICE},
	};
	for (const auto& c : cases)
	{
		// This read comes before the write on purpose: it gives the object the chance to remember
		// the old answer, which the read after the write must not return.
		const ReadAnswer before = read(value, c.readBack);
		ASSERT_EQ(before.values.size(), 1u) << c.written;
		const WriteAnswer answer = write(value, c.written, c.value);
		ASSERT_TRUE(answer.written) << c.written;
		const ReadAnswer after = read(value, c.readBack);
		ASSERT_EQ(after.values.size(), 1u) << c.written;
		// Values are held in a union, so the tag decides which member may be compared. The table
		// contains REAL and BOOLEAN alone.
		if (c.value.tag == BACNET_APPLICATION_TAG_REAL)
			EXPECT_FLOAT_EQ(after.values[0].value.real, c.value.value.real) << c.written;
		else
			EXPECT_EQ(after.values[0].value.boolean, c.value.value.boolean) << c.written;
	}

	const ReadAnswer listAfter = read(value, PROP_PROPERTY_LIST);
	std::vector<std::uint32_t> listedAfter;
	for (const auto& entry : listAfter.values)
		listedAfter.push_back(entry.value.enumerated);
	// The order counts as well, since the two vectors are compared element by element.
	EXPECT_EQ(listedAfter, listedBefore);
}

TEST_F(ValueObjects, StatusFlagsFollowOutOfServiceAndReportItsChange)
{
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(25, {{77, std::string("Setpoint")},
		{85, std::string("21"), -1}, {87, std::nullopt}, {104, std::string("19.5")}, {22, std::string("0.5")},
		{81, std::string("1")}, {111, std::nullopt}});
	// Reads the flags as a peer would. The test for an empty answer comes first, so a failed read
	// gives false and does not reach for a missing element.
	const auto outOfServiceBit = [&] {
		const ReadAnswer flags = read(value, PROP_STATUS_FLAGS);
		EXPECT_EQ(flags.values.size(), 1u);
		return !flags.values.empty() && bitstring_bit(&flags.values[0].value.bit_string, STATUS_FLAG_OUT_OF_SERVICE);
	};
	EXPECT_TRUE(outOfServiceBit());
	// Drops the notifications that creating the object may have caused, so the counts below belong
	// to the steps.
	takeCov();

	const struct
	{
		bool outOfService;
		// The object starts out of service. Writing FALSE is a change and gives one notification,
		// FALSE again gives none, and TRUE gives one again.
		std::size_t covNotifications;
	} steps[] = {{false, 1}, {false, 0}, {true, 1}};
	for (const auto& step : steps)
	{
		ASSERT_TRUE(write(value, PROP_OUT_OF_SERVICE, taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, step.outOfService)).written);
		EXPECT_EQ(outOfServiceBit(), step.outOfService);
		EXPECT_EQ(takeCov().size(), step.covNotifications) << step.outOfService;
	}
}

TEST_F(ValueObjects, APeersWriteIsStoredOnlyAsAValueThePropertyHolds)
{
	// Property 28 is Description and 352 is Event_Message_Texts_Config, a list kept as one text
	// with | between its elements.
	KemObjectAnalogValue& analog = make<KemObjectAnalogValue>(26, {{77, std::string("Setpoint")},
		{85, std::string("21"), -1}, {87, std::nullopt}, {104, std::string("21")}, {22, std::string("0.5")},
		{81, std::string("0")}, {28, std::string("Room")}, {352, std::string("High|Low|Normal")}});
	KemObjectBinaryValue& binary = make<KemObjectBinaryValue>(27, {{77, std::string("Pump")}, {85, std::string("0")},
		{87, std::nullopt}, {104, std::string("0")}, {81, std::string("0")}});
	// Three states are set up, with their names in property 110, so that state 3 is the highest
	// valid one in the table.
	KemObjectMultiStateValue& multiState = make<KemObjectMultiStateValue>(28, {{77, std::string("Mode")},
		{85, std::string("1")}, {74, std::string("3")}, {110, std::string("Off|Day|Night")}, {87, std::nullopt},
		{104, std::string("1")}, {81, std::string("0")}});
	const BACnet_Application_Data_Value on = taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, 1);
	const auto state = [](std::uint32_t number) { return taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, number); };
	const auto enumerated = [](std::uint32_t number) { return taggedValue(BACNET_APPLICATION_TAG_ENUMERATED, number); };
	// No refusal in the table expects ERROR_CODE_OTHER, so it is free to mark the rows that must
	// be accepted.
	const BACNET_ERROR_CODE STORED = ERROR_CODE_OTHER;
	const struct
	{
		const char* name;
		KemObject& object;
		BACNET_PROPERTY_ID property;
		BACnet_Application_Data_Value value;
		// 0 stands for a write without a priority.
		std::uint8_t priority;
		// BACNET_ARRAY_ALL means that no index was sent. The neighbouring value 4294967294 is a
		// real index and has to be refused on a property that is no array.
		std::uint32_t index;
		BACNET_ERROR_CODE code; ///< STORED: acknowledged.
		// Texts are escaped when stored: p|q becomes p\|q, or it would read back as two list
		// elements. REALs are stored with as many digits as they need, so 21.123456f appears as
		// 21.123455.
		const char* stored;     ///< The property's stored text afterwards.
	} cases[] = {
		// NULL relinquishes a command; anywhere else it is no value of the property's type.
		{"NULL to Relinquish_Default", analog, PROP_RELINQUISH_DEFAULT, nullValue(), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_INVALID_DATA_TYPE, "21"},
		{"NULL to COV_Increment", analog, PROP_COV_INCREMENT, nullValue(), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_INVALID_DATA_TYPE, "0.5"},
		{"NULL to Out_Of_Service at 8", analog, PROP_OUT_OF_SERVICE, nullValue(), 8, BACNET_ARRAY_ALL,
			ERROR_CODE_INVALID_DATA_TYPE, "0"},
		{"NULL to Description", analog, PROP_DESCRIPTION, nullValue(), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_INVALID_DATA_TYPE, "Room"},
		{"NULL to a binary Relinquish_Default", binary, PROP_RELINQUISH_DEFAULT, nullValue(), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_INVALID_DATA_TYPE, "0"},
		{"NULL to a multi-state Relinquish_Default", multiState, PROP_RELINQUISH_DEFAULT, nullValue(), 0,
			BACNET_ARRAY_ALL, ERROR_CODE_INVALID_DATA_TYPE, "1"},
		{"NULL to the commandable Present_Value", analog, PROP_PRESENT_VALUE, nullValue(), 8, BACNET_ARRAY_ALL,
			STORED, "21"},
		// An index names an element of an array only.
		{"Present_Value[1]", analog, PROP_PRESENT_VALUE, realValue(7), 8, 1, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, "21"},
		{"Present_Value[1] NULL", analog, PROP_PRESENT_VALUE, nullValue(), 8, 1, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY,
			"21"},
		{"Present_Value[0]", analog, PROP_PRESENT_VALUE, realValue(7), 8, 0, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, "21"},
		{"Present_Value[4294967294]", analog, PROP_PRESENT_VALUE, realValue(7), 8, 4294967294u,
			ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, "21"},
		{"Description[1]", analog, PROP_DESCRIPTION, textValue("x"), 0, 1, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, "Room"},
		{"Out_Of_Service[1]", analog, PROP_OUT_OF_SERVICE, taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 1), 0, 1,
			ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, "0"},
		{"Event_Message_Texts_Config[2]", analog, PROP_EVENT_MESSAGE_TEXTS_CONFIG, textValue("Mid"), 0, 2, STORED,
			"High|Mid|Normal"},
		// Values of the type that the property cannot hold.
		{"state 0 to Relinquish_Default", multiState, PROP_RELINQUISH_DEFAULT, state(0), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_VALUE_OUT_OF_RANGE, "1"},
		{"state 99 to Relinquish_Default", multiState, PROP_RELINQUISH_DEFAULT, state(99), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_VALUE_OUT_OF_RANGE, "1"},
		{"state 3 to Relinquish_Default", multiState, PROP_RELINQUISH_DEFAULT, state(3), 0, BACNET_ARRAY_ALL, STORED,
			"3"},
		{"BinaryPV 5 to Relinquish_Default", binary, PROP_RELINQUISH_DEFAULT, enumerated(5), 0, BACNET_ARRAY_ALL,
			ERROR_CODE_VALUE_OUT_OF_RANGE, "0"},
		{"BinaryPV 2 to Present_Value", binary, PROP_PRESENT_VALUE, enumerated(2), 8, BACNET_ARRAY_ALL,
			ERROR_CODE_VALUE_OUT_OF_RANGE, "0"},
		{"BinaryPV 4294967295 to Present_Value", binary, PROP_PRESENT_VALUE, enumerated(4294967295u), 8,
			BACNET_ARRAY_ALL, ERROR_CODE_VALUE_OUT_OF_RANGE, "0"},
		{"active to Present_Value", binary, PROP_PRESENT_VALUE, on, 8, BACNET_ARRAY_ALL, STORED, "1"},
		// Texts and REALs read back as written.
		{"a text with the list separator", analog, PROP_DESCRIPTION, textValue("p|q"), 0, BACNET_ARRAY_ALL, STORED,
			"p\\|q"},
		{"a REAL of seven digits", analog, PROP_RELINQUISH_DEFAULT, realValue(1234567.0f), 0, BACNET_ARRAY_ALL, STORED,
			"1234567"},
		{"a REAL of eight digits", analog, PROP_COV_INCREMENT, realValue(21.123456f), 0, BACNET_ARRAY_ALL, STORED,
			"21.123455"},
		{"the largest unsigned as a REAL", analog, PROP_COV_INCREMENT, realValue(4294967295.0f), 0, BACNET_ARRAY_ALL,
			STORED, "4.2949673e+09"},
	};
	// The rows share three objects and run in order, so an accepted one changes what later rows
	// start from. The refused states 0 and 99 therefore stand before state 3, while the stored
	// text is still "1".
	for (const auto& c : cases)
	{
		const WriteAnswer answer = write(c.object, c.property, c.value, c.priority, c.index);
		if (c.code == STORED)
			EXPECT_TRUE(answer.written) << c.name << ": " << answer.errorCode;
		else
		{
			EXPECT_FALSE(answer.written) << c.name;
			EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY) << c.name;
			EXPECT_EQ(answer.errorCode, c.code) << c.name;
		}
		// Checked after refusals too: a refused write must leave the stored text as it was.
		EXPECT_EQ(c.object.getPropertyValue(c.property), c.stored) << c.name;
	}

	// What was stored reads back as the value written: the text as one text, the REALs to the last bit.
	const ReadAnswer description = read(analog, PROP_DESCRIPTION);
	ASSERT_EQ(description.values.size(), 1u);
	// The escape sign belongs to the stored form alone and must be gone when a peer reads the
	// text.
	EXPECT_TRUE(characterstring_ansi_same(&description.values[0].value.character_string, "p|q"));
	const ReadAnswer increment = read(analog, PROP_COV_INCREMENT);
	ASSERT_EQ(increment.values.size(), 1u);
	// Compared with EXPECT_EQ, which allows no tolerance. As a float 4294967295 is rounded to
	// 4294967296, and the stored 4.2949673e+09 has to lead back to that same float.
	EXPECT_EQ(increment.values[0].value.real, 4294967295.0f);
	EXPECT_EQ(read(analog, PROP_RELINQUISH_DEFAULT).values.at(0).value.real, 1234567.0f);
	// The setpoint is still commanded and relinquished.
	ASSERT_TRUE(write(analog, PROP_PRESENT_VALUE, realValue(23), 8).written);
	// Clears the slot filled one line before. The present value then falls back to the
	// Relinquish_Default that the table left behind, 1234567 and not the 21 from the start.
	ASSERT_TRUE(write(analog, PROP_PRESENT_VALUE, nullValue(), 8).written);
	EXPECT_EQ(read(analog, PROP_PRESENT_VALUE).values.at(0).value.real, 1234567.0f);
}
