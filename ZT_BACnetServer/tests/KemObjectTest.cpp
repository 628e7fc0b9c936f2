// The object base on real configuration rows: the present value's COV rule, reliability and status flags, the
// property storage (metadata, stored texts, state texts, polarity, array elements) and the ReadProperty and
// WriteProperty paths, answers decoded with the stack's own decoder.

#include "ObjectFixture.h"

#include "KemDeviceManager.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "Objects/KemObjectAnalogInput.h"
#include "Objects/KemObjectAnalogValue.h"
#include "Objects/KemObjectBinaryInput.h"
#include "Objects/KemObjectMultiStateInput.h"
#include "Objects/KemObjectMultiStateOutput.h"
#include "Objects/KemObjectStructuredView.h"
#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace ZT::BACnet::Server;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Peripherals::DataPortValue;
using ZT::Test::ConsoleCapture;
using ZT::Test::ObjectFixture;
using ZT::Test::PropertyRow;
using ZT::Test::ReadAnswer;
using ZT::Test::WriteAnswer;
using ZT::Test::eventually;
using ZT::Test::portValue;

namespace {

// Builds the form that setPresentValue takes. ZT::Test::realValue, used with write, builds the
// stack's BACnet_Application_Data_Value instead, so the two helpers cannot stand in for each
// other.
DataApplicationValue real(float number)
{
	DataApplicationValue value;
	value.setReal(number);
	return value;
}

/// An Analog Input with COV_Increment 1.0, a Reliability and the properties given.
std::vector<PropertyRow> analogInputRows(std::vector<PropertyRow> more = {})
{
	// Each row is a property number and its stored text, with std::nullopt for a database NULL
	// and, where a test adds it, the id of the port the property is bound to. COV_Increment (22)
	// must stay last, because AnObjectWithoutCovSourcesKeepsNoPresentValue removes it with
	// pop_back.
	std::vector<PropertyRow> rows = {
		{75, std::nullopt}, {77, std::string("Outside air")}, {85, std::string("0")},
		{111, std::nullopt}, {36, std::string("0")}, {81, std::string("0")}, {117, std::string("62")},
		{103, std::string("0")}, {371, std::nullopt}, {22, std::string("1.0")}};
	for (const PropertyRow& row : more)
	{
		// Rows are matched by property number and replaced whole, so a test that binds
		// Present_Value to a port passes {85, "0", port} and gets one row 85, not two. If the same
		// property is given twice, the later row wins.
		auto same = std::find_if(rows.begin(), rows.end(), [&](const PropertyRow& r) { return r.property == row.property; });
		if (same != rows.end())
			*same = row;
		else
			rows.push_back(row);
	}
	return rows;
}

} // namespace

// An empty subclass gives its tests a suite name of their own, because GoogleTest takes the first
// argument of TEST_F as both fixture and suite. The other empty fixtures below serve the same
// purpose.
class ObjectState: public ObjectFixture
{
};

// The steps run on one object, and each depends on the state left by the one before, so they
// cannot be reordered. The distance is measured from the last reported value, not the last stored
// one: 20.5 is stored silently, and 21.0 is then reported because it is 1.0 away from 20.0,
// although just 0.5 away from 20.5.
TEST_F(ObjectState, ReportsPresentValueChangesByTheCovIncrement)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(1, analogInputRows());
	// Takes away whatever building the object has queued, so that the first step counts its own
	// trigger alone.
	takeCov();

	const struct
	{
		bool null;
		float value;
		bool reported;
		std::uint32_t reliability;
	} steps[] = {
		{false, 20.0f, true, 0},   // from the stored 0
		{false, 20.5f, false, 0},  // below the increment: stored, not reported
		{false, 21.0f, true, 0},   // exactly the increment
		{true, 0.0f, true, 1},     // a NULL: no-sensor, fault
		{true, 0.0f, false, 1},    // still NULL
		{false, 21.0f, true, 0},   // back: fault cleared
	};
	for (const auto& step : steps)
	{
		// A value constructed from a tag alone is a NULL of that type; it is a different thing
		// from a real 0.0, which the first column of the table keeps apart.
		const DataApplicationValue value = step.null ? DataApplicationValue(BACNET_APPLICATION_TAG_REAL) : real(step.value);
		// The result is true for the unreported steps too, so it says that the value was accepted
		// and not that a COV trigger was raised. The queue has to be looked at for that.
		EXPECT_TRUE(input.setPresentValue(value, true, true));
		const auto triggers = takeCov();
		EXPECT_EQ(triggers.size(), step.reported ? 1u : 0u) << step.value << (step.null ? " NULL" : "");
		for (const auto& trigger : triggers)
		{
			EXPECT_EQ(trigger->deviceInstance, DEVICE_INSTANCE);
			EXPECT_EQ(static_cast<std::uint32_t>(trigger->objectIdentifier), input.getObjectIdentifier());
			EXPECT_EQ(trigger->property, static_cast<BACNET_PROPERTY_ID>(4194303));
		}
		ASSERT_NE(input.getReliability(), nullptr);
		EXPECT_EQ(input.getReliability()->reliability, step.reliability);
		// The fault flag follows the reliability in both directions: it is set while the
		// reliability is not 0 and cleared with it. That is why the last step is reported although
		// 21.0 was also the last real value reported.
		EXPECT_EQ((input.getStatusFlagsBits() & KemObject::STATUS_FAULT) != 0, step.reliability != 0);
		EXPECT_EQ(input.getPresentValue().isNull(), step.null);
	}
}

// With neither a COV_Increment row nor COV enabled at construction, setPresentValue refuses the
// value. Nothing is kept, so getValueList fails and getPresentValue throws instead of handing out
// a default that a caller could mistake for a reading.
TEST_F(ObjectState, AnObjectWithoutCovSourcesKeepsNoPresentValue)
{
	std::vector<PropertyRow> rows = analogInputRows();
	// Works on the default rows alone: a row added through the parameter of analogInputRows would
	// stand last and be removed in place of the increment.
	rows.pop_back(); // no COV_Increment
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(2, rows);
	EXPECT_FALSE(input.setPresentValue(real(5), true, true));
	BACnet_Property_Value list[2] = {};
	EXPECT_FALSE(input.getValueList(list, 2));
	EXPECT_THROW(input.getPresentValue(), Poco::NotFoundException);
	EXPECT_TRUE(takeCov().empty());
}

// The entries form a linked list inside the caller's array, and the array length decides how much
// is filled. Two entries give Present_Value linked to Status_Flags; one entry gives Present_Value
// alone. In both cases the next pointer of the last entry is null, which is where a reader of the
// list stops.
TEST_F(ObjectState, CovValueListCarriesPresentValueAndStatusFlags)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(3, analogInputRows(), true);
	input.setPresentValue(DataApplicationValue(BACNET_APPLICATION_TAG_REAL), false, false);
	BACnet_Property_Value list[2] = {};
	ASSERT_TRUE(input.getValueList(list, 2));
	EXPECT_EQ(list[0].propertyIdentifier, PROP_PRESENT_VALUE);
	// The kept NULL has the type REAL, but it goes out with the NULL tag, so a subscriber sees a
	// missing value and not a number. The fault bit checked below tells why it is missing.
	EXPECT_EQ(list[0].value.tag, BACNET_APPLICATION_TAG_NULL);
	EXPECT_EQ(list[0].next, &list[1]);
	EXPECT_EQ(list[1].propertyIdentifier, PROP_STATUS_FLAGS);
	ASSERT_EQ(list[1].value.tag, BACNET_APPLICATION_TAG_BIT_STRING);
	EXPECT_FALSE(bitstring_bit(&list[1].value.value.bit_string, STATUS_FLAG_IN_ALARM));
	EXPECT_TRUE(bitstring_bit(&list[1].value.value.bit_string, STATUS_FLAG_FAULT));
	EXPECT_EQ(list[1].next, nullptr);

	// A real value after the NULL shows that the list is built from the current state on each
	// call, and that the NULL tag of the call before does not stick.
	input.setPresentValue(real(7.5f), false, false);
	BACnet_Property_Value one[1] = {};
	ASSERT_TRUE(input.getValueList(one, 1));
	ASSERT_EQ(one[0].value.tag, BACNET_APPLICATION_TAG_REAL);
	EXPECT_FLOAT_EQ(one[0].value.value.real, 7.5f);
	EXPECT_EQ(one[0].next, nullptr);
}

