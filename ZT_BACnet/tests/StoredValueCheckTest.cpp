// The check every writer of a stored object property makes, on the catalogue of a real database: the texts each
// data type takes, the forms another reader would read otherwise, and the ranges of the properties that hold less
// than their data type.

#include "TestSupport.h"

#include "ZT_BACnet/StoredValueCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using ZT::BACnet::StoredValueCheck;
using ZT::BACnet::ValueContainer;

namespace {

class StoredValues: public ::testing::Test
{
protected:
	ZT::Test::TestDatabase db;
};

const StoredValueCheck::Verdict OK = StoredValueCheck::ACCEPTED;
const StoredValueCheck::Verdict TYPE = StoredValueCheck::INVALID_DATA_TYPE;
const StoredValueCheck::Verdict RANGE = StoredValueCheck::VALUE_OUT_OF_RANGE;

} // namespace

TEST_F(StoredValues, EachPropertyTakesItsDataTypeInItsOneFormAndWithinItsRange)
{
	// The other properties of the object, as a writer finds them stored: a multi-state object of three states.
	const std::map<BACNET_PROPERTY_ID, std::string> siblings = {{PROP_NUMBER_OF_STATES, "3"}};
	const StoredValueCheck::StoredText sibling = [&](BACNET_PROPERTY_ID property) -> std::optional<std::string> {
		const auto found = siblings.find(property);
		return found == siblings.end() ? std::nullopt : std::optional<std::string>(found->second);
	};
	const struct
	{
		BACNET_OBJECT_TYPE type;
		BACNET_PROPERTY_ID property;
		const char* text;
		StoredValueCheck::Verdict verdict;
	} cases[] = {
		// REAL: a decimal number with "." as the server writes it, or an infinity or NaN a client wrote.
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "21.5", OK},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "4.2949673e+09", OK},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "-inf", OK},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "007", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "-0", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "+5", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "21,5", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "1e999", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "1e-46", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_RELINQUISH_DEFAULT, "NULL", TYPE},
		// Enumerations: members of the data type only.
		{OBJECT_BINARY_VALUE, PROP_RELINQUISH_DEFAULT, "1", OK},
		{OBJECT_BINARY_VALUE, PROP_RELINQUISH_DEFAULT, "2", RANGE},
		{OBJECT_BINARY_VALUE, PROP_PRESENT_VALUE, "4294967295", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_UNITS, "62", OK},
		{OBJECT_ANALOG_VALUE, PROP_UNITS, "4294967295", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_EVENT_STATE, "4294967295", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_RELIABILITY, "4294967295", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_UNITS, "-1", TYPE},
		{OBJECT_ANALOG_VALUE, PROP_UNITS, "1.5", TYPE},
		{OBJECT_TRENDLOG, PROP_LOGGING_TYPE, "9", RANGE},
		{OBJECT_DEVICE, PROP_SEGMENTATION_SUPPORTED, "4294967295", RANGE},
		// Unsigned properties that hold less than their type.
		{OBJECT_DEVICE, PROP_APDU_TIMEOUT, "0", RANGE},
		{OBJECT_DEVICE, PROP_APDU_TIMEOUT, "6000", OK},
		{OBJECT_DEVICE, PROP_APDU_TIMEOUT, "06000", TYPE},
		{OBJECT_TRENDLOG, PROP_LOG_INTERVAL, "4294967295", RANGE},
		{OBJECT_TRENDLOG, PROP_LOG_INTERVAL, "6000", OK},
		{OBJECT_MULTI_STATE_VALUE, PROP_NUMBER_OF_STATES, "0", RANGE},
		{OBJECT_MULTI_STATE_VALUE, PROP_RELINQUISH_DEFAULT, "0", RANGE},
		{OBJECT_MULTI_STATE_VALUE, PROP_RELINQUISH_DEFAULT, "3", OK},
		{OBJECT_MULTI_STATE_VALUE, PROP_RELINQUISH_DEFAULT, "4", RANGE},
		{OBJECT_MULTI_STATE_VALUE, PROP_PRESENT_VALUE, "99", RANGE},
		// Object identifiers: "type,instance" or the packed number, each part in its range and one form.
		{OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, "", OK},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "8,4242", OK},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "device,4242", OK},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "33558674", OK},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, " 5", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "+5", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "-1.5e38", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "12:00", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "0x10", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "1,000", TYPE},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, "8,4194304", TYPE},
		// Bit strings: the data type's bits as flags, or octets in hexadecimal.
		{OBJECT_ANALOG_VALUE, PROP_EVENT_ENABLE, "true,false,true", OK},
		{OBJECT_ANALOG_VALUE, PROP_EVENT_ENABLE, "true", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_EVENT_ENABLE, "analog-value,1", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_EVENT_ENABLE, "0a1b", OK},
		{OBJECT_ANALOG_VALUE, PROP_EVENT_ENABLE, "0a1", TYPE},
		// Texts: one text where one is held, the list separator escaped in it.
		{OBJECT_ANALOG_VALUE, PROP_OBJECT_NAME, "", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_OBJECT_NAME, " ", RANGE},
		{OBJECT_ANALOG_VALUE, PROP_OBJECT_NAME, "Setpoint", OK},
		{OBJECT_ANALOG_VALUE, PROP_DESCRIPTION, "p\\|q", OK},
		{OBJECT_ANALOG_VALUE, PROP_DESCRIPTION, "p|q", TYPE},
		{OBJECT_MULTI_STATE_VALUE, PROP_STATE_TEXT, "Off|Day|Night", OK},
		{OBJECT_MULTI_STATE_VALUE, PROP_STATE_TEXT, "NULL", RANGE},
		{OBJECT_MULTI_STATE_VALUE, PROP_STATE_TEXT, "", RANGE},
		// What the object computes on every read is never read from its row.
		{OBJECT_ANALOG_VALUE, PROP_PRIORITY_ARRAY, "NULL", OK},
	};
	for (const auto& c : cases)
	{
		ValueContainer::DataPropertyInObject descriptor;
		ASSERT_TRUE(ValueContainer::getValueTypeAndStructure(c.type, c.property, descriptor)) << c.type << "/" << c.property;
		std::string reason;
		EXPECT_EQ(StoredValueCheck::check(c.type, c.property, descriptor, c.text, sibling, reason), c.verdict)
			<< c.type << "/" << c.property << " \"" << c.text << "\" " << reason;
		EXPECT_EQ(reason.empty(), c.verdict == OK) << c.text;
	}
}
