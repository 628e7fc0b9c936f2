// The value checks of write requests: the base checks of texts, and the check of a member of a trend log's
// device-object-property reference with its refusal logged (definition 3034) on a revised test database.

#include "support/DatabaseFixture.h"

#include "WS/BACnetWS/Core/Validator.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"

#include <gtest/gtest.h>

using ZT::TovakWeb::BACnetWS::Validator;

// A plain TEST without a database: these checks judge a text on its own and return a bool, where
// the member checks further down fill a Result.
TEST(Validator, BaseChecksReadTheirKindOfValue)
{
	struct Case
	{
		// One signature for the base checks lets the table hold them as plain function pointers; a
		// check that needs a data type or a Result does not fit here.
		bool (*check)(const std::string&);
		const char* name;
		const char* text;
		bool accepted;
	};
	// The rows sit at the edges. 18446744073709551615 is 2^64 - 1, the largest unsigned value.
	// Digit grouping passes for signed ("-9,000") and real ("1,234.5") but not for unsigned
	// ("1,000"). For 16 bits, 4294967296 (2^32) is refused beside 65536: its low 32 bits are zero,
	// so a check that narrowed the number before comparing would take it for 0.
	const std::vector<Case> cases = {
		{Validator::validateBooleanValue, "boolean", "1", true},
		{Validator::validateBooleanValue, "boolean", "0", true},
		{Validator::validateBooleanValue, "boolean", "true", false},
		{Validator::validateBooleanValue, "boolean", "01", false},
		{Validator::validateBooleanValue, "boolean", " 1", false},
		{Validator::validateUnsignedValue, "unsigned", "18446744073709551615", true},
		{Validator::validateUnsignedValue, "unsigned", "1,000", false},
		{Validator::validateUnsignedValue, "unsigned", "+1", false},
		{Validator::validateUnsignedValue, "unsigned", " 1", false},
		{Validator::validateUnsignedValue, "unsigned", "-1", false},
		{Validator::validateSignedValue, "signed", "-9,000", true},
		{Validator::validateSignedValue, "signed", "1.5", false},
		{Validator::validateRealValue, "real", "1,234.5", true},
		{Validator::validateRealValue, "real", "warm", false},
		{Validator::validateUnsigned8Value, "unsigned 8", "255", true},
		{Validator::validateUnsigned8Value, "unsigned 8", "256", false},
		{Validator::validateUnsigned16Value, "unsigned 16", "65535", true},
		{Validator::validateUnsigned16Value, "unsigned 16", "65536", false},
		{Validator::validateUnsigned16Value, "unsigned 16", "4294967296", false},
		{Validator::validateUnsigned32Value, "unsigned 32", "4294967296", true},
		{Validator::validateUnsigned32Value, "unsigned 32", "12a", false},
	};
	// EXPECT keeps the loop going after a failure, and the message names the kind and the text, so
	// one run shows which rows broke.
	for (const Case& c : cases)
		EXPECT_EQ(c.check(c.text), c.accepted) << c.name << " " << c.text;
}

// Adds nothing to the database fixture; the test needs it for the catalogue behind names such as
// "analog-input" and for the captured log.
class ReferenceMember: public ZT::Test::DatabaseTest
{
};