// While the inhibit property (357) is 1, setReliability returns false and leaves reliability,
// status flags and the COV queue untouched.
TEST_F(ObjectState, InhibitedEvaluationKeepsReliabilityClear)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(4, analogInputRows({{357, std::string("1")}}));
	takeCov();
	EXPECT_FALSE(input.setReliability(RELIABILITY_OVER_RANGE, false));
	EXPECT_EQ(input.getReliability()->reliability, 0u);
	EXPECT_EQ(input.getStatusFlagsBits(), 0);
	EXPECT_TRUE(takeCov().empty());
}

// Here the inhibit is switched on while a fault exists. Refusing new faults is not enough then:
// the old one must go as well, or the object would show over-range for as long as the inhibit
// lasts. The fault is asserted before the write, since otherwise its absence afterwards would
// prove nothing.
TEST_F(ObjectState, WritingTheInhibitClearsAFaultFirst)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(5, analogInputRows({{357, std::string("0")}}));
	ASSERT_TRUE(input.setReliability(RELIABILITY_OVER_RANGE, false));
	ASSERT_EQ(input.getStatusFlagsBits(), KemObject::STATUS_FAULT);
	// A gateway update passes the catalogue's read-only mark of the property.
	const WriteAnswer answer = write(input, PROP_RELIABILITY_EVALUATION_INHIBIT,
		ZT::Test::taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 1), BACNET_NO_PRIORITY, BACNET_ARRAY_ALL, true);
	EXPECT_TRUE(answer.written);
	EXPECT_EQ(input.getReliability()->reliability, 0u);
	EXPECT_EQ(input.getStatusFlagsBits(), 0);
	EXPECT_TRUE(input.getPropBACnetBool(PROP_RELIABILITY_EVALUATION_INHIBIT));
	// The same call succeeded before the write, so this refusal comes from the new inhibit value
	// and shows that it takes effect without rebuilding the object.
	EXPECT_FALSE(input.setReliability(RELIABILITY_OVER_RANGE, false));
}

// Reliability (103) is bound to a port here, which makes the port its owner. Accepting a real
// value normally brings the reliability back to 0, as the last step of
// ReportsPresentValueChangesByTheCovIncrement shows; with the port as owner, the 7 survives
// setPresentValue and goes when the port itself sends 0.
TEST_F(ObjectState, APortSuppliedReliabilityIsOnlyReplacedByThePort)
{
	const int idPort = config.port(idDevice);
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(6, {{77, std::string("Pump")}, {85, std::string("0")},
		{22, std::string("1")}, {103, std::string("0"), idPort}});
	EXPECT_TRUE(input.setPropertyValueFromPerpheralCOV(PROP_RELIABILITY, portValue(7u, DataPortValue::VT_UNSIGNED)));
	EXPECT_EQ(input.getReliability()->reliability, 7u);
	input.setPresentValue(real(3), true, false);
	EXPECT_EQ(input.getReliability()->reliability, 7u);
	input.setPropertyValueFromPerpheralCOV(PROP_RELIABILITY, portValue(0u, DataPortValue::VT_UNSIGNED));
	EXPECT_EQ(input.getReliability()->reliability, 0u);
	// The port's 0 has to clear the fault flag together with the number, so that the two do not
	// contradict each other.
	EXPECT_EQ(input.getStatusFlagsBits(), 0);
}

class PropertyStorage: public ObjectFixture
{
};

// State_Text is one stored string split at the bars, with spaces around an element ignored, and
// states count from 1: "Off|Auto | On" makes "On" state 3. A port text that is not in the list
// gives a value marked NULL. Its number is 1, the same as for "Off", so a caller must ask isNull
// before using the number.
TEST_F(PropertyStorage, MapsPortTextsToStatesAndBack)
{
	KemObjectMultiStateInput& input = make<KemObjectMultiStateInput>(10, {{77, std::string("Mode")},
		{85, std::string("1")}, {74, std::string("3")}, {110, std::string("Off|Auto | On")}});
	const struct
	{
		const char* text;
		unsigned int state;
		bool null;
	} cases[] = {{"Off", 1, false}, {"Auto", 2, false}, {"On", 3, false}, {"Hand", 1, true}};
	for (const auto& c : cases)
	{
		DataApplicationValue state;
		input.setPresentValueFromPortValue(portValue(std::string(c.text), DataPortValue::VT_CHARACTER_STRING),
			BACNET_APPLICATION_TAG_UNSIGNED_INT, state);
		EXPECT_EQ(state.tag, BACNET_APPLICATION_TAG_UNSIGNED_INT) << c.text;
		EXPECT_EQ(state.value.unsigned_int, c.state) << c.text;
		EXPECT_EQ(state.isNull(), c.null) << c.text;
	}

	DataApplicationValue state;
	DataPortValue text;
	state.setUInt(3);
	input.setPortValueFromPresentValue(state, DataPortValue::VT_CHARACTER_STRING, text);
	EXPECT_EQ(text.getString(false), "On");
	// Three texts allow the states 1 to 3. The neighbours on both sides are tried, because a
	// zero-based index or a missing upper check would let one of them through. Outside the range
	// the conversion throws and gives the port no text.
	for (unsigned int outside : {0u, 4u})
	{
		state.setUInt(outside);
		EXPECT_THROW(input.setPortValueFromPresentValue(state, DataPortValue::VT_CHARACTER_STRING, text),
			Poco::RangeException) << outside;
	}
}

// The port delivers 1 each time, so the result shows whether the value was inverted. Just the
// stored texts that read as the number 1 invert it, including " +1" with its space and sign. An
// empty text, a NULL and the word "reverse" all leave the value as it came.
TEST_F(PropertyStorage, AppliesPolarityToEnumeratedPortValues)
{
	const struct
	{
		std::optional<std::string> polarity;
		unsigned int expected;
	} cases[] = {{std::string("1"), 0}, {std::string(" +1"), 0}, {std::string("0"), 1}, {std::string(""), 1},
		{std::string("reverse"), 1}, {std::nullopt, 1}};
	int instance = 20;
	for (const auto& c : cases)
	{
		// Every case gets an object and an instance number of its own, 20 to 25, since the
		// polarity comes from the rows the object is built over.
		KemObjectBinaryInput& input = make<KemObjectBinaryInput>(instance++, {{77, std::string("Door")},
			{85, std::string("0")}, {84, c.polarity}});
		DataApplicationValue state;
		input.setPresentValueFromPortValue(portValue(1u, DataPortValue::VT_UNSIGNED), BACNET_APPLICATION_TAG_ENUMERATED,
			state);
		EXPECT_EQ(state.value.enumerated, c.expected) << (c.polarity ? *c.polarity : "NULL");
	}
}

