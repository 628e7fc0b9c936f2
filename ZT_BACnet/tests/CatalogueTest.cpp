// The property catalogue of a real database revised from db/dbRevisions.sql, read through BnPropertiesInObject:
// well-known entries, the required properties of every served object type, and the consistency of the seed with
// the data-type table and the stack's name tables.

#include "TestSupport.h"

#include "ZT_BACnet/Entity/BnPropertiesInObject.h"
#include "ZT_BACnet/Entity/Names.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/names.h>

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using ZT::BACnet::Entity::BnPropertiesInObject;

namespace {

using Row = BnPropertiesInObject;

// Gives column col of a retrieved row as an int, so that one EXPECT can compare it whatever type
// the column is held in. It takes the _COL_ indexes of the row class.
int column(const Row& row, int col)
{
	// The index is checked by at(), so a wrong column number throws and fails the test instead of
	// reading past the columns.
	return row.vars.at(static_cast<std::size_t>(col)).convert<int>();
}

// GoogleTest builds a new fixture for each test, so db is constructed afresh each time. Rows are
// retrieved without passing db to them, while ints() and queryFromOutside() go through it, which
// lets a test compare what the row class reads with what the tables hold.
class CatalogueTest: public ::testing::Test
{
protected:
	/// The rows of a statement with one integer column.
	std::vector<int> ints(const std::string& sql) const
	{
		// Stays empty when the statement finds no row. The consistency tests rely on this: they
		// select the keys of offending rows and expect an empty vector, so a failure prints the
		// keys to look at.
		std::vector<int> result;
		Poco::Data::Statement select(db.session());
		select << sql, into(result), now;
		return result;
	}

