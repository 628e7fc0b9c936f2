// The value checks of write requests: the base checks of texts, and the check of a member of a trend log's
// device-object-property reference with its refusal logged (definition 3034) on a revised test database.

#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/BACnetWS/Validator.h"

#include <gtest/gtest.h>

using ZT::TovakWeb::BACnetWS::Validator;

TEST(Validator, BaseChecksReadTheirKindOfValue)
{
	struct Case
	{
		bool (*check)(const std::string&);
		const char* name;
		const char* text;
		bool accepted;
	};
	const std::vector<Case> cases = {
		{Validator::validateBooleanValue, "boolean", "1", true},
		{Validator::validateBooleanValue, "boolean", "0", true},
		{Validator::validateBooleanValue, "boolean", "true", false},
		{Validator::validateBooleanValue, "boolean", "01", false},
		{Validator::validateBooleanValue, "boolean", " 1", false},
		{Validator::validateUnsignedValue, "unsigned", "18,446,744,073,709,551,615", true},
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
	for (const Case& c : cases)
		EXPECT_EQ(c.check(c.text), c.accepted) << c.name << " " << c.text;
}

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
		Validator::Result result(false, "");
		Validator::validateDeviceObjectPropertyReference(c.member, c.value, result);
		EXPECT_EQ(std::get<0>(result), *c.refusal == '\0') << c.member << " " << c.value;
		EXPECT_EQ(std::get<1>(result), c.refusal) << c.member << " " << c.value;
		if (*c.refusal)
			refused.push_back(c.refusal);
	}
	std::vector<std::string> logged;
	for (const auto& entry : log.entries())
	{
		ASSERT_EQ(entry.definition, 3034);
		logged.push_back(entry.params.at(0));
	}
	EXPECT_EQ(logged, refused) << "each refusal logged with its text, never with the value";
}