// An index replaces one element between the bars and leaves its neighbours, while BACNET_ARRAY_ALL
// replaces the stored text whole and may change the number of elements. The result is 1 when
// something was stored. It is 0 for an index past the end, which does not extend the array, and
// for a property that has no row.
TEST_F(PropertyStorage, WritesOneArrayElementOrTheWholeArray)
{
	KemObjectMultiStateInput& input = make<KemObjectMultiStateInput>(30, {{77, std::string("Fan")},
		{85, std::string("1")}, {74, std::string("3")}, {110, std::string("Off|Low|High")}});
	EXPECT_EQ(input.setPropertyValue(PROP_STATE_TEXT, 2, "Slow"), 1);
	EXPECT_EQ(input.getPropertyValue(PROP_STATE_TEXT), "Off|Slow|High");
	EXPECT_EQ(input.setPropertyValue(PROP_STATE_TEXT, 9, "Far"), 0);
	EXPECT_EQ(input.getPropertyValue(PROP_STATE_TEXT), "Off|Slow|High");
	EXPECT_EQ(input.setPropertyValue(PROP_STATE_TEXT, BACNET_ARRAY_ALL, "A|B"), 1);
	EXPECT_EQ(input.getPropertyValue(PROP_STATE_TEXT), "A|B");
	EXPECT_EQ(input.setPropertyValue(PROP_ACTIVE_TEXT, 0, "x"), 0); // no row
}

// Each setter is followed by its getter, so both must agree on the text kept in the row. The reals
// 0.5 and 2.25 have exact binary forms; a number such as 0.1 would differ between the float
// written and the double read, and EXPECT_DOUBLE_EQ would fail.
TEST_F(PropertyStorage, TypedAccessorsRoundTripThroughTheStoredText)
{
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(40, {{77, std::string("Setpoint")},
		{85, std::string("21.5")}, {81, std::string("0")}, {22, std::string("0.5")}, {28, std::string("")}});
	EXPECT_FALSE(value.getPropBACnetBool(PROP_OUT_OF_SERVICE));
	EXPECT_TRUE(value.setPropBACnetBool(PROP_OUT_OF_SERVICE, true));
	EXPECT_TRUE(value.getPropBACnetBool(PROP_OUT_OF_SERVICE));
	EXPECT_DOUBLE_EQ(value.getPropBACnetReal(PROP_COV_INCREMENT, false), 0.5);
	EXPECT_TRUE(value.setPropBACnetReal(PROP_COV_INCREMENT, 2.25f));
	EXPECT_DOUBLE_EQ(value.getPropBACnetReal(PROP_COV_INCREMENT, false), 2.25);
	EXPECT_TRUE(value.setPropBACnetCharString(PROP_DESCRIPTION, "Room 1"));
	EXPECT_EQ(value.getPropBACnetCharString(PROP_DESCRIPTION), "Room 1");
	// A missing row is answered with all bits set and not with 0, because 0 is a valid enumerated
	// value.
	EXPECT_EQ(value.getPropBACnetEnum(PROP_UNITS), 0xFFFFFFFFu); // no row
	// Asked over another connection, so the text has really been committed: these accessors need
	// no commit call, unlike the WriteProperty in StoresAWritableProperty. The count also shows
	// that one row alone was changed.
	EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM bn_device_object_property WHERE value='Room 1'"), "1");
}

// The metadata carries the device instance, which is 0 as long as the parent is not set. Keeping
// it that early would fix the wrong instance, so before setParentDeviceObject each call goes to
// the database and sees port 77 at once. Afterwards the first answer is kept, and the change to 78
// goes unnoticed.
TEST_F(PropertyStorage, CachesMetadataOnlyOnceTheParentIsKnown)
{
	const int row = addRows(0, 50, {{77, std::string("Probe")}, {85, std::string("0")}}, false);
	// Built by hand over rows added separately, because the test needs the time between
	// construction and setParentDeviceObject.
	Poco::AutoPtr<KemObjectAnalogInput> input(new KemObjectAnalogInput(row, 50));
	KemObject::DataPropertyValueInfo info;
	ASSERT_EQ(input->dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info), 1);
	EXPECT_EQ(info.idDvPort, -1);
	// Changed with plain SQL behind the object's back, so what the next call returns shows whether
	// it came from the database or from memory.
	db.exec("UPDATE bn_device_object_property SET id_dv_port=77 WHERE id_bn_device_object=" + std::to_string(row));
	ASSERT_EQ(input->dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info), 1);
	EXPECT_EQ(info.idDvPort, 77);
	EXPECT_EQ(info.deviceInstance, 0);

	input->setParentDeviceObject(device.get());
	ASSERT_EQ(input->dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info), 1);
	EXPECT_EQ(info.deviceInstance, static_cast<int>(DEVICE_INSTANCE));
	db.exec("UPDATE bn_device_object_property SET id_dv_port=78 WHERE id_bn_device_object=" + std::to_string(row));
	ASSERT_EQ(input->dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info), 1);
	EXPECT_EQ(info.idDvPort, 77);
	EXPECT_EQ(input->dbGetPropertyValueInfo(PROP_STATE_TEXT, info), 0);
}

// The column holds seconds and the result is in milliseconds. A negative delay becomes 0, and
// 50000 s is cut to 43,200,000 ms, which is 12 hours; 30 s lies inside the range and becomes
// 30000.
TEST_F(PropertyStorage, ClampsTheCommitDelay)
{
	for (const auto& c : {std::pair<int, int>{-5, 0}, {50000, 43200000}, {30, 30000}})
	{
		db.exec("UPDATE bn_device SET max_commit_timeout_sec=" + std::to_string(c.first));
		// The limit is kept in a static member, and -1 makes the next call read the column again.
		// Without the reset the second and third cases would get the answer of the first.
		KemObject::_maxCommitTimeoutMilliSec = -1;
		// Must exist before the call below, since the message is printed while the limit is read.
		// It names the clamped seconds, 43200 and not 50000.
		ConsoleCapture console;
		EXPECT_EQ(KemObject::getMaxCommitTimeoutMilliSec(), c.second);
		EXPECT_NE(console.text().find("MAX COMMIT TIMEOUT set to " + std::to_string(c.second / 1000) + " Sec"),
			std::string::npos) << console.text();
	}
}

class ReadPath: public ObjectFixture
{
};

TEST_F(ReadPath, EncodesStoredAndComputedProperties)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(60, analogInputRows({{79, std::string("7")}}));
	input.setReliability(RELIABILITY_OVER_RANGE, true);

	ReadAnswer name = read(input, PROP_OBJECT_NAME);
	ASSERT_EQ(name.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&name.values[0].value.character_string, "Outside air"));

	// Row 79 was given the text 7, yet the answer is analog-input: the type comes from the object
	// and not from its stored row, so a wrong row cannot change it.
	ReadAnswer type = read(input, PROP_OBJECT_TYPE);
	ASSERT_EQ(type.values.size(), 1u);
	EXPECT_EQ(type.values[0].value.enumerated, static_cast<std::uint32_t>(OBJECT_ANALOG_INPUT));

	ReadAnswer identifier = read(input, PROP_OBJECT_IDENTIFIER);
	ASSERT_EQ(identifier.values.size(), 1u);
	EXPECT_EQ(identifier.values[0].value.object_id.instance, 60u);

	ReadAnswer flags = read(input, PROP_STATUS_FLAGS);
	ASSERT_EQ(flags.values.size(), 1u);
	const BACnet_Bit_String& bits = flags.values[0].value.bit_string;
	// Status_Flags is a string of exactly four bits. Just the fault bit may be set, as the one
	// thing done to this object was to report over-range.
	EXPECT_EQ(bitstring_bits_used(&bits), 4u);
	EXPECT_FALSE(bitstring_bit(&bits, STATUS_FLAG_IN_ALARM));
	EXPECT_TRUE(bitstring_bit(&bits, STATUS_FLAG_FAULT));
	EXPECT_FALSE(bitstring_bit(&bits, STATUS_FLAG_OVERRIDDEN));
	EXPECT_FALSE(bitstring_bit(&bits, STATUS_FLAG_OUT_OF_SERVICE));

	ReadAnswer reliability = read(input, PROP_RELIABILITY);
	ASSERT_EQ(reliability.values.size(), 1u);
	EXPECT_EQ(reliability.values[0].value.enumerated, static_cast<std::uint32_t>(RELIABILITY_OVER_RANGE));

	ReadAnswer increment = read(input, PROP_COV_INCREMENT);
	ASSERT_EQ(increment.values.size(), 1u);
	EXPECT_FLOAT_EQ(increment.values[0].value.real, 1.0f);
}