	ZT::Test::TestDatabase db;
};

// Pins single catalogue entries column by column, so that a change in the seed that alters the
// type, access or handling of a known property shows up here with the name of the pair.
TEST_F(CatalogueTest, WellKnownEntries)
{
	// The expected columns of one pair of object type and property. The initialisers below are
	// positional, so a new field has to be added to each of them in the same place.
	struct Case
	{
		BACNET_OBJECT_TYPE objectType;
		BACNET_PROPERTY_ID property;
		// An odd code below 4 is listed as required, 5 and 7 as optional, 9 as proprietary;
		// CategoryQueryTakesAnOpenRangeInSortOrder shows where the ranges end.
		int optional;       // category and access
		int datatype;
		// Follows from datatype: 12 and below repeat the data type, so 7 goes with 7, while an
		// enumeration such as 1205 has 9, a bit string such as 1226 has 8 and a constructed type
		// such as 1300 has 0.
		int tag;
		int structure;
		int managed;        // managed_internally
		int emptyAllowed;
		// Can be non-zero only where structure is 2, as for PROP_LOG_BUFFER with 2 and 7. The seed
		// is checked for this rule in EveryDataTypeExistsAndEveryTagMatchesItsDataType.
		int listRequestTypes;
		// Compared through SQL and not through the row.
		int portConnect;
	};
	const Case cases[] = {
		{OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, 1, 4, 4, 0, 1, 0, 0, 1},
		{OBJECT_ANALOG_INPUT, PROP_OBJECT_NAME, 1, 7, 7, 0, 0, 0, 0, 0},
		{OBJECT_ANALOG_INPUT, PROP_DESCRIPTION, 7, 7, 7, 0, 0, 1, 0, 0},
		{OBJECT_ANALOG_INPUT, PROP_UNITS, 1, 1205, 9, 0, 0, 0, 0, 0},
		{OBJECT_ANALOG_INPUT, PROP_STATUS_FLAGS, 1, 1226, 8, 0, 1, 0, 0, 0},
		{OBJECT_ANALOG_INPUT, PROP_RELIABILITY, 5, 1222, 9, 0, 1, 0, 0, 1},
		{OBJECT_ANALOG_INPUT, PROP_EVENT_TIME_STAMPS, 5, 1300, 0, 1, 0, 0, 0, 0},
		{OBJECT_ANALOG_INPUT, PROP_PROPERTY_LIST, 1, 1090, 9, 1, 1, 0, 0, 0},
		{OBJECT_ANALOG_OUTPUT, PROP_PRESENT_VALUE, 3, 4, 4, 0, 3, 0, 0, 1},
		{OBJECT_ANALOG_OUTPUT, PROP_PRIORITY_ARRAY, 1, 4, 4, 1, 1, 0, 0, 0},
		{OBJECT_ANALOG_OUTPUT, PROP_RELINQUISH_DEFAULT, 3, 4, 4, 0, 0, 0, 0, 0},
		{OBJECT_ANALOG_VALUE, PROP_PRESENT_VALUE, 3, 4, 4, 0, 3, 0, 0, 1},
		{OBJECT_BINARY_INPUT, PROP_PRESENT_VALUE, 1, 1202, 9, 0, 1, 0, 0, 1},
		{OBJECT_BINARY_INPUT, PROP_POLARITY, 1, 1216, 9, 0, 0, 0, 0, 0},
		{OBJECT_BINARY_OUTPUT, PROP_PRIORITY_ARRAY, 1, 1202, 9, 1, 1, 0, 0, 0},
		{OBJECT_MULTI_STATE_INPUT, PROP_STATE_TEXT, 5, 7, 7, 1, 0, 1, 0, 0},
		{OBJECT_MULTI_STATE_VALUE, PROP_ALARM_VALUES, 7, 2, 2, 2, 0, 0, 0, 0},
		{OBJECT_CHARACTERSTRING_VALUE, PROP_PRESENT_VALUE, 3, 7, 7, 0, 3, 1, 0, 1},
		{OBJECT_INTEGER_VALUE, PROP_PRESENT_VALUE, 3, 3, 3, 0, 3, 0, 0, 1},
		{OBJECT_LARGE_ANALOG_VALUE, PROP_COV_INCREMENT, 7, 5, 5, 0, 0, 0, 0, 0},
		{OBJECT_DEVICE, PROP_OBJECT_LIST, 1, 12, 12, 1, 1, 0, 0, 0},
		{OBJECT_DEVICE, PROP_OBJECT_IDENTIFIER, 3, 12, 12, 0, 2, 0, 0, 0},
		{OBJECT_DEVICE, PROP_DEVICE_ADDRESS_BINDING, 1, 1011, 0, 2, 1, 0, 1, 0},
		{OBJECT_DEVICE, PROP_TIME_SYNCHRONIZATION_RECIPIENTS, 7, 1070, 0, 2, 2, 0, 0, 0},
		{OBJECT_DEVICE, PROP_PROTOCOL_SERVICES_SUPPORTED, 1, 1225, 8, 0, 1, 0, 0, 0},
		{OBJECT_DEVICE, PROP_SEGMENTATION_SUPPORTED, 1, 1224, 9, 0, 1, 0, 0, 0},
		{OBJECT_DEVICE, PROP_DATABASE_REVISION, 1, 2, 2, 0, 0, 0, 0, 0},
		{OBJECT_TRENDLOG, PROP_LOG_BUFFER, 1, 1054, 0, 2, 3, 0, 7, 0},
		{OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, 7, 1028, 0, 0, 2, 0, 0, 0},
		{OBJECT_TRENDLOG, PROP_TRIGGER, 7, 1, 1, 0, 3, 0, 0, 0},
		{OBJECT_TRENDLOG, PROP_LOGGING_TYPE, 3, 1212, 9, 0, 2, 0, 0, 0},
		{OBJECT_TREND_LOG_MULTIPLE, PROP_LOG_DEVICE_OBJECT_PROPERTY, 3, 1028, 0, 1, 2, 0, 0, 0},
		{OBJECT_TREND_LOG_MULTIPLE, PROP_LOG_BUFFER, 1, 1053, 0, 2, 3, 0, 7, 0},
		{OBJECT_PULSE_CONVERTER, PROP_SCALE_FACTOR, 3, 4, 4, 0, 2, 0, 0, 0},
		{OBJECT_PULSE_CONVERTER, PROP_UPDATE_TIME, 1, 1026, 0, 0, 1, 0, 0, 0},
		{OBJECT_SCHEDULE, PROP_WEEKLY_SCHEDULE, 5, 1089, 0, 1, 0, 0, 0, 0},
		{OBJECT_NOTIFICATION_CLASS, PROP_RECIPIENT_LIST, 1, 1304, 0, 2, 0, 0, 0, 0},
		{OBJECT_EVENT_ENROLLMENT, PROP_OBJECT_PROPERTY_REFERENCE, 1, 1028, 0, 0, 0, 0, 0, 0},
		{OBJECT_ANALOG_VALUE, static_cast<BACNET_PROPERTY_ID>(540), 9, 2, 2, 0, 0, 0, 0, 0},
	};
	for (const Case& c : cases)
	{
		// Names the pair in the failure output; without it a failed column would show only two
		// numbers.
		SCOPED_TRACE(std::string(bactext_object_type_name(c.objectType)) + " " + bactext_property_name(c.property));
		// A new row for each case, because a failed retrieve leaves the old values in place and
		// they could pass for the result of this case.
		Row row;
		// ASSERT ends the whole test at the first missing pair, since the column checks after it
		// would read a row that was never filled. The EXPECTs go on, so one run shows each wrong
		// column of a pair.
		ASSERT_EQ(1, row.retrieve(c.objectType, c.property));
		EXPECT_EQ(0u, row.status);
		EXPECT_EQ(static_cast<int>(c.objectType), column(row, Row::_COL_ID_BN_OBJECT_TYPE));
		EXPECT_EQ(static_cast<int>(c.property), column(row, Row::_COL_ID_BN_PROPERTY_TYPE));
		EXPECT_EQ(c.optional, column(row, Row::_COL_OPTIONAL));
		EXPECT_EQ(c.datatype, column(row, Row::_COL_ID_BN_DATATYPE));
		EXPECT_EQ(c.tag, column(row, Row::_COL_TAG));
		EXPECT_EQ(c.structure, column(row, Row::_COL_TAG_STRUCTURE));
		EXPECT_EQ(c.managed, column(row, Row::_COL_MANAGED_INTERNALLY));
		EXPECT_EQ(c.emptyAllowed, column(row, Row::_COL_EMPTY_ALLOWED));
		EXPECT_EQ(c.listRequestTypes, column(row, Row::_COL_LIST_REQUEST_TYPES));
		// The key of the retrieved row picks the record for a direct query, which also proves that
		// getPK() belongs to this pair. The answer is text, and std::stoi throws if it is not a
		// number.
		EXPECT_EQ(c.portConnect, std::stoi(db.queryFromOutside(
			"SELECT port_connect FROM bn_properties_in_object WHERE id_bn_properties_in_object="
			+ std::to_string(row.getPK()))));
	}
}

// One row object is used for a hit and then for two misses, to show that a miss returns 0 and does
// not clear or half overwrite what the hit had read.
TEST_F(CatalogueTest, MissingPairLeavesTheRowAsItWas)
{
	Row row;
	ASSERT_EQ(1, row.retrieve(OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE));
	const int key = row.getPK();

	// An input has no priority array, and Property_List is not a property of itself.
	EXPECT_EQ(0, row.retrieve(OBJECT_ANALOG_INPUT, PROP_PRIORITY_ARRAY));
	// Key and property are still those of Present_Value. A caller that ignores the 0 therefore
	// goes on working with the previous entry.
	EXPECT_EQ(key, row.getPK());
	EXPECT_EQ(static_cast<int>(PROP_PRESENT_VALUE), column(row, Row::_COL_ID_BN_PROPERTY_TYPE));
	EXPECT_EQ(0, row.retrieve(static_cast<BACNET_OBJECT_TYPE>(1023), PROP_PRESENT_VALUE));
}

// The required properties of every object type the controller serves, from ASHRAE 135 clause 12 (Property_List
// itself aside, which is never listed) and from what the object classes need to run.
TEST_F(CatalogueTest, EveryServedObjectTypeHasItsRequiredProperties)
{
	// The groups shared by many types are kept once; each case puts them together with a list of
	// its own, so a type without commanded values simply leaves that group out.
	const std::vector<BACNET_PROPERTY_ID> identity{PROP_OBJECT_IDENTIFIER, PROP_OBJECT_NAME, PROP_OBJECT_TYPE};
	const std::vector<BACNET_PROPERTY_ID> status{PROP_STATUS_FLAGS, PROP_EVENT_STATE, PROP_OUT_OF_SERVICE};
	const std::vector<BACNET_PROPERTY_ID> commanded{PROP_PRIORITY_ARRAY, PROP_RELINQUISH_DEFAULT};
	struct Case
	{
		BACNET_OBJECT_TYPE objectType;
		std::vector<std::vector<BACNET_PROPERTY_ID>> required;
	};
	const Case cases[] = {
		{OBJECT_ANALOG_INPUT, {identity, status, {PROP_PRESENT_VALUE, PROP_UNITS}}},
		{OBJECT_ANALOG_OUTPUT, {identity, status, commanded, {PROP_PRESENT_VALUE, PROP_UNITS}}},
		{OBJECT_ANALOG_VALUE, {identity, status, {PROP_PRESENT_VALUE, PROP_UNITS}}},
		{OBJECT_BINARY_INPUT, {identity, status, {PROP_PRESENT_VALUE, PROP_POLARITY}}},
		{OBJECT_BINARY_OUTPUT, {identity, status, commanded, {PROP_PRESENT_VALUE, PROP_POLARITY}}},
		{OBJECT_BINARY_VALUE, {identity, status, {PROP_PRESENT_VALUE}}},
		{OBJECT_MULTI_STATE_INPUT, {identity, status, {PROP_PRESENT_VALUE, PROP_NUMBER_OF_STATES}}},
		{OBJECT_MULTI_STATE_OUTPUT, {identity, status, commanded, {PROP_PRESENT_VALUE, PROP_NUMBER_OF_STATES}}},
		{OBJECT_MULTI_STATE_VALUE, {identity, status, {PROP_PRESENT_VALUE, PROP_NUMBER_OF_STATES}}},
		{OBJECT_DEVICE, {identity, {PROP_SYSTEM_STATUS, PROP_VENDOR_NAME, PROP_VENDOR_IDENTIFIER, PROP_MODEL_NAME,
			PROP_FIRMWARE_REVISION, PROP_APPLICATION_SOFTWARE_VERSION, PROP_PROTOCOL_VERSION, PROP_PROTOCOL_REVISION,
			PROP_PROTOCOL_SERVICES_SUPPORTED, PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, PROP_OBJECT_LIST,
			PROP_MAX_APDU_LENGTH_ACCEPTED, PROP_SEGMENTATION_SUPPORTED, PROP_APDU_TIMEOUT, PROP_NUMBER_OF_APDU_RETRIES,
			PROP_DEVICE_ADDRESS_BINDING, PROP_DATABASE_REVISION}}},
		{OBJECT_TRENDLOG, {identity, {PROP_ENABLE, PROP_STOP_WHEN_FULL, PROP_BUFFER_SIZE, PROP_LOG_BUFFER,
			PROP_RECORD_COUNT, PROP_TOTAL_RECORD_COUNT, PROP_LOGGING_TYPE, PROP_STATUS_FLAGS, PROP_EVENT_STATE}}},
		{OBJECT_TREND_LOG_MULTIPLE, {identity, {PROP_ENABLE, PROP_LOG_DEVICE_OBJECT_PROPERTY, PROP_LOGGING_TYPE,
			PROP_LOG_INTERVAL, PROP_STOP_WHEN_FULL, PROP_BUFFER_SIZE, PROP_LOG_BUFFER, PROP_RECORD_COUNT,
			PROP_TOTAL_RECORD_COUNT, PROP_STATUS_FLAGS, PROP_EVENT_STATE}}},
		{OBJECT_PULSE_CONVERTER, {identity, status, {PROP_PRESENT_VALUE, PROP_UNITS, PROP_SCALE_FACTOR,
			PROP_ADJUST_VALUE, PROP_COUNT, PROP_UPDATE_TIME, PROP_COUNT_CHANGE_TIME, PROP_COUNT_BEFORE_CHANGE}}},
		{OBJECT_STRUCTURED_VIEW, {identity, {PROP_NODE_TYPE, PROP_SUBORDINATE_LIST}}},
		// The value types of the later editions leave event state and out-of-service optional.
		{OBJECT_BITSTRING_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE}}},
		{OBJECT_CHARACTERSTRING_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE}}},
		{OBJECT_INTEGER_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE, PROP_UNITS}}},
		{OBJECT_LARGE_ANALOG_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE, PROP_UNITS}}},
		{OBJECT_OCTETSTRING_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE}}},
		{OBJECT_POSITIVE_INTEGER_VALUE, {identity, {PROP_STATUS_FLAGS, PROP_PRESENT_VALUE, PROP_UNITS}}},
	};
	// The table is written by hand and not derived from the supported column, so a newly served
	// object type needs a case of its own here.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(bactext_object_type_name(c.objectType));
		EXPECT_EQ("1", db.queryFromOutside("SELECT supported FROM bn_object_type WHERE id_bn_object_type="
			+ std::to_string(c.objectType)));
		std::vector<int> listed;
		// Both bounds are exclusive, so only codes strictly between the two are listed. A property
		// that is in the catalogue with an optional code, such as 5, is therefore missing from
		// this list and fails the check.
		const int count = BnPropertiesInObject::retrieve(c.objectType, Row::REQUIRED_NO_ACCESS, Row::OPTIONAL_NO_ACCESS, listed);
		// The count leaves out the closing -1, so three properties give a count of 3 and a vector
		// of 4. ASSERT comes first because back() needs a vector that is not empty.
		ASSERT_EQ(static_cast<std::size_t>(count) + 1, listed.size());
		EXPECT_EQ(-1, listed.back());
		for (const auto& group : c.required)
		{
			// Only a missing property fails; further required entries of the type are allowed, and
			// order does not matter here.
			for (BACNET_PROPERTY_ID property : group)
			{
				EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), static_cast<int>(property)))
					<< bactext_property_name(property);
			}
		}
	}
}