TEST_F(ReferenceMember, OnlyWhatPacksIntoTheReferenceIsAccepted)
{
	struct Case
	{
		const char* member;
		const char* value;
		const char* refusal; ///< Empty when accepted.
	};
	// An object type fits 10 bits and an instance 22, so 1023,4194303 is the last pair accepted,
	// while type 1024 or instance 4194304 is refused. The type may be a name or a number, and a
	// space after the comma passes. An array index of -1 is accepted, and a member outside the
	// reference, such as "log-interval", is refused whatever its value.
	const std::vector<Case> cases = {
		{"object-identifier", "analog-input,3", ""},
		{"object-identifier", "0, 3", ""},
		{"object-identifier", "1023,4194303", ""},
		{"object-identifier", "1024,1", "Not a valid object identifier"},
		{"object-identifier", "analog-input,4194304", "Not a valid object identifier"},
		{"object-identifier", "no-such-type,1", "Not a valid object identifier"},
		{"object-identifier", "analog-input", "Not a valid object identifier"},
		{"device-identifier", "device,1234", ""},
		{"device-identifier", "8,1,2", "Not a valid object identifier"},
		{"property-identifier", "present-value", ""},
		{"property-identifier", "85", ""},
		{"property-identifier", "no-such-property", "Not a valid property identifier"},
		{"property-array-index", "-1", ""},
		{"property-array-index", "one", "Not a valid array index"},
		{"log-interval", "1", "Not a member of a device-object-property reference"},
	};
	std::vector<std::string> refused;
	for (const Case& c : cases)
	{
		// Starting from false proves that an accepted value sets the flag, rather than leaving it
		// as it was.
		Validator::Result result(false, "");
		Validator::validateDeviceObjectPropertyReference(c.member, c.value, result);
		// The refusal column states both halves of the result: an empty text means the flag must
		// be true, any other text means false.
		EXPECT_EQ(std::get<0>(result), *c.refusal == '\0') << c.member << " " << c.value;
		EXPECT_EQ(std::get<1>(result), c.refusal) << c.member << " " << c.value;
		if (*c.refusal)
			refused.push_back(c.refusal);
	}
	std::vector<std::string> logged;
	for (const auto& entry : log.entries())
	{
		// Stops before params is read, since an entry of another definition need not carry a first
		// parameter.
		ASSERT_EQ(entry.definition, 3034);
		logged.push_back(entry.params.at(0));
	}
	// Comparing the whole lists checks number, order and text at once: an accepted row that logged
	// something, or a refusal logged twice, would shift them apart.
	EXPECT_EQ(logged, refused) << "each refusal logged with its text, never with the value";
}

/// Two controllers, each with a bus, a device and a port; a BACnet device of the first controller with one
/// object and two stored properties: one whose catalogue row allows a port, one whose row does not.
class ObjectPropertyPort: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		// The catalogue keys are looked up instead of written down, so the test does not depend on
		// the numbering of the revised database.
		portable = value("SELECT min(id_bn_properties_in_object) FROM bn_properties_in_object WHERE port_connect = 1");
		fixed = value("SELECT min(id_bn_properties_in_object) FROM bn_properties_in_object WHERE port_connect = 0");
		// An empty key would leave a gap in the INSERT text it is spliced into below.
		ASSERT_FALSE(portable.empty());
		// Port 31 leads over device 21 and bus 11 to controller 1, port 32 over 22 and 12 to
		// controller 2. BACnet device 41 belongs to controller 1, so of the two ports only 31
		// suits its properties 61 and 62.
		exec("INSERT INTO dv_controller (id_dv_controller, name) VALUES (1, 'own'), (2, 'other');"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller) VALUES (11, 1, 1), (12, 1, 2);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus) VALUES (21, 11), (22, 12);"
			"INSERT INTO dv_port (id_dv_port, id_dv_device) VALUES (31, 21), (32, 22);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (41, 1);"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
			" VALUES (51, 41, 0, 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
			" id_bn_properties_in_object) VALUES (61, 51, " + portable + "), (62, 51, " + fixed + ")");
	}

	// Kept as text because they go into SQL; the test converts them with stoi for the row.
	std::string portable;
	std::string fixed;
};