TEST_F(ReadPath, AStoredValueIsTheOneInTheDatabaseWhateverChangedItLast)
{
	// Held exclusively, as the daemon holds its database, so that read values may be kept between reads. The
	// objects alive share their statements on the connection: they are all let go first, so that the next
	// read prepares them anew on the connection in its new mode.
	objects.clear();
	device = nullptr;
	db.exec("PRAGMA locking_mode=EXCLUSIVE");
	// The id is asked on the session's own connection, because in exclusive mode SQLite keeps its
	// lock after a write and shuts other connections out. For the same reason this test checks
	// nothing with queryFromOutside.
	device = new KemObjectDevice(std::stoi(db.queryInSession("SELECT id_bn_device_object FROM bn_device_object "
		"WHERE id_bn_object_type=8")), static_cast<int>(DEVICE_INSTANCE));
	// The device is its own parent, and the parent must be set before afterConstructMustCall, in
	// the same order as for any object built by hand.
	device->setParentDeviceObject(device.get());
	device->afterConstructMustCall();

	// Present_Value is stored as 20, but the answer is 21.5: with an empty priority array the
	// object falls back to Relinquish_Default (104). So a change of that one row must show in
	// Present_Value, which is what makes a stale kept value visible.
	KemObjectAnalogValue& value = make<KemObjectAnalogValue>(70, {{77, std::string("Setpoint")},
		{85, std::string("20")}, {87, std::nullopt}, {104, std::string("21.5")}});
	const std::string relinquishDefault = "UPDATE bn_device_object_property SET value='%' WHERE id_bn_device_object="
		+ std::to_string(value.getIdBnDeviceObject()) + " AND id_bn_properties_in_object IN (SELECT "
		"id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_object_type=2 AND id_bn_property_type=104)";
	// Puts the text in place of the first % and runs the statement directly, so the object itself
	// is not told of the change. The text is not escaped, which is enough for the plain numbers
	// used here.
	const auto store = [&](const std::string& text) {
		std::string sql = relinquishDefault;
		db.exec(sql.replace(sql.find('%'), 1, text));
	};
	// An answer without exactly one value becomes -1, which equals none of the expected values, so
	// the comparison fails instead of reading past an empty list.
	const auto presentValue = [&] {
		const ReadAnswer answer = read(value, PROP_PRESENT_VALUE);
		return answer.values.size() == 1 ? answer.values[0].value.real : -1.0f;
	};
	ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;

	EXPECT_FLOAT_EQ(presentValue(), 21.5f);
	// The second read may be served from a kept value. It makes sure there is one to go stale
	// before the row changes.
	EXPECT_FLOAT_EQ(presentValue(), 21.5f);
	// Written on the shared connection, as the web service writes: committed at once, ...
	store("22");
	EXPECT_FLOAT_EQ(presentValue(), 22.0f);
	// ... inside an open transaction, where the connection already sees it, then rolled back, ...
	session.begin(nullptr, 5);
	store("23");
	EXPECT_FLOAT_EQ(presentValue(), 23.0f);
	// Takes back 23 with the same number, 5, that begin was given. A value read inside the
	// transaction must not outlive it: had the 23 been kept, the next read would serve something
	// the database no longer holds.
	session.rollback(5);
	EXPECT_FLOAT_EQ(presentValue(), 22.0f);
	// ... and by a peer's WriteProperty, committed later by the session.
	ASSERT_TRUE(write(value, PROP_RELINQUISH_DEFAULT, ZT::Test::realValue(24.0f)).written);
	EXPECT_FLOAT_EQ(presentValue(), 24.0f);
	// Forces the commit of the peer's write. The value has to be 24 both before and after it, and
	// the store that follows shows that a later change is still noticed.
	session.commit(0, 0, true);
	EXPECT_FLOAT_EQ(presentValue(), 24.0f);
	store("25");
	EXPECT_FLOAT_EQ(presentValue(), 25.0f);
}

// Property_List leaves out Object_Identifier, Object_Name and Object_Type, as well as itself.
// Index 0 gives the number of entries, 1 to count give single entries, and BACNET_ARRAY_ALL gives
// them all, so the three ways of reading must agree with each other.
TEST_F(ReadPath, ListsPropertiesWithoutTheFirstThree)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(61, analogInputRows());
	const std::vector<int>* required = nullptr;
	const std::vector<int>* optional = nullptr;
	const std::vector<int>* proprietary = nullptr;
	input.getPropertyList(&required, &optional, &proprietary);
	// The last entry of each list is an end mark and not a property, hence the three subtractions
	// of 1. The further 3 are the properties left out of the answer, which stand in the required
	// list.
	const std::size_t count = (required->size() - 1 - 3) + (optional->size() - 1) + (proprietary->size() - 1);
	ASSERT_GT(count, 3u);

	ReadAnswer size = read(input, PROP_PROPERTY_LIST, 0);
	ASSERT_EQ(size.values.size(), 1u);
	EXPECT_EQ(size.values[0].value.unsigned_int, count);

	ReadAnswer all = read(input, PROP_PROPERTY_LIST);
	ASSERT_TRUE(all.decodedCleanly);
	ASSERT_EQ(all.values.size(), count);
	std::vector<std::uint32_t> listed;
	for (const auto& value : all.values)
		listed.push_back(value.value.enumerated);
	for (std::uint32_t omitted : {PROP_OBJECT_IDENTIFIER, PROP_OBJECT_NAME, PROP_OBJECT_TYPE, PROP_PROPERTY_LIST})
		EXPECT_EQ(std::count(listed.begin(), listed.end(), omitted), 0) << omitted;
	EXPECT_EQ(std::count(listed.begin(), listed.end(), static_cast<std::uint32_t>(PROP_COV_INCREMENT)), 1);

	ReadAnswer last = read(input, PROP_PROPERTY_LIST, static_cast<std::uint32_t>(count));
	ASSERT_EQ(last.values.size(), 1u);
	EXPECT_EQ(last.values[0].value.enumerated, listed.back());

	ReadAnswer beyond = read(input, PROP_PROPERTY_LIST, static_cast<std::uint32_t>(count + 1));
	EXPECT_EQ(beyond.result, -1);
	EXPECT_EQ(beyond.errorCode, ERROR_CODE_INVALID_ARRAY_INDEX);

	// Five octets cannot hold the whole list. The answer is then an abort with its own error class
	// and code, and not a list cut short that a client would take for complete.
	ReadAnswer cramped = read(input, PROP_PROPERTY_LIST, BACNET_ARRAY_ALL, 5);
	EXPECT_EQ(cramped.result, BACNET_STATUS_ABORT);
	EXPECT_EQ(cramped.errorClass, ERROR_CLASS_COMMUNICATION);
	EXPECT_EQ(cramped.errorCode, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
}