// The Property_List of an object leaves out the first three entries of its type's required list: they must be
// the identity of the object, for every object type.
TEST_F(CatalogueTest, RequiredListsStartWithTheIdentityAndNeverListPropertyList)
{
	// Takes the type numbers from 0 up to and including OBJECT_COLOR_TEMPERATURE, served or not.
	// NamesAreTheStacksNames checks that the table has exactly that many types.
	for (int type = 0; type <= static_cast<int>(OBJECT_COLOR_TEMPERATURE); ++type)
	{
		SCOPED_TRACE(bactext_object_type_name(static_cast<unsigned>(type)));
		std::vector<int> listed;
		const int count = BnPropertiesInObject::retrieve(static_cast<BACNET_OBJECT_TYPE>(type), Row::REQUIRED_NO_ACCESS,
			Row::OPTIONAL_NO_ACCESS, listed);
		// Must stop the test here, because begin() + 3 below would run past the end of a shorter
		// list.
		ASSERT_GE(count, 3);
		EXPECT_EQ(std::vector<int>({PROP_OBJECT_IDENTIFIER, PROP_OBJECT_NAME, PROP_OBJECT_TYPE}),
			std::vector<int>(listed.begin(), listed.begin() + 3));
		// Property_List has a required code in the catalogue, 1 for an analog input, so the bounds
		// alone would let it in; the query has to leave it out by its property number.
		EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), static_cast<int>(PROP_PROPERTY_LIST)));
	}
}