// Runs the same cases through both overloads, by property key and by a row about to be written,
// and expects the same refusal from each.
TEST_F(ObjectPropertyPort, APortMustBeAllowedForThePropertyAndLieUnderTheDevicesController)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	const char* const notAllowed = "Port can not be set to this property";
	const char* const notThere = "Port does not exist";
	struct Case
	{
		int property;
		int port;        ///< -2: the row leaves the column NULL
		const char* refusal;
	};
	// Port 32 exists but lies under the other controller, and it is refused with the same text as
	// the missing port 99. Port -1 passes even for property 62, which takes no port. Property 63
	// was never inserted and is refused as one that allows no port.
	const Case cases[] = {
		{61, 31, ""},
		{61, -1, ""},
		{61, -2, ""},
		{61, 32, notThere},
		{61, 99, notThere},
		{62, 31, notAllowed},
		{62, -1, ""},
		{63, 31, notAllowed},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.property) + " port " + std::to_string(c.port));
		// The "x" has to be gone after an accepted case, which shows that the check clears the
		// text and does not merely leave it alone.
		Validator::Result byKey(false, "x");
		// An unset column has no counterpart among the arguments of the keyed overload, so -2 is
		// tried with the row only.
		if (c.port != -2)
		{
			Validator::validateBACnetConfigsObjectProperty(c.property, c.port, byKey);
			EXPECT_EQ(std::get<1>(byKey), c.refusal);
			EXPECT_EQ(std::get<0>(byKey), *c.refusal == '\0');
		}
		// The same row about to be written, as a parser leaves it: catalogue row, object and port.
		Row row(true);
		// The row is given object 51 and a catalogue row but not the key 61 or 62, so the check
		// must find the controller through the object.
		row.setVar(Row::_COL_ID_BN_DEVICE_OBJECT, 51, true);
		row.setVar(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT,
			c.property == 61 ? std::stoi(portable) : c.property == 62 ? std::stoi(fixed) : -1, true);
		if (c.port != -2)
			row.setVar(Row::_COL_ID_DV_PORT, c.port, true);
		Validator::Result whole(false, "x");
		Validator::validateBACnetConfigsObjectProperty(row, whole);
		EXPECT_EQ(std::get<1>(whole), c.refusal);
	}
	for (const auto& entry : log.entries())
		EXPECT_EQ(entry.definition, 3034);
}

class DataTypeValue: public ZT::Test::DatabaseTest
{
};

TEST_F(DataTypeValue, EnumerationsAndBitStringsAreThoseTheCatalogueNames)
{
	// A data type of the catalogue with named values, one of them, and the number of its named entries.
	const std::string named = "FROM bn_adm_definition t JOIN bn_adm_definition c ON c.parent = t.id_bn_adm_definition"
		" AND c.id_bn_adm_definition != c.parent JOIN bn_adm_definition g ON g.parent = c.id_bn_adm_definition"
		" WHERE t.id_bn_datatype IS NOT NULL";
	const std::string type = value("SELECT t.id_bn_datatype " + named + " AND g.value IS NOT NULL LIMIT 1");
	ASSERT_FALSE(type.empty());
	const int dataType = std::stoi(type);
	const std::string member = value("SELECT CAST(g.value AS INTEGER) " + named + " AND t.id_bn_datatype = " + type
		+ " AND g.value IS NOT NULL LIMIT 1");
	// Without the filter on g.value this also counts entries that have no number; the total is the
	// longest bit string accepted below.
	const int bits = count("SELECT count(*) " + named + " AND t.id_bn_datatype = " + type);
	// With no entries, the bits - 1 further down would wrap around to a huge string length.
	ASSERT_GT(bits, 0);

	EXPECT_TRUE(Validator::validateEnumeratedValue(dataType, member));
	EXPECT_FALSE(Validator::validateEnumeratedValue(dataType, "99999"));
	EXPECT_FALSE(Validator::validateEnumeratedValue(dataType, " " + member));
	EXPECT_FALSE(Validator::validateEnumeratedValue(dataType, "x")) << "a text that is no number names no value";
	EXPECT_TRUE(Validator::validateBitStringValue(dataType, std::string(static_cast<std::size_t>(bits), '1')));
	EXPECT_FALSE(Validator::validateBitStringValue(dataType, std::string(static_cast<std::size_t>(bits) + 1, '0')));
	// The length is right here, so only the digit 2 can cause the refusal.
	EXPECT_FALSE(Validator::validateBitStringValue(dataType, "2" + std::string(static_cast<std::size_t>(bits) - 1, '0')));

	// Types 10 and 1026 take day.month.year with a full time, and 11 a time with seconds and no
	// date. Type 2 is not a moment, so the check lets any text through.
	const struct
	{
		int dataType;
		const char* text;
		bool accepted;
	} moments[] = {
		{10, "21.2.2015 17:00:00", true},
		{1026, "21.2.2015 17:00:00", true},
		{10, "2015-02-21 17:00:00", false},
		{11, "12:30:00", true},
		{11, "12:30", false},
		{11, "21.2.2015 12:30:00", false},
		{2, "anything", true},
	};
	for (const auto& m: moments)
		EXPECT_EQ(Validator::validateDateTimeValue(m.dataType, m.text), m.accepted) << m.dataType << " " << m.text;
}