// In the table a result of 1 stands for any positive length, ERROR_CODE_OTHER fills the column
// where no error is expected, and a first value of 0 means that it is not compared. State_Text has
// three elements, so index 0 answers 3, index 2 one text, and index 4 is the first one past the
// end.
TEST_F(ReadPath, AnswersErrorsOfTheStandard)
{
	KemObjectMultiStateInput& input = make<KemObjectMultiStateInput>(62, {{77, std::string("Mode")},
		{85, std::string("2")}, {74, std::string("3")}, {110, std::string("Off|Auto|On")},
		{31, std::nullopt}});
	const struct
	{
		BACNET_PROPERTY_ID property;
		std::uint32_t index;
		int result;
		BACNET_ERROR_CODE code;
		std::size_t values;
		std::uint32_t first;
	} cases[] = {
		{PROP_UNITS, BACNET_ARRAY_ALL, -1, ERROR_CODE_UNKNOWN_PROPERTY, 0, 0},          // no row
		{PROP_OBJECT_NAME, 1, -1, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY, 0, 0},
		{PROP_DEVICE_TYPE, BACNET_ARRAY_ALL, -1, ERROR_CODE_VALUE_OUT_OF_RANGE, 0, 0},   // optional text, NULL
		{PROP_STATE_TEXT, 0, 1, ERROR_CODE_OTHER, 1, 3},
		{PROP_STATE_TEXT, 2, 1, ERROR_CODE_OTHER, 1, 0},
		{PROP_STATE_TEXT, 4, -1, ERROR_CODE_INVALID_ARRAY_INDEX, 0, 0},
		{PROP_STATE_TEXT, BACNET_ARRAY_ALL, 1, ERROR_CODE_OTHER, 3, 0},
	};
	for (const auto& c : cases)
	{
		ReadAnswer answer = read(input, c.property, c.index);
		EXPECT_EQ(answer.result > 0 ? 1 : answer.result, c.result) << c.property << "[" << c.index << "]";
		if (c.result < 0)
		{
			EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY) << c.property;
			EXPECT_EQ(answer.errorCode, c.code) << c.property;
		}
		EXPECT_EQ(answer.values.size(), c.values) << c.property << "[" << c.index << "]";
		if (c.first && !answer.values.empty())
		{
			EXPECT_EQ(answer.values[0].value.unsigned_int, c.first);
		}
	}
	ReadAnswer second = read(input, PROP_STATE_TEXT, 2);
	ASSERT_EQ(second.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&second.values[0].value.character_string, "Auto"));
}

// getReadRangeInfo tells success by its result alone. The request starts zeroed, yet even the
// readable case ends with property/unknown-property in the error fields, so the call fills them in
// beforehand and a caller must not take them as a sign of failure.
TEST_F(ReadPath, TellsTheStackHowAListIsReadByRange)
{
	KemObjectDevice& other = make<KemObjectDevice>(4343, {{77, std::string("Routed")}, {30, std::nullopt}});
	KemObjectMultiStateInput& input = make<KemObjectMultiStateInput>(64, {{77, std::string("Alarmed")},
		{85, std::string("1")}, {7, std::nullopt}});
	const struct
	{
		KemObject& object;
		BACNET_PROPERTY_ID property;
		std::uint32_t arrayIndex;
		bool readable;
		BACNET_ERROR_CLASS errorClass;
		BACNET_ERROR_CODE errorCode;
	} cases[] = {
		{other, PROP_DEVICE_ADDRESS_BINDING, BACNET_ARRAY_ALL, true, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY},
		// A list has no elements to index.
		{other, PROP_DEVICE_ADDRESS_BINDING, 1, false, ERROR_CLASS_PROPERTY, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY},
		{other, PROP_OBJECT_NAME, BACNET_ARRAY_ALL, false, ERROR_CLASS_SERVICES, ERROR_CODE_PROPERTY_IS_NOT_A_LIST},
		{input, PROP_STATE_TEXT, BACNET_ARRAY_ALL, false, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY},
	};
	for (const auto& c : cases)
	{
		BACnet_Read_Range_Data rr = {};
		rr.object_type = c.object.getObjectType();
		rr.object_instance = static_cast<std::uint32_t>(c.object.getInstance());
		rr.object_property = c.property;
		rr.array_index = c.arrayIndex;
		BACnet_RR_Prop_Info info = {};
		EXPECT_EQ(c.object.getReadRangeInfo(rr, info), c.readable) << c.property;
		EXPECT_EQ(rr.error_class, c.errorClass) << c.property;
		EXPECT_EQ(rr.error_code, c.errorCode) << c.property;
		// The request kinds are compared for a readable list alone; after a refusal nothing is
		// expected of the structure.
		if (c.readable)
		{
			EXPECT_EQ(info.RequestTypes, RR_BY_POSITION);
		}
	}
	// A list the catalogue gives no request kinds is a configuration fault.
	BACnet_Read_Range_Data rr = {};
	rr.object_property = PROP_ALARM_VALUES;
	rr.array_index = BACNET_ARRAY_ALL;
	BACnet_RR_Prop_Info info = {};
	// This is thrown and not answered as an error, because no request of a peer can cause or cure
	// it: the row exists, but the catalogue does not say how its list may be read.
	EXPECT_THROW(input.getReadRangeInfo(rr, info), Poco::AssertionViolationException);

	BACnet_Character_String name = {};
	EXPECT_TRUE(input.getObjectName(name));
	EXPECT_TRUE(characterstring_ansi_same(&name, "Alarmed"));
}

class PortBinding: public ObjectFixture
{
};

// One port has a scripted value and the other has none. The objects take their value from the port
// at the time of a read, so the stored 0 in their rows is not what is served.
TEST_F(PortBinding, ReadsThePresentValueFromThePortAndFlagsAFailedOne)
{
	const int good = config.port(idDevice);
	const int failing = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(good)] = portValue(21.5f, DataPortValue::VT_REAL);
	startGated(options, {});

	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(70, analogInputRows({{85, std::string("0"), good}}));
	ReadAnswer answer = read(input, PROP_PRESENT_VALUE);
	ASSERT_EQ(answer.values.size(), 1u);
	EXPECT_EQ(answer.values[0].tag, BACNET_APPLICATION_TAG_REAL);
	EXPECT_FLOAT_EQ(answer.values[0].value.real, 21.5f);
	EXPECT_EQ(input.getReliability()->reliability, 0u);

	// A COV notification of an object that has not kept a value yet reads the port for it.
	KemObjectAnalogInput& subscribed = make<KemObjectAnalogInput>(73, analogInputRows({{85, std::string("0"), good}}), true);
	BACnet_Property_Value list[2] = {};
	ASSERT_TRUE(subscribed.getValueList(list, 2));
	ASSERT_EQ(list[0].value.tag, BACNET_APPLICATION_TAG_REAL);
	EXPECT_FLOAT_EQ(list[0].value.value.real, 21.5f);
	// The notification has also made the object keep the value it read, so getPresentValue now
	// returns it where an object without a kept value would throw.
	EXPECT_FLOAT_EQ(subscribed.getPresentValue().value.real, 21.5f);

	// A port that fails: the last known value with its reliability and the fault flag, never an empty answer.
	KemObjectAnalogInput& broken = make<KemObjectAnalogInput>(71, analogInputRows({{85, std::string("0"), failing}}));
	ReadAnswer unknown = read(broken, PROP_PRESENT_VALUE);
	EXPECT_EQ(unknown.result, -1);
	// An error that the announced Protocol_Revision 12 has (value-not-initialized came later).
	EXPECT_EQ(unknown.errorClass, ERROR_CLASS_DEVICE);
	EXPECT_EQ(unknown.errorCode, ERROR_CODE_OPERATIONAL_PROBLEM);
	EXPECT_NE(broken.getReliability()->reliability, 0u);

	// Gives the object a last known value without the port. The port still fails at the next read,
	// which now answers 19 instead of an error, with reliability 10 and the fault flag telling the
	// client that the value is not fresh.
	broken.setPresentValue(real(19), false, false);
	ReadAnswer lastKnown = read(broken, PROP_PRESENT_VALUE);
	ASSERT_EQ(lastKnown.values.size(), 1u);
	EXPECT_FLOAT_EQ(lastKnown.values[0].value.real, 19.0f);
	EXPECT_EQ(broken.getReliability()->reliability, 10u);
	EXPECT_EQ(broken.getStatusFlagsBits() & KemObject::STATUS_FAULT, KemObject::STATUS_FAULT);
}