// The category query on rows made for it: codes 0 to 3 and a Property_List row of a vendor object type, with a
// sort order opposite to the identifiers.
TEST_F(CatalogueTest, CategoryQueryTakesAnOpenRangeInSortOrder)
{
	// The sort values fall as the identifiers rise: 9004 has 100001 and 9001 has 100004, so
	// ordering by identifier would give the reverse and fail. Type 900 is marked as not supported
	// and its lists are still expected, so the query must not filter on that column. Properties
	// 371, 77 and 75 get no bn_property_type row here because the seed has them.
	db.exec("INSERT INTO bn_object_type (id_bn_object_type, name, supported) VALUES (900, 'test-vendor-type', 0);"
			"INSERT INTO bn_property_type (id_bn_property_type, name, sort) VALUES"
			" (9001, 'test-a', 100004), (9002, 'test-b', 100003), (9003, 'test-c', 100002), (9004, 'test-d', 100001);"
			"INSERT INTO bn_properties_in_object (id_bn_object_type, id_bn_property_type, optional, id_bn_datatype, tag)"
			" VALUES (900, 9001, 0, 2, 2), (900, 9002, 1, 2, 2), (900, 9003, 2, 2, 2), (900, 9004, 3, 2, 2),"
			" (900, 371, 1, 1090, 9), (900, 77, 5, 7, 7), (900, 75, 9, 12, 12)");
	const auto type = static_cast<BACNET_OBJECT_TYPE>(900);
	struct Case
	{
		Row::Optional lower;
		Row::Optional upper;
		std::vector<int> expected;
	};
	// In the first case 9001 drops out because its code 0 equals the lower bound, and 371 drops
	// out in spite of its code 1. Codes 3, 2 and 1 remain, in sort order 9004, 9003, 9002.
	const Case cases[] = {
		{Row::REQUIRED_NO_ACCESS, Row::OPTIONAL_NO_ACCESS, {9004, 9003, 9002, -1}},
		{Row::OPTIONAL_NO_ACCESS, Row::PROPRIETARY_NO_ACCESS, {77, -1}},
		{Row::PROPRIETARY_NO_ACCESS, Row::NOT_SUPPORTED, {75, -1}},
	};
	for (const Case& c : cases)
	{
		// Filled beforehand to show that retrieve replaces the content of the vector and does not
		// append to it.
		std::vector<int> listed{42, 43};
		EXPECT_EQ(static_cast<int>(c.expected.size()) - 1, BnPropertiesInObject::retrieve(type, c.lower, c.upper, listed));
		EXPECT_EQ(c.expected, listed);
	}

	std::vector<int> none;
	// A type without any rows still gets the closing -1, so code that walks the list up to the
	// terminator needs no special case.
	EXPECT_EQ(0, BnPropertiesInObject::retrieve(static_cast<BACNET_OBJECT_TYPE>(901), Row::REQUIRED_NO_ACCESS,
		Row::OPTIONAL_NO_ACCESS, none));
	EXPECT_EQ(std::vector<int>{-1}, none);
}

// In the tag query the root of a definition tree is the row that is its own parent. Units has data
// type 1205, above 12, so its root's element type 9 gives tag 9; an object name has data type 7
// and so tag 7. The last check compares row counts: a property whose type, name, data type or tag
// has no partner would drop out of the join. Since constructed types carry tag 0, bn_datatype
// needs a row 0 as well.
TEST_F(CatalogueTest, EveryDataTypeExistsAndEveryTagMatchesItsDataType)
{
	EXPECT_EQ(std::vector<int>{}, ints("SELECT id_bn_properties_in_object FROM bn_properties_in_object a"
		" WHERE NOT EXISTS (SELECT 1 FROM bn_datatype d WHERE d.id_bn_datatype=a.id_bn_datatype)"));
	// A primitive carries its own tag, an enumeration 9, a bit string 8 and a constructed type none (0), as the
	// root of its definition tree says.
	EXPECT_EQ(std::vector<int>{}, ints("SELECT id_bn_properties_in_object FROM bn_properties_in_object a"
		" WHERE a.tag <> CASE WHEN a.id_bn_datatype <= 12 THEN a.id_bn_datatype ELSE"
		" (SELECT CASE d.id_bn_adm_element_type WHEN 9 THEN 9 WHEN 8 THEN 8 ELSE 0 END FROM bn_adm_definition d"
		"  WHERE d.id_bn_datatype=a.id_bn_datatype AND d.parent=d.id_bn_adm_definition) END"));
	EXPECT_EQ(std::vector<int>{}, ints("SELECT id_bn_properties_in_object FROM bn_properties_in_object"
		" WHERE tag_structure NOT IN (0, 1, 2) OR optional NOT BETWEEN 0 AND 11 OR managed_internally NOT BETWEEN 0 AND 4"
		" OR (list_request_types <> 0 AND tag_structure <> 2)"));
	// The web service's catalogue query joins the tag's data type too.
	EXPECT_EQ(ints("SELECT count(*) FROM bn_properties_in_object"),
		ints("SELECT count(*) FROM bn_properties_in_object po, bn_object_type ot, bn_property_type pt, bn_datatype dt,"
			 " bn_datatype dt2 WHERE po.id_bn_object_type=ot.id_bn_object_type"
			 " AND po.id_bn_property_type=pt.id_bn_property_type AND po.id_bn_datatype=dt.id_bn_datatype"
			 " AND po.tag=dt2.id_bn_datatype"));
}