// With waiting switched off, a read answers from what is known and at most asks the bus for later.
// The three objects cover a port that answers, one whose bus stays silent, and one that no bus
// serves. The steps build on one another, so their order matters.
TEST_F(PortBinding, AServedReadNeverWaitsForTheBusAndServesItsLastValueWithItsReliability)
{
	const int answering = config.port(idDevice);
	const int silent = config.port(idDevice);
	const int unrouted = 999;
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(answering)] = portValue(21.5f, DataPortValue::VT_REAL);
	// The scripted 18 differs on purpose from the 19 published below: if a read ever returned 18,
	// the silent port would have answered after all.
	options.values[static_cast<unsigned int>(silent)] = portValue(18.0f, DataPortValue::VT_REAL);
	options.silentPorts = {static_cast<unsigned int>(silent)};
	startGated(options, {});
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(74, analogInputRows({{85, std::string("0"), answering}}));
	KemObjectAnalogInput& dead = make<KemObjectAnalogInput>(75, analogInputRows({{85, std::string("0"), silent}}));
	KemObjectAnalogInput& lost = make<KemObjectAnalogInput>(76, analogInputRows({{85, std::string("0"), unrouted}}));
	// A static setting, so it applies to all three objects. It has to be made before the first
	// read, or that read could wait for the bus.
	KemDeviceManager::setPortReadsWait(false);

	// Nothing known of the port yet: answered at once, and the bus is asked for the reads to come.
	const ReadAnswer first = read(input, PROP_PRESENT_VALUE);
	EXPECT_EQ(first.errorCode, ERROR_CODE_OPERATIONAL_PROBLEM);
	// Lets the gated bus deliver the answer to the read requested above. Until then the object has
	// nothing to serve; after it the next read finds 21.5.
	ASSERT_TRUE(serveBusAnswers());
	const ReadAnswer answered = read(input, PROP_PRESENT_VALUE);
	ASSERT_EQ(answered.values.size(), 1u);
	EXPECT_FLOAT_EQ(answered.values[0].value.real, 21.5f);
	EXPECT_EQ(input.getReliability()->reliability, 0u);

	// A bus that does not answer: what it last published is served at once, again and again, and the bus has
	// one read outstanding at most (a server that waited would have served nothing before the time-out).
	EXPECT_EQ(read(dead, PROP_PRESENT_VALUE).errorCode, ERROR_CODE_OPERATIONAL_PROBLEM);
	DataPortValue published = portValue(19.0f, DataPortValue::VT_REAL);
	KemDeviceManager::covEvent(static_cast<unsigned int>(silent), ZT::Utility::Notification::COV_EVENT, published);
	for (int i = 0; i < 3; ++i)
	{
		const ReadAnswer last = read(dead, PROP_PRESENT_VALUE);
		ASSERT_EQ(last.values.size(), 1u) << i;
		EXPECT_FLOAT_EQ(last.values[0].value.real, 19.0f) << i;
	}
	// Four reads of this object have been served by now, one with an error and three with 19, but
	// they share a single request to the bus. Sending one for each read would pile up requests on
	// a bus that does not answer.
	EXPECT_TRUE(eventually([&] { return bus().readsOf(static_cast<unsigned int>(silent)) == 1; }));
	// Once the read has gone unanswered for the bus's time, the value is served as communication-failure.
	EXPECT_TRUE(eventually([&] {
		const ReadAnswer stale = read(dead, PROP_PRESENT_VALUE);
		return stale.values.size() == 1 && stale.values[0].value.real == 19.0f
			&& dead.getReliability()->reliability == RELIABILITY_COMMUNICATION_FAILURE;
	}, 3 * TulPeripheralManager::GET_VALUE_TIMEOUT_MS));
	// The reliability the bus reports goes with the value.
	DataPortValue noSensor(DataPortValue::VT_UNSIGNED);
	noSensor.setValue(Poco::Any(5u), DataPortValue::VT_UNSIGNED);
	// This event carries a reliability and no value. The 5 replaces the communication-failure,
	// while the 19 published before remains what is served.
	KemDeviceManager::covEvent(static_cast<unsigned int>(silent), ZT::Utility::Notification::VALUE_RELIABILITY, noSensor);
	const ReadAnswer unreliable = read(dead, PROP_PRESENT_VALUE);
	ASSERT_EQ(unreliable.values.size(), 1u);
	EXPECT_FLOAT_EQ(unreliable.values[0].value.real, 19.0f);
	EXPECT_EQ(dead.getReliability()->reliability, 5u);

	// A port no bus serves: configuration-error at once. A text property bound to it keeps its stored text
	// (the error is no text of the property).
	const ReadAnswer nowhere = read(lost, PROP_PRESENT_VALUE);
	EXPECT_EQ(nowhere.errorCode, ERROR_CODE_OPERATIONAL_PROBLEM);
	EXPECT_EQ(lost.getReliability()->reliability, 10u);
	KemObjectAnalogInput& named = make<KemObjectAnalogInput>(77, analogInputRows({{28, std::string("Plant room"), unrouted}}));
	const ReadAnswer description = read(named, PROP_DESCRIPTION);
	ASSERT_EQ(description.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&description.values[0].value.character_string, "Plant room"));
	// Read from the storage this time: the failed port must not have overwritten the stored text,
	// or the description would be lost for good.
	EXPECT_EQ(named.getPropertyValue(PROP_DESCRIPTION), "Plant room");
}

// Reading a bound text property also writes it back: "old" gives way to the port's text both in
// the answer and in the database. The check over another connection shows that the new text is
// committed and not just held in the object.
TEST_F(PortBinding, KeepsABoundTextPropertyInStepWithThePort)
{
	const int idPort = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(idPort)] = portValue(std::string("Plant room"), DataPortValue::VT_CHARACTER_STRING);
	startGated(options, {});
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(72, analogInputRows({{28, std::string("old"), idPort}}));
	ReadAnswer answer = read(input, PROP_DESCRIPTION);
	ASSERT_EQ(answer.values.size(), 1u);
	EXPECT_TRUE(characterstring_ansi_same(&answer.values[0].value.character_string, "Plant room"));
	EXPECT_EQ(db.queryFromOutside("SELECT value FROM bn_device_object_property WHERE id_dv_port=" + std::to_string(idPort)),
		"Plant room");
	// The same text again changes nothing, and the result false says so.
	EXPECT_FALSE(input.setPropertyValueFromPerpheralCOV(PROP_DESCRIPTION,
		portValue(std::string("Plant room"), DataPortValue::VT_CHARACTER_STRING)));
}

class WritePath: public ObjectFixture
{
};