// Object types and properties are named in the database as the stack names them: both come from the same
// name files.
TEST_F(CatalogueTest, NamesAreTheStacksNames)
{
	std::vector<int> numbers;
	std::vector<std::string> names;
	Poco::Data::Statement objects(db.session());
	// Both vectors are filled from the same rows, so the same index in each belongs to one object
	// type.
	objects << "SELECT id_bn_object_type, name FROM bn_object_type ORDER BY 1", into(numbers), into(names), now;
	// Together with the name comparison this catches a type that the seed lacks or has too many
	// of; a loop over the rows found could not notice a missing one.
	ASSERT_EQ(static_cast<std::size_t>(OBJECT_COLOR_TEMPERATURE) + 1, numbers.size());
	for (std::size_t i = 0; i < numbers.size(); ++i)
		EXPECT_EQ(bactext_object_type_name(static_cast<unsigned>(numbers[i])), names[i]);

	// Emptied so that the second query is compared without the object types read before.
	numbers.clear();
	names.clear();
	Poco::Data::Statement properties(db.session());
	// Numbers from 512 to 4194303 are left out, the range BACnet keeps for vendors' own
	// properties, for which the stack has no names to compare with.
	properties << "SELECT id_bn_property_type, name FROM bn_property_type WHERE id_bn_property_type < 512"
				  " OR id_bn_property_type >= 4194304 ORDER BY 1", into(numbers), into(names), now;
	// Keeps the loop from passing on an empty or badly cut table.
	ASSERT_GT(numbers.size(), 450u);
	for (std::size_t i = 0; i < numbers.size(); ++i)
		EXPECT_EQ(bactext_property_name(static_cast<unsigned>(numbers[i])), names[i]);
	// Equal counts mean that no two properties share a sort value and none is null, as DISTINCT
	// skips nulls. The order of the property lists is therefore fully determined.
	EXPECT_EQ(ints("SELECT count(*) FROM bn_property_type"), ints("SELECT count(DISTINCT sort) FROM bn_property_type"));
}

// Works on a row in memory only: the key can be set quietly or as a change, and the status text
// shows the difference.
TEST_F(CatalogueTest, SetPKSetsTheKeyAndColumnZero)
{
	Row row(true);
	row.setPK(17, false);
	EXPECT_EQ(17, row.getPK());
	EXPECT_EQ(17, column(row, Row::_COL_ID_BN_PROPERTIES_IN_OBJECT));
	// The part after the colon has one character per column, twelve in all. With false as the
	// second argument the key is set but neither the row nor its column is marked.
	EXPECT_EQ("N--:------------", row.getStatus());
	row.setPK(18, true);
	// With true the row gets its M and column zero its m, while the other eleven columns stay
	// unmarked.
	EXPECT_EQ("N-M:m-----------", row.getStatus());
	EXPECT_EQ(ZT::BACnet::Entity::Names::BN_PROPERTIES_IN_OBJECT, row.getTableName());
	// Has to agree with the twelve column marks in the status text; a new column changes both.
	EXPECT_EQ(12u, row.getColNames().size());
}

} // namespace