// The order of the checks shows in the error codes. A single value refuses an index as
// not-an-array, even index 0; a real array refuses a write to index 0, its size, as
// invalid-array-index. A property without a row is unknown, and the name and identifier exist but
// are denied to a peer.
TEST_F(WritePath, RefusesWhatThePeerMayNotWrite)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(80, analogInputRows({{357, std::string("0")},
		{352, std::string("high|low|normal")}}));
	ConsoleCapture console;
	const struct
	{
		BACNET_PROPERTY_ID property;
		BACnet_Application_Data_Value value;
		std::uint32_t index;
		BACNET_ERROR_CODE code;
	} cases[] = {
		{PROP_COV_INCREMENT, ZT::Test::realValue(2), 0, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY},
		{PROP_COV_INCREMENT, ZT::Test::realValue(2), 1, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY},
		{PROP_EVENT_MESSAGE_TEXTS_CONFIG, ZT::Test::textValue("x"), 0, ERROR_CODE_INVALID_ARRAY_INDEX},
		{PROP_DEVICE_TYPE, ZT::Test::textValue("x"), BACNET_ARRAY_ALL, ERROR_CODE_UNKNOWN_PROPERTY},
		{PROP_OBJECT_NAME, ZT::Test::textValue("Renamed"), BACNET_ARRAY_ALL, ERROR_CODE_WRITE_ACCESS_DENIED},
		{PROP_OBJECT_IDENTIFIER, ZT::Test::taggedValue(BACNET_APPLICATION_TAG_OBJECT_ID, 5), BACNET_ARRAY_ALL,
			ERROR_CODE_WRITE_ACCESS_DENIED},
	};
	for (const auto& c : cases)
	{
		const WriteAnswer answer = write(input, c.property, c.value, BACNET_NO_PRIORITY, c.index);
		EXPECT_FALSE(answer.written) << c.property;
		EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY) << c.property;
		EXPECT_EQ(answer.errorCode, c.code) << c.property;
	}
	EXPECT_NE(console.text().find("REMEMBER ME!!!"), std::string::npos);
	EXPECT_EQ(input.getPropertyValue(PROP_OBJECT_NAME), "Outside air");

	// The catalogue marks the inhibit writable: the class's own handler takes it.
	const WriteAnswer inhibit = write(input, PROP_RELIABILITY_EVALUATION_INHIBIT,
		ZT::Test::taggedValue(BACNET_APPLICATION_TAG_BOOLEAN, 1));
	EXPECT_TRUE(inhibit.written);
	EXPECT_EQ(input.getPropertyValue(PROP_RELIABILITY_EVALUATION_INHIBIT), "1");
}

TEST_F(WritePath, StoresAWritableProperty)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(81, analogInputRows());
	const WriteAnswer answer = write(input, PROP_COV_INCREMENT, ZT::Test::realValue(2.5f));
	EXPECT_TRUE(answer.written);
	EXPECT_EQ(input.getPropertyValue(PROP_COV_INCREMENT), "2.5");
	// The WriteProperty is visible on its own connection at once, but its commit may be delayed.
	// Committing here by force lets the other connection see it without waiting for that delay.
	ZT::Utility::Data::pDB->commit(0, 0, true);
	EXPECT_EQ(db.queryFromOutside("SELECT value FROM bn_device_object_property WHERE id_bn_device_object="
		+ std::to_string(input.getIdBnDeviceObject()) + " AND value='2.5'"), "2.5");

	const WriteAnswer wrongType = write(input, PROP_COV_INCREMENT, ZT::Test::textValue("fast"));
	EXPECT_FALSE(wrongType.written);
	// A text for a real property is refused before anything is stored, so the value of the
	// successful write stays.
	EXPECT_EQ(input.getPropertyValue(PROP_COV_INCREMENT), "2.5");
}

// A throw in the middle of a write must still close the transaction that the write began. The test
// provokes the throw, and then shows in two ways that the session is usable: a stray commit is
// refused, and a later write reaches the database.
TEST_F(WritePath, AThrowingWriteLeavesNoTransactionOpen)
{
	const int idPort = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(idPort)] = portValue(std::string("Off"), DataPortValue::VT_CHARACTER_STRING);
	// Makes the port take texts, so a state has to be converted through State_Text before it can
	// be sent. With 4 states but three texts, state 4 passes the range check and fails in that
	// conversion.
	config.portProperty(idPort, 105, std::to_string(DataPortValue::VT_CHARACTER_STRING));
	startGated(options, {});
	KemObjectMultiStateOutput& output = make<KemObjectMultiStateOutput>(82, {{77, std::string("Stage")},
		{85, std::string("1"), idPort}, {74, std::string("4")}, {110, std::string("Off|Low|High")},
		{87, std::nullopt}, {104, std::string("1")}, {28, std::string("before")}});

	// State 4 is a valid Number_Of_States value but has no text for the port: the conversion throws.
	EXPECT_THROW(write(output, PROP_PRESENT_VALUE, ZT::Test::taggedValue(BACNET_APPLICATION_TAG_UNSIGNED_INT, 4), 8),
		Poco::RangeException);

	// No level was left open: a commit without its own begin is refused, and a later write's delayed commit
	// commits.
	EXPECT_THROW(ZT::Utility::Data::pDB->commit(0, 7, false), Poco::InvalidAccessException);
	db.exec("UPDATE bn_device SET max_commit_timeout_sec=0");
	// Discards the kept delay so that the 0 just stored is read. The commit of the next write then
	// follows without a delay.
	KemObject::_maxCommitTimeoutMilliSec = -1;
	ASSERT_TRUE(write(output, PROP_DESCRIPTION, ZT::Test::textValue("after"), BACNET_NO_PRIORITY, BACNET_ARRAY_ALL,
		true).written);
	// The commit happens apart from the write, so it is polled for. Had the throwing write left a
	// level open, this commit would not end the transaction, and the other connection would go on
	// seeing "before".
	EXPECT_TRUE(eventually([&] {
		return db.queryFromOutside("SELECT value FROM bn_device_object_property WHERE id_bn_device_object="
			+ std::to_string(output.getIdBnDeviceObject()) + " AND value='after'") == "after";
	}));
}

TEST_F(WritePath, ASingleValueIsExactlyOneValue)
{
	// A peer's WriteProperty with no value, or with two, is refused as a value of the wrong type: nothing is
	// stored and nothing throws (each throw used to cost a console and a log line).
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(83, analogInputRows({{28, std::string("kept")},
		{352, std::string("high|low|normal")}}));
	std::uint8_t real[8];
	// A tagged real takes five octets, one for the tag and four for the number, so eight are
	// enough. The array hides the helper real() inside this test.
	const int realLength = encode_application_real(real, 2.5f);
	std::vector<std::uint8_t> twoReals(real, real + realLength);
	twoReals.insert(twoReals.end(), real, real + realLength);
	const struct
	{
		const char* name;
		BACNET_PROPERTY_ID property;
		std::vector<std::uint8_t> octets;
		std::uint32_t index;
	} cases[] = {
		{"no value", PROP_COV_INCREMENT, {}, BACNET_ARRAY_ALL},
		{"two values", PROP_COV_INCREMENT, twoReals, BACNET_ARRAY_ALL},
		{"no text", PROP_DESCRIPTION, {}, BACNET_ARRAY_ALL},
		{"no array element", PROP_EVENT_MESSAGE_TEXTS_CONFIG, {}, 1},
	};
	for (const auto& c : cases)
	{
		WriteAnswer answer;
		// The octets go in raw, since the value helpers cannot build an empty or a double value.
		// The last argument passes the read-only mark as a gateway update does, so the refusal
		// comes from the number of values and not from missing write access.
		ASSERT_NO_THROW(answer = writeOctets(input, c.property, c.octets, BACNET_NO_PRIORITY, c.index, true)) << c.name;
		EXPECT_FALSE(answer.written) << c.name;
		EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY) << c.name;
		EXPECT_EQ(answer.errorCode, ERROR_CODE_INVALID_DATA_TYPE) << c.name;
	}
	// The text is still "1.0" to the letter. A write that had taken the first of the two reals
	// would have left 2.5.
	EXPECT_EQ(input.getPropertyValue(PROP_COV_INCREMENT), "1.0");
	EXPECT_EQ(input.getPropertyValue(PROP_DESCRIPTION), "kept");
}

// Text is converted to UTF-8 before it is stored, whatever character set the peer used. Malformed
// text gives value-out-of-range, while an unsupported set gives its own code, so a client can tell
// which of the two to change.
TEST_F(WritePath, WrittenTextIsStoredAsUtf8OrRefused)
{
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(84, analogInputRows({{28, std::string("before")}}));
	const auto text = [](std::uint8_t set, const std::string& octets) {
		BACnet_Application_Data_Value value = {};
		value.tag = BACNET_APPLICATION_TAG_CHARACTER_STRING;
		// The length is passed explicitly because UCS-2 and UCS-4 text contains zero octets, which
		// would end a C string early.
		characterstring_init(&value.value.character_string, set, octets.data(), octets.size());
		return value;
	};
	// Some literals are split, as in "\xB0" "C", because C is a hex digit and would otherwise
	// become part of the escape. The UCS-2 case is read with the high octet first: 00 43, 00 E9,
	// 20 AC become C, é and €, which take 1, 2 and 3 octets in UTF-8. Three octets are no whole
	// number of characters, and a lone surrogate is no character at all.
	const struct
	{
		const char* name;
		BACnet_Application_Data_Value value;
		BACNET_ERROR_CODE code; ///< ERROR_CODE_OTHER: written.
		std::string stored;
	} cases[] = {
		{"UTF-8", text(CHARACTER_UTF8, "Caf\xC3\xA9"), ERROR_CODE_OTHER, "Caf\xC3\xA9"},
		{"ISO 8859-1", text(CHARACTER_ISO8859, "Caf\xE9 \xB0" "C"), ERROR_CODE_OTHER, "Caf\xC3\xA9 \xC2\xB0" "C"},
		{"UCS-2", text(CHARACTER_UCS2, std::string("\x00" "C\x00\xE9\x20\xAC", 6)), ERROR_CODE_OTHER, "C\xC3\xA9\xE2\x82\xAC"},
		{"UCS-2 of odd length", text(CHARACTER_UCS2, std::string("\x00" "C\x00", 3)), ERROR_CODE_VALUE_OUT_OF_RANGE, ""},
		{"UCS-2 surrogate", text(CHARACTER_UCS2, std::string("\xD8\x00", 2)), ERROR_CODE_VALUE_OUT_OF_RANGE, ""},
		{"DBCS", text(CHARACTER_MS_DBCS, "\x81\x40"), ERROR_CODE_CHARACTER_SET_NOT_SUPPORTED, ""},
		{"UCS-4", text(CHARACTER_UCS4, std::string("\x00\x00\x00" "C", 4)), ERROR_CODE_CHARACTER_SET_NOT_SUPPORTED, ""},
		{"JIS X 0208", text(CHARACTER_JISX_0208, "\x30\x22"), ERROR_CODE_CHARACTER_SET_NOT_SUPPORTED, ""},
	};
	for (const auto& c : cases)
	{
		// Fetched anew for each case, as the three accepted texts each replace the one before. The
		// refused ones must all leave the last accepted text in place.
		const std::string previous = input.getPropertyValue(PROP_DESCRIPTION);
		const WriteAnswer answer = write(input, PROP_DESCRIPTION, c.value, BACNET_NO_PRIORITY, BACNET_ARRAY_ALL, true);
		if (c.code == ERROR_CODE_OTHER)
		{
			EXPECT_TRUE(answer.written) << c.name;
			EXPECT_EQ(input.getPropertyValue(PROP_DESCRIPTION), c.stored) << c.name;
			// Read back: the same octets, labelled UTF-8.
			const ReadAnswer read = ObjectFixture::read(input, PROP_DESCRIPTION);
			ASSERT_EQ(read.values.size(), 1u) << c.name;
			const BACnet_Character_String& string = read.values[0].value.character_string;
			EXPECT_EQ(string.encoding, CHARACTER_UTF8) << c.name;
			EXPECT_EQ(std::string(string.value, string.length), c.stored) << c.name;
		}
		else
		{
			EXPECT_FALSE(answer.written) << c.name;
			EXPECT_EQ(answer.errorClass, ERROR_CLASS_PROPERTY) << c.name;
			EXPECT_EQ(answer.errorCode, c.code) << c.name;
			EXPECT_EQ(input.getPropertyValue(PROP_DESCRIPTION), previous) << c.name;
		}
	}

	// ISO 8859-1 text that doubles beyond what a value holds is refused, not cut.
	const WriteAnswer tooLong = write(input, PROP_DESCRIPTION, text(CHARACTER_ISO8859, std::string(1000, '\xE9')),
		BACNET_NO_PRIORITY, BACNET_ARRAY_ALL, true);
	EXPECT_FALSE(tooLong.written);
	EXPECT_EQ(tooLong.errorCode, ERROR_CODE_VALUE_OUT_OF_RANGE);
}

// The elements differ in length, 5, 10 and 5 octets, because the second also names its device. An
// index can therefore not be turned into an offset by multiplying; the elements before it have to
// be walked through one by one.
TEST_F(ReadPath, AnIndexReadsOneElementOfAStoredArrayOfConstructedValues)
{
	// Subordinate_List: three BACnetDeviceObjectReferences, the second with its device.
	const std::string first = "1C00000001";
	const std::string second = "0C020010921C00000002";
	const std::string third = "1C00400003";
	KemObjectStructuredView& view = make<KemObjectStructuredView>(90, {{77, std::string("Plant")},
		{211, first + second + third}});
	// Writes upper-case digits, two for each octet, to match the form of the stored text. The
	// buffer of three holds the two digits and the terminating zero.
	const auto hexOf = [](const std::vector<std::uint8_t>& octets) {
		std::string hex;
		char digits[3];
		for (std::uint8_t octet : octets)
		{
			std::snprintf(digits, sizeof(digits), "%02X", octet);
			hex += digits;
		}
		return hex;
	};
	const struct
	{
		std::uint32_t index;
		std::string octets; ///< Empty: invalid-array-index.
	} cases[] = {
		{BACNET_ARRAY_ALL, first + second + third},
		{0, "2103"},
		{1, first},
		{2, second},
		{3, third},
		{4, ""},
	};
	for (const auto& c : cases)
	{
		// Compared as octets and not as decoded values, so that an element has to come back
		// exactly as it is stored, tags included. Index 0 is the exception: it answers the number
		// of elements, 3, encoded as an Unsigned. Index 4 is the first past the end.
		const ReadAnswer answer = read(view, PROP_SUBORDINATE_LIST, c.index);
		if (c.octets.empty())
		{
			EXPECT_LT(answer.result, 0) << c.index;
			EXPECT_EQ(answer.errorCode, ERROR_CODE_INVALID_ARRAY_INDEX) << c.index;
		}
		else
			EXPECT_EQ(hexOf(answer.octets), c.octets) << c.index;
	}
}
